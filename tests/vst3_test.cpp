// The VST 3 bundle as hosts and validators see it before any audio: the
// module's entry and factory, the class in all three forms against
// moduleinfo.json, the interfaces and references of an object, buses and
// arrangements, parameters, and the state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "change_session.h"
#include "stereo_buffers.h"
#include "stereo_signal.h"
#include "test_options.h"
#include "vst3_fixture.h"

using namespace vst3;

namespace {

// Reads a fixed-size char field up to its first zero, and at most N characters, so a field without
// a terminator is not read past its end. A field of a structure prefilled with 0x55 that nobody
// wrote comes out as N times 'U' and fails the comparison.
template <size_t N>
std::string text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// UTF-16 text of ASCII as a narrow string; any other unit shows as '?'.
template <size_t N>
std::string text(const char16 (&field)[N]) {
    std::string s;
    // Stops at a zero unit or after N units. A unit left at the 0x55 prefill is 0x5555, above
    // 0x80, and so shows as '?' instead of turning into some ASCII letter by truncation.
    for (size_t i = 0; i < N && field[i]; ++i) s += field[i] < 0x80 ? char(field[i]) : '?';
    return s;
}

// Parses with exceptions off: a missing file or anything that is not strict JSON gives a discarded
// value rather than a throw. Callers must check is_object() before they look up keys.
nlohmann::json moduleInfo() {
    std::ifstream file(vst3BundlePath() + "/Contents/Resources/moduleinfo.json");
    EXPECT_TRUE(file.good()) << "no Contents/Resources/moduleinfo.json in the bundle";
    return nlohmann::json::parse(file, nullptr, false);
}

// The 32 hex digits of a class ID as the platform lays them out.
std::vector<char> uidFromText(const std::string& hex) {
    // The words stay zero unless the text has exactly 32 characters, so a malformed ID becomes the
    // all-zero ID and the comparison with the factory's ID fails. For "ED926050EBAAE725..." the
    // first word is 0xED926050 and the second 0xEBAAE725; makeUid then puts the bytes in order.
    uint32 words[4] = {};
    for (int w = 0; w < 4 && hex.size() == 32; ++w)
        words[w] = static_cast<uint32>(std::stoul(hex.substr(8 * w, 8), nullptr, 16));
    const Uid uid = makeUid(words[0], words[1], words[2], words[3]);
    return std::vector<char>(uid.bytes, uid.bytes + 16);
}

// The same signal through both gives the same samples, bit for bit.
bool soundAlike(ProcessingSubject& a, ProcessingSubject& b) {
    // Both subjects are run over the whole signal and keep whatever state that leaves, so the
    // comparison means something only if they were made with the same arguments and have had the
    // same history up to this call.
    constexpr int kFrames = 700;
    Stereo in(kFrames), outA(kFrames), outB(kFrames);
    in.data = testSignal(kFrames, 2);
    runPiece(a, in, outA, 0, kFrames);
    runPiece(b, in, outB, 0, kFrames);
    return sameBits(outA.data, outB.data);
}

// A TUID parameter is only a pointer, and comparing two of them would compare addresses. The copy
// of the 16 bytes compares by content, and gtest can print it on a mismatch.
std::vector<char> bytesOf(const TUID uid) {
    return std::vector<char>(uid, uid + 16);
}

// Turns the JSON array of subcategories into the one string the class info carries: ["Fx",
// "Filter"] becomes "Fx|Filter". No bar goes in while the result is still empty, so an empty array
// gives an empty string.
std::string joined(const nlohmann::json& parts) {
    std::string s;
    for (const auto& part : parts) s += (s.empty() ? "" : "|") + part.get<std::string>();
    return s;
}

// What a host that has never seen this object would ask for.
const Uid kUnoffered[] = {unoffered::kConnectionPoint,
                          unoffered::kEditController2,
                          unoffered::kAudioPresentationLatency,
                          unoffered::kUnitInfo,
                          unoffered::kMidiMapping,
                          unoffered::kNoteExpressionController,
                          unoffered::kPluginCompatibility,
                          unoffered::kPlugView,
                          IPluginFactory::iid,
                          IHostApplication::iid,
                          IBStream::iid,
                          makeUid(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321)};

}  // namespace

using GetFactory = IPluginFactory*(PLUGIN_API*)();

// Follows the module's entry count through its return values: an exit succeeds while an entry is
// outstanding and is refused at zero.
TEST_F(Vst3Test, ModuleCountsEntriesAndRefusesAnExitWithoutOne) {
    // The fixture has entered once.
    EXPECT_TRUE(module->exit());
    // The exit above used up the fixture's entry, so the count is zero here and must not go below
    // it.
    EXPECT_FALSE(module->exit());
    EXPECT_TRUE(module->enter());
    EXPECT_TRUE(module->enter());
    // Two entries and one exit leave one entry outstanding, the same as when the test began, so
    // the module is still entered for whatever runs after.
    EXPECT_TRUE(module->exit());
#if defined(_WIN32)
    const char* otherPlatforms[] = {"ModuleEntry", "ModuleExit", "GetPluginFactory@0"};
#else
    const char* otherPlatforms[] = {"InitDll", "ExitDll", "VSTPluginMain"};
#endif
    // Looks for entry points that do not belong in this build. Hosts find a plug-in's format and
    // platform by its exported names, so a stray one such as VSTPluginMain, the VST 2 entry, could
    // have the bundle loaded as something else.
    for (const char* name : otherPlatforms)
        EXPECT_EQ(module->library().symbol(name), nullptr) << name;
}

