#include "dsp/dither.h"

#include <cmath>

#include "dsp/noise.h"

namespace dsp {

int floatExponent(double v) {
    const double rounded = static_cast<float>(v);
    if (!std::isfinite(rounded)) return 0;
    int e = 0;
    std::frexp(rounded, &e);
    return e;
}

double ditherToFloat(double v, uint32_t& noiseState) {
    const int e = floatExponent(v);
    advanceNoise(noiseState);
    const double noise = (static_cast<double>(noiseState) - kDitherCentre) * kDitherScale;
    // 2^(e+62) is an exact power of two: scaling by it is exact.
    return v + std::ldexp(1.0, e + kDitherExponentTerm) * noise;
}

}  // namespace dsp
