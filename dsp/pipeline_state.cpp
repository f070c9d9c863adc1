/*
 * Converts the cascades' memories between the signal state's separate left and right arrays and
 * the pipeline's per-stage pairs. Gather and scatter mirror each other array for array, so a
 * memory added to one has to be added to the other or its value is lost between blocks.
 */
#include "dsp/pipeline_state.h"

namespace dsp {

namespace {

// Left {1, 2} and right {3, 4} become {1, 3}, {2, 4}.
void interleave(const double* left, const double* right, double (*pairs)[2], int n) {
    for (int i = 0; i < n; ++i) pairs[i][0] = left[i], pairs[i][1] = right[i];
}

void deinterleave(const double (*pairs)[2], double* left, double* right, int n) {
    for (int i = 0; i < n; ++i) left[i] = pairs[i][0], right[i] = pairs[i][1];
}

}  // namespace

void gatherPipeline(const SignalState& s, PipelineState& p) {
    interleave(s.hipassLevelL, s.hipassLevelR, p.hipassLevel, kHipassStages);
    interleave(s.hipassTrendL, s.hipassTrendR, p.hipassTrend, kHipassStages);
    interleave(s.lowpassLevelL, s.lowpassLevelR, p.lowpassLevel, kLowpassStages);
    interleave(s.lowpassTrendL, s.lowpassTrendR, p.lowpassTrend, kLowpassStages);
}

// Leaves the noise states and cleared flags alone; processSkewed keeps those.
void scatterPipeline(const PipelineState& p, SignalState& s) {
    deinterleave(p.hipassLevel, s.hipassLevelL, s.hipassLevelR, kHipassStages);
    deinterleave(p.hipassTrend, s.hipassTrendL, s.hipassTrendR, kHipassStages);
    deinterleave(p.lowpassLevel, s.lowpassLevelL, s.lowpassLevelR, kLowpassStages);
    deinterleave(p.lowpassTrend, s.lowpassTrendL, s.lowpassTrendR, kLowpassStages);
}

}  // namespace dsp
