// What the floating-point mode guard costs: the built library's processing
// through its record at blocks of 64 and 512 frames, with the host's thread
// in the default mode and in a changed one (flush-to-zero, denormals-are-zero,
// rounding toward zero; where the library computes on the x87 also 24-bit
// precision), and the cost per call of the guard alone, of getParameter and
// of an empty block. --baseline=PATH times a second library in the same run
// (for instance one built without the guard). A plain timer, so the same
// program runs natively and, cross-built, under wine for the Windows DLLs.
//   float_mode_bench --plugin=PATH [--baseline=PATH] [--seconds=S]
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect_record.h"
#include "float_environment.h"
#include "host/float_mode_guard.h"
#include "plugin_library.h"

namespace {

// In both words the exception masks stay set, so the changed mode alters rounding, precision and
// subnormal handling without letting an operation trap. Where the library does not use the x87,
// its control word keeps the default value, and only the first word differs.
const FloatEnvironment kChangedMode = {
    0xFFC0, kLibraryUsesX87 ? uint16_t(0x0C7F) : kDefaultEnvironment.x87Control, 0};

// Tones, then noise, then silence, 8192 frames each; blocks walk through it.
constexpr int kSegment = 8192;
// 24576 frames, a multiple of both block sizes timed, so a pass covers all three kinds of material
// in equal parts.
constexpr int kMaterialFrames = 3 * kSegment;

template <typename Sample>
struct Material {
    std::vector<Sample> in[2], out[2];
    Material() {
        // Seeded once, outside the channel loop: the second channel continues the sequence, so the
        // two channels' noise differs. The fixed seed gives every run the same material.
        uint32_t r = 2463534242u;
        for (int ch = 0; ch < 2; ++ch) {
            in[ch].resize(kMaterialFrames), out[ch].resize(kMaterialFrames);
            for (int n = 0; n < kMaterialFrames; ++n) {
                r = r * 1664525u + 1013904223u;
                const double tones = 0.3 * std::sin(0.031 * n + ch) + 0.2 * std::sin(0.0071 * n);
                // The top 24 bits divided by 2^23 lie in [0, 2), so the noise lies in [-0.1, 0.1).
                // The low bits of such a generator repeat quickly and are dropped.
                const double noise = 0.1 * (double(r >> 8) / 8388608.0 - 1.0);
                in[ch][n] = Sample(n < kSegment ? tones : n < 2 * kSegment ? noise : 0.0);
            }
        }
    }
};

// Calls per round: a whole pass over the material, or a fixed count.
double bestNsPerCall(const FloatEnvironment& mode, int calls, double seconds,
                     const std::function<void(int)>& call) {
    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    const auto start = Clock::now();
    // At least three rounds run even when seconds is 0. The time is checked only between rounds,
    // so the last one may overrun it.
    for (int round = 0;
         round < 3 || std::chrono::duration<double>(Clock::now() - start).count() < seconds;
         ++round) {
        // The mode is entered before the first clock reading and left after the second, so
        // switching is not timed and the arithmetic on the result runs in the default mode.
        enterEnvironment(mode);
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i) call(i);
        const auto t1 = Clock::now();
        enterEnvironment(kDefaultEnvironment);
        // The minimum drops rounds slowed by interruptions or cold caches.
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / calls);
    }
    return best;
}

template <typename Sample>
double processingNsPerFrame(const PluginLibrary& library, int block, const FloatEnvironment& mode,
                            double seconds) {
    // One instance per sample type, shared by every library, block size and mode, so all are timed
    // on the same buffers. It is filled on the first call, before any mode change.
    static Material<Sample> material;
    // A fresh record for each measurement, so no filter state carries over from the previous one.
    // Within a measurement the state runs on from round to round.
    EffectRecord fx(library);
    fx.setSampleRate(44100.0f);
    fx.setParameters(0.3f, 0.4f);
    // 384 calls at block 64 and 48 at block 512. The last block of 512 starts at 47 * 512 = 24064
    // and ends exactly at the buffers' end.
    const int calls = kMaterialFrames / block;
    return bestNsPerCall(
               mode, calls, seconds,
               [&](int i) {
                   Sample* in[2] = {&material.in[0][i * block], &material.in[1][i * block]};
                   Sample* out[2] = {&material.out[0][i * block], &material.out[1][i * block]};
                   fx.process(in, out, block);
               }) /
           block;
}

double getParameterNs(const PluginLibrary& library, const FloatEnvironment& mode, double seconds) {
    EffectRecord fx(library);
    AEffect* e = fx.get();
    // Writing to a volatile keeps the compiler from discarding the result; i & 1 alternates
    // between the two parameters.
    volatile float sink = 0.0f;
    return bestNsPerCall(mode, 100000, seconds, [&](int i) { sink = e->getParameter(e, i & 1); });
}

