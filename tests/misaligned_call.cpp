#include "misaligned_call.h"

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
