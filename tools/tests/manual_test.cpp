// The manual page against the host: every command, argument and option that
// --help shows has its entry in the page and the page none that --help does
// not show, every exit status is described, man renders the page without a
// warning, and its examples run as written.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "host_runner.h"

namespace {

// The page's source as plain text: the font changes and the no-hyphenation
// marks dropped, the minus signs and backslashes written as typed.
std::string unescaped(std::string text) {
    const std::pair<const char*, const char*> kEscapes[] = {
        {"\\fB", ""}, {"\\fI", ""}, {"\\fR", ""}, {"\\%", ""}, {"\\-", "-"}, {"\\e", "\\"}};
    for (const auto& [escape, plain] : kEscapes)
        for (size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at))
            text.replace(at, std::string(escape).size(), plain);
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

// The lines of the page from the heading (".SH OPTIONS", ".SS render") to the
// next heading of either kind.
std::vector<std::string> section(const std::string& page, const std::string& heading) {
    std::vector<std::string> found;
    bool inside = false;
    for (const std::string& line : lines(page)) {
        const bool isHeading = line.rfind(".SH ", 0) == 0 || line.rfind(".SS ", 0) == 0;
        if (isHeading && inside) break;
        if (inside) found.push_back(line);
        inside = inside || line == heading;
    }
    return found;
}

// The names that head the section's entries: the line after each .TP, cut at
// ", " and spaces ("-h, --help", "--rate HZ", "LIB").
std::set<std::string> entryNames(const std::vector<std::string>& section) {
    std::set<std::string> names;
    for (size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] != ".TP") continue;
        std::string line = unescaped(section[i + 1]);
        if (line.rfind(".B ", 0) == 0) line = line.substr(3);
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (word.back() == ',') word.pop_back();
            names.insert(word);
        }
    }
    return names;
}

// What --help lists under a heading ("Options:", "Positionals:",
// "Subcommands:"): the first word of each line, options split at commas.
std::set<std::string> helpNames(const std::string& help, const std::string& heading) {
    std::set<std::string> names;
    bool inside = false;
    for (const std::string& line : lines(help)) {
        if (line.empty() || line[0] != ' ') {
            inside = line == heading;
            continue;
        }
        if (!inside || line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
        std::istringstream first(line.substr(2, line.find(' ', 2) - 2));
        for (std::string name; std::getline(first, name, ',');) names.insert(name);
    }
    return names;
}

// Each name --help gives is an entry of the page's section.
void expectEntries(const std::set<std::string>& fromHelp, const std::set<std::string>& entries) {
    for (const std::string& name : fromHelp) EXPECT_EQ(entries.count(name), 1u) << name;
}

TEST(Manual, HasEveryCommandOptionAndExitStatusOfTheHost) {
    const std::string page = readFile(testPaths().manual);
    ASSERT_NE(page, "") << testPaths().manual;
    const RunResult top = runHost({"--help"});
    ASSERT_EQ(top.status, 0);
    expectEntries(helpNames(top.out, "Options:"), entryNames(section(page, ".SH OPTIONS")));
    const std::set<std::string> commands = helpNames(top.out, "Subcommands:");
    ASSERT_FALSE(commands.empty()) << top.out;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const RunResult help = runHost({command, "--help"});
        ASSERT_EQ(help.status, 0);
        std::set<std::string> named = helpNames(help.out, "Options:");
        const std::set<std::string> positionals = helpNames(help.out, "Positionals:");
        named.insert(positionals.begin(), positionals.end());
        const std::set<std::string> entries = entryNames(section(page, ".SS " + command));
        expectEntries(named, entries);
        for (const std::string& entry : entries) {
            if (entry[0] == '-') {
                EXPECT_EQ(named.count(entry), 1u) << "not in --help: " << entry;
            }
        }
    }
    const std::set<std::string> statuses = entryNames(section(page, ".SH EXIT STATUS"));
    EXPECT_EQ(statuses, (std::set<std::string>{"0", "1", "2"}));
}

TEST(Manual, RendersWithoutWarnings) {
    const RunResult r = runProgram(
        "env", {"MANWIDTH=80", "man", "--warnings", "-E", "UTF-8", "-l", testPaths().manual});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("vsthost render [OPTIONS] LIB IN OUT"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EXIT STATUS"), std::string::npos);
}

// The command lines of the EXAMPLES section, their continuation lines joined.
std::vector<std::string> examples(const std::string& page) {
    std::vector<std::string> found;
    bool inBlock = false;
    std::string pending;
    for (const std::string& raw : section(page, ".SH EXAMPLES")) {
        if (raw == ".EX" || raw == ".EE") {
            inBlock = raw == ".EX";
            continue;
        }
        if (!inBlock) continue;
        std::string line = unescaped(raw);
        const bool continues = !line.empty() && line.back() == '\\';
        if (continues) line.pop_back();
        pending += line;
        if (continues) continue;
        if (pending.rfind("vsthost ", 0) == 0) found.push_back(pending);
        pending.clear();
    }
    return found;
}

std::string quotedPath(const std::string& path) {
    return "'" + path + "'";
}

TEST(Manual, ExamplesRunInAnEmptyFolder) {
    const std::vector<std::string> commands = examples(readFile(testPaths().manual));
    ASSERT_GE(commands.size(), 6u);
    ScratchDir dir;
    const std::string packaged = "/usr/lib/vst/Vaskel2.so";
    for (std::string command : commands) {
        SCOPED_TRACE(command);
        for (size_t at = command.find(packaged); at != std::string::npos;
             at = command.find(packaged, at))
            command.replace(at, packaged.size(), quotedPath(testPaths().plugin));
        command.replace(0, std::string("vsthost").size(), quotedPath(testPaths().host));
        const RunResult r =
            runProgram("sh", {"-c", "cd " + quotedPath(dir.base()) + " && " + command});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_FALSE(dir.files().empty());
}

}  // namespace
