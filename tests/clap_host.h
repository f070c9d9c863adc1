// A small CLAP host of our own for the tests: the built .clap loaded as hosts
// load it (the library, its clap_entry, init, the plug-in factory), instances
// created with a host struct of ours and driven only through the plug-in
// struct and its extensions, with event lists, audio buffers of either width
// and streams that move few bytes per call or fail.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "change_session.h"
#include "clap/clap_abi.h"
#include "plugin_library.h"
#include "random_session.h"

// The .clap under test: --clap=PATH.
std::string clapPath();

// The loaded library, initialised (once) while this lives.
class ClapLibrary {
public:
    explicit ClapLibrary(const std::string& path);
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    // Loaded, clap_entry found and init answered true.
    bool ready() const { return initialised; }
    const clap_plugin_entry* entry() const { return entryPoint; }
    // The plug-in factory, or null.
    const clap_plugin_factory* factory() const;
    const PluginLibrary& library() const { return loaded; }

private:
    PluginLibrary loaded;
    const clap_plugin_entry* entryPoint = nullptr;
    bool initialised = false;
};

// Our host struct: every callback counts its calls; get_extension offers nothing.
struct TestHost {
    clap_host host;
    std::atomic<int> calls{0};
    TestHost();
    static TestHost& of(const clap_host* host) { return *static_cast<TestHost*>(host->host_data); }
};

// Input events as a host hands them: owned copies, in the order added.
class EventList {
public:
    EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    static clap_event_param_value parameterValue(uint32_t time, clap_id id, double value);
    void add(const clap_event_param_value& event) { addRaw(&event.header, sizeof event); }
    // Any event, `bytes` long from header (a size field that lies included).
    void addRaw(const clap_event_header* header, size_t bytes);
    void addNull();  // the list answers a null event at this index
    void clear();
    size_t size() const { return events.size(); }
    const clap_input_events* get() const { return &list; }

private:
    clap_input_events list;
    std::vector<std::unique_ptr<std::max_align_t[]>> storage;
    std::vector<const clap_event_header*> events;
};

// An output list that takes and counts whatever the plug-in pushes.
struct OutputEvents {
    clap_output_events list;
    int pushed = 0;
    OutputEvents();
};

// A stream that writes into bytes, at most perCall bytes a call; at byte
// failAt (if not negative) the write answers -1.
struct OutputStream {
    clap_ostream stream;
    std::vector<unsigned char> bytes;
    uint64_t perCall = UINT64_MAX;
    int64_t failAt = -1;
    int calls = 0;
    OutputStream();
};

// A stream that reads from bytes, at most perCall bytes a call; at byte
// failAt the read answers -1, at byte endAt (or the end of bytes) 0. An
// answer of overAnswer (if not 0) claims more bytes than were asked.
struct InputStream {
    clap_istream stream;
    std::vector<unsigned char> bytes;
    uint64_t perCall = UINT64_MAX;
    int64_t failAt = -1;
    int64_t endAt = -1;
    bool overAnswer = false;
    size_t position = 0;
    int calls = 0;
    explicit InputStream(std::vector<unsigned char> from);
};

// One instance: created through the factory with a TestHost, initialised,
// activated at the given rate (blocks of 1 to 4096 frames announced) and
// processing, as a host has it before the first block; or, not `activated`,
// only created and initialised. The destructor stops, deactivates and
// destroys it.
class ClapInstance : public ProcessingSubject, public ChangingSubject {
public:
    ClapInstance(const ClapLibrary& library, double sampleRate, bool activated = true);
    ~ClapInstance() override;
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    bool valid() const { return plugin != nullptr; }
    const clap_plugin* get() const { return plugin; }
    TestHost& host() { return testHost; }

    template <class Extension>
    const Extension* extension(const char* id) const {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }
    const clap_plugin_params* params() const;
    const clap_plugin_state* state() const;

    // Lifecycle as a host drives it: deactivate stops processing first,
    // activate starts it after.
    void activate(double sampleRate);
    void deactivate();
    void startProcessing();
    void stopProcessing();
    void reset() { plugin->reset(plugin); }

    // One block through process: 2 channels each way, the events given.
    clap_process_status process(float* const* inputs, float* const* outputs, uint32_t frames,
                                const clap_input_events* events);
    clap_process_status process(double* const* inputs, double* const* outputs, uint32_t frames,
                                const clap_input_events* events);
    // Any ports at all.
    clap_process_status processPorts(const clap_audio_buffer* inputs, uint32_t inputCount,
                                     clap_audio_buffer* outputs, uint32_t outputCount,
                                     uint32_t frames, const clap_input_events* events);

    double value(clap_id id) const;           // get_value; NaN where it answers false
    std::vector<unsigned char> save() const;  // through a stream taking all at once

    // As a ProcessingSubject: parameters arrive as events at frame 0 of the
    // next block. A new rate deactivates and activates again, which also
    // brings the cascades to rest (unlike the VST 2 record's): sessions
    // against that record keep the rate.
    void setSampleRate(float rate) override { activate(rate); }
    void setParameters(float lowpass, float hipass) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    void process(double** inputs, double** outputs, int32_t frames) override;
    // As a ChangingSubject: each change an event at its frame.
    void process(float** inputs, float** outputs, int32_t frames,
                 const ChangeList& changes) override;
    void process(double** inputs, double** outputs, int32_t frames,
                 const ChangeList& changes) override;

private:
    TestHost testHost;
    const clap_plugin* plugin = nullptr;
    bool active = false, processing = false;
    int64_t steadyTime = 0;
    EventList pending;  // setParameters' events for the next block

    template <class Sample>
    void processWithChanges(Sample** inputs, Sample** outputs, int32_t frames,
                            const ChangeList& changes);
};
