// libFuzzer target: the input bytes are read as a VST 3 host's session on the
// module's exports (ModuleEntry and ModuleExit, GetPluginFactory) and up to
// four objects from its factory, in any order the host's call rules allow:
// processing calls only while active and processing, setupProcessing and the
// bus layout only while inactive, state and controller calls at any time once
// initialized. Each object is paired with a VST 2 instance made through
// VSTPluginMain right after srand(the same seed) and driven the same way: the
// rate as the float the record carries, blocks split at the parameter points'
// offsets with setParameter before each piece, the processor's values as the
// record's chunk (getState saves the values given last, through the
// controller or a point applied), and a twin kept at rest that takes over when the object restarts
// after audio (with none left, that pair is no longer compared). After every
// process each buffer holds the same bits on both sides (a silent input bus
// is the twin's processing of zeros), a refused process changes nothing, and
// reference counts end where they started. Buffers, bus arrays and every
// struct the plug-in fills are allocated at exactly their size, so
// AddressSanitizer sees the first access past them. Every VST 3 call is made
// in a host floating-point mode the input chooses, which must come back
// exactly; the VST 2 side runs in the default mode. The plug-in's sources are
// linked in, instrumented.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/identity.h"
#include "core/tail.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/host_float_mode.h"
#include "fuzz/hostile_input.h"
#include "fuzz/vst2_twin.h"
#include "fuzz/vst3_block.h"
#include "fuzz/vst3_host_objects.h"
#include "tests/float_environment.h"
#include "vst3/vst3_abi.h"

// Plays one input as a host session against the plug-in while a model of each object predicts the
// answers, which are checked with require. LLVMFuzzerTestOneInput runs Session::start, then step
// until the input is used up, then finish. A step draws an object and an operation, makes the call
// through Session::call and, once the answer is checked, brings the Object model up to date. For a
// block, processBlock lists the parameter changes before the call, and runTwins afterwards replays
// them with the audio on the VST 2 side, which also moves the model's values. Later checks rest on
// that model, so an operation that changes the plug-in must change the Object too.
extern "C" vst3::IPluginFactory* PLUGIN_API GetPluginFactory();
extern "C" bool ModuleEntry(void* sharedLibraryHandle);
extern "C" bool ModuleExit();

