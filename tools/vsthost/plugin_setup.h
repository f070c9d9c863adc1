// What several commands share: the options that choose a plug-in's state
// (--seed, --preset, --set) and printing its parameters.
#pragma once

#include <cstdio>
#include <set>
#include <string>

class Options;
class Plugin;

// The option names this adds to a command.
const std::set<std::string>& setupOptions();

unsigned seedOption(const Options& options);

// The preset file first, then each --set in order, so a setting overrides it.
// Everything is read and checked before anything changes.
void applyStateOptions(const Plugin& plugin, const Options& options);

// "  index name = value (display label)" for each parameter.
void printParameters(const Plugin& plugin, FILE* out);
