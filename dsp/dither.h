// Dither of a double sample to the spacing of the float it is about to become.
#pragma once

#include <cstdint>

namespace dsp {

constexpr double kDitherCentre = 2147483647.0;
constexpr double kDitherScale = 5.5e-36;
constexpr int kDitherExponentTerm = 62;

// The base-2 exponent e of (float)v with (float)v = m * 2^e, 0.5 <= |m| < 1;
// 0 for zero, and 0 for infinities and NaN, where frexp leaves it unspecified.
int floatExponent(double v);

// Advances the channel's noise state and returns v plus noise of about
// +-0.91 of the float spacing at v.
double ditherToFloat(double v, uint32_t& noiseState);

}  // namespace dsp
