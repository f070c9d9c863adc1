#include "core/parameters.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace core {

float hostFloat(double value) {
    // The largest float plus half its last step: from there on, rounding to
    // nearest gives an infinity; below it, the largest float.
    constexpr double kOverflow = 0x1.ffffffp127;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (std::isnan(value)) return static_cast<float>(value);
    if (value >= kOverflow) return kInfinity;
    if (value <= -kOverflow) return -kInfinity;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

}  // namespace core
