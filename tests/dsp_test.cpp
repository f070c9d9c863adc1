// The signal path below the plug-in: stages, cascades, block values, noise,
// dither and whole blocks, against worked numbers and the reference vectors.
#include <emmintrin.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/block_values.h"
#include "dsp/cascades.h"
#include "dsp/dither.h"
#include "dsp/no_subnormal.h"
#include "dsp/noise.h"
#include "dsp/noise_chunk.h"
#include "dsp/process_block.h"
#include "dsp/smooth_stage.h"
#include "random_session.h"
#include "reference_effect.h"
#include "test_vectors.h"

using namespace dsp;

namespace {

// Held input of 1.0 into freshly zeroed cascades; returns the left outputs.
std::vector<double> heldInput(bool hipassSide, double coef, int samples) {
    // State stays at rest only until the first call; every later sample builds on what the
    // previous ones left in it.
    SignalState state;
    std::vector<double> out;
    for (int n = 0; n < samples; ++n) {
        // The cascades write their result over the arguments, so the held level has to be set
        // again for each sample.
        double left = 1.0, right = 1.0;
        if (hipassSide)
            runHipassCascade(state, left, right, coef);
        else
            runLowpassCascade(state, left, right, coef);
        // Both sides get the same input and start from the same rest, so they must agree to the
        // bit. That is why returning the left side alone loses nothing.
        EXPECT_EQ(bitsOfDouble(left), bitsOfDouble(right));
        out.push_back(left);
    }
    return out;
}

// Compares bit patterns, so -0.0 counts as not cleared: only +0.0 has all bits zero.
bool allZero(const double* a, int n) {
    for (int i = 0; i < n; ++i)
        if (bitsOfDouble(a[i]) != 0) return false;
    return true;
}

}  // namespace

TEST(Cascades, LowpassFromRestGivesWorkedOutputs) {
    const std::vector<double> out = heldInput(false, 0.5, 3);
    EXPECT_EQ(out[0], 0.002220446049250313);
    // 1220703125 is 5 to the 13th, so this product is (5/8)^13. It needs 31 bits of mantissa, so
    // the double holds it exactly and the comparison allows no error.
    EXPECT_EQ(out[0], 1220703125.0 * std::ldexp(1.0, -39));
    EXPECT_EQ(out[1], 0.012684298056342413);
    EXPECT_EQ(out[2], 0.041509504167258626);
}

TEST(Cascades, HipassFromRestGivesWorkedOutputs) {
    const std::vector<double> out = heldInput(true, 0.125, 2000);
    EXPECT_EQ(out[0], 0.9923334413130328);
    EXPECT_EQ(out[1], 0.9898514079353082);
    EXPECT_EQ(out[2], 0.986686836208126);
    // A held level is the lowest frequency there is, so the highpass side has to drain it: from
    // 0.992 on the first sample to practically nothing after 2000.
    EXPECT_LT(std::fabs(out.back()), 1e-15);
}

TEST(Cascades, LowpassSettlesOnAHeldLevel) {
    // The counterpart for the lowpass side: a held 1.0 must come through at unity gain, once the
    // slow rise seen in the worked outputs is over.
    EXPECT_NEAR(heldInput(false, 0.5, 3000).back(), 1.0, 1e-12);
}

TEST(Cascades, HipassCoefficientOneLeavesOnlyRoundingResidue) {
    // The residue is pinned exactly, not just as small. Doubling the input from 0.5 to 1.0 only
    // raises every exponent by one, so the expected residue doubles exactly too. A reordered sum
    // inside a stage would show here.
    for (auto [input, want] :
         {std::pair{0.5, -2.498001805406602e-16}, std::pair{1.0, -4.996003610813204e-16}}) {
        SignalState state;
        double left = input, right = input;
        runHipassCascade(state, left, right, 1.0);
        EXPECT_EQ(left, want);
        EXPECT_EQ(right, want);
    }
}

