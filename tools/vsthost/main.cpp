// vsthost: a command-line host for Linux VST 2.4 plug-ins.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "commands.h"
#include "failure.h"

namespace {

using AddCommand = CommandRun (*)(CLI::App&);

// Each function here must add exactly one subcommand, since main pairs its result with the last
// one registered.
const AddCommand kCommands[] = {addInfoCommand,       addRenderCommand,     addResponseCommand,
                                addSavePresetCommand, addShowPresetCommand, addGenerateCommand};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"vsthost: a command-line host for Linux VST 2.4 plug-ins", "vsthost"};
    app.require_subcommand(1);
    std::vector<std::pair<CLI::App*, CommandRun>> commands;
    for (AddCommand add : kCommands) {
        CommandRun run = add(app);
        // The filter that accepts everything makes get_subcommands return commands that are not
        // parsed yet; back() is the one that add just registered.
        commands.emplace_back(app.get_subcommands([](CLI::App*) { return true; }).back(),
                              std::move(run));
    }
    // Set after the commands are added, so that they do not inherit it.
    app.footer("Run 'vsthost COMMAND --help' for a command's options.");
    if (argc < 2) {
        std::fputs(app.help().c_str(), stderr);
        return 2;
    }
    // Rewritten before the check below, which would otherwise report "help" as an unknown command.
    if (!std::strcmp(argv[1], "help")) argv[1] = const_cast<char*>("--help");
    const auto named = [&](CLI::App* c) { return c->get_name() == argv[1]; };
    // Checked before parsing, so that a mistyped command gets this message; a leading '-' is left
    // to the parser.
    if (argv[1][0] != '-' && app.get_subcommands(named).empty()) {
        std::fprintf(stderr, "vsthost: unknown command '%s' (try 'vsthost --help')\n", argv[1]);
        return 2;
    }
    const char* name = argv[1];
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Help requests arrive as a Success, which is also a ParseError, so this handler has to
        // come first; exit prints the help and returns 0.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "vsthost %s: %s\n", name, e.what());
        return 2;
    }
    for (auto& [command, run] : commands) {
        if (!command->parsed()) continue;
        try {
            return run();
        } catch (const UsageError& e) {
            // UsageError also derives from std::exception, so its handler must come first; in the
            // other order it would end with status 1.
            std::fprintf(stderr, "vsthost %s: %s\n", name, e.what());
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vsthost %s: %s\n", name, e.what());
            return 1;
        }
    }
    return 2;
}
