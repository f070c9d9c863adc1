// The host's commands. Each adds its subcommand and options to the command
// line and returns what runs it once the line is parsed; a run prints its
// report on standard output and throws Failure on an error.
#pragma once

#include <functional>

namespace CLI {
class App;
}

using CommandRun = std::function<int()>;

CommandRun addInfoCommand(CLI::App& app);
CommandRun addRenderCommand(CLI::App& app);
CommandRun addSavePresetCommand(CLI::App& app);
CommandRun addShowPresetCommand(CLI::App& app);
CommandRun addResponseCommand(CLI::App& app);
CommandRun addGenerateCommand(CLI::App& app);
