// The guard on x86_64: the arithmetic is SSE alone (exp included), and the
// result comes back in xmm0, which no state can trap on.
#include "platform/arithmetic_guard.h"

extern "C" double CallInModuleArithmetic(TwoNumberFunction f, double a, double b) {
  uint32_t caller;
  __asm__ __volatile__("stmxcsr %0" : "=m"(caller));
  __asm__ __volatile__("ldmxcsr %0" : : "m"(kModuleMxcsr) : "memory");
  const double result = f(a, b);
  __asm__ __volatile__("ldmxcsr %0" : : "m"(caller) : "memory");
  return result;
}
