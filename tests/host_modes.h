// The floating-point modes hosts run plug-ins in, and the transcript of a
// session run in one: everything the plug-in hands back, in labelled
// sections, compared with the default mode's.
#pragma once

#include <string>
#include <vector>

#include "float_environment.h"

struct HostMode {
    const char* name;
    FloatEnvironment environment;
    bool x87Only;  // changes nothing but the x87
};

// SSE: rounding in bits 13-14, flush-to-zero 15, denormals-are-zero 6, masks
// 7-12 (invalid, denormal, divide, overflow, underflow, precision), flags 0-5.
// x87: rounding in bits 10-11, precision in 8-9, masks 0-5 in the same order.
inline const HostMode kHostModes[] = {
    {"FlushToZeroAndDenormalsAreZero", {0x9FC0, 0x037F, 0}, false},
    {"RoundTowardZero", {0x7F80, 0x0F7F, 0}, false},
    {"RoundUp", {0x5F80, 0x0B7F, 0}, false},
    {"RoundDown", {0x3F80, 0x077F, 0}, false},
    {"InvalidDivideOverflowUnmasked", {0x1900, 0x0372, 0}, false},
    {"EveryExceptionUnmasked", {0x0000, 0x0350, 0}, false},
    {"HostFlagsPendingWithFlushToZero", {0x9FC1, 0x037F, 0x01}, false},
    {"X87At24BitPrecision", {0x1F80, 0x007F, 0}, true},
    {"X87At53BitPrecision", {0x1F80, 0x027F, 0}, true},  // a host built with MSVC
};

struct Transcript {
    std::vector<std::string> labels;
    std::vector<std::vector<unsigned char>> sections;

    void add(const std::string& label, const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        labels.push_back(label);
        sections.emplace_back(bytes, bytes + size);
    }
    // The first section that differs from want's, or "".
    std::string firstDifference(const Transcript& want) const {
        if (labels != want.labels) return "the sessions took different courses";
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i] != want.sections[i]) return labels[i];
        return "";
    }
};
