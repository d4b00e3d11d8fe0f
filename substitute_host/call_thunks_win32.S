/* The substitute host's calls into an add-in's exports on Win32: the thunks
   that host_platform_win32.cpp declares, and says what each does, with their
   stack skew and floating-point state. Win32's C names carry a leading
   underscore. cdecl: fn at 8(%ebp), then words at 12; nwords and skew at 16
   and 20, or state and result at 16 and 20. */

.text
.globl _HostThunkWords
.globl _HostThunkWordsNumber
_HostThunkWords:
_HostThunkWordsNumber:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  pushl %edi
  pushl %ebx
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
  movl 20(%ebp), %edx
  leal (,%ecx,4), %eax
  movl %esp, %edi
  subl %eax, %edi
  subl $64, %edi
  andl $-16, %edi
  addl %edx, %edi
  leal (%edi,%eax), %esp
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%esi,%ecx,4)
  jmp 1b
2:
  call *8(%ebp)
  leal -12(%ebp), %esp
  popl %ebx
  popl %edi
  popl %esi
  popl %ebp
  ret

/* Frame below %ebp: -44 the host's x87 environment, -48 its MXCSR, -76 the
   environment to call with, -80 the MXCSR to call with, -108 and -112 what the
   callee left; then the four argument words, which the callee pops. */
.text
.globl _HostThunkInFpState
_HostThunkInFpState:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  pushl %edi
  pushl %ebx
  subl $116, %esp
  andl $-16, %esp
  fnstenv -44(%ebp)
  stmxcsr -48(%ebp)
  fnstenv -76(%ebp)
  movl 16(%ebp), %esi
  movl 0(%esi), %eax
  movl %eax, -80(%ebp)
  movw 4(%esi), %ax
  movw %ax, -76(%ebp)
  movw -72(%ebp), %ax
  movb 6(%esi), %al
  movw %ax, -72(%ebp)
  movl 12(%ebp), %edi
  subl $16, %esp
  movl 0(%edi), %eax
  movl %eax, 0(%esp)
  movl 4(%edi), %eax
  movl %eax, 4(%esp)
  movl 8(%edi), %eax
  movl %eax, 8(%esp)
  movl 12(%edi), %eax
  movl %eax, 12(%esp)
  ldmxcsr -80(%ebp)
  fldenv -76(%ebp)
  call *8(%ebp)
  /* No-wait store first: a pending exception the callee left must not fire here. */
  fnstenv -108(%ebp)
  stmxcsr -112(%ebp)
  fnclex
  movl 20(%ebp), %edi
  fstpl (%edi)
  fldenv -44(%ebp)
  ldmxcsr -48(%ebp)
  movl 16(%ebp), %esi
  movl -112(%ebp), %eax
  movl %eax, 0(%esi)
  movw -108(%ebp), %ax
  movw %ax, 4(%esi)
  movw -104(%ebp), %ax
  movw %ax, 6(%esi)
  leal -12(%ebp), %esp
  popl %ebx
  popl %edi
  popl %esi
  popl %ebp
  ret
