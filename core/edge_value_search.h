// The parameter value for a wanted edge: a search over the 32-bit floats from
// 0 to 1 (the values a host's double becomes), ordered by their bit
// patterns, along which each parameter's edge only rises.
#pragma once

#include <cstdint>

namespace core {

// The float in 0..1 whose edge at that rate is nearest hz, preferring one
// whose edge prints as hz does. False where hz lies beyond the edges the
// parameter reaches, except within the four-digit rounding of an end.
bool valueForEdge(uint32_t id, double hz, float sampleRate, float* value);

// A value in 0..1 whose cascade runs with its edge at or beyond half the
// rate, well inside the values that do; false if there is none.
bool valueBeyond(uint32_t id, float sampleRate, float* value);

}  // namespace core
