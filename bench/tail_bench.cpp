// What asking for the tail costs (core::tailFrames, which CLAP and VST 3 hosts
// may call on the audio thread), for each way it is answered: both cascades
// off, the lowpass alone, both in the cross table, a lowpass beyond it, and a
// hipass far slower than the lowpass.
#include <benchmark/benchmark.h>

#include "core/tail.h"

namespace {

struct Case {
    const char* name;
    float rate, lowpass, hipass;
};

constexpr Case kCases[] = {
    {"off", 44100, 1.0f, 0.0f},          {"lowpass", 48000, 0.1f, 0.0f},
    {"both", 44100, 0.3f, 0.5f},         {"lowpass_beyond", 192000, 0.02f, 0.1f},
    {"slow_hipass", 96000, 0.5f, 0.01f},
};

void tail(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    core::Settings s;
    s.lowpass = c.lowpass;
    s.hipass = c.hipass;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(core::tailFrames(c.rate, s));
    }
    state.SetLabel(c.name);
}

}  // namespace

BENCHMARK(tail)->DenseRange(0, sizeof(kCases) / sizeof(kCases[0]) - 1);
BENCHMARK_MAIN();
