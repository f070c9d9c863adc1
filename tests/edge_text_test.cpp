// The value texts in hertz: their layout, the edges they name against the
// measured tables of docs/parameters.md, locale independence, truncation, and
// reading texts back into values.
#include "core/edge_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/cascade_edge.h"
#include "core/hertz_text.h"
#include "core/parameters.h"

namespace {

using core::kHipassId;
using core::kLowpassId;

// Folds a refusal into the returned string, so one string comparison covers both outcomes.
// "(refused)" is the helper's own marker, and the longest texts expected below fit well inside the
// 64 bytes.
std::string textOf(uint32_t id, double value, float rate) {
    char text[64];
    if (!core::edgeText(id, value, rate, text, sizeof text)) return "(refused)";
    return text;
}

// The text a text reads back to, or "(refused)".
std::string readBack(uint32_t id, const std::string& text, float rate) {
    double value = 0;
    if (!core::valueFromText(id, text.c_str(), rate, &value)) return "(refused)";
    // The value found is printed again instead of being returned, because a four-digit text stands
    // for many values: the round trip can promise the same text, not the same value.
    return textOf(id, value, rate);
}

// Serves the failure messages only; an id other than the hipass's is labelled as the lowpass.
std::string name(uint32_t id) {
    return id == kHipassId ? "Hipass" : "Lowpass";
}

// A locale whose decimal point is a comma, if the system has one.
bool useCommaLocale() {
    // setlocale answers null for a name the system lacks and leaves the locale as it was. An
    // accepted name still has to show a comma, since the name alone proves nothing about the
    // decimal point.
    for (const char* locale :
         {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "German", "de-DE"}) {
        if (std::setlocale(LC_ALL, locale) && std::localeconv()->decimal_point[0] == ',')
            return true;
    }
    // An accepted locale without a comma would still be in force here, so the default is put back
    // before reporting failure.
    std::setlocale(LC_ALL, "C");
    return false;
}

}  // namespace

TEST(EdgeText, FrequenciesHaveFourDigitsAndTheUnitAfterRounding) {
    // The unit is picked after rounding to four digits: 999.94 stays "999.9 Hz", while 999.96
    // would round to 1000 and so becomes "1.000 kHz". Above the gigahertz range no larger unit
    // follows, so 999.96e9 goes to exponent form, as do values that still round below 1e-4.
    const struct {
        double hz;
        const char* want;
    } cases[] = {
        {80, "80.00 Hz"},
        {3618.04, "3.618 kHz"},
        {22050, "22.05 kHz"},
        {0.52, "0.5200 Hz"},
        {0.0052, "0.005200 Hz"},
        {1e-4, "0.0001000 Hz"},
        {9.99996e-5, "0.0001000 Hz"},  // rounds up into the fixed layout
        {9.99e-5, "9.990e-05 Hz"},
        {4.7e-16, "4.700e-16 Hz"},
        {1.2345e-300, "1.234e-300 Hz"},
        {999.94, "999.9 Hz"},
        {999.96, "1.000 kHz"},
        {999960, "1.000 MHz"},
        {700000, "700.0 kHz"},
        {1.4e6, "1.400 MHz"},
        {2.5e9, "2.500 GHz"},
        {999.96e9, "1.000e+12 Hz"},
        {3.4e37, "3.400e+37 Hz"},
        {0, "0 Hz"},
    };
    for (const auto& c : cases) EXPECT_STREQ(core::hertzText(c.hz).text, c.want) << c.hz;
}

