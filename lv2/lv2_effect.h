// One LV2 instance of the effect: the signal state, the sample rate given at
// instantiation and the port buffers the host connected. The operations are
// what the descriptor's entries call; they forward to dsp/.
#pragma once

#include <cstdint>

#include "dsp/signal_state.h"

namespace lv2 {

// Port indexes, in the order the plug-in's description lists them.
enum Port : uint32_t { kLeftIn, kRightIn, kLeftOut, kRightOut, kLowpass, kHipass, kPortCount };

struct Effect {
    dsp::SignalState signal;
    float sampleRate = 44100.0f;
    // Owned by the host; null until connected.
    const float* input[2] = {nullptr, nullptr};
    float* output[2] = {nullptr, nullptr};
    const float* lowpass = nullptr;
    const float* hipass = nullptr;
};

// Instantiation thread. Seeds both noise states from rand(), left first, as a
// VST 2 instance does. Null when storage runs out.
Effect* createEffect(double sampleRate);
void destroyEffect(Effect* effect);
// Audio thread. Unknown port indexes change nothing.
void connectPort(Effect& effect, uint32_t port, void* data);
// Instantiation thread. Both cascades back to rest; the noise runs on.
void restartCascades(Effect& effect);
// Audio thread. Reads both controls once, then processes frames samples; does
// nothing for 0 frames or while an audio port is unconnected.
void run(Effect& effect, uint32_t frames);

}  // namespace lv2
