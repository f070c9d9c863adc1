#include "plugin_setup.h"

#include "edge_search.h"
#include "frequency_text.h"
#include "options.h"
#include "plugin.h"
#include "preset_io.h"

const std::set<std::string>& setupOptions() {
    static const std::set<std::string> names = {"seed", "preset", "set"};
    return names;
}

unsigned seedOption(const Options& options) {
    return static_cast<unsigned>(parseInteger(options.last("seed", "1"), "seed", 0, 4294967295L));
}

RequestedState requestedState(const Plugin& plugin, const Options& options) {
    RequestedState state;
    state.settings = resolveSettings(plugin, options.all("set"));
    if (options.has("preset")) {
        state.presetPath = options.last("preset");
        state.preset = readPresetFile(state.presetPath);
    }
    return state;
}

void applyState(const Plugin& plugin, const RequestedState& state) {
    if (state.preset) applyPreset(plugin, *state.preset, state.presetPath);
    applySettings(plugin, state.settings);
}

void findFrequencySettings(RequestedState& state, const Plugin& plugin, unsigned seed,
                           double rate) {
    for (ParameterSetting& s : state.settings) {
        if (s.hz <= 0) continue;
        const ProbeMaker probe = [&](const std::function<void(Plugin&)>& use) {
            Plugin fresh(plugin.path(), seed);
            applyState(fresh, state);
            use(fresh);
        };
        const EdgeValue found = findEdgeValue(probe, s.index, s.hz, rate, s.text);
        s.value = found.value;
        s.hz = 0;
        std::fprintf(stderr, "%s: value %.7g (-3 dB at %s, %s)\n", s.text.c_str(), found.value,
                     frequencyText(found.edgeHz).c_str(), sampleRateText(rate).c_str());
    }
}

void applyStateOptions(const Plugin& plugin, const Options& options, unsigned seed, double rate) {
    RequestedState state = requestedState(plugin, options);
    findFrequencySettings(state, plugin, seed, rate);
    applyState(plugin, state);
}

void printParameters(const Plugin& plugin, FILE* out) {
    AEffect* fx = plugin.record();
    for (int i = 0; i < fx->numParams; ++i) {
        const std::string label = plugin.text(effGetParamLabel, i);
        std::fprintf(out, "  %2d %-16s = %-10.7g (%s%s%s)\n", i, plugin.parameterName(i).c_str(),
                     fx->getParameter(fx, i), plugin.text(effGetParamDisplay, i).c_str(),
                     label.empty() ? "" : " ", label.c_str());
    }
}
