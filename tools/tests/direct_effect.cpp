/*
 * Loads a plug-in library, creates its effect, sets it up and feeds it the whole input block by
 * block, gathering interleaved stereo. directRender keeps the order of the calls, and processAll
 * runs the audio loop between switching the effect on and off, in float or double samples as the
 * run asks. The effect's code lives in the library, so the library is unloaded last.
 */
#include "direct_effect.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "host/vst_abi.h"

namespace {

VstIntPtr VSTCALLBACK versionOnly(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

template <typename Sample>
void processAll(AEffect* fx, const Audio& in, const DirectRun& run, Audio& out) {
    // Buffers 0 and 1 are the inputs, 2 and 3 the outputs. The index ch % in.channels below feeds
    // a mono input to both sides.
    std::vector<Sample> buffer[4];
    for (auto& b : buffer) b.resize(run.block);
    Sample* ins[2] = {buffer[0].data(), buffer[1].data()};
    Sample* outs[2] = {buffer[2].data(), buffer[3].data()};
    for (long long start = 0; start < in.frames(); start += run.block) {
        // The last block may be short: 1000 frames in blocks of 512 run as 512 and then 488.
        const int n = static_cast<int>(std::min<long long>(run.block, in.frames() - start));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer[ch][i] =
                    static_cast<Sample>(in.samples[(start + i) * in.channels + ch % in.channels]);
        if constexpr (sizeof(Sample) == sizeof(double))
            fx->processDoubleReplacing(fx, ins, outs, n);
        else
            fx->processReplacing(fx, ins, outs, n);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch) out.samples.push_back(buffer[2 + ch][i]);
    }
}

}  // namespace

Audio directRender(const std::string& library, const Audio& input, const DirectRun& run) {
    void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw std::runtime_error("cannot load " + library);
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "VSTPluginMain"));
    // Seeding comes before the entry point, so random numbers drawn while the effect is being
    // created already follow the run's seed.
    std::srand(run.seed);
    AEffect* fx = entry(versionOnly);
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0);
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, static_cast<float>(input.rate));
    fx->dispatcher(fx, effSetBlockSize, 0, run.block, nullptr, 0);
    for (const auto& [index, value] : run.parameters) fx->setParameter(fx, index, value);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0);
    Audio out;
    out.channels = 2;
    out.rate = input.rate;
    if (run.doublePrecision)
        processAll<double>(fx, input, run, out);
    else
        processAll<float>(fx, input, run, out);
    fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0);
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0);
    dlclose(lib);
    return out;
}
