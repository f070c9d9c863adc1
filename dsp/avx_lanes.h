// Two stages of a cascade and both channels in a 256-bit register: the
// layout of the AVX kernel. For the translation units built with AVX.
#pragma once

#include <immintrin.h>

#include "dsp/frame_by_frame.h"

namespace dsp {
namespace {

// Two stages of both channels: [stage j left, stage j right, stage j+K left,
// stage j+K right], for a cascade of K chains.
struct AvxLanes {
    using V = __m256d;
    static constexpr int kStages = 2;
    static constexpr bool kJointLayout = false;
    template <class Sample, int kLag>
    using FrameIo = FrameByFrame<Sample, kLag>;
    static V load(const double* p) { return _mm256_load_pd(p); }
    static void store(double* p, V v) { _mm256_store_pd(p, v); }
    // fed in the low lanes, the low lanes of `row` in the high ones.
    static V join(__m128d fed, const double* row) {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(fed), _mm_load_pd(row), 1);
    }
    // v with the [left, right] pair of stage `index` (0 or 1) replaced.
    static V withPair(V v, int index, __m128d pair) {
        return index == 0 ? _mm256_insertf128_pd(v, pair, 0) : _mm256_insertf128_pd(v, pair, 1);
    }
    static V broadcast(double x) { return _mm256_set1_pd(x); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
};

}  // namespace
}  // namespace dsp
