// The .clap in the conditions a host's threads bring: any floating-point mode
// (every call gives the default mode's results and the host's mode back), no
// heap allocation on the audio thread, main-thread calls while the audio
// thread processes (run under ThreadSanitizer by linux-tsan), and, on 32-bit
// Windows, every entry called with the stack misaligned.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "clap_fixture.h"
#include "float_environment.h"
#include "host_modes.h"
#if defined(_WIN32) && !defined(_WIN64)
#include "misaligned_call.h"
#endif

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each channel goes in as the raw bytes of its samples under its own label, so a difference can be
// traced to one side.
template <class Sample>
void addBlock(Transcript& t, const std::string& label, const StereoBlock<Sample>& block) {
    for (int ch = 0; ch < 2; ++ch)
        t.add(label + " channel " + std::to_string(ch), block.channel[ch].data(),
              block.channel[ch].size() * sizeof(Sample));
}

// Enters the host's mode before each call into the plug-in and checks it
// after; the test's own code runs in the default mode.
class ModeHost {
public:
    // The mode is copied, so the host keeps its own even when the caller's object goes away.
    explicit ModeHost(const FloatEnvironment& mode) : mode(mode) {}
    std::vector<std::string> faults;

    // Only `fn` runs in the host's mode. What the call left behind is read before the default mode
    // comes back, since afterwards it would be lost, and the message is built only then, so its
    // string work neither runs under the mode nor changes what is compared. Faults are collected
    // rather than asserted, so a session runs on and reports every call that broke the rule.
    template <typename Call>
    void call(const char* what, Call&& fn) {
        enterEnvironment(mode);
        fn();
        const FloatEnvironment after = currentEnvironment();
        enterEnvironment(kDefaultEnvironment);
        if (!(after == mode))
            faults.push_back(std::string("after ") + what + ": " + after.describe() + ", want " +
                             mode.describe());
    }

private:
    FloatEnvironment mode;
};

// Events whose values a host may send, specials among them.
void addHostileEvents(EventList& events) {
    // The ids alternate: parameter 0 gets 0.3, 0.6, 0.05 and 0.9 at frames 0, 1000, 2000 and 3000,
    // parameter 1 gets NaN, 1e300 and -2.0 at 500, 1500 and 2500. All the special values thus meet
    // parameter 1 while parameter 0 keeps moving. In a block of 4096 frames all of them fall
    // inside; in one of 700 only those at 0 and 500 do.
    const double values[] = {0.3, kNaN, 0.6, 1e300, 0.05, -2.0, 0.9};
    for (int i = 0; i < 7; ++i)
        events.add(EventList::parameterValue(static_cast<uint32_t>(i * 500), i % 2, values[i]));
    // Both parameters change at one frame, and each ends on an ordinary value.
    events.add(EventList::parameterValue(3800, 0, 0.2));
    events.add(EventList::parameterValue(3800, 1, 0.7));
}

// Blocks are made and recorded outside `host.call`, so the input is the same in every mode. The
// output starts at -7, not 0, so a frame written in one session and left alone in another shows up
// as a difference instead of passing for silence.
template <class Sample>
void processInto(ModeHost& host, ClapInstance& fx, int frames, uint32_t seed,
                 const EventList& events, Transcript& t, const std::string& label) {
    StereoBlock<Sample> in(frames, seed), out(frames, 0, Sample(-7));
    // 1e-39 lies below the smallest normal float (about 1.2e-38), so in a 32-bit block it is a
    // denormal that a flush-to-zero mode would treat as 0; as a double it is an ordinary number.
    // The -0.0 checks that the sign of zero is handled alike. The size test keeps `frames - 2`
    // inside the block.
    if (frames > 10)
        in.channel[0][frames - 2] = Sample(1e-39), in.channel[1][frames - 1] = Sample(-0.0);
    host.call(label.c_str(), [&] { fx.process(in.pointers, out.pointers, frames, events.get()); });
    addBlock(t, label, out);
}

