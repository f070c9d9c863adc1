/*
 * Takes a block of float or double samples through the signal path: the public overloads forward
 * to two templates, one for real input and one for silence. The silent path feeds stretches of
 * zeros back through the ordinary one, so both share the same processing. What carries over
 * between blocks, the remembered block values included, lives in the caller's state, so the blocks
 * of one stream must use the same state, in order.
 */
#include "core/run_block.h"

#include "dsp/block_values.h"
#include "dsp/kernels.h"
#include "dsp/process_block.h"

namespace core {

namespace {

// Pieces change no result (the pipeline drains and refills between them);
// they keep each count within the kernels' int32_t.
template <class Sample>
void run(dsp::SignalState& state, float sampleRate, const Settings& settings,
         const Sample* const* inputs, Sample* const* outputs, uint32_t frames) {
    // Returning here leaves even the remembered block values as they were.
    if (frames == 0) return;
    // The reference points into state.lastBlock, so that memo must stay unchanged until the last
    // piece is done.
    const dsp::BlockValues values =
        dsp::blockValuesFor(state.lastBlock, sampleRate, settings.lowpass, settings.hipass);
    constexpr uint32_t kMaxPiece = dsp::kMaxKernelFrames;
    for (uint32_t done = 0; done < frames;) {
        // Comparing the remainder, not done + kMaxPiece, keeps the sum from wrapping for counts
        // near UINT32_MAX.
        const uint32_t n = frames - done < kMaxPiece ? frames - done : kMaxPiece;
        const Sample* in[2] = {inputs[0] + done, inputs[1] + done};
        Sample* out[2] = {outputs[0] + done, outputs[1] + done};
        dsp::processBlock(state, values, in, out, static_cast<int32_t>(n));
        done += n;
    }
}

// Silence in stretches of a shared block of zeros. The stretches change no
// result, as pieces of a block do not.
constexpr uint32_t kSilenceFrames = 1024;
template <class Sample>
struct Zeros {
    // One read-only array for each sample type, which serves as both input channels at once.
    static constexpr Sample samples[kSilenceFrames] = {};
};

template <class Sample>
void runOnSilence(dsp::SignalState& state, float sampleRate, const Settings& settings,
                  Sample* const* outputs, uint32_t frames) {
    const Sample* in[2] = {Zeros<Sample>::samples, Zeros<Sample>::samples};
    for (uint32_t done = 0; done < frames;) {
        // 2500 frames run as 1024, 1024 and 452.
        const uint32_t n = frames - done < kSilenceFrames ? frames - done : kSilenceFrames;
        Sample* out[2] = {outputs[0] + done, outputs[1] + done};
        // Each stretch asks for the block values again; rate and settings are the same, so the
        // memo answers from the second stretch on.
        run(state, sampleRate, settings, in, out, n);
        done += n;
    }
}

}  // namespace

void runBlock(dsp::SignalState& state, float sampleRate, const Settings& settings,
              const float* const* inputs, float* const* outputs, uint32_t frames) {
    run(state, sampleRate, settings, inputs, outputs, frames);
}

void runBlock(dsp::SignalState& state, float sampleRate, const Settings& settings,
              const double* const* inputs, double* const* outputs, uint32_t frames) {
    run(state, sampleRate, settings, inputs, outputs, frames);
}

void runBlockOnSilence(dsp::SignalState& state, float sampleRate, const Settings& settings,
                       float* const* outputs, uint32_t frames) {
    runOnSilence(state, sampleRate, settings, outputs, frames);
}

void runBlockOnSilence(dsp::SignalState& state, float sampleRate, const Settings& settings,
                       double* const* outputs, uint32_t frames) {
    runOnSilence(state, sampleRate, settings, outputs, frames);
}

}  // namespace core
