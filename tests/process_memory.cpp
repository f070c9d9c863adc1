#include "process_memory.h"

#if defined(_WIN32)
#include <windows.h>
// windows.h first: psapi.h needs its types.
#include <psapi.h>

int64_t processMemoryInUse() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        return -1;
    return static_cast<int64_t>(counters.PrivateUsage);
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
