// The library's only export: the descriptor of the one plug-in it holds. Each
// entry is a thin call into lv2_effect, the one place that does the work; the
// entries that compute do so in the default floating-point mode, whatever mode
// the host's thread is in (hosts such as Ardour run plug-ins with
// flush-to-zero on), and give the host its own mode back.
#include <lv2/core/lv2.h>

#include "host/float_mode_guard.h"
#include "lv2/lv2_effect.h"

namespace {

lv2::Effect& effectOf(LV2_Handle instance) {
    return *static_cast<lv2::Effect*>(instance);
}

// Instantiation thread. No feature is required; the bundle path is not needed.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const*) {
    FloatModeGuard guard;
    return lv2::createEffect(sampleRate);
}

// Audio thread; data belongs to the host and stays valid until reconnected.
void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    lv2::connectPort(effectOf(instance), port, data);
}

// Instantiation thread: the host asks the plug-in to forget its history.
void activate(LV2_Handle instance) {
    FloatModeGuard guard;
    lv2::restartCascades(effectOf(instance));
}

// Audio thread: never allocates, locks or blocks.
void run(LV2_Handle instance, uint32_t sampleCount) {
    FloatModeGuard guard;
    lv2::run(effectOf(instance), sampleCount);
}

// Instantiation thread: nothing runs in the background, so nothing to stop.
void deactivate(LV2_Handle) {}

// Instantiation thread; frees the instance.
void cleanup(LV2_Handle instance) {
    lv2::destroyEffect(static_cast<lv2::Effect*>(instance));
}

// Discovery thread: the plug-in offers no extension.
const void* extensionData(const char*) {
    return nullptr;
}

const LV2_Descriptor kDescriptor = {VASKEL2_LV2_URI, instantiate, connectPort,  activate, run,
                                    deactivate,      cleanup,     extensionData};

}  // namespace

// Discovery thread: index 0 is the plug-in, every other index none.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(
    uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