namespace {

using namespace vst3;
using fuzzhost::Block;
using fuzzhost::Changes;
using fuzzhost::Handler;
using fuzzhost::HostContext;
using fuzzhost::Queue;
using fuzzhost::Stream;

constexpr int kSlots = 4;
constexpr int kRestingTwins = 3;  // per object, one used up per restart after audio
// Two 4-byte floats with nothing before, between or after them: stateBytes and restoreState both
// count on values[0] at byte 0 and values[1] at byte 4.
constexpr size_t kStateBytes = 8;

template <class T>
std::unique_ptr<T> exactly() {
    // Plain new T does not zero a struct that has no initializers of its own, so a check that a
    // refused call wrote nothing must first put a known value there, as busQueries does with 0xA5
    // bytes and 0x5A5A, and textValue with -2.0.
    return std::unique_ptr<T>(new T);
}

bool sameValue(double a, double b) {
    // Any NaN matches any other, as its bits may change on the way between float and double. All
    // else compares by bits, so 0.0 and -0.0 count as different although == calls them equal.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// A restored value: below 0 is 0, above 1 is 1, anything else (NaN too) itself.
float restored(float value) {
    // Both comparisons are false for a NaN, which therefore comes out as it went in. -0.0 is not
    // below 0 either and keeps its sign, which matters because the state checks compare bytes. So
    // -3 gives 0, 1.5 gives 1 and -0.0 stays -0.0.
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// Zero-terminated within its units, every unit ASCII.
bool asciiText(const char16* text, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        // Units after the zero are not looked at; a text that fills the whole field without a zero
        // runs out of the loop and fails.
        if (text[i] == 0) return true;
        if (text[i] > 0x7F) return false;
    }
    return false;
}

template <size_t N>
bool terminated(const char (&text)[N]) {
    // N comes from the field's own type, so the search cannot run on into the next member of the
    // struct.
    return std::memchr(text, 0, N) != nullptr;
}

// Serves twice: anyId draws likely ids from it, and create and queryObject expect success for
// exactly these. An interface the object gains or loses must be changed here too, or a correct
// answer fails the check.
const Uid kOfferedByObject[] = {FUnknown::iid,        IPluginBase::iid,
                                IComponent::iid,      IAudioProcessor::iid,
                                IEditController::iid, IProcessContextRequirements::iid};
// The same double use for the factory, in queryFactory. IPluginFactory2 and IPluginFactory3 also
// raise the level stored with the reference.
const Uid kOfferedByFactory[] = {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid,
                                 IPluginFactory3::iid};
// Ids that both the objects and the factory must refuse. create also draws from them for a class
// id that is not the plug-in's.
const Uid kOthers[] = {unoffered::kConnectionPoint,
                       unoffered::kEditController2,
                       unoffered::kAudioPresentationLatency,
                       unoffered::kUnitInfo,
                       unoffered::kMidiMapping,
                       unoffered::kNoteExpressionController,
                       unoffered::kPluginCompatibility,
                       unoffered::kPlugView,
                       IBStream::iid,
                       IHostApplication::iid,
                       IComponentHandler::iid,
                       IParameterChanges::iid,
                       IParamValueQueue::iid};

template <size_t N>
bool among(const char* id, const Uid (&ids)[N]) {
    for (const Uid& uid : ids)
        if (sameUid(id, uid)) return true;
    return false;
}

// A parameter change as the twin applies it: from frame `at` on.
struct Event {
    // Counted from the block's start, at least 0 and not falling within one queue. It may lie at
    // or past the block's end; runTwins then applies the change after the last piece.
    int64_t at;
    // Always 0 or 1, because eventsOf drops other ids; apply uses it unchecked as an index into
    // arrays of two.
    ParamID id;
    // Already narrowed by recordFloat but not clamped: infinities, NaN and values outside 0 to 1
    // get this far.
    float value;
    bool applied;
};

// One slot of the session: an object from the factory, the twins it is compared with, and what the
// model expects of it. Empty refs mean a free slot, and destroy goes back to that by assigning a
// fresh Object.
struct Object {
    // The VST 3 side: one reference per entry of refs.
    std::vector<FUnknown*> refs;
    // The answer to a query for FUnknown, which must be this same pointer each time, whichever
    // interface is asked.
    FUnknown* identity = nullptr;
    // This pointer and the next two own nothing themselves: ask stored their references in refs.
    // countReferences may give back that very entry, yet the pointers stay usable while refs holds
    // anything, since all interfaces must share one count.
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    // Two, so that one handler can be replaced by another as well as by null.
    Handler handlers[2];
    // At most 2: component and controller are one object, and a host that takes them for two
    // initializes each of them.
    int initializations = 0;
    // Each flag needs the one before it: activate does nothing before a good setup,
    // switchProcessing nothing before activation, and switchActive will not deactivate while
    // processing is on.
    bool setUp = false, active = false, processing = false;
    int32 sampleSize = kSample32;
    // What the plug-in holds, as the documented behaviour makes it.
    float rate = 44100.0f;
    // The three pairs part ways by design. setParamNormalized and setComponentState change the
    // controller's and lastGiven; a point in a block changes the processor's and lastGiven;
    // setState changes all three. The starting values 1 and 0 are also the defaults that
    // parameterCalls expects from getParameterInfo.
    float values[2] = {1.0f, 0.0f};            // the processor's
    float controllerValues[2] = {1.0f, 0.0f};  // the controller's
    float lastGiven[2] = {1.0f, 0.0f};         // through either side: getState's
    // The VST 2 side.
    AEffect* twin = nullptr;
    // Made with the object's own seed and run through the same pieces as the twin, so their noise
    // stands where the object's does. activate takes them from the back.
    std::vector<AEffect*> resting;
    // Set by a block that ran audio, cleared by the next activation. While it is false the twin's
    // cascades are still at rest, and the twin can stay through a restart.
    bool ranSinceRest = false;

    bool alive() const { return !refs.empty(); }
    // False once a restart after audio found no resting twin left. The calls go on from there and
    // their answers are still checked, but not the samples of a block that ran.
    bool compared() const { return twin != nullptr; }
};

// Holds all that one input drives. The order in which values are drawn from `in` decides what an
// input means: adding, dropping or moving a draw gives saved inputs a different session.
struct Session {
    explicit Session(FuzzedDataProvider& input) : in(input) {}

    FuzzedDataProvider& in;
    HostContext context;
    int moduleEntries = 0;
    // One entry is one reference on the factory, so the number of entries is the count its release
    // must answer.
    struct FactoryRef {
        IPluginFactory* pointer;
        int level;  // 1, 2 or 3: the newest interface it was asked as
    };
    std::vector<FactoryRef> factoryRefs;
    // Read from the factory by readClassId in start, before the first create; create and
    // describesTheClass compare against it.
    char classId[16] = {};
    Object objects[kSlots];

    // ---- calls in the host's floating-point mode ----

    // The mode is chosen before the call and must be the same after it; the
    // session's own work stays in the default mode.
    template <typename Body>
    auto call(Body body) {
        const FloatEnvironment mode = hostFloatMode(in.ConsumeIntegral<uint32_t>());
        // The result is kept outside the lambda so that the checks run after callInMode has
        // returned. This also means a body must return a value, of a type that can be made empty
        // and assigned to; a call returning void does not compile here.
        decltype(body()) result{};
        const FloatEnvironment after = callInMode(mode, [&] { result = body(); });
        if (!(after == mode))
            std::fprintf(stderr, "called in %s, came back in %s\n", mode.describe().c_str(),
                         after.describe().c_str());
        require(after == mode);
        return result;
    }

    template <size_t N>
    const char* anyId(const Uid (&likely)[N], std::string& storage) {
        // Half the draws (3, 4 and 5) pick a likely id; the others give an unoffered one, raw
        // bytes, null or the class id. The result may point into `storage`, so the caller owns
        // that string and must keep it until after its last comparison.
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
                return kOthers[in.ConsumeIntegralInRange<size_t>(0, std::size(kOthers) - 1)].bytes;
            case 1:
                storage = in.ConsumeBytesAsString(16);
                // Near the end of the input fewer than 16 bytes come back. The resize fills up
                // with zeros, so that a reader of a whole id stays inside the string.
                storage.resize(16);
                return storage.data();
            case 2:
                return in.ConsumeBool() ? nullptr : classId;
            default:
                return likely[in.ConsumeIntegralInRange<size_t>(0, N - 1)].bytes;
        }
    }

    double anyValue() {
        // Several values sit where narrowing to float changes its result. 0x1.fffffe8p127 is a
        // quarter step above FLT_MAX and becomes FLT_MAX, while 0x1.ffffffp127 is half a step
        // above and becomes infinity. 1e-45 becomes the smallest float above 0, and 4.9e-324
        // becomes 0.
        static const double values[] = {0.0,
                                        1.0,
                                        0.5,
                                        0.25,
                                        -0.0,
                                        -1.0,
                                        2.0,
                                        1e-45,
                                        4.9e-324,
                                        1e300,
                                        -1e300,
                                        0x1.fffffe8p127,
                                        0x1.ffffffp127,
                                        INFINITY,
                                        -INFINITY,
                                        NAN,
                                        0.002,
                                        0.999999};
        return anyNumber(in, values, -0.1, 1.1);
    }

    ParamID anyParamId() {
        // 0 and 1 stand here twice to come up more often: seven draws in eight use the list and
        // four of its seven entries are known, so 7/8 times 4/7, about half of all ids, name a
        // real parameter.
        static const ParamID ids[] = {0, 1, 0, 1, 2, 0x7FFFFFFF, 0xFFFFFFFF};
        return in.ConsumeIntegralInRange(0, 7) == 0
                   ? in.ConsumeIntegral<ParamID>()
                   : ids[in.ConsumeIntegralInRange<size_t>(0, std::size(ids) - 1)];
    }

    // ---- the module and its factory ----

    void enterModule() {
        // Any number at all, so ModuleEntry fails here if it looks through the handle.
        void* handle = reinterpret_cast<void*>(in.ConsumeIntegral<uintptr_t>());
        require(call([&] { return ModuleEntry(handle); }));
        ++moduleEntries;
    }

    // Hosts leave only after giving everything back; nested entries may go
    // at any time.
    void exitModule() {
        bool holding = !factoryRefs.empty();
        for (const Object& o : objects) holding = holding || o.alive();
        // Only the last entry is guarded: with two or more, one can go while objects live. With
        // none entered and nothing held the call is still made, and it must answer false.
        if (moduleEntries < 2 && holding) return;
        const bool left = call([&] { return ModuleExit(); });
        require(left == (moduleEntries > 0));
        if (moduleEntries > 0) --moduleEntries;
    }

    void takeFactory() {
        IPluginFactory* f = call([&] { return GetPluginFactory(); });
        require(f != nullptr);
        // There is one factory for the module: as long as a reference is held, each further call
        // must give the same pointer, with one more reference on it.
        for (const FactoryRef& r : factoryRefs) require(r.pointer == f);
        factoryRefs.push_back({f, 1});
    }

    FactoryRef& anyFactoryRef() {
        // Enters the module and takes the factory if need be, so callers can count on an entry.
        // The returned reference points into factoryRefs and does not outlive a push_back there,
        // which is why queryFactory copies the pointer out first.
        if (moduleEntries == 0) enterModule();
        if (factoryRefs.empty()) takeFactory();
        return factoryRefs[in.ConsumeIntegralInRange<size_t>(0, factoryRefs.size() - 1)];
    }

    void releaseFactoryRef() {
        if (factoryRefs.empty()) return;
        const size_t which = in.ConsumeIntegralInRange<size_t>(0, factoryRefs.size() - 1);
        IPluginFactory* f = factoryRefs[which].pointer;
        const uint32 left = call([&] { return f->release(); });
        factoryRefs.erase(factoryRefs.begin() + static_cast<long>(which));
        // The entry is already erased, so the factory's answer is compared with the references
        // that remain, down to 0 after the last.
        require(left == factoryRefs.size());
    }

    void queryFactory() {
        FactoryRef& r = anyFactoryRef();
        IPluginFactory* f = r.pointer;
        std::string storage;
        const char* iid = anyId(kOfferedByFactory, storage);
        // Starts as neither null nor a real pointer: a refused query has to set it to null, and
        // one that just leaves it alone fails the check below.
        void* found = reinterpret_cast<void*>(1);
        void** obj = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : &found;
        const tresult result = call([&] { return f->queryInterface(iid, obj); });
        if (!obj) return require(result != kResultOk);
        const bool offered = among(iid, kOfferedByFactory);
        require((result == kResultOk) == offered && (found != nullptr) == offered);
        if (!offered) return;
        require(found == static_cast<void*>(f));
        // A query for FUnknown or the first factory interface counts as level 1. factoryInfo reads
        // the level to decide which of the later methods may be called through this reference.
        const int level = sameUid(iid, IPluginFactory3::iid)   ? 3
                          : sameUid(iid, IPluginFactory2::iid) ? 2
                                                               : 1;
        factoryRefs.push_back({static_cast<IPluginFactory*>(found), level});
    }

    template <class Info>
    bool describesTheClass(const Info& info) {
        return std::memcmp(info.cid, classId, 16) == 0 && info.cardinality == kManyInstances &&
               std::strcmp(info.category, kAudioModuleClass) == 0 && terminated(info.category);
    }

    void factoryInfo() {
        FactoryRef& r = anyFactoryRef();
        // queryFactory requires the same pointer for every factory interface, so one cast serves
        // all cases. The level tests below keep getClassInfo2, getClassInfoUnicode and
        // setHostContext to references that were asked for as an interface having them.
        auto* f3 = static_cast<IPluginFactory3*>(r.pointer);
        const bool none = in.ConsumeIntegralInRange(0, 15) == 0;
        const int32 index =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(-1, 2) : in.ConsumeIntegral<int32>();
        // There is one class, so index 0 with a place to write is the only request that may
        // succeed; -1, 1, 2 and arbitrary indexes must be refused.
        const bool good = !none && index == 0;
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0: {
                auto info = exactly<PFactoryInfo>();
                PFactoryInfo* p = none ? nullptr : info.get();
                const tresult result = call([&] { return f3->getFactoryInfo(p); });
                require((result == kResultOk) == !none);
                if (!none)
                    require(terminated(info->vendor) && terminated(info->url) &&
                            terminated(info->email) && info->flags == kUnicode);
                break;
            }
            case 1:
                require(call([&] { return f3->countClasses(); }) == 1);
                break;
            case 2: {
                auto info = exactly<PClassInfo>();
                PClassInfo* p = none ? nullptr : info.get();
                const tresult result = call([&] { return f3->getClassInfo(index, p); });
                require((result == kResultOk) == good);
                if (good)
                    require(describesTheClass(*info) &&
                            std::strcmp(info->name, core::kEffectName) == 0);
                break;
            }
            case 3: {
                if (r.level < 2) break;
                auto info = exactly<PClassInfo2>();
                PClassInfo2* p = none ? nullptr : info.get();
                const tresult result = call([&] { return f3->getClassInfo2(index, p); });
                require((result == kResultOk) == good);
                if (good)
                    require(describesTheClass(*info) && terminated(info->subCategories) &&
                            terminated(info->vendor) && terminated(info->version) &&
                            std::strcmp(info->sdkVersion, kSdkVersionText) == 0);
                break;
            }
            case 4: {
                if (r.level < 3) break;
                auto info = exactly<PClassInfoW>();
                PClassInfoW* p = none ? nullptr : info.get();
                const tresult result = call([&] { return f3->getClassInfoUnicode(index, p); });
                require((result == kResultOk) == good);
                if (good)
                    require(describesTheClass(*info) && asciiText(info->name, 64) &&
                            asciiText(info->vendor, 64) && asciiText(info->version, 64) &&
                            asciiText(info->sdkVersion, 64) && terminated(info->subCategories));
                break;
            }
            default: {
                if (r.level < 3) break;
                FUnknown* host = in.ConsumeBool() ? &context : nullptr;
                require(call([&] { return f3->setHostContext(host); }) == kResultOk);
                // Checked straight after the call: the factory may be given the context, or null,
                // but may not keep a reference on it.
                require(context.unshared());
                break;
            }
        }
    }

