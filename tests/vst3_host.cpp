/*
 * Plays the host's side of the VST 3 interface for the tests. Vst3Module loads the binary, enters
 * it and takes the factory; Vst3Instance makes one component from that factory, brings it to the
 * processing state and feeds it blocks. Parameter values wait in one ParameterChanges set until
 * the next block carries them through BlockData into the plug-in. A module must outlive its
 * instances, since its destructor leaves the binary they run in. Most failed steps are reported as
 * gtest expectations, while a missing interface shows up as null pointers.
 */
#include "vst3_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/parameters.h"
#include "test_options.h"

using namespace vst3;

std::string vst3BundlePath() {
    return hostPath(testOption("vst3").c_str());
}

std::string vst3BinaryPath(const std::string& bundle) {
#if defined(_WIN64)
    return bundle + "/Contents/x86_64-win/Vaskel2.vst3";
#elif defined(_WIN32)
    return bundle + "/Contents/x86-win/Vaskel2.vst3";
#else
    return bundle + "/Contents/x86_64-linux/Vaskel2.so";
#endif
}

tresult PLUGIN_API HostApplication::getName(String128 name) {
    const char text[] = "Vaskel2 test host";
    // Counting to sizeof copies the terminating zero too: 17 letters and the zero, 18 of the 128
    // places.
    for (size_t i = 0; i < sizeof text; ++i) name[i] = static_cast<char16>(text[i]);
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID, TUID, void** obj) {
    // Cleared even though the call is refused, so the caller never reads a stale pointer.
    if (obj) *obj = nullptr;
    return kNoInterface;
}

int32 MemoryStream::transferable(int32 numBytes, int64 available) const {
    if (position >= failAt || numBytes < 0) return -1;
    // The smallest limit wins: at position 6 with failAt 8, a request for 4 bytes moves 2, and the
    // next call gets -1. A position beyond the end makes available negative; it is raised to 0 so
    // that a read there meets the end and not a failure.
    const int64 n =
        std::min<int64>({numBytes, maxPerCall, std::max<int64>(available, 0), failAt - position});
    return static_cast<int32>(n);
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    const int32 n = transferable(numBytes, static_cast<int64>(bytes.size()) - position);
    // The count is reported on failure as well, as 0 and not -1.
    if (numBytesRead) *numBytesRead = std::max(n, 0);
    if (n < 0) return kInternalError;
    if (n == 0) return kResultFalse;  // the end
    std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    position += n;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    // Writing has no end to run into, because the vector grows; only the size, maxPerCall and
    // failAt limit it.
    const int32 n = transferable(numBytes, INT64_MAX);
    if (numBytesWritten) *numBytesWritten = std::max(n, 0);
    // Moving nothing is a success here, whereas read answers kResultFalse for it.
    if (n <= 0) return n < 0 ? kInternalError : kResultOk;
    // Grows only past the present end, so a write inside the content overwrites it and keeps the
    // rest. After a seek beyond the end, resize fills the gap with zeros.
    if (bytes.size() < static_cast<size_t>(position + n)) bytes.resize(position + n);
    std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(n));
    position += n;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    // Any mode other than the two named counts from the start.
    const int64 base = mode == kIBSeekCur   ? position
                       : mode == kIBSeekEnd ? static_cast<int64>(bytes.size())
                                            : 0;
    // A refused seek leaves the position as it was. Seeking past the end is allowed.
    if (base + pos < 0) return kInvalidArgument;
    position = base + pos;
    if (result) *result = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos) {
    if (!pos) return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API ValueQueue::getPoint(int32 index, int32* sampleOffset, ParamValue* value) {
    if (index < 0 || index >= count || index == failingPoint || !sampleOffset || !value)
        return kInvalidArgument;
    *sampleOffset = points[index].offset;
    *value = points[index].value;
    return kResultOk;
}

tresult PLUGIN_API ValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32* index) {
    if (count == kCapacity) return kOutOfMemory;
    // Points are kept in the order of the calls and not sorted by offset, so the caller must add
    // them in time order.
    points[count] = {sampleOffset, value};
    if (index) *index = count;
    ++count;
    return kResultOk;
}

void ParameterChanges::add(ParamID id, int32 offset, ParamValue value) {
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(&id, &index);
    ASSERT_NE(queue, nullptr) << "more parameters than the test host holds";
    ASSERT_EQ(queue->addPoint(offset, value, &index), kResultOk) << "too many points";
}

void ParameterChanges::add(const ChangeList& changes) {
    // A failed ASSERT in the inner add returns from that call only; the loop still goes on to the
    // remaining changes.
    for (const ParameterChange& c : changes) add(c.id, c.frame, c.value);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= count || index == nullQueue) return nullptr;
    return &queues[index];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID* id, int32* index) {
    if (!id) return nullptr;
    // Looking for the id first keeps one queue per parameter, however often it changes in a block.
    for (int i = 0; i < count; ++i)
        if (queues[i].id == *id) {
            if (index) *index = i;
            return &queues[i];
        }
    if (count == kCapacity) return nullptr;
    // clear() resets only the number of queues, so this slot may still hold an earlier block's id,
    // points and failing index; each must be reset before reuse.
    ValueQueue& fresh = queues[count];
    fresh.id = *id;
    fresh.count = 0;
    fresh.failingPoint = -1;
    if (index) *index = count;
    ++count;
    return &fresh;
}

