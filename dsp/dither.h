// Dither of a double sample to the spacing of the float it is about to become.
// Static helpers, for the same reason as in noise.h; branch-free, for the same
// reason as the substitution there.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "dsp/noise.h"

namespace dsp {

constexpr double kDitherCentre = 2147483647.0;
constexpr double kDitherScale = 5.5e-36;
constexpr int kDitherExponentTerm = 62;

// For each of two samples v, 2^(e + 62), e the base-2 exponent of (float)v
// with (float)v = m * 2^e, 0.5 <= |m| < 1, and e = 0 for zero, infinities and
// NaN (whose exponent frexp leaves unspecified).
//
// Every float, subnormals included, widens to a normal double, whose biased
// exponent field f gives e = f - 1022; so 2^(e + 62) has the field f + 63,
// worked on in place in the high 32 bits of each double. Zero has f = 0 and
// infinities and NaN f = 0x7FF: those take 2^62, field 1085.
static inline __m128d ditherScalePair(__m128d v) {
    const __m128d rounded = _mm_cvtps_pd(_mm_cvtpd_ps(v));
    const __m128i fieldMask = _mm_set_epi32(0x7FF00000, 0, 0x7FF00000, 0);
    const __m128i field = _mm_and_si128(_mm_castpd_si128(rounded), fieldMask);
    // The low halves are zero throughout: they compare equal and select zero.
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi32(field, _mm_setzero_si128()),
                                         _mm_cmpeq_epi32(field, fieldMask));
    const __m128i normal = _mm_add_epi32(field, _mm_set_epi32(63 << 20, 0, 63 << 20, 0));
    constexpr int kZeroField = (1023 + kDitherExponentTerm) << 20;
    const __m128i zeroTerm = _mm_set_epi32(kZeroField, 0, kZeroField, 0);
    return _mm_castsi128_pd(
        _mm_xor_si128(normal, _mm_and_si128(special, _mm_xor_si128(normal, zeroTerm))));
}

// Two samples plus noise of about +-0.91 of the float spacing at each, from
// the states after this sample's step as 2^52 + s:
// v + 2^(e+62) * ((s - 2147483647) * 5.5e-36). (2^52 + s) - (2^52 + 2147483647)
// is exact, and so is the scaling by a power of two within the normal range
// (e + 62 lies in -86..190); the two products and the sum round as written.
static inline __m128d ditherPair(__m128d v, __m128d offsetAdvanced) {
    const __m128d centred = _mm_sub_pd(offsetAdvanced, _mm_set1_pd(kStateOffset + kDitherCentre));
    const __m128d noise = _mm_mul_pd(centred, _mm_set1_pd(kDitherScale));
    return _mm_add_pd(v, _mm_mul_pd(ditherScalePair(v), noise));
}

// The same with the states in the low half of `advanced`.
static inline __m128d ditherPair(__m128d v, __m128i advanced) {
    return ditherPair(v, offsetStatePair(advanced));
}

// v = [left, right] with the left and right states after this sample's step.
static inline __m128d ditherPair(__m128d v, uint32_t advancedLeft, uint32_t advancedRight) {
    return ditherPair(v, _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(advancedLeft)),
                                            _mm_cvtsi32_si128(static_cast<int>(advancedRight))));
}

// The exponent e that the dither of v scales by (see ditherScalePair).
static inline int floatExponent(double v) {
    const __m128i scale = _mm_castpd_si128(ditherScalePair(_mm_set_sd(v)));
    return _mm_cvtsi128_si32(_mm_srli_epi64(scale, 52)) - (1023 + kDitherExponentTerm);
}

// v plus noise of about +-0.91 of the float spacing at v, from the channel's
// noise state after this sample's step.
static inline double addDither(double v, uint32_t advancedState) {
    return _mm_cvtsd_f64(
        ditherPair(_mm_set_sd(v), _mm_cvtsi32_si128(static_cast<int>(advancedState))));
}

// Advances the channel's noise state and dithers v with it.
static inline double ditherToFloat(double v, uint32_t& noiseState) {
    advanceNoise(noiseState);
    return addDither(v, noiseState);
}

}  // namespace dsp
