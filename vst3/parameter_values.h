// The three values the object keeps of each parameter, where the host's main
// thread and audio thread meet. Each is one lock-free atomic float per
// parameter, stored and loaded whole: neither side waits, and no reader sees
// half of a write.
// - processor: what the audio runs at. Set by the parameter points process
//   applies, each from its offset on, and by IComponent::setState.
// - controller: what getParamNormalized answers. Set by setParamNormalized,
//   setComponentState and IComponent::setState.
// - lastGiven: what IComponent::getState saves, the value given to the
//   plug-in last through either side. Hosts built on JUCE hand a controller
//   edit to the processor only in the next block; a state saved before that
//   block still holds the edit.
// A point counts as given when process applies it to the processor's value:
// one inside the block when the audio reaches its offset, one at the block's
// end or beyond when the block ends (it holds from the next block on, so a
// state saved after the block restores what that block starts with). Last
// means last stored: a controller edit made while a block runs wins over the
// block's points applied before it and gives way to those applied after.
#pragma once

#include <cstdint>

#include "core/shared_settings.h"

namespace vst3 {

struct ParameterValues {
    core::SharedSettings processor;
    core::SharedSettings controller;
    core::SharedSettings lastGiven;

    // Known ids only; see core::findParameter.
    void setByController(uint32_t id, float value) {
        controller.set(id, value);
        lastGiven.set(id, value);
    }
    void setByPoint(uint32_t id, float value) {
        processor.set(id, value);
        lastGiven.set(id, value);
    }
    // setComponentState.
    void restoreController(const core::Settings& s) {
        controller.store(s);
        lastGiven.store(s);
    }
    // IComponent::setState: both sides.
    void restoreAll(const core::Settings& s) {
        processor.store(s);
        restoreController(s);
    }
};

}  // namespace vst3
