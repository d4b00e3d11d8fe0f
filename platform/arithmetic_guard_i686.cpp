// The guard on i686, in assembly: the result comes back in st(0), and it must
// be loaded there while the module's x87 setting still holds (loading a
// subnormal raises the denormal flag, which would otherwise reach the caller).
#include "platform/arithmetic_guard.h"

// cdecl: f at 8(%ebp), a at 12, b at 20. Frame, 16-byte aligned at %esp:
//   0..15  a and b for f
//   16     the caller's x87 control word, 18 its status word, 20 its MXCSR
//   24..51 the x87 environment on f's return
//
// The x87 flags are sticky, and the caller's are left in place unless one of
// them is pending (unmasked), which would trap on the next load of a control
// word. On return the flags are usually the caller's already (the inexact flag
// of exp is raised in most hosts): then the control word alone goes back. A
// caller without flags gets ours cleared. Otherwise only a whole environment
// sets flags, which is slow. The condition codes and the stack top are the
// call's, as after any call.
__asm__(
    ".text\n"
    ".globl _CallInModuleArithmetic\n"
    "_CallInModuleArithmetic:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  subl $64, %esp\n"
    "  andl $-16, %esp\n"
    "  fnstcw 16(%esp)\n"
    "  fnstsw 18(%esp)\n"
    "  stmxcsr 20(%esp)\n"
    "  testb $0x80, 18(%esp)\n"  // the summary bit: a flag is pending
    "  jz 0f\n"
    "  fnclex\n"
    "0:\n"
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
    "  fnstsw %ax\n"
    "  cmpb 18(%esp), %al\n"
    "  je 2f\n"
    "  testb $0xFF, 18(%esp)\n"
    "  jnz 1f\n"
    "  fnclex\n"
    "  jmp 2f\n"
    // The caller's control word and low status byte (flags, stack fault,
    // summary) with the stack top and tags of now, which hold the result in
    // st(0). Loaded together: a pending flag must not meet a waiting load.
    "1:\n"
    "  fnstenv 24(%esp)\n"
    "  movw 16(%esp), %ax\n"
    "  movw %ax, 24(%esp)\n"
    "  movw 28(%esp), %ax\n"
    "  movb 18(%esp), %al\n"
    "  movw %ax, 28(%esp)\n"
    "  fldenv 24(%esp)\n"
    "  jmp 3f\n"
    "2:\n"
    "  fldcw 16(%esp)\n"
    "3:\n"
    "  ldmxcsr 20(%esp)\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");
