/*
 * Describes the module's one class to the host and creates instances of it. The class-info calls
 * fill their structures through shared templates, so all forms give the same id, category and
 * name. createInstance builds a Plugin and passes on the interface asked for, while acquireFactory
 * hands out a single static Factory whose reference count never frees it.
 */
#include "vst3/factory.h"

#include <cstring>
#include <new>

#include "core/identity.h"
#include "host/bounded_text.h"
#include "host/float_mode_guard.h"
#include "vst3/plugin.h"
#include "vst3/utf16_text.h"

namespace vst3 {

namespace {

// Chosen once; hosts know the plug-in by it in every saved project.
constexpr Uid kClassId = makeUid(VASKEL2_VST3_CLASS_ID);
constexpr const char* kSubCategories = "Fx|Filter";
// The combined object cannot be distributed: processor and controller share
// memory.
constexpr uint32 kClassFlags = 0;

// N comes from the field itself, so the limit follows its size: a field of 32 gets at most 31
// characters, leaving room for the terminating zero.
template <size_t N>
void copyText(char8 (&field)[N], const char* text) {
    copyBounded(field, text, static_cast<int>(N - 1));
}

// Overload resolution picks this one for UTF-16 fields, which lets describeClassFully fill both
// PClassInfo2 and PClassInfoW.
template <size_t N>
void copyText(char16 (&field)[N], const char* text) {
    copyToUtf16(text, field, N);
}

// The fields the three class-info forms share.
template <class Info>
void describeClass(Info& info) {
    // Must come first: it zeroes the whole structure, so whatever is not set below reaches the
    // host as 0.
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.cid, kClassId.bytes, sizeof info.cid);
    info.cardinality = kManyInstances;
    copyText(info.category, kAudioModuleClass);
    copyText(info.name, core::kEffectName);
}

// PClassInfo ends with the shared fields, so getClassInfo calls describeClass alone.
template <class Info>
void describeClassFully(Info& info) {
    describeClass(info);
    info.classFlags = kClassFlags;
    copyText(info.subCategories, kSubCategories);
    copyText(info.vendor, core::kVendor);
    copyText(info.version, core::kVersionText);
    copyText(info.sdkVersion, kSdkVersionText);
}

}  // namespace

tresult PLUGIN_API Factory::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    const bool offered = sameUid(iid, FUnknown::iid) || sameUid(iid, IPluginFactory::iid) ||
                         sameUid(iid, IPluginFactory2::iid) || sameUid(iid, IPluginFactory3::iid);
    *obj = offered ? static_cast<IPluginFactory3*>(this) : nullptr;
    // A refused iid leaves null in obj and takes no reference.
    if (!offered) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 PLUGIN_API Factory::addRef() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The factory is the module's own: at 0 it waits for the next GetPluginFactory.
uint32 PLUGIN_API Factory::release() {
    // fetch_sub gives the count before the subtraction, so going from 2 references answers 1.
    return references.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

tresult PLUGIN_API Factory::getFactoryInfo(PFactoryInfo* info) {
    if (!info) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    copyText(info->vendor, core::kVendor);
    info->flags = kUnicode;
    return kResultOk;
}

int32 PLUGIN_API Factory::countClasses() {
    return 1;
}

tresult PLUGIN_API Factory::getClassInfo(int32 index, PClassInfo* info) {
    if (!info || index != 0) return kInvalidArgument;
    describeClass(*info);
    return kResultOk;
}

tresult PLUGIN_API Factory::getClassInfo2(int32 index, PClassInfo2* info) {
    if (!info || index != 0) return kInvalidArgument;
    describeClassFully(*info);
    return kResultOk;
}

tresult PLUGIN_API Factory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    if (!info || index != 0) return kInvalidArgument;
    describeClassFully(*info);
    return kResultOk;
}

tresult PLUGIN_API Factory::createInstance(FIDString cid, FIDString iid, void** obj) {
    FloatModeGuard guard;
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!sameUid(cid, kClassId)) return kNoInterface;
    // Without nothrow a failed allocation would throw out into the host instead of becoming
    // kOutOfMemory.
    Plugin* plugin = new (std::nothrow) Plugin;
    if (!plugin) return kOutOfMemory;
    // The new object starts with 1 reference. A successful query makes it 2 and the release leaves
    // 1, the caller's; a refused iid takes it from 1 to 0, which deletes the object.
    const tresult result = plugin->queryInterface(iid, obj);
    plugin->release();  // the caller's reference, if any, keeps it
    return result;
}

// Nothing of the host is needed.
tresult PLUGIN_API Factory::setHostContext(FUnknown*) {
    return kResultOk;
}

IPluginFactory* acquireFactory() {
    // Built on the first call, with its count at 0, so that caller's reference is the first.
    static Factory factory;
    factory.addRef();
    return &factory;
}

}  // namespace vst3
