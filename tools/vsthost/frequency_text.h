// Parameter values given as a frequency: "80Hz", "1.2kHz" (units in any case).
#pragma once

#include <optional>
#include <string>

// The frequency in hertz when text ends in a unit, nothing when it is a plain
// number; throws Failure (naming what) for an unknown unit or a frequency
// that is not a positive number.
std::optional<double> parseFrequency(const std::string& text, const std::string& what);

// "80.02 Hz", "1.2346 kHz": five significant digits, enough to tell 0.1 %
// apart.
std::string frequencyText(double hz);

// "44100 Hz".
std::string sampleRateText(double rate);
