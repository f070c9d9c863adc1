// response finds the -3 dB points that the cascades' transfer functions,
// evaluated in closed form here, put there.
#include <gtest/gtest.h>

#include <regex>

#include "cascade_model.h"
#include "host_runner.h"

namespace {

struct EdgeCase {
    const char* parameter;
    double value;
    double rate;
    const char* stimulus;
};

const EdgeCase kEdges[] = {
    {"Lowpass", 0.25, 44100, "impulse"}, {"Lowpass", 0.6, 48000, "impulse"},
    {"Hipass", 0.5, 44100, "impulse"},   {"Hipass", 0.3, 48000, "impulse"},
    {"Lowpass", 0.1, 48000, "sweep"},    {"Hipass", 0.6, 44100, "sweep"},
};

TEST(Response, FindsTheCascadesMinus3dBPoints) {
    for (const EdgeCase& e : kEdges) {
        const bool hipass = std::string(e.parameter) == "Hipass";
        // The parentheses put a std::string into the first sum, since two C strings cannot be
        // added. to_string writes six decimals, so the option reads "Lowpass=0.250000".
        const std::string setting = e.parameter + ("=" + std::to_string(e.value));
        SCOPED_TRACE(setting + " at " + std::to_string(e.rate) + " by " + e.stimulus);
        const RunResult r =
            runHost({"response", "--curve", setting, "--rate", std::to_string(e.rate), "--stimulus",
                     e.stimulus, testPaths().plugin});
        ASSERT_EQ(r.status, 0) << r.err;
        // "... -3 dB at 84.5 Hz (rising), 383.7 Hz (falling)"
        std::vector<double> rising, falling;
        // Group 1 is the frequency and group 2 the direction, so "84.5 Hz (rising)" adds 84.5 to
        // the rising list.
        const std::regex point("([0-9.]+) Hz \\((rising|falling)\\)");
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), point), end; it != end; ++it)
            ((*it)[2] == "rising" ? rising : falling).push_back(std::stod((*it)[1]));
        // front and back below are undefined on an empty list, so the test must stop here.
        ASSERT_FALSE((hipass ? rising : falling).empty()) << r.out;
        // A response may cross -3 dB more than once; the first rising point and the last falling
        // one are taken as the band's outer edges.
        const double found = hipass ? rising.front() : falling.back();
        const double expected = expectedEdge(hipass, e.value, e.rate);
        // The tolerance is half a percent: an edge expected at 400 Hz may be reported from 398 to
        // 402 Hz.
        EXPECT_NEAR(found, expected, expected * 0.005) << r.out;
    }
}

TEST(Response, WritesOverlaidCurvesAsCsvAndSvg) {
    ScratchDir dir;
    const RunResult r = runHost({"response", "--curve", "Lowpass=0.3", "--curve", "Hipass=0.4",
                                 "--rate", "32000", "--length", "8192", "--csv", dir / "r.csv",
                                 "--svg", dir / "r.svg", testPaths().plugin});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = readFile(dir / "r.csv"), svg = readFile(dir / "r.svg");
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "setting,sample_rate_hz,frequency_hz,magnitude_db");
    // 4096 points per curve, from one bin up to half the rate.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 2 * 4096);
    // Bins are 32000 / 8192 = 3.90625 Hz apart, so the 4096th lies at 16000 Hz.
    EXPECT_NE(csv.find("\"Hipass=0.4\",32000,16000.000000,"), std::string::npos);
    // A backward search from position 0 can match only at the very start.
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    size_t lines = 0;
    for (size_t at = svg.find("<polyline"); at != std::string::npos;
         at = svg.find("<polyline", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
    for (const char* text : {"Frequency (Hz)", "Magnitude (dB)", ">1k<", ">-3 dB<", "Hipass=0.4"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
}

}  // namespace
