// Everything a fuzzed session observes of the plug-in, as bytes: two runs of
// one input compare byte for byte, so a NaN output compares by its bits. Each
// call into the plug-in opens an entry, so a difference can be traced back to
// the call that made it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/float_environment.h"

class SessionLog {
public:
    // `entry` names the function called; `opcode` is the dispatcher's.
    void beginCall(const char* entry, int opcode, const FloatEnvironment& mode) {
        starts.push_back(bytes.size());
        calls.push_back({entry, opcode, mode});
    }

    template <typename T>
    void put(const T& value) {
        putBytes(&value, sizeof value);
    }

    void putBytes(const void* data, size_t size) {
        const auto* first = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), first, first + size);
    }

    bool operator==(const SessionLog& other) const { return bytes == other.bytes; }

    // The number of the call whose entry holds the first byte where two
    // different logs differ.
    int firstDifferentCall(const SessionLog& other) const {
        const size_t common = std::min(bytes.size(), other.bytes.size());
        const size_t at =
            std::mismatch(bytes.begin(), bytes.begin() + common, other.bytes.begin()).first -
            bytes.begin();
        return int(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    }

    struct Call {
        const char* entry;
        int opcode;
        FloatEnvironment mode;
    };
    const Call& call(int number) const { return calls[number]; }

private:
    std::vector<unsigned char> bytes;
    std::vector<size_t> starts;
    std::vector<Call> calls;
};
