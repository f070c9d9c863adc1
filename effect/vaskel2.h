// The effect instance: two parameters, one program name, the capability set
// and the signal state. It holds its state and forwards to dsp/.
#pragma once

#include <atomic>
#include <set>
#include <string>

#include "dsp/signal_state.h"
#include "host/audio_effect_x.h"

class Vaskel2 : public AudioEffectX {
public:
    explicit Vaskel2(audioMasterCallback audioMaster);
    ~Vaskel2() override;

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    static constexpr VstInt32 kNumPrograms = 0;
    static constexpr VstInt32 kNumParams = 2;
    static constexpr VstInt32 kUniqueId = fourCharCode('v', 's', 'k', '2');

private:
    char programName[kVstMaxProgNameLen + 1];
    std::set<std::string> canDoStrings;
    // Written by the host from any thread, read once per block by processing.
    std::atomic<float> lowpass;
    std::atomic<float> hipass;
    dsp::SignalState signal;
};
