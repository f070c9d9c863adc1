// The floating-point mode a fuzzed host calls in, read from four input bytes.
// All-zero bytes give the default mode, so the fuzzer reaches it as easily as
// any other. SSE: the six sticky flags, denormals-are-zero, the invalid,
// divide-by-zero and overflow exceptions unmasked or not, each rounding mode,
// flush-to-zero. x87, where the library computes on it: precision 64, 53 or
// 24 bits, each rounding mode, the same three exceptions, and pending flags
// only under masked exceptions: a flag pending under an unmasked one traps at
// the host's own next x87 instruction, so no host runs in that state.
#pragma once

#include <cstdint>

#include "tests/float_environment.h"

inline FloatEnvironment hostFloatMode(uint32_t bits) {
    FloatEnvironment mode = kDefaultEnvironment;
    const auto bit = [bits](int n) { return (bits >> n & 1u) != 0; };

    mode.csr |= bits & 0x3Fu;             // IE DE ZE OE UE PE
    if (bit(6)) mode.csr |= 0x0040u;      // denormals are zero
    if (bit(7)) mode.csr &= ~0x0080u;     // invalid
    if (bit(8)) mode.csr &= ~0x0200u;     // divide by zero
    if (bit(9)) mode.csr &= ~0x0400u;     // overflow
    mode.csr |= (bits >> 10 & 3u) << 13;  // rounding
    if (bit(12)) mode.csr |= 0x8000u;     // flush to zero

    if (kLibraryUsesX87) {
        static constexpr uint16_t kPrecision[4] = {0x0300, 0x0200, 0x0000, 0x0300};  // 64, 53, 24
        uint16_t control = (mode.x87Control & ~0x0300) | kPrecision[bits >> 13 & 3u];
        control |= uint16_t((bits >> 15 & 3u) << 10);  // rounding
        if (bit(17)) control &= ~0x0001;               // invalid
        if (bit(18)) control &= ~0x0004;               // divide by zero
        if (bit(19)) control &= ~0x0008;               // overflow
        mode.x87Control = control;
        mode.x87Flags = uint16_t(bits >> 20 & control & 0x3Fu);
    }
    return mode;
}

// Runs one entry in `mode` and answers the mode it gave back; the caller's
// own work goes on in the default mode (with an exception unmasked, even
// one of its comparisons could trap).
template <typename Call>
FloatEnvironment callInMode(const FloatEnvironment& mode, Call&& call) {
    enterEnvironment(mode);
    call();
    const FloatEnvironment after = currentEnvironment();
    enterEnvironment(kDefaultEnvironment);
    return after;
}
