/*
 * Opens a plug-in library for the lifetime of one object and resolves names in it through the
 * platform's loader, a failed load leaving a null handle that the other calls check. The library
 * path and the host record are function-local statics, so all callers share one of each and calls
 * pile up until someone clears them.
 */
#include "plugin_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

PluginLibrary::PluginLibrary(const std::string& path) {
#if defined(_WIN32)
    handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
}

PluginLibrary::~PluginLibrary() {
    if (!handle) return;
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

void* PluginLibrary::symbol(const char* name) const {
    if (!handle) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

std::string& pluginPath() {
    static std::string path;
    return path;
}

RecordingHost& recordingHost() {
    static RecordingHost host;
    return host;
}

VstIntPtr VSTCALLBACK recordingCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void*, float) {
    RecordingHost& host = recordingHost();
    host.calls.push_back({opcode, index, value});
    return opcode == audioMasterVersion ? host.versionAnswer : 0;
}
