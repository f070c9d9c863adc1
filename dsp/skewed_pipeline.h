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
// Lanes: a register of a cascade with K chains holds stages r, r + K, ... of
// both channels ([left, right] of each), one register per chain r. Each
// chain's outputs become the next chain's inputs a step later as one whole
// register, with no shuffle; only chain 0 joins the cascade's input with the
// outputs of chain K-1. The last lanes of a cascade whose stage count does not
// fill them run a spare stage whose results nobody reads.
//
// Filling and draining: a step may compute every lane, wanted or not. A
// stage's memories are loaded into its lanes from the signal state on the
// step it takes its first sample, and stored back after the step of its last,
// so what its lanes computed before or after does not matter. Steps at the
// edges of the block still skip the chains with no stage at work, to save
// time.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "dsp/cascades.h"
#include "dsp/dither.h"
#include "dsp/kernels.h"
#include "dsp/no_subnormal.h"
#include "dsp/noise.h"
#include "dsp/pass_through.h"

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

// One smoothing stage on every lane: returns its output, updates the level
// (held in a register) and stores the trend.
template <class Lanes>
inline typename Lanes::V stageLanes(typename Lanes::V& level, double* trend, typename Lanes::V x,
                                    const LaneCoefficients<Lanes>& k) {
    using L = Lanes;
    const auto oldLevel = level;
    const auto newTrend = L::add(L::mul(L::sub(x, oldLevel), k.c), L::mul(k.d, L::load(trend)));
    const auto p = L::mul(L::add(L::mul(newTrend, k.c), oldLevel), k.d);
    const auto y = L::add(p, L::mul(x, k.c));
    L::store(trend, newTrend);
    level = L::add(p, L::mul(y, k.c));
    return y;
}

// One cascade's memories in the signal state.
struct StageMemories {
    double *levelL, *levelR, *trendL, *trendR;
};

// The lanes of one cascade of kStages stages, and its steps.
template <class Lanes, int kStages, bool kHipass>
struct CascadeLanes {
    using L = Lanes;
    using V = typename Lanes::V;
    static constexpr int kWidth = 2 * Lanes::kStages;
    static constexpr int kChains = (kStages + Lanes::kStages - 1) / Lanes::kStages;

    alignas(32) double level[kChains][kWidth];
    alignas(32) double trend[kChains][kWidth];
    // Row r + 1 holds chain r's outputs; row 0 is unused.
    alignas(32) double x[kChains + 1][kWidth];
    alignas(32) double sum[kChains + 1][kWidth];

    // The [left, right] pair of stage j in rows that start with chain 0.
    template <class Row>
    static Row* pairOf(Row (*rows)[kWidth], int j) {
        return rows[j % kChains] + 2 * (j / kChains);
    }
    // Where the last stage's output lands (for the hipass, its running sum).
    const double* output() { return pairOf(kHipass ? sum + 1 : x + 1, kStages - 1); }

    void clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
    // Rewrites the whole register's row, so that the chain's next load can
    // take its data straight from this store.
    void loadStage(const StageMemories& m, int j) {
        const int r = j % kChains, lane = j / kChains;
        L::store(level[r],
                 L::withPair(L::load(level[r]), lane, _mm_set_pd(m.levelR[j], m.levelL[j])));
        L::store(trend[r],
                 L::withPair(L::load(trend[r]), lane, _mm_set_pd(m.trendR[j], m.trendL[j])));
    }
    void storeStage(const StageMemories& m, int j) const {
        const double* lv = pairOf(level, j);
        const double* tr = pairOf(trend, j);
        m.levelL[j] = lv[0], m.levelR[j] = lv[1];
        m.trendL[j] = tr[0], m.trendR[j] = tr[1];
    }

    // Chain 0's input: the cascade's input for this step beside the outputs
    // of chain K-1 from the step before. Taken before any chain of the step.
    V inputs(__m128d fed) const { return L::join(fed, x[kChains]); }
    V sums(__m128d fed) const { return L::join(fed, sum[kChains]); }

