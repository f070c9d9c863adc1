// The host's answers, as a plug-in sees them: a fake plug-in exported only as
// "main" asks three questions on creation and names itself after the answers.
#include <gtest/gtest.h>

#include "host_runner.h"

TEST(HostCallback, AnswersTheVersionWith2400AndAllElseWith0AndCountsThem) {
    const RunResult r = runHost({"info", testPaths().fixtures + "/main_only.so"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(entry point main)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Name:            answers 2400 0 0\n"), std::string::npos) << r.out;
    for (const char* counted :
         {"audioMasterVersion                 1\n", "audioMasterCurrentId               1\n",
          "opcode 4321                        1\n"})
        EXPECT_NE(r.out.find(counted), std::string::npos) << counted << r.out;
}
