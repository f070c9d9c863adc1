// One block of stereo audio through the signal path: near-silence substitution,
// hipass cascade, lowpass cascade, and on the float path the output dither.
// Both paths advance each noise state once per frame.
#pragma once

#include <cstdint>

#include "dsp/block_values.h"
#include "dsp/kernels.h"
#include "dsp/signal_state.h"

namespace dsp {

// inputs and outputs hold two channel pointers of frames samples each; an
// output may be the same memory as an input, since both inputs of a frame are
// read before either output is written. frames <= 0 changes nothing.
void processBlock(SignalState& state, const BlockValues& values, const float* const* inputs,
                  float* const* outputs, int32_t frames, Kernel kernel = chosenKernel());
void processBlock(SignalState& state, const BlockValues& values, const double* const* inputs,
                  double* const* outputs, int32_t frames, Kernel kernel = chosenKernel());

}  // namespace dsp
