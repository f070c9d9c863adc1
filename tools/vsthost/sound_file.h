// Audio files through libsndfile: reading any format it knows, writing the
// format named by the output's extension.
#pragma once

#include <sndfile.h>

#include <string>

class SoundFileReader {
public:
    explicit SoundFileReader(const std::string& path);  // throws Failure
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    int channels() const { return info.channels; }
    int sampleRate() const { return info.samplerate; }
    long long frames() const { return info.frames; }
    // Interleaved frames, as many as fit; returns how many were read.
    long long read(double* interleaved, long long frames);

private:
    std::string path;
    SF_INFO info{};
    SNDFILE* file = nullptr;
};

class SoundFileWriter {
public:
    // format: a libsndfile major format and subtype, from outputFormat().
    SoundFileWriter(const std::string& path, const std::string& shownName, int format, int channels,
                    int sampleRate);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void write(const double* interleaved, long long frames);
    void close();  // throws Failure if the file could not be finished

private:
    std::string shownName;
    SNDFILE* file = nullptr;
};

// The format for an output file name: WAV, AIFF or FLAC from its extension,
// with sampleFormat "float" (the default; FLAC has no float, so 24-bit),
// "double", "pcm16" or "pcm24". Throws Failure for anything else.
int outputFormat(const std::string& path, const std::string& sampleFormat);

namespace CLI {
class App;
}
// --sample-format for outputFormat: empty means the type's default.
void addSampleFormatOption(CLI::App& command, std::string& sampleFormat);
