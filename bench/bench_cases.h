// The cases every signal-path benchmark times, and the table of ratios each
// prints: the shipped path against the plain transcription of the formulas.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct BenchCase {
    const char* name;
    float lowpass, hipass;
};

inline const std::vector<BenchCase>& benchCases() {
    static const std::vector<BenchCase> cases = {
        {"both", 0.5f, 0.5f},
        {"hipass", 1.0f, 0.5f},
        {"lowpass", 0.5f, 0.0f},
        {"defaults", 1.0f, 0.0f},
    };
    return cases;
}

inline const std::vector<int>& benchBlockSizes() {
    static const std::vector<int> sizes = {64, 512, 4096};
    return sizes;
}

constexpr float kBenchRate = 44100.0f;
// Each timed round is at least half a second of audio, so a SIMD kernel's
// warm-up after scalar code does not distort it.
constexpr int kFramesPerRound = 22050;

inline int blocksPerRound(int blockSize) {
    return (kFramesPerRound + blockSize - 1) / blockSize;
}

// The fastest of several rounds of half a second of audio, in ns per frame.
inline double nsPerFrame(const std::function<void()>& processBlock, int block, double seconds) {
    using Clock = std::chrono::steady_clock;
    const int blocks = blocksPerRound(block);
    double best = 1e30;
    const auto start = Clock::now();
    for (int round = 0;
         round < 3 || std::chrono::duration<double>(Clock::now() - start).count() < seconds;
         ++round) {
        const auto t0 = Clock::now();
        for (int b = 0; b < blocks; ++b) processBlock();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        best = std::min(best, ns / (double(blocks) * block));
    }
    return best;
}

// Ordinary programme material, one block of it: two tones and a little noise.
template <class Sample>
struct Programme {
    std::vector<Sample> in[2], out[2];
    Sample* inputs[2];
    Sample* outputs[2];
    explicit Programme(int frames) {
        uint32_t r = 12345;
        for (int ch = 0; ch < 2; ++ch) {
            in[ch].resize(frames), out[ch].resize(frames);
            for (int n = 0; n < frames; ++n) {
                r = r * 1664525u + 1013904223u;
                in[ch][n] =
                    static_cast<Sample>(0.3 * std::sin(0.031 * n + ch) +
                                        0.2 * std::sin(0.0071 * n) + 1e-3 * (r >> 8) / 16777216.0);
            }
            inputs[ch] = in[ch].data(), outputs[ch] = out[ch].data();
        }
    }
};

// "case/block/path/implementation" -> nanoseconds per stereo frame.
using BenchTimes = std::map<std::string, double>;

inline std::string benchKey(const BenchCase& c, int block, int path, const char* impl) {
    return std::string(c.name) + "/" + std::to_string(block) + "/" + std::to_string(path) + "/" +
           impl;
}

// One row per case, block and path: each implementation's ns per frame and
// its speed-up over the reference.
inline void printRatios(const BenchTimes& times, const std::vector<std::string>& impls) {
    std::printf("\n%-9s %6s %5s", "case", "block", "path");
    for (const std::string& impl : impls) std::printf(" %12s", (impl + " ns").c_str());
    for (size_t i = 1; i < impls.size(); ++i) std::printf(" %12s", (impls[i] + " x").c_str());
    std::printf("\n");
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes())
            for (int path : {64, 32}) {
                auto ref = times.find(benchKey(c, block, path, impls[0].c_str()));
                if (ref == times.end()) continue;
                std::printf("%-9s %6d %5d", c.name, block, path);
                std::vector<double> ns;
                for (const std::string& impl : impls) {
                    auto it = times.find(benchKey(c, block, path, impl.c_str()));
                    ns.push_back(it == times.end() ? 0.0 : it->second);
                    std::printf(" %12.2f", ns.back());
                }
                for (size_t i = 1; i < impls.size(); ++i)
                    std::printf(" %11.2fx", ns[i] > 0 ? ns[0] / ns[i] : 0.0);
                std::printf("\n");
            }
}
