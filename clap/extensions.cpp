/*
 * Answers a host's extension query by comparing the id's text with a small local table.
 */
#include "clap/extensions.h"

#include <cstring>

namespace clapfx {

const void* extensionFor(const char* id) {
    if (!id) return nullptr;
    // Built inside the call, but it holds addresses of namespace-scope structs, so the answer
    // outlives it.
    const struct {
        const char* id;
        const void* extension;
    } offered[] = {
        {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
        {CLAP_EXT_PARAMS, &kParams},
        {CLAP_EXT_STATE, &kState},
        {CLAP_EXT_LATENCY, &kLatency},
        {CLAP_EXT_TAIL, &kTail},
    };
    for (const auto& e : offered)
        if (std::strcmp(id, e.id) == 0) return e.extension;
    return nullptr;
}

}  // namespace clapfx
