// response finds the -3 dB points that the cascades' transfer functions,
// evaluated in closed form here, put there.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <regex>

#include "host_runner.h"

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// One smoothing stage as a two-state linear system, s' = A s + B x and
// y = C s + D x with s = (level, trend), from its update equations; its
// frequency response is C (zI - A)^-1 B + D.
Complex stageResponse(double c, Complex z) {
    const double d = 1 - c;
    // trend' = c x - c level + d trend;  p = d (c trend' + level)
    const double pX = d * c * c, pL = d * (1 - c * c), pT = d * d * c;
    const double a[2][2] = {{(1 + c) * pL, (1 + c) * pT}, {-c, d}};
    const double b[2] = {(1 + c) * pX + c * c, c};
    const double cy[2] = {pL, pT}, dy = pX + c;  // y = p + c x
    const Complex m00 = z - a[0][0], m01 = -a[0][1], m10 = -a[1][0], m11 = z - a[1][1];
    const Complex det = m00 * m11 - m01 * m10;
    const Complex s0 = (m11 * b[0] - m01 * b[1]) / det, s1 = (m00 * b[1] - m10 * b[0]) / det;
    return cy[0] * s0 + cy[1] * s1 + dy;
}

// 13 stages in series for the lowpass; the input minus the mean of the 21
// stage outputs for the hipass.
double cascadeDb(bool hipass, double c, double hz, double rate) {
    const Complex h = stageResponse(c, std::polar(1.0, 2 * kPi * hz / rate));
    Complex total = 1.0;
    if (hipass) {
        Complex power = 1.0, sum = 0.0;
        for (int i = 0; i < 21; ++i) sum += (power *= h);
        total = 1.0 - sum / 21.0;
    } else {
        for (int i = 0; i < 13; ++i) total *= h;
    }
    return 20 * std::log10(std::abs(total));
}

// The band edge on a fine log grid: the lowest rise through -3 dB for the
// hipass, the highest fall for the lowpass.
double expectedEdge(bool hipass, double value, double rate) {
    const double c = hipass ? std::pow(value, rate / 44100 + 2) : std::pow(value, rate / 44100);
    const int steps = 200000;
    double edge = NAN, prevHz = 1, prevDb = cascadeDb(hipass, c, prevHz, rate);
    for (int i = 1; i <= steps; ++i) {
        const double hz = std::pow(rate / 2, static_cast<double>(i) / steps);
        const double db = cascadeDb(hipass, c, hz, rate);
        if ((prevDb < -3) != (db < -3)) {
            const double t = (-3 - prevDb) / (db - prevDb);
            const double at = std::exp(std::log(prevHz) + t * (std::log(hz) - std::log(prevHz)));
            if (hipass && db >= -3) return at;
            if (!hipass && db < -3) edge = at;
        }
        prevHz = hz, prevDb = db;
    }
    return edge;
}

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
        const std::string setting = e.parameter + ("=" + std::to_string(e.value));
        SCOPED_TRACE(setting + " at " + std::to_string(e.rate) + " by " + e.stimulus);
        const RunResult r =
            runHost({"response", "--curve", setting, "--rate", std::to_string(e.rate), "--stimulus",
                     e.stimulus, testPaths().plugin});
        ASSERT_EQ(r.status, 0) << r.err;
        // "... -3 dB at 84.5 Hz (rising), 383.7 Hz (falling)"
        std::vector<double> rising, falling;
        const std::regex point("([0-9.]+) Hz \\((rising|falling)\\)");
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), point), end; it != end; ++it)
            ((*it)[2] == "rising" ? rising : falling).push_back(std::stod((*it)[1]));
        ASSERT_FALSE((hipass ? rising : falling).empty()) << r.out;
        const double found = hipass ? rising.front() : falling.back();
        const double expected = expectedEdge(hipass, e.value, e.rate);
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
    EXPECT_NE(csv.find("\"Hipass=0.4\",32000,16000.000000,"), std::string::npos);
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
