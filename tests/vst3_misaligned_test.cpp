// 32-bit Windows hosts built with other compilers may call with the stack
// aligned to 4 bytes only. The VST 3 methods that compute are called here
// through their vtable slots (stdcall, `this` on the stack) with the stack
// pointer off 16-byte alignment by 4, 8 and 12 bytes, and must give what an
// aligned call gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "misaligned_call.h"
#include "stereo_buffers.h"
#include "stereo_signal.h"
#include "vst3_fixture.h"

using namespace vst3;

namespace {

// The method in slot `slot` of an interface pointer's vtable.
const void* method(const void* object, int slot) {
    return (*static_cast<void* const* const*>(object))[slot];
}

// Vtable slots, in declaration order after the bases'.
enum Slot {
    kCreateInstance = 6,     // IPluginFactory
    kSetComponentState = 5,  // IEditController
    kGetParamStringByValue = 10,
    kGetParamNormalized = 14,
    kSetParamNormalized = 15,
    kSetupProcessing = 7,  // IAudioProcessor
    kProcess = 9,
    kGetTailSamples = 10,
    kSetActive = 11,  // IComponent
    kSetState = 12,
    kGetState = 13,
};

class Vst3MisalignedTest : public Vst3Test {
protected:
    // One session through the methods that compute; skew 0 is the aligned call.
    std::vector<unsigned char> session(uint32_t skew);
};

void append(std::vector<unsigned char>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

std::vector<unsigned char> Vst3MisalignedTest::session(uint32_t skew) {
    std::vector<unsigned char> results;
    std::srand(31);
    const std::vector<char> cid = classId();
    void* made = nullptr;
    callMisaligned(method(module->factory(), kCreateInstance), skew, word(module->factory()),
                   word(cid.data()), word(IComponent::iid.bytes), word(&made));
    auto* component = static_cast<IComponent*>(made);
    EXPECT_NE(component, nullptr);
    if (!component) return results;
    auto* processor = ask<IAudioProcessor>(component);
    auto* controller = ask<IEditController>(component);
    auto call = [&](const void* object, int slot, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0,
                    uint32_t a4 = 0) {
        return callMisaligned(method(object, slot), skew, word(object), a1, a2, a3, a4);
    };

    ProcessSetup setup{kRealtime, kSample32, 4096, 48000.0};
    call(processor, kSetupProcessing, word(&setup));
    call(component, kSetActive, 1);
    const double value = 0.4;
    call(controller, kSetParamNormalized, 0, lowWord(value), highWord(value));
    const double read =
        callMisalignedDouble(method(controller, kGetParamNormalized), skew, word(controller), 0);
    append(results, &read, sizeof read);
    String128 text = {};
    const double shown = 0.3;
    call(controller, kGetParamStringByValue, 1, lowWord(shown), highWord(shown), word(text));
    append(results, text, sizeof text);

    MemoryStream state(std::vector<unsigned char>{0, 0, 0x80, 0x3E, 0, 0, 0x20, 0x3F});
    call(component, kSetState, word(&state));
    state.position = 0;
    call(controller, kSetComponentState, word(&state));

    StereoBuffers b(257);
    const std::vector<float> signal = testSignal(257, 5);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 257; ++n) b.d[ch][n] = b.f[ch][n] = signal[ch * 257 + n];
    ParameterChanges changes;
    changes.add(0, 100, 0.6);
    for (int32 size : {kSample32, kSample64}) {
        BlockData block(size, 257, &changes);
        if (size == kSample32) {
            block.channels(b.fin, b.fout);
        } else {
            block.channels(b.din, b.dout);
        }
        call(processor, kProcess, word(&block.data));
    }
    for (int ch = 2; ch < 4; ++ch) {
        append(results, b.f[ch].data(), b.f[ch].size() * sizeof(float));
        append(results, b.d[ch].data(), b.d[ch].size() * sizeof(double));
    }
    const uint32_t tail = call(processor, kGetTailSamples);
    append(results, &tail, sizeof tail);
    MemoryStream saved;
    call(component, kGetState, word(&saved));
    append(results, saved.bytes.data(), saved.bytes.size());

    component->setActive(0);
    controller->release();
    processor->release();
    EXPECT_EQ(component->release(), 0u);
    return results;
}

}  // namespace

TEST_F(Vst3MisalignedTest, MethodsThatComputeGiveTheAlignedResults) {
    const std::vector<unsigned char> aligned = session(0);
    ASSERT_FALSE(aligned.empty());
    for (uint32_t skew : {4u, 8u, 12u}) EXPECT_EQ(session(skew), aligned) << "skew " << skew;
}
