/*
 * Turns NAME=VALUE texts into parameter indices with values, and sends those values to a plug-in.
 * resolveSettings only queries the plug-in and stops at the first bad text, so a failure changes
 * no parameter. A frequency is stored as pending, and applySettings passes over it until its value
 * has been filled in elsewhere.
 */
#include "parameter_settings.h"

#include <strings.h>

#include "failure.h"
#include "frequency_text.h"
#include "number_text.h"
#include "plugin.h"

namespace {

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string nameList(const Plugin& plugin) {
    std::string names;
    for (int i = 0; i < plugin.record()->numParams; ++i)
        names += (i ? ", " : "") + plugin.parameterName(i);
    return names.empty() ? "none" : names;
}

int findParameter(const Plugin& plugin, const std::string& name) {
    const int count = plugin.record()->numParams;
    // Digits alone are read as an index, so a parameter named "3" cannot be reached by that name.
    // "-1" is not all digits and is looked up as a name. With no parameters the range is 0..-1 and
    // each index is refused.
    if (allDigits(name)) {
        const long index = parseInteger(name, "parameter index", 0, count - 1);
        return static_cast<int>(index);
    }
    // The exact pass runs first, so with both "GAIN" and "Gain" present each can still be chosen.
    // Among equal names the lowest index wins.
    for (int i = 0; i < count; ++i)
        if (plugin.parameterName(i) == name) return i;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(plugin.parameterName(i).c_str(), name.c_str()) == 0) return i;
    throw Failure("unknown parameter '" + name + "' (" + plugin.displayName() +
                  " has: " + nameList(plugin) + ")");
}

}  // namespace

std::vector<ParameterSetting> resolveSettings(const Plugin& plugin,
                                              const std::vector<std::string>& texts) {
    std::vector<ParameterSetting> settings;
    for (const std::string& text : texts) {
        const size_t eq = text.find('=');
        if (eq == std::string::npos || eq == 0)
            throw UsageError("parameter setting '" + text + "' is not NAME=VALUE");
        const std::string name = text.substr(0, eq);
        const int index = findParameter(plugin, name);
        const std::string valueText = text.substr(eq + 1);
        // Tried before the plain number: "80Hz" gives hz 80 and a placeholder value 0, while
        // "0.25" falls through and gives value 0.25 and hz 0.
        if (const auto hz = parseFrequency(valueText, "value for " + name)) {
            settings.push_back({index, 0.0f, *hz, false, text});
            continue;
        }
        const double value = parseNumber(valueText, "value for " + name);
        if (value < 0.0 || value > 1.0)
            throw Failure("value " + text.substr(eq + 1) + " for " + name + " is outside 0..1");
        settings.push_back({index, static_cast<float>(value), 0, false, text});
    }
    return settings;
}

std::vector<std::string> splitSettingList(const std::string& list) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const size_t end = comma == std::string::npos ? list.size() : comma;
        // Empty parts are dropped: "A=1,,B=2," gives "A=1" and "B=2", and an empty list gives no
        // parts.
        if (end > start) parts.push_back(list.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

void applySettings(const Plugin& plugin, const std::vector<ParameterSetting>& settings) {
    AEffect* fx = plugin.record();
    for (const ParameterSetting& s : settings)
        if (!s.pending()) fx->setParameter(fx, s.index, s.value);
}
