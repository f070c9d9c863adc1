/*
 * Loads a VST 2 library, creates its effect and drives it through the dispatcher and the
 * processing entries. Construction opens the library, finds the entry point, checks the returned
 * record and sends effOpen. start() must come before process(), with a precision that matches the
 * buffers' type. The effect's code lives in the library, so teardown stops and closes the effect
 * before unloading it.
 */
#include "plugin.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "failure.h"
#include "host_callback.h"

namespace {

using Entry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

std::string hex32(VstInt32 v) {
    char text[16];
    // The unsigned cast shows negative values as their bit pattern: -1 becomes 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

void* openLibrary(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw Failure("cannot open plug-in '" + path + "': " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw Failure("cannot open plug-in '" + path + "': not a file");
    // A bare file name would make dlopen search the library path instead.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the plug-in's symbols out of later libraries' lookups.
    void* handle = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw Failure("cannot load plug-in '" + path + "': " + (why ? why : "unknown reason"));
    }
    return handle;
}

}  // namespace

Plugin::Plugin(const std::string& path, unsigned seed) : libraryPath(path) {
    library = openLibrary(path);
    try {
        Entry function = reinterpret_cast<Entry>(dlsym(library, entry));
        // entry changes before the second lookup, so entryName() reports the export that was used.
        if (!function) entry = "main";
        if (!function) function = reinterpret_cast<Entry>(dlsym(library, entry));
        if (!function)
            throw Failure("'" + path +
                          "' is not a VST 2 plug-in: it exports neither VSTPluginMain nor main");
        std::srand(seed);
        effect = function(hostCallback);
        if (!effect)
            throw Failure("'" + path +
                          "' is not a VST 2 plug-in: its entry point returned no effect");
        if (effect->magic != kEffectMagic)
            throw Failure("'" + path + "' is not a VST 2 plug-in: its record's magic is " +
                          hex32(effect->magic) + ", not 'VstP'");
    } catch (...) {
        // An effect with the wrong magic is not ours to close.
        dlclose(library);
        // The destructor does not run when a constructor throws, which is why the library is
        // closed in this handler.
        throw;
    }
    outputs = effect->numOutputs;
    dispatch(effOpen);
}

Plugin::~Plugin() {
    stop();
    dispatch(effClose);
    dlclose(library);
}

VstIntPtr Plugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                           float opt) const {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string Plugin::text(VstInt32 opcode, VstInt32 index) const {
    std::vector<char> buffer(512, '\0');
    dispatch(opcode, index, 0, buffer.data());
    // Ends the text even if the plug-in filled the whole buffer; the result has at most 511
    // characters.
    buffer.back() = '\0';
    return buffer.data();
}

std::string Plugin::displayName() const {
    std::vector<char> buffer(512, '\0');
    // A name counts only if the call returns nonzero and the text is not empty. Otherwise
    // "/lib/Foo.so" yields "Foo.so".
    if (dispatch(effGetEffectName, 0, 0, buffer.data()) && buffer[0]) return buffer.data();
    const size_t slash = libraryPath.rfind('/');
    return slash == std::string::npos ? libraryPath : libraryPath.substr(slash + 1);
}

// Both precision checks come before the first dispatch, so a refusal leaves the plug-in as it was.
// Rate, block size and precision are set while the mains are off, as VST 2 plug-ins expect. The
// rate is narrowed to float because it travels in opt.
void Plugin::start(double sampleRate, int blockSize, Precision precision) {
    if (precision == Precision::Double && !hasFlag(effFlagsCanDoubleReplacing))
        throw Failure("'" + libraryPath + "' has no 64-bit processing path");
    if (precision == Precision::Single && !hasFlag(effFlagsCanReplacing) && !effect->process)
        throw Failure("'" + libraryPath + "' has no 32-bit processing path");
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effSetProcessPrecision, 0, static_cast<VstIntPtr>(precision));
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    running = true;
}

void Plugin::stop() {
    // Makes a repeated call harmless; the destructor calls stop() whether or not start() ever ran.
    if (!running) return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running = false;
}

// Replacing needs both the flag and the pointer; otherwise the accumulating entry is used on
// zeroed outputs. outs must hold as many channels as the record declared at loading, each with
// room for frames samples.
void Plugin::process(float** inputs, float** outs, int frames) const {
    if (hasFlag(effFlagsCanReplacing) && effect->processReplacing) {
        effect->processReplacing(effect, inputs, outs, frames);
        return;
    }
    // The old entry adds to what the outputs hold.
    for (int ch = 0; ch < outputs; ++ch) std::fill(outs[ch], outs[ch] + frames, 0.0f);
    effect->process(effect, inputs, outs, frames);
}

// Checks nothing itself: start() with Precision::Double is what refuses a plug-in without this
// path.
void Plugin::process(double** inputs, double** outs, int frames) const {
    effect->processDoubleReplacing(effect, inputs, outs, frames);
}
