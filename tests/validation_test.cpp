// What plug-in validators check, through the record of the built library: the
// scan order hosts use, off/on cycles, many instances closed in any order,
// every sample rate and block size, parameter sweeps, out-of-range indexes and
// opcodes, capability texts, state read back after a restore, no allocation
// while processing, and outputs free of non-finite and subnormal values.
// Every output is also compared bit for bit with the plain transcription.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "effect_record.h"
#include "loaded_plugin.h"
#include "plugin_library.h"
#include "reference_effect.h"
#include "subnormal_check.h"
#include "test_vectors.h"

namespace {

class Validation : public LoadedPluginTest {};

enum class Input { silence, noise, impulse };

// A stereo block of one sample type; the outputs may be the inputs.
template <typename T>
struct Block {
    std::vector<T> in[2], out[2];
    T* inputs[2];
    T* outputs[2];
    Block(int frames, Input kind, std::mt19937& rng, bool inPlace, bool first = true) {
        std::uniform_real_distribution<double> level(-0.9, 0.9);
        for (int ch = 0; ch < 2; ++ch) {
            in[ch].assign(frames + 1, T(0));  // never empty, so every pointer is real
            for (int n = 0; n < frames; ++n)
                in[ch][n] = kind == Input::noise              ? T(level(rng))
                            : kind == Input::impulse && first ? T(n == 0 ? 1e-6 : 0.0)
                                                              : T(0);
            out[ch].assign(frames + 1, T(-5));
            inputs[ch] = in[ch].data();
            outputs[ch] = inPlace ? in[ch].data() : out[ch].data();
        }
    }
};

// How the output values of a run fall.
struct Census {
    long nonFinite = 0, subnormal = 0, total = 0;
    template <typename T>
    void add(T v) {
        ++total;
        if (!std::isfinite(v))
            ++nonFinite;
        else if (std::fpclassify(v) == FP_SUBNORMAL)
            ++subnormal;
    }
};

// One instance of the library and the transcription, seeded alike and given
// the same settings; every block is compared bit for bit.
struct Twin {
    ReferenceEffect reference;
    std::unique_ptr<EffectRecord> fx;
    bool compared = true;  // false: the effect alone, for runs that only classify values
    explicit Twin(unsigned seed) {
        std::srand(seed);
        reference.seedFromRand();
        std::srand(seed);
        fx = std::make_unique<EffectRecord>(*LoadedPluginTest::library);
    }
    AEffect* e() const { return fx->get(); }
    void rate(float r) {
        fx->setSampleRate(r);
        reference.sampleRate = r;
    }
    void parameters(float lowpass, float hipass) {
        fx->setParameters(lowpass, hipass);
        reference.lowpass = lowpass;
        reference.hipass = hipass;
    }
    template <typename T>
    testing::AssertionResult process(Block<T>& b, int frames, Census* census = nullptr) {
        std::vector<T> refIn[2] = {b.in[0], b.in[1]}, refOut[2];
        for (int ch = 0; ch < 2; ++ch) refOut[ch].assign(frames + 1, T(0));
        const T* ri[2] = {refIn[0].data(), refIn[1].data()};
        T* ro[2] = {refOut[0].data(), refOut[1].data()};
        fx->process(b.inputs, b.outputs, frames);
        if (compared) reference.process(ri, ro, frames);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < frames; ++n) {
                const T got = b.outputs[ch][n], want = refOut[ch][n];
                if (census) census->add(got);
                const bool same = sizeof(T) == 4 ? sameFloat(got, want) : sameDouble(got, want);
                if (compared && !same)
                    return testing::AssertionFailure()
                           << (sizeof(T) * 8) << "-bit frame " << n << " channel " << ch << ": got "
                           << got << ", want " << want;
            }
        return testing::AssertionSuccess();
    }
    // A block of the given kind on both paths in turn.
    testing::AssertionResult run(std::mt19937& rng, int frames, Input kind, bool doublePath,
                                 Census* census = nullptr, bool first = true) {
        if (doublePath) {
            Block<double> b(frames, kind, rng, frames % 2 == 1, first);
            return process(b, frames, census);
        }
        Block<float> b(frames, kind, rng, frames % 2 == 1, first);
        return process(b, frames, census);
    }
};

