// The format-neutral core on its own: host values as the VST 2 record carries
// them, the state layout with its clamped restore, and blocks run in pieces
// where parameters change.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/new_signal.h"
#include "core/run_in_pieces.h"
#include "core/state_chunk.h"
#include "test_vectors.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Core, HostValuesBecomeTheNearestFloat) {
    // Floats just above 1 are 2^-23 apart, so adding 2^-24 lands halfway and adding 1.5 times
    // 2^-24 three quarters of the way, which rounds up.
    const struct {
        double given;
        float want;
    } cases[] = {
        {0.5, 0.5f},
        {0.1, 0.1f},
        {-0.0, -0.0f},
        {1.0 + 0x1p-24, 1.0f},  // a tie: to even
        {1.0 + 0x1.8p-24, 1.0f + 0x1p-23f},
        {4.9e-324, 0.0f},  // far below the smallest float
        {double(FLT_MAX), FLT_MAX},
        {0x1.fffffe8p127, FLT_MAX},  // beyond the largest float, nearer to it
        {0x1.ffffffp127, std::numeric_limits<float>::infinity()},  // the midpoint: to even
        {1e300, std::numeric_limits<float>::infinity()},
        {-1e300, -std::numeric_limits<float>::infinity()},
        {kInfinity, std::numeric_limits<float>::infinity()},
    };
    // Comparing bits keeps -0.0 apart from 0.0. NaN is checked separately, where any NaN will do.
    for (const auto& c : cases)
        EXPECT_EQ(bitsOfFloat(core::hostFloat(c.given)), bitsOfFloat(c.want)) << c.given;
    EXPECT_TRUE(std::isnan(core::hostFloat(std::nan(""))));
}

TEST(Core, StateHoldsBothValuesAsLittleEndianFloats) {
    unsigned char bytes[core::kStateSize];
    core::writeState(core::Settings{}, bytes);
    // The defaults: lowpass 1.0f has the bits 0x3F800000, stored low byte first, followed by four
    // zero bytes for a hipass of 0.
    const unsigned char defaults[] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(bytes, defaults, sizeof bytes), 0);

    core::Settings wild;
    wild.lowpass = 1.5f;
    wild.hipass = -0.25f;
    core::writeState(wild, bytes);  // saved as stored
    // 1.5f is 0x3FC00000 and -0.25f is 0xBE800000. Writing keeps both although they lie outside
    // 0..1; only reading brings them to 1 and 0.
    const unsigned char saved[] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0xBE};
    EXPECT_EQ(std::memcmp(bytes, saved, sizeof bytes), 0);
    const core::Settings restored = core::readState(bytes);  // restored clamped
    EXPECT_EQ(restored.lowpass, 1.0f);
    EXPECT_EQ(restored.hipass, 0.0f);
}

