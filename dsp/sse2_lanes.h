// One stage of both channels in a 128-bit register: [left, right].
#pragma once

#include <emmintrin.h>

#include "dsp/frame_by_frame.h"

namespace dsp {
namespace {

struct Sse2Lanes {
    using V = __m128d;
    static constexpr int kStages = 1;
    static constexpr bool kJointLayout = false;
    template <class Sample, int kLag>
    using FrameIo = FrameByFrame<Sample, kLag>;
    static V load(const double* p) { return _mm_load_pd(p); }
    static void store(double* p, V v) { _mm_store_pd(p, v); }
    // A cascade of these has one chain per stage: chain 0 takes just its input.
    static V join(__m128d fed, const double*) { return fed; }
    static V withPair(V, int, __m128d pair) { return pair; }
    static V broadcast(double x) { return _mm_set1_pd(x); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
};

}  // namespace
}  // namespace dsp
