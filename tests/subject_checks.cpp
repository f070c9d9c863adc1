/*
 * Both checks run subjects over the same generated signal in separate pieces and compare the float
 * outputs bit for bit. One compares instances that took turns with fresh instances run alone; the
 * other compares a restarted instance with a twin whose settings arrive only at the restart. Each
 * depends on equal seeds and rates giving equal instances, and on every piece starting where the
 * previous one ended.
 */
#include "subject_checks.h"

#include <algorithm>
#include <random>
#include <vector>

#include "stereo_signal.h"

std::string interleavedMatchSolo(const MakeSubject& make, int instances) {
    constexpr int kFrames = 3000;
    // One instance with all that its solo run needs again: settings, input and block lengths. next
    // and done mark how far the interleaved run has come, in blocks and in frames.
    struct Voice {
        std::unique_ptr<ProcessingSubject> subject;
        float lowpass, hipass;
        Stereo in{kFrames}, out{kFrames};
        std::vector<int> blocks;
        size_t next = 0;
        int done = 0;
    };
    auto seedOf = [](int i) { return 1000u + i; };
    auto rateOf = [](int i) { return 44100.0 + 1000.0 * i; };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> setting(0.0f, 1.0f);
    std::vector<Voice> voices(instances);
    for (int i = 0; i < instances; ++i) {
        Voice& v = voices[i];
        v.subject = make(seedOf(i), rateOf(i));
        v.lowpass = setting(rng);
        v.hipass = setting(rng);
        v.subject->setParameters(v.lowpass, v.hipass);
        v.in.data = testSignal(kFrames, 50 + i);
        for (int left = kFrames; left > 0;) {
            // Lengths run from 0 to 699, so empty blocks occur too. The cap at left makes them add
            // up to exactly kFrames, and the last one is never empty.
            const int n = std::min(left, static_cast<int>(rng() % 700));
            v.blocks.push_back(n);
            left -= n;
        }
    }
    std::vector<int> order(instances);
    // Each round gives every unfinished voice one block in a fresh random order; a round that
    // finds none left ends the loop.
    for (bool busy = true; busy;) {
        busy = false;
        for (int i = 0; i < instances; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        for (int i : order) {
            Voice& v = voices[i];
            if (v.next == v.blocks.size()) continue;
            busy = true;
            runPiece(*v.subject, v.in, v.out, v.done, v.blocks[v.next]);
            v.done += v.blocks[v.next++];
        }
    }
    std::string mismatches;
    for (int i = 0; i < instances; ++i) {
        Voice& v = voices[i];
        // The interleaved instance is destroyed before its solo counterpart is made from the same
        // seed and rate.
        v.subject.reset();
        auto solo = make(seedOf(i), rateOf(i));
        solo->setParameters(v.lowpass, v.hipass);
        Stereo out(kFrames);
        // The solo run repeats the same block lengths, so a difference can't come from how the
        // signal was cut.
        for (int done = 0, b = 0; done < kFrames; done += v.blocks[b++])
            runPiece(*solo, v.in, out, done, v.blocks[b]);
        if (!sameBits(out.data, v.out.data)) mismatches += " instance " + std::to_string(i);
    }
    return mismatches;
}

std::string restartMatchesATwinAtTheDefaults(const MakeSubject& make, const MakeSubject& makeTwin,
                                             const std::function<void(ProcessingSubject&)>& restart,
                                             float lowpass, float hipass) {
    const int before = 700, after = 500;
    Stereo in(before + after);
    in.data = testSignal(before + after, 3);
    auto restarted = make(21, 48000);
    auto continued = make(21, 48000);
    auto twin = makeTwin(21, 48000);
    ProcessingSubject& twinAtTheDefaults = *twin;
    Stereo outRestarted(before + after), outContinued(before + after), outTwin(before + after);
    for (ProcessingSubject* p : {restarted.get(), continued.get()})
        p->setParameters(lowpass, hipass);
    runPiece(*restarted, in, outRestarted, 0, before);
    runPiece(*continued, in, outContinued, 0, before);
    // The twin has no settings yet, but it must process these frames so that its noise advances as
    // far as the others'.
    runPiece(twinAtTheDefaults, in, outTwin, 0, before);
    restart(*restarted);
    // The twin gets its settings exactly where the other restarts, so both enter the second part
    // with the same settings.
    twinAtTheDefaults.setParameters(lowpass, hipass);
    runPiece(*restarted, in, outRestarted, before, after);
    runPiece(*continued, in, outContinued, before, after);
    runPiece(twinAtTheDefaults, in, outTwin, before, after);
    // Only the 500 frames after the restart count, taken from each channel in turn; the first 700
    // differ by design.
    auto tailOf = [&](Stereo& out) {
        std::vector<float> t;
        for (int ch = 0; ch < 2; ++ch)
            t.insert(t.end(), out.channel(ch) + before, out.channel(ch) + before + after);
        return t;
    };
    if (!sameBits(tailOf(outRestarted), tailOf(outTwin)))
        return "after the restart the output is not the twin's";
    // The audio before left history that the restart had to forget.
    if (sameBits(tailOf(outContinued), tailOf(outTwin)))
        return "the instance that ran on matches the twin: the check shows nothing";
    return "";
}
