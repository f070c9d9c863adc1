/*
 * Walks the host's event list once, forward: peek finds the next usable event, take stores its
 * value and steps past it. setWindow moves only the frame origin, so one cursor serves every
 * window of a block.
 */
#include "clap/event_changes.h"

#include "core/parameters.h"

namespace clapfx {

const clap_event_param_value* parameterValue(const clap_event_header* event) {
    // Checked before the cast, so that no field is read past a short event's end.
    if (!event || event->size < sizeof(clap_event_param_value)) return nullptr;
    if (event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE)
        return nullptr;
    const auto* value = reinterpret_cast<const clap_event_param_value*>(event);
    return core::findParameter(value->param_id) ? value : nullptr;
}

EventChanges::EventChanges(const clap_input_events* list, core::SharedSettings& settings)
    : list(list && list->size && list->get ? list : nullptr),
      settings(settings),
      count(this->list ? this->list->size(this->list) : 0) {}

void EventChanges::setWindow(uint32_t begin, bool last) {
    windowBegin = begin;
    lastWindow = last;
}

const clap_event_param_value* EventChanges::peek() {
    for (; next < count; ++next)
        if (const clap_event_param_value* value = parameterValue(list->get(list, next)))
            return value;
    return nullptr;
}

uint32_t EventChanges::applyUntil(uint32_t frame) {
    const uint64_t until = uint64_t{windowBegin} + frame;
    while (const clap_event_param_value* value = peek()) {
        // The time is above windowBegin here, so this cannot wrap: with windowBegin 256 and frame
        // 10, an event at 300 answers 44, one at 266 is taken.
        if (value->header.time > until) return value->header.time - windowBegin;
        take(*value);
    }
    return core::kNoMoreChanges;
}

void EventChanges::applyRest() {
    // An earlier window leaves `next` in place for the window that follows.
    if (!lastWindow) return;
    while (const clap_event_param_value* value = peek()) take(*value);
}

void EventChanges::take(const clap_event_param_value& value) {
    // The value as the VST 2 record would carry it: the nearest float, unclamped.
    settings.set(value.param_id, core::hostFloat(value.value));
    ++next;
}

}  // namespace clapfx
