#include "process_memory.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>

// A walk over every heap of the process (msvcrt's included), adding up the
// blocks in use. The private-bytes counter would do as well on Windows, but
// wine leaves it at 0.
int64_t processMemoryInUse() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
    int64_t inUse = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) inUse += entry.cbData;
        HeapUnlock(heap);
    }
    return inUse;
}

#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstddef>

// The sanitizer runtime's count of live heap bytes (declared here: GCC ships no header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();

int64_t processMemoryInUse() {
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
}

#else
#include <malloc.h>

int64_t processMemoryInUse() {
    return static_cast<int64_t>(mallinfo2().uordblks);
}
#endif