std::vector<uint8_t> saveState(AEffect* e) {
    void* data = nullptr;
    const VstIntPtr size = e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f);
    if (!data || size <= 0) return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void restoreState(AEffect* e, std::vector<uint8_t> bytes) {
    e->dispatcher(e, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data(), 0.0f);
}

std::vector<uint8_t> stateOf(uint32_t lowpassBits, uint32_t hipassBits) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &lowpassBits, 4);
    std::memcpy(bytes.data() + 4, &hipassBits, 4);
    return bytes;
}

constexpr unsigned char kGuard = 0xA5;

bool untouched(const std::vector<char>& buffer) {
    return std::all_of(buffer.begin(), buffer.end(),
                       [](char c) { return static_cast<unsigned char>(c) == kGuard; });
}

}  // namespace

// The scan: entry point by either name, the record checked, the requests in
// the order hosts send them, names read into 65-byte buffers when answered,
// a block of silence on each path and effClose. The host answers 0 to every
// callback but the version query.
TEST_F(Validation, ScanAsHostsDoIt) {
    struct Name {
        VstInt32 opcode;
        int limit;
    };
    const Name names[] = {{effGetEffectName, kVstMaxEffectNameLen},
                          {effGetVendorString, kVstMaxVendorStrLen},
                          {effGetProductString, kVstMaxProductStrLen}};
    for (const char* entryName : {"VSTPluginMain", "main"}) {
        SCOPED_TRACE(entryName);
        recordingHost() = RecordingHost{};
        auto entry = reinterpret_cast<PluginEntry>(library->symbol(entryName));
        ASSERT_NE(entry, nullptr);
        std::srand(11);
        ReferenceEffect reference;
        reference.seedFromRand();
        std::srand(11);
        AEffect* e = entry(recordingCallback);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->magic, kEffectMagic);
        EXPECT_NE(e->uniqueID, 0);
        auto dispatch = [e](VstInt32 op, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
            return e->dispatcher(e, op, index, value, ptr, opt);
        };
        dispatch(effIdentify, 0, 0, nullptr, 0.0f);
        dispatch(effSetBlockSizeAndSampleRate, 0, 512, nullptr, 48000.0f);
        dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effSetBlockSize, 0, 512, nullptr, 0.0f);
        dispatch(effSetProcessPrecision, 0, 1, nullptr, 0.0f);
        dispatch(effOpen, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(dispatch(effGetPlugCategory, 0, 0, nullptr, 0.0f), kPlugCategEffect);
        EXPECT_EQ(dispatch(effGetVstVersion, 0, 0, nullptr, 0.0f), kVstVersion);
        for (const Name& n : names) {
            std::vector<char> text(65, char(kGuard));
            if (dispatch(n.opcode, 0, 0, text.data(), 0.0f) != 1) continue;
            const char* end = static_cast<const char*>(std::memchr(text.data(), 0, n.limit + 1));
            ASSERT_NE(end, nullptr) << "opcode " << n.opcode << " left its text unterminated";
            EXPECT_GT(end - text.data(), 0) << "opcode " << n.opcode << " answered an empty text";
            for (size_t i = n.limit + 1; i < text.size(); ++i)
                EXPECT_EQ(static_cast<unsigned char>(text[i]), kGuard) << n.opcode << " byte " << i;
        }
        dispatch(effMainsChanged, 0, 1, nullptr, 0.0f);
        dispatch(effStartProcess, 0, 0, nullptr, 0.0f);
        reference.sampleRate = 48000.0f;
        std::mt19937 rng(3);
        Block<float> silence(512, Input::silence, rng, false);
        Block<double> silence64(512, Input::silence, rng, false);
        e->processReplacing(e, silence.inputs, silence.outputs, 512);
        e->processDoubleReplacing(e, silence64.inputs, silence64.outputs, 512);
        Block<float> want(512, Input::silence, rng, false);
        Block<double> want64(512, Input::silence, rng, false);
        reference.process(want.inputs, want.outputs, 512);
        reference.process(want64.inputs, want64.outputs, 512);
        for (int ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(std::memcmp(silence.out[ch].data(), want.out[ch].data(), 512 * 4), 0);
            EXPECT_EQ(std::memcmp(silence64.out[ch].data(), want64.out[ch].data(), 512 * 8), 0);
        }
        dispatch(effStopProcess, 0, 0, nullptr, 0.0f);
        dispatch(effMainsChanged, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(dispatch(effClose, 0, 0, nullptr, 0.0f), 1);
        ASSERT_EQ(recordingHost().calls.size(), 1u) << "the effect called its host";
        EXPECT_EQ(recordingHost().calls[0].opcode, audioMasterVersion);
    }
}

