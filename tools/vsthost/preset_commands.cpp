// save-preset and show-preset: the plug-in's state into a .fxp or .fxb file,
// and what such a file holds.
#include <strings.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "edge_notes.h"
#include "failure.h"
#include "output_file.h"
#include "plugin.h"
#include "plugin_setup.h"
#include "preset_io.h"

namespace {

bool namesBank(const std::string& path) {
    // The length test keeps the pointer inside the string. "OUT.FXB" is a bank; a path with
    // another ending means a single program.
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".fxb") == 0;
}

void printChunk(const std::string& chunk) {
    std::printf("Chunk:           %zu bytes", chunk.size());
    const size_t shown = std::min<size_t>(chunk.size(), 64);
    // Sixteen bytes to a line, four lines at most: a 100-byte chunk shows 64 bytes and then "
    // ...". The unsigned char cast stops a byte such as ff from being sign-extended to ffffffff.
    for (size_t i = 0; i < shown; ++i)
        std::printf("%s%02x", i % 16 ? " " : "\n  ", static_cast<unsigned char>(chunk[i]));
    std::printf("%s\n", shown < chunk.size() ? " ..." : "");
}

struct SavePresetOptions {
    std::string library, output;
    StateOptions state;
    double rate = 44100;
    std::string name;
    // Tells an absent --name from an empty one, which the string alone cannot.
    const CLI::Option* nameOption = nullptr;
};

// The state goes in first and is then read back from the plug-in, so the file holds what the
// plug-in reports, not what was typed. The preset is captured and encoded in memory before the
// output is opened; a failure up to there leaves an existing file untouched.
int runSavePreset(const SavePresetOptions& o) {
    const std::string& outPath = o.output;
    Plugin plugin(o.library, o.state.seed);
    applyStateOptions(plugin, o.state, o.rate);
    // Comes after the state is applied, because loading a program preset sends that preset's own
    // name, which would replace this one.
    if (o.nameOption->count()) {
        std::string name = o.name;
        // Cuts a long name or pads a short one with zeros to the fixed length; the string's own
        // terminator follows it.
        name.resize(kVstMaxProgNameLen, '\0');
        plugin.dispatch(effSetProgramName, 0, 0, &name[0]);
    }
    const PresetFile preset = capturePreset(plugin, namesBank(outPath));
    writeWholeFile(outPath, encodePreset(preset));
    std::printf("Saved the %s of %s to %s\n", describeKind(preset.fxMagic).c_str(),
                plugin.displayName().c_str(), outPath.c_str());
    printParameters(plugin, stdout, edgeNotes(plugin));
    return 0;
}

struct ShowPresetOptions {
    std::string file, library;
    StateOptions state;
};

// The file is described before a library is loaded, so the listing appears even when the plug-in
// then refuses the preset. A bank's count is its programs, a program's its parameters. Parameter
// values are listed one by one; other kinds show the start of their chunk.
int runShowPreset(const ShowPresetOptions& o) {
    const std::string& path = o.file;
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
    if (!o.library.empty()) {
        Plugin plugin(o.library, o.state.seed);
        applyPreset(plugin, p, path);
        std::printf("Loaded into %s:\n", plugin.displayName().c_str());
        printParameters(plugin, stdout, edgeNotes(plugin));
    }
    return 0;
}

}  // namespace

// CLI11 keeps references to the fields of *o, and the returned function shares ownership of them.
// It must be kept until parsing is over and is called after it. LIB and OUT fill in the order they
// are added here.
CommandRun addSavePresetCommand(CLI::App& app) {
    auto o = std::make_shared<SavePresetOptions>();
    CLI::App* c = app.add_subcommand("save-preset",
                                     "LIB OUT.fxp|OUT.fxb: the plug-in's state as a preset file");
    addStateOptions(*c, o->state);
    addRateOption(*c, o->rate, "sample rate that settings in hertz are found at");
    o->nameOption = c->add_option("--name", o->name, "the program's name")->type_name("PROGRAM");
    c->add_option("LIB", o->library, "the plug-in library")->required();
    c->add_option("OUT", o->output, "preset file to write: .fxp, or .fxb for a bank")->required();
    return [o] { return runSavePreset(*o); };
}

CommandRun addShowPresetCommand(CLI::App& app) {
    auto o = std::make_shared<ShowPresetOptions>();
    CLI::App* c = app.add_subcommand("show-preset", "FILE [LIB]: what a preset file holds");
    // Only the seed is offered: the state to load comes from FILE, so --preset and --set have no
    // part here. LIB may be left out, and its empty string then skips the loading step.
    addStateOptions(*c, o->state, true);
    c->add_option("FILE", o->file, "the .fxp or .fxb file")->required();
    c->add_option("LIB", o->library, "a plug-in to load it into and show the parameters of");
    return [o] { return runShowPreset(*o); };
}
