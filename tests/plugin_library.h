// Loads a built plug-in library as a host does (dlopen on Linux, LoadLibrary
// on Windows) and offers a recording host callback.
#pragma once

#include <string>
#include <vector>

#include "host/vst_abi.h"

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

class PluginLibrary {
public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool loaded() const { return handle != nullptr; }
    // What dlopen or LoadLibrary answered.
    void* nativeHandle() const { return handle; }
    // The exported function of that name, or null.
    void* symbol(const char* name) const;
    PluginEntry entry() const { return reinterpret_cast<PluginEntry>(symbol("VSTPluginMain")); }

private:
    void* handle = nullptr;
};

// The library under test: set by the test program's --plugin=PATH.
std::string& pluginPath();

// Every call the effect makes to the host, in order.
struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
};

struct RecordingHost {
    VstIntPtr versionAnswer = 2400;  // what audioMasterVersion gets
    std::vector<HostCall> calls;
};

RecordingHost& recordingHost();
// Answers audioMasterVersion with recordingHost().versionAnswer, 0 otherwise.
VstIntPtr VSTCALLBACK recordingCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void* ptr, float opt);
