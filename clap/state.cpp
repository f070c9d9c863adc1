// The saved state: the 8 bytes every format shares, both values as the host
// last set them. Streams may move fewer bytes per call than asked: both
// directions loop until all 8 are through. Main thread; a load may arrive
// while the audio thread processes, which takes each value whole.
#include "clap/extensions.h"
#include "clap/instance.h"
#include "core/state_chunk.h"
#include "host/float_mode_guard.h"

namespace clapfx {

namespace {

// A write that moves nothing ends the save too, rather than looping for ever.
bool CLAP_CALL save(const clap_plugin* plugin, const clap_ostream* stream) {
    if (!stream || !stream->write) return false;
    FloatModeGuard guard;
    unsigned char bytes[core::kStateSize];
    core::writeState(instanceOf(plugin).settings.load(), bytes);
    for (uint64_t done = 0; done < core::kStateSize;) {
        const uint64_t left = core::kStateSize - done;
        const int64_t moved = stream->write(stream, bytes + done, left);
        if (moved <= 0 || static_cast<uint64_t>(moved) > left) return false;
        done += static_cast<uint64_t>(moved);
    }
    return true;
}

// Exactly 8 bytes, nothing past them; a stream that ends (0) or fails (-1)
// before, or answers more than it was asked, changes nothing.
bool CLAP_CALL load(const clap_plugin* plugin, const clap_istream* stream) {
    if (!stream || !stream->read) return false;
    FloatModeGuard guard;
    unsigned char bytes[core::kStateSize];
    for (uint64_t done = 0; done < core::kStateSize;) {
        const uint64_t left = core::kStateSize - done;
        const int64_t moved = stream->read(stream, bytes + done, left);
        if (moved <= 0 || static_cast<uint64_t>(moved) > left) return false;
        done += static_cast<uint64_t>(moved);
    }
    // Each value clamped into 0..1, as the VST 2 record restores a chunk.
    instanceOf(plugin).settings.store(core::readState(bytes));
    return true;
}

}  // namespace

const clap_plugin_state kState = {save, load};

}  // namespace clapfx
