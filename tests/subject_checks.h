// Checks that hold for the effect in every format, over subjects that a test
// makes: many instances interleaved, and a restart after audio.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "random_session.h"

// An instance as a format makes it, at that rate, its noise seeded from
// rand() after srand(seed).
using MakeSubject = std::function<std::unique_ptr<ProcessingSubject>(uint32_t seed, double rate)>;

// Instances alive at once, each with its own seed, rate, settings, signal and
// blocks, run interleaved in random order: each must match its solo run.
// "" or the instances that did not.
std::string interleavedMatchSolo(const MakeSubject& make, int instances);

// After audio, a restart (activate) brings both cascades back to rest and
// lets the noise run on: the output is then that of a VST 2 twin that ran
// the same frames with both cascades off (which clears them and advances the
// noise alike; makeTwin makes it, with the same seed). restart is called on
// the first of two instances made alike; the second, which runs on, must
// differ. "" or what went wrong.
std::string restartMatchesATwinAtTheDefaults(const MakeSubject& make, const MakeSubject& makeTwin,
                                             const std::function<void(ProcessingSubject&)>& restart,
                                             float lowpass, float hipass);
