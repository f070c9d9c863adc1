// An interrupted render leaves no partial file behind: the signal removes the
// temporary output and still ends the host as that signal does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio_files.h"
#include "host_runner.h"

namespace {

// The host's temporary output is known by ".partial-" in its name.
bool partialFileIn(const ScratchDir& dir) {
    for (const std::string& name : dir.files())
        if (name.find(".partial-") != std::string::npos) return true;
    return false;
}

TEST(Interrupt, RenderLeavesNoPartialFile) {
    ScratchDir inputs;
    // Long enough that the render is still running when the signal comes.
    writeAudio(inputs / "in.wav", testSignal(2, 48000, 48000 * 20), SF_FORMAT_FLOAT);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDir dir;
        const std::string out = dir / "out.flac";
        std::vector<std::string> args = {
            testPaths().host,   "render",          "--set", "Lowpass=0.3",
            testPaths().plugin, inputs / "in.wav", out};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The host's progress and messages are not wanted; without a
            // quiet stderr the test cannot run, so the child gives up.
            if (!freopen("/dev/null", "w", stderr)) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!partialFileIn(dir) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool wasWriting = partialFileIn(dir);
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(wasWriting) << "the render never started its output";
        ASSERT_TRUE(WIFSIGNALED(status)) << "finished before the signal: make the input longer";
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
}

}  // namespace
