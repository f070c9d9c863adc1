// libFuzzer target: the input bytes are read as a CLAP host's session on up
// to four instances from clap_entry, in any order the interface's lifecycle
// and thread rules allow: the entry's init and deinit (counted), the factory
// and descriptor, instances created with good and bad ids and hosts, init,
// activate at any rate, start and stop processing, process, flush, reset,
// deactivate and destroy, and every call of every extension (audio ports,
// params, state, latency, tail) with hostile arguments, events and buffers.
//
// Each instance is paired with a VST 2 instance made through VSTPluginMain
// right after srand(the same seed) and driven the same way: each block split
// at its parameter events with setParameter before each piece, the rate as
// the float the record carries, and after a restart (activate or reset once
// audio ran) a resting twin in its place. After every process each buffer of
// either width holds the same bits on both sides (a refused block changes
// none), get_value answers the twin's getParameter, a saved state is the
// twin's chunk and a loaded one becomes it. Audio buffers, channel arrays,
// events and info structs are allocated at exactly their size, so
// AddressSanitizer sees any access past them. Every CLAP entry is called in
// a host floating-point mode the input chooses, which must come back
// exactly; the VST 2 side runs in the default mode. The plug-in's sources
// are linked in, instrumented.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "clap/clap_abi.h"
#include "clap/factory.h"
#include "core/edge_text.h"
#include "core/tail.h"
#include "fuzz/clap_fuzz_host.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/host_float_mode.h"
#include "fuzz/hostile_input.h"
#include "fuzz/vst2_twin.h"
#include "host/vst_abi.h"
#include "tests/float_environment.h"

extern "C" const clap_plugin_entry clap_entry;