double emptyBlockNs(const PluginLibrary& library, const FloatEnvironment& mode, double seconds) {
    EffectRecord fx(library);
    AEffect* e = fx.get();
    float left = 0.0f, right = 0.0f;
    // Input and output share valid one-sample buffers. With zero frames requested, what remains is
    // the fixed cost of a call.
    float* buffers[2] = {&left, &right};
    return bestNsPerCall(mode, 20000, seconds,
                         [&](int) { e->processReplacing(e, buffers, buffers, 0); });
}

double guardAloneNs(const FloatEnvironment& mode, double seconds) {
    // Each call constructs and destroys one guard. The figure also includes the indirect call
    // through std::function, as the other rows' figures do.
    return bestNsPerCall(mode, 1000000, seconds, [](int) { FloatModeGuard guard; });
}

struct Row {
    std::string name;
    std::function<double(const PluginLibrary&, const FloatEnvironment&)> time;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0.5;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        for (const char* option : {"--plugin=", "--baseline="})
            if (arg.rfind(option, 0) == 0) {
                // Both options append to one list, so the columns follow the order on the command
                // line.
                std::string path = arg.substr(std::strlen(option));
#if defined(_WIN32)
                // Wine maps the Unix root to drive Z:, so /tmp/a.dll becomes Z:/tmp/a.dll.
                if (path[0] == '/') path = "Z:" + path;
#endif
                paths.push_back(path);
            }
        // 10 is the length of "--seconds="; text that is not a number gives 0, hence the minimum
        // of three rounds.
        if (arg.rfind("--seconds=", 0) == 0) seconds = std::atof(argv[i] + 10);
    }
    // Declared before the rows are timed and kept until main returns, so each library outlives the
    // records made from it.
    std::vector<std::unique_ptr<PluginLibrary>> libraries;
    for (const std::string& path : paths) {
        libraries.push_back(std::make_unique<PluginLibrary>(path));
        if (!libraries.back()->loaded() || !libraries.back()->entry()) {
            std::fprintf(stderr, "float_mode_bench: cannot load a VST 2 plug-in from '%s'\n",
                         path.c_str());
            return 1;
        }
    }
    if (libraries.empty()) {
        std::fprintf(stderr,
                     "usage: float_mode_bench --plugin=PATH [--baseline=PATH] [--seconds=S]\n");
        return 2;
    }

    std::vector<Row> rows;
    for (int block : {64, 512}) {
        const std::string size = std::to_string(block);
        // The closures capture by value because they run after this loop's block has gone.
        rows.push_back({"processReplacing, block " + size + ", ns/frame",
                        [=](const PluginLibrary& l, const FloatEnvironment& m) {
                            return processingNsPerFrame<float>(l, block, m, seconds);
                        }});
        rows.push_back({"processDoubleReplacing, block " + size + ", ns/frame",
                        [=](const PluginLibrary& l, const FloatEnvironment& m) {
                            return processingNsPerFrame<double>(l, block, m, seconds);
                        }});
    }
    rows.push_back(
        {"getParameter, ns/call", [=](const PluginLibrary& l, const FloatEnvironment& m) {
             return getParameterNs(l, m, seconds);
         }});
    rows.push_back({"empty block, ns/call", [=](const PluginLibrary& l, const FloatEnvironment& m) {
                        return emptyBlockNs(l, m, seconds);
                    }});

    std::printf("host's changed mode: %s\n", kChangedMode.describe().c_str());
    for (size_t i = 0; i < paths.size(); ++i)
        std::printf("library %zu: %s\n", i + 1, paths[i].c_str());
    std::printf("\n%-40s", "");
    for (size_t i = 0; i < libraries.size(); ++i) std::printf(" %9s %9s", "default", "changed");
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("%-40s", row.name.c_str());
        // The two timings may be evaluated in either order; each makes its own record and restores
        // the default mode.
        for (const auto& library : libraries)
            std::printf(" %9.2f %9.2f", row.time(*library, kDefaultEnvironment),
                        row.time(*library, kChangedMode));
        std::printf("\n");
    }
    // This guard is compiled into the benchmark itself, so it has one pair of figures rather than
    // one per library.
    std::printf("%-40s %9.2f %9.2f   (in this program)\n", "the guard alone, ns/call",
                guardAloneNs(kDefaultEnvironment, seconds), guardAloneNs(kChangedMode, seconds));
    return 0;
}
