// The LV2 bundle as hosts load it, through lilv with the bundle's folder on
// LV2_PATH: its description, its ports, and its output against the VST 2
// library's (loaded through VSTPluginMain) for the same generator seed,
// settings and blocks.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "effect_record.h"
#include "float_environment.h"
#include "loaded_plugin.h"
#include "lv2_host.h"
#include "stereo_signal.h"
#include "subject_checks.h"
#include "subnormal_check.h"
#include "test_options.h"

namespace {

// --lv2-uri=, --lv2-bundle= (the folder lilv must find it in) and
// --version=MAJOR.MINOR.PATCH, the project's version.
const std::string& uri() {
    return testOption("lv2-uri");
}

std::string realPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    std::string result = resolved ? resolved : "(missing) " + path;
    std::free(resolved);
    return result;
}

int versionPart(int which) {
    int parts[3] = {-1, -1, -1};
    std::sscanf(testOption("version").c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
    return parts[which];
}

std::string text(const LilvNode* node) {
    return node ? lilv_node_as_string(node) : "(none)";
}

class Lv2Test : public LoadedPluginTest {
public:
    inline static std::unique_ptr<Lv2World> lv2;
    inline static const LilvPlugin* plugin = nullptr;

protected:
    static void SetUpTestSuite() {
        LoadedPluginTest::SetUpTestSuite();
        lv2 = std::make_unique<Lv2World>();
        plugin = lv2->find(uri());
    }
    static void TearDownTestSuite() {
        plugin = nullptr;
        lv2.reset();
        LoadedPluginTest::TearDownTestSuite();
    }
    void SetUp() override {
        LoadedPluginTest::SetUp();
        ASSERT_NE(plugin, nullptr) << "lilv finds no " << uri() << " on LV2_PATH";
    }

    // Both formats' instances drawn from the same generator state.
    std::unique_ptr<Lv2Instance> lv2Instance(uint32_t seed, double rate) {
        std::srand(seed);
        auto instance = std::make_unique<Lv2Instance>(*lv2, plugin, rate);
        EXPECT_TRUE(instance->valid());
        return instance;
    }
    std::unique_ptr<EffectRecord> vstInstance(uint32_t seed, float rate) {
        std::srand(seed);
        auto instance = std::make_unique<EffectRecord>(*library);
        EXPECT_NE(instance->get(), nullptr);
        instance->setSampleRate(rate);
        return instance;
    }
    MakeSubject makeLv2() {
        return [this](uint32_t seed, double rate) { return lv2Instance(seed, rate); };
    }
    MakeSubject makeVst() {
        return [this](uint32_t seed, double rate) { return vstInstance(seed, float(rate)); };
    }
};

TEST_F(Lv2Test, LilvFindsTheBundleWithItsIdentity) {
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    const std::string bundle = lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin));
    char* bundlePath = lilv_file_uri_parse(bundle.c_str(), nullptr);
    EXPECT_EQ(realPath(bundlePath), realPath(testOption("lv2-bundle")));
    lilv_free(bundlePath);

    LilvNode* name = lilv_plugin_get_name(plugin);
    EXPECT_EQ(text(name), "Vaskel2");
    lilv_node_free(name);
    LilvNode* maker = lilv_plugin_get_author_name(plugin);
    EXPECT_EQ(text(maker), "quorvane");
    lilv_node_free(maker);
    EXPECT_EQ(text(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))),
              LV2_CORE__FilterPlugin);

    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
    EXPECT_TRUE(lilv_plugin_has_feature(plugin, lv2->uri(LV2_CORE__hardRTCapable)));
    EXPECT_FALSE(lilv_plugin_has_feature(plugin, lv2->uri(LV2_CORE__inPlaceBroken)));
    EXPECT_FALSE(lilv_plugin_has_latency(plugin));
}

// One version for both formats: the VST 2 vendor version (one digit per part
// after the major number) is the LV2 minor version, with micro version 0, so
// LV2 hosts see a release (even, and not minor version 0).
TEST_F(Lv2Test, VersionMatchesTheVstVendorVersion) {
    ASSERT_GE(versionPart(2), 0) << "--version=" << testOption("version");
    EffectRecord vst(*library);
    const VstIntPtr vendorVersion = vst.dispatch(effGetVendorVersion);
    EXPECT_EQ(vendorVersion, versionPart(0) * 1000 + versionPart(1) * 100 + versionPart(2) * 10);
    const struct {
        const char* property;
        VstIntPtr want;
    } parts[] = {{LV2_CORE__minorVersion, vendorVersion}, {LV2_CORE__microVersion, 0}};
    for (const auto& part : parts) {
        LilvNodes* values = lilv_plugin_get_value(plugin, lv2->uri(part.property));
        ASSERT_EQ(lilv_nodes_size(values), 1u) << part.property;
        EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(values)), part.want) << part.property;
        lilv_nodes_free(values);
    }
}

