// The exact tail of a setting: an impulse through both cascades' own stage
// formulas (no near-silence substitution), measured frame by frame. The tail
// tables are made from these measurements.
#pragma once

#include <cstdint>
#include <vector>

namespace tail_tables {

// The threshold below the peak: 120 dB.
constexpr double kTailLevel = 1e-6;

struct MeasuredTail {
    uint64_t frames;  // the last frame where |h| >= kTailLevel * peak, plus one; 0 if h is all 0
    double peak;      // the largest |h|
};

// Each cascade runs as in processing: the hipass while hipassCoef > 0, then
// the lowpass while lowpassCoef < 1; with neither the response is the
// impulse itself. The hipass must not diverge (hipassCoef <= 1).
struct CascadeCoefs {
    double lowpass, hipass;
};

MeasuredTail measureTail(CascadeCoefs coefs);
// The same for many settings, several at a time (each in a lane of its own,
// with the same arithmetic): quickest when neighbours take about as long.
std::vector<MeasuredTail> measureTails(const std::vector<CascadeCoefs>& settings);

// The hipass alone at coefficient c: for each level in levels (ascending),
// c times (the last frame t >= 1 where |h(t)| >= level * c, plus one), or 0
// where the ring never reaches it. Frame 0 is the pass-through, not ring.
std::vector<double> ringReach(double c, const std::vector<double>& levels);

// The largest |h(t)| / c over t >= 1 of the hipass alone at coefficient c.
double ringPeak(double c);

}  // namespace tail_tables
