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

// Both channels' states in one word, left in the low half, each advanced
// as advanceNoise in its own half: in 64-bit code the bits a shift would
// move into the other half are masked off, so that the step stays integer
// work on one register, which GCC does not pair into a vector register
// beside the signal path's vector work.
static inline uint64_t noisePair(uint32_t left, uint32_t right) {
    return left | uint64_t(right) << 32;
}
static inline void splitNoisePair(uint64_t states, uint32_t noise[2]) {
    noise[0] = static_cast<uint32_t>(states), noise[1] = static_cast<uint32_t>(states >> 32);
}
static inline uint64_t advanceNoisePair(uint64_t s) {
#if defined(__x86_64__)
    s ^= (s << 13) & 0xFFFFE000FFFFE000;
    s ^= (s >> 17) & 0x00007FFF00007FFF;
    s ^= (s << 5) & 0xFFFFFFE0FFFFFFE0;
    return s;
#else
    uint32_t left = static_cast<uint32_t>(s), right = static_cast<uint32_t>(s >> 32);
    advanceNoise(left);
    advanceNoise(right);
    return noisePair(left, right);
#endif
}

// Inputs this close to silence are replaced by noise of about 1e-17 x 2^32.
constexpr double kTinyInputThreshold = 1.18e-23;
constexpr double kSubstitutionScale = 1.18e-17;

// Noise states as doubles 2^52 + s: the state's 32 bits become the low
// mantissa bits under the exponent of 2^52, so the conversion is exact, costs
// one interleave and never goes through the x87 on 32-bit x86; subtracting
// 2^52 (or 2^52 plus an integer) from it is exact too.
constexpr double kStateOffset = 4503599627370496.0;  // 2^52

// The two states in the low (or high) half of `states`.
static inline __m128d offsetStatePair(__m128i states) {
    return _mm_castsi128_pd(_mm_unpacklo_epi32(states, _mm_set1_epi32(0x43300000)));
}
static inline __m128d offsetStateHighPair(__m128i states) {
    return _mm_castsi128_pd(_mm_unpackhi_epi32(states, _mm_set1_epi32(0x43300000)));
}

// Two samples, each with the noise state of its own channel (or frame) taken
// before this sample's step, as 2^52 + s. |x| clears the sign bit; a NaN
// fails the comparison and is kept.
static inline __m128d substituteTinyPair(__m128d samples, __m128d offsetStates) {
    const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set_epi32(0x7FFFFFFF, -1, 0x7FFFFFFF, -1));
    const __m128d magnitude = _mm_and_pd(samples, magnitudeMask);
    const __m128d tiny = _mm_cmplt_pd(magnitude, _mm_set1_pd(kTinyInputThreshold));
    const __m128d state = _mm_sub_pd(offsetStates, _mm_set1_pd(kStateOffset));
    const __m128d noise = _mm_mul_pd(state, _mm_set1_pd(kSubstitutionScale));
    return _mm_or_pd(_mm_and_pd(noise, tiny), _mm_andnot_pd(tiny, samples));
}

// The same with the states in the low half of `states`.
static inline __m128d substituteTinyPair(__m128d samples, __m128i states) {
    return substituteTinyPair(samples, offsetStatePair(states));
}

// The same with the states of noisePair.
static inline __m128d substituteTinyPair(__m128d samples, uint64_t states) {
    return substituteTinyPair(samples, _mm_set_epi64x(0, static_cast<int64_t>(states)));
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