// Ten off/on cycles with start and stop between blocks: the output is what an
// instance that was never switched off gives.
TEST_F(Validation, TenOffOnCycles) {
    Twin twin(21);
    twin.parameters(0.4f, 0.6f);
    std::mt19937 rng(1);
    for (int cycle = 0; cycle < 10; ++cycle) {
        twin.fx->dispatch(effMainsChanged, 0, 1);
        twin.fx->dispatch(effStartProcess);
        ASSERT_TRUE(twin.run(rng, 100 + cycle, Input::noise, cycle % 2 == 0)) << cycle;
        twin.fx->dispatch(effStopProcess);
        twin.fx->dispatch(effMainsChanged, 0, 0);
    }
}

// 33 instances, each processing between closes, closed in a random order:
// every instance left keeps giving its own output.
TEST_F(Validation, ThirtyThreeInstancesClosedInRandomOrder) {
    std::vector<std::unique_ptr<Twin>> twins;
    for (unsigned i = 0; i < 33; ++i) {
        twins.push_back(std::make_unique<Twin>(1000 + i));
        twins.back()->parameters(0.01f * float(i * 3 % 100), 0.01f * float(i * 7 % 100));
    }
    std::mt19937 rng(33);
    std::shuffle(twins.begin(), twins.end(), rng);
    while (!twins.empty()) {
        for (size_t i = 0; i < twins.size(); ++i)
            ASSERT_TRUE(twins[i]->run(rng, 64, Input::noise, i % 2 == 0));
        EXPECT_EQ(twins.back()->fx->close(), 1);
        twins.pop_back();
    }
}

// Every rate a validator tries, with every announced block size, blocks of
// that size and larger, on both paths, both cascades running. Rates of 0 and
// below are outside the interface's range: 0 makes the lowpass coefficient 1
// (lowpass off) and the hipass coefficient Hipass^2; -44100 makes the lowpass
// coefficient 1/Lowpass (off) and the hipass coefficient Hipass^1. The
// formulas stay finite there, and the test asserts that they do.
TEST_F(Validation, EverySampleRateAndBlockSize) {
    const float rates[] = {0, -44100, 1, 8000, 22050, 44100, 48000, 96000, 192000, 384000, 1411200};
    const int sizes[] = {0, 1, 2, 3, 5, 64, 511, 1024, 8192};
    for (float rate : rates) {
        Twin twin(7);
        twin.parameters(0.5f, 0.5f);
        std::mt19937 rng(static_cast<unsigned>(rate) + 5);
        Census census;
        for (int size : sizes) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << " block size " << size);
            twin.fx->dispatch(effMainsChanged, 0, 0);
            twin.fx->dispatch(effSetBlockSizeAndSampleRate, 0, size, nullptr, rate);
            twin.rate(rate);
            twin.fx->dispatch(effSetBlockSize, 0, size);
            twin.fx->dispatch(effMainsChanged, 0, 1);
            for (int frames : {size, size + 1, 2 * size + 3}) {
                ASSERT_TRUE(twin.run(rng, frames, Input::noise, false, &census)) << frames;
                ASSERT_TRUE(twin.run(rng, frames, Input::noise, true, &census)) << frames;
            }
        }
        EXPECT_EQ(census.nonFinite, 0) << "rate " << rate;
    }
}

