// What both fuzz targets need besides the session they read: the stop on a
// finding, and values made from raw input bits (NaNs, infinities, subnormals).
#pragma once

#include <cstdint>
#include <cstring>

// Stops the run with a finding that libFuzzer records with its input.
inline void require(bool condition) {
    if (!condition) __builtin_trap();
}

inline float floatOfBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline double doubleOfBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
