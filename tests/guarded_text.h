// Text buffers as a host hands them over, with guard bytes to catch writes
// past the last byte the effect may touch.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

struct GuardedText {
    static constexpr unsigned char kGuard = 0xA5;
    static constexpr int kSlack = 32;
    std::vector<char> bytes;
    int limit;

    // A buffer of limit + 1 bytes the effect may write, all pre-filled with the guard.
    explicit GuardedText(int limit) : bytes(limit + 1 + kSlack, char(kGuard)), limit(limit) {}
    char* data() { return bytes.data(); }

    // Exactly want, then zero bytes up to and including index limit, then guard.
    testing::AssertionResult holds(const std::string& want) const {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const unsigned char expected = i < want.size()      ? want[i]
                                           : i <= size_t(limit) ? 0
                                                                : kGuard;
            if (static_cast<unsigned char>(bytes[i]) != expected)
                return testing::AssertionFailure()
                       << "byte " << i << " is " << int(static_cast<unsigned char>(bytes[i]))
                       << ", want " << int(expected) << " (text \"" << want << "\", limit " << limit
                       << ")";
        }
        return testing::AssertionSuccess();
    }
    // Nothing written at all.
    bool untouched() const {
        for (char c : bytes)
            if (static_cast<unsigned char>(c) != kGuard) return false;
        return true;
    }
};
