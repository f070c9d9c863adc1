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
// separate layout. The levels and the outputs stay in registers for the
// whole block (and, for the hipass alone, the sums; for the lowpass alone
// the products). The trends go through memory: a trend's path from step to
// step (a multiply and an add) is shorter than the level's, with room for a
// store and a load, and the registers it would take are those the compiler
// otherwise takes from the levels, whose path has none. So do the sums of
// both cascades, for want of registers. The steps that fill and drain the pipeline are full
// steps too: lanes whose stage has not started or has ended compute what
// nobody reads, and a stage's memories go into and out of its lanes with a
// blend. Only in 32-bit code, with its 8 vector registers, does the 64-bit
// path keep everything in memory, with the edge steps skipping the chains
// without a stage at work.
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

template <class Lanes, bool kHipass, bool kLowpass, class Sample>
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
    // The steady state keeps the levels and the outputs in registers, and as
    // much else as 32 registers hold; in 64-bit code the edge steps do too.
    // 32-bit code has 8 vector registers: there the 64-bit path runs faster
    // with the state in memory throughout, and the 32-bit path, whose dither
    // needs registers of its own, faster with its steady state as written
    // for 32 registers (the compiler's spills and all) and its edges in
    // memory.
    static constexpr bool kRegistersHoldTheState =
        sizeof(void*) == 8 || sizeof(Sample) == sizeof(float);
    static constexpr bool kRegistersHoldTheEdges = sizeof(void*) == 8;
    static constexpr bool kHoldProducts = !kHipass;
    // Chain 0 makes its inputs' products afresh, with one multiply, where
    // moving the top chain's products up would take a permute and the
    // block input's product a multiply of its own. In 32-bit code the
    // moved products run faster: the 32-bit path's steady state then
    // spills less.
    static constexpr bool kFreshProducts = sizeof(void*) == 8;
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
        // Each chain's outputs of the last step, their products with the
        // coefficient, and the hipass sums.
        double y[kChains][kWidth], yc[kChains][kWidth], sum[kChains][kWidth];
    };

private:
    struct Held {
        V level[kChains], y[kChains], yc[kHoldProducts ? kChains : 1], sum[kHoldSums ? kChains : 1];
    };
    // A chain's inputs: the stage inputs, their products with the
    // coefficient, and the hipass sums so far.
    struct Inputs {
        V x, xc, s;
    };

public:
    JointStages(SignalState& state, const PipelineBlock& block, Storage& storage)
        : k{mixedCoefficients(block, hipassPairs(0)),
            mixedCoefficients(block, hipassPairs(kChains - 1))},
          firstCoef(_mm_set1_pd(kHipass ? block.hipassCoef : block.lowpassCoef)),
          hipassMemory(hipassMemories(state)),
          lowpassMemory(lowpassMemories(state)),
          rows(opaque(&storage)) {
        std::memset(static_cast<void*>(rows), 0, sizeof(Storage));
    }

    // Step t with the stages lo .. hi at work: stage t takes its first
    // sample, stage lo its last. feed() feeds the step and returns its input.
    template <class Feed>
    VASKEL2_INLINE void edgeStep(int t, int lo, int hi, Feed&& feed) {
        if (t < kStages) loadStage(t);
        const __m128d fed = feed();
        const int first = lo < 0 ? 0 : lo, last = hi > kStages - 1 ? kStages - 1 : hi;
        int top = kChains - 1, bottom = 0;
        if (last - first < kChains && pairOf(first) == pairOf(last))
            top = chainOf(last), bottom = chainOf(first);
        memoryStep(fed, top, bottom);
        if (lo >= 0 && lo < kStages) storeStage(lo);
    }

    __m128d output() const {
        return _mm_load_pd((kLowpass ? rows->y : rows->sum)[kLastChain] + 2 * kLastPair);
    }

    // Runs body(lanes) for the whole block, where lanes offers edgeStep,
    // steadySteps and output as this class does: with the state in
    // registers, or (as this class itself) in memory.
    template <class Body>
    VASKEL2_INLINE void run(Body&& body) {
        if constexpr (kRegistersHoldTheEdges) {
            HeldLanes lanes(*this);
            body(lanes);
        } else {
            body(*this);
        }
    }

    // Runs steps(fullStep): fullStep(fed) runs a step with every stage at
    // work and returns its output.
    template <class Steps>
    VASKEL2_INLINE void steadySteps(Steps&& steps) {
        if constexpr (kRegistersHoldTheState) {
            HeldLanes lanes(*this);
            lanes.steadySteps(steps);
            lanes.release();
        } else {
            steps([&](__m128d fed) VASKEL2_INLINE {
                memoryStep(fed, kChains - 1, 0);
                return output();
            });
        }
    }

