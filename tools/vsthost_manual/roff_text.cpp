/*
 * Escapes text in one pass, judging each dash by the input character before it: "--sample-rate"
 * becomes "\-\-sample-rate", as only the last dash follows a letter or digit.
 */
#include "roff_text.h"

#include <cctype>

std::string roffText(const std::string& text) {
    std::string out;
    if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out = "\\&";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool inWord = i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1]));
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && !inWord)
            out += "\\-";
        else
            out += c;
    }
    return out;
}
