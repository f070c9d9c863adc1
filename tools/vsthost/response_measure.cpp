/*
 * Measures a plug-in by sending a known signal through it and dividing the output's spectrum by
 * the input's, bin by bin. The plug-in's parameters must be set beforehand; starting and stopping
 * it happens here. The resulting curve, in dB over ascending frequency, is then searched for sign
 * changes around a level, and each one is refined between its two bins. Band edges are picked from
 * those crossings, so they depend on the crossings being in ascending order.
 */
#include "response_measure.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

#include "failure.h"
#include "plugin.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Promised to the plug-in as the largest block in start, so runThrough must not pass more frames
// than this at once.
constexpr int kBlock = 4096;
// The sweep covers this band and fills the first half of the measurement,
// leaving the second for the plug-in's tail.
constexpr double kSweepStartHz = 5.0;
constexpr double kSweepEndFraction = 0.48;  // of the sample rate
constexpr double kSweepFade = 0.02;         // share of the sweep faded in and out

// The impulse has equal energy in every bin. The sweep puts more energy per hertz into low
// frequencies, which the later division by the input's spectrum cancels.
std::vector<double> stimulusSignal(Stimulus s, double rate, int length) {
    std::vector<double> x(length, 0.0);
    if (s == Stimulus::Impulse) {
        x[0] = 1.0;
        return x;
    }
    const int n = length / 2;
    const double f0 = kSweepStartHz, f1 = kSweepEndFraction * rate;
    const double k = std::log(f1 / f0);
    const double seconds = n / rate;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        // Integral of a frequency rising exponentially from f0 at t = 0 to f1 at t = seconds. At
        // 48000 Hz that is 5 Hz to 23040 Hz, with equal time spent on each octave.
        const double phase = 2 * kPi * f0 * seconds / k * (std::exp(t / seconds * k) - 1);
        // Ramps from 0 to 1 over 2 % of the sweep at both ends: with n = 131072, about 2621
        // samples. A sudden start or stop would splash energy across the spectrum.
        const double edge = std::min(i, n - 1 - i) / (kSweepFade * n);
        x[i] = 0.5 * std::sin(phase) * std::min(1.0, edge);
    }
    return x;
}

// Feeds the same signal to the first two inputs and returns only the first output. At least two
// pointers are passed each way, even for a mono plug-in.
template <typename Sample>
std::vector<double> runThrough(Plugin& plugin, const std::vector<double>& x) {
    const int length = static_cast<int>(x.size());
    std::vector<Sample> left(x.begin(), x.end()), right(left), outL(length), outR(length);
    // Inputs past the second share silent buffers, and surplus outputs go to scratch buffers
    // overwritten by each block.
    std::vector<std::vector<Sample>> extraIn(std::max(0, plugin.record()->numInputs - 2),
                                             std::vector<Sample>(kBlock));
    std::vector<std::vector<Sample>> extraOut(std::max(0, plugin.record()->numOutputs - 2),
                                              std::vector<Sample>(kBlock));
    for (int start = 0; start < length; start += kBlock) {
        const int n = std::min(kBlock, length - start);
        std::vector<Sample*> ins = {left.data() + start, right.data() + start};
        std::vector<Sample*> outs = {outL.data() + start, outR.data() + start};
        for (auto& b : extraIn) ins.push_back(b.data());
        for (auto& b : extraOut) outs.push_back(b.data());
        plugin.process(ins.data(), outs.data(), n);
    }
    return std::vector<double>(outL.begin(), outL.end());
}

// Memory from fftw_malloc has to go back through fftw_free, not delete.
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};

// A real signal of n samples has n / 2 + 1 distinct bins, from 0 Hz up to half the sample rate.
// The result is not scaled by n, which cancels in the ratio of two spectra.
std::vector<std::complex<double>> spectrum(const std::vector<double>& x) {
    const int n = static_cast<int>(x.size());
    std::unique_ptr<double, FftwFree> in(static_cast<double*>(fftw_malloc(sizeof(double) * n)));
    std::unique_ptr<fftw_complex, FftwFree> out(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1))));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE);
    // Filled after planning, since planning may overwrite the arrays with flags other than
    // FFTW_ESTIMATE.
    std::copy(x.begin(), x.end(), in.get());
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<std::complex<double>> s(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) s[k] = {out.get()[k][0], out.get()[k][1]};
    return s;
}

}  // namespace

