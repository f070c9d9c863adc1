// Running vsthost as a user does, in a scratch folder of its own per test.
#pragma once

#include <string>
#include <vector>

// Paths given to the test program on its command line.
struct TestPaths {
    std::string host;        // the vsthost program
    std::string plugin;      // the built Vaskel2.so
    std::string fixtures;    // folder of the fake plug-in libraries
    std::string thirdParty;  // a third-party plug-in, or empty
    std::string lv2Uri;      // the LV2 bundle's plug-in, on LV2_PATH
    std::string manual;      // the built manual page vsthost.1
};
TestPaths& testPaths();

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Runs a program (found on PATH) with these arguments, capturing both output
// streams.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args);
// The same for the host.
RunResult runHost(const std::vector<std::string>& args);

// A fresh empty folder, removed with everything in it on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    const std::string& base() const { return path; }
    // Names of the files in it, sorted.
    std::vector<std::string> files() const;

private:
    std::string path;
};

bool fileExists(const std::string& path);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
