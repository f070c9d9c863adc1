// The VST 3 plug-in: one object that is component (IComponent with
// IAudioProcessor) and edit controller in one, as hosts such as Ardour find it
// by asking the component for IEditController. It keeps three values of each
// parameter (see ParameterValues): the processor's, the controller's, and the
// one given last, which the state saves.
#pragma once

#include <atomic>

#include "dsp/signal_state.h"
#include "vst3/parameter_values.h"
#include "vst3/vst3_abi.h"

namespace vst3 {

// IComponent and IEditController both have setState and getState with the
// same signature, for different states: each is forwarded under a name of
// its own.
template <class Owner>
class ComponentStateEntries : public IComponent {
public:
    tresult PLUGIN_API setState(IBStream* state) final {
        return static_cast<Owner*>(this)->setProcessorState(state);
    }
    tresult PLUGIN_API getState(IBStream* state) final {
        return static_cast<Owner*>(this)->getProcessorState(state);
    }
};

// IEditController's conversions between plain and normalized values, which
// hand the host's own double back (see plain_values.cpp). They live here, on
// the interface's own subobject, so that no this-adjusting thunk stands
// between the host and them.
class PlainValueEntries : public IEditController {
public:
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) final;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) final;
};

template <class Owner>
class ControllerStateEntries : public PlainValueEntries {
public:
    tresult PLUGIN_API setState(IBStream* state) final {
        return static_cast<Owner*>(this)->setControllerState(state);
    }
    tresult PLUGIN_API getState(IBStream* state) final {
        return static_cast<Owner*>(this)->getControllerState(state);
    }
};

class Plugin final : public ComponentStateEntries<Plugin>,
                     public IAudioProcessor,
                     public ControllerStateEntries<Plugin>,
                     public IProcessContextRequirements {
public:
    // Seeds the noise from rand(), left then right, as a VST 2 instance does.
    // The reference count starts at 1.
    Plugin();

    // FUnknown (any thread). The same FUnknown pointer through every interface.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // IPluginBase (main thread). A host that sees one object as component and
    // controller calls each twice: both are counted, and the last terminate
    // lets go of what the host handed over.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent (main thread).
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                  BusInfo* bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    // IComponent's setState and getState (main thread, also while processing).
    tresult setProcessorState(IBStream* state);
    tresult getProcessorState(IBStream* state);

    // IAudioProcessor (main thread, except as noted).
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement* arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(ProcessSetup* setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;  // either thread
    tresult PLUGIN_API process(ProcessData* data) override;  // audio thread
    uint32 PLUGIN_API getTailSamples() override;

    // IProcessContextRequirements: no transport or tempo is needed.
    uint32 PLUGIN_API getProcessContextRequirements() override;

    // IEditController (main thread).
    tresult PLUGIN_API setComponentState(IBStream* state) override;
    tresult setControllerState(IBStream* state);
    tresult getControllerState(IBStream* state);
    int32 PLUGIN_API getParameterCount() override;
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo* info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                             ParamValue* valueNormalized) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

private:
    ~Plugin() = default;  // through release only

    std::atomic<uint32> references{1};

    // Main thread.
    int initializations = 0;
    IComponentHandler* componentHandler = nullptr;  // one reference held
    bool busActive[2] = {false, false};             // the input and the output bus
    int32 setupSampleSize = kSample32;

    // The rate that setupProcessing gave, as the VST 2 interface carries it;
    // read by process and by the value texts.
    std::atomic<float> sampleRate{44100.0f};
    // The processor's, the controller's and the values given last; either thread.
    ParameterValues values;
    // The audio thread's, and setActive's while the host does not process.
    dsp::SignalState signal;

    template <class Sample>
    bool runPlainBlock(ProcessData& data);
    template <class Sample>
    void processBuses(ProcessData& data);
    void replaceComponentHandler(IComponentHandler* handler);
};

}  // namespace vst3
