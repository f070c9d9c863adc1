// A plain transcription of the effect's per-sample formulas, written apart from
// dsp/ and kept as the oracle that the shipped signal path must match bit for
// bit. Clarity over speed: per sample, stages in the order left stage 0, right
// stage 0, left stage 1, and so on, with pow and frexp where the formulas name them.
#pragma once

#include <cstdint>

// The per-sample formulas on their own: the near-silence substitution with the
// state before its step, and the dither with the state after it.
double referenceSubstitute(double v, uint32_t state);
double referenceDither(double v, uint32_t advancedState);

struct ReferenceEffect {
    float lowpass = 1.0f;
    float hipass = 0.0f;
    float sampleRate = 44100.0f;
    double hipassLevel[2][21] = {};
    double hipassTrend[2][21] = {};
    bool hipassCleared = false;
    double lowpassLevel[2][13] = {};
    double lowpassTrend[2][13] = {};
    bool lowpassCleared = false;
    uint32_t noise[2] = {1, 1};

    // Seeds both noise states from rand(), left first, as a new instance does.
    void seedFromRand();

    void process(const float* const* in, float* const* out, int32_t frames);
    void process(const double* const* in, double* const* out, int32_t frames);

    // The coefficients of the next block.
    double rateScale() const;
    double lowpassCoef() const;
    double hipassCoef() const;
};