    Uid classUid() const {
        Uid uid;
        std::memcpy(uid.bytes, classId, 16);
        return uid;
    }

    void readClassId() {
        FactoryRef& r = anyFactoryRef();
        auto info = exactly<PClassInfo>();
        // Called directly rather than through call, so it runs in the default mode and draws no
        // mode from the input.
        require(r.pointer->getClassInfo(0, info.get()) == kResultOk);
        std::memcpy(classId, info->cid, 16);
    }

    // ---- objects: creation, interfaces, references ----

    void create(Object& o) {
        FactoryRef& r = anyFactoryRef();
        IPluginFactory* f = r.pointer;
        const unsigned seed = in.ConsumeIntegral<unsigned>();
        std::string cidStorage, iidStorage;
        // anyId may itself return the class id, so the draw alone does not tell whether the id is
        // wrong. `good` below therefore compares the id that was really passed.
        const char* cid =
            in.ConsumeIntegralInRange(0, 7) == 0 ? anyId(kOthers, cidStorage) : classId;
        const char* iid = anyId(kOfferedByObject, iidStorage);
        void* made = reinterpret_cast<void*>(1);
        void** obj = in.ConsumeIntegralInRange(0, 31) == 0 ? nullptr : &made;
        // Has to stay directly before the creation: the object draws its noise seeds from rand,
        // and twin::make repeats the same srand for each twin. Any other use of rand in between
        // would put the two sides out of step.
        std::srand(seed);
        const tresult result = call([&] { return f->createInstance(cid, iid, obj); });
        const bool good = obj && sameUid(cid, classUid()) && among(iid, kOfferedByObject);
        require((result == kResultOk) == good);
        if (obj) require((made != nullptr) == good);
        if (!good) return;
        // The reference createInstance itself gives, through whichever interface was asked for.
        // The four calls to ask below add one each, so a new object has five entries, and the next
        // addRef must answer 6.
        o.refs.push_back(static_cast<FUnknown*>(made));
        o.identity = nullptr;
        o.component = ask<IComponent>(o, o.refs[0]);
        o.processor = ask<IAudioProcessor>(o, o.refs[0]);
        o.controller = ask<IEditController>(o, o.refs[0]);
        o.identity = ask<FUnknown>(o, o.refs[0]);
        require(o.component && o.processor && o.controller && o.identity);
        // Made only for a creation that succeeded. The rate is still the Object's initial 44100,
        // and the first good setupProcessing hands both sides a new one.
        o.twin = twin::make(seed, o.rate);
        for (int i = 0; i < kRestingTwins; ++i)
            o.resting.push_back(twin::makeResting(seed, o.rate));
    }

    template <class Interface>
    Interface* ask(Object& o, FUnknown* through) {
        void* found = nullptr;
        const tresult result =
            call([&] { return through->queryInterface(Interface::iid.bytes, &found); });
        require(result == kResultOk && found);
        o.refs.push_back(static_cast<FUnknown*>(found));
        return static_cast<Interface*>(found);
    }

    FUnknown* anyRef(Object& o) {
        return o.refs[in.ConsumeIntegralInRange<size_t>(0, o.refs.size() - 1)];
    }

    void queryObject(Object& o) {
        FUnknown* through = anyRef(o);
        std::string storage;
        const char* iid = anyId(kOfferedByObject, storage);
        void* found = reinterpret_cast<void*>(1);
        void** obj = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : &found;
        const tresult result = call([&] { return through->queryInterface(iid, obj); });
        if (!obj) return require(result != kResultOk);
        const bool offered = among(iid, kOfferedByObject);
        require((result == kResultOk) == offered && (found != nullptr) == offered);
        if (!offered) return;
        auto* got = static_cast<FUnknown*>(found);
        o.refs.push_back(got);
        // An interface asked for again must come back as the pointer create got, through whichever
        // reference the query went.
        if (sameUid(iid, FUnknown::iid)) require(got == o.identity);
        if (sameUid(iid, IComponent::iid)) require(got == o.component);
        if (sameUid(iid, IAudioProcessor::iid)) require(got == o.processor);
        if (sameUid(iid, IEditController::iid)) require(got == o.controller);
        if (sameUid(iid, IProcessContextRequirements::iid)) {
            auto* needs = static_cast<IProcessContextRequirements*>(found);
            // The object asks for nothing from the process context, which is why processBlock may
            // fill it with arbitrary bytes or leave it out.
            require(call([&] { return needs->getProcessContextRequirements(); }) == 0);
        }
    }

    void countReferences(Object& o) {
        // The last reference is not released here: with fewer than two entries the step adds one
        // instead. Only destroy takes the count to 0, because it also closes the twins and empties
        // the slot.
        if (in.ConsumeBool() || o.refs.size() < 2) {
            FUnknown* through = anyRef(o);
            require(call([&] { return through->addRef(); }) == o.refs.size() + 1);
            o.refs.push_back(through);
            return;
        }
        const size_t which = in.ConsumeIntegralInRange<size_t>(0, o.refs.size() - 1);
        FUnknown* through = o.refs[which];
        // Erased before the call, so that refs.size() below is already the count release must
        // answer.
        o.refs.erase(o.refs.begin() + static_cast<long>(which));
        require(call([&] { return through->release(); }) == o.refs.size());
    }