// Return values are not recorded; what each call wrote is. That is why every output variable gets
// a known value first.
void readValues(ModeHost& host, ClapInstance& fx, Transcript& t, const std::string& label) {
    const clap_plugin_params* params = fx.params();
    const clap_plugin* p = fx.get();
    for (clap_id id : {0u, 1u}) {
        double value = 0.0;
        host.call("get_value", [&] { params->get_value(p, id, &value); });
        t.add(label + " value", &value, sizeof value);
        for (double v : {0.0, 0.002, 0.3, 0.77, 1.0}) {
            char text[64];
            // All 64 bytes are recorded, those after the terminator too, so the buffer needs a
            // known fill: stack leftovers would differ from session to session.
            std::memset(text, '#', sizeof text);
            host.call("value_to_text", [&] { params->value_to_text(p, id, v, text, sizeof text); });
            t.add(label + " text", text, sizeof text);
        }
        for (const char* text : {"80 Hz", "1.2 kHz", "off", "0.25"}) {
            // A call that writes nothing leaves -1 in the record, which none of these texts stands
            // for.
            double parsed = -1.0;
            host.call("text_to_value", [&] { params->text_to_value(p, id, text, &parsed); });
            t.add(label + " parsed", &parsed, sizeof parsed);
        }
    }
    OutputStream saved;
    host.call("state.save", [&] { fx.state()->save(p, &saved.stream); });
    t.add(label + " state", saved.bytes.data(), saved.bytes.size());
    uint32_t tail = 0;
    const auto* tailExtension = fx.extension<clap_plugin_tail>(CLAP_EXT_TAIL);
    host.call("tail.get", [&] { tail = tailExtension->get(p); });
    t.add(label + " tail", &tail, sizeof tail);
}

// One session through every entry that computes, each call in the host's mode.
Transcript runSession(const ClapLibrary& library, const FloatEnvironment& mode,
                      std::vector<std::string>& faults) {
    Transcript t;
    ModeHost host(mode);
    // The same seed before each creation, so whatever an instance draws from `rand` is equal in
    // all sessions and only the mode can make them differ.
    std::srand(77);
    std::unique_ptr<ClapInstance> fx;
    // Created without activation, so that creation and activation are checked as separate calls.
    host.call("create_plugin and init",
              [&] { fx = std::make_unique<ClapInstance>(library, 0.0, false); });
    if (!fx->valid()) {
        faults.push_back("no instance");
        return t;
    }
    host.call("activate", [&] { fx->activate(48000.0); });
    EventList hostile, none;
    addHostileEvents(hostile);
    processInto<float>(host, *fx, 4096, 1, hostile, t, "32-bit");
    processInto<double>(host, *fx, 4096, 2, hostile, t, "64-bit");
    readValues(host, *fx, t, "after audio");
    // Special values coming in through the state instead of an event; the label below names them.
    InputStream restore(std::vector<unsigned char>{0, 0, 0xC0, 0x7F, 0, 0, 0x80, 0xFF});
    host.call("state.load", [&] { fx->state()->load(fx->get(), &restore.stream); });
    readValues(host, *fx, t, "restored NaN and -inf");
    // The flush comes while the plug-in is active but not processing, so its events reach it
    // outside any block. Processing must be started again before the reset and the next block.
    fx->stopProcessing();
    EventList flushed;
    flushed.add(EventList::parameterValue(0, 0, 0.4));
    flushed.add(EventList::parameterValue(9, 1, 0.45));
    host.call("flush", [&] { fx->params()->flush(fx->get(), flushed.get(), nullptr); });
    fx->startProcessing();
    host.call("reset", [&] { fx->reset(); });
    processInto<float>(host, *fx, 700, 3, none, t, "after reset");
    // `activate` on an active instance first stops and deactivates it, so this one checked call
    // covers stop, deactivate, activate and start.
    host.call("activate", [&] { fx->activate(44100.0); });
    processInto<double>(host, *fx, 700, 4, hostile, t, "activated again");
    readValues(host, *fx, t, "at the end");
    // This resets the pointer and so destroys the instance, unlike `fx->reset()` above, which
    // calls the plug-in's reset. The faults are copied out afterwards so that those of the
    // destruction are among them.
    host.call("destroy", [&] { fx.reset(); });
    faults.insert(faults.end(), host.faults.begin(), host.faults.end());
    return t;
}

}  // namespace

