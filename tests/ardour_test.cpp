// Vaskel2 in a real host: Ardour 7, headless. Ardour scans the built
// plug-ins with its own scanners; its Lua session tool records white noise
// from the dummy backend on a stereo track and saves one snapshot of the
// session per format with the plug-in inserted; its export tool renders each
// snapshot, restoring the plug-in from the state Ardour saved. Every
// format's render is the same audio (up to the dither, whose noise each
// instance draws from its own seed) and differs from the recorded noise.
// Skipped when Ardour is not installed.
//   ardour_tests --ardour-lua=PROGRAM --ardour-export=PROGRAM
//                --script=ardour_render.lua --plugin=Vaskel2.so
//                --lv2-bundles=FOLDER --lv2-uri=URI [--vst3=Vaskel2.vst3 --vst3-uid=ID]
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_options.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own, removed with everything in it.
struct ScratchTree {
    fs::path path;
    ScratchTree() {
        std::string pattern = (fs::temp_directory_path() / "vaskel2-ardour-XXXXXX").string();
        path = mkdtemp(&pattern[0]) ? pattern : "";
    }
    ~ScratchTree() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command line; answers its exit status and keeps its output.
int run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The channels of a sound file, one after the other; empty when unreadable.
std::vector<std::vector<float>> readChannels(const fs::path& path, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return {};
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    if (rate) *rate = info.samplerate;
    std::vector<std::vector<float>> channels(info.channels);
    for (size_t i = 0; i < interleaved.size(); ++i)
        channels[i % info.channels].push_back(interleaved[i]);
    return channels;
}

// The recorded track: Ardour keeps a mono file per channel, "...%L" and "...%R".
std::vector<std::vector<float>> readRecording(const fs::path& session) {
    std::vector<std::vector<float>> channels(2);
    for (const auto& entry : fs::recursive_directory_iterator(session / "interchange")) {
        const std::string name = entry.path().filename().string();
        const int side = name.find("%L.") != std::string::npos   ? 0
                         : name.find("%R.") != std::string::npos ? 1
                                                                 : -1;
        if (side >= 0) channels[side] = readChannels(entry.path()).at(0);
    }
    return channels;
}

// Over the frames both have; infinite when a channel is missing or empty.
double largestDifference(const std::vector<std::vector<float>>& a,
                         const std::vector<std::vector<float>>& b) {
    if (a.size() != 2 || b.size() != 2) return INFINITY;
    double largest = 0;
    for (int ch = 0; ch < 2; ++ch) {
        const size_t n = std::min(a[ch].size(), b[ch].size());
        if (n == 0) return INFINITY;
        for (size_t i = 0; i < n; ++i)
            largest = std::fmax(largest, std::fabs(double(a[ch][i]) - b[ch][i]));
    }
    return largest;
}

}  // namespace

TEST(Ardour, RendersTheSameAudioThroughEveryFormat) {
    const std::string& luaSession = testOption("ardour-lua");
    if (luaSession.empty()) GTEST_SKIP() << "Ardour 7 (ardour7-lua) is not installed";
    ScratchTree scratch;
    ASSERT_FALSE(scratch.path.empty());
    const fs::path vst = scratch.path / "vst";
    fs::create_directories(vst);
    fs::copy_file(testOption("plugin"), vst / "Vaskel2.so");
    // Ardour trusts a scan's cache only when it is newer than the plug-in by
    // its clock's seconds: a copy made this second would not be trusted.
    fs::last_write_time(vst / "Vaskel2.so",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string vst3 = testOption("vst3");
    // Ardour's settings and scan caches in the scratch tree, not the user's.
    const std::string env = "env HOME=" + quoted(scratch.path.string()) +
                            " XDG_CONFIG_HOME=" + quoted((scratch.path / "config").string()) +
                            " XDG_CACHE_HOME=" + quoted((scratch.path / "cache").string()) +
                            " LV2_PATH=" + quoted(testOption("lv2-bundles")) +
                            " LXVST_PATH=" + quoted(vst.string()) +
                            " VST_PATH=" + quoted(vst.string()) +
                            " VST3_PATH=" + quoted(fs::path(vst3).parent_path().string()) + " ";
    const std::string script = env + quoted(luaSession) + " " + quoted(testOption("script"));

    std::string output;
    ASSERT_EQ(run(script + " discover", output), 0) << output;
    const std::string scanners = env + "LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/";
    ASSERT_EQ(run(scanners + "ardour-vst-scanner " + quoted((vst / "Vaskel2.so").string()), output),
              0)
        << output;
    std::vector<std::string> formats = {"lv2=LV2:" + testOption("lv2-uri"),
                                        "vst2=LXVST:1987275570"};
    if (!vst3.empty()) {
        ASSERT_EQ(run(scanners + "ardour-vst3-scanner " + quoted(vst3), output), 0) << output;
        formats.push_back("vst3=VST3:" + testOption("vst3-uid"));
    }

    const fs::path session = scratch.path / "session";
    std::string command = script + " " + quoted(session.string()) + " 0.25 0.5";
    for (const std::string& f : formats) command += " " + quoted(f);
    ASSERT_EQ(run(command, output), 0) << output;
    ASSERT_NE(output.find("ardour_render: done"), std::string::npos) << output;
    const auto recording = readRecording(session);
    ASSERT_GT(recording[0].size(), 48000u);

    std::vector<std::vector<float>> first;
    for (const std::string& f : formats) {
        const std::string name = f.substr(0, f.find('='));
        SCOPED_TRACE(name);
        const fs::path rendered = scratch.path / (name + ".wav");
        ASSERT_EQ(run(env + quoted(testOption("ardour-export")) + " -b float -o " +
                          quoted(rendered.string()) + " " + quoted(session.string()) + " " + name,
                      output),
                  0)
            << output;
        int rate = 0;
        const auto channels = readChannels(rendered, &rate);
        ASSERT_EQ(rate, 48000);
        ASSERT_EQ(channels.size(), 2u);
        EXPECT_GE(channels[0].size(), recording[0].size());
        // The settings took: a lowpass near 1.3 kHz and a hipass near 85 Hz
        // leave white noise far from itself.
        EXPECT_GT(largestDifference(channels, recording), 0.1);
        // The noise peaks well below 0.5, where the dither moves a sample by
        // at most one float step, 2^-25 or less.
        if (first.empty())
            first = channels;
        else
            EXPECT_LT(largestDifference(channels, first), 1e-7);
    }
}
