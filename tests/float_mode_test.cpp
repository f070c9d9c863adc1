// The host's floating-point mode, set before every call into the built
// library as a host does: each session gives exactly what it gives in the
// default mode (samples of both paths, parameter values, display texts, chunk
// bytes), nothing traps with exceptions unmasked, and after every call the
// thread is in exactly the mode, flags included, that the host set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "float_environment.h"
#include "host_modes.h"
#include "plugin_library.h"

namespace {

// One instance driven through its record with the host's mode entered before
// each call and checked after it; the test's own code runs in the default mode.
class ModeHost {
public:
    // Creation goes through call() too, so the entry point is also run in the host's mode and
    // checked. It may give null, so get() is tested before the other methods are used.
    ModeHost(const PluginLibrary& library, const FloatEnvironment& mode) : mode(mode) {
        const PluginEntry entry = library.entry();
        effect = call("VSTPluginMain", [&] { return entry(recordingCallback); });
    }

    AEffect* get() const { return effect; }
    std::vector<std::string> faults;

    VstIntPtr dispatch(const char* what, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return call(what,
                    [&] { return effect->dispatcher(effect, opcode, index, value, ptr, opt); });
    }
    void setParameter(VstInt32 index, float value) {
        // setParameter gives nothing back, but call() stores a result, so the comma expression
        // supplies a 0.
        call("setParameter", [&] { return (effect->setParameter(effect, index, value), 0); });
    }
    float getParameter(VstInt32 index) {
        return call("getParameter", [&] { return effect->getParameter(effect, index); });
    }
    void process(float** in, float** out, VstInt32 n) {
        call("processReplacing", [&] { return (effect->processReplacing(effect, in, out, n), 0); });
    }
    void process(double** in, double** out, VstInt32 n) {
        call("processDoubleReplacing",
             [&] { return (effect->processDoubleReplacing(effect, in, out, n), 0); });
    }

private:
    // Enters the mode, runs fn, reads the mode it left and returns to the default. The fault texts
    // are built after that, since formatting code could trap in the host's mode. Reading the mode
    // before fn as well separates a mode the test failed to set from one the effect changed.
    template <typename Call>
    auto call(const char* what, Call&& fn) -> decltype(fn()) {
        enterEnvironment(mode);
        const FloatEnvironment entered = currentEnvironment();
        auto result = fn();
        // Read directly after fn: the exception flags are sticky, so arithmetic of the test in
        // between could set one and be blamed on the effect.
        const FloatEnvironment after = currentEnvironment();
        enterEnvironment(kDefaultEnvironment);
        if (!(entered == mode)) faults.push_back("the test could not enter " + mode.describe());
        if (!(after == mode))
            faults.push_back(std::string("after ") + what + ": " + after.describe() + ", want " +
                             mode.describe());
        return result;
    }

