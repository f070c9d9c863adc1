// libFuzzer target: the input bytes are read as an LV2 host's session on up
// to four instances from lv2_descriptor, each paired with a VST 2 instance
// made through VSTPluginMain right after srand(the same seed), and driven the
// same way: the LV2 rate as the float the VST 2 record carries, the control
// cells through setParameter (an unconnected control as its default), run as
// processReplacing on buffers of the same layout and content. After every run
// each buffer must hold the same bits on both sides, and a run with an audio
// port unconnected must leave every buffer as it was. Audio buffers are
// allocated at exactly the frame count they were made for, so AddressSanitizer
// sees the first sample read or written past them. The LV2 entries are called
// in a host's floating-point mode and must give it back; the VST 2 side runs
// in the default mode. The plug-in's sources are linked in, instrumented.
#include <fuzzer/FuzzedDataProvider.h>
#include <lv2/core/lv2.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/hostile_input.h"
#include "fuzz/vst2_twin.h"
#include "host/vst_abi.h"

namespace {

constexpr int kSlots = 4;
constexpr uint32_t kPortCount = 6;  // left in, right in, left out, right out, lowpass, hipass
constexpr int kAudioPorts = 4;
constexpr uint32_t kLowpassPort = 4;
constexpr float kControlDefaults[2] = {1.0f, 0.0f};
// VST 2 instances kept at rest for each pair, one used up per activate after audio.
constexpr int kRestingTwins = 3;
constexpr unsigned kDefaultCsr = 0x1F80;

using Buffer = std::unique_ptr<float[]>;

struct Pair {
    LV2_Handle lv2 = nullptr;
    AEffect* vst = nullptr;              // driven as the LV2 instance is
    std::vector<AEffect*> restingTwins;  // cascades never run, noise in step with vst
    bool compared = true;                // false once the VST 2 side cannot follow
    bool ranSinceRest = false;           // audio processed since instantiate or activate
    float rate = 0.0f;
    // Audio buffers of `frames` samples each; the VST 2 side has copies of the
    // same layout. Each audio port reads the pool buffer of its index, or none.
    int frames = 0;
    std::vector<Buffer> pool, mirror;
    int audio[kAudioPorts] = {-1, -1, -1, -1};
    // Control cells owned by the host; each control port reads one of them or none.
    std::unique_ptr<float> cells[2];
    int control[2] = {-1, -1};
};

struct Session {
    explicit Session(FuzzedDataProvider& input) : in(input) {}

    FuzzedDataProvider& in;
    const LV2_Descriptor* descriptor = nullptr;
    Pair pairs[kSlots];
    unsigned hostCsr = kDefaultCsr;
    // The buffers before a run, and the copy of them each resting twin processes.
    std::vector<Buffer> before, twinBuffers;

    // One LV2 entry in the host's mode; the mode must come back unchanged.
    template <typename Call>
    void inHostMode(Call call) {
        _mm_setcsr(hostCsr);
        call();
        const unsigned after = _mm_getcsr();
        _mm_setcsr(kDefaultCsr);
        require(after == hostCsr);
    }

    void chooseHostMode() {
        // Flush-to-zero with denormals-are-zero (Ardour), directed roundings,
        // exceptions unmasked, flags pending, or any valid bits.
        static const unsigned modes[] = {0x1F80, 0x9FC0, 0x7F80, 0x5F80, 0x3F80,
                                         0x1900, 0x9FC1, 0x0000, 0xFFBF};
        const int pick = in.ConsumeIntegralInRange(0, 9);
        hostCsr = pick < 9 ? modes[pick] : in.ConsumeIntegral<uint16_t>();
    }

    static void stopComparing(Pair& p) {
        twin::close(p.vst);
        for (AEffect*& resting : p.restingTwins) twin::close(resting);
        p.restingTwins.clear();
        p.compared = false;
    }

    void queryDescriptor() {
        const uint32_t index =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(0u, 3u) : in.ConsumeIntegral<uint32_t>();
        const LV2_Descriptor* d = lv2_descriptor(index);
        require(index == 0 ? d == descriptor : d == nullptr);
        if (!d) return;
        const std::string uri = in.ConsumeRandomLengthString(200);
        require(d->extension_data(uri.c_str()) == nullptr);
    }

    // Features the plug-in needs none of: none at all, an empty list, or a
    // few with fuzzed URIs and data that it must not touch.
    struct Features {
        std::vector<std::string> uris;
        std::vector<LV2_Feature> features;
        std::vector<const LV2_Feature*> list;
        const LV2_Feature* const* get() const { return list.empty() ? nullptr : list.data(); }
    };

