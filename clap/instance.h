// One CLAP instance of the effect: the struct handed to the host, the signal
// state, both parameter values and the sample rate in use. The entries in
// plugin.cpp and the extensions forward to the core through it.
#pragma once

#include <atomic>
#include <cstdint>

#include "clap/clap_abi.h"
#include "core/shared_settings.h"
#include "dsp/signal_state.h"

namespace clapfx {

// Frames converted per piece when the input's sample width differs from the
// output's (see process.cpp).
constexpr uint32_t kScratchFrames = 256;

struct Instance {
    clap_plugin plugin;  // plugin_data points back here
    const clap_host* host;
    // Touched by the audio thread only, and by activate and reset.
    dsp::SignalState signal;
    // Written through events (audio thread) and state.load (main thread).
    core::SharedSettings settings;
    // Set by activate; 44100 Hz until then. Read from either thread.
    std::atomic<float> sampleRate{44100.0f};
    // The input in the output's width, for a block whose widths differ.
    float scratch32[2][kScratchFrames];
    double scratch64[2][kScratchFrames];
};

inline Instance& instanceOf(const clap_plugin* plugin) {
    return *static_cast<Instance*>(plugin->plugin_data);
}

inline float rateOf(const Instance& instance) {
    return instance.sampleRate.load(std::memory_order_relaxed);
}

// Factory side: a new instance for that host, with its noise seeded from
// rand() (left, then right) as a VST 2 instance's is; null when storage runs
// out. Calls no host function.
const clap_plugin* createInstance(const clap_host* host, const clap_plugin_descriptor* descriptor);

}  // namespace clapfx
