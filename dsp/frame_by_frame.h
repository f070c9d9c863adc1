// The skewed pipeline's input and output one frame per step: each step takes
// its frame's input through the substitution, and finishes the frame that
// leaves the pipeline (the dither on the 32-bit path, then no subnormal
// output). What every instruction set runs, in SSE2.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "dsp/dither.h"
#include "dsp/no_subnormal.h"
#include "dsp/noise.h"
#include "dsp/stage_lanes.h"

namespace dsp {
namespace {

// Frame n's [left, right] output written: on the 32-bit path dithered with
// the states after its step (noisePair), then no subnormal in either width.
template <class Sample>
inline VASKEL2_INLINE void writeFrame(Sample* out0, Sample* out1, int n, __m128d last,
                                      uint64_t advanced) {
    if constexpr (sizeof(Sample) == sizeof(float)) {
        const __m128d v = ditherPair(last, _mm_set_epi64x(0, static_cast<int64_t>(advanced)));
        const __m128 f = zeroSubnormalFloats(_mm_cvtpd_ps(v));
        out0[n] = _mm_cvtss_f32(f);
        out1[n] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
    } else {
        const __m128d v = zeroSubnormalPair(last);
        out0[n] = _mm_cvtsd_f64(v);
        out1[n] = _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
    }
}

// Step t takes frame t (while there is one) and, from step kLag on, gives
// frame t - kLag.
template <class Sample, int kLag>
class FrameByFrame {
    static constexpr bool kDither = sizeof(Sample) == sizeof(float);
    // The substitution uses each frame's noise state before its step, the
    // dither the state after it. One generator runs at the input; the states
    // it reaches wait in a ring for the output, which lags by kLag frames.
    static constexpr unsigned kRing = 64;
    static_assert(kRing > kLag, "the ring holds every frame in flight");

public:
    // The ring, a local of the caller's apart from this object, so that the
    // values here can stay in registers.
    struct Rings {
        uint64_t advanced[kDither ? kRing : 1];  // noisePair
    };

    FrameByFrame(Rings& rings, uint32_t noise[2], const Sample* const* inputs,
                 Sample* const* outputs, int frames)
        : advanced(rings.advanced),
          noise(noise),
          feedNoise(noisePair(noise[0], noise[1])),
          in0(inputs[0]),
          in1(inputs[1]),
          out0(outputs[0]),
          out1(outputs[1]),
          frames(frames) {}

    // Before step t. Both inputs of a frame are read here, before any
    // output of that frame is written: outputs may be the input buffers,
    // even crossed. After the last frame the last input stays.
    VASKEL2_INLINE void feed(int t) {
        if (t < frames) fedPair = feedFrame(t, feedNoise);
    }
    VASKEL2_INLINE __m128d fed(int) const { return fedPair; }

    // After step t >= kLag, with its [left, right] output.
    VASKEL2_INLINE void emit(int t, __m128d last) {
        const int n = t - kLag;
        uint64_t advanced = 0;  // the dither's states: the 32-bit path keeps them
        if constexpr (kDither) advanced = ring(n);
        writeFrame(out0, out1, n, last, advanced);
    }

    // Runs step(fed) for steps t .. stop - 1, all before the last frame.
    // The noise states are a local here, in registers through the loop.
    template <class Step>
    VASKEL2_INLINE void steadySteps(int& t, int stop, Step&& step) {
        uint64_t states = feedNoise;
        for (; t < stop; ++t) emit(t, step(feedFrame(t, states)));
        feedNoise = states;
    }

    // After the block's last step: the noise states where it ends.
    void finish() {
        splitNoisePair(feedNoise, noise);
    }

private:
    uint64_t& ring(int n) { return advanced[unsigned(n) % kRing]; }

    // Frame t substituted with the states before its step, which advance.
    VASKEL2_INLINE __m128d feedFrame(int t, uint64_t& states) {
        const __m128d substituted = substituteTinyPair(
            _mm_set_pd(static_cast<double>(in1[t]), static_cast<double>(in0[t])), states);
        states = advanceNoisePair(states);
        if constexpr (kDither) ring(t) = states;
        return substituted;
    }

    uint64_t* advanced;
    uint32_t* noise;
    uint64_t feedNoise;  // noisePair
    const Sample* in0;
    const Sample* in1;
    Sample* out0;
    Sample* out1;
    const int frames;
    __m128d fedPair = _mm_setzero_pd();
};

}  // namespace
}  // namespace dsp
