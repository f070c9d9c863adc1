/*
 * Instantiates the skewed block loop with the SSE2 lanes, once for float and once for double
 * buffers; the filter memories and the noise pair are updated in the caller's storage.
 */
#include "dsp/kernels.h"
#include "dsp/skewed_pipeline.h"
#include "dsp/sse2_lanes.h"

namespace dsp {

void runSse2Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                   const float* const* inputs, float* const* outputs, int32_t frames) {
    runBlock<Sse2Lanes>(state, block, noise, inputs, outputs, frames);
}

void runSse2Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                   const double* const* inputs, double* const* outputs, int32_t frames) {
    runBlock<Sse2Lanes>(state, block, noise, inputs, outputs, frames);
}

}  // namespace dsp
