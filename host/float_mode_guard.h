// The floating-point mode the plug-in computes in. A host calls on its own
// thread in whatever mode it chose (flush-to-zero, a directed rounding, the
// x87 at 24-bit precision, exceptions unmasked); the output is the formulas'
// bit for bit only in the default mode, and an unmasked exception would kill
// the host. One guard per call from the host: constructing it enters the
// default mode, destroying it gives the host back exactly its own.
//
// SSE (every x86 target): MXCSR 0x1F80, rounding to nearest, no flush-to-zero,
// no denormals-are-zero, every exception masked. Restoring the saved MXCSR
// value also drops the sticky flags raised in between: the host finds its own.
//
// x87 (32-bit x86, and 64-bit Windows, where mingw-w64's pow and fmod compute
// in long double on the x87): control word 0x037F, 64-bit precision, rounding
// to nearest, every exception masked. That is the mode every mingw-w64 program
// starts in, and the only one in which its pow is accurate: at 53-bit
// precision about a fifth of pow's results are off in the last bits (0.45 to
// the 4th comes out 0.041006250000000008), and so are the coefficients and
// every sample after them. The host's status flags are given back
// exactly: cleared when it had none (the usual case, one fnclex), otherwise
// rewritten through fnstenv/fldenv, which is slow but the only way to set
// them. The control word is restored after the flags, so no flag of ours is
// pending under an exception the host unmasked. On Linux x86-64 nothing of
// ours touches the x87 (glibc's double functions use SSE), so the guard leaves
// it alone there.
//
// Nothing that computes may run after the destructor; see settled().
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VASKEL2_GUARD_SSE 1
#endif
#if defined(__i386__) || (defined(__x86_64__) && defined(_WIN64))
#define VASKEL2_GUARD_X87 1
#endif

class FloatModeGuard {
public:
    FloatModeGuard() noexcept {
#if VASKEL2_GUARD_SSE
        hostCsr = _mm_getcsr();
        _mm_setcsr(kDefaultCsr);
#endif
#if VASKEL2_GUARD_X87
        asm volatile("fnstcw %0\n\tfnstsw %1" : "=m"(hostControl), "=m"(hostStatus) : : "memory");
        if (hostControl != kDefaultControl) loadControl(kDefaultControl);
#endif
    }

    ~FloatModeGuard() {
#if VASKEL2_GUARD_X87
        giveBackX87();
#endif
#if VASKEL2_GUARD_SSE
        _mm_setcsr(hostCsr);
#endif
    }

    FloatModeGuard(const FloatModeGuard&) = delete;
    FloatModeGuard& operator=(const FloatModeGuard&) = delete;

    // A value computed under the guard, fixed in a register before the
    // destructor runs: the compiler may not sink its computation past the
    // restore (volatile asm statements keep their order).
    template <typename T>
    static T settled(T value) {
#if VASKEL2_GUARD_SSE
        asm volatile("" : "+x"(value));
#endif
        return value;
    }

private:
#if VASKEL2_GUARD_SSE
    static constexpr unsigned kDefaultCsr = 0x1F80;
    unsigned hostCsr;
#endif
#if VASKEL2_GUARD_X87
    static constexpr uint16_t kDefaultControl = 0x037F;
    static constexpr uint16_t kExceptionFlags = 0x00FF;  // six flags, stack fault, summary
    uint16_t hostControl, hostStatus;

    static void loadControl(uint16_t control) {
        asm volatile("fldcw %0" : : "m"(control) : "memory");
    }

    void giveBackX87() {
        uint16_t status;
        asm volatile("fnstsw %0" : "=m"(status) : : "memory");
        if ((status ^ hostStatus) & kExceptionFlags) {
            if ((hostStatus & kExceptionFlags) == 0) {
                asm volatile("fnclex" : : : "memory");
            } else {
                restoreEnvironment();
                return;
            }
        }
        if (hostControl != kDefaultControl) loadControl(hostControl);
    }

    // The 28-byte protected-mode environment: control word, then status word.
    void restoreEnvironment() {
        uint32_t environment[7];
        asm volatile("fnstenv %0" : "=m"(environment) : : "memory");
        environment[0] = (environment[0] & 0xFFFF0000u) | hostControl;
        environment[1] =
            (environment[1] & ~uint32_t{kExceptionFlags}) | (hostStatus & kExceptionFlags);
        asm volatile("fldenv %0" : : "m"(environment) : "memory");
    }
#endif
};
