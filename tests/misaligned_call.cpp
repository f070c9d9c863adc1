#include "misaligned_call.h"

#if defined(_WIN64)
// The thunk: a frame of its own, the stack aligned to 64 and lowered by the
// skew, room for the callee's 32-byte home area and two stack arguments, the
// first four arguments in rcx, rdx, r8, r9 and in xmm0-3, the call, the frame
// restored. The thunk's own arguments: fn in rcx, skew in rdx, a0 in r8, a1
// in r9, a2 to a5 on its caller's stack above the home area.
asm(R"(
    .text
    .globl callMisaligned
callMisaligned:
    pushq %rbp
    movq %rsp, %rbp
    andq $-64, %rsp
    subq $64, %rsp
    subq %rdx, %rsp
    movq %rcx, %rax
    movq 64(%rbp), %r10
    movq %r10, 32(%rsp)
    movq 72(%rbp), %r10
    movq %r10, 40(%rsp)
    movq %r8, %rcx
    movq %r9, %rdx
    movq 48(%rbp), %r8
    movq 56(%rbp), %r9
    movq %rcx, %xmm0
    movq %rdx, %xmm1
    movq %r8, %xmm2
    movq %r9, %xmm3
    call *%rax
    movq %rbp, %rsp
    popq %rbp
    ret

    .globl stackPointerAtEntry
stackPointerAtEntry:
    leaq 8(%rsp), %rax
    ret
)");
#else
// The thunk: a frame of its own, the stack aligned to 16 and lowered by the
// skew, the six argument words copied, the call, the frame restored.
asm(R"(
    .text
    .globl _callMisaligned
_callMisaligned:
    pushl %ebp
    movl %esp, %ebp
    andl $-16, %esp
    subl $32, %esp
    subl 12(%ebp), %esp
    movl 16(%ebp), %eax
    movl %eax, 0(%esp)
    movl 20(%ebp), %eax
    movl %eax, 4(%esp)
    movl 24(%ebp), %eax
    movl %eax, 8(%esp)
    movl 28(%ebp), %eax
    movl %eax, 12(%esp)
    movl 32(%ebp), %eax
    movl %eax, 16(%esp)
    movl 36(%ebp), %eax
    movl %eax, 20(%esp)
    call *8(%ebp)
    movl %ebp, %esp
    popl %ebp
    ret

    .globl _stackPointerAtEntry
_stackPointerAtEntry:
    leal 4(%esp), %eax
    ret
)");
#endif
