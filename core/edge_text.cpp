#include "core/edge_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/cascade_edge.h"
#include "core/edge_value_search.h"
#include "core/hertz_text.h"
#include "core/parameters.h"

namespace core {

namespace {

bool usableRate(float sampleRate) {
    return std::isfinite(sampleRate) && sampleRate > 0;
}

HertzText beyondText(float sampleRate) {
    HertzText t{};
    t.text[0] = '>';
    t.text[1] = ' ';
    const HertzText half = hertzText(static_cast<double>(sampleRate) / 2);
    std::memcpy(t.text + 2, half.text, sizeof t.text - 2);
    t.text[sizeof t.text - 1] = '\0';
    return t;
}

// A running cascade's value as its text: four digits, or the float's
// shortest digits where the four would read back as a value that does not
// run (0.999998 is not "1.000", the lowpass's off). -0 is written as 0, the
// value it reads back as.
HertzText runningValueText(uint32_t id, float value, float sampleRate) {
    const float v = value + 0.0f;
    const HertzText fourDigits = plainText(v);
    double back = 0;
    if (!parseNumber(fourDigits.text, &back) ||
        parameterEdge(id, static_cast<float>(back), sampleRate).kind == CascadeEdge::Beyond)
        return fourDigits;
    HertzText t{};
    *std::to_chars(t.text, t.text + sizeof t.text - 1, v).ptr = '\0';
    return t;
}

// Without a rate in use there is no edge in hertz: a running cascade's text
// is then its value.
HertzText textOf(uint32_t id, const CascadeEdge& edge, float value, float sampleRate) {
    switch (edge.kind) {
        case CascadeEdge::At:
            return hertzText(edge.hz);
        case CascadeEdge::Beyond:
            return usableRate(sampleRate) ? beyondText(sampleRate)
                                          : runningValueText(id, value, sampleRate);
        case CascadeEdge::Off:
            break;
    }
    return HertzText{"off"};
}

float offValue(uint32_t id) {
    return id == kLowpassId ? 1.0f : 0.0f;
}

// "> 22.05 kHz": the beyond text of this rate, whatever its spacing and case.
bool isBeyondText(std::string_view text, float sampleRate) {
    double hz = 0;
    if (text.empty() || text.front() != '>' || !parseHertz(text.substr(1), &hz)) return false;
    const double half = static_cast<double>(sampleRate) / 2;
    return std::strcmp(hertzText(hz).text, hertzText(half).text) == 0;
}

bool valueOfText(uint32_t id, std::string_view text, float sampleRate, float* value) {
    double number = 0;
    // At a rate where the off value runs its cascade (negative rates, for the
    // hipass) nothing reads as "off".
    if (sameLetters(text, "off"))
        return *value = offValue(id),
               parameterEdge(id, *value, sampleRate).kind == CascadeEdge::Off;
    if (parseNumber(text, &number)) {
        if (!(number >= 0 && number <= 1)) return false;
        *value = static_cast<float>(number) + 0.0f;  // nearest float, never -0
        return true;
    }
    if (!usableRate(sampleRate)) return false;
    if (isBeyondText(text, sampleRate)) return valueBeyond(id, sampleRate, value);
    return parseHertz(text, &number) && valueForEdge(id, number, sampleRate, value);
}

}  // namespace

bool edgeText(uint32_t id, double value, float sampleRate, char* text, size_t capacity) {
    if (!findParameter(id) || !text || capacity == 0) return false;
    const float v = hostFloat(value);
    const HertzText t = textOf(id, parameterEdge(id, v, sampleRate), v, sampleRate);
    const size_t length = std::strlen(t.text) < capacity - 1 ? std::strlen(t.text) : capacity - 1;
    std::memcpy(text, t.text, length);
    text[length] = '\0';
    return true;
}

bool valueFromText(uint32_t id, const char* text, float sampleRate, double* value) {
    if (!findParameter(id) || !text || !value) return false;
    float found = 0;
    if (!valueOfText(id, trimmed(text), sampleRate, &found)) return false;
    *value = found;
    return true;
}

}  // namespace core
