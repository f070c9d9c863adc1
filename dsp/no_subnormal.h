// No output sample is subnormal: one that would be is written as a zero of
// its sign. A heavy lowpass charging up from rest passes its output through
// that range, and hosts or plug-ins downstream that run without
// flush-to-zero slow down on such samples. Only the written value changes;
// zeros, normal values, infinities and NaN pass as they are.
//
// Static helpers, for the same reason as in noise.h; masks rather than
// branches, so that the cost does not depend on the signal.
#pragma once

#include <emmintrin.h>

namespace dsp {

constexpr float kSmallestNormalFloat = 1.17549435e-38f;
constexpr double kSmallestNormalDouble = 2.2250738585072014e-308;

// Clears the magnitude bits of every lane below the smallest normal float.
static inline __m128 zeroSubnormalFloats(__m128 v) {
    const __m128 magnitudeMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 magnitude = _mm_and_ps(v, magnitudeMask);
    const __m128 below = _mm_cmplt_ps(magnitude, _mm_set1_ps(kSmallestNormalFloat));
    return _mm_andnot_ps(_mm_and_ps(below, magnitudeMask), v);
}

// The same for two doubles, below the smallest normal double.
static inline __m128d zeroSubnormalPair(__m128d v) {
    const __m128d magnitudeMask = _mm_castsi128_pd(_mm_set_epi32(0x7FFFFFFF, -1, 0x7FFFFFFF, -1));
    const __m128d magnitude = _mm_and_pd(v, magnitudeMask);
    const __m128d below = _mm_cmplt_pd(magnitude, _mm_set1_pd(kSmallestNormalDouble));
    return _mm_andnot_pd(_mm_and_pd(below, magnitudeMask), v);
}

static inline float zeroSubnormal(float v) {
    return _mm_cvtss_f32(zeroSubnormalFloats(_mm_set_ss(v)));
}

static inline double zeroSubnormal(double v) {
    return _mm_cvtsd_f64(zeroSubnormalPair(_mm_set_sd(v)));
}

}  // namespace dsp
