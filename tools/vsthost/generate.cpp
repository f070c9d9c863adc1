// generate: a stereo test signal (a 55 Hz and a 6 kHz tone under soft noise)
// to hear or measure what a setting does.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "commands.h"
#include "output_file.h"
#include "sound_file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kToneHz[] = {55.0, 6000.0};
// Two tones at 0.3 and noise of at most 0.05 * 0.5 = 0.025 stay within a peak of 0.625, below a
// full scale of 1.
constexpr double kToneLevel = 0.3, kNoiseLevel = 0.05;

struct GenerateOptions {
    std::string output;
    double seconds = 2;
    int rate = 44100;
    std::string sampleFormat;
};

int runGenerate(const GenerateOptions& o) {
    const std::string& outPath = o.output;
    const double seconds = o.seconds;
    const int rate = o.rate;
    const int format = outputFormat(outPath, o.sampleFormat);
    // 2 seconds at 44100 Hz give 88200 frames; a fraction rounds to the nearest frame.
    const long long frames = std::llround(std::fmax(seconds, 0.0) * rate);

    std::mt19937 noise(1);  // the same signal every time
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    std::vector<double> frame(2);
    OutputFile out(outPath);
    SoundFileWriter writer(out.temporaryPath(), outPath, format, 2, rate);
    for (long long n = 0; n < frames; ++n) {
        double tones = 0;
        // The phase comes from n each time rather than from a running sum, so rounding errors do
        // not build up over a long signal.
        for (double hz : kToneHz) tones += kToneLevel * std::sin(2 * kPi * hz * n / rate);
        // Both channels carry the same tones, but each draws its own noise sample.
        for (double& v : frame) v = tones + kNoiseLevel * uniform(noise);
        writer.write(frame.data(), 1);
    }
    // The writer works on the temporary path, so it must finish there before the commit; an
    // exception earlier skips the commit.
    writer.close();
    out.commit();
    std::printf("Wrote %s: %lld stereo frames at %d Hz, tones at 55 Hz and 6000 Hz under noise\n",
                outPath.c_str(), frames, rate);
    return 0;
}

}  // namespace

CommandRun addGenerateCommand(CLI::App& app) {
    // Shared, because the parser fills these fields and the returned function reads them after
    // this one has returned.
    auto o = std::make_shared<GenerateOptions>();
    CLI::App* c = app.add_subcommand("generate", "OUT: a stereo test signal");
    c->add_option("--seconds", o->seconds, "length")
        ->check(CLI::Range(0.0, 86400.0))
        ->capture_default_str();
    c->add_option("--rate", o->rate, "sample rate in hertz")
        ->check(CLI::Range(1000, 1000000))
        ->capture_default_str();
    addSampleFormatOption(*c, o->sampleFormat);
    c->add_option("OUT", o->output, "audio file to write: .wav, .aiff or .flac")->required();
    return [o] { return runGenerate(*o); };
}
