// The test program's own options: --host=, --plugin=, --fixtures= and
// --third-party= (may be empty), --lv2-uri=, --manual=, then GoogleTest's.
#include <gtest/gtest.h>

#include <cstring>

#include "host_runner.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TestPaths& paths = testPaths();
    const struct {
        const char* prefix;
        std::string* target;
    } known[] = {{"--host=", &paths.host},         {"--plugin=", &paths.plugin},
                 {"--fixtures=", &paths.fixtures}, {"--third-party=", &paths.thirdParty},
                 {"--lv2-uri=", &paths.lv2Uri},    {"--manual=", &paths.manual}};
    for (int i = 1; i < argc; ++i)
        for (const auto& k : known)
            if (std::strncmp(argv[i], k.prefix, std::strlen(k.prefix)) == 0)
                *k.target = argv[i] + std::strlen(k.prefix);
    return RUN_ALL_TESTS();
}