Vst3Module::Vst3Module(const std::string& bundle)
    : path(vst3BinaryPath(bundle)), binary(std::make_unique<PluginLibrary>(path)) {
    // The entry function is called only if the binary loaded, and enteredOk remembers the outcome,
    // because the destructor may call exit only after a successful entry.
    if (!binary->loaded() || !(enteredOk = enter())) return;
    using GetFactory = IPluginFactory*(PLUGIN_API*)();
    auto getFactory = reinterpret_cast<GetFactory>(binary->symbol("GetPluginFactory"));
    IPluginFactory* plain = getFactory ? getFactory() : nullptr;
    if (!plain) return;
    void* asked = nullptr;
    if (plain->queryInterface(IPluginFactory3::iid.bytes, &asked) == kResultOk)
        factory3 = static_cast<IPluginFactory3*>(asked);
    // queryInterface gave factory3 a reference of its own, so the first one is returned whether or
    // not the query succeeded.
    plain->release();
}

Vst3Module::~Vst3Module() {
    // The factory goes back before the exit function runs, while the module is still entered. The
    // binary member is destroyed only after this body, so exit can still look up its symbol.
    releaseFactory();
    if (enteredOk) exit();
}

bool Vst3Module::enter() const {
#if defined(_WIN32)
    auto entry = reinterpret_cast<bool (*)()>(binary->symbol("InitDll"));
    // A missing entry function counts as a refusal.
    return entry && entry();
#else
    auto entry = reinterpret_cast<bool (*)(void*)>(binary->symbol("ModuleEntry"));
    return entry && entry(binary->nativeHandle());
#endif
}

bool Vst3Module::exit() const {
#if defined(_WIN32)
    auto leave = reinterpret_cast<bool (*)()>(binary->symbol("ExitDll"));
#else
    auto leave = reinterpret_cast<bool (*)()>(binary->symbol("ModuleExit"));
#endif
    return leave && leave();
}

uint32 Vst3Module::releaseFactory() {
    // Makes a second call harmless: a test may release the factory itself to check the count, and
    // the destructor then finds nothing left.
    if (!factory3) return 0;
    const uint32 left = factory3->release();
    factory3 = nullptr;
    return left;
}

void setChannels(AudioBusBuffers& bus, float** channels) {
    bus.channelBuffers32 = channels;
}

void setChannels(AudioBusBuffers& bus, double** channels) {
    bus.channelBuffers64 = channels;
}

BlockData::BlockData(int32 sampleSize, int32 frames, IParameterChanges* changes) {
    in.numChannels = out.numChannels = 2;
    data.processMode = kRealtime;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numInputs = data.numOutputs = 1;
    // These point into the object itself, which is why a BlockData cannot be copied.
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;
}

void BlockData::leaveOut(BusDirection dir) {
    if (dir == kInput) {
        data.numInputs = 0;
        data.inputs = nullptr;
    } else {
        data.numOutputs = 0;
        data.outputs = nullptr;
    }
}

namespace {

// The class ID of the factory's first class.
bool firstClass(IPluginFactory3& factory, PClassInfo& info) {
    return factory.countClasses() >= 1 && factory.getClassInfo(0, &info) == kResultOk;
}

}  // namespace

// An early return leaves pointers null, so callers must check valid() before driving the instance.
Vst3Instance::Vst3Instance(const Vst3Module& module, HostApplication& host, double sampleRate) {
    PClassInfo info;
    if (!module.factory() || !firstClass(*module.factory(), info)) return;
    void* made = nullptr;
    if (module.factory()->createInstance(info.cid, IComponent::iid.bytes, &made) != kResultOk)
        return;
    component = static_cast<IComponent*>(made);
    EXPECT_EQ(component->initialize(&host), kResultOk);
    // Each successful ask adds a reference, so the destructor has three to release, even if they
    // all lead to one object.
    controller = ask<IEditController>(component);
    processor = ask<IAudioProcessor>(component);
    if (!valid()) return;
    EXPECT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
    for (BusDirection dir : {kInput, kOutput})
        EXPECT_EQ(component->activateBus(kAudio, dir, 0, 1), kResultOk);
    setup(sampleRate);
    activate(true);
}

Vst3Instance::~Vst3Instance() {
    if (valid()) {
        activate(false);
        EXPECT_EQ(controller->terminate(), kResultOk);
        EXPECT_EQ(component->terminate(), kResultOk);
        // Checked after both terminate calls but before the releases, so the plug-in must drop the
        // handler in terminate and not merely on destruction.
        EXPECT_EQ(handler.references(), 1u) << "the handler's reference is kept after terminate";
    }
    if (controller) controller->release();
    if (processor) processor->release();
    // The component goes last, because its release can answer 0 only once the other two references
    // are gone.
    if (component) {
        EXPECT_EQ(component->release(), 0u) << "references left at the end";
    }
}

