/*
 * Drives two processing subjects with the same seeded random blocks and settings, and returns a
 * description of the first sample that differs, or an empty string. All choices come from a
 * Session's single generator in a fixed order, so a seed replays a failure, and a draw added or
 * removed shifts everything after it. Both subjects keep their state from block to block and must
 * start out equal, which is up to the caller. SplitAtChanges lets a subject that takes settings
 * only between blocks follow changes inside them, by cutting the block into pieces.
 */
#include "random_session.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "change_session.h"
#include "dsp/noise_chunk.h"
#include "reference_effect.h"
#include "test_vectors.h"

namespace {

// Holds the shape by reference, so the shape must outlive the session.
struct Session {
    std::mt19937 rng;
    const SessionShape& shape;

    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    // A number from 0 to n - 1. n must be above 0, as the remainder by 0 is undefined.
    int below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

    float rate() {
        static const float rates[] = {22050, 44100, 48000, 88200, 96000, 176400, 192000, 44053};
        // One rate in three is an arbitrary one, the others come from the list.
        return below(3) == 0 ? static_cast<float>(uniform(22050, 192000)) : rates[below(8)];
    }
    // One value for either parameter, weighted towards the ends of the range. Without
    // wildParameters the switch draws from 0 to 5, so cases 6 and 7, which lie outside 0 to 1,
    // cannot come up, and half of the values are uniform.
    float parameter(bool lowpassSide) {
        if (shape.wildParameters && below(40) == 0) {
            const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
            return special[below(3)];
        }
        switch (below(shape.wildParameters ? 8 : 6)) {
            case 0:
                return 0.0f;
            case 1:
                return 1.0f;
            case 2:
                // Just inside one end of the range: near 0 for the lowpass and near 1 for the
                // hipass.
                return lowpassSide ? 0.001f : 0.999f;
            case 6:
                return static_cast<float>(uniform(-1.0, 0.0));
            case 7:
                return static_cast<float>(uniform(1.0, lowpassSide ? 2.0 : 1.05));
            default:
                return static_cast<float>(uniform(0.0, 1.0));
        }
    }
    // A block length, 0 included. Only the default case keeps to maxFrames: the others can return
    // up to 99, or 4096, whatever the shape says, so buffers must be sized from the result.
    int frames() {
        // Around the pipeline lengths: one cascade (13 or 21 stages) or both (34).
        static const int pipelineEdges[] = {12, 13, 14, 20, 21, 22, 33, 34, 35};
        switch (below(7)) {
            case 0:
                return 0;
            case 1:
                return 1;
            case 2:
                // Odd lengths from 1 to 99, which leave a remainder for any code that works in
                // pairs or fours.
                return 2 * below(50) + 1;
            case 3:
                return below(8) == 0 ? 4096 : below(40) + 1;
            case 4:
                return pipelineEdges[below(9)];
            default:
                return below(shape.maxFrames + 1);
        }
    }
    // Frame n of one kind of material. Kind 1 depends on n alone and takes no draws; the others
    // take one or more per sample.
    double sample(int kind, int n) {
        switch (kind) {
            case 0:
                return uniform(-1.0, 1.0);
            case 1:
                return 0.5 * std::sin(0.01 * n);
            case 2:
                // Silence with both signs of zero mixed.
                return below(2) ? 0.0 : -0.0;
            case 3:
                return uniform(-2.0e-23, 2.0e-23);
            case 4:
                // About one sample in four drops to a tiny level, so near-silence and normal
                // levels alternate within a block.
                return below(4) ? uniform(-1.0, 1.0) : 1.0e-30 * uniform(-1.0, 1.0);
            default: {
                // Levels with the odd NaN or infinity among them.
                const double special[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity()};
                return below(50) ? uniform(-1.0, 1.0) : special[below(3)];
            }
        }
    }
};

// The transcription as a subject.
struct ReferenceSubject : ProcessingSubject {
    // The effect stays the caller's, and its state lives on after this wrapper is gone.
    ReferenceEffect& effect;
    explicit ReferenceSubject(ReferenceEffect& e) : effect(e) {}
    void setSampleRate(float rate) override { effect.sampleRate = rate; }
    void setParameters(float lowpass, float hipass) override {
        effect.lowpass = lowpass;
        effect.hipass = hipass;
    }
    void process(float** in, float** out, int32_t frames) override {
        effect.process(in, out, frames);
    }
    void process(double** in, double** out, int32_t frames) override {
        effect.process(in, out, frames);
    }
};

// The number of finite materials, kinds 0 to 4 of Session::sample. Kind 5 is the one with NaN and
// infinity.
constexpr int kMaterials = 5;
// Sessions with changes inside blocks also feed NaN and infinite samples.
constexpr int kMaterialsWithSpecials = kMaterials + 1;

// Runs one block of material `kind` through both: the subject's buffers are
// the same memory at random, the reference's always separate.
template <typename T, class RunSubject, class RunReference>
std::string runBlockWith(Session& s, RunSubject runSubject, RunReference runReference, int frames,
                         int kind) {
    // Each buffer has one spare element, so that data() is a real pointer even for a block of 0
    // frames.
    std::vector<T> in[2], out[2], refIn[2], refOut[2];
    for (int ch = 0; ch < 2; ++ch) {
        in[ch].resize(frames + 1);
        for (int n = 0; n < frames; ++n) in[ch][n] = static_cast<T>(s.sample(kind, n));
        // Copied before anything runs, because an in-place subject overwrites its input.
        refIn[ch] = in[ch];
        refOut[ch].assign(frames + 1, T(0));
        out[ch].assign(frames + 1, T(0));
    }
    const bool inPlace = s.below(2) == 0;
    T* inPtr[2] = {in[0].data(), in[1].data()};
    T* outPtr[2] = {inPlace ? in[0].data() : out[0].data(), inPlace ? in[1].data() : out[1].data()};
    T* refInPtr[2] = {refIn[0].data(), refIn[1].data()};
    T* refOutPtr[2] = {refOut[0].data(), refOut[1].data()};
    runSubject(inPtr, outPtr, frames);
    runReference(refInPtr, refOutPtr, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < frames; ++n) {
            // Read through outPtr, as an in-place subject leaves its result in the input buffer.
            const T got = outPtr[ch][n], want = refOut[ch][n];
            const bool same = sizeof(T) == 4 ? sameFloat(got, want) : sameDouble(got, want);
            if (!same) {
                std::ostringstream msg;
                // 17 significant digits tell any two different doubles apart.
                msg.precision(17);
                msg << (sizeof(T) * 8) << "-bit block of " << frames << (inPlace ? " in place" : "")
                    << ", channel " << ch << " frame " << n << ": got " << got << ", want " << want;
                return msg.str();
            }
        }
    return "";
}

template <typename T>
std::string runBlock(Session& s, ProcessingSubject& subject, ProcessingSubject& reference,
                     int frames, int kind) {
    return runBlockWith<T>(
        s, [&](T** in, T** out, int n) { subject.process(in, out, n); },
        [&](T** in, T** out, int n) { reference.process(in, out, n); }, frames, kind);
}

}  // namespace