Response measureResponse(Plugin& plugin, double rate, Stimulus stimulus, int length) {
    if (plugin.record()->numOutputs < 1 || plugin.record()->numInputs < 1)
        throw Failure("'" + plugin.path() + "' needs an input and an output to be measured");
    const std::vector<double> x = stimulusSignal(stimulus, rate, length);
    const bool wide = plugin.hasFlag(effFlagsCanDoubleReplacing);
    plugin.start(rate, kBlock, wide ? Precision::Double : Precision::Single);
    const std::vector<double> y =
        wide ? runThrough<double>(plugin, x) : runThrough<float>(plugin, x);
    plugin.stop();
    const auto X = spectrum(x), Y = spectrum(y);
    // Drops the faded ends of the sweep, where the input has too little energy for a meaningful
    // ratio. At 48000 Hz the range kept is 10 Hz to 21888 Hz.
    const double low = stimulus == Stimulus::Sweep ? kSweepStartHz * 2 : 0.0;
    const double high = stimulus == Stimulus::Sweep ? kSweepEndFraction * rate * 0.95 : rate / 2;
    Response r;
    // Starts at bin 1: 0 Hz has no place on a logarithmic frequency axis, and the crossing search
    // takes its logarithm.
    for (int k = 1; k <= length / 2; ++k) {
        const double f = k * rate / length;
        if (f < low || f > high) continue;
        r.frequency.push_back(f);
        r.db.push_back(20 * std::log10(std::abs(Y[k] / X[k]) + 1e-300));
    }
    return r;
}

double peakDb(const Response& r) {
    return r.db.empty() ? 0.0 : *std::max_element(r.db.begin(), r.db.end());
}

namespace {

// Where the cubic through the four points around bins k and k + 1 (three
// at the ends) crosses zero between them, in log-frequency: its error
// falls with the fourth power of the bin spacing, a straight line's only
// with the square.
double crossingBetween(const Response& r, size_t k, double level) {
    // For k = 10 the points are 9 to 12; for k = 0 they are 0 to 2, and at the last pair the upper
    // one is missing.
    const size_t first = k == 0 ? 0 : k - 1;
    const size_t last = std::min(k + 2, r.db.size() - 1);
    auto at = [&](double x) {
        double sum = 0;
        for (size_t i = first; i <= last; ++i) {
            double term = r.db[i] - level;
            for (size_t j = first; j <= last; ++j)
                if (j != i)
                    term *= (x - std::log(r.frequency[j])) /
                            (std::log(r.frequency[i]) - std::log(r.frequency[j]));
            sum += term;
        }
        return sum;
    };
    // Halves the interval 50 times, moving whichever end has the sign of the midpoint. This needs
    // the two bins to lie on different sides of the level, which levelCrossings checks first.
    double lo = std::log(r.frequency[k]), hi = std::log(r.frequency[k + 1]);
    const bool loBelow = r.db[k] < level;
    for (int step = 0; step < 50; ++step) {
        const double mid = 0.5 * (lo + hi);
        ((at(mid) < 0) == loBelow ? lo : hi) = mid;
    }
    return std::exp(0.5 * (lo + hi));
}

}  // namespace

std::vector<Crossing> levelCrossings(const Response& r, double level) {
    std::vector<Crossing> found;
    for (size_t k = 0; k + 1 < r.db.size(); ++k) {
        const double a = r.db[k] - level, b = r.db[k + 1] - level;
        // A bin exactly at the level counts as not below it, so a curve that touches the level and
        // turns back up gives no crossing.
        if ((a < 0) == (b < 0)) continue;
        found.push_back({crossingBetween(r, k, level), a >= 0});
    }
    return found;
}

// With crossings rising at 30, falling at 900, rising at 1000 and falling at 15000 Hz, the edges
// are 30 and 15000. A low-pass has one falling edge; a notch, falling first and rising last, has
// none.
std::vector<Crossing> bandEdges(const std::vector<Crossing>& crossings) {
    std::vector<Crossing> edges;
    if (crossings.empty()) return edges;
    if (!crossings.front().falling) edges.push_back(crossings.front());
    if (crossings.back().falling) edges.push_back(crossings.back());
    return edges;
}
