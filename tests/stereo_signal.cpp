/*
 * Makes repeatable stereo material from a seed and feeds chosen stretches of it to a subject.
 */
#include "stereo_signal.h"

#include <cmath>
#include <random>

std::vector<float> testSignal(int frames, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> level(-0.8f, 0.8f);
    std::vector<float> samples(2 * static_cast<size_t>(frames));
    for (int n = 0; n < frames; ++n)
        for (int ch = 0; ch < 2; ++ch) {
            // The kind changes every 97 frames and the right channel is one kind ahead: noise over
            // tone, then tone over silence, then silence over noise.
            const int part = (n / 97 + ch) % 3;
            samples[ch * frames + n] = part == 0   ? level(rng)
                                       : part == 1 ? 0.5f * std::sin(0.02f * n * (ch + 1))
                                                   : 0.0f;
        }
    return samples;
}

// offset + frames must stay within both blocks.
void runPiece(ProcessingSubject& subject, Stereo& in, Stereo& out, int offset, int frames) {
    float* inputs[2] = {in.channel(0) + offset, in.channel(1) + offset};
    float* outputs[2] = {out.channel(0) + offset, out.channel(1) + offset};
    subject.process(inputs, outputs, frames);
}
