// The host's parameter changes of one block as core::runInPieces takes them
// (see core/run_in_pieces.h). Each queue of a known parameter holds points
// (sample offset, value); a point applies from its offset on, clamped to 0
// and never before an earlier point of its queue; of several points at one
// offset the last wins; a point at the block's length or beyond holds from
// the next block on. Values are taken as the VST 2 setParameter takes them
// (core::hostFloat), unclamped, and each applied point is also the value
// given last (see parameter_values.h). Nothing is stored: every call scans
// the queues again. Audio thread.
#pragma once

#include <cstdint>

#include "vst3/parameter_values.h"
#include "vst3/vst3_abi.h"

namespace vst3 {

class ParameterPoints {
public:
    // changes may be null: a block without changes.
    ParameterPoints(IParameterChanges* changes, ParameterValues& values)
        : changes(changes), values(values) {}

    uint32_t applyUntil(uint32_t frame);
    void applyRest();

private:
    IParameterChanges* changes;
    ParameterValues& values;
    int64_t appliedThrough = -1;  // every point due at or before this frame has applied

    // Applies, queue by queue in order, the points due after `after` and at
    // or before `through`; answers the first offset still due after through.
    uint32_t sweep(int64_t after, int64_t through);
    uint32_t sweepQueue(IParamValueQueue& queue, int64_t after, int64_t through);
};

}  // namespace vst3
