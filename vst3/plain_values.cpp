// IEditController's conversions between plain and normalized values. The
// values are 0 to 1 already, so each gives the host's own double back.
//
// On 32-bit x86 a double returns in the x87's top register, and loading it
// there flags a subnormal (denormal operand) or quiets a signalling NaN
// (invalid operation) in the host's own status word, or traps where the
// host unmasked that exception. So there the load is ours, made as
// FloatModeGuard makes its calls: under the default control word, with the
// host's flags and then its control word given back after it, and nothing
// after that touches the x87. A compiler's own return could load the value
// again after any restore of ours, which is why these two are written out
// (and why they sit where the host's call reaches them without a thunk).
#include "vst3/plugin.h"

namespace vst3 {

#if defined(__i386__)

// The double at 12(%esp) (after this and the id) onto the x87, in the
// default mode, the host's status flags and control word restored.
#define VST3_LOAD_HOST_DOUBLE                                              \
    "subl $36, %esp\n\t"         /* 28 bytes of environment, then words */ \
    "fnstcw 28(%esp)\n\t"        /* the host's control word */             \
    "fnstsw 30(%esp)\n\t"        /* and status word */                     \
    "movw $0x037F, 32(%esp)\n\t" /* every exception masked, 64 bits */     \
    "fldcw 32(%esp)\n\t"                                                   \
    "fldl 48(%esp)\n\t" /* the value: 12(%esp) at entry */                 \
    "fnstsw %ax\n\t"                                                       \
    "xorw 30(%esp), %ax\n\t"                                               \
    "testb $0xFF, %al\n\t" /* any flag changed? */                         \
    "jz 2f\n\t"                                                            \
    "testb $0xFF, 30(%esp)\n\t" /* the host had none: clear ours */        \
    "jnz 1f\n\t"                                                           \
    "fnclex\n\t"                                                           \
    "jmp 2f\n"                                                             \
    "1:\n\t" /* otherwise write the host's back */                         \
    "fnstenv (%esp)\n\t"                                                   \
    "movw 30(%esp), %ax\n\t"                                               \
    "movw 4(%esp), %dx\n\t"                                                \
    "andw $0xFF, %ax\n\t"                                                  \
    "andw $0xFF00, %dx\n\t"                                                \
    "orw %ax, %dx\n\t"                                                     \
    "movw %dx, 4(%esp)\n\t"                                                \
    "fldenv (%esp)\n"                                                      \
    "2:\n\t"                                                               \
    "fldcw 28(%esp)\n\t" /* the host's control word, after the flags */    \
    "addl $36, %esp\n\t"

// The callee pops this, the id and the value on 32-bit Windows.
#if defined(_WIN32)
#define VST3_RETURN "ret $16\n\t"
#else
#define VST3_RETURN "ret\n\t"
#endif

__attribute__((naked)) ParamValue PLUGIN_API PlainValueEntries::normalizedParamToPlain(ParamID,
                                                                                       ParamValue) {
    asm(VST3_LOAD_HOST_DOUBLE VST3_RETURN);
}

__attribute__((naked)) ParamValue PLUGIN_API PlainValueEntries::plainParamToNormalized(ParamID,
                                                                                       ParamValue) {
    asm(VST3_LOAD_HOST_DOUBLE VST3_RETURN);
}

#else

ParamValue PLUGIN_API PlainValueEntries::normalizedParamToPlain(ParamID,
                                                                ParamValue valueNormalized) {
    return valueNormalized;
}

ParamValue PLUGIN_API PlainValueEntries::plainParamToNormalized(ParamID, ParamValue plainValue) {
    return plainValue;
}

#endif

}  // namespace vst3