TEST(Cascades, OffCoefficientsPassSamplesAndClearOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero, negative and NaN coefficients all mean off for the hipass. NaN fails every ordered
    // comparison, so a rewritten condition such as "coef <= 0 is off" would let it through into
    // the cascade.
    for (double hipassCoef : {0.0, -0.5, nan}) {
        SignalState state;
        double left = 0.3, right = -0.7;
        runHipassCascade(state, left, right, 0.25);  // leaves state behind
        // Guards the test itself: if the run before had left nothing behind, the zero checks below
        // would pass even without any clearing.
        ASSERT_FALSE(allZero(state.hipassLevelL, kHipassStages));
        // The run above has overwritten both samples, so they are set again before the pass that
        // must leave them untouched.
        left = 0.3, right = -0.7;
        runHipassCascade(state, left, right, hipassCoef);
        EXPECT_EQ(left, 0.3);
        EXPECT_EQ(right, -0.7);
        EXPECT_TRUE(state.hipassCleared);
        // Looks at the levels of one side and the trends of the other, so clearing only one side
        // or only one kind of state fails.
        EXPECT_TRUE(allZero(state.hipassLevelL, kHipassStages) &&
                    allZero(state.hipassTrendR, kHipassStages));
    }
    // For the lowpass, off lies at the other end: 1 and everything above it, and again NaN.
    for (double lowpassCoef : {1.0, 1.5, nan}) {
        SignalState state;
        double left = 0.3, right = -0.7;
        runLowpassCascade(state, left, right, 0.25);
        left = 0.3, right = -0.7;
        runLowpassCascade(state, left, right, lowpassCoef);
        EXPECT_EQ(left, 0.3);
        EXPECT_EQ(right, -0.7);
        EXPECT_TRUE(state.lowpassCleared);
        EXPECT_TRUE(allZero(state.lowpassLevelL, kLowpassStages) &&
                    allZero(state.lowpassTrendR, kLowpassStages));
    }
}

TEST(Cascades, SwitchedOffForOneSampleRestartsFromRest) {
    SignalState state;
    double left = 1.0, right = 1.0;
    // The assignments inside the call yield the variables themselves, so the cascade still gets
    // references it can write to, and each call starts from 1.0 again.
    for (int n = 0; n < 10; ++n) runLowpassCascade(state, left = 1.0, right = 1.0, 0.5);
    runLowpassCascade(state, left = 1.0, right = 1.0, 1.0);
    runLowpassCascade(state, left = 1.0, right = 1.0, 0.5);
    // This is the first output of a cascade at rest, as in the worked outputs. Had the ten earlier
    // samples survived the switch, the value would be far larger: the third sample from rest is
    // already 0.0415.
    EXPECT_EQ(left, 0.002220446049250313);
    // The flag must drop as soon as the cascade runs again, because its state is then no longer at
    // rest and has to be cleared at the next switch-off.
    EXPECT_FALSE(state.lowpassCleared);
}

TEST(BlockValues, CoefficientsPerSampleRate) {
    struct Case {
        float rate;
        double rateScale, lowpassCoef, hipassCoef;
    };
    // With both settings at 0.5, the lowpass coefficient is 0.5 to the power of rateScale, and the
    // hipass one is a quarter of that. At 88200 Hz the scale is 2, which gives 0.25 and 0.0625; at
    // 22050 Hz it is 0.5, which gives 0.7071 and 0.1768.
    const Case cases[] = {
        {22050, 0.5, 0.7071067811865476, 0.1767766952966369},
        {44100, 1.0, 0.5, 0.125},
        {48000, 1.08843537414966, 0.47027111469312016, 0.11756777867328003},
        {88200, 2.0, 0.25, 0.0625},
        {96000, 96000 * 2.2675736961451248e-05, 0.22115492131470976, 0.05528873032867743},
    };
    for (const Case& c : cases) {
        const BlockValues v = blockValues(c.rate, 0.5f, 0.5f);
        // The decimals in the table are checked with a tolerance. The next check then demands the
        // exact product, with the rate widened to double before the multiplication.
        EXPECT_NEAR(v.rateScale, c.rateScale, 1e-14) << c.rate;
        EXPECT_EQ(v.rateScale, static_cast<double>(c.rate) * 2.2675736961451248e-05);
        EXPECT_EQ(v.lowpassCoef, c.lowpassCoef) << c.rate;
        EXPECT_EQ(v.hipassCoef, c.hipassCoef) << c.rate;
    }
}