std::string compareSubjects(ProcessingSubject& subject, ProcessingSubject& reference, uint32_t seed,
                            const SessionShape& shape) {
    Session s{std::mt19937(seed), shape};
    // These starting values are only for the message. Nothing is sent to the subjects until the
    // first parameter draw, so both run on their own defaults until then.
    float lowpass = 1.0f, hipass = 0.0f;
    std::string rate = "as made";
    for (int b = 0; b < shape.blocks; ++b) {
        if (s.below(4) == 0) {
            // Drawn even if the shape forbids rate changes, so the same seed gives the same later
            // blocks either way.
            const float r = s.rate();
            if (shape.changeRate) {
                subject.setSampleRate(r);
                reference.setSampleRate(r);
                rate = std::to_string(r);
            }
        }
        if (s.below(3) == 0) {
            // Switch each cascade on or off, or move it within its range.
            lowpass = s.parameter(true);
            // Drawn in a statement of its own after the lowpass: as two arguments of one call, the
            // order of the draws would be up to the compiler.
            hipass = s.parameter(false);
            subject.setParameters(lowpass, hipass);
            reference.setParameters(lowpass, hipass);
        }
        const int frames = s.frames();
        // The draw stands on the left of the || so that it is taken even without a 64-bit path.
        // Swapped, the rest of the session would change with doublePath.
        const bool floatBlock = s.below(2) || !shape.doublePath;
        const int kind = s.below(kMaterials);
        std::string mismatch = floatBlock ? runBlock<float>(s, subject, reference, frames, kind)
                                          : runBlock<double>(s, subject, reference, frames, kind);
        // Stops at the first mismatch, since the states have parted and later blocks would tell
        // nothing new.
        if (!mismatch.empty()) {
            std::ostringstream msg;
            msg << "seed " << seed << ", block " << b << " (lowpass " << lowpass << ", hipass "
                << hipass << ", rate " << rate << "): " << mismatch;
            return msg.str();
        }
    }
    return "";
}

