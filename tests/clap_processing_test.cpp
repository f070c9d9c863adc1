// The built .clap processing as hosts drive it, against the VST 2 library's
// output for the same generator seed, settings and blocks: random sessions
// with events inside blocks, every buffer layout a host may hand over,
// restarts, 0-frame blocks, flush and the events that must be skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "clap_fixture.h"
#include "subnormal_check.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Block sizes from 0 to 4096, both paths, in place or not, events at random
// frames (duplicates, past the end, ids the effect lacks) with values inside
// and outside 0..1, NaN and infinities, NaN and infinite samples.
TEST_F(ClapTest, MatchesTheVstLibraryOverChangeSessions) {
    const float rates[] = {44100, 48000, 96000, 22050, 192000, 44053};
    ChangeSessionShape shape;
    shape.unknownIds = true;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        const float rate = rates[seed % std::size(rates)];
        auto fx = clapInstance(seed, rate);
        auto vst = vstInstance(seed, rate);
        SplitAtChanges split(*vst);
        EXPECT_EQ(compareChangeSessions(*fx, split, seed, shape), "") << "at " << rate << " Hz";
    }
}

// Rates no host should give: the instance does what the VST 2 one does with
// the same rate as a float.
TEST_F(ClapTest, HostileRatesMatchTheVstLibrary) {
    const double rates[] = {0.0, -48000.0, 1.0, 1.4e6, 1e300, kNaN};
    ChangeSessionShape shape;
    shape.blocks = 40;
    for (double rate : rates) {
        auto fx = clapInstance(7, rate);
        auto vst = vstInstance(7, nearestFloat(rate));
        SplitAtChanges split(*vst);
        EXPECT_EQ(compareChangeSessions(*fx, split, 7, shape), "") << "at " << rate << " Hz";
    }
}

// Outputs on the inputs, straight or crossed (left out on right in), give
// what separate buffers give: both inputs of a frame are read first.
TEST_F(ClapTest, InPlaceAndCrossedBuffersGiveWhatSeparateOnesGive) {
    auto check = [](auto zero) {
        using Sample = decltype(zero);
        SCOPED_TRACE(sizeof(Sample) * 8);
        const int frames = 1500;
        const StereoBlock<Sample> input(frames, 12);
        EventList events;
        addChanges(events, kBlockChanges);
        auto reference = clapInstance(31, 44100);
        StereoBlock<Sample> in = input, want(frames);
        reference->process(in.pointers, want.pointers, frames, events.get());
        for (bool crossed : {false, true}) {
            SCOPED_TRACE(crossed ? "crossed" : "in place");
            auto shared = clapInstance(31, 44100);
            StereoBlock<Sample> buffers = input;
            Sample* outputs[2] = {buffers.pointers[crossed ? 1 : 0],
                                  buffers.pointers[crossed ? 0 : 1]};
            shared->process(buffers.pointers, outputs, frames, events.get());
            StereoBlock<Sample> got(frames);
            for (int ch = 0; ch < 2; ++ch)
                std::copy(outputs[ch], outputs[ch] + frames, got.channel[ch].begin());
            EXPECT_TRUE(got == want);
        }
    };
    check(0.0f);
    check(0.0);
}

