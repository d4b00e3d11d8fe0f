// The guard on i686, in assembly: the result comes back in st(0), and it must
// be loaded there while the module's x87 setting still holds (loading a
// subnormal raises the denormal flag, which would otherwise reach the caller).
#include "platform/arithmetic_guard.h"

// cdecl: f at 8(%ebp), a at 12, b at 20. Frame, 16-byte aligned at %esp:
//   0..15  a and b for f
//   16     the caller's x87 control word, 18 its status word, 20 its MXCSR
//   24..51 the x87 environment on f's return
// The x87 flags can be set back only through a whole environment, which is
// slow; a caller without flags (the usual case) gets them cleared instead.
// Condition codes and the stack top are the call's, as after any call.
__asm__(
    ".text\n"
    ".globl _CallInModuleArithmetic\n"
    "_CallInModuleArithmetic:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  subl $64, %esp\n"
    "  andl $-16, %esp\n"
    // No-wait forms, and the flags cleared before the new word is loaded: an
    // unmasked flag of the caller's must not trap here.
    "  fnstcw 16(%esp)\n"
    "  fnstsw 18(%esp)\n"
    "  stmxcsr 20(%esp)\n"
    "  fnclex\n"
    "  fldcw _kModuleX87Control\n"
    "  ldmxcsr _kModuleMxcsr\n"
    "  movl 12(%ebp), %eax\n"
    "  movl %eax, 0(%esp)\n"
    "  movl 16(%ebp), %eax\n"
    "  movl %eax, 4(%esp)\n"
    "  movl 20(%ebp), %eax\n"
    "  movl %eax, 8(%esp)\n"
    "  movl 24(%ebp), %eax\n"
    "  movl %eax, 12(%esp)\n"
    "  call *8(%ebp)\n"
    "  testb $0xFF, 18(%esp)\n"
    "  jnz 1f\n"
    "  fnclex\n"
    "  fldcw 16(%esp)\n"
    "  jmp 2f\n"
    // Flags, stack fault and summary bits of the caller's, with the result's
    // stack top and tags.
    "1:\n"
    "  fnstenv 24(%esp)\n"
    "  movw 16(%esp), %ax\n"
    "  movw %ax, 24(%esp)\n"
    "  movw 28(%esp), %ax\n"
    "  movb 18(%esp), %al\n"
    "  movw %ax, 28(%esp)\n"
    "  fldenv 24(%esp)\n"
    "2:\n"
    "  ldmxcsr 20(%esp)\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");
