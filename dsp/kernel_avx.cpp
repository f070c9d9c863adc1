// Built with AVX enabled; called only where the processor has it.
#include <immintrin.h>

#include "dsp/kernels.h"
#include "dsp/skewed_pipeline.h"
#include "dsp/sse2_lanes.h"

namespace dsp {
namespace {

// Two consecutive stages of both channels: [stage j left, stage j right,
// stage j+1 left, stage j+1 right]. While the pipeline fills or drains a pair
// may start at an odd stage, so the loads and stores are the unaligned kind
// (as fast as the aligned kind on aligned addresses).
struct AvxLanes {
    using V = __m256d;
    static constexpr int kStages = 2;
    static V load(const double* p) { return _mm256_loadu_pd(p); }
    static V loadSlots(const double* p) {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(p)), _mm_load_pd(p + 2), 1);
    }
    static void store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V broadcast(double x) { return _mm256_set1_pd(x); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
};

}  // namespace

void runAvxKernel(PipelineState& p, const PipelineBlock& block, uint32_t noise[2],
                  const float* const* inputs, float* const* outputs, int32_t frames) {
    runBlock<AvxLanes, Sse2Lanes>(p, block, noise, inputs, outputs, frames);
    _mm256_zeroupper();
}

void runAvxKernel(PipelineState& p, const PipelineBlock& block, uint32_t noise[2],
                  const double* const* inputs, double* const* outputs, int32_t frames) {
    runBlock<AvxLanes, Sse2Lanes>(p, block, noise, inputs, outputs, frames);
    _mm256_zeroupper();
}

}  // namespace dsp