private:
    // Chains top .. bottom, with everything in memory. From the top down, so
    // each chain reads the outputs of the chain below from the step before,
    // before that chain overwrites them.
    VASKEL2_INLINE void memoryStep(__m128d fed, int top, int bottom) {
        const Inputs in0 = inputs<0>(L::load(rows->y[kChains - 1]), L::load(rows->yc[kChains - 1]),
                                     L::load(rows->sum[kChains - 1]), fed);
        forEachChainDown([&](auto chain) VASKEL2_INLINE {
            constexpr int r = decltype(chain)::value;
            if (r > top || r < bottom) return;
            Inputs in = in0;
            if constexpr (r > 0)
                in = inputs<r>(L::load(rows->y[r - 1]), L::load(rows->yc[r - 1]),
                               L::load(rows->sum[r - 1]), fed);
            V level = L::load(rows->level[r]), y, yc, sum;
            double* trend = rows->trend[r];
            runChain<r>(level, trend, in, y, yc, sum);
            L::store(rows->level[r], level);
            L::store(rows->y[r], y);
            L::store(rows->yc[r], yc);
            if constexpr (kHipass) L::store(rows->sum[r], sum);
        });
    }

    // The lanes with their state in registers for the whole block.
    class HeldLanes {
    public:
        explicit HeldLanes(JointStages& stages) : stages(stages) {
            const Storage* rows = stages.rows;
            forEachChain([&](auto chain) VASKEL2_INLINE {
                constexpr int r = decltype(chain)::value;
                held.level[r] = L::load(rows->level[r]);
                held.y[r] = L::load(rows->y[r]);
                if constexpr (kHoldProducts) held.yc[r] = L::load(rows->yc[r]);
                if constexpr (kHoldSums) held.sum[r] = L::load(rows->sum[r]);
            });
        }

        // Every step is a full one: stage t takes its first sample, stage
        // lo its last.
        template <class Feed>
        VASKEL2_INLINE void edgeStep(int t, int lo, int, Feed&& feed) {
            if (t < kStages) stages.loadStage(held, t);
            stages.fullStep(held, feed());
            if (lo >= 0 && lo < kStages) stages.storeStage(held, lo);
        }
        template <class Steps>
        VASKEL2_INLINE void steadySteps(Steps&& steps) {
            steps([&](__m128d fed) VASKEL2_INLINE {
                stages.fullStep(held, fed);
                return output();
            });
        }
        VASKEL2_INLINE __m128d output() const {
            return L::template pair<kLastPair>(kLowpass ? held.y[kLastChain]
                                                        : held.sum[kLastChain]);
        }

        // Back to memory, for the edge steps there.
        void release() {
            Storage* rows = stages.rows;
            forEachChain([&](auto chain) VASKEL2_INLINE {
                constexpr int r = decltype(chain)::value;
                L::store(rows->level[r], held.level[r]);
                L::store(rows->y[r], held.y[r]);
                if constexpr (kHoldProducts) L::store(rows->yc[r], held.yc[r]);
                if constexpr (kHoldSums) L::store(rows->sum[r], held.sum[r]);
            });
        }

    private:
        JointStages& stages;
        Held held;
    };

