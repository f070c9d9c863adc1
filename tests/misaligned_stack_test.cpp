// 32-bit Windows hosts built with other compilers may call with the stack
// aligned to 4 bytes only. Every entry is called here with the stack pointer
// off 16-byte alignment by 4, 8 and 12 bytes, and must give what an aligned
// call gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "effect_record.h"
#include "misaligned_call.h"
#include "plugin_library.h"
#include "stereo_buffers.h"

namespace {

// Every buffer filled with the same pattern, so both calls see equal inputs.
struct Buffers : StereoBuffers {
    explicit Buffers(int n) : StereoBuffers(n) {
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < n; ++k) f[i][k] = float(d[i][k] = 0.01 * ((k * 7 + i) % 97) - 0.4);
    }
};

// One short session through every entry; skew 0 is the aligned call.
std::vector<double> session(const PluginLibrary& library, uint32_t skew) {
    std::srand(31);
    AEffect* e = reinterpret_cast<AEffect*>(
        callMisaligned(reinterpret_cast<const void*>(library.entry()), skew,
                       word(reinterpret_cast<const void*>(&recordingCallback))));
    EXPECT_NE(e, nullptr);
    if (!e) return {};
    auto dispatch = [&](VstInt32 op, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
        return callMisaligned(reinterpret_cast<const void*>(e->dispatcher), skew, word(e),
                              uint32_t(op), uint32_t(index), uint32_t(value), word(ptr), word(opt));
    };
    dispatch(effOpen, 0, 0, nullptr, 0);
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effMainsChanged, 0, 1, nullptr, 0);
    callMisaligned(reinterpret_cast<const void*>(e->setParameter), skew, word(e), 0, word(0.4f));
    callMisaligned(reinterpret_cast<const void*>(e->setParameter), skew, word(e), 1, word(0.3f));
    std::vector<double> results;
    results.push_back(
        callMisalignedFloat(reinterpret_cast<const void*>(e->getParameter), skew, word(e), 0));
    Buffers b(257);
    callMisaligned(reinterpret_cast<const void*>(e->processReplacing), skew, word(e), word(b.fin),
                   word(b.fout), 257);
    callMisaligned(reinterpret_cast<const void*>(e->processDoubleReplacing), skew, word(e),
                   word(b.din), word(b.dout), 257);
    for (int ch = 2; ch < 4; ++ch) {
        results.insert(results.end(), b.f[ch].begin(), b.f[ch].end());
        results.insert(results.end(), b.d[ch].begin(), b.d[ch].end());
    }
    results.push_back(double(dispatch(effClose, 0, 0, nullptr, 0)));
    return results;
}

}  // namespace

TEST(MisalignedStack, TheThunkReallyMisaligns) {
    for (uint32_t skew : {0u, 4u, 8u, 12u}) {
        const uint32_t sp =
            callMisaligned(reinterpret_cast<const void*>(&stackPointerAtEntry), skew);
        EXPECT_EQ(sp % 16, (16 - skew) % 16);
    }
}

TEST(MisalignedStack, EveryEntryWorksAndGivesTheAlignedResults) {
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    const std::vector<double> aligned = session(library, 0);
    ASSERT_FALSE(aligned.empty());
    EXPECT_EQ(aligned.back(), 1.0);  // effClose
    for (uint32_t skew : {4u, 8u, 12u}) {
        const std::vector<double> skewed = session(library, skew);
        ASSERT_EQ(skewed.size(), aligned.size());
        EXPECT_TRUE(std::memcmp(skewed.data(), aligned.data(), aligned.size() * 8) == 0)
            << "skew " << skew;
    }
}