// Each call of the exported function hands its caller a reference to the same object, which the
// caller must give back. The test takes three references, two through get() and one through
// addRef(), and releases three.
TEST_F(Vst3Test, GetPluginFactoryHandsOutOneFactoryWithOneMoreReferenceEachCall) {
    auto get = reinterpret_cast<GetFactory>(module->library().symbol("GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    IPluginFactory* first = get();
    IPluginFactory* second = get();
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(module->factory()));
    // The starting count depends on who else holds the factory, so the releases are checked
    // relative to this value: if it is 5, they must answer 4, 3 and 2. The second pointer releases
    // from the same count as the first.
    const uint32 held = first->addRef();
    EXPECT_EQ(first->release(), held - 1);
    EXPECT_EQ(second->release(), held - 2);
    EXPECT_EQ(first->release(), held - 3);
}

// The same facts exist four times: in three class info structures of growing detail and in
// moduleinfo.json, which a host can read without loading the library. Each field is compared with
// the JSON, and the ones that must not drift are also pinned to a literal.
TEST_F(Vst3Test, FactoryAndClassInfoInAllThreeFormsAgreeWithModuleInfo) {
    const nlohmann::json info = moduleInfo();
    ASSERT_TRUE(info.is_object()) << "moduleinfo.json is not plain JSON";
    IPluginFactory3& factory = *module->factory();

    PFactoryInfo fi;
    // The prefill makes a field the factory leaves unwritten visible: it would read as 0x55 bytes
    // instead of the zeros that fresh memory often holds. The same is done for the class infos
    // below.
    std::memset(&fi, 0x55, sizeof fi);
    ASSERT_EQ(factory.getFactoryInfo(&fi), kResultOk);
    const nlohmann::json& fj = info["Factory Info"];
    EXPECT_EQ(text(fi.vendor), fj["Vendor"]);
    EXPECT_EQ(text(fi.url), fj["URL"]);
    EXPECT_EQ(text(fi.email), fj["E-Mail"]);
    EXPECT_EQ(fi.flags, kUnicode);
    // The JSON spells the flag bits out as booleans. kUnicode alone in the structure must match
    // one true and two false here.
    EXPECT_EQ(fj["Flags"], (nlohmann::json{{"Unicode", true},
                                           {"Classes Discardable", false},
                                           {"Component Non Discardable", false}}));
    EXPECT_EQ(info["Compatibility"], nlohmann::json::array());

    // One class serves as both processor and controller, so the factory counts 1 and the JSON
    // lists one entry. The asserts also guard the index 0 used below.
    ASSERT_EQ(factory.countClasses(), 1);
    ASSERT_EQ(info["Classes"].size(), 1u);
    const nlohmann::json& cj = info["Classes"][0];
    PClassInfo c1;
    PClassInfo2 c2;
    PClassInfoW cw;
    std::memset(&c1, 0x55, sizeof c1);
    std::memset(&c2, 0x55, sizeof c2);
    std::memset(&cw, 0x55, sizeof cw);
    ASSERT_EQ(factory.getClassInfo(0, &c1), kResultOk);
    ASSERT_EQ(factory.getClassInfo2(0, &c2), kResultOk);
    ASSERT_EQ(factory.getClassInfoUnicode(0, &cw), kResultOk);

    // Chosen once: hosts know the plug-in by it in every saved project.
    EXPECT_EQ(cj["CID"], "ED926050EBAAE7252CAE0F2700D70E22");
    // The JSON holds the ID as hex text, the structures as 16 raw bytes whose order depends on the
    // platform, so the text is converted before the three copies are compared with it.
    const std::vector<char> cid = uidFromText(cj["CID"]);
    EXPECT_EQ(bytesOf(c1.cid), cid);
    EXPECT_EQ(bytesOf(c2.cid), cid);
    EXPECT_EQ(bytesOf(cw.cid), cid);
    for (int32 cardinality : {c1.cardinality, c2.cardinality, cw.cardinality})
        EXPECT_EQ(cardinality, cj["Cardinality"].get<int32>());
    EXPECT_EQ(cj["Cardinality"], kManyInstances);
    for (const std::string& category : {text(c1.category), text(c2.category), text(cw.category)})
        EXPECT_EQ(category, cj["Category"]);
    EXPECT_EQ(cj["Category"], "Audio Module Class");
    for (const std::string& name : {text(c1.name), text(c2.name), text(cw.name)}) {
        EXPECT_EQ(name, cj["Name"]);
        EXPECT_EQ(name, info["Name"]);
    }
    // PClassInfo has no flags, so only the two later forms are compared. Zero means the class does
    // not claim that its component and controller can run apart, which one combined object cannot
    // do.
    EXPECT_EQ(c2.classFlags, cj["Class Flags"].get<uint32>());
    EXPECT_EQ(cw.classFlags, c2.classFlags);
    EXPECT_EQ(cj["Class Flags"], 0) << "the combined object cannot be distributed";
    // The structures hold the subcategories as one string with bars, the JSON as an array; joining
    // the array makes the two comparable.
    EXPECT_EQ(text(c2.subCategories), joined(cj["Sub Categories"]));
    EXPECT_EQ(text(cw.subCategories), joined(cj["Sub Categories"]));
    EXPECT_EQ(joined(cj["Sub Categories"]), "Fx|Filter");
    for (const std::string& vendor : {text(c2.vendor), text(cw.vendor)}) {
        EXPECT_EQ(vendor, cj["Vendor"]);
        EXPECT_EQ(vendor, text(fi.vendor));
    }
    // The version must agree in five places: both structures, the JSON's class entry, the JSON's
    // top level and the version option given to the test run. A version raised in only some of
    // them fails here.
    for (const std::string& version : {text(c2.version), text(cw.version)}) {
        EXPECT_EQ(version, cj["Version"]);
        EXPECT_EQ(version, info["Version"]);
        EXPECT_EQ(version, testOption("version"));
    }
    for (const std::string& sdk : {text(c2.sdkVersion), text(cw.sdkVersion)})
        EXPECT_EQ(sdk, cj["SDKVersion"]);
    EXPECT_EQ(cj["SDKVersion"], "VST 3.7.14");
    EXPECT_EQ(cj["Snapshots"], nlohmann::json::array());
}

TEST_F(Vst3Test, FactoryRefusesOtherClassIndexesAndNullPointers) {
    IPluginFactory3& factory = *module->factory();
    PClassInfo c1;
    PClassInfo2 c2;
    PClassInfoW cw;
    // With one class only index 0 is valid. The list tries the value just below, the first one
    // past the end, and the largest int32, so a check of only one bound would be caught.
    for (int32 index : {-1, 1, 2, std::numeric_limits<int32>::max()}) {
        EXPECT_EQ(factory.getClassInfo(index, &c1), kInvalidArgument) << index;
        EXPECT_EQ(factory.getClassInfo2(index, &c2), kInvalidArgument) << index;
        EXPECT_EQ(factory.getClassInfoUnicode(index, &cw), kInvalidArgument) << index;
    }
    EXPECT_EQ(factory.getFactoryInfo(nullptr), kInvalidArgument);
    EXPECT_EQ(factory.getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory.getClassInfo2(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory.getClassInfoUnicode(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory.setHostContext(&host), kResultOk);
}

// The four factory interfaces extend one another in a single chain, so one pointer serves for all
// of them and each successful query must answer that same pointer.
TEST_F(Vst3Test, FactoryAnswersItsOwnInterfacesOnly) {
    IPluginFactory3* factory = module->factory();
    for (const Uid& iid :
         {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid}) {
        void* found = nullptr;
        ASSERT_EQ(factory->queryInterface(iid.bytes, &found), kResultOk);
        EXPECT_EQ(found, static_cast<void*>(factory));
        // A successful query adds a reference, which has to be given back here or the factory's
        // count would grow with every pass.
        static_cast<FUnknown*>(found)->release();
    }
    for (const Uid& iid : {IComponent::iid, IEditController::iid, kUnoffered[0], kUnoffered[11]}) {
        // Starts out non-null on purpose: a refused query must also clear the caller's pointer,
        // and a null start value could not show that. The last ID tried, kUnoffered[11], belongs
        // to no interface at all.
        void* found = &found;
        EXPECT_EQ(factory->queryInterface(iid.bytes, &found), kNoInterface);
        EXPECT_EQ(found, nullptr);
    }
}

// A host may ask for a new object by any interface it offers, not just IComponent, and gets it
// with a single reference.
TEST_F(Vst3Test, CreateInstanceMakesTheClassAsAnyOfItsInterfaces) {
    const std::vector<char> cid = classId();
    for (const Uid& iid : {FUnknown::iid, IPluginBase::iid, IComponent::iid, IAudioProcessor::iid,
                           IEditController::iid, IProcessContextRequirements::iid}) {
        void* made = nullptr;
        ASSERT_EQ(module->factory()->createInstance(cid.data(), iid.bytes, &made), kResultOk);
        ASSERT_NE(made, nullptr);
        // An answer of 0 shows that creation handed over exactly one reference and that this
        // release gave up the object. The cast from void* relies on every interface here beginning
        // with FUnknown's methods.
        EXPECT_EQ(static_cast<FUnknown*>(made)->release(), 0u);
    }
}

TEST_F(Vst3Test, CreateInstanceRefusesOtherClassesAndInterfaces) {
    const std::vector<char> cid = classId();
    std::vector<char> otherClass = cid;
    // Flips the lowest bit of the last byte, so this ID differs from the real one in a single bit.
    // A comparison that looked at only some of the bytes would take it for the same class.
    otherClass[15] ^= 1;
    const struct {
        const char* what;
        const char* cid;
        const char* iid;
    } cases[] = {
        {"another class", otherClass.data(), IComponent::iid.bytes},
        {"no class", nullptr, IComponent::iid.bytes},
        {"the factory's interface", cid.data(), IPluginFactory::iid.bytes},
        {"IConnectionPoint", cid.data(), unoffered::kConnectionPoint.bytes},
        {"no interface", cid.data(), nullptr},
    };
    for (const auto& c : cases) {
        void* made = &made;
        // Only failure is required, not a particular code, but the out pointer must be null after
        // each refusal so that a host cannot go on to use an old value.
        EXPECT_NE(module->factory()->createInstance(c.cid, c.iid, &made), kResultOk) << c.what;
        EXPECT_EQ(made, nullptr) << c.what;
    }
    EXPECT_NE(module->factory()->createInstance(cid.data(), IComponent::iid.bytes, nullptr),
              kResultOk);
}

// Every interface of the object reaches every other, the FUnknown pointer is
// the same through each, and each reference is counted: the last release
// answers 0.
TEST_F(Vst3Test, EveryInterfaceReachesEveryOtherWithOneIdentity) {
    const Uid offered[] = {FUnknown::iid,        IPluginBase::iid,
                           IComponent::iid,      IAudioProcessor::iid,
                           IEditController::iid, IProcessContextRequirements::iid};
    // The new object has one reference and the query for FUnknown adds a second. Those two are
    // held throughout the loops, and everything taken inside them is released there.
    IComponent* component = create<IComponent>();
    ASSERT_NE(component, nullptr);
    FUnknown* identity = ask<FUnknown>(component);
    ASSERT_NE(identity, nullptr);
    for (const Uid& from : offered) {
        FUnknown* start = nullptr;
        ASSERT_EQ(component->queryInterface(from.bytes, reinterpret_cast<void**>(&start)),
                  kResultOk);
        for (const Uid& to : offered) {
            // Interface pointers of one object may differ in address, so only the FUnknown pointer
            // tells whether two of them belong to the same object. It is asked for again through
            // every starting interface and must not change.
            FUnknown* reached = ask<FUnknown>(start);
            ASSERT_NE(reached, nullptr);
            EXPECT_EQ(reached, identity);
            reached->release();
            void* other = nullptr;
            EXPECT_EQ(start->queryInterface(to.bytes, &other), kResultOk);
            ASSERT_NE(other, nullptr);
            static_cast<FUnknown*>(other)->release();
        }
        for (const Uid& refused : kUnoffered) {
            void* found = &found;
            EXPECT_EQ(start->queryInterface(refused.bytes, &found), kNoInterface);
            EXPECT_EQ(found, nullptr);
        }
        void* found = &found;
        // A null interface ID is treated as one nobody offers: the answer is kNoInterface and the
        // pointer is cleared. A null out pointer leaves nothing to clear and is kInvalidArgument
        // instead.
        EXPECT_EQ(start->queryInterface(nullptr, &found), kNoInterface);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(start->queryInterface(IComponent::iid.bytes, nullptr), kInvalidArgument);
        start->release();
    }
    // Only the component's own reference may remain after this release. A reference leaked or
    // dropped by any query in the loops would show here as a number other than 1.
    EXPECT_EQ(identity->release(), 1u);
    EXPECT_EQ(component->addRef(), 2u);
    EXPECT_EQ(component->release(), 1u);
    EXPECT_EQ(component->release(), 0u);
}

TEST_F(Vst3Test, NeedsNoProcessContextHasNoEditorAndNoSeparateController) {
    IComponent* component = create<IComponent>();
    ASSERT_NE(component, nullptr);
    auto* requirements = ask<IProcessContextRequirements>(component);
    ASSERT_NE(requirements, nullptr);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    requirements->release();
    // Filled with 0x55 so that the check for 16 zero bytes proves the call wrote them. The call
    // reports no separate controller class and clears the ID, and the controller is then reached
    // by querying the component itself.
    TUID controllerClass;
    std::memset(controllerClass, 0x55, sizeof controllerClass);
    EXPECT_NE(component->getControllerClassId(controllerClass), kResultTrue);
    EXPECT_EQ(bytesOf(controllerClass), std::vector<char>(16, 0));
    EXPECT_EQ(component->getControllerClassId(nullptr), kInvalidArgument);
    auto* controller = ask<IEditController>(component);
    ASSERT_NE(controller, nullptr);
    // Without a view from the plug-in a host shows its own generic controls for the parameters.
    EXPECT_EQ(controller->createView("editor"), nullptr);
    controller->release();
    EXPECT_EQ(component->release(), 0u);
}

// Ardour initializes and terminates the object once as component and once as
// controller. The component handler's reference is kept until the last
// terminate, and a replaced handler is given back.
TEST_F(Vst3Test, InitializeAndTerminateTwiceKeepTheHandlerReferencesBalanced) {
    // A handler that nobody else holds counts 1, so 2 means the object keeps a reference to it and
    // 1 that it has given it back.
    ComponentHandler handler, other;
    IComponent* component = create<IComponent>();
    ASSERT_NE(component, nullptr);
    // The second round shows that a terminated object can be initialized again and takes and
    // returns its references as it did the first time.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(component->initialize(&host), kResultOk);
        auto* controller = ask<IEditController>(component);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->initialize(&host), kResultOk);
        EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
        // Setting the handler that is already set must not add to its count: after two calls it is
        // 2, not 3, since only one terminate will give it back.
        EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
        EXPECT_EQ(handler.references(), 2u);
        // Replacing the handler takes a reference to the new one and returns the old one: handler
        // goes from 2 to 1 and other from 1 to 2.
        EXPECT_EQ(controller->setComponentHandler(&other), kResultOk);
        EXPECT_EQ(handler.references(), 1u);
        EXPECT_EQ(other.references(), 2u);
        EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
        EXPECT_EQ(other.references(), 1u);
        // The object has been initialized twice, so the first terminate only undoes one of the
        // two. The handler is let go with the second, when no role is left initialized.
        EXPECT_EQ(controller->terminate(), kResultOk);
        EXPECT_EQ(handler.references(), 2u) << "still initialized as the component";
        EXPECT_EQ(component->terminate(), kResultOk);
        EXPECT_EQ(handler.references(), 1u);
        EXPECT_EQ(host.references(), 1u);
        controller->release();
    }
    // A host that releases without terminate.
    auto* controller = ask<IEditController>(component);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
    // This gives up the query's reference and leaves the component's. The release after it is the
    // last, and the object must return the handler then, as no terminate came to do it.
    EXPECT_EQ(controller->release(), 1u);
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(handler.references(), 1u);
    EXPECT_EQ(other.references(), 1u);
}

TEST_F(Vst3Test, OneStereoBusEachWayAndNoEventBus) {
    auto fx = vst3Instance(1);
    IComponent& c = *fx->component;
    EXPECT_EQ(c.getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c.getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c.getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(c.getBusCount(kEvent, kOutput), 0);
    // Media type 7 and direction 5 do not exist. A count has no way to report an error, so the
    // answer is 0 buses.
    EXPECT_EQ(c.getBusCount(7, kInput), 0);
    EXPECT_EQ(c.getBusCount(kAudio, 5), 0);
    for (BusDirection dir : {kInput, kOutput}) {
        SCOPED_TRACE(dir);
        BusInfo bus;
        std::memset(&bus, 0x55, sizeof bus);
        ASSERT_EQ(c.getBusInfo(kAudio, dir, 0, &bus), kResultOk);
        EXPECT_EQ(bus.mediaType, kAudio);
        EXPECT_EQ(bus.direction, dir);
        EXPECT_EQ(bus.channelCount, 2);
        EXPECT_EQ(text(bus.name), dir == kInput ? "Stereo In" : "Stereo Out");
        EXPECT_EQ(bus.busType, kMain);
        EXPECT_EQ(bus.flags, kDefaultActive);
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(fx->processor->getBusArrangement(dir, 0, &arrangement), kResultTrue);
        EXPECT_EQ(arrangement, kStereo);
        // An arrangement has one bit set for each speaker, so the number of set bits must equal
        // the channel count: two for stereo.
        EXPECT_EQ(__builtin_popcountll(arrangement), bus.channelCount);
        // Turns the bus off and on again, so it is left active as it began.
        EXPECT_EQ(c.activateBus(kAudio, dir, 0, 0), kResultOk);
        EXPECT_EQ(c.activateBus(kAudio, dir, 0, 1), kResultOk);
    }
    // Each row names a bus that is not there: event buses, an index past the single audio bus or
    // below zero, a direction beyond output, and an unknown media type.
    const struct {
        MediaType type;
        BusDirection dir;
        int32 index;
    } absent[] = {{kEvent, kInput, 0},   {kEvent, kOutput, 0}, {kAudio, kInput, 1},
                  {kAudio, kOutput, -1}, {kAudio, 2, 0},       {3, kInput, 0}};
    for (const auto& a : absent) {
        BusInfo bus;
        SpeakerArrangement arrangement;
        EXPECT_EQ(c.getBusInfo(a.type, a.dir, a.index, &bus), kInvalidArgument);
        EXPECT_EQ(c.activateBus(a.type, a.dir, a.index, 1), kInvalidArgument);
        // getBusArrangement takes no media type. For a row such as the event input at index 0 it
        // would be asked about the audio input, which exists, so only the audio rows can expect a
        // refusal.
        if (a.type == kAudio) {
            EXPECT_EQ(fx->processor->getBusArrangement(a.dir, a.index, &arrangement),
                      kInvalidArgument);
        }
    }
    EXPECT_EQ(c.getBusInfo(kAudio, kInput, 0, nullptr), kInvalidArgument);
    EXPECT_EQ(fx->processor->getBusArrangement(kInput, 0, nullptr), kInvalidArgument);
    EXPECT_EQ(fx->processor->getLatencySamples(), 0u);
}

TEST_F(Vst3Test, CanProcessBothSampleSizesOnly) {
    auto fx = vst3Instance(1);
    EXPECT_EQ(fx->processor->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(fx->processor->canProcessSampleSize(kSample64), kResultTrue);
    // The argument is one of the two symbolic constants, not a number of bits, so 32 and 64 are
    // refused like any other unknown value.
    for (int32 size : {2, -1, 32, 64})
        EXPECT_EQ(fx->processor->canProcessSampleSize(size), kResultFalse) << size;
}

// Only one stereo input with one stereo output is taken; after any other
// arrangement the buses stay stereo, and so does the sound.
TEST_F(Vst3Test, ArrangementsOtherThanStereoAreRefusedAndStereoKept) {
    // Each row departs from one stereo input with one stereo output, either in the speakers or in
    // the number of buses. In the 5.1 row 0x3F has six bits set, one for each of its six channels.
    const struct {
        const char* name;
        std::vector<SpeakerArrangement> in, out;
    } refused[] = {
        {"mono", {kMono}, {kMono}},
        {"mono in", {kMono}, {kStereo}},
        {"5.1", {0x3F}, {0x3F}},
        {"empty", {kEmpty}, {kEmpty}},
        {"two inputs", {kStereo, kStereo}, {kStereo}},
        {"two outputs", {kStereo}, {kStereo, kStereo}},
        {"no output", {kStereo}, {}},
        {"no buses", {}, {}},
    };
    auto fx = vst3Instance(9, 48000);
    // Made with the same arguments but never asked to change its arrangement, so it sounds the way
    // fx must after all the refusals.
    auto twin = vst3Instance(9, 48000);
    SpeakerArrangement stereo[2] = {kStereo, kStereo};
    EXPECT_EQ(fx->processor->setBusArrangements(stereo, 1, stereo + 1, 1), kResultTrue);
    // Copied rather than taken by reference, because the table is const and setBusArrangements
    // wants pointers to non-const arrangements.
    for (auto c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fx->processor->setBusArrangements(
                      c.in.empty() ? nullptr : c.in.data(), int32(c.in.size()),
                      c.out.empty() ? nullptr : c.out.data(), int32(c.out.size())),
                  kResultFalse);
        // Checked after every refusal, through the processor's arrangement and the component's
        // channel count, since the two answers could come to disagree if a refused call had been
        // half applied.
        for (BusDirection dir : {kInput, kOutput}) {
            SpeakerArrangement arrangement = 0;
            BusInfo bus{};
            EXPECT_EQ(fx->processor->getBusArrangement(dir, 0, &arrangement), kResultTrue);
            EXPECT_EQ(arrangement, kStereo);
            EXPECT_EQ(fx->component->getBusInfo(kAudio, dir, 0, &bus), kResultOk);
            EXPECT_EQ(bus.channelCount, 2);
        }
    }
    for (Vst3Instance* i : {fx.get(), twin.get()}) i->setParameters(0.3f, 0.4f);
    EXPECT_TRUE(soundAlike(*fx, *twin));
}

// Titles and defaults as the VST 2 library names them and starts them.
TEST_F(Vst3Test, ParametersAsTheVst2LibraryHasThem) {
    auto fx = vst3Instance(1);
    // A fresh record still has the values it starts with, so its getParameter can serve below as
    // the expected default.
    EffectRecord vst2(*library);
    IEditController& c = *fx->controller;
    ASSERT_EQ(c.getParameterCount(), 2);
    for (int32 index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        ParameterInfo info;
        std::memset(&info, 0x55, sizeof info);
        ASSERT_EQ(c.getParameterInfo(index, &info), kResultOk);
        char name[65] = {};
        vst2.dispatch(effGetParamName, index, 0, name);
        EXPECT_EQ(info.id, ParamID(index));
        EXPECT_EQ(text(info.title), name);
        EXPECT_EQ(text(info.shortTitle), name);
        EXPECT_EQ(text(info.units), "");
        EXPECT_EQ(info.stepCount, 0);
        // The VST 2 value is a float, and widening it to double is exact, so an exact comparison
        // is right here. A default written as a double that no float can hold would fail.
        EXPECT_EQ(info.defaultNormalizedValue, vst2.get()->getParameter(vst2.get(), index));
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_EQ(info.flags, kCanAutomate);
        EXPECT_EQ(c.getParamNormalized(info.id), info.defaultNormalizedValue);
    }
    ParameterInfo info;
    for (int32 index : {-1, 2, 1000}) EXPECT_EQ(c.getParameterInfo(index, &info), kInvalidArgument);
    EXPECT_EQ(c.getParameterInfo(0, nullptr), kInvalidArgument);
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(Vst3Test, PlainValuesAreTheNormalizedOnes) {
    auto fx = vst3Instance(1);
    // Both conversions must hand the value back untouched, whatever it is. Clamping would change
    // -3.0 and 7.5, a detour through float would turn 1e-310 into 0, and the NaN shows that
    // nothing is computed with it.
    const double values[] = {0.0, 0.25,   1.0,          -3.0,
                             7.5, 1e-310, std::nan(""), std::numeric_limits<double>::infinity()};
    for (ParamID id : {0u, 1u})
        for (double v : values) {
            EXPECT_TRUE(sameBits(fx->controller->normalizedParamToPlain(id, v), v)) << v;
            EXPECT_TRUE(sameBits(fx->controller->plainParamToNormalized(id, v), v)) << v;
        }
}

// The controller keeps a value as the VST 2 record would carry it (the
// nearest float, unclamped); a point the processor applies leaves it.
TEST_F(Vst3Test, ControllerValuesAreKeptAsFloats) {
    auto fx = vst3Instance(1);
    // Covers values a float cannot hold exactly (0.1), values outside 0..1, values beyond the
    // float range and a NaN. The NaN comes last, and the check at the end of the test depends on
    // that.
    const double values[] = {0.1, 0.7, -0.5, 1.5, 1e300, -1e300, std::nan("")};
    for (ParamID id : {0u, 1u})
        for (double v : values) {
            EXPECT_EQ(fx->controller->setParamNormalized(id, v), kResultOk);
            EXPECT_TRUE(sameBits(fx->controllerValue(id), double(nearestFloat(v)))) << v;
        }
    // Only IDs 0 and 1 exist. Setting another is refused, and reading one gives 0.0 rather than
    // some other parameter's value.
    for (ParamID id : {2u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(fx->controller->setParamNormalized(id, 0.5), kInvalidArgument);
        EXPECT_EQ(fx->controllerValue(id), 0.0);
    }
    ParameterChanges changes;
    changes.add(0, 0, 0.25);
    StereoBuffers b(16);
    fx->run(b.fin, b.fout, 16, &changes);
    // Parameter 0 was last set to the NaN, values[6]. The block carried a point of 0.25 for it,
    // but that goes to the processor alone, so the controller must still show the NaN.
    EXPECT_TRUE(sameBits(fx->controllerValue(0), double(nearestFloat(values[6]))));
}

// The state is the VST 2 library's chunk for the same values: both floats,
// little-endian, nothing around them.
TEST_F(Vst3Test, StateIsTheVst2ChunkOfTheSameValues) {
    auto fx = vst3Instance(1);
    auto vst2 = vst2Instance(1);
    void* chunk = nullptr;
    // The call points chunk at memory that belongs to the VST 2 effect and returns its size. The
    // bytes are copied into a vector for the comparison, and the chunk is fetched anew after the
    // values change.
    VstIntPtr size = vst2->dispatch(effGetChunk, 0, 0, &chunk);
    EXPECT_EQ(fx->state(), std::vector<unsigned char>(static_cast<unsigned char*>(chunk),
                                                      static_cast<unsigned char*>(chunk) + size));
    fx->setParameters(0.25f, 0.75f);
    vst2->setParameters(0.25f, 0.75f);
    StereoBuffers b(1);
    // A block of 0 samples processes no audio but still lets the processor apply parameter points,
    // so the state can be read without moving the sound on.
    fx->process(b.fin, b.fout, 0);
    size = vst2->dispatch(effGetChunk, 0, 0, &chunk);
    ASSERT_EQ(size, 8);
    EXPECT_EQ(fx->state(), std::vector<unsigned char>(static_cast<unsigned char*>(chunk),
                                                      static_cast<unsigned char*>(chunk) + size));
}

// Streams that move one byte a call are read and written in full; a stream
// that fails at any byte, or ends early, changes nothing.
TEST_F(Vst3Test, StateThroughOneByteAndFailingStreams) {
    auto fx = vst3Instance(1);
    const std::vector<unsigned char> wanted = stateOf(0.375f, 0.625f);
    MemoryStream oneByte(wanted);
    // One byte a call means eight calls for the eight bytes, so the code has to keep going after a
    // partial transfer instead of taking the first call's count for the whole.
    oneByte.maxPerCall = 1;
    EXPECT_EQ(fx->component->setState(&oneByte), kResultOk);
    MemoryStream written;
    written.maxPerCall = 1;
    EXPECT_EQ(fx->component->getState(&written), kResultOk);
    EXPECT_EQ(written.bytes, wanted);
    // setState read the stream to its end, so it is rewound before the controller reads the same
    // bytes.
    oneByte.position = 0;
    EXPECT_EQ(fx->controller->setComponentState(&oneByte), kResultOk);
    EXPECT_EQ(fx->controllerValue(0), 0.375);
    EXPECT_EQ(fx->controllerValue(1), 0.625);

    // Both values differ from the ones in place, so a restore that applied only one of them before
    // failing would show.
    const std::vector<unsigned char> other = stateOf(0.5f, 0.125f);
    // Tries every byte of the two floats as the point of failure. From 4 on the first float has
    // arrived whole and the second has not, and the first must still not be applied. The short
    // stream holds just failAt bytes: none at 0, one too few at 7.
    for (int64 failAt = 0; failAt < 8; ++failAt) {
        SCOPED_TRACE(failAt);
        MemoryStream failing(other), failingComponent(other);
        MemoryStream shortStream(std::vector<unsigned char>(other.begin(), other.begin() + failAt));
        failing.failAt = failingComponent.failAt = failAt;
        // Transfers of up to 3 bytes do not line up with the 4-byte floats, so a value can arrive
        // spread over two calls.
        failing.maxPerCall = 3;
        EXPECT_EQ(fx->component->setState(&failing), kResultFalse);
        EXPECT_EQ(fx->component->setState(&shortStream), kResultFalse);
        // Both the failed and the shortened restore must leave the earlier state in place, byte
        // for byte.
        EXPECT_EQ(fx->state(), wanted);
        EXPECT_EQ(fx->controller->setComponentState(&failingComponent), kResultFalse);
        EXPECT_EQ(fx->controllerValue(0), 0.375);
        MemoryStream failingWrite;
        failingWrite.failAt = failAt;
        failingWrite.maxPerCall = 1;
        EXPECT_EQ(fx->component->getState(&failingWrite), kResultFalse);
    }
    EXPECT_EQ(fx->component->setState(nullptr), kResultFalse);
    EXPECT_EQ(fx->component->getState(nullptr), kResultFalse);
    EXPECT_EQ(fx->controller->setComponentState(nullptr), kResultFalse);
}

// A restored state is clamped into 0..1 as the VST 2 library's setChunk
// clamps it, in the processor and in the controller alike.
TEST_F(Vst3Test, RestoreClampsLikeSetChunk) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Includes the cases where a clamp can go different ways: a NaN, both infinities, the smallest
    // float on either side of zero, negative zero and a value just above 1. No results are written
    // out; the VST 2 library gives them.
    const float pairs[][2] = {{-1.0f, 2.0f},   {std::nanf(""), kInf}, {-kInf, 0.5f},
                              {1e-45f, -0.0f}, {0.3f, 1.0000001f},    {-1e-45f, 1e30f},
                              {0.999f, 0.001f}};
    auto fx = vst3Instance(1);
    auto vst2 = vst2Instance(1);
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        std::vector<unsigned char> bytes = stateOf(p[0], p[1]);
        // The expected bytes come from a round trip: the raw pair goes into the VST 2 library and
        // its chunk is read back, by then clamped.
        vst2->dispatch(effSetChunk, 0, 8, bytes.data());
        void* chunk = nullptr;
        const VstIntPtr size = vst2->dispatch(effGetChunk, 0, 0, &chunk);
        const std::vector<unsigned char> restored(static_cast<unsigned char*>(chunk),
                                                  static_cast<unsigned char*>(chunk) + size);
        // The component and the controller each get their own stream, so both read from the first
        // byte. A host likewise gives the state to each of them.
        MemoryStream stream(bytes), forController(bytes);
        EXPECT_EQ(fx->component->setState(&stream), kResultOk);
        EXPECT_EQ(fx->state(), restored);
        EXPECT_EQ(fx->controller->setComponentState(&forController), kResultOk);
        for (int id = 0; id < 2; ++id)
            EXPECT_TRUE(sameBits(fx->controllerValue(id),
                                 double(vst2->get()->getParameter(vst2->get(), id))));
    }
}

// A state saved from one instance and loaded into another gives the second
// the first's sound; the controller shows the restored values.
TEST_F(Vst3Test, StateRoundTripCarriesTheSettings) {
    auto saved = vst3Instance(4, 48000);
    saved->setParameters(0.2f, 0.45f);
    StereoBuffers warmUp(1);
    // Runs a block of 0 samples so that the processor can take up the new values before its state
    // is saved.
    saved->process(warmUp.fin, warmUp.fout, 0);
    MemoryStream stream;
    ASSERT_EQ(saved->component->getState(&stream), kResultOk);

    auto loaded = vst3Instance(5, 48000);
    // The twin matches the loaded instance in its arguments, not the saved one: what must carry
    // over is the settings, while the rest stays the loaded instance's own.
    auto twin = vst2Instance(5, 48000);
    // Writing left the position at the end. The stream is rewound here, and again before the
    // controller reads it.
    stream.position = 0;
    EXPECT_EQ(loaded->component->setState(&stream), kResultOk);
    stream.position = 0;
    EXPECT_EQ(loaded->controller->setComponentState(&stream), kResultOk);
    // Expects double(0.2f), about 0.200000003, and not 0.2, because the state carries floats.
    EXPECT_EQ(loaded->controllerValue(0), double(0.2f));
    EXPECT_EQ(loaded->controllerValue(1), double(0.45f));
    EXPECT_EQ(loaded->state(), saved->state());
    twin->setParameters(0.2f, 0.45f);
    EXPECT_TRUE(soundAlike(*loaded, *twin));
}

namespace {

// One call of a host's session on the values: an edit through the
// controller, a block with points, a block refused for its negative length,
// or a restore through IComponent::setState or setComponentState.
struct ValueStep {
    // The members are filled in by position in the helpers below, so their order matters: kind,
    // points, frames, restored.
    enum Kind { kEdit, kBlock, kRefusedBlock, kSetState, kSetComponentState } kind;
    ChangeList points;  // an edit's one value (frame unused), a block's points
    int32 frames = 512;
    float restored[2] = {};
};

// The value travels as the single entry of points, and take() hands its ID and value to the
// controller. No block is run for an edit, so frames keeps its default without effect.
ValueStep edit(ParamID id, double value) {
    return {ValueStep::kEdit, {{0, id, value}}};
}
// Points may lie at the block's end or beyond it, and some cases use that on purpose.
ValueStep block(int32 frames, ChangeList points) {
    return {ValueStep::kBlock, std::move(points), frames};
}
// Carries a negative length together with points, to show that the points of a refused block are
// not applied.
ValueStep refusedBlock(ChangeList points) {
    return {ValueStep::kRefusedBlock, std::move(points), -64};
}
// Only kSetState and kSetComponentState make sense for through, as take() uses the restored values
// for no other kind.
ValueStep restore(ValueStep::Kind through, float lowpass, float hipass) {
    return {through, {}, 0, {lowpass, hipass}};
}

// Takes a step on the instance and on its VST 2 twin, which gets what the
// processor gets: the points, its blocks split where they fall, and setState
// as the chunk (its restored values then set as changes before the next block).
void take(const ValueStep& step, Vst3Instance& fx, EffectRecord& vst2, SplitAtChanges& twin) {
    // The buffers need at least one frame even for a block of 0 or -64 samples, so that there are
    // channels to point at.
    StereoBuffers b(step.frames > 0 ? step.frames : 1);
    std::vector<unsigned char> bytes = stateOf(step.restored[0], step.restored[1]);
    MemoryStream stream(bytes);
    auto twinValue = [&](int id) { return vst2.get()->getParameter(vst2.get(), id); };
    switch (step.kind) {
        // An edit reaches only the controller, so the twin, which follows the processor, gets
        // nothing.
        case ValueStep::kEdit:
            EXPECT_EQ(fx.controller->setParamNormalized(step.points[0].id, step.points[0].value),
                      kResultOk);
            break;
        case ValueStep::kBlock:
            fx.process(b.fin, b.fout, step.frames, step.points);
            twin.process(b.fin, b.fout, step.frames, step.points);
            break;
        case ValueStep::kRefusedBlock: {
            // The block is put together by hand here because the test needs the return code of
            // process() itself. The twin is left out, as a refused block must not change the
            // processor.
            ParameterChanges changes;
            changes.add(step.points);
            BlockData refused(kSample32, step.frames, &changes);
            refused.channels(b.fin, b.fout);
            EXPECT_EQ(fx.processor->process(&refused.data), kInvalidArgument);
            break;
        }
        case ValueStep::kSetState:
            EXPECT_EQ(fx.component->setState(&stream), kResultOk);
            vst2.dispatch(effSetChunk, 0, 8, bytes.data());
            // Reads the values back from the VST 2 record after the chunk was set, so they are
            // already clamped: a restore of -1 and 2 passes 0 and 1 on as changes at frame 0.
            twin.process(b.fin, b.fout, 0, {{0, 0, twinValue(0)}, {0, 1, twinValue(1)}});
            break;
        case ValueStep::kSetComponentState:
            // Goes to the controller alone. The saved state must then show these values although
            // the processor, and so the twin, keeps its own.
            EXPECT_EQ(fx.controller->setComponentState(&stream), kResultOk);
            break;
    }
}

}  // namespace

// The state saves, for each parameter, the value given last: through the
// controller (setParamNormalized, setComponentState) or through a point the
// processor has applied, one at the block's end or beyond counting once the
// block has run. Hosts that hand a controller edit to the processor only in
// the next block save before it. The controller shows its own values, and
// the processor still takes a value only from a point (or setState) on: the
// next block sounds as the VST 2 library's with the processor's values.
TEST_F(Vst3Test, StateSavesTheValueGivenLast) {
    using K = ValueStep;
    // saved is what the state must hold after the steps, shown what the controller must report; a
    // parameter nobody touched stays at its default, 1 for ID 0 and 0 for ID 1. With an edit to
    // 0.9 and then a block of 64 with a point of 0.45 at frame 5000, the state holds 0.45, given
    // last, while the controller still shows 0.9.
    const struct {
        const char* name;
        std::vector<ValueStep> steps;
        float saved[2], shown[2];
    } cases[] = {
        {"an edit, no block since", {edit(0, 0.6019)}, {0.6019f, 0}, {0.6019f, 0}},
        {"a point applied by process", {block(512, {{100, 0, 0.3}})}, {0.3f, 0}, {1, 0}},
        {"the queue's last point", {block(512, {{10, 1, 0.2}, {300, 1, 0.4}})}, {1, 0.4f}, {1, 0}},
        {"an edit after a point", {block(512, {{0, 0, 0.3}}), edit(0, 0.7)}, {0.7f, 0}, {0.7f, 0}},
        {"a point after an edit", {edit(1, 0.7), block(512, {{10, 1, 0.2}})}, {1, 0.2f}, {1, 0.7f}},
        {"an edit and the other parameter's point",
         {edit(0, 0.6), block(512, {{0, 1, 0.5}})},
         {0.6f, 0.5f},
         {0.6f, 0}},
        {"a point at the block's end", {block(512, {{512, 0, 0.25}})}, {0.25f, 0}, {1, 0}},
        {"a point past the end after an edit",
         {edit(0, 0.9), block(64, {{5000, 0, 0.45}})},
         {0.45f, 0},
         {0.9f, 0}},
        {"a block of 0 samples", {block(0, {{0, 1, 0.35}})}, {1, 0.35f}, {1, 0}},
        {"a refused block", {edit(1, 0.6), refusedBlock({{0, 1, 0.1}})}, {1, 0.6f}, {1, 0.6f}},
        {"values as given, unclamped",
         {edit(0, 1.5), edit(1, -0.25)},
         {1.5f, -0.25f},
         {1.5f, -0.25f}},
        {"setState sets both sides",
         {edit(0, 0.9), block(512, {{0, 1, 0.8}}), restore(K::kSetState, 0.25f, 0.5f)},
         {0.25f, 0.5f},
         {0.25f, 0.5f}},
        {"setState clamped", {restore(K::kSetState, -1.0f, 2.0f)}, {0, 1}, {0, 1}},
        {"setComponentState after a point",
         {block(512, {{0, 0, 0.3}}), restore(K::kSetComponentState, 0.6f, 0.1f)},
         {0.6f, 0.1f},
         {0.6f, 0.1f}},
        {"an edit after setState",
         {restore(K::kSetState, 0.25f, 0.5f), edit(1, 0.125)},
         {0.25f, 0.125f},
         {0.25f, 0.125f}},
        {"a point after setState",
         {restore(K::kSetState, 0.25f, 0.5f), block(256, {{30, 0, 0.05}})},
         {0.05f, 0.5f},
         {0.25f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new instances made with the same argument, so no values or sound
        // carry over from the case before.
        auto fx = vst3Instance(7);
        auto vst2 = vst2Instance(7);
        SplitAtChanges twin(*vst2);
        for (const ValueStep& step : c.steps) take(step, *fx, *vst2, twin);
        EXPECT_EQ(fx->state(), stateOf(c.saved[0], c.saved[1]));
        for (ParamID id : {0u, 1u}) EXPECT_EQ(fx->controllerValue(id), double(c.shown[id])) << id;
        // Sound follows the processor's values, not the saved ones. After a lone edit to 0.6019
        // the state already holds that number, but the twin never received it, and the instance
        // must still sound as it does at the default.
        EXPECT_TRUE(soundAlike(*fx, *vst2));
    }
}

// The controller has no state of its own: it writes nothing and reads nothing.
TEST_F(Vst3Test, ControllerStateIsEmpty) {
    auto fx = vst3Instance(1);
    MemoryStream written;
    // Succeeds without writing a byte, so a host that saves the controller's state separately gets
    // an empty one and no error.
    EXPECT_EQ(fx->controller->getState(&written), kResultOk);
    EXPECT_TRUE(written.bytes.empty());
    MemoryStream offered(stateOf(0.1f, 0.9f));
    EXPECT_EQ(fx->controller->setState(&offered), kResultOk);
    // The position still at 0 shows that the offered bytes were not read, and the two defaults
    // below that they were not applied, although they form a valid component state.
    EXPECT_EQ(offered.position, 0);
    EXPECT_EQ(fx->controllerValue(0), 1.0);
    EXPECT_EQ(fx->controllerValue(1), 0.0);
}
