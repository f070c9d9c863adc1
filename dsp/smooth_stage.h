// One two-value smoothing stage. The grouping of every operation is part of
// the result: the build forbids contraction into fused multiply-adds.
#pragma once

namespace dsp {

// level and trend are the stage's memories, updated in place; c is the block's
// coefficient and d = 1 - c. Returns the stage output.
inline double smoothStage(double& level, double& trend, double x, double c, double d) {
    const double newTrend = ((x - level) * c) + (d * trend);
    trend = newTrend;
    const double p = ((newTrend * c) + level) * d;
    const double y = p + (x * c);
    level = p + (y * c);
    return y;
}

}  // namespace dsp
