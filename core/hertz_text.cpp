#include "core/hertz_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace core {

namespace {

constexpr int kDigits = 4;
// Hz is written out from 0.0001000 Hz, GHz up to 999.9 GHz, a plain number
// up to 999.9.
constexpr int kLowestFixedExponent = -4;
constexpr int kHighestHertzExponent = 11;
constexpr int kHighestPlainExponent = 2;

struct Unit {
    const char* name;
    int exponent;
};
constexpr Unit kUnits[] = {{"Hz", 0}, {"kHz", 3}, {"MHz", 6}, {"GHz", 9}};

struct Rounded {
    char digits[kDigits];
    int exponent;  // of the first digit
    char scientific[32];
};

// The four digits the number rounds to: rounding once, in decimal, and
// choosing the unit from the result is what makes 999.96 "1.000 kHz".
Rounded roundToDigits(double x) {
    Rounded r{};
    const std::to_chars_result end =
        std::to_chars(r.scientific, r.scientific + sizeof r.scientific - 1, x,
                      std::chars_format::scientific, kDigits - 1);
    *end.ptr = '\0';
    r.digits[0] = r.scientific[0];
    std::memcpy(r.digits + 1, r.scientific + 2, kDigits - 1);
    r.exponent = std::atoi(std::strchr(r.scientific, 'e') + 1);
    return r;
}

// The digits with the point placed for the first digit at `position`
// (0: units, -1: tenths, 2: hundreds).
char* placeDigits(const Rounded& r, int position, char* out) {
    if (position < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = -1; i > position; --i) *out++ = '0';
        for (char digit : r.digits) *out++ = digit;
        return out;
    }
    for (int i = 0; i < kDigits; ++i) {
        *out++ = r.digits[i];
        if (i == position && i + 1 < kDigits) *out++ = '.';
    }
    return out;
}

HertzText numberText(double x, bool inHertz) {
    HertzText t{};
    char* out = t.text;
    if (!std::isfinite(x) || x == 0) {
        // Not an edge; written plainly ("inf", "nan") so nothing reads as one.
        *std::to_chars(out, out + sizeof t.text - 4, x).ptr = '\0';
        if (inHertz) std::strcat(out, " Hz");
        return t;
    }
    if (x < 0) *out++ = '-';
    const Rounded r = roundToDigits(std::fabs(x));
    const int highest = inHertz ? kHighestHertzExponent : kHighestPlainExponent;
    if (r.exponent < kLowestFixedExponent || r.exponent > highest) {
        std::strcpy(out, r.scientific);
        if (inHertz) std::strcat(out, " Hz");
        return t;
    }
    const Unit& unit = inHertz && r.exponent > 0 ? kUnits[r.exponent / 3] : kUnits[0];
    out = placeDigits(r, r.exponent - unit.exponent, out);
    if (inHertz) {
        *out++ = ' ';
        std::strcpy(out, unit.name);
    }
    return t;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// A number at the front of text; rest receives what follows it.
bool leadingNumber(std::string_view text, double* x, std::string_view* rest) {
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, *x);
    if (read.ec != std::errc() || !std::isfinite(*x)) return false;
    *rest = std::string_view(read.ptr, size_t(end - read.ptr));
    return true;
}

}  // namespace

HertzText hertzText(double hz) {
    return numberText(hz, true);
}

HertzText plainText(double x) {
    return numberText(x, false);
}

bool sameLetters(std::string_view text, const char* lowercase) {
    if (text.size() != std::strlen(lowercase)) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != lowercase[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool parseNumber(std::string_view text, double* x) {
    std::string_view rest;
    return leadingNumber(trimmed(text), x, &rest) && rest.empty();
}

bool parseHertz(std::string_view text, double* hz) {
    double number = 0;
    std::string_view unit;
    if (!leadingNumber(trimmed(text), &number, &unit) || number < 0) return false;
    unit = trimmed(unit);
    static constexpr const char* kNames[] = {"hz", "khz", "mhz", "ghz"};
    for (int i = 0; i < 4; ++i) {
        if (!sameLetters(unit, kNames[i])) continue;
        *hz = number * std::pow(10.0, kUnits[i].exponent);
        return true;
    }
    return false;
}

}  // namespace core
