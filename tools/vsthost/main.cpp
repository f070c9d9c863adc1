// vsthost: a command-line host for Linux VST 2.4 plug-ins.
#include <cstdio>
#include <cstring>
#include <exception>

#include "commands.h"
#include "failure.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int, char**);
    const char* summary;
};

const Command kCommands[] = {
    {"info", runInfo, "LIB: what the plug-in says about itself"},
    {"render", runRender, "LIB IN OUT: an audio file through the plug-in"},
    {"response", runResponse, "LIB: magnitude response, -3 dB points, CSV and SVG"},
    {"save-preset", runSavePreset, "LIB OUT.fxp|OUT.fxb: the plug-in's state as a preset file"},
    {"show-preset", runShowPreset, "FILE [LIB]: what a preset file holds"},
    {"generate", runGenerate, "OUT: a stereo test signal"},
};

int usage(FILE* out) {
    std::fprintf(out, "usage: vsthost COMMAND [OPTIONS] ARGUMENTS\n");
    for (const Command& c : kCommands) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
    std::fprintf(out, "Run 'vsthost COMMAND --help' for a command's options.\n");
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "help")) return usage(stdout);
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        try {
            return c.run(argc - 2, argv + 2);
        } catch (const HelpRequest& h) {
            std::printf("%s\n", h.usage.c_str());
            return 0;
        } catch (const UsageError& e) {
            std::fprintf(stderr, "vsthost %s: %s\n", c.name, e.what());
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vsthost %s: %s\n", c.name, e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "vsthost: unknown command '%s' (try 'vsthost --help')\n", argv[1]);
    return 2;
}