// Each parameter swept from 0 to 1 in steps of 0.01, and both together, while
// processing 32-frame sub-blocks on each path.
TEST_F(Validation, ParameterSweepInSubBlocks) {
    for (bool doublePath : {false, true})
        for (int sweep = 0; sweep < 3; ++sweep) {
            Twin twin(40 + sweep);
            std::mt19937 rng(sweep);
            Census census;
            for (int step = 0; step <= 100; ++step) {
                const float v = float(step) / 100.0f;
                twin.parameters(sweep == 1 ? 0.3f : v, sweep == 0 ? 0.3f : v);
                ASSERT_TRUE(twin.run(rng, 32, Input::noise, doublePath, &census))
                    << "sweep " << sweep << " step " << step;
            }
            EXPECT_EQ(census.nonFinite, 0);
            if (doublePath) {
                EXPECT_EQ(census.subnormal, 0);
            }
        }
}

// Indexes outside 0..numParams-1 on every request that takes a parameter
// index: nothing changes, nothing is written, the answer is 0. (effCanBeAutomated
// answers 1 for any index: the base class's answer, asserted elsewhere.)
TEST_F(Validation, OutOfRangeParameterIndexes) {
    Twin twin(3);
    twin.parameters(0.25f, 0.75f);
    AEffect* e = twin.e();
    const std::vector<uint8_t> before = saveState(e);
    const VstInt32 indexes[] = {e->numParams,
                                e->numParams + 1,
                                -1,
                                100,
                                65536,
                                std::numeric_limits<VstInt32>::min(),
                                std::numeric_limits<VstInt32>::max()};
    const VstInt32 textRequests[] = {effGetParamLabel, effGetParamDisplay, effGetParamName,
                                     effString2Parameter, effGetParameterProperties};
    for (VstInt32 index : indexes) {
        SCOPED_TRACE(index);
        e->setParameter(e, index, 0.5f);
        EXPECT_EQ(e->getParameter(e, index), 0.0f);
        for (VstInt32 op : textRequests) {
            std::vector<char> buffer(256, char(kGuard));
            if (op == effString2Parameter) std::strcpy(buffer.data(), "0.5");
            const std::vector<char> sent = buffer;
            EXPECT_EQ(e->dispatcher(e, op, index, 0, buffer.data(), 0.0f), 0) << op;
            EXPECT_EQ(buffer, sent) << "opcode " << op << " wrote into the buffer";
        }
    }
    EXPECT_EQ(saveState(e), before);
    std::mt19937 rng(9);
    EXPECT_TRUE(twin.run(rng, 256, Input::noise, false));
}

// Opcodes 80 to 2000 (and a few negative ones), each with index, value, a
// 256-byte buffer and opt: the answer is 0, the buffer untouched, and the
// instance processes as before.
TEST_F(Validation, OpcodesBeyondTheInterface) {
    Twin twin(8);
    twin.parameters(0.5f, 0.5f);
    AEffect* e = twin.e();
    const std::vector<uint8_t> state = saveState(e);
    std::vector<VstInt32> opcodes;
    for (VstInt32 op = 80; op <= 2000; ++op) opcodes.push_back(op);
    for (VstInt32 op : {-1, -2, -1000, std::numeric_limits<VstInt32>::min()}) opcodes.push_back(op);
    for (VstInt32 op : opcodes) {
        std::vector<char> buffer(256, char(kGuard));
        ASSERT_EQ(e->dispatcher(e, op, op & 3, VstIntPtr(op) * 7, buffer.data(), 0.5f), 0) << op;
        ASSERT_TRUE(untouched(buffer)) << op;
        ASSERT_EQ(e->dispatcher(e, op, 0, 0, nullptr, 0.0f), 0) << op;
    }
    EXPECT_EQ(saveState(e), state);
    std::mt19937 rng(4);
    EXPECT_TRUE(twin.run(rng, 300, Input::noise, true));
}

// effCanDo with an empty text, 1000 random bytes and many random texts: a
// plain no, and the host's text is left as it was.
TEST_F(Validation, CanDoWithEmptyLongAndRandomTexts) {
    EffectRecord fx(*library);
    std::mt19937 rng(51);
    std::vector<std::string> texts = {""};
    auto randomText = [&](size_t length) {
        std::string s(length, ' ');
        for (char& c : s) c = static_cast<char>(1 + rng() % 255);
        return s;
    };
    texts.push_back(randomText(1000));
    for (int i = 0; i < 500; ++i) texts.push_back(randomText(1 + rng() % 300));
    for (const std::string& text : texts) {
        std::vector<char> bytes(text.begin(), text.end());
        bytes.push_back('\0');
        const std::vector<char> sent = bytes;
        EXPECT_EQ(fx.dispatch(effCanDo, 0, 0, bytes.data()), -1) << text.size();
        EXPECT_EQ(bytes, sent);
    }
    char member[] = "x2in2out";
    EXPECT_EQ(fx.dispatch(effCanDo, 0, 0, member), 1);
}