// The tables of docs/parameters.md list edges measured by the command-line host.
TEST(EdgeText, NamesTheMeasuredEdges) {
    // The number of decimals differs from row to row because it sets how far the measurement
    // itself can be off; see the tolerance below.
    const struct {
        uint32_t id;
        double value;
        float rate;
        double measured;
        int decimals;  // as the table gives it
    } cases[] = {
        {kLowpassId, 0.002, 44100, 14.4, 1},  {kLowpassId, 0.01, 44100, 71.4, 1},
        {kLowpassId, 0.1, 44100, 672.2, 1},   {kLowpassId, 0.5, 44100, 3618.0, 1},
        {kLowpassId, 0.9, 44100, 13901.1, 1}, {kLowpassId, 0.002, 48000, 9.04, 2},
        {kLowpassId, 0.5, 48000, 3626.8, 1},  {kHipassId, 0.05, 44100, 0.06, 2},
        {kHipassId, 0.1, 44100, 0.47, 2},     {kHipassId, 0.2, 44100, 3.85, 2},
        {kHipassId, 0.5, 44100, 84.5, 1},     {kHipassId, 0.9, 44100, 4045.9, 1},
        {kHipassId, 0.5, 48000, 84.7, 1},     {kHipassId, 0.8, 48000, 1180.4, 1},
    };
    for (const auto& c : cases) {
        const std::string text = textOf(c.id, c.value, c.rate);
        double hz = 0;
        ASSERT_TRUE(core::parseHertz(text, &hz)) << text;
        // Allows for two roundings: half a unit of the table's last decimal, and half a unit of
        // the text's fourth digit, which is at most 5e-4 of the value. For 3618.0 with one decimal
        // that is 0.05 + 1.809, about 1.86 Hz.
        const double tolerance = 0.5 * std::pow(10.0, -c.decimals) + 5e-4 * c.measured;
        EXPECT_NEAR(hz, c.measured, tolerance) << name(c.id) << " " << c.value << " at " << c.rate;
    }
}

