// Texts between our ASCII and the UTF-16 arrays of the interface, always
// within the array's capacity (in units) and zero-terminated.
#pragma once

#include <cstddef>

#include "vst3/vst3_types.h"

namespace vst3 {

// Cut to capacity - 1 units; the rest of the array is zero-filled.
void copyToUtf16(const char* text, char16* out, size_t capacity);

// The text of a host, into out (capacity bytes). False for a unit beyond
// ASCII, or a text that does not end within capacity - 1 units.
bool copyAsciiFromUtf16(const char16* text, char* out, size_t capacity);

}  // namespace vst3
