/*
 * Takes a stereo block from input buffers to output buffers, either frame by frame or through a
 * vector kernel that works on many stages at once. Both public overloads enter one template, which
 * settles the kernel and then picks the path. The two paths share the signal state: each picks up
 * the stage memories and noise states left by the block before and leaves them ready for the next,
 * so blocks must be run in stream order.
 */
#include "dsp/process_block.h"

#include "dsp/cascades.h"
#include "dsp/dither.h"
#include "dsp/no_subnormal.h"
#include "dsp/noise.h"

namespace dsp {

namespace {

// The stage-by-stage loop: each sample through every stage in turn.
template <class Sample>
void processPerSample(SignalState& state, const BlockValues& values, const Sample* const* inputs,
                      Sample* const* outputs, int32_t frames) {
    for (int32_t n = 0; n < frames; ++n) {
        double left = substituteTinyInput(static_cast<double>(inputs[0][n]), state.noiseStateL);
        double right = substituteTinyInput(static_cast<double>(inputs[1][n]), state.noiseStateR);
        runHipassCascade(state, left, right, values.hipassCoef);
        runLowpassCascade(state, left, right, values.lowpassCoef);
        // The frame's noise step falls here, after the substitution has read the old states;
        // without dither, the 64-bit path has to take it explicitly.
        if constexpr (sizeof(Sample) == sizeof(float)) {
            left = ditherToFloat(left, state.noiseStateL);
            right = ditherToFloat(right, state.noiseStateR);
        } else {
            advanceNoise(state.noiseStateL);
            advanceNoise(state.noiseStateR);
        }
        // The cast comes first so that the test uses the output type's range: 1e-40 is normal as a
        // double but subnormal as a float, and is written as zero.
        outputs[0][n] = zeroSubnormal(static_cast<Sample>(left));
        outputs[1][n] = zeroSubnormal(static_cast<Sample>(right));
    }
}

// The skewed kernels decide run or skip once per block, since the
// coefficients are the block's: a cascade that does not run is cleared once,
// on the block's first sample, as the stage-by-stage loop would.
template <class Sample>
void processSkewed(SignalState& state, const BlockValues& values, const Sample* const* inputs,
                   Sample* const* outputs, int32_t frames, [[maybe_unused]] Kernel kernel) {
    // A NaN coefficient fails its comparison, so that cascade is skipped.
    const PipelineBlock block{values.hipassCoef, values.lowpassCoef, values.hipassCoef > 0.0,
                              values.lowpassCoef < 1.0};
    if (!block.hipassRuns && !state.hipassCleared) clearHipass(state);
    if (!block.lowpassRuns && !state.lowpassCleared) clearLowpass(state);
    // Running refills the memories. If the flag stayed set, a later block that skips this cascade
    // would not clear them, and stale values would return when it next runs.
    if (block.hipassRuns) state.hipassCleared = false;
    if (block.lowpassRuns) state.lowpassCleared = false;

    uint32_t noise[2] = {state.noiseStateL, state.noiseStateR};
    // Draining and refilling the pipeline between pieces changes no result.
    for (int32_t done = 0; done < frames;) {
        // For 2147483647 frames the pieces are 1073741824 and 1073741823.
        const int32_t n = frames - done < kMaxKernelFrames ? frames - done : kMaxKernelFrames;
        const Sample* in[2] = {inputs[0] + done, inputs[1] + done};
        Sample* out[2] = {outputs[0] + done, outputs[1] + done};
        switch (kernel) {
#if defined(VASKEL2_AVX512_KERNEL)
            case Kernel::Avx512:
                runAvx512Kernel(state, block, noise, in, out, n);
                break;
#endif
#if defined(VASKEL2_AVX_KERNEL)
            case Kernel::Avx:
                runAvxKernel(state, block, noise, in, out, n);
                break;
#endif
            default:
                runSse2Kernel(state, block, noise, in, out, n);
        }
        done += n;
    }
    state.noiseStateL = noise[0];
    state.noiseStateR = noise[1];
}

template <class Sample>
void process(SignalState& state, const BlockValues& values, const Sample* const* inputs,
             Sample* const* outputs, int32_t frames, Kernel kernel) {
    if (frames <= 0) return;
    // The fallback may itself be the per-sample loop, so this precedes the choice of path.
    if (!kernelAvailable(kernel)) kernel = chosenKernel();
    if (kernel == Kernel::PerSample)
        processPerSample(state, values, inputs, outputs, frames);
    else
        processSkewed(state, values, inputs, outputs, frames, kernel);
}

}  // namespace

void processBlock(SignalState& state, const BlockValues& values, const float* const* inputs,
                  float* const* outputs, int32_t frames, Kernel kernel) {
    process(state, values, inputs, outputs, frames, kernel);
}

void processBlock(SignalState& state, const BlockValues& values, const double* const* inputs,
                  double* const* outputs, int32_t frames, Kernel kernel) {
    process(state, values, inputs, outputs, frames, kernel);
}

}  // namespace dsp
