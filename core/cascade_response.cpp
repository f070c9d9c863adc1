#include "core/cascade_response.h"

#include <cmath>

namespace core {

namespace {

constexpr int kHipassStages = 21;
// Below this omega, sin and 1 - cos are taken from their series so that
// dividing by c keeps full precision even where omega itself is subnormal.
constexpr double kSeriesOmega = 1e-4;
// Below this |g| the polynomial form of the hipass is the accurate one.
constexpr double kPolynomialReach = 0.25;

// acc * x + b, written out: std::complex's product checks every result for
// NaN, which costs more than the product here.
Complex multiplyAdd(Complex acc, Complex x, double b) {
    return {acc.real() * x.real() - acc.imag() * x.imag() + b,
            acc.real() * x.imag() + acc.imag() * x.real()};
}

// C(22, k + 1) for k = 1..21, the polynomial's coefficients.
constexpr double kHockeyStick[kHipassStages + 1] = {
    0,      231,    1540,   7315,   26334, 74613, 170544, 319770, 497420, 646646, 705432,
    646646, 497420, 319770, 170544, 74613, 26334, 7315,   1540,   231,    22,     1};

}  // namespace

Complex scaledFrequency(double c, double theta) {
    const double omega = theta * c;
    if (omega < kSeriesOmega) {
        // sin(omega) / c and (1 - cos(omega)) / c, to the double's precision.
        const double omega2 = omega * omega;
        return {-(theta * omega / 2) * (1 - omega2 / 12), theta * (1 - omega2 / 6)};
    }
    const double half = std::sin(omega / 2);
    return {-2 * half * half / c, std::sin(omega) / c};
}

Complex stageComplement(double c, Complex w) {
    // det(zI - A) / c^2 = w^2 + w (1 + 2c - c^3) + (1 + c - c^2), and
    // det - N = c^2 w (1 - c)^2 ((1 + c) w + 1).
    const double d = 1 - c;
    const Complex det = w * w + w * (1 + 2 * c - c * c * c) + (1 + c - c * c);
    return w * (d * d) * ((1 + c) * w + 1.0) / det;
}

Complex hipassBySum(Complex g) {
    const Complex h = 1.0 - g;
    Complex sum = 1.0;  // 1 + h + ... + h^20, then times h
    for (int i = 1; i < kHipassStages; ++i) sum = multiplyAdd(sum, h, 1.0);
    return 1.0 - multiplyAdd(sum, h, 0.0) / double(kHipassStages);
}

Complex hipassByPolynomial(Complex g) {
    const Complex x = -g;
    Complex acc = kHockeyStick[kHipassStages];
    for (int k = kHipassStages - 1; k >= 1; --k) acc = multiplyAdd(acc, x, kHockeyStick[k]);
    return -multiplyAdd(acc, x, 0.0) / double(kHipassStages);
}

Complex hipassFromComplement(Complex g) {
    const bool small = std::norm(g) < kPolynomialReach * kPolynomialReach;
    return small ? hipassByPolynomial(g) : hipassBySum(g);
}

double cascadePower(bool hipass, double c, double theta) {
    const Complex g = stageComplement(c, scaledFrequency(c, theta));
    if (hipass) return std::norm(hipassFromComplement(g));
    const double stage = std::norm(1.0 - g);
    const double four = (stage * stage) * (stage * stage);
    return (four * four) * four * stage;  // the 13 stages
}

}  // namespace core
