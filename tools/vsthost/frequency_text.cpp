/*
 * Splits a trailing unit off a text and scales the number before it to hertz, and formats
 * frequencies and sample rates as short text.
 */
#include "frequency_text.h"

#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>

#include "failure.h"
#include "number_text.h"

std::optional<double> parseFrequency(const std::string& text, const std::string& what) {
    size_t unitStart = text.size();
    while (unitStart > 0 && std::isalpha(static_cast<unsigned char>(text[unitStart - 1])))
        --unitStart;
    // "1.2 kHz" splits into "1.2 " and "kHz"; the space is trimmed below, and 1.2 * 1000 gives
    // 1200. "1e5" ends in a digit, so it has no unit and counts as a plain value.
    const std::string unit = text.substr(unitStart);
    // Without a number in front ("half") it is a plain value, and not a number.
    if (unit.empty() || unitStart == 0) return std::nullopt;
    double scale = 0;
    if (strcasecmp(unit.c_str(), "hz") == 0) scale = 1;
    if (strcasecmp(unit.c_str(), "khz") == 0) scale = 1000;
    if (scale == 0) throw Failure(what + " '" + text + "' has an unknown unit (use Hz or kHz)");
    std::string number = text.substr(0, unitStart);
    while (!number.empty() && number.back() == ' ') number.pop_back();
    double hz = 0;
    try {
        hz = parseNumber(number, what) * scale;
    } catch (const Failure&) {
        throw Failure(what + " '" + text + "' is not a number");
    }
    // Scaling can overflow even when the number itself parsed: "1e306kHz" becomes infinite here.
    if (!(hz > 0) || !std::isfinite(hz))
        throw Failure(what + " '" + text + "' is not a frequency above 0 Hz");
    return hz;
}

std::string frequencyText(double hz) {
    char text[32];
    if (hz >= 1000)
        std::snprintf(text, sizeof text, "%.5g kHz", hz / 1000);
    else
        std::snprintf(text, sizeof text, "%.5g Hz", hz);
    return text;
}

std::string sampleRateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f Hz", rate);
    return text;
}
