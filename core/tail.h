// How long the cascades ring: the frames after an impulse until the impulse
// response of both cascades in series, at the current settings and rate, has
// fallen 120 dB below its peak for good. Computed in constant time, cheap
// enough for the audio thread: no audio is processed, nothing is allocated.
#pragma once

#include <cstdint>

#include "core/parameters.h"

namespace core {

// A cascade that diverges (a hipass value above 1) rings for ever.
constexpr uint32_t kInfiniteTail = UINT32_MAX;

// 0 when neither cascade runs. Erring long: at least the exact tail, and a
// ring longer than a count holds is kInfiniteTail - 1. Computes in the
// default floating-point mode, as processing does: call it under the
// entry's FloatModeGuard.
uint32_t tailFrames(float sampleRate, const Settings& settings);

}  // namespace core
