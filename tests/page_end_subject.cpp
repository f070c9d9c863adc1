/*
 * Lays out memory so that a run of samples ends exactly at a page that faults on access, and
 * passes blocks through it to another subject. Both process overloads share run, which copies in,
 * calls the wrapped subject and copies out. The same four regions serve float and double blocks,
 * so nothing in them outlives a block.
 */
#include "page_end_subject.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

size_t pageSize() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

PageEndRegion::PageEndRegion(size_t bytes) {
    const size_t page = pageSize();
    // Protection covers whole pages, so the size is rounded up: with 4096-byte pages, 5000 bytes
    // become 8192, and one more page is mapped as the barrier.
    const size_t usable = (bytes + page - 1) / page * page;
    mapped = usable + page;
#if defined(_WIN32)
    void* p = VirtualAlloc(nullptr, mapped, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD old;
    if (p && !VirtualProtect(static_cast<char*>(p) + usable, page, PAGE_NOACCESS, &old)) {
        VirtualFree(p, 0, MEM_RELEASE);
        p = nullptr;
    }
#else
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) p = nullptr;
    if (p && mprotect(static_cast<char*>(p) + usable, page, PROT_NONE) != 0) {
        munmap(p, mapped);
        p = nullptr;
    }
#endif
    base = static_cast<char*>(p);
    // If mapping or protecting failed, both pointers are null; ready() must be checked before
    // last() is used.
    end = base ? base + usable : nullptr;
}

PageEndRegion::~PageEndRegion() {
    if (!base) return;
#if defined(_WIN32)
    VirtualFree(base, 0, MEM_RELEASE);
#else
    munmap(base, mapped);
#endif
}

bool PageEndSubject::ready() const {
    for (const PageEndRegion& region : regions)
        if (!region.ready()) return false;
    return true;
}

void PageEndSubject::process(float** inputs, float** outputs, int32_t frames) {
    run(inputs, outputs, frames);
}

void PageEndSubject::process(double** inputs, double** outputs, int32_t frames) {
    run(inputs, outputs, frames);
}

template <class T>
void PageEndSubject::run(T** inputs, T** outputs, int32_t frames) {
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
    if (n > static_cast<size_t>(kMaxFrames)) return;
    T* in[2];
    T* out[2];
    for (int ch = 0; ch < 2; ++ch) {
        // The start moves with the length: 13 floats begin 52 bytes before the barrier, whatever
        // the previous block's size.
        in[ch] = static_cast<T*>(regions[ch].last(n * sizeof(T)));
        if (n) std::memcpy(in[ch], inputs[ch], n * sizeof(T));
    }
    // The same arrangement of buffers as the caller's: an output that is one
    // of the inputs stays that input.
    for (int ch = 0; ch < 2; ++ch) {
        if (outputs[ch] == inputs[0])
            out[ch] = in[0];
        else if (outputs[ch] == inputs[1])
            out[ch] = in[1];
        else
            out[ch] = static_cast<T*>(regions[2 + ch].last(n * sizeof(T)));
    }
    // The count goes on as given, so an empty block still reaches the wrapped subject.
    inner.process(in, out, frames);
    for (int ch = 0; ch < 2; ++ch)
        if (n) std::memcpy(outputs[ch], out[ch], n * sizeof(T));
}
