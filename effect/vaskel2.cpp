#include "effect/vaskel2.h"

#include <cstdlib>

#include "dsp/block_values.h"
#include "dsp/process_block.h"
#include "effect/seed_noise.h"
#include "host/bounded_text.h"

Vaskel2::Vaskel2(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams), lowpass(1.0f), hipass(0.0f) {
    // The cascade memories start at zero with both cleared flags false, as
    // the signal state's initializers give them.
    seedNoise(signal.noiseStateL);
    seedNoise(signal.noiseStateR);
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

Vaskel2::~Vaskel2() { std::free(chunkBuffer); }

namespace {

template <typename Sample>
bool buffersPresent(Sample** inputs, Sample** outputs) {
    return inputs && outputs && inputs[0] && inputs[1] && outputs[0] && outputs[1];
}

}  // namespace

void Vaskel2::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    const dsp::BlockValues values =
        dsp::blockValues(getSampleRate(), lowpass.load(std::memory_order_relaxed),
                         hipass.load(std::memory_order_relaxed));
    if (sampleFrames <= 0 || !buffersPresent(inputs, outputs)) return;
    dsp::processBlock(signal, values, inputs, outputs, sampleFrames);
}

void Vaskel2::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    const dsp::BlockValues values =
        dsp::blockValues(getSampleRate(), lowpass.load(std::memory_order_relaxed),
                         hipass.load(std::memory_order_relaxed));
    if (sampleFrames <= 0 || !buffersPresent(inputs, outputs)) return;
    dsp::processBlock(signal, values, inputs, outputs, sampleFrames);
}
