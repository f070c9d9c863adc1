// The effect instance: two parameters, one program name, the capability set
// and the signal state. It holds its state and forwards to the core.
#pragma once

#include <atomic>
#include <set>
#include <string>

#include "core/parameters.h"
#include "core/state_chunk.h"
#include "dsp/signal_state.h"
#include "host/audio_effect_x.h"

class Vaskel2 : public AudioEffectX {
public:
    explicit Vaskel2(audioMasterCallback audioMaster);
    ~Vaskel2() override;

    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;

    // Parameters 0 "Lowpass" and 1 "Hipass", stored unclamped; other indexes
    // change nothing and read 0.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    // The state chunk: both parameter values as little-endian floats.
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstInt32 getPlugCategory() override;

    static constexpr VstInt32 kNumPrograms = 0;
    static constexpr VstInt32 kNumParams = core::kParameterCount;
    static constexpr VstInt32 kUniqueId = fourCharCode('v', 's', 'k', '2');
    static constexpr VstInt32 kChunkSize = core::kStateSize;

private:
    char programName[kVstMaxProgNameLen + 1];
    std::set<std::string> canDoStrings;
    // Written by the host from any thread, read once per block by processing.
    std::atomic<float> lowpass;
    std::atomic<float> hipass;
    dsp::SignalState signal;
    // Handed to the host by getChunk; valid until the next getChunk or destruction.
    unsigned char* chunkBuffer = nullptr;

    std::atomic<float>* parameter(VstInt32 index);
    core::Settings settings() const;
};
