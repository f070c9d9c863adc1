#include "core/edge_value_search.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/cascade_edge.h"
#include "core/hertz_text.h"
#include "core/parameters.h"

namespace core {

namespace {

constexpr uint32_t kOneBits = 0x3F800000;  // 1.0f; 0.0f is 0

float floatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Where an edge stands on the frequency axis. A lowpass that is off passes
// everything (above any edge, after Beyond); a hipass that is off passes
// everything too, so it stands below every edge.
double edgeOrder(uint32_t id, const CascadeEdge& edge) {
    const double infinity = std::numeric_limits<double>::infinity();
    switch (edge.kind) {
        case CascadeEdge::At:
            return edge.hz;
        case CascadeEdge::Beyond:
            return infinity;
        case CascadeEdge::Off:
            break;
    }
    return id == kLowpassId ? infinity : -infinity;
}

// The first float bit pattern in 0..1 whose edge stands at or above hz;
// one past 1.0 if none.
uint32_t firstAtOrAbove(uint32_t id, double hz, float sampleRate) {
    uint32_t low = 0, high = kOneBits + 1;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const CascadeEdge edge = parameterEdge(id, floatFromBits(mid), sampleRate);
        if (edgeOrder(id, edge) >= hz)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

struct Candidate {
    bool at = false;  // has an edge
    bool printsAsWanted = false;
    double distance = 0;
};

Candidate candidate(uint32_t id, uint32_t bits, double hz, float sampleRate) {
    Candidate c;
    if (bits > kOneBits) return c;
    const CascadeEdge edge = parameterEdge(id, floatFromBits(bits), sampleRate);
    if (edge.kind != CascadeEdge::At) return c;
    c.at = true;
    c.printsAsWanted = std::strcmp(hertzText(edge.hz).text, hertzText(hz).text) == 0;
    c.distance = std::fabs(edge.hz - hz);
    return c;
}

bool better(const Candidate& a, const Candidate& b) {
    if (a.printsAsWanted != b.printsAsWanted) return a.printsAsWanted;
    return a.distance <= b.distance;
}

}  // namespace

bool valueForEdge(uint32_t id, double hz, float sampleRate, float* value) {
    const uint32_t above = firstAtOrAbove(id, hz, sampleRate);
    const Candidate upper = candidate(id, above, hz, sampleRate);
    const Candidate lower = above > 0 ? candidate(id, above - 1, hz, sampleRate) : Candidate{};
    // With an edge on both sides hz lies within reach; past an end, only
    // what prints as that end does.
    if (upper.at && lower.at) {
        *value = floatFromBits(better(lower, upper) ? above - 1 : above);
        return true;
    }
    if (upper.at && upper.printsAsWanted) return *value = floatFromBits(above), true;
    if (lower.at && lower.printsAsWanted) return *value = floatFromBits(above - 1), true;
    return false;
}

bool valueBeyond(uint32_t id, float sampleRate, float* value) {
    const uint32_t first = firstAtOrAbove(id, std::numeric_limits<double>::infinity(), sampleRate);
    if (first > kOneBits) return false;
    const float lowest = floatFromBits(first);
    if (parameterEdge(id, lowest, sampleRate).kind != CascadeEdge::Beyond) return false;
    // Halfway to 1 lies well inside the values beyond, away from the one
    // where an edge just appears.
    const float halfway = (lowest + 1.0f) / 2;
    const bool inside = parameterEdge(id, halfway, sampleRate).kind == CascadeEdge::Beyond;
    *value = inside ? halfway : lowest;
    return true;
}

}  // namespace core
