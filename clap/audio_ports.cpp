// One main stereo input and one main stereo output, each the other's in-place
// pair: processing reads both inputs of a frame before writing its outputs.
#include <cstring>

#include "clap/extensions.h"

namespace clapfx {

namespace {

constexpr clap_id kInputPortId = 0;
constexpr clap_id kOutputPortId = 1;

// Main thread.
uint32_t CLAP_CALL count(const clap_plugin*, bool) {
    return 1;
}

// Main thread. Only index 0 exists in either direction.
bool CLAP_CALL get(const clap_plugin*, uint32_t index, bool isInput, clap_audio_port_info* info) {
    if (index != 0 || !info) return false;
    std::memset(info, 0, sizeof *info);
    info->id = isInput ? kInputPortId : kOutputPortId;
    std::strcpy(info->name, isInput ? "Stereo In" : "Stereo Out");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    info->in_place_pair = isInput ? kOutputPortId : kInputPortId;
    return true;
}

}  // namespace

const clap_plugin_audio_ports kAudioPorts = {count, get};

}  // namespace clapfx
