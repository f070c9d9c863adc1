/*
 * Turns JSON text into a tree of Json values by recursive descent. Json::parse starts value(),
 * which picks a branch from the first character and calls itself for nested items and members. The
 * methods share the cursor i, which only moves forward, and a syntax error throws with that offset
 * in its message.
 */
#include "json_lite.h"

#include <cstdlib>

namespace {

struct Parser {
    // Held by reference, so the text must outlive the parser.
    const std::string& s;
    size_t i = 0;

    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("JSON: ") + what + " at " + std::to_string(i));
    }
    void skipSpace() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    bool consume(char c) {
        skipSpace();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!consume(c)) fail("unexpected character");
    }
    // Leaves i alone on a mismatch, so value() can try the next word from the same place.
    bool word(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (s.compare(i, n, w) != 0) return false;
        i += n;
        return true;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            // The character after a backslash is taken as it stands, so \" adds a quote instead of
            // ending the string.
            if (s[i] == '\\') ++i;
            if (i >= s.size()) fail("unterminated string");
            out += s[i++];
        }
        if (i >= s.size()) fail("unterminated string");
        ++i;
        return out;
    }
    Json value() {
        skipSpace();
        Json v;
        if (i >= s.size()) fail("unexpected end");
        char c = s[i];
        if (c == '{') {
            v.kind = Json::Object;
            ++i;
            // The loop below demands a key, so an empty object has to return here.
            if (consume('}')) return v;
            do {
                skipSpace();
                std::string key = string();
                expect(':');
                // A repeated key keeps its last value.
                v.members[key] = value();
            } while (consume(','));
            expect('}');
        } else if (c == '[') {
            v.kind = Json::Array;
            ++i;
            if (consume(']')) return v;
            do v.items.push_back(value());
            while (consume(','));
            expect(']');
        } else if (c == '"') {
            v.kind = Json::String;
            v.text = string();
        } else if (word("true")) {
            v.kind = Json::Bool;
            v.boolean = true;
        } else if (word("false")) {
            v.kind = Json::Bool;
        } else if (word("null")) {
        } else {
            char* end = nullptr;
            v.kind = Json::Number;
            v.number = std::strtod(s.c_str() + i, &end);
            // Nothing converted, as at the ] of [1,] where a value must follow the comma.
            if (end == s.c_str() + i) fail("bad value");
            i = end - s.c_str();
        }
        return v;
    }
};

}  // namespace

Json Json::parse(const std::string& source) {
    Parser p{source};
    Json v = p.value();
    p.skipSpace();
    if (p.i != source.size()) p.fail("trailing characters");
    return v;
}
