// The -3 dB edge that each of Vaskel2's parameters sets, at the two common
// sample rates, to print beside its value.
#pragma once

#include <string>
#include <vector>

class Plugin;

// One text per parameter ("-3 dB at 80.02 Hz (44100 Hz), 80.1 Hz (48000
// Hz)", or "off"), empty for parameters that set no known edge. The state is
// measured on a fresh instance given the same parameter values.
std::vector<std::string> edgeNotes(const Plugin& plugin);
