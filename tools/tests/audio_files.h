// Audio files for the tests, through libsndfile as the host reads them.
#pragma once

#include <string>
#include <vector>

struct Audio {
    int channels = 0;
    int rate = 0;
    std::vector<double> samples;  // interleaved
    long long frames() const { return channels ? samples.size() / channels : 0; }
};

// subtype: a libsndfile subtype such as SF_FORMAT_FLOAT; major from the name.
void writeAudio(const std::string& path, const Audio& audio, int subtype);
Audio readAudio(const std::string& path);

// Tones, a stretch of silence (which the plug-in turns into low noise) and
// a ramp, different on each channel; exactly representable as floats.
Audio testSignal(int channels, int rate, int frames);
