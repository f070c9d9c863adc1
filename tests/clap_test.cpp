// The built .clap as hosts load it: its entry and factory, many instances at
// once, the instance's extensions (ports, parameters and their texts, state
// with restore as the VST 2 record's, latency, tail).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "clap_fixture.h"
#include "core/edge_text.h"
#include "core/tail.h"
#include "test_options.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// --version=MAJOR.MINOR.PATCH, the project's version; -1 where missing.
int versionPart(const std::string& text, int which) {
    // Parts that sscanf cannot read keep their -1, so "1.2" gives 1, 2, -1. The index must be 0 to
    // 2; it is not checked here.
    int parts[3] = {-1, -1, -1};
    std::sscanf(text.c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
    return parts[which];
}

// ---- entry and factory -------------------------------------------------------

TEST_F(ClapTest, EntryDeclaresAStableInterfaceVersion) {
    const clap_plugin_entry* entry = clap->entry();
    EXPECT_EQ(entry->clap_version.major, 1u);
    // A higher minor number passes, since only a change of the major number breaks the interface.
    EXPECT_GE(entry->clap_version.minor, 2u);
    const clap_plugin_descriptor* descriptor =
        clap->factory()->get_plugin_descriptor(clap->factory(), 0);
    ASSERT_NE(descriptor, nullptr);
    // clap_version is three 32-bit numbers with no padding between them, so comparing bytes
    // compares exactly the numbers.
    EXPECT_EQ(std::memcmp(&descriptor->clap_version, &entry->clap_version, sizeof(clap_version)),
              0);
}

// The suite holds one init; more inits need as many deinits before the
// factory goes, and a deinit too many changes nothing.
TEST_F(ClapTest, RepeatedInitIsToleratedAndTheLastDeinitEndsIt) {
    // Traced as a count of holds: the suite's 1 becomes 3 after two inits, 1 after two deinits, 0
    // after the third. The fourth deinit must leave it at 0 and not below, or the init that
    // follows would not bring the factory back.
    const clap_plugin_entry* entry = clap->entry();
    const std::string path = clapPath();
    EXPECT_TRUE(entry->init(path.c_str()));
    EXPECT_TRUE(entry->init(path.c_str()));
    const void* factory = entry->get_factory(CLAP_PLUGIN_FACTORY_ID);
    EXPECT_NE(factory, nullptr);
    entry->deinit();
    entry->deinit();
    EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), factory)
        << "the suite's init still holds";
    entry->deinit();
    EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "after the last deinit";
    entry->deinit();
    EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    // This init gives back the hold that the third deinit took from the suite. The checks before
    // it are EXPECTs, which do not leave the test early, so it runs even when one of them fails
    // and later tests still find a factory.
    EXPECT_TRUE(entry->init(path.c_str())) << "initialised again after deinit";
    EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), factory);
}

// The refused ids are near misses of the real one (a space added, capitals, the last letter gone)
// and the ids of other factories, so a prefix or case-blind comparison would fail here.
TEST_F(ClapTest, OnlyThePluginFactoryIsOffered) {
    const clap_plugin_entry* entry = clap->entry();
    EXPECT_EQ(entry->get_factory(nullptr), nullptr);
    for (const char* id : {"", "clap.plugin-factory ", "CLAP.PLUGIN-FACTORY", "clap.plugin-factor",
                           "clap.preset-discovery-factory/2", "clap.plugin-invalidation-factory/1"})
        EXPECT_EQ(entry->get_factory(id), nullptr) << '"' << id << '"';
}

