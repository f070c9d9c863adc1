// A loaded plug-in instance driven only through its effect record.
#pragma once

#include "host/vst_abi.h"
#include "plugin_library.h"
#include "random_session.h"

class EffectRecord : public ProcessingSubject {
public:
    // Creates an instance through the library's entry point with the recording host.
    explicit EffectRecord(const PluginLibrary& library);
    ~EffectRecord() override;

    AEffect* get() const { return effect; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // effClose; answers what the effect answered.
    VstIntPtr close();

    void setSampleRate(float rate) override { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
    void setParameters(float lowpass, float hipass) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void process(double** inputs, double** outputs, int32_t frames) override;

private:
    AEffect* effect = nullptr;
};
