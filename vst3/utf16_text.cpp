/*
 * Copies text unit by unit between the caller's arrays, stopping at the zero or the capacity.
 */
#include "vst3/utf16_text.h"

namespace vst3 {

void copyToUtf16(const char* text, char16* out, size_t capacity) {
    if (capacity == 0) return;
    size_t i = 0;
    for (; i + 1 < capacity && text[i] != '\0'; ++i)
        out[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    // At least one unit remains here: with capacity 4, "abcd" becomes a, b, c, 0.
    for (; i < capacity; ++i) out[i] = 0;
}

bool copyAsciiFromUtf16(const char16* text, char* out, size_t capacity) {
    for (size_t i = 0; i < capacity; ++i) {
        // On false, out may hold the units before this one, without a zero.
        if (text[i] > 0x7F) return false;
        out[i] = static_cast<char>(text[i]);
        if (text[i] == 0) return true;
    }
    return false;
}

}  // namespace vst3