// Input and output of different widths: the output's width chooses the path,
// and the input arrives as a VST 2 host would convert it (to the nearest
// float, or exactly to double), pieces of the block and events across them
// included.
TEST_F(ClapTest, MixedWidthsRunTheOutputsPathOnTheConvertedInput) {
    auto check = [](auto outputZero, auto inputZero, int frames) {
        using Out = decltype(outputZero);
        using In = decltype(inputZero);
        SCOPED_TRACE(testing::Message() << sizeof(In) * 8 << "-bit input, " << sizeof(Out) * 8
                                        << "-bit output, " << frames << " frames");
        auto fx = clapInstance(9, 48000);
        auto vst = vstInstance(9, 48000);
        SplitAtChanges split(*vst);
        // One block from source, the record fed the input converted as a host would.
        auto mixedBlock = [&](const StereoBlock<double>& source, const ChangeList& changes) {
            const int n = static_cast<int>(source.channel[0].size());
            StereoBlock<In> in(n);
            StereoBlock<Out> converted(n), got(n, 0, Out(-5)), want(n);
            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < n; ++k) {
                    const double x = source.channel[ch][k];
                    in.channel[ch][k] = In(sizeof(In) == 4 ? nearestFloat(x) : x);
                    const In y = in.channel[ch][k];
                    converted.channel[ch][k] = Out(sizeof(Out) == 4 ? nearestFloat(y) : y);
                }
            EventList events;
            addChanges(events, changes);
            clap_audio_buffer input = {nullptr, nullptr, 2, 0, 0};
            clap_audio_buffer output = {nullptr, nullptr, 2, 0, 0};
            if constexpr (sizeof(In) == 4)
                input.data32 = in.pointers;
            else
                input.data64 = in.pointers;
            if constexpr (sizeof(Out) == 4)
                output.data32 = got.pointers;
            else
                output.data64 = got.pointers;
            EXPECT_EQ(fx->processPorts(&input, 1, &output, 1, n, events.get()),
                      CLAP_PROCESS_CONTINUE);
            split.process(converted.pointers, want.pointers, n, changes);
            return got == want;
        };
        // Finite samples, some that no float holds exactly or at all (0.1, 1e-310).
        StereoBlock<double> source(frames, 8);
        for (int n = 0; n < frames; n += 37) source.channel[n % 2][n] = n % 3 ? 0.1 : 1e-310;
        EXPECT_TRUE(mixedBlock(source, kBlockChanges));
        // The events past the end hold from the next block on, as in the record.
        StereoBlock<Out> next(300, 2), nextCopy = next, nextGot(300), nextWant(300);
        fx->process(next.pointers, nextGot.pointers, 300, nullptr);
        split.process(nextCopy.pointers, nextWant.pointers, 300, {});
        EXPECT_TRUE(nextGot == nextWant) << "the block after";
        // Samples beyond the float range and NaN last: they poison the cascades.
        StereoBlock<double> specials(4);
        const double beyond[2][4] = {{1e300, 0x1.fffffe8p127, kNaN, 0.25},
                                     {-1e300, -0x1.fffffe8p127, -kInfinity, 1e-310}};
        for (int ch = 0; ch < 2; ++ch)
            std::copy(beyond[ch], beyond[ch] + 4, specials.channel[ch].begin());
        EXPECT_TRUE(mixedBlock(specials, {})) << "beyond the float range";
    };
    for (int frames : {0, 1, 255, 256, 257, 1000, 4096}) {
        check(0.0, 0.0f, frames);
        check(0.0f, 0.0, frames);
    }
}