namespace {

constexpr int kSlots = 4;
// VST 2 instances kept at rest for each instance, one used up per restart after audio.
constexpr int kRestingTwins = 3;
// The rate of an instance never activated, and the one resting twins run at.
constexpr float kFirstRate = 44100.0f;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class Stage { created, inactive, active, processing };

struct Slot {
    std::unique_ptr<FuzzHost> host;  // freed after the instance
    const clap_plugin* plugin = nullptr;
    Stage stage = Stage::created;
    float rate = kFirstRate;             // as the instance computes with it
    AEffect* vst = nullptr;              // driven as the instance is
    std::vector<AEffect*> restingTwins;  // cascades never run, noise in step with vst
    bool ranSinceRest = false;           // audio processed since creation or a restart
    bool compared() const { return vst != nullptr; }
};

// A parameter value event as the plug-in must take it: its frame, id and value.
struct Change {
    uint32_t time;
    uint32_t id;
    float value;
};

// As the plug-in reads a host's id: up to its first zero byte.
bool sameId(const std::string& id, const char* known) {
    return std::strcmp(id.c_str(), known) == 0;
}

uint64_t bitsOf(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// ---- audio buffers of one block --------------------------------------------

// Sample buffers of one width, each exactly the block long, and the twin's
// copies; ports refer to them by index.
template <class Sample>
struct Pool {
    std::vector<std::unique_ptr<Sample[]>> clap, twin;
    uint32_t frames = 0;

    int add(FuzzedDataProvider& in) {
        clap.emplace_back(new Sample[frames]);
        if (in.ConsumeBool())
            fillGenerated(in, clap.back().get(), static_cast<int>(frames));
        else
            fillSamples(in, clap.back().get(), static_cast<int>(frames));
        twin.emplace_back(new Sample[frames]);
        std::copy(clap.back().get(), clap.back().get() + frames, twin.back().get());
        return static_cast<int>(clap.size()) - 1;
    }
    bool same() const {
        for (size_t i = 0; i < clap.size(); ++i)
            if (std::memcmp(clap[i].get(), twin[i].get(), sizeof(Sample) * frames) != 0)
                return false;
        return true;
    }
};

// One port's channel arrays as pool indexes (-1: a null channel); an array
// of no channels is absent (a null pointer).
struct PortPlan {
    uint32_t channels = 2;
    bool has32 = false, has64 = false;
    std::vector<int> at32, at64;

    const std::vector<int>& at(bool wide) const { return wide ? at64 : at32; }
    bool has(bool wide) const { return wide ? has64 : has32; }
    // As the plug-in must judge it: two channels or more, both first ones there.
    bool usable(bool wide) const {
        return has(wide) && channels >= 2 && at(wide)[0] >= 0 && at(wide)[1] >= 0;
    }
};

// How the twin runs a block, as the plug-in must choose it: matching widths
// first (64-bit, then 32-bit), else the input converted to the output's
// width, else silence in; no usable output refuses the block.
struct BlockPath {
    bool runs = false;
    bool wide = false;  // the output's width
    bool input = false, inputWide = false;
};

BlockPath pathOf(const PortPlan* input, const PortPlan* output) {
    const auto in = [input](bool wide) { return input && input->usable(wide); };
    const auto out = [output](bool wide) { return output && output->usable(wide); };
    for (bool wide : {true, false})
        if (out(wide) && in(wide)) return {true, wide, true, wide};
    for (bool wide : {true, false})
        if (out(wide) && in(!wide)) return {true, wide, true, !wide};
    for (bool wide : {true, false})
        if (out(wide)) return {true, wide, false, false};
    return {};
}

struct Session {
    explicit Session(FuzzedDataProvider& input) : in(input) {}

    FuzzedDataProvider& in;
    FloatEnvironment hostMode = kDefaultEnvironment;
    uint32_t initCount = 0;  // inits not yet undone
    const clap_plugin_factory* factory = nullptr;
    Slot slots[kSlots];

    // ---- calls in the host's mode -----------------------------------------

    // One CLAP entry in the host's mode, which must come back exactly.
    template <typename Call>
    void inHostMode(const char* entry, Call call) {
        const FloatEnvironment after = callInMode(hostMode, call);
        if (!(after == hostMode)) {
            std::fprintf(stderr, "%s called in %s came back in %s\n", entry,
                         hostMode.describe().c_str(), after.describe().c_str());
            __builtin_trap();
        }
    }

    void chooseHostMode() { hostMode = hostFloatMode(in.ConsumeIntegral<uint32_t>()); }

    template <class Extension>
    const Extension* extension(const Slot& s, const char* id) {
        const void* found = nullptr;
        inHostMode("get_extension", [&] { found = s.plugin->get_extension(s.plugin, id); });
        require(found != nullptr);
        return static_cast<const Extension*>(found);
    }

    // ---- the entry and the factory ----------------------------------------

    bool anyLive() const {
        for (const Slot& s : slots)
            if (s.plugin) return true;
        return false;
    }

    void entryInit() {
        const std::string path = in.ConsumeRandomLengthString(300);
        bool ok = false;
        inHostMode("entry init", [&] { ok = clap_entry.init(path.c_str()); });
        require(ok);
        ++initCount;
        if (!factory) {
            inHostMode("get_factory", [&] {
                factory = static_cast<const clap_plugin_factory*>(
                    clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
            });
            require(factory != nullptr);
        }
    }

    // The last deinit waits until every instance is gone; one past the
    // inits (which the library tolerates) only when none is left.
    void entryDeinit() {
        if (initCount == 1 && anyLive()) return;
        inHostMode("entry deinit", [&] { clap_entry.deinit(); });
        if (initCount > 0) --initCount;
        if (initCount == 0) factory = nullptr;
    }

    std::string anyId(const char* good, const char* const* near, size_t nearCount) {
        const int kind = in.ConsumeIntegralInRange(0, 7);
        if (kind < 4) return good;
        if (kind < 7) return near[in.ConsumeIntegralInRange<size_t>(0, nearCount - 1)];
        return in.ConsumeRandomLengthString(300);
    }

    void getFactory() {
        static const char* const near[] = {"",
                                           "clap.plugin-factor",
                                           "clap.plugin-factory ",
                                           "CLAP.PLUGIN-FACTORY",
                                           "clap.plugin-factory-info",
                                           "clap.preset-discovery-factory/2",
                                           "clap.plugin-invalidation-factory/1"};
        const bool null = in.ConsumeIntegralInRange(0, 15) == 0;
        const std::string id = anyId(CLAP_PLUGIN_FACTORY_ID, near, std::size(near));
        const void* got = reinterpret_cast<const void*>(1);
        inHostMode("get_factory",
                   [&] { got = clap_entry.get_factory(null ? nullptr : id.c_str()); });
        const bool offered = initCount > 0 && !null && sameId(id, CLAP_PLUGIN_FACTORY_ID);
        require(got == (offered ? factory : nullptr));
    }

    void checkDescriptor(const clap_plugin_descriptor* d) {
        require(d->clap_version.major >= 1 && std::strcmp(d->id, clapfx::kPluginId) == 0);
        require(d->name && d->name[0] && d->features);
        bool effect = false, stereo = false;
        for (int i = 0; d->features[i]; ++i) {
            require(i < 64);
            effect = effect || std::strcmp(d->features[i], "audio-effect") == 0;
            stereo = stereo || std::strcmp(d->features[i], "stereo") == 0;
        }
        require(effect && stereo);
    }

    void queryFactory() {
        if (!factory) return;
        uint32_t count = 0;
        inHostMode("get_plugin_count", [&] { count = factory->get_plugin_count(factory); });
        require(count == 1);
        const uint32_t index =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(0u, 3u) : in.ConsumeIntegral<uint32_t>();
        const clap_plugin_descriptor* d = nullptr;
        inHostMode("get_plugin_descriptor",
                   [&] { d = factory->get_plugin_descriptor(factory, index); });
        require((d != nullptr) == (index < count));
        if (d) checkDescriptor(d);
    }

    // ---- instances --------------------------------------------------------

    std::unique_ptr<FuzzHost> anyHost() {
        static const clap_version versions[] = {{1, 2, 10}, {1, 0, 0}, {1, 3, 0},
                                                {2, 0, 0},  {0, 9, 9}, {0, 0, 0}};
        const size_t pick = in.ConsumeIntegralInRange<size_t>(0, std::size(versions) - 1);
        return std::make_unique<FuzzHost>(versions[pick]);
    }

    void create(Slot& s) {
        if (!factory) return;
        static const char* const near[] = {"",
                                           "com.quorvane.vaskel",
                                           "com.quorvane.vaskel2 ",
                                           "com.quorvane.vaskel22",
                                           "COM.QUORVANE.VASKEL2",
                                           "urn:quorvane:vaskel2"};
        std::unique_ptr<FuzzHost> host = anyHost();
        const bool noHost = in.ConsumeIntegralInRange(0, 15) == 0;
        const bool noId = in.ConsumeIntegralInRange(0, 15) == 0;
        const std::string id = anyId(clapfx::kPluginId, near, std::size(near));
        const unsigned seed = in.ConsumeIntegral<unsigned>();
        std::srand(seed);
        const clap_plugin* plugin = nullptr;
        inHostMode("create_plugin", [&] {
            plugin = factory->create_plugin(factory, noHost ? nullptr : &host->host,
                                            noId ? nullptr : id.c_str());
        });
        const bool good =
            !noHost && !noId && host->host.clap_version.major >= 1 && sameId(id, clapfx::kPluginId);
        require((plugin != nullptr) == good);
        require(host->calls == 0);  // no host call before init
        if (!plugin) return;
        require(plugin->desc && std::strcmp(plugin->desc->id, clapfx::kPluginId) == 0);
        s.host = std::move(host);
        s.plugin = plugin;
        s.stage = Stage::created;
        s.rate = kFirstRate;
        s.ranSinceRest = false;
        s.vst = twin::make(seed, kFirstRate);
        require(twin::cascadesCanRest(kFirstRate));
        for (int i = 0; i < kRestingTwins; ++i)
            s.restingTwins.push_back(twin::makeResting(seed, kFirstRate));
    }

    static void stopComparing(Slot& s) {
        twin::close(s.vst);
        for (AEffect*& resting : s.restingTwins) twin::close(resting);
        s.restingTwins.clear();
    }

    void destroy(Slot& s) {
        inHostMode("destroy", [&] { s.plugin->destroy(s.plugin); });
        stopComparing(s);
        s = Slot{};  // the host struct goes after the instance
    }

    void init(Slot& s) {
        bool ok = false;
        inHostMode("init", [&] { ok = s.plugin->init(s.plugin); });
        require(ok);
        s.stage = Stage::inactive;
    }

    // The twin's settings as its chunk holds them, bit for bit.
    static core::Settings twinSettings(AEffect* vst) {
        void* data = nullptr;
        const VstIntPtr size = vst->dispatcher(vst, effGetChunk, 0, 0, &data, 0.0f);
        require(size == static_cast<VstIntPtr>(core::kStateSize) && data);
        core::Settings settings;
        std::memcpy(&settings.lowpass, data, 4);
        std::memcpy(&settings.hipass, static_cast<unsigned char*>(data) + 4, 4);
        return settings;
    }

    // The cascades back to rest, the noise running on: once the twin has
    // processed audio, a resting twin takes its place with its settings.
    static void restart(Slot& s) {
        if (s.compared() && s.ranSinceRest) {
            if (s.restingTwins.empty()) {
                stopComparing(s);
            } else {
                const core::Settings settings = twinSettings(s.vst);
                twin::close(s.vst);
                s.vst = s.restingTwins.back();
                s.restingTwins.pop_back();
                s.vst->setParameter(s.vst, 0, settings.lowpass);
                s.vst->setParameter(s.vst, 1, settings.hipass);
                s.vst->dispatcher(s.vst, effSetSampleRate, 0, 0, nullptr, s.rate);
            }
        }
        s.ranSinceRest = false;
    }

    void dispatchTwin(Slot& s, VstInt32 opcode, VstIntPtr value) {
        if (s.vst) s.vst->dispatcher(s.vst, opcode, 0, value, nullptr, 0.0f);
    }

    uint32_t anyFrameLimit() {
        static const uint32_t limits[] = {1, 64, 512, 4096, 0, UINT32_MAX, INT32_MAX};
        return in.ConsumeBool() ? limits[in.ConsumeIntegralInRange<size_t>(0, 6)]
                                : in.ConsumeIntegral<uint32_t>();
    }

    void activate(Slot& s) {
        const double rate = anyRate(in);
        const uint32_t minFrames = anyFrameLimit(), maxFrames = anyFrameLimit();
        bool ok = false;
        inHostMode("activate",
                   [&] { ok = s.plugin->activate(s.plugin, rate, minFrames, maxFrames); });
        require(ok);
        s.stage = Stage::active;
        s.rate = twin::recordFloat(rate);
        restart(s);
        if (s.vst) s.vst->dispatcher(s.vst, effSetSampleRate, 0, 0, nullptr, s.rate);
        dispatchTwin(s, effMainsChanged, 1);
    }

    void deactivate(Slot& s) {
        inHostMode("deactivate", [&] { s.plugin->deactivate(s.plugin); });
        s.stage = Stage::inactive;
        dispatchTwin(s, effMainsChanged, 0);
    }

    void startProcessing(Slot& s) {
        bool ok = false;
        inHostMode("start_processing", [&] { ok = s.plugin->start_processing(s.plugin); });
        require(ok);
        s.stage = Stage::processing;
        dispatchTwin(s, effStartProcess, 0);
    }

    void stopProcessing(Slot& s) {
        inHostMode("stop_processing", [&] { s.plugin->stop_processing(s.plugin); });
        s.stage = Stage::active;
        dispatchTwin(s, effStopProcess, 0);
    }

    void reset(Slot& s) {
        inHostMode("reset", [&] { s.plugin->reset(s.plugin); });
        restart(s);
    }

    // One step of the lifecycle that the instance's stage allows. Restarts
    // are rarer than the rest: each one after audio uses up a resting twin.
    void lifecycle(Slot& s) {
        const int pick = in.ConsumeIntegralInRange(0, 7);
        switch (s.stage) {
            case Stage::created:
                return pick == 0 ? destroy(s) : init(s);
            case Stage::inactive:
                return pick == 0 ? destroy(s) : activate(s);
            case Stage::active:
                return pick == 0 ? deactivate(s) : pick == 1 ? reset(s) : startProcessing(s);
            case Stage::processing:
                return pick == 0 ? reset(s) : stopProcessing(s);
        }
    }

    // ---- events -----------------------------------------------------------

    double anyValue() {
        static const double values[] = {0.0,
                                        1.0,
                                        0.5,
                                        0.25,
                                        -0.0,
                                        -1.0,
                                        2.0,
                                        1e-3,
                                        0.999,
                                        kNaN,
                                        -kNaN,
                                        kInfinity,
                                        -kInfinity,
                                        1e300,
                                        -1e300,
                                        FLT_MAX,
                                        0x1.fffffe8p127,
                                        0x1.ffffffp127,
                                        4.9e-324,
                                        1e-40,
                                        FLT_MIN,
                                        1.0 + 1e-12};
        return anyNumber(in, values, -0.1, 1.1);
    }

    uint32_t anyParamId() {
        static const uint32_t ids[] = {0, 1, 0, 1, 2, 3, UINT32_MAX, 0x80000000u};
        return in.ConsumeIntegralInRange(0, 7) ? ids[in.ConsumeIntegralInRange<size_t>(0, 7)]
                                               : in.ConsumeIntegral<uint32_t>();
    }

    // The frame of the next event: mostly in order inside the block, now and
    // then the same as the last, earlier, at or past the end, or any.
    uint32_t anyTime(uint32_t last, uint32_t frames) {
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:
                return last;
            case 1:
                return in.ConsumeIntegralInRange(0u, last);
            case 2:
                return frames + in.ConsumeIntegralInRange(0u, 2u);
            case 3:
                return in.ConsumeIntegral<uint32_t>();
            default:
                return frames > last ? in.ConsumeIntegralInRange(last, frames - 1) : last;
        }
    }

    // One event. A parameter value event whole, or one the plug-in must skip:
    // too short, of another space or type, an unknown id; or another kind of
    // event, or raw bytes of any size. Its allocation is exactly its size
    // (at least a header's).
    void addEvent(FuzzEvents& events, uint32_t time) {
        clap_event_param_value e;
        std::memset(&e, 0, sizeof e);
        e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        e.header.flags = in.ConsumeIntegralInRange(0u, 3u);
        e.param_id = anyParamId();
        e.cookie = reinterpret_cast<void*>(in.ConsumeIntegral<uintptr_t>());
        e.note_id = e.port_index = e.channel = e.key = -1;
        e.value = anyValue();
        size_t bytes = sizeof e;
        switch (in.ConsumeIntegralInRange(0, 15)) {
            case 0: {  // too short for the value, or for anything but a header
                static const uint32_t shortSizes[] = {0, 8, 16, 20, 24, sizeof e - 8, sizeof e - 1};
                e.header.size = shortSizes[in.ConsumeIntegralInRange<size_t>(0, 6)];
                bytes = std::max<size_t>(e.header.size, sizeof e.header);
                break;
            }
            case 1:  // modulation, gestures, transport, notes, MIDI, or any type
                e.header.type = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint16_t>(0, 12)
                                                 : in.ConsumeIntegral<uint16_t>();
                break;
            case 2:
                e.header.space_id = in.ConsumeIntegral<uint16_t>();
                break;
            case 3: {  // raw bytes after a header that says what it likes
                const size_t n = in.ConsumeIntegralInRange<size_t>(sizeof e.header, 128);
                std::vector<unsigned char> raw = in.ConsumeBytes<unsigned char>(n);
                raw.resize(n);
                uint32_t
                    claimed;  // no larger than the allocation: a host's lie, not a hostile event
                std::memcpy(&claimed, raw.data(), 4);
                claimed = std::min<uint32_t>(claimed, static_cast<uint32_t>(n));
                std::memcpy(raw.data(), &claimed, 4);
                std::memcpy(raw.data() + 4, &time, 4);
                events.add(raw.data(), n);
                return;
            }
            case 4: {  // a longer event of this type: the value is read as usual
                const size_t n = sizeof e + in.ConsumeIntegralInRange<size_t>(1, 64);
                std::vector<unsigned char> longer(n, 0);
                e.header.size = static_cast<uint32_t>(n);
                std::memcpy(longer.data(), &e, sizeof e);
                events.add(longer.data(), n);
                return;
            }
            case 5:
                e.note_id = in.ConsumeIntegral<int32_t>();
                e.port_index = in.ConsumeIntegral<int16_t>();
                e.channel = in.ConsumeIntegral<int16_t>();
                e.key = in.ConsumeIntegral<int16_t>();
                break;
            default:
                break;
        }
        events.add(&e, bytes);
    }

    void anyEvents(FuzzEvents& events, uint32_t frames) {
        const int count =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 3) : in.ConsumeIntegralInRange(0, 24);
        uint32_t last = 0;
        for (int i = 0; i < count; ++i) {
            if (in.ConsumeIntegralInRange(0, 31) == 0) {
                events.addNull();
                continue;
            }
            last = anyTime(last, frames);
            addEvent(events, last);
        }
    }

    // The changes the plug-in must take from the list, in list order.
    static std::vector<Change> changesOf(const FuzzEvents& events) {
        std::vector<Change> changes;
        for (size_t i = 0; i < events.size(); ++i) {
            const clap_event_header* h = events.at(i);
            if (!h || h->size < sizeof(clap_event_param_value)) continue;
            if (h->space_id != CLAP_CORE_EVENT_SPACE_ID || h->type != CLAP_EVENT_PARAM_VALUE)
                continue;
            const auto* e = reinterpret_cast<const clap_event_param_value*>(h);
            if (e->param_id >= 2) continue;
            changes.push_back({h->time, e->param_id, twin::recordFloat(e->value)});
        }
        return changes;
    }

    // A null list now and then: the plug-in takes it as no events.
    const clap_input_events* listOrNull(const FuzzEvents& events, bool& null) {
        null = in.ConsumeIntegralInRange(0, 31) == 0;
        return null ? nullptr : events.get();
    }

    void flush(Slot& s) {
        FuzzEvents events;
        anyEvents(events, 0);
        bool null = false;
        const clap_input_events* list = listOrNull(events, null);
        FuzzOutputEvents out;
        const auto* params = extension<clap_plugin_params>(s, CLAP_EXT_PARAMS);
        inHostMode("flush", [&] { params->flush(s.plugin, list, &out.list); });
        require(out.pushed == 0);
        if (s.vst && !null)
            for (const Change& c : changesOf(events)) s.vst->setParameter(s.vst, c.id, c.value);
        checkValues(s);
    }

    // ---- process ----------------------------------------------------------

    struct Block {
        Pool<float> narrow;
        Pool<double> wide;
        std::vector<PortPlan> inputs, outputs;
    };

    int newBuffer(Block& b, bool wide) { return wide ? b.wide.add(in) : b.narrow.add(in); }
    static size_t bufferCount(const Block& b, bool wide) {
        return wide ? b.wide.clap.size() : b.narrow.clap.size();
    }

    // The widths a port carries: mostly one, now and then both or none.
    void chooseWidths(PortPlan& port) {
        const int kind = in.ConsumeIntegralInRange(0, 15);
        port.has32 = kind < 8 || kind == 12 || kind == 13;
        port.has64 = (kind >= 8 && kind < 12) || kind == 12 || kind == 14;
    }

    uint32_t anyChannelCount() {
        static const uint32_t odd[] = {0, 1, 3};
        return in.ConsumeIntegralInRange(0, 15) ? 2 : odd[in.ConsumeIntegralInRange(0, 2)];
    }

    // An input port's channels: fresh buffers, now and then a null one.
    void planInput(Block& b, PortPlan& port) {
        chooseWidths(port);
        port.channels = anyChannelCount();
        for (bool wide : {false, true}) {
            if (!port.has(wide)) continue;
            std::vector<int>& at = wide ? port.at64 : port.at32;
            for (uint32_t c = 0; c < port.channels; ++c)
                at.push_back(in.ConsumeIntegralInRange(0, 31) == 0 ? -1 : newBuffer(b, wide));
        }
    }

    // The main output's channels laid out against the main input: separate,
    // in place, crossed (left out on right in), or any buffer of the block.
    void planOutput(Block& b, PortPlan& port, const PortPlan* input, int layout) {
        chooseWidths(port);
        port.channels = anyChannelCount();
        for (bool wide : {false, true}) {
            if (!port.has(wide)) continue;
            std::vector<int>& at = wide ? port.at64 : port.at32;
            for (uint32_t c = 0; c < port.channels; ++c) {
                const uint32_t from = layout == 2 ? 1 - c % 2 : c;
                const bool shared = input && input->has(wide) && from < input->channels;
                int index = -1;
                if ((layout == 1 || layout == 2) && shared)
                    index = input->at(wide)[from];
                else if (layout == 3 && bufferCount(b, wide) > 0)
                    index = in.ConsumeIntegralInRange<int>(-1, int(bufferCount(b, wide)) - 1);
                if (index < 0 && in.ConsumeIntegralInRange(0, 31) != 0) index = newBuffer(b, wide);
                at.push_back(index);
            }
        }
    }

    void planPorts(Block& b) {
        static const uint32_t counts[] = {1, 1, 1, 1, 1, 1, 0, 2};
        const uint32_t inputs = counts[in.ConsumeIntegralInRange(0, 7)];
        const uint32_t outputs = counts[in.ConsumeIntegralInRange(0, 7)];
        b.inputs.resize(inputs);
        b.outputs.resize(outputs);
        for (PortPlan& port : b.inputs) planInput(b, port);
        const int layout = in.ConsumeIntegralInRange(0, 3);
        const PortPlan* mainInput = inputs ? &b.inputs[0] : nullptr;
        for (uint32_t i = 0; i < outputs; ++i)
            planOutput(b, b.outputs[i], mainInput, i == 0 ? layout : 0);
    }

    // The host's structs for a side's ports: channel arrays of exactly the
    // port's channel count, pointing into the CLAP side's buffers.
    struct PortStructs {
        std::vector<clap_audio_buffer> ports;
        std::vector<std::unique_ptr<float*[]>> arrays32;
        std::vector<std::unique_ptr<double*[]>> arrays64;
    };

    template <class Sample>
    static Sample** channelArray(std::vector<std::unique_ptr<Sample*[]>>& arrays,
                                 const std::vector<int>& at, Pool<Sample>& pool) {
        arrays.emplace_back(new Sample*[at.size()]);
        for (size_t c = 0; c < at.size(); ++c)
            arrays.back()[c] = at[c] < 0 ? nullptr : pool.clap[at[c]].get();
        return arrays.back().get();
    }

    void makeStructs(Block& b, const std::vector<PortPlan>& plans, PortStructs& s) {
        for (const PortPlan& plan : plans) {
            clap_audio_buffer port;
            port.data32 = plan.has32 ? channelArray(s.arrays32, plan.at32, b.narrow) : nullptr;
            port.data64 = plan.has64 ? channelArray(s.arrays64, plan.at64, b.wide) : nullptr;
            port.channel_count = plan.channels;
            port.latency = in.ConsumeIntegral<uint32_t>();
            port.constant_mask = in.ConsumeIntegral<uint64_t>();
            s.ports.push_back(port);
        }
    }

    // The twin's block: pieces split at the changes, setParameter before
    // each. A refused block only takes the changes.
    template <class Sample>
    static void runTwin(AEffect* e, Sample* const* inputs, Sample* const* outputs, uint32_t frames,
                        const std::vector<Change>& changes, bool audio) {
        uint32_t at = 0;
        const auto piece = [&](uint32_t end) {
            if (!audio || end <= at) return;
            Sample* in[2] = {inputs[0] + at, inputs[1] + at};
            Sample* out[2] = {outputs[0] + at, outputs[1] + at};
            const auto n = static_cast<VstInt32>(end - at);
            if constexpr (sizeof(Sample) == 4)
                e->processReplacing(e, in, out, n);
            else
                e->processDoubleReplacing(e, in, out, n);
            at = end;
        };
        for (const Change& c : changes) {
            piece(std::min(std::max(c.time, at), frames));
            e->setParameter(e, c.id, c.value);
        }
        piece(frames);
    }

    // The twin's copy of a port's first two channels in the output's width:
    // its own buffers where the widths agree, else a converted copy (exactly
    // to double, to the nearest float), or silence.
    template <class Sample>
    static void twinInputs(Block& b, const PortPlan* input, const BlockPath& path,
                           std::vector<Sample> (&converted)[2], Sample* (&channels)[2]) {
        for (int c = 0; c < 2; ++c) {
            converted[c].assign(b.narrow.frames, Sample(0));
            channels[c] = converted[c].data();
            if (!path.input) continue;
            const int at = input->at(path.inputWide)[c];
            if (path.inputWide == path.wide) {
                if constexpr (sizeof(Sample) == 8) channels[c] = b.wide.twin[at].get();
                if constexpr (sizeof(Sample) == 4) channels[c] = b.narrow.twin[at].get();
            } else if (path.inputWide) {
                const double* from = b.wide.twin[at].get();
                for (uint32_t k = 0; k < b.wide.frames; ++k)
                    converted[c][k] = Sample(twin::recordFloat(from[k]));
            } else {
                const float* from = b.narrow.twin[at].get();
                for (uint32_t k = 0; k < b.narrow.frames; ++k) converted[c][k] = Sample(from[k]);
            }
        }
    }

    template <class Sample>
    static void runTwinPath(Block& b, Slot& s, const BlockPath& path,
                            const std::vector<Change>& changes) {
        Pool<Sample>& pool = [&]() -> Pool<Sample>& {
            if constexpr (sizeof(Sample) == 8)
                return b.wide;
            else
                return b.narrow;
        }();
        std::vector<Sample> converted[2];
        Sample* inputs[2];
        const PortPlan* input = b.inputs.empty() ? nullptr : &b.inputs[0];
        twinInputs(b, input, path, converted, inputs);
        Sample* outputs[2] = {nullptr, nullptr};
        if (path.runs)
            for (int c = 0; c < 2; ++c) outputs[c] = pool.twin[b.outputs[0].at(path.wide)[c]].get();
        runTwin(s.vst, inputs, outputs, pool.frames, changes, path.runs);
        if (!path.runs || pool.frames == 0) return;
        // The resting twins' noise advances once per frame on either path.
        std::vector<Sample> silence(pool.frames, Sample(0)), sink(pool.frames);
        Sample* restIn[2] = {silence.data(), silence.data()};
        Sample* restOut[2] = {sink.data(), sink.data()};
        for (AEffect* resting : s.restingTwins)
            runTwin(resting, restIn, restOut, pool.frames, {}, true);
    }

    uint32_t anyFrames() {
        // Around the pipeline lengths (one cascade of 13 or 21 stages, or
        // both: 34) and the plug-in's conversion pieces of 256.
        static const uint32_t edges[] = {12, 13, 14,  20,  21,  22,   33,
                                         34, 35, 255, 256, 257, 4095, 4096};
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
                return in.ConsumeIntegralInRange(0u, 2u);
            case 1:
                return edges[in.ConsumeIntegralInRange<size_t>(0, std::size(edges) - 1)];
            case 2:
                return in.ConsumeIntegralInRange<uint32_t>(0, kMaxFrames);
            default:
                return in.ConsumeIntegralInRange(0u, 64u);
        }
    }

