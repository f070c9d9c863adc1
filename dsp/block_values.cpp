/*
 * Turns the rate and the two settings into coefficients by raising each setting to a power that
 * grows with the rate, and remembers the last result.
 */
#include "dsp/block_values.h"

#include <cmath>
#include <cstring>

namespace dsp {

BlockValues blockValues(float sampleRate, float lowpass, float hipass) {
    BlockValues v;
    v.rateScale = static_cast<double>(sampleRate) * kInverseReferenceRate;
    // fmax also turns a NaN lowpass into the floor. At 44100 Hz the exponent is about 1, so 0.5
    // stays about 0.5.
    v.lowpassCoef = std::pow(std::fmax(static_cast<double>(lowpass), kLowpassFloor), v.rateScale);
    // At 44100 Hz the exponent is about 3, so 0.5 gives about 0.125.
    v.hipassCoef = std::pow(static_cast<double>(hipass), v.rateScale + 2.0);
    return v;
}

namespace {

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

const BlockValues& blockValuesFor(BlockValuesMemo& memo, float sampleRate, float lowpass,
                                  float hipass) {
    // Compared as floats, a NaN would never equal itself and would be computed anew for each
    // block.
    const uint32_t rate = bitsOf(sampleRate), low = bitsOf(lowpass), high = bitsOf(hipass);
    if (!memo.known || memo.rateBits != rate || memo.lowpassBits != low || memo.hipassBits != high) {
        memo.values = blockValues(sampleRate, lowpass, hipass);
        memo.rateBits = rate, memo.lowpassBits = low, memo.hipassBits = high;
        memo.known = true;
    }
    return memo.values;
}

}  // namespace dsp