// The reference must already hold the same noise seeds as the subject; nothing here seeds it.
std::string compareRandomSession(ProcessingSubject& subject, ReferenceEffect& reference,
                                 uint32_t seed, const SessionShape& shape) {
    ReferenceSubject transcription(reference);
    return compareSubjects(subject, transcription, seed, shape);
}

// Runs each length with all five finite materials on both paths, 10 blocks per length. Rate and
// parameters are left alone, and the states carry on from one length to the next.
std::string compareBlockLengths(ProcessingSubject& subject, ReferenceEffect& reference,
                                uint32_t seed, const std::vector<int>& lengths) {
    const SessionShape shape;
    Session s{std::mt19937(seed), shape};
    ReferenceSubject transcription(reference);
    for (int frames : lengths)
        for (int kind = 0; kind < kMaterials; ++kind)
            for (int path : {32, 64}) {
                const std::string mismatch =
                    path == 32 ? runBlock<float>(s, subject, transcription, frames, kind)
                               : runBlock<double>(s, subject, transcription, frames, kind);
                if (!mismatch.empty())
                    return "seed " + std::to_string(seed) + ", material " + std::to_string(kind) +
                           ": " + mismatch;
            }
    return "";
}

std::vector<int> passThroughBoundaries() {
    // Single frames, the groups of four, the serial stretch below 16 frames,
    // the chunk of noise lanes and its multiples, and a long block.
    std::vector<int> lengths = {1, 2, 3, 4, 5, 15, 16, 17, 4096 + 7};
    // One frame short of, exactly at and one past one, two and three chunks: 9 lengths, 18 with
    // those above.
    for (int chunks : {1, 2, 3})
        for (int offset : {-1, 0, 1}) lengths.push_back(chunks * dsp::kNoiseChunk + offset);
    return lengths;
}