    static bool sameStruct(const clap_audio_buffer& a, const clap_audio_buffer& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    // The host's struct for one block over the ports' structs and the events.
    clap_process processFor(uint32_t frames, PortStructs& inputs, PortStructs& outputs,
                            const FuzzEvents& events, bool& nullEvents,
                            const clap_output_events* out) {
        clap_process block;
        block.steady_time = in.ConsumeBool() ? -1 : in.ConsumeIntegral<int64_t>();
        block.frames_count = frames;
        block.transport = nullptr;
        block.audio_inputs = inputs.ports.empty() ? nullptr : inputs.ports.data();
        block.audio_outputs = outputs.ports.empty() ? nullptr : outputs.ports.data();
        block.audio_inputs_count = static_cast<uint32_t>(inputs.ports.size());
        block.audio_outputs_count = static_cast<uint32_t>(outputs.ports.size());
        block.in_events = listOrNull(events, nullEvents);
        block.out_events = in.ConsumeIntegralInRange(0, 15) ? out : nullptr;
        return block;
    }

    // The twin runs the block as the plug-in had to; compared, every buffer
    // holds its bits, and a refused block has changed none.
    static void followOnTwin(Slot& s, Block& b, const BlockPath& path,
                             const std::vector<Change>& changes) {
        if (s.vst) {
            if (path.wide)
                runTwinPath<double>(b, s, path, changes);
            else
                runTwinPath<float>(b, s, path, changes);
        }
        if (path.runs && b.narrow.frames > 0) s.ranSinceRest = true;
        if ((s.vst || !path.runs) && (!b.narrow.same() || !b.wide.same())) {
            std::fprintf(stderr, "process: buffers differ from the VST 2 twin's (%u frames)\n",
                         b.narrow.frames);
            __builtin_trap();
        }
    }

    void process(Slot& s) {
        Block b;
        b.narrow.frames = b.wide.frames = anyFrames();
        planPorts(b);
        PortStructs inputs, outputs;
        makeStructs(b, b.inputs, inputs);
        makeStructs(b, b.outputs, outputs);
        const std::vector<clap_audio_buffer> inputsBefore = inputs.ports,
                                             outputsBefore = outputs.ports;
        FuzzEvents events;
        anyEvents(events, b.narrow.frames);
        bool nullEvents = false;
        FuzzOutputEvents out;
        const clap_process block =
            processFor(b.narrow.frames, inputs, outputs, events, nullEvents, &out.list);
        clap_process_status status = -1;
        inHostMode("process", [&] { status = s.plugin->process(s.plugin, &block); });

        const BlockPath path = pathOf(b.inputs.empty() ? nullptr : &b.inputs[0],
                                      b.outputs.empty() ? nullptr : &b.outputs[0]);
        require(out.pushed == 0);
        require(status == (path.runs || block.frames_count == 0 ? CLAP_PROCESS_CONTINUE
                                                                : CLAP_PROCESS_ERROR));
        checkPortStructs(inputs.ports, inputsBefore, outputs.ports, outputsBefore);
        followOnTwin(s, b, path, nullEvents ? std::vector<Change>{} : changesOf(events));
    }

    // Inputs untouched; of the outputs only the main port's constant mask,
    // which must then say no channel is constant.
    static void checkPortStructs(const std::vector<clap_audio_buffer>& inputs,
                                 const std::vector<clap_audio_buffer>& inputsBefore,
                                 const std::vector<clap_audio_buffer>& outputs,
                                 const std::vector<clap_audio_buffer>& outputsBefore) {
        for (size_t i = 0; i < inputs.size(); ++i) require(sameStruct(inputs[i], inputsBefore[i]));
        for (size_t i = 0; i < outputs.size(); ++i) {
            clap_audio_buffer expected = outputsBefore[i];
            if (i == 0) expected.constant_mask = 0;
            require(sameStruct(outputs[i], expected));
        }
    }

    // ---- params -----------------------------------------------------------

    // get_value for both ids equals the twin's getParameter, bit for bit.
    void checkValues(Slot& s) {
        if (!s.vst) return;
        const auto* params = extension<clap_plugin_params>(s, CLAP_EXT_PARAMS);
        for (clap_id id = 0; id < 2; ++id) {
            double value = 0.0;
            bool ok = false;
            inHostMode("get_value", [&] { ok = params->get_value(s.plugin, id, &value); });
            const double expected = s.vst->getParameter(s.vst, static_cast<VstInt32>(id));
            require(ok && bitsOf(value) == bitsOf(expected));
        }
    }

    uint32_t anyIndex() {
        return in.ConsumeBool() ? in.ConsumeIntegralInRange(0u, 3u)
                                : in.ConsumeIntegral<uint32_t>();
    }

    void paramCount(Slot& s, const clap_plugin_params* params) {
        uint32_t count = 0;
        inHostMode("params count", [&] { count = params->count(s.plugin); });
        require(count == 2);
        if (s.vst) require(static_cast<VstInt32>(count) == s.vst->numParams);
    }

    void paramInfo(Slot& s, const clap_plugin_params* params) {
        const uint32_t index = anyIndex();
        const bool null = in.ConsumeIntegralInRange(0, 15) == 0;
        std::unique_ptr<clap_param_info> info(new clap_param_info);
        std::memset(info.get(), 0xA5, sizeof *info);
        const clap_param_info before = *info;
        bool ok = false;
        inHostMode("get_info",
                   [&] { ok = params->get_info(s.plugin, index, null ? nullptr : info.get()); });
        require(ok == (!null && index < 2));
        if (!ok) {
            require(std::memcmp(info.get(), &before, sizeof before) == 0);
            return;
        }
        require(info->id == index && info->name[CLAP_NAME_SIZE - 1] == 0);
        require(info->min_value <= info->default_value && info->default_value <= info->max_value);
        require(std::isfinite(info->min_value) && std::isfinite(info->max_value));
        if (!s.vst) return;
        char name[kVstMaxParamStrLen + 1] = {};
        s.vst->dispatcher(s.vst, effGetParamName, static_cast<VstInt32>(index), 0, name, 0.0f);
        require(std::strcmp(name, info->name) == 0);
    }

    void paramValue(Slot& s, const clap_plugin_params* params) {
        const clap_id id = anyParamId();
        const bool null = in.ConsumeIntegralInRange(0, 15) == 0;
        double value = -7.0;
        bool ok = false;
        inHostMode("get_value",
                   [&] { ok = params->get_value(s.plugin, id, null ? nullptr : &value); });
        require(ok == (!null && id < 2));
        if (!ok) {
            require(value == -7.0);
            return;
        }
        if (s.vst) {
            const double expected = s.vst->getParameter(s.vst, static_cast<VstInt32>(id));
            require(bitsOf(value) == bitsOf(expected));
        }
    }

    uint32_t anyCapacity() {
        static const uint32_t capacities[] = {0, 1, 2, 3, 5, 8, 9, 12, 16, 64, 256};
        return in.ConsumeBool() ? capacities[in.ConsumeIntegralInRange<size_t>(0, 10)]
                                : in.ConsumeIntegralInRange(0u, 300u);
    }

    // The plug-in's text in the host's mode is core's in the default mode,
    // at the rate the instance has; written only within the capacity.
    void valueToText(Slot& s, const clap_plugin_params* params) {
        const clap_id id = anyParamId();
        const double value = anyValue();
        const uint32_t capacity = anyCapacity();
        const bool null = in.ConsumeIntegralInRange(0, 31) == 0;
        std::unique_ptr<char[]> text(new char[capacity]), expected(new char[capacity]);
        std::memset(text.get(), 0x5A, capacity);
        std::memset(expected.get(), 0x5A, capacity);
        bool ok = false;
        inHostMode("value_to_text", [&] {
            ok = params->value_to_text(s.plugin, id, value, null ? nullptr : text.get(), capacity);
        });
        if (null) {
            require(!ok);
            return;
        }
        const bool want = core::edgeText(id, value, s.rate, expected.get(), capacity);
        require(ok == want && std::memcmp(text.get(), expected.get(), capacity) == 0);
        if (ok) require(std::memchr(text.get(), 0, capacity) != nullptr);
    }

    std::string anyText(Slot& s) {
        static const char* const texts[] = {
            "80 Hz",       "80Hz",   "1.2kHz", "1.2 KHZ", "off",
            "0.5",         "0",      "1",      "-0.5",    "2",
            "> 22.05 kHz", "nan",    "inf",    "-inf",    "1e999 Hz",
            "0 Hz",        "-80 Hz", "",       " ",       "4.700e-16 Hz",
            "3.618 kHz",   "1 MHz",  "1 GHz",  "0x10",    "80 Hz trailing"};
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return in.ConsumeRandomLengthString(200);
            case 1: {  // a text the plug-in printed itself
                char text[256];
                if (!core::edgeText(anyParamId(), anyValue(), s.rate, text, sizeof text)) return "";
                return text;
            }
            default:
                return texts[in.ConsumeIntegralInRange<size_t>(0, std::size(texts) - 1)];
        }
    }

