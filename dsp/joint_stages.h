// The skewed pipeline's lanes with both cascades as one chain of stages: the
// layout of the AVX-512 kernel, whose 32 registers hold the whole pipeline.
//
// The S stages that run in a block, the hipass's first, count as one chain. A
// register of P [left, right] pairs holds stages r, r + K, r + 2K, ... for
// K = ceil(S / P) chains, one register per chain r. As in the separate
// layout, each chain's outputs become the next chain's inputs a step later
// whole; chain 0 takes the outputs of chain K-1 moved up by one pair, with the
// block's input in the first pair. The lowpass's first stage takes the hipass
// sum instead of the last hipass stage's output: one blend in the chain that
// holds it. The sums run along the same chains in stage order, and lanes of
// lowpass stages compute sums nobody reads. A register may hold stages of
// both cascades, each lane with its own cascade's coefficients.
//
// A stage's memories are loaded into its lanes on the step it takes its
// first sample and stored back after the step of its last, as in the
// separate layout. At the edges of the block everything goes through memory;
// in the steady state the levels and the outputs stay in registers (and, for
// the hipass alone, the sums), while the trends (and the sums of both
// cascades) go through memory.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>

#include <cstring>
#include <utility>

#include "dsp/kernels.h"
#include "dsp/signal_state.h"
#include "dsp/stage_lanes.h"

namespace dsp {
namespace {

template <class Lanes, bool kHipass, bool kLowpass>
class JointStages {
    using L = Lanes;
    using V = typename Lanes::V;
    static constexpr int kPairs = Lanes::kStages;
    static constexpr int kWidth = 2 * kPairs;
    static constexpr int kH = kHipass ? kHipassStages : 0;

public:
    static constexpr int kStages = kH + (kLowpass ? kLowpassStages : 0);

private:
    static constexpr int kChains = (kStages + kPairs - 1) / kPairs;
    static constexpr int chainOf(int g) { return g % kChains; }
    static constexpr int pairOf(int g) { return g / kChains; }
    // The lowpass's first stage, which takes the hipass sum.
    static constexpr bool kHandOver = kHipass && kLowpass;
    static constexpr int kHandChain = chainOf(kH), kHandPair = pairOf(kH);
    static_assert(!kHandOver || kHandChain != 0, "the hand-over is a blend within one chain");
    // The output: the last stage's, for the hipass alone its sum.
    static constexpr int kLastChain = chainOf(kStages - 1), kLastPair = pairOf(kStages - 1);
    // A few chains keep their sums in registers too.
    static constexpr bool kHoldSums = kHipass && !kLowpass;

    // The pairs of chain r with the hipass coefficients: its hipass stages,
    // and for the hipass alone the spare stages above them.
    static constexpr int hipassPairs(int r) {
        int n = 0;
        for (int q = 0; q < kPairs; ++q)
            if (q * kChains + r < kH || !kLowpass) ++n;
        return n;
    }
    // Chains take one of two sets of coefficients: those with as many hipass
    // pairs as chain 0, and those with one fewer.
    static constexpr int coefficientSet(int r) { return hipassPairs(r) == hipassPairs(0) ? 0 : 1; }

public:
    // The working lanes, a local of the caller's apart from this object: they
    // are reached through a pointer the optimizer cannot see through, and so
    // would keep everything else beside them in memory too.
    struct alignas(sizeof(V)) Storage {
        double level[kChains][kWidth];
        double trend[kChains][kWidth];
        double y[kChains][kWidth];    // each chain's outputs of the last step
        double sum[kChains][kWidth];  // and its hipass sums
    };

private:
    struct Held {
        V level[kChains], y[kChains], sum[kHoldSums ? kChains : 1];
    };

public:
    JointStages(SignalState& state, const PipelineBlock& block, Storage& storage)
        : k{coefficients(block, hipassPairs(0)), coefficients(block, hipassPairs(kChains - 1))},
          hipassMemory(hipassMemories(state)),
          lowpassMemory(lowpassMemories(state)),
          rows(opaque(&storage)) {
        std::memset(static_cast<void*>(rows), 0, sizeof(Storage));
    }

    // Step t with the stages lo .. hi at work: stage t takes its first
    // sample, stage lo its last. feed() feeds the step and returns its input.
    template <class Feed>
    void edgeStep(int t, int lo, int hi, Feed&& feed) {
        if (t < kStages) loadStage(t);
        const __m128d fed = feed();
        const int first = lo < 0 ? 0 : lo, last = hi > kStages - 1 ? kStages - 1 : hi;
        int top = kChains - 1, bottom = 0;
        if (last - first < kChains && pairOf(first) == pairOf(last))
            top = chainOf(last), bottom = chainOf(first);
        const V x0 = L::rotateIn(L::load(rows->y[kChains - 1]), fed);
        const V s0 = L::rotateIn(L::load(rows->sum[kChains - 1]), fed);
        // From the top down, so each chain reads the outputs of the chain
        // below from the step before, before that chain overwrites them.
        forEachChainDown([&](auto chain) {
            constexpr int r = decltype(chain)::value;
            if (r > top || r < bottom) return;
            V x = x0, s = s0;
            if constexpr (r > 0) {
                s = L::load(rows->sum[r - 1]);
                x = input<r>(L::load(rows->y[r - 1]), s);
            }
            V level = L::load(rows->level[r]);
            const V y = stage<r>(level, rows->trend[r], x);
            if constexpr (kHipass) L::store(rows->sum[r], sum<r>(s, y));
            L::store(rows->y[r], y);
            L::store(rows->level[r], level);
        });
        if (lo >= 0 && lo < kStages) storeStage(lo);
    }

