// Random processing sessions, replayed on a subject and on the reference
// transcription, compared bit for bit after every block.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct ReferenceEffect;

// Anything that processes stereo blocks as the effect does.
struct ProcessingSubject {
    virtual ~ProcessingSubject() = default;
    virtual void setSampleRate(float rate) = 0;
    virtual void setParameters(float lowpass, float hipass) = 0;
    virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void process(double** inputs, double** outputs, int32_t frames) = 0;
};

struct SessionShape {
    int blocks = 200;
    int maxFrames = 600;         // besides 0, 1, odd sizes and 4096
    bool wildParameters = true;  // values outside 0..1 as well
    bool changeRate = true;      // else the rate both subjects were made with
    bool doublePath = true;      // else 32-bit blocks only
};

// Replays one random session. Returns "" when every block matched, else a
// description of the first mismatch.
std::string compareRandomSession(ProcessingSubject& subject, ReferenceEffect& reference,
                                 uint32_t seed, const SessionShape& shape = {});
// The same with another subject as the reference; it always gets separate
// input and output buffers, while the subject's are the same at random.
std::string compareSubjects(ProcessingSubject& subject, ProcessingSubject& reference, uint32_t seed,
                            const SessionShape& shape = {});

// Blocks of each given length at the parameters both already have, on every
// kind of material (threshold-crossing noise among them) and both paths in
// turn, in place or not at random. Returns "" or the first mismatch.
std::string compareBlockLengths(ProcessingSubject& subject, ReferenceEffect& reference,
                                uint32_t seed, const std::vector<int>& lengths);

// Block lengths at every boundary of the pass-through's noise chunks.
std::vector<int> passThroughBoundaries();