    void textToValue(Slot& s, const clap_plugin_params* params) {
        const clap_id id = anyParamId();
        const std::string text = anyText(s);
        const bool nullText = in.ConsumeIntegralInRange(0, 31) == 0;
        const bool nullValue = in.ConsumeIntegralInRange(0, 31) == 0;
        double value = -7.0;
        bool ok = false;
        inHostMode("text_to_value", [&] {
            ok = params->text_to_value(s.plugin, id, nullText ? nullptr : text.c_str(),
                                       nullValue ? nullptr : &value);
        });
        if (nullText || nullValue) {
            require(!ok);
            return;
        }
        double expected = -7.0;
        const bool want = core::valueFromText(id, text.c_str(), s.rate, &expected);
        require(ok == want && bitsOf(value) == bitsOf(ok ? expected : -7.0));
    }

    // Every text the plug-in prints for a value from 0 to 1, and at a usable
    // rate for any value, reads back as a value that prints it again. Without
    // a rate the text of a value outside 0..1 is that value, which no text
    // reads as; if it reads, it reads as one that prints it again.
    void textRoundTrip(Slot& s, const clap_plugin_params* params) {
        const clap_id id = in.ConsumeIntegralInRange(0u, 1u);
        const double value = anyValue();
        const bool mustRead = (value >= 0 && value <= 1) || (std::isfinite(s.rate) && s.rate > 0);
        char text[256], again[256];
        bool printed = false, read = false, reprinted = false;
        double parsed = -7.0;
        inHostMode("value_to_text", [&] {
            printed = params->value_to_text(s.plugin, id, value, text, sizeof text);
        });
        require(printed);
        inHostMode("text_to_value",
                   [&] { read = params->text_to_value(s.plugin, id, text, &parsed); });
        if (!read) {
            if (!mustRead) return;
            std::fprintf(stderr, "text_to_value refuses \"%s\" (id %u, %.17g at %.9g Hz)\n", text,
                         id, value, double(s.rate));
            __builtin_trap();
        }
        inHostMode("value_to_text", [&] {
            reprinted = params->value_to_text(s.plugin, id, parsed, again, sizeof again);
        });
        if (!reprinted || std::strcmp(text, again) != 0) {
            std::fprintf(stderr, "\"%s\" reads as %.17g, which prints \"%s\" (id %u, %.9g Hz)\n",
                         text, parsed, again, id, double(s.rate));
            __builtin_trap();
        }
    }

