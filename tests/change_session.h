// Random sessions with parameter changes inside blocks, as sample-accurate
// formats (CLAP events, VST 3 parameter points) deliver them: a subject is
// compared bit for bit with a plain subject (the VST 2 record) whose blocks
// are split at the change frames, with the changes set before each piece.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "random_session.h"

// A change of parameter `id` to `value` (a host's double) from `frame` of the
// block on. A frame at or past the block's end holds from the next block on.
struct ParameterChange {
    int32_t frame;
    uint32_t id;
    double value;
};

// In the host's order: frames never decrease; of several changes at one
// frame, the last wins.
using ChangeList = std::vector<ParameterChange>;

// Anything that takes blocks with changes inside them.
struct ChangingSubject {
    virtual ~ChangingSubject() = default;
    virtual void process(float** inputs, float** outputs, int32_t frames,
                         const ChangeList& changes) = 0;
    virtual void process(double** inputs, double** outputs, int32_t frames,
                         const ChangeList& changes) = 0;
};

// The double as the VST 2 record carries a value: the nearest float (an
// infinity beyond the float range), otherwise unchanged.
float nearestFloat(double value);

// A plain subject driven as a sample-accurate host drives a plug-in: each
// block split at its change frames, setParameters before each piece with the
// values in force (ids other than 0 and 1 are ignored), changes at or past
// the end set after the block.
class SplitAtChanges : public ChangingSubject {
public:
    explicit SplitAtChanges(ProcessingSubject& inner) : inner(inner) {}
    void process(float** inputs, float** outputs, int32_t frames,
                 const ChangeList& changes) override;
    void process(double** inputs, double** outputs, int32_t frames,
                 const ChangeList& changes) override;

private:
    ProcessingSubject& inner;
    float values[2] = {1.0f, 0.0f};

    template <class Sample>
    void run(Sample** inputs, Sample** outputs, int32_t frames, const ChangeList& changes);
};

struct ChangeSessionShape {
    int blocks = 150;
    int maxFrames = 600;      // besides 0, 1, odd sizes and 4096
    int maxChanges = 6;       // per block; duplicates at one frame among them
    bool doublePath = true;   // else 32-bit blocks only
    bool unknownIds = false;  // also changes of ids the effect lacks
};

// Replays one random session on both subjects: block sizes from 0 to 4096,
// every kind of material (the near-silence threshold crossed, NaN and
// infinite samples), in place or separate buffers at random for the subject,
// changes at random frames (past the end too) with values inside and outside
// 0..1, NaN, infinities and doubles beyond the float range. "" when every
// block matched, else the first mismatch.
std::string compareChangeSessions(ChangingSubject& subject, ChangingSubject& reference,
                                  uint32_t seed, const ChangeSessionShape& shape = {});
// The same against the transcription of the formulas, split at the changes.
std::string compareChangeSessions(ChangingSubject& subject, ReferenceEffect& reference,
                                  uint32_t seed, const ChangeSessionShape& shape = {});
