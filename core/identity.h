// Who the effect is, in every format: its name, its vendor, its product text
// and its version (from the build's one version).
#pragma once

#include "core/version.h"

namespace core {

constexpr const char* kEffectName = "Vaskel2";
constexpr const char* kVendor = "quorvane";
constexpr const char* kProductName = "quorvane Vaskel2";

}  // namespace core
