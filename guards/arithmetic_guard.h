// The arithmetic the module computes in, whatever state the host leaves in
// the thread: IEEE doubles, rounding to nearest, every exception masked, no
// flush-to-zero and no denormals-are-zero; on i686 also the x87 unit at 64-bit
// precision, because the C library's exp there is an x87 routine whose last
// bit follows the precision control. The guard's assembly reads the words
// from here too.
#pragma once

// SSE: all six exceptions masked, round to nearest, FTZ and DAZ off, no flags.
#define KQA_MODULE_MXCSR 0x1F80
// x87: all exceptions masked, 64-bit precision, round to nearest.
#define KQA_MODULE_X87_CONTROL 0x037F
// MXCSR bits 0-5 are the sticky flags; they do not change what is computed.
#define KQA_MXCSR_FLAG_BITS 0x3F

#ifndef __ASSEMBLER__

#include <stdint.h>

#include "guards/sse2_arithmetic.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "the floating-point guard is written for i686 and x86_64 only"
#endif

inline constexpr uint32_t kModuleMxcsr = KQA_MODULE_MXCSR;
inline constexpr uint16_t kModuleX87Control = KQA_MODULE_X87_CONTROL;  // i686 only

extern "C" {

typedef double (*TwoNumberFunction)(double a, double b);

// f(a, b) in the module's arithmetic. The caller gets back its control bits
// (the x87 control word, MXCSR whole) and every exception flag it had. Of the
// x87 flags f raised, those the caller's word masks may stay raised, as after
// any x87 arithmetic in a callee: no calling convention keeps the status
// word, a masked flag changes nothing that is computed, and clearing it
// would cost more than the rest of the guard. One that would be pending
// (unmasked in the caller's word) is never left: it would trap the caller's
// next x87 instruction. Then, and when a flag of the caller's was pending on
// entry, its x87 flags come back exactly. MXCSR comes back exactly, flags
// included. The condition codes are the call's, as after any call. No
// exception reaches the caller. f must leave the control words as it found
// them, as the calling convention has every function do.
double CallInModuleArithmetic(TwoNumberFunction f, double a, double b);
}

#endif
