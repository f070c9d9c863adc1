// The manual page vsthost(1), written from the command line the host parses
// and a template of hand-written roff. Markers on lines of their own in the
// template stand for what the parser knows:
//   @SYNOPSIS@       the usage line of every command
//   @OPTIONS@        the program's own options
//   @COMMAND name@   a command's heading, usage and summary
//   @OPTIONS name@   a command's arguments and options
// and @VERSION@ and @DATE@ anywhere, for the page's title line.
#pragma once

#include <string>

namespace CLI {
class App;
}

// Throws std::runtime_error when a command lacks either marker, or a marker
// names a command the parser does not know: the page then cannot be whole.
std::string manualPage(const CLI::App& app, const std::string& templateText,
                       const std::string& version, const std::string& date);
