// Frequencies as the value texts write them: four significant digits in Hz,
// kHz, MHz or GHz ("0.005200 Hz", "80.00 Hz", "3.618 kHz"), the exponent
// form in Hz outside that range ("4.700e-16 Hz"). Plain ASCII, written and
// read without the C library's locale.
#pragma once

#include <string_view>

namespace core {

struct HertzText {
    char text[32];  // zero-terminated
};

// For a finite hz above 0 (0 is "0 Hz"; anything else is written plainly,
// "inf Hz", and never as an edge).
HertzText hertzText(double hz);
// A number in the same four-digit layout without a unit ("0.5000", "-1.250",
// "2.500e+07").
HertzText plainText(double x);

// A whole text that is a number, optional spaces, and a unit Hz, kHz, MHz
// or GHz in any case; hz receives the frequency. False for anything else or
// a negative or non-finite frequency. Spaces around it are allowed.
bool parseHertz(std::string_view text, double* hz);
// A whole text that is a finite number (spaces around allowed).
bool parseNumber(std::string_view text, double* x);

// The text without spaces at either end.
std::string_view trimmed(std::string_view text);
// Whether text is the given lowercase word in any case.
bool sameLetters(std::string_view text, const char* lowercase);

}  // namespace core