    void paramCall(Slot& s) {
        const auto* params = extension<clap_plugin_params>(s, CLAP_EXT_PARAMS);
        switch (in.ConsumeIntegralInRange(0, 6)) {
            case 0:
                return paramCount(s, params);
            case 1:
                return paramInfo(s, params);
            case 2:
                return paramValue(s, params);
            case 3:
            case 4:
                return valueToText(s, params);
            case 5:
                return textToValue(s, params);
            default:
                return textRoundTrip(s, params);
        }
    }

    // ---- state ------------------------------------------------------------

    StreamBehaviour anyBehaviour() {
        StreamBehaviour b;
        if (in.ConsumeBool()) b.perCall = in.ConsumeIntegralInRange<uint64_t>(1, 9);
        if (in.ConsumeIntegralInRange(0, 3) == 0)
            b.failAt = in.ConsumeIntegralInRange<uint64_t>(0, 8);
        if (in.ConsumeIntegralInRange(0, 3) == 0)
            b.endAt = in.ConsumeIntegralInRange<uint64_t>(0, 8);
        b.overAnswer = in.ConsumeIntegralInRange(0, 15) == 0;
        return b;
    }

    std::vector<unsigned char> twinChunk(AEffect* vst) {
        void* data = nullptr;
        const VstIntPtr size = vst->dispatcher(vst, effGetChunk, 0, 0, &data, 0.0f);
        require(size == static_cast<VstIntPtr>(core::kStateSize) && data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return {bytes, bytes + size};
    }

    // True only with all 8 bytes through; what was written is the twin's chunk so far.
    void save(Slot& s) {
        const auto* state = extension<clap_plugin_state>(s, CLAP_EXT_STATE);
        FuzzOutStream stream;
        stream.behaviour = anyBehaviour();
        const bool null = in.ConsumeIntegralInRange(0, 31) == 0;
        bool ok = false;
        inHostMode("state save",
                   [&] { ok = state->save(s.plugin, null ? nullptr : &stream.stream); });
        const StreamRecord& r = stream.record;
        require(ok == (!null && !r.refused && r.bytes.size() == core::kStateSize));
        if (!s.vst) return;
        const std::vector<unsigned char> chunk = twinChunk(s.vst);
        require(std::equal(r.bytes.begin(), r.bytes.end(), chunk.begin()));
    }

    // True only with all 8 bytes read: the twin then takes them as a chunk.
    // Anything less changes nothing.
    void load(Slot& s) {
        const auto* state = extension<clap_plugin_state>(s, CLAP_EXT_STATE);
        FuzzInStream stream;
        stream.source = in.ConsumeBytes<unsigned char>(in.ConsumeIntegralInRange(0, 12));
        stream.behaviour = anyBehaviour();
        const bool null = in.ConsumeIntegralInRange(0, 31) == 0;
        bool ok = false;
        inHostMode("state load",
                   [&] { ok = state->load(s.plugin, null ? nullptr : &stream.stream); });
        const StreamRecord& r = stream.record;
        require(ok == (!null && !r.refused && r.bytes.size() == core::kStateSize));
        if (ok && s.vst) {
            std::vector<unsigned char> chunk = r.bytes;
            s.vst->dispatcher(s.vst, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()),
                              chunk.data(), 0.0f);
        }
        checkValues(s);
    }