TEST(EdgeText, OffAndBeyondHalfTheRate) {
    // The bound printed is half the rate in the usual layout: 44100 gives "> 22.05 kHz" and 1.4e6
    // gives "> 700.0 kHz". The two parameters switch off at opposite ends, the lowpass at 1 and
    // the hipass at 0.
    const struct {
        uint32_t id;
        double value;
        float rate;
        const char* want;
    } cases[] = {
        {kLowpassId, 1.0, 44100, "off"},          {kHipassId, 0.0, 44100, "off"},
        {kLowpassId, 0.95, 44100, "> 22.05 kHz"}, {kHipassId, 0.95, 44100, "> 22.05 kHz"},
        {kHipassId, 1.0, 44100, "> 22.05 kHz"},   {kLowpassId, 0.95, 48000, "> 24.00 kHz"},
        {kHipassId, 1.0, 48000, "> 24.00 kHz"},   {kHipassId, 1.0, 1.4e6f, "> 700.0 kHz"},
        {kHipassId, 1.0, 3e9f, "> 1.500 GHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(c.id, c.value, c.rate), c.want) << name(c.id) << " " << c.value;
}

TEST(EdgeText, TinyEdgesInExponentForm) {
    // As a float, 1e-45 becomes the smallest denormal, about 1.4e-45, not zero, so even this
    // setting has an edge and is not "off".
    for (double value : {1e-45, 1e-30, 1e-12, 1e-3}) {
        const std::string text = textOf(kHipassId, value, 44100);
        const core::CascadeEdge edge = core::parameterEdge(kHipassId, float(value), 44100);
        // Stops here if the setting has no edge of its own, since the checks below rely on hz.
        ASSERT_EQ(edge.kind, core::CascadeEdge::At) << value;
        EXPECT_LT(edge.hz, 1e-4);
        EXPECT_EQ(text, core::hertzText(edge.hz).text);
        EXPECT_NE(text.find("e-"), std::string::npos) << text;
        EXPECT_EQ(readBack(kHipassId, text, 44100), text);
    }
}

TEST(EdgeText, TheLocaleDoesNotChangeTexts) {
    std::vector<std::string> before;
    double readBefore = 0;
    for (double value : {0.002, 0.5, 0.95, 1e-20})
        for (uint32_t id : {kLowpassId, kHipassId}) before.push_back(textOf(id, value, 44100));
    // Asserted while the locale is still unchanged: a failing ASSERT leaves the test at once, and
    // nothing would then restore the locale.
    ASSERT_TRUE(core::valueFromText(kHipassId, "84.5 Hz", 44100, &readBefore));
    if (!useCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma on this system";
    std::vector<std::string> after;
    double readAfter = 0, plain = 0;
    for (double value : {0.002, 0.5, 0.95, 1e-20})
        for (uint32_t id : {kLowpassId, kHipassId}) after.push_back(textOf(id, value, 44100));
    // Results are kept in variables and judged only after the locale is restored. An ASSERT here
    // could return early and leave the comma locale in force for the tests that follow in this
    // process.
    const bool read = core::valueFromText(kHipassId, "84.5 Hz", 44100, &readAfter);
    const bool readPlain = core::valueFromText(kHipassId, "0.25", 44100, &plain);
    // A reader that followed the locale would take this as 0.25. The same variable is passed
    // again, so the later check of plain also covers what the refused call leaves in it.
    const bool commaRefused = !core::valueFromText(kHipassId, "0,25", 44100, &plain);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(read);
    EXPECT_EQ(readAfter, readBefore);
    EXPECT_TRUE(readPlain);
    EXPECT_EQ(plain, 0.25);
    EXPECT_TRUE(commaRefused);
}

TEST(EdgeText, TruncatesWithinTheCapacityAndRefusesWhatItCannotWrite) {
    const std::string full = textOf(kLowpassId, 0.5, 44100);  // "3.618 kHz"
    // The full text has 9 characters, so 10 is the exact fit with its terminator, 9 loses the last
    // character, 11 has a byte to spare and 1 holds the terminator alone.
    for (size_t capacity : {1u, 2u, 5u, 9u, 10u, 11u}) {
        char text[16];
        std::memset(text, '#', sizeof text);
        ASSERT_TRUE(core::edgeText(kLowpassId, 0.5, 44100, text, capacity));
        // One byte of the capacity goes to the terminator: with 5, four characters remain, "3.61".
        // The smallest capacity is 1, so the subtraction cannot wrap.
        const size_t kept = std::min(capacity - 1, full.size());
        EXPECT_EQ(std::string(text), full.substr(0, kept)) << capacity;
        // Bytes from the capacity onwards must keep their fill, which shows that nothing was
        // written past the end the caller gave.
        for (size_t i = capacity; i < sizeof text; ++i) ASSERT_EQ(text[i], '#') << capacity;
    }
    // Seven marks and a terminator fill the array. The refused calls below share it, and one
    // comparison afterwards shows that none of them wrote to it.
    char text[8] = "#######";
    EXPECT_FALSE(core::edgeText(kLowpassId, 0.5, 44100, text, 0));
    EXPECT_FALSE(core::edgeText(2, 0.5, 44100, text, sizeof text));
    EXPECT_FALSE(core::edgeText(kHipassId, 0.5, 44100, nullptr, 8));
    EXPECT_STREQ(text, "#######");
    // Starts outside the 0 to 1 range of settings, so a refused call that stored a result would
    // show.
    double value = -1;
    EXPECT_FALSE(core::valueFromText(2, "0.5", 44100, &value));
    EXPECT_FALSE(core::valueFromText(kLowpassId, nullptr, 44100, &value));
    EXPECT_FALSE(core::valueFromText(kLowpassId, "0.5", 44100, nullptr));
    EXPECT_EQ(value, -1);
}

TEST(EdgeText, EveryTextReadsBackToAValuePrintingIt) {
    std::vector<double> values = {0,    -0.0, 1e-45, 1e-38,    1e-20,     1e-6, 1e-3,
                                  0.93, 0.95, 0.99,  0.999998, 0.9999999, 1};
    // Steps of 0.0125 strictly between 0 and 1; the ends are already in the list, along with
    // values crowded towards them.
    for (int k = 1; k < 80; ++k) values.push_back(k / 80.0);
    // Rates in use, and those where a running cascade's text is its value.
    for (float rate : {8000.0f, 22050.0f, 44100.0f, 44100.5f, 48000.0f, 96000.0f, 192000.0f, 1.4e6f,
                       0.0f, -44100.0f, -176400.0f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()})
        for (uint32_t id : {kLowpassId, kHipassId})
            for (double value : values) {
                const std::string text = textOf(id, value, rate);
                // Compares texts, not values: at 44100 both 0.95 and 0.99 may print the same
                // bound, and reading it can return only one value.
                ASSERT_EQ(readBack(id, text, rate), text)
                    << name(id) << " " << value << " at " << rate;
            }
}

TEST(EdgeText, ReadsFrequenciesOffAndPlainNumbers) {
    const float rate = 44100;
    const struct {
        uint32_t id;
        const char* text;
        const char* printsAs;  // what the value found prints
    } cases[] = {
        {kHipassId, "80 Hz", "80.00 Hz"},
        {kHipassId, "80hz", "80.00 Hz"},
        {kHipassId, "  80 HZ  ", "80.00 Hz"},
        {kHipassId, "1.2kHz", "1.200 kHz"},
        {kHipassId, "1.2 KHZ", "1.200 kHz"},
        {kHipassId, "0.0012 khz", "1.200 Hz"},
        {kHipassId, "4.7e-16 Hz", "4.700e-16 Hz"},
        {kLowpassId, "3.618 kHz", "3.618 kHz"},
        {kLowpassId, "12000 Hz", "12.00 kHz"},
        {kLowpassId, "off", "off"},
        {kHipassId, "OFF", "off"},
        {kLowpassId, "> 22.05 kHz", "> 22.05 kHz"},
        {kHipassId, ">22.05khz", "> 22.05 kHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readBack(c.id, c.text, rate), c.printsAs) << name(c.id) << " '" << c.text << "'";

    // Plain numbers come back as the nearest float widened to double, hence double(0.1f) and not
    // 0.1. The comparison is exact.
    const struct {
        const char* text;
        double want;
    } plain[] = {{"0", 0}, {"1", 1}, {"0.5", 0.5}, {" 0.1 ", double(0.1f)}, {"1e-3", double(1e-3f)},
                 {"-0", 0}};
    for (const auto& p : plain)
        for (uint32_t id : {kLowpassId, kHipassId}) {
            double value = -1;
            ASSERT_TRUE(core::valueFromText(id, p.text, rate, &value)) << p.text;
            EXPECT_EQ(value, p.want) << p.text;
            // Needed besides the comparison above, because -0.0 == 0 holds: "-0" has to come back
            // as positive zero.
            EXPECT_FALSE(std::signbit(value)) << p.text;
        }
}

TEST(EdgeText, AFrequencyGivesTheFloatWithTheNearestEdge) {
    const float rate = 48000;
    const struct {
        uint32_t id;
        const char* text;
        double hz;
    } cases[] = {{kHipassId, "80 Hz", 80},
                 {kHipassId, "0.3 Hz", 0.3},
                 {kHipassId, "1e-20 Hz", 1e-20},
                 {kLowpassId, "3.618 kHz", 3618},
                 {kLowpassId, "20 Hz", 20}};
    for (const auto& c : cases) {
        double value = 0;
        ASSERT_TRUE(core::valueFromText(c.id, c.text, rate, &value)) << c.text;
        const float found = float(value);
        // Distance in hertz between the edge a setting gives and the frequency asked for.
        auto distance = [&](float v) {
            return std::fabs(core::parameterEdge(c.id, v, rate).hz - c.hz);
        };
        // Checks the neighbouring floats on both sides, one representable step each. Equality is
        // allowed, since two neighbours may lie equally near or share an edge.
        EXPECT_LE(distance(found), distance(std::nextafter(found, 0.0f))) << c.text;
        EXPECT_LE(distance(found), distance(std::nextafter(found, 1.0f))) << c.text;
        // Being better than both neighbours is not enough if the search stopped far away, so the
        // edge must also be close: within 0.0008 Hz for 80 Hz.
        EXPECT_LT(distance(found), 1e-5 * c.hz) << c.text;
    }
}

TEST(EdgeText, RefusesOtherTextsAndUnreachableEdges) {
    const float rate = 44100;
    // Covers blank input, incomplete or trailing units, settings outside 0 to 1, non-finite and
    // hexadecimal numbers, and bounds other than half the rate. "30 kHz" lies above 22.05 kHz, and
    // 1e400 overflows a double.
    const char* const anyParameter[] = {
        "",         "   ",        "abc",     "80 Hz junk", "80 Hzz", "80 H",    "Hz",
        "-80 Hz",   "-0.5",       "1.5",     "1.0000001",  "nan",    "inf",     "nan Hz",
        "inf Hz",   "80 Hz Hz",   "1,5",     "0.5 0.5",    "of",     "offf",    "> 22.05",
        "> 10 kHz", "<22.05 kHz", "80 k Hz", "0x10 Hz",    "30 kHz", "1e400 Hz"};
    for (uint32_t id : {kLowpassId, kHipassId})
        for (const char* text : anyParameter)
            EXPECT_EQ(readBack(id, text, rate), "(refused)") << name(id) << " '" << text << "'";
    // The lowpass reaches down to its floor's edge, 14.37 Hz here.
    EXPECT_EQ(readBack(kLowpassId, "5 Hz", rate), "(refused)");
    // Taken from the setting 0, so the limit follows the computed edge and not a rounded constant.
    const double floorEdge = core::parameterEdge(kLowpassId, 0.0f, rate).hz;
    const std::string floorText = core::hertzText(floorEdge).text;
    // The rounded text may name a frequency slightly below the true floor; it must be accepted all
    // the same, or the floor's own text would not read back.
    EXPECT_EQ(readBack(kLowpassId, floorText, rate), floorText);
    // A thousandth lower is about 0.014 Hz here, enough to change the fourth digit and so to give
    // a text that no setting prints.
    EXPECT_EQ(readBack(kLowpassId, core::hertzText(floorEdge * 0.999).text, rate), "(refused)");
    // The hipass's highest edge lies below half the rate.
    EXPECT_EQ(readBack(kHipassId, "21 kHz", rate), "(refused)");
}

// Without a rate in use (a host that has not set one) a running cascade's
// text is its value, which reads back; frequencies mean nothing then.
TEST(EdgeText, WithoutARateTheTextIsTheValue) {
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(textOf(kLowpassId, 0.5, rate), "off") << rate;
        const std::string text = textOf(kHipassId, 0.25, rate);
        // The exact layout, four significant digits without a unit, is pinned for rate 0 only; the
        // other rates need just the round trip below.
        if (rate == 0) {
            EXPECT_EQ(text, "0.2500");
        }
        EXPECT_EQ(readBack(kHipassId, text, rate), text) << rate;
        EXPECT_EQ(readBack(kHipassId, "80 Hz", rate), "(refused)") << rate;
    }
}

// "off" reads as the value that switches the cascade off, and only where
// that value does: at negative rates a hipass of 0 runs, and what prints
// "off" there (values below 0) has no text that reads as it.
TEST(EdgeText, OffReadsOnlyWhereTheOffValueIsOff) {
    for (float rate : {44100.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()})
        for (uint32_t id : {kLowpassId, kHipassId})
            EXPECT_EQ(readBack(id, "off", rate), "off") << name(id) << " at " << rate;
    // At these rates a hipass of 0 runs, so reading "off" as 0 would yield a setting that prints
    // something else. The -2.0 that does print "off" lies outside the settings a text can name.
    for (float rate : {-400000.0f, -std::numeric_limits<float>::infinity()}) {
        EXPECT_NE(textOf(kHipassId, 0.0, rate), "off") << rate;
        EXPECT_EQ(textOf(kHipassId, -2.0, rate), "off") << rate;
        EXPECT_EQ(readBack(kHipassId, "off", rate), "(refused)") << rate;
    }
}

// A zero of either sign is one value: without a rate it prints as "0", the
// text that reading it back prints (seen at infinite and negative rates,
// where a zero setting runs its cascade).
TEST(EdgeText, WithoutARateANegativeZeroPrintsAsZero) {
    const float infinity = std::numeric_limits<float>::infinity();
    // Each row pairs a parameter with a rate at which its zero setting runs, so the zero itself is
    // printed and its sign could show.
    const struct {
        uint32_t id;
        float rate;
    } cases[] = {{kLowpassId, infinity}, {kHipassId, -infinity}, {kHipassId, -88200.0f}};
    for (const auto& c : cases) {
        const std::string text = textOf(c.id, -0.0, c.rate);
        EXPECT_EQ(text, textOf(c.id, 0.0, c.rate)) << name(c.id) << " at " << c.rate;
        EXPECT_EQ(readBack(c.id, text, c.rate), text) << name(c.id) << " at " << c.rate;
    }
}
