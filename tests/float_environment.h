// The calling thread's floating-point mode as a host sets it: the SSE control
// and status register and, where the plug-in computes on the x87, its control
// word and exception flags. For tests and benchmarks that call the record in
// a host's mode.
#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <string>

// Where the library's own code computes on the x87 (32-bit x86; mingw-w64's
// pow and fmod on 64-bit Windows).
#if defined(__i386__) || defined(_WIN64)
constexpr bool kLibraryUsesX87 = true;
#else
constexpr bool kLibraryUsesX87 = false;
#endif

struct FloatEnvironment {
    uint32_t csr;         // MXCSR, flags included
    uint16_t x87Control;  // the control word
    uint16_t x87Flags;    // the status word's six exception flags

    bool operator==(const FloatEnvironment& o) const {
        return csr == o.csr && x87Control == o.x87Control && x87Flags == o.x87Flags;
    }
    std::string describe() const {
        char text[80];
        std::snprintf(text, sizeof text, "MXCSR 0x%04X, x87 control 0x%04X, x87 flags 0x%02X",
                      unsigned(csr), unsigned(x87Control), unsigned(x87Flags));
        return text;
    }
};

constexpr FloatEnvironment kDefaultEnvironment = {0x1F80, 0x037F, 0};

inline FloatEnvironment currentEnvironment() {
    FloatEnvironment e;
    uint16_t status;
    e.csr = _mm_getcsr();
    asm volatile("fnstcw %0\n\tfnstsw %1" : "=m"(e.x87Control), "=m"(status) : : "memory");
    e.x87Flags = status & 0x3F;
    return e;
}

// Sets the whole mode, flags included; the x87 flags through its environment.
inline void enterEnvironment(const FloatEnvironment& e) {
    uint32_t environment[7];
    asm volatile("fnclex\n\tfnstenv %0" : "=m"(environment) : : "memory");
    environment[0] = (environment[0] & 0xFFFF0000u) | e.x87Control;
    environment[1] = (environment[1] & ~0xFFu) | e.x87Flags;
    asm volatile("fldenv %0" : : "m"(environment) : "memory");
    _mm_setcsr(e.csr);
}
