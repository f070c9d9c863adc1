// Tests of the built .clap (--clap=PATH), loaded once per suite as a host
// loads it, beside the VST 2 library (--plugin=PATH) as the twin whose output
// it must give bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "clap_host.h"
#include "effect_record.h"
#include "loaded_plugin.h"
#include "test_vectors.h"

class ClapTest : public LoadedPluginTest {
public:
    inline static std::unique_ptr<ClapLibrary> clap;

protected:
    static void SetUpTestSuite() {
        LoadedPluginTest::SetUpTestSuite();
        clap = std::make_unique<ClapLibrary>(clapPath());
    }
    static void TearDownTestSuite() {
        clap.reset();
        LoadedPluginTest::TearDownTestSuite();
    }
    void SetUp() override {
        LoadedPluginTest::SetUp();
        ASSERT_TRUE(clap->ready()) << "cannot load and initialise " << clapPath();
    }

    // Both formats' instances drawn from the same generator state.
    static std::unique_ptr<ClapInstance> clapInstance(uint32_t seed, double rate) {
        std::srand(seed);
        auto instance = std::make_unique<ClapInstance>(*clap, rate);
        EXPECT_TRUE(instance->valid());
        return instance;
    }
    static std::unique_ptr<EffectRecord> vstInstance(uint32_t seed, float rate) {
        std::srand(seed);
        auto instance = std::make_unique<EffectRecord>(*library);
        EXPECT_NE(instance->get(), nullptr);
        instance->setSampleRate(rate);
        return instance;
    }
};

// A stereo block of one sample width, channels apart: noise, tones and
// stretches of silence.
template <class Sample>
struct StereoBlock {
    std::vector<Sample> channel[2];
    Sample* pointers[2];
    explicit StereoBlock(int frames, uint32_t seed = 0, Sample fill = 0) {
        for (int ch = 0; ch < 2; ++ch) {
            channel[ch].assign(frames, fill);
            if (seed)
                for (int n = 0; n < frames; ++n) channel[ch][n] = Sample(signalSample(seed, n, ch));
            pointers[ch] = channel[ch].data();
        }
    }
    StereoBlock(const StereoBlock& o) : channel{o.channel[0], o.channel[1]} {
        pointers[0] = channel[0].data();
        pointers[1] = channel[1].data();
    }
    // Bit for bit, any NaN matching any NaN (as everywhere in the tests).
    bool operator==(const StereoBlock& o) const {
        return same(o.channel[0], channel[0]) && same(o.channel[1], channel[1]);
    }

    static double signalSample(uint32_t seed, int n, int ch) {
        const uint32_t hash = (uint32_t(n) * 2654435761u) ^ (seed * 40503u + uint32_t(ch));
        const int part = (n / 97 + ch + int(seed)) % 3;
        if (part == 0) return (double(hash % 65536) / 32768.0 - 1.0) * 0.8;
        if (part == 1) return 0.5 * std::sin(0.02 * n * (ch + 1));
        return 0.0;
    }
    static bool same(const std::vector<Sample>& a, const std::vector<Sample>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(sizeof(Sample) == 4 ? sameFloat(float(a[i]), float(b[i]))
                                      : sameDouble(double(a[i]), double(b[i]))))
                return false;
        return true;
    }
};

// Both doubles as the same float, bit for bit: values as the plug-in holds them.
inline bool sameFloatBits(double a, double b) {
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    return std::memcmp(&fa, &fb, sizeof fa) == 0;
}

// A few changes inside a block, across the pieces of a converted one (256
// frames) and past its end, for single-block checks.
inline const ChangeList kBlockChanges = {{0, 0, 0.3},    {100, 1, 0.5},  {255, 0, 0.6},
                                         {256, 1, 0.2},  {257, 0, 0.45}, {700, 0, 0.7},
                                         {900, 1, 0.05}, {5000, 1, 0.4}};

inline void addChanges(EventList& events, const ChangeList& changes) {
    for (const ParameterChange& c : changes)
        events.add(EventList::parameterValue(static_cast<uint32_t>(c.frame), c.id, c.value));
}
