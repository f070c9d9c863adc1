// The tail a host is told (core::tailFrames) against the exact impulse
// response of both cascades, measured here from the stage formulas; the
// answers for cascades that are off, diverge or ring longer than a count; and
// the committed tables against the generator's own making of some nodes.
#include "core/tail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "allocation_counter.h"
#include "core/tail_layout.h"
#include "dsp/block_values.h"
#include "dsp/cascades.h"
#include "dsp/signal_state.h"
#include "tools/tail_tables/exact_tail.h"
#include "tools/tail_tables/table_nodes.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace committed {
using namespace core::tail_layout;
#include "core/tail_table.inc"
}  // namespace committed

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kLongestFiniteTail = core::kInfiniteTail - 1;

// The slowest running cascade's 1 / c.
double timeConstant(const dsp::BlockValues& v) {
    double c = 1.0;
    if (v.hipassCoef > 0.0) c = std::fmin(c, v.hipassCoef);
    if (v.lowpassCoef < 1.0) c = std::fmin(c, v.lowpassCoef);
    return 1.0 / c;
}

// The last frame where |h| >= 1e-6 x peak, plus one, for an impulse into the
// cascades as processing runs them (no near-silence substitution). The ring
// of either cascade has passed its peak 60 time constants 1/c after the
// impulse and crosses the level at least every 40 until its last crossing.
uint64_t exactTail(const dsp::BlockValues& v) {
    double hipassLevel[dsp::kHipassStages] = {}, hipassTrend[dsp::kHipassStages] = {};
    double lowpassLevel[dsp::kLowpassStages] = {}, lowpassTrend[dsp::kLowpassStages] = {};
    const double tc = timeConstant(v);
    double peak = 0.0;
    uint64_t tail = 0;
    for (uint64_t t = 0; t <= 60.0 * tc || t <= tail + 40.0 * tc; ++t) {
        double h = t == 0 ? 1.0 : 0.0;
        if (v.hipassCoef > 0.0)
            h = dsp::hipassChain(hipassLevel, hipassTrend, h, v.hipassCoef, 1.0 - v.hipassCoef);
        if (v.lowpassCoef < 1.0)
            h = dsp::lowpassChain(lowpassLevel, lowpassTrend, h, v.lowpassCoef,
                                  1.0 - v.lowpassCoef);
        peak = std::fmax(peak, std::fabs(h));
        if (h != 0.0 && std::fabs(h) >= 1e-6 * peak) tail = t + 1;
    }
    return tail;
}

uint32_t tailOf(float rate, float lowpass, float hipass) {
    core::Settings s;
    s.lowpass = lowpass;
    s.hipass = hipass;
    return core::tailFrames(rate, s);
}

struct Setting {
    float rate, lowpass, hipass;
};

std::string describe(const Setting& s) {
    return "rate " + std::to_string(s.rate) + ", lowpass " + std::to_string(s.lowpass) +
           ", hipass " + std::to_string(s.hipass);
}

// The answer errs long: at least the exact tail, at most 10 % and one frame
// (the last frame of a short tail) longer.
void expectCloseAbove(uint32_t answer, uint64_t exact, const Setting& s) {
    EXPECT_GE(answer, exact) << describe(s);
    EXPECT_LE(answer, 1.10 * static_cast<double>(exact) + 1.0) << describe(s);
}

// The tail of a setting whose cascades, as the block values make them, ring
// out in a time the exact measurement can afford (or diverge, or are off).
void expectTailOf(const Setting& s) {
    const dsp::BlockValues v = dsp::blockValues(s.rate, s.lowpass, s.hipass);
    const uint32_t answer = tailOf(s.rate, s.lowpass, s.hipass);
    if (v.hipassCoef > 1.0)
        EXPECT_EQ(answer, core::kInfiniteTail) << describe(s);
    else if (!(v.hipassCoef > 0.0) && !(v.lowpassCoef < 1.0))
        EXPECT_EQ(answer, 0u) << describe(s);
    else
        expectCloseAbove(answer, exactTail(v), s);
}

TEST(Tail, LowpassAloneRingsAsItsImpulseResponse) {
    const Setting settings[] = {
        {44100, 0.9f, 0},   {44100, 0.5f, 0},   {44100, 0.1f, 0},  {48000, 0.02f, 0},
        {44100, 0.002f, 0}, {88200, 0.999f, 0}, {192000, 0.3f, 0}, {96000, 0.002f, 0},
    };
    for (const Setting& s : settings) expectTailOf(s);
}

