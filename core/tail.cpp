#include "core/tail.h"

#include <algorithm>
#include <cmath>

#include "core/tail_layout.h"
#include "dsp/block_values.h"

namespace core {

namespace {

using namespace tail_layout;

#include "core/tail_table.inc"

// The response counts as rung out 120 dB below its peak.
constexpr double kTailLevel = 1e-6;
// The cross and lowpass tables hold the exact tail at their samples; between
// samples it can rise above them by about 1 % where a lobe of the ring drops
// below the tail level just before the next sample. What they answer is
// lengthened by this.
constexpr double kMargin = 1.015;
// The continuous limits the tables are extended with are exact only as the
// coefficients go to 0; at the tables' edges they fall short by some tenths
// of a per cent.
constexpr double kLimitMargin = 1.005;
// The stored log2 values are floats: a tail read back as a hair above a
// whole frame count is that count.
constexpr double kFloatTolerance = 1e-6;
// The ring table is measured at one small coefficient, where the ring's
// lobes are up to 0.08 % lower than at smaller ones; and a lowpass lifts a
// ring slower than itself by up to 0.5 % (its stages gain a little below
// their edge). A lobe that high above a level may be reached after all.
constexpr double kRingLevelMargin = 1.006;
// A finite ring longer than a frame count holds.
constexpr uint32_t kLongestFiniteTail = kInfiniteTail - 1;

// A coefficient's place in the tables: log2((1 - c) / c), -infinity at 1.
// Held at 1100, past the smallest double's 1074: differences of an infinite
// position would be NaN.
double position(double c) {
    return std::fmin(std::log2((1.0 - c) / c), 1100.0);
}

double lerp(double a, double b, double f) {
    return a + ((b - a) * f);
}

// Where a position falls among a table's nodes, held at both ends: the node
// at or below it and the fraction of the way on to the next.
struct Between {
    int node;
    double fraction;
};

Between between(double position, int lowest, int nodesPerUnit, int nodes) {
    const double p = std::min(std::max((position - lowest) * nodesPerUnit, 0.0), nodes - 1.0);
    const int node = std::min(static_cast<int>(p), nodes - 2);
    return {node, p - node};
}

// A table over one axis, its first node at lowest.
struct Table {
    const float* values;
    int nodes, nodesPerUnit, lowest;

    double at(double position) const {
        const Between b = between(position, lowest, nodesPerUnit, nodes);
        return lerp(values[b.node], values[b.node + 1], b.fraction);
    }
};

constexpr Table kLowpassTails{kLowpassTail, kLowpassNodes, kLowpassNodesPerOctave, kLowestPosition};
constexpr Table kLowpassPeaks{kLowpassPeak, kLowpassNodes, kLowpassNodesPerOctave, kLowestPosition};
constexpr Table kRingReaches{kRingReach, kRingNodes, kRingNodesPerUnit, 0};

// The lowpass alone: its tail in frames, and log2 of its response's peak.
// Beyond the table both scale by 1/c.
double lowpassTail(double lowpassPosition) {
    const double beyond = std::max(lowpassPosition - kLowpassTop, 0.0);
    return std::exp2(kLowpassTails.at(lowpassPosition) + beyond) * kMargin;
}

double lowpassPeak(double lowpassPosition) {
    const double beyond = std::max(lowpassPosition - kLowpassTop, 0.0);
    return kLowpassPeaks.at(lowpassPosition) - beyond;
}

// log2 of the tail of both cascades from the cross table. A lowpass beyond
// the table takes the table's last lowpass with the same ratio of
// coefficients: there the response only stretches by 1/c.
double crossTail(double lowpassPosition, double hipassPosition) {
    const double stretch = std::max(lowpassPosition - kCrossLowpassTop, 0.0);
    const Between i = between(lowpassPosition - stretch, kLowestPosition, kCrossNodesPerOctave,
                              kCrossLowpassNodes);
    const Between j =
        between(hipassPosition - stretch, kLowestPosition, kCrossNodesPerOctave, kCrossHipassNodes);
    const float* row = kCrossTail + (i.node * kCrossHipassNodes) + j.node;
    const float* next = row + kCrossHipassNodes;
    return lerp(lerp(row[0], row[1], j.fraction), lerp(next[0], next[1], j.fraction), i.fraction) +
           stretch;
}

// A hipass far slower than the lowpass: its ring c G(c t), delayed by the
// lowpass and measured against the lowpass's peak, or 0 where it never
// reaches the tail level. Frames.
double slowRingTail(double lowpassCoef, double lowpassPosition, double hipassCoef) {
    const double peak = std::exp2(lowpassPeak(lowpassPosition));
    const double level = kTailLevel * peak / (hipassCoef * kRingLevelMargin);
    if (!(level <= kRingPeak)) return 0.0;
    const double lowpassDelay = 13.0 * (1.0 - lowpassCoef) / lowpassCoef;
    return (kRingReaches.at(std::sqrt(std::log2(kRingPeak / level))) / hipassCoef) + lowpassDelay;
}

// Frames of both cascades in series; lowpassCoef 1 for a lowpass that does
// not run (it passes the signal unchanged), 0 < hipassCoef < 1. From the
// cross table where it reaches, scaled along it for a smaller lowpass, and
// for a hipass more than kRatioOctaves slower the longer of the lowpass's
// own tail and the hipass's slow ring.
double cascadesTail(double lowpassCoef, double hipassCoef) {
    const double lowpassPosition = position(lowpassCoef);
    const double hipassPosition = position(hipassCoef);
    const bool inCrossTable =
        lowpassPosition <= kCrossLowpassTop && hipassPosition <= kCrossHipassTop;
    if (inCrossTable || hipassPosition - lowpassPosition <= kRatioOctaves) {
        const double cross = std::exp2(crossTail(lowpassPosition, hipassPosition)) * kMargin;
        return inCrossTable ? cross : cross * kLimitMargin;
    }
    const double ring = slowRingTail(lowpassCoef, lowpassPosition, hipassCoef);
    return std::max(lowpassTail(lowpassPosition), ring) * kLimitMargin;
}

// Rounded up: the last frame of a short tail comes and goes between samples.
uint32_t wholeFrames(double frames) {
    if (!(frames < kLongestFiniteTail)) return kLongestFiniteTail;
    return static_cast<uint32_t>(std::max(std::ceil(frames * (1.0 - kFloatTolerance)), 1.0));
}

}  // namespace

uint32_t tailFrames(float sampleRate, const Settings& settings) {
    const dsp::BlockValues v = dsp::blockValues(sampleRate, settings.lowpass, settings.hipass);
    const bool hipassRuns = v.hipassCoef > 0.0;
    const bool lowpassRuns = v.lowpassCoef < 1.0;
    if (hipassRuns && v.hipassCoef > 1.0) return kInfiniteTail;
    // A lowpass at 0 outputs nothing but 0.
    if (lowpassRuns && v.lowpassCoef == 0.0) return 0;
    // A hipass at exactly 1 passes only a rounding residue of the impulse.
    if (!hipassRuns || v.hipassCoef == 1.0) {
        if (!lowpassRuns) return hipassRuns ? 1 : 0;
        return wholeFrames(lowpassTail(position(v.lowpassCoef)));
    }
    return wholeFrames(cascadesTail(lowpassRuns ? v.lowpassCoef : 1.0, v.hipassCoef));
}

}  // namespace core
