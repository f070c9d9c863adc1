// A host's input event list as the changes core::runInPieces applies: each
// parameter value event (core space, a known id, a whole event) at its time;
// every other event is skipped. The block may run in windows (pieces of the
// block converted to another sample width); frames are then counted from the
// window's first frame, and only the last window applies what is left at the
// block's end. Audio thread (or the main thread's flush): no allocation.
#pragma once

#include <cstdint>

#include "clap/clap_abi.h"
#include "core/run_in_pieces.h"
#include "core/shared_settings.h"

namespace clapfx {

// The event as a parameter value this plug-in takes, or null.
const clap_event_param_value* parameterValue(const clap_event_header* event);

// The list as one this plug-in reads, or null: a list without both entries
// holds no event.
inline const clap_input_events* usableList(const clap_input_events* list) {
    return list && list->size && list->get ? list : nullptr;
}

// How many events the list holds (0 for null or unusable).
inline uint32_t eventCount(const clap_input_events* list) {
    list = usableList(list);
    return list ? list->size(list) : 0;
}

class EventChanges {
public:
    // list may be null: no events.
    EventChanges(const clap_input_events* list, core::SharedSettings& settings)
        : list(usableList(list)), settings(settings), count(eventCount(this->list)) {}

    // Frames from here on count from block frame `begin`; `last`: this window
    // ends the block.
    void setWindow(uint32_t begin, bool last);

    // Applies, in list order, every event due at or before frame; answers the
    // frame of the next one, or core::kNoMoreChanges. The list is time-sorted
    // by contract; an event out of order (earlier than one applied) applies at
    // once.
    uint32_t applyUntil(uint32_t frame);
    // In the last window: applies every event left, at or past the block's end.
    void applyRest();

private:
    const clap_input_events* list;
    core::SharedSettings& settings;
    uint32_t count;
    uint32_t next = 0;
    uint32_t windowBegin = 0;
    bool lastWindow = true;

    // The next usable event from `next` on, skipping the others; null at the end.
    const clap_event_param_value* peek();
    // Applies the event at `next` and moves past it.
    void take(const clap_event_param_value& value);
};

}  // namespace clapfx
