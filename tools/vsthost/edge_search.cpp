#include "edge_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "failure.h"
#include "frequency_text.h"
#include "plugin.h"

namespace {

constexpr double kTolerance = 0.001;  // of the frequency, as promised
// The search goes on to this, so that another measurement, with its own
// small error, still finds the edge within the promise.
constexpr double kAim = 0.00025;
constexpr int kGridSteps = 8;
constexpr int kMostSteps = 60;

struct Probe {
    const ProbeMaker& make;
    int index;
    double rate;

    BandEdges at(float value, int length) const {
        BandEdges edges{};
        make([&](Plugin& p) {
            p.record()->setParameter(p.record(), index, value);
            edges = measureBandEdges(p, rate, length);
        });
        return edges;
    }
};

struct Sample {
    float value;
    double order;  // edgeOrder of the edge searched
    double hz;
};

// Narrows [a, b], whose edges lie on either side of hz, by regula falsi on
// the log of the edge's ratio to hz, Illinois-style (halving the kept end's
// weight when one end is kept twice), bisecting while an end has no finite
// edge, until an edge is within kAim of hz or no float lies between.
std::optional<Sample> narrow(const Probe& probe, BandEdge::Kind kind, Sample a, Sample b, double hz,
                             int length) {
    auto miss = [&](const Sample& s) { return std::log(s.order / hz); };
    auto closer = [&](const Sample& s, const std::optional<Sample>& than) {
        return !than || std::fabs(std::log(s.hz / hz)) < std::fabs(std::log(than->hz / hz));
    };
    double fa = miss(a), fb = miss(b);
    int kept = 0;  // -1: a was kept last step, +1: b
    std::optional<Sample> best;
    for (int step = 0; step < kMostSteps; ++step) {
        double next = 0.5 * (static_cast<double>(a.value) + b.value);
        if (std::isfinite(fa) && std::isfinite(fb))
            next = (a.value * fb - b.value * fa) / (fb - fa);
        const float v = static_cast<float>(next);
        if (!(v > std::min(a.value, b.value) && v < std::max(a.value, b.value))) break;
        const BandEdge e = probe.at(v, length).of(kind);
        const Sample s{v, edgeOrder(e, kind), e.hz};
        if (e.where == BandEdge::At && closer(s, best)) best = s;
        if (best && std::fabs(best->hz / hz - 1) <= kAim) break;
        const double fs = miss(s);
        if ((fs < 0) == (fa < 0)) {
            a = s, fa = fs;
            if (kept == 1) fb /= 2;
            kept = 1;
        } else {
            b = s, fb = fs;
            if (kept == -1) fa /= 2;
            kept = -1;
        }
    }
    return best;
}

// Halvings of a grid step: ends next to no edge are high and cheap to measure,
// and edges rise steeply there.
constexpr int kReachSteps = 24;

struct Reach {
    double low = 0, high = 0;
    bool any = false;
    void add(double hz) {
        low = any ? std::min(low, hz) : hz;
        high = any ? std::max(high, hz) : hz;
        any = true;
    }
};

float gridValue(size_t i) {
    return static_cast<float>(i) / kGridSteps;
}

// The lowest and highest edge of one kind that the parameter reaches, from
// the grid: an end next to a value without a finite edge is narrowed down by
// bisection, and one that runs below what is resolved ends at that floor.
Reach reachOf(const Probe& probe, BandEdge::Kind kind, const std::vector<BandEdges>& grid) {
    const double floor = lowestResolved(kLongestMeasurement, probe.rate);
    Reach reach;
    for (size_t i = 0; i < grid.size(); ++i) {
        const BandEdge& e = grid[i].of(kind);
        if (e.where != BandEdge::At) continue;
        reach.add(e.hz);
        for (size_t j : {i - 1, i + 1}) {
            if (j >= grid.size() || grid[j].of(kind).where == BandEdge::At) continue;
            if (edgeOrder(grid[j].of(kind), kind) == 0) {
                reach.add(floor);
                continue;
            }
            float at = gridValue(i), beyond = gridValue(j);
            double hz = e.hz;
            for (int step = 0; step < kReachSteps; ++step) {
                const float mid = 0.5f * (at + beyond);
                const BandEdge m = probe.at(mid, measurementLengthFor(hz, probe.rate)).of(kind);
                if (m.where == BandEdge::At)
                    at = mid, hz = m.hz, reach.add(hz);
                else
                    beyond = mid;
            }
        }
    }
    return reach;
}

// A grid value's edges, measured only as finely as telling them from hz
// needs: an edge well above hz, or none above it, is told by a short
// measurement.
BandEdges gridEdges(const Probe& probe, float value, double hz, int finest) {
    constexpr int kCoarsest = 1 << 14, kFiner = 8;
    for (int length = kCoarsest;; length *= kFiner) {
        if (length >= finest) return probe.at(value, finest);
        const BandEdges e = probe.at(value, length);
        auto above = [&](BandEdge::Kind kind) {
            const BandEdge& edge = e.of(kind);
            return edge.where == BandEdge::At ? edge.hz > 2 * hz : edgeOrder(edge, kind) > hz;
        };
        if (above(BandEdge::Lower) && above(BandEdge::Upper)) return e;
    }
}

}  // namespace

