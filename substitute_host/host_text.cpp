// Text helpers shared by the host's parts.
#include <string.h>

#include "substitute_host/host_state.h"
#include "common/letter_case.h"

bool HostReadCountedText(const unsigned char* counted, char* out, int* count) {
  if (!counted) {
    out[0] = '\0';
    *count = -1;
    return false;
  }
  *count = counted[0];
  memcpy(out, counted + 1, *count);
  out[*count] = '\0';
  return true;
}

bool HostSameTextIgnoringCase(const char* a, const char* b) {
  // Without a string of its own: the host takes no heap memory in a call.
  for (; *a && *b; ++a, ++b)
    if (SmallLetterOf(static_cast<unsigned char>(*a)) != SmallLetterOf(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}