// Whatever mode the host's thread is in, every call gives what it gives in the
// default mode, traps on nothing with exceptions unmasked, and gives the host
// exactly its mode back, flags included.
TEST_F(ClapTest, HostFloatingPointModesChangeNothing) {
    std::vector<std::string> faults;
    const Transcript want = runSession(*clap, kDefaultEnvironment, faults);
    // Without a clean run in the default mode there is nothing to compare with, so the test ends
    // here. Calling `front()` is fine although the vector is normally empty: gtest evaluates the
    // streamed message only when the check fails.
    ASSERT_TRUE(faults.empty()) << "in the default mode: " << faults.front();
    for (const HostMode& m : kHostModes) {
        // Modes that exist only in the x87 unit say nothing about a library that does not compute
        // there.
        if (m.x87Only && !kLibraryUsesX87) continue;
        SCOPED_TRACE(m.name);
        faults.clear();
        const Transcript got = runSession(*clap, m.environment, faults);
        EXPECT_EQ(got.firstDifference(want), "");
        EXPECT_TRUE(faults.empty()) << faults.size() << " calls, the first: " << faults.front();
    }
}

// No heap allocation on the audio thread: processing of both widths and
// mixed ones, with events, of every size; flush, reset and the tail. The
// counter is shown to work first: making an instance allocates.
TEST_F(ClapTest, NoHeapAllocationOnTheAudioThread) {
    ASSERT_EQ(allocation_counter::install(clapPath()), "");
    allocation_counter::arm();
    auto fx = clapInstance(3, 44100);
    EXPECT_GT(allocation_counter::disarm(), 0) << "the allocation counter sees nothing";

    // Every buffer is allocated before the counter is armed, so none of them can be counted.
    StereoBlock<float> in32(4096, 9), out32(4096);
    StereoBlock<double> in64(4096, 9), out64(4096);
    // Values of parameters 0 and 1. {1, 0} returns after {0, 1}, so the change back to it is
    // covered as well.
    const float settings[][2] = {{1, 0}, {0.5f, 0.5f}, {0, 1}, {1, 0}, {0.002f, 0.9f}};
    const auto* tail = fx->extension<clap_plugin_tail>(CLAP_EXT_TAIL);
    long allocations = 0;
    for (const auto& s : settings)
        for (uint32_t frames : {0u, 1u, 64u, 1000u, 4096u}) {
            // The list allocates its own storage, so it has to be filled before `arm`. The second
            // change falls in the middle: at frame 32 of 64, but at frame 0 for blocks of one
            // frame and of none, where in the latter it is already at the end.
            EventList events;
            events.add(EventList::parameterValue(0, 0, s[0]));
            events.add(EventList::parameterValue(frames / 2, 1, s[1]));
            // A buffer carries either 32-bit or 64-bit pointers, the other being null; here the
            // input is of one width and the output of the other.
            clap_audio_buffer mixedIn = {in32.pointers, nullptr, 2, 0, 0};
            clap_audio_buffer mixedOut = {nullptr, out64.pointers, 2, 0, 0};
            allocation_counter::arm();
            fx->process(in32.pointers, out32.pointers, frames, events.get());
            fx->process(in64.pointers, out64.pointers, frames, events.get());
            fx->processPorts(&mixedIn, 1, &mixedOut, 1, frames, events.get());
            fx->reset();
            (void)tail->get(fx->get());
            // The counts are summed and checked once at the end, so no assertion runs while the
            // counter is armed.
            allocations += allocation_counter::disarm();
        }
    fx->stopProcessing();
    EventList events;
    events.add(EventList::parameterValue(0, 0, 0.3));
    allocation_counter::arm();
    fx->params()->flush(fx->get(), events.get(), nullptr);
    allocations += allocation_counter::disarm();
    EXPECT_EQ(allocations, 0);
}

