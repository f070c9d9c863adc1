// Values a fuzzed host hands over, read from the input: sample rates, block
// lengths and samples, ordinary and hostile (NaN, infinities, subnormals,
// beyond the float range).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "fuzz/fuzz_support.h"

// Any bits (NaN, infinities, subnormals and all), a plain value in
// [low, high], or, half the time, one of the likely values: how the targets
// draw every number a host hands over.
template <class Value, size_t N>
Value anyNumber(FuzzedDataProvider& in, const Value (&likely)[N], Value low, Value high) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            if constexpr (sizeof(Value) == 4)
                return floatOfBits(in.ConsumeIntegral<uint32_t>());
            else
                return doubleOfBits(in.ConsumeIntegral<uint64_t>());
        case 1:
            return in.ConsumeFloatingPointInRange(low, high);
        default:
            return likely[in.ConsumeIntegralInRange<size_t>(0, N - 1)];
    }
}

// Ordinary, none, negative, huge, either side of the float range, the
// smallest subnormal, infinities and NaN; or any bits, or any plain rate.
inline double anyRate(FuzzedDataProvider& in) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    static const double rates[] = {44100.0,  48000.0,   96000.0,         192000.0,
                                   22050.0,  1.0,       1.4e6,           0.0,
                                   -0.0,     -48000.0,  -88200.0,        1e300,
                                   -1e300,   FLT_MAX,   0x1.fffffe8p127, 0x1.ffffffp127,
                                   4.9e-324, kInfinity, -kInfinity,      std::nan("")};
    return anyNumber(in, rates, -400000.0, 400000.0);
}

constexpr int kMaxFrames = 4096;

// Around the pipeline lengths: one cascade (13 or 21 stages) or both (34).
inline int anyFrames(FuzzedDataProvider& in) {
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

// Raw bit patterns (NaN, infinities, subnormals), plain levels, levels
// scaled towards silence, or silence; silence once the input runs out.
template <class Sample>
void fillSamples(FuzzedDataProvider& in, Sample* samples, int frames) {
    using Bits = std::conditional_t<sizeof(Sample) == 4, uint32_t, uint64_t>;
    const int style = in.ConsumeIntegralInRange(0, 3);
    const Sample scale = std::ldexp(Sample(1), -in.ConsumeIntegralInRange(7, 150));
    for (int n = 0; n < frames; ++n) {
        if (in.remaining_bytes() == 0) {
            samples[n] = Sample(0);
            continue;
        }
        switch (style) {
            case 0: {
                const Bits bits = in.ConsumeIntegral<Bits>();
                std::memcpy(&samples[n], &bits, sizeof bits);
                break;
            }
            case 1:
                samples[n] = Sample(in.ConsumeIntegral<int8_t>()) / Sample(128);
                break;
            case 2:
                samples[n] = Sample(in.ConsumeIntegral<int8_t>()) * scale;
                break;
            default:
                samples[n] = Sample(0);
                break;
        }
    }
}

// Samples that cost no input past a seed: a noise sequence at a level the
// input chooses, so long blocks carry signal to their last frame.
template <class Sample>
void fillGenerated(FuzzedDataProvider& in, Sample* samples, int frames) {
    uint32_t state = in.ConsumeIntegral<uint32_t>() | 1u;
    const Sample scale = std::ldexp(Sample(1), -in.ConsumeIntegralInRange(31, 180));
    for (int n = 0; n < frames; ++n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        samples[n] = Sample(int32_t(state)) * scale;
    }
}
