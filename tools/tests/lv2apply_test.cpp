// A file rendered through the LV2 bundle by lv2apply (lilv-utils, which finds
// the bundle on LV2_PATH) holds the samples that vsthost render writes
// through the VST 2 library with the same settings: lv2apply creates its
// instance with the C library generator unseeded, which is the state of
// srand(1), render's default seed.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <string>

#include "audio_files.h"
#include "host_runner.h"

namespace {

TEST(Lv2Apply, RendersWhatVsthostRendersThroughTheVstLibrary) {
    ASSERT_FALSE(testPaths().lv2Uri.empty()) << "--lv2-uri= missing";
    const struct {
        const char *lowpass, *hipass;
        int rate;
    } cases[] = {
        {"0.25", "0.5", 44100}, {"1", "0", 48000}, {"0.02", "0.9", 96000}, {"0.5", "0.5", 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("lowpass ") + c.lowpass + ", hipass " + c.hipass);
        ScratchDir dir;
        writeAudio(dir / "in.wav", testSignal(2, c.rate, 30000), SF_FORMAT_FLOAT);
        const RunResult vst = runHost({"render", "--set", std::string("Lowpass=") + c.lowpass,
                                       "--set", std::string("Hipass=") + c.hipass,
                                       testPaths().plugin, dir / "in.wav", dir / "vst.wav"});
        ASSERT_EQ(vst.status, 0) << vst.err;
        const RunResult lv2 =
            runProgram("lv2apply", {"-i", dir / "in.wav", "-o", dir / "lv2.wav", "-c", "lowpass",
                                    c.lowpass, "-c", "hipass", c.hipass, testPaths().lv2Uri});
        ASSERT_EQ(lv2.status, 0) << lv2.err;
        const Audio fromVst = readAudio(dir / "vst.wav"), fromLv2 = readAudio(dir / "lv2.wav");
        EXPECT_EQ(fromLv2.rate, c.rate);
        EXPECT_EQ(fromLv2.channels, 2);
        ASSERT_EQ(fromLv2.samples.size(), fromVst.samples.size());
        EXPECT_EQ(std::memcmp(fromLv2.samples.data(), fromVst.samples.data(),
                              fromVst.samples.size() * sizeof(double)),
                  0);
    }
}

}  // namespace
