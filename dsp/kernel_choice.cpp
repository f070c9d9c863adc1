#include <cpuid.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dsp/kernels.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace dsp {

namespace {

// The register state the operating system saves on a context switch (XCR0).
// Only valid where CPUID says OSXSAVE: the instruction faults otherwise.
uint64_t savedState() {
    uint32_t low, high;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t(high) << 32) | low;
}

// An instruction set is usable only where the processor has it and the
// operating system saves its registers: XCR0 bits 1 and 2 (SSE and the upper
// halves of the AVX registers), and for AVX-512 bits 5 to 7 too (the mask
// registers, the upper halves of zmm0-15 and zmm16-31).
constexpr uint64_t kAvxState = 0x6;
constexpr uint64_t kAvx512State = 0xE6;

struct InstructionSets {
    bool avx = false, avx512 = false;
};

InstructionSets usableInstructionSets() {
    InstructionSets sets;
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return sets;
    const bool osxsave = c & (1u << 27), avx = c & (1u << 28);
    if (!osxsave || !avx) return sets;
    const uint64_t state = savedState();
    sets.avx = (state & kAvxState) == kAvxState;
    if (__get_cpuid_max(0, nullptr) < 7) return sets;
    __cpuid_count(7, 0, a, b, c, d);
    const bool avx512f = b & (1u << 16), avx512dq = b & (1u << 17), avx512vl = b & (1u << 31);
    sets.avx512 =
        sets.avx && avx512f && avx512dq && avx512vl && (state & kAvx512State) == kAvx512State;
    return sets;
}

bool builtAndUsable(Kernel kernel, const InstructionSets& sets) {
    switch (kernel) {
        case Kernel::PerSample:
        case Kernel::Sse2:
            return true;
        case Kernel::Avx:
#if defined(VASKEL2_AVX_KERNEL)
            return sets.avx;
#else
            return false;
#endif
        case Kernel::Avx512:
#if defined(VASKEL2_AVX512_KERNEL)
            return sets.avx512;
#else
            return false;
#endif
    }
    return false;
}

// VASKEL2_KERNEL as the process had it when the library loaded, or "".
void requestedKernelName(char (&name)[16]) {
    name[0] = 0;
#if defined(_WIN32)
    // The process's own environment: the C runtime's copy may be older.
    const DWORD length = GetEnvironmentVariableA("VASKEL2_KERNEL", name, sizeof name);
    if (length == 0 || length >= sizeof name) name[0] = 0;
#else
    const char* value = std::getenv("VASKEL2_KERNEL");
    if (value && std::strlen(value) < sizeof name) std::strcpy(name, value);
#endif
}

// In the enum's order, slowest first.
constexpr Kernel kKernels[] = {Kernel::PerSample, Kernel::Sse2, Kernel::Avx, Kernel::Avx512};
constexpr int kKernelCount = 4;

struct KernelChoice {
    bool available[kKernelCount] = {};
    Kernel fastest = Kernel::Sse2, chosen = Kernel::Sse2;
};

KernelChoice chooseKernel() {
    KernelChoice choice;
    const InstructionSets sets = usableInstructionSets();
    char name[16];
    requestedKernelName(name);
    for (int i = 0; i < kKernelCount; ++i) {
        choice.available[i] = builtAndUsable(kKernels[i], sets);
        if (choice.available[i] && kKernels[i] != Kernel::PerSample) choice.fastest = kKernels[i];
    }
    choice.chosen = choice.fastest;
    for (int i = 0; i < kKernelCount; ++i)
        if (choice.available[i] && std::strcmp(name, kernelName(kKernels[i])) == 0)
            choice.chosen = kKernels[i];
    return choice;
}

// Decided once, when the library loads: a function's own static would be
// guarded on its first call, and on Windows that guard locks, and allocates
// its mutex, on the audio thread.
const KernelChoice kChoice = chooseKernel();

}  // namespace

bool kernelAvailable(Kernel kernel) {
    for (int i = 0; i < kKernelCount; ++i)
        if (kKernels[i] == kernel) return kChoice.available[i];
    return false;
}

Kernel fastestKernel() {
    return kChoice.fastest;
}

Kernel chosenKernel() {
    return kChoice.chosen;
}

const char* kernelName(Kernel kernel) {
    switch (kernel) {
        case Kernel::PerSample:
            return "per-sample";
        case Kernel::Sse2:
            return "sse2";
        case Kernel::Avx:
            return "avx";
        case Kernel::Avx512:
            return "avx512";
    }
    return "?";
}

}  // namespace dsp
