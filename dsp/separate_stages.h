// The skewed pipeline's lanes with each cascade in registers of its own: the
// layout of the SSE2 and AVX kernels.
//
// A register of a cascade with K chains holds stages r, r + K, ... of both
// channels ([left, right] of each), one register per chain r. Each chain's
// outputs become the next chain's inputs a step later as one whole register,
// with no shuffle; only chain 0 joins the cascade's input with the outputs of
// chain K-1. The last lanes of a cascade whose stage count does not fill them
// run a spare stage whose results nobody reads.
//
// A stage's memories are loaded into its lanes from the signal state on the
// step it takes its first sample, and stored back after the step of its last,
// so what its lanes computed before or after does not matter. Steps at the
// edges of the block still skip the chains with no stage at work, to save
// time.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>

#include <cstring>

#include "dsp/kernels.h"
#include "dsp/signal_state.h"
#include "dsp/stage_lanes.h"

namespace dsp {
namespace {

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

// The cascades that run in a block (at least one), global stage g counting
// the hipass stages first, then the lowpass stages.
template <class Lanes, bool kHipass, bool kLowpass>
class SeparateStages {
    using Hipass = CascadeLanes<Lanes, kHipassStages, true>;
    using Lowpass = CascadeLanes<Lanes, kLowpassStages, false>;
    static constexpr int kH = kHipass ? kHipassStages : 0;

public:
    static constexpr int kStages = kH + (kLowpass ? kLowpassStages : 0);

    // The working lanes, a local of the caller's apart from this object: they
    // are reached through a pointer the optimizer cannot see through, and so
    // would keep everything else beside them in memory too.
    struct Storage {
        Hipass hipass;
        Lowpass lowpass;
    };

    SeparateStages(SignalState& state, const PipelineBlock& block, Storage& storage)
        : hipassK(block.hipassCoef),
          lowpassK(block.lowpassCoef),
          hipassMemory(hipassMemories(state)),
          lowpassMemory(lowpassMemories(state)),
          lanes(opaque(&storage)) {
        if constexpr (kHipass) lanes->hipass.clear();
        if constexpr (kLowpass) lanes->lowpass.clear();
    }

    // Runs body(lanes) for the whole block, lanes offering edgeStep,
    // steadySteps and output: this object itself.
    template <class Body>
    void run(Body&& body) {
        body(*this);
    }

    // Step t with the stages lo .. hi at work: stage t takes its first
    // sample, stage lo its last. feed() feeds the step and returns its input.
    template <class Feed>
    void edgeStep(int t, int lo, int hi, Feed&& feed) {
        if (t < kStages) loadStage(t);
        const __m128d fed = feed();
        step(
            fed, [&](auto x0, auto s0) { lanes->hipass.partialStep(lo, hi, x0, s0, hipassK); },
            [&](auto x0) { lanes->lowpass.partialStep(lo - kH, hi - kH, x0, x0, lowpassK); });
        if (lo >= 0 && lo < kStages) storeStage(lo);
    }

    // The last stage's output of the step just run, [left, right].
    __m128d output() const {
        return _mm_load_pd(kLowpass ? lanes->lowpass.output() : lanes->hipass.output());
    }

    // Runs steps(fullStep): fullStep(fed) runs a step with every stage at
    // work and returns its output.
    template <class Steps>
    void steadySteps(Steps&& steps) {
        auto runHipass = [&](auto x0, auto s0) { lanes->hipass.fullStep(x0, s0, hipassK); };
        if constexpr (kLowpass && !kHipass) {
            // The lowpass alone waits on each stage's recurrence more than on
            // the processor's throughput: its levels stay in registers, with
            // no trip through memory on that path.
            typename Lowpass::HeldLevels held;
            lanes->lowpass.holdLevels(held);
            steps([&](__m128d fed) {
                step(fed, runHipass,
                     [&](auto x0) { lanes->lowpass.fullStep(held, x0, x0, lowpassK); });
                return output();
            });
            lanes->lowpass.releaseLevels(held);
        } else {
            steps([&](__m128d fed) {
                step(fed, runHipass, [&](auto x0) { lanes->lowpass.fullStep(x0, x0, lowpassK); });
                return output();
            });
        }
    }

private:
    // The lowpass takes the hipass output of the step before, so it runs
    // first; every chain 0 input is taken before any chain runs.
    template <class RunHipass, class RunLowpass>
    void step(__m128d fed, RunHipass&& runHipass, RunLowpass&& runLowpass) {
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
    }

    void loadStage(int g) {
        if (kHipass && g < kH)
            lanes->hipass.loadStage(hipassMemory, g);
        else if constexpr (kLowpass)
            lanes->lowpass.loadStage(lowpassMemory, g - kH);
    }
    void storeStage(int g) {
        if (kHipass && g < kH)
            lanes->hipass.storeStage(hipassMemory, g);
        else if constexpr (kLowpass)
            lanes->lowpass.storeStage(lowpassMemory, g - kH);
    }

    const LaneCoefficients<Lanes> hipassK, lowpassK;
    const StageMemories hipassMemory, lowpassMemory;
    Storage* lanes;
};

}  // namespace
}  // namespace dsp
