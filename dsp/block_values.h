// The values computed once at the start of each processing block.
#pragma once

namespace dsp {

// The double nearest to 1/44100, multiplied rather than divided.
constexpr double kInverseReferenceRate = 2.2675736961451248e-05;
// Lowpass values below this act as this.
constexpr double kLowpassFloor = 0.002;

struct BlockValues {
    double rateScale;
    double lowpassCoef;  // the lowpass cascade runs while this is below 1
    double hipassCoef;   // the hipass cascade runs while this is above 0
};

BlockValues blockValues(float sampleRate, float lowpass, float hipass);

}  // namespace dsp
