#include "plugin_setup.h"

#include "options.h"
#include "parameter_settings.h"
#include "plugin.h"
#include "preset_io.h"

const std::set<std::string>& setupOptions() {
    static const std::set<std::string> names = {"seed", "preset", "set"};
    return names;
}

unsigned seedOption(const Options& options) {
    return static_cast<unsigned>(parseInteger(options.last("seed", "1"), "seed", 0, 4294967295L));
}

void applyStateOptions(const Plugin& plugin, const Options& options) {
    const std::vector<ParameterSetting> settings = resolveSettings(plugin, options.all("set"));
    if (options.has("preset")) {
        const std::string path = options.last("preset");
        applyPreset(plugin, readPresetFile(path), path);
    }
    applySettings(plugin, settings);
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
