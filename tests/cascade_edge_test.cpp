// The cascades' edges in closed form: against the plain transcription of
// the stage's transfer function, against a dense scan of the response, in
// the limit of the smallest coefficients, and against the built library's
// measured impulse response.
#include "core/cascade_edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/cascade_response.h"
#include "core/parameters.h"
#include "dsp/block_values.h"
#include "effect_record.h"
#include "measured_edge.h"
#include "plugin_library.h"
#include "tools/tests/cascade_model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double coefficient(uint32_t id, float value, float rate) {
    const dsp::BlockValues b = dsp::blockValues(rate, value, value);
    return id == core::kHipassId ? b.hipassCoef : b.lowpassCoef;
}

// The edge in hertz, infinity for Beyond.
double edgeHz(const core::CascadeEdge& e) {
    return e.kind == core::CascadeEdge::At ? e.hz : kInfinity;
}

// The edge by brute force: the response on a grid of many points per decade
// from far below any edge up to half the rate, crossings by bisection.
double denseScanEdge(bool hipass, double c, double rate) {
    const double lowest = 1e-5 * c, top = std::min(kPi, 1e4 * c);
    const int points = int(std::log10(top / lowest) * 2000);
    auto passes = [&](double omega) { return core::cascadeGainDb(hipass, c, omega) >= -3; };
    double edge = kInfinity, previous = lowest;
    bool previousPasses = passes(lowest), first = true;
    for (int k = 1; k <= points; ++k) {
        const double omega = lowest * std::pow(top / lowest, double(k) / points);
        const bool now = passes(omega);
        if (now != previousPasses) {
            double a = previous, b = omega;
            for (int i = 0; i < 60; ++i) {
                const double mid = std::sqrt(a * b);
                (passes(mid) == previousPasses ? a : b) = mid;
            }
            const double at = std::sqrt(a * b) * rate / (2 * kPi);
            if (hipass && first) return now ? at : kInfinity;
            edge = now ? kInfinity : at;
            first = false;
        }
        previous = omega, previousPasses = now;
    }
    return hipass ? kInfinity : edge;
}

}  // namespace

TEST(CascadeEdge, ClosedFormMatchesThePlainTranscription) {
    const double rate = 44100;
    for (bool hipass : {false, true})
        for (double c : {0.97, 0.9, 0.5, 0.125, 0.01, 0.002})
            for (int k = 0; k <= 120; ++k) {
                const double hz = 0.01 * std::pow(rate / 2 / 0.01, k / 120.0);
                const double plain = cascadeDb(hipass, c, hz, rate);
                if (plain < -150) continue;  // where the transcription has no digits left
                const double closed = core::cascadeGainDb(hipass, c, 2 * kPi * hz / rate);
                ASSERT_NEAR(closed, plain, 1e-7)
                    << (hipass ? "hipass" : "lowpass") << " c " << c << " at " << hz << " Hz";
            }
}

TEST(CascadeEdge, BothFormsOfTheHipassAgreeWhereTheyOverlap) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> size(0.02, 0.6), angle(-kPi, kPi);
    for (int i = 0; i < 2000; ++i) {
        const core::Complex g = std::polar(size(random), angle(random));
        const core::Complex sum = core::hipassBySum(g), polynomial = core::hipassByPolynomial(g);
        ASSERT_LT(std::abs(sum - polynomial), 1e-11 * std::abs(sum)) << g;
    }
}

// As c goes to 0 the response depends on omega / c alone: the smallest
// coefficients, where evaluating at z would give noise, keep every digit.
TEST(CascadeEdge, TheSmallestCoefficientsKeepTheirPrecision) {
    for (bool hipass : {false, true})
        for (double theta : {0.01, 0.07, 0.3, 1.0, 3.0}) {
            const double limit = core::cascadeGainDb(hipass, 1e-12, theta * 1e-12);
            for (double c : {1e-30, 1e-80, 1e-135, 1e-200, 1e-300})
                ASSERT_NEAR(core::cascadeGainDb(hipass, c, theta * c), limit,
                            1e-9 * std::max(1.0, std::fabs(limit)))
                    << "theta " << theta << " c " << c;
        }
}

TEST(CascadeEdge, MatchesADenseScanOfTheResponse) {
    const float rate = 44100;
    for (uint32_t id : {core::kLowpassId, core::kHipassId})
        for (int k = 0; k <= 60; ++k) {
            // Values from 1e-4 (1e-12 for the hipass's coefficient) to 1.
            const float value = float(std::pow(10.0, -4.0 * (1 - k / 60.0)));
            const double c = coefficient(id, value, rate);
            if (!(c > 0 && c < 1)) continue;  // off, or a hipass beyond at any rate
            const double scanned = denseScanEdge(id == core::kHipassId, c, rate);
            const double edge = edgeHz(core::parameterEdge(id, value, rate));
            if (std::isinf(scanned)) {
                EXPECT_TRUE(std::isinf(edge)) << "id " << id << " value " << value;
            } else {
                EXPECT_NEAR(edge / scanned, 1, 1e-9) << "id " << id << " value " << value;
            }
        }
}

