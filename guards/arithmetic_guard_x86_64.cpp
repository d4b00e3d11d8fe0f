// The guard on x86_64: the arithmetic is SSE alone (exp included), and the
// result comes back in xmm0, which no state can trap on. MXCSR is loaded on
// entry and given back on return as on i686 (arithmetic_guard_i686.S says
// when, and why).
#include <stdint.h>

#include "guards/arithmetic_guard.h"

#if defined(__x86_64__)

extern "C" double CallInModuleArithmetic(TwoNumberFunction f, double a, double b) {
  uint32_t caller;
  __asm__ __volatile__("stmxcsr %0" : "=m"(caller) : : "memory");
  if ((caller & ~uint32_t{KQA_MXCSR_FLAG_BITS}) != kModuleMxcsr)
    __asm__ __volatile__("ldmxcsr %0" : : "m"(kModuleMxcsr) : "memory");
  const double result = f(a, b);
  __asm__ __volatile__("ldmxcsr %0" : : "m"(caller) : "memory");
  return result;
}

#endif
