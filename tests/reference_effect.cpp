/*
 * Computes the effect frame by frame: near-silent samples are replaced, the 21 hipass stages and
 * then the 13 lowpass stages run, and the noise advances before the result is stored. Stage memory
 * and noise live in ReferenceEffect and carry over between blocks, so results depend on the order
 * of all earlier blocks.
 */
#include "reference_effect.h"

#include <cmath>
#include <cstdlib>

namespace {

// A xorshift step: 1 becomes 270369, while 0 would stay 0 for good, so seeds must be nonzero.
void step(uint32_t& s) {
    s = s ^ (s << 13);
    s = s ^ (s >> 17);
    s = s ^ (s << 5);
}

double stage(double& level, double& trend, double x, double c, double d) {
    double t = ((x - level) * c) + (d * trend);
    double p = ((t * c) + level) * d;
    double y = p + (x * c);
    trend = t;
    level = p + (y * c);
    return y;
}

}  // namespace

double referenceSubstitute(double v, uint32_t state) {
    return std::fabs(v) < 1.18e-23 ? (double)state * 1.18e-17 : v;
}

double referenceDither(double v, uint32_t advancedState) {
    // The exponent comes from the value as a float, since rounding can carry it up to the next
    // power of two. For 1.0, e is 1 and the dither stays within about 1.09e-7.
    double rounded = (double)(float)v;
    int e = 0;
    std::frexp(rounded, &e);
    if (std::isinf(rounded) || std::isnan(rounded)) e = 0;
    return v + std::pow(2.0, e + 62) * (((double)advancedState - 2147483647.0) * 5.5e-36);
}

void ReferenceEffect::seedFromRand() {
    for (uint32_t& s : noise) {
        // The multiplication wraps modulo 2^32 and so negates: 1 gives 4294967295, and only a
        // rand() of 0 is drawn again.
        s = 1;
        while (s < 16386) s = (uint32_t)std::rand() * 4294967295u;
    }
}

double ReferenceEffect::rateScale() const {
    return (double)sampleRate * 2.2675736961451248e-05;
}

double ReferenceEffect::lowpassCoef() const {
    return std::pow(std::fmax((double)lowpass, 0.002), rateScale());
}

// Unlike lowpass there is no floor: 0 gives 0, which turns the hipass stages off.
double ReferenceEffect::hipassCoef() const {
    return std::pow((double)hipass, rateScale() + 2.0);
}

template <typename T>
static void processFrames(ReferenceEffect& fx, const T* const* in, T* const* out, int32_t frames,
                          bool dithered) {
    const double lc = fx.lowpassCoef();
    const double hc = fx.hipassCoef();
    for (int32_t n = 0; n < frames; ++n) {
        // Both channels are read before either is written, so in-place and crossed buffers work.
        double v[2] = {(double)in[0][n], (double)in[1][n]};
        for (int ch = 0; ch < 2; ++ch) v[ch] = referenceSubstitute(v[ch], fx.noise[ch]);

        if (hc > 0) {
            double s[2] = {v[0], v[1]};
            double x[2] = {v[0], v[1]};
            for (int i = 0; i < 21; ++i)
                for (int ch = 0; ch < 2; ++ch) {
                    double y =
                        stage(fx.hipassLevel[ch][i], fx.hipassTrend[ch][i], x[ch], hc, 1.0 - hc);
                    // Subtracts a 21st of each stage's output, leaving the input minus their mean;
                    // a settled constant input gives about 0.
                    s[ch] = s[ch] - (y * 0.047619047619047616);
                    x[ch] = y;
                }
            v[0] = s[0];
            v[1] = s[1];
            fx.hipassCleared = false;
        } else if (!fx.hipassCleared) {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 21; ++i) fx.hipassLevel[ch][i] = fx.hipassTrend[ch][i] = 0.0;
            fx.hipassCleared = true;
        }

        if (lc < 1) {
            for (int i = 0; i < 13; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    v[ch] =
                        stage(fx.lowpassLevel[ch][i], fx.lowpassTrend[ch][i], v[ch], lc, 1.0 - lc);
            fx.lowpassCleared = false;
        } else if (!fx.lowpassCleared) {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 13; ++i) fx.lowpassLevel[ch][i] = fx.lowpassTrend[ch][i] = 0.0;
            fx.lowpassCleared = true;
        }

        for (int ch = 0; ch < 2; ++ch) {
            // Advances on the double path too, keeping the noise sequence independent of sample
            // type.
            step(fx.noise[ch]);
            if (dithered) v[ch] = referenceDither(v[ch], fx.noise[ch]);
        }
        for (int ch = 0; ch < 2; ++ch) {
            T w = (T)v[ch];
            // Tested after the cast: 1e-40 becomes zero in a float block but survives in a double
            // one.
            if (std::fpclassify(w) == FP_SUBNORMAL) w = std::copysign((T)0, w);
            out[ch][n] = w;
        }
    }
}

void ReferenceEffect::process(const float* const* in, float* const* out, int32_t frames) {
    processFrames(*this, in, out, frames, true);
}

void ReferenceEffect::process(const double* const* in, double* const* out, int32_t frames) {
    processFrames(*this, in, out, frames, false);
}
