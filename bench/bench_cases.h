// The cases every signal-path benchmark times, the material each case is fed,
// and the tables each prints: the shipped path against the plain transcription
// of the formulas, for every kind of input.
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

// The inputs a cost that depends on the signal would show up on. A smooth
// signal alone hides every data-dependent branch: real material often looks
// like noise to a processor.
enum class Material {
    Tones,     // two tones and a little noise: ordinary programme
    Noise,     // white noise at -20 dBFS, independent per channel
    Silence,   // digital silence: every sample takes the near-silence substitution
    Crossing,  // noise whose samples fall below the substitution threshold at random
};

inline const std::vector<Material>& benchMaterials() {
    static const std::vector<Material> materials = {Material::Tones, Material::Noise,
                                                    Material::Silence, Material::Crossing};
    return materials;
}

inline const char* materialName(Material m) {
    switch (m) {
        case Material::Tones:
            return "tones";
        case Material::Noise:
            return "noise";
        case Material::Silence:
            return "silence";
        case Material::Crossing:
            return "crossing";
    }
    return "?";
}

constexpr float kBenchRate = 44100.0f;
// Each timed round is at least half a second of audio, so a SIMD kernel's
// warm-up after scalar code does not distort it.
constexpr int kFramesPerRound = 22050;

inline int blocksPerRound(int blockSize) {
    return (kFramesPerRound + blockSize - 1) / blockSize;
}

// The fastest round of each of several implementations, in ns per frame, with
// the rounds taken in turn: one round of each, the order rotating from round
// to round, so that a change of clock frequency or a busy neighbour falls on
// all of them alike. Every implementation runs the same number of rounds (at
// least 3; more until each has had `seconds` of rounds), and so the same blocks.
inline std::vector<double> nsPerFrameInTurn(const std::vector<std::function<void()>>& processBlock,
                                            int block, double seconds) {
    using Clock = std::chrono::steady_clock;
    const size_t count = processBlock.size();
    const int blocks = blocksPerRound(block);
    std::vector<double> best(count, 1e30);
    const auto start = Clock::now();
    for (size_t round = 0;
         round < 3 ||
         std::chrono::duration<double>(Clock::now() - start).count() < seconds * double(count);
         ++round)
        for (size_t turn = 0; turn < count; ++turn) {
            const size_t i = (round + turn) % count;
            const auto t0 = Clock::now();
            for (int b = 0; b < blocks; ++b) processBlock[i]();
            const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
            best[i] = std::min(best[i], ns / (double(blocks) * block));
        }
    return best;
}

// The fastest of several rounds of half a second of audio, in ns per frame.
inline double nsPerFrame(const std::function<void()>& processBlock, int block, double seconds) {
    return nsPerFrameInTurn({processBlock}, block, seconds)[0];
}

// Two channels of one material, long enough that no branch predictor learns
// it, handed out block by block; the outputs are one block long.
template <class Sample>
struct BenchAudio {
    static constexpr int kFrames = 1 << 17;
    std::vector<Sample> in[2], out[2];
    int block, position = 0;
    Sample* inputs[2];
    Sample* outputs[2];

    BenchAudio(Material material, int block) : block(block) {
        uint64_t r = 0x9E3779B97F4A7C15ull;
        auto uniform = [&r] {  // in [-1, 1)
            r ^= r << 13, r ^= r >> 7, r ^= r << 17;
            return static_cast<double>(r >> 11) * 0x1p-52 - 1.0;
        };
        const int frames = std::max(kFrames, block);
        for (int ch = 0; ch < 2; ++ch) {
            in[ch].resize(frames), out[ch].resize(block);
            for (int n = 0; n < frames; ++n)
                in[ch][n] = static_cast<Sample>(sample(material, n, ch, uniform));
            outputs[ch] = out[ch].data();
        }
        next();
    }

