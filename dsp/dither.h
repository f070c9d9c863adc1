// Dither of a double sample to the spacing of the float it is about to become.
// Static helpers, for the same reason as in noise.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "dsp/noise.h"

namespace dsp {

constexpr double kDitherCentre = 2147483647.0;
constexpr double kDitherScale = 5.5e-36;
constexpr int kDitherExponentTerm = 62;

// The base-2 exponent e of (float)v with (float)v = m * 2^e, 0.5 <= |m| < 1,
// read off the float's bits; 0 for zero, and 0 for infinities and NaN, whose
// exponent frexp leaves unspecified.
static inline int floatExponent(double v) {
    const float rounded = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &rounded, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (biased == 0xFF) return 0;
    if (biased != 0) return biased - 126;
    if (mantissa == 0) return 0;
    // Subnormal: m * 2^-149 with the top set bit of m at 31 - clz(m).
    return (31 - __builtin_clz(mantissa)) - 148;
}

// 2^e for e within the normal double range, built from its bits.
static inline double powerOfTwo(int e) {
    const uint64_t bits = static_cast<uint64_t>(e + 1023) << 52;
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// v plus noise of about +-0.91 of the float spacing at v, from the channel's
// noise state after this sample's step.
static inline double addDither(double v, uint32_t advancedState) {
    const int e = floatExponent(v);
    const double noise = (static_cast<double>(advancedState) - kDitherCentre) * kDitherScale;
    // e + 62 lies within -86..190: an exact power of two, so the scaling is exact.
    return v + powerOfTwo(e + kDitherExponentTerm) * noise;
}

// Advances the channel's noise state and dithers v with it.
static inline double ditherToFloat(double v, uint32_t& noiseState) {
    advanceNoise(noiseState);
    return addDither(v, noiseState);
}

}  // namespace dsp
