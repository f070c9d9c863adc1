#include "core/cascade_edge.h"

#include <cmath>
#include <limits>

#include "core/cascade_response.h"
#include "core/parameters.h"
#include "dsp/block_values.h"

namespace core {

namespace {

constexpr double kPi = 3.14159265358979323846;
// |H|^2 at -3.0 dB: 10^(-3/10).
constexpr double kEdgePower = 0.50118723362727229;

// The hipass's response rises from 0 at DC: at theta = 0.01 it lies at
// -19 dB or below for every coefficient (its edge at 0.067 or above). Below
// its edge it rises by at most 30 dB per decade, so a step of (dB still
// missing) / kHipassSlope decades cannot step over a crossing; the smallest
// step (2.3 %) still finds the narrow band that the hipass passes just
// before its edge leaves for beyond half the rate.
constexpr double kHipassStart = 0.01;
constexpr double kHipassSlope = 60;
// Its edge lies below theta = 4 for every coefficient: the scan ends here
// even where half the rate lies far higher.
constexpr double kHipassTop = 1e3;
constexpr double kSmallestStep = 1.0 / 100;
constexpr double kLargestStep = 1.0;
// Above theta = 8 the lowpass lies below -110 dB for every coefficient (its
// edge is near theta = 1); it is scanned downward from there or from half
// the rate. Going down it rises by at most about 1200 dB per decade outside
// its notches (13 stages of second order).
constexpr double kLowpassTop = 8;
constexpr double kLowpassSlope = 1200;
constexpr double kLowestTheta = 1e-9;
// The crossing is refined in log theta until the bracket is this narrow.
constexpr double kRefinedRatio = 1e-12;

bool passes(bool hipass, double c, double theta) {
    return cascadePower(hipass, c, theta) >= kEdgePower;
}

double decibelsBelowEdge(bool hipass, double c, double theta) {
    return -10 * std::log10(cascadePower(hipass, c, theta) / kEdgePower);
}

// The next step of a scan, in decades, where the response still lies
// `missing` dB below the edge and rises by at most `slope` dB per decade.
double stepDecades(double missing, double slope) {
    return std::fmin(std::fmax(missing / slope, kSmallestStep), kLargestStep);
}

// The crossing between a theta that passes and one that does not: regula
// falsi on the level in dB over log theta, halving the weight of an end
// that stays (the Illinois rule), which converges in a few steps where plain
// bisection takes forty.
double refineCrossing(bool hipass, double c, double passing, double failing) {
    double a = std::log(passing), b = std::log(failing);
    double fa = -decibelsBelowEdge(hipass, c, passing), fb = -decibelsBelowEdge(hipass, c, failing);
    int kept = 0;  // which end stayed last time: 1 a, -1 b
    for (int i = 0; i < 100 && std::fabs(b - a) > kRefinedRatio; ++i) {
        double x = (a * fb - b * fa) / (fb - fa);
        if (!(x > std::fmin(a, b) && x < std::fmax(a, b))) x = (a + b) / 2;
        const double fx = -decibelsBelowEdge(hipass, c, std::exp(x));
        if (fx >= 0) {
            a = x, fa = fx;
            if (kept == -1) fb /= 2;
            kept = -1;
        } else {
            b = x, fb = fx;
            if (kept == 1) fa /= 2;
            kept = 1;
        }
    }
    return std::exp((a + b) / 2);
}

// theta of the hipass's first crossing, rising; infinity if none below
// half the rate.
double hipassCrossing(double c, double top) {
    top = std::fmin(top, kHipassTop);
    double theta = kHipassStart;
    for (int i = 0; i < 20 && passes(true, c, theta); ++i) theta /= 10;
    while (theta < top) {
        const double missing = decibelsBelowEdge(true, c, theta);
        const double next =
            std::fmin(theta * std::pow(10.0, stepDecades(missing, kHipassSlope)), top);
        if (passes(true, c, next)) return refineCrossing(true, c, next, theta);
        theta = next;
    }
    return std::numeric_limits<double>::infinity();
}

// theta of the lowpass's last crossing, falling; infinity if it passes at
// half the rate.
double lowpassCrossing(double c, double top) {
    double theta = std::fmin(top, kLowpassTop);
    if (passes(false, c, theta)) return std::numeric_limits<double>::infinity();
    while (theta > kLowestTheta) {
        const double missing = decibelsBelowEdge(false, c, theta);
        const double next = theta * std::pow(10.0, -stepDecades(missing, kLowpassSlope));
        if (passes(false, c, next)) return refineCrossing(false, c, next, theta);
        theta = next;
    }
    return theta;
}

bool usableRate(float sampleRate) {
    return std::isfinite(sampleRate) && sampleRate > 0;
}

CascadeEdge edgeOfRunningCascade(bool hipass, double c, float sampleRate) {
    const double halfRate = static_cast<double>(sampleRate) / 2;
    const CascadeEdge beyond{CascadeEdge::Beyond, halfRate};
    if (!usableRate(sampleRate) || (hipass && c >= 1)) return beyond;
    if (c == 0) return {CascadeEdge::At, 0};  // a lowpass that passes nothing
    const double top = kPi / c;
    const double theta = hipass ? hipassCrossing(c, top) : lowpassCrossing(c, top);
    if (!(theta < top)) return beyond;
    return {CascadeEdge::At, theta * (c * halfRate / kPi)};
}

}  // namespace

CascadeEdge parameterEdge(uint32_t id, float value, float sampleRate) {
    const bool hipass = id == kHipassId;
    const dsp::BlockValues block =
        dsp::blockValues(sampleRate, hipass ? 1.0f : value, hipass ? value : 0.0f);
    const double c = hipass ? block.hipassCoef : block.lowpassCoef;
    const bool runs = hipass ? c > 0 : c < 1;
    if (!runs) return {CascadeEdge::Off, 0};
    return edgeOfRunningCascade(hipass, c, sampleRate);
}

double cascadeGainDb(bool hipass, double c, double omega) {
    if (c == 0) return hipass ? 0 : -std::numeric_limits<double>::infinity();
    return 10 * std::log10(cascadePower(hipass, c, omega / c));
}

}  // namespace core
