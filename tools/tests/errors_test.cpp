// Every error a user can run into: one line on standard error naming the
// problem, a non-zero status, and nothing written, not even a partial file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include "audio_files.h"
#include "host_runner.h"

namespace {

// A command line and a fragment that standard error must contain. The message may hold
// placeholders as well, and they are filled in the same way as those in the arguments.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // {dir}/, {plugin} and {fixtures}/ are filled in
    const char* message;
};

// These commands are well formed but cannot be carried out, so each must end with status 1.
// Messages are fragments, which lets a case leave out text that depends on the plug-in, such as
// the range after "(reachable: ". The response case with two curves puts a valid one before the
// bad one: even then neither the SVG nor the CSV file may be written.
const ErrorCase kErrors[] = {
    {"missing input",
     {"render", "{plugin}", "{dir}/none.wav", "{dir}/out.wav"},
     "cannot read audio file '{dir}/none.wav'"},
    {"input not audio",
     {"render", "{plugin}", "{dir}/text.wav", "{dir}/out.wav"},
     "cannot read audio file '{dir}/text.wav'"},
    {"more than two channels",
     {"render", "{plugin}", "{dir}/three.wav", "{dir}/out.wav"},
     "'{dir}/three.wav' has 3 channels"},
    {"missing plug-in",
     {"render", "{dir}/none.so", "{dir}/in.wav", "{dir}/out.wav"},
     "cannot open plug-in '{dir}/none.so': No such file or directory"},
    {"plug-in not a library",
     {"render", "{dir}/text.wav", "{dir}/in.wav", "{dir}/out.wav"},
     "cannot load plug-in '{dir}/text.wav'"},
    {"no entry point",
     {"render", "{fixtures}/no_entry.so", "{dir}/in.wav", "{dir}/out.wav"},
     "is not a VST 2 plug-in: it exports neither VSTPluginMain nor main"},
    {"null effect",
     {"render", "{fixtures}/null_effect.so", "{dir}/in.wav", "{dir}/out.wav"},
     "is not a VST 2 plug-in: its entry point returned no effect"},
    {"wrong magic",
     {"render", "{fixtures}/bad_magic.so", "{dir}/in.wav", "{dir}/out.wav"},
     "is not a VST 2 plug-in: its record's magic is 0x4E6F7065, not 'VstP'"},
    {"unknown parameter",
     {"render", "--set", "Cutoff=0.5", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "unknown parameter 'Cutoff' (Vaskel2 has: Lowpass, Hipass)"},
    {"value not a number",
     {"render", "--set", "Lowpass=half", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "value for Lowpass 'half' is not a number"},
    {"index out of range",
     {"render", "--set", "2=0.5", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "parameter index 2 is outside 0..1"},
    {"value out of range",
     {"render", "--set", "Hipass=1.5", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "value 1.5 for Hipass is outside 0..1"},
    {"frequency with an unknown unit",
     {"save-preset", "--set", "Hipass=80MHz", "{plugin}", "{dir}/out.fxp"},
     "value for Hipass '80MHz' has an unknown unit (use Hz or kHz)"},
    {"frequency not above 0",
     {"save-preset", "--set", "Lowpass=0kHz", "{plugin}", "{dir}/out.fxp"},
     "value for Lowpass '0kHz' is not a frequency above 0 Hz"},
    {"frequency not a number",
     {"render", "--set", "Lowpass=1.2.3kHz", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "value for Lowpass '1.2.3kHz' is not a number"},
    {"frequency out of reach at the input's rate",
     {"render", "--set", "Hipass=30kHz", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "Hipass=30kHz: no value puts a -3 dB edge at 30 kHz at 44100 Hz (reachable: "},
    {"response: curve frequency out of reach",
     {"response", "--curve", "Lowpass=5Hz", "--rate", "48000", "--csv", "{dir}/out.csv",
      "{plugin}"},
     "Lowpass=5Hz: no value puts a -3 dB edge at 5 Hz at 48000 Hz"},
    {"missing preset",
     {"render", "--preset", "{dir}/none.fxp", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "cannot open '{dir}/none.fxp'"},
    {"no 64-bit path",
     {"render", "--precision", "64", "{fixtures}/main_only.so", "{dir}/in.wav", "{dir}/out.wav"},
     "has no 64-bit processing path"},
    {"output folder missing",
     {"render", "{plugin}", "{dir}/in.wav", "{dir}/no/out.wav"},
     "cannot write '{dir}/no/out.wav'"},
    {"unknown output type",
     {"render", "{plugin}", "{dir}/in.wav", "{dir}/out.mp3"},
     "cannot tell the format of '{dir}/out.mp3'"},
    {"save: unknown parameter",
     {"save-preset", "--set", "Gain=1", "{plugin}", "{dir}/out.fxp"},
     "unknown parameter 'Gain'"},
    {"save: not a plug-in",
     {"save-preset", "{fixtures}/bad_magic.so", "{dir}/out.fxb"},
     "is not a VST 2 plug-in"},
    {"show: missing file", {"show-preset", "{dir}/none.fxp"}, "cannot open '{dir}/none.fxp'"},
    {"response: value not a number",
     {"response", "--curve", "Lowpass=0.2", "--curve", "Hipass=x", "--svg", "{dir}/out.svg",
      "--csv", "{dir}/out.csv", "{plugin}"},
     "value for Hipass 'x' is not a number"},
    {"response: unknown parameter",
     {"response", "--set", "Q=1", "--svg", "{dir}/out.svg", "{plugin}"},
     "unknown parameter 'Q'"},
    {"response: not a plug-in",
     {"response", "--csv", "{dir}/out.csv", "{dir}/text.wav"},
     "cannot load plug-in"},
};

// Replaces placeholders wherever they stand, not only at the start, because messages carry them
// inside quotes: "cannot open '{dir}/none.fxp'" gets the scratch path between the same quotes.
// Text without a placeholder comes back unchanged.
std::string filledIn(std::string s, const std::string& dir) {
    const std::pair<std::string, std::string> holes[] = {
        {"{dir}", dir}, {"{plugin}", testPaths().plugin}, {"{fixtures}", testPaths().fixtures}};
    // The search starts again from the beginning after each replacement and ends when the
    // placeholder is gone, so a value must not contain its own placeholder.
    for (const auto& [hole, value] : holes)
        for (size_t at; (at = s.find(hole)) != std::string::npos;)
            s.replace(at, hole.size(), value);
    return s;
}

// Runs each case in a scratch folder holding the inputs the cases name.
void expectRefused(const ErrorCase& e, int status) {
    // The checks below are shared by all cases, so a failure needs the case's name to be traced
    // back.
    SCOPED_TRACE(e.name);
    // A new folder for each case keeps files left by one from affecting the next.
    ScratchDir scratch;
    const std::string& dir = scratch.base();
    // A valid stereo input, so that a refusal comes from what the case is about and not from the
    // audio. Its rate, 44100, is also the one named in the message for Hipass=30kHz.
    writeAudio(scratch / "in.wav", testSignal(2, 44100, 1000), SF_FORMAT_FLOAT);
    writeAudio(scratch / "three.wav", testSignal(3, 44100, 1000), SF_FORMAT_FLOAT);
    // Serves as bad audio and as a bad library. It exists, so the host must get past finding the
    // file and fail on its contents, unlike with none.wav and none.so.
    writeFile(scratch / "text.wav", "not audio, not a library\n");
    // Taken once the inputs are in place, so the comparison at the end shows only what the host
    // itself added or removed.
    const std::vector<std::string> before = scratch.files();
    std::vector<std::string> args;
    for (const std::string& a : e.args) args.push_back(filledIn(a, dir));

    // The captured output goes to a separate scratch folder made by runProgram, so it does not
    // show up in the file list compared below.
    const RunResult r = runHost(args);
    EXPECT_EQ(r.status, status);
    // Scripts may read standard output as the result, so a refused command must leave it empty.
    EXPECT_EQ(r.out, "");
    // The message is filled in with the same folder as the arguments, so a path quoted by the host
    // must be the very one it was given.
    EXPECT_NE(r.err.find(filledIn(e.message, dir)), std::string::npos) << r.err;
    // The bare "vsthost" shows the command list in place of a message.
    if (!e.args.empty()) {
        // Exactly one newline means a single line that is also properly ended; a second line or a
        // missing line end both fail.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Both lists are sorted, so they compare directly. An output file, a temporary file or a newly
    // made folder such as "no" would appear as an extra name.
    EXPECT_EQ(scratch.files(), before);
}

// The checks inside do not stop the test at the first failure, so one run shows every case that
// goes wrong.
TEST(Errors, OneLineNonZeroStatusNothingWritten) {
    for (const ErrorCase& e : kErrors) expectRefused(e, 1);
}

// Wrong use of the command line is told apart by status 2: one line naming
// the option or argument, and nothing written.
const ErrorCase kUsageMistakes[] = {
    {"no command", {}, "Usage: vsthost"},
    {"unknown command", {"frobnicate"}, "unknown command 'frobnicate'"},
    {"missing argument", {"render", "{plugin}", "{dir}/in.wav"}, "OUT is required"},
    {"extra argument", {"info", "{plugin}", "more"}, "not expected: more"},
    {"unknown option",
     {"render", "--no-such-option", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "not expected: --no-such-option"},
    {"option without its value", {"info", "{plugin}", "--set"}, "--set"},
    {"bad precision",
     {"render", "--precision", "16", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "--precision: 16 not in {32,64}"},
    {"block not a number",
     {"render", "--block=many", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "--block"},
    {"unknown sample format",
     {"render", "--sample-format", "pcm8", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "--sample-format: pcm8 not in"},
    {"seed below 0",
     {"render", "--seed", "-1", "{plugin}", "{dir}/in.wav", "{dir}/out.wav"},
     "--seed"},
    {"rate out of range",
     {"save-preset", "--rate", "10", "--set", "Hipass=80Hz", "{plugin}", "{dir}/out.fxp"},
     "--rate: Value 10 not in range"},
    {"unknown stimulus",
     {"response", "--stimulus", "chirp", "--csv", "{dir}/out.csv", "{plugin}"},
     "--stimulus: chirp not in"},
    {"setting without =",
     {"save-preset", "--set", "Lowpass", "{plugin}", "{dir}/out.fxp"},
     "parameter setting 'Lowpass' is not NAME=VALUE"},
};

// The same checks as for the other errors, with status 2 in place of 1. The "no command" case has
// no arguments and so skips the one-line rule, but it must still print the usage text on standard
// error and write nothing.
TEST(Errors, UsageMistakesExitWithTwo) {
    for (const ErrorCase& e : kUsageMistakes) expectRefused(e, 2);
}

}  // namespace
