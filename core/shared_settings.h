// Both parameter values where a host's threads meet: written by the main
// thread (state restore) or by the audio thread (parameter events), read by
// either. Each value is one 32-bit float, stored and loaded whole, so no
// reader ever sees half of a write, and lock-free on every target, so neither
// thread ever waits for the other.
#pragma once

#include <atomic>

#include "core/parameters.h"

namespace core {

class SharedSettings {
public:
    SharedSettings() { store(Settings{}); }
    explicit SharedSettings(const Settings& s) { store(s); }

    // Known ids only; see findParameter.
    float get(uint32_t id) const { return slot(id).load(std::memory_order_relaxed); }
    void set(uint32_t id, float value) { slot(id).store(value, std::memory_order_relaxed); }

    Settings load() const {
        Settings s;
        s.lowpass = get(kLowpassId);
        s.hipass = get(kHipassId);
        return s;
    }
    void store(const Settings& s) {
        set(kLowpassId, s.lowpass);
        set(kHipassId, s.hipass);
    }

private:
    static_assert(std::atomic<float>::is_always_lock_free, "the audio thread must never wait");
    std::atomic<float> values[kParameterCount];

    std::atomic<float>& slot(uint32_t id) { return values[id == kHipassId ? 1 : 0]; }
    const std::atomic<float>& slot(uint32_t id) const { return values[id == kHipassId ? 1 : 0]; }
};

}  // namespace core
