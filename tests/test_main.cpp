// Test programs take --vectors=DIR (the reference vectors) and, for the tests
// that load the built library, --plugin=PATH.
#include <gtest/gtest.h>

#include <cstring>

#include "plugin_library.h"
#include "test_vectors.h"

namespace {

// Under wine a Unix path names a file on the drive that maps the root.
std::string hostPath(const char* path) {
#if defined(_WIN32)
    if (path[0] == '/') return std::string("Z:") + path;
#endif
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--vectors=", 10) == 0)
            vectorsDirectory() = hostPath(argv[i] + 10);
        if (std::strncmp(argv[i], "--plugin=", 9) == 0) pluginPath() = hostPath(argv[i] + 9);
    }
    return RUN_ALL_TESTS();
}
