/*
 * Puts a counting step in front of the C allocation functions, by one of three mechanisms chosen
 * at compile time. Each replacement or hook calls note(), which adds to one process-wide count
 * while the armed flag is up; replacements then forward to the real allocator. A caller installs
 * first, then brackets the code to be measured with arm() and disarm(). Outside the Windows
 * branch, allocations by the test program itself in that span count too.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstring>

namespace {

std::atomic<bool> armed{false};
std::atomic<long> count{0};

// Runs inside the allocation functions on whatever thread calls them, so it must not allocate:
// under glibc that would re-enter malloc without end. Relaxed order is enough because the flag and
// count publish no other data.
void note() {
    if (armed.load(std::memory_order_relaxed)) count.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

#include <cctype>
#include <cstdlib>

namespace {

using MallocFn = void*(__cdecl*)(size_t);
using CallocFn = void*(__cdecl*)(size_t, size_t);
using ReallocFn = void*(__cdecl*)(void*, size_t);
using StrdupFn = char*(__cdecl*)(const char*);
using AlignedFn = void*(__cdecl*)(size_t, size_t);

// Null until install() finds the matching import; the wrappers below call through these.
MallocFn realMalloc;
CallocFn realCalloc;
ReallocFn realRealloc;
StrdupFn realStrdup;
AlignedFn realAligned;

void* __cdecl countingMalloc(size_t n) {
    note();
    return realMalloc(n);
}
void* __cdecl countingCalloc(size_t n, size_t size) {
    note();
    return realCalloc(n, size);
}
void* __cdecl countingRealloc(void* p, size_t n) {
    note();
    return realRealloc(p, n);
}
char* __cdecl countingStrdup(const char* s) {
    note();
    return realStrdup(s);
}
// The size comes first here, the reverse of memalign.
void* __cdecl countingAligned(size_t n, size_t alignment) {
    note();
    return realAligned(n, alignment);
}

// Compares without regard to case. The loop stops at the end of the shorter name, so the last test
// holds only if both ended: "msvcrt" against "msvcrt.dll" compares 0 with '.' and fails.
bool sameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

struct Hook {
    const char* name;
    void** original;
    void* replacement;
};

void patch(void** slot, void* value) {
    DWORD old = 0;
    // The page holding the import table may be read-only, so it is made writable for the store and
    // then gets its former protection back.
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof(void*), old, &old);
}

}  // namespace

std::string allocation_counter::install(const std::string& libraryPath) {
    HMODULE module = GetModuleHandleA(libraryPath.c_str());
    if (!module) return "library not loaded: " + libraryPath;
    Hook hooks[] = {
        {"malloc", reinterpret_cast<void**>(&realMalloc), reinterpret_cast<void*>(countingMalloc)},
        {"calloc", reinterpret_cast<void**>(&realCalloc), reinterpret_cast<void*>(countingCalloc)},
        {"realloc", reinterpret_cast<void**>(&realRealloc),
         reinterpret_cast<void*>(countingRealloc)},
        {"_strdup", reinterpret_cast<void**>(&realStrdup), reinterpret_cast<void*>(countingStrdup)},
        {"_aligned_malloc", reinterpret_cast<void**>(&realAligned),
         reinterpret_cast<void*>(countingAligned)},
    };
    // A module handle is the address the library is mapped at; the offsets in its headers count
    // from there.
    auto* base = reinterpret_cast<unsigned char*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* imports = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    int patched = 0;
    // An entry with a zero Name ends the import table.
    for (; imports->Name; ++imports) {
        if (!sameName(reinterpret_cast<const char*>(base + imports->Name), "msvcrt.dll")) continue;
        // Two parallel arrays: the first still holds the imported names, while the loader has
        // overwritten the second with function addresses. The same index in both ties a name to
        // its slot.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name entry to follow.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (Hook& h : hooks)
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), h.name) == 0) {
                    void** slot = reinterpret_cast<void**>(&slots->u1.Function);
                    *h.original = *slot;
                    // Only after the original is saved, since a call may arrive through the slot
                    // as soon as it changes.
                    patch(slot, h.replacement);
                    ++patched;
                }
        }
    }
    // malloc, calloc and realloc at least: the library imports all three.
    return patched >= 3 ? "" : "msvcrt allocation imports not found";
}

#elif defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's hook interface (declared here: GCC ships no header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

namespace {

void mallocHook(const volatile void*, size_t) {
    note();
}
// Frees are not counted; the interface takes its hooks as a pair.
void freeHook(const volatile void*) {}

}  // namespace

std::string allocation_counter::install(const std::string&) {
    // Being static, the hooks are registered once however often install() is called; a second pair
    // would count each allocation twice.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook);
    return installed ? "" : "sanitizer refused the allocation hooks";
}

#else
// The program's malloc family takes precedence over glibc's for every module,
// the dlopened plug-in included; each forwards to glibc's own entry.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

// Forwarding by the __libc_ name reaches glibc's allocator directly; calling malloc here would
// recurse.
void* malloc(size_t n) {
    note();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    note();
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
    note();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    note();
    return __libc_memalign(alignment, n);
}
// Reports failure through its result, not a null pointer, and then leaves *out untouched.
int posix_memalign(void** out, size_t alignment, size_t n) {
    note();
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
// Hands blocks back to the allocator the functions above took them from, uncounted.
void free(void* p) {
    __libc_free(p);
}
}

// Nothing to do at run time: the definitions above are already in place.
std::string allocation_counter::install(const std::string&) {
    return "";
}
#endif

void allocation_counter::arm() {
    // Cleared before the flag goes up, so no allocation counted after arming is wiped out.
    count.store(0);
    armed.store(true);
}

long allocation_counter::disarm() {
    armed.store(false);
    return count.load();
}
