// No output sample is ever subnormal, in any format: a heavy lowpass charging
// up from rest passes its output through that range, right after the
// instance is made and after every restart, on silence, on tiny input and on
// noise alike.
#pragma once

#include <functional>
#include <string>

#include "subject_checks.h"

struct SubnormalSweep {
    int maxBlock = 8192;     // the longest block the format's host announced
    bool doublePath = true;  // else 32-bit blocks only
};

// Restarts an instance running at the rate as the format's host does (an
// activation).
using Restart = std::function<void(ProcessingSubject&, float rate)>;

// Every case of the table on a fresh instance from `make`, then again after
// `restart`. "" or the cases that wrote a subnormal sample (the first few),
// with how many each wrote.
std::string noSubnormalOutput(const MakeSubject& make, const Restart& restart,
                              const SubnormalSweep& sweep = {});