TEST_F(Lv2Test, LibraryHoldsOnePluginBehindLv2Descriptor) {
    char* path =
        lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr);
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    lilv_free(path);
    ASSERT_NE(handle, nullptr) << dlerror();
    using DescriptorFunction = const LV2_Descriptor* (*)(uint32_t);
    auto descriptor = reinterpret_cast<DescriptorFunction>(dlsym(handle, "lv2_descriptor"));
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(descriptor(0), nullptr);
    EXPECT_EQ(std::string(descriptor(0)->URI), uri());
    for (uint32_t index : {1u, 2u, 0xFFFFFFFFu}) EXPECT_EQ(descriptor(index), nullptr) << index;
    dlclose(handle);
}

TEST_F(Lv2Test, PortsAsDescribed) {
    const struct {
        const char* symbol;
        const char* name;
        bool audio, input;
        float minimum, maximum, fallback;
    } ports[] = {
        {"left_in", "Left In", true, true, 0, 0, 0},
        {"right_in", "Right In", true, true, 0, 0, 0},
        {"left_out", "Left Out", true, false, 0, 0, 0},
        {"right_out", "Right Out", true, false, 0, 0, 0},
        {"lowpass", "Lowpass", false, true, 0, 1, 1},
        {"hipass", "Hipass", false, true, 0, 1, 0},
    };
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), std::size(ports));
    std::set<uint32_t> indexes;
    for (const auto& want : ports) {
        SCOPED_TRACE(want.symbol);
        LilvNode* symbol = lilv_new_string(lv2->world(), want.symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, symbol);
        lilv_node_free(symbol);
        ASSERT_NE(port, nullptr);
        indexes.insert(lilv_port_get_index(plugin, port));
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_EQ(text(name), want.name);
        lilv_node_free(name);
        const char* kind = want.audio ? LV2_CORE__AudioPort : LV2_CORE__ControlPort;
        const char* direction = want.input ? LV2_CORE__InputPort : LV2_CORE__OutputPort;
        EXPECT_TRUE(lilv_port_is_a(plugin, port, lv2->uri(kind)));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, lv2->uri(direction)));
        if (want.audio) continue;
        LilvNode *fallback = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range(plugin, port, &fallback, &minimum, &maximum);
        ASSERT_TRUE(fallback && minimum && maximum);
        EXPECT_EQ(lilv_node_as_float(minimum), want.minimum);
        EXPECT_EQ(lilv_node_as_float(maximum), want.maximum);
        EXPECT_EQ(lilv_node_as_float(fallback), want.fallback);
        lilv_node_free(fallback);
        lilv_node_free(minimum);
        lilv_node_free(maximum);
    }
    EXPECT_EQ(indexes.size(), std::size(ports));
}

// Block sizes from 0 to 4096, settings changed between runs (NaN, infinities
// and values outside 0..1 among them), in place and separate buffers.
TEST_F(Lv2Test, MatchesTheVstLibraryOverRandomSessions) {
    const float rates[] = {44100, 48000, 96000, 22050, 192000, 44053};
    SessionShape shape;
    shape.changeRate = false;
    shape.doublePath = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const float rate = rates[seed % std::size(rates)];
        auto lv2 = lv2Instance(seed, rate);
        auto vst = vstInstance(seed, rate);
        EXPECT_EQ(compareSubjects(*lv2, *vst, seed, shape), "") << "at " << rate << " Hz";
    }
}

// Rates no host should give: the LV2 instance does what the VST 2 one does
// with the same rate as a float.
TEST_F(Lv2Test, HostileRatesMatchTheVstLibrary) {
    const double rates[] = {0.0, -48000.0, 1.0, 1.4e6, 1e300, std::nan("")};
    SessionShape shape;
    shape.blocks = 40;
    shape.changeRate = false;
    shape.doublePath = false;
    for (double rate : rates) {
        const float asFloat =
            rate > 3.5e38 ? std::numeric_limits<float>::infinity() : static_cast<float>(rate);
        auto lv2 = lv2Instance(7, rate);
        auto vst = vstInstance(7, asFloat);
        EXPECT_EQ(compareSubjects(*lv2, *vst, 7, shape), "") << "at " << rate << " Hz";
    }
}

