// The block kernels: the skewed pipeline in SSE2 (every target), AVX and
// AVX-512 (each chosen at run time where the processor and the operating
// system support it), each giving exactly the results of the stage-by-stage
// loop.
#pragma once

#include <cstdint>

#include "dsp/signal_state.h"

namespace dsp {

enum class Kernel {
    PerSample,  // the stage-by-stage loop, one sample at a time
    Sse2,
    Avx,
    Avx512,
};

// Whether this build and this processor can run the kernel.
bool kernelAvailable(Kernel kernel);
// The fastest available kernel, decided once.
Kernel fastestKernel();
// The kernel the library runs: the fastest, unless the environment variable
// VASKEL2_KERNEL named another available one (per-sample, sse2, avx or
// avx512) when the library loaded. A name this processor cannot run, or any
// other text, is ignored.
Kernel chosenKernel();
// The name VASKEL2_KERNEL takes for the kernel.
const char* kernelName(Kernel kernel);

// The coefficients of one block and which cascades run in it.
struct PipelineBlock {
    double hipassCoef, lowpassCoef;
    bool hipassRuns, lowpassRuns;
};

// Longest block a kernel takes at once: its step count, frames plus the
// pipeline length, stays within an int.
constexpr int32_t kMaxKernelFrames = 1 << 30;

// The kernels take each stage's memories from `state` and put them back;
// noise holds the left and right noise states, advanced once per frame.
void runSse2Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                   const float* const* inputs, float* const* outputs, int32_t frames);
void runSse2Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                   const double* const* inputs, double* const* outputs, int32_t frames);
void runAvxKernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                  const float* const* inputs, float* const* outputs, int32_t frames);
void runAvxKernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                  const double* const* inputs, double* const* outputs, int32_t frames);
void runAvx512Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                     const float* const* inputs, float* const* outputs, int32_t frames);
void runAvx512Kernel(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                     const double* const* inputs, double* const* outputs, int32_t frames);

}  // namespace dsp
