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

// Step t takes frame t (while there is one) and, from step kLag on, gives
// frame t - kLag.
template <class Sample, int kLag>
class FrameByFrame {
public:
    struct Rings {};  // none: the noise ring is small enough to live here

    FrameByFrame(Rings&, uint32_t noise[2], const Sample* const* inputs, Sample* const* outputs,
                 int frames)
        : noise(noise),
          feedNoise{noise[0], noise[1]},
          in0(inputs[0]),
          in1(inputs[1]),
          out0(outputs[0]),
          out1(outputs[1]),
          frames(frames) {}

    // Before step t. Both inputs of a frame are read here, before any
    // output of that frame is written: outputs may be the input buffers,
    // even crossed. After the last frame the last input stays.
    VASKEL2_INLINE void feed(int t) {
        if (t < frames) feedFrame(t);
    }
    VASKEL2_INLINE void feedFrame(int t) {
        fedPair =
            substituteTinyPair(_mm_set_pd(static_cast<double>(in1[t]), static_cast<double>(in0[t])),
                               feedNoise[0], feedNoise[1]);
        advanceNoise(feedNoise[0]);
        advanceNoise(feedNoise[1]);
        if constexpr (kDither) ring(t)[0] = feedNoise[0], ring(t)[1] = feedNoise[1];
    }
    VASKEL2_INLINE __m128d fed(int) const { return fedPair; }

    // After step t >= kLag, with its [left, right] output.
    VASKEL2_INLINE void emit(int t, __m128d last) {
        const int n = t - kLag;
        if constexpr (kDither) {
            const __m128d v = ditherPair(last, ring(n)[0], ring(n)[1]);
            const __m128 f = zeroSubnormalFloats(_mm_cvtpd_ps(v));
            out0[n] = _mm_cvtss_f32(f);
            out1[n] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
        } else {
            const __m128d v = zeroSubnormalPair(last);
            out0[n] = _mm_cvtsd_f64(v);
            out1[n] = _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
        }
    }

    // Runs step(fed) for steps t .. stop - 1, all before the last frame.
    template <class Step>
    VASKEL2_INLINE void steadySteps(int& t, int stop, Step&& step) {
        for (; t < stop; ++t) {
            feedFrame(t);
            emit(t, step(fedPair));
        }
    }

    // After the block's last step: the noise states where it ends.
    void finish() { noise[0] = feedNoise[0], noise[1] = feedNoise[1]; }

private:
    static constexpr bool kDither = sizeof(Sample) == sizeof(float);
    // The substitution uses each frame's noise state before its step, the
    // dither the state after it. One generator runs at the input; the states
    // it reaches wait in a ring for the output, which lags by kLag frames.
    static constexpr unsigned kRing = 64;
    static_assert(kRing > kLag, "the ring holds every frame in flight");
    uint32_t (&ring(int n))[2] { return advanced[unsigned(n) % kRing]; }

    uint32_t* noise;
    uint32_t feedNoise[2];
    uint32_t advanced[kDither ? kRing : 1][2];
    const Sample* in0;
    const Sample* in1;
    Sample* out0;
    Sample* out1;
    const int frames;
    __m128d fedPair = _mm_setzero_pd();
};

}  // namespace
}  // namespace dsp
