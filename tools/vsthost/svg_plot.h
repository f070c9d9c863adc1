// A response plot as SVG: log-frequency axis in Hz, magnitude in dB, one
// coloured line per curve with a legend, and the -3 dB level dashed.
#pragma once

#include <string>
#include <vector>

#include "response_measure.h"

struct PlotCurve {
    std::string label;
    const Response* response;
};

std::string responseSvg(const std::string& title, const std::vector<PlotCurve>& curves,
                        double floorDb);
