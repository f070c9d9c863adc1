// The frequency response of the two cascades in closed form. It is evaluated
// in the scaled variable w = (z - 1) / c, in which one smoothing stage's
// response depends on c only through well-conditioned polynomials: edges lie
// near omega ~ c, and c goes down to 1e-130 and below, so evaluating at z
// itself would lose every digit.
#pragma once

#include <complex>

namespace core {

using Complex = std::complex<double>;

// w = (z - 1) / c on the unit circle at omega = theta * c radians per sample.
Complex scaledFrequency(double c, double theta);

// g = 1 - H of one smoothing stage with coefficient c at the scaled
// frequency w; free of cancellation near w = 0 (DC, where the stage passes
// exactly).
Complex stageComplement(double c, Complex w);

// The hipass, 1 - (1/21) sum_{i=1..21} (1 - g)^i, from the stage's g: as that
// sum, which cancels where g is small, and as the equal polynomial in g,
// -(1/21) sum_{k=1..21} C(22, k+1) (-g)^k, whose large alternating terms
// cancel where g is not.
Complex hipassBySum(Complex g);
Complex hipassByPolynomial(Complex g);
// Whichever of the two is accurate at g.
Complex hipassFromComplement(Complex g);

// |H|^2 of one cascade alone (13 stages in series for the lowpass, the
// hipass above) with coefficient c, at omega = theta * c.
double cascadePower(bool hipass, double c, double theta);

}  // namespace core