// Rounds to float without the undefined conversion of an out-of-range double. 0x1.fffffe8p127 lies
// above FLT_MAX but below the limit and gives FLT_MAX, while 1e300 gives infinity. NaN fails both
// comparisons, passes the clamp and stays NaN.
float nearestFloat(double value) {
    // FLT_MAX plus half its last step: from there on the nearest is infinite.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

template <class Sample>
void SplitAtChanges::run(Sample** inputs, Sample** outputs, int32_t frames,
                         const ChangeList& changes) {
    // Moves forward only, so the changes must be sorted by frame.
    size_t next = 0;
    auto applyUpTo = [&](int32_t frame) {
        // Takes every change due by this frame, a later one overwriting an earlier one for the
        // same parameter. Ids from 2 up are passed over but still split the block.
        for (; next < changes.size() && changes[next].frame <= frame; ++next)
            if (changes[next].id < 2) values[changes[next].id] = nearestFloat(changes[next].value);
        inner.setParameters(values[0], values[1]);
    };
    // With 10 frames and changes at 0, 4, 4 and 12, the pieces are frames 0 to 3 and 4 to 9. What
    // is left after applyUpTo lies beyond at, so a piece is never empty and the loop moves on.
    for (int32_t at = 0; at < frames;) {
        applyUpTo(at);
        int32_t end = frames;
        if (next < changes.size() && changes[next].frame < frames) end = changes[next].frame;
        Sample* in[2] = {inputs[0] + at, inputs[1] + at};
        Sample* out[2] = {outputs[0] + at, outputs[1] + at};
        inner.process(in, out, end - at);
        at = end;
    }
    // Changes at or past the end take effect for the next block, like the one at 12 above. In a
    // block of 0 frames this is the only step that runs.
    applyUpTo(std::numeric_limits<int32_t>::max());
}

void SplitAtChanges::process(float** inputs, float** outputs, int32_t frames,
                             const ChangeList& changes) {
    run(inputs, outputs, frames, changes);
}

void SplitAtChanges::process(double** inputs, double** outputs, int32_t frames,
                             const ChangeList& changes) {
    run(inputs, outputs, frames, changes);
}

namespace {

double changeValue(Session& s) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Values that test the conversion to float: 1e300 becomes infinite, 0x1.fffffe8p127 rounds
    // down to FLT_MAX and 4.9e-324, the smallest double above 0, becomes 0.
    const double special[] = {std::nan(""), kInfinity,       -kInfinity, 1e300,
                              -1e300,       0x1.fffffe8p127, 4.9e-324,   -0.0};
    switch (s.below(8)) {
        case 0:
            return special[s.below(8)];
        case 1:
            return s.uniform(-1.0, 2.0);
        case 2:
            return s.below(2) ? 0.0 : 1.0;
        default:
            return s.uniform(0.0, 1.0);
    }
}

ChangeList randomChanges(Session& s, int frames, const ChangeSessionShape& shape) {
    ChangeList changes;
    // From none up to maxChanges. Each may bring a second change with it, so the list can grow to
    // twice that.
    const int count = s.below(shape.maxChanges + 1);
    for (int i = 0; i < count; ++i) {
        ParameterChange c;
        // Mostly inside the block, sometimes at or past its end.
        c.frame = s.below(8) ? s.below(frames + 1) : frames + s.below(3);
        // Ids 2 to 101 name no parameter and must have no effect on the sound.
        c.id = shape.unknownIds && s.below(10) == 0 ? 2 + s.below(100) : s.below(2);
        c.value = changeValue(s);
        changes.push_back(c);
        // The odd second change at the same frame: the last one wins.
        if (s.below(5) == 0) changes.push_back({c.frame, c.id, changeValue(s)});
    }
    // The sort has to be stable: changes at one frame must keep the order they were added in, or
    // the last one would no longer win on both sides.
    std::stable_sort(
        changes.begin(), changes.end(),
        [](const ParameterChange& a, const ParameterChange& b) { return a.frame < b.frame; });
    return changes;
}

}  // namespace

std::string compareChangeSessions(ChangingSubject& subject, ChangingSubject& reference,
                                  uint32_t seed, const ChangeSessionShape& shape) {
    // Only the longest block is carried over, because this session draws no rates and takes its
    // parameter values from changeValue.
    SessionShape blockShape;
    blockShape.maxFrames = shape.maxFrames;
    Session s{std::mt19937(seed), blockShape};
    for (int b = 0; b < shape.blocks; ++b) {
        const int frames = s.frames();
        const ChangeList changes = randomChanges(s, frames, shape);
        const bool floatBlock = s.below(2) || !shape.doublePath;
        const int kind = s.below(kMaterialsWithSpecials);
        // The null pointer passed in serves only to name the sample type and is never read.
        auto run = [&](auto* sample) {
            using T = std::remove_pointer_t<decltype(sample)>;
            return runBlockWith<T>(
                s, [&](T** in, T** out, int n) { subject.process(in, out, n, changes); },
                [&](T** in, T** out, int n) { reference.process(in, out, n, changes); }, frames,
                kind);
        };
        const std::string mismatch =
            floatBlock ? run(static_cast<float*>(nullptr)) : run(static_cast<double*>(nullptr));
        if (!mismatch.empty()) {
            std::ostringstream msg;
            msg.precision(17);
            msg << "seed " << seed << ", block " << b << " with " << changes.size() << " changes:";
            // Lists every change with its frame, so the failing block can be rebuilt from the
            // message.
            for (const ParameterChange& c : changes)
                msg << " [frame " << c.frame << " id " << c.id << " = " << c.value << "]";
            msg << ": " << mismatch;
            return msg.str();
        }
    }
    return "";
}

// The transcription takes settings only between blocks, so it is wrapped twice: once as a subject,
// then in SplitAtChanges, which cuts its blocks where the changes fall.
std::string compareChangeSessions(ChangingSubject& subject, ReferenceEffect& reference,
                                  uint32_t seed, const ChangeSessionShape& shape) {
    ReferenceSubject transcription(reference);
    SplitAtChanges split(transcription);
    return compareChangeSessions(subject, split, seed, shape);
}
