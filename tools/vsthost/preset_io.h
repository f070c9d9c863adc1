// Preset files and a plug-in instance: loading a file into it, and capturing
// its state into a file's contents.
#pragma once

#include <string>

#include "fx_preset.h"

class Plugin;

// Reads and decodes a preset file; throws Failure naming the file.
PresetFile readPresetFile(const std::string& path);

// Refuses a file made for another plug-in (by unique ID) or of a kind the
// plug-in cannot take, else restores it.
void applyPreset(const Plugin& plugin, const PresetFile& preset, const std::string& path);

// The plug-in's current state as a program (bank == false) or bank file.
PresetFile capturePreset(const Plugin& plugin, bool bank);
