#include "hostframe/trace.h"

#include <stdarg.h>

#include "platform/winapi.h"

void TraceMessage(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  // The bounded formatter fills at most 255 characters and the NUL.
  wvnsprintfA(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[sizeof buffer - 1] = '\0';
  OutputDebugStringA(buffer);
}
