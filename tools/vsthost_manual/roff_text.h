// Plain text as roff source: backslashes escaped, a dash that starts a word
// (an option, a negative number, a range's dash) written as the minus sign
// that man pages want there, one inside a word ("plug-in") left a hyphen, and
// a line that would start with a control character guarded.
#pragma once

#include <string>

std::string roffText(const std::string& text);
