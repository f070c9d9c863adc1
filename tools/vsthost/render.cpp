// render: an audio file through the plug-in, block by block, into a new file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "options.h"
#include "output_file.h"
#include "plugin.h"
#include "plugin_setup.h"
#include "progress.h"
#include "sound_file.h"

namespace {

const char kUsage[] =
    "vsthost render [--set NAME=VALUE]... [--preset FILE] [--block N] [--precision 32|64]\n"
    "               [--sample-format float|double|pcm16|pcm24] [--seed N] LIB IN OUT";

struct Levels {
    double peak = 0, sumSquares = 0;
    long long count = 0;
    void add(double v) { peak = std::max(peak, std::fabs(v)), sumSquares += v * v, ++count; }
    double peakDb() const { return 20 * std::log10(peak + 1e-300); }
    double rmsDb() const { return 10 * std::log10(sumSquares / std::max(count, 1LL) + 1e-300); }
};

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
    const int inputs = std::max(fx->numInputs, 1), outputs = fx->numOutputs;
    std::vector<std::vector<Sample>> inBuf(inputs, std::vector<Sample>(job.block));
    std::vector<std::vector<Sample>> outBuf(outputs, std::vector<Sample>(job.block));
    std::vector<Sample*> inPtr, outPtr;
    for (auto& b : inBuf) inPtr.push_back(b.data());
    for (auto& b : outBuf) outPtr.push_back(b.data());
    std::vector<double> interleaved(static_cast<size_t>(job.block) *
                                    std::max(fileChannels, outputs));
    Progress progress(job.in.frames(), job.in.sampleRate());
    long long done = 0, got;
    while ((got = job.in.read(interleaved.data(), job.block)) > 0) {
        const int n = static_cast<int>(got);
        for (int ch = 0; ch < inputs; ++ch)
            for (int i = 0; i < n; ++i) {
                const double v = ch < 2 ? interleaved[i * fileChannels + ch % fileChannels] : 0.0;
                inBuf[ch][i] = static_cast<Sample>(v);
                if (ch < fileChannels) job.inLevels.add(v);
            }
        job.plugin.process(inPtr.data(), outPtr.data(), n);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < outputs; ++ch) {
                interleaved[i * outputs + ch] = outBuf[ch][i];
                job.outLevels.add(outBuf[ch][i]);
            }
        job.out.write(interleaved.data(), n);
        progress.update(done += n);
    }
    return done;
}

}  // namespace

int runRender(int argc, char** argv) {
    std::set<std::string> valued = {"block", "precision", "sample-format"};
    valued.insert(setupOptions().begin(), setupOptions().end());
    const Options options(argc, argv, valued, {});
    options.expectPositional(3, kUsage);
    const std::string& libPath = options.positional()[0];
    const std::string& inPath = options.positional()[1];
    const std::string& outPath = options.positional()[2];

    SoundFileReader in(inPath);
    if (in.channels() > 2)
        throw Failure("'" + inPath + "' has " + std::to_string(in.channels()) +
                      " channels: only mono and stereo files can be rendered");
    const int format = outputFormat(outPath, options.last("sample-format"));
    const int block =
        static_cast<int>(parseInteger(options.last("block", "512"), "block size", 1, 1 << 20));
    const std::string precisionText = options.last("precision", "32");
    if (precisionText != "32" && precisionText != "64")
        throw Failure("precision '" + precisionText + "' is neither 32 nor 64");
    const Precision precision = precisionText == "64" ? Precision::Double : Precision::Single;

    const unsigned seed = seedOption(options);
    Plugin plugin(libPath, seed);
    applyStateOptions(plugin, options, seed, in.sampleRate());
    if (plugin.record()->numOutputs < 1) throw Failure("'" + libPath + "' has no audio outputs");
    plugin.start(in.sampleRate(), block, precision);

    OutputFile out(outPath);
    SoundFileWriter writer(out.temporaryPath(), outPath, format, plugin.record()->numOutputs,
                           in.sampleRate());
    Job job{in, writer, plugin, block, {}, {}};
    const long long frames =
        precision == Precision::Double ? renderAll<double>(job) : renderAll<float>(job);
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
