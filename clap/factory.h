// The plug-in factory: one plug-in, Vaskel2, with its descriptor.
#pragma once

#include "clap/clap_abi.h"

namespace clapfx {

constexpr const char* kPluginId = "com.quorvane.vaskel2";

const clap_plugin_factory* pluginFactory();

}  // namespace clapfx
