// The value text that hosts show beside a parameter: eight places of sign,
// integer digits, a point and fraction digits cut off (never rounded), or
// "Huge!" for a value too large for them.
#include <cmath>

#include "host/audio_effect.h"
#include "host/bounded_text.h"

namespace {

constexpr int kPlaces = 8;
constexpr double kPositiveLimit = 99999999.0;
constexpr double kNegativeLimit = 9999999.0;

char digitOf(double remainder) {
    return static_cast<char>('0' + (std::isnan(remainder) ? 0 : static_cast<int>(remainder)));
}

}  // namespace

void AudioEffect::float2string(float value, char* text, VstInt32 maxLength) {
    if (!text || maxLength < 0) return;
    const double v = value;
    const bool negative = v < 0.0;
    const double magnitude = negative ? -v : v;
    if (negative ? magnitude > kNegativeLimit : v > kPositiveLimit) {
        copyBounded(text, "Huge!", maxLength);
        return;
    }

    // Integer digits, least significant first; q is divided, not floored.
    char integerDigits[16];
    int count = 0;
    double q = std::floor(magnitude);
    do {
        integerDigits[count++] = digitOf(std::fmod(q, 10.0));
        q = q / 10.0;
    } while (q >= 1.0 && count < 15);

    char full[kPlaces + 8];
    int length = 0;
    if (negative) full[length++] = '-';
    while (count > 0) full[length++] = integerDigits[--count];
    if (length < kPlaces) {
        full[length++] = '.';
        // Fraction digits fill the places left, produced from the last one.
        const int fractionDigits = kPlaces - length;
        double m = std::pow(10.0, fractionDigits) * std::fmod(magnitude, 1.0);
        for (int i = length + fractionDigits - 1; i >= length; --i) {
            if (m > 0.0) {
                full[i] = digitOf(std::fmod(m, 10.0));
                m = m / 10.0;
            } else {
                full[i] = digitOf(0.0);
            }
        }
        length += fractionDigits;
    }
    // Eight integer digits, or seven after a minus sign, fill every place: they
    // are shown without the point.
    full[length] = '\0';
    copyBounded(text, full, maxLength);
}
