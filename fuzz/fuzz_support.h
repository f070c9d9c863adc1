// What both fuzz targets need besides the session they read: the stop on a
// finding, and values made from raw input bits (NaNs, infinities, subnormals).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

// Stops the run with a finding that libFuzzer records with its input, and
// names the file and line of the check that failed.
inline void require(bool condition, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    __builtin_trap();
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
