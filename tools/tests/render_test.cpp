// render, as a user runs it, against the plug-in's own output when driven
// directly through its record in this process.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "audio_files.h"
#include "direct_effect.h"
#include "host_runner.h"

namespace {

// Index of the first sample that differs, or -1 when both are identical.
long long firstDifference(const Audio& a, const Audio& b) {
    if (a.channels != b.channels || a.samples.size() != b.samples.size()) return 0;
    for (size_t i = 0; i < a.samples.size(); ++i)
        if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(double)) != 0)
            return static_cast<long long>(i);
    return -1;
}

struct RenderCase {
    const char* name;
    int channels, rate, frames;
    std::vector<std::string> options;  // as typed
    DirectRun expected;                // the same run, driven directly
};

// The plug-in seeds its noise from rand(): the host seeds rand() with --seed
// (default 1) just before creating the instance, and the direct run does the
// same, so the 32-bit path's dither is comparable sample for sample.
const RenderCase kCases[] = {
    {"stereo, 32-bit, by name",
     2,
     44100,
     20000,
     {"--seed", "7", "--set", "Lowpass=0.25", "--set", "Hipass=0.5"},
     {7, 512, false, {{0, 0.25f}, {1, 0.5f}}}},
    {"stereo, 64-bit, by index, odd block",
     2,
     48000,
     20000,
     {"--seed=3", "--precision", "64", "--block", "100", "--set", "0=0.3", "--set", "1=0.2",
      "--sample-format", "double"},
     {3, 100, true, {{0, 0.3f}, {1, 0.2f}}}},
    {"mono feeds both inputs, 32-bit, any case",
     1,
     44100,
     15000,
     {"--seed", "11", "--block", "333", "--set", "hipass=0.7"},
     {11, 333, false, {{1, 0.7f}}}},
    {"mono, 64-bit, defaults and default seed",
     1,
     96000,
     15000,
     {"--precision", "64", "--block", "4096", "--sample-format", "double"},
     {1, 4096, true, {}}},
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderMatchesTheEffect : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderMatchesTheEffect, SampleForSample) {
    const RenderCase& c = GetParam();
    ScratchDir dir;
    const Audio input = testSignal(c.channels, c.rate, c.frames);
    writeAudio(dir / "in.wav", input, SF_FORMAT_FLOAT);
    std::vector<std::string> args = {"render"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {testPaths().plugin, dir / "in.wav", dir / "out.wav"});
    const RunResult r = runHost(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const Audio rendered = readAudio(dir / "out.wav");
    const Audio expected = directRender(testPaths().plugin, input, c.expected);
    EXPECT_EQ(rendered.rate, c.rate);
    EXPECT_EQ(rendered.channels, 2);
    EXPECT_EQ(rendered.frames(), input.frames());
    EXPECT_EQ(firstDifference(rendered, expected), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderMatchesTheEffect, testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// Without a common seed the 32-bit path's dither differs: the seed is what
// makes the comparison above possible, not an accident of the signal.
TEST(Render, SeedChoosesTheDither) {
    ScratchDir dir;
    writeAudio(dir / "in.wav", testSignal(2, 44100, 5000), SF_FORMAT_FLOAT);
    for (const char* seed : {"1", "2"})
        ASSERT_EQ(runHost({"render", "--seed", seed, testPaths().plugin, dir / "in.wav",
                           dir / ("out" + std::string(seed) + ".wav")})
                      .status,
                  0);
    EXPECT_NE(firstDifference(readAudio(dir / "out1.wav"), readAudio(dir / "out2.wav")), -1);
}

// Each output format keeps the rate, the channels and the length.
TEST(Render, WritesTheFormatOfTheExtension) {
    ScratchDir dir;
    const Audio input = testSignal(2, 22050, 4000);
    writeAudio(dir / "in.flac", input, SF_FORMAT_PCM_24);
    for (const char* name : {"out.wav", "out.aiff", "out.flac"}) {
        const RunResult r = runHost({"render", testPaths().plugin, dir / "in.flac", dir / name});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        const Audio out = readAudio(dir / name);
        EXPECT_EQ(out.rate, 22050) << name;
        EXPECT_EQ(out.channels, 2) << name;
        EXPECT_EQ(out.frames(), 4000) << name;
    }
}

// A progress bar only on a terminal, and only for files of several seconds.
TEST(Render, ProgressBarOnlyOnATerminal) {
    ScratchDir dir;
    writeAudio(dir / "long.wav", testSignal(1, 8000, 8000 * 8), SF_FORMAT_FLOAT);
    const RunResult quiet =
        runHost({"render", testPaths().plugin, dir / "long.wav", dir / "a.wav"});
    ASSERT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    // script(1) gives the host a terminal for both output streams.
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script(1) is not installed; the terminal case is not run";
    writeAudio(dir / "short.wav", testSignal(1, 8000, 8000 * 2), SF_FORMAT_FLOAT);
    for (const char* name : {"long", "short"}) {
        const std::string command = "script -qec \"'" + testPaths().host + "' render '" +
                                    testPaths().plugin + "' '" + (dir / name) + ".wav' '" +
                                    (dir / "b.wav") + "'\" /dev/null >'" + (dir / "tty.txt") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string shown = readFile(dir / "tty.txt");
        if (std::string(name) == "long")
            EXPECT_NE(shown.find("] 100%"), std::string::npos) << shown;
        else
            EXPECT_EQ(shown.find('%'), std::string::npos) << shown;
    }
}

}  // namespace
