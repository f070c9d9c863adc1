// Per-channel xorshift32 noise (shifts 13, 17, 5) behind the near-silence
// substitution and the output dither.
//
// The helpers are static: each translation unit, including the ones compiled
// for a wider instruction set, keeps its own copy, so the linker never hands
// one instruction set's code to another's caller.
//
// The sample helpers select with masks rather than branches, so that their
// cost does not depend on the signal: a sign change or a crossing of the
// threshold would otherwise mispredict on every other sample of noise.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace dsp {

static inline void advanceNoise(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
}

// Inputs this close to silence are replaced by noise of about 1e-17 x 2^32.
constexpr double kTinyInputThreshold = 1.18e-23;
constexpr double kSubstitutionScale = 1.18e-17;

// The two unsigned 32-bit values in the low half of `states`, exactly as
// doubles: each becomes the low mantissa bits of 2^52 + s, and 2^52 comes off
// exactly. SSE2 throughout, so 32-bit x86 never takes it through the x87.
static inline __m128d unsignedPairToDouble(__m128i states) {
    const __m128i twoTo52High = _mm_set1_epi32(0x43300000);
    const __m128d twoTo52 = _mm_set1_pd(4503599627370496.0);
    return _mm_sub_pd(_mm_castsi128_pd(_mm_unpacklo_epi32(states, twoTo52High)), twoTo52);
}

// Two samples, each with the noise state of its own channel (or frame) in the
// low half of `states`, taken before this sample's step. |x| clears the sign
// bit; a NaN fails the comparison and is kept.
static inline __m128d substituteTinyPair(__m128d samples, __m128i states) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), samples);
    const __m128d tiny = _mm_cmplt_pd(magnitude, _mm_set1_pd(kTinyInputThreshold));
    const __m128d noise = _mm_mul_pd(unsignedPairToDouble(states), _mm_set1_pd(kSubstitutionScale));
    return _mm_or_pd(_mm_and_pd(tiny, noise), _mm_andnot_pd(tiny, samples));
}

// samples = [left, right] with the left and right states.
static inline __m128d substituteTinyPair(__m128d samples, uint32_t left, uint32_t right) {
    return substituteTinyPair(samples,
                              _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(left)),
                                                 _mm_cvtsi32_si128(static_cast<int>(right))));
}

// Uses the state as it is, before this sample's step.
static inline double substituteTinyInput(double sample, uint32_t noiseState) {
    return _mm_cvtsd_f64(
        substituteTinyPair(_mm_set_sd(sample), _mm_cvtsi32_si128(static_cast<int>(noiseState))));
}

}  // namespace dsp
