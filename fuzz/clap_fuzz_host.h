// The host side of the CLAP fuzz target: the host struct an instance is made
// with, event lists whose events live in allocations of exactly their size,
// and state streams that move any number of bytes per call and fail or end
// at any byte. Each records what the plug-in asked of it, so the target can
// check that the plug-in asked only what the interface allows.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "clap/clap_abi.h"
#include "core/state_chunk.h"
#include "fuzz/fuzz_support.h"

// Owned by the session until after the instance's destroy. Every callback
// counts; the plug-in needs none of them.
struct FuzzHost {
    clap_host host;
    int calls = 0;

    explicit FuzzHost(clap_version version) {
        host = {version, this,         "vaskel2 fuzz host", "quorvane",     "",
                "1.0.0", getExtension, requestRestart,      requestProcess, requestCallback};
    }
    static FuzzHost& of(const clap_host* h) { return *static_cast<FuzzHost*>(h->host_data); }
    static const void* CLAP_CALL getExtension(const clap_host* h, const char*) {
        ++of(h).calls;
        return nullptr;
    }
    static void CLAP_CALL requestRestart(const clap_host* h) { ++of(h).calls; }
    static void CLAP_CALL requestProcess(const clap_host* h) { ++of(h).calls; }
    static void CLAP_CALL requestCallback(const clap_host* h) { ++of(h).calls; }
};

// Input events as the host hands them, in the order added; an entry may be
// null (the list answers null there). The plug-in must ask only for indexes
// below the size.
class FuzzEvents {
public:
    FuzzEvents() : list{this, sizeOf, get} {}
    FuzzEvents(const FuzzEvents&) = delete;
    FuzzEvents& operator=(const FuzzEvents&) = delete;

    // `bytes` bytes (at least a header's) from `event`, its size field as it is.
    void add(const void* event, size_t bytes) {
        storage.emplace_back(new unsigned char[bytes]);
        std::memcpy(storage.back().get(), event, bytes);
        events.push_back(reinterpret_cast<const clap_event_header*>(storage.back().get()));
    }
    void addNull() { events.push_back(nullptr); }
    size_t size() const { return events.size(); }
    const clap_event_header* at(size_t index) const { return events[index]; }
    const clap_input_events* get() const { return &list; }

private:
    clap_input_events list;
    std::vector<std::unique_ptr<unsigned char[]>> storage;
    std::vector<const clap_event_header*> events;

    static const FuzzEvents& of(const clap_input_events* l) {
        return *static_cast<const FuzzEvents*>(l->ctx);
    }
    static uint32_t CLAP_CALL sizeOf(const clap_input_events* l) {
        return static_cast<uint32_t>(of(l).events.size());
    }
    static const clap_event_header* CLAP_CALL get(const clap_input_events* l, uint32_t index) {
        require(index < of(l).events.size());
        return of(l).events[index];
    }
};

// Takes and counts whatever the plug-in pushes.
struct FuzzOutputEvents {
    clap_output_events list;
    int pushed = 0;
    FuzzOutputEvents() : list{this, tryPush} {}
    static bool CLAP_CALL tryPush(const clap_output_events* l, const clap_event_header*) {
        ++static_cast<FuzzOutputEvents*>(l->ctx)->pushed;
        return true;
    }
};

// How a stream behaves: at most perCall bytes a call; -1 once failAt bytes
// have moved, 0 (the end) once endAt have; overAnswer claims one byte more
// than was asked.
struct StreamBehaviour {
    uint64_t perCall = UINT64_MAX;
    uint64_t failAt = UINT64_MAX;
    uint64_t endAt = UINT64_MAX;
    bool overAnswer = false;
};

// What a stream did. After a refusal (-1, 0 or an answer past what was
// asked) the plug-in must not call again, and no call may reach past the
// state's bytes.
struct StreamRecord {
    std::vector<unsigned char> bytes;  // moved so far
    bool refused = false;
    int calls = 0;

    // How many bytes the call moves, or the refusal it answers.
    int64_t answer(const StreamBehaviour& b, uint64_t size, uint64_t available) {
        ++calls;
        require(!refused && size > 0 && size <= core::kStateSize - bytes.size());
        if (bytes.size() >= b.failAt) return refuse(-1);
        uint64_t n = size < b.perCall ? size : b.perCall;
        const uint64_t room = b.endAt > bytes.size() ? b.endAt - bytes.size() : 0;
        if (n > room) n = room;
        if (n > available) n = available;
        if (n == 0) return refuse(0);
        return static_cast<int64_t>(n);
    }
    int64_t refuse(int64_t answer) {
        refused = true;
        return answer;
    }
    // The answer after moving n bytes.
    int64_t moved(const StreamBehaviour& b, uint64_t n, uint64_t size) {
        if (!b.overAnswer) return static_cast<int64_t>(n);
        return refuse(static_cast<int64_t>(size + 1));
    }
};

// A state source: the bytes a host read from its project, delivered as the
// behaviour says.
struct FuzzInStream {
    clap_istream stream;
    std::vector<unsigned char> source;
    StreamBehaviour behaviour;
    StreamRecord record;

    FuzzInStream() : stream{this, read} {}
    static int64_t CLAP_CALL read(const clap_istream* s, void* buffer, uint64_t size) {
        FuzzInStream& self = *static_cast<FuzzInStream*>(s->ctx);
        StreamRecord& r = self.record;
        const int64_t n = r.answer(self.behaviour, size, self.source.size() - r.bytes.size());
        if (n <= 0) return n;
        const unsigned char* from = self.source.data() + r.bytes.size();
        std::memcpy(buffer, from, static_cast<size_t>(n));
        r.bytes.insert(r.bytes.end(), from, from + n);
        return r.moved(self.behaviour, static_cast<uint64_t>(n), size);
    }
};

// A state sink: keeps what the plug-in wrote, taken as the behaviour says.
struct FuzzOutStream {
    clap_ostream stream;
    StreamBehaviour behaviour;
    StreamRecord record;

    FuzzOutStream() : stream{this, write} {}
    static int64_t CLAP_CALL write(const clap_ostream* s, const void* buffer, uint64_t size) {
        FuzzOutStream& self = *static_cast<FuzzOutStream*>(s->ctx);
        StreamRecord& r = self.record;
        const int64_t n = r.answer(self.behaviour, size, UINT64_MAX);
        if (n <= 0) return n;
        const auto* from = static_cast<const unsigned char*>(buffer);
        r.bytes.insert(r.bytes.end(), from, from + n);
        return r.moved(self.behaviour, static_cast<uint64_t>(n), size);
    }
};
