#include "cascade_model.h"

#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// One smoothing stage as a two-state linear system, s' = A s + B x and
// y = C s + D x with s = (level, trend), from its update equations; its
// frequency response is C (zI - A)^-1 B + D.
Complex stageResponse(double c, Complex z) {
    const double d = 1 - c;
    // trend' = c x - c level + d trend;  p = d (c trend' + level)
    const double pX = d * c * c, pL = d * (1 - c * c), pT = d * d * c;
    const double a[2][2] = {{(1 + c) * pL, (1 + c) * pT}, {-c, d}};
    const double b[2] = {(1 + c) * pX + c * c, c};
    const double cy[2] = {pL, pT}, dy = pX + c;  // y = p + c x
    const Complex m00 = z - a[0][0], m01 = -a[0][1], m10 = -a[1][0], m11 = z - a[1][1];
    const Complex det = m00 * m11 - m01 * m10;
    const Complex s0 = (m11 * b[0] - m01 * b[1]) / det, s1 = (m00 * b[1] - m10 * b[0]) / det;
    return cy[0] * s0 + cy[1] * s1 + dy;
}

}  // namespace

// 13 stages in series for the lowpass; the input minus the mean of the 21
// stage outputs for the hipass.
double cascadeDb(bool hipass, double c, double hz, double rate) {
    const Complex h = stageResponse(c, std::polar(1.0, 2 * kPi * hz / rate));
    Complex total = 1.0;
    if (hipass) {
        Complex power = 1.0, sum = 0.0;
        for (int i = 0; i < 21; ++i) sum += (power *= h);
        total = 1.0 - sum / 21.0;
    } else {
        for (int i = 0; i < 13; ++i) total *= h;
    }
    return 20 * std::log10(std::abs(total));
}

double bandEdge(bool lower, double lowpass, double hipass, double rate) {
    // Lowpass values below 0.002 act as 0.002.
    const double cl = std::pow(std::fmax(lowpass, 0.002), rate / 44100);
    const double ch = std::pow(hipass, rate / 44100 + 2);
    auto db = [&](double hz) {
        return cascadeDb(true, ch, hz, rate) + cascadeDb(false, cl, hz, rate);
    };
    const int steps = 200000;
    const double lowest = 0.01;
    double edge = NAN, prevHz = lowest, prevDb = db(prevHz);
    for (int i = 1; i <= steps; ++i) {
        const double hz = lowest * std::pow(rate / 2 / lowest, static_cast<double>(i) / steps);
        const double now = db(hz);
        if ((prevDb < -3) != (now < -3)) {
            const double t = (-3 - prevDb) / (now - prevDb);
            const double at = std::exp(std::log(prevHz) + t * (std::log(hz) - std::log(prevHz)));
            if (lower && now >= -3) return at;
            if (!lower && now < -3) edge = at;
        }
        prevHz = hz, prevDb = now;
    }
    return edge;
}

double expectedEdge(bool hipass, double value, double rate) {
    return hipass ? bandEdge(true, 1.0, value, rate) : bandEdge(false, value, 0.0, rate);
}
