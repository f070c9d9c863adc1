// Test programs take --vectors=DIR (the reference vectors) and, for the tests
// that load the built library, --plugin=PATH; any other --name=value is kept
// for testOption.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "plugin_library.h"
#include "test_options.h"
#include "test_vectors.h"

namespace {

// Built on the first call; main fills it and testOption reads it.
std::map<std::string, std::string>& options() {
    static std::map<std::string, std::string> given;
    return given;
}

}  // namespace

std::string hostPath(const char* path) {
#if defined(_WIN32)
    if (path[0] == '/') return std::string("Z:") + path;
#endif
    return path;
}

// A name that was not given is inserted with an empty string, so there is always an entry to refer
// to.
const std::string& testOption(const std::string& name) {
    return options()[name];
}

std::string testPathOption(const std::string& name) {
    const std::string& path = testOption(name);
    return path.empty() ? path : hostPath(path.c_str());
}

int main(int argc, char** argv) {
    // Must come before the loop: it takes GoogleTest's own flags out of argv and lowers argc.
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--vectors=", 10) == 0)
            vectorsDirectory() = hostPath(argv[i] + 10);
        if (std::strncmp(argv[i], "--plugin=", 9) == 0) pluginPath() = hostPath(argv[i] + 9);
        const char* equals = std::strchr(argv[i], '=');
        // For --seed=5 the equals sign is at offset 6, so 6 - 2 = 4 characters give the name seed,
        // with the value 5. A repeated name keeps its last value.
        if (std::strncmp(argv[i], "--", 2) == 0 && equals)
            options()[std::string(argv[i] + 2, static_cast<size_t>(equals - argv[i] - 2))] =
                equals + 1;
    }
    return RUN_ALL_TESTS();
}
