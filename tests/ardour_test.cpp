// Vaskel2 in a real host: Ardour 7, headless through its Lua session tool.
// Ardour scans the built plug-ins with its own scanners, records white noise
// from its dummy backend on a stereo track, and exports the track through
// each format in turn; every format's export is the same audio (up to the
// dither, whose noise each instance draws from its own seed) and differs
// from the plain track. Skipped when Ardour is not installed.
//   ardour_tests --ardour-lua=PROGRAM --script=ardour_render.lua
//                --plugin=Vaskel2.so --lv2-bundles=FOLDER --lv2-uri=URI
//                [--vst3=Vaskel2.vst3]
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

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

struct Stereo {
    int rate = 0;
    std::vector<float> samples;  // interleaved
};

Stereo readExport(const fs::path& folder) {
    Stereo audio;
    for (const auto& entry : fs::directory_iterator(folder)) {
        SF_INFO info{};
        SNDFILE* file = sf_open(entry.path().c_str(), SFM_READ, &info);
        if (!file) continue;
        if (info.channels == 2) {
            audio.rate = info.samplerate;
            audio.samples.resize(static_cast<size_t>(info.frames) * 2);
            sf_readf_float(file, audio.samples.data(), info.frames);
        }
        sf_close(file);
    }
    return audio;
}

double largestDifference(const Stereo& a, const Stereo& b) {
    if (a.samples.size() != b.samples.size() || a.samples.empty()) return INFINITY;
    double largest = 0;
    for (size_t i = 0; i < a.samples.size(); ++i)
        largest = std::fmax(largest, std::fabs(double(a.samples[i]) - b.samples[i]));
    return largest;
}

// An export preset of Ardour's own float WAV format, which its simple export
// takes by id.
constexpr const char* kPresetId = "6f1c0e1e-5a0b-4c55-9a51-7c1f4e2b9d10";
void writeFloatPreset(const fs::path& configHome) {
    const fs::path folder = configHome / "ardour7" / "export";
    fs::create_directories(folder);
    std::ofstream(folder / "vaskel2-float.preset")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<ExportPreset id=\"" << kPresetId << "\" name=\"Vaskel2 float\">\n"
        << "  <ExportFormat id=\"20b4ab09-6452-4cb3-bd66-b921cdbd2942\"/>\n"
        << "  <ExportFilename><Folder relative=\"1\" path=\"export\"/>"
        << "<Field name=\"label\" enabled=\"1\"/></ExportFilename>\n"
        << "</ExportPreset>\n";
}

}  // namespace

TEST(Ardour, RendersTheSameAudioThroughEveryFormat) {
    const std::string& luaSession = testOption("ardour-lua");
    if (luaSession.empty()) GTEST_SKIP() << "Ardour 7 (ardour7-lua) is not installed";
    ScratchTree scratch;
    ASSERT_FALSE(scratch.path.empty());
    // Ardour's settings and scan caches in the scratch tree, not the user's.
    const fs::path config = scratch.path / "config", cache = scratch.path / "cache";
    writeFloatPreset(config);
    const fs::path vst = scratch.path / "vst";
    fs::create_directories(vst);
    fs::copy_file(testOption("plugin"), vst / "Vaskel2.so");
    const std::string env = "env HOME=" + quoted(scratch.path.string()) +
                            " XDG_CONFIG_HOME=" + quoted(config.string()) +
                            " XDG_CACHE_HOME=" + quoted(cache.string()) +
                            " LV2_PATH=" + quoted(testOption("lv2-bundles")) +
                            " LXVST_PATH=" + quoted(vst.string()) +
                            " VST_PATH=" + quoted(vst.string());

    std::string output;
    const std::string vst3 = testOption("vst3");
    const std::string paths = env + " VST3_PATH=" + quoted(fs::path(vst3).parent_path().string());
    const std::string luaScript =
        paths + " " + quoted(luaSession) + " " + quoted(testOption("script"));
    ASSERT_EQ(run(luaScript + " discover", output), 0) << output;
    const std::string scanners = "LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/";
    ASSERT_EQ(
        run(env + " " + scanners + "ardour-vst-scanner " + quoted((vst / "Vaskel2.so").string()),
            output),
        0)
        << output;
    std::vector<std::string> formats = {"lv2=LV2:" + testOption("lv2-uri"),
                                        "vst2=LXVST:1987275570"};
    if (!vst3.empty()) {
        ASSERT_EQ(run(env + " " + scanners + "ardour-vst3-scanner " + quoted(vst3), output), 0)
            << output;
        formats.push_back("vst3=VST3:" + testOption("vst3-uid"));
    }

    std::string command = luaScript + " " + quoted((scratch.path / "session").string()) + " " +
                          quoted((scratch.path / "export").string()) + " " + kPresetId +
                          " 0.25 0.5";
    for (const std::string& f : formats) command += " " + quoted(f);
    ASSERT_EQ(run(command, output), 0) << output;
    ASSERT_NE(output.find("ardour_render: done"), std::string::npos) << output;

    const Stereo input = readExport(scratch.path / "export" / "input");
    ASSERT_EQ(input.rate, 48000);
    ASSERT_GT(input.samples.size(), 48000u * 2);
    const Stereo lv2 = readExport(scratch.path / "export" / "lv2");
    // The settings took: a lowpass near 1.3 kHz and a hipass near 85 Hz
    // leave white noise far from itself.
    EXPECT_GT(largestDifference(lv2, input), 0.1);
    for (const std::string& f : formats) {
        const std::string name = f.substr(0, f.find('='));
        SCOPED_TRACE(name);
        const Stereo rendered = readExport(scratch.path / "export" / name);
        // White noise at full scale passes at well below 0.5: the dither
        // moves a sample by at most one float step there, 2^-25 below 0.5.
        EXPECT_LT(largestDifference(rendered, lv2), 1e-7);
    }
}
