/*
 * Answers the extended opcodes, mostly by turning each request into a virtual call and its answer
 * into an integer, and passes numbers outside its range down to AudioEffect. Control also comes
 * back up from there: effMainsChanged with a non-zero value reaches resume, which may ask the host
 * for MIDI events through the callback.
 */
#include "host/audio_effect_x.h"

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effCanBeAutomated:
            return canParameterBeAutomated(index) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();
        case effSetBlockSizeAndSampleRate:
            setBlockSizeAndSampleRate(static_cast<VstInt32>(value), opt);
            return 0;
        case effGetEffectName:
            return getEffectName(text) ? 1 : 0;
        case effGetVendorString:
            return getVendorString(text) ? 1 : 0;
        case effGetProductString:
            return getProductString(text) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effCanDo:
            return canDo(text);
        case effGetTailSize:
            return getTailSize();
        case effGetVstVersion:
            return getVstVersion();
        case effSetTotalSampleToProcess:
            return value;
        default:
            // Numbers 25 to 79 without a case of their own stop here with 0; 24, effSetChunk, goes
            // on to the base class.
            if (opcode >= effProcessEvents && opcode <= effGetNumMidiOutputChannels) return 0;
            return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume() {
    char receiveEvents[] = "receiveVstMidiEvent";
    // Compared with 1 because canDo answers -1 for no, which a plain truth test would take as yes.
    if (isSynth() || canDo(receiveEvents) == 1) wantEvents();
}

void AudioEffectX::wantEvents() {
    if (audioMaster) audioMaster(&cEffect, audioMasterWantMidi, 0, 1, nullptr, 0.0f);
}
