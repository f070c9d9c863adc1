// Per-channel xorshift32 noise (shifts 13, 17, 5) behind the near-silence
// substitution and the output dither.
//
// The helpers are static: each translation unit, including the ones compiled
// for a wider instruction set, keeps its own copy, so the linker never hands
// one instruction set's code to another's caller.
#pragma once

#include <cstdint>

namespace dsp {

static inline void advanceNoise(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
}

// Inputs this close to silence are replaced by noise of about 1e-17 x 2^32.
constexpr double kTinyInputThreshold = 1.18e-23;
constexpr double kSubstitutionScale = 1.18e-17;

// Uses the state as it is, before this sample's step. NaN fails both tests
// and is kept. (Two comparisons rather than fabs, which 32-bit x86 builds
// would take through the x87 unit.)
static inline double substituteTinyInput(double sample, uint32_t noiseState) {
    if (sample < kTinyInputThreshold && sample > -kTinyInputThreshold)
        return static_cast<double>(noiseState) * kSubstitutionScale;
    return sample;
}

}  // namespace dsp
