/*
 * Applies a block's parameter points in steps, rescanning the host's queues each time and using
 * the frame reached so far to skip points already applied. applyUntil must be called with rising
 * frames, and applyRest last, to take whatever remains.
 */
#include "vst3/parameter_points.h"

#include <limits>

#include "core/parameters.h"
#include "core/run_in_pieces.h"

namespace vst3 {

// With points at 0 and 64, applyUntil(0) applies the first and returns 64; applyUntil(64) then
// applies the second and returns core::kNoMoreChanges.
uint32_t ParameterPoints::applyUntil(uint32_t frame) {
    const uint32_t next = sweep(appliedThrough, frame);
    appliedThrough = frame;
    return next;
}

void ParameterPoints::applyRest() {
    sweep(appliedThrough, std::numeric_limits<int64_t>::max());
    appliedThrough = std::numeric_limits<int64_t>::max();
}

uint32_t ParameterPoints::sweep(int64_t after, int64_t through) {
    uint32_t next = core::kNoMoreChanges;
    if (!changes) return next;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue || !core::findParameter(queue->getParameterId())) continue;
        const uint32_t due = sweepQueue(*queue, after, through);
        if (due < next) next = due;
    }
    return next;
}

uint32_t ParameterPoints::sweepQueue(IParamValueQueue& queue, int64_t after, int64_t through) {
    const ParamID id = queue.getParameterId();
    const int32 count = queue.getPointCount();
    int64_t at = 0;  // offsets below 0, or below an earlier point's, apply here
    for (int32 i = 0; i < count; ++i) {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue.getPoint(i, &offset, &value) != kResultOk) continue;
        // Offsets 40 then 10 both count as 40, so the queue's order decides which value stays.
        if (offset > at) at = offset;
        if (at > through) return static_cast<uint32_t>(at);  // the later points are later still
        if (at > after) values.setByPoint(id, core::hostFloat(value));
    }
    return core::kNoMoreChanges;
}

}  // namespace vst3
