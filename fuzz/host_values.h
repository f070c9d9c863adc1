// What a fuzzed host hands a plug-in, read from the input: sample rates
// (ordinary and hostile), block lengths around the cascades' pipeline
// lengths, and sample contents of either width.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "fuzz/fuzz_support.h"

constexpr int kMaxFrames = 4096;

inline double anyRate(FuzzedDataProvider& in) {
    // Ordinary, none, negative, huge, either side of the float range, the
    // smallest subnormal, infinities and NaN.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    static const double rates[] = {44100.0,  48000.0,   96000.0,         192000.0,
                                   22050.0,  1.0,       1.4e6,           0.0,
                                   -0.0,     -48000.0,  -88200.0,        1e300,
                                   -1e300,   FLT_MAX,   0x1.fffffe8p127, 0x1.ffffffp127,
                                   4.9e-324, kInfinity, -kInfinity,      std::nan("")};
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return doubleOfBits(in.ConsumeIntegral<uint64_t>());
        case 1:
            return in.ConsumeFloatingPointInRange(-400000.0, 400000.0);
        default:
            return rates[in.ConsumeIntegralInRange<size_t>(0, std::size(rates) - 1)];
    }
}

inline int anyFrames(FuzzedDataProvider& in) {
    // Around the pipeline lengths: one cascade (13 or 21 stages) or both (34).
    static const int edges[] = {12, 13, 14, 20, 21, 22, 33, 34, 35, 4095, 4096};
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return in.ConsumeIntegralInRange(0, 2);
        case 1:
            return edges[in.ConsumeIntegralInRange<size_t>(0, std::size(edges) - 1)];
        case 2:
            return in.ConsumeIntegralInRange(0, kMaxFrames);
        default:
            return in.ConsumeIntegralInRange(0, 64);
    }
}

inline void setOfBits(FuzzedDataProvider& in, float& sample) {
    sample = floatOfBits(in.ConsumeIntegral<uint32_t>());
}
inline void setOfBits(FuzzedDataProvider& in, double& sample) {
    sample = doubleOfBits(in.ConsumeIntegral<uint64_t>());
}

// Raw bit patterns (NaN, infinities, subnormals), plain levels, levels
// scaled towards silence, or silence; silence once the input runs out.
template <typename Sample>
void fillSamples(FuzzedDataProvider& in, Sample* samples, int frames) {
    const int style = in.ConsumeIntegralInRange(0, 3);
    const Sample scale = std::ldexp(Sample(1), -in.ConsumeIntegralInRange(7, 150));
    for (int n = 0; n < frames; ++n) {
        if (in.remaining_bytes() == 0) {
            samples[n] = 0;
            continue;
        }
        switch (style) {
            case 0:
                setOfBits(in, samples[n]);
                break;
            case 1:
                samples[n] = Sample(in.ConsumeIntegral<int8_t>()) / Sample(128);
                break;
            case 2:
                samples[n] = Sample(in.ConsumeIntegral<int8_t>()) * scale;
                break;
            default:
                samples[n] = 0;
                break;
        }
    }
}
