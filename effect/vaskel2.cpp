/*
 * Builds the effect instance and passes its audio blocks to the core. Each processing call copies
 * both parameters into one Settings, checks the frame count and buffers, then runs the block at
 * the current sample rate. Float and double blocks work on the same signal state.
 */
#include "effect/vaskel2.h"

#include <cstdlib>

#include "core/new_signal.h"
#include "core/run_block.h"
#include "host/bounded_text.h"

Vaskel2::Vaskel2(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams),
      lowpass(core::Settings{}.lowpass),
      hipass(core::Settings{}.hipass),
      signal(core::newSignalState()) {
    canDoStrings.insert("plugAsChannelInsert");
    canDoStrings.insert("plugAsSend");
    canDoStrings.insert("x2in2out");
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    copyBounded(programName, "Default", kVstMaxProgNameLen);
}

Vaskel2::~Vaskel2() {
    // Pairs with the calloc in getChunk; still null if no chunk was requested, which free accepts.
    std::free(chunkBuffer);
}

namespace {

template <typename Sample>
bool buffersPresent(Sample** inputs, Sample** outputs) {
    // Tests the arrays before their elements, so a null array is never indexed.
    return inputs && outputs && inputs[0] && inputs[1] && outputs[0] && outputs[1];
}

}  // namespace

core::Settings Vaskel2::settings() const {
    core::Settings s;
    s.lowpass = lowpass.load(std::memory_order_relaxed);
    s.hipass = hipass.load(std::memory_order_relaxed);
    return s;
}

// Both parameters are read once, at the start of the block.
void Vaskel2::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    const core::Settings s = settings();
    // An early return leaves signal and outputs untouched, and the cast below sees only positive
    // counts.
    if (sampleFrames <= 0 || !buffersPresent(inputs, outputs)) return;
    core::runBlock(signal, getSampleRate(), s, inputs, outputs,
                   static_cast<uint32_t>(sampleFrames));
}

void Vaskel2::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    const core::Settings s = settings();
    if (sampleFrames <= 0 || !buffersPresent(inputs, outputs)) return;
    core::runBlock(signal, getSampleRate(), s, inputs, outputs,
                   static_cast<uint32_t>(sampleFrames));
}
