// The arithmetic the module computes in, whatever state the host leaves in
// the thread: IEEE doubles, rounding to nearest, every exception masked, no
// flush-to-zero and no denormals-are-zero; on i686 also the x87 unit at 64-bit
// precision, because the C library's exp there is an x87 routine whose last
// bit follows the precision control.
#pragma once

#include <stdint.h>

extern "C" {

extern const uint32_t kModuleMxcsr;
extern const uint16_t kModuleX87Control;  // i686 only

typedef double (*TwoNumberFunction)(double a, double b);

// f(a, b) in the module's arithmetic. The caller gets its floating-point state
// back bit for bit: its control bits and its exception flags, none of them
// cleared and none of f's added (x87 condition codes are the call's, as after
// any call). No exception reaches the caller.
double CallInModuleArithmetic(TwoNumberFunction f, double a, double b);
}
