#include "dsp/process_block.h"

#include "dsp/cascades.h"
#include "dsp/dither.h"
#include "dsp/noise.h"

namespace dsp {

namespace {

inline void filterFrame(SignalState& state, const BlockValues& values, double& left,
                        double& right) {
    left = substituteTinyInput(left, state.noiseStateL);
    right = substituteTinyInput(right, state.noiseStateR);
    runHipassCascade(state, left, right, values.hipassCoef);
    runLowpassCascade(state, left, right, values.lowpassCoef);
}

}  // namespace

void processBlock(SignalState& state, const BlockValues& values, const float* const* inputs,
                  float* const* outputs, int32_t frames) {
    for (int32_t n = 0; n < frames; ++n) {
        double left = inputs[0][n];
        double right = inputs[1][n];
        filterFrame(state, values, left, right);
        left = ditherToFloat(left, state.noiseStateL);
        right = ditherToFloat(right, state.noiseStateR);
        outputs[0][n] = static_cast<float>(left);
        outputs[1][n] = static_cast<float>(right);
    }
}

void processBlock(SignalState& state, const BlockValues& values, const double* const* inputs,
                  double* const* outputs, int32_t frames) {
    for (int32_t n = 0; n < frames; ++n) {
        double left = inputs[0][n];
        double right = inputs[1][n];
        filterFrame(state, values, left, right);
        advanceNoise(state.noiseStateL);
        advanceNoise(state.noiseStateR);
        outputs[0][n] = left;
        outputs[1][n] = right;
    }
}

}  // namespace dsp
