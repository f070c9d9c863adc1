// Built with AVX-512 (F, DQ and VL) enabled; called only where the processor
// and the operating system support it.
#include <immintrin.h>

#include <type_traits>

#include "dsp/avx_lanes.h"
#include "dsp/frame_groups.h"
#include "dsp/kernels.h"
#include "dsp/skewed_pipeline.h"

namespace dsp {
namespace {

// Four stages of both channels, [left, right] of each, in the joint layout.
struct Avx512Lanes {
    using V = __m512d;
    static constexpr int kStages = 4;
    static constexpr bool kJointLayout = true;
    // Frames in groups of eight, but for the 64-bit path of 32-bit code:
    // its stages' state stays in memory, where one frame per step costs
    // less (see joint_stages.h).
    template <class Sample, int kLag>
    using FrameIo = std::conditional_t<sizeof(void*) == 4,
                                       FrameByFrame<Sample, kLag>, FrameGroups<Sample, kLag>>;
    static V load(const double* p) { return _mm512_load_pd(p); }
    static void store(double* p, V v) { _mm512_store_pd(p, v); }
    static V broadcast(double x) { return _mm512_set1_pd(x); }
    static V add(V a, V b) { return _mm512_add_pd(a, b); }
    static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm512_mul_pd(a, b); }

    static __mmask8 pairMask(int q) { return static_cast<__mmask8>(3u << (2 * q)); }
    // [fed, pairs 0 to 2 of v]: one two-source permute.
    static V rotateIn(V v, __m128d fed) {
        const __m512i index = _mm512_set_epi64(5, 4, 3, 2, 1, 0, 9, 8);
        return _mm512_permutex2var_pd(v, index, _mm512_castpd128_pd512(fed));
    }
    // v with pair q taken from w.
    static V takePair(V v, V w, int q) { return _mm512_mask_blend_pd(pairMask(q), v, w); }
    // v with pair q replaced.
    static V withPair(V v, int q, __m128d pair) {
        return _mm512_mask_broadcast_f64x2(v, pairMask(q), pair);
    }
    // The pairs below n from a, the others from b.
    static V lowPairs(int n, V a, V b) {
        return _mm512_mask_blend_pd(static_cast<__mmask8>((1u << (2 * n)) - 1), b, a);
    }
    template <int q>
    static __m128d pair(V v) {
        return _mm512_extractf64x2_pd(v, q);
    }
    static __m128d pairAt(V v, int q) {
        return _mm512_maskz_extractf64x2_pd(0x3, _mm512_maskz_compress_pd(pairMask(q), v), 0);
    }
};

template <class Sample>
void runAvx512Block(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                    const Sample* const* inputs, Sample* const* outputs, int32_t frames) {
#if defined(__i386__)
    // 32-bit code has 8 vector registers: one cascade alone runs faster in
    // the AVX kernel's layout there, both together faster in this one.
    if (!(block.hipassRuns && block.lowpassRuns)) {
        runBlock<AvxLanes>(state, block, noise, inputs, outputs, frames);
        return;
    }
#endif
    runBlock<Avx512Lanes>(state, block, noise, inputs, outputs, frames);
}

}  // namespace

void runAvx512Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                     const float* const* inputs, float* const* outputs, int32_t frames) {
    runAvx512Block(state, block, noise, inputs, outputs, frames);
    _mm256_zeroupper();
}

void runAvx512Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                     const double* const* inputs, double* const* outputs, int32_t frames) {
    runAvx512Block(state, block, noise, inputs, outputs, frames);
    _mm256_zeroupper();
}

}  // namespace dsp
