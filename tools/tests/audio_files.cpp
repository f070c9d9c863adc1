/*
 * Moves interleaved double samples between Audio and sound files, and synthesises a repeatable
 * signal to feed through them. Failure to open a file throws; the caller's subtype is joined to a
 * container chosen from the file name.
 */
#include "audio_files.h"

#include <sndfile.h>

#include <cmath>
#include <stdexcept>

namespace {

int majorFor(const std::string& path) {
    // Without a dot, rfind gives npos and adding 1 wraps to 0, so the whole path is compared and
    // normally falls through to WAV.
    const std::string ext = path.substr(path.rfind('.') + 1);
    if (ext == "flac") return SF_FORMAT_FLAC;
    if (ext == "aiff") return SF_FORMAT_AIFF;
    return SF_FORMAT_WAV;
}

}  // namespace

void writeAudio(const std::string& path, const Audio& audio, int subtype) {
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.rate;
    info.format = majorFor(path) | subtype;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write " + path);
    sf_writef_double(f, audio.samples.data(), audio.frames());
    sf_close(f);
}

Audio readAudio(const std::string& path) {
    // libsndfile wants the format field zero before opening for reading.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error("cannot read " + path);
    Audio a;
    a.channels = info.channels;
    a.rate = info.samplerate;
    a.samples.resize(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_double(f, a.samples.data(), info.frames);
    sf_close(f);
    return a;
}

Audio testSignal(int channels, int rate, int frames) {
    Audio a;
    a.channels = channels;
    a.rate = rate;
    for (int n = 0; n < frames; ++n)
        for (int ch = 0; ch < channels; ++ch) {
            double v = 0.4 * std::sin(0.031 * n * (ch + 1)) + 0.2 * std::sin(0.77 * n + ch);
            // With 300 frames, silence covers 101 to 149 and the ramp 150 to 213, rising from -0.5
            // to 0.484375.
            if (n > frames / 3 && n < frames / 2) v = 0.0;
            if (n >= frames / 2 && n < frames / 2 + 64) v = (n - frames / 2) / 64.0 - 0.5;
            a.samples.push_back(static_cast<float>(v));
        }
    return a;
}
