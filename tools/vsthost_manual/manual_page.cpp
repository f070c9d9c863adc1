/*
 * Builds the page in one pass over the template: a line that is a marker is replaced by roff
 * generated from the CLI11 command tree, and any other line is copied with the version and date
 * filled in. Small helpers turn names, types and descriptions into roff fragments, and the writers
 * assemble them into sections. Along the way the pass counts each command's markers, and the text
 * is handed back only if those counts come out right, so a bad template ends in an exception and
 * not in a partial page.
 */
#include "manual_page.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "roff_text.h"

namespace {

// The font escapes are added after roffText has run; passed through it, their backslashes would be
// escaped and print as text.
std::string bold(const std::string& text) {
    return "\\fB" + roffText(text) + "\\fR";
}
std::string italic(const std::string& text) {
    return "\\fI" + roffText(text) + "\\fR";
}

std::vector<const CLI::Option*> positionals(const CLI::App& command) {
    return command.get_options([](const CLI::Option* o) { return o->get_positional(); });
}

// An option with both a positional and a dashed name passes this filter and the one in
// positionals, so it is listed under both.
std::vector<const CLI::Option*> namedOptions(const CLI::App& command) {
    return command.get_options([](const CLI::Option* o) { return o->nonpositional(); });
}

// "vsthost render [OPTIONS] LIB IN OUT", optional arguments in brackets.
std::string usage(const CLI::App& command) {
    std::string line = bold("vsthost " + command.get_name()) + " [" + italic("OPTIONS") + "]";
    for (const CLI::Option* p : positionals(command)) {
        const std::string name = italic(p->get_name(true));
        line += p->get_required() ? " " + name : " [" + name + "]";
    }
    return line;
}

// A description ends as a sentence, for the man page's running text.
std::string sentence(const std::string& text) {
    // The empty test comes first because back() needs at least one character.
    if (text.empty() || std::string(".!?").find(text.back()) != std::string::npos) return text;
    return text + ".";
}

// The one-line description without the arguments that --help puts before
// it ("LIB IN OUT: an audio file..."), as a sentence.
std::string summary(const CLI::App& command) {
    std::string text = command.get_description();
    const std::vector<const CLI::Option*> args = positionals(command);
    const size_t colon = text.find(": ");
    // The prefix goes only when the text starts with the first positional's name, so a colon in an
    // ordinary description survives. With LIB as first argument, "LIB IN OUT: an audio file"
    // becomes "An audio file.".
    if (!args.empty() && colon != std::string::npos && text.rfind(args[0]->get_name(true), 0) == 0)
        text = text.substr(colon + 2);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return sentence(text);
}

// The type name (before the first ':') and the checks of the values (after
// it), as --help shows them together: "HZ:FLOAT in [1000 - 1e+06]".
std::pair<std::string, std::string> typeAndChecks(const CLI::Option& option) {
    const std::string full = option.get_type_name();
    const size_t colon = full.find(':');
    // Without a colon the whole text is the type and there are no checks to print.
    if (colon == std::string::npos) return {full, ""};
    return {full.substr(0, colon), full.substr(colon + 1)};
}

// Writes one tagged paragraph. The line after .TP is the tag, so names and type must stay on that
// one line; what follows is the indented body.
void writeOption(std::ostream& out, const CLI::Option& option) {
    std::string names;
    for (const std::string& s : option.get_snames())
        names += (names.empty() ? "" : ", ") + bold("-" + s);
    for (const std::string& l : option.get_lnames())
        names += (names.empty() ? "" : ", ") + bold("--" + l);
    const auto [type, checks] = typeAndChecks(option);
    // A flag has type size 0, and so gets no type, default or values line.
    const bool takesValue = option.get_type_size() != 0;
    out << ".TP\n" << names;
    if (takesValue && !type.empty()) out << " " << italic(type);
    out << "\n" << roffText(sentence(option.get_description())) << "\n";
    if (takesValue && !option.get_default_str().empty())
        out << "Default: \\%" << roffText(option.get_default_str()) << ".\n";
    // The roff escape \% before the text keeps its first word from being hyphenated.
    if (takesValue && !checks.empty()) out << "Values: \\%" << roffText(checks) << ".\n";
}

void writeArgument(std::ostream& out, const CLI::Option& argument) {
    out << ".TP\n"
        << italic(argument.get_name(true)) << "\n"
        << roffText(sentence(argument.get_description())) << "\n"
        << (argument.get_required() ? "Required.\n" : "Optional.\n");
}

// The .RS and .RE pairs indent each list under its label and must stay balanced, or the rest of
// the page shifts. The arguments block is left out when there are none.
void writeOptionList(std::ostream& out, const CLI::App& command) {
    const std::vector<const CLI::Option*> args = positionals(command);
    if (!args.empty()) {
        out << ".PP\nArguments:\n.RS\n";
        for (const CLI::Option* a : args) writeArgument(out, *a);
        out << ".RE\n";
    }
    out << ".PP\nOptions:\n.RS\n";
    for (const CLI::Option* o : namedOptions(command)) writeOption(out, *o);
    out << ".RE\n";
}

void writeHeading(std::ostream& out, const CLI::App& command) {
    out << ".SS " << command.get_name() << "\n"
        << usage(command) << "\n.PP\n"
        << roffText(summary(command)) << "\n";
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that contains the marker is
    // not expanded again and the loop ends. The marker must not be empty.
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The name in "@COMMAND name@" after the given prefix, or "" for another line.
std::string markerName(const std::string& line, const std::string& prefix) {
    // The size test demands at least one character between prefix and closing '@'. For "@COMMAND
    // render@" the prefix is 9 of 16 characters, so the name is the 6 from position 9.
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 2 || line.back() != '@')
        return "";
    return line.substr(prefix.size(), line.size() - prefix.size() - 1);
}

}  // namespace

