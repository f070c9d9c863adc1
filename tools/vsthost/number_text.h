// Whole-text numbers inside arguments (a parameter setting's value or
// index); the message names what was being read.
#pragma once

#include <string>

double parseNumber(const std::string& text, const std::string& what);
long parseInteger(const std::string& text, const std::string& what, long min, long max);
