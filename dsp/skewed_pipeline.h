// The skewed schedule of both cascades over one block.
//
// Within a block the coefficients are constant, and stage i of sample n needs
// only its own state from sample n-1 and stage i-1's output for sample n. So
// at step t stage i works on sample t-i: all stages of both channels are then
// independent and fill SIMD lanes, [left, right] of one stage per 128-bit
// register or two stages per 256-bit register. Each stage still performs its
// own operations in its own order on its own samples, and each sample's
// hipass sum still takes the stage outputs in stage order, so the results are
// exactly those of the stage-by-stage loop. The pipeline fills at the start of
// the block and drains at its end, so the stage state carries across blocks.
//
// Every stage reads its input slot and writes the slot above it; the stages
// of a step run from the top down, so each reads the value written in the
// previous step before the stage below overwrites it.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "dsp/cascades.h"
#include "dsp/dither.h"
#include "dsp/noise.h"
#include "dsp/pass_through.h"
#include "dsp/pipeline_state.h"

namespace dsp {
namespace {

template <class Lanes>
struct LaneCoefficients {
    typename Lanes::V c, d, weight;
    explicit LaneCoefficients(double coef)
        : c(Lanes::broadcast(coef)),
          d(Lanes::broadcast(1.0 - coef)),
          weight(Lanes::broadcast(kHipassWeight)) {}
};

// One smoothing stage on every lane; returns its output, stores its state.
template <class Lanes>
inline typename Lanes::V stageLanes(double* level, double* trend, typename Lanes::V x,
                                    const LaneCoefficients<Lanes>& k) {
    using L = Lanes;
    const auto oldLevel = L::load(level);
    const auto newTrend = L::add(L::mul(L::sub(x, oldLevel), k.c), L::mul(k.d, L::load(trend)));
    const auto p = L::mul(L::add(L::mul(newTrend, k.c), oldLevel), k.d);
    const auto y = L::add(p, L::mul(x, k.c));
    L::store(trend, newTrend);
    L::store(level, L::add(p, L::mul(y, k.c)));
    return y;
}

// Stages j .. j + Lanes::kStages - 1 of the hipass chain.
template <class Lanes>
inline void hipassGroup(PipelineState& p, int j, const LaneCoefficients<Lanes>& k) {
    using L = Lanes;
    const auto y = stageLanes<L>(p.hipassLevel[j], p.hipassTrend[j], L::loadSlots(p.hipassX[j]), k);
    L::store(p.hipassSum[j + 1], L::sub(L::loadSlots(p.hipassSum[j]), L::mul(y, k.weight)));
    L::store(p.hipassX[j + 1], y);
}

template <class Lanes>
inline void lowpassGroup(PipelineState& p, int j, const LaneCoefficients<Lanes>& k) {
    using L = Lanes;
    L::store(p.lowpassX[j + 1],
             stageLanes<L>(p.lowpassLevel[j], p.lowpassTrend[j], L::loadSlots(p.lowpassX[j]), k));
}

// Wide lanes take two stages at a time, paired from the bottom so that the
// pairs of a full step start at even stages (32-byte aligned state); an odd
// stage left over on top goes to narrow lanes. Groups run from the top down.
template <class Wide, class Narrow>
struct StageRunner {
    LaneCoefficients<Wide> wide;
    LaneCoefficients<Narrow> narrow;
    explicit StageRunner(double coef) : wide(coef), narrow(coef) {}

