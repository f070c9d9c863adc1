/*
 * Registers the shared command-line options and carries a requested state into a plug-in. Texts
 * become a RequestedState, settings in hertz get values by measuring throwaway instances, and the
 * finished state is applied to the real plug-in last. An error in resolving or searching therefore
 * leaves that plug-in's state unapplied. The option functions bind CLI11 to the caller's variables
 * by reference, so those must outlive parsing.
 */
#include "plugin_setup.h"

#include <CLI/CLI.hpp>

#include "edge_search.h"
#include "frequency_text.h"
#include "plugin.h"
#include "preset_io.h"

void addStateOptions(CLI::App& command, StateOptions& options, bool seedOnly) {
    command
        .add_option("--seed", options.seed,
                    "srand() seed just before the instance is created, for its noise")
        ->capture_default_str();
    if (seedOnly) return;
    command.add_option("--preset", options.preset, "a .fxp or .fxb file loaded first")
        ->type_name("FILE");
    // A vector option would otherwise take several arguments at once: in "--set A=1 LIB" it could
    // swallow LIB.
    command
        .add_option("--set", options.settings,
                    "a parameter (name or index) at a value from 0 to 1, or at the value whose "
                    "-3 dB edge is at a frequency (80Hz, 1.2kHz); repeatable")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
}

void addRateOption(CLI::App& command, double& rate, const char* what) {
    command.add_option("--rate", rate, what)
        ->type_name("HZ")
        ->check(CLI::Range(1000.0, 1000000.0))
        ->capture_default_str();
}

RequestedState requestedState(const Plugin& plugin, const StateOptions& options) {
    RequestedState state;
    state.settings = resolveSettings(plugin, options.settings);
    if (!options.preset.empty()) {
        state.presetPath = options.preset;
        state.preset = readPresetFile(state.presetPath);
    }
    return state;
}

void applyState(const Plugin& plugin, const RequestedState& state) {
    // The path is passed along for error messages. Settings still pending are skipped below, so
    // their parameters keep what the preset or the plug-in gave them.
    if (state.preset) applyPreset(plugin, *state.preset, state.presetPath);
    applySettings(plugin, state.settings);
}

namespace {

// Settings in hertz move each other's edges (the two cascades of Vaskel2 do
// when their edges are close), so each is found again with the others in
// place until none moves.
constexpr int kMostPasses = 8;

}  // namespace

// Each pass searches the hertz settings in order, using the values found so far. For A=80Hz,
// B=0.5, C=1.2kHz, the first pass finds A with B set and C left out, then C with A in place; the
// second finds A again with C in place. A first find counts as a move, so a second pass follows
// even for one setting. If values still change after the last pass, the latest ones stand.
void findFrequencySettings(RequestedState& state, const Plugin& plugin, unsigned seed,
                           double rate) {
    std::vector<double> edges(state.settings.size());
    for (int pass = 0; pass < kMostPasses; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < state.settings.size(); ++i) {
            ParameterSetting& s = state.settings[i];
            if (s.hz <= 0) continue;
            const ProbeMaker probe = [&](const std::function<void(Plugin&)>& use) {
                // Same library and seed as the real plug-in, so its noise from rand() repeats.
                // state is captured by reference, which lets each new instance see the latest
                // values.
                Plugin fresh(plugin.path(), seed);
                applyState(fresh, state);
                use(fresh);
            };
            const std::optional<float> guess =
                s.found ? std::optional<float>(s.value) : std::nullopt;
            const EdgeValue found = findEdgeValue(probe, s.index, s.hz, rate, s.text, guess);
            // Has to precede the assignment below, which overwrites the old value and found. The
            // comparison is exact: a search must return the identical float to count as settled.
            moved = moved || !s.found || found.value != s.value;
            s.value = found.value, s.found = true, edges[i] = found.edgeHz;
        }
        if (!moved) break;
    }
    for (size_t i = 0; i < state.settings.size(); ++i) {
        const ParameterSetting& s = state.settings[i];
        if (s.hz > 0)
            std::fprintf(stderr, "%s: value %.7g (-3 dB at %s, %s)\n", s.text.c_str(), s.value,
                         frequencyText(edges[i]).c_str(), sampleRateText(rate).c_str());
    }
}

void applyStateOptions(const Plugin& plugin, const StateOptions& options, double rate) {
    RequestedState state = requestedState(plugin, options);
    findFrequencySettings(state, plugin, options.seed, rate);
    // Nothing is pending by now, so this sends the full list of settings.
    applyState(plugin, state);
}

void printParameters(const Plugin& plugin, FILE* out, const std::vector<std::string>& notes) {
    AEffect* fx = plugin.record();
    for (int i = 0; i < fx->numParams; ++i) {
        const std::string label = plugin.text(effGetParamLabel, i);
        // Notes are matched by index, and a list shorter than the parameters leaves the rest
        // without one.
        const std::string note = static_cast<size_t>(i) < notes.size() ? notes[i] : "";
        std::fprintf(out, "  %2d %-16s = %-10.7g (%s%s%s)%s%s\n", i,
                     plugin.parameterName(i).c_str(), fx->getParameter(fx, i),
                     plugin.text(effGetParamDisplay, i).c_str(), label.empty() ? "" : " ",
                     label.c_str(), note.empty() ? "" : "  ", note.c_str());
    }
}
