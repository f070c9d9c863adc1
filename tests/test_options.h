// Options of the test program's command line: --name=value.
#pragma once

#include <string>

// The value given for --name=, or empty.
const std::string& testOption(const std::string& name);
