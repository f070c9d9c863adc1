// The built library, loaded as a host loads it and driven only through the
// entry point and the effect record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "effect_record.h"
#include "loaded_plugin.h"
#include "plugin_library.h"
#include "reference_effect.h"
#include "test_vectors.h"

namespace {

class Plugin : public LoadedPluginTest {};

// Answers 0 to every opcode, the version query included, and leaves no trace in recordingHost().
VstIntPtr VSTCALLBACK refusingHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) {
    return 0;
}

// Stereo buffers of one sample type, separate, in place or crossed.
template <typename T>
struct StereoBlock {
    std::vector<T> in[2], out[2];
    T* inputs[2];
    T* outputs[2];
    // The pointers refer to this object's own vectors, so a copied block still points into its
    // source until they are set again. Outputs start at -7, which makes a frame that was never
    // written stand out.
    StereoBlock(const std::vector<T>& left, const std::vector<T>& right, bool inPlace = false,
                bool crossed = false) {
        in[0] = left, in[1] = right;
        for (int ch = 0; ch < 2; ++ch) {
            out[ch].assign(in[ch].size(), T(-7));
            inputs[ch] = in[ch].data();
            outputs[ch] = inPlace ? in[ch].data() : out[ch].data();
        }
        // Applied last, so crossed wins over inPlace: each output then overwrites the other
        // channel's input.
        if (crossed) outputs[0] = in[1].data(), outputs[1] = in[0].data();
    }
};

// The phase of 0.1 keeps the first sample off zero: with a scale of 0.9 it is about 0.09.
std::vector<double> ramp(int n, double scale) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = scale * std::sin(0.37 * i + 0.1);
    return v;
}

}  // namespace

TEST_F(Plugin, ExportsBothEntryNames) {
    EXPECT_NE(library->symbol("VSTPluginMain"), nullptr);
    EXPECT_EQ(library->symbol("VSTPluginMain"), library->symbol("main"));
}

TEST_F(Plugin, RecordHoldsTheRegistrationValues) {
    EffectRecord fx(*library);
    AEffect* e = fx.get();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->numPrograms, 0);
    EXPECT_EQ(e->numParams, 2);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, 0x1030);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->resvd2, 0);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->realQualities, 0);
    EXPECT_EQ(e->offQualities, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_NE(e->object, nullptr);
    EXPECT_EQ(e->user, nullptr);
    EXPECT_EQ(e->uniqueID, 0x76736B32);
    EXPECT_EQ(e->version, 1);
    EXPECT_TRUE(e->dispatcher && e->process && e->setParameter && e->getParameter &&
                e->processReplacing && e->processDoubleReplacing);
    for (char c : e->future) EXPECT_EQ(c, 0);
}

TEST_F(Plugin, HostThatRefusesTheVersionQueryGetsNothing) {
    // The generator is seeded twice alike. If the refused entry call had taken a draw, the rand()
    // after it would give the second number of the sequence instead of firstDraw.
    std::srand(4242);
    const int firstDraw = std::rand();
    std::srand(4242);
    EXPECT_EQ(library->entry()(refusingHost), nullptr);
    EXPECT_EQ(std::rand(), firstDraw) << "the entry point drew from rand()";

    // The second refusal goes through the recording callback, which shows that the version query
    // is the only call made before giving up. The first refusal left no record, so the count of 1
    // belongs to this call alone.
    recordingHost().versionAnswer = 0;
    EXPECT_EQ(library->entry()(recordingCallback), nullptr);
    ASSERT_EQ(recordingHost().calls.size(), 1u);
    EXPECT_EQ(recordingHost().calls[0].opcode, audioMasterVersion);
}

