// The cascades' state laid out for the skewed pipeline: one [left, right] pair
// per stage, so that a 128-bit register holds one stage of both channels and a
// 256-bit register two consecutive stages. Gathered from the signal state at
// the start of a block and written back at its end.
#pragma once

#include "dsp/signal_state.h"

namespace dsp {

// Every array starts on a 32-byte boundary, so pairs of stages starting at an
// even stage are aligned for 256-bit loads and stores.
struct alignas(32) PipelineState {
    alignas(32) double hipassLevel[kHipassStages][2];
    alignas(32) double hipassTrend[kHipassStages][2];
    // The input of each stage: the output of the one below.
    alignas(32) double hipassX[kHipassStages + 1][2];
    // The sample less the weighted outputs of the stages below.
    alignas(32) double hipassSum[kHipassStages + 1][2];
    alignas(32) double lowpassLevel[kLowpassStages][2];
    alignas(32) double lowpassTrend[kLowpassStages][2];
    alignas(32) double lowpassX[kLowpassStages + 1][2];
};

// The coefficients of one block and which cascades run in it.
struct PipelineBlock {
    double hipassCoef, lowpassCoef;
    bool hipassRuns, lowpassRuns;
};

void gatherPipeline(const SignalState& state, PipelineState& pipeline);
void scatterPipeline(const PipelineState& pipeline, SignalState& state);

}  // namespace dsp
