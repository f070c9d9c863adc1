// A plug-in from elsewhere: DISTRHO's 3 Band EQ from Debian's dpf-plugins-vst,
// which exports only "main", has no 64-bit path and keeps no state chunk.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <regex>

#include "audio_files.h"
#include "host_runner.h"

namespace {

double rmsDb(const Audio& a) {
    double sum = 0;
    for (double v : a.samples) sum += v * v;
    return 10 * std::log10(sum / a.samples.size());
}

class ThirdParty : public testing::Test {
protected:
    void SetUp() override {
        library = testPaths().thirdParty;
        if (library.empty() || !fileExists(library))
            GTEST_SKIP() << "3BandEQ-vst.so not found (Debian package dpf-plugins-vst): "
                            "the third-party plug-in is not tested";
        writeAudio(dir / "in.wav", testSignal(2, 48000, 24000), SF_FORMAT_FLOAT);
    }
    std::string library;
    ScratchDir dir;
};

// The plug-in's own value text says what gain a Master setting means; the
// rendered file must show that gain.
TEST_F(ThirdParty, RendersWithTheGainItsMasterSettingShows) {
    const RunResult info = runHost({"info", "--set", "Master=0.2", library});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("(entry point main)"), std::string::npos) << info.out;
    std::smatch shown;
    ASSERT_TRUE(
        std::regex_search(info.out, shown, std::regex("Master += 0\\.2 +\\((-?[0-9.]+) dB")))
        << info.out;

    const RunResult r =
        runHost({"render", "--set", "Master=0.2", library, dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio in = readAudio(dir / "in.wav"), out = readAudio(dir / "out.wav");
    EXPECT_EQ(out.frames(), in.frames());
    EXPECT_EQ(out.channels, 2);
    EXPECT_NEAR(rmsDb(out) - rmsDb(in), std::stod(shown[1]), 0.2);
}

// Without chunks its programs are saved as parameter values ('FxCk'). Setting
// a parameter makes this plug-in recompute its filters, so loading the file
// is compared with setting every parameter to the value the file shows.
TEST_F(ThirdParty, ProgramOfParameterValuesRoundTrips) {
    ASSERT_EQ(
        runHost({"save-preset", "--set", "Low=0.1", "--set", "Master=0.7", library, dir / "eq.fxp"})
            .status,
        0);
    EXPECT_EQ(readFile(dir / "eq.fxp").substr(8, 4), "FxCk");
    const RunResult shown = runHost({"show-preset", dir / "eq.fxp"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    std::vector<std::string> settings = {"render"};
    std::vector<double> values;
    const std::regex value("\\n +([0-9]+) = ([-0-9.e]+)");
    for (std::sregex_iterator it(shown.out.begin(), shown.out.end(), value), end; it != end; ++it) {
        settings.insert(settings.end(), {"--set", (*it)[1].str() + "=" + (*it)[2].str()});
        values.push_back(std::stod((*it)[2]));
    }
    ASSERT_EQ(values.size(), 6u) << shown.out;
    EXPECT_NEAR(values[0], 0.1, 1e-6);
    EXPECT_NEAR(values[3], 0.7, 1e-6);
    settings.insert(settings.end(), {library, dir / "in.wav", dir / "b.wav"});
    ASSERT_EQ(runHost(settings).status, 0);
    ASSERT_EQ(
        runHost({"render", "--preset", dir / "eq.fxp", library, dir / "in.wav", dir / "a.wav"})
            .status,
        0);
    EXPECT_EQ(readAudio(dir / "a.wav").samples, readAudio(dir / "b.wav").samples);
    // Our plug-in's preset is not for it.
    ASSERT_EQ(runHost({"save-preset", testPaths().plugin, dir / "vsk2.fxp"}).status, 0);
    const RunResult refused =
        runHost({"render", "--preset", dir / "vsk2.fxp", library, dir / "in.wav", dir / "c.wav"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("was made for the plug-in 'vsk2'"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fileExists(dir / "c.wav"));
}

}  // namespace

namespace {

// Settings in hertz know nothing of Vaskel2: a gain that moves the edge of
// this plug-in's low band is found by measuring it, and a gain that moves
// no edge (Master scales the whole band) is refused.
TEST_F(ThirdParty, SettingsInHertzFollowItsOwnEdges) {
    // Its programs load differently from settings (see above), so the value
    // reported is set again and measured.
    const RunResult set =
        runHost({"save-preset", "--rate", "48000", "--set", "Low=100Hz", library, dir / "low.fxp"});
    ASSERT_EQ(set.status, 0) << set.err;
    std::smatch value;
    ASSERT_TRUE(std::regex_search(set.err, value, std::regex("Low=100Hz: value ([0-9.]+)")))
        << set.err;
    const RunResult measured =
        runHost({"response", "--set", "Low=" + value[1].str(), "--rate", "48000", library});
    ASSERT_EQ(measured.status, 0) << measured.err;
    std::smatch edge;
    ASSERT_TRUE(std::regex_search(measured.out, edge, std::regex("([0-9.]+) Hz \\(rising\\)")))
        << measured.out;
    EXPECT_NEAR(std::stod(edge[1]), 100, 0.1) << measured.out;

    const RunResult none =
        runHost({"save-preset", "--set", "Master=1kHz", library, dir / "master.fxp"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("Master=1kHz: no value puts a -3 dB edge at 1 kHz at 44100 Hz"),
              std::string::npos)
        << none.err;
    EXPECT_FALSE(fileExists(dir / "master.fxp"));
}

}  // namespace
