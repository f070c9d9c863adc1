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

// For each of two samples v, the biased double exponent field of 2^(e + 62),
// e the base-2 exponent of (float)v with (float)v = m * 2^e, 0.5 <= |m| < 1,
// and e = 0 for zero, infinities and NaN (whose exponent frexp leaves
// unspecified), in the low 32 bits of each 64-bit lane.
//
// Every float, subnormals included, widens to a normal double, whose biased
// exponent field f gives e = f - 1022; so 2^(e + 62) has the field f + 63.
// Zero has f = 0 and infinities and NaN f = 0x7FF: those take 2^62, field 1085.
static inline __m128i ditherScaleFieldPair(__m128d v) {
    const __m128d rounded = _mm_cvtps_pd(_mm_cvtpd_ps(v));
    const __m128i field = _mm_and_si128(_mm_srli_epi64(_mm_castpd_si128(rounded), 52),
                                        _mm_set_epi32(0, 0x7FF, 0, 0x7FF));
    // Only the low 32 bits of each lane count: the high halves compare equal
    // (both zero) and select zero from the xor below.
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi32(field, _mm_setzero_si128()),
                                         _mm_cmpeq_epi32(field, _mm_set1_epi32(0x7FF)));
    const __m128i normal = _mm_add_epi32(field, _mm_set_epi32(0, 63, 0, 63));
    const __m128i zeroTerm =
        _mm_set_epi32(0, 1023 + kDitherExponentTerm, 0, 1023 + kDitherExponentTerm);
    return _mm_xor_si128(normal, _mm_and_si128(special, _mm_xor_si128(normal, zeroTerm)));
}

// Two samples plus noise of about +-0.91 of the float spacing at each, from
// the states after this sample's step in the low half of `advanced`:
// v + 2^(e+62) * ((s - 2147483647) * 5.5e-36). The unsigned state and the
// centre are integers below 2^53, so the subtraction is exact, and so is the
// scaling by a power of two within the normal range (e + 62 lies in -86..190);
// the two products and the sum round as written.
static inline __m128d ditherPair(__m128d v, __m128i advanced) {
    const __m128d scale = _mm_castsi128_pd(_mm_slli_epi64(ditherScaleFieldPair(v), 52));
    const __m128d noise =
        _mm_mul_pd(_mm_sub_pd(unsignedPairToDouble(advanced), _mm_set1_pd(kDitherCentre)),
                   _mm_set1_pd(kDitherScale));
    return _mm_add_pd(v, _mm_mul_pd(scale, noise));
}

// v = [left, right] with the left and right states after this sample's step.
static inline __m128d ditherPair(__m128d v, uint32_t advancedLeft, uint32_t advancedRight) {
    return ditherPair(v, _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(advancedLeft)),
                                            _mm_cvtsi32_si128(static_cast<int>(advancedRight))));
}

// The exponent e that the dither of v scales by (see ditherScaleFieldPair).
static inline int floatExponent(double v) {
    return _mm_cvtsi128_si32(ditherScaleFieldPair(_mm_set_sd(v))) - (1023 + kDitherExponentTerm);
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