    // ---- ports, latency, tail, extensions ----------------------------------

    void audioPorts(Slot& s) {
        const auto* ports = extension<clap_plugin_audio_ports>(s, CLAP_EXT_AUDIO_PORTS);
        const bool input = in.ConsumeBool();
        if (in.ConsumeBool()) {
            uint32_t count = 0;
            inHostMode("audio ports count", [&] { count = ports->count(s.plugin, input); });
            require(count == 1);
            return;
        }
        const uint32_t index = anyIndex();
        const bool null = in.ConsumeIntegralInRange(0, 15) == 0;
        std::unique_ptr<clap_audio_port_info> info(new clap_audio_port_info);
        std::memset(info.get(), 0xA5, sizeof *info);
        bool ok = false;
        inHostMode("audio ports get",
                   [&] { ok = ports->get(s.plugin, index, input, null ? nullptr : info.get()); });
        require(ok == (!null && index == 0));
        if (!ok) return;
        require(info->channel_count == 2 && (info->flags & CLAP_AUDIO_PORT_IS_MAIN));
        require(info->name[CLAP_NAME_SIZE - 1] == 0 && info->port_type &&
                std::strcmp(info->port_type, CLAP_PORT_STEREO) == 0);
        if (s.vst)
            require(VstInt32(info->channel_count) ==
                    (input ? s.vst->numInputs : s.vst->numOutputs));
    }

