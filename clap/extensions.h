// The extensions an instance offers, each one struct of entries shared by
// every instance (the entries find their instance through the plug-in).
#pragma once

#include "clap/clap_abi.h"

namespace clapfx {

extern const clap_plugin_audio_ports kAudioPorts;
extern const clap_plugin_params kParams;
extern const clap_plugin_state kState;
extern const clap_plugin_latency kLatency;
extern const clap_plugin_tail kTail;

// The extension of that id: audio ports, params, state, latency, tail; null
// for any other id and for null.
const void* extensionFor(const char* id);

}  // namespace clapfx
