#include "command_line.h"

namespace {

using AddCommand = CommandRun (*)(CLI::App&);

const AddCommand kCommands[] = {addInfoCommand,       addRenderCommand,     addResponseCommand,
                                addSavePresetCommand, addShowPresetCommand, addGenerateCommand};

}  // namespace

CommandLine::CommandLine() {
    app.require_subcommand(1);
    for (AddCommand add : kCommands) {
        CommandRun run = add(app);
        commands.emplace_back(app.get_subcommands([](CLI::App*) { return true; }).back(),
                              std::move(run));
    }
    // Set after the commands are added, so that they do not inherit it.
    app.footer("Run 'vsthost COMMAND --help' for a command's options.");
}
