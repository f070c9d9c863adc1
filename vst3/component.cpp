// IComponent: one stereo input and one stereo output bus, activation, and the
// 8-byte state of the values given last (see parameter_values.h).
#include "core/new_signal.h"
#include "core/state_chunk.h"
#include "host/float_mode_guard.h"
#include "vst3/plugin.h"
#include "vst3/stream_bytes.h"
#include "vst3/utf16_text.h"

namespace vst3 {

namespace {

// The audio bus of that direction and index, or -1.
int audioBus(MediaType type, BusDirection dir, int32 index) {
    if (type != kAudio || index != 0) return -1;
    return dir == kInput || dir == kOutput ? dir : -1;
}

}  // namespace

// Instruments only: an effect has no modes.
tresult PLUGIN_API Plugin::setIoMode(IoMode) {
    return kNotImplemented;
}

int32 PLUGIN_API Plugin::getBusCount(MediaType type, BusDirection dir) {
    return audioBus(type, dir, 0) >= 0 ? 1 : 0;
}

tresult PLUGIN_API Plugin::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) {
    if (!bus || audioBus(type, dir, index) < 0) return kInvalidArgument;
    *bus = BusInfo{};
    bus->mediaType = kAudio;
    bus->direction = dir;
    bus->channelCount = 2;
    copyToUtf16(dir == kInput ? "Stereo In" : "Stereo Out", bus->name, 128);
    bus->busType = kMain;
    bus->flags = kDefaultActive;
    return kResultOk;
}

// One bus each way: nothing to route.
tresult PLUGIN_API Plugin::getRoutingInfo(RoutingInfo*, RoutingInfo*) {
    return kNotImplemented;
}

tresult PLUGIN_API Plugin::activateBus(MediaType type, BusDirection dir, int32 index, TBool state) {
    const int bus = audioBus(type, dir, index);
    if (bus < 0) return kInvalidArgument;
    busActive[bus] = state != 0;
    return kResultOk;
}

// Activation brings both cascades to rest, as in a new instance; the noise
// runs on (see core::restartCascades).
tresult PLUGIN_API Plugin::setActive(TBool state) {
    FloatModeGuard guard;
    if (state) core::restartCascades(signal);
    return kResultOk;
}

tresult Plugin::setProcessorState(IBStream* state) {
    FloatModeGuard guard;
    unsigned char bytes[core::kStateSize];
    if (!readAll(state, bytes, core::kStateSize)) return kResultFalse;
    values.restoreAll(core::readState(bytes));
    return kResultOk;
}

tresult Plugin::getProcessorState(IBStream* state) {
    unsigned char bytes[core::kStateSize];
    core::writeState(values.lastGiven.load(), bytes);
    return writeAll(state, bytes, core::kStateSize) ? kResultOk : kResultFalse;
}

}  // namespace vst3