TEST_F(Plugin, LifecycleAsAHostDrivesIt) {
    EffectRecord fx(*library);
    ASSERT_NE(fx.get(), nullptr);
    EXPECT_EQ(fx.dispatch(effOpen), 0);
    EXPECT_EQ(fx.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 0);
    EXPECT_EQ(fx.dispatch(effSetBlockSize, 0, 512), 0);
    EXPECT_EQ(fx.dispatch(effMainsChanged, 0, 1), 0);
    // Constant levels of opposite sign go through the 32-bit path, then sines through the 64-bit
    // path of the same instance. Only the dispatcher's answers and the host calls are checked
    // here, not the samples.
    StereoBlock<float> block(std::vector<float>(512, 0.25f), std::vector<float>(512, -0.25f));
    fx.process(block.inputs, block.outputs, 512);
    StereoBlock<double> dblock(ramp(512, 0.5), ramp(512, -0.5));
    fx.process(dblock.inputs, dblock.outputs, 512);
    EXPECT_EQ(fx.dispatch(effMainsChanged, 0, 0), 0);
    EXPECT_EQ(fx.close(), 1);
    // The only call to the host was the entry point's version query.
    ASSERT_EQ(recordingHost().calls.size(), 1u);
    EXPECT_EQ(recordingHost().calls[0].opcode, audioMasterVersion);
}

TEST_F(Plugin, BaseAnswersOfTheDispatcher) {
    EffectRecord fx(*library);
    struct Case {
        VstInt32 opcode, index;
        VstIntPtr answer;
    };
    // The index is not checked against the two parameters: 57 is answered like 0 and 1. Opcodes
    // without a meaning here, such as 1000 and -1, must answer 0.
    const Case cases[] = {
        {effGetVstVersion, 0, 2400},
        {effCanBeAutomated, 0, 1},
        {effCanBeAutomated, 1, 1},
        {effCanBeAutomated, 57, 1},
        {effGetTailSize, 0, 0},
        {effEditGetRect, 0, 0},
        {effEditOpen, 0, 0},
        {effEditIdle, 0, 0},
        {effGetProgram, 0, 0},
        {effGetVu, 0, 0},
        {effStartProcess, 0, 0},
        {effStopProcess, 0, 0},
        {effSetProcessPrecision, 0, 0},
        {80, 0, 0},
        {1000, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fx.dispatch(c.opcode, c.index), c.answer) << "opcode " << c.opcode;
    // The one call is the version query made when the record was created, so no dispatch above
    // reached the host.
    EXPECT_TRUE(recordingHost().calls.size() == 1u);
}

TEST_F(Plugin, DefaultsPassTheSignal) {
    EffectRecord fx(*library);
    std::vector<double> left = ramp(300, 0.9), right = ramp(300, -0.01);
    StereoBlock<double> dblock(left, right);
    // No parameter has been set, so this runs on the defaults. The 64-bit path must return its
    // input exactly, bit noise included.
    fx.process(dblock.inputs, dblock.outputs, 300);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t n = 0; n < left.size(); ++n) EXPECT_EQ(dblock.out[ch][n], dblock.in[ch][n]);

    std::vector<float> fleft(left.begin(), left.end()), fright(right.begin(), right.end());
    StereoBlock<float> block(fleft, fright);
    fx.process(block.inputs, block.outputs, 300);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t n = 0; n < fleft.size(); ++n) {
            // The bound is one float step at the input's size. frexp gives an exponent e with the
            // magnitude between 2^(e-1) and 2^e, where floats lie 2^(e-24) apart: for 0.75, e is 0
            // and the output may be off by 2^-24.
            int e = 0;
            std::frexp(block.in[ch][n], &e);
            EXPECT_LE(std::fabs(double(block.out[ch][n]) - block.in[ch][n]),
                      std::ldexp(1.0, e - 24));
        }
}

TEST_F(Plugin, NoiseSeedsFollowTheSharedRandomGenerator) {
    // Each instance takes two draws when it is created, left channel first. With the generator
    // rewound, the first instance gets draws 0 and 1 and the second gets 2 and 3, so the order of
    // the two declarations matters.
    std::srand(777);
    uint32_t draws[4];
    for (uint32_t& d : draws) d = static_cast<uint32_t>(std::rand());
    std::srand(777);
    EffectRecord first(*library);
    EffectRecord second(*library);
    // Silence on the 64-bit path shows each seeded state times 1.18e-17.
    for (EffectRecord* fx : {&first, &second}) {
        StereoBlock<double> block({0.0}, {0.0});
        fx->process(block.inputs, block.outputs, 1);
        const uint32_t* d = fx == &first ? draws : draws + 2;
        // The state after one step is the draw negated modulo 2^32. A draw of 1 becomes
        // 4294967295, and the output is about 5.07e-8.
        EXPECT_EQ(block.out[0][0], double(0u - d[0]) * 1.18e-17);
        EXPECT_EQ(block.out[1][0], double(0u - d[1]) * 1.18e-17);
    }
}

