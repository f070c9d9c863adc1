// The cascades' state as the skewed pipeline takes it: one [left, right] pair
// per stage, so that a 128-bit register holds one stage of both channels.
// Gathered from the signal state at the start of a block and written back at
// its end.
#pragma once

#include "dsp/signal_state.h"

namespace dsp {

struct PipelineState {
    alignas(16) double hipassLevel[kHipassStages][2];
    alignas(16) double hipassTrend[kHipassStages][2];
    alignas(16) double lowpassLevel[kLowpassStages][2];
    alignas(16) double lowpassTrend[kLowpassStages][2];
};

// The coefficients of one block and which cascades run in it.
struct PipelineBlock {
    double hipassCoef, lowpassCoef;
    bool hipassRuns, lowpassRuns;
};

void gatherPipeline(const SignalState& state, PipelineState& pipeline);
void scatterPipeline(const PipelineState& pipeline, SignalState& state);

}  // namespace dsp
