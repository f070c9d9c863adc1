// The VST 3 bundle's audio: its output against the VST 2 library's for the
// same generator seed, settings and blocks (with the VST 2 blocks split where
// the VST 3 parameter points fall), blocks without buffers or samples,
// activation, many instances, the host's floating-point modes, allocation
// and the host's threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "change_session.h"
#include "float_environment.h"
#include "host_modes.h"
#include "stereo_buffers.h"
#include "stereo_signal.h"
#include "subject_checks.h"
#include "subnormal_check.h"
#include "vst3_fixture.h"

using namespace vst3;

namespace {

class Vst3ProcessingTest : public Vst3Test {
protected:
    MakeSubject makeVst3() {
        return [this](uint32_t seed, double rate) { return vst3Instance(seed, rate); };
    }
    MakeSubject makeVst2() {
        return [this](uint32_t seed, double rate) { return vst2Instance(seed, float(rate)); };
    }
};

// Planar stereo blocks of both sample sizes, inputs filled with a test
// signal, outputs with a value no processing gives.
struct Blocks : StereoBuffers {
    static constexpr float kUntouched = -7.0f;
    explicit Blocks(int n, uint32_t seed = 1) : StereoBuffers(n) {
        const std::vector<float> signal = testSignal(n, seed);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i) {
                f[ch][i] = signal[ch * n + i];
                d[ch][i] = 0.9 * signal[ch * n + i];
                f[2 + ch][i] = kUntouched;
                d[2 + ch][i] = kUntouched;
            }
    }
    bool untouched() const {
        for (int ch = 2; ch < 4; ++ch)
            for (size_t i = 0; i < f[ch].size(); ++i)
                if (f[ch][i] != kUntouched || d[ch][i] != kUntouched) return false;
        return true;
    }
};

// Channel arrays of a bus whose buffers the host leaves null.
float* nullBuffers32[2] = {nullptr, nullptr};
double* nullBuffers64[2] = {nullptr, nullptr};
float** const kNull32 = nullBuffers32;
double** const kNull64 = nullBuffers64;

template <class Sample>
bool sameSamples(const std::vector<Sample>& a, const std::vector<Sample>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0;
}

bool sameOutputs(const StereoBuffers& a, const StereoBuffers& b) {
    return sameSamples(a.f[2], b.f[2]) && sameSamples(a.f[3], b.f[3]) &&
           sameSamples(a.d[2], b.d[2]) && sameSamples(a.d[3], b.d[3]);
}

// A block of 512 frames on both paths through a subject.
void runBoth(ProcessingSubject& subject, StereoBuffers& b) {
    subject.process(b.fin, b.fout, 512);
    subject.process(b.din, b.dout, 512);
}

}  // namespace

// Block sizes from 0 to 4096, both sample sizes, in place and separate,
// points at random offsets (past the end and several at one offset among
// them) with values inside and outside 0..1, NaN and infinite input.
TEST_F(Vst3ProcessingTest, MatchesTheVst2LibraryOverRandomChangeSessions) {
    const double rates[] = {44100, 48000, 96000, 22050, 192000, 44053};
    for (uint32_t seed = 1; seed <= 36; ++seed) {
        const double rate = rates[seed % std::size(rates)];
        auto vst3 = vst3Instance(seed, rate);
        auto vst2 = vst2Instance(seed, float(rate));
        SplitAtChanges split(*vst2);
        ChangeSessionShape shape;
        shape.unknownIds = seed % 2 == 0;
        EXPECT_EQ(compareChangeSessions(*vst3, split, seed, shape), "") << "at " << rate << " Hz";
    }
}

