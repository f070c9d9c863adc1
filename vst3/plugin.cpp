// The object's identity and lifetime: its interfaces, its references, and
// what it holds of the host between initialize and the last terminate.
#include "vst3/plugin.h"

#include "core/new_signal.h"

namespace vst3 {

Plugin::Plugin() : signal(core::newSignalState()) {}

tresult PLUGIN_API Plugin::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    void* found = nullptr;
    if (sameUid(iid, FUnknown::iid) || sameUid(iid, IPluginBase::iid) ||
        sameUid(iid, IComponent::iid))
        found = static_cast<IComponent*>(this);
    else if (sameUid(iid, IAudioProcessor::iid))
        found = static_cast<IAudioProcessor*>(this);
    else if (sameUid(iid, IEditController::iid))
        found = static_cast<IEditController*>(this);
    else if (sameUid(iid, IProcessContextRequirements::iid))
        found = static_cast<IProcessContextRequirements*>(this);
    *obj = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 PLUGIN_API Plugin::addRef() {
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API Plugin::release() {
    const uint32 left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        replaceComponentHandler(nullptr);  // a host that never called terminate
        delete this;
    }
    return left;
}

tresult PLUGIN_API Plugin::initialize(FUnknown*) {
    ++initializations;
    return kResultOk;
}

tresult PLUGIN_API Plugin::terminate() {
    if (initializations > 0 && --initializations == 0) replaceComponentHandler(nullptr);
    return kResultOk;
}

// One object is both: there is no separate controller class to create.
tresult PLUGIN_API Plugin::getControllerClassId(TUID classId) {
    if (!classId) return kInvalidArgument;
    for (int i = 0; i < 16; ++i) classId[i] = 0;
    return kResultFalse;
}

tresult PLUGIN_API Plugin::setComponentHandler(IComponentHandler* handler) {
    replaceComponentHandler(handler);
    return kResultOk;
}

void Plugin::replaceComponentHandler(IComponentHandler* handler) {
    if (handler == componentHandler) return;
    if (handler) handler->addRef();
    if (componentHandler) componentHandler->release();
    componentHandler = handler;
}

uint32 PLUGIN_API Plugin::getProcessContextRequirements() {
    return 0;
}

// No editor window: the host draws its own controls.
IPlugView* PLUGIN_API Plugin::createView(FIDString) {
    return nullptr;
}

}  // namespace vst3
