// Text helpers shared by the host's parts.
#include <string.h>

#include "substitute_host/host_state.h"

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
  for (; *a && *b; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
    const char y = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
    if (x != y) return false;
  }
  return *a == *b;
}
