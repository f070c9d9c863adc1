// Processing through the effect record of the built library: the reference
// vectors of this runtime's random generator, and random sessions against
// the plain transcription of the formulas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "change_session.h"
#include "effect_record.h"
#include "page_end_subject.h"
#include "plugin_library.h"
#include "reference_effect.h"
#include "test_vectors.h"

namespace {

#if defined(_WIN32)
// The seeds come from the C library's rand(), whose sequence differs between runtimes, so a run is
// only reproducible on the runtime it is tagged with.
const char* const kRuntime = "msvcrt";
#else
const char* const kRuntime = "glibc";
#endif

// Bit patterns are kept in 64 bits for both sample types. A float uses the low 32, which carries
// NaN payloads and the sign of zero over unchanged.
template <typename T>
T fromBits(uint64_t bits) {
    if constexpr (sizeof(T) == 4)
        return floatFromBits(static_cast<uint32_t>(bits));
    else
        return doubleFromBits(bits);
}

// Plays one recorded block on an instance that carries its state over from the blocks before, so
// the blocks of a run must be played in order. A failed ASSERT here leaves only this function, and
// the caller has to check for it.
template <typename T>
void runVectorBlock(EffectRecord& fx, const VectorBlock& block) {
    const int n = block.frames;
    std::vector<T> in[2], out[2];
    for (int ch = 0; ch < 2; ++ch) {
        for (uint64_t bits : block.input[ch]) in[ch].push_back(fromBits<T>(bits));
        in[ch].push_back(T(0));  // never empty, so every pointer is real
        out[ch].assign(n + 1, T(-3));
    }
    T* inputs[2] = {in[0].data(), in[1].data()};
    T* outputs[2] = {out[0].data(), out[1].data()};
    if (block.inPlace) outputs[0] = inputs[0], outputs[1] = inputs[1];
    // Set after inPlace and therefore the winner if a block has both flags.
    if (block.crossed) outputs[0] = inputs[1], outputs[1] = inputs[0];
    fx.process(inputs, outputs, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i) {
            // Results are read through the output pointers, since for in-place and crossed blocks
            // they lie in the input vectors and not in out.
            const T got = outputs[ch][i], want = fromBits<T>(block.output[ch][i]);
            const bool same = sizeof(T) == 4 ? sameFloat(got, want) : sameDouble(got, want);
            ASSERT_TRUE(same) << "channel " << ch << " frame " << i << ": got " << got << ", want "
                              << want;
        }
}

}  // namespace

TEST(Processing, ReproducesTheReferenceVectorsOfThisRuntime) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    int runs = 0;
    for (const VectorRun& run : loadProcessingRuns()) {
        if (run.crt != kRuntime) continue;
        SCOPED_TRACE(run.name);
        ++runs;
        std::srand(run.srandSeed);
        EffectRecord fx(library);
        ASSERT_NE(fx.get(), nullptr);
        fx.setSampleRate(run.rate);
        for (size_t b = 0; b < run.blocks.size(); ++b) {
            SCOPED_TRACE("block " + std::to_string(b));
            const VectorBlock& block = run.blocks[b];
            if (block.hasRate) fx.setSampleRate(block.rate);
            if (block.hasLowpass) fx.get()->setParameter(fx.get(), 0, block.lowpass);
            if (block.hasHipass) fx.get()->setParameter(fx.get(), 1, block.hipass);
            if (block.path == 32)
                runVectorBlock<float>(fx, block);
            else
                runVectorBlock<double>(fx, block);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(runs, 14);
}

TEST(Processing, MatchesTheReferenceOverRandomSessions) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    for (uint32_t seed = 100; seed < 112; ++seed) {
        ReferenceEffect reference;
        // The generator is set to the same seed before the reference draws and again before the
        // instance is created, so both begin with equal noise states. Leaving out the second call
        // would make them differ from the first silent sample.
        std::srand(seed);
        reference.seedFromRand();
        std::srand(seed);
        EffectRecord fx(library);
        ASSERT_NE(fx.get(), nullptr);
        EXPECT_EQ(compareRandomSession(fx, reference, seed), "");
    }
}

// Blocks split where parameters change, NaN and infinite samples among the
// material: the record matches the transcription split the same way.
TEST(Processing, MatchesTheReferenceWithChangesInsideBlocks) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    for (uint32_t seed = 200; seed < 206; ++seed) {
        ReferenceEffect reference;
        std::srand(seed);
        reference.seedFromRand();
        std::srand(seed);
        EffectRecord fx(library);
        ASSERT_NE(fx.get(), nullptr);
        // The record takes parameters only between blocks, so the wrapper cuts each block at its
        // changes. The reference is wrapped in the same way inside compareChangeSessions.
        SplitAtChanges split(fx);
        EXPECT_EQ(compareChangeSessions(split, reference, seed), "");
    }
}

TEST(Processing, PassThroughMatchesTheReferenceAtEveryChunkBoundary) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    ReferenceEffect reference;
    std::srand(7);
    reference.seedFromRand();
    std::srand(7);
    EffectRecord fx(library);
    ASSERT_NE(fx.get(), nullptr);
    // One instance runs through all the lengths, so each block starts from the state the last one
    // left. The parameters are never set, which keeps both sides on their defaults.
    EXPECT_EQ(compareBlockLengths(fx, reference, 7, passThroughBoundaries()), "");
}

// Buffers that end where an inaccessible page begins: every cascade setting
// at block lengths around the kernels' groups of frames, both paths, in
// place and apart, and a random session. Nothing past a block's last frame
// is read or written, or the test faults.
TEST(Processing, StaysWithinBuffersThatEndAtAnInaccessiblePage) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    // compare(subject, reference) on a new instance behind page-end buffers
    // and the transcription, both seeded from seed.
    auto atPageEnds = [&](uint32_t seed, auto&& compare) {
        ReferenceEffect reference;
        std::srand(seed);
        reference.seedFromRand();
        std::srand(seed);
        EffectRecord fx(library);
        ASSERT_NE(fx.get(), nullptr);
        PageEndSubject subject(fx);
        ASSERT_TRUE(subject.ready());
        compare(subject, reference);
    };
    std::vector<int> lengths;
    for (int n = 1; n <= 33; ++n) lengths.push_back(n);
    for (int n : {63, 64, 65, 4095, 4096}) lengths.push_back(n);
    const struct {
        float lowpass, hipass;
    } settings[] = {{0.3f, 0.7f}, {1.0f, 0.7f}, {0.3f, 0.0f}, {1.0f, 0.0f}};
    for (const auto& setting : settings) {
        SCOPED_TRACE("Lowpass " + std::to_string(setting.lowpass) + ", Hipass " +
                     std::to_string(setting.hipass));
        atPageEnds(11, [&](PageEndSubject& subject, ReferenceEffect& reference) {
            subject.setParameters(setting.lowpass, setting.hipass);
            reference.lowpass = setting.lowpass, reference.hipass = setting.hipass;
            EXPECT_EQ(compareBlockLengths(subject, reference, 11, lengths), "");
        });
    }
    atPageEnds(12, [](PageEndSubject& subject, ReferenceEffect& reference) {
        EXPECT_EQ(compareRandomSession(subject, reference, 12), "");
    });
}