    template <bool kHipass>
    inline void run(PipelineState& p, int lo, int hi) const {
        int j = hi;
        if constexpr (Wide::kStages == 2) {
            if ((hi - lo) % 2 == 0) group<Narrow, kHipass>(p, j--, narrow);
            for (; j > lo; j -= 2) group<Wide, kHipass>(p, j - 1, wide);
        } else {
            for (; j >= lo; --j) group<Narrow, kHipass>(p, j, narrow);
        }
    }

private:
    template <class Lanes, bool kHipass>
    static void group(PipelineState& p, int j, const LaneCoefficients<Lanes>& k) {
        if constexpr (kHipass)
            hipassGroup<Lanes>(p, j, k);
        else
            lowpassGroup<Lanes>(p, j, k);
    }
};

inline int smaller(int a, int b) {
    return a < b ? a : b;
}
inline int larger(int a, int b) {
    return a > b ? a : b;
}

// One block through the cascades that run in it (at least one).
template <class Wide, class Narrow, bool kHipass, bool kLowpass, class Sample>
void runPipeline(PipelineState& p, const PipelineBlock& block, uint32_t noise[2],
                 const Sample* const* inputs, Sample* const* outputs, int frames) {
    constexpr int kH = kHipass ? kHipassStages : 0;
    constexpr int kLo = kLowpass ? kLowpassStages : 0;
    constexpr int kS = kH + kLo;
    const StageRunner<Wide, Narrow> hipass(block.hipassCoef), lowpass(block.lowpassCoef);
    // The substitution uses each sample's noise state before its step, the
    // dither the state after it. One generator runs at the input; the states
    // it reaches wait in a ring for the output, which lags by kS - 1 frames.
    uint32_t feedNoise[2] = {noise[0], noise[1]};
    constexpr int kRing = 64;
    static_assert(kRing >= kS, "the ring holds every frame in flight");
    uint32_t advanced[kRing][2];
    const Sample* in0 = inputs[0];
    const Sample* in1 = inputs[1];
    Sample* out0 = outputs[0];
    Sample* out1 = outputs[1];

    auto feed = [&](int n) {
        const __m128d sample =
            substituteTinyPair(_mm_set_pd(static_cast<double>(in1[n]), static_cast<double>(in0[n])),
                               feedNoise[0], feedNoise[1]);
        advanceNoise(feedNoise[0]);
        advanceNoise(feedNoise[1]);
        if constexpr (sizeof(Sample) == sizeof(float))
            advanced[n % kRing][0] = feedNoise[0], advanced[n % kRing][1] = feedNoise[1];
        // Whole-slot stores, so that stage 0's loads can take their data from them.
        _mm_store_pd(kHipass ? p.hipassX[0] : p.lowpassX[0], sample);
        if constexpr (kHipass) _mm_store_pd(p.hipassSum[0], sample);
    };
    auto stages = [&](int lo, int hi) {
        if constexpr (kLowpass) {
            const int a = lo > kH ? lo - kH : 0, z = hi - kH;
            if (z >= a) lowpass.template run<false>(p, a, z);
        }
        if constexpr (kHipass) {
            const int z = hi < kH - 1 ? hi : kH - 1;
            if (z >= lo) hipass.template run<true>(p, lo, z);
        }
        if constexpr (kHipass && kLowpass)
            _mm_store_pd(p.lowpassX[0], _mm_load_pd(p.hipassSum[kH]));
    };
    auto emit = [&](int n) {
        const double* last = kLowpass ? p.lowpassX[kLo] : p.hipassSum[kH];
        if constexpr (sizeof(Sample) == sizeof(float)) {
            const __m128d v =
                ditherPair(_mm_load_pd(last), advanced[n % kRing][0], advanced[n % kRing][1]);
            out0[n] = static_cast<float>(_mm_cvtsd_f64(v));
            out1[n] = static_cast<float>(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
        } else {
            const double left = last[0], right = last[1];
            out0[n] = left;
            out1[n] = right;
        }
    };
    // Both inputs of a frame are read at its feed step, before any output of
    // that frame is written: outputs may be the input buffers, even crossed.
    auto partialStep = [&](int t) {
        if (t < frames) feed(t);
        stages(larger(0, t - frames + 1), smaller(kS - 1, t));
        if (t >= kS - 1) emit(t - (kS - 1));
    };

    int t = 0;
    for (const int fill = smaller(kS - 1, frames); t < fill; ++t) partialStep(t);
    for (; t < frames; ++t) {
        feed(t);
        stages(0, kS - 1);
        emit(t - (kS - 1));
    }
    for (const int end = frames + kS - 1; t < end; ++t) partialStep(t);
    noise[0] = feedNoise[0];
    noise[1] = feedNoise[1];
}

template <class Wide, class Narrow, class Sample>
void runBlock(PipelineState& p, const PipelineBlock& block, uint32_t noise[2],
              const Sample* const* inputs, Sample* const* outputs, int frames) {
    if (block.hipassRuns && block.lowpassRuns)
        runPipeline<Wide, Narrow, true, true>(p, block, noise, inputs, outputs, frames);
    else if (block.hipassRuns)
        runPipeline<Wide, Narrow, true, false>(p, block, noise, inputs, outputs, frames);
    else if (block.lowpassRuns)
        runPipeline<Wide, Narrow, false, true>(p, block, noise, inputs, outputs, frames);
    else
        runPassThrough(noise, inputs, outputs, frames);
}

}  // namespace
}  // namespace dsp
