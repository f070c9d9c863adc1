// Options of the test program's command line: --name=value.
#pragma once

#include <string>

// The value given for --name=, or empty.
const std::string& testOption(const std::string& name);
// The value given for --name= as a path the test program can open: under
// wine, a Unix path names a file on the drive that maps the root.
std::string testPathOption(const std::string& name);
// A path as the program's own file functions take it: under wine a Unix path
// names a file on the drive that maps the root.
std::string hostPath(const char* path);
