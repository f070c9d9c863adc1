// The signal state of a new instance in every format, and what a host's
// restart (activate, reset) does to it.
#pragma once

#include <cstdint>

#include "dsp/signal_state.h"

namespace core {

// Seeds one noise state from the C library's rand(), never to zero: the first
// non-zero draw r gives 2^32 - r. Draws from the generator the host shares.
void seedNoise(uint32_t& state);

// Cascades at rest, both noise states seeded from rand(), left first.
dsp::SignalState newSignalState();

// Both cascades back to rest, as in a new instance. The noise states run on:
// they are no history of the signal, and reseeding would draw again from the
// rand() the host shares.
void restartCascades(dsp::SignalState& state);

}  // namespace core