TEST(CascadeEdge, KindsFollowWhetherTheCascadeRuns) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        uint32_t id;
        float value, rate;
        core::CascadeEdge::Kind want;
    } cases[] = {
        {core::kLowpassId, 1.0f, 44100, core::CascadeEdge::Off},
        {core::kLowpassId, 1.5f, 44100, core::CascadeEdge::Off},
        {core::kLowpassId, 0.99f, 44100, core::CascadeEdge::Beyond},
        {core::kLowpassId, 0.9f, 44100, core::CascadeEdge::At},
        {core::kLowpassId, -1.0f, 44100, core::CascadeEdge::At},  // acts as the floor
        {core::kLowpassId, nan, 44100, core::CascadeEdge::At},    // so does NaN
        {core::kHipassId, 0.0f, 44100, core::CascadeEdge::Off},
        {core::kHipassId, -0.5f, 44100, core::CascadeEdge::Off},
        {core::kHipassId, nan, 44100, core::CascadeEdge::Off},
        {core::kHipassId, 1e-45f, 44100, core::CascadeEdge::At},
        {core::kHipassId, 0.9f, 44100, core::CascadeEdge::At},
        {core::kHipassId, 0.95f, 44100, core::CascadeEdge::Beyond},
        {core::kHipassId, 1.0f, 44100, core::CascadeEdge::Beyond},  // passes a residue only
        {core::kHipassId, 2.0f, 44100, core::CascadeEdge::Beyond},  // diverges
        // Without a rate in use nothing has an edge in hertz.
        {core::kHipassId, 0.5f, 0.0f, core::CascadeEdge::Beyond},
        {core::kHipassId, 0.5f, -44100, core::CascadeEdge::Beyond},
        {core::kLowpassId, 0.5f, 0.0f, core::CascadeEdge::Off},
        {core::kLowpassId, 0.5f, nan, core::CascadeEdge::Off},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::parameterEdge(c.id, c.value, c.rate).kind, c.want)
            << "id " << c.id << " value " << c.value << " rate " << c.rate;
    // Below the floor the lowpass is the floor's.
    EXPECT_EQ(core::parameterEdge(core::kLowpassId, 0.0f, 48000).hz,
              core::parameterEdge(core::kLowpassId, 0.001f, 48000).hz);
}

// Through the built VST 2 library: each setting in a fresh instance.
TEST(CascadeEdge, AgreesWithTheMeasuredResponseOfTheLibrary) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    const struct {
        uint32_t id;
        float value, rate;
    } cases[] = {
        {core::kLowpassId, 0.002f, 44100}, {core::kLowpassId, 0.05f, 44100},
        {core::kLowpassId, 0.5f, 44100},   {core::kLowpassId, 0.9f, 44100},
        {core::kLowpassId, 0.95f, 44100},  {core::kLowpassId, 0.3f, 48000},
        {core::kLowpassId, 0.8f, 48000},   {core::kLowpassId, 0.7f, 96000},
        {core::kLowpassId, 0.92f, 96000},  {core::kLowpassId, 0.002f, 22050},
        {core::kLowpassId, 0.85f, 22050},  {core::kHipassId, 0.2f, 44100},
        {core::kHipassId, 0.5f, 44100},    {core::kHipassId, 0.9f, 44100},
        {core::kHipassId, 0.95f, 44100},   {core::kHipassId, 0.4f, 48000},
        {core::kHipassId, 0.82f, 48000},   {core::kHipassId, 0.6f, 96000},
        {core::kHipassId, 0.88f, 96000},   {core::kHipassId, 0.3f, 22050},
        {core::kHipassId, 0.75f, 22050},
    };
    double largest = 0;
    for (const auto& c : cases) {
        const bool hipass = c.id == core::kHipassId;
        const core::CascadeEdge edge = core::parameterEdge(c.id, c.value, c.rate);
        // Long enough to resolve the edge by many bins and let the response die away.
        const double expected = edge.kind == core::CascadeEdge::At ? edge.hz : c.rate / 4;
        int length = 1 << 14;
        while (length < (1 << 20) && 40 * c.rate / length > expected) length *= 2;
        EffectRecord fresh(library);
        const ImpulseResponse response = measureImpulseResponse(
            fresh, c.rate, hipass ? 1.0f : c.value, hipass ? c.value : 0.0f, length);
        ASSERT_LT(tailLevel(response), 1e-9) << "length " << length;
        const double measured =
            measuredEdge(response, hipass ? EdgeSide::Lower : EdgeSide::Upper, 4 * c.rate / length);
        const std::string what = std::string(hipass ? "Hipass " : "Lowpass ") +
                                 std::to_string(c.value) + " at " + std::to_string(c.rate);
        if (edge.kind != core::CascadeEdge::At) {
            EXPECT_EQ(edge.kind, core::CascadeEdge::Beyond) << what;
            EXPECT_TRUE(std::isnan(measured)) << what << ": measured " << measured;
            continue;
        }
        ASSERT_FALSE(std::isnan(measured)) << what;
        largest = std::max(largest, std::fabs(edge.hz / measured - 1));
        EXPECT_NEAR(edge.hz / measured, 1, 0.005)
            << what << ": " << edge.hz << " Hz, measured " << measured;
    }
    std::cout << "largest difference from the measured edges: " << largest * 100 << " %\n";
}
