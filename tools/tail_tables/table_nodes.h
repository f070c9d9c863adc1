// The value of each node of the tail tables (core/tail_layout.h), made from
// exact measurements at the nodes and at finer samples between them. Each
// node is its own measurement lifted so that the straight interpolation
// between the stored nodes is at least every sample around it: the tables err
// long, and by more only where the exact tail jumps.
//
// Every node depends only on measurements near it, so a few can be made again
// on their own (the tests do) and must equal the committed ones.
#pragma once

#include <functional>
#include <vector>

#include "exact_tail.h"

namespace tail_tables {

// Measurement points per node step.
constexpr int kCrossSamplesPerNode = 4;
constexpr int kLowpassSamplesPerNode = 8;

// Sample counts along each axis.
int crossLowpassSamples();
int crossHipassSamples();
int lowpassSamples();

// 2^(numerator / denominator), denominator a power of 2 up to 2^12, the
// same on every target: built from square roots and products, which are
// exact operations everywhere.
double powerOfTwo(int numerator, int denominator);

// The coefficients at a sample (counted from the lowest position).
CascadeCoefs crossCoefs(int lowpassSample, int hipassSample);
CascadeCoefs lowpassCoefs(int sample);

// A sample value of the cross table from its measurement: log2 frames.
double crossValue(const MeasuredTail& m);

// A node's value from the sample values, nodes every samplesPerNode samples.
// Upper lifts the interpolation above every sample; otherwise it is lowered
// below every one (for the peak, where lower errs long).
double fitNode1D(const std::function<double(int)>& sample, int node, int nodes, int samplesPerNode,
                 bool upper);
double fitNode2D(const std::function<double(int, int)>& sample, int nodeI, int nodeJ, int nodesI,
                 int nodesJ, int samplesPerNode);

// The ring table, measured at the coefficient 2^-kRingReferenceOctaves: each
// node the reach at the next node's depth (so an upper bound up to there),
// and the ring's peak.
constexpr int kRingReferenceOctaves = 14;
struct RingTable {
    std::vector<double> reach;
    double peak;
};
RingTable ringTable();

}  // namespace tail_tables
