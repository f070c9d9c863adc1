#include "host/audio_effect.h"

#include <cstdint>
#include <cstring>

#include "host/float_mode_guard.h"

namespace {

// A chunk size from the pointer-sized value: sizes outside the 32-bit range
// saturate rather than wrap, so a negative size never turns into a positive one.
VstInt32 chunkSize(VstIntPtr value) {
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<VstInt32>(value);
}

AudioEffect* instanceOf(AEffect* effect) {
    return static_cast<AudioEffect*>(effect->object);
}

// The record's entries. Each one that computes does its work in the default
// floating-point mode under a FloatModeGuard. No exception may reach the host,
// and effClose ends the instance's life here because the record itself goes
// with it.
VstIntPtr VSTCALLBACK dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                    VstIntPtr value, void* ptr, float opt) {
    FloatModeGuard guard;
    AudioEffect* instance = instanceOf(effect);
    try {
        if (opcode == effClose) {
            instance->dispatcher(opcode, index, value, ptr, opt);
            delete instance;
            return 1;
        }
        return instance->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// The deprecated accumulating call: nothing is added to the outputs.
void VSTCALLBACK processEntry(AEffect*, float**, float**, VstInt32) {}

void VSTCALLBACK processReplacingEntry(AEffect* effect, float** inputs, float** outputs,
                                       VstInt32 sampleFrames) {
    FloatModeGuard guard;
    instanceOf(effect)->processReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs,
                                             VstInt32 sampleFrames) {
    FloatModeGuard guard;
    instanceOf(effect)->processDoubleReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK setParameterEntry(AEffect* effect, VstInt32 index, float value) {
    FloatModeGuard guard;
    instanceOf(effect)->setParameter(index, value);
}

#if defined(__i386__)
// On 32-bit x86 the result travels in the x87 register ST(0), loaded there by
// the return after the host's mode is back; loading a float raises for a
// signalling NaN or a subnormal, which would trap a host that unmasked those.
// The entry therefore returns the value widened to double inside the guard:
// loading that double raises nothing, and ST(0) holds the same value a float
// return would give (the widening quiets a signalling NaN, as that load does).
using ParameterResult = double;
#else
using ParameterResult = float;
#endif

ParameterResult VSTCALLBACK getParameterEntry(AEffect* effect, VstInt32 index) {
    FloatModeGuard guard;
    return FloatModeGuard::settled(ParameterResult(instanceOf(effect)->getParameter(index)));
}

// On 32-bit x86 a double result and a float result share ST(0); elsewhere the
// two types are the same.
AEffectGetParameterProc getParameterProc() {
    return reinterpret_cast<AEffectGetParameterProc>(
        reinterpret_cast<void (*)()>(getParameterEntry));
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterProc();
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleReplacingEntry;
}

AudioEffect::~AudioEffect() = default;

void AudioEffect::processReplacing(float**, float**, VstInt32) {}

void AudioEffect::processDoubleReplacing(double**, double**, VstInt32) {}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            return 0;
        case effSetProgram:
            if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            setProgramName(text);
            return 0;
        case effGetProgramName:
            getProgramName(text);
            return 0;
        case effGetParamLabel:
            getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            getParameterName(index, text);
            return 0;
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            if (value == 0)
                suspend();
            else
                resume();
            return 0;
        case effIdentify:
            return fourCharCode('N', 'v', 'E', 'f');
        case effGetChunk:
            return getChunk(static_cast<void**>(ptr), index != 0);
        case effSetChunk:
            return setChunk(ptr, chunkSize(value), index != 0);
        default:
            // The deprecated meter and the editor requests: there is no editor.
            return 0;
    }
}
