// generate: a stereo test signal (a 55 Hz and a 6 kHz tone under soft noise)
// to hear or measure what a setting does.
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "commands.h"
#include "options.h"
#include "output_file.h"
#include "sound_file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kToneHz[] = {55.0, 6000.0};
constexpr double kToneLevel = 0.3, kNoiseLevel = 0.05;

}  // namespace

int runGenerate(int argc, char** argv) {
    const Options options(argc, argv, {"seconds", "rate", "sample-format"}, {});
    options.expectPositional(1,
                             "vsthost generate [--seconds S] [--rate HZ] [--sample-format F] OUT");
    const std::string& outPath = options.positional()[0];
    const double seconds = parseNumber(options.last("seconds", "2"), "length in seconds");
    const int rate =
        static_cast<int>(parseInteger(options.last("rate", "44100"), "sample rate", 1000, 1000000));
    const int format = outputFormat(outPath, options.last("sample-format"));
    const long long frames = std::llround(std::fmax(seconds, 0.0) * rate);

    std::mt19937 noise(1);  // the same signal every time
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    std::vector<double> frame(2);
    OutputFile out(outPath);
    SoundFileWriter writer(out.temporaryPath(), outPath, format, 2, rate);
    for (long long n = 0; n < frames; ++n) {
        double tones = 0;
        for (double hz : kToneHz) tones += kToneLevel * std::sin(2 * kPi * hz * n / rate);
        for (double& v : frame) v = tones + kNoiseLevel * uniform(noise);
        writer.write(frame.data(), 1);
    }
    writer.close();
    out.commit();
    std::printf("Wrote %s: %lld stereo frames at %d Hz, tones at 55 Hz and 6000 Hz under noise\n",
                outPath.c_str(), frames, rate);
    return 0;
}
