// What several commands share: the options that choose a plug-in's state
// (--seed, --preset, --set, and --rate for settings in hertz) and printing
// its parameters.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fx_preset.h"
#include "parameter_settings.h"

namespace CLI {
class App;
}
class Plugin;

struct StateOptions {
    unsigned seed = 1;
    std::string preset;
    std::vector<std::string> settings;
};

// Adds --seed, and --preset and --set unless only the seed is wanted.
void addStateOptions(CLI::App& command, StateOptions& options, bool seedOnly = false);
// Adds a --rate, the sample rate that settings in hertz are found at.
void addRateOption(CLI::App& command, double& rate, const char* what);

// The state a command line asks for: a preset file, then the settings in
// order, so that a setting overrides the file.
struct RequestedState {
    std::string presetPath;
    std::optional<PresetFile> preset;
    std::vector<ParameterSetting> settings;
};

// Reads the preset and checks every --set against the plug-in, before
// anything changes.
RequestedState requestedState(const Plugin& plugin, const StateOptions& options);

// Finds the value of each setting in hertz at sampleRate by measuring fresh
// instances of the plug-in in the state asked for, the other settings in
// place, and prints the value chosen on standard error.
void findFrequencySettings(RequestedState& state, const Plugin& plugin, unsigned seed,
                           double sampleRate);

void applyState(const Plugin& plugin, const RequestedState& state);

// All of it at once, for a command with one sample rate.
void applyStateOptions(const Plugin& plugin, const StateOptions& options, double sampleRate);

// "  index name = value (display label)" for each parameter, and after it
// the parameter's note, if any.
void printParameters(const Plugin& plugin, FILE* out, const std::vector<std::string>& notes = {});
