// A block whose settings change at frames inside it (sample-accurate
// parameter events): it runs in pieces, each at the settings in force from
// its first frame on. The output is exactly that of VST 2 blocks of those
// lengths with setParameter before each. Audio thread.
#pragma once

#include <cstdint>

#include "core/run_block.h"
#include "core/shared_settings.h"

namespace core {

constexpr uint32_t kNoMoreChanges = UINT32_MAX;

// Changes is what a format's event list looks like to the block:
//   uint32_t applyUntil(uint32_t frame): applies, in the host's order, every
//       change due at or before frame that is not applied yet (so the last
//       of several at one frame wins), and answers the frame of the next
//       change still due, above frame, or kNoMoreChanges;
//   void applyRest(): applies every change still due (at the block's end or
//       beyond), which then holds from the next block on.
// inputs null: the block runs on silence. outputs null: no audio is written
// and the state does not move; the changes still apply.
template <class Sample, class Changes>
void runInPieces(dsp::SignalState& state, float sampleRate, SharedSettings& settings,
                 Changes& changes, const Sample* const* inputs, Sample* const* outputs,
                 uint32_t frames) {
    if (!outputs) frames = 0;
    uint32_t at = 0;
    uint32_t next = changes.applyUntil(0);
    while (at < frames) {
        const uint32_t end = next < frames ? next : frames;
        Sample* out[2] = {outputs[0] + at, outputs[1] + at};
        if (inputs) {
            const Sample* in[2] = {inputs[0] + at, inputs[1] + at};
            runBlock(state, sampleRate, settings.load(), in, out, end - at);
        } else {
            runBlockOnSilence(state, sampleRate, settings.load(), out, end - at);
        }
        at = end;
        if (at < frames) next = changes.applyUntil(at);
    }
    changes.applyRest();
}

}  // namespace core
