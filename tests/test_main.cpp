// Test programs take --vectors=DIR (the reference vectors) and, for the tests
// that load the built library, --plugin=PATH; any other --name=value is kept
// for testOption.
#include <gtest/gtest.h>

#include <cstring>

#include "test_options.h"
#include "test_vectors.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    readTestOptions(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--vectors=", 10) == 0)
            vectorsDirectory() = hostPath(argv[i] + 10);
    return RUN_ALL_TESTS();
}
