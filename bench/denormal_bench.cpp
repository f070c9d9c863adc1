// The worst case for subnormal arithmetic against ordinary programme material,
// both cascades running, through the effect record on both processing paths;
// prints the ratio of the two in one run.
//
// Silence cannot reach the subnormal range (inputs below 1.18e-23 become low
// noise), so the worst case is a step signal: a square wave of +-0.5 with a
// period of 200 frames. After every step the differences between the stages'
// memories and their settled values decay geometrically through the subnormal
// range on their way to exact zero. Measured with the plain transcription
// over the signals and settings tried (DC, steps of various periods, impulses
// over a floor just above the substitution threshold, sines), the most stage
// memories are subnormal at once with these steps: 2.7 of 136 on average at
// Lowpass 0.98 and Hipass 0.995, and 5.5 at Hipass 1e-5, where the deepest
// hipass stages stay subnormal. The ordinary case is two sines at 0.5 and 0.5;
// every setting with both cascades running costs the same arithmetic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/vst_abi.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

namespace {

constexpr int kBlock = 512;
constexpr int kSignalFrames = 200 * kBlock;  // a whole number of square-wave periods

struct Case {
    double (*signal)(int n, int ch);
    float lowpass, hipass;
};

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

double ordinary(int n, int ch) {
    return 0.3 * std::sin(0.031 * n + ch) + 0.2 * std::sin(0.0071 * n);
}

double square(int n, int) {
    return (n / 100) % 2 ? 0.5 : -0.5;
}

const Case kOrdinary = {ordinary, 0.5f, 0.5f};
const Case kSteps = {square, 0.98f, 0.995f};
const Case kStepsTinyHipass = {square, 0.98f, 1e-5f};

template <typename Sample>
void processSignal(benchmark::State& state, const Case& c) {
    std::vector<Sample> in[2], out[2];
    for (int ch = 0; ch < 2; ++ch) {
        in[ch].resize(kSignalFrames), out[ch].resize(kBlock);
        for (int n = 0; n < kSignalFrames; ++n) in[ch][n] = static_cast<Sample>(c.signal(n, ch));
    }
    AEffect* e = VSTPluginMain(host);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    e->setParameter(e, 0, c.lowpass);
    e->setParameter(e, 1, c.hipass);
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    int offset = 0;
    for (auto _ : state) {
        Sample* inputs[2] = {in[0].data() + offset, in[1].data() + offset};
        if constexpr (sizeof(Sample) == 4)
            e->processReplacing(e, inputs, outputs, kBlock);
        else
            e->processDoubleReplacing(e, inputs, outputs, kBlock);
        benchmark::DoNotOptimize(out[0].data());
        offset = (offset + kBlock) % kSignalFrames;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

void BM_Ordinary32(benchmark::State& s) {
    processSignal<float>(s, kOrdinary);
}
void BM_Steps32(benchmark::State& s) {
    processSignal<float>(s, kSteps);
}
void BM_StepsTinyHipass32(benchmark::State& s) {
    processSignal<float>(s, kStepsTinyHipass);
}
void BM_Ordinary64(benchmark::State& s) {
    processSignal<double>(s, kOrdinary);
}
void BM_Steps64(benchmark::State& s) {
    processSignal<double>(s, kSteps);
}
void BM_StepsTinyHipass64(benchmark::State& s) {
    processSignal<double>(s, kStepsTinyHipass);
}
BENCHMARK(BM_Ordinary32);
BENCHMARK(BM_Steps32);
BENCHMARK(BM_StepsTinyHipass32);
BENCHMARK(BM_Ordinary64);
BENCHMARK(BM_Steps64);
BENCHMARK(BM_StepsTinyHipass64);

// Keeps each run's time per iteration beside the usual console table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* path : {"32", "64"})
        for (const char* worst : {"BM_Steps", "BM_StepsTinyHipass"}) {
            const auto ordinaryRun = reporter.ns.find(std::string("BM_Ordinary") + path);
            const auto worstRun = reporter.ns.find(std::string(worst) + path);
            if (ordinaryRun == reporter.ns.end() || worstRun == reporter.ns.end()) continue;
            std::printf("%s-bit path: %s / ordinary = %.2f\n", path, worst + 3,
                        worstRun->second / ordinaryRun->second);
        }
    benchmark::Shutdown();
    return 0;
}
