// Loads a built Vaskel2.so as a host does, sends it two seconds of a demo
// signal (a low tone, a high tone and noise) through its record, and reports
// what came out: level per tone before and after, and a WAV file.
//   vaskel2-demo LIBRARY OUT.wav [LOWPASS HIPASS]
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/vst_abi.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 2 * kRate;
constexpr double kPi = 3.141592653589793;

// Answers the version query with 2400 and every other opcode with 0. It must be ready before the
// entry call, since a plug-in may query its host while it is being constructed.
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Level of one frequency in a signal, in dB relative to full scale.
double toneLevel(const std::vector<float>& x, double hz) {
    // Correlates the signal with a cosine and a sine at hz, so the tone's phase doesn't matter. A
    // sine of amplitude 0.3 sums to about 0.3 * N / 2, which the factor 2 / N turns back into 0.3,
    // or -10.5 dB. Over two seconds 55 Hz and 6000 Hz make 110 and 12000 whole cycles, so neither
    // tone leaks into the other's reading. The 1e-30 keeps the logarithm finite: silence reads
    // -600 dB.
    double re = 0, im = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        re += x[n] * std::cos(2 * kPi * hz * n / kRate);
        im += x[n] * std::sin(2 * kPi * hz * n / kRate);
    }
    return 20 * std::log10(2 * std::hypot(re, im) / x.size() + 1e-30);
}

bool writeWav(const char* path, const std::vector<float>& l, const std::vector<float>& r) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    // A frame is two 4-byte floats: 88200 frames make 705600 data bytes, and the RIFF size adds
    // the 36 header bytes that follow its own field.
    const uint32_t bytes = static_cast<uint32_t>(l.size() * 8);
    std::fwrite("RIFF", 1, 4, f), u32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
    // Format tag 3 is IEEE float, so samples go out unscaled and unclipped.
    u32(16), u16(3), u16(2), u32(kRate), u32(kRate * 8), u16(8), u16(32);
    std::fwrite("data", 1, 4, f), u32(bytes);
    for (size_t n = 0; n < l.size(); ++n) std::fwrite(&l[n], 4, 1, f), std::fwrite(&r[n], 4, 1, f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s LIBRARY OUT.wav [LOWPASS HIPASS]\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) return std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror()), 1;
    auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(lib, "VSTPluginMain"));
    // A missing symbol leaves fx null, so it ends in the same error as a wrong magic number.
    AEffect* fx = entry ? entry(hostCallback) : nullptr;
    if (!fx || fx->magic != kEffectMagic)
        return std::fprintf(stderr, "%s is not a VST 2 plug-in\n", argv[1]), 1;
    const float lowpass = argc == 5 ? std::strtof(argv[3], nullptr) : 0.25f;
    const float hipass = argc == 5 ? std::strtof(argv[4], nullptr) : 0.5f;

    std::vector<float> in[2], out[2];
    // The fixed seed makes the noise repeat from run to run; the channels draw successive values,
    // so only their noise differs.
    std::srand(1);
    for (int ch = 0; ch < 2; ++ch) {
        in[ch].resize(kFrames), out[ch].resize(kFrames);
        for (int n = 0; n < kFrames; ++n)
            in[ch][n] = static_cast<float>(0.3 * std::sin(2 * kPi * 55 * n / kRate) +
                                           0.3 * std::sin(2 * kPi * 6000 * n / kRate) +
                                           0.05 * (std::rand() / double(RAND_MAX) - 0.5));
    }
    fx->dispatcher(fx, effOpen, 0, 0, nullptr, 0);
    // The rate travels in the float argument, the block size below in the integer one.
    fx->dispatcher(fx, effSetSampleRate, 0, 0, nullptr, kRate);
    fx->dispatcher(fx, effSetBlockSize, 0, 512, nullptr, 0);
    fx->setParameter(fx, 0, lowpass);
    fx->setParameter(fx, 1, hipass);
    fx->dispatcher(fx, effMainsChanged, 0, 1, nullptr, 0);
    // 88200 frames are 172 blocks of 512 and a last one of 136, which std::min keeps inside the
    // buffers.
    for (int start = 0; start < kFrames; start += 512) {
        float* ins[2] = {in[0].data() + start, in[1].data() + start};
        float* outs[2] = {out[0].data() + start, out[1].data() + start};
        fx->processReplacing(fx, ins, outs, std::min(512, kFrames - start));
    }
    char display[2][9] = {};
    // Read before effClose, after which fx must not be used.
    fx->dispatcher(fx, effGetParamDisplay, 0, 0, display[0], 0);
    fx->dispatcher(fx, effGetParamDisplay, 1, 0, display[1], 0);
    fx->dispatcher(fx, effMainsChanged, 0, 0, nullptr, 0);
    fx->dispatcher(fx, effClose, 0, 0, nullptr, 0);

    if (!writeWav(argv[2], out[0], out[1]))
        return std::fprintf(stderr, "cannot write %s\n", argv[2]), 1;
    std::printf("Processed %d stereo frames at %d Hz with Lowpass %s, Hipass %s.\n", kFrames, kRate,
                display[0], display[1]);
    // Only the left channel is measured.
    for (double hz : {55.0, 6000.0})
        std::printf("  %5.0f Hz tone: %6.1f dBFS in, %6.1f dBFS out\n", hz, toneLevel(in[0], hz),
                    toneLevel(out[0], hz));
    std::printf("Output written to %s\n", argv[2]);
    dlclose(lib);
    return 0;
}