// The host's main thread reads and restores values, saves the state, asks
// for texts and the tail while its audio thread processes blocks with events.
TEST_F(ClapTest, MainThreadCallsWhileTheAudioThreadProcesses) {
    auto fx = clapInstance(12, 48000);
    const clap_plugin* p = fx->get();
    const clap_plugin_params* params = fx->params();
    const clap_plugin_state* state = fx->state();
    const auto* tail = fx->extension<clap_plugin_tail>(CLAP_EXT_TAIL);
    // The only variables of the test that both threads touch, hence atomic; a plain one would be a
    // data race of the test's own.
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0}, notFinite{0};
    std::thread audio([&] {
        // Buffers and event lists belong to the audio thread alone, so the instance is all that
        // the two threads share.
        StereoBlock<float> in32(256, 5), out32(256);
        StereoBlock<double> in64(256, 5), out64(256);
        for (int b = 0; b < 400; ++b) {
            EventList events;
            // The change always lies inside the 256 frames and its value in 0..1: block 257 sets
            // parameter 1 at frame 1 to 0.55. Odd blocks are 32-bit and change parameter 1, even
            // ones are 64-bit and change parameter 0.
            events.add(EventList::parameterValue(b % 256, b & 1, (b % 101) / 100.0));
            if (b % 2)
                fx->process(in32.pointers, out32.pointers, 256, events.get());
            else
                fx->process(in64.pointers, out64.pointers, 256, events.get());
            if (b % 50 == 49) fx->reset();
            (void)tail->get(p);
            // Both outputs are checked after each block, though only one was just written; the
            // other still holds its previous result, or the zeros it was made with.
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 256; ++n)
                    if (!std::isfinite(out32.channel[ch][n]) ||
                        !std::isfinite(out64.channel[ch][n]))
                        ++notFinite;
            ++blocks;
        }
        // Set last, as it ends the main thread's loop.
        done = true;
    });
    for (int i = 0; !done.load(); ++i) {
        double value = 0.0;
        EXPECT_TRUE(params->get_value(p, i & 1, &value));
        // Either thread may have set the value last, the audio thread by an event or this one by a
        // load, so only its range can be checked.
        EXPECT_TRUE(value >= 0.0 && value <= 1.0) << value;
        char text[32];
        EXPECT_TRUE(params->value_to_text(p, i & 1, value, text, sizeof text));
        (void)params->text_to_value(p, i & 1, "0.5", &value);
        OutputStream saved;
        // A failure is added and the loop left, instead of an ASSERT: that would return past the
        // `join`, and destroying a thread that is still joinable ends the program. The size is
        // checked because byte 3 is changed below.
        if (!state->save(p, &saved.stream) || saved.bytes.size() != 8) {
            ADD_FAILURE() << "state.save";
            break;
        }
        InputStream restore(saved.bytes);
        // Alternating with `i`, so successive loads bring different values.
        restore.bytes[3] = static_cast<unsigned char>(0x3E + (i % 2));  // 0.12 .. 0.5 or so
        EXPECT_TRUE(state->load(p, &restore.stream));
        (void)tail->get(p);
    }
    // The thread uses `fx` and the counters by reference, so it must have ended before they are
    // read or destroyed.
    audio.join();
    EXPECT_EQ(blocks.load(), 400);
    EXPECT_EQ(notFinite.load(), 0);
}