    // Points the inputs at the next block of material.
    void next() {
        if (position + block > static_cast<int>(in[0].size())) position = 0;
        inputs[0] = in[0].data() + position, inputs[1] = in[1].data() + position;
        position += block;
    }

private:
    template <class Uniform>
    static double sample(Material material, int n, int ch, Uniform& uniform) {
        // Uniform noise of RMS 0.1 (-20 dBFS): amplitude 0.1 * sqrt(3).
        constexpr double kNoiseAmplitude = 0.17320508075688773;
        switch (material) {
            case Material::Tones:
                return 0.3 * std::sin(0.031 * n + ch) + 0.2 * std::sin(0.0071 * n) +
                       1e-3 * uniform();
            case Material::Noise:
                return kNoiseAmplitude * uniform();
            case Material::Silence:
                return 0.0;
            case Material::Crossing: {
                // Half the samples at -20 dBFS, half within +-2.4e-23, so
                // that about a quarter fall below the threshold 1.18e-23.
                const double u = uniform();
                if (uniform() < 0.0) return kNoiseAmplitude * u;
                return u * 2.4e-23;
            }
        }
        return 0.0;
    }
};

// "case/block/path/material/implementation" -> nanoseconds per stereo frame.
using BenchTimes = std::map<std::string, double>;

inline std::string benchKey(const BenchCase& c, int block, int path, Material m,
                            const std::string& impl) {
    return std::string(c.name) + "/" + std::to_string(block) + "/" + std::to_string(path) + "/" +
           materialName(m) + "/" + impl;
}

// Two tables. First each implementation's ns per frame on every material, with
// the spread between the dearest and the cheapest material; then each
// implementation's speed-up over the reference (impls[0]) on every material.
inline void printRatios(const BenchTimes& times, const std::vector<std::string>& impls) {
    auto lookup = [&](const BenchCase& c, int block, int path, Material m,
                      const std::string& impl) {
        auto it = times.find(benchKey(c, block, path, m, impl));
        return it == times.end() ? 0.0 : it->second;
    };
    std::printf("\nns per stereo frame on each material; spread = dearest / cheapest - 1\n");
    std::printf("%-9s %6s %5s %-10s", "case", "block", "path", "impl");
    for (Material m : benchMaterials()) std::printf(" %9s", materialName(m));
    std::printf(" %7s\n", "spread");
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes())
            for (int path : {64, 32})
                for (const std::string& impl : impls) {
                    std::vector<double> ns;
                    for (Material m : benchMaterials())
                        ns.push_back(lookup(c, block, path, m, impl));
                    const double lo = *std::min_element(ns.begin(), ns.end());
                    const double hi = *std::max_element(ns.begin(), ns.end());
                    if (lo <= 0) continue;
                    std::printf("%-9s %6d %5d %-10s", c.name, block, path, impl.c_str());
                    for (double v : ns) std::printf(" %9.2f", v);
                    std::printf(" %6.1f%%\n", 100.0 * (hi / lo - 1.0));
                }
    std::printf("\nspeed-up over %s on each material\n", impls[0].c_str());
    std::printf("%-9s %6s %5s %-10s", "case", "block", "path", "impl");
    for (Material m : benchMaterials()) std::printf(" %9s", materialName(m));
    std::printf("\n");
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes())
            for (int path : {64, 32})
                for (size_t i = 1; i < impls.size(); ++i) {
                    bool any = false;
                    std::string row;
                    char cell[32];
                    for (Material m : benchMaterials()) {
                        const double ref = lookup(c, block, path, m, impls[0]);
                        const double ns = lookup(c, block, path, m, impls[i]);
                        any = any || (ref > 0 && ns > 0);
                        std::snprintf(cell, sizeof cell, " %8.2fx", ns > 0 ? ref / ns : 0.0);
                        row += cell;
                    }
                    if (any)
                        std::printf("%-9s %6d %5d %-10s%s\n", c.name, block, path, impls[i].c_str(),
                                    row.c_str());
                }
}
