// The module's factory: one class, the combined plug-in object. It lives as
// long as the module; GetPluginFactory hands out references to it.
#pragma once

#include <atomic>

#include "vst3/vst3_abi.h"

namespace vst3 {

class Factory final : public IPluginFactory3 {
public:
    // Any thread.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // Main thread. Class index 0 is the plug-in; any other index is refused.
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

private:
    std::atomic<uint32> references{0};
};

// The factory with one more reference: the host releases it.
IPluginFactory* acquireFactory();

}  // namespace vst3
