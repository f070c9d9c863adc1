// The -3 dB edges of a built plug-in measured as a host's response
// measurement finds them: an impulse on the 64-bit path into a fresh
// instance, the spectrum's magnitude summed directly at single frequencies
// (no FFT), crossings found on a log grid and placed by bisection. Works on
// any ProcessingSubject, so every format's loader can measure its own build.
#pragma once

#include <vector>

#include "random_session.h"

struct ImpulseResponse {
    std::vector<double> left;  // scaled back to a unit impulse
    double rate = 0;
};

// Sends an impulse through a fresh subject at that rate and those settings
// and keeps `length` frames of its output. The impulse is large (1e6) so the
// noise that replaces near-silent input stays below -250 dB of the response.
ImpulseResponse measureImpulseResponse(ProcessingSubject& fresh, float rate, float lowpass,
                                       float hipass, int length);

// 20 log10 |H| at hz.
double responseDb(const ImpulseResponse& response, double hz);

// The largest magnitude in the last tenth of the response, relative to the
// largest overall: far below 1 when the response has died away in time.
double tailLevel(const ImpulseResponse& response);

enum class EdgeSide {
    Lower,  // the first rise through -3 dB going up from the lowest frequency
    Upper,  // the last fall through -3 dB below half the rate
};

// The edge on that side, searched from lowestHz up to half the rate; NaN if
// there is none (for Lower: the first crossing is not a rise; for Upper:
// the last is not a fall).
double measuredEdge(const ImpulseResponse& response, EdgeSide side, double lowestHz);
