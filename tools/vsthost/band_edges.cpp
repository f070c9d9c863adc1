#include "band_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "response_measure.h"

namespace {

// Bins below the edge frequency: with this many, the cubic through the bins
// places a cascade's -3 dB crossing to a few thousandths of a percent, and
// the impulse response has decayed well within the measurement (at 4 the
// lowpass's lowest edges were already 2 % off).
constexpr double kBinsBelowEdge = 12;
constexpr int kShortestMeasurement = 1 << 14;

}  // namespace

int measurementLengthFor(double hz, double rate) {
    int length = kShortestMeasurement;
    while (length < kLongestMeasurement && lowestResolved(length, rate) > hz) length *= 2;
    return length;
}

double lowestResolved(int length, double rate) {
    return kBinsBelowEdge * rate / length;
}

BandEdges measureBandEdges(Plugin& plugin, double rate, int length) {
    const Response r = measureResponse(plugin, rate, Stimulus::Impulse, length);
    const std::vector<Crossing> edges = bandEdges(levelCrossings(r, -3.0));
    const bool noBand = edges.empty() && peakDb(r) < -3;
    const BandEdge::Where missing = noBand ? BandEdge::NoBand : BandEdge::Open;
    BandEdges found{{missing, 0}, {missing, 0}};
    const double floor = lowestResolved(length, rate);
    for (const Crossing& c : edges) {
        BandEdge& e = c.falling ? found.upper : found.lower;
        e = {c.frequency < floor ? BandEdge::Unresolved : BandEdge::At, c.frequency};
    }
    return found;
}

double edgeOrder(const BandEdge& edge, BandEdge::Kind kind) {
    const double infinity = std::numeric_limits<double>::infinity();
    switch (edge.where) {
        case BandEdge::At:
            return edge.hz;
        case BandEdge::Unresolved:
            return 0;
        case BandEdge::Open:
            return kind == BandEdge::Lower ? 0 : infinity;
        case BandEdge::NoBand:
            break;
    }
    return kind == BandEdge::Lower ? infinity : 0;
}
