// Collects what the process sends to the debugger output.
#include <string.h>

#include "substitute_host/host_platform.h"

namespace {

char messages[kHostMaxDebugMessages][1024];
int message_count;

void Collect(const char* text) {
  // Messages past the limit are counted but not kept.
  if (message_count < kHostMaxDebugMessages) {
    // strncpy adds no NUL when the text fills the space, so the last byte is set by hand: at most
    // 1023 characters survive.
    strncpy(messages[message_count], text, sizeof messages[0] - 1);
    messages[message_count][sizeof messages[0] - 1] = '\0';
  }
  ++message_count;
}

}  // namespace

HOST_API void HostDebugCaptureBegin(void) {
  message_count = 0;
  PlatformDebugCaptureStart(Collect);
}

HOST_API void HostDebugCaptureEnd(void) { PlatformDebugCaptureStop(); }

HOST_API int HostDebugMessageCount(void) { return message_count; }

HOST_API const char* HostDebugMessageAt(int i) {
  // message_count may exceed the array, hence both upper bounds.
  return i >= 0 && i < message_count && i < kHostMaxDebugMessages ? messages[i] : nullptr;
}
