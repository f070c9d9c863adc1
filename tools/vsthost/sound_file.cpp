/*
 * Wraps libsndfile handles in two classes that turn its error codes into Failure, and chooses the
 * output format from a file name and an optional sample format. Samples pass as interleaved
 * doubles whatever the file holds, with libsndfile converting. A writer needs an explicit close()
 * after its last write to learn whether the file was finished; its destructor closes without
 * reporting.
 */
#include "sound_file.h"

#include <strings.h>

#include <CLI/CLI.hpp>

#include "failure.h"

SoundFileReader::SoundFileReader(const std::string& p) : path(p) {
    // info must be zero on entry when reading, which its member initializer ensures; libsndfile
    // fills it from the header.
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw Failure("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
}

SoundFileReader::~SoundFileReader() {
    // The constructor throws without a handle, so there is always one here.
    sf_close(file);
}

long long SoundFileReader::read(double* interleaved, long long count) {
    const sf_count_t got = sf_readf_double(file, interleaved, count);
    // A short count is normal at the end of the file; only the error state tells that apart from a
    // failed read.
    if (got < count && sf_error(file) != SF_ERR_NO_ERROR)
        throw Failure("cannot read audio file '" + path + "': " + sf_strerror(file));
    return got;
}

// Data goes to path, while messages use name, so a caller writing to a temporary file can show the
// user the final one.
SoundFileWriter::SoundFileWriter(const std::string& path, const std::string& name, int format,
                                 int channels, int sampleRate)
    : shownName(name) {
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    // Checked before opening, so an impossible combination creates no file.
    if (!sf_format_check(&info))
        throw Failure("cannot write '" + name + "': the format holds no " +
                      std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                      " Hz");
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw Failure("cannot write '" + name + "': " + sf_strerror(nullptr));
    // Integer formats clip rather than wrap around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter() {
    // Null after close(); otherwise this releases the handle when an exception cuts the writing
    // short.
    if (file) sf_close(file);
}

void SoundFileWriter::write(const double* interleaved, long long frames) {
    if (sf_writef_double(file, interleaved, frames) != frames)
        throw Failure("cannot write '" + shownName + "': " + sf_strerror(file));
}

void SoundFileWriter::close() {
    SNDFILE* f = file;
    // Cleared before closing, so the destructor does not close the handle again, even if this
    // throws.
    file = nullptr;
    if (sf_close(f) != 0) throw Failure("cannot finish '" + shownName + "'");
}

namespace {

std::string extensionOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot in a directory name does not count: dir.v2/out has no extension, while dir.v2/out.WAV
    // gives WAV.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot + 1);
}

// The comparison ignores case, so OUT.WAV and out.wav are the same format.
int majorFormat(const std::string& path) {
    const std::string ext = extensionOf(path);
    const char* e = ext.c_str();
    if (strcasecmp(e, "wav") == 0) return SF_FORMAT_WAV;
    if (strcasecmp(e, "aif") == 0 || strcasecmp(e, "aiff") == 0) return SF_FORMAT_AIFF;
    if (strcasecmp(e, "flac") == 0) return SF_FORMAT_FLAC;
    throw Failure("cannot tell the format of '" + path +
                  "' from its name: use .wav, .aiff or .flac");
}

}  // namespace

// A libsndfile format is a container joined by OR with a sample subtype: out.flac with no sample
// format gives FLAC with 24-bit PCM, out.wav gives WAV with float.
int outputFormat(const std::string& path, const std::string& sampleFormat) {
    const int major = majorFormat(path);
    const bool flac = major == SF_FORMAT_FLAC;
    if (sampleFormat.empty()) return major | (flac ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
    if (sampleFormat == "pcm16") return major | SF_FORMAT_PCM_16;
    if (sampleFormat == "pcm24") return major | SF_FORMAT_PCM_24;
    if (sampleFormat == "float" || sampleFormat == "double") {
        if (flac) throw Failure("FLAC holds whole-number samples only: use pcm16 or pcm24");
        return major | (sampleFormat == "float" ? SF_FORMAT_FLOAT : SF_FORMAT_DOUBLE);
    }
    throw Failure("sample format '" + sampleFormat + "' is none of float, double, pcm16, pcm24");
}

// The string is bound by reference and must live until the command line has been parsed.
void addSampleFormatOption(CLI::App& command, std::string& sampleFormat) {
    command
        .add_option("--sample-format", sampleFormat,
                    "samples written (default: float, for FLAC pcm24)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"float", "double", "pcm16", "pcm24"}));
}
