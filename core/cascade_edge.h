// The -3 dB edge that each cascade sets on its own, from its transfer
// function in closed form: no audio is processed. The hipass's edge is where
// its response first rises through -3 dB (relative to unity gain) going up
// from 0 Hz, the lowpass's where it last falls through it below half the
// rate, as a measurement of the impulse response places them.
#pragma once

#include <cstdint>

namespace core {

struct CascadeEdge {
    enum Kind {
        Off,     // the cascade does not run at this value and rate
        At,      // the edge lies at hz, below half the rate
        Beyond,  // the cascade runs, but its edge lies at or beyond half the rate
    } kind;
    double hz;  // for At; half the rate for Beyond
};

// The edge that parameter `id` (a known one) at `value` sets at `sampleRate`,
// both taken as processing takes them (the block's coefficients). A hipass
// coefficient of 1 or more (value 1 passes only a rounding residue; above
// 1 the cascade diverges) is Beyond; so is any running cascade at a rate
// that is not a positive finite number, which has no edge in hertz. A
// lowpass coefficient that underflows to 0 (rates of megahertz) passes
// nothing: At 0 Hz. Any thread; a few microseconds.
CascadeEdge parameterEdge(uint32_t id, float value, float sampleRate);

// 20 log10 |H| of one cascade alone with coefficient c, at omega radians per
// sample (0 to pi). Accurate for any c the coefficients can take, down to
// the smallest (edges far below 1 Hz).
double cascadeGainDb(bool hipass, double c, double omega);

}  // namespace core
