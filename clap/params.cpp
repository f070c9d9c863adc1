// The two parameters, Lowpass (id 0) and Hipass (id 1), from 0 to 1 as the
// VST 2 record has them; values are shown as the -3 dB edge each sets at the
// rate in use. Main thread, but flush (audio thread while active).
#include <cstring>

#include "clap/extensions.h"
#include "clap/instance.h"
#include "clap/process.h"
#include "core/edge_text.h"
#include "core/parameters.h"
#include "host/float_mode_guard.h"

namespace clapfx {

namespace {

uint32_t CLAP_CALL count(const clap_plugin*) {
    return core::kParameterCount;
}

// By index, which is also the id.
bool CLAP_CALL getInfo(const clap_plugin*, uint32_t index, clap_param_info* info) {
    const core::ParameterInfo* parameter = core::findParameter(index);
    if (!parameter || !info) return false;
    FloatModeGuard guard;
    std::memset(info, 0, sizeof *info);
    info->id = parameter->id;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    std::strncpy(info->name, parameter->name, CLAP_NAME_SIZE - 1);
    info->min_value = parameter->minimum;
    info->max_value = parameter->maximum;
    info->default_value = parameter->defaultValue;
    return true;
}

// The value processing reads, as the host last set it (events or state).
bool CLAP_CALL getValue(const clap_plugin* plugin, clap_id id, double* value) {
    if (!core::findParameter(id) || !value) return false;
    FloatModeGuard guard;
    *value = instanceOf(plugin).settings.get(id);
    return true;
}

bool CLAP_CALL valueToText(const clap_plugin* plugin, clap_id id, double value, char* text,
                           uint32_t capacity) {
    if (!text) return false;
    FloatModeGuard guard;
    return core::edgeText(id, value, rateOf(instanceOf(plugin)), text, capacity);
}

// *value is written only for a text that gives one.
bool CLAP_CALL textToValue(const clap_plugin* plugin, clap_id id, const char* text, double* value) {
    if (!text || !value) return false;
    FloatModeGuard guard;
    double parsed = 0.0;
    if (!core::valueFromText(id, text, rateOf(instanceOf(plugin)), &parsed)) return false;
    *value = parsed;
    return true;
}

// The host's output list is not used: the plug-in never changes a value itself.
void CLAP_CALL flush(const clap_plugin* plugin, const clap_input_events* in,
                     const clap_output_events*) {
    FloatModeGuard guard;
    flushEvents(instanceOf(plugin), in);
}

}  // namespace

const clap_plugin_params kParams = {count, getInfo, getValue, valueToText, textToValue, flush};

}  // namespace clapfx
