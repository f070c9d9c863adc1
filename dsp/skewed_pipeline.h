// The skewed schedule of both cascades over one block.
//
// Within a block the coefficients are constant, and stage j of sample n needs
// only its own state from sample n-1 and stage j-1's output for sample n. So
// at step t stage j works on sample t-j: all stages of both channels are then
// independent and fill SIMD lanes. Each stage still performs its own
// operations in its own order on its own samples, and each sample's hipass
// sum still takes the stage outputs in stage order, so the results are
// exactly those of the stage-by-stage loop.
//
// The pipeline here feeds each step its input, takes each step's output, and
// runs the steps in three phases: filling (a stage takes its first sample on
// every step), the steady state (every stage at work) and draining (a stage
// takes its last sample on every step). Where the stages lie in registers is
// the lanes type's choice of layout: each cascade in registers of its own
// (separate_stages.h) or both as one chain (joint_stages.h). A layout loads a
// stage's memories from the signal state before its first sample and stores
// them after its last, so a step may compute every lane, wanted or not.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <type_traits>

#include "dsp/frame_by_frame.h"
#include "dsp/joint_stages.h"
#include "dsp/kernels.h"
#include "dsp/pass_through.h"
#include "dsp/separate_stages.h"

namespace dsp {
namespace {

// The lanes type's layout of the cascades that run in a block.
template <class Lanes, bool kHipass, bool kLowpass, class Sample>
using StagesOf =
    std::conditional_t<Lanes::kJointLayout, JointStages<Lanes, kHipass, kLowpass, Sample>,
                       SeparateStages<Lanes, kHipass, kLowpass>>;

// One block through the cascades that run in it (at least one).
template <class Lanes, bool kHipass, bool kLowpass, class Sample>
void runPipeline(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
                 const Sample* const* inputs, Sample* const* outputs, int frames) {
    using Stages = StagesOf<Lanes, kHipass, kLowpass, Sample>;
    constexpr int kS = Stages::kStages;
    typename Stages::Storage storage;
    Stages stages(state, block, storage);
    // Step t takes frame t and, once the pipeline is full, gives frame
    // t - (kS - 1): the lanes type's choice of how the frames go in and out.
    using Io = typename Lanes::template FrameIo<Sample, kS - 1>;
    typename Io::Rings rings;
    Io io(rings, noise, inputs, outputs, frames);

    // frames >= 1, so every stage takes its first sample before the end.
    // The edge steps, filling and draining, are one loop around the steady
    // state: one copy of their code, which the compiler then inlines whole.
    const int end = frames + kS - 1;
    stages.run([&](auto& lanes) VASKEL2_INLINE {
        for (int t = 0; t < end; ++t) {
            if (t == kS && t < frames - 1)
                lanes.steadySteps([&](auto&& fullStep)
                                      VASKEL2_INLINE { io.steadySteps(t, frames - 1, fullStep); });
            // The stages at work in step t are those from t - frames + 1 up to t.
            io.feed(t);
            lanes.edgeStep(t, t - frames + 1, t, [&]() VASKEL2_INLINE { return io.fed(t); });
            if (t >= kS - 1) io.emit(t, lanes.output());
        }
    });
    io.finish();
}

template <class Lanes, class Sample>
void runBlock(SignalState& state, const PipelineBlock& block, uint32_t noise[2],
              const Sample* const* inputs, Sample* const* outputs, int frames) {
    if (block.hipassRuns && block.lowpassRuns)
        runPipeline<Lanes, true, true>(state, block, noise, inputs, outputs, frames);
    else if (block.hipassRuns)
        runPipeline<Lanes, true, false>(state, block, noise, inputs, outputs, frames);
    else if (block.lowpassRuns)
        runPipeline<Lanes, false, true>(state, block, noise, inputs, outputs, frames);
    else
        runPassThrough(noise, inputs, outputs, frames);
}

}  // namespace
}  // namespace dsp