// Points as hosts may send them beyond what a change list says: offsets below
// zero or below an earlier point of the queue apply where the queue stands, a
// point whose value cannot be read, a queue of a parameter the plug-in lacks
// and a queue left null are skipped.
TEST_F(Vst3ProcessingTest, QueuePointsApplyWhereTheirQueueStands) {
    struct Point {
        ParamID id;
        int32 offset;
        double value;
    };
    const struct {
        const char* name;
        std::vector<Point> points;
        ChangeList applied;  // as the VST 2 library gets them, in frame order
        int failingPoint, nullQueue;
    } cases[] = {
        {"below zero", {{0, -5, 0.3}, {1, -1, 0.6}}, {{0, 0, 0.3}, {0, 1, 0.6}}, -1, -1},
        {"below an earlier point",
         {{0, 100, 0.3}, {0, 40, 0.6}, {0, 200, 0.2}, {0, -3, 0.7}},
         {{100, 0, 0.3}, {100, 0, 0.6}, {200, 0, 0.2}, {200, 0, 0.7}},
         -1,
         -1},
        {"one offset, the last wins",
         {{1, 50, 0.1}, {1, 50, 0.9}, {0, 50, 0.4}},
         {{50, 1, 0.1}, {50, 1, 0.9}, {50, 0, 0.4}},
         -1,
         -1},
        {"at the end and past it",
         {{0, 512, 0.2}, {0, 600, 0.4}},
         {{512, 0, 0.2}, {600, 0, 0.4}},
         -1,
         -1},
        {"an unreadable point",
         {{0, 10, 0.3}, {0, 20, 0.9}, {0, 30, 0.5}},
         {{10, 0, 0.3}, {30, 0, 0.5}},
         1,
         -1},
        {"unknown parameters",
         {{7, 10, 0.3}, {0xFFFFFFFFu, 0, 0.1}, {1, 30, 0.5}},
         {{30, 1, 0.5}},
         -1,
         -1},
        {"a null queue", {{0, 10, 0.3}, {1, 20, 0.5}}, {{20, 1, 0.5}}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vst3 = vst3Instance(3);
        auto vst2 = vst2Instance(3);
        SplitAtChanges split(*vst2);
        ParameterChanges changes;
        for (const Point& p : c.points) changes.add(p.id, p.offset, p.value);
        changes.queue(0).failingPoint = c.failingPoint;
        changes.nullQueue = c.nullQueue;
        Blocks a(512), b(512);
        EXPECT_EQ(vst3->run(a.fin, a.fout, 512, &changes), kResultOk);
        split.process(b.fin, b.fout, 512, c.applied);
        vst3->process(a.din, a.dout, 512);  // the values held from the next block on
        split.process(b.din, b.dout, 512, {});
        EXPECT_TRUE(sameOutputs(a, b));
    }
}

// After audio, setActive(true) brings both cascades back to rest and lets
// the noise run on (see restartMatchesATwinAtTheDefaults).
TEST_F(Vst3ProcessingTest, ActivationRestartsBothCascades) {
    const float settings[][2] = {{0.3f, 0.6f}, {0.05f, 0.0f}, {1.0f, 0.8f}, {0.5f, 0.5f}};
    auto reactivate = [](ProcessingSubject& p) {
        auto& instance = static_cast<Vst3Instance&>(p);
        instance.activate(false);
        instance.activate(true);
    };
    for (const auto& s : settings)
        EXPECT_EQ(restartMatchesATwinAtTheDefaults(makeVst3(), makeVst2(), reactivate, s[0], s[1]),
                  "")
            << "lowpass " << s[0] << ", hipass " << s[1];
}

TEST_F(Vst3ProcessingTest, ManyInstancesInterleavedEachMatchTheirSoloRun) {
    EXPECT_EQ(interleavedMatchSolo(makeVst3(), 24), "");
}

// A block of 0 samples, with buffers, with null buffers or with no buses at
// all, only applies its parameter changes: nothing is written, and the next
// block sounds as the VST 2 library does after setParameter.
TEST_F(Vst3ProcessingTest, BlocksOfZeroSamplesOnlyApplyTheChanges) {
    const struct {
        const char* name;
        bool buses;
        bool buffers;
        int32 sampleSize;
    } cases[] = {{"with buffers", true, true, kSample32},
                 {"64-bit with buffers", true, true, kSample64},
                 {"null buffers", true, false, kSample32},
                 {"no buses", false, false, kSample32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vst3 = vst3Instance(6);
        auto vst2 = vst2Instance(6);
        Blocks a(512), b(512);
        ParameterChanges changes;
        changes.add(0, 0, 0.3);
        changes.add(1, 0, 0.6);
        BlockData block(c.sampleSize, 0, &changes);
        if (c.sampleSize == kSample64) {
            block.channels(c.buffers ? a.din : kNull64, c.buffers ? a.dout : kNull64);
        } else {
            block.channels(c.buffers ? a.fin : kNull32, c.buffers ? a.fout : kNull32);
        }
        if (!c.buses) {
            block.leaveOut(kInput);
            block.leaveOut(kOutput);
        }
        EXPECT_EQ(vst3->processor->process(&block.data), kResultOk);
        EXPECT_TRUE(a.untouched());
        vst2->setParameters(0.3f, 0.6f);
        runBoth(*vst3, a);
        runBoth(*vst2, b);
        EXPECT_TRUE(sameOutputs(a, b));
    }
}

// An input bus that is silent or inactive may come with null channel
// buffers (or none at all): the block runs on silence.
TEST_F(Vst3ProcessingTest, NullInputBuffersRunOnSilence) {
    const struct {
        const char* name;
        bool inputBus;
        int32 numChannels;
        bool channelArray;
    } cases[] = {{"null channel buffers", true, 2, true},
                 {"no channel array", true, 2, false},
                 {"no channels", true, 0, false},
                 {"no input bus", false, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vst3 = vst3Instance(8, 48000);
        auto vst2 = vst2Instance(8, 48000);
        vst2->setParameters(0.4f, 0.3f);
        Blocks a(512), silence(512);
        for (int ch = 0; ch < 2; ++ch) {
            std::fill(silence.f[ch].begin(), silence.f[ch].end(), 0.0f);
            std::fill(silence.d[ch].begin(), silence.d[ch].end(), 0.0);
        }
        for (int32 size : {kSample32, kSample64}) {
            ParameterChanges changes;
            changes.add(0, 0, 0.4);
            changes.add(1, 0, 0.3);
            BlockData block(size, 512, &changes);
            if (size == kSample64) {
                block.channels(c.channelArray ? kNull64 : nullptr, a.dout);
            } else {
                block.channels(c.channelArray ? kNull32 : nullptr, a.fout);
            }
            block.in.numChannels = c.numChannels;
            if (!c.inputBus) block.leaveOut(kInput);
            EXPECT_EQ(vst3->processor->process(&block.data), kResultOk);
            EXPECT_EQ(block.out.silenceFlags, 0u);
        }
        runBoth(*vst2, silence);
        EXPECT_TRUE(sameOutputs(a, silence));
    }
}

// Without a stereo pair of output buffers nothing is written and the signal
// does not move, but the block's changes still apply.
TEST_F(Vst3ProcessingTest, MissingOutputsOnlyApplyTheChanges) {
    const struct {
        const char* name;
        bool outputBus;
        int32 numChannels;
        bool secondChannel;
    } cases[] = {{"no output bus", false, 2, true},
                 {"one channel", true, 1, true},
                 {"a null channel buffer", true, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto vst3 = vst3Instance(10);
        auto vst2 = vst2Instance(10);
        Blocks a(512), b(512);
        float* outputs[2] = {a.fout[0], c.secondChannel ? a.fout[1] : nullptr};
        ParameterChanges changes;
        changes.add(0, 100, 0.2);
        changes.add(1, 600, 0.7);
        BlockData block(kSample32, 512, &changes);
        block.channels(a.fin, outputs);
        block.out.numChannels = c.numChannels;
        if (!c.outputBus) block.leaveOut(kOutput);
        EXPECT_EQ(vst3->processor->process(&block.data), kResultOk);
        EXPECT_TRUE(a.untouched());
        vst2->setParameters(0.2f, 0.7f);
        runBoth(*vst3, a);
        runBoth(*vst2, b);
        EXPECT_TRUE(sameOutputs(a, b));
    }
}

// A null ProcessData is refused, and so are a sample size the plug-in lacks
// and a negative length: a refused block changes nothing, not the output's
// silence flags, nor the parameters its points carry.
TEST_F(Vst3ProcessingTest, RefusedBlocksChangeNothing) {
    auto vst3 = vst3Instance(12);
    auto vst2 = vst2Instance(12);
    EXPECT_EQ(vst3->processor->process(nullptr), kInvalidArgument);
    Blocks a(512), b(512);
    ParameterChanges changes;
    changes.add(1, 3, 0.5);
    BlockData block(kSample32, 512, &changes);
    block.channels(a.fin, a.fout);
    ProcessData& data = block.data;
    const struct {
        int32 size, frames;
    } refused[] = {{2, 512}, {-1, 512}, {kSample32, -512}, {kSample64, -1}};
    for (auto c : refused) {
        data.symbolicSampleSize = c.size;
        data.numSamples = c.frames;
        block.out.silenceFlags = 3;
        EXPECT_EQ(vst3->processor->process(&data), kInvalidArgument) << c.size << " " << c.frames;
        EXPECT_EQ(block.out.silenceFlags, 3u) << c.size << " " << c.frames;
    }
    EXPECT_TRUE(a.untouched());
    runBoth(*vst3, a);
    runBoth(*vst2, b);
    EXPECT_TRUE(sameOutputs(a, b));
}

// What a validator checks besides, over many instances made at once and
// released in random order: bus and parameter descriptions that agree with
// themselves, the state read back after a restore byte for byte, blocks of 0
// samples and null buffers of silent buses; every reference given back.
TEST_F(Vst3ProcessingTest, WhatAValidatorChecksOverManyInstances) {
    constexpr int kInstances = 16;
    std::vector<std::unique_ptr<Vst3Instance>> instances;
    for (int i = 0; i < kInstances; ++i) instances.push_back(vst3Instance(100 + i, 8000.0 * i));
    for (auto& fx : instances) {
        for (BusDirection dir : {kInput, kOutput}) {
            BusInfo bus{};
            SpeakerArrangement arrangement = 0;
            ASSERT_EQ(fx->component->getBusInfo(kAudio, dir, 0, &bus), kResultOk);
            ASSERT_EQ(fx->processor->getBusArrangement(dir, 0, &arrangement), kResultTrue);
            EXPECT_EQ(bus.channelCount, __builtin_popcountll(arrangement));
        }
        for (int32 index = 0; index < fx->controller->getParameterCount(); ++index) {
            ParameterInfo info{};
            ASSERT_EQ(fx->controller->getParameterInfo(index, &info), kResultOk);
            EXPECT_NE(info.title[0], 0);
            EXPECT_GE(info.defaultNormalizedValue, 0.0);
            EXPECT_LE(info.defaultNormalizedValue, 1.0);
            EXPECT_EQ(fx->controllerValue(info.id), info.defaultNormalizedValue);
            EXPECT_FALSE((info.flags & kCanAutomate) && (info.flags & (kIsReadOnly | kIsHidden)));
        }
        const std::vector<unsigned char> saved = fx->state();
        MemoryStream stream(saved);
        EXPECT_EQ(fx->component->setState(&stream), kResultOk);
        EXPECT_EQ(fx->state(), saved);
        BlockData empty(kSample32, 0, nullptr);
        empty.leaveOut(kInput);
        empty.leaveOut(kOutput);
        EXPECT_EQ(fx->processor->process(&empty.data), kResultOk);
        Blocks b(64);
        BlockData silentInput(kSample32, 64, nullptr);
        silentInput.channels(kNull32, b.fout);
        EXPECT_EQ(fx->processor->process(&silentInput.data), kResultOk);
        for (float s : b.f[2]) EXPECT_TRUE(std::isfinite(s));
    }
    std::mt19937 rng(4);
    std::shuffle(instances.begin(), instances.end(), rng);
    instances.clear();  // each checks that its last release answers 0
}

// Calls an instance in a host's floating-point mode and notes any call that
// does not give that mode back; the test's own code runs in the default mode.
class InHostMode : public ChangingSubject {
public:
    InHostMode(Vst3Instance& inner, const FloatEnvironment& mode) : inner(inner), mode(mode) {}
    std::string fault;

    template <class Call>
    auto call(const char* what, Call body) -> decltype(body()) {
        enterEnvironment(mode);
        auto result = body();
        const FloatEnvironment after = currentEnvironment();
        enterEnvironment(kDefaultEnvironment);
        if (!(after == mode) && fault.empty())
            fault = std::string(what) + " left " + after.describe();
        return result;
    }
    void process(float** in, float** out, int32_t frames, const ChangeList& changes) override {
        call("process", [&] { return (inner.process(in, out, frames, changes), 0); });
    }
    void process(double** in, double** out, int32_t frames, const ChangeList& changes) override {
        call("process", [&] { return (inner.process(in, out, frames, changes), 0); });
    }

private:
    Vst3Instance& inner;
    FloatEnvironment mode;
};

// The controller's and the state's answers, in labelled sections.
std::vector<std::string> controllerAnswers(InHostMode& host, Vst3Instance& fx) {
    std::vector<std::string> answers;
    auto note = [&](const std::string& label, const void* data, size_t size) {
        answers.push_back(label + ": " + std::string(static_cast<const char*>(data), size));
    };
    for (ParamID id : {0u, 1u}) {
        const tresult set = host.call(
            "setParamNormalized", [&] { return fx.controller->setParamNormalized(id, 0.4375); });
        const double value =
            host.call("getParamNormalized", [&] { return fx.controller->getParamNormalized(id); });
        String128 text = {};
        const tresult shown = host.call("getParamStringByValue", [&] {
            return fx.controller->getParamStringByValue(id, 0.3 + 0.2 * id, text);
        });
        ParamValue parsed = -1.0;
        const tresult read = host.call("getParamValueByString", [&] {
            return fx.controller->getParamValueByString(id, text, &parsed);
        });
        // A host's values as they may come: ordinary, subnormal, a signalling
        // NaN. On 32-bit x86 the answer returns through the x87.
        for (double v : {0.4375, 4.9e-324, std::numeric_limits<double>::signaling_NaN()}) {
            const double plain = host.call("normalizedParamToPlain", [&] {
                return fx.controller->normalizedParamToPlain(id, v);
            });
            const double normalized = host.call("plainParamToNormalized", [&] {
                return fx.controller->plainParamToNormalized(id, v);
            });
            note("plain", &plain, sizeof plain);
            note("normalized", &normalized, sizeof normalized);
        }
        note("set", &set, sizeof set);
        note("value", &value, sizeof value);
        note("text", text, sizeof text);
        note("results", &shown, sizeof shown);
        note("read", &read, sizeof read);
        note("parsed", &parsed, sizeof parsed);
    }
    MemoryStream stream(std::vector<unsigned char>{0, 0, 0x80, 0x3E, 0, 0, 0xC0, 0x3F});
    host.call("setState", [&] { return fx.component->setState(&stream); });
    stream.position = 0;
    host.call("setComponentState", [&] { return fx.controller->setComponentState(&stream); });
    const uint32 tail = host.call("getTailSamples", [&] { return fx.processor->getTailSamples(); });
    note("tail", &tail, sizeof tail);
    const std::vector<unsigned char> state = fx.state();
    note("state", state.data(), state.size());
    return answers;
}

// Whatever mode the host's thread is in (Ardour runs plug-ins with
// flush-to-zero and denormals-are-zero on; some Windows hosts run the x87 at
// 24 or 53 bits), an instance made, set up, activated and run in it matches a
// VST 2 instance run in the default mode, its controller answers as in the
// default mode, nothing traps with exceptions unmasked, and every call gives
// the host its mode back.
TEST_F(Vst3ProcessingTest, HostFloatingPointModesChangeNothing) {
    ChangeSessionShape shape;
    shape.blocks = 60;
    auto defaults = vst3Instance(11, 48000);
    InHostMode defaultHost(*defaults, kDefaultEnvironment);
    const std::vector<std::string> wanted = controllerAnswers(defaultHost, *defaults);
    for (const HostMode& m : kHostModes) {
        SCOPED_TRACE(m.name);
        if (m.x87Only && !kLibraryUsesX87) continue;
        FloatEnvironment mode = currentEnvironment();
        mode.csr = m.environment.csr;
        if (kLibraryUsesX87) mode.x87Control = m.environment.x87Control;
        if (kLibraryUsesX87) mode.x87Flags = m.environment.x87Flags;
        enterEnvironment(mode);
        auto vst3 = vst3Instance(11, 48000);
        const FloatEnvironment afterSetup = currentEnvironment();
        enterEnvironment(kDefaultEnvironment);
        EXPECT_EQ(afterSetup, mode) << "creation and setup left " << afterSetup.describe();
        auto vst2 = vst2Instance(11, 48000);
        SplitAtChanges split(*vst2);
        InHostMode host(*vst3, mode);
        EXPECT_EQ(compareChangeSessions(host, split, 11, shape), "");
        auto fresh = vst3Instance(11, 48000);
        InHostMode freshHost(*fresh, mode);
        EXPECT_EQ(controllerAnswers(freshHost, *fresh), wanted);
        EXPECT_EQ(host.fault, "");
        EXPECT_EQ(freshHost.fault, "");
    }
}

// No heap allocation inside process, over blocks of every size on both
// paths, with changes and settings that switch each cascade on and off. The
// counter is shown to work first: making an instance allocates.
TEST_F(Vst3ProcessingTest, NoHeapAllocationInsideProcess) {
    ASSERT_EQ(allocation_counter::install(module->binaryPath()), "");
    allocation_counter::arm();
    auto fx = vst3Instance(3);
    EXPECT_GT(allocation_counter::disarm(), 0) << "the allocation counter sees nothing";
    Blocks b(4096);
    const double settings[][2] = {{1, 0}, {0.5, 0.5}, {0, 1}, {1, 0}, {0.002, 0.9}, {1, 0}};
    long allocations = 0;
    for (const auto& s : settings)
        for (int frames : {0, 1, 64, 4096}) {
            ParameterChanges changes;
            changes.add(0, frames / 2, s[0]);
            changes.add(1, 0, s[1]);
            changes.add(1, frames, s[1]);
            allocation_counter::arm();
            fx->run(b.fin, b.fout, frames, &changes);
            fx->run(b.din, b.dout, frames, &changes);
            allocations += allocation_counter::disarm();
        }
    EXPECT_EQ(allocations, 0);
}

// The host's main thread sets values, restores and saves state and reads
// texts and the tail while its audio thread processes blocks with changes:
// no data race (run under ThreadSanitizer too), and the audio comes out
// finite.
TEST_F(Vst3ProcessingTest, MainThreadCallsWhileTheAudioThreadProcesses) {
    auto fx = vst3Instance(14, 48000);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    bool finite = true;
    std::thread audio([&] {
        Blocks b(256);
        ParameterChanges changes;
        for (int i = 0; i < 400; ++i) {
            changes.clear();
            changes.add(i % 2, i % 256, 0.1 + 0.002 * i);
            fx->run(b.fin, b.fout, 256, &changes);
            for (float s : b.f[2]) finite = finite && std::isfinite(s);
            ++blocks;
        }
        done = true;
    });
    for (int i = 0; !done || i < 50; ++i) {
        const ParamID id = i % 2;
        fx->controller->setParamNormalized(id, 0.001 * (i % 1000));
        fx->controller->getParamNormalized(id);
        String128 text;
        fx->controller->getParamStringByValue(id, 0.5, text);
        MemoryStream state(std::vector<unsigned char>{0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E});
        fx->component->setState(&state);
        state.position = 0;
        fx->controller->setComponentState(&state);
        fx->state();
        fx->processor->getTailSamples();
        BusInfo bus;
        fx->component->getBusInfo(kAudio, kOutput, 0, &bus);
    }
    audio.join();
    EXPECT_EQ(blocks.load(), 400);
    EXPECT_TRUE(finite);
}

// A heavy lowpass charging up from rest writes no subnormal sample, on a new
// instance or after setActive, in blocks up to the 4096 samples set up.
TEST_F(Vst3ProcessingTest, NoOutputSampleIsSubnormalFromRest) {
    auto reactivate = [](ProcessingSubject& p, float) {
        auto& instance = static_cast<Vst3Instance&>(p);
        instance.activate(false);
        instance.activate(true);
    };
    SubnormalSweep sweep;
    sweep.maxBlock = 4096;
    EXPECT_EQ(noSubnormalOutput(makeVst3(), reactivate, sweep), "");
}