private:
    template <int r>
    struct Chain {
        static constexpr int value = r;
    };
    template <class F, int... r>
    VASKEL2_INLINE static void forEachChain(F&& f, std::integer_sequence<int, r...>) {
        (f(Chain<r>{}), ...);
    }
    template <class F>
    VASKEL2_INLINE static void forEachChain(F&& f) {
        forEachChain(f, std::make_integer_sequence<int, kChains>{});
    }
    template <class F, int... r>
    VASKEL2_INLINE static void forEachChainDown(F&& f, std::integer_sequence<int, r...>) {
        (f(Chain<kChains - 1 - r>{}), ...);
    }
    template <class F>
    VASKEL2_INLINE static void forEachChainDown(F&& f) {
        forEachChainDown(f, std::make_integer_sequence<int, kChains>{});
    }

    static LaneCoefficients<L> mixedCoefficients(const PipelineBlock& block, int hipassPairs) {
        const LaneCoefficients<L> hipass(block.hipassCoef), lowpass(block.lowpassCoef);
        return LaneCoefficients<L>(L::lowPairs(hipassPairs, hipass.c, lowpass.c),
                                   L::lowPairs(hipassPairs, hipass.d, lowpass.d));
    }

    // Chain r's inputs from the outputs of the chain below on the step
    // before: for chain 0 those of the top chain moved up by one pair, with
    // the block's input in the first (their products likewise, or made
    // afresh); for the lowpass's first stage the hipass sum.
    template <int r>
    VASKEL2_INLINE Inputs inputs(V below, V belowProducts, V belowSums, __m128d fed) const {
        if constexpr (r == 0 && kFreshProducts) {
            const V x = L::rotateIn(below, fed);
            return {x, L::mul(x, coefficients<0>().c), L::rotateIn(belowSums, fed)};
        } else if constexpr (r == 0) {
            return {L::rotateIn(below, fed),
                    L::rotateIn(belowProducts, _mm_mul_pd(fed, firstCoef)),
                    L::rotateIn(belowSums, fed)};
        } else if constexpr (kHandOver && r == kHandChain) {
            return {L::takePair(below, belowSums, kHandPair),
                    L::takePair(belowProducts, L::mul(belowSums, coefficients<r>().c), kHandPair),
                    belowSums};
        } else {
            return {below, belowProducts, belowSums};
        }
    }
    template <int r>
    const LaneCoefficients<L>& coefficients() const {
        return k[coefficientSet(r)];
    }
    template <int r, class Trend>
    VASKEL2_INLINE void runChain(V& level, Trend& trend, const Inputs& in, V& y, V& yc,
                                 V& sum) const {
        y = stageLanes<L>(level, trend, in.x, in.xc, coefficients<r>(), yc);
        if constexpr (kHipass) sum = L::sub(in.s, L::mul(y, coefficients<r>().weight));
    }

    // From the top down, as at the edges; chain 0's inputs are taken before
    // any chain runs.
    VASKEL2_INLINE void fullStep(Held& held, __m128d fed) {
        Storage* memory = opaque(rows);
        auto inputsFrom = [&](auto chain) VASKEL2_INLINE {
            constexpr int r = decltype(chain)::value, from = r == 0 ? kChains - 1 : r - 1;
            V products, sums = held.y[from];  // the sums unused without the hipass
            if constexpr (kHoldProducts)
                products = held.yc[from];
            else
                products = L::load(memory->yc[from]);
            if constexpr (kHoldSums)
                sums = held.sum[from];
            else if constexpr (kHipass)
                sums = L::load(memory->sum[from]);
            return inputs<r>(held.y[from], products, sums, fed);
        };
        const Inputs in0 = inputsFrom(Chain<0>{});
        forEachChainDown([&](auto chain) VASKEL2_INLINE {
            constexpr int r = decltype(chain)::value;
            Inputs in = in0;
            if constexpr (r > 0) in = inputsFrom(chain);
            V yc, sum;
            runChain<r>(held.level[r], memory->trend[r], in, held.y[r], yc, sum);
            // With fresh products the top chain's go nowhere.
            constexpr bool kProductsRead = !kFreshProducts || r < kChains - 1;
            if constexpr (kHoldProducts && kProductsRead)
                held.yc[r] = yc;
            else if constexpr (kProductsRead)
                L::store(memory->yc[r], yc);
            if constexpr (kHoldSums)
                held.sum[r] = sum;
            else if constexpr (kHipass)
                L::store(memory->sum[r], sum);
            keepInRegister(held.level[r]);
            keepInRegister(held.y[r]);
            if constexpr (kHoldProducts && kProductsRead) keepInRegister(held.yc[r]);
            if constexpr (kHoldSums) keepInRegister(held.sum[r]);
        });
    }

    // Tells the register allocator that v lives in a register here: without
    // it, GCC keeps some of the held values in memory across the steps.
    VASKEL2_INLINE static void keepInRegister(V& v) { asm("" : "+v"(v)); }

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

    // The same with the levels in registers: the register is chosen by
    // comparing the chain with each.
    template <class F>
    VASKEL2_INLINE static void onChain(int chain, F&& f) {
        forEachChain([&](auto c) VASKEL2_INLINE {
            if (decltype(c)::value == chain) f(c);
        });
    }
    VASKEL2_INLINE void loadStage(Held& held, int g) {
        int j;
        const StageMemories& m = memoriesOf(g, j);
        const int q = pairOf(g);
        const __m128d level = _mm_set_pd(m.levelR[j], m.levelL[j]);
        const __m128d trend = _mm_set_pd(m.trendR[j], m.trendL[j]);
        onChain(chainOf(g), [&](auto chain) VASKEL2_INLINE {
            constexpr int r = decltype(chain)::value;
            held.level[r] = L::withPair(held.level[r], q, level);
            L::store(rows->trend[r], L::withPair(L::load(rows->trend[r]), q, trend));
        });
    }
    VASKEL2_INLINE void storeStage(const Held& held, int g) const {
        int j;
        const StageMemories& m = memoriesOf(g, j);
        const int q = pairOf(g);
        onChain(chainOf(g), [&](auto chain) VASKEL2_INLINE {
            constexpr int r = decltype(chain)::value;
            const __m128d level = L::pairAt(held.level[r], q);
            const __m128d trend = _mm_load_pd(rows->trend[r] + 2 * q);
            _mm_storel_pd(m.levelL + j, level), _mm_storeh_pd(m.levelR + j, level);
            _mm_storel_pd(m.trendL + j, trend), _mm_storeh_pd(m.trendR + j, trend);
        });
    }

    const LaneCoefficients<L> k[2];
    const __m128d firstCoef;  // stage 0's, for the product of the block's input
    const StageMemories hipassMemory, lowpassMemory;
    Storage* rows;
};

}  // namespace
}  // namespace dsp