    void latency(Slot& s) {
        const auto* ext = extension<clap_plugin_latency>(s, CLAP_EXT_LATENCY);
        uint32_t frames = 1;
        inHostMode("latency get", [&] { frames = ext->get(s.plugin); });
        if (s.vst) require(static_cast<VstInt32>(frames) == s.vst->initialDelay);
    }

    // The tail of the twin's settings at the instance's rate, computed in
    // the default mode. A host reads INT32_MAX and above as a tail without
    // end: so must be a ring that long, and only one.
    void tail(Slot& s) {
        const auto* ext = extension<clap_plugin_tail>(s, CLAP_EXT_TAIL);
        uint32_t frames = 0;
        inHostMode("tail get", [&] { frames = ext->get(s.plugin); });
        if (!s.vst) return;
        const uint32_t exact = core::tailFrames(s.rate, twinSettings(s.vst));
        if (exact >= uint32_t{INT32_MAX})
            require(frames >= uint32_t{INT32_MAX});
        else
            require(frames == exact);
    }

    void getExtension(Slot& s) {
        static const char* const ids[] = {CLAP_EXT_AUDIO_PORTS,
                                          CLAP_EXT_PARAMS,
                                          CLAP_EXT_STATE,
                                          CLAP_EXT_LATENCY,
                                          CLAP_EXT_TAIL,
                                          "clap.gui",
                                          "clap.note-ports",
                                          "clap.thread-check",
                                          "clap.log",
                                          "clap.state-context/2",
                                          "clap.audio-ports-config",
                                          "clap.params/2",
                                          "",
                                          "clap.tail "};
        const int kind = in.ConsumeIntegralInRange(0, 7);
        const std::string id = kind == 0
                                   ? in.ConsumeRandomLengthString(300)
                                   : ids[in.ConsumeIntegralInRange<size_t>(0, std::size(ids) - 1)];
        const bool null = in.ConsumeIntegralInRange(0, 31) == 0;
        const void* found = reinterpret_cast<const void*>(1);
        inHostMode("get_extension",
                   [&] { found = s.plugin->get_extension(s.plugin, null ? nullptr : id.c_str()); });
        bool offered = false;
        for (int i = 0; i < 5; ++i) offered = offered || (!null && sameId(id, ids[i]));
        require((found != nullptr) == offered);
    }

