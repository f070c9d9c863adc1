// Every entry called with the stack less aligned than the plug-in's code may
// assume must give what an aligned call gives: on 32-bit Windows, where hosts
// built with other compilers may call with the stack off 16-byte alignment by
// 4, 8 and 12 bytes; on 64-bit Windows, with the stack 16-byte aligned but off
// 64-byte alignment by 16, 32 and 48 bytes, where a 32- or 64-byte register
// spilled with an aligned move would fault. Each kernel the processor has is
// forced in turn, through the environment variable the plug-in reads when it
// loads.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/kernels.h"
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
std::vector<double> session(const PluginLibrary& library, StackWord skew) {
    std::srand(31);
    AEffect* e = reinterpret_cast<AEffect*>(
        callMisaligned(reinterpret_cast<const void*>(library.entry()), skew,
                       word(reinterpret_cast<const void*>(&recordingCallback))));
    EXPECT_NE(e, nullptr);
    if (!e) return {};
    auto dispatch = [&](VstInt32 op, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
        return callMisaligned(reinterpret_cast<const void*>(e->dispatcher), skew, word(e),
                              StackWord(op), StackWord(index), StackWord(value), word(ptr),
                              word(opt));
    };
    dispatch(effOpen, 0, 0, nullptr, 0);
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effMainsChanged, 0, 1, nullptr, 0);
    callMisaligned(reinterpret_cast<const void*>(e->setParameter), skew, word(e), 0, word(0.4f));
    callMisaligned(reinterpret_cast<const void*>(e->setParameter), skew, word(e), 1, word(0.3f));
    std::vector<double> results;
    results.push_back(
        callMisalignedFloat(reinterpret_cast<const void*>(e->getParameter), skew, word(e), 0));
    // Long enough for every kernel's steady state, and of every phase.
    for (int frames : {257, 13, 1}) {
        Buffers b(frames);
        callMisaligned(reinterpret_cast<const void*>(e->processReplacing), skew, word(e),
                       word(b.fin), word(b.fout), StackWord(frames));
        callMisaligned(reinterpret_cast<const void*>(e->processDoubleReplacing), skew, word(e),
                       word(b.din), word(b.dout), StackWord(frames));
        for (int ch = 2; ch < 4; ++ch) {
            results.insert(results.end(), b.f[ch].begin(), b.f[ch].end());
            results.insert(results.end(), b.d[ch].begin(), b.d[ch].end());
        }
    }
    results.push_back(double(dispatch(effClose, 0, 0, nullptr, 0)));
    return results;
}

const dsp::Kernel kKernels[] = {dsp::Kernel::PerSample, dsp::Kernel::Sse2, dsp::Kernel::Avx,
                                dsp::Kernel::Avx512};

}  // namespace

TEST(MisalignedStack, TheThunkReallyMisaligns) {
    for (StackWord skew : {StackWord(0), kStackSkews[0], kStackSkews[1], kStackSkews[2]}) {
        const StackWord sp =
            callMisaligned(reinterpret_cast<const void*>(&stackPointerAtEntry), skew);
        EXPECT_EQ(sp % kSkewModulus, (kSkewModulus - skew) % kSkewModulus);
    }
}

TEST(MisalignedStack, EveryEntryWorksAndGivesTheAlignedResultsOnEveryKernel) {
    std::vector<double> first;
    for (dsp::Kernel kernel : kKernels) {
        if (!dsp::kernelAvailable(kernel)) {
            std::printf("the %s kernel is not available here\n", dsp::kernelName(kernel));
            continue;
        }
        SCOPED_TRACE(dsp::kernelName(kernel));
        // Read when the library loads: each kernel gets a load of its own.
        ASSERT_TRUE(SetEnvironmentVariableA("VASKEL2_KERNEL", dsp::kernelName(kernel)));
        PluginLibrary library(pluginPath());
        ASSERT_TRUE(library.loaded());
        const std::vector<double> aligned = session(library, 0);
        ASSERT_FALSE(aligned.empty());
        EXPECT_EQ(aligned.back(), 1.0);  // effClose
        for (StackWord skew : kStackSkews) {
            const std::vector<double> skewed = session(library, skew);
            ASSERT_EQ(skewed.size(), aligned.size());
            EXPECT_TRUE(std::memcmp(skewed.data(), aligned.data(), aligned.size() * 8) == 0)
                << "skew " << skew;
        }
        // Every kernel gives the same results.
        if (first.empty()) first = aligned;
        EXPECT_TRUE(first.size() == aligned.size() &&
                    std::memcmp(first.data(), aligned.data(), aligned.size() * 8) == 0);
    }
    SetEnvironmentVariableA("VASKEL2_KERNEL", nullptr);
}
