// The guard on x86_64: the arithmetic is SSE alone (exp included), and the
// result comes back in xmm0, which no state can trap on. MXCSR is loaded only
// where it has to change: on entry when the caller's control bits differ from
// the module's (its flags change nothing that is computed), on return when
// the word is no longer the caller's.
#include "platform/arithmetic_guard.h"

#if defined(__x86_64__)

extern "C" double CallInModuleArithmetic(TwoNumberFunction f, double a, double b) {
  uint32_t caller;
  __asm__ __volatile__("stmxcsr %0" : "=m"(caller) : : "memory");
  if ((caller & ~uint32_t{KQA_MXCSR_FLAG_BITS}) != kModuleMxcsr)
    __asm__ __volatile__("ldmxcsr %0" : : "m"(kModuleMxcsr) : "memory");
  const double result = f(a, b);
  uint32_t now;
  __asm__ __volatile__("stmxcsr %0" : "=m"(now) : : "memory");
  if (now != caller) __asm__ __volatile__("ldmxcsr %0" : : "m"(caller) : "memory");
  return result;
}

#endif
