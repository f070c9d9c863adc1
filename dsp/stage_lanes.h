// What every layout of the skewed pipeline's lanes shares: one smoothing
// stage on every lane of a register, the coefficients it takes, and where a
// cascade's memories lie in the signal state.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include "dsp/cascades.h"
#include "dsp/signal_state.h"

// For the pieces of a step, lambdas among them: a step is only fast with
// every piece inlined into the loop that holds its registers, and GCC's
// heuristics give up on a function as large as a whole block's pipeline.
#define VASKEL2_INLINE __attribute__((always_inline))

namespace dsp {
namespace {

template <class Lanes>
struct LaneCoefficients {
    typename Lanes::V c, d, weight;
    explicit LaneCoefficients(double coef)
        : c(Lanes::broadcast(coef)),
          d(Lanes::broadcast(1.0 - coef)),
          weight(Lanes::broadcast(kHipassWeight)) {}
    LaneCoefficients(typename Lanes::V c, typename Lanes::V d)
        : c(c), d(d), weight(Lanes::broadcast(kHipassWeight)) {}
};

// One smoothing stage on every lane, given its input x and the product
// x * c: returns its output y and sets yc = y * c, and updates the level and
// the trend. Where the next stage has the same coefficient, yc is that
// stage's x * c on the next step: a layout may hand it over rather than
// multiply again, since it is the same product of the same two numbers.
template <class Lanes>
inline typename Lanes::V stageLanes(typename Lanes::V& level, typename Lanes::V& trend,
                                    typename Lanes::V x, typename Lanes::V xc,
                                    const LaneCoefficients<Lanes>& k, typename Lanes::V& yc) {
    using L = Lanes;
    const auto oldLevel = level;
    const auto newTrend = L::add(L::mul(L::sub(x, oldLevel), k.c), L::mul(k.d, trend));
    const auto p = L::mul(L::add(L::mul(newTrend, k.c), oldLevel), k.d);
    const auto y = L::add(p, xc);
    trend = newTrend;
    yc = L::mul(y, k.c);
    level = L::add(p, yc);
    return y;
}

// The same with the trend in memory.
template <class Lanes>
inline typename Lanes::V stageLanes(typename Lanes::V& level, double* trend, typename Lanes::V x,
                                    typename Lanes::V xc, const LaneCoefficients<Lanes>& k,
                                    typename Lanes::V& yc) {
    typename Lanes::V heldTrend = Lanes::load(trend);
    const typename Lanes::V y = stageLanes<Lanes>(level, heldTrend, x, xc, k, yc);
    Lanes::store(trend, heldTrend);
    return y;
}

// The same computing x * c itself.
template <class Lanes, class Trend>
inline typename Lanes::V stageLanes(typename Lanes::V& level, Trend& trend, typename Lanes::V x,
                                    const LaneCoefficients<Lanes>& k) {
    typename Lanes::V yc;
    return stageLanes<Lanes>(level, trend, x, Lanes::mul(x, k.c), k, yc);
}

// One cascade's memories in the signal state.
struct StageMemories {
    double *levelL, *levelR, *trendL, *trendR;
};

inline StageMemories hipassMemories(SignalState& state) {
    return {state.hipassLevelL, state.hipassLevelR, state.hipassTrendL, state.hipassTrendR};
}
inline StageMemories lowpassMemories(SignalState& state) {
    return {state.lowpassLevelL, state.lowpassLevelR, state.lowpassTrendL, state.lowpassTrendR};
}

// The working lanes of a block, hidden from the optimizer behind a pointer:
// as a plain local it would be split into scalars and spilled.
template <class T>
inline T* opaque(T* p) {
    asm("" : "+r"(p));
    return p;
}

}  // namespace
}  // namespace dsp
