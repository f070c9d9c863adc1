// The hipass (21 stages, input minus the mean of the stage outputs) and lowpass
// (13 stages, last stage output) cascades, with their run, skip and clear-once
// rule, applied to one stereo sample.
#pragma once

#include "dsp/signal_state.h"

namespace dsp {

// The double nearest to 1/21, multiplied rather than divided.
constexpr double kHipassWeight = 0.047619047619047616;

// Runs while hipassCoef > 0 (a NaN does not run); otherwise clears its state once.
void runHipassCascade(SignalState& state, double& left, double& right, double hipassCoef);

// Runs while lowpassCoef < 1 (a NaN does not run); otherwise clears its state once.
void runLowpassCascade(SignalState& state, double& left, double& right, double lowpassCoef);

// One channel through a chain, from stage 0 upward.
double hipassChain(double* level, double* trend, double sample, double c, double d);
double lowpassChain(double* level, double* trend, double sample, double c, double d);

void clearHipass(SignalState& state);
void clearLowpass(SignalState& state);

}  // namespace dsp