// The hipass's ring grows from 0 with its coefficient c: below about 1e-5 it
// never reaches 1e-6 of the pass-through, and only frame 0 is left.
TEST(Tail, HipassAloneRingsAsItsImpulseResponse) {
    const Setting settings[] = {
        {44100, 1, 0.9f},    {44100, 1, 0.5f},   {48000, 1, 0.2f},     {44100, 1, 0.05f},
        {44100, 1, 0.0222f}, {44100, 1, 0.018f}, {192000, 1, 0.9999f}, {96000, 1, 0.3f},
    };
    for (const Setting& s : settings) expectTailOf(s);
}

TEST(Tail, BothCascadesRingAsTheirImpulseResponseInSeries) {
    const Setting settings[] = {
        {44100, 0.5f, 0.5f},  {44100, 0.1f, 0.3f},  {48000, 0.3f, 0.05f},    {44100, 0.05f, 0.03f},
        {96000, 0.02f, 0.1f}, {96000, 0.05f, 0.5f}, {44100, 0.999f, 0.999f}, {44100, 0.95f, 0.98f},
        {192000, 0.6f, 0.7f}, {44100, 0.01f, 0.1f},
    };
    for (const Setting& s : settings) expectTailOf(s);
}

// At 192 kHz the lowpass floor's coefficient is about 1.8e-12: its ring, 1/c
// times the ring at any small c, outlasts every 32-bit count.
TEST(Tail, RingLongerThanACountIsTheLongestFiniteTail) {
    const double c = 0x1p-14;
    const uint64_t scaled = exactTail({0.0, c, 0.0});
    ASSERT_GT(static_cast<double>(scaled) * c / dsp::blockValues(192000, 0.002f, 0).lowpassCoef,
              static_cast<double>(kLongestFiniteTail));
    EXPECT_EQ(tailOf(192000, 0.002f, 0), kLongestFiniteTail);
    EXPECT_EQ(tailOf(192000, 0.002f, 0.5f), kLongestFiniteTail);
    // At 5.07 MHz the floor's coefficient is a subnormal double.
    const double subnormal = dsp::blockValues(5.07e6f, 0.002f, 0).lowpassCoef;
    ASSERT_TRUE(subnormal > 0.0 && subnormal < 1e-307);
    for (float hipass : {0.0f, 0.5f, 0.99999f, 1.0f})
        EXPECT_EQ(tailOf(5.07e6f, 0.002f, hipass), kLongestFiniteTail) << hipass;
}

// A hipass coefficient far below 1e-5 (1e-90, 1e-30, 1e-6) leaves the
// pass-through alone: the impulse, or the lowpass's own ring.
TEST(Tail, TinyHipassLeavesTheImpulseOrTheLowpass) {
    for (float hipass : {1e-30f, 1e-10f, 0.01f}) {
        const Setting alone{44100, 1, hipass};
        expectCloseAbove(tailOf(alone.rate, alone.lowpass, alone.hipass), 1, alone);
        const Setting withLowpass{44100, 0.5f, hipass};
        expectCloseAbove(tailOf(withLowpass.rate, withLowpass.lowpass, withLowpass.hipass),
                         exactTail(dsp::blockValues(44100, 0.5f, 0)), withLowpass);
    }
}

TEST(Tail, NothingRingsWithBothCascadesOff) {
    for (float rate : {0.0f, 1.0f, 8000.0f, 44100.0f, 192000.0f, 1.4e6f, kInf, kNaN}) {
        EXPECT_EQ(core::tailFrames(rate, core::Settings{}), 0u) << rate;
        for (float lowpass : {1.5f, 100.0f, kInf}) EXPECT_EQ(tailOf(rate, lowpass, 0), 0u) << rate;
    }
}

TEST(Tail, DivergingHipassRingsForEver) {
    EXPECT_EQ(tailOf(44100, 1, 1.0001f), core::kInfiniteTail);
    EXPECT_EQ(tailOf(44100, 0.5f, 2), core::kInfiniteTail);
    EXPECT_EQ(tailOf(44100, 0, kInf), core::kInfiniteTail);
    // A rate below -88200 turns the exponent negative: 0.5^-2.5 > 1, and 0^-x is infinite.
    EXPECT_EQ(tailOf(-200000, 1, 0.5f), core::kInfiniteTail);
    EXPECT_EQ(core::tailFrames(-200000, core::Settings{}), core::kInfiniteTail);
}