    bool handlersUnshared(const Object& o) {
        return o.handlers[0].unshared() && o.handlers[1].unshared();
    }

    // Everything given back; the last release answers 0.
    void destroy(Object& o) {
        while (!o.refs.empty()) {
            FUnknown* through = o.refs.back();
            o.refs.pop_back();
            require(call([&] { return through->release(); }) == o.refs.size());
        }
        // step may destroy an object that is still initialized, so the last release must give up a
        // handler that terminate has not yet dropped.
        require(handlersUnshared(o) && context.unshared());
        // The plug-in tells the handler nothing: a single call on either one during the object's
        // life fails here.
        for (const Handler& h : o.handlers) require(h.calls == 0);
        // Must come before the assignment below, which would drop the twins' raw pointers without
        // closing them.
        stopComparing(o);
        o = Object();
    }

    void stopComparing(Object& o) {
        twin::close(o.twin);
        for (AEffect*& t : o.resting) twin::close(t);
        o.resting.clear();
    }

    // ---- the lifecycle ----

    IPluginBase* anyBase(Object& o) {
        // Either interface leads to the same object, so an initialize through one may be answered
        // by a terminate through the other. The casts give both arms of the choice one type.
        return in.ConsumeBool() ? static_cast<IPluginBase*>(o.component)
                                : static_cast<IPluginBase*>(o.controller);
    }

    void initialize(Object& o) {
        if (o.initializations >= 2) return;
        IPluginBase* base = anyBase(o);
        FUnknown* host = in.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : &context;
        require(call([&] { return base->initialize(host); }) == kResultOk);
        require(context.unshared());
        ++o.initializations;
    }

    void terminate(Object& o) {
        if (o.initializations == 0 || o.active) return;
        IPluginBase* base = anyBase(o);
        require(call([&] { return base->terminate(); }) == kResultOk);
        // After the terminate that answers the first initialize, no handler may be held any more.
        // An earlier one makes no such demand, since the other side may still be in use.
        if (--o.initializations == 0) require(handlersUnshared(o));
    }

    void setHandler(Object& o) {
        const int which = in.ConsumeIntegralInRange(0, 2);
        IComponentHandler* handler = which < 2 ? &o.handlers[which] : nullptr;
        require(call([&] { return o.controller->setComponentHandler(handler); }) == kResultOk);
    }