    Features anyFeatures() {
        Features f;
        const int count = in.ConsumeIntegralInRange(-1, 3);
        if (count < 0) return f;
        for (int i = 0; i < count; ++i) f.uris.push_back(in.ConsumeRandomLengthString(100));
        for (const std::string& uri : f.uris) f.features.push_back({uri.c_str(), nullptr});
        for (const LV2_Feature& feature : f.features) f.list.push_back(&feature);
        f.list.push_back(nullptr);
        return f;
    }

    void instantiate(Pair& p) {
        const double rate = anyRate(in);
        const unsigned seed = in.ConsumeIntegral<unsigned>();
        const int pathKind = in.ConsumeIntegralInRange(0, 2);
        const std::string path = pathKind == 2 ? in.ConsumeRandomLengthString(300) : "";
        const Features features = anyFeatures();
        std::srand(seed);
        inHostMode([&] {
            p.lv2 = descriptor->instantiate(descriptor, rate, pathKind ? path.c_str() : nullptr,
                                            features.get());
        });
        require(p.lv2 != nullptr);
        p.rate = twin::recordFloat(rate);
        p.vst = twin::make(seed, p.rate);
        if (twin::cascadesCanRest(p.rate))
            for (int i = 0; i < kRestingTwins; ++i)
                p.restingTwins.push_back(twin::makeResting(seed, p.rate));
        p.compared = true;
        p.ranSinceRest = false;
        for (std::unique_ptr<float>& cell : p.cells) cell = std::make_unique<float>(0.0f);
    }

    void cleanup(Pair& p) {
        inHostMode([&] { descriptor->cleanup(p.lv2); });
        stopComparing(p);
        p = Pair{};  // the host frees its buffers after the instance
    }