// State restored and read back, byte for byte: values within 0..1 and NaNs of
// any payload come back as they went in, and what was read back restores to
// itself on a fresh instance. Values outside 0..1 come back clamped.
TEST_F(Validation, StateReadBackAfterRestore) {
    std::mt19937 rng(77);
    std::vector<uint32_t> kept = {0x00000000, 0x3F800000, 0x80000000, 0x00000001, 0x007FFFFF,
                                  0x3F000000, 0x7FC00000, 0x7F800001, 0xFFC00001, 0x7FBFFFFF};
    for (int i = 0; i < 200; ++i) {
        float v = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        kept.push_back(bits);
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        const std::vector<uint8_t> sent = stateOf(kept[i], kept[kept.size() - 1 - i]);
        EffectRecord first(*library), second(*library);
        restoreState(first.get(), sent);
        const std::vector<uint8_t> readBack = saveState(first.get());
        EXPECT_EQ(readBack, sent) << std::hex << kept[i] << " " << kept[kept.size() - 1 - i];
        restoreState(second.get(), readBack);
        EXPECT_EQ(saveState(second.get()), readBack);
    }
    const std::pair<uint32_t, uint32_t> clamped[] = {
        {0x3FC00000, 0x3F800000},  // 1.5 -> 1
        {0xBF000000, 0x00000000},  // -0.5 -> 0
        {0x7F800000, 0x3F800000},  // +inf -> 1
        {0xFF800000, 0x00000000},  // -inf -> 0
    };
    for (auto [in, out] : clamped) {
        EffectRecord fx(*library);
        restoreState(fx.get(), stateOf(in, in));
        EXPECT_EQ(saveState(fx.get()), stateOf(out, out)) << std::hex << in;
    }
}

#if INTPTR_MAX > INT32_MAX
// The chunk size arrives pointer-sized: a negative size beyond the 32-bit
// range once wrapped to a small positive one and restored from a chunk that
// has no bytes; a size beyond 4 GiB wrapped below 8 and was refused.
TEST_F(Validation, ChunkSizesBeyondThe32BitRange) {
    const VstIntPtr negative[] = {-(VstIntPtr(1) << 32) + 8, std::numeric_limits<VstIntPtr>::min(),
                                  std::numeric_limits<VstIntPtr>::min() + 8};
    std::vector<uint8_t> chunk = stateOf(0x3E800000, 0x3F000000);  // 0.25, 0.5
    for (VstIntPtr size : negative) {
        EffectRecord fx(*library);
        const std::vector<uint8_t> before = saveState(fx.get());
        fx.dispatch(effSetChunk, 0, size, chunk.data());
        EXPECT_EQ(saveState(fx.get()), before) << size;
    }
    for (VstIntPtr size : {(VstIntPtr(1) << 32) + 4, std::numeric_limits<VstIntPtr>::max()}) {
        EffectRecord fx(*library);
        fx.dispatch(effSetChunk, 0, size, chunk.data());  // only the first 8 bytes are read
        EXPECT_EQ(saveState(fx.get()), chunk) << size;
    }
}
#endif

// No heap allocation inside either processing call, over rates, parameter
// changes that switch each cascade on and off, and block sizes. The counter
// is shown to work first: creating an instance and its first save allocate.
TEST_F(Validation, NoHeapAllocationWhileProcessing) {
    ASSERT_EQ(allocation_counter::install(pluginPath()), "");
    allocation_counter::arm();
    auto fresh = std::make_unique<EffectRecord>(*library);
    saveState(fresh->get());
    EXPECT_GT(allocation_counter::disarm(), 0) << "the allocation counter sees nothing";

    AEffect* e = fresh->get();
    std::mt19937 rng(12);
    Block<float> block(4096, Input::noise, rng, false);
    Block<double> block64(4096, Input::noise, rng, false);
    const float settings[][2] = {{1, 0}, {0.5f, 0.5f}, {0, 1}, {1, 0}, {0.002f, 0.9f}, {1, 0}};
    long allocations = 0;
    for (float rate : {44100.0f, 8000.0f, 192000.0f})
        for (const auto& p : settings)
            for (int frames : {0, 1, 64, 4096}) {
                fresh->setSampleRate(rate);
                fresh->setParameters(p[0], p[1]);
                allocation_counter::arm();
                e->processReplacing(e, block.inputs, block.outputs, frames);
                e->processDoubleReplacing(e, block64.inputs, block64.outputs, frames);
                allocations += allocation_counter::disarm();
            }
    EXPECT_EQ(allocations, 0);
}

