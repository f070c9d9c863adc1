// Binary interface shared with CLAP hosts: the entry, the plug-in factory and
// descriptor, the plug-in and host structs, processing with its buffers and
// events, and the extensions this plug-in offers (audio ports, parameters,
// state, latency, tail). Plain C structs of data and function pointers,
// written from the published layout; sizes and key offsets are checked by
// static_asserts for 64-bit targets, 32-bit Windows and 32-bit Linux.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define CLAP_CALL __cdecl
#else
#define CLAP_CALL
#endif

extern "C" {

using clap_id = uint32_t;
constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

// The interface version these declarations follow; 1.x hosts load it.
constexpr clap_version CLAP_VERSION_BUILT = {1, 2, 10};

constexpr uint32_t CLAP_NAME_SIZE = 256;
constexpr uint32_t CLAP_PATH_SIZE = 1024;

// ---- entry and factory ----------------------------------------------------

// The library's one export. init comes first, deinit last; neither runs
// concurrently with any other call into the library.
struct clap_plugin_entry {
    clap_version clap_version;
    bool(CLAP_CALL* init)(const char* plugin_path);
    void(CLAP_CALL* deinit)();
    const void*(CLAP_CALL* get_factory)(const char* factory_id);  // thread-safe
};

constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

struct clap_plugin_descriptor {
    clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;  // ends with a null pointer
};

struct clap_host;
struct clap_plugin;

// Every function thread-safe. The descriptors stay valid until deinit.
struct clap_plugin_factory {
    uint32_t(CLAP_CALL* get_plugin_count)(const clap_plugin_factory* factory);
    const clap_plugin_descriptor*(CLAP_CALL* get_plugin_descriptor)(
        const clap_plugin_factory* factory, uint32_t index);
    // Calls no host function; the instance is freed by its own destroy.
    const clap_plugin*(CLAP_CALL* create_plugin)(const clap_plugin_factory* factory,
                                                 const clap_host* host, const char* plugin_id);
};

// ---- plug-in and host -----------------------------------------------------

struct clap_process;

using clap_process_status = int32_t;
constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

// Allocated and filled in by the plug-in; the host passes it back to each call.
struct clap_plugin {
    const clap_plugin_descriptor* desc;
    void* plugin_data;                                    // the plug-in's own
    bool(CLAP_CALL* init)(const clap_plugin* plugin);     // main thread
    void(CLAP_CALL* destroy)(const clap_plugin* plugin);  // main thread, inactive
    bool(CLAP_CALL* activate)(const clap_plugin* plugin,  // main thread, inactive
                              double sample_rate, uint32_t min_frames_count,
                              uint32_t max_frames_count);
    void(CLAP_CALL* deactivate)(const clap_plugin* plugin);             // main thread, active
    bool(CLAP_CALL* start_processing)(const clap_plugin* plugin);       // audio thread, active
    void(CLAP_CALL* stop_processing)(const clap_plugin* plugin);        // audio thread, processing
    void(CLAP_CALL* reset)(const clap_plugin* plugin);                  // audio thread, active
    clap_process_status(CLAP_CALL* process)(const clap_plugin* plugin,  // audio thread
                                            const clap_process* process);
    const void*(CLAP_CALL* get_extension)(const clap_plugin* plugin,  // thread-safe
                                          const char* id);
    void(CLAP_CALL* on_main_thread)(const clap_plugin* plugin);  // main thread
};

// Owned by the host, valid until after the instance's destroy.
struct clap_host {
    clap_version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void*(CLAP_CALL* get_extension)(const clap_host* host, const char* extension_id);
    void(CLAP_CALL* request_restart)(const clap_host* host);
    void(CLAP_CALL* request_process)(const clap_host* host);
    void(CLAP_CALL* request_callback)(const clap_host* host);
};

// ---- events ---------------------------------------------------------------

struct clap_event_header {
    uint32_t size;  // of the whole event, header included
    uint32_t time;  // frame inside the block
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
constexpr uint16_t CLAP_EVENT_PARAM_VALUE = 5;
constexpr uint16_t CLAP_EVENT_PARAM_MOD = 6;
constexpr uint16_t CLAP_EVENT_TRANSPORT = 9;
constexpr uint32_t CLAP_EVENT_IS_LIVE = 1;
constexpr uint32_t CLAP_EVENT_DONT_RECORD = 2;

struct clap_event_param_value {
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;  // -1: any
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;  // the plain value
};

// Only passed by pointer here; the plug-in does not read the transport.
struct clap_event_transport;

// Owned by the host; valid during the call that hands them over.
struct clap_input_events {
    void* ctx;
    uint32_t(CLAP_CALL* size)(const clap_input_events* list);
    const clap_event_header*(CLAP_CALL* get)(const clap_input_events* list, uint32_t index);
};

struct clap_output_events {
    void* ctx;
    bool(CLAP_CALL* try_push)(const clap_output_events* list, const clap_event_header* event);
};

// ---- processing -----------------------------------------------------------

struct clap_audio_buffer {
    float** data32;   // channel_count channel pointers, or null
    double** data64;  // likewise for 64-bit samples
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;  // bit i: every sample of channel i equals its first
};

// Every pointer in it is valid during that process call only.
struct clap_process {
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// ---- extensions -----------------------------------------------------------

constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
constexpr const char* CLAP_EXT_PARAMS = "clap.params";
constexpr const char* CLAP_EXT_STATE = "clap.state";
constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
constexpr const char* CLAP_EXT_TAIL = "clap.tail";

constexpr uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1;
constexpr uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2;
constexpr uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 4;
constexpr uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 8;
constexpr const char* CLAP_PORT_STEREO = "stereo";

struct clap_audio_port_info {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};

// Both main thread, inactive.
struct clap_plugin_audio_ports {
    uint32_t(CLAP_CALL* count)(const clap_plugin* plugin, bool is_input);
    bool(CLAP_CALL* get)(const clap_plugin* plugin, uint32_t index, bool is_input,
                         clap_audio_port_info* info);
};

constexpr uint32_t CLAP_PARAM_IS_STEPPED = 1;
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE = 32;
constexpr uint32_t CLAP_PARAM_IS_MODULATABLE = 1024;

struct clap_param_info {
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

// Main thread, but flush: audio thread while active, never during process.
struct clap_plugin_params {
    uint32_t(CLAP_CALL* count)(const clap_plugin* plugin);
    bool(CLAP_CALL* get_info)(const clap_plugin* plugin, uint32_t param_index,
                              clap_param_info* param_info);
    bool(CLAP_CALL* get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool(CLAP_CALL* value_to_text)(const clap_plugin* plugin, clap_id param_id, double value,
                                   char* out_buffer, uint32_t out_buffer_capacity);
    bool(CLAP_CALL* text_to_value)(const clap_plugin* plugin, clap_id param_id,
                                   const char* param_value_text, double* out_value);
    void(CLAP_CALL* flush)(const clap_plugin* plugin, const clap_input_events* in,
                           const clap_output_events* out);
};

// read and write move up to size bytes and answer how many: 0 at the end of
// the input, -1 on error.
struct clap_istream {
    void* ctx;
    int64_t(CLAP_CALL* read)(const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream {
    void* ctx;
    int64_t(CLAP_CALL* write)(const clap_ostream* stream, const void* buffer, uint64_t size);
};

// Both main thread; load may arrive while the audio thread processes.
struct clap_plugin_state {
    bool(CLAP_CALL* save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool(CLAP_CALL* load)(const clap_plugin* plugin, const clap_istream* stream);
};

// Main thread, while active or being activated.
struct clap_plugin_latency {
    uint32_t(CLAP_CALL* get)(const clap_plugin* plugin);
};

// Main or audio thread. INT32_MAX and above: the tail never ends.
struct clap_plugin_tail {
    uint32_t(CLAP_CALL* get)(const clap_plugin* plugin);
};

}  // extern "C"

// ---- the layout a host expects --------------------------------------------

static_assert(sizeof(clap_version) == 12, "clap_version layout");
static_assert(sizeof(clap_event_header) == 16, "clap_event_header layout");
static_assert(offsetof(clap_event_header, space_id) == 8, "clap_event_header layout");
static_assert(offsetof(clap_event_header, flags) == 12, "clap_event_header layout");
static_assert(offsetof(clap_audio_port_info, flags) == 260, "clap_audio_port_info layout");
static_assert(offsetof(clap_audio_port_info, channel_count) == 264, "clap_audio_port_info layout");

#if INTPTR_MAX == INT64_MAX
static_assert(offsetof(clap_plugin_entry, init) == 16, "clap_plugin_entry layout");
static_assert(offsetof(clap_plugin_entry, get_factory) == 32, "clap_plugin_entry layout");
static_assert(sizeof(clap_plugin_entry) == 40, "clap_plugin_entry layout");
static_assert(sizeof(clap_plugin_factory) == 24, "clap_plugin_factory layout");
static_assert(offsetof(clap_plugin_descriptor, id) == 16, "clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin_descriptor, version) == 64, "clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin_descriptor, features) == 80, "clap_plugin_descriptor layout");
static_assert(sizeof(clap_plugin_descriptor) == 88, "clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin, init) == 16, "clap_plugin layout");
static_assert(offsetof(clap_plugin, process) == 72, "clap_plugin layout");
static_assert(offsetof(clap_plugin, on_main_thread) == 88, "clap_plugin layout");
static_assert(sizeof(clap_plugin) == 96, "clap_plugin layout");
static_assert(offsetof(clap_host, host_data) == 16, "clap_host layout");
static_assert(offsetof(clap_host, get_extension) == 56, "clap_host layout");
static_assert(sizeof(clap_host) == 88, "clap_host layout");
static_assert(offsetof(clap_event_param_value, cookie) == 24, "clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, key) == 40, "clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, value) == 48, "clap_event_param_value layout");
static_assert(sizeof(clap_event_param_value) == 56, "clap_event_param_value layout");
static_assert(offsetof(clap_input_events, get) == 16, "clap_input_events layout");
static_assert(offsetof(clap_audio_buffer, channel_count) == 16, "clap_audio_buffer layout");
static_assert(offsetof(clap_audio_buffer, constant_mask) == 24, "clap_audio_buffer layout");
static_assert(sizeof(clap_audio_buffer) == 32, "clap_audio_buffer layout");
static_assert(offsetof(clap_process, frames_count) == 8, "clap_process layout");
static_assert(offsetof(clap_process, audio_inputs) == 24, "clap_process layout");
static_assert(offsetof(clap_process, audio_inputs_count) == 40, "clap_process layout");
static_assert(offsetof(clap_process, out_events) == 56, "clap_process layout");
static_assert(sizeof(clap_process) == 64, "clap_process layout");
static_assert(offsetof(clap_audio_port_info, port_type) == 272, "clap_audio_port_info layout");
static_assert(sizeof(clap_audio_port_info) == 288, "clap_audio_port_info layout");
static_assert(offsetof(clap_param_info, name) == 16, "clap_param_info layout");
static_assert(offsetof(clap_param_info, module) == 272, "clap_param_info layout");
static_assert(offsetof(clap_param_info, min_value) == 1296, "clap_param_info layout");
static_assert(sizeof(clap_param_info) == 1320, "clap_param_info layout");
static_assert(offsetof(clap_plugin_params, flush) == 40, "clap_plugin_params layout");
static_assert(offsetof(clap_plugin_state, load) == 8, "clap_plugin_state layout");
static_assert(offsetof(clap_istream, read) == 8, "clap_istream layout");
#else
static_assert(offsetof(clap_plugin_entry, init) == 12, "clap_plugin_entry layout");
static_assert(offsetof(clap_plugin_entry, get_factory) == 20, "clap_plugin_entry layout");
static_assert(sizeof(clap_plugin_entry) == 24, "clap_plugin_entry layout");
static_assert(sizeof(clap_plugin_factory) == 12, "clap_plugin_factory layout");
static_assert(offsetof(clap_plugin_descriptor, id) == 12, "clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin_descriptor, version) == 36, "clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin_descriptor, features) == 44, "clap_plugin_descriptor layout");
static_assert(sizeof(clap_plugin_descriptor) == 48, "clap_plugin_descriptor layout");
static_assert(offsetof(clap_plugin, init) == 8, "clap_plugin layout");
static_assert(offsetof(clap_plugin, process) == 36, "clap_plugin layout");
static_assert(offsetof(clap_plugin, on_main_thread) == 44, "clap_plugin layout");
static_assert(sizeof(clap_plugin) == 48, "clap_plugin layout");
static_assert(offsetof(clap_host, host_data) == 12, "clap_host layout");
static_assert(offsetof(clap_host, get_extension) == 32, "clap_host layout");
static_assert(sizeof(clap_host) == 48, "clap_host layout");
static_assert(offsetof(clap_event_param_value, cookie) == 20, "clap_event_param_value layout");
static_assert(offsetof(clap_event_param_value, key) == 32, "clap_event_param_value layout");
static_assert(offsetof(clap_input_events, get) == 8, "clap_input_events layout");
static_assert(offsetof(clap_audio_buffer, channel_count) == 8, "clap_audio_buffer layout");
static_assert(offsetof(clap_audio_buffer, constant_mask) == 16, "clap_audio_buffer layout");
static_assert(sizeof(clap_audio_buffer) == 24, "clap_audio_buffer layout");
static_assert(offsetof(clap_process, frames_count) == 8, "clap_process layout");
static_assert(offsetof(clap_process, audio_inputs) == 16, "clap_process layout");
static_assert(offsetof(clap_process, audio_inputs_count) == 24, "clap_process layout");
static_assert(offsetof(clap_process, out_events) == 36, "clap_process layout");
static_assert(sizeof(clap_process) == 40, "clap_process layout");
static_assert(offsetof(clap_audio_port_info, port_type) == 268, "clap_audio_port_info layout");
static_assert(sizeof(clap_audio_port_info) == 276, "clap_audio_port_info layout");
static_assert(offsetof(clap_param_info, name) == 12, "clap_param_info layout");
static_assert(offsetof(clap_param_info, module) == 268, "clap_param_info layout");
static_assert(offsetof(clap_plugin_params, flush) == 20, "clap_plugin_params layout");
static_assert(offsetof(clap_plugin_state, load) == 4, "clap_plugin_state layout");
static_assert(offsetof(clap_istream, read) == 4, "clap_istream layout");
#if defined(_WIN32)
// 8-byte members align to 8 on 32-bit Windows.
static_assert(offsetof(clap_event_param_value, value) == 40, "clap_event_param_value layout");
static_assert(sizeof(clap_event_param_value) == 48, "clap_event_param_value layout");
static_assert(offsetof(clap_param_info, min_value) == 1296, "clap_param_info layout");
static_assert(sizeof(clap_param_info) == 1320, "clap_param_info layout");
#else
// ... and to 4 on 32-bit Linux.
static_assert(offsetof(clap_event_param_value, value) == 36, "clap_event_param_value layout");
static_assert(sizeof(clap_event_param_value) == 44, "clap_event_param_value layout");
static_assert(offsetof(clap_param_info, min_value) == 1292, "clap_param_info layout");
static_assert(sizeof(clap_param_info) == 1316, "clap_param_info layout");
#endif
#endif
