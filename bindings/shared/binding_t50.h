// What the language bindings compute for one element: LinExpT50 for the
// numbers the module can be given, NaN for what no cell can hold. The module's
// search turns a NaN kappa, or an infinite one, into a number that means
// nothing; an infinite tempt it scales to the infinite result it is.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "model/linexp.h"

static inline double BindingT50(double kappa, double tempt) {
  if (isnan(kappa) || isinf(kappa) || isnan(tempt)) return NAN;
  return LinExpT50(kappa, tempt);
}

// A few pairs whose results the native build gives, and the bits of each,
// taken from the search's second, independent implementation. A binding built
// with flags that change the arithmetic (fast math, FMA contraction, x87
// doubles) misses them, and refuses to load with the reason.
struct PinnedT50 {
  double kappa, tempt;
  uint64_t bits;
};

static const PinnedT50 kPinnedT50[] = {
    {2, 10, 0x4038C5EECEA744A9ull},        // 24.773175159298862
    {0, 1, 0x3FE62E4254ED1694ull},         // 0.6931468638146776
    {-1, 1, 0x3FD427B4353CEC53ull},        // 0.31492333601972183
    {1000, 1, 0x4023C91FB1BEB07Full},      // 9.892819933440704
    {1, 0.0001, 0x3F270425DC4CEE76ull},    // 0.00017559969105628335
    {1, -1e300, 0xFE440C9561736593ull},    // -1.6783469900166606e+300
    // Three that -O2 -march=native alone (FMA contraction) changes, and -ffast-math too.
    {-993, 1, 0x3F40BE3616421B22ull},      // 0.0005109562012116412
    {-973, 2.5, 0x3F555F6D8AAD5739ull},    // 0.0013044900649296766
    {-966, 6.25, 0x3F6A7CCFA5C456D8ull},   // 0.0032333427062763813
};

// The first pinned pair that misses, or -1 when all agree.
static inline int FirstMissedPin(void) {
  for (int i = 0; i < (int)(sizeof kPinnedT50 / sizeof kPinnedT50[0]); ++i) {
    const double t50 = BindingT50(kPinnedT50[i].kappa, kPinnedT50[i].tempt);
    uint64_t bits;
    memcpy(&bits, &t50, sizeof bits);
    if (bits != kPinnedT50[i].bits) return i;
  }
  return -1;
}
