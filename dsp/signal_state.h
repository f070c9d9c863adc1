// Everything the signal path remembers between samples and blocks: the stage
// memories of both cascades with their cleared flags, the two noise states,
// and the last block's values.
// Touched only by construction and by the processing calls (audio thread).
#pragma once

#include <cstdint>

#include "dsp/block_values.h"

namespace dsp {

constexpr int kHipassStages = 21;
constexpr int kLowpassStages = 13;

struct SignalState {
    double hipassLevelL[kHipassStages] = {};
    double hipassTrendL[kHipassStages] = {};
    double hipassLevelR[kHipassStages] = {};
    double hipassTrendR[kHipassStages] = {};
    bool hipassCleared = false;  // arrays zeroed and the cascade has not run since
    double lowpassLevelL[kLowpassStages] = {};
    double lowpassTrendL[kLowpassStages] = {};
    double lowpassLevelR[kLowpassStages] = {};
    double lowpassTrendR[kLowpassStages] = {};
    bool lowpassCleared = false;
    uint32_t noiseStateL = 1;  // never zero: seeded at construction
    uint32_t noiseStateR = 1;
    BlockValuesMemo lastBlock;
};

}  // namespace dsp
