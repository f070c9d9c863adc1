// 32-bit Windows only: calls into a library with the stack misaligned, as
// hosts built with other compilers may call (the stack aligned to 4 bytes).
#pragma once

#include <cstdint>
#include <cstring>

// callMisaligned(fn, skew, a0..a5): calls fn(a0..a5) (cdecl) with the stack
// pointer at the call 16-byte aligned minus skew; returns what fn returns, in
// eax or, for a float function, in st(0).
extern "C" uint32_t callMisaligned(const void* fn, uint32_t skew, uint32_t a0 = 0, uint32_t a1 = 0,
                                   uint32_t a2 = 0, uint32_t a3 = 0, uint32_t a4 = 0,
                                   uint32_t a5 = 0);
extern "C" float callMisalignedFloat(const void* fn, uint32_t skew, uint32_t a0 = 0,
                                     uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                                     uint32_t a4 = 0, uint32_t a5 = 0) asm("_callMisaligned");
// The stack pointer it is called with, as the callee sees it at entry.
extern "C" void stackPointerAtEntry();

// Arguments as the stack words a cdecl call passes.
inline uint32_t word(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
inline uint32_t word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
// A double takes two words, the low one first.
inline uint32_t lowWord(double d) {
    uint64_t w;
    std::memcpy(&w, &d, 8);
    return static_cast<uint32_t>(w);
}
inline uint32_t highWord(double d) {
    uint64_t w;
    std::memcpy(&w, &d, 8);
    return static_cast<uint32_t>(w >> 32);
}