    FloatEnvironment mode;
    AEffect* effect = nullptr;
};

enum class Material { StepAfterSilence, Programme, Hostile };

struct Setting {
    float rate, lowpass, hipass;
};

struct SessionCase {
    const char* name;
    Material material;
    std::vector<Setting> settings;  // one block per setting: 4096 frames, then 512
    float chunk[2];                 // restored at the end
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kSignallingNaN = std::numeric_limits<float>::signaling_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The table is built on the first call and shared from then on. In the last case 1e-40f is
// subnormal, so a mode that takes subnormals as zero can show up in the results.
const std::vector<SessionCase>& sessionCases() {
    static const std::vector<SessionCase> cases = {
        {"Lowpass0.002StepAfterSilence",
         Material::StepAfterSilence,
         {{44100.0f, 0.002f, 0.0f}, {44100.0f, 1.0f, 0.0f}},
         {0.5f, 0.25f}},
        {"BothCascadesOnProgramme",
         Material::Programme,
         {{48000.0f, 0.3f, 0.6f}, {96000.0f, 0.9f, 0.1f}, {22050.0f, 0.0f, 0.95f}},
         {0.7f, 0.2f}},
        {"NaNAndInfinities",
         Material::Hostile,
         {{44100.0f, kNaN, kSignallingNaN},
          {kInf, kInf, -kInf},
          {kNaN, 1e-40f, -1e30f},
          {44100.0f, 0.5f, 0.5f}},
         {kNaN, -kInf}},
    };
    return cases;
}

double sampleOf(Material material, long frame, int channel) {
    // Two sines plus a pseudo-random part from 0 to below 0.001. The unsigned product wraps, which
    // is well defined: frame 0 on channel 1 gives 40503 % 65536 = 40503, and 0.001 * 40503 / 65536
    // is about 0.000618. No state is kept, so both runs get the same input.
    const double programme =
        0.3 * std::sin(0.031 * frame + channel) + 0.2 * std::sin(0.0071 * frame) +
        1e-3 * double((uint32_t(frame) * 2654435761u + uint32_t(channel) * 40503u) % 65536) /
            65536.0;
    switch (material) {
        case Material::StepAfterSilence:
            // The step lies inside the first block of 4096 frames; the blocks after it are a
            // constant 0.5.
            return frame < 1024 ? 0.0 : 0.5;
        case Material::Programme:
            return frame % 1500 < 300 ? 0.0 : programme;  // silent gaps
        case Material::Hostile: {
            // As 32-bit samples 1e300 becomes infinite and 1e-310 becomes zero, while 3e38 stays
            // finite, just under the largest float.
            const double hostile[] = {HUGE_VAL, -HUGE_VAL, 1e300, 3e38, std::nan(""), 1e-310, -0.0};
            // Frame 390 takes entry 0 and frame 787 entry 1; entry 6 comes at frame 2772, so the
            // first block already holds the whole list.
            return frame % 397 == 390 ? hostile[(frame / 397) % 7] : programme;
        }
    }
    return 0.0;
}

template <typename Sample>
void processBlock(ModeHost& host, const SessionCase& c, long start, int frames, Transcript& t,
                  const std::string& label) {
    std::vector<Sample> in[2], out[2];
    for (int ch = 0; ch < 2; ++ch) {
        // Starting from -7, a sample the effect leaves unwritten can't pass for silence it wrote.
        out[ch].assign(frames, Sample(-7));
        for (int n = 0; n < frames; ++n)
            in[ch].push_back(Sample(sampleOf(c.material, start + n, ch)));
    }
    Sample* inputs[2] = {in[0].data(), in[1].data()};
    Sample* outputs[2] = {out[0].data(), out[1].data()};
    host.process(inputs, outputs, frames);
    for (int ch = 0; ch < 2; ++ch)
        t.add(label + " channel " + std::to_string(ch), out[ch].data(), frames * sizeof(Sample));
}

void readTexts(ModeHost& host, Transcript& t, const std::string& label) {
    for (VstInt32 index = 0; index < 2; ++index) {
        char text[64];
        // The buffer is recorded whole, so it needs known bytes beyond whatever text the effect
        // writes; otherwise two runs could differ by leftover stack contents.
        std::memset(text, '#', sizeof text);
        host.dispatch("effGetParamDisplay", effGetParamDisplay, index, 0, text);
        t.add(label + " display " + std::to_string(index), text, sizeof text);
        const float value = host.getParameter(index);
        t.add(label + " getParameter " + std::to_string(index), &value, sizeof value);
    }
    void* chunk = nullptr;
    const VstIntPtr size = host.dispatch("effGetChunk", effGetChunk, 0, 0, &chunk);
    t.add(label + " chunk size", &size, sizeof size);
    if (chunk && size > 0) t.add(label + " chunk", chunk, size_t(size));
}

// Plays the case's fixed sequence of calls on a new instance and records the results, so two runs
// differ only in mode. Without a record it adds a fault and returns an empty transcript.
Transcript runSession(const PluginLibrary& library, const SessionCase& c,
                      const FloatEnvironment& mode, std::vector<std::string>& faults) {
    Transcript t;
    // Seeded before the instance exists, so code drawing on this rand() gets the same numbers in
    // each run.
    std::srand(77);
    ModeHost host(library, mode);
    if (!host.get()) {
        faults.push_back("no effect record");
        return t;
    }
    host.dispatch("effOpen", effOpen);
    host.dispatch("effSetBlockSize", effSetBlockSize, 0, 4096);
    host.dispatch("effMainsChanged", effMainsChanged, 0, 1);
    long frame = 0;
    for (size_t s = 0; s < c.settings.size(); ++s) {
        const Setting& setting = c.settings[s];
        const std::string label = "setting " + std::to_string(s);
        host.dispatch("effSetSampleRate", effSetSampleRate, 0, 0, nullptr, setting.rate);
        host.setParameter(0, setting.lowpass);
        host.setParameter(1, setting.hipass);
        readTexts(host, t, label);
        const int frames = s == 0 ? 4096 : 512;
        processBlock<float>(host, c, frame, frames, t, label + " 32-bit");
        processBlock<double>(host, c, frame, frames, t, label + " 64-bit");
        // Moves on only after both paths have had the block, so they get the same frames. With
        // three settings the restored block starts at 4096 + 512 + 512 = 5120.
        frame += frames;
    }
    host.dispatch("effSetChunk", effSetChunk, 0, sizeof c.chunk, const_cast<float*>(c.chunk));
    readTexts(host, t, "restored");
    processBlock<float>(host, c, frame, 512, t, "restored 32-bit");
    processBlock<double>(host, c, frame, 512, t, "restored 64-bit");
    host.dispatch("effMainsChanged", effMainsChanged, 0, 0);
    // ModeHost has no destructor to close the instance, so the session must do it, and nothing may
    // use the record afterwards.
    const VstIntPtr closed = host.dispatch("effClose", effClose);
    t.add("effClose", &closed, sizeof closed);
    faults.insert(faults.end(), host.faults.begin(), host.faults.end());
    return t;
}

class HostModeTest : public testing::TestWithParam<HostMode> {};

TEST_P(HostModeTest, GivesTheDefaultModesResultsAndTheHostItsModeBack) {
    if (GetParam().x87Only && !kLibraryUsesX87) GTEST_SKIP() << "this library never uses the x87";
    PluginLibrary library(pluginPath());
    ASSERT_TRUE(library.loaded());
    for (const SessionCase& c : sessionCases()) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> faults;
        const Transcript want = runSession(library, c, kDefaultEnvironment, faults);
        // The message after << is evaluated only when the check fails, so front() is not reached
        // on an empty list.
        EXPECT_TRUE(faults.empty()) << "in the default mode: " << faults.front();
        faults.clear();
        const Transcript got = runSession(library, c, GetParam().environment, faults);
        EXPECT_EQ(got.firstDifference(want), "");
        EXPECT_TRUE(faults.empty()) << faults.size() << " calls, the first: " << faults.front();
    }
}

INSTANTIATE_TEST_SUITE_P(HostModes, HostModeTest, testing::ValuesIn(kHostModes),
                         [](const testing::TestParamInfo<HostMode>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
