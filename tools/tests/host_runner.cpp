/*
 * Runs a program through the shell, captures what it prints and gives the tests small file
 * helpers. runHost passes the host's path to runProgram, which quotes every argument, sends both
 * streams to files in its own ScratchDir and reads them back before that folder goes. The paths
 * are one shared object that must be filled in before the first runHost.
 */
#include "host_runner.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TestPaths& testPaths() {
    static TestPaths paths;
    return paths;
}

namespace {

std::string quoted(const std::string& s) {
    std::string q = "'";
    // Single quotes cannot hold a single quote, so it is written by closing them, adding an
    // escaped quote and opening them again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

RunResult runHost(const std::vector<std::string>& args) {
    return runProgram(testPaths().host, args);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    ScratchDir capture;
    std::string command = quoted(program);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " >" + quoted(capture / "out") + " 2>" + quoted(capture / "err") + " </dev/null";
    const int raw = std::system(command.c_str());
    // No exit status can be -1, so it marks a shell that did not exit normally.
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return {status, readFile(capture / "out"), readFile(capture / "err")};
}

ScratchDir::ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vsthost-test-XXXXXX";
    if (!mkdtemp(&pattern[0])) throw std::runtime_error("cannot make a scratch folder");
    path = pattern;
}

ScratchDir::~ScratchDir() {
    for (const std::string& name : files()) unlink((path + "/" + name).c_str());
    rmdir(path.c_str());
}

std::vector<std::string> ScratchDir::files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
