// The saved state: lowpass then hipass, each a little-endian IEEE float.
#include <cstdlib>
#include <cstring>

#include "effect/vaskel2.h"

namespace {

// Restored values are kept within 0..1; NaN passes both tests unchanged.
float clampToUnit(float v) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

}  // namespace

VstInt32 Vaskel2::getChunk(void** data, bool /*isPreset*/) {
    if (!data) return 0;
    if (!chunkBuffer) chunkBuffer = static_cast<unsigned char*>(std::calloc(2, 4));
    *data = chunkBuffer;
    if (!chunkBuffer) return 0;
    const float values[2] = {lowpass.load(std::memory_order_relaxed),
                             hipass.load(std::memory_order_relaxed)};
    std::memcpy(chunkBuffer, values, kChunkSize);
    return kChunkSize;
}

VstInt32 Vaskel2::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    // A chunk too short to hold both values changes nothing.
    if (!data || byteSize < kChunkSize) return 0;
    float values[2];
    std::memcpy(values, data, kChunkSize);
    lowpass.store(clampToUnit(values[0]), std::memory_order_relaxed);
    hipass.store(clampToUnit(values[1]), std::memory_order_relaxed);
    return 0;
}
