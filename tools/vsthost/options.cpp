/*
 * Sorts a command's arguments into positionals and named values in one pass, then answers queries
 * from those two stores. The number readers turn a value's text into a checked number and are
 * independent of the class. Bad command lines leave as UsageError, bad numbers as Failure. The
 * constructor accepts however many positionals it meets, so expectPositional has to run before
 * they are indexed.
 */
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "failure.h"

Options::Options(int argc, char** argv, const std::set<std::string>& valued,
                 const std::set<std::string>& flags) {
    // The scan starts at 0, so argv must begin at the first argument, not the program name. A bare
    // "--" or "-x" counts as positional.
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            args.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        const size_t eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        // The value is taken before name is shortened. "--set=A=0.5" splits at the first '=' into
        // "set" and "A=0.5".
        if (inlineValue) value = name.substr(eq + 1), name = name.substr(0, eq);
        if (name == "help" && !inlineValue) {
            values.emplace(name, "");
        } else if (flags.count(name) && !inlineValue) {
            values.emplace(name, "");
        } else if (valued.count(name)) {
            if (!inlineValue) {
                if (i + 1 >= argc) throw UsageError("option --" + name + " needs a value");
                value = argv[++i];
            }
            values.emplace(name, value);
        } else {
            throw UsageError("unknown option --" + name);
        }
    }
}

std::vector<std::string> Options::all(const std::string& name) const {
    std::vector<std::string> out;
    auto range = values.equal_range(name);
    // A multimap keeps equal keys in insertion order; last() depends on that for v.back().
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    return out;
}

std::string Options::last(const std::string& name, const std::string& fallback) const {
    std::vector<std::string> v = all(name);
    return v.empty() ? fallback : v.back();
}

void Options::expectPositional(size_t n, const std::string& usage) const {
    if (has("help")) throw HelpRequest{"usage: " + usage};
    if (args.size() != n) throw UsageError("usage: " + usage);
}

double parseNumber(const std::string& text, const std::string& what) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    // strtod stops at the 'x' of "0.5x", so end falls short of the text's end. It also accepts
    // "nan" and "inf", which isfinite refuses.
    if (text.empty() || end != begin + text.size() || errno == ERANGE || !std::isfinite(v))
        throw Failure(what + " '" + text + "' is not a number");
    return v;
}

long parseInteger(const std::string& text, const std::string& what, long min, long max) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (text.empty() || end != begin + text.size() || errno == ERANGE)
        throw Failure(what + " '" + text + "' is not a whole number");
    if (v < min || v > max)
        throw Failure(what + " " + text + " is outside " + std::to_string(min) + ".." +
                      std::to_string(max));
    return v;
}
