// The host's other threads write parameters, restore chunks and read texts
// while its audio thread processes. Built natively with ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "effect_record.h"
#include "plugin_library.h"
#include "reference_effect.h"
#include "test_vectors.h"

namespace {

// Two sine inputs, the second channel one radian ahead, and outputs of zeros. Objects of equal
// length get equal input, which is how effect and reference hear the same signal. The pointer
// arrays lead into the object's own vectors, so a copy would still point at the original's
// buffers.
struct Stereo {
    std::vector<float> in[2], out[2];
    float* inputs[2];
    float* outputs[2];
    explicit Stereo(int n) {
        for (int ch = 0; ch < 2; ++ch) {
            in[ch].resize(n);
            for (int i = 0; i < n; ++i) in[ch][i] = 0.5f * std::sin(0.05f * i + ch);
            out[ch].assign(n, 0.0f);
            inputs[ch] = in[ch].data();
            outputs[ch] = out[ch].data();
        }
    }
};

}  // namespace

// A change made while a block runs is heard from the next block on.
TEST(Concurrency, ChangesDuringABlockApplyFromTheNextBlock) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    // The reference and the effect are each set up right after the same srand, so both start from
    // the same rand() sequence. Another rand() call in between would make their outputs differ.
    std::srand(2024);
    ReferenceEffect reference;
    reference.seedFromRand();
    std::srand(2024);
    EffectRecord fx(library);
    AEffect* e = fx.get();
    e->setParameter(e, 0, 0.5f);
    e->setParameter(e, 1, 0.5f);
    reference.lowpass = reference.hipass = 0.5f;

    const int frames = 1 << 18;
    Stereo block(frames);
    std::atomic<bool> started{false}, changed{false};
    // The thread waits until the block is about to start and then sleeps, so that its changes land
    // inside the block.
    std::thread host([&] {
        while (!started.load()) std::this_thread::yield();
        // Processing a quarter of a million frames takes far longer than this.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        e->setParameter(e, 0, 0.25f);
        // The chunk comes after the single change and replaces it, so the next block has to use
        // 0.9 and 0.1, and the 0.25 is never heard.
        float restored[2] = {0.9f, 0.1f};
        e->dispatcher(e, effSetChunk, 0, 8, restored, 0.0f);
        changed.store(true);
    });
    started.store(true);
    e->processReplacing(e, block.inputs, block.outputs, frames);
    // Joined before any result is read, so both changes are complete by then.
    host.join();

    Stereo expected(frames);
    // The reference runs the whole block at 0.5 and 0.5; a change picked up midway would alter the
    // bytes compared below.
    reference.process(expected.inputs, expected.outputs, frames);
    EXPECT_TRUE(changed.load());
    for (int ch = 0; ch < 2; ++ch)
        ASSERT_EQ(std::memcmp(block.out[ch].data(), expected.out[ch].data(), frames * 4), 0);

    Stereo next(512), nextExpected(512);
    e->processReplacing(e, next.inputs, next.outputs, 512);
    // The reference keeps its signal state from the long block, and so must the effect.
    reference.lowpass = 0.9f;
    reference.hipass = 0.1f;
    reference.process(nextExpected.inputs, nextExpected.outputs, 512);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(std::memcmp(next.out[ch].data(), nextExpected.out[ch].data(), 512 * 4), 0);
}

// Everything a host's other threads may send while audio runs, at once.
TEST(Concurrency, ControlTrafficAlongsideProcessing) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    EffectRecord fx(library);
    AEffect* e = fx.get();
    std::atomic<bool> done{false};
    std::thread control([&] {
        // All values stay within 0..1. The cycles of 101, 7 and 5 steps have no common factor, so
        // the combinations keep changing.
        for (int i = 0; !done.load(); ++i) {
            e->setParameter(e, i & 1, float(i % 101) / 100.0f);
            float restored[2] = {float(i % 7) / 6.0f, float(i % 5) / 4.0f};
            e->dispatcher(e, effSetChunk, 0, 8, restored, 0.0f);
            // Room for the 8 characters of a VST 2 parameter text and its terminator.
            char text[9];
            e->dispatcher(e, effGetParamDisplay, i & 1, 0, text, 0.0f);
            void* saved = nullptr;
            e->dispatcher(e, effGetChunk, 0, 0, &saved, 0.0f);
            (void)e->getParameter(e, i & 1);
        }
    });
    Stereo block(256);
    for (int b = 0; b < 400; ++b) {
        e->processReplacing(e, block.inputs, block.outputs, 256);
        // Which settings a block gets depends on timing, so there is no exact output to expect,
        // only finite samples.
        for (int ch = 0; ch < 2; ++ch)
            for (float v : block.out[ch]) ASSERT_TRUE(std::isfinite(v));
    }
    // Must come before the join, which would otherwise wait forever.
    done.store(true);
    control.join();
}
