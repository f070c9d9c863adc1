// The value-to-text operation hosts show beside each parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "guarded_text.h"
#include "host/audio_effect.h"
#include "test_vectors.h"

namespace {

struct TextCase {
    float value;
    int limit;
    const char* text;
};

const float kInf = std::numeric_limits<float>::infinity();
const float kDenormal = std::numeric_limits<float>::denorm_min();

// Digits are cut off, not rounded: 0.7f lies just below 0.7 and gives 0.699999. The limit counts
// the sign and the point too, so -0.5 loses a decimal. A value with too many integer digits for
// eight places gives Huge!, itself cut to the limit: Hug at 3. NaN reads as zero.
const TextCase kCases[] = {
    {0.0f, 8, "0.000000"},
    {-0.0f, 8, "0.000000"},
    {1.0f, 8, "1.000000"},
    {0.5f, 8, "0.500000"},
    {0.002f, 8, "0.002000"},
    {0.123456789f, 8, "0.123456"},
    {0.7f, 8, "0.699999"},
    {0.9f, 8, "0.899999"},
    {0.1f, 8, "0.100000"},
    {0.3f, 8, "0.300000"},
    {0.6f, 8, "0.600000"},
    {0.99999994f, 8, "0.999999"},
    {kDenormal, 8, "0.000000"},
    {-kDenormal, 8, "-0.00000"},
    {-0.5f, 8, "-0.50000"},
    {-1.0f, 8, "-1.00000"},
    {-0.002f, 8, "-0.00200"},
    {-0.123456789f, 8, "-0.12345"},
    {10.0f, 8, "10.00000"},
    {12.345f, 8, "12.34500"},
    {123.456f, 8, "123.4560"},
    {1234.5678f, 8, "1234.567"},
    {1234567.5f, 8, "1234567."},
    {9999999.0f, 8, "9999999."},
    {-123456.7f, 8, "-123456."},
    {-999999.0f, 8, "-999999."},
    {100000000.0f, 8, "Huge!"},
    {-10000000.0f, 8, "Huge!"},
    {kInf, 8, "Huge!"},
    {-kInf, 8, "Huge!"},
    {std::numeric_limits<float>::quiet_NaN(), 8, "0.000000"},
    {0.5f, 4, "0.50"},
    {0.5f, 0, ""},
    {0.5f, 3, "0.5"},
    {0.5f, 12, "0.500000"},
    {100000000.0f, 3, "Hug"},
    {-kInf, 0, ""},
    // At the limits: the largest values that still pass, and the first that fail.
    {99999992.0f, 8, "99999992"},
    {9999999.0f, 8, "9999999."},
    {-9999999.0f, 8, "-9999999"},
    {-1000000.0f, 8, "-1000000"},
    {10000000.0f, 8, "10000000"},
    {std::nextafter(-9999999.0f, -kInf), 8, "Huge!"},
    // Eight integer digits, or seven after the sign, fill every place.
    {12345678.0f, 8, "12345678"},
    {-1234567.0f, 8, "-1234567"},
    {12345678.0f, 5, "12345"},
};

}  // namespace

TEST(ValueText, TableOfCases) {
    for (const TextCase& c : kCases) {
        // holds() also wants zeros from the end of the text through index limit: after Huge! at
        // limit 8, bytes 5 to 8.
        GuardedText buffer(c.limit);
        AudioEffect::float2string(c.value, buffer.data(), c.limit);
        // The bits tell neighbours apart that print alike in decimal: -9999999 and the next float
        // down, -10000000, both show as -1e+07.
        EXPECT_TRUE(buffer.holds(c.text)) << "value bits " << std::hex << bitsOfFloat(c.value);
    }
}

TEST(ValueText, EveryFiniteValueFitsItsPlaces) {
    // A sweep over many magnitudes and both signs: never more than 8 characters.
    for (int e = -149; e <= 128; ++e)
        for (float m : {0.5f, 0.7071f, 0.99999994f}) {
            // Goes from 0.5 * 2^-149, which rounds to zero, up to 0.99999994 * 2^128, the largest
            // finite float.
            for (float v : {std::ldexp(m, e), -std::ldexp(m, e)}) {
                GuardedText buffer(8);
                AudioEffect::float2string(v, buffer.data(), 8);
                const std::string text(buffer.data());
                ASSERT_LE(text.size(), 8u) << v;
                // text was read from this buffer, so this checks what follows it: zeros through
                // index 8, then the guard.
                ASSERT_TRUE(buffer.holds(text)) << v;
                if (text != "Huge!") {
                    ASSERT_GE(text.size(), 8u) << v;
                }
            }
        }
}

// A limit of 0 still writes the closing zero; a negative one must not write even that.
TEST(ValueText, NegativeLengthWritesNothing) {
    GuardedText buffer(8);
    AudioEffect::float2string(0.5f, buffer.data(), -1);
    EXPECT_TRUE(buffer.untouched());
}
