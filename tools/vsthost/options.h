// Command-line options of one command: "--name VALUE", "--name=VALUE" and
// flags, in any order among the positional arguments. --help is always known.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class Options {
public:
    // valued: options that take a value (may repeat); flags: options without one.
    Options(int argc, char** argv, const std::set<std::string>& valued,
            const std::set<std::string>& flags);

    const std::vector<std::string>& positional() const { return args; }
    // Every value given for the option, in order.
    std::vector<std::string> all(const std::string& name) const;
    // The last value given, or fallback.
    std::string last(const std::string& name, const std::string& fallback = "") const;
    bool has(const std::string& name) const { return values.count(name) != 0; }
    // Throws HelpRequest for --help, else UsageError unless there are exactly n
    // positional arguments.
    void expectPositional(size_t n, const std::string& usage) const;

private:
    std::vector<std::string> args;
    std::multimap<std::string, std::string> values;
};

// Whole-text numbers; the message names what was being read.
double parseNumber(const std::string& text, const std::string& what);
long parseInteger(const std::string& text, const std::string& what, long min, long max);