// Input port buffers a host may leave out: the block runs on silence.
TEST_F(ClapTest, AMissingInputRunsOnSilence) {
    auto check = [](auto zero, const char* what, auto spoil) {
        using Sample = decltype(zero);
        SCOPED_TRACE(testing::Message() << what << ", " << sizeof(Sample) * 8 << "-bit");
        const int frames = 700;
        auto fx = clapInstance(5, 44100);
        auto vst = vstInstance(5, 44100);
        EventList events;
        addChanges(events, kBlockChanges);
        StereoBlock<Sample> in(frames, 3), got(frames), silence(frames), want(frames);
        Sample* halfMissing[2] = {in.pointers[0], nullptr};
        clap_audio_buffer input = {nullptr, nullptr, 2, 0, 0};
        clap_audio_buffer output = {nullptr, nullptr, 2, 0, 0};
        if constexpr (sizeof(Sample) == 4) {
            input.data32 = in.pointers;
            output.data32 = got.pointers;
        } else {
            input.data64 = in.pointers;
            output.data64 = got.pointers;
        }
        uint32_t inputCount = 1;
        spoil(input, inputCount, halfMissing);
        EXPECT_EQ(fx->processPorts(&input, inputCount, &output, 1, frames, events.get()),
                  CLAP_PROCESS_CONTINUE);
        SplitAtChanges split(*vst);
        split.process(silence.pointers, want.pointers, frames, kBlockChanges);
        EXPECT_TRUE(got == want);
    };
    auto cases = [&](auto zero) {
        using Sample = decltype(zero);
        using Buffers = Sample**;
        check(zero, "no input port",
              [](clap_audio_buffer&, uint32_t& count, Buffers) { count = 0; });
        check(zero, "no channel arrays", [](clap_audio_buffer& b, uint32_t&, Buffers) {
            b.data32 = nullptr;
            b.data64 = nullptr;
        });
        check(zero, "one channel",
              [](clap_audio_buffer& b, uint32_t&, Buffers) { b.channel_count = 1; });
        check(zero, "a null channel", [](clap_audio_buffer& b, uint32_t&, Buffers half) {
            if constexpr (sizeof(Sample) == 4)
                b.data32 = half;
            else
                b.data64 = half;
        });
    };
    cases(0.0f);
    cases(0.0);
}

