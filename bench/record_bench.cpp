// Times the built library through its effect record, as a host drives it,
// against the plain transcription of the formulas, in one run: the library as
// it loads (the kernel it chooses) and, beside it, a copy of it for each
// kernel this processor has, loaded with VASKEL2_KERNEL naming that kernel.
// All of them take their rounds in turn on the same blocks. A plain timer
// rather than Google Benchmark, so that the same program runs natively and,
// cross-built, under wine for the Windows DLLs.
//   record_bench --plugin=PATH [--seconds=S] [--case=NAME] [--block=N]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "bench_cases.h"
#include "dsp/kernels.h"
#include "effect_record.h"
#include "plugin_library.h"
#include "reference_effect.h"

namespace {

const dsp::Kernel kKernels[] = {dsp::Kernel::PerSample, dsp::Kernel::Sse2, dsp::Kernel::Avx,
                                dsp::Kernel::Avx512};

void setKernelVariable(const char* value) {
#if defined(_WIN32)
    SetEnvironmentVariableA("VASKEL2_KERNEL", value);
#else
    if (value)
        setenv("VASKEL2_KERNEL", value, 1);
    else
        unsetenv("VASKEL2_KERNEL");
#endif
}

// The library under one name: the one given, or a copy for a forced kernel
// (a library loads once per file, and reads the variable when it loads).
struct Subject {
    std::string name, copy;
    std::unique_ptr<PluginLibrary> library;
};

std::vector<Subject> loadSubjects() {
    std::vector<Subject> subjects;
    setKernelVariable(nullptr);
    subjects.push_back({"record", "", std::make_unique<PluginLibrary>(pluginPath())});
    namespace fs = std::filesystem;
    for (dsp::Kernel kernel : kKernels) {
        if (!dsp::kernelAvailable(kernel)) continue;
        const fs::path original(pluginPath());
        const fs::path copy = fs::temp_directory_path() /
                              ("vaskel2-record-bench-" + std::string(dsp::kernelName(kernel)) +
                               original.extension().string());
        fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
        setKernelVariable(dsp::kernelName(kernel));
        subjects.push_back({dsp::kernelName(kernel), copy.string(),
                            std::make_unique<PluginLibrary>(copy.string())});
    }
    setKernelVariable(nullptr);
    return subjects;
}

template <class Sample>
void timeCase(const std::vector<Subject>& subjects, const BenchCase& c, int block, int path,
              Material m, double seconds, BenchTimes& times) {
    BenchAudio<Sample> audio(m, block);
    std::vector<std::unique_ptr<EffectRecord>> records;
    std::vector<std::function<void()>> rounds;
    ReferenceEffect reference;
    reference.lowpass = c.lowpass, reference.hipass = c.hipass, reference.sampleRate = kBenchRate;
    rounds.push_back([&] { reference.process(audio.inputs, audio.outputs, block), audio.next(); });
    for (const Subject& subject : subjects) {
        records.push_back(std::make_unique<EffectRecord>(*subject.library));
        EffectRecord* fx = records.back().get();
        fx->setSampleRate(kBenchRate);
        fx->setParameters(c.lowpass, c.hipass);
        rounds.push_back(
            [&audio, fx, block] { fx->process(audio.inputs, audio.outputs, block), audio.next(); });
    }
    const std::vector<double> ns = nsPerFrameInTurn(rounds, block, seconds);
    times[benchKey(c, block, path, m, "reference")] = ns[0];
    for (size_t i = 0; i < subjects.size(); ++i)
        times[benchKey(c, block, path, m, subjects[i].name)] = ns[i + 1];
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0.5;
    std::string only;
    int onlyBlock = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--plugin=", 9) == 0) {
            pluginPath() = argv[i] + 9;
#if defined(_WIN32)
            if (pluginPath()[0] == '/') pluginPath() = "Z:" + pluginPath();
#endif
        }
        if (std::strncmp(argv[i], "--seconds=", 10) == 0) seconds = std::atof(argv[i] + 10);
        if (std::strncmp(argv[i], "--case=", 7) == 0) only = argv[i] + 7;
        if (std::strncmp(argv[i], "--block=", 8) == 0) onlyBlock = std::atoi(argv[i] + 8);
    }
    std::vector<Subject> subjects = loadSubjects();
    for (const Subject& subject : subjects)
        if (!subject.library->loaded() || !subject.library->entry()) {
            std::fprintf(stderr, "record_bench: cannot load a VST 2 plug-in from '%s'\n",
                         (subject.copy.empty() ? pluginPath() : subject.copy).c_str());
            return 1;
        }
    BenchTimes times;
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes()) {
            if ((!only.empty() && only != c.name) || (onlyBlock && onlyBlock != block)) continue;
            for (Material m : benchMaterials()) {
                timeCase<double>(subjects, c, block, 64, m, seconds, times);
                timeCase<float>(subjects, c, block, 32, m, seconds, times);
            }
        }
    std::printf(
        "%s through its record (record: the kernel it chooses here; the others: a copy of it "
        "loaded with VASKEL2_KERNEL naming that kernel), ns per stereo frame; speed-up over the "
        "plain transcription:\n",
        pluginPath().c_str());
    std::vector<std::string> impls = {"reference"};
    for (const Subject& subject : subjects) impls.push_back(subject.name);
    printRatios(times, impls);
    for (Subject& subject : subjects) {
        subject.library.reset();
        if (!subject.copy.empty()) std::filesystem::remove(subject.copy);
    }
    return 0;
}
