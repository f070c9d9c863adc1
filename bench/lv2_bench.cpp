// Times the LV2 bundle through lilv against the VST 2 library through its
// record, both on the 32-bit path, on every benchmark material, in one run.
//   LV2_PATH=$PWD/build/linux/lv2 lv2_bench --plugin=PATH [--seconds=S]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_cases.h"
#include "effect_record.h"
#include "lv2_host.h"
#include "plugin_library.h"

namespace {

// Times both formats on one case, block and material, and stores each under its own key. Each gets
// a fresh instance, set to the same rate and parameters before its timing starts. They share one
// BenchAudio, so the LV2 run goes on from the position where the VST run left it.
void timeCase(const PluginLibrary& library, Lv2World& world, const LilvPlugin* plugin,
              const BenchCase& c, int block, Material m, double seconds, BenchTimes& times) {
    BenchAudio<float> audio(m, block);
    EffectRecord vst(library);
    vst.setSampleRate(kBenchRate);
    vst.setParameters(c.lowpass, c.hipass);
    times[benchKey(c, block, 32, m, "vst")] = nsPerFrame(
        [&] { vst.process(audio.inputs, audio.outputs, block), audio.next(); }, block, seconds);
    Lv2Instance lv2(world, plugin, kBenchRate);
    lv2.setParameters(c.lowpass, c.hipass);
    times[benchKey(c, block, 32, m, "lv2")] = nsPerFrame(
        [&] { lv2.process(audio.inputs, audio.outputs, block), audio.next(); }, block, seconds);
}

// lilv takes absolute folders only (and this version crashes on others).
bool lv2PathAbsolute() {
    // An unset variable gives a null pointer, which the loop's start turns into an empty list;
    // that passes.
    const char* path = std::getenv("LV2_PATH");
    for (std::string rest = path ? path : ""; !rest.empty();) {
        // Without a colon, find gives npos and substr takes all that is left. "/a:b" yields "/a"
        // first, then "b", which fails the test. Empty entries, as in "/a::/b", are skipped.
        const std::string folder = rest.substr(0, rest.find(':'));
        if (!folder.empty() && folder[0] != '/') return false;
        rest = folder.size() < rest.size() ? rest.substr(folder.size() + 1) : "";
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0.5;
    for (int i = 1; i < argc; ++i) {
        // Adding the prefix length leaves the text after the equals sign. If an option is
        // repeated, the last one counts.
        if (std::strncmp(argv[i], "--plugin=", 9) == 0) pluginPath() = argv[i] + 9;
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
    }
    PluginLibrary library(pluginPath());
    if (!library.loaded() || !library.entry()) {
        std::fprintf(stderr, "lv2_bench: cannot load a VST 2 plug-in from '%s'\n",
                     pluginPath().c_str());
        return 1;
    }
    // Checked before the Lv2World is made, so that lilv never sees a relative folder from this
    // variable.
    if (!lv2PathAbsolute()) {
        std::fprintf(stderr, "lv2_bench: LV2_PATH must list absolute folders\n");
        return 1;
    }
    Lv2World world;
    const LilvPlugin* plugin = world.find(VASKEL2_LV2_URI);
    // Makes one throwaway instance to prove that the plug-in can be instantiated, since timeCase
    // does not check its own. The null test must come first.
    if (!plugin || !Lv2Instance(world, plugin, kBenchRate).valid()) {
        std::fprintf(stderr, "lv2_bench: cannot load %s from LV2_PATH (absolute folders)\n",
                     VASKEL2_LV2_URI);
        return 1;
    }
    BenchTimes times;
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes())
            for (Material m : benchMaterials())
                timeCase(library, world, plugin, c, block, m, seconds, times);
    std::printf("ns per stereo frame; LV2 speed against VST 2:\n");
    // These names must be the ones timeCase puts into its keys.
    printRatios(times, {"vst", "lv2"});
    return 0;
}
