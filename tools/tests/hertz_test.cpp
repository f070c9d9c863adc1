// Settings in hertz, as a user gives them: the value the host chooses puts
// the cascade's -3 dB edge, computed here in closed form, within 0.1 % of
// the frequency asked for at the sample rate in use; frequencies out of
// reach are refused with the range that is in reach.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <regex>

#include "audio_files.h"
#include "cascade_model.h"
#include "host_runner.h"

namespace {

// The values in a saved Vaskel2 program: its chunk, the last 8 bytes.
std::pair<float, float> savedValues(const std::string& path) {
    const std::string bytes = readFile(path);
    float lowpass = 0, hipass = 0;
    // Too short to hold both values. NaN makes the later comparisons fail, where the zeros set
    // above could pass for real settings.
    if (bytes.size() < 8) return {NAN, NAN};
    // Lowpass comes first and hipass second, each a 4-byte float in this machine's byte order.
    // Copying the bytes avoids reading a float from an address that may not be aligned for it.
    std::memcpy(&lowpass, bytes.data() + bytes.size() - 8, 4);
    std::memcpy(&hipass, bytes.data() + bytes.size() - 4, 4);
    return {lowpass, hipass};
}

// "80.002 Hz" or "1.2 kHz" in hertz.
double hertzIn(const std::string& number, const std::string& unit) {
    // Only "kHz" scales the number: "1.2" with "kHz" gives 1200, and with any other unit it stays
    // 1.2.
    return std::stod(number) * (unit == "kHz" ? 1000 : 1);
}

// The value the host reports choosing for setting, NaN if none.
double reportedValue(const RunResult& r, const std::string& setting) {
    // The setting is searched for exactly as it was given, so "Hipass=80 Hz" and "Hipass=80Hz"
    // each need their own report.
    const std::string lead = setting + ": value ";
    const size_t at = r.err.find(lead);
    // Conversion stops at the first character that cannot belong to the number, so the rest of the
    // line may follow it.
    return at == std::string::npos ? NAN : std::stod(r.err.substr(at + lead.size()));
}

// The frequency is sent to the host as text and hz is the number the result is checked against, so
// the two must state the same frequency.
struct RoundTrip {
    const char* parameter;
    const char* frequency;  // as given
    double hz;
    double rate;
};

// Both parameters are asked for 80 Hz at three rates; the other cases spread out from 1 Hz to 15
// kHz.
const RoundTrip kRoundTrips[] = {
    {"Hipass", "80Hz", 80, 44100},     {"Hipass", "80Hz", 80, 48000},
    {"Hipass", "80Hz", 80, 96000},     {"Lowpass", "80Hz", 80, 44100},
    {"Lowpass", "80Hz", 80, 48000},    {"Lowpass", "80Hz", 80, 96000},
    {"Hipass", "1Hz", 1, 44100},       {"Lowpass", "15kHz", 15000, 96000},
    {"Hipass", "6.5kHz", 6500, 48000}, {"Lowpass", "14.5Hz", 14.5, 44100},
};

TEST(Hertz, SavedValuePutsTheEdgeThereAtEachRate) {
    for (const RoundTrip& t : kRoundTrips) {
        const std::string setting = std::string(t.parameter) + "=" + t.frequency;
        // The cast drops the decimals: to_string on the double would give "44100.000000".
        const std::string rate = std::to_string(static_cast<int>(t.rate));
        SCOPED_TRACE(setting + " at " + rate);
        ScratchDir dir;
        const RunResult r = runHost(
            {"save-preset", "--rate", rate, "--set", setting, testPaths().plugin, dir / "p.fxp"});
        ASSERT_EQ(r.status, 0) << r.err;
        const bool hipass = std::string(t.parameter) == "Hipass";
        const auto [lowpass, hipassValue] = savedValues(dir / "p.fxp");
        const float value = hipass ? hipassValue : lowpass;
        // The edge is worked out from the saved value alone, not from what the host reports. The
        // tolerance is relative: 80 Hz allows 0.08 Hz either way.
        EXPECT_NEAR(expectedEdge(hipass, value, t.rate), t.hz, t.hz * 0.001);
        // The other parameter keeps its default; the value reported is the one saved.
        EXPECT_EQ(hipass ? lowpass : hipassValue, hipass ? 1.0f : 0.0f);
        // The report is decimal text and the saved value a float, so they are compared to within a
        // millionth and not for equality.
        EXPECT_NEAR(reportedValue(r, setting), value, 1e-6 * value) << r.err;
        EXPECT_NE(r.out.find(std::string(t.parameter) + " "), std::string::npos) << r.out;
    }
}

// Close edges move each other; both hold in the state saved, whichever
// comes first.
TEST(Hertz, BothCascadesInHertzHoldTogether) {
    for (const auto& order : {std::vector<std::string>{"Hipass=200Hz", "Lowpass=1kHz"},
                              std::vector<std::string>{"Lowpass=1kHz", "Hipass=200Hz"}}) {
        SCOPED_TRACE(order[0]);
        ScratchDir dir;
        const RunResult r = runHost({"save-preset", "--set", order[0], "--set", order[1],
                                     testPaths().plugin, dir / "p.fxp"});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto [lowpass, hipass] = savedValues(dir / "p.fxp");
        // Each cascade also lowers the level at the other's edge, so the edges are looked for with
        // both in series, not with expectedEdge. No --rate was given, so the check uses the
        // default of 44100.
        EXPECT_NEAR(bandEdge(true, lowpass, hipass, 44100), 200, 0.2);
        EXPECT_NEAR(bandEdge(false, lowpass, hipass, 44100), 1000, 1);
    }
}

// render finds the value at the input's rate, response at each --rate.
TEST(Hertz, RenderAndResponseUseTheirOwnRate) {
    ScratchDir dir;
    // The input's rate differs from the default of 44100, so a value chosen for the default would
    // miss the edge.
    writeAudio(dir / "in.wav", testSignal(2, 96000, 4000), SF_FORMAT_FLOAT);
    const RunResult render = runHost(
        {"render", "--set", "Lowpass=1.2kHz", testPaths().plugin, dir / "in.wav", dir / "out.wav"});
    ASSERT_EQ(render.status, 0) << render.err;
    const double value = reportedValue(render, "Lowpass=1.2kHz");
    EXPECT_NEAR(expectedEdge(false, value, 96000), 1200, 1.2);
    // Proves that the check above can tell the rates apart: at 44100 the same value must put the
    // edge more than 1 % away from 1200 Hz.
    EXPECT_GT(std::fabs(expectedEdge(false, value, 44100) / 1200 - 1), 0.01);
    EXPECT_EQ(readAudio(dir / "out.wav").frames(), 4000);

    const RunResult response = runHost({"response", "--curve", "Hipass=80Hz", "--rate", "48000",
                                        "--rate", "96000", testPaths().plugin});
    ASSERT_EQ(response.status, 0) << response.err;
    for (const char* rate : {"48000", "96000"}) {
        // The pattern cannot cross a line end, so the edge captured belongs to the line for this
        // rate.
        const std::regex line(std::string("Hipass=80Hz at ") + rate +
                              " Hz: [^\n]*?: ([0-9.]+) Hz \\(rising\\)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(response.out, m, line)) << response.out;
        EXPECT_NEAR(std::stod(m[1]), 80, 0.08) << rate;
    }
    // One line of standard error for each of the two rates, as the value is chosen anew for each.
    EXPECT_EQ(std::count(response.err.begin(), response.err.end(), '\n'), 2) << response.err;
}

TEST(Hertz, UnitsInAnyCaseMeanTheSame) {
    const RunResult plain = runHost({"info", "--set", "Hipass=80Hz", testPaths().plugin});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const double value = reportedValue(plain, "Hipass=80Hz");
    for (const char* text : {"80hz", "80HZ", "0.08kHz", "0.08khz", "0.08KHZ", "80 Hz", "8e1Hz"}) {
        const std::string setting = std::string("Hipass=") + text;
        const RunResult r = runHost({"info", "--set", setting, testPaths().plugin});
        ASSERT_EQ(r.status, 0) << r.err;
        // Equality is exact because all spellings mean 80 Hz and must lead to the same choice. A
        // missing report gives NaN, which equals nothing, so it fails here too.
        EXPECT_EQ(reportedValue(r, setting), value) << r.err;
    }
}

// The rate stays text because it is only passed on to the command line.
struct Unreachable {
    const char* setting;
    const char* rate;
};

// Each parameter has one frequency below its range and one above it.
const Unreachable kUnreachable[] = {
    {"Lowpass=5Hz", "44100"},
    {"Lowpass=30kHz", "44100"},
    {"Hipass=20kHz", "48000"},
    {"Hipass=0.2Hz", "96000"},
};

// The range named is the range reached: just inside both ends succeeds,
// just outside fails.
TEST(Hertz, UnreachableFrequencyNamesTheReachableRange) {
    for (const Unreachable& u : kUnreachable) {
        SCOPED_TRACE(std::string(u.setting) + " at " + u.rate);
        ScratchDir dir;
        const RunResult r = runHost({"save-preset", "--rate", u.rate, "--set", u.setting,
                                     testPaths().plugin, dir / "p.fxp"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(dir.files().empty());
        // Captures each end as a number and a unit, since the low end may be in Hz and the high
        // end in kHz.
        const std::regex reach(
            "no value puts a -3 dB edge at .*\\(reachable: ([0-9.]+) (Hz|kHz) "
            "to ([0-9.]+) (Hz|kHz)\\)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.err, m, reach)) << r.err;
        const double low = hertzIn(m[1], m[2]), high = hertzIn(m[3], m[4]);
        // Keeps what stands before the equals sign: "Lowpass=5Hz" gives "Lowpass".
        const std::string name =
            std::string(u.setting).substr(0, std::strchr(u.setting, '=') - u.setting);
        // The margins, 1 % inside and 2 % outside, leave room for rounding in the printed ends. A
        // low end of 10 Hz would be tried at 10.1, which must work, and at 9.8, which must not.
        for (const auto& [hz, status] : {std::pair<double, int>{low * 1.01, 0},
                                         {high * 0.99, 0},
                                         {low * 0.98, 1},
                                         {high * 1.02, 1}}) {
            const std::string setting = name + "=" + std::to_string(hz) + "Hz";
            const RunResult ok = runHost({"save-preset", "--rate", u.rate, "--set", setting,
                                          testPaths().plugin, dir / "p.fxp"});
            EXPECT_EQ(ok.status, status) << setting << ": " << ok.err;
        }
    }
}

}  // namespace
