// What the host must allow for around the audio: no latency, and the tail of
// the cascades at the current settings and rate.
#include "clap/extensions.h"
#include "clap/instance.h"
#include "core/tail.h"
#include "host/float_mode_guard.h"

namespace clapfx {

namespace {

// Main thread: the output is never delayed.
uint32_t CLAP_CALL latency(const clap_plugin*) {
    return 0;
}

// Main or audio thread. The host reads INT32_MAX and above as a tail that
// never ends: so is a ring of 2^31 frames or more (over 3 hours at 192 kHz),
// which the lowpass at its floor gives at high rates.
uint32_t CLAP_CALL tail(const clap_plugin* plugin) {
    FloatModeGuard guard;
    const Instance& instance = instanceOf(plugin);
    const uint32_t frames = core::tailFrames(rateOf(instance), instance.settings.load());
    return frames < INT32_MAX ? frames : UINT32_MAX;
}

}  // namespace

const clap_plugin_latency kLatency = {latency};
const clap_plugin_tail kTail = {tail};

}  // namespace clapfx
