// Times the built library through its effect record, as a host drives it,
// against the plain transcription of the formulas and against this build's
// SSE2 kernel called directly, in one run. A plain timer rather than Google
// Benchmark, so that the same program runs natively and, cross-built, under
// wine for the Windows DLLs.
//   record_bench --plugin=PATH [--seconds=S] [--case=NAME] [--block=N]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "dsp/block_values.h"
#include "dsp/process_block.h"
#include "effect_record.h"
#include "plugin_library.h"
#include "reference_effect.h"

namespace {

// Measures three implementations on the same material and settings, one after the other. Sample
// selects the process overload, while path only goes into the key, so callers must pair double
// with 64 and float with 32.
template <class Sample>
void timeCase(const PluginLibrary& library, const BenchCase& c, int block, int path, Material m,
              double seconds, BenchTimes& times) {
    BenchAudio<Sample> audio(m, block);
    // Made anew on each call, so no signal state carries over from another case, block size or
    // material.
    EffectRecord fx(library);
    fx.setSampleRate(kBenchRate);
    fx.setParameters(c.lowpass, c.hipass);
    times[benchKey(c, block, path, m, "record")] = nsPerFrame(
        [&] { fx.process(audio.inputs, audio.outputs, block), audio.next(); }, block, seconds);

    ReferenceEffect reference;
    reference.lowpass = c.lowpass, reference.hipass = c.hipass, reference.sampleRate = kBenchRate;
    times[benchKey(c, block, path, m, "reference")] =
        nsPerFrame([&] { reference.process(audio.inputs, audio.outputs, block), audio.next(); },
                   block, seconds);

    // Lives outside the lambda, so the state runs on from block to block as it would in a stream.
    dsp::SignalState signal;
    // Computed once before timing, so the sse2 figure does not include the cost of deriving these
    // values from the settings.
    const dsp::BlockValues values = dsp::blockValues(kBenchRate, c.lowpass, c.hipass);
    times[benchKey(c, block, path, m, "sse2")] = nsPerFrame(
        [&] {
            dsp::processBlock(signal, values, audio.inputs, audio.outputs, block,
                              dsp::Kernel::Sse2);
            audio.next();
        },
        block, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0.5;
    std::string only;
    // 0 stands for every block size; atoi also gives 0 for text that is not a number.
    int onlyBlock = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--plugin=", 9) == 0) {
            pluginPath() = argv[i] + 9;
#if defined(_WIN32)
            // Wine maps drive Z: to the Unix root by default, so "/tmp/x.dll" becomes
            // "Z:/tmp/x.dll". An empty path is left alone, as its element 0 is the null character.
            if (pluginPath()[0] == '/') pluginPath() = "Z:" + pluginPath();
#endif
        }
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
        if (std::strncmp(argv[i], "--case=", 7) == 0) only = argv[i] + 7;
        if (std::strncmp(argv[i], "--block=", 8) == 0) onlyBlock = std::atoi(argv[i] + 8);
    }
    PluginLibrary library(pluginPath());
    // Both tests are needed before any EffectRecord is made from the library: it must have loaded
    // and must have an entry point.
    if (!library.loaded() || !library.entry()) {
        std::fprintf(stderr, "record_bench: cannot load a VST 2 plug-in from '%s'\n",
                     pluginPath().c_str());
        return 1;
    }
    BenchTimes times;
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes()) {
            // The two filters combine: with both given, only that block size of that case is
            // timed. Left out, each lets everything through. The case name must match exactly, and
            // a name that matches nothing leaves times empty.
            if ((!only.empty() && only != c.name) || (onlyBlock && onlyBlock != block)) continue;
            for (Material m : benchMaterials()) {
                // Both sample widths are timed for each material, under keys that differ in the
                // path.
                timeCase<double>(library, c, block, 64, m, seconds, times);
                timeCase<float>(library, c, block, 32, m, seconds, times);
            }
        }
    std::printf(
        "%s through its record, ns per stereo frame; speed-up over the plain transcription:\n",
        pluginPath().c_str());
    // The names must equal the last argument of the benchKey calls in timeCase.
    printRatios(times, {"reference", "record", "sse2"});
    return 0;
}