std::string manualPage(const CLI::App& app, const std::string& templateText,
                       const std::string& version, const std::string& date) {
    std::map<std::string, const CLI::App*> commands;
    // An empty filter makes CLI11 return all subcommands; the overload without an argument would
    // give only those parsed from a command line.
    for (const CLI::App* c : app.get_subcommands({})) commands[c->get_name()] = c;
    std::map<std::string, int> headings, lists;
    const auto command = [&](const std::string& name) {
        const auto found = commands.find(name);
        if (found == commands.end())
            throw std::runtime_error("the manual's template names no command '" + name + "'");
        return found->second;
    };

    std::ostringstream out;
    std::istringstream in(templateText);
    for (std::string line; std::getline(in, line);) {
        // The two whole-line markers are compared exactly. "@OPTIONS@" cannot be taken for a
        // command's list, since that prefix has a space after the word.
        if (line == "@SYNOPSIS@") {
            for (const CLI::App* c : app.get_subcommands({})) out << usage(*c) << "\n.br\n";
        } else if (line == "@OPTIONS@") {
            for (const CLI::Option* o : namedOptions(app)) writeOption(out, *o);
        } else if (const std::string name = markerName(line, "@COMMAND "); !name.empty()) {
            writeHeading(out, *command(name));
            ++headings[name];
        } else if (const std::string name = markerName(line, "@OPTIONS "); !name.empty()) {
            writeOptionList(out, *command(name));
            ++lists[name];
        } else {
            out << replaced(replaced(line, "@VERSION@", version), "@DATE@", date) << "\n";
        }
    }
    // Looking up a name that was never counted inserts 0, so a missing marker fails this test just
    // as a repeated one does.
    for (const auto& [name, c] : commands)
        if (headings[name] != 1 || lists[name] != 1)
            throw std::runtime_error("the manual's template must have one '@COMMAND " + name +
                                     "@' and one '@OPTIONS " + name + "@'");
    return out.str();
}
