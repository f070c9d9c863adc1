// The module's only exports: the factory, and the entry and exit functions
// hosts call after loading and before unloading (ModuleEntry and ModuleExit
// on Linux, InitDll and ExitDll on Windows). Nothing is set up module-wide;
// entries and exits are counted, and an exit without an entry is refused.
#include <atomic>

#include "vst3/factory.h"

#if defined(_WIN32)
#define VST3_EXPORT extern "C"  // exported by name through Vaskel2_vst3.def
#else
#define VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::atomic<int> entries{0};

bool enter() {
    entries.fetch_add(1);
    return true;
}

bool leave() {
    int now = entries.load();
    while (now > 0 && !entries.compare_exchange_weak(now, now - 1)) {
    }
    return now > 0;
}

}  // namespace

// Main thread. One more reference each call.
VST3_EXPORT vst3::IPluginFactory* PLUGIN_API GetPluginFactory() {
    return vst3::acquireFactory();
}

#if defined(_WIN32)
VST3_EXPORT bool InitDll() {
    return enter();
}
VST3_EXPORT bool ExitDll() {
    return leave();
}
#else
VST3_EXPORT bool ModuleEntry(void*) {
    return enter();
}
VST3_EXPORT bool ModuleExit() {
    return leave();
}
#endif
