// The VST 3 bundle as a host loads it: the module binary from inside the
// bundle, its entry function, its factory, and instances driven only through
// the interfaces, with the host's own objects handed in (the host context, a
// component handler, state streams, parameter changes). Built on our own
// declarations of the interface (vst3/vst3_abi.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "change_session.h"
#include "plugin_library.h"
#include "random_session.h"
#include "vst3/vst3_abi.h"

// The bundle under test, from --vst3=PATH.
std::string vst3BundlePath();
// The module binary inside a bundle, in this target's folder.
std::string vst3BinaryPath(const std::string& bundle);

// Another interface of the same object, with a reference of its own (null
// if refused).
template <class Interface>
Interface* ask(vst3::FUnknown* object) {
    void* found = nullptr;
    if (!object || object->queryInterface(Interface::iid.bytes, &found) != vst3::kResultOk)
        return nullptr;
    return static_cast<Interface*>(found);
}

// Reference counting of the host's objects: they belong to the test (never
// deleted through release), which reads the count to see that the plug-in
// gives back every reference it took.
template <class Interface>
class HostObject : public Interface {
public:
    vst3::uint32 PLUGIN_API addRef() override { return ++count; }
    vst3::uint32 PLUGIN_API release() override { return --count; }
    vst3::uint32 references() const { return count.load(); }

protected:
    // FUnknown and Interface itself.
    vst3::tresult answer(const vst3::TUID iid, void** obj) {
        if (!obj) return vst3::kInvalidArgument;
        const bool offered =
            vst3::sameUid(iid, vst3::FUnknown::iid) || vst3::sameUid(iid, Interface::iid);
        *obj = offered ? static_cast<Interface*>(this) : nullptr;
        if (!offered) return vst3::kNoInterface;
        addRef();
        return vst3::kResultOk;
    }

private:
    std::atomic<vst3::uint32> count{1};
};

class HostApplication final : public HostObject<vst3::IHostApplication> {
public:
    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID iid, void** obj) override {
        return answer(iid, obj);
    }
    vst3::tresult PLUGIN_API getName(vst3::String128 name) override;
    // Makes nothing: the plug-in exchanges no messages.
    vst3::tresult PLUGIN_API createInstance(vst3::TUID, vst3::TUID, void** obj) override;
};

// Counts the edits the controller reports.
class ComponentHandler final : public HostObject<vst3::IComponentHandler> {
public:
    std::atomic<int> calls{0};
    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID iid, void** obj) override {
        return answer(iid, obj);
    }
    vst3::tresult PLUGIN_API beginEdit(vst3::ParamID) override { return note(); }
    vst3::tresult PLUGIN_API performEdit(vst3::ParamID, vst3::ParamValue) override {
        return note();
    }
    vst3::tresult PLUGIN_API endEdit(vst3::ParamID) override { return note(); }
    vst3::tresult PLUGIN_API restartComponent(vst3::int32) override { return note(); }

private:
    vst3::tresult note() {
        ++calls;
        return vst3::kResultOk;
    }
};

// A stream over bytes in memory, read and written at one position. It moves
// at most maxPerCall bytes a call (1: one byte at a time, as some hosts'
// streams do), never past position failAt, and from there on it moves
// nothing and answers kInternalError.
class MemoryStream final : public HostObject<vst3::IBStream> {
public:
    std::vector<unsigned char> bytes;
    vst3::int64 position = 0;
    vst3::int32 maxPerCall = INT32_MAX;
    vst3::int64 failAt = INT64_MAX;

    MemoryStream() = default;
    explicit MemoryStream(std::vector<unsigned char> content) : bytes(std::move(content)) {}

    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID iid, void** obj) override {
        return answer(iid, obj);
    }
    vst3::tresult PLUGIN_API read(void* buffer, vst3::int32 numBytes,
                                  vst3::int32* numBytesRead) override;
    vst3::tresult PLUGIN_API write(void* buffer, vst3::int32 numBytes,
                                   vst3::int32* numBytesWritten) override;
    vst3::tresult PLUGIN_API seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
    vst3::tresult PLUGIN_API tell(vst3::int64* pos) override;

private:
    // How many of numBytes this call moves, or -1 for a failure.
    vst3::int32 transferable(vst3::int32 numBytes, vst3::int64 available) const;
};

// One parameter's points of a block, in fixed storage: a host's queue made
// before the block, so that processing sees no allocation of ours.
class ValueQueue final : public HostObject<vst3::IParamValueQueue> {
public:
    static constexpr int kCapacity = 64;
    vst3::ParamID id = 0;
    int count = 0;
    int failingPoint = -1;  // getPoint of this index fails
    struct Point {
        vst3::int32 offset;
        vst3::ParamValue value;
    } points[kCapacity];

    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID iid, void** obj) override {
        return answer(iid, obj);
    }
    vst3::ParamID PLUGIN_API getParameterId() override { return id; }
    vst3::int32 PLUGIN_API getPointCount() override { return count; }
    vst3::tresult PLUGIN_API getPoint(vst3::int32 index, vst3::int32* sampleOffset,
                                      vst3::ParamValue* value) override;
    vst3::tresult PLUGIN_API addPoint(vst3::int32 sampleOffset, vst3::ParamValue value,
                                      vst3::int32* index) override;
};