// A state loaded while a block runs is heard from the next block on: a block
// without events reads both values once.
TEST_F(ClapTest, StateLoadedDuringABlockAppliesFromTheNextBlock) {
    auto fx = clapInstance(2024, 44100);
    auto vst = vstInstance(2024, 44100);
    EventList start;
    start.add(EventList::parameterValue(0, 0, 0.5));
    start.add(EventList::parameterValue(0, 1, 0.5));
    StereoBlock<float> empty(1);
    // A block of no frames still delivers its events, so both values are in force before the long
    // block begins, as `setParameters` does for the twin.
    fx->process(empty.pointers, empty.pointers, 0, start.get());
    vst->setParameters(0.5f, 0.5f);

    // 1,048,576 frames, about 24 seconds of sound at 44.1 kHz, in a single call, so that the load
    // arrives while it runs.
    const int frames = 1 << 20;
    StereoBlock<float> in(frames, 3), inCopy = in, got(frames), want(frames);
    std::atomic<bool> started{false};
    // The same eight bytes go to both formats: through `state.load` here and `effSetChunk` below.
    std::vector<unsigned char> restored = {0x66, 0x66, 0x66, 0x3F, 0xCD, 0xCC, 0xCC, 0x3D};
    std::thread host([&] {
        while (!started.load()) std::this_thread::yield();
        // A million frames through both cascades take far longer than this.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        InputStream stream(restored);
        EXPECT_TRUE(fx->state()->load(fx->get(), &stream.stream));
    });
    // Set right before the call, so the other thread's wait counts from the start of the block.
    started = true;
    fx->process(in.pointers, got.pointers, frames, nullptr);
    host.join();
    vst->process(inCopy.pointers, want.pointers, frames);
    // The twin ran the whole block with the old values, so a single frame computed with the
    // restored ones would show.
    EXPECT_TRUE(got == want) << "the block in progress";

    // The twin gets the state between its two blocks, which is exactly when the load made during
    // the first block has to take effect.
    vst->dispatch(effSetChunk, 0, 8, restored.data());
    StereoBlock<float> next(512, 4), nextCopy = next, nextGot(512), nextWant(512);
    fx->process(next.pointers, nextGot.pointers, 512, nullptr);
    vst->process(nextCopy.pointers, nextWant.pointers, 512);
    EXPECT_TRUE(nextGot == nextWant) << "the next block";
}

