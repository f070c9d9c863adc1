// Parameter settings given on the command line as NAME=VALUE, where NAME is a
// parameter's name (exact, else case-insensitive) or its index, and VALUE a
// normalised value from 0 to 1.
#pragma once

#include <string>
#include <vector>

class Plugin;

struct ParameterSetting {
    int index;
    float value;
};

// Resolves every "NAME=VALUE" text against the plug-in; throws Failure on an
// unknown name, an index out of range or a value that is not a number.
std::vector<ParameterSetting> resolveSettings(const Plugin& plugin,
                                              const std::vector<std::string>& texts);

// Splits "A=1,B=2" into {"A=1", "B=2"}.
std::vector<std::string> splitSettingList(const std::string& list);

void applySettings(const Plugin& plugin, const std::vector<ParameterSetting>& settings);