    void setupProcessing(Object& o) {
        if (o.active) return;
        auto setup = exactly<ProcessSetup>();
        setup->processMode =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 2) : in.ConsumeIntegral<int32>();
        setup->symbolicSampleSize = in.ConsumeIntegralInRange(0, 7) == 0
                                        ? in.ConsumeIntegral<int32>()
                                        : in.ConsumeIntegralInRange(0, 1);
        setup->maxSamplesPerBlock = in.ConsumeBool() ? kMaxFrames : in.ConsumeIntegral<int32>();
        setup->sampleRate = anyRate(in);
        ProcessSetup* given = in.ConsumeIntegralInRange(0, 31) == 0 ? nullptr : setup.get();
        const tresult result = call([&] { return o.processor->setupProcessing(given); });
        // Only a missing record or an unknown sample size is a reason to refuse. Any process mode,
        // any block length, even a negative one, and any rate that anyRate gives must be accepted.
        const bool good = given && (setup->symbolicSampleSize == kSample32 ||
                                    setup->symbolicSampleSize == kSample64);
        require((result == kResultOk) == good);
        // A refused setup leaves the earlier one in force, so the model keeps its old rate and
        // sample size.
        if (!good) return;
        o.setUp = true;
        o.sampleSize = setup->symbolicSampleSize;
        o.rate = twin::recordFloat(setup->sampleRate);
        if (o.twin) o.twin->dispatcher(o.twin, effSetSampleRate, 0, 0, nullptr, o.rate);
        // At a rate where a cascade would run even at the resting settings, the twins in reserve
        // would no longer be at rest. They are closed for good, and a later, better rate does not
        // bring them back.
        if (!twin::cascadesCanRest(o.rate)) {
            for (AEffect*& t : o.resting) twin::close(t);
            o.resting.clear();
        }
        // Those that stay follow each change of rate, so that one taking over later has had the
        // same rates as the object.
        for (AEffect* t : o.resting) t->dispatcher(t, effSetSampleRate, 0, 0, nullptr, o.rate);
    }

    // Both cascades back to rest, the noise running on: a resting twin takes
    // over once the twin has processed audio.
    void activate(Object& o) {
        if (!o.setUp) return;
        require(call([&] { return o.component->setActive(1); }) == kResultOk);
        o.active = true;
        // Without audio since the last rest there is nothing to reset, and the reserve is not
        // touched.
        if (!o.ranSinceRest || !o.twin) return;
        o.ranSinceRest = false;
        twin::close(o.twin);
        // The twin is already closed and null at this point, so the comparison ends for the rest
        // of the object's life. With three in reserve, the first three restarts after audio are
        // compared, and the fourth ends up here.
        if (o.resting.empty()) return;
        o.twin = o.resting.back();
        o.resting.pop_back();
        // The twin taking over still has its resting settings. It gets the processor's values, not
        // the controller's or those given last, since they are what the object's next block starts
        // from.
        for (ParamID id : {0u, 1u})
            o.twin->setParameter(o.twin, static_cast<VstInt32>(id), o.values[id]);
    }

    void switchActive(Object& o) {
        if (!o.active) return activate(o);
        if (o.processing) return;
        require(call([&] { return o.component->setActive(0); }) == kResultOk);
        o.active = false;
    }

    void switchProcessing(Object& o) {
        if (!o.active) return;
        // Half the time the opposite of the present state, otherwise any value of the type, which
        // may repeat the state. Any value but 0 counts as on.
        const TBool state = in.ConsumeBool() ? TBool(!o.processing) : in.ConsumeIntegral<TBool>();
        require(call([&] { return o.processor->setProcessing(state); }) == kResultOk);
        o.processing = state != 0;
    }

    // Brings the object as far as processing, through the host's usual calls.
    bool reachProcessing(Object& o) {
        if (o.initializations == 0) initialize(o);
        // Draws its own record and may be refused. setUp then stays false, activate does nothing,
        // and process skips this step.
        if (!o.setUp) setupProcessing(o);
        if (!o.active) activate(o);
        if (o.active && !o.processing) {
            require(call([&] { return o.processor->setProcessing(1); }) == kResultOk);
            o.processing = true;
        }
        return o.processing;
    }

    // ---- buses and the processor's answers ----

    void busQueries(Object& o) {
        const MediaType type =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 2) : in.ConsumeIntegral<int32>();
        const BusDirection dir =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 2) : in.ConsumeIntegral<int32>();
        const int32 index =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(-1, 1) : in.ConsumeIntegral<int32>();
        const bool none = in.ConsumeIntegralInRange(0, 15) == 0;
        const bool audioDir = type == kAudio && (dir == kInput || dir == kOutput);
        switch (in.ConsumeIntegralInRange(0, 3)) {
            case 0:
                require(call([&] { return o.component->getBusCount(type, dir); }) ==
                        (audioDir ? 1 : 0));
                break;
            case 1: {
                auto info = exactly<BusInfo>();
                // A known pattern, so that a refused getBusInfo can be shown to have left the
                // record alone.
                std::memset(info.get(), 0xA5, sizeof(BusInfo));
                const BusInfo untouched = *info;
                BusInfo* p = none ? nullptr : info.get();
                const tresult result =
                    call([&] { return o.component->getBusInfo(type, dir, index, p); });
                const bool good = audioDir && index == 0 && !none;
                require((result == kResultOk) == good);
                if (!good)
                    return require(std::memcmp(info.get(), &untouched, sizeof untouched) == 0);
                require(info->mediaType == kAudio && info->direction == dir &&
                        info->channelCount == 2 && info->busType == kMain &&
                        (info->flags & kDefaultActive) && asciiText(info->name, 128));
                break;
            }
            case 2: {
                auto arrangement = exactly<SpeakerArrangement>();
                *arrangement = 0x5A5A;
                SpeakerArrangement* p = none ? nullptr : arrangement.get();
                const tresult result =
                    call([&] { return o.processor->getBusArrangement(dir, index, p); });
                // This call has no media type, so direction and index alone decide, unlike
                // getBusInfo above.
                const bool good = (dir == kInput || dir == kOutput) && index == 0 && !none;
                require((result == kResultOk) == good);
                // One comparison for both outcomes: stereo if the call succeeded, the marker still
                // in place if it was refused.
                require(*arrangement == (good ? kStereo : 0x5A5A));
                break;
            }
            default: {
                const int32 sampleSize = in.ConsumeBool() ? in.ConsumeIntegralInRange(-1, 2)
                                                          : in.ConsumeIntegral<int32>();
                const tresult result =
                    call([&] { return o.processor->canProcessSampleSize(sampleSize); });
                require((result == kResultOk) ==
                        (sampleSize == kSample32 || sampleSize == kSample64));
                break;
            }
        }
    }

    std::unique_ptr<SpeakerArrangement[]> arrangements(int32 count) {
        // busLayout draws counts from -2 to 9, so the negative ones and 9 reach the plug-in with a
        // null list, which it must not read. A count of 0 gives an empty list that is not null.
        if (count < 0 || count > 8) return nullptr;
        std::unique_ptr<SpeakerArrangement[]> list(new SpeakerArrangement[count]);
        static const SpeakerArrangement likely[] = {kStereo, kStereo, kMono,
                                                    kEmpty,  0x7,     0xFFFFFFFFFFFFFFFFull};
        for (int32 i = 0; i < count; ++i)
            list[i] = in.ConsumeBool()
                          ? likely[in.ConsumeIntegralInRange<size_t>(0, std::size(likely) - 1)]
                          : in.ConsumeIntegral<uint64_t>();
        return list;
    }

    void busLayout(Object& o) {
        if (o.active) return;
        if (in.ConsumeBool()) {
            const MediaType type = in.ConsumeIntegralInRange(-1, 2);
            const BusDirection dir = in.ConsumeIntegralInRange(-1, 2);
            const int32 index = in.ConsumeBool() ? 0 : in.ConsumeIntegral<int32>();
            const TBool state = in.ConsumeIntegral<TBool>();
            const tresult result =
                call([&] { return o.component->activateBus(type, dir, index, state); });
            // The state plays no part: switching bus 0 on or off succeeds in both directions, and
            // any other type, direction or index is refused.
            require((result == kResultOk) ==
                    (type == kAudio && (dir == kInput || dir == kOutput) && index == 0));
            return;
        }
        const int32 numIns = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange(-2, 9);
        const int32 numOuts = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange(-2, 9);
        auto ins = arrangements(numIns);
        auto outs = arrangements(numOuts);
        SpeakerArrangement* givenIns = ins.get();
        SpeakerArrangement* givenOuts = outs.get();
        const tresult result = call(
            [&] { return o.processor->setBusArrangements(givenIns, numIns, givenOuts, numOuts); });
        const bool stereo =
            numIns == 1 && numOuts == 1 && ins && outs && ins[0] == kStereo && outs[0] == kStereo;
        // Here the refusal must be kResultFalse itself; another error code would fail the check.
        require(result == (stereo ? kResultTrue : kResultFalse));
    }

    uint32 expectedTail(const Object& o) {
        core::Settings s;
        // The tail follows the settings the processor runs with, so a value set only on the
        // controller does not change it until a block or setState carries it over.
        s.lowpass = o.values[0];
        s.hipass = o.values[1];
        const uint32_t frames = core::tailFrames(o.rate, s);
        // The core and the VST 3 interface each have their own constant for an endless tail, so
        // the one is translated into the other.
        return frames == core::kInfiniteTail ? kInfiniteTail : frames;
    }

    void processorAnswers(Object& o) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
                require(call([&] { return o.processor->getLatencySamples(); }) == 0);
                break;
            case 1:
                if (o.setUp)
                    require(call([&] { return o.processor->getTailSamples(); }) == expectedTail(o));
                break;
            case 2: {
                std::unique_ptr<char[]> id(new char[16]);
                char* p = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : id.get();
                const tresult result = call([&] { return o.component->getControllerClassId(p); });
                // With a place to write, either answer will do, as long as the call stays inside
                // the 16 bytes. Only success on null is an error.
                require(result != kResultOk || p);
                break;
            }
            case 3: {
                const IoMode mode = in.ConsumeIntegral<int32>();
                // The answer is left open. What is tested is that any mode can be passed and that
                // the floating-point mode comes back.
                call([&] { return o.component->setIoMode(mode); });
                break;
            }
            case 4: {
                auto inInfo = exactly<RoutingInfo>();
                auto outInfo = exactly<RoutingInfo>();
                RoutingInfo* a = in.ConsumeBool() ? inInfo.get() : nullptr;
                RoutingInfo* b = in.ConsumeBool() ? outInfo.get() : nullptr;
                call([&] { return o.component->getRoutingInfo(a, b); });
                break;
            }
            default: {
                const std::string name =
                    in.ConsumeBool() ? "editor" : in.ConsumeRandomLengthString(40);
                const char* given = in.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : name.c_str();
                require(call([&] { return o.controller->createView(given); }) == nullptr);
                break;
            }
        }
    }

    // ---- state ----

    std::unique_ptr<Stream> anyStream() {
        auto s = std::make_unique<Stream>();
        // Up to six bytes stand before the state, with the position after them, so a plug-in that
        // counts from the start of the stream instead of from its position is caught.
        s->bytes = in.ConsumeBytes<unsigned char>(in.ConsumeIntegralInRange(0, 6));
        s->position = static_cast<int64>(s->bytes.size());
        // Neither this nor shortAnswer enters into what getState and restoreState expect, so the
        // plug-in must come to the same result for any value of the two.
        s->perCall = in.ConsumeBool() ? INT32_MAX : in.ConsumeIntegralInRange(1, 9);
        if (in.ConsumeBool()) s->failAt = s->position + in.ConsumeIntegralInRange(0, 9);
        s->shortAnswer = in.ConsumeBool() ? kResultOk : kResultFalse;
        return s;
    }

    static void stateBytes(const float values[2], unsigned char bytes[kStateBytes]) {
        std::memcpy(bytes, &values[0], 4);
        std::memcpy(bytes + 4, &values[1], 4);
    }

    // The twin's chunk is the processor's state as the object holds it.
    void checkTwinState(const Object& o) {
        if (!o.twin) return;
        void* chunk = nullptr;
        const VstIntPtr size = o.twin->dispatcher(o.twin, effGetChunk, 0, 0, &chunk, 0.0f);
        unsigned char expected[kStateBytes];
        stateBytes(o.values, expected);
        require(size == static_cast<VstIntPtr>(kStateBytes) &&
                std::memcmp(chunk, expected, kStateBytes) == 0);
    }

    void getState(Object& o) {
        auto stream = anyStream();
        const std::vector<unsigned char> before = stream->bytes;
        const int64 start = stream->position;
        IBStream* given = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : stream.get();
        const tresult result = call([&] { return o.component->getState(given); });
        require(stream->unshared());
        // The state needs all 8 bytes before the point of failure: with failAt 7 past the start
        // the call must report failure, with 8 it must succeed.
        const bool room = given && stream->failAt - start >= static_cast<int64>(kStateBytes);
        require((result == kResultOk) == room);
        // Holds for a failed write as well: what was in the stream before the state must survive.
        require(std::equal(before.begin(), before.end(), stream->bytes.begin()));
        if (!room) return;
        unsigned char expected[kStateBytes];
        // lastGiven rather than values: after setParamNormalized(0, 0.25) with no block since, the
        // saved state must hold 0.25, while the processor and the twin's chunk still hold the old
        // value.
        stateBytes(o.lastGiven, expected);
        require(stream->bytes.size() == before.size() + kStateBytes &&
                stream->position == start + 8 &&
                std::memcmp(stream->bytes.data() + start, expected, kStateBytes) == 0);
        checkTwinState(o);
    }

    // A stream holding a state after what came before it; true if it
    // delivers all 8 bytes.
    bool fillState(Stream& s, std::vector<unsigned char>& payload) {
        payload =
            in.ConsumeBytes<unsigned char>(in.ConsumeBool() ? 8 : in.ConsumeIntegralInRange(0, 12));
        const int64 start = s.position;
        s.bytes.insert(s.bytes.end(), payload.begin(), payload.end());
        if (in.ConsumeIntegralInRange(0, 3) == 0) s.endAt = start + in.ConsumeIntegralInRange(0, 9);
        // Whichever limit comes first ends the stream. With 3 bytes before it, a payload of 12 and
        // endAt at 3 + 5, the end is 8 and only 5 bytes arrive, too few for a state.
        const int64 end = std::min<int64>({static_cast<int64>(s.bytes.size()), s.endAt, s.failAt});
        return end - start >= static_cast<int64>(kStateBytes);
    }

    // Both sides' values from a state (setState) or the controller's
    // (setComponentState): all 8 bytes, clamped, or nothing changes. Either
    // is the value given last.
    void restoreState(Object& o, bool processorSide) {
        auto stream = anyStream();
        std::vector<unsigned char> payload;
        const int64 start = stream->position;
        const bool delivers = fillState(*stream, payload);
        IBStream* given = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : stream.get();
        const tresult result = processorSide
                                   ? call([&] { return o.component->setState(given); })
                                   : call([&] { return o.controller->setComponentState(given); });
        require(stream->unshared());
        const bool good = given && delivers;
        require((result == kResultOk) == good);
        if (!good) return;
        // Exactly 8 bytes are taken even if the payload is longer, so whatever a host stored after
        // the state is still there to read.
        require(stream->position == start + static_cast<int64>(kStateBytes));
        for (int i = 0; i < 2; ++i) {
            float v;
            // The payload has at least 8 bytes here: it was appended at the stream's position, so
            // a stream that delivers a whole state also had one put in.
            std::memcpy(&v, payload.data() + 4 * i, 4);
            o.controllerValues[i] = o.lastGiven[i] = restored(v);
            if (processorSide) o.values[i] = restored(v);
        }
        // The controller's copy of a state leaves the processor as it was, so the twin has nothing
        // to follow.
        if (!processorSide || !o.twin) return;
        // The twin gets the raw payload, not the clamped values: it must clamp by itself, and the
        // check that follows compares its chunk with the clamped ones.
        o.twin->dispatcher(o.twin, effSetChunk, 0, static_cast<VstIntPtr>(kStateBytes),
                           payload.data(), 0.0f);
        checkTwinState(o);
    }

    // The controller keeps no state of its own: it reads and writes nothing.
    void controllerState(Object& o) {
        auto stream = anyStream();
        const std::vector<unsigned char> before = stream->bytes;
        const int64 start = stream->position;
        IBStream* given = in.ConsumeBool() ? stream.get() : nullptr;
        if (in.ConsumeBool())
            call([&] { return o.controller->setState(given); });
        else
            call([&] { return o.controller->getState(given); });
        // The answers are ignored; what counts is that the stream's bytes and position are as
        // before.
        require(stream->unshared() && stream->bytes == before && stream->position == start);
    }

    // ---- the controller's parameters ----

    void parameterCalls(Object& o) {
        const ParamID id = anyParamId();
        const bool known = id < 2;
        const double value = anyValue();
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0: {
                const tresult result =
                    call([&] { return o.controller->setParamNormalized(id, value); });
                require((result == kResultOk) == known);
                // Narrowed but not clamped, unlike a restored state: 2.0 stays 2.0 and 1e300
                // becomes infinity, and getParamNormalized must give just that back.
                if (known) o.controllerValues[id] = o.lastGiven[id] = twin::recordFloat(value);
                break;
            }
            case 1: {
                const double got = call([&] { return o.controller->getParamNormalized(id); });
                // For an unknown id the call is made, but its answer is left open.
                if (known) require(sameValue(got, static_cast<double>(o.controllerValues[id])));
                break;
            }
            case 2:
                // Plain and normalized values are the same here, for unknown ids too, so each
                // conversion must hand back its input.
                require(sameValue(
                    call([&] { return o.controller->normalizedParamToPlain(id, value); }), value));
                break;
            case 3:
                require(sameValue(
                    call([&] { return o.controller->plainParamToNormalized(id, value); }), value));
                break;
            case 4:
                require(call([&] { return o.controller->getParameterCount(); }) == 2);
                break;
            default: {
                const int32 index = in.ConsumeBool() ? in.ConsumeIntegralInRange(-1, 2)
                                                     : in.ConsumeIntegral<int32>();
                auto info = exactly<ParameterInfo>();
                ParameterInfo* p = in.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : info.get();
                const tresult result =
                    call([&] { return o.controller->getParameterInfo(index, p); });
                const bool good = p && (index == 0 || index == 1);
                require((result == kResultOk) == good);
                if (good)
                    require(info->id == static_cast<ParamID>(index) &&
                            (info->flags & kCanAutomate) &&
                            info->defaultNormalizedValue == (index == 0 ? 1.0 : 0.0) &&
                            asciiText(info->title, 128) && asciiText(info->shortTitle, 128) &&
                            asciiText(info->units, 128));
                break;
            }
        }
    }

    // The text of a value; for a value of the interface's range (0 to 1), a
    // text that reads back as a value of the same text.
    void valueText(Object& o) {
        const ParamID id = anyParamId();
        const double value = anyValue();
        std::unique_ptr<char16[]> text(new char16[128]);
        char16* given = in.ConsumeIntegralInRange(0, 31) == 0 ? nullptr : text.get();
        const tresult result =
            call([&] { return o.controller->getParamStringByValue(id, value, given); });
        require((result == kResultOk) == (id < 2 && given));
        if (result != kResultOk) return;
        require(asciiText(text.get(), 128));
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // turned away as well.
        if (!in.ConsumeBool() || !(value >= 0.0 && value <= 1.0)) return;
        double back = -1.0;
        require(call([&] { return o.controller->getParamValueByString(id, text.get(), &back); }) ==
                kResultOk);
        require(back >= 0.0 && back <= 1.0);
        std::unique_ptr<char16[]> again(new char16[128]);
        require(call([&] { return o.controller->getParamStringByValue(id, back, again.get()); }) ==
                kResultOk);
        // The texts are compared and not the numbers, since a text may hold fewer digits than the
        // value it came from. All 128 units count, including those after the terminating zero, so
        // these must be alike in both buffers too.
        require(std::memcmp(text.get(), again.get(), 128 * sizeof(char16)) == 0);
    }

    std::u16string anyText() {
        static const char* const likely[] = {
            "80 Hz",  "1.2kHz", "off", "0.5",         "> 22.05 kHz", "12 khz", "0",
            "1",      "nan",    "inf", "1e308",       "-0",          "3 MHz",  " 80hz",
            "80 Hz ", "0.2500", "",    "4.700e-16 Hz"};
        std::u16string text;
        if (in.ConsumeBool()) {
            for (const char* c =
                     likely[in.ConsumeIntegralInRange<size_t>(0, std::size(likely) - 1)];
                 *c; ++c)
                text.push_back(static_cast<char16>(*c));
        }
        // Mostly short tails, now and then up to 200 units. A raw unit may be 0, which ends the
        // text early for the plug-in.
        const size_t extra = in.ConsumeIntegralInRange<size_t>(0, in.ConsumeBool() ? 8 : 200);
        for (size_t i = 0; i < extra; ++i)
            text.push_back(in.ConsumeBool()
                               ? static_cast<char16>(in.ConsumeIntegralInRange(0x20, 0x7E))
                               : in.ConsumeIntegral<char16>());
        return text;
    }

    void textValue(Object& o) {
        const ParamID id = anyParamId();
        const std::u16string text = anyText();
        // Copied out of the string because a string may own spare room behind its text; in an
        // array of exactly this size, a read past the zero is noticed.
        std::unique_ptr<char16[]> units(new char16[text.size() + 1]);
        std::copy(text.begin(), text.end(), units.get());
        units[text.size()] = 0;
        auto value = exactly<ParamValue>();
        *value = -2.0;
        char16* givenText = in.ConsumeIntegralInRange(0, 31) == 0 ? nullptr : units.get();
        ParamValue* givenValue = in.ConsumeIntegralInRange(0, 31) == 0 ? nullptr : value.get();
        const tresult result =
            call([&] { return o.controller->getParamValueByString(id, givenText, givenValue); });
        if (id >= 2 || !givenText || !givenValue) return require(result != kResultOk);
        // A text that cannot be read must leave the host's value as it was.
        if (result != kResultOk) return require(*value == -2.0);
        // What is read from a text must be in range and exactly a float, so nothing is lost when
        // the value is later narrowed. A NaN fails the first comparison.
        require(*value >= 0.0 && *value <= 1.0 &&
                *value == static_cast<double>(static_cast<float>(*value)));
    }

    // ---- processing ----

    void process(Object& o) {
        if (!reachProcessing(o)) return;
        int32 size = o.sampleSize;
        const int pick = in.ConsumeIntegralInRange(0, 15);
        if (pick == 0) size = in.ConsumeIntegral<int32>();
        // The other precision than the one set up, for one draw in sixteen. processBlock makes no
        // exception for it: a known size must be processed whatever setupProcessing was told.
        if (pick == 1) size = 1 - size;
        // An unknown size gets float buffers; its block must be refused, and the buffers then show
        // that nothing was written.
        if (size == kSample64)
            processBlock<double>(o, size);
        else
            processBlock<float>(o, size);
    }

    template <typename Sample>
    void processBlock(Object& o, int32 size);

    void apply(Object& o, Event& e) {
        e.applied = true;
        // The controller's values stay as they are: a change inside a block does not reach them.
        // The resting twins are left out too, because a real setting would set their cascades
        // running; activate gives them these values when one takes over.
        o.values[e.id] = o.lastGiven[e.id] = e.value;
        if (o.twin) o.twin->setParameter(o.twin, static_cast<VstInt32>(e.id), e.value);
    }

    template <typename Sample>
    void runTwins(Object& o, Block<Sample>& b, std::vector<Event>& events, int frames);

    std::unique_ptr<Changes> anyChanges(int32 frames);
    std::vector<Event> eventsOf(Changes* changes);

    // ---- the session ----

    Object& anyObject() { return objects[in.ConsumeIntegralInRange(0, kSlots - 1)]; }

    void moduleStep() {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
                return enterModule();
            case 1:
                return exitModule();
            case 2:
                return takeFactory();
            case 3:
                return releaseFactoryRef();
            case 4:
                return queryFactory();
            default:
                return factoryInfo();
        }
    }

    void step() {
        Object& o = anyObject();
        const int op = in.ConsumeIntegralInRange(0, 23);
        if (op == 0) return moduleStep();
        // A free slot turns any operation but a module step into a creation, so the operations
        // below can rely on a live object.
        if (!o.alive()) return create(o);
        if (op == 1) return queryObject(o);
        if (op == 2) return countReferences(o);
        if (op == 3) return initialize(o);
        if (op == 4) return terminate(o);
        // An active object is left alone; a host has to deactivate it before letting go.
        if (op == 5) return o.active ? void() : destroy(o);
        // All operations from 6 on need an initialized object, so on any other the step is spent
        // on initializing it.
        if (o.initializations == 0) return initialize(o);
        switch (op) {
            case 6:
                return setHandler(o);
            case 7:
                return busQueries(o);
            case 8:
                return busLayout(o);
            case 9:
                return processorAnswers(o);
            case 10:
                return setupProcessing(o);
            case 11:
                return switchActive(o);
            case 12:
                return switchProcessing(o);
            case 13:
                return getState(o);
            case 14:
                return restoreState(o, true);
            case 15:
                return in.ConsumeBool() ? restoreState(o, false) : controllerState(o);
            case 16:
                return parameterCalls(o);
            case 17:
                return valueText(o);
            case 18:
                return textValue(o);
            // Operations 19 to 23 end up here, giving blocks five draws in twenty-four.
            default:
                return process(o);
        }
    }

    void start() {
        // Each call needs the one before: the factory is taken inside the module, the class id is
        // read from the factory, and create compares with that id. The creation may still be
        // refused, which leaves the slot free.
        enterModule();
        takeFactory();
        readClassId();
        create(objects[0]);
    }

    void finish() {
        for (Object& o : objects) {
            if (!o.alive()) continue;
            if (o.processing)
                require(call([&] { return o.processor->setProcessing(0); }) == kResultOk);
            if (o.active) require(call([&] { return o.component->setActive(0); }) == kResultOk);
            // Cleared before the loop, because terminate returns at once for an active object and
            // the loop would then not end.
            o.processing = o.active = false;
            while (o.initializations > 0) terminate(o);
            destroy(o);
        }
        // Objects and factory references must all be gone before the module is left: exitModule
        // does nothing at the last entry while something is held, and the loop below would run
        // forever.
        while (!factoryRefs.empty()) {
            IPluginFactory* f = factoryRefs.back().pointer;
            factoryRefs.pop_back();
            require(call([&] { return f->release(); }) == factoryRefs.size());
        }
        while (moduleEntries > 0) exitModule();
        require(!ModuleExit());  // no entry left to leave
        require(context.unshared());
    }
};

