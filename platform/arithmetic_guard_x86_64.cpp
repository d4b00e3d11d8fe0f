// The guard on x86_64: the arithmetic is SSE alone (exp included), and the
// result comes back in xmm0, which no state can trap on. On entry MXCSR is
// loaded only when the caller's control bits differ from the module's (its
// flags change nothing that is computed); the caller's goes back always, since
// f's flags are almost always new, and finding out would take a stmxcsr, which
// costs more than the load.
#include "platform/arithmetic_guard.h"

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
