// Calls a function as a 32-bit Windows host built with another compiler may:
// with the stack aligned to 4 bytes only. For the tests that check that every
// entry of a plug-in realigns where it needs to.
#pragma once

#include <cstdint>
#include <cstring>

// callMisaligned(fn, skew, a0..a5): calls fn(a0..a5) with the stack pointer
// at the call 16-byte aligned minus skew; returns what fn returns, in eax or,
// for a float or double function, in st(0). Works for cdecl and stdcall
// functions alike: the stack is restored from the frame, whoever pops the
// arguments.
extern "C" uint32_t callMisaligned(const void* fn, uint32_t skew, uint32_t a0 = 0, uint32_t a1 = 0,
                                   uint32_t a2 = 0, uint32_t a3 = 0, uint32_t a4 = 0,
                                   uint32_t a5 = 0);
extern "C" float callMisalignedFloat(const void* fn, uint32_t skew, uint32_t a0 = 0,
                                     uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                                     uint32_t a4 = 0, uint32_t a5 = 0) asm("_callMisaligned");
extern "C" double callMisalignedDouble(const void* fn, uint32_t skew, uint32_t a0 = 0,
                                       uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                                       uint32_t a4 = 0, uint32_t a5 = 0) asm("_callMisaligned");
// Answers the stack pointer its caller had before the call.
extern "C" void stackPointerAtEntry();

// Arguments as the stack words they occupy.
inline uint32_t word(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
inline uint32_t word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
// A double takes two words, low first.
inline uint32_t lowWord(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return static_cast<uint32_t>(bits);
}
inline uint32_t highWord(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return static_cast<uint32_t>(bits >> 32);
}