void Vst3Instance::setup(double rate, int32 sampleSize) {
    ProcessSetup setup{kRealtime, sampleSize, 4096, rate};
    EXPECT_EQ(processor->setupProcessing(&setup), kResultOk);
}

void Vst3Instance::activate(bool active) {
    // Processing is switched on inside the active state and off before leaving it, so the two
    // branches mirror each other.
    if (active) {
        EXPECT_EQ(component->setActive(1), kResultOk);
        EXPECT_EQ(processor->setProcessing(1), kResultOk);
    } else {
        EXPECT_EQ(processor->setProcessing(0), kResultOk);
        EXPECT_EQ(component->setActive(0), kResultOk);
    }
}

void Vst3Instance::setSampleRate(float rate) {
    // VST 3 allows setupProcessing only while the component is inactive.
    activate(false);
    setup(rate);
    activate(true);
}

void Vst3Instance::setParameters(float lowpass, float hipass) {
    // Nothing reaches the plug-in until the next process call. Setting values twice before it
    // queues two points at offset 0, the later call's last.
    pending.add(core::kLowpassId, 0, lowpass);
    pending.add(core::kHipassId, 0, hipass);
}

template <class Sample>
tresult Vst3Instance::run(Sample** inputs, Sample** outputs, int32_t frames,
                          IParameterChanges* changes) {
    BlockData block(sizeof(Sample) == 4 ? kSample32 : kSample64, frames, changes);
    block.channels(inputs, outputs);
    // Every flag starts set, so a plug-in that leaves the field untouched fails the check below;
    // it must clear the flags itself.
    block.out.silenceFlags = ~uint64{0};
    const tresult result = processor->process(&block.data);
    EXPECT_EQ(block.out.silenceFlags, 0u) << "an output written is not silent";
    return result;
}

// The template's body is visible only in this source file, so both sample types are instantiated
// here for callers elsewhere to link against.
template tresult Vst3Instance::run(float**, float**, int32_t, IParameterChanges*);
template tresult Vst3Instance::run(double**, double**, int32_t, IParameterChanges*);

template <class Sample>
void Vst3Instance::runWith(Sample** inputs, Sample** outputs, int32_t frames,
                           const ChangeList* changes) {
    if (changes) {
        // Pending values go in ahead of the block's own changes. With 0.2 pending and a change to
        // 0.8 at frame 100 for the same parameter, its queue reads 0.2 at 0, then 0.8 at 100.
        // Offset 0 loses nothing, as setParameters stores no other.
        for (int i = 0; i < pending.getParameterCount(); ++i) {
            ValueQueue& q = pending.queue(i);
            for (int p = 0; p < q.count; ++p) blockChanges.add(q.id, 0, q.points[p].value);
        }
        blockChanges.add(*changes);
    }
    ParameterChanges& sent = changes ? blockChanges : pending;
    // A block without changes passes a null pointer, not an empty list.
    EXPECT_EQ(run(inputs, outputs, frames, sent.empty() ? nullptr : &sent), kResultOk);
    // Both sets are emptied so that no change is sent again with the next block.
    pending.clear();
    blockChanges.clear();
}

void Vst3Instance::process(float** inputs, float** outputs, int32_t frames) {
    runWith(inputs, outputs, frames, nullptr);
}

void Vst3Instance::process(double** inputs, double** outputs, int32_t frames) {
    runWith(inputs, outputs, frames, nullptr);
}

void Vst3Instance::process(float** inputs, float** outputs, int32_t frames,
                           const ChangeList& changes) {
    runWith(inputs, outputs, frames, &changes);
}

void Vst3Instance::process(double** inputs, double** outputs, int32_t frames,
                           const ChangeList& changes) {
    runWith(inputs, outputs, frames, &changes);
}

std::vector<unsigned char> Vst3Instance::state() {
    MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.bytes;
}

std::vector<unsigned char> stateOf(float lowpass, float hipass) {
    std::vector<unsigned char> bytes(8);
    uint32_t bits[2];
    std::memcpy(&bits[0], &lowpass, 4);
    std::memcpy(&bits[1], &hipass, 4);
    // Shifting gives the same bytes on any machine: i / 4 picks the float and i % 4 its byte,
    // lowest first. A lowpass of 1.0, bits 0x3F800000, becomes 00 00 80 3F in bytes 0 to 3.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits[i / 4] >> (8 * (i % 4)));
    return bytes;
}

uint32_t stateValueBits(const unsigned char* bytes) {
    uint32_t bits = 0;
    // Undoes stateOf for one value: 00 00 80 3F gives 0x3F800000. Widening to uint32_t before the
    // shift keeps a top byte of 0x80 or more out of a signed int's sign bit.
    for (int i = 0; i < 4; ++i) bits |= uint32_t{bytes[i]} << (8 * i);
    return bits;
}
