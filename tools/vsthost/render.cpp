// render: an audio file through the plug-in, block by block, into a new file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "output_file.h"
#include "plugin.h"
#include "plugin_setup.h"
#include "progress.h"
#include "sound_file.h"

namespace {

// Running level of one side of the render, with all its channels pooled: count is in samples, not
// frames, so a stereo second at 48000 Hz adds 96000.
struct Levels {
    double peak = 0, sumSquares = 0;
    long long count = 0;
    void add(double v) { peak = std::max(peak, std::fabs(v)), sumSquares += v * v, ++count; }
    // The tiny term keeps log10 away from zero: silence reads as -6000 dB instead of minus
    // infinity, while a peak of 0.5 still gives -6.0 dB.
    double peakDb() const { return 20 * std::log10(peak + 1e-300); }
    // An empty file leaves count at 0; dividing by at least 1 avoids 0/0. The factor is 10, not
    // 20, because the mean is of squares.
    double rmsDb() const { return 10 * std::log10(sumSquares / std::max(count, 1LL) + 1e-300); }
};

// Borrows the reader, writer and plug-in, which must outlive it. The levels are kept here so that
// runRender can print them after renderAll has returned its frame count.
struct Job {
    SoundFileReader& in;
    SoundFileWriter& out;
    const Plugin& plugin;
    int block;
    Levels inLevels, outLevels;
};

// Reads, deinterleaves (a mono file feeds every input), processes and writes
// one block at a time, in the plug-in's sample type.
template <typename Sample>
long long renderAll(Job& job) {
    const AEffect* fx = job.plugin.record();
    const int fileChannels = job.in.channels();
    // A plug-in without inputs still gets one input buffer, so the input level is measured for it
    // too. runRender has already refused a plug-in with no outputs.
    const int inputs = std::max(fx->numInputs, 1), outputs = fx->numOutputs;
    std::vector<std::vector<Sample>> inBuf(inputs, std::vector<Sample>(job.block));
    std::vector<std::vector<Sample>> outBuf(outputs, std::vector<Sample>(job.block));
    std::vector<Sample*> inPtr, outPtr;
    for (auto& b : inBuf) inPtr.push_back(b.data());
    for (auto& b : outBuf) outPtr.push_back(b.data());
    // Serves first for the file's samples and then for the plug-in's, so it is sized for the wider
    // of the two: a mono file into 2 outputs at a block of 512 needs 1024 values.
    std::vector<double> interleaved(static_cast<size_t>(job.block) *
                                    std::max(fileChannels, outputs));
    Progress progress(job.in.frames(), job.in.sampleRate());
    long long done = 0, got;
    while ((got = job.in.read(interleaved.data(), job.block)) > 0) {
        // The last block may be shorter than job.block; n, not the block size, goes to the plug-in
        // and the writer, so the output has as many frames as were read.
        const int n = static_cast<int>(got);
        for (int ch = 0; ch < inputs; ++ch)
            for (int i = 0; i < n; ++i) {
                // Inputs 0 and 1 take file channels 0 and 1, or both channel 0 when the file is
                // mono (1 % 1 = 0). Later inputs, such as a side chain, get silence.
                const double v = ch < 2 ? interleaved[i * fileChannels + ch % fileChannels] : 0.0;
                inBuf[ch][i] = static_cast<Sample>(v);
                // Leaves out the second copy of a mono channel and the silent inputs, which would
                // distort the RMS.
                if (ch < fileChannels) job.inLevels.add(v);
            }
        job.plugin.process(inPtr.data(), outPtr.data(), n);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < outputs; ++ch) {
                // Overwriting the file's samples is fine here: they were copied to inBuf before
                // processing.
                interleaved[i * outputs + ch] = outBuf[ch][i];
                job.outLevels.add(outBuf[ch][i]);
            }
        job.out.write(interleaved.data(), n);
        progress.update(done += n);
    }
    return done;
}

struct RenderOptions {
    std::string library, input, output;
    StateOptions state;
    int block = 512;
    std::string precision = "32", sampleFormat;
};

int runRender(const RenderOptions& o) {
    const std::string& libPath = o.library;
    const std::string& inPath = o.input;
    const std::string& outPath = o.output;

    SoundFileReader in(inPath);
    if (in.channels() > 2)
        throw Failure("'" + inPath + "' has " + std::to_string(in.channels()) +
                      " channels: only mono and stereo files can be rendered");
    // Settled before the plug-in is loaded, so an unusable output name or sample format fails
    // early.
    const int format = outputFormat(outPath, o.sampleFormat);
    const int block = o.block;
    const std::string& precisionText = o.precision;
    const Precision precision = precisionText == "64" ? Precision::Double : Precision::Single;

    Plugin plugin(libPath, o.state.seed);
    applyStateOptions(plugin, o.state, in.sampleRate());
    if (plugin.record()->numOutputs < 1) throw Failure("'" + libPath + "' has no audio outputs");
    plugin.start(in.sampleRate(), block, precision);

    // Declared before the writer and so destroyed after it: if rendering throws, the temporary
    // file is closed before this object goes away.
    OutputFile out(outPath);
    SoundFileWriter writer(out.temporaryPath(), outPath, format, plugin.record()->numOutputs,
                           in.sampleRate());
    Job job{in, writer, plugin, block, {}, {}};
    // The sample type has to match the precision passed to start above.
    const long long frames =
        precision == Precision::Double ? renderAll<double>(job) : renderAll<float>(job);
    // Closing throws if the file could not be finished, so commit is reached only with a complete
    // file.
    writer.close();
    plugin.stop();
    out.commit();

    std::printf(
        "Rendered %s -> %s: %lld frames at %d Hz (%.2f s), %d -> %d channels, %s-bit path, blocks "
        "of %d\n",
        inPath.c_str(), outPath.c_str(), frames, in.sampleRate(),
        static_cast<double>(frames) / in.sampleRate(), in.channels(), plugin.record()->numOutputs,
        precisionText.c_str(), block);
    std::printf("Parameters of %s:\n", plugin.displayName().c_str());
    printParameters(plugin, stdout);
    std::printf("Level: peak %.1f dBFS in, %.1f dBFS out; RMS %.1f dBFS in, %.1f dBFS out\n",
                job.inLevels.peakDb(), job.outLevels.peakDb(), job.inLevels.rmsDb(),
                job.outLevels.rmsDb());
    return 0;
}

}  // namespace

// CLI11 keeps references to the option fields until parsing, and the returned function reads them
// later. The shared pointer captured by that function keeps them alive after this one returns.
CommandRun addRenderCommand(CLI::App& app) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* c = app.add_subcommand("render", "LIB IN OUT: an audio file through the plug-in");
    addStateOptions(*c, o->state);
    c->add_option("--block", o->block, "frames per processing call")
        ->check(CLI::Range(1, 1 << 20))
        ->capture_default_str();
    c->add_option("--precision", o->precision, "processing path: 32 or 64-bit samples")
        ->check(CLI::IsMember({"32", "64"}))
        ->capture_default_str();
    addSampleFormatOption(*c, o->sampleFormat);
    c->add_option("LIB", o->library, "the plug-in library")->required();
    c->add_option("IN", o->input, "audio file to read (WAV, AIFF, FLAC...)")->required();
    c->add_option("OUT", o->output, "audio file to write: .wav, .aiff or .flac")->required();
    return [o] { return runRender(*o); };
}
