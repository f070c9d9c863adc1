// Stereo test material for the tests that drive a built plug-in: a signal of
// noise, tones and silence, planar stereo blocks, and bit-for-bit equality.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "random_session.h"

// A stereo signal: noise, tones and stretches of silence, per channel, left
// channel first (frames samples each).
std::vector<float> testSignal(int frames, uint32_t seed);

struct Stereo {
    std::vector<float> data;
    int frames;
    explicit Stereo(int n, float fill = 0.0f) : data(2 * static_cast<size_t>(n), fill), frames(n) {}
    float* channel(int ch) { return data.data() + ch * frames; }
};

// Runs frames of in (from offset) through a subject into out.
void runPiece(ProcessingSubject& subject, Stereo& in, Stereo& out, int offset, int frames);

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
