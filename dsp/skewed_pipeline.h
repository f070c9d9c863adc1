// The skewed schedule of both cascades over one block.
//
// Within a block the coefficients are constant, and stage j of sample n needs
// only its own state from sample n-1 and stage j-1's output for sample n. So
// at step t stage j works on sample t-j: all stages of both channels are then
// independent and fill SIMD lanes. Each stage still performs its own
// operations in its own order on its own samples, and each sample's hipass
// sum still takes the stage outputs in stage order, so the results are
// exactly those of the stage-by-stage loop.
//
// The pipeline here feeds each step its input, takes each step's output, and
// runs the steps in three phases: filling (a stage takes its first sample on
// every step), the steady state (every stage at work) and draining (a stage
// takes its last sample on every step). Where the stages lie in registers is
// the lanes type's choice of layout: each cascade in registers of its own
// (separate_stages.h) or both as one chain (joint_stages.h). A layout loads a
// stage's memories from the signal state before its first sample and stores
// them after its last, so a step may compute every lane, wanted or not.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "dsp/dither.h"
#include "dsp/joint_stages.h"
#include "dsp/kernels.h"
#include "dsp/no_subnormal.h"
#include "dsp/noise.h"
#include "dsp/pass_through.h"
#include "dsp/separate_stages.h"

namespace dsp {
namespace {

// The lanes type's layout of the cascades that run in a block.
template <class Lanes, bool kHipass, bool kLowpass, class Sample>
using StagesOf =
    std::conditional_t<Lanes::kJointLayout, JointStages<Lanes, kHipass, kLowpass, Sample>,
                       SeparateStages<Lanes, kHipass, kLowpass>>;

// One block through the cascades that run in it (at least one).
template <class Lanes, bool kHipass, bool kLowpass, class Sample>
void runPipeline(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                 const Sample* const* inputs, Sample* const* outputs, int frames) {
    using Stages = StagesOf<Lanes, kHipass, kLowpass, Sample>;
    constexpr int kS = Stages::kStages;
    typename Stages::Storage storage;
    Stages stages(state, block, storage);

    // The substitution uses each sample's noise state before its step, the
    // dither the state after it. One generator runs at the input; the states
    // it reaches wait in a ring for the output, which lags by kS - 1 frames.
    uint32_t feedNoise[2] = {noise[0], noise[1]};
    constexpr unsigned kRing = 64;
    static_assert(kRing >= kS, "the ring holds every frame in flight");
    uint32_t advanced[kRing][2];
    auto ring = [&](int n) -> uint32_t(&)[2] { return advanced[unsigned(n) % kRing]; };
    const Sample* in0 = inputs[0];
    const Sample* in1 = inputs[1];
    Sample* out0 = outputs[0];
    Sample* out1 = outputs[1];
    __m128d fed = _mm_setzero_pd();

    // Both inputs of a frame are read at its feed step, before any output of
    // that frame is written: outputs may be the input buffers, even crossed.
    auto feed = [&](int n) VASKEL2_INLINE {
        fed =
            substituteTinyPair(_mm_set_pd(static_cast<double>(in1[n]), static_cast<double>(in0[n])),
                               feedNoise[0], feedNoise[1]);
        advanceNoise(feedNoise[0]);
        advanceNoise(feedNoise[1]);
        if constexpr (sizeof(Sample) == sizeof(float))
            ring(n)[0] = feedNoise[0], ring(n)[1] = feedNoise[1];
    };
    auto emit = [&](int n, __m128d last) VASKEL2_INLINE {
        if constexpr (sizeof(Sample) == sizeof(float)) {
            const __m128d v = ditherPair(last, ring(n)[0], ring(n)[1]);
            const __m128 f = zeroSubnormalFloats(_mm_cvtpd_ps(v));
            out0[n] = _mm_cvtss_f32(f);
            out1[n] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
        } else {
            const __m128d v = zeroSubnormalPair(last);
            out0[n] = _mm_cvtsd_f64(v);
            out1[n] = _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
        }
    };
    // frames >= 1, so every stage takes its first sample before the end.
    // The edge steps, filling and draining, are one loop around the steady
    // state: one copy of their code, which the compiler then inlines whole.
    const int end = frames + kS - 1;
    for (int t = 0; t < end; ++t) {
        if (t == kS && t < frames - 1)
            stages.steadySteps([&](auto&& fullStep) VASKEL2_INLINE {
                for (; t < frames - 1; ++t) {
                    feed(t);
                    emit(t - (kS - 1), fullStep(fed));
                }
            });
        // The stages at work in step t are those from t - frames + 1 up to t.
        stages.edgeStep(t, t - frames + 1, t, [&]() VASKEL2_INLINE {
            if (t < frames) feed(t);
            return fed;
        });
        if (t >= kS - 1) emit(t - (kS - 1), stages.output());
    }
    noise[0] = feedNoise[0];
    noise[1] = feedNoise[1];
}

template <class Lanes, class Sample>
void runBlock(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
              const Sample* const* inputs, Sample* const* outputs, int frames) {
    if (block.hipassRuns && block.lowpassRuns)
        runPipeline<Lanes, true, true>(state, block, noise, inputs, outputs, frames);
    else if (block.hipassRuns)
        runPipeline<Lanes, true, false>(state, block, noise, inputs, outputs, frames);
    else if (block.lowpassRuns)
        runPipeline<Lanes, false, true>(state, block, noise, inputs, outputs, frames);
    else
        runPassThrough(noise, inputs, outputs, frames);
}

}  // namespace
}  // namespace dsp
