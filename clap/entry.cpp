// The library's only export, clap_entry. Repeated init without deinit is
// tolerated: a count of the inits not yet undone, so only the last deinit
// ends what the first init began; the factory is offered while it is above 0.
// The library holds no other global state.
#include <atomic>
#include <cstring>

#include "clap/clap_abi.h"
#include "clap/factory.h"

#if defined(_WIN32)
#define CLAP_EXPORT extern "C"  // exported by name through Vaskel2.def
#else
#define CLAP_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Never concurrent with another call into the library, by contract; atomic
// so that a host which breaks the rule still counts right.
std::atomic<uint32_t> initCount{0};

bool CLAP_CALL init(const char*) {
    initCount.fetch_add(1);
    return true;
}

// More deinits than inits leave the count at 0.
void CLAP_CALL deinit() {
    uint32_t count = initCount.load();
    while (count > 0 && !initCount.compare_exchange_weak(count, count - 1)) {
    }
}

// Thread-safe. Null before init, after the last deinit, and for any id but
// the plug-in factory's.
const void* CLAP_CALL getFactory(const char* id) {
    if (initCount.load() == 0 || !id || std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) != 0)
        return nullptr;
    return clapfx::pluginFactory();
}

}  // namespace

CLAP_EXPORT const clap_plugin_entry clap_entry = {CLAP_VERSION_BUILT, init, deinit, getFactory};
