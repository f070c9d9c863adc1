// The cascades' state laid out for the skewed pipeline: one [left, right] pair
// per stage, so that a 128-bit register holds one stage of both channels and a
// 256-bit register two consecutive stages. Gathered from the signal state at
// the start of a block and written back at its end.
#pragma once

#include "dsp/signal_state.h"

namespace dsp {

struct alignas(32) PipelineState {
    double hipassLevel[kHipassStages][2];
    double hipassTrend[kHipassStages][2];
    double hipassX[kHipassStages + 1][2];    // input of each stage: the one below's output
    double hipassSum[kHipassStages + 1][2];  // the sample less the outputs of the stages below
    double lowpassLevel[kLowpassStages][2];
    double lowpassTrend[kLowpassStages][2];
    double lowpassX[kLowpassStages + 1][2];
};

// The coefficients of one block and which cascades run in it.
struct PipelineBlock {
    double hipassCoef, lowpassCoef;
    bool hipassRuns, lowpassRuns;
};

void gatherPipeline(const SignalState& state, PipelineState& pipeline);
void scatterPipeline(const PipelineState& pipeline, SignalState& state);

}  // namespace dsp