    __m128d output() const {
        return _mm_load_pd((kLowpass ? rows->y : rows->sum)[kLastChain] + 2 * kLastPair);
    }

    // Runs steps(fullStep): fullStep(fed) runs a step with every stage at
    // work and returns its output.
    template <class Steps>
    void steadySteps(Steps&& steps) {
        Held held;
        forEachChain([&](auto chain) {
            constexpr int r = decltype(chain)::value;
            held.level[r] = L::load(rows->level[r]);
            held.y[r] = L::load(rows->y[r]);
            if constexpr (kHoldSums) held.sum[r] = L::load(rows->sum[r]);
        });
        steps([&](__m128d fed) {
            fullStep(held, fed);
            return L::template pair<kLastPair>(kLowpass ? held.y[kLastChain]
                                                        : held.sum[kLastChain]);
        });
        forEachChain([&](auto chain) {
            constexpr int r = decltype(chain)::value;
            L::store(rows->level[r], held.level[r]);
            L::store(rows->y[r], held.y[r]);
            if constexpr (kHoldSums) L::store(rows->sum[r], held.sum[r]);
        });
    }

private:
    template <int r>
    struct Chain {
        static constexpr int value = r;
    };
    template <class F, int... r>
    static void forEachChain(F&& f, std::integer_sequence<int, r...>) {
        (f(Chain<r>{}), ...);
    }
    template <class F>
    static void forEachChain(F&& f) {
        forEachChain(f, std::make_integer_sequence<int, kChains>{});
    }
    template <class F, int... r>
    static void forEachChainDown(F&& f, std::integer_sequence<int, r...>) {
        (f(Chain<kChains - 1 - r>{}), ...);
    }
    template <class F>
    static void forEachChainDown(F&& f) {
        forEachChainDown(f, std::make_integer_sequence<int, kChains>{});
    }

    static LaneCoefficients<L> coefficients(const PipelineBlock& block, int hipassPairs) {
        const LaneCoefficients<L> hipass(block.hipassCoef), lowpass(block.lowpassCoef);
        return LaneCoefficients<L>(L::lowPairs(hipassPairs, hipass.c, lowpass.c),
                                   L::lowPairs(hipassPairs, hipass.d, lowpass.d));
    }

    // Chain r's input (r > 0): the outputs of chain r - 1 from the step
    // before, for the lowpass's first stage the hipass sum.
    template <int r>
    static V input(V below, V belowSums) {
        if constexpr (kHandOver && r == kHandChain)
            return L::takePair(below, belowSums, kHandPair);
        else
            return below;
    }
    template <int r>
    V stage(V& level, double* trend, V x) const {
        return stageLanes<L>(level, trend, x, k[coefficientSet(r)]);
    }
    template <int r>
    V sum(V s, V y) const {
        return L::sub(s, L::mul(y, k[coefficientSet(r)].weight));
    }

    // Every input is taken before any chain runs.
    void fullStep(Held& held, __m128d fed) {
        Storage* memory = opaque(rows);
        V below[kChains], belowSums[kChains];
        forEachChain([&](auto chain) {
            constexpr int r = decltype(chain)::value;
            below[r] = held.y[r];
            if constexpr (kHoldSums)
                belowSums[r] = held.sum[r];
            else if constexpr (kHipass)
                belowSums[r] = L::load(memory->sum[r]);
        });
        forEachChain([&](auto chain) {
            constexpr int r = decltype(chain)::value;
            V x, s = L::broadcast(0.0);
            if constexpr (r == 0) {
                x = L::rotateIn(below[kChains - 1], fed);
                if constexpr (kHipass) s = L::rotateIn(belowSums[kChains - 1], fed);
            } else {
                if constexpr (kHipass) s = belowSums[r - 1];
                x = input<r>(below[r - 1], s);
            }
            held.y[r] = stage<r>(held.level[r], memory->trend[r], x);
            if constexpr (kHipass) {
                const V newSum = sum<r>(s, held.y[r]);
                if constexpr (kHoldSums)
                    held.sum[r] = newSum;
                else
                    L::store(memory->sum[r], newSum);
            }
        });
    }

    // Global stage g: the hipass stages first, then the lowpass stages.
    const StageMemories& memoriesOf(int g, int& j) const {
        const bool hipass = kHipass && g < kH;
        j = hipass ? g : g - kH;
        return hipass ? hipassMemory : lowpassMemory;
    }
    // Rewrites the whole register's row, so that the chain's next load can
    // take its data straight from this store.
    void loadStage(int g) {
        int j;
        const StageMemories& m = memoriesOf(g, j);
        double* level = rows->level[chainOf(g)];
        double* trend = rows->trend[chainOf(g)];
        L::store(level,
                 L::withPair(L::load(level), pairOf(g), _mm_set_pd(m.levelR[j], m.levelL[j])));
        L::store(trend,
                 L::withPair(L::load(trend), pairOf(g), _mm_set_pd(m.trendR[j], m.trendL[j])));
    }
    void storeStage(int g) const {
        int j;
        const StageMemories& m = memoriesOf(g, j);
        const double* level = rows->level[chainOf(g)] + 2 * pairOf(g);
        const double* trend = rows->trend[chainOf(g)] + 2 * pairOf(g);
        m.levelL[j] = level[0], m.levelR[j] = level[1];
        m.trendL[j] = trend[0], m.trendR[j] = trend[1];
    }

    const LaneCoefficients<L> k[2];
    const StageMemories hipassMemory, lowpassMemory;
    Storage* rows;
};

}  // namespace
}  // namespace dsp