// ---- parameter changes ----

std::unique_ptr<Changes> Session::anyChanges(int32 frames) {
    auto changes = std::make_unique<Changes>();
    changes->held = in.ConsumeIntegralInRange(0, Changes::kMaxQueues);
    for (int q = 0; q < changes->held; ++q) {
        Queue& queue = changes->queues[q];
        queue.id = anyParamId();
        const int count = in.ConsumeIntegralInRange(0, 8);
        // Carried from point to point: most draws build on it, so a wild offset from case 0 also
        // shifts the points after it.
        int32 offset = 0;
        for (int i = 0; i < count; ++i) {
            switch (in.ConsumeIntegralInRange(0, 5)) {
                case 0:  // anywhere: negative, out of order, past the block
                    offset = in.ConsumeIntegral<int32>();
                    break;
                case 1:  // the block's end, as automation sends it
                    offset = frames;
                    break;
                case 2:  // several at one offset
                    break;
                default:  // ascending
                    // Added in 64 bits and cut off at the largest int32, as the offset may already
                    // be near that limit after an arbitrary one. A negative or empty block steps
                    // by up to 4.
                    offset = static_cast<int32>(std::min<int64_t>(
                        int64_t{offset} + in.ConsumeIntegralInRange(0, frames > 0 ? frames : 4),
                        INT32_MAX));
                    break;
            }
            queue.points.push_back({offset, anyValue()});
        }
        // One queue in eight claims another number of points than it has, from 9 fewer, which can
        // go below 0, to 3 more. eventsOf loops over the claimed number, as the plug-in is
        // expected to, and skips points that are not available.
        queue.claimed =
            static_cast<int32>(count) +
            (in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegralInRange(-9, 3) : 0);
        if (in.ConsumeIntegralInRange(0, 7) == 0) queue.failing = in.ConsumeIntegralInRange(0, 8);
    }
    changes->claimed =
        changes->held +
        (in.ConsumeIntegralInRange(0, 7) == 0 ? in.ConsumeIntegralInRange(-7, 2) : 0);
    if (in.ConsumeIntegralInRange(0, 7) == 0)
        changes->missing = in.ConsumeIntegralInRange(0, Changes::kMaxQueues);
    return changes;
}