// After audio, activate brings both cascades back to rest and lets the noise
// run on (see restartMatchesATwinAtTheDefaults).
TEST_F(Lv2Test, ActivateRestartsBothCascades) {
    const float settings[][2] = {{0.3f, 0.6f}, {0.05f, 0.0f}, {1.0f, 0.8f}, {0.5f, 0.5f}};
    for (const auto& s : settings)
        EXPECT_EQ(
            restartMatchesATwinAtTheDefaults(
                makeLv2(), makeVst(),
                [](ProcessingSubject& p) { static_cast<Lv2Instance&>(p).activate(); }, s[0], s[1]),
            "")
            << "lowpass " << s[0] << ", hipass " << s[1];
}

// A heavy lowpass charging up from rest writes no subnormal sample, on a new
// instance or after activate.
TEST_F(Lv2Test, NoOutputSampleIsSubnormalFromRest) {
    auto activate = [](ProcessingSubject& p, float) { static_cast<Lv2Instance&>(p).activate(); };
    SubnormalSweep sweep;
    sweep.doublePath = false;
    EXPECT_EQ(noSubnormalOutput(makeLv2(), activate, sweep), "");
}

// Instances alive at once, each with its own seed, settings, signal and
// blocks, run interleaved in random order: each matches its solo run.
TEST_F(Lv2Test, ManyInstancesEachMatchTheirSoloRun) {
    EXPECT_EQ(interleavedMatchSolo(makeLv2(), 24), "");
}

// No heap allocation inside run, over settings that switch each cascade on
// and off and block sizes. The counter is shown to work first: making an
// instance allocates.
TEST_F(Lv2Test, NoHeapAllocationInsideRun) {
    char* path =
        lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr);
    ASSERT_EQ(allocation_counter::install(path), "");
    lilv_free(path);
    allocation_counter::arm();
    auto instance = lv2Instance(3, 44100);
    EXPECT_GT(allocation_counter::disarm(), 0) << "the allocation counter sees nothing";

    Stereo in(4096), out(4096);
    in.data = testSignal(4096, 9);
    const float settings[][2] = {{1, 0}, {0.5f, 0.5f}, {0, 1}, {1, 0}, {0.002f, 0.9f}, {1, 0}};
    long allocations = 0;
    for (const auto& s : settings)
        for (int frames : {0, 1, 64, 4096}) {
            instance->setParameters(s[0], s[1]);
            allocation_counter::arm();
            runPiece(*instance, in, out, 0, frames);
            allocations += allocation_counter::disarm();
        }
    EXPECT_EQ(allocations, 0);
}

// A run of 0 frames, or with an audio port left unconnected, writes nothing
// and leaves the instance as it was; so does connecting a port it lacks.
TEST_F(Lv2Test, EmptyOrUnconnectedRunsChangeNothing) {
    const int frames = 256;
    Stereo in(frames), out(frames, -5.0f);
    in.data = testSignal(frames, 4);
    auto probed = lv2Instance(8, 44100);
    auto untouched = lv2Instance(8, 44100);
    for (auto* p : {probed.get(), untouched.get()}) p->setParameters(0.4f, 0.4f);
    runPiece(*probed, in, out, 0, 0);
    EXPECT_TRUE(sameBits(out.data, Stereo(frames, -5.0f).data));
    const char* symbols[] = {"left_in", "right_in", "left_out", "right_out"};
    float* buffers[] = {in.channel(0), in.channel(1), out.channel(0), out.channel(1)};
    for (int missing = 0; missing < 4; ++missing) {
        for (int port = 0; port < 4; ++port)
            lilv_instance_connect_port(probed->get(), lv2->portIndex(plugin, symbols[port]),
                                       port == missing ? nullptr : buffers[port]);
        lilv_instance_run(probed->get(), frames);
        EXPECT_TRUE(sameBits(out.data, Stereo(frames, -5.0f).data)) << symbols[missing];
    }
    float stray = 0.9f;
    for (uint32_t port : {6u, 7u, 1000u, 0xFFFFFFFFu})
        lilv_instance_connect_port(probed->get(), port, &stray);
    Stereo outProbed(frames), outUntouched(frames);
    runPiece(*probed, in, outProbed, 0, frames);
    runPiece(*untouched, in, outUntouched, 0, frames);
    EXPECT_TRUE(sameBits(outProbed.data, outUntouched.data));
}

