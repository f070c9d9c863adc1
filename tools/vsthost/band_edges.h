// The -3 dB edges of the band a plug-in passes, as the response command
// reports them: relative to unity gain, the outer edges of the band passed
// within 3 dB, from the impulse response on the 64-bit path.
#pragma once

#include <string>

class Plugin;

// One edge of the passed band. The lower edge rises through -3 dB, the upper
// one falls through it.
struct BandEdge {
    enum Kind { Lower, Upper };
    enum Where {
        At,          // at hz
        Unresolved,  // below the lowest frequency the measurement resolves
        Open,        // no edge: the band reaches 0 Hz (lower) or half the rate (upper)
        NoBand,      // the whole response lies below -3 dB
    } where;
    double hz;
};

struct BandEdges {
    BandEdge lower, upper;
    const BandEdge& of(BandEdge::Kind kind) const {
        return kind == BandEdge::Lower ? lower : upper;
    }
};

// The shortest measurement that places an edge at hz to well within 0.1 %,
// and the lowest edge that a measurement of that many samples resolves.
int measurementLengthFor(double hz, double sampleRate);
double lowestResolved(int length, double sampleRate);
// The longest measurement used, and so the lowest edge resolved at a rate.
constexpr int kLongestMeasurement = 1 << 20;

// Starts, measures and stops the plug-in at sampleRate.
BandEdges measureBandEdges(Plugin& plugin, double sampleRate, int length);

// The edge's frequency as a number that grows with the edge: 0 below any
// resolved edge, infinite past half the rate.
double edgeOrder(const BandEdge& edge, BandEdge::Kind kind);