// The points of known parameters in the host's order, each from its offset
// on, clamped to 0 and to the queue's earlier points.
std::vector<Event> Session::eventsOf(Changes* changes) {
    std::vector<Event> events;
    if (!changes) return events;
    for (int32 q = 0; q < changes->claimed; ++q) {
        Queue* queue = changes->queue(q);
        // A claimed queue may not be there, and points for ids other than 0 and 1 must have no
        // effect, so neither yields events.
        if (!queue || queue->id >= 2) continue;
        int64_t at = 0;
        for (int32 i = 0; i < queue->claimed; ++i) {
            if (!queue->available(i)) continue;
            const Queue::Point& p = queue->points[static_cast<size_t>(i)];
            // An offset may move the time forward but not back: offsets -5, 10, 4 and 20 take
            // effect at frames 0, 10, 10 and 20. The next queue starts again from 0.
            if (p.offset > at) at = p.offset;
            events.push_back({at, queue->id, twin::recordFloat(p.value), false});
        }
    }
    return events;
}

// ---- a block ----

template <typename Sample>
void twinPiece(AEffect* e, Sample* const* inputs, Sample* const* outputs, int64_t at, int64_t end) {
    // Both directions move by the same number of frames, so buffers shared between input and
    // output stay shared in the same way within a piece.
    Sample* in[2] = {inputs[0] + at, inputs[1] + at};
    Sample* out[2] = {outputs[0] + at, outputs[1] + at};
    const auto frames = static_cast<VstInt32>(end - at);
    if constexpr (sizeof(Sample) == sizeof(float))
        e->processReplacing(e, in, out, frames);
    else
        e->processDoubleReplacing(e, in, out, frames);
}