// Outputs on the inputs, straight or crossed (left out on right in), give
// what separate buffers give: both inputs of a frame are read first.
TEST_F(Lv2Test, SharedBuffersGiveTheOutputOfSeparateOnes) {
    const int frames = 1500;
    const std::vector<float> input = testSignal(frames, 12);
    auto reference = lv2Instance(31, 44100);
    reference->setParameters(0.3f, 0.4f);
    Stereo in(frames), want(frames);
    in.data = input;
    runPiece(*reference, in, want, 0, frames);
    for (bool crossed : {false, true}) {
        SCOPED_TRACE(crossed ? "crossed" : "in place");
        auto shared = lv2Instance(31, 44100);
        shared->setParameters(0.3f, 0.4f);
        Stereo buffers(frames);
        buffers.data = input;
        float* inputs[2] = {buffers.channel(0), buffers.channel(1)};
        float* outputs[2] = {buffers.channel(crossed ? 1 : 0), buffers.channel(crossed ? 0 : 1)};
        shared->process(inputs, outputs, frames);
        Stereo got(frames);
        for (int ch = 0; ch < 2; ++ch)
            std::copy(outputs[ch], outputs[ch] + frames, got.channel(ch));
        EXPECT_TRUE(sameBits(got.data, want.data));
    }
}

}  // namespace

// Calls an instance in a host's floating-point mode and notes any call that
// does not give that mode back; the test's own code runs in the default mode.
class InHostMode : public ProcessingSubject {
public:
    InHostMode(ProcessingSubject& inner, const FloatEnvironment& mode) : inner(inner), mode(mode) {}
    std::string fault;

    template <class Call>
    void call(const char* what, Call body) {
        enterEnvironment(mode);
        body();
        const FloatEnvironment after = currentEnvironment();
        enterEnvironment(kDefaultEnvironment);
        if (!(after == mode) && fault.empty())
            fault = std::string(what) + " left " + after.describe();
    }
    void setSampleRate(float rate) override { inner.setSampleRate(rate); }
    void setParameters(float lowpass, float hipass) override {
        call("setParameters", [&] { inner.setParameters(lowpass, hipass); });
    }
    void process(float** in, float** out, int32_t frames) override {
        call("run", [&] { inner.process(in, out, frames); });
    }
    void process(double** in, double** out, int32_t frames) override {
        inner.process(in, out, frames);
    }

private:
    ProcessingSubject& inner;
    FloatEnvironment mode;
};

// Whatever mode the host's thread is in (Ardour runs LV2 plug-ins with
// flush-to-zero and denormals-are-zero on), an instance made, activated and
// run in it matches a VST 2 instance run in the default mode, traps on
// nothing with exceptions unmasked, and gives the host its mode back.
TEST_F(Lv2Test, HostFloatingPointModesChangeNothing) {
    const struct {
        const char* name;
        uint32_t csr;
    } modes[] = {
        {"flush-to-zero and denormals-are-zero", 0x9FC0},
        {"round toward zero", 0x7F80},
        {"round up", 0x5F80},
        {"invalid, divide-by-zero and overflow unmasked", 0x1900},
        {"host flags pending", 0x9FC1},
    };
    SessionShape shape;
    shape.blocks = 60;
    shape.changeRate = false;
    shape.doublePath = false;
    for (const auto& m : modes) {
        FloatEnvironment mode = currentEnvironment();
        mode.csr = m.csr;
        enterEnvironment(mode);
        auto lv2 = lv2Instance(11, 48000.0);
        lv2->activate();
        const FloatEnvironment afterCreate = currentEnvironment();
        enterEnvironment(kDefaultEnvironment);
        EXPECT_EQ(afterCreate, mode)
            << m.name << ": instantiate and activate left " << afterCreate.describe();
        auto vst = vstInstance(11, 48000.0f);
        InHostMode host(*lv2, mode);
        EXPECT_EQ(compareSubjects(host, *vst, 11, shape), "") << m.name;
        EXPECT_EQ(host.fault, "") << m.name;
    }
}