TEST(Core, RestoreClampsIntoTheUnitRangeAndKeepsNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // -0.0f is not below zero and keeps its sign, while the smallest negative float becomes plain
    // 0.0f.
    const struct {
        float given, want;
    } cases[] = {{0.25f, 0.25f},     {-0.0f, -0.0f},    {1.0f, 1.0f},    {-1e-45f, 0.0f},
                 {1.0000001f, 1.0f}, {-INFINITY, 0.0f}, {INFINITY, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(bitsOfFloat(core::clampedOnRestore(c.given)), bitsOfFloat(c.want)) << c.given;
    // Stricter than for host values: the NaN must come back with the same bits.
    EXPECT_EQ(bitsOfFloat(core::clampedOnRestore(nan)), bitsOfFloat(nan));
}

// A list of (frame, lowpass) changes in the shape runInPieces reads.
struct ListedChanges {
    struct Change {
        uint32_t frame;
        float lowpass;
    };
    // Must be sorted by frame, since applyUntil stops at the first later change. "next" is the
    // first change not yet applied and only moves forward, so a list serves one run.
    std::vector<Change> list;
    core::SharedSettings& settings;
    size_t next = 0;

    uint32_t applyUntil(uint32_t frame) {
        // Applies what is due up to and including the frame and returns where the next change
        // waits. With the list of the test below, frame 0 sets 0.4, then 0.5, and returns 17. Of
        // several changes at one frame the last one stays.
        for (; next < list.size() && list[next].frame <= frame; ++next)
            settings.set(core::kLowpassId, list[next].lowpass);
        return next < list.size() ? list[next].frame : core::kNoMoreChanges;
    }
    // Reaches the whole list as long as no listed frame is greater than kNoMoreChanges.
    void applyRest() { applyUntil(core::kNoMoreChanges); }
};

// Pieces at the change frames give what blocks of those lengths give, with
// the changes set between them; changes at or past the end hold afterwards.
TEST(Core, PiecesSplitAtTheChangeFrames) {
    const uint32_t frames = 300;
    std::vector<double> in[2], out[2], want[2];
    for (int ch = 0; ch < 2; ++ch) {
        for (uint32_t n = 0; n < frames; ++n) in[ch].push_back(std::sin(0.1 * n + ch));
        out[ch].assign(frames, 0.0);
        want[ch].assign(frames, 0.0);
    }
    const dsp::SignalState start = core::newSignalState();
    core::SharedSettings settings;
    // Two changes share frame 0 and two share frame 17. The one at 300 equals the block's length,
    // so no frame is left to hear it, yet it must be the setting that remains.
    ListedChanges changes{{{0, 0.4f}, {0, 0.5f}, {17, 0.2f}, {17, 0.3f}, {200, 0.9f}, {300, 0.1f}},
                          settings};
    dsp::SignalState pieces = start;
    const double* inputs[2] = {in[0].data(), in[1].data()};
    double* outputs[2] = {out[0].data(), out[1].data()};
    core::runInPieces(pieces, 48000.0f, settings, changes, inputs, outputs, frames);
    EXPECT_EQ(settings.get(core::kLowpassId), 0.1f);

    // Starts from a copy of the same state as the run in pieces, and is carried through all three
    // blocks without a reset.
    dsp::SignalState blocks = start;
    const struct {
        uint32_t from, to;
        float lowpass;
    } expected[] = {{0, 17, 0.5f}, {17, 200, 0.3f}, {200, 300, 0.9f}};
    // Frames 0 to 16 run at 0.5, 17 to 199 at 0.3 and 200 to 299 at 0.9. The first change at each
    // shared frame is never heard, so 0.4 and 0.2 do not appear.
    for (const auto& piece : expected) {
        core::Settings s;
        s.lowpass = piece.lowpass;
        const double* pin[2] = {in[0].data() + piece.from, in[1].data() + piece.from};
        double* pout[2] = {want[0].data() + piece.from, want[1].data() + piece.from};
        core::runBlock(blocks, 48000.0f, s, pin, pout, piece.to - piece.from);
    }
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(std::memcmp(out[ch].data(), want[ch].data(), frames * sizeof(double)), 0);
}

// No input buffers run as silence; no output buffers move nothing but the
// settings.
TEST(Core, PiecesOnSilenceAndWithoutOutputs) {
    const uint32_t frames = 2500;  // longer than the shared block of zeros
    std::vector<float> zeros(frames, 0.0f), got[2], want[2];
    for (int ch = 0; ch < 2; ++ch) got[ch].assign(frames, 1.0f), want[ch].assign(frames, 1.0f);
    const dsp::SignalState start = core::newSignalState();
    core::SharedSettings settings;
    ListedChanges changes{{{1100, 0.3f}}, settings};
    dsp::SignalState silent = start, zeroed = start;
    float* outputs[2] = {got[0].data(), got[1].data()};
    // The sample type is spelled out because it cannot be deduced from a null pointer.
    core::runInPieces<float>(silent, 44100.0f, settings, changes, nullptr, outputs, frames);

    ListedChanges again{{{1100, 0.3f}}, settings};
    // The silent run left the lowpass at 0.3. It has to be back at its default of 1.0 before the
    // second run, or the first 1100 frames would be computed with another setting.
    settings.set(core::kLowpassId, 1.0f);
    const float* inputs[2] = {zeros.data(), zeros.data()};
    float* wantOut[2] = {want[0].data(), want[1].data()};
    core::runInPieces(zeroed, 44100.0f, settings, again, inputs, wantOut, frames);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(std::memcmp(got[ch].data(), want[ch].data(), frames * sizeof(float)), 0);

    ListedChanges unheard{{{5, 0.7f}}, settings};
    dsp::SignalState untouched = start;
    // Without outputs the change at frame 5 still takes effect, but the signal state must not
    // advance: the noise states and the cleared flag stay as they were at the start.
    core::runInPieces<float>(untouched, 44100.0f, settings, unheard, inputs, nullptr, frames);
    EXPECT_EQ(settings.get(core::kLowpassId), 0.7f);
    EXPECT_EQ(untouched.noiseStateL, start.noiseStateL);
    EXPECT_EQ(untouched.noiseStateR, start.noiseStateR);
    EXPECT_FALSE(untouched.lowpassCleared);
}

}  // namespace
