// The value text that CLAP and VST 3 hosts show: the -3 dB edge that the
// parameter's cascade sets on its own at the sample rate in use, to four
// significant digits ("80.00 Hz", "3.618 kHz", "0.5200 Hz", "4.700e-16 Hz"),
// "> 22.05 kHz" (half the rate) where the cascade runs but its edge lies at
// or beyond half the rate, "off" where it does not run. Texts are plain
// ASCII, the same whatever the host's locale. At a rate that is not a
// positive finite number (no rate set yet) a running cascade's text is its
// value ("0.2500").
//
// Both are for the host's main thread: they compute (under the caller's
// FloatModeGuard) but neither allocates, locks nor throws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// Writes the text for `value` (taken as a host value: rounded to float) into
// text, cut to capacity - 1 characters and zero-terminated. False for an
// unknown id or a capacity of 0.
bool edgeText(uint32_t id, double value, float sampleRate, char* text, size_t capacity);

// The value for a text: every text edgeText prints for a value from 0 to 1,
// and at a usable rate for any value (giving back a value that prints the
// same text; without a rate, the text of a value outside 0..1 is that value,
// which no text reads as), a frequency in Hz or kHz in any case with or
// without a space ("80 Hz", "1.2kHz"), "off", or a plain number from 0 to 1.
// False for anything else, and for an edge the parameter cannot reach at
// that rate. MHz and GHz, which hostile rates print, are read too. A
// frequency gives the float whose edge is nearest it; "> 22.05
// kHz" (this rate's half) a value well inside those beyond; a plain number
// the nearest float. Under a millisecond.
bool valueFromText(uint32_t id, const char* text, float sampleRate, double* value);

}  // namespace core
