/*
 * Filters one stereo sample at a time through chains of smoothing stages, each stage fed by the
 * one before. The run functions choose by the coefficient between filtering and clearing, and give
 * each channel its own level and trend arrays from the state. A flag for each cascade records that
 * its arrays are already zero, so a cascade that stays off is not cleared again at every sample.
 */
#include "dsp/cascades.h"

#include <algorithm>

#include "dsp/smooth_stage.h"

namespace dsp {

double hipassChain(double* level, double* trend, double sample, double c, double d) {
    double s = sample;
    double x = sample;
    for (int i = 0; i < kHipassStages; ++i) {
        const double y = smoothStage(level[i], trend[i], x, c, d);
        // x carries the signal down the chain while s gathers the result, so a stage never sees
        // the subtraction.
        s = s - (y * kHipassWeight);
        x = y;
    }
    return s;
}

double lowpassChain(double* level, double* trend, double sample, double c, double d) {
    double x = sample;
    for (int i = 0; i < kLowpassStages; ++i) x = smoothStage(level[i], trend[i], x, c, d);
    return x;
}

void clearHipass(SignalState& state) {
    for (double* a :
         {state.hipassLevelL, state.hipassTrendL, state.hipassLevelR, state.hipassTrendR})
        std::fill(a, a + kHipassStages, 0.0);
    state.hipassCleared = true;
}

void clearLowpass(SignalState& state) {
    for (double* a :
         {state.lowpassLevelL, state.lowpassTrendL, state.lowpassLevelR, state.lowpassTrendR})
        std::fill(a, a + kLowpassStages, 0.0);
    state.lowpassCleared = true;
}

void runHipassCascade(SignalState& state, double& left, double& right, double hipassCoef) {
    if (hipassCoef > 0.0) {
        const double d = 1.0 - hipassCoef;
        left = hipassChain(state.hipassLevelL, state.hipassTrendL, left, hipassCoef, d);
        right = hipassChain(state.hipassLevelR, state.hipassTrendR, right, hipassCoef, d);
        // Marks the history as used, so that switching off clears it and a later start begins from
        // rest.
        state.hipassCleared = false;
    } else if (!state.hipassCleared) {
        clearHipass(state);
    }
}

void runLowpassCascade(SignalState& state, double& left, double& right, double lowpassCoef) {
    // Otherwise left and right keep their values: the sample passes through unchanged.
    if (lowpassCoef < 1.0) {
        const double d = 1.0 - lowpassCoef;
        left = lowpassChain(state.lowpassLevelL, state.lowpassTrendL, left, lowpassCoef, d);
        right = lowpassChain(state.lowpassLevelR, state.lowpassTrendR, right, lowpassCoef, d);
        state.lowpassCleared = false;
    } else if (!state.lowpassCleared) {
        clearLowpass(state);
    }
}

}  // namespace dsp
