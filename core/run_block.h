// One block of any length through the signal path, as a VST 2 processing
// call runs it: the block values from the rate and the settings once, then
// every frame. Audio thread: no allocation, no lock, no system call.
#pragma once

#include <cstdint>

#include "core/parameters.h"
#include "dsp/signal_state.h"

namespace core {

// inputs and outputs hold two channel pointers of frames samples each; an
// output may be the same memory as an input (either channel). 0 frames
// changes nothing.
void runBlock(dsp::SignalState& state, float sampleRate, const Settings& settings,
              const float* const* inputs, float* const* outputs, uint32_t frames);
void runBlock(dsp::SignalState& state, float sampleRate, const Settings& settings,
              const double* const* inputs, double* const* outputs, uint32_t frames);

// The same block with every input sample zero, for a host that hands no input
// buffers (a silent or inactive input bus).
void runBlockOnSilence(dsp::SignalState& state, float sampleRate, const Settings& settings,
                       float* const* outputs, uint32_t frames);
void runBlockOnSilence(dsp::SignalState& state, float sampleRate, const Settings& settings,
                       double* const* outputs, uint32_t frames);

}  // namespace core
