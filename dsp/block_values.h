// The values computed once at the start of each processing block.
#pragma once

#include <cstdint>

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

// The last block's values with the exact bits of the rate and settings they
// came from. Hosts nearly always send block after block at unchanged
// settings; those then skip both pow calls (on 32-bit Windows an x87 routine
// that switches the control word), which on a short block cost as much as a
// tenth of it.
struct BlockValuesMemo {
    uint32_t rateBits = 0, lowpassBits = 0, hipassBits = 0;
    bool known = false;
    BlockValues values{};
};

// blockValues(sampleRate, lowpass, hipass), from the memo while its bits
// match (NaN and -0 included), else computed and remembered.
const BlockValues& blockValuesFor(BlockValuesMemo& memo, float sampleRate, float lowpass,
                                  float hipass);

}  // namespace dsp
