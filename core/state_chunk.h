// The saved state of every format: 8 bytes, lowpass then hipass, each a
// little-endian IEEE single-precision float, with nothing else around them.
// A restore clamps each value into 0..1 (a NaN stays as it is).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/parameters.h"

namespace core {

constexpr size_t kStateSize = 8;

// The values' bit patterns exactly as stored, out of range or not.
void writeState(const Settings& settings, unsigned char bytes[kStateSize]);
// Reads all 8 bytes and clamps each value.
Settings readState(const unsigned char bytes[kStateSize]);

// Below 0 gives 0, above 1 gives 1, anything else (NaN included) itself.
float clampedOnRestore(float value);

}  // namespace core
