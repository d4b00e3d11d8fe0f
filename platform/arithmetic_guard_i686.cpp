// The guard on i686, in assembly: the result comes back in st(0), and it must
// be loaded there while the module's x87 setting still holds (loading a
// subnormal raises the denormal flag, which would otherwise reach the caller).
#include "platform/arithmetic_guard.h"

// cdecl: f at 8(%ebp), a at 12, b at 20. Frame, 16-byte aligned at %esp:
//   0..15  a and b for f
//   16..43 the caller's x87 environment
//   44..47 the caller's MXCSR
//   48..75 the x87 environment on f's return
__asm__(
    ".text\n"
    ".globl _CallInModuleArithmetic\n"
    "_CallInModuleArithmetic:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  subl $80, %esp\n"
    "  andl $-16, %esp\n"
    // No-wait forms: a pending exception of the caller's stays pending, untriggered.
    "  fnstenv 16(%esp)\n"
    "  stmxcsr 44(%esp)\n"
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
    // The caller's control word and status, but with the stack top and tags
    // of now, which hold the result in st(0).
    "  fnstenv 48(%esp)\n"
    "  movw 16(%esp), %ax\n"
    "  movw %ax, 48(%esp)\n"
    "  movw 20(%esp), %ax\n"
    "  andw $0xC7FF, %ax\n"
    "  movw 52(%esp), %dx\n"
    "  andw $0x3800, %dx\n"
    "  orw %dx, %ax\n"
    "  movw %ax, 52(%esp)\n"
    "  fldenv 48(%esp)\n"
    "  ldmxcsr 44(%esp)\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");
