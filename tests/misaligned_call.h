// Calls a function on a stack aligned less than the plug-in's code may
// assume. 32-bit Windows hosts built with other compilers may call with the
// stack aligned to 4 bytes only: every entry of a plug-in must realign where
// it needs to. On 64-bit Windows the stack is always 16-byte aligned, but no
// more: a 32- or 64-byte register spilled there with an aligned move faults
// on three stacks of four. For the tests that check both.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(_WIN64)
// An argument as the register or stack slot it occupies.
using StackWord = uint64_t;
// The stack pointer at the call is 64-byte aligned minus skew (0, 16, 32 or 48).
constexpr uint64_t kStackSkews[] = {16, 32, 48};
constexpr uint64_t kSkewModulus = 64;
// callMisaligned(fn, skew, a0..a5): calls fn(a0..a5) with each of the first
// four arguments in both its integer and its floating-point register, as for
// a variadic call, so that a float parameter finds its value too; returns
// what fn returns, in rax or, for a float or double function, in xmm0.
extern "C" uint64_t callMisaligned(const void* fn, uint64_t skew, uint64_t a0 = 0, uint64_t a1 = 0,
                                   uint64_t a2 = 0, uint64_t a3 = 0, uint64_t a4 = 0,
                                   uint64_t a5 = 0);
extern "C" float callMisalignedFloat(const void* fn, uint64_t skew, uint64_t a0 = 0,
                                     uint64_t a1 = 0, uint64_t a2 = 0, uint64_t a3 = 0,
                                     uint64_t a4 = 0, uint64_t a5 = 0) asm("callMisaligned");
#else
using StackWord = uint32_t;
// The stack pointer at the call is 16-byte aligned minus skew (0, 4, 8 or 12).
constexpr uint32_t kStackSkews[] = {4, 8, 12};
constexpr uint32_t kSkewModulus = 16;
// callMisaligned(fn, skew, a0..a5): calls fn(a0..a5) on the stack; returns
// what fn returns, in eax or, for a float or double function, in st(0).
// Works for cdecl and stdcall functions alike: the stack is restored from the
// frame, whoever pops the arguments.
extern "C" uint32_t callMisaligned(const void* fn, uint32_t skew, uint32_t a0 = 0, uint32_t a1 = 0,
                                   uint32_t a2 = 0, uint32_t a3 = 0, uint32_t a4 = 0,
                                   uint32_t a5 = 0);
extern "C" float callMisalignedFloat(const void* fn, uint32_t skew, uint32_t a0 = 0,
                                     uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                                     uint32_t a4 = 0, uint32_t a5 = 0) asm("_callMisaligned");
extern "C" double callMisalignedDouble(const void* fn, uint32_t skew, uint32_t a0 = 0,
                                       uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                                       uint32_t a4 = 0, uint32_t a5 = 0) asm("_callMisaligned");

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
#endif
// Answers the stack pointer its caller had before the call.
extern "C" void stackPointerAtEntry();

inline StackWord word(const void* p) {
    return static_cast<StackWord>(reinterpret_cast<uintptr_t>(p));
}
inline StackWord word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
