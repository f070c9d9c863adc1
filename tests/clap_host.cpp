/*
 * Plays the host towards a CLAP plug-in: it loads the library, creates an instance and leads it
 * through activation, processing, events and state. The plug-in calls back through C functions
 * that find their test object by the context pointer in each struct, so those objects must stay in
 * place while a struct is in use. The instance tracks whether it is active and processing, which
 * keeps the calls in the order CLAP demands. Parameter changes wait in a pending list, go out with
 * the next block and are then dropped.
 */
#include "clap_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "test_options.h"

std::string clapPath() {
    return testPathOption("clap");
}

// `initialised` stays false when the symbol is missing or `init` refuses; it then blocks both
// `factory` and the `deinit` in the destructor, which may only follow a successful `init`.
ClapLibrary::ClapLibrary(const std::string& path) : loaded(path) {
    entryPoint = static_cast<const clap_plugin_entry*>(loaded.symbol("clap_entry"));
    initialised = entryPoint && entryPoint->init(path.c_str());
}

ClapLibrary::~ClapLibrary() {
    if (initialised) entryPoint->deinit();
}

const clap_plugin_factory* ClapLibrary::factory() const {
    if (!initialised) return nullptr;
    return static_cast<const clap_plugin_factory*>(entryPoint->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

namespace {

// Offers no extension at all, so the plug-in has to manage without any; the call is only counted.
const void* CLAP_CALL hostExtension(const clap_host* host, const char*) {
    ++TestHost::of(host).calls;
    return nullptr;
}

// Serves as all three of the host's request callbacks (restart, process, main-thread callback):
// counted, never carried out.
void CLAP_CALL hostRequest(const clap_host* host) {
    ++TestHost::of(host).calls;
}

}  // namespace

TestHost::TestHost() {
    host = {CLAP_VERSION_BUILT, this,        "Vaskel2 tests", "quorvane", "", "1.0",
            hostExtension,      hostRequest, hostRequest,     hostRequest};
}

// ---- events ----------------------------------------------------------------

namespace {

uint32_t CLAP_CALL listSize(const clap_input_events* list) {
    return static_cast<uint32_t>(
        static_cast<const std::vector<const clap_event_header*>*>(list->ctx)->size());
}

// An index past the end gives null, and so does an entry made by `addNull`.
const clap_event_header* CLAP_CALL listGet(const clap_input_events* list, uint32_t index) {
    const auto& events = *static_cast<const std::vector<const clap_event_header*>*>(list->ctx);
    return index < events.size() ? events[index] : nullptr;
}

}  // namespace

// The list points into this very object, so it is good only while the object lives at this
// address.
EventList::EventList() {
    list = {&events, listSize, listGet};
}

// Zeroed first, so padding bytes are defined as well. The -1 in note, port, channel and key makes
// the change apply to the whole plug-in, not to a single note.
clap_event_param_value EventList::parameterValue(uint32_t time, clap_id id, double value) {
    clap_event_param_value event;
    std::memset(&event, 0, sizeof event);
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    event.cookie = nullptr;
    event.note_id = -1;
    event.port_index = event.channel = event.key = -1;
    event.value = value;
    return event;
}

// Copies the event, so the caller's may be a temporary. The size is rounded up to whole
// `max_align_t` units to align any event type: with units of 16 bytes, 40 bytes take (40 + 15) /
// 16 = 3 units. Growing `storage` moves only the owning pointers, not the blocks, so the addresses
// already in `events` stay valid.
void EventList::addRaw(const clap_event_header* header, size_t bytes) {
    const size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    storage.emplace_back(new std::max_align_t[units]());
    std::memcpy(storage.back().get(), header, bytes);
    events.push_back(reinterpret_cast<const clap_event_header*>(storage.back().get()));
}

void EventList::addNull() {
    events.push_back(nullptr);
}

void EventList::clear() {
    events.clear();
    storage.clear();
}

namespace {

// Accepts every event; `processPorts` later expects that none came.
bool CLAP_CALL takeEvent(const clap_output_events* list, const clap_event_header*) {
    ++static_cast<OutputEvents*>(list->ctx)->pushed;
    return true;
}

// Takes at most `perCall` bytes a call and fails once `failAt` bytes are stored; a negative
// `failAt` means never. With `perCall` 3 and `failAt` 5, a plug-in writing 8 bytes gets 3, then 2,
// then -1.
int64_t CLAP_CALL writeBytes(const clap_ostream* stream, const void* buffer, uint64_t size) {
    OutputStream& s = *static_cast<OutputStream*>(stream->ctx);
    ++s.calls;
    if (s.failAt >= 0 && s.bytes.size() >= static_cast<uint64_t>(s.failAt)) return -1;
    uint64_t n = size < s.perCall ? size : s.perCall;
    if (s.failAt >= 0) n = std::min<uint64_t>(n, static_cast<uint64_t>(s.failAt) - s.bytes.size());
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    s.bytes.insert(s.bytes.end(), bytes, bytes + n);
    return static_cast<int64_t>(n);
}

int64_t CLAP_CALL readBytes(const clap_istream* stream, void* buffer, uint64_t size) {
    InputStream& s = *static_cast<InputStream*>(stream->ctx);
    ++s.calls;
    if (s.failAt >= 0 && s.position >= static_cast<uint64_t>(s.failAt)) return -1;
    // Claims one byte more than was asked for and writes nothing, to see how the plug-in takes an
    // impossible count.
    if (s.overAnswer) return static_cast<int64_t>(size + 1);
    uint64_t end = s.bytes.size();
    if (s.endAt >= 0) end = std::min<uint64_t>(end, static_cast<uint64_t>(s.endAt));
    if (s.failAt >= 0) end = std::min<uint64_t>(end, static_cast<uint64_t>(s.failAt));
    // The inner `min` keeps the unsigned difference from wrapping when the position is past the
    // end. With 8 bytes, `perCall` 3 and `endAt` 5, the calls give 3, 2 and then 0, the end of the
    // stream.
    uint64_t n = std::min<uint64_t>({size, s.perCall, end - std::min<uint64_t>(end, s.position)});
    if (n == 0) return s.failAt >= 0 && s.position >= static_cast<uint64_t>(s.failAt) ? -1 : 0;
    std::memcpy(buffer, s.bytes.data() + s.position, n);
    s.position += n;
    return static_cast<int64_t>(n);
}

}  // namespace

OutputEvents::OutputEvents() {
    list = {this, takeEvent};
}

OutputStream::OutputStream() {
    stream = {this, writeBytes};
}

InputStream::InputStream(std::vector<unsigned char> from) : bytes(std::move(from)) {
    stream = {this, readBytes};
}

// ---- instance --------------------------------------------------------------

ClapInstance::ClapInstance(const ClapLibrary& library, double sampleRate, bool activated) {
    const clap_plugin_factory* factory = library.factory();
    if (!factory) return;
    plugin = factory->create_plugin(factory, &testHost.host, "com.quorvane.vaskel2");
    if (!plugin) return;
    // A plug-in that fails `init` must still be destroyed. The pointer is then cleared, so the
    // destructor does not do it again.
    if (!plugin->init(plugin)) {
        plugin->destroy(plugin);
        plugin = nullptr;
        return;
    }
    if (activated) activate(sampleRate);
}

ClapInstance::~ClapInstance() {
    if (!plugin) return;
    deactivate();
    plugin->destroy(plugin);
}

const clap_plugin_params* ClapInstance::params() const {
    return extension<clap_plugin_params>(CLAP_EXT_PARAMS);
}

const clap_plugin_state* ClapInstance::state() const {
    return extension<clap_plugin_state>(CLAP_EXT_STATE);
}

// Also serves to change the rate of a running instance, since it deactivates first. Blocks of 1 to
// 4096 frames are announced.
void ClapInstance::activate(double sampleRate) {
    deactivate();
    active = plugin->activate(plugin, sampleRate, 1, 4096);
    EXPECT_TRUE(active) << "activate at " << sampleRate << " Hz";
    startProcessing();
}

// Does nothing unless active and stopped, so repeated calls are harmless.
void ClapInstance::startProcessing() {
    if (!active || processing) return;
    processing = plugin->start_processing(plugin);
    EXPECT_TRUE(processing) << "start_processing";
}

void ClapInstance::stopProcessing() {
    if (processing) plugin->stop_processing(plugin);
    processing = false;
}

// CLAP wants processing stopped before deactivation; both steps are skipped if not due, so
// `activate` and the destructor can call this in any state.
void ClapInstance::deactivate() {
    stopProcessing();
    if (active) plugin->deactivate(plugin);
    active = false;
}

clap_process_status ClapInstance::processPorts(const clap_audio_buffer* inputs, uint32_t inputCount,
                                               clap_audio_buffer* outputs, uint32_t outputCount,
                                               uint32_t frames, const clap_input_events* events) {
    OutputEvents out;
    clap_process block;
    block.steady_time = steadyTime;
    block.frames_count = frames;
    block.transport = nullptr;
    block.audio_inputs = inputs;
    block.audio_outputs = outputs;
    block.audio_inputs_count = inputCount;
    block.audio_outputs_count = outputCount;
    block.in_events = events;
    block.out_events = &out.list;
    // The block already holds its own start time; this moves the clock on for the next one.
    steadyTime += frames;
    const clap_process_status status = plugin->process(plugin, &block);
    EXPECT_EQ(out.pushed, 0) << "the plug-in pushed events";
    return status;
}

clap_process_status ClapInstance::process(float* const* inputs, float* const* outputs,
                                          uint32_t frames, const clap_input_events* events) {
    clap_audio_buffer in = {const_cast<float**>(inputs), nullptr, 2, 0, 0};
    // The mask starts with every bit set, so the check below shows that the plug-in itself cleared
    // it.
    clap_audio_buffer out = {const_cast<float**>(outputs), nullptr, 2, 0, ~uint64_t{0}};
    const clap_process_status status = processPorts(&in, 1, &out, 1, frames, events);
    EXPECT_EQ(out.constant_mask, 0u);
    return status;
}

clap_process_status ClapInstance::process(double* const* inputs, double* const* outputs,
                                          uint32_t frames, const clap_input_events* events) {
    clap_audio_buffer in = {nullptr, const_cast<double**>(inputs), 2, 0, 0};
    clap_audio_buffer out = {nullptr, const_cast<double**>(outputs), 2, 0, ~uint64_t{0}};
    const clap_process_status status = processPorts(&in, 1, &out, 1, frames, events);
    EXPECT_EQ(out.constant_mask, 0u);
    return status;
}

// A refused id gives NaN, which no comparison takes for a real value.
double ClapInstance::value(clap_id id) const {
    double v = 0.0;
    return params()->get_value(plugin, id, &v) ? v : std::nan("");
}

std::vector<unsigned char> ClapInstance::save() const {
    OutputStream out;
    EXPECT_TRUE(state()->save(plugin, &out.stream));
    return out.bytes;
}

// Nothing reaches the plug-in yet: both changes wait for frame 0 of the next block.
void ClapInstance::setParameters(float lowpass, float hipass) {
    pending.add(EventList::parameterValue(0, 0, lowpass));
    pending.add(EventList::parameterValue(0, 1, hipass));
}

// The cast to `uint32_t` and the event list select the overload above. The list is cleared only
// after the call, as the plug-in reads the events during it.
void ClapInstance::process(float** inputs, float** outputs, int32_t frames) {
    EXPECT_EQ(process(inputs, outputs, static_cast<uint32_t>(frames), pending.get()),
              CLAP_PROCESS_CONTINUE);
    pending.clear();
}

void ClapInstance::process(double** inputs, double** outputs, int32_t frames) {
    EXPECT_EQ(process(inputs, outputs, static_cast<uint32_t>(frames), pending.get()),
              CLAP_PROCESS_CONTINUE);
    pending.clear();
}

// The changes go behind those `setParameters` left at frame 0, so the times still do not decrease,
// as CLAP requires. The three-argument `process` then sends and clears them all.
template <class Sample>
void ClapInstance::processWithChanges(Sample** inputs, Sample** outputs, int32_t frames,
                                      const ChangeList& changes) {
    for (const ParameterChange& c : changes)
        pending.add(EventList::parameterValue(static_cast<uint32_t>(c.frame), c.id, c.value));
    process(inputs, outputs, frames);
}

void ClapInstance::process(float** inputs, float** outputs, int32_t frames,
                           const ChangeList& changes) {
    processWithChanges(inputs, outputs, frames, changes);
}

void ClapInstance::process(double** inputs, double** outputs, int32_t frames,
                           const ChangeList& changes) {
    processWithChanges(inputs, outputs, frames, changes);
}
