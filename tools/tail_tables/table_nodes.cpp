#include "table_nodes.h"

#include <algorithm>
#include <cmath>

#include "core/tail_layout.h"

namespace tail_tables {

using namespace core::tail_layout;

namespace {

constexpr int kFinestDivisions = 1 << 12;
constexpr int kCrossDivisions = kCrossNodesPerOctave * kCrossSamplesPerNode;
constexpr int kLowpassDivisions = kLowpassNodesPerOctave * kLowpassSamplesPerNode;
static_assert(kFinestDivisions % kCrossDivisions == 0 &&
                  kFinestDivisions % kLowpassDivisions == 0 &&
                  kFinestDivisions % (kRingNodesPerUnit * kRingNodesPerUnit) == 0,
              "sample positions on the finest grid");

// 2^(m / kFinestDivisions) for 0 <= m < kFinestDivisions: the product of the
// roots 2^(2^b / kFinestDivisions) of m's bits.
double fractionalPowerOfTwo(int m) {
    double result = 1.0;
    double root = 2.0;
    for (int bit = kFinestDivisions / 2; bit >= 1; bit /= 2) {
        root = std::sqrt(root);
        if (m & bit) result *= root;
    }
    return result;
}

// The coefficient c at position log2((1 - c) / c) = p.
double coefAtPosition(int sample, int divisions) {
    return 1.0 / (1.0 + powerOfTwo((kLowestPosition * divisions) + sample, divisions));
}

double lerp(double a, double b, double f) {
    return a + ((b - a) * f);
}

// A sample's shortfall is made up by its nodes in proportion to their weights
// w in the interpolation there: each node is lifted by shortfall * w / |w|^2,
// so the lifted interpolation, the sum of w * lift, regains the whole
// shortfall there, and a node far from the sample is lifted little. Along one
// axis at fraction f the weights are 1 - f and f; this is the node's factor.
double shareOf(double weight, double f) {
    return weight / (((1.0 - f) * (1.0 - f)) + (f * f));
}

}  // namespace

int crossLowpassSamples() {
    return ((kCrossLowpassNodes - 1) * kCrossSamplesPerNode) + 1;
}
int crossHipassSamples() {
    return ((kCrossHipassNodes - 1) * kCrossSamplesPerNode) + 1;
}
int lowpassSamples() {
    return ((kLowpassNodes - 1) * kLowpassSamplesPerNode) + 1;
}

double powerOfTwo(int numerator, int denominator) {
    const int m = numerator * (kFinestDivisions / denominator);
    const int whole = (m >= 0 ? m : m - (kFinestDivisions - 1)) / kFinestDivisions;
    return std::ldexp(fractionalPowerOfTwo(m - (whole * kFinestDivisions)), whole);
}

CascadeCoefs crossCoefs(int lowpassSample, int hipassSample) {
    return {coefAtPosition(lowpassSample, kCrossDivisions),
            coefAtPosition(hipassSample, kCrossDivisions)};
}

CascadeCoefs lowpassCoefs(int sample) {
    return {coefAtPosition(sample, kLowpassDivisions), 0.0};
}

double crossValue(const MeasuredTail& m) {
    return std::log2(static_cast<double>(m.frames));
}

double fitNode1D(const std::function<double(int)>& sample, int node, int nodes, int samplesPerNode,
                 bool upper) {
    double lift = 0.0;
    for (int left = std::max(node - 1, 0); left <= std::min(node, nodes - 2); ++left) {
        const double a = sample(left * samplesPerNode);
        const double b = sample((left + 1) * samplesPerNode);
        for (int k = 1; k < samplesPerNode; ++k) {
            const double f = static_cast<double>(k) / samplesPerNode;
            const double s = sample((left * samplesPerNode) + k);
            const double shortfall = upper ? s - lerp(a, b, f) : lerp(a, b, f) - s;
            lift = std::max(lift, shortfall * shareOf(node == left ? 1.0 - f : f, f));
        }
    }
    const double own = sample(node * samplesPerNode);
    return upper ? own + lift : own - lift;
}

double fitNode2D(const std::function<double(int, int)>& sample, int nodeI, int nodeJ, int nodesI,
                 int nodesJ, int samplesPerNode) {
    const int n = samplesPerNode;
    double lift = 0.0;
    for (int i0 = std::max(nodeI - 1, 0); i0 <= std::min(nodeI, nodesI - 2); ++i0)
        for (int j0 = std::max(nodeJ - 1, 0); j0 <= std::min(nodeJ, nodesJ - 2); ++j0) {
            const double corner[2][2] = {
                {sample(i0 * n, j0 * n), sample(i0 * n, (j0 + 1) * n)},
                {sample((i0 + 1) * n, j0 * n), sample((i0 + 1) * n, (j0 + 1) * n)}};
            for (int di = 0; di <= n; ++di)
                for (int dj = 0; dj <= n; ++dj) {
                    const double fi = static_cast<double>(di) / n;
                    const double fj = static_cast<double>(dj) / n;
                    const double between = lerp(lerp(corner[0][0], corner[0][1], fj),
                                                lerp(corner[1][0], corner[1][1], fj), fi);
                    const double shortfall = sample((i0 * n) + di, (j0 * n) + dj) - between;
                    const double wi = nodeI == i0 ? 1.0 - fi : fi;
                    const double wj = nodeJ == j0 ? 1.0 - fj : fj;
                    lift = std::max(lift, shortfall * shareOf(wi, fi) * shareOf(wj, fj));
                }
        }
    return sample(nodeI * n, nodeJ * n) + lift;
}

RingTable ringTable() {
    const double c = std::ldexp(1.0, -kRingReferenceOctaves);
    RingTable ring;
    ring.peak = ringPeak(c);
    // Node n lies n / kRingNodesPerUnit below the peak on the square-root
    // axis: (n / kRingNodesPerUnit)^2 octaves. The reach only grows with the
    // depth, so a node holding the reach at the next node's depth makes the
    // interpolation at least the reach everywhere up to that node, across a
    // lobe's jump too. Levels ascending: the deepest first.
    std::vector<double> levels;
    for (int n = kRingNodes; n >= 1; --n)
        levels.push_back(ring.peak * powerOfTwo(-n * n, kRingNodesPerUnit * kRingNodesPerUnit));
    const std::vector<double> reach = ringReach(c, levels);
    ring.reach.assign(reach.rbegin(), reach.rend());
    return ring;
}

}  // namespace tail_tables