template <typename Sample>
void Session::processBlock(Object& o, int32 size) {
    const int32 numSamples =
        in.ConsumeIntegralInRange(0, 31) == 0 ? in.ConsumeIntegral<int32>() : anyFrames(in);
    // Cut only from above: a negative count is passed on, with empty buffers, to see it refused.
    const int32 frames = numSamples > kMaxFrames ? kMaxFrames : numSamples;
    Block<Sample> b(in, frames > 0 ? frames : 0);
    auto changes = in.ConsumeIntegralInRange(0, 3) == 0 ? nullptr : anyChanges(frames);
    auto outputChanges = std::make_unique<Changes>();
    auto context = exactly<ProcessContext>();
    const std::vector<uint8_t> contextBytes = in.ConsumeBytes<uint8_t>(sizeof(ProcessContext));
    std::copy(contextBytes.begin(), contextBytes.end(), reinterpret_cast<uint8_t*>(context.get()));

    auto data = exactly<ProcessData>();
    *data = ProcessData{};
    data->processMode =
        in.ConsumeBool() ? in.ConsumeIntegralInRange(0, 2) : in.ConsumeIntegral<int32>();
    data->symbolicSampleSize = size;
    data->numSamples = frames;
    data->numInputs = b.dirs[0].count;
    data->numOutputs = b.dirs[1].count;
    data->inputs = b.busArrays[0].get();
    data->outputs = b.busArrays[1].get();
    data->inputParameterChanges = changes.get();
    data->outputParameterChanges = in.ConsumeBool() ? outputChanges.get() : nullptr;
    data->processContext = in.ConsumeBool() ? context.get() : nullptr;

    // Read before the call, so the expected events come from the changes as the host made them.
    std::vector<Event> events = eventsOf(changes.get());
    const tresult result = call([&] { return o.processor->process(data.get()); });

    // What the host handed over stays the host's.
    require(!changes || changes->unshared());
    // The plug-in reports no parameter changes of its own, even if it is given a place for them.
    require(outputChanges->unshared() && outputChanges->adds == 0);
    if (changes)
        for (const Queue& q : changes->queues) require(q.unshared() && q.adds == 0);
    // A block the plug-in can run is run; one it cannot is refused.
    const bool known = size == kSample32 || size == kSample64;
    // A block must run if its sample size is known, its length is not negative and it has a stereo
    // output or no frames. The next line names those that must be refused. In between, with frames
    // but no stereo output, both answers are allowed and the checks below follow the one given.
    if (known && frames >= 0 && (b.stereo(1) || frames == 0)) require(result == kResultOk);
    if (!known || frames < 0) require(result != kResultOk);

    // Without a stereo output the block counts as 0 frames: its changes still apply, but the twins
    // make no audio and their noise stands still.
    if (result == kResultOk) runTwins(o, b, events, b.stereo(1) ? b.frames : 0);
    // The mirror holds the twin's output if the twin ran, and otherwise the buffers as they were,
    // so this one check also shows that a refused or silent block wrote nothing. Only a block with
    // audio and no twin left has nothing to compare with.
    if (o.compared() || result != kResultOk || !b.stereo(1) || b.frames == 0)
        require(b.sameAsMirror());
    require(b.recordsKept(result == kResultOk));
}

// The block as the twins run it: in pieces that end where a change is due,
// the changes due at a piece's first frame applied before it, the rest after
// the block. Resting twins run the same pieces on copies of the same input;
// a silent input bus is zeros.
template <typename Sample>
void Session::runTwins(Object& o, Block<Sample>& b, std::vector<Event>& events, int frames) {
    // Stand in for missing inputs only: processBlock passes frames above 0 just when the output is
    // stereo, so the twins do not write here and the zeros last through all pieces.
    std::unique_ptr<Sample[]> zeros[2] = {std::unique_ptr<Sample[]>(new Sample[b.frames]()),
                                          std::unique_ptr<Sample[]>(new Sample[b.frames]())};
    Sample* const silence[2] = {zeros[0].get(), zeros[1].get()};
    std::vector<typename Block<Sample>::Pool> restingPools;
    // Each twin needs its own copy: with shared input and output buffers, one twin's output would
    // be the next one's input. The source is `before`, because the plug-in has already written to
    // the pool.
    for (size_t t = 0; t < o.resting.size(); ++t)
        restingPools.push_back(fuzzhost::copyOfPool<Sample>(b.before, b.frames));
    const auto applyAt = [&](int64_t frame) {
        // Runs through the events in queue order, so of several changes to one parameter at the
        // same frame the last one stays.
        for (Event& e : events)
            if (!e.applied && e.at == frame) apply(o, e);
    };
    const auto runPiece = [&](AEffect* twin, typename Block<Sample>::Pool& pool, int64_t at,
                              int64_t end) {
        Sample* ins[2];
        Sample* outs[2];
        b.channelsIn(pool, 0, silence, ins);
        b.channelsIn(pool, 1, silence, outs);
        twinPiece(twin, ins, outs, at, end);
    };
    applyAt(0);
    for (int64_t at = 0; at < frames;) {
        int64_t end = frames;
        // Finds the nearest change still due. With 64 frames and changes at 0, 16, 16, 40 and 64,
        // the pieces are 0 to 16, 16 to 40 and 40 to 64; the change at 64 waits for the loop after
        // the block.
        for (const Event& e : events)
            if (!e.applied && e.at > at && e.at < end) end = e.at;
        if (o.twin) runPiece(o.twin, b.mirror, at, end);
        for (size_t t = 0; t < o.resting.size(); ++t)
            runPiece(o.resting[t], restingPools[t], at, end);
        at = end;
        if (at < frames) applyAt(at);
    }
    // Changes at or past the end are not lost but hold from the next block on. In a block without
    // frames, every change not at frame 0 is applied here.
    for (Event& e : events)
        if (!e.applied) apply(o, e);
    // A block that brought only changes does not count, so a restart after it uses up no resting
    // twin.
    if (frames > 0) o.ranSinceRest = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Session session(in);
    session.start();
    while (in.remaining_bytes() > 0) session.step();
    // Runs on an input that is used up: the provider then answers with the lowest value of each
    // range, so these calls still get a mode and the session can be closed in order.
    session.finish();
    return 0;
}