    inline void chain(int r, V& heldLevel, V x0, V s0, const LaneCoefficients<L>& k) {
        const V in = r == 0 ? x0 : L::load(x[r]);
        const V y = stageLanes<L>(heldLevel, trend[r], in, k);
        if constexpr (kHipass)
            L::store(sum[r + 1], L::sub(r == 0 ? s0 : L::load(sum[r]), L::mul(y, k.weight)));
        L::store(x[r + 1], y);
    }
    inline void chain(int r, V x0, V s0, const LaneCoefficients<L>& k) {
        V held = L::load(level[r]);
        chain(r, held, x0, s0, k);
        L::store(level[r], held);
    }

    // Chains run from the top down, so each reads the outputs of the chain
    // below from the step before, before that chain overwrites them.
    inline void fullStep(V x0, V s0, const LaneCoefficients<L>& k) {
#pragma GCC unroll 32
        for (int r = kChains - 1; r >= 0; --r) chain(r, x0, s0, k);
    }
    // The same with every level held in registers across steps.
    using HeldLevels = V[kChains];
    void holdLevels(HeldLevels& held) const {
        for (int r = 0; r < kChains; ++r) held[r] = L::load(level[r]);
    }
    void releaseLevels(const HeldLevels& held) {
        for (int r = 0; r < kChains; ++r) L::store(level[r], held[r]);
    }
    inline void fullStep(HeldLevels& held, V x0, V s0, const LaneCoefficients<L>& k) {
#pragma GCC unroll 32
        for (int r = kChains - 1; r >= 0; --r) chain(r, held[r], x0, s0, k);
    }

    // The chains holding stages lo .. hi (within the cascade), if any.
    void partialStep(int lo, int hi, V x0, V s0, const LaneCoefficients<L>& k) {
        lo = lo < 0 ? 0 : lo;
        hi = hi > kStages - 1 ? kStages - 1 : hi;
        if (lo > hi) return;
        int top = kChains - 1, bottom = 0;
        if (hi - lo < kChains && lo / kChains == hi / kChains)
            top = hi % kChains, bottom = lo % kChains;
        for (int r = top; r >= bottom; --r) chain(r, x0, s0, k);
    }
};

// The working lanes of a block, hidden from the optimizer behind a pointer:
// as a plain local it would be split into scalars and spilled.
template <class T>
inline T* opaque(T* p) {
    asm("" : "+r"(p));
    return p;
}