    // ---- the session ------------------------------------------------------

    void step() {
        Slot& s = slots[in.ConsumeIntegralInRange(0, kSlots - 1)];
        const int op = in.ConsumeIntegralInRange(0, 19);
        switch (op) {
            case 0:
                return chooseHostMode();
            case 1:
                return in.ConsumeBool() ? entryInit() : entryDeinit();
            case 2:
                return in.ConsumeBool() ? getFactory() : queryFactory();
            default:
                break;
        }
        if (!s.plugin) {
            if (op < 8) create(s);
            return;
        }
        if (s.stage == Stage::created) return lifecycle(s);
        switch (op) {
            case 3:
            case 4:
                return lifecycle(s);
            case 11:
                return flush(s);
            case 12:
            case 13:
                return paramCall(s);
            case 14:
                return save(s);
            case 15:
                return load(s);
            case 16:
                return audioPorts(s);
            case 17:
                if (s.stage >= Stage::active && in.ConsumeBool()) return latency(s);
                return tail(s);
            case 18:
                return getExtension(s);
            default:
                return s.stage == Stage::processing ? process(s) : lifecycle(s);
        }
    }

    // An instance ready for blocks, the way most sessions begin.
    void begin() {
        requireNoFactory();  // every earlier session ended with its last deinit
        entryInit();
        Slot& s = slots[0];
        create(s);
        if (!s.plugin) return;
        init(s);
        activate(s);
        startProcessing(s);
    }

    void end() {
        for (Slot& s : slots) {
            if (!s.plugin) continue;
            if (s.stage == Stage::processing) stopProcessing(s);
            if (s.stage == Stage::active) deactivate(s);
            destroy(s);
        }
        while (initCount > 0) entryDeinit();
        requireNoFactory();
    }

    void requireNoFactory() {
        const void* none = reinterpret_cast<const void*>(1);
        inHostMode("get_factory", [&] { none = clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID); });
        require(none == nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Session session(in);
    session.begin();
    while (in.remaining_bytes() > 0) session.step();
    session.end();
    return 0;
}
