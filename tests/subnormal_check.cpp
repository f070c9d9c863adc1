/*
 * Sweeps an effect over sample rates, settings, input materials and sample formats, and reports
 * the cases whose output holds subnormal samples. Each case gets a fresh instance, which runs one
 * phase as made and a second after a restart. A phase feeds generated stereo blocks of varied
 * length through the instance and tallies subnormal outputs in a Count. The tally becomes a line
 * of the returned text, so an empty string means that no phase produced one.
 */
#include "subnormal_check.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace {

enum class Material { Silence, Tiny, Noise };

const char* nameOf(Material m) {
    return m == Material::Silence ? "silence" : m == Material::Tiny ? "tiny" : "noise";
}

// Tiny input straddles the substitution threshold (1.18e-23): below it the
// noise takes over, above it the sample itself goes on into the cascades.
template <class Sample>
std::vector<Sample> material(Material m, int frames, uint32_t seed) {
    std::mt19937 rng(seed);
    // For Tiny, the exponent range gives magnitudes from 1e-30 to 1e-21, all normal even as
    // floats, so the input itself is never subnormal.
    std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-30.0, -21.0);
    std::vector<Sample> v(frames, Sample(0));
    for (Sample& s : v) {
        if (m == Material::Noise) s = Sample(0.1 * unit(rng));
        if (m == Material::Tiny)
            s = Sample(std::copysign(std::pow(10.0, exponent(rng)), unit(rng)));
    }
    return v;
}

// Block lengths from 1 up to the longest, repeated until the phase is long
// enough for the slowest charge-up the table holds to pass its subnormal
// stretch many times over.
std::vector<int> blockLengths(int maxBlock) {
    constexpr int kPhaseFrames = 12288;
    const int pattern[] = {1, 2, 7, 64, 500, 8192, 31, 4096, 1000};
    std::vector<int> lengths;
    for (int total = 0, i = 0; total < kPhaseFrames; ++i) {
        // The last block is cut so that the lengths add up to exactly kPhaseFrames: with maxBlock
        // 8192 the first seven sum to 8797, and the 4096 becomes 3491. maxBlock must be at least
        // 1, or the total never gets there.
        const int n = std::min({pattern[i % 9], maxBlock, kPhaseFrames - total});
        lengths.push_back(n);
        total += n;
    }
    return lengths;
}

struct Count {
    long subnormal = 0;
    long firstFrame = -1;
    double firstValue = 0;
};

// The seed is a copy that advances with each block, so blocks differ within a phase while both
// phases of a case hear the same input.
template <class Sample>
void runPhase(ProcessingSubject& subject, Material m, const std::vector<int>& lengths, Count& count,
              uint32_t seed) {
    long frame = 0;
    for (int n : lengths) {
        std::vector<Sample> in[2] = {material<Sample>(m, n, seed), material<Sample>(m, n, ~seed)};
        std::vector<Sample> out[2] = {std::vector<Sample>(n), std::vector<Sample>(n)};
        Sample* ins[2] = {in[0].data(), in[1].data()};
        Sample* outs[2] = {out[0].data(), out[1].data()};
        subject.process(ins, outs, n);
        // Frames run in the outer loop, so the hit kept is the earliest in time. Classification is
        // done in Sample's own type: 1e-39 is subnormal as a float but normal as a double.
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                if (std::fpclassify(out[ch][i]) == FP_SUBNORMAL) {
                    if (count.subnormal++ == 0)
                        count.firstFrame = frame + i, count.firstValue = out[ch][i];
                }
        frame += n;
        ++seed;
    }
}

}  // namespace

std::string noSubnormalOutput(const MakeSubject& make, const Restart& restart,
                              const SubnormalSweep& sweep) {
    const float rates[] = {8000, 44100, 96000, 192000, 384000, 768000};
    const float lowpassValues[] = {0.0f, 0.03f, 0.2f, 0.4f};
    const float hipassValues[] = {0.0f, 1.0f};  // 1 leaves a rounding residue into the lowpass
    const std::vector<int> lengths = blockLengths(sweep.maxBlock);
    std::ostringstream failures;
    constexpr int kShown = 8;
    int failed = 0;
    uint32_t seed = 1;
    for (float rate : rates)
        for (float lowpass : lowpassValues)
            for (float hipass : hipassValues)
                for (Material m : {Material::Silence, Material::Tiny, Material::Noise})
                    for (bool doublePath : {false, true}) {
                        if (doublePath && !sweep.doublePath) continue;
                        auto subject = make(++seed, rate);
                        for (const char* phase : {"made", "restarted"}) {
                            if (phase[0] == 'r') restart(*subject, rate);
                            // Set after the restart because a restart may itself change the
                            // settings, for instance to clear the cascades.
                            subject->setParameters(lowpass, hipass);
                            Count count;
                            if (doublePath)
                                runPhase<double>(*subject, m, lengths, count, seed);
                            else
                                runPhase<float>(*subject, m, lengths, count, seed);
                            // A clean phase stops at the first test and leaves failed alone.
                            // Failures past kShown are still counted: 11 of them give eight lines
                            // and "and 3 more cases".
                            if (count.subnormal == 0 || ++failed > kShown) continue;
                            failures << rate << " Hz, Lowpass " << lowpass << ", Hipass " << hipass
                                     << ", " << nameOf(m) << ", " << (doublePath ? 64 : 32)
                                     << "-bit, " << phase << ": " << count.subnormal
                                     << " subnormal outputs, the first " << count.firstValue
                                     << " at frame " << count.firstFrame << "\n";
                        }
                    }
    if (failed > kShown) failures << "and " << failed - kShown << " more cases\n";
    return failures.str();
}
