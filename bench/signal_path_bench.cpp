// Nanoseconds per stereo frame of the shipped signal path (the kernel the
// library chooses, and each kernel this processor has, forced) against the
// plain transcription of the formulas that the tests use as their oracle,
// built with the same flags, in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "dsp/block_values.h"
#include "dsp/process_block.h"
#include "reference_effect.h"

namespace {

// Walked by registerPath to register timings and again by main to name the table's rows of
// results; both skip the kernels this processor lacks, so the names asked for are the names timed.
const dsp::Kernel kBenchKernels[] = {dsp::Kernel::PerSample, dsp::Kernel::Sse2, dsp::Kernel::Avx,
                                     dsp::Kernel::Avx512};

template <class Sample>
void timeShipped(benchmark::State& state, BenchCase c, int block, Material m, dsp::Kernel kernel) {
    BenchAudio<Sample> audio(m, block);
    dsp::SignalState signal;
    // The same two seeds as in timeReference, so both sides start from equal noise states; the
    // state then carries on from block to block.
    signal.noiseStateL = 0xDEADBEEFu, signal.noiseStateR = 0x12345678u;
    // Derived once, ahead of the timed loop, so this cost is not in the figure.
    const dsp::BlockValues values = dsp::blockValues(kBenchRate, c.lowpass, c.hipass);
    const int blocks = blocksPerRound(block);
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b, audio.next())
            dsp::processBlock(signal, values, audio.inputs, audio.outputs, block, kernel);
        benchmark::DoNotOptimize(audio.out[0].data());
    }
    // Items are stereo frames, not samples: 10 iterations of 4 blocks of 64 frames count 2560.
    // RatioReporter works from the rate this yields.
    state.SetItemsProcessed(state.iterations() * blocks * block);
}

template <class Sample>
void timeReference(benchmark::State& state, BenchCase c, int block, Material m) {
    BenchAudio<Sample> audio(m, block);
    ReferenceEffect fx;
    fx.noise[0] = 0xDEADBEEFu, fx.noise[1] = 0x12345678u;
    fx.lowpass = c.lowpass, fx.hipass = c.hipass, fx.sampleRate = kBenchRate;
    const int blocks = blocksPerRound(block);
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b, audio.next())
            fx.process(audio.inputs, audio.outputs, block);
        benchmark::DoNotOptimize(audio.out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * blocks * block);
}

// Prints the usual table, and collects ns per frame for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the benchKey string each benchmark was registered under.
    BenchTimes times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and deviation,
            // which are not timings to compare.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            auto items = run.counters.find("items_per_second");
            if (items == run.counters.end() || items->second.value <= 0) continue;
            // The fastest repetition: the least disturbed by anything else on the machine.
            const double ns = 1e9 / items->second.value;
            // 2e8 frames per second gives 5 ns. emplace leaves an existing entry alone, so a
            // repeat at 4.8 ns replaces it below and one at 5.3 does not.
            auto [it, fresh] = times.emplace(run.run_name.function_name, ns);
            if (!fresh && ns < it->second) it->second = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// path only labels the results; the caller must pair it with Sample, 64 with double and 32 with
// float.
template <class Sample>
void registerPath(int path) {
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes())
            for (Material m : benchMaterials()) {
                // add may capture by reference because it is called at once; the timing lambdas
                // run after this function has returned, so they copy c, block and m.
                auto add = [&](const char* impl, auto time) {
                    benchmark::RegisterBenchmark(benchKey(c, block, path, m, impl).c_str(), time)
                        ->UseRealTime();
                };
                add("reference",
                    [=](benchmark::State& s) { timeReference<Sample>(s, c, block, m); });
                // The chosen kernel is thus timed twice, here and under its own name below.
                add("shipped", [=](benchmark::State& s) {
                    timeShipped<Sample>(s, c, block, m, dsp::chosenKernel());
                });
                for (dsp::Kernel kernel : kBenchKernels)
                    if (dsp::kernelAvailable(kernel))
                        add(dsp::kernelName(kernel), [=](benchmark::State& s) {
                            timeShipped<Sample>(s, c, block, m, kernel);
                        });
            }
}

}  // namespace

int main(int argc, char** argv) {
    registerPath<double>(64);
    registerPath<float>(32);
    // Initialize takes the flags it knows out of argv, so whatever remains is unrecognised and
    // ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThe library runs the %s kernel here. Speed-up over the plain transcription:\n",
                dsp::kernelName(dsp::chosenKernel()));
    // These must match the names given to add in registerPath, since they form the keys of the
    // collected times.
    std::vector<std::string> impls = {"reference", "shipped"};
    for (dsp::Kernel kernel : kBenchKernels)
        if (dsp::kernelAvailable(kernel)) impls.push_back(dsp::kernelName(kernel));
    printRatios(reporter.times, impls);
    benchmark::Shutdown();
    return 0;
}
