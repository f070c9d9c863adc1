/*
 * Writes files through a temporary neighbour that is renamed into place, and reads whole files
 * into memory. An OutputFile's temporary path sits in the pending table from creation until commit
 * or destruction, and the signal handler unlinks whatever it finds there. The table stores
 * pointers into the object's own string, so that string must not change or move while it is
 * listed.
 */
#include "output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "failure.h"

namespace {

// The temporary files not yet committed, for the signal handler: a fixed
// table of lock-free pointers, so the handler only reads and unlinks.
constexpr int kMaxPending = 16;
std::atomic<const char*> pending[kMaxPending];
const int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Uses only calls permitted in a signal handler. The signal is blocked while its handler runs, so
// the raised one arrives on return and meets the default action, which ends the process.
extern "C" void removePendingAndReraise(int signal) {
    for (auto& slot : pending)
        if (const char* path = slot.load()) unlink(path);
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}

void installHandlersOnce() {
    // The static's initialiser runs once, even with several threads constructing an OutputFile.
    static const bool installed = [] {
        for (int signal : kInterruptions) {
            struct sigaction current = {};
            sigaction(signal, nullptr, &current);
            if (current.sa_handler == SIG_IGN) continue;  // e.g. started with nohup
            struct sigaction action = {};
            action.sa_handler = removePendingAndReraise;
            sigemptyset(&action.sa_mask);
            // Blocks the other interruptions during the handler, so a second one cannot cut the
            // clean-up short.
            for (int other : kInterruptions) sigaddset(&action.sa_mask, other);
            sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

void addPending(const char* path) {
    for (auto& slot : pending) {
        const char* empty = nullptr;
        // The exchange succeeds only on a null slot, so two threads cannot claim the same one.
        if (slot.compare_exchange_strong(empty, path)) return;
    }
}

void removePending(const char* path) {
    for (auto& slot : pending) {
        const char* mine = path;
        // Matches the pointer, not the text: it must be the same c_str() that addPending got. A
        // path no longer listed changes nothing.
        if (slot.compare_exchange_strong(mine, nullptr)) return;
    }
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : target(path) {
    installHandlersOnce();
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".partial-XXXXXX";
    // sizeof counts the terminating zero, 16 bytes in all, so mkstemp gets a proper C string.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    // The interruptions wait until the new file is in the table.
    sigset_t interruptions, previous;
    sigemptyset(&interruptions);
    for (int signal : kInterruptions) sigaddset(&interruptions, signal);
    sigprocmask(SIG_BLOCK, &interruptions, &previous);
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
        temporary = name.data();
        addPending(temporary.c_str());
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) throw Failure("cannot write '" + path + "': " + std::strerror(errno));
    // mkstemp makes the file private; the result gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 this gives 0644.
    fchmod(fd, 0666 & ~mask);
    close(fd);
}

OutputFile::~OutputFile() {
    // Removed from disk first, then from the table: a signal in between just unlinks a name that
    // is gone.
    if (!committed) std::remove(temporary.c_str());
    removePending(temporary.c_str());
}

void OutputFile::commit() {
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        throw Failure("cannot write '" + target + "': " + std::strerror(errno));
    // Set only after the rename succeeds; on a failure the destructor still deletes the temporary
    // file.
    committed = true;
    removePending(temporary.c_str());
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    OutputFile out(path);
    FILE* f = std::fopen(out.temporaryPath().c_str(), "wb");
    if (!f) throw Failure("cannot write '" + path + "': " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. It also
    // reports errors from flushing buffered bytes.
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
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw Failure("cannot read '" + path + "': " + std::strerror(errno));
    return bytes;
}