// Output buffers no block can be written to: nothing is written, the signal
// does not move, the events still apply, and the host hears of the error.
TEST_F(ClapTest, AnUnusableOutputWritesNothingAndKeepsTheSignalStill) {
    const int frames = 600;
    StereoBlock<float> in(frames, 4);
    struct Case {
        const char* what;
        uint32_t outputCount;
        bool noArrays;
        uint32_t channels;
        bool nullChannel;
    };
    const Case cases[] = {{"no output port", 0, false, 2, false},
                          {"no channel arrays", 1, true, 2, false},
                          {"one channel", 1, false, 1, false},
                          {"a null channel", 1, false, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fx = clapInstance(6, 44100);
        auto twin = clapInstance(6, 44100);
        EventList events;
        addChanges(events, kBlockChanges);
        StereoBlock<float> out(frames, 0, -5.0f);
        float* halfMissing[2] = {out.pointers[0], nullptr};
        clap_audio_buffer input = {in.pointers, nullptr, 2, 0, 0};
        clap_audio_buffer output = {c.nullChannel ? halfMissing : out.pointers, nullptr, c.channels,
                                    0, 0};
        if (c.noArrays) output.data32 = nullptr;
        EXPECT_EQ(fx->processPorts(&input, 1, &output, c.outputCount, frames, events.get()),
                  CLAP_PROCESS_ERROR);
        EXPECT_TRUE(out == StereoBlock<float>(frames, 0, -5.0f)) << "written";
        EXPECT_TRUE(sameFloatBits(fx->value(0), 0.7) && sameFloatBits(fx->value(1), 0.4));
        twin->process(in.pointers, out.pointers, 0, events.get());
        StereoBlock<float> got(frames), want(frames), inCopy = in;
        fx->process(in.pointers, got.pointers, frames, nullptr);
        twin->process(inCopy.pointers, want.pointers, frames, nullptr);
        EXPECT_TRUE(got == want) << "the signal moved";
    }
}

// After audio, activate and reset bring both cascades back to rest and let
// the noise run on: the output is then a VST 2 instance's that ran the same
// frames with both cascades off (which keeps them at rest and advances the
// noise alike).
TEST_F(ClapTest, ActivateAndResetBringBothCascadesToRest) {
    const float settings[][2] = {{0.3f, 0.6f}, {0.05f, 0.0f}, {1.0f, 0.8f}, {0.5f, 0.5f}};
    const int before = 700, after = 500;
    for (const char* restart : {"activate", "reset"})
        for (const auto& s : settings) {
            SCOPED_TRACE(testing::Message()
                         << restart << ", lowpass " << s[0] << ", hipass " << s[1]);
            auto restarted = clapInstance(21, 48000);
            auto continued = clapInstance(21, 48000);
            auto vst = vstInstance(21, 48000);
            StereoBlock<float> in(before, 3), out(before);
            for (ClapInstance* fx : {restarted.get(), continued.get()}) {
                StereoBlock<float> copy = in;
                fx->setParameters(s[0], s[1]);
                fx->process(copy.pointers, out.pointers, before);
            }
            vst->process(in.pointers, out.pointers, before);  // at the defaults: both cascades off
            if (std::strcmp(restart, "activate") == 0)
                restarted->activate(48000);
            else
                restarted->reset();
            vst->setParameters(s[0], s[1]);
            StereoBlock<double> next(after, 4);
            StereoBlock<double> gotRestarted(after), gotContinued(after), want(after);
            for (auto [fx, got] : {std::pair<ProcessingSubject*, StereoBlock<double>*>{
                                       restarted.get(), &gotRestarted},
                                   {continued.get(), &gotContinued},
                                   {vst.get(), &want}}) {
                StereoBlock<double> copy = next;
                fx->process(copy.pointers, got->pointers, after);
            }
            EXPECT_TRUE(gotRestarted == want);
            // The audio before left history that the restart had to forget.
            EXPECT_FALSE(gotContinued == want);
        }
}

// ---- events ------------------------------------------------------------------

TEST_F(ClapTest, ZeroFrameBlocksApplyTheirEventsAndWriteNothing) {
    auto check = [](auto zero) {
        using Sample = decltype(zero);
        SCOPED_TRACE(sizeof(Sample) * 8);
        auto fx = clapInstance(4, 44100);
        auto vst = vstInstance(4, 44100);
        EventList events;
        addChanges(events, {{0, 0, 0.3}, {0, 1, 0.6}, {7, 0, 0.35}});
        StereoBlock<Sample> untouched(64, 0, Sample(-5)), buffers = untouched;
        EXPECT_EQ(fx->process(buffers.pointers, buffers.pointers, 0, events.get()),
                  CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(buffers == untouched);
        EXPECT_TRUE(sameFloatBits(fx->value(0), 0.35) && sameFloatBits(fx->value(1), 0.6));
        vst->setParameters(0.35f, 0.6f);
        StereoBlock<Sample> in(512, 6), inCopy = in, got(512), want(512);
        fx->process(in.pointers, got.pointers, 512, nullptr);
        vst->process(inCopy.pointers, want.pointers, 512);
        EXPECT_TRUE(got == want);
    };
    check(0.0f);
    check(0.0);
}

// A host flushes parameter events without audio while the instance is
// inactive (main thread) or active but not processing (audio thread).
TEST_F(ClapTest, FlushAppliesEventsWhileNotProcessing) {
    for (bool inactive : {true, false}) {
        SCOPED_TRACE(inactive ? "inactive" : "active, not processing");
        auto fx = clapInstance(8, 48000);
        auto vst = vstInstance(8, 48000);
        const clap_plugin_params* params = fx->params();
        if (inactive)
            fx->deactivate();
        else
            fx->stopProcessing();
        params->flush(fx->get(), nullptr, nullptr);
        EXPECT_EQ(fx->value(0), 1.0);
        EXPECT_EQ(fx->value(1), 0.0);
        EventList events;
        addChanges(events, {{0, 0, 0.2}, {40, 1, 0.7}, {9000, 0, 0.25}});
        OutputEvents out;
        params->flush(fx->get(), events.get(), &out.list);
        EXPECT_EQ(out.pushed, 0);
        EXPECT_TRUE(sameFloatBits(fx->value(0), 0.25) && sameFloatBits(fx->value(1), 0.7));
        if (inactive)
            fx->activate(48000);
        else
            fx->startProcessing();
        vst->setParameters(0.25f, 0.7f);
        StereoBlock<float> in(800, 2), inCopy = in, got(800), want(800);
        fx->process(in.pointers, got.pointers, 800, nullptr);
        vst->process(inCopy.pointers, want.pointers, 800);
        EXPECT_TRUE(got == want);
    }
}

// Among a block's events only whole parameter value events of the core space
// with a known id apply; one that comes out of order applies at once.
TEST_F(ClapTest, OnlyWholeParameterValueEventsOfKnownIdsApply) {
    auto check = [](auto zero) {
        using Sample = decltype(zero);
        SCOPED_TRACE(sizeof(Sample) * 8);
        const int frames = 600;
        EventList events;
        auto junk = [&](uint32_t time, uint16_t space, uint16_t type, clap_id id, uint32_t size) {
            clap_event_param_value e = EventList::parameterValue(time, id, 0.9);
            e.header.space_id = space;
            e.header.type = type;
            e.header.size = size;
            events.addRaw(&e.header, sizeof e);
        };
        const uint32_t whole = sizeof(clap_event_param_value);
        junk(50, 1, CLAP_EVENT_PARAM_VALUE, 0, whole);  // another space
        junk(60, 0, CLAP_EVENT_PARAM_MOD, 0, whole);    // modulation
        junk(70, 0, 0, 0, whole);                       // a note
        junk(80, 0, CLAP_EVENT_TRANSPORT, 0, whole);    // transport
        junk(90, 0, CLAP_EVENT_PARAM_VALUE, 2, whole);  // unknown ids
        junk(95, 0, CLAP_EVENT_PARAM_VALUE, CLAP_INVALID_ID, whole);
        events.add(EventList::parameterValue(100, 0, 0.3));
        junk(110, 0, CLAP_EVENT_PARAM_VALUE, 1, whole - 1);  // too short
        junk(120, 0, CLAP_EVENT_PARAM_VALUE, 1, 16);
        junk(130, 0, CLAP_EVENT_PARAM_VALUE, 0, 0);
        events.addNull();
        events.add(EventList::parameterValue(200, 1, 0.2));
        events.add(EventList::parameterValue(150, 0, 0.6));  // out of order: applies at 200
        junk(300, 0, CLAP_EVENT_PARAM_VALUE, 7, whole);
        events.add(EventList::parameterValue(300, 1, 0.5));
        events.add(EventList::parameterValue(300, 0, 0.4));
        events.addNull();
        const ChangeList applied = {
            {100, 0, 0.3}, {200, 1, 0.2}, {200, 0, 0.6}, {300, 1, 0.5}, {300, 0, 0.4}};
        auto fx = clapInstance(10, 44100);
        auto vst = vstInstance(10, 44100);
        StereoBlock<Sample> in(frames, 7), inCopy = in, got(frames), want(frames);
        EXPECT_EQ(fx->process(in.pointers, got.pointers, frames, events.get()),
                  CLAP_PROCESS_CONTINUE);
        SplitAtChanges split(*vst);
        split.process(inCopy.pointers, want.pointers, frames, applied);
        EXPECT_TRUE(got == want);
        EXPECT_TRUE(sameFloatBits(fx->value(0), 0.4) && sameFloatBits(fx->value(1), 0.5));
    };
    check(0.0f);
    check(0.0);
}

// A heavy lowpass charging up from rest writes no subnormal sample, on a new
// instance or after activate, in blocks up to the 4096 frames announced.
TEST_F(ClapTest, NoOutputSampleIsSubnormalFromRest) {
    auto make = [](uint32_t seed, double rate) -> std::unique_ptr<ProcessingSubject> {
        return clapInstance(seed, rate);
    };
    auto activate = [](ProcessingSubject& p, float rate) {
        static_cast<ClapInstance&>(p).activate(rate);
    };
    SubnormalSweep sweep;
    sweep.maxBlock = 4096;
    EXPECT_EQ(noSubnormalOutput(make, activate, sweep), "");
}

}  // namespace
