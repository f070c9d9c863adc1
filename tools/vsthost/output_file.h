// A file that appears under its name only when complete: written to a
// temporary file in the same folder, renamed over the target on commit, and
// removed if the object dies without a commit (an error on the way) or the
// program is interrupted (SIGINT, SIGTERM, SIGHUP: the temporary files are
// removed and the signal then ends the program as it would have).
#pragma once

#include <string>

class OutputFile {
public:
    explicit OutputFile(const std::string& target);  // throws Failure if the folder is not writable
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& temporaryPath() const { return temporary; }
    void commit();

private:
    std::string target;
    std::string temporary;
    bool committed = false;
};

// Writes bytes to path through an OutputFile.
void writeWholeFile(const std::string& path, const std::string& bytes);
// Reads a whole file; throws Failure naming the file if it cannot.
std::string readWholeFile(const std::string& path);
