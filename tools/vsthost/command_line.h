// The host's whole command line: the program, its commands and their options
// as the parser reads them. vsthost parses with it, and the manual page is
// written from it, so the page lists what the parser knows.
#pragma once

#include <CLI/CLI.hpp>
#include <utility>
#include <vector>

#include "commands.h"

struct CommandLine {
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    CLI::App app{"vsthost: a command-line host for Linux VST 2.4 plug-ins", "vsthost"};
    // Each command in the order --help lists them, with what runs it.
    std::vector<std::pair<CLI::App*, CommandRun>> commands;
};
