// The command line as documented: each command's --help lists its options
// with their defaults, and the command lines of docs/vsthost.md run as written.
#include <gtest/gtest.h>

#include "host_runner.h"

namespace {

// One subcommand and the pieces of text its help must contain. Each piece is searched for on its
// own, so the column padding between an option and its default does not matter.
struct HelpCase {
    const char* command;
    std::vector<const char*> shown;
};

// The test takes its commands from this table and not from the host's own list, so a new
// subcommand is checked only once it has a row here.
const HelpCase kHelp[] = {
    {"info", {"LIB", "--set NAME=VALUE", "--preset FILE", "--seed UINT=1", "--rate HZ", "=44100"}},
    {"render",
     {"LIB IN OUT", "--set NAME=VALUE", "--block", "=512", "--precision", "{32,64}=32",
      "--sample-format", "pcm24", "--seed UINT=1"}},
    {"response",
     {"--curve", "--rate HZ", "--stimulus", "=impulse", "--length", "=262144", "--csv FILE",
      "--svg FILE", "--title", "--floor", "=-60", "--markdown", "--set NAME=VALUE"}},
    {"save-preset", {"LIB OUT", "--set NAME=VALUE", "--rate HZ", "=44100", "--name PROGRAM"}},
    {"show-preset", {"FILE [LIB]", "--seed UINT=1"}},
    {"generate", {"OUT", "--seconds", "=2", "--rate", "=44100", "--sample-format"}},
};

TEST(CommandLine, EachCommandsHelpListsItsOptionsWithDefaults) {
    const RunResult top = runHost({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const HelpCase& h : kHelp) {
        SCOPED_TRACE(h.command);
        // The two spaces before the name and the one after it match an entry in the indented
        // command list, so "info" inside a longer word does not count.
        EXPECT_NE(top.out.find(std::string("  ") + h.command + " "), std::string::npos) << top.out;
        const RunResult r = runHost({h.command, "--help"});
        EXPECT_EQ(r.status, 0);
        // Help that was asked for belongs on standard output, with nothing on the error stream.
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(std::string("Usage: vsthost ") + h.command), std::string::npos);
        for (const char* text : h.shown) EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
}

// The examples of docs/vsthost.md, {plugin} and {dir} filled in, after the
// inputs they read.
const std::vector<std::vector<std::string>> kDocumentedLines = {
    {"generate", "--seconds", "5", "{dir}/test.wav"},
    {"generate", "--seconds", "1", "{dir}/in.flac"},
    {"generate", "--seconds", "1", "--rate", "48000", "{dir}/in.wav"},
    {"info", "{plugin}"},
    {"render", "--set", "Lowpass=0.25", "--set", "Hipass=0.5", "{plugin}", "{dir}/in.flac",
     "{dir}/out.wav"},
    {"save-preset", "--set", "Lowpass=0.25", "{plugin}", "{dir}/warm.fxp"},
    {"show-preset", "{dir}/warm.fxp", "{plugin}"},
    {"render", "--preset", "{dir}/warm.fxp", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
    {"response", "--curve", "Lowpass=0.25", "--curve", "Hipass=0.5", "--rate", "48000", "--svg",
     "{dir}/plot.svg", "--csv", "{dir}/plot.csv", "{plugin}"},
    {"render", "--set", "Hipass=80Hz", "--set", "Lowpass=12kHz", "{plugin}", "{dir}/in.wav",
     "{dir}/clean.wav"},
    {"save-preset", "--rate", "48000", "--set", "Lowpass=1.2kHz", "{plugin}", "{dir}/dark.fxp"},
    {"response", "--curve", "Hipass=80Hz", "--rate", "96000", "{plugin}"},
};

// All lines share one folder and run in table order, because later ones read what earlier ones
// wrote: save-preset makes warm.fxp, which show-preset and render --preset then load.
TEST(CommandLine, DocumentedExamplesRun) {
    ScratchDir dir;
    for (const std::vector<std::string>& line : kDocumentedLines) {
        std::vector<std::string> args;
        for (std::string a : line) {
            // A placeholder is replaced only at the start of an argument and the rest is kept:
            // "{dir}/in.wav" becomes the folder's path followed by "/in.wav".
            for (const auto& [hole, value] :
                 {std::pair<std::string, std::string>{"{dir}", dir.base()},
                  {"{plugin}", testPaths().plugin}})
                if (a.rfind(hole, 0) == 0) a = value + a.substr(hole.size());
            args.push_back(a);
        }
        // Reads two words, so every documented line needs at least a command and one argument.
        SCOPED_TRACE(line[0] + " " + line[1]);
        const RunResult r = runHost(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Inputs and outputs alike must exist afterwards, so a command that exits with 0 but
        // writes no file still fails.
        for (const std::string& a : args)
            if (a.rfind(dir.base(), 0) == 0) {
                EXPECT_TRUE(fileExists(a)) << a;
            }
    }
}

}  // namespace
