// What every layout of the skewed pipeline's lanes shares: one smoothing
// stage on every lane of a register, the coefficients it takes, and where a
// cascade's memories lie in the signal state.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include "dsp/cascades.h"
#include "dsp/signal_state.h"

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
