// The controller's value texts: the -3 dB edge each setting gives at the rate
// setupProcessing gave, against the edges measured on the VST 3 plug-in's
// own impulse response; texts read back to values that print the same; and
// texts no host should get through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "measured_edge.h"
#include "vst3_fixture.h"

using namespace vst3;

namespace {

std::u16string unitsOf(const char* text) {
    std::u16string s;
    for (; *text; ++text) s += char16(*text);
    return s;
}

std::string asciiOf(const char16* text) {
    std::string s;
    for (; *text; ++text) s += *text < 0x80 ? char(*text) : '?';
    return s;
}

// The text of a value as the controller shows it, or "(refused)".
std::string textOf(IEditController& controller, ParamID id, double value) {
    String128 text;
    for (char16& unit : text) unit = 0x5555;
    if (controller.getParamStringByValue(id, value, text) != kResultOk) return "(refused)";
    for (char16 unit : text)
        if (unit == 0) return asciiOf(text);
    return "(not terminated within 128 units)";
}

// "80.00 Hz" or "3.618 kHz" as hertz; NaN for any other text.
double hertzOf(const std::string& text) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return NAN;
    const std::string unit = end;
    return unit == " Hz" ? number : unit == " kHz" ? 1e3 * number : NAN;
}

}  // namespace

// A small table of settings and rates: each text names the edge that a
// response measurement of a fresh instance finds (the text has four digits;
// the measurement places the edge to well within 0.1 %).
TEST_F(Vst3Test, ValueTextsNameTheEdgesOfThePluginsOwnResponse) {
    const struct {
        ParamID id;
        double value, rate;
    } cases[] = {
        {0, 0.1, 44100}, {0, 0.6, 48000}, {0, 0.85, 22050},
        {1, 0.4, 44100}, {1, 0.5, 48000}, {1, 0.7, 96000},
    };
    for (const auto& c : cases) {
        const bool hipass = c.id == 1;
        SCOPED_TRACE(testing::Message()
                     << (hipass ? "Hipass " : "Lowpass ") << c.value << " at " << c.rate);
        auto shown = vst3Instance(1, c.rate);
        const std::string text = textOf(*shown->controller, c.id, c.value);
        const double hz = hertzOf(text);
        ASSERT_FALSE(std::isnan(hz)) << text;
        int length = 1 << 14;
        while (length < (1 << 20) && 40 * c.rate / length > hz) length *= 2;
        auto measured = vst3Instance(1, c.rate);
        const ImpulseResponse response =
            measureImpulseResponse(*measured, float(c.rate), hipass ? 1.0f : float(c.value),
                                   hipass ? float(c.value) : 0.0f, length);
        ASSERT_LT(tailLevel(response), 1e-9) << "length " << length;
        const double edge =
            measuredEdge(response, hipass ? EdgeSide::Lower : EdgeSide::Upper, 4 * c.rate / length);
        EXPECT_NEAR(hz / edge, 1.0, 1e-3) << text << ", measured " << edge << " Hz";
    }
}

// Where the plug-in's response has no edge in the band, the text names none.
TEST_F(Vst3Test, NoEdgeNoFrequency) {
    const struct {
        ParamID id;
        double value;
    } cases[] = {{0, 1.0}, {1, 0.0}, {0, 0.97}, {1, 0.97}};
    auto shown = vst3Instance(1, 48000);
    for (const auto& c : cases) {
        const bool hipass = c.id == 1;
        auto measured = vst3Instance(1, 48000);
        const ImpulseResponse response =
            measureImpulseResponse(*measured, 48000, hipass ? 1.0f : float(c.value),
                                   hipass ? float(c.value) : 0.0f, 1 << 14);
        const double edge =
            measuredEdge(response, hipass ? EdgeSide::Lower : EdgeSide::Upper, 100.0);
        EXPECT_TRUE(std::isnan(edge)) << c.value;
        const std::string text = textOf(*shown->controller, c.id, c.value);
        EXPECT_TRUE(std::isnan(hertzOf(text))) << text;
        EXPECT_TRUE(text == "off" || text == "> 24.00 kHz") << text;
    }
}

// Every text read back gives a value that prints the same text, at the rate
// in use; before any setupProcessing the rate is 44100 Hz.
TEST_F(Vst3Test, TextsReadBackAndFollowTheRate) {
    auto unset = create<IEditController>();
    ASSERT_NE(unset, nullptr);
    auto at44100 = vst3Instance(1, 44100);
    auto at96000 = vst3Instance(1, 96000);
    for (ParamID id : {0u, 1u})
        for (double value : {0.0, 0.002, 0.05, 0.3, 0.5, 0.77, 0.95, 1.0, 1.5, -0.25}) {
            SCOPED_TRACE(testing::Message() << "id " << id << " value " << value);
            EXPECT_EQ(textOf(*unset, id, value), textOf(*at44100->controller, id, value));
            for (IEditController* c : {at44100->controller, at96000->controller}) {
                const std::string text = textOf(*c, id, value);
                const std::u16string units = unitsOf(text.c_str());
                ParamValue read = -1;
                ASSERT_EQ(c->getParamValueByString(id, const_cast<char16*>(units.c_str()), &read),
                          kResultOk)
                    << text;
                EXPECT_EQ(textOf(*c, id, read), text);
            }
        }
    EXPECT_NE(textOf(*at44100->controller, 0, 0.5), textOf(*at96000->controller, 0, 0.5));
    EXPECT_EQ(unset->release(), 0u);
}

// Texts beyond ASCII, longer than a String128 holds, or of no value are
// refused, and the value is left as it was.
TEST_F(Vst3Test, TextsAHostMustNotGetThrough) {
    auto fx = vst3Instance(1);
    IEditController& c = *fx->controller;
    std::u16string overLong(200, u'1');
    const std::u16string refused[] = {u"80 Hz\u00e9", u"\uff18\uff10 Hz", u"loud", u"", overLong};
    for (std::u16string text : refused) {
        ParamValue value = -1;
        EXPECT_EQ(c.getParamValueByString(1, &text[0], &value), kResultFalse)
            << asciiOf(text.c_str());
        EXPECT_EQ(value, -1);
    }
    std::u16string good = u"80 Hz";
    ParamValue value = -1;
    EXPECT_EQ(c.getParamValueByString(1, &good[0], &value), kResultOk);
    EXPECT_GT(value, 0.0);
    EXPECT_EQ(c.getParamValueByString(2, &good[0], &value), kInvalidArgument);
    EXPECT_EQ(c.getParamValueByString(1, nullptr, &value), kInvalidArgument);
    EXPECT_EQ(c.getParamValueByString(1, &good[0], nullptr), kInvalidArgument);
    EXPECT_EQ(textOf(c, 2, 0.5), "(refused)");
    EXPECT_EQ(textOf(c, 0xFFFFFFFFu, 0.5), "(refused)");
    EXPECT_EQ(c.getParamStringByValue(0, 0.5, nullptr), kInvalidArgument);
}
