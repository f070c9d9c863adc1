// The effect's two parameters as every format presents them, and the values
// a host hands in, taken as the VST 2 record takes them: 32-bit floats,
// otherwise unchanged (no clamping).
#pragma once

#include <cstdint>

namespace core {

enum ParameterId : uint32_t { kLowpassId = 0, kHipassId = 1 };
constexpr uint32_t kParameterCount = 2;

struct ParameterInfo {
    uint32_t id;  // also the parameter's index
    const char* name;
    float minimum, maximum, defaultValue;
};

constexpr ParameterInfo kParameters[kParameterCount] = {
    {kLowpassId, "Lowpass", 0.0f, 1.0f, 1.0f},
    {kHipassId, "Hipass", 0.0f, 1.0f, 0.0f},
};

// The parameter with that id, or null.
inline const ParameterInfo* findParameter(uint32_t id) {
    return id < kParameterCount ? &kParameters[id] : nullptr;
}

// Both values as processing reads them. Unclamped: a host may send anything.
struct Settings {
    float lowpass = kParameters[kLowpassId].defaultValue;
    float hipass = kParameters[kHipassId].defaultValue;

    // The value of a known id; see findParameter.
    float& operator[](uint32_t id) { return id == kHipassId ? hipass : lowpass; }
    float operator[](uint32_t id) const { return id == kHipassId ? hipass : lowpass; }
};

// A host's double as the float the VST 2 record would carry: rounded to
// nearest (ties to even), an infinity beyond the float range, NaN kept.
// Defined for every double, unlike a plain conversion.
float hostFloat(double value);

}  // namespace core