TEST_F(ClapTest, OneDescriptorWithTheEffectsIdentity) {
    const clap_plugin_factory* factory = clap->factory();
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    // UINT32_MAX would become -1 if the index were handled as a signed number, and would then slip
    // past a check that only tests for an upper bound.
    for (uint32_t index : {1u, 2u, UINT32_MAX})
        EXPECT_EQ(factory->get_plugin_descriptor(factory, index), nullptr) << index;
    const clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.quorvane.vaskel2");
    EXPECT_STREQ(d->name, "Vaskel2");
    EXPECT_STREQ(d->vendor, "quorvane");
    // The addresses must be empty strings and not null: EXPECT_STREQ tells a null pointer from "".
    for (const char* url : {d->url, d->manual_url, d->support_url}) EXPECT_STREQ(url, "");
    ASSERT_NE(d->description, nullptr);
    std::vector<std::string> features;
    // The feature list ends at a null pointer. A null list gives an empty vector here, which fails
    // the comparison below instead of crashing the test.
    for (const char* const* f = d->features; f && *f; ++f) features.push_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "filter", "stereo"}));
}

// The build's one version: the VST 2 vendor version holds its parts, one
// decimal digit each after the major number.
TEST_F(ClapTest, VersionMatchesTheVstVendorVersion) {
    // Worked through, version 1.2.3 must give 1000 + 200 + 30 = 1230. Minor and patch have to stay
    // below 10, because 1.10.0 would give 2000, the number of 2.0.0.
    const clap_plugin_descriptor* d = clap->factory()->get_plugin_descriptor(clap->factory(), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->version), testOption("version"));
    EffectRecord vst(*library);
    const int parts[3] = {versionPart(d->version, 0), versionPart(d->version, 1),
                          versionPart(d->version, 2)};
    // sscanf fills the parts from left to right, so a third part that is not -1 shows that the
    // first two were read as well.
    ASSERT_GE(parts[2], 0) << d->version;
    EXPECT_EQ(vst.dispatch(effGetVendorVersion), parts[0] * 1000 + parts[1] * 100 + parts[2] * 10);
}