// Silence, noise and a 1e-6 impulse followed by silence, at parameters across
// 0..1 and rates from 22050 to 192000: always finite, and never subnormal,
// also where the lowpass climbs from rest through the subnormal range or
// Hipass 1 cancels the input to rounding residue in front of a slow lowpass
// (96000 Hz, Lowpass 0.01). 0.25 and 0.75 behave as their neighbours; the
// grid is kept small for time.
TEST_F(Validation, OutputsAreFiniteAndNeverSubnormal) {
    const float rates[] = {22050, 44100, 96000, 192000};
    const float values[] = {0.0f, 0.01f, 0.5f, 0.99f, 1.0f};
    const Input inputs[] = {Input::silence, Input::noise, Input::impulse};
    for (float rate : rates)
        for (float lowpass : values)
            for (float hipass : values)
                for (Input input : inputs)
                    for (bool doublePath : {false, true}) {
                        SCOPED_TRACE(testing::Message() << "rate " << rate << " lowpass " << lowpass
                                                        << " hipass " << hipass << " input "
                                                        << int(input) << " double " << doublePath);
                        Twin twin(rate + lowpass * 10 + hipass * 100);
                        twin.compared = false;  // values only: the other tests compare
                        twin.rate(rate);
                        twin.parameters(lowpass, hipass);
                        std::mt19937 rng(2);
                        Census census;
                        for (int b = 0; b < 12; ++b)
                            ASSERT_TRUE(twin.run(rng, 4096, input, doublePath, &census, b == 0));
                        EXPECT_EQ(census.nonFinite, 0);
                        EXPECT_EQ(census.subnormal, 0);
                    }
}

// The heavy lowpass charging up from rest, on a new instance and after the
// host switches it off and on and a block at the defaults clears both
// cascades, over rates from 8 kHz to 768 kHz and block lengths 1 to 8192.
TEST_F(Validation, NoOutputSampleIsSubnormalFromRest) {
    auto make = [](uint32_t seed, double rate) -> std::unique_ptr<ProcessingSubject> {
        std::srand(seed);
        auto fx = std::make_unique<EffectRecord>(*library);
        fx->setSampleRate(float(rate));
        return fx;
    };
    auto restart = [](ProcessingSubject& subject, float) {
        auto& fx = static_cast<EffectRecord&>(subject);
        fx.dispatch(effMainsChanged, 0, 0);
        fx.dispatch(effMainsChanged, 0, 1);
        float in[2] = {0.25f, -0.25f}, out[2];
        float* ins[2] = {&in[0], &in[1]};
        float* outs[2] = {&out[0], &out[1]};
        fx.setParameters(1.0f, 0.0f);
        fx.process(ins, outs, 1);
    };
    EXPECT_EQ(noSubnormalOutput(make, restart), "");
}

// Outside the interface's range the formulas can diverge: Hipass above 1 makes
// the hipass coefficient c above 1 and 1 - c negative, and the stages grow
// without bound until they overflow to infinity and then NaN. The effect does
// exactly what the formulas do; this asserts that it does, on both paths.
TEST_F(Validation, HipassAboveOneDiverges) {
    for (bool doublePath : {false, true}) {
        Twin twin(5);
        twin.parameters(1.0f, 1.5f);
        std::mt19937 rng(6);
        Census census;
        for (int b = 0; b < 4; ++b)
            ASSERT_TRUE(twin.run(rng, 1024, Input::noise, doublePath, &census));
        EXPECT_GT(census.nonFinite, 0) << "double " << doublePath;
    }
}