// One block through the cascades that run in it (at least one).
template <class Lanes, bool kHipass, bool kLowpass, class Sample>
void runPipeline(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                 const Sample* const* inputs, Sample* const* outputs, int frames) {
    using Hipass = CascadeLanes<Lanes, kHipassStages, true>;
    using Lowpass = CascadeLanes<Lanes, kLowpassStages, false>;
    constexpr int kH = kHipass ? kHipassStages : 0;
    constexpr int kLo = kLowpass ? kLowpassStages : 0;
    constexpr int kS = kH + kLo;
    constexpr bool kHoldLevels = kLowpass && !kHipass;
    const LaneCoefficients<Lanes> hipassK(block.hipassCoef), lowpassK(block.lowpassCoef);
    struct Cascades {
        Hipass hipass;
        Lowpass lowpass;
    } lanesStorage;
    Cascades* lanes = opaque(&lanesStorage);
    if constexpr (kHipass) lanes->hipass.clear();
    if constexpr (kLowpass) lanes->lowpass.clear();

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
    __m128d fed = _mm_setzero_pd();

    auto feed = [&](int n) {
        fed =
            substituteTinyPair(_mm_set_pd(static_cast<double>(in1[n]), static_cast<double>(in0[n])),
                               feedNoise[0], feedNoise[1]);
        advanceNoise(feedNoise[0]);
        advanceNoise(feedNoise[1]);
        if constexpr (sizeof(Sample) == sizeof(float))
            advanced[n % kRing][0] = feedNoise[0], advanced[n % kRing][1] = feedNoise[1];
    };
    // Global stage g: the hipass stages first, then the lowpass stages.
    const StageMemories hipassMemories{state.hipassLevelL, state.hipassLevelR, state.hipassTrendL,
                                       state.hipassTrendR};
    const StageMemories lowpassMemories{state.lowpassLevelL, state.lowpassLevelR,
                                        state.lowpassTrendL, state.lowpassTrendR};
    auto loadStage = [&](int g) {
        if (kHipass && g < kH)
            lanes->hipass.loadStage(hipassMemories, g);
        else if constexpr (kLowpass)
            lanes->lowpass.loadStage(lowpassMemories, g - kH);
    };
    auto storeStage = [&](int g) {
        if (kHipass && g < kH)
            lanes->hipass.storeStage(hipassMemories, g);
        else if constexpr (kLowpass)
            lanes->lowpass.storeStage(lowpassMemories, g - kH);
    };
    auto emit = [&](int n) {
        const double* last = kLowpass ? lanes->lowpass.output() : lanes->hipass.output();
        if constexpr (sizeof(Sample) == sizeof(float)) {
            const __m128d v =
                ditherPair(_mm_load_pd(last), advanced[n % kRing][0], advanced[n % kRing][1]);
            const __m128 f = zeroSubnormalFloats(_mm_cvtpd_ps(v));
            out0[n] = _mm_cvtss_f32(f);
            out1[n] = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
        } else {
            const __m128d v = zeroSubnormalPair(_mm_load_pd(last));
            out0[n] = _mm_cvtsd_f64(v);
            out1[n] = _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
        }
    };
    // Both inputs of a frame are read at its feed step, before any output of
    // that frame is written: outputs may be the input buffers, even crossed.
    // The lowpass takes the hipass output of the step before, so it runs
    // first; every chain 0 input is taken before any chain runs.
    auto step = [&](int t, auto&& runHipass, auto&& runLowpass) {
        if (t < frames) feed(t);
        if constexpr (kLowpass) {
            const __m128d lowFed = kHipass ? _mm_load_pd(lanes->hipass.output()) : fed;
            const auto x0 = lanes->lowpass.inputs(lowFed);
            if constexpr (kHipass) {
                const auto hx0 = lanes->hipass.inputs(fed), hs0 = lanes->hipass.sums(fed);
                runLowpass(x0);
                runHipass(hx0, hs0);
            } else {
                runLowpass(x0);
            }
        } else {
            runHipass(lanes->hipass.inputs(fed), lanes->hipass.sums(fed));
        }
    };
    auto fullStepWith = [&](int t, auto&& runLowpass) {
        step(
            t, [&](auto x0, auto s0) { lanes->hipass.fullStep(x0, s0, hipassK); }, runLowpass);
        emit(t - (kS - 1));
    };
    auto fullStep = [&](int t) {
        fullStepWith(t, [&](auto x0) { lanes->lowpass.fullStep(x0, x0, lowpassK); });
    };
    // The stages at work in step t are those from t - frames + 1 up to t.
    auto edgeStep = [&](int t) {
        if (t < kS) loadStage(t);
        const int lo = t - frames + 1, hi = t;
        step(
            t, [&](auto x0, auto s0) { lanes->hipass.partialStep(lo, hi, x0, s0, hipassK); },
            [&](auto x0) { lanes->lowpass.partialStep(lo - kH, hi - kH, x0, x0, lowpassK); });
        if (lo >= 0 && lo < kS) storeStage(lo);
        if (t >= kS - 1) emit(t - (kS - 1));
    };

    // frames >= 1, so every stage takes its first sample before the end.
    const int end = frames + kS - 1;
    int t = 0;
    for (; t < kS; ++t) edgeStep(t);
    if constexpr (kHoldLevels) {
        // The lowpass alone waits on each stage's recurrence more than on the
        // processor's throughput: its levels stay in registers, with no trip
        // through memory on that path.
        if (t < frames - 1) {
            typename Lowpass::HeldLevels held;
            lanes->lowpass.holdLevels(held);
            for (; t < frames - 1; ++t)
                fullStepWith(t, [&](auto x0) { lanes->lowpass.fullStep(held, x0, x0, lowpassK); });
            lanes->lowpass.releaseLevels(held);
        }
    }
    for (; t < frames - 1; ++t) fullStep(t);
    for (; t < end; ++t) edgeStep(t);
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
