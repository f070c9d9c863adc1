// Built with AVX enabled; called only where the processor has it.
#include <immintrin.h>

#include "dsp/avx_lanes.h"
#include "dsp/kernels.h"
#include "dsp/skewed_pipeline.h"

namespace dsp {

// Runs the whole block on AvxLanes, then clears the upper register halves, so that SSE code
// running afterwards pays no transition penalty.
void runAvxKernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                  const float* const* inputs, float* const* outputs, int32_t frames) {
    runBlock<AvxLanes>(state, block, noise, inputs, outputs, frames);
    _mm256_zeroupper();
}

// Differs from the float overload only in the sample type runBlock deduces; state and noise keep
// the same types.
void runAvxKernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                  const double* const* inputs, double* const* outputs, int32_t frames) {
    runBlock<AvxLanes>(state, block, noise, inputs, outputs, frames);
    _mm256_zeroupper();
}

}  // namespace dsp