// The parameter changes of one block: one queue per parameter, in the order
// the parameters first changed.
class ParameterChanges final : public HostObject<vst3::IParameterChanges> {
public:
    static constexpr int kCapacity = 16;

    // A point at offset for id, after that id's earlier points.
    void add(vst3::ParamID id, vst3::int32 offset, vst3::ParamValue value);
    void add(const ChangeList& changes);
    void clear() { count = 0; }
    bool empty() const { return count == 0; }
    ValueQueue& queue(int index) { return queues[index]; }
    // A queue slot that the host leaves null.
    int nullQueue = -1;

    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID iid, void** obj) override {
        return answer(iid, obj);
    }
    vst3::int32 PLUGIN_API getParameterCount() override { return count; }
    vst3::IParamValueQueue* PLUGIN_API getParameterData(vst3::int32 index) override;
    vst3::IParamValueQueue* PLUGIN_API addParameterData(const vst3::ParamID* id,
                                                        vst3::int32* index) override;

private:
    int count = 0;
    ValueQueue queues[kCapacity];
};

// The loaded module: the binary dlopened or LoadLibrary'd from inside the
// bundle, its entry function called, its factory taken. The destructor gives
// the factory back and calls the exit function.
class Vst3Module {
public:
    explicit Vst3Module(const std::string& bundle);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    const std::string& binaryPath() const { return path; }
    const PluginLibrary& library() const { return *binary; }
    bool entered() const { return enteredOk; }
    // Null unless loaded and entered.
    vst3::IPluginFactory3* factory() const { return factory3; }
    // Calls the entry or exit function (ModuleEntry/ModuleExit, InitDll/ExitDll).
    bool enter() const;
    bool exit() const;
    // Gives back the module's reference to the factory: answers release's count.
    vst3::uint32 releaseFactory();

private:
    std::string path;
    std::unique_ptr<PluginLibrary> binary;
    bool enteredOk = false;
    vst3::IPluginFactory3* factory3 = nullptr;
};

// An instance made and driven as Ardour drives one: created as IComponent,
// initialized, asked for IEditController (the same object, initialized
// again), the component handler set, both buses activated, set up at the
// rate for 32-bit blocks of up to 4096 samples, activated and set
// processing. The destructor undoes it in reverse, terminating twice; the
// last release must answer 0.
class Vst3Instance : public ProcessingSubject, public ChangingSubject {
public:
    Vst3Instance(const Vst3Module& module, HostApplication& host, double sampleRate = 44100.0);
    ~Vst3Instance() override;
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    bool valid() const { return component && processor && controller; }
    vst3::IComponent* component = nullptr;
    vst3::IAudioProcessor* processor = nullptr;
    vst3::IEditController* controller = nullptr;
    ComponentHandler handler;

    // A new setup: deactivated, set up at the rate, activated again (which
    // brings the cascades to rest).
    void setSampleRate(float rate) override;
    // setupProcessing at the rate for blocks of up to 4096 samples of that size.
    void setup(double rate, vst3::int32 sampleSize = vst3::kSample32);
    void activate(bool active);
    // One point each at offset 0 of the next block, as a value set once
    // arrives in Ardour.
    void setParameters(float lowpass, float hipass) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void process(double** inputs, double** outputs, int32_t frames) override;
    void process(float** inputs, float** outputs, int32_t frames,
                 const ChangeList& changes) override;
    void process(double** inputs, double** outputs, int32_t frames,
                 const ChangeList& changes) override;
    // One block on one stereo bus each way with these changes (the pending
    // ones are not sent); answers process's result.
    template <class Sample>
    vst3::tresult run(Sample** inputs, Sample** outputs, int32_t frames,
                      vst3::IParameterChanges* changes);

    // The processor's state, as getState writes it.
    std::vector<unsigned char> state();
    // The controller's value of a parameter.
    double controllerValue(vst3::ParamID id) { return controller->getParamNormalized(id); }

private:
    ParameterChanges pending;
    ParameterChanges blockChanges;

    template <class Sample>
    void runWith(Sample** inputs, Sample** outputs, int32_t frames, const ChangeList* changes);
};

// The 8 bytes of a state holding these values: each float little-endian.
std::vector<unsigned char> stateOf(float lowpass, float hipass);
// A value of a state: the float's bits from 4 little-endian bytes.
uint32_t stateValueBits(const unsigned char* bytes);

// Where buffers of each sample size go in a bus.
void setChannels(vst3::AudioBusBuffers& bus, float** channels);
void setChannels(vst3::AudioBusBuffers& bus, double** channels);

// A block's ProcessData over one stereo bus each way, as hosts lay it out;
// a test then takes away what its case lacks.
struct BlockData {
    vst3::AudioBusBuffers in{}, out{};
    vst3::ProcessData data{};

    BlockData(vst3::int32 sampleSize, vst3::int32 frames, vst3::IParameterChanges* changes);
    BlockData(const BlockData&) = delete;
    BlockData& operator=(const BlockData&) = delete;

    // The channel arrays, of the block's sample size; either may be null.
    template <class Sample>
    void channels(Sample** inputs, Sample** outputs) {
        setChannels(in, inputs);
        setChannels(out, outputs);
    }
    // No bus of that direction at all: a count of 0 and no array.
    void leaveOut(vst3::BusDirection dir);
};