TEST_F(ClapTest, CreatePluginChecksIdAndHostAndCallsNoHostFunction) {
    // Each refused case has one thing wrong and the rest right, so a missing check shows up under
    // its own name. The accepted creation then goes through a whole life with the same host
    // object, whose call counter is read last.
    const clap_plugin_factory* factory = clap->factory();
    TestHost host;
    TestHost preRelease;
    preRelease.host.clap_version = {0, 9, 0};
    const struct {
        const char* what;
        const clap_host* host;
        const char* id;
    } refused[] = {
        {"no host", nullptr, "com.quorvane.vaskel2"},
        {"a host of interface 0.9", &preRelease.host, "com.quorvane.vaskel2"},
        {"no id", &host.host, nullptr},
        {"another id", &host.host, "com.quorvane.vaskel"},
        {"the id and more", &host.host, "com.quorvane.vaskel2.x"},
        {"the id in capitals", &host.host, "COM.QUORVANE.VASKEL2"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(factory->create_plugin(factory, c.host, c.id), nullptr) << c.what;

    const clap_plugin* plugin = factory->create_plugin(factory, &host.host, "com.quorvane.vaskel2");
    ASSERT_NE(plugin, nullptr);
    // The plugin must point at the factory's own descriptor, not at a copy with equal contents.
    EXPECT_EQ(plugin->desc, factory->get_plugin_descriptor(factory, 0));
    EXPECT_NE(plugin->plugin_data, nullptr);
    // CLAP fixes this order: init once, activate, start processing, then the same steps undone in
    // reverse before destroy. The host object is declared earlier in the test, so it outlives the
    // plugin.
    EXPECT_TRUE(plugin->init(plugin));
    EXPECT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
    EXPECT_TRUE(plugin->start_processing(plugin));
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    EXPECT_EQ(host.calls.load(), 0) << "calls into the host";
}

// Instances alive at once, made and destroyed in random order, each with its
// own seed, settings, signal and blocks, run interleaved: each matches its
// solo run.
TEST_F(ClapTest, ManyInstancesInRandomOrderEachMatchTheirSoloRun) {
    constexpr int kInstances = 40, kFrames = 2000;
    // One instance with all that its run depends on. Settings and block lengths are stored here,
    // so the solo run can repeat them later without drawing random numbers again. "next" is the
    // index of the block to run next, "done" the number of frames already run.
    struct Voice {
        std::unique_ptr<ClapInstance> clap;
        float lowpass, hipass;
        StereoBlock<float> in, out{kFrames};
        std::vector<int> blocks;
        size_t next = 0;
        int done = 0;
        explicit Voice(int i) : in(kFrames, 50 + i) {}
    };
    auto seedOf = [](int i) { return 1000u + i; };
    // The rates run from 44100 to 83100 Hz, a different one for each instance, so a rate shared
    // between instances would change the output of some.
    auto rateOf = [](int i) { return 44100.0 + 1000.0 * i; };
    // Runs n frames from frame "at" on. The instance and the output are passed apart from the
    // voice, so the solo run can feed a second instance the same input and collect its output
    // elsewhere.
    auto runBlock = [](ClapInstance& fx, Voice& v, int at, int n, StereoBlock<float>& out) {
        float* in[2] = {v.in.pointers[0] + at, v.in.pointers[1] + at};
        float* o[2] = {out.pointers[0] + at, out.pointers[1] + at};
        fx.process(in, o, n);
    };
    // The fixed seed makes the orders, settings and block lengths the same on each run with a
    // given standard library, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> setting(0.0f, 1.0f);
    std::vector<std::unique_ptr<Voice>> voices;
    for (int i = 0; i < kInstances; ++i) voices.push_back(std::make_unique<Voice>(i));
    std::vector<int> order(kInstances);
    for (int i = 0; i < kInstances; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order) {  // made in random order
        Voice& v = *voices[i];
        v.clap = clapInstance(seedOf(i), rateOf(i));
        v.lowpass = setting(rng);
        v.hipass = setting(rng);
        v.clap->setParameters(v.lowpass, v.hipass);
        for (int left = kFrames; left > 0;) {
            // Lengths are 0 to 699, so a block may have no frames; it is still stored and run. The
            // min cuts the last block so that the lengths add up to exactly kFrames, which keeps
            // runBlock inside its buffers.
            const int n = std::min(left, static_cast<int>(rng() % 700));
            v.blocks.push_back(n);
            left -= n;
        }
    }
    // Each pass gives every living instance one block, in a new order. A pass that only destroys
    // still counts as busy, so the loop ends with the first pass that finds no instance left.
    for (bool busy = true; busy;) {
        busy = false;
        std::shuffle(order.begin(), order.end(), rng);
        for (int i : order) {
            Voice& v = *voices[i];
            if (!v.clap) continue;
            busy = true;
            // The instance goes in the pass after its last block. Block counts differ between
            // voices, so the lives end at different times.
            if (v.next == v.blocks.size()) {
                v.clap.reset();  // destroyed while others still run
                continue;
            }
            runBlock(*v.clap, v, v.done, v.blocks[v.next], v.out);
            v.done += v.blocks[v.next++];
        }
    }
    for (int i = 0; i < kInstances; ++i) {
        Voice& v = *voices[i];
        // By now the interleaved instances are gone, so this one runs alone. It must get the same
        // seed, rate, settings and block lengths; with any of them different, a mismatch would say
        // nothing about instances disturbing each other.
        auto solo = clapInstance(seedOf(i), rateOf(i));
        solo->setParameters(v.lowpass, v.hipass);
        StereoBlock<float> out(kFrames);
        for (int done = 0, b = 0; done < kFrames; done += v.blocks[b++])
            runBlock(*solo, v, done, v.blocks[b], out);
        EXPECT_TRUE(out == v.out) << "instance " << i;
    }
}

// ---- extensions ------------------------------------------------------------

TEST_F(ClapTest, ExactlyTheFiveExtensionsAreOffered) {
    auto fx = clapInstance(1, 44100);
    const clap_plugin* p = fx->get();
    // This half proves the five are there; the refused ids below, near misses and other
    // extensions' names, stand for the rest.
    for (const char* id :
         {CLAP_EXT_AUDIO_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_LATENCY, CLAP_EXT_TAIL})
        EXPECT_NE(p->get_extension(p, id), nullptr) << id;
    EXPECT_EQ(p->get_extension(p, nullptr), nullptr);
    for (const char* id :
         {"", "clap.note-ports", "clap.gui", "clap.audio-ports-config", "clap.params ",
          "clap.state-context/2", "clap.thread-pool", "clap.render", "CLAP.PARAMS", "clap.tail/2"})
        EXPECT_EQ(p->get_extension(p, id), nullptr) << '"' << id << '"';
}

TEST_F(ClapTest, AudioPortsOneMainStereoPortEachWayInPlacePaired) {
    auto fx = clapInstance(1, 44100);
    const clap_plugin* p = fx->get();
    const auto* ports = fx->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    // Input at index 0, output at index 1. Both are kept past the loop because the pairing can
    // only be checked once both ids are known.
    clap_audio_port_info info[2];
    for (bool input : {true, false}) {
        SCOPED_TRACE(input ? "input" : "output");
        EXPECT_EQ(ports->count(p, input), 1u);
        clap_audio_port_info& port = info[input ? 0 : 1];
        ASSERT_TRUE(ports->get(p, 0, input, &port));
        // The flags are compared as a whole, so an additional flag fails as much as a missing one.
        EXPECT_EQ(port.flags, CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS);
        EXPECT_EQ(port.channel_count, 2u);
        EXPECT_STREQ(port.port_type, "stereo");
        EXPECT_GT(std::strlen(port.name), 0u);
        // The name has to end inside its fixed array, terminator included.
        EXPECT_LT(std::strlen(port.name), sizeof port.name);
        EXPECT_FALSE(ports->get(p, 0, input, nullptr));
        // The struct is filled with a known pattern, so a refused call that still writes a field
        // shows up in the byte comparison after the loop over bad indices.
        clap_audio_port_info untouched;
        std::memset(&untouched, 0x5A, sizeof untouched);
        clap_audio_port_info probe = untouched;
        for (uint32_t index : {1u, 2u, UINT32_MAX})
            EXPECT_FALSE(ports->get(p, index, input, &probe));
        EXPECT_EQ(std::memcmp(&probe, &untouched, sizeof probe), 0) << "a refused get wrote";
    }
    // Each port names the other as its partner, which tells a host that it may pass the same
    // buffers for input and output.
    EXPECT_EQ(info[0].in_place_pair, info[1].id);
    EXPECT_EQ(info[1].in_place_pair, info[0].id);
}

TEST_F(ClapTest, ParamsInfoByIndexAndCurrentValues) {
    auto fx = clapInstance(1, 44100);
    const clap_plugin* p = fx->get();
    const clap_plugin_params* params = fx->params();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->count(p), 2u);
    const struct {
        clap_id id;
        const char* name;
        double defaultValue;
    } want[] = {{0, "Lowpass", 1.0}, {1, "Hipass", 0.0}};
    for (uint32_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(want[index].name);
        clap_param_info info;
        ASSERT_TRUE(params->get_info(p, index, &info));
        EXPECT_EQ(info.id, want[index].id);
        EXPECT_STREQ(info.name, want[index].name);
        EXPECT_STREQ(info.module, "");
        // An exact match: the parameters are automatable and carry no other flag, such as stepped,
        // hidden or modulatable.
        EXPECT_EQ(info.flags, CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        EXPECT_EQ(info.default_value, want[index].defaultValue);
        // A new instance must already hold the defaults it reports, before any event or state
        // reaches it.
        EXPECT_EQ(fx->value(info.id), want[index].defaultValue);
    }
    clap_param_info info;
    for (uint32_t index : {2u, 3u, UINT32_MAX}) EXPECT_FALSE(params->get_info(p, index, &info));
    EXPECT_FALSE(params->get_info(p, 0, nullptr));
    // -7.0 lies outside the range of both parameters, so a refused get_value that wrote its result
    // would be noticed.
    double value = -7.0;
    for (clap_id id : {2u, 100u, CLAP_INVALID_ID}) EXPECT_FALSE(params->get_value(p, id, &value));
    EXPECT_EQ(value, -7.0);
    EXPECT_FALSE(params->get_value(p, 0, nullptr));
}

// Values are taken as the VST 2 record takes them: the nearest float,
// unclamped, NaN and infinities kept.
TEST_F(ClapTest, EventValuesAreTakenAsTheNearestFloatUnclamped) {
    auto fx = clapInstance(1, 44100);
    // 0x1.fffffe8p127 is larger than the largest float but still rounds down to it, so a plain
    // range check that turned it into infinity would fail. 4.9e-324 rounds to zero.
    const double values[] = {0.3,      2.0, -1.0, 1e300, -1e300, kNaN, kInfinity, 0x1.fffffe8p127,
                             4.9e-324, -0.0};
    for (double v : values) {
        EventList events;
        // Each value goes to one parameter and its negative to the other, both at frame 0, so one
        // block tests both signs.
        events.add(EventList::parameterValue(0, 0, v));
        events.add(EventList::parameterValue(0, 1, -v));
        StereoBlock<float> block(16, 3);
        fx->process(block.pointers, block.pointers, 16, events.get());
        // Bits are compared because == would reject a NaN that was kept and accept 0.0 in place of
        // -0.0.
        EXPECT_TRUE(sameFloatBits(fx->value(0), nearestFloat(v))) << v << " got " << fx->value(0);
        EXPECT_TRUE(sameFloatBits(fx->value(1), nearestFloat(-v))) << -v;
    }
}

TEST_F(ClapTest, LatencyIsZero) {
    auto fx = clapInstance(1, 96000);
    const auto* latency = fx->extension<clap_plugin_latency>(CLAP_EXT_LATENCY);
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(latency->get(fx->get()), 0u);
}

// ---- value texts -------------------------------------------------------------

// The texts are the core's at the rate in use: 44100 Hz until the first
// activate, then the rate last activated with.
TEST_F(ClapTest, ValueTextsAreTheCoresAtTheRateInUse) {
    // Built directly and not through clapInstance, since the first round needs an instance that
    // was never activated.
    ClapInstance fx(*clap, 0.0, false);
    ASSERT_TRUE(fx.valid());
    const clap_plugin_params* params = fx.params();
    const double values[] = {0.0, 0.002, 0.1, 0.5, 0.9, 1.0, 2.0, -1.0, kNaN};
    const char* texts[] = {"80 Hz", "1.2kHz", "off", "0.5", "21 kHz", "junk", ""};
    // The first round skips activate and must give the texts for 44100 Hz. The last round
    // deactivates before asking, and the texts must still be those for 22050 Hz. The order of the
    // rates matters, as the first round only works before any activate.
    for (float rate : {44100.0f, 96000.0f, 22050.0f}) {
        if (rate != 44100.0f) fx.activate(rate);
        if (rate == 22050.0f) fx.deactivate();  // the rate stays in use
        for (clap_id id : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << "id " << id << " at " << rate << " Hz");
            for (double v : values) {
                char got[64] = {}, want[64] = {};
                // The core is the yardstick for success as well as for the text: where it refuses
                // a value, the plugin must refuse it too, and the buffers are then not compared.
                const bool wantOk = core::edgeText(id, v, rate, want, sizeof want);
                EXPECT_EQ(params->value_to_text(fx.get(), id, v, got, sizeof got), wantOk) << v;
                if (wantOk) {
                    EXPECT_STREQ(got, want) << v;
                }
            }
            for (const char* text : texts) {
                double got = -7.0, want = -7.0;
                const bool wantOk = core::valueFromText(id, text, rate, &want);
                EXPECT_EQ(params->text_to_value(fx.get(), id, text, &got), wantOk) << text;
                // A refused text must leave the host's variable as it was, which the -7.0 put
                // there beforehand shows.
                EXPECT_EQ(got, wantOk ? want : -7.0) << text;
            }
        }
    }
    char text[16];
    double value;
    for (clap_id id : {2u, CLAP_INVALID_ID}) {
        EXPECT_FALSE(params->value_to_text(fx.get(), id, 0.5, text, sizeof text));
        EXPECT_FALSE(params->text_to_value(fx.get(), id, "0.5", &value));
    }
    // A null buffer, a capacity of 0, a null text and a null result pointer each have to be
    // refused, with the other arguments valid.
    EXPECT_FALSE(params->value_to_text(fx.get(), 0, 0.5, nullptr, 16));
    EXPECT_FALSE(params->value_to_text(fx.get(), 0, 0.5, text, 0));
    EXPECT_FALSE(params->text_to_value(fx.get(), 0, nullptr, &value));
    EXPECT_FALSE(params->text_to_value(fx.get(), 0, "0.5", nullptr));
}

// However small the host's buffer, the text ends inside it and nothing past
// it is written.
TEST_F(ClapTest, ValueTextsStayInsideTheHostsCapacity) {
    auto fx = clapInstance(1, 48000);
    const clap_plugin_params* params = fx->params();
    for (double v : {0.0, 0.3, 0.9, 1.0}) {
        char full[64];
        ASSERT_TRUE(params->value_to_text(fx->get(), 0, v, full, sizeof full));
        // A full text of 5 characters is cut to 3 and a terminator at capacity 4, and comes whole
        // from capacity 6 on. At capacity 1 only the terminator fits, and the call still succeeds.
        for (uint32_t capacity = 1; capacity <= 24; ++capacity) {
            char text[64];
            // The '#' filling marks the bytes the plugin has no right to touch; the last loop
            // checks each one from the capacity to the end of the array.
            std::memset(text, '#', sizeof text);
            ASSERT_TRUE(params->value_to_text(fx->get(), 0, v, text, capacity)) << capacity;
            EXPECT_LT(std::strlen(text), capacity);
            EXPECT_EQ(std::string(text), std::string(full).substr(0, capacity - 1));
            for (size_t i = capacity; i < sizeof text; ++i) ASSERT_EQ(text[i], '#') << capacity;
        }
    }
}

// ---- state -------------------------------------------------------------------

std::vector<unsigned char> floatBytes(float lowpass, float hipass) {
    // Lowpass first, then hipass, four bytes each. Shifting puts the low byte first on any
    // machine: 0.125f has the bits 0x3E000000 and gives 00 00 00 3E.
    std::vector<unsigned char> bytes;
    for (float f : {lowpass, hipass}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
    return bytes;
}

void setByEvents(ClapInstance& fx, double lowpass, double hipass) {
    // Sets both parameters through events at frame 0 of a block with no frames. No audio runs, so
    // the signal state does not move on; StateRoundTrip relies on this when it compares an
    // instance set this way with one that was not.
    EventList events;
    addChanges(events, {{0, 0, lowpass}, {0, 1, hipass}});
    StereoBlock<float> block(1);
    fx.process(block.pointers, block.pointers, 0, events.get());
}

// The 8 bytes of the VST 2 chunk, through a stream that takes one byte a call.
TEST_F(ClapTest, StateSavesTheVstChunkThroughOneByteWrites) {
    auto fx = clapInstance(1, 44100);
    EffectRecord vst(*library);
    // The last two pairs hold values outside 0..1, a NaN and an infinity: saving writes what is
    // stored, and clamping is left to the restore.
    const double settings[][2] = {{0.25, 0.75}, {1.0, 0.0}, {2.0, -1.0}, {kNaN, kInfinity}};
    for (const auto& s : settings) {
        setByEvents(*fx, s[0], s[1]);
        vst.setParameters(nearestFloat(s[0]), nearestFloat(s[1]));
        void* chunk = nullptr;
        // The return value is the size, and the pointer leads to memory the effect owns, so the
        // test copies the bytes and frees nothing.
        ASSERT_EQ(vst.dispatch(effGetChunk, 0, 0, &chunk), 8);
        const auto* bytes = static_cast<const unsigned char*>(chunk);
        OutputStream out;
        out.perCall = 1;
        EXPECT_TRUE(fx->state()->save(fx->get(), &out.stream));
        EXPECT_EQ(out.bytes, std::vector<unsigned char>(bytes, bytes + 8));
        // Eight calls for eight bytes: save has to go on after each partial write and stop once
        // the last byte is taken.
        EXPECT_EQ(out.calls, 8);
    }
}

TEST_F(ClapTest, StateSaveFailsOnAStreamThatFailsOrTakesNothing) {
    auto fx = clapInstance(1, 44100);
    for (int64_t failAt = 0; failAt < 8; ++failAt) {
        OutputStream out;
        // Eight bytes in threes need three calls, so failing positions 0 to 7 reach the first, the
        // middle and the last of them.
        out.perCall = 3;
        out.failAt = failAt;
        EXPECT_FALSE(fx->state()->save(fx->get(), &out.stream)) << "failing at byte " << failAt;
    }
    OutputStream stuck;
    // A stream that takes 0 bytes makes no progress. Save must give up on it; trying again would
    // never end.
    stuck.perCall = 0;
    EXPECT_FALSE(fx->state()->save(fx->get(), &stuck.stream));
    EXPECT_FALSE(fx->state()->save(fx->get(), nullptr));
}

TEST_F(ClapTest, StateLoadsThroughOneByteReadsAndReadsNothingPastItsBytes) {
    auto fx = clapInstance(1, 44100);
    // 0.125 and 0.875 are exact as floats, so the values read back can be compared with == below.
    std::vector<unsigned char> bytes = floatBytes(0.125f, 0.875f);
    bytes.insert(bytes.end(), {1, 2, 3});  // whatever follows belongs to the host
    InputStream in(bytes);
    in.perCall = 1;
    EXPECT_TRUE(fx->state()->load(fx->get(), &in.stream));
    // The position shows that load asked for no byte after the eighth, even though three more were
    // there.
    EXPECT_EQ(in.position, 8u);
    EXPECT_EQ(fx->value(0), 0.125);
    EXPECT_EQ(fx->value(1), 0.875);
}

// A stream that ends or fails before the 8th byte, or claims more than it was
// asked, changes nothing.
TEST_F(ClapTest, StateLoadFromAShortOrFailingStreamChangesNothing) {
    auto fx = clapInstance(1, 44100);
    // The values before differ from those in the stream, so even half a restore is visible. From
    // byte 4 on the stream has delivered a whole lowpass of 0.9, which must not be set: load has
    // to gather all 8 bytes before it changes anything.
    setByEvents(*fx, 0.3, 0.6);
    const std::vector<unsigned char> before = fx->save();
    const std::vector<unsigned char> bytes = floatBytes(0.9f, 0.1f);
    for (int64_t at = 0; at < 8; ++at)
        for (uint64_t perCall : {uint64_t{1}, uint64_t{3}, UINT64_MAX}) {
            // Three ways to come up short at the same byte: a read error, an early end, and a
            // stream that holds only the first "at" bytes. With perCall at UINT64_MAX the stream
            // sets no limit of its own on a read.
            InputStream failing(bytes), ending(bytes),
                shortened(std::vector<unsigned char>(bytes.begin(), bytes.begin() + at));
            failing.failAt = ending.endAt = at;
            for (InputStream* in : {&failing, &ending, &shortened}) {
                in->perCall = perCall;
                EXPECT_FALSE(fx->state()->load(fx->get(), &in->stream)) << "at byte " << at;
            }
        }
    // This stream claims more bytes than were asked for. Adding up such an answer would carry the
    // position past the 8-byte buffer, so load has to refuse it.
    InputStream liar(bytes);
    liar.overAnswer = true;
    EXPECT_FALSE(fx->state()->load(fx->get(), &liar.stream));
    EXPECT_FALSE(fx->state()->load(fx->get(), nullptr));
    // One comparison after all the failed loads is enough, because nothing in between sets the
    // parameters back.
    EXPECT_EQ(fx->save(), before);
}

// Saved by one instance, loaded by another: the same values and the same output.
TEST_F(ClapTest, StateRoundTrip) {
    // Both instances get the same seed and rate; otherwise their outputs could differ even with
    // equal settings.
    auto saved = clapInstance(3, 44100);
    auto loaded = clapInstance(3, 44100);
    setByEvents(*saved, 0.4, 0.55);
    InputStream in(saved->save());
    // Five bytes a call split the state inside the second float, as 5 and 3.
    in.perCall = 5;
    ASSERT_TRUE(loaded->state()->load(loaded->get(), &in.stream));
    EXPECT_EQ(loaded->save(), saved->save());
    StereoBlock<float> a(700, 5), b = a, outA(700), outB(700);
    saved->process(a.pointers, outA.pointers, 700, nullptr);
    loaded->process(b.pointers, outB.pointers, 700, nullptr);
    EXPECT_TRUE(outA == outB);
}

// A restored value outside 0..1 is clamped as the VST 2 record's setChunk
// clamps it (a NaN stays); saving again gives what getChunk gives.
TEST_F(ClapTest, StateRestoreClampsAsSetChunkDoes) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The pairs cover both sides of each limit, the infinities, and values just off it: 1.0000001f
    // is the next float above 1, 1e-45f the smallest above 0. The expected results come from the
    // VST 2 record, not from a table here.
    const float values[][2] = {{-1.0f, 2.0f},   {kInf, -kInf},         {std::nanf(""), 0.5f},
                               {-0.0f, 1e-45f}, {1.0000001f, -1e-30f}, {0.75f, 0.25f}};
    auto fx = clapInstance(1, 44100);
    EffectRecord vst(*library);
    for (const auto& v : values) {
        SCOPED_TRACE(testing::Message() << v[0] << ", " << v[1]);
        std::vector<unsigned char> bytes = floatBytes(v[0], v[1]);
        InputStream in(bytes);
        ASSERT_TRUE(fx->state()->load(fx->get(), &in.stream));
        // Both sides restore from the same eight bytes, so a difference can only come from how
        // they treat them.
        vst.dispatch(effSetChunk, 0, 8, bytes.data());
        for (VstInt32 id : {0, 1}) {
            const float want = vst.get()->getParameter(vst.get(), id);
            EXPECT_TRUE(sameFloatBits(fx->value(id), want)) << "id " << id;
        }
        void* chunk = nullptr;
        // The second check looks at what is written out again, so a value clamped for display but
        // stored unclamped would be caught.
        ASSERT_EQ(vst.dispatch(effGetChunk, 0, 0, &chunk), 8);
        const auto* want = static_cast<const unsigned char*>(chunk);
        EXPECT_EQ(fx->save(), std::vector<unsigned char>(want, want + 8));
    }
}

// ---- tail ----------------------------------------------------------------------

// The core's tail at the instance's rate and settings; one of INT32_MAX
// frames or more (the lowpass floor at 192 kHz rings for years) as a tail
// without end, which hosts read from INT32_MAX on.
TEST_F(ClapTest, TailIsTheCoresAtTheCurrentRateAndSettings) {
    // Besides ordinary settings, the list has a hipass above 1, a negative lowpass and a NaN.
    // Events do not clamp, so the tail has to be worked out for such values too.
    const float settings[][2] = {{1, 0},          {0.3f, 0},  {1, 0.5f},          {0.2f, 0.7f},
                                 {0.002f, 0.99f}, {1, 1.02f}, {std::nanf(""), 0}, {-1, 3}};
    for (float rate : {44100.0f, 96000.0f, 192000.0f}) {
        auto fx = clapInstance(1, rate);
        const auto* tail = fx->extension<clap_plugin_tail>(CLAP_EXT_TAIL);
        ASSERT_NE(tail, nullptr);
        for (const auto& s : settings) {
            // The settings are floats, which widen to double and come back unchanged, so the
            // instance and the core compute from identical values.
            setByEvents(*fx, s[0], s[1]);
            core::Settings values;
            values.lowpass = s[0];
            values.hipass = s[1];
            const uint32_t frames = core::tailFrames(rate, values);
            const uint32_t got = tail->get(fx->get());
            SCOPED_TRACE(testing::Message() << s[0] << ", " << s[1] << " at " << rate << " Hz");
            // For such long tails just the threshold is checked, so the plugin may answer with any
            // number from INT32_MAX up; below it the frame count must match exactly.
            if (frames >= uint32_t{INT32_MAX})
                EXPECT_GE(got, uint32_t{INT32_MAX});
            else
                EXPECT_EQ(got, frames);
        }
    }
}

}  // namespace
