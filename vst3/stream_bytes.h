// The state's bytes through a host's stream. Streams may move fewer bytes per
// call than asked, and the count is the only reliable sign of how many did:
// both loop until all bytes have moved, the stream moves none, or it answers
// an error.
#pragma once

#include "vst3/vst3_abi.h"

namespace vst3 {

// True when all size bytes arrived; bytes beyond what arrived are untouched.
bool readAll(IBStream* stream, unsigned char* bytes, int32 size);
// True when all size bytes were taken.
bool writeAll(IBStream* stream, const unsigned char* bytes, int32 size);

}  // namespace vst3
