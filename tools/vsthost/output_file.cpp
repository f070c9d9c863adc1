#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "failure.h"

OutputFile::OutputFile(const std::string& path) : target(path) {
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".partial-XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(name.data());
    if (fd < 0) throw Failure("cannot write '" + path + "': " + std::strerror(errno));
    // mkstemp makes the file private; the result gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temporary = name.data();
}

OutputFile::~OutputFile() {
    if (!committed) std::remove(temporary.c_str());
}

void OutputFile::commit() {
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        throw Failure("cannot write '" + target + "': " + std::strerror(errno));
    committed = true;
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    OutputFile out(path);
    FILE* f = std::fopen(out.temporaryPath().c_str(), "wb");
    if (!f) throw Failure("cannot write '" + path + "': " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written)
        throw Failure("cannot write '" + path + "': " + std::strerror(errno));
    out.commit();
}

std::string readWholeFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw Failure("cannot open '" + path + "': " + std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw Failure("cannot read '" + path + "': " + std::strerror(errno));
    return bytes;
}
