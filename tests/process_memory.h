// The memory a process holds, for leak checks over many cycles: bytes of heap
// in use on Linux (the allocator's own count, or the sanitizer's), and on
// Windows the blocks in use over all the process's heaps.
#pragma once

#include <cstdint>

int64_t processMemoryInUse();