    // The cascades go back to rest, the noise runs on: a resting twin takes
    // the place of the VST 2 instance once that has processed audio.
    void activate(Pair& p) {
        inHostMode([&] { descriptor->activate(p.lv2); });
        if (p.compared && p.ranSinceRest) {
            if (p.restingTwins.empty()) {
                stopComparing(p);
            } else {
                twin::close(p.vst);
                p.vst = p.restingTwins.back();
                p.restingTwins.pop_back();
            }
        }
        p.ranSinceRest = false;
        if (p.vst) p.vst->dispatcher(p.vst, effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    void deactivate(Pair& p) {
        inHostMode([&] { descriptor->deactivate(p.lv2); });
        if (p.vst) p.vst->dispatcher(p.vst, effMainsChanged, 0, 0, nullptr, 0.0f);
    }

    void connect(Pair& p, uint32_t port, void* data) {
        inHostMode([&] { descriptor->connect_port(p.lv2, port, data); });
    }

    void* audioTarget(Pair& p, int port) {
        return p.audio[port] < 0 ? nullptr : p.pool[p.audio[port]].get();
    }
    void* controlTarget(Pair& p, int which) {
        return p.control[which] < 0 ? nullptr : p.cells[p.control[which]].get();
    }
    void* target(Pair& p, uint32_t port) {
        return port < kAudioPorts ? audioTarget(p, port) : controlTarget(p, port - kLowpassPort);
    }

    // Fresh buffers of exactly the next run's length, laid out as the host
    // chooses: separate, in place, crossed, shared, or a port left unconnected.
    void reconnectAudio(Pair& p) {
        static const int layouts[][kAudioPorts] = {
            {0, 1, 2, 3},  // separate
            {0, 1, 0, 1},  // in place
            {0, 1, 1, 0},  // in place, channels crossed
        };
        const int frames = anyFrames(in);
        const int layout = in.ConsumeIntegralInRange(0, 3);
        int buffers = layout == 0 ? 4 : 2;
        if (layout < 3) {
            std::memcpy(p.audio, layouts[layout], sizeof p.audio);
        } else {
            buffers = in.ConsumeIntegralInRange(1, kAudioPorts);
            for (int& port : p.audio) port = in.ConsumeIntegralInRange(-1, buffers - 1);
        }
        std::vector<Buffer> pool, mirror;
        for (int i = 0; i < buffers; ++i) {
            pool.emplace_back(new float[frames]);
            mirror.emplace_back(new float[frames]);
        }
        p.frames = frames;
        p.pool.swap(pool);
        p.mirror.swap(mirror);
        const int first = in.ConsumeIntegralInRange(0, kAudioPorts - 1);
        for (int i = 0; i < kAudioPorts; ++i) {
            const int port = (first + i) % kAudioPorts;
            connect(p, port, audioTarget(p, port));
        }
    }

    void connectControl(Pair& p) {
        const int which = in.ConsumeIntegralInRange(0, 1);
        p.control[which] = in.ConsumeIntegralInRange(-1, 1);
        connect(p, kLowpassPort + which, controlTarget(p, which));
    }

    // A port the plug-in lacks takes any pointer and changes nothing; a port
    // it has may point at freed memory until it is connected again before run.
    void strayConnect(Pair& p) {
        void* stale;
        {
            std::unique_ptr<float[]> freed(new float[1]);
            stale = freed.get();
        }
        if (in.ConsumeBool()) {
            const uint32_t port = in.ConsumeBool() ? in.ConsumeIntegralInRange(kPortCount, 64u)
                                                   : in.ConsumeIntegral<uint32_t>();
            if (port < kPortCount) return;
            void* data =
                in.ConsumeBool() ? stale : reinterpret_cast<void*>(in.ConsumeIntegral<uintptr_t>());
            connect(p, port, data);
            return;
        }
        const uint32_t port = in.ConsumeIntegralInRange(0u, kPortCount - 1);
        connect(p, port, stale);
        connect(p, port, target(p, port));
    }

    float anyControl() {
        static const float values[] = {0.0f, 1.0f, 0.5f, 0.001f, 0.999f, -0.0f, -1.0f, 2.0f};
        return anyNumber(in, values, -0.1f, 1.1f);
    }

    float controlValue(Pair& p, int which) {
        return p.control[which] < 0 ? kControlDefaults[which] : *p.cells[p.control[which]];
    }

    static void copyPool(const std::vector<Buffer>& from, std::vector<Buffer>& to, int frames) {
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) {
            if (!to[i]) to[i].reset(new float[kMaxFrames]);
            std::memcpy(to[i].get(), from[i].get(), sizeof(float) * frames);
        }
    }

    void processReplacing(AEffect* e, const Pair& p, std::vector<Buffer>& buffers,
                          uint32_t frames) {
        float* inputs[2] = {buffers[p.audio[0]].get(), buffers[p.audio[1]].get()};
        float* outputs[2] = {buffers[p.audio[2]].get(), buffers[p.audio[3]].get()};
        e->processReplacing(e, inputs, outputs, static_cast<VstInt32>(frames));
    }

    void run(Pair& p) {
        const bool fresh = p.pool.empty() ? in.ConsumeBool() : in.ConsumeIntegralInRange(0, 3) != 0;
        if (fresh) reconnectAudio(p);
        bool connected = true;
        for (int port : p.audio) connected = connected && port >= 0;
        // With an audio port unconnected the plug-in touches no buffer, at any length.
        uint32_t frames = static_cast<uint32_t>(p.frames);
        if (!connected && in.ConsumeBool())
            frames = in.ConsumeIntegral<uint32_t>();
        else if (in.ConsumeIntegralInRange(0, 4) == 0)
            frames = in.ConsumeIntegralInRange(0, p.frames);
        for (Buffer& b : p.pool) fillSamples(in, b.get(), p.frames);
        copyPool(p.pool, p.mirror, p.frames);
        for (std::unique_ptr<float>& cell : p.cells)
            if (in.ConsumeBool()) *cell = anyControl();
        const bool twinsRun = connected && p.compared && !p.restingTwins.empty();
        if (twinsRun) copyPool(p.pool, before, p.frames);

        inHostMode([&] { descriptor->run(p.lv2, frames); });

        if (connected && p.compared) {
            p.vst->setParameter(p.vst, 0, controlValue(p, 0));
            p.vst->setParameter(p.vst, 1, controlValue(p, 1));
            processReplacing(p.vst, p, p.mirror, frames);
            for (AEffect* resting : p.restingTwins) {
                copyPool(before, twinBuffers, p.frames);
                processReplacing(resting, p, twinBuffers, frames);
            }
        }
        if (connected && frames > 0) p.ranSinceRest = true;
        // Unconnected, nothing may change; connected, every bit as the VST 2 side.
        if (p.compared || !connected)
            for (size_t i = 0; i < p.pool.size(); ++i)
                require(std::memcmp(p.pool[i].get(), p.mirror[i].get(), sizeof(float) * p.frames) ==
                        0);
    }

    void step() {
        Pair& p = pairs[in.ConsumeIntegralInRange(0, kSlots - 1)];
        const int op = in.ConsumeIntegralInRange(0, 15);
        if (!p.lv2) {
            if (op < 4) instantiate(p);
            return;
        }
        switch (op) {
            case 0:
                queryDescriptor();
                break;
            case 1:
                chooseHostMode();
                break;
            case 2:
                activate(p);
                break;
            case 3:
                deactivate(p);
                break;
            case 4:
                cleanup(p);
                break;
            case 5:
            case 6:
                connectControl(p);
                break;
            case 7:
                strayConnect(p);
                break;
            default:
                run(p);
                break;
        }
    }

    void cleanupAll() {
        for (Pair& p : pairs)
            if (p.lv2) cleanup(p);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Session session(in);
    session.descriptor = lv2_descriptor(0);
    require(session.descriptor && std::strcmp(session.descriptor->URI, VASKEL2_LV2_URI) == 0);
    session.instantiate(session.pairs[0]);
    session.activate(session.pairs[0]);
    while (in.remaining_bytes() > 0) session.step();
    session.cleanupAll();
    return 0;
}
