// IEditController: the two parameters, their values as the controller holds
// them, and their texts in hertz at the rate setupProcessing gave.
#include "core/edge_text.h"
#include "core/parameters.h"
#include "core/state_chunk.h"
#include "host/float_mode_guard.h"
#include "vst3/plugin.h"
#include "vst3/stream_bytes.h"
#include "vst3/utf16_text.h"

namespace vst3 {

namespace {

constexpr size_t kTextUnits = 128;  // a String128

}  // namespace

// Takes the processor's saved state into the controller's values and the values given last,
// leaving what the audio runs at alone. The bytes are read in full before anything is stored, so a
// short stream changes nothing.
tresult PLUGIN_API Plugin::setComponentState(IBStream* state) {
    FloatModeGuard guard;
    unsigned char bytes[core::kStateSize];
    if (!readAll(state, bytes, core::kStateSize)) return kResultFalse;
    values.restoreController(core::readState(bytes));
    return kResultOk;
}

// The controller keeps nothing of its own beyond the processor's state.
tresult Plugin::setControllerState(IBStream*) {
    return kResultOk;
}

tresult Plugin::getControllerState(IBStream*) {
    return kResultOk;
}

int32 PLUGIN_API Plugin::getParameterCount() {
    return static_cast<int32>(core::kParameterCount);
}

// The index is a position in core::kParameters, while the other calls take the id reported here;
// the range check must come before the table is read.
tresult PLUGIN_API Plugin::getParameterInfo(int32 paramIndex, ParameterInfo* info) {
    if (!info || paramIndex < 0 || paramIndex >= getParameterCount()) return kInvalidArgument;
    const core::ParameterInfo& parameter = core::kParameters[paramIndex];
    *info = ParameterInfo{};
    info->id = parameter.id;
    copyToUtf16(parameter.name, info->title, kTextUnits);
    copyToUtf16(parameter.name, info->shortTitle, kTextUnits);
    // Zero steps means a continuous parameter in VST 3.
    info->stepCount = 0;
    info->defaultNormalizedValue = parameter.defaultValue;
    info->unitId = kRootUnitId;
    info->flags = kCanAutomate;
    return kResultOk;
}

// The text depends on the current sample rate, so the same normalized value can read differently
// after the rate changes.
tresult PLUGIN_API Plugin::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                 String128 string) {
    FloatModeGuard guard;
    char text[kTextUnits];
    if (!string || !core::edgeText(id, valueNormalized, sampleRate.load(), text, sizeof text))
        return kInvalidArgument;
    copyToUtf16(text, string, kTextUnits);
    return kResultOk;
}

// Bad pointers or an unknown id give kInvalidArgument, text that cannot be converted gives
// kResultFalse. The result goes through a local, so the host's variable is written only on
// success.
tresult PLUGIN_API Plugin::getParamValueByString(ParamID id, TChar* string,
                                                 ParamValue* valueNormalized) {
    FloatModeGuard guard;
    if (!string || !valueNormalized || !core::findParameter(id)) return kInvalidArgument;
    char text[kTextUnits];
    double value = 0.0;
    if (!copyAsciiFromUtf16(string, text, sizeof text) ||
        !core::valueFromText(id, text, sampleRate.load(), &value))
        return kResultFalse;
    *valueNormalized = value;
    return kResultOk;
}

ParamValue PLUGIN_API Plugin::getParamNormalized(ParamID id) {
    FloatModeGuard guard;
    // This call has no way to return an error, so an unknown id answers 0.
    if (!core::findParameter(id)) return 0.0;
    return FloatModeGuard::settled(static_cast<double>(values.controller.get(id)));
}

tresult PLUGIN_API Plugin::setParamNormalized(ParamID id, ParamValue value) {
    FloatModeGuard guard;
    if (!core::findParameter(id)) return kInvalidArgument;
    // Stores the controller's value and the one given last, but not the processor's: the audio
    // changes when the edit arrives as a parameter point. The id must be checked first, as
    // setByController accepts known ids only.
    values.setByController(id, core::hostFloat(value));
    return kResultOk;
}

}  // namespace vst3