// Hostile values go through the same block values as processing: what runs
// there rings here, nothing more.
TEST(Tail, HostileValuesFollowTheBlockValues) {
    const Setting settings[] = {
        {44100, kNaN, 0},                        // the floor takes a NaN lowpass: it runs at 0.002
        {44100, 0.5f, kNaN},                     // a NaN hipass does not run
        {44100, -1, 0},                          // the floor
        {88200, 1, -0.5f},                       // (-0.5)^4 runs, (-0.5)^3 does not
        {44100, 1, -0.5f},     {0, 0.5f, 0.5f},  // no lowpass, hipass 0.5^2
        {-44100, 2, 0.5f},                       // 2^-1 runs, and 0.5^1
        {-88200, 1, 0},                          // an exponent of about 0: 0^x is 0, 1 or infinite
        {1.4e6f, 0.9f, 0.99f},                   // both at ~32 times the reference rate
        {kNaN, 0.5f, 1},                         // NaN exponents: only 1^NaN = 1 runs
        {44100, 0.5f, 1},                        // a hipass at 1 leaves the lowpass's own tail
    };
    for (const Setting& s : settings) expectTailOf(s);
    // A lowpass coefficient of 0 (0.5^infinity, infinity^-1) outputs nothing but 0.
    EXPECT_EQ(tailOf(kInf, 0.5f, 0.5f), 0u);
    EXPECT_EQ(tailOf(-44100, kInf, 0.5f), 0u);
}

// The generator's measurement is the same as the one here.
TEST(TailTables, GeneratorMeasuresTheExactTail) {
    const Setting settings[] = {{44100, 0.3f, 0.4f}, {48000, 1, 0.2f}, {96000, 0.4f, 0}};
    for (const Setting& s : settings) {
        const dsp::BlockValues v = dsp::blockValues(s.rate, s.lowpass, s.hipass);
        EXPECT_EQ(tail_tables::measureTail({v.lowpassCoef, v.hipassCoef}).frames, exactTail(v))
            << describe(s);
    }
}

void expectStored(float stored, double made, const std::string& where) {
    EXPECT_NEAR(stored, made, 1e-6 * (1.0 + std::fabs(made))) << where;
}

// Nodes of short tails, where making them again is quick.
TEST(TailTables, CommittedNodesAreTheGeneratorsOwn) {
    using namespace core::tail_layout;
    auto cross = [](int i, int j) {
        return tail_tables::crossValue(tail_tables::measureTail(tail_tables::crossCoefs(i, j)));
    };
    for (auto node : {std::make_pair(0, 0), std::make_pair(0, 100), std::make_pair(80, 80),
                      std::make_pair(88, 40), std::make_pair(100, 0), std::make_pair(70, 90)}) {
        const double made =
            tail_tables::fitNode2D(cross, node.first, node.second, kCrossLowpassNodes,
                                   kCrossHipassNodes, tail_tables::kCrossSamplesPerNode);
        expectStored(committed::kCrossTail[(node.first * kCrossHipassNodes) + node.second], made,
                     "cross " + std::to_string(node.first) + "," + std::to_string(node.second));
    }
    auto lowpass = [](int k) { return tail_tables::measureTail(tail_tables::lowpassCoefs(k)); };
    auto tail = [&](int k) { return std::log2(static_cast<double>(lowpass(k).frames)); };
    auto peak = [&](int k) { return std::log2(lowpass(k).peak); };
    for (int n : {0, 100, 160, 200}) {
        const int per = tail_tables::kLowpassSamplesPerNode;
        expectStored(committed::kLowpassTail[n],
                     tail_tables::fitNode1D(tail, n, kLowpassNodes, per, true),
                     "lowpass tail " + std::to_string(n));
        expectStored(committed::kLowpassPeak[n],
                     tail_tables::fitNode1D(peak, n, kLowpassNodes, per, false),
                     "lowpass peak " + std::to_string(n));
    }
}

TEST(TailTables, CommittedRingIsTheGeneratorsOwn) {
    const tail_tables::RingTable ring = tail_tables::ringTable();
    EXPECT_EQ(committed::kRingPeak, ring.peak);
    for (int n = 0; n < core::tail_layout::kRingNodes; ++n)
        expectStored(committed::kRingReach[n], ring.reach[static_cast<size_t>(n)],
                     "ring " + std::to_string(n));
}

std::string ownModulePath() {
#if defined(_WIN32)
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
#else
    return "";
#endif
}

TEST(Tail, AllocatesNothing) {
    ASSERT_EQ(allocation_counter::install(ownModulePath()), "");
    const Setting settings[] = {{44100, 0.5f, 0.5f},
                                {96000, 0.01f, 0.01f},
                                {44100, 1, 0.01f},
                                {192000, 0.002f, 0},
                                {48000, 0.2f, 1e-4f}};
    uint64_t sum = 0;
    allocation_counter::arm();
    for (const Setting& s : settings) sum += tailOf(s.rate, s.lowpass, s.hipass);
    EXPECT_EQ(allocation_counter::disarm(), 0);
    EXPECT_GT(sum, 0u);
}

}  // namespace
