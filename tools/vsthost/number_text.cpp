/*
 * Converts a whole text to a number with the C library, and throws a Failure when characters are
 * left over or the value does not fit.
 */
#include "number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "failure.h"

double parseNumber(const std::string& text, const std::string& what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // Cleared first, because strtod sets errno on a range error but does not reset it on success.
    errno = 0;
    const double v = std::strtod(begin, &end);
    // Empty text needs its own test, as end equals begin + 0 there.
    if (text.empty() || end != begin + text.size() || errno == ERANGE || !std::isfinite(v))
        throw Failure(what + " '" + text + "' is not a number");
    return v;
}

long parseInteger(const std::string& text, const std::string& what, long min, long max) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (text.empty() || end != begin + text.size() || errno == ERANGE)
        throw Failure(what + " '" + text + "' is not a whole number");
    // Both limits are themselves allowed.
    if (v < min || v > max)
        throw Failure(what + " " + text + " is outside " + std::to_string(min) + ".." +
                      std::to_string(max));
    return v;
}
