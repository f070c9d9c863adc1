/*
 * Drives one instance straight through the function pointers in its record: the library's entry
 * point creates it, the calls in between forward their arguments unchanged, and effClose ends it.
 */
#include "effect_record.h"

EffectRecord::EffectRecord(const PluginLibrary& library) {
    if (PluginEntry entry = library.entry()) effect = entry(recordingCallback);
}

// Closes only an instance that still exists: close() has nulled effect if a test closed it
// already.
EffectRecord::~EffectRecord() {
    if (effect) close();
}

VstIntPtr EffectRecord::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

VstIntPtr EffectRecord::close() {
    VstIntPtr answer = dispatch(effClose);
    effect = nullptr;
    return answer;
}

void EffectRecord::setParameters(float lowpass, float hipass) {
    effect->setParameter(effect, 0, lowpass);
    effect->setParameter(effect, 1, hipass);
}

void EffectRecord::process(float** inputs, float** outputs, int32_t frames) {
    effect->processReplacing(effect, inputs, outputs, frames);
}

void EffectRecord::process(double** inputs, double** outputs, int32_t frames) {
    effect->processDoubleReplacing(effect, inputs, outputs, frames);
}