EdgeValue findEdgeValue(const ProbeMaker& make, int index, double hz, double rate,
                        const std::string& what, std::optional<float> guess) {
    const Probe probe{make, index, rate};
    const int length = measurementLengthFor(std::min(hz, rate / 2), rate);
    if (guess) {
        const BandEdges e = probe.at(*guess, length);
        for (const BandEdge& edge : {e.lower, e.upper})
            if (edge.where == BandEdge::At && std::fabs(edge.hz / hz - 1) <= kAim)
                return {*guess, edge.hz};
    }
    std::vector<BandEdges> grid;
    for (int i = 0; i <= kGridSteps; ++i)
        grid.push_back(gridEdges(probe, gridValue(i), hz, length));

    // A bracket has an edge at one end at least: between "no band" and "band
    // open to half the rate" no edge passes through hz.
    const bool measurable = hz < rate / 2 && hz >= lowestResolved(kLongestMeasurement, rate);
    for (BandEdge::Kind kind : {BandEdge::Upper, BandEdge::Lower}) {
        if (!measurable) break;
        for (int i = 0; i < kGridSteps; ++i) {
            const BandEdge& ea = grid[i].of(kind);
            const BandEdge& eb = grid[i + 1].of(kind);
            const Sample a{gridValue(i), edgeOrder(ea, kind), ea.hz};
            const Sample b{gridValue(i + 1), edgeOrder(eb, kind), eb.hz};
            if ((a.order < hz) == (b.order < hz)) continue;
            if (ea.where != BandEdge::At && eb.where != BandEdge::At) continue;
            std::optional<Sample> found;
            if (ea.where == BandEdge::At && std::fabs(ea.hz / hz - 1) <= kAim) found = a;
            if (!found) found = narrow(probe, kind, a, b, hz, length);
            if (found && std::fabs(found->hz / hz - 1) <= kTolerance)
                return {found->value, found->hz};
        }
    }

    // Edges the search measured too coarsely are measured again finely.
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i].lower.where == BandEdge::Unresolved ||
            grid[i].upper.where == BandEdge::Unresolved)
            grid[i] = probe.at(gridValue(i), kLongestMeasurement);
    const std::string where = what + ": no value puts a -3 dB edge at " + frequencyText(hz) +
                              " at " + sampleRateText(rate);
    const Reach lower = reachOf(probe, BandEdge::Lower, grid);
    const Reach upper = reachOf(probe, BandEdge::Upper, grid);
    if (!lower.any && !upper.any) throw Failure(where + " (this parameter moves no edge)");
    // The kind of edge that the parameter moves the furthest.
    auto span = [](const Reach& r) { return r.any ? r.high / r.low : 0.0; };
    const Reach& reach = span(lower) >= span(upper) ? lower : upper;
    throw Failure(where + " (reachable: " + frequencyText(reach.low) + " to " +
                  frequencyText(reach.high) + ")");
}
