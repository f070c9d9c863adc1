#include "dsp/block_values.h"

#include <cmath>

namespace dsp {

BlockValues blockValues(float sampleRate, float lowpass, float hipass) {
    BlockValues v;
    v.rateScale = static_cast<double>(sampleRate) * kInverseReferenceRate;
    v.lowpassCoef = std::pow(std::fmax(static_cast<double>(lowpass), kLowpassFloor), v.rateScale);
    v.hipassCoef = std::pow(static_cast<double>(hipass), v.rateScale + 2.0);
    return v;
}

}  // namespace dsp
