// One plug-in instance, loaded from its library as a host does: dlopen, the
// entry point (VSTPluginMain, else main), the record's checks, effOpen; and on
// destruction effClose and dlclose.
#pragma once

#include <string>

#include "host/vst_abi.h"

// Process precisions for effSetProcessPrecision.
enum class Precision { Single = 0, Double = 1 };

class Plugin {
public:
    // Seeds the C library's generator with seed just before the entry point
    // runs: a plug-in may seed its own noise from rand(), so a fixed seed makes
    // every run reproducible. Throws Failure naming what is wrong.
    Plugin(const std::string& path, unsigned seed);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    AEffect* record() const { return effect; }
    const std::string& path() const { return libraryPath; }
    // "VSTPluginMain" or "main": the export the instance came from.
    const char* entryName() const { return entry; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const;
    // A text request (name, label, display...) read into a zeroed, generous buffer.
    std::string text(VstInt32 opcode, VstInt32 index = 0) const;
    std::string parameterName(VstInt32 index) const { return text(effGetParamName, index); }
    // The effect name if it gives one, else the library's file name.
    std::string displayName() const;
    bool hasFlag(VstInt32 flag) const { return (effect->flags & flag) != 0; }

    // Rate, block size and precision, then mains on and start; stop() undoes it.
    void start(double sampleRate, int blockSize, Precision precision);
    void stop();
    void process(float** inputs, float** outputs, int frames) const;
    void process(double** inputs, double** outputs, int frames) const;

private:
    std::string libraryPath;
    void* library = nullptr;
    AEffect* effect = nullptr;
    bool running = false;
    const char* entry = "VSTPluginMain";
    int outputs = 0;
};
