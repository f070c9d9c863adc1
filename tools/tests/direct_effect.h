// The expected output of a render: the built plug-in driven in this process
// through its own entry point and record, with the same seed, rate, block
// size and parameters the host is given.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "audio_files.h"

struct DirectRun {
    unsigned seed;
    int block;
    bool doublePrecision;
    std::vector<std::pair<int, float>> parameters;  // index, value
};

// The plug-in's stereo output for a mono or stereo input, interleaved.
Audio directRender(const std::string& library, const Audio& input, const DirectRun& run);
