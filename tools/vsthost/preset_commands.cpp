// save-preset and show-preset: the plug-in's state into a .fxp or .fxb file,
// and what such a file holds.
#include <strings.h>

#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "options.h"
#include "output_file.h"
#include "plugin.h"
#include "plugin_setup.h"
#include "preset_io.h"

namespace {

bool namesBank(const std::string& path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".fxb") == 0;
}

void printChunk(const std::string& chunk) {
    std::printf("Chunk:           %zu bytes", chunk.size());
    const size_t shown = std::min<size_t>(chunk.size(), 64);
    for (size_t i = 0; i < shown; ++i)
        std::printf("%s%02x", i % 16 ? " " : "\n  ", static_cast<unsigned char>(chunk[i]));
    std::printf("%s\n", shown < chunk.size() ? " ..." : "");
}

}  // namespace

int runSavePreset(int argc, char** argv) {
    std::set<std::string> valued = {"name", "rate"};
    valued.insert(setupOptions().begin(), setupOptions().end());
    const Options options(argc, argv, valued, {});
    options.expectPositional(2,
                             "vsthost save-preset [--set NAME=VALUE]... [--preset FILE] "
                             "[--name PROGRAM] LIB OUT.fxp|OUT.fxb");
    const std::string& outPath = options.positional()[1];
    const unsigned seed = seedOption(options);
    const double rate = parseNumber(options.last("rate", "44100"), "sample rate");
    Plugin plugin(options.positional()[0], seed);
    applyStateOptions(plugin, options, seed, rate);
    if (options.has("name")) {
        std::string name = options.last("name");
        name.resize(kVstMaxProgNameLen, '\0');
        plugin.dispatch(effSetProgramName, 0, 0, &name[0]);
    }
    const PresetFile preset = capturePreset(plugin, namesBank(outPath));
    writeWholeFile(outPath, encodePreset(preset));
    std::printf("Saved the %s of %s to %s\n", describeKind(preset.fxMagic).c_str(),
                plugin.displayName().c_str(), outPath.c_str());
    printParameters(plugin, stdout);
    return 0;
}

int runShowPreset(int argc, char** argv) {
    const Options options(argc, argv, {"seed"}, {});
    const char usage[] = "vsthost show-preset [--seed N] FILE [LIB]";
    if (options.positional().size() == 2)
        options.expectPositional(2, usage);
    else
        options.expectPositional(1, usage);
    const std::string& path = options.positional()[0];
    const PresetFile p = readPresetFile(path);
    std::printf("File:            %s\n", path.c_str());
    std::printf("Kind:            %s, format version %d\n", describeKind(p.fxMagic).c_str(),
                p.version);
    std::printf("Plug-in ID:      %s, version %d\n", describeId(p.fxID).c_str(), p.fxVersion);
    std::printf("%s %d\n", p.isBank() ? "Programs:       " : "Parameters:     ", p.count);
    if (!p.isBank()) std::printf("Program name:    '%s'\n", p.programName.c_str());
    if (p.fxMagic == kProgramParamsMagic) {
        for (size_t i = 0; i < p.parameters.size(); ++i)
            std::printf("  %2zu = %.7g\n", i, p.parameters[i]);
    } else {
        printChunk(p.chunk);
    }
    if (options.positional().size() == 2) {
        Plugin plugin(options.positional()[1], seedOption(options));
        applyPreset(plugin, p, path);
        std::printf("Loaded into %s:\n", plugin.displayName().c_str());
        printParameters(plugin, stdout);
    }
    return 0;
}
