/*
 * Measures the -3 dB edges that the parameters listed in a small table set, and puts them in
 * words. edgeNotes matches the plug-in's ID and parameter names first, and returns empty texts
 * without measuring when none is listed. Otherwise measureCopy measures at each rate on fresh
 * instances, so the caller's plug-in only has its values read, and edgeText words the result.
 */
#include "edge_notes.h"

#include <algorithm>

#include "band_edges.h"
#include "frequency_text.h"
#include "plugin.h"

namespace {

struct KnownEdge {
    VstInt32 uniqueId;
    const char* parameter;
    BandEdge::Kind kind;
};

const KnownEdge kKnownEdges[] = {
    {fourCharCode('v', 's', 'k', '2'), "Lowpass", BandEdge::Upper},
    {fourCharCode('v', 's', 'k', '2'), "Hipass", BandEdge::Lower},
};

const double kRates[] = {44100, 48000};

// Measured as finely as the edges found need.
BandEdges measureCopy(const Plugin& plugin, double rate) {
    auto measure = [&](int length) {
        Plugin copy(plugin.path(), 1);
        AEffect* from = plugin.record();
        AEffect* to = copy.record();
        for (int i = 0; i < from->numParams; ++i)
            to->setParameter(to, i, from->getParameter(from, i));
        return measureBandEdges(copy, rate, length);
    };
    // Half the rate asks for no more than the shortest measurement, 16384 samples, which resolves
    // edges down to 32.3 Hz at 44100 Hz.
    int length = measurementLengthFor(rate / 2, rate);
    BandEdges edges = measure(length);
    int needed = length;
    for (const BandEdge& e : {edges.lower, edges.upper}) {
        // An edge below that floor cannot be placed well enough to choose a length from it, so the
        // longest is taken at once.
        if (e.where == BandEdge::Unresolved) needed = kLongestMeasurement;
        if (e.where == BandEdge::At) needed = std::max(needed, measurementLengthFor(e.hz, rate));
    }
    return needed > length ? measure(needed) : edges;
}

std::string edgeText(const BandEdge& e, double rate) {
    switch (e.where) {
        case BandEdge::At:
            return frequencyText(e.hz);
        case BandEdge::Unresolved:
            // The longest length is the one to quote, as measureCopy has measured again with it
            // before an edge stays unresolved.
            return "below " + frequencyText(lowestResolved(kLongestMeasurement, rate));
        case BandEdge::Open:
            return "off";
        case BandEdge::NoBand:
            break;
    }
    return "all below -3 dB";
}

}  // namespace

std::vector<std::string> edgeNotes(const Plugin& plugin) {
    AEffect* fx = plugin.record();
    // Without the max, a negative count would turn into a huge size.
    std::vector<std::string> notes(std::max(fx->numParams, 0));
    std::vector<const KnownEdge*> known(notes.size(), nullptr);
    bool any = false;
    for (size_t i = 0; i < notes.size(); ++i)
        for (const KnownEdge& k : kKnownEdges)
            if (k.uniqueId == fx->uniqueID &&
                plugin.parameterName(static_cast<int>(i)) == k.parameter)
                known[i] = &k, any = true;
    if (!any) return notes;
    for (double rate : kRates) {
        // One measurement gives both edges, so the two parameters share it.
        const BandEdges edges = measureCopy(plugin, rate);
        for (size_t i = 0; i < notes.size(); ++i) {
            if (!known[i]) continue;
            notes[i] += (notes[i].empty() ? "-3 dB: " : ", ") +
                        edgeText(edges.of(known[i]->kind), rate) + " at " + sampleRateText(rate);
        }
    }
    return notes;
}
