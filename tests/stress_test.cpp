// Stress through the record of the built library: ten thousand create,
// process and close cycles in one process with memory back where it started,
// and 256 instances processing interleaved blocks, each giving exactly what
// it gives alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "effect_record.h"
#include "plugin_library.h"
#include "process_memory.h"
#include "stereo_buffers.h"

namespace {

// Stereo blocks of both sample types, refilled from a generator.
struct Buffers : StereoBuffers {
    using StereoBuffers::StereoBuffers;
    void fill(std::mt19937& rng, int n) {
        std::uniform_real_distribution<double> level(-1.0, 1.0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i) d[ch][i] = level(rng), f[ch][i] = float(d[ch][i]);
    }
};

// One create, process and close cycle as a host runs it, the state saved and
// restored on the way.
void cycle(const PluginLibrary& library, Buffers& b, int i) {
    EffectRecord fx(library);
    AEffect* e = fx.get();
    ASSERT_NE(e, nullptr);
    fx.dispatch(effOpen);
    fx.setSampleRate(i % 2 ? 48000.0f : 44100.0f);
    fx.dispatch(effSetBlockSize, 0, 64);
    fx.setParameters(0.5f, 0.25f);
    fx.dispatch(effMainsChanged, 0, 1);
    e->processReplacing(e, b.fin, b.fout, 64);
    e->processDoubleReplacing(e, b.din, b.dout, 64);
    void* saved = nullptr;
    ASSERT_EQ(fx.dispatch(effGetChunk, 0, 0, &saved), 8);
    fx.dispatch(effSetChunk, 0, 8, saved);
    fx.dispatch(effMainsChanged, 0, 0);
    ASSERT_EQ(fx.close(), 1);
}

// A 64-bit hash of the output bits of one run.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    template <typename T>
    void add(const T* v, int n) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(v);
        for (size_t i = 0; i < n * sizeof(T); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    }
};

// The blocks instance k gets: sizes, path and settings from its own generator,
// so a run alone and a run interleaved with others see the same blocks.
struct Script {
    std::mt19937 rng;
    explicit Script(unsigned k) : rng(k * 7919u + 1) {}
    int frames() { return int(rng() % 300); }
};

void runBlock(EffectRecord& fx, Script& script, Buffers& b, Digest& digest) {
    const int frames = script.frames();
    const bool doublePath = script.rng() % 2 == 0;
    if (script.rng() % 4 == 0)
        fx.setParameters(float(script.rng() % 101) / 100.0f, float(script.rng() % 101) / 100.0f);
    b.fill(script.rng, frames);
    AEffect* e = fx.get();
    if (doublePath) {
        e->processDoubleReplacing(e, b.din, b.dout, frames);
        digest.add(b.d[2].data(), frames), digest.add(b.d[3].data(), frames);
    } else {
        e->processReplacing(e, b.fin, b.fout, frames);
        digest.add(b.f[2].data(), frames), digest.add(b.f[3].data(), frames);
    }
}

}  // namespace

// Ten thousand cycles after one to warm up: the process's memory ends where
// it began, within 256 KiB (a leak of 26 bytes a cycle would exceed it).
TEST(Stress, TenThousandCreateProcessCloseCycles) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    Buffers b(64);
    std::mt19937 rng(1);
    b.fill(rng, 64);
    cycle(library, b, 0);
    recordingHost().calls.clear();
    recordingHost().calls.shrink_to_fit();
    const int64_t before = processMemoryInUse();
    ASSERT_GT(before, 0) << "no measure of the process's memory";
    {
        EffectRecord held(library);
        EXPECT_GT(processMemoryInUse(), before) << "the measure does not see an instance";
    }
    for (int i = 0; i < 10000; ++i) {
        cycle(library, b, i);
        if (HasFatalFailure()) return;
        // The recording host keeps every call; it is the test's memory, not the effect's.
        recordingHost().calls.clear();
    }
    recordingHost().calls.shrink_to_fit();
    const int64_t after = processMemoryInUse();
    std::printf("memory in use: %lld bytes before, %lld bytes after 10000 cycles\n",
                static_cast<long long>(before), static_cast<long long>(after));
    RecordProperty("memory_before", std::to_string(before));
    RecordProperty("memory_after", std::to_string(after));
    EXPECT_LE(after - before, 256 * 1024);
}

// 256 instances, each seeded by srand before it is made, process blocks in
// turn; each one's output equals that of the same instance made and run alone.
TEST(Stress, TwoHundredFiftySixInterleavedInstancesMatchTheirSoloRuns) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    constexpr int kInstances = 256, kBlocks = 12;
    Buffers b(300);
    std::vector<std::unique_ptr<EffectRecord>> fx;
    std::vector<Script> scripts;
    std::vector<Digest> together(kInstances);
    for (int k = 0; k < kInstances; ++k) {
        std::srand(5000 + k);
        fx.push_back(std::make_unique<EffectRecord>(library));
        ASSERT_NE(fx.back()->get(), nullptr);
        fx.back()->setSampleRate(k % 3 ? 44100.0f : 96000.0f);
        scripts.emplace_back(k);
    }
    for (int block = 0; block < kBlocks; ++block)
        for (int k = 0; k < kInstances; ++k) runBlock(*fx[k], scripts[k], b, together[k]);
    fx.clear();

    for (int k = 0; k < kInstances; ++k) {
        std::srand(5000 + k);
        EffectRecord alone(library);
        alone.setSampleRate(k % 3 ? 44100.0f : 96000.0f);
        Script script(k);
        Digest digest;
        for (int block = 0; block < kBlocks; ++block) runBlock(alone, script, b, digest);
        EXPECT_EQ(digest.h, together[k].h) << "instance " << k;
    }
}