#if defined(_WIN32) && !defined(_WIN64)
namespace {

// `callMisaligned` takes a bare address and 32-bit words, whatever the function's signature, so
// the compiler checks no arguments: number, order and width at each call must be those of the CLAP
// declaration.
template <class Function>
const void* address(Function f) {
    return reinterpret_cast<const void*>(f);
}

// One short session through every entry and extension, each called with the
// stack pointer `skew` bytes below 16-byte alignment (0: aligned).
Transcript misalignedSession(const ClapLibrary& library, uint32_t skew) {
    Transcript t;
    const clap_plugin_entry* entry = library.entry();
    const std::string path = clapPath();
    // A `bool` comes back in the lowest byte of the register only; the bits above it are undefined
    // and have to be masked off.
    const bool initialised = callMisaligned(address(entry->init), skew, word(path.c_str())) & 0xFF;
    t.add("init", &initialised, 1);
    const auto* factory = reinterpret_cast<const clap_plugin_factory*>(
        callMisaligned(address(entry->get_factory), skew, word(CLAP_PLUGIN_FACTORY_ID)));
    EXPECT_EQ(factory, library.factory());
    if (!factory) return t;
    // Seeded alike for every skew, so the instances are equal and only the stack position differs.
    std::srand(31);
    TestHost host;
    const auto* p = reinterpret_cast<const clap_plugin*>(
        callMisaligned(address(factory->create_plugin), skew, word(factory), word(&host.host),
                       word("com.quorvane.vaskel2")));
    EXPECT_NE(p, nullptr);
    if (!p) return t;
    auto extension = [&](const char* id) {
        return reinterpret_cast<const void*>(
            callMisaligned(address(p->get_extension), skew, word(p), word(id)));
    };
    // CLAP allows `get_extension` only after `init`, so the lambda above is first used below this
    // line.
    callMisaligned(address(p->init), skew, word(p));
    const auto* params = static_cast<const clap_plugin_params*>(extension(CLAP_EXT_PARAMS));
    const auto* state = static_cast<const clap_plugin_state*>(extension(CLAP_EXT_STATE));
    const auto* tail = static_cast<const clap_plugin_tail*>(extension(CLAP_EXT_TAIL));
    const auto* latency = static_cast<const clap_plugin_latency*>(extension(CLAP_EXT_LATENCY));
    const auto* ports =
        static_cast<const clap_plugin_audio_ports*>(extension(CLAP_EXT_AUDIO_PORTS));
    clap_audio_port_info port;
    callMisaligned(address(ports->get), skew, word(p), 0, 1, word(&port));
    t.add("port", &port.flags, sizeof port.flags);
    // A double takes two words on the 32-bit stack, the low one first; the 1 and 4096 after it are
    // the smallest and largest block size.
    callMisaligned(address(p->activate), skew, word(p), lowWord(48000.0), highWord(48000.0), 1,
                   4096);
    callMisaligned(address(p->start_processing), skew, word(p));

    EventList events;
    events.add(EventList::parameterValue(0, 0, 0.4));
    events.add(EventList::parameterValue(100, 1, 0.3));
    StereoBlock<float> in32(257, 6), out32(257);
    StereoBlock<double> in64(257, 6), out64(257);
    // Pairs of input and output: width 0 below uses entries 0 and 1 (32-bit), width 1 entries 2
    // and 3 (64-bit).
    clap_audio_buffer buffers[] = {{in32.pointers, nullptr, 2, 0, 0},
                                   {out32.pointers, nullptr, 2, 0, 0},
                                   {nullptr, in64.pointers, 2, 0, 0},
                                   {nullptr, out64.pointers, 2, 0, 0}};
    OutputEvents out;
    for (int width = 0; width < 2; ++width) {
        // Filled by position: -1 says that no steady time is available, the first null that there
        // is no transport.
        clap_process block = {
            -1, 257,          nullptr,  &buffers[2 * width], &buffers[2 * width + 1], 1,
            1,  events.get(), &out.list};
        callMisaligned(address(p->process), skew, word(p), word(&block));
    }
    addBlock(t, "32-bit", out32);
    addBlock(t, "64-bit", out64);
    callMisaligned(address(p->reset), skew, word(p));
    callMisaligned(address(p->stop_processing), skew, word(p));
    callMisaligned(address(params->flush), skew, word(p), word(events.get()), word(&out.list));
    double value = 0;
    callMisaligned(address(params->get_value), skew, word(p), 1, word(&value));
    t.add("value", &value, sizeof value);
    char text[64] = {};
    callMisaligned(address(params->value_to_text), skew, word(p), 0, lowWord(0.3), highWord(0.3),
                   word(text), sizeof text);
    t.add("text", text, sizeof text);
    double parsed = -1;
    callMisaligned(address(params->text_to_value), skew, word(p), 1, word("0.25"), word(&parsed));
    t.add("parsed", &parsed, sizeof parsed);
    OutputStream saved;
    callMisaligned(address(state->save), skew, word(p), word(&saved.stream));
    t.add("saved", saved.bytes.data(), saved.bytes.size());
    InputStream restore(std::vector<unsigned char>{0, 0, 0x80, 0x3E, 0, 0, 0, 0x3F});
    callMisaligned(address(state->load), skew, word(p), word(&restore.stream));
    // Elements in braces are evaluated from left to right, so the tail is always asked before the
    // latency.
    const uint32_t frames[] = {callMisaligned(address(tail->get), skew, word(p)),
                               callMisaligned(address(latency->get), skew, word(p))};
    t.add("tail and latency", frames, sizeof frames);
    callMisaligned(address(p->start_processing), skew, word(p));
    // Without events, so the block is heard with the values just loaded. It writes over `out32`,
    // whose first result is already recorded.
    clap_process block = {-1, 257, nullptr, &buffers[0], &buffers[1], 1, 1, nullptr, &out.list};
    callMisaligned(address(p->process), skew, word(p), word(&block));
    addBlock(t, "after restore", out32);
    callMisaligned(address(p->stop_processing), skew, word(p));
    callMisaligned(address(p->deactivate), skew, word(p));
    callMisaligned(address(p->destroy), skew, word(p));
    // Pairs with the `init` at the top of this session; the library object made its own `init`
    // when it was loaded and keeps it.
    callMisaligned(address(entry->deinit), skew);
    return t;
}

}  // namespace

// Callers on 32-bit Windows guarantee only 4-byte alignment, so 4, 8 and 12 are all the ways a
// stack can miss 16 bytes. Skew 0 goes through the same call path and gives the reference.
TEST_F(ClapTest, EveryEntryWorksWithTheStackMisaligned) {
    const Transcript aligned = misalignedSession(*clap, 0);
    ASSERT_FALSE(aligned.sections.empty());
    for (uint32_t skew : {4u, 8u, 12u})
        EXPECT_EQ(misalignedSession(*clap, skew).firstDifference(aligned), "") << "skew " << skew;
}
#endif
