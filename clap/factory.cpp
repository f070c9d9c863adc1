#include "clap/factory.h"

#include <cstring>

#include "clap/instance.h"
#include "core/identity.h"

namespace clapfx {

namespace {

const char* const kFeatures[] = {"audio-effect", "filter", "stereo", nullptr};

const clap_plugin_descriptor kDescriptor = {
    CLAP_VERSION_BUILT,
    kPluginId,
    core::kEffectName,
    core::kVendor,
    "",  // url
    "",  // manual_url
    "",  // support_url
    core::kVersionText,
    "Stereo hipass and lowpass cascades of smoothing stages",
    kFeatures,
};

// Thread-safe.
uint32_t CLAP_CALL pluginCount(const clap_plugin_factory*) {
    return 1;
}

const clap_plugin_descriptor* CLAP_CALL pluginDescriptor(const clap_plugin_factory*,
                                                         uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

// Thread-safe; calls no host function. Null for another id, no host, or a
// host of a pre-release interface (major version 0).
const clap_plugin* CLAP_CALL createPlugin(const clap_plugin_factory*, const clap_host* host,
                                          const char* id) {
    if (!host || host->clap_version.major < 1 || !id || std::strcmp(id, kPluginId) != 0)
        return nullptr;
    return createInstance(host, &kDescriptor);
}

const clap_plugin_factory kFactory = {pluginCount, pluginDescriptor, createPlugin};

}  // namespace

const clap_plugin_factory* pluginFactory() {
    return &kFactory;
}

}  // namespace clapfx
