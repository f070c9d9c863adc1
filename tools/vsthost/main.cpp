// vsthost: a command-line host for Linux VST 2.4 plug-ins.
#include <cstdio>
#include <cstring>
#include <exception>

#include "command_line.h"
#include "failure.h"

// Turns each outcome into an exit status: the command's own result, 2 for wrong usage, 1 for any
// other exception a run throws.
int main(int argc, char** argv) {
    CommandLine line;
    CLI::App& app = line.app;
    if (argc < 2) {
        std::fputs(app.help().c_str(), stderr);
        return 2;
    }
    if (!std::strcmp(argv[1], "help")) argv[1] = const_cast<char*>("--help");
    const auto named = [&](CLI::App* c) { return c->get_name() == argv[1]; };
    // Checked ahead of the parser to give this message; a leading '-' is left for the parser to
    // judge.
    if (argv[1][0] != '-' && app.get_subcommands(named).empty()) {
        std::fprintf(stderr, "vsthost: unknown command '%s' (try 'vsthost --help')\n", argv[1]);
        return 2;
    }
    const char* name = argv[1];
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Help requests arrive here; Success derives from ParseError, so it must be caught first.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "vsthost %s: %s\n", name, e.what());
        return 2;
    }
    for (auto& [command, run] : line.commands) {
        if (!command->parsed()) continue;
        try {
            return run();
        } catch (const UsageError& e) {
            // UsageError is also a std::exception, so the broader handler below would turn its 2
            // into 1.
            std::fprintf(stderr, "vsthost %s: %s\n", name, e.what());
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vsthost %s: %s\n", name, e.what());
            return 1;
        }
    }
    return 2;
}