TEST(BlockValues, DefaultsSwitchBothCascadesOffAndLowpassHasAFloor) {
    // These are the settings at which both cascades count as off: a lowpass coefficient of 1 and a
    // hipass coefficient of 0.
    const BlockValues defaults = blockValues(44100, 1.0f, 0.0f);
    EXPECT_EQ(defaults.rateScale, 1.0);
    EXPECT_EQ(defaults.lowpassCoef, 1.0);
    EXPECT_EQ(defaults.hipassCoef, 0.0);
    // Zero, a value below the floor, a negative one and NaN must all end at 0.002. A lowpass
    // coefficient of 0 or NaN must not get through, since NaN would switch the cascade off instead
    // of closing it.
    for (float low : {0.0f, 0.001f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(blockValues(44100, low, 0.0f).lowpassCoef, 0.002) << low;
    // The off positions have to hold at any rate tried here, or the default settings would start
    // to filter when the host changes the sample rate.
    for (float rate : {8000.0f, 44100.0f, 192000.0f}) {
        EXPECT_GE(blockValues(rate, 1.0f, 0.0f).lowpassCoef, 1.0);
        EXPECT_EQ(blockValues(rate, 1.0f, 0.0f).hipassCoef, 0.0);
    }
}

// The memo answers what blockValues answers, bit for bit, through a run of
// blocks that repeat, change one input, come back, and differ only in bits
// that compare equal (-0, NaN payloads).
TEST(BlockValues, MemoGivesWhatComputingGivesWhateverChanges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Negating a NaN flips its sign bit, so the two NaNs differ in bits although neither compares
    // equal to anything, itself included.
    const float otherNan = -std::numeric_limits<float>::quiet_NaN();
    struct Inputs {
        float rate, lowpass, hipass;
    };
    // The order matters, because each entry is answered by a memo that the entry before has
    // filled. Neighbours repeat exactly, differ in one input, or differ only in the sign of a zero
    // or a NaN.
    const Inputs run[] = {
        {44100, 1.0f, 0.0f}, {44100, 1.0f, 0.0f}, {44100, 1.0f, -0.0f},    {44100, 1.0f, 0.0f},
        {44100, 0.5f, 0.0f}, {48000, 0.5f, 0.0f}, {48000, 0.5f, 0.7f},     {48000, 0.5f, 0.7f},
        {44100, 1.0f, 0.0f}, {44100, nan, 0.3f},  {44100, otherNan, 0.3f}, {44100, nan, 0.3f},
        {-0.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f},  {44100, 0.5f, nan},
    };
    // Copies the three values out as integers, since comparing doubles would call -0 equal to 0
    // and a NaN unequal to itself.
    auto bits = [](const BlockValues& v) {
        uint64_t b[3];
        std::memcpy(&b[0], &v.rateScale, 8);
        std::memcpy(&b[1], &v.lowpassCoef, 8);
        std::memcpy(&b[2], &v.hipassCoef, 8);
        return std::vector<uint64_t>(b, b + 3);
    };
    // One memo serves the whole run; a new one per entry would have nothing stale to return.
    BlockValuesMemo memo;
    int i = 0;
    for (const Inputs& in : run) {
        const BlockValues& remembered = blockValuesFor(memo, in.rate, in.lowpass, in.hipass);
        EXPECT_EQ(bits(remembered), bits(blockValues(in.rate, in.lowpass, in.hipass))) << i++;
    }
    // -0 reaches the coefficient: a memo that compared values would miss it.
    EXPECT_TRUE(std::signbit(blockValues(44100, 1.0f, -0.0f).hipassCoef));
}

TEST(Noise, XorshiftSteps) {
    uint32_t s = 1;
    advanceNoise(s);
    // This fits a 32-bit xorshift by 13 left, 17 right and 5 left: 1 becomes 8193, the right shift
    // adds nothing, and 8193 ^ 262176 is 270369.
    EXPECT_EQ(s, 270369u);
    advanceNoise(s);
    EXPECT_EQ(s, 67634689u);
    // A start with the top bits set, where the left shifts lose bits. Arithmetic wider than 32
    // bits would give another result.
    s = 4294967255u;
    advanceNoise(s);
    EXPECT_EQ(s, 10937717u);
}

TEST(Noise, TinyInputsAreReplacedStrictlyBelowTheThreshold) {
    const double below = std::nextafter(1.18e-23, 0.0);
    EXPECT_EQ(substituteTinyInput(1.18e-23, 7), 1.18e-23);
    EXPECT_EQ(substituteTinyInput(-1.18e-23, 7), -1.18e-23);
    // A replaced sample becomes the noise state times 1.18e-17, here 8.26e-17, whatever the
    // sample's own size or sign; -0.0 below therefore gives a positive value too.
    EXPECT_EQ(substituteTinyInput(below, 7), 7 * 1.18e-17);
    EXPECT_EQ(substituteTinyInput(-0.0, 7), 7 * 1.18e-17);
    // The float nearest to 1.18e-23 lies just under the double threshold. A float sample at the
    // nominal threshold is thus replaced, while the double one is kept.
    EXPECT_EQ(substituteTinyInput(static_cast<float>(1.18e-23), 7), 7 * 1.18e-17);
    EXPECT_TRUE(std::isnan(substituteTinyInput(std::nan(""), 7)));
}

TEST(Dither, StaysWithinTheFloatSpacing) {
    uint32_t s = 12345;
    std::vector<double> seen;
    for (int n = 0; n < 2000; ++n) {
        const float out = static_cast<float>(ditherToFloat(0.5, s));
        // Below 0.5 floats lie twice as close as above it, so a dither of less than 2^-24 can land
        // on two floats below but only one above.
        EXPECT_TRUE(out == 0.4999999403953552f || out == 0.4999999701976776f || out == 0.5f ||
                    out == 0.5000000596046448f)
            << out;
    }
    for (double v : {0.75, -0.001, 3.0e-30, 1.0e20, -123.456}) {
        // The exponent puts the mantissa in 0.5 to 1, where 24 bits give the spacing. For 0.75 the
        // exponent is 0, the spacing 2^-24 (5.96e-8) and the limit about 5.45e-8; for -123.456 the
        // exponent is 7 and the spacing 2^-17.
        const double spacing = std::ldexp(1.0, floatExponent(v) - 24);
        for (int n = 0; n < 500; ++n)
            ASSERT_LE(std::fabs(ditherToFloat(v, s) - v), 0.915 * spacing) << v;
    }
}

TEST(Dither, ExponentOfRoundedValueZeroAndNonFinite) {
    EXPECT_EQ(floatExponent(0.5), 0);
    EXPECT_EQ(floatExponent(0.9999999999), 1);  // rounds up to 1.0f first
    EXPECT_EQ(floatExponent(0.0), 0);
    EXPECT_EQ(floatExponent(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(floatExponent(1e300), 0);  // becomes an infinite float
    EXPECT_EQ(floatExponent(std::nan("")), 0);
    uint32_t s = 99;
    // Zero is given exponent 0, so its dither is as wide as that of a sample between 0.5 and 1.
    EXPECT_LE(std::fabs(ditherToFloat(0.0, s)), 5.448e-8);
    // With exponent 0 the dither added to an infinity is finite, so the infinity stays as it is
    // instead of turning into NaN.
    EXPECT_EQ(ditherToFloat(std::numeric_limits<double>::infinity(), s),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(ditherToFloat(-std::numeric_limits<double>::infinity(), s),
              -std::numeric_limits<double>::infinity());
}

namespace {

// Both signs of every value the substitution or the dither decides on: the
// threshold in double and in float, zero, NaN, infinity, float subnormals and
// the values that round to FLT_MIN, to a power of two or past FLT_MAX.
std::vector<double> edgeSamples() {
    const double t = kTinyInputThreshold;
    const float tf = static_cast<float>(t);
    const double fmax = FLT_MAX;
    // Halfway between FLT_MAX and 2^128. Rounding to even turns this tie into an infinite float,
    // while the double just below it still rounds to FLT_MAX.
    const double overflowTie = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    const std::vector<double> positive = {0.0,
                                          std::nextafter(t, 0.0),
                                          t,
                                          std::nextafter(t, 1.0),
                                          tf,
                                          std::nextafter(tf, 0.0f),
                                          std::nextafter(tf, 1.0f),
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<float>::denorm_min(),
                                          1e-40,
                                          std::nextafter(FLT_MIN, 0.0f),
                                          FLT_MIN,
                                          std::nextafter(static_cast<double>(FLT_MIN), 0.0),
                                          std::numeric_limits<double>::denorm_min(),
                                          DBL_MIN,
                                          0.9999999999,
                                          std::nextafter(2.0, 0.0),
                                          0.5,
                                          0.3,
                                          12345.678,
                                          fmax,
                                          std::nextafter(overflowTie, 0.0),
                                          overflowTie,
                                          3.5e38,
                                          1e300,
                                          DBL_MAX};
    std::vector<double> both = positive;
    for (double v : positive) both.push_back(-v);
    return both;
}

// 2147483647 and 2147483648 stand on either side of the sign bit: SSE2 converts only signed
// integers to double, so a state from 2147483648 up needs extra care in the vector code. The
// complement of 4294967295 also brings a state of 0 to the right lane.
const uint32_t kEdgeStates[] = {1u, 270369u, 2147483647u, 2147483648u, 4294967295u, 0x9E3779B9u};

// Every edge value in the left lane against another in the right, with
// different states on the two sides.
template <class Check>
void forEdgePairs(Check check) {
    // The right lane reads the list backwards, so the lanes hold different kinds of values, and a
    // lane that leaks into its neighbour is noticed.
    const std::vector<double> values = edgeSamples();
    for (size_t i = 0; i < values.size(); ++i)
        for (uint32_t left : kEdgeStates)
            check(values[i], values[values.size() - 1 - i], left, ~left);
}

}  // namespace

TEST(Noise, SubstitutionPairAndScalarFollowTheFormulaAtEveryEdge) {
    forEdgePairs([](double x, double y, uint32_t left, uint32_t right) {
        double pair[2];
        // _mm_set_pd takes the high lane first, so x ends up in pair[0] with the left state and y
        // in pair[1] with the right one.
        _mm_storeu_pd(pair, substituteTinyPair(_mm_set_pd(y, x), left, right));
        EXPECT_EQ(bitsOfDouble(pair[0]), bitsOfDouble(referenceSubstitute(x, left))) << x;
        EXPECT_EQ(bitsOfDouble(pair[1]), bitsOfDouble(referenceSubstitute(y, right))) << y;
        EXPECT_EQ(bitsOfDouble(substituteTinyInput(x, left)),
                  bitsOfDouble(referenceSubstitute(x, left)))
            << x;
    });
}

TEST(Dither, PairAndScalarFollowTheFormulaAtEveryEdge) {
    forEdgePairs([](double x, double y, uint32_t left, uint32_t right) {
        double pair[2];
        _mm_storeu_pd(pair, ditherPair(_mm_set_pd(y, x), left, right));
        EXPECT_EQ(bitsOfDouble(pair[0]), bitsOfDouble(referenceDither(x, left))) << x;
        EXPECT_EQ(bitsOfDouble(pair[1]), bitsOfDouble(referenceDither(y, right))) << y;
        EXPECT_EQ(bitsOfDouble(addDither(x, left)), bitsOfDouble(referenceDither(x, left))) << x;
        // addDither and ditherPair use the state as given, whereas ditherToFloat advances it first
        // and dithers with the new value. The expected result is therefore built from the stepped
        // state, which must also be what is left behind.
        uint32_t state = left, stepped = left;
        advanceNoise(stepped);
        EXPECT_EQ(bitsOfDouble(ditherToFloat(x, state)), bitsOfDouble(referenceDither(x, stepped)))
            << x;
        EXPECT_EQ(state, stepped);
    });
}

// Only values below the smallest normal of their width become zeros, of
// their own sign; the edge values above, both signs.
TEST(NoSubnormal, OnlySubnormalsBecomeZerosOfTheirSign) {
    for (double v : edgeSamples()) {
        const float f = static_cast<float>(v);
        // Each width is judged by itself: 1e-40 is subnormal as a float and must become zero, but
        // as a double it is normal and must stay.
        const float wantFloat = std::fpclassify(f) == FP_SUBNORMAL ? std::copysign(0.0f, f) : f;
        const double wantDouble = std::fpclassify(v) == FP_SUBNORMAL ? std::copysign(0.0, v) : v;
        EXPECT_TRUE(sameFloat(zeroSubnormal(f), wantFloat)) << v;
        EXPECT_TRUE(sameDouble(zeroSubnormal(v), wantDouble)) << v;
        float four[4];
        // The arguments run from the highest lane down, so lane 0 holds -f and lane 1 holds f.
        _mm_storeu_ps(four, zeroSubnormalFloats(_mm_set_ps(f, -f, f, -f)));
        EXPECT_TRUE(sameFloat(four[0], -wantFloat) && sameFloat(four[1], wantFloat)) << v;
        double pair[2];
        _mm_storeu_pd(pair, zeroSubnormalPair(_mm_set_pd(-v, v)));
        EXPECT_TRUE(sameDouble(pair[0], wantDouble) && sameDouble(pair[1], -wantDouble)) << v;
    }
    // The sign is tested separately because an equality check takes -0 and 0 for the same value.
    EXPECT_TRUE(std::signbit(zeroSubnormal(-std::numeric_limits<float>::denorm_min())));
    EXPECT_EQ(zeroSubnormal(FLT_MIN), FLT_MIN);
    EXPECT_EQ(zeroSubnormal(DBL_MIN), DBL_MIN);
}

TEST(Noise, ChunksOfLanesFollowTheSerialSteps) {
    for (uint32_t start : {1u, 2u, 0x80000000u, 0xFFFFFFFFu, 0x9E3779B9u, 4294967255u}) {
        uint32_t serial = start, chunkStart = start;
        for (int chunk = 0; chunk < 100; ++chunk) {
            // Entry 0 is the start state itself and entry kNoiseChunk the state after the whole
            // chunk, so the array must be longer than the chunk.
            alignas(16) uint32_t states[kNoiseChunk + 4];
            fillNoiseChunk(chunkStart, states);
            for (int n = 0; n <= kNoiseChunk; ++n) {
                ASSERT_EQ(states[n], serial)
                    << "from " << start << ", chunk " << chunk << ", step " << n;
                // The serial state stops at the chunk's last entry, which is also entry 0 of the
                // next chunk; one more step would put it ahead by one.
                if (n < kNoiseChunk) advanceNoise(serial);
            }
            chunkStart = states[kNoiseChunk];
        }
    }
}

TEST(ProcessBlock, SilenceBecomesNoiseFromTheSeed) {
    SignalState state;
    state.noiseStateL = state.noiseStateR = 4294967255u;
    const BlockValues values = blockValues(44100, 1.0f, 0.0f);
    double in[2][3] = {}, out[2][3];
    const double* ins[2] = {in[0], in[1]};
    double* outs[2] = {out[0], out[1]};
    processBlock(state, values, ins, outs, 3);
    // The first frame uses the seed as it stands and the second the state after one step,
    // 10937717. Equality can be exact because the 64-bit path adds no dither.
    EXPECT_EQ(out[0][0], 4294967255.0 * 1.18e-17);
    EXPECT_NEAR(out[0][0], 5.0680613609e-08, 1e-17);
    EXPECT_EQ(out[0][1], 10937717.0 * 1.18e-17);
    EXPECT_TRUE(state.hipassCleared && state.lowpassCleared);

    float fin[2][64] = {}, fout[2][64];
    const float* fins[2] = {fin[0], fin[1]};
    float* fouts[2] = {fout[0], fout[1]};
    // The state runs on from the double block, so these 64 frames start from the noise as it stood
    // after three frames.
    processBlock(state, values, fins, fouts, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (float v : fout[ch]) {
            EXPECT_GT(v, 0.0f);
            // Substituted noise stays under 2^32 * 1.18e-17, about 5.068e-8, and the second term
            // is the widest dither of a value with exponent 0. The dither scales with the sample's
            // own exponent, so it cannot push such a sample to zero or below.
            EXPECT_LT(v, 5.07e-8f + 5.45e-8f);
        }
}

TEST(ProcessBlock, NoFramesChangesNothing) {
    SignalState state;
    state.noiseStateL = 77;
    const BlockValues values = blockValues(44100, 0.5f, 0.5f);
    for (int32_t frames : {0, -1, -4096}) {
        // With null buffers any access would crash, so the call must return before it touches
        // them. The casts choose the float or double overload, which a bare nullptr could not.
        processBlock(state, values, static_cast<const float* const*>(nullptr), nullptr, frames);
        processBlock(state, values, static_cast<const double* const*>(nullptr), nullptr, frames);
    }
    EXPECT_EQ(state.noiseStateL, 77u);
    EXPECT_FALSE(state.hipassCleared || state.lowpassCleared);
}

namespace {

const Kernel kKernels[] = {Kernel::PerSample, Kernel::Sse2, Kernel::Avx, Kernel::Avx512};

// Every run of the reference vectors, with the noise states set directly.
void replayVectors(Kernel kernel) {
    const std::vector<VectorRun> runs = loadProcessingRuns();
    // A vector file that is cut short or not found would otherwise pass, with the loop below
    // checking little or nothing.
    ASSERT_EQ(runs.size(), 28u);
    for (const VectorRun& run : runs) {
        SignalState state;
        state.noiseStateL = run.noiseStart[0];
        state.noiseStateR = run.noiseStart[1];
        // Settings carry over from block to block: a block names only what it changes, and a run
        // starts at the defaults.
        float rate = run.rate, lowpass = 1.0f, hipass = 0.0f;
        for (size_t b = 0; b < run.blocks.size(); ++b) {
            const VectorBlock& block = run.blocks[b];
            SCOPED_TRACE(run.name + ", block " + std::to_string(b));
            if (block.hasRate) rate = block.rate;
            if (block.hasLowpass) lowpass = block.lowpass;
            if (block.hasHipass) hipass = block.hipass;
            const BlockValues v = blockValues(rate, lowpass, hipass);
            // The block values are compared before any audio, so a wrong coefficient is reported
            // as such and not as a wrong sample further down.
            ASSERT_EQ(bitsOfDouble(v.rateScale), block.rateScale);
            ASSERT_EQ(bitsOfDouble(v.lowpassCoef), block.lowpassCoef);
            ASSERT_EQ(bitsOfDouble(v.hipassCoef), block.hipassCoef);
            const int n = block.frames;
            std::vector<double> in[2], out[2];
            std::vector<float> fin[2], fout[2];
            for (int ch = 0; ch < 2; ++ch) {
                for (uint64_t bits : block.input[ch]) {
                    in[ch].push_back(doubleFromBits(bits));
                    // A 32-bit block keeps its float pattern in the low half of each 64-bit entry.
                    // Both widths are filled, but only the one for the block's path is used below.
                    fin[ch].push_back(floatFromBits(static_cast<uint32_t>(bits)));
                }
                out[ch].resize(n);
                fout[ch].resize(n);
            }
            // Crossed and in-place buffers are covered through the plug-in.
            if (block.path == 64) {
                const double* ins[2] = {in[0].data(), in[1].data()};
                double* outs[2] = {out[0].data(), out[1].data()};
                processBlock(state, v, ins, outs, n, kernel);
            } else {
                const float* ins[2] = {fin[0].data(), fin[1].data()};
                float* outs[2] = {fout[0].data(), fout[1].data()};
                processBlock(state, v, ins, outs, n, kernel);
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i) {
                    const bool same =
                        block.path == 64
                            ? sameDouble(out[ch][i], doubleFromBits(block.output[ch][i]))
                            : sameFloat(fout[ch][i],
                                        floatFromBits(static_cast<uint32_t>(block.output[ch][i])));
                    ASSERT_TRUE(same) << "channel " << ch << " frame " << i;
                }
            // Checked after every block, since a noise step too many or too few may not show in
            // the samples of the block where it happens.
            ASSERT_EQ(state.noiseStateL, block.noiseAfter[0]);
            ASSERT_EQ(state.noiseStateR, block.noiseAfter[1]);
        }
    }
}

// The shipped block processing on a bare signal state, with a chosen kernel.
struct BareSignalPath : ProcessingSubject {
    SignalState state;
    Kernel kernel;
    float rate = 44100, lowpass = 1, hipass = 0;
    explicit BareSignalPath(Kernel k) : kernel(k) {}
    void setSampleRate(float r) override { rate = r; }
    void setParameters(float lp, float hp) override { lowpass = lp, hipass = hp; }
    void process(float** in, float** out, int32_t frames) override {
        processBlock(state, blockValues(rate, lowpass, hipass), in, out, frames, kernel);
    }
    void process(double** in, double** out, int32_t frames) override {
        processBlock(state, blockValues(rate, lowpass, hipass), in, out, frames, kernel);
    }
};

void seedBoth(BareSignalPath& subject, ReferenceEffect& reference, uint32_t seed) {
    // Both multipliers are odd, so a nonzero seed gives nonzero states; xorshift would stay at 0
    // for good. The two sides differ so that swapped channels are noticed.
    subject.state.noiseStateL = reference.noise[0] = 0x9E3779B9u * seed;
    subject.state.noiseStateR = reference.noise[1] = 0x85EBCA6Bu * seed;
}

}  // namespace

// Each kernel on its own; one this build or processor cannot run is skipped.
class EveryKernel : public testing::TestWithParam<Kernel> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so an unsupported instruction set
        // is not executed.
        if (!kernelAvailable(GetParam()))
            GTEST_SKIP() << "the " << kernelName(GetParam()) << " kernel is not available here";
    }
};

INSTANTIATE_TEST_SUITE_P(ProcessBlock, EveryKernel, testing::ValuesIn(kKernels),
                         [](const testing::TestParamInfo<Kernel>& info) {
                             std::string name = kernelName(info.param);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST_P(EveryKernel, ReproducesTheReferenceVectors) {
    replayVectors(GetParam());
}

// Random block sizes (1 to 40, around each pipeline length, up to 4096),
// parameters switching each cascade on and off, both paths alternating.
TEST_P(EveryKernel, MatchesTheReferenceOverRandomSessions) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Subject and reference are made anew for every seed, so a failure can be repeated from
        // its seed alone.
        BareSignalPath subject(GetParam());
        ReferenceEffect reference;
        seedBoth(subject, reference, seed);
        SessionShape shape;
        shape.blocks = 300;
        EXPECT_EQ(compareRandomSession(subject, reference, seed, shape), "");
    }
}

// Every block length up to twice the longest pipeline, where the steps that
// fill and drain it meet or overlap, and longer ones up to 4096, with each
// combination of cascades running, on every material and both paths.
TEST_P(EveryKernel, MatchesTheReferenceAtEveryBlockLengthInEveryCascadeCombination) {
    std::vector<int> lengths;
    // Starts at 0 and goes two frames past twice the stages of both cascades, so each cascade's
    // own shorter pipeline is covered on the way.
    for (int frames = 0; frames <= 2 * (kHipassStages + kLowpassStages) + 2; ++frames)
        lengths.push_back(frames);
    for (int frames : {127, 128, 129, 511, 512, 513, 1000, 2047, 4095, 4096})
        lengths.push_back(frames);
    struct Setting {
        float lowpass, hipass;
    };
    // In order: both cascades, hipass only, lowpass only, neither. A lowpass setting of 1 and a
    // hipass setting of 0 switch their cascade off.
    const Setting settings[] = {{0.5f, 0.5f}, {1.0f, 0.3f}, {0.2f, 0.0f}, {1.0f, 0.0f}};
    uint32_t seed = 1;
    for (const Setting& setting : settings) {
        // One pair runs through all lengths of a setting, so state a short block leaves wrong also
        // spoils the blocks after it.
        BareSignalPath subject(GetParam());
        ReferenceEffect reference;
        seedBoth(subject, reference, seed);
        subject.setParameters(setting.lowpass, setting.hipass);
        reference.lowpass = setting.lowpass, reference.hipass = setting.hipass;
        EXPECT_EQ(compareBlockLengths(subject, reference, seed++, lengths), "")
            << "lowpass " << setting.lowpass << ", hipass " << setting.hipass;
    }
}

TEST_P(EveryKernel, PassThroughMatchesTheReferenceAtEveryChunkBoundary) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        BareSignalPath subject(GetParam());
        ReferenceEffect reference;
        seedBoth(subject, reference, seed);
        // The subject keeps its default settings, at which both cascades are off, so a mismatch
        // here points to the substitution, the dither or the noise chunks.
        EXPECT_EQ(compareBlockLengths(subject, reference, seed, passThroughBoundaries()), "");
        // The samples cannot show a wrong step after the last frame, so the final states are
        // compared as well.
        EXPECT_EQ(subject.state.noiseStateL, reference.noise[0]);
        EXPECT_EQ(subject.state.noiseStateR, reference.noise[1]);
    }
}