#if defined(_WIN32)
// The Microsoft generator returns 0 for some seeds: a zero draw is skipped.
TEST_F(Plugin, ZeroDrawIsSkipped) {
    unsigned seed = 0;
    // Looks for a seed whose first draw is 0. There is no upper limit, so the loop relies on the
    // generator having such a seed.
    for (;; ++seed) {
        std::srand(seed);
        if (std::rand() == 0) break;
    }
    std::srand(seed);
    // Three draws are needed for two channels: the zero is passed over, the left channel takes the
    // second and the right channel the third.
    uint32_t draws[3];
    for (uint32_t& d : draws) d = static_cast<uint32_t>(std::rand());
    ASSERT_EQ(draws[0], 0u);
    std::srand(seed);
    EffectRecord fx(*library);
    StereoBlock<double> block({0.0}, {0.0});
    fx.process(block.inputs, block.outputs, 1);
    EXPECT_EQ(block.out[0][0], double(0u - draws[1]) * 1.18e-17);
    EXPECT_EQ(block.out[1][0], double(0u - draws[2]) * 1.18e-17);
}
#endif

TEST_F(Plugin, EmptyBlocksAndMissingBuffersChangeNothing) {
    // Both instances start from the same draws, so they can differ only by what the extra calls do
    // to one of them.
    std::srand(99);
    EffectRecord touched(*library);
    std::srand(99);
    EffectRecord untouched(*library);
    for (VstInt32 frames : {0, -1, -100000}) {
        touched.process(static_cast<float**>(nullptr), nullptr, frames);
        touched.process(static_cast<double**>(nullptr), nullptr, frames);
    }
    // A host that sends no buffers with frames above 0: nothing happens.
    touched.process(static_cast<float**>(nullptr), nullptr, 64);
    // The pointer arrays exist here but the channels in them are null, a separate case from a null
    // array.
    float* nullChannels[2] = {nullptr, nullptr};
    touched.process(nullChannels, nullChannels, 64);
    double* nullDouble[2] = {nullptr, nullptr};
    touched.process(nullDouble, nullDouble, 64);
    // Silent input brings out the noise states, so a generator moved on by even one of the calls
    // above would show in these three frames.
    StereoBlock<double> a({0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}), b = a;
    // The copy still points into a. Without this both instances would write to a.out, and b.out
    // would keep its -7.
    b.inputs[0] = b.in[0].data(), b.inputs[1] = b.in[1].data();
    b.outputs[0] = b.out[0].data(), b.outputs[1] = b.out[1].data();
    touched.process(a.inputs, a.outputs, 3);
    untouched.process(b.inputs, b.outputs, 3);
    for (int ch = 0; ch < 2; ++ch) EXPECT_EQ(a.out[ch], b.out[ch]);
}

TEST_F(Plugin, SwitchingOffAndOnKeepsTheState) {
    std::srand(5);
    EffectRecord cycled(*library);
    std::srand(5);
    EffectRecord plain(*library);
    // The first round compares the instances before any switching. The later rounds show whether
    // the off and on at the end of the round before reset or advanced anything.
    for (int round = 0; round < 3; ++round) {
        StereoBlock<float> x({0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, -0.5f}), y = x;
        y.inputs[0] = y.in[0].data(), y.inputs[1] = y.in[1].data();
        y.outputs[0] = y.out[0].data(), y.outputs[1] = y.out[1].data();
        cycled.process(x.inputs, x.outputs, 3);
        plain.process(y.inputs, y.outputs, 3);
        for (int ch = 0; ch < 2; ++ch) EXPECT_EQ(x.out[ch], y.out[ch]);
        cycled.dispatch(effMainsChanged, 0, 0);
        cycled.dispatch(effMainsChanged, 0, 1);
    }
}
