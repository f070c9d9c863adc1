// Parameter settings given on the command line as NAME=VALUE, where NAME is a
// parameter's name (exact, else case-insensitive) or its index, and VALUE a
// normalised value from 0 to 1 or a frequency ("80Hz", "1.2kHz"): the value
// that puts the parameter's -3 dB edge there, found once the sample rate is
// known.
#pragma once

#include <string>
#include <vector>

class Plugin;

struct ParameterSetting {
    int index;
    float value;
    double hz = 0;       // above 0: given as this frequency
    bool found = false;  // the value of a frequency is known
    std::string text;    // as given
    bool pending() const { return hz > 0 && !found; }
};

// Resolves every "NAME=VALUE" text against the plug-in; throws Failure on an
// unknown name, an index out of range, a value that is not a number or a
// malformed frequency.
std::vector<ParameterSetting> resolveSettings(const Plugin& plugin,
                                              const std::vector<std::string>& texts);

// Splits "A=1,B=2" into {"A=1", "B=2"}.
std::vector<std::string> splitSettingList(const std::string& list);

// Settings whose frequency's value is not found yet are left out.
void applySettings(const Plugin& plugin, const std::vector<ParameterSetting>& settings);
