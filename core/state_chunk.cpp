/*
 * Converts the two settings to and from their saved bytes; only reading alters values, by clamping
 * them.
 */
#include "core/state_chunk.h"

#include <cstring>

namespace core {

namespace {

void putFloat(float value, unsigned char* bytes) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting fixes the byte order whatever the machine's own: 1.0f has the bits 0x3F800000 and
    // is written as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

float getFloat(const unsigned char* bytes) {
    uint32_t bits = 0;
    // Widened to unsigned first: a byte promoted to int would not fit after a shift by 24 once it
    // is 0x80 or more.
    for (int i = 0; i < 4; ++i) bits |= uint32_t{bytes[i]} << (8 * i);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

float clampedOnRestore(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

void writeState(const Settings& settings, unsigned char bytes[kStateSize]) {
    putFloat(settings.lowpass, bytes);
    putFloat(settings.hipass, bytes + 4);
}

Settings readState(const unsigned char bytes[kStateSize]) {
    Settings s;
    s.lowpass = clampedOnRestore(getFloat(bytes));
    s.hipass = clampedOnRestore(getFloat(bytes + 4));
    return s;
}

}  // namespace core
