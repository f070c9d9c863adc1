// The saved state, in the layout every format shares: lowpass then hipass.
#include <cstdlib>

#include "effect/vaskel2.h"

VstInt32 Vaskel2::getChunk(void** data, bool /*isPreset*/) {
    if (!data) return 0;
    if (!chunkBuffer) chunkBuffer = static_cast<unsigned char*>(std::calloc(2, 4));
    *data = chunkBuffer;
    if (!chunkBuffer) return 0;
    core::writeState(settings(), chunkBuffer);
    return kChunkSize;
}

VstInt32 Vaskel2::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    // A chunk too short to hold both values changes nothing.
    if (!data || byteSize < kChunkSize) return 0;
    const core::Settings restored = core::readState(static_cast<const unsigned char*>(data));
    lowpass.store(restored.lowpass, std::memory_order_relaxed);
    hipass.store(restored.hipass, std::memory_order_relaxed);
    return 0;
}
