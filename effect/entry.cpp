// The library's only exports: the entry point, under both names hosts look for.
#include <new>

#include "effect/vaskel2.h"
#include "host/vst_abi.h"

#if defined(_WIN32)
#define VST_EXPORT extern "C"  // exported by name through Vaskel2.def
#else
#define VST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Null when storage runs out; anything built so far is released.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    try {
        return new Vaskel2(audioMaster);
    } catch (...) {
        return nullptr;
    }
}

// Creates one instance per call, for a host that answers the version query.
VST_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}
