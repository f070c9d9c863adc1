// Where the tail tables sit: the grids over the cascades' coefficients that the
// offline generator (tools/tail_tables) fills and tailFrames reads.
//
// A coefficient c sits at the position log2((1 - c) / c): about -log2(c), the
// octaves below 1, for the small coefficients of long tails, and log2(1 - c)
// near 1, where the few frames of a tail grow quickly as c leaves 1. Nearer
// 1 than kLowestPosition is taken as there.
#pragma once

namespace core::tail_layout {

constexpr int kLowestPosition = -20;

// Both cascades running, each up to its top position: log2 of the tail frames
// on a square grid. Smaller lowpass coefficients keep the ratio of the two
// (the response only stretches there), and a hipass more than kRatioOctaves
// slower than the lowpass rings on its own time scale (the ring table below).
constexpr int kCrossNodesPerOctave = 4;
constexpr int kCrossLowpassTop = 10;
constexpr int kRatioOctaves = 5;
constexpr int kCrossHipassTop = kCrossLowpassTop + kRatioOctaves;
constexpr int kCrossLowpassNodes =
    ((kCrossLowpassTop - kLowestPosition) * kCrossNodesPerOctave) + 1;
constexpr int kCrossHipassNodes = ((kCrossHipassTop - kLowestPosition) * kCrossNodesPerOctave) + 1;

// The lowpass alone: log2 of its tail frames and of its impulse response's
// peak, up to kLowpassTop. Beyond, both follow the lowpass's continuous
// limit: the response only stretches and shrinks by 1/c.
constexpr int kLowpassNodesPerOctave = 8;
constexpr int kLowpassTop = 17;
constexpr int kLowpassNodes = ((kLowpassTop - kLowestPosition) * kLowpassNodesPerOctave) + 1;

// The hipass's ring at small coefficients c, where it takes the shape
// c G(c t): how far in c t it reaches above a level eta c (the ring reach:
// frames times c), over the square root of the octaves from the ring's peak
// down to eta. Near the peak the reach grows with the square root of the
// distance to it; on this axis it grows evenly there.
constexpr int kRingNodesPerUnit = 64;
constexpr int kRingDepth = 4;  // down to 16 octaves below the peak
constexpr int kRingNodes = (kRingDepth * kRingNodesPerUnit) + 1;

}  // namespace core::tail_layout
