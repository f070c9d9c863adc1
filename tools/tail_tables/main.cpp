// Makes core/tail_table.inc: measures the exact tail at every sample position
// of the tail tables (core/tail_layout.h), on all cores, and writes each node
// as table_nodes.h makes it. Takes some minutes.
//
//   tail_table_generator OUTPUT_FILE   (the build's target tail_table runs it)
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "core/tail_layout.h"
#include "table_nodes.h"

using namespace core::tail_layout;
using namespace tail_tables;

namespace {

// Settings handed to one measureTails call.
constexpr size_t kBatch = 64;

// 1 / c of the slowest running cascade: what a measurement's length goes by.
double cost(const CascadeCoefs& c) {
    return 1.0 / std::min(c.lowpass, c.hipass > 0.0 ? c.hipass : 1.0);
}

// Measures every setting on all cores, the dearest first, neighbours of like
// cost together.
std::vector<MeasuredTail> measureAll(const std::vector<CascadeCoefs>& settings) {
    std::vector<size_t> order(settings.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cost(settings[a]) > cost(settings[b]); });
    std::vector<MeasuredTail> out(settings.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t first; (first = next.fetch_add(kBatch)) < order.size();) {
            const size_t last = std::min(first + kBatch, order.size());
            std::vector<CascadeCoefs> batch;
            for (size_t k = first; k < last; ++k) batch.push_back(settings[order[k]]);
            const std::vector<MeasuredTail> measured = measureTails(batch);
            for (size_t k = first; k < last; ++k) out[order[k]] = measured[k - first];
        }
    };
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back(work);
    for (std::thread& w : workers) w.join();
    return out;
}

// The float nearest to v on the side that keeps the table erring long.
float storedValue(double v, bool upper) {
    const float f = static_cast<float>(v);
    if (upper && f < v) return std::nextafter(f, HUGE_VALF);
    if (!upper && f > v) return std::nextafter(f, -HUGE_VALF);
    return f;
}

void writeArray(FILE* out, const char* declaration, const std::vector<double>& values,
                bool upper = true) {
    std::fprintf(out, "%s = {", declaration);
    for (size_t k = 0; k < values.size(); ++k)
        std::fprintf(out, "%s%.9g,", k % 6 == 0 ? "\n    " : " ", storedValue(values[k], upper));
    std::fprintf(out, "\n};\n");
}

void writeCrossTable(FILE* out) {
    const int samplesJ = crossHipassSamples();
    std::vector<CascadeCoefs> settings;
    for (int i = 0; i < crossLowpassSamples(); ++i)
        for (int j = 0; j < samplesJ; ++j) settings.push_back(crossCoefs(i, j));
    const std::vector<MeasuredTail> measured = measureAll(settings);
    auto sample = [&](int i, int j) {
        return crossValue(measured[(static_cast<size_t>(i) * samplesJ) + j]);
    };
    std::vector<double> nodes;
    for (int i = 0; i < kCrossLowpassNodes; ++i)
        for (int j = 0; j < kCrossHipassNodes; ++j)
            nodes.push_back(fitNode2D(sample, i, j, kCrossLowpassNodes, kCrossHipassNodes,
                                      kCrossSamplesPerNode));
    writeArray(out, "constexpr float kCrossTail[kCrossLowpassNodes * kCrossHipassNodes]", nodes);
}

void writeLowpassTables(FILE* out) {
    std::vector<CascadeCoefs> settings;
    for (int k = 0; k < lowpassSamples(); ++k) settings.push_back(lowpassCoefs(k));
    const std::vector<MeasuredTail> measured = measureAll(settings);
    auto tail = [&](int k) { return std::log2(static_cast<double>(measured[k].frames)); };
    auto peak = [&](int k) { return std::log2(measured[k].peak); };
    std::vector<double> tailNodes, peakNodes;
    for (int n = 0; n < kLowpassNodes; ++n) {
        tailNodes.push_back(fitNode1D(tail, n, kLowpassNodes, kLowpassSamplesPerNode, true));
        peakNodes.push_back(fitNode1D(peak, n, kLowpassNodes, kLowpassSamplesPerNode, false));
    }
    writeArray(out, "constexpr float kLowpassTail[kLowpassNodes]", tailNodes);
    writeArray(out, "constexpr float kLowpassPeak[kLowpassNodes]", peakNodes, false);
}

void writeRingTable(FILE* out) {
    const RingTable ring = ringTable();
    writeArray(out, "constexpr float kRingReach[kRingNodes]", ring.reach);
    std::fprintf(out, "constexpr double kRingPeak = %.17g;\n", ring.peak);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by tools/tail_tables/main.cpp; do not edit. To make it again:\n"
                 "// cmake --build --preset linux --target tail_table (some minutes on all\n"
                 "// cores). The nodes' layout: core/tail_layout.h.\n\n");
    writeCrossTable(out);
    writeLowpassTables(out);
    writeRingTable(out);
    return std::fclose(out) == 0 ? 0 : 1;
}
