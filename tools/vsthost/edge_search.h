// Finding the parameter value that puts a -3 dB band edge at a frequency,
// by measuring the plug-in only through its record: set the value, measure.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "band_edges.h"

class Plugin;

// Makes a fresh instance in the state the search starts from.
using ProbeMaker = std::function<void(const std::function<void(Plugin&)>& use)>;

struct EdgeValue {
    float value;
    double edgeHz;
};

// The value of parameter index whose lower or upper -3 dB edge lies within
// 0.1 % of hz at sampleRate; a guess whose edge is already there is kept.
// Throws Failure with one line, starting with what, naming the edges
// reachable, when no value gets there.
EdgeValue findEdgeValue(const ProbeMaker& probe, int index, double hz, double sampleRate,
                        const std::string& what, std::optional<float> guess = std::nullopt);
