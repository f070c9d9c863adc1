#include "measured_edge.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kImpulse = 1e6;
constexpr int kBlock = 4096;
constexpr double kEdgeDb = -3.0;
// Grid points per decade of the search; the bisection then places the
// crossing to far better than the 0.1 % the edges are compared to.
constexpr int kGridPerDecade = 20;
constexpr int kBisections = 30;
// The phasor is set afresh this often, so its rounding cannot build up.
constexpr int kPhasorRefresh = 1024;

bool passes(const ImpulseResponse& r, double hz) {
    return responseDb(r, hz) >= kEdgeDb;
}

double bisect(const ImpulseResponse& r, double low, double high) {
    const bool lowPasses = passes(r, low);
    for (int i = 0; i < kBisections; ++i) {
        const double mid = std::sqrt(low * high);
        (passes(r, mid) == lowPasses ? low : high) = mid;
    }
    return std::sqrt(low * high);
}

}  // namespace

ImpulseResponse measureImpulseResponse(ProcessingSubject& fresh, float rate, float lowpass,
                                       float hipass, int length) {
    fresh.setSampleRate(rate);
    fresh.setParameters(lowpass, hipass);
    ImpulseResponse r;
    r.rate = rate;
    std::vector<double> in[2], out[2];
    for (int ch = 0; ch < 2; ++ch) in[ch].assign(kBlock, 0.0), out[ch].assign(kBlock, 0.0);
    in[0][0] = in[1][0] = kImpulse;
    for (int done = 0; done < length; done += kBlock) {
        const int frames = std::min(kBlock, length - done);
        double* inputs[2] = {in[0].data(), in[1].data()};
        double* outputs[2] = {out[0].data(), out[1].data()};
        fresh.process(inputs, outputs, frames);
        for (int i = 0; i < frames; ++i) r.left.push_back(out[0][i] / kImpulse);
        in[0][0] = in[1][0] = 0.0;
    }
    return r;
}

double responseDb(const ImpulseResponse& r, double hz) {
    const double omega = 2 * kPi * hz / r.rate;
    const std::complex<double> step = std::polar(1.0, -omega);
    std::complex<double> sum = 0.0, phasor = 1.0;
    for (size_t n = 0; n < r.left.size(); ++n) {
        if (n % kPhasorRefresh == 0) phasor = std::polar(1.0, -omega * double(n));
        sum += r.left[n] * phasor;
        phasor *= step;
    }
    return 20 * std::log10(std::abs(sum));
}

double tailLevel(const ImpulseResponse& r) {
    double peak = 0, tail = 0;
    const size_t tailStart = r.left.size() - r.left.size() / 10;
    for (size_t n = 0; n < r.left.size(); ++n) {
        peak = std::max(peak, std::fabs(r.left[n]));
        if (n >= tailStart) tail = std::max(tail, std::fabs(r.left[n]));
    }
    return tail / peak;
}

double measuredEdge(const ImpulseResponse& r, EdgeSide side, double lowestHz) {
    const double top = r.rate / 2;
    const int points = int(std::ceil(std::log10(top / lowestHz) * kGridPerDecade));
    const double ratio = std::pow(top / lowestHz, 1.0 / points);
    const bool lower = side == EdgeSide::Lower;
    // Lower walks up from the lowest frequency, Upper down from half the rate.
    // Either way the crossing met first must be the one into the band.
    double here = lower ? lowestHz : top;
    const bool startPasses = passes(r, here);
    for (int i = 0; i < points; ++i) {
        const double next = lower ? here * ratio : here / ratio;
        if (passes(r, next) != startPasses)
            return startPasses ? NAN : bisect(r, std::min(here, next), std::max(here, next));
        here = next;
    }
    return NAN;
}
