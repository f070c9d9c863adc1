// The plug-in struct's entries: lifecycle and processing. Each is a thin call
// into the core; the entries that compute do so in the default floating-point
// mode, whatever mode the host's thread is in, and give the host its own back.
#include <new>

#include "clap/extensions.h"
#include "clap/instance.h"
#include "clap/process.h"
#include "core/new_signal.h"
#include "core/parameters.h"
#include "host/float_mode_guard.h"

namespace clapfx {

namespace {

// Main thread. The host may be used from here on; this plug-in needs nothing of it.
bool CLAP_CALL init(const clap_plugin*) {
    return true;
}

// Main thread, inactive; frees the instance.
void CLAP_CALL destroy(const clap_plugin* plugin) {
    delete &instanceOf(plugin);
}

// Main thread, inactive. The rate as the VST 2 record carries it, a float,
// taken as it comes (as that record takes any rate); both cascades back to
// rest, the noise runs on. The block sizes need nothing prepared.
bool CLAP_CALL activate(const clap_plugin* plugin, double sampleRate, uint32_t, uint32_t) {
    FloatModeGuard guard;
    Instance& instance = instanceOf(plugin);
    instance.sampleRate.store(core::hostFloat(sampleRate), std::memory_order_relaxed);
    core::restartCascades(instance.signal);
    return true;
}

// Main thread. Nothing runs in the background.
void CLAP_CALL deactivate(const clap_plugin*) {}

// Audio thread. Processing needs no preparation.
bool CLAP_CALL startProcessing(const clap_plugin*) {
    return true;
}

void CLAP_CALL stopProcessing(const clap_plugin*) {}

// Audio thread: both cascades back to rest, the settings and the noise kept.
void CLAP_CALL reset(const clap_plugin* plugin) {
    FloatModeGuard guard;
    core::restartCascades(instanceOf(plugin).signal);
}

// Audio thread: no allocation, lock or system call. processBlock keeps the
// floating-point mode itself, so that this entry is a jump.
clap_process_status CLAP_CALL process(const clap_plugin* plugin, const clap_process* block) {
    return processBlock(instanceOf(plugin), block);
}

// Any thread.
const void* CLAP_CALL getExtension(const clap_plugin*, const char* id) {
    return extensionFor(id);
}

// Main thread: the plug-in never asks for this callback.
void CLAP_CALL onMainThread(const clap_plugin*) {}

}  // namespace

const clap_plugin* createInstance(const clap_host* host, const clap_plugin_descriptor* descriptor) {
    Instance* instance = new (std::nothrow) Instance;
    if (!instance) return nullptr;
    instance->plugin = {descriptor,   instance,        init,           destroy, activate,
                        deactivate,   startProcessing, stopProcessing, reset,   process,
                        getExtension, onMainThread};
    instance->host = host;
    instance->signal = core::newSignalState();
    return &instance->plugin;
}

}  // namespace clapfx
