// The one error type of the host: its message is the single line the user
// sees on standard error.
#pragma once

#include <stdexcept>
#include <string>

struct Failure : std::runtime_error {
    explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// Wrong use of the command line: reported like a Failure, with exit status 2.
struct UsageError : Failure {
    explicit UsageError(const std::string& message) : Failure(message) {}
};
