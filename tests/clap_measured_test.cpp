// What the .clap says about its sound, against its own output: each value
// text names the -3 dB edge its impulse response shows at the rate in use, a
// text reads back as a value that prints it again, and past the tail the
// impulse response has died away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "clap_fixture.h"
#include "measured_edge.h"

namespace {

// The frequency a text names ("80.00 Hz", "3.618 kHz", "1.2KHZ"), or NaN.
double namedHz(const char* text) {
    double number = 0;
    char unit[8] = {};
    if (std::sscanf(text, "%lf %7s", &number, unit) != 2) return std::nan("");
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::strcmp(unit, "khz") == 0) return number * 1000;
    return std::strcmp(unit, "hz") == 0 ? number : std::nan("");
}

std::string valueText(ClapInstance& fx, clap_id id, double value) {
    char text[64] = {};
    EXPECT_TRUE(fx.params()->value_to_text(fx.get(), id, value, text, sizeof text));
    return text;
}

struct EdgeCase {
    float rate;
    clap_id id;
    float value;
};

constexpr int kResponseLength = 1 << 18;

}  // namespace

TEST_F(ClapTest, ValueTextsNameTheEdgesOfTheirOwnOutput) {
    const EdgeCase cases[] = {{44100, 0, 0.1f}, {44100, 0, 0.5f}, {48000, 0, 0.9f},
                              {96000, 0, 0.3f}, {44100, 1, 0.3f}, {48000, 1, 0.5f},
                              {96000, 1, 0.8f}, {22050, 1, 0.6f}};
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.id ? "Hipass " : "Lowpass ") << c.value << " at " << c.rate << " Hz");
        auto fx = clapInstance(1, c.rate);
        const ImpulseResponse response = measureImpulseResponse(
            *fx, c.rate, c.id == 0 ? c.value : 1.0f, c.id == 1 ? c.value : 0.0f, kResponseLength);
        const double edge =
            measuredEdge(response, c.id == 0 ? EdgeSide::Upper : EdgeSide::Lower, 1.0);
        const std::string text = valueText(*fx, c.id, c.value);
        const double hz = namedHz(text.c_str());
        // Four significant digits, and the measurement within 0.1 %.
        EXPECT_NEAR(hz, edge, edge * 1.5e-3) << '"' << text << "\", measured " << edge << " Hz";
    }
}

// Where a cascade does not run the text says so; where its edge lies at or
// beyond half the rate, it names half the rate as the bound.
TEST_F(ClapTest, ValueTextsOfCascadesOffOrBeyondHalfTheRate) {
    auto fx = clapInstance(1, 44100);
    EXPECT_EQ(valueText(*fx, 0, 1.0), "off");
    EXPECT_EQ(valueText(*fx, 1, 0.0), "off");
    const ImpulseResponse response = measureImpulseResponse(*fx, 44100, 0.95f, 0.0f, 1 << 14);
    EXPECT_TRUE(std::isnan(measuredEdge(response, EdgeSide::Upper, 1.0)));
    EXPECT_EQ(valueText(*fx, 0, 0.95), "> 22.05 kHz");
}

// Every text read back gives a value that prints the same text; a frequency
// typed in gives a value whose text names it to four digits.
TEST_F(ClapTest, TextsReadBackAsTheirValues) {
    for (float rate : {44100.0f, 96000.0f}) {
        auto fx = clapInstance(1, rate);
        const clap_plugin_params* params = fx->params();
        for (clap_id id : {0u, 1u})
            for (double v : {0.0, 0.05, 0.3, 0.5, 0.8, 0.9, 1.0}) {
                const std::string text = valueText(*fx, id, v);
                double back = -1;
                ASSERT_TRUE(params->text_to_value(fx->get(), id, text.c_str(), &back))
                    << '"' << text << '"';
                EXPECT_EQ(valueText(*fx, id, back), text) << "id " << id << ", value " << v;
            }
        for (const char* typed : {"80 Hz", "1.2kHz", "440 hz", "3.5 KHZ"}) {
            double value = -1;
            ASSERT_TRUE(params->text_to_value(fx->get(), 1, typed, &value)) << typed;
            const double want = namedHz(typed);
            EXPECT_NEAR(namedHz(valueText(*fx, 1, value).c_str()), want, want * 1e-3) << typed;
        }
    }
}

// The tail: 0 with both cascades off; while one runs, positive, and past it
// the plug-in's own impulse response stays 120 dB below its peak.
TEST_F(ClapTest, TailIsZeroWhenOffAndCoversTheRinging) {
    const float settings[][2] = {{0.3f, 0.0f}, {1.0f, 0.5f}, {0.1f, 0.6f}, {0.05f, 0.2f}};
    for (float rate : {44100.0f, 96000.0f}) {
        auto fx = clapInstance(1, rate);
        const auto* tail = fx->extension<clap_plugin_tail>(CLAP_EXT_TAIL);
        EXPECT_EQ(tail->get(fx->get()), 0u) << "both cascades off";
        for (const auto& s : settings) {
            SCOPED_TRACE(testing::Message() << s[0] << ", " << s[1] << " at " << rate << " Hz");
            auto measured = clapInstance(1, rate);
            measured->setParameters(s[0], s[1]);
            StereoBlock<float> none(1);
            measured->process(none.pointers, none.pointers, 0);
            const uint32_t frames = tail->get(measured->get());
            ASSERT_GT(frames, 0u);
            ASSERT_LT(frames, uint32_t{kResponseLength});
            // The ringing past the tail, relative to the peak.
            const ImpulseResponse response =
                measureImpulseResponse(*measured, rate, s[0], s[1], int(frames) + 4096);
            double peak = 0, past = 0;
            for (size_t n = 0; n < response.left.size(); ++n) {
                peak = std::max(peak, std::fabs(response.left[n]));
                if (n >= frames) past = std::max(past, std::fabs(response.left[n]));
            }
            EXPECT_LE(past, peak * 1e-6) << "tail " << frames;
        }
    }
}
