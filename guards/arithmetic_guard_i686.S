/* The guard on i686, in assembly: the result comes back in st(0), and it must
   be loaded there while the module's x87 setting still holds (loading a
   subnormal raises the denormal flag, which would otherwise reach the caller).

   Its caller (LinExpT50) runs no x87 instruction before this one: a flag the
   host left pending (unmasked) would trap on the first waiting one. Moving
   the arguments through SSE registers raises nothing.

   cdecl: f at 8(%ebp), a at 12, b at 20. Frame, 16-byte aligned at %esp:
     0..15  a and b for f
     16     the caller's x87 control word, 18 its status word, 20 its MXCSR
     24..51 the x87 environment on f's return
     52     the module's x87 control word, 56 its MXCSR

   On entry a word is loaded only where it has to change: the x87 control word
   unless it is the module's already, MXCSR unless its control bits are the
   module's (its flags change nothing that is computed). On return the x87
   control word goes back only where it was loaded (f leaves the control
   words as it found them); MXCSR always goes back, since f's flags are
   almost always new, and finding out would take a stmxcsr, which costs more
   than the load.

   The arguments go to f as whole 8-byte words, through xmm0 (a move raises
   nothing and reads no MXCSR setting): a double that f reads whole from two
   4-byte stores cannot be forwarded from them and waits until they reach
   the cache, which cost more than all the rest of the guard.

   The x87 flags are sticky. The caller's stay in place unless one of them
   is pending (unmasked) on entry, which would trap on the next load of a
   control word: then they are cleared, and the whole environment goes back
   on return. Otherwise the flags f raised stay raised where the caller's
   word masks them (arithmetic_guard.h says why), and the control word alone
   goes back. A caller whose word masks every exception cannot find one
   pending, so its status word is not even read: clearing a flag (fnclex)
   right after exp waits for the x87 unit to drain, which cost far more than
   the solve's guard. Only when f raised a flag that the caller's word
   unmasks are the caller's flags set again: cleared when it had none, else
   in a whole environment, which is slow. The condition codes and the stack
   top are the call's, as after any call. */
#include "guards/arithmetic_guard.h"

#define JOIN_(a, b) a##b
#define JOIN(a, b) JOIN_(a, b)
#define SYMBOL(name) JOIN(__USER_LABEL_PREFIX__, name)

#if defined(__i386__)

  .text
  .p2align 4
  .globl SYMBOL(CallInModuleArithmetic)
#if defined(__ELF__)
  .type SYMBOL(CallInModuleArithmetic), @function
#elif defined(_WIN32)
  .def SYMBOL(CallInModuleArithmetic); .scl 2; .type 32; .endef
#endif
SYMBOL(CallInModuleArithmetic):
  pushl %ebp
  movl %esp, %ebp
  subl $64, %esp
  andl $-16, %esp
  fnstcw 16(%esp)
  fnstsw 18(%esp)
  stmxcsr 20(%esp)
  testb $0x80, 18(%esp)  /* the summary bit: a flag is pending */
  jz 0f
  fnclex
0:
  cmpw $KQA_MODULE_X87_CONTROL, 16(%esp)
  je 1f
  movw $KQA_MODULE_X87_CONTROL, 52(%esp)
  fldcw 52(%esp)
1:
  movl 20(%esp), %eax
  andl $~KQA_MXCSR_FLAG_BITS, %eax
  cmpl $KQA_MODULE_MXCSR, %eax
  je 2f
  movl $KQA_MODULE_MXCSR, 56(%esp)
  ldmxcsr 56(%esp)
2:
  movq 12(%ebp), %xmm0
  movq %xmm0, 0(%esp)
  movq 20(%ebp), %xmm0
  movq %xmm0, 8(%esp)
  call *8(%ebp)
  testb $0x80, 18(%esp)  /* pending on entry: the environment goes back */
  jnz 3f
  movzbl 16(%esp), %ecx
  notl %ecx
  andl $0x3F, %ecx  /* the exceptions the caller's word unmasks */
  jz 4f
  fnstsw %ax
  testb %cl, %al  /* a flag of f's that would be pending */
  jz 4f
  testb $0xFF, 18(%esp)
  jnz 3f
  fnclex
  jmp 4f
  /* The caller's control word and low status byte (flags, stack fault,
     summary) with the stack top and tags of now, which hold the result in
     st(0). Loaded together: a pending flag must not meet a waiting load. */
3:
  fnstenv 24(%esp)
  movw 16(%esp), %ax
  movw %ax, 24(%esp)
  movw 28(%esp), %ax
  movb 18(%esp), %al
  movw %ax, 28(%esp)
  fldenv 24(%esp)
  jmp 5f
4:
  cmpw $KQA_MODULE_X87_CONTROL, 16(%esp)
  je 5f
  fldcw 16(%esp)
5:
  ldmxcsr 20(%esp)
  movl %ebp, %esp
  popl %ebp
  ret
#if defined(__ELF__)
  .size SYMBOL(CallInModuleArithmetic), . - SYMBOL(CallInModuleArithmetic)
#endif

#endif

#if defined(__ELF__)
  .section .note.GNU-stack, "", @progbits  /* no executable stack */
#endif
