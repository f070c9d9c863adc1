#include "clap/process.h"

#include "clap/event_changes.h"
#include "core/parameters.h"
#include "core/run_block.h"
#include "core/run_in_pieces.h"
#include "host/float_mode_guard.h"

namespace clapfx {

namespace {

// A port's two channel pointers of one width, or null where the port is
// missing, has fewer than two channels or lacks a channel of that width.
float* const* channels32(const clap_audio_buffer* port) {
    if (!port || port->channel_count < 2 || !port->data32) return nullptr;
    return port->data32[0] && port->data32[1] ? port->data32 : nullptr;
}

double* const* channels64(const clap_audio_buffer* port) {
    if (!port || port->channel_count < 2 || !port->data64) return nullptr;
    return port->data64[0] && port->data64[1] ? port->data64 : nullptr;
}

void scratchOf(Instance& instance, float* (&channels)[2]) {
    channels[0] = instance.scratch32[0];
    channels[1] = instance.scratch32[1];
}

void scratchOf(Instance& instance, double* (&channels)[2]) {
    channels[0] = instance.scratch64[0];
    channels[1] = instance.scratch64[1];
}

// What a VST 2 host hands over after converting: the nearest float (an
// infinity beyond the float range), or the float exactly.
void convert(const double* from, float* to, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) to[i] = core::hostFloat(from[i]);
}

void convert(const float* from, double* to, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
}

// inputs null: the block runs on silence.
template <class Sample>
void runDirect(Instance& instance, EventChanges& changes, const Sample* const* inputs,
               Sample* const* outputs, uint32_t frames) {
    core::runInPieces(instance.signal, rateOf(instance), instance.settings, changes, inputs,
                      outputs, frames);
}

// The input converted to the output's width, piece by piece. Pieces change no
// result: each runs at the settings in force from its first frame.
template <class Sample, class Other>
void runConverted(Instance& instance, EventChanges& changes, const Other* const* inputs,
                  Sample* const* outputs, uint32_t frames) {
    Sample* converted[2];
    scratchOf(instance, converted);
    uint32_t begin = 0;
    do {
        const uint32_t n = frames - begin < kScratchFrames ? frames - begin : kScratchFrames;
        for (int ch = 0; ch < 2; ++ch) convert(inputs[ch] + begin, converted[ch], n);
        Sample* piece[2] = {outputs[0] + begin, outputs[1] + begin};
        changes.setWindow(begin, begin + n == frames);
        runDirect<Sample>(instance, changes, converted, piece, n);
        begin += n;
    } while (begin < frames);
}

// Both ports' channels of one width, run whole in one run of the signal
// path, as the VST 2 record runs a block. False without both.
template <class Sample>
bool runWhole(Instance& instance, const Sample* const* inputs, Sample* const* outputs,
              uint32_t frames) {
    if (!inputs || !outputs) return false;
    core::runBlock(instance.signal, rateOf(instance), instance.settings.load(), inputs, outputs,
                   frames);
    return true;
}

// The block hosts send nearly always: frames, no event, an input and an
// output port of one width. It costs the host no more than the event count
// and the plug-in no more than the checks a VST 2 block needs; every other
// block takes the general path. False where the block is not of this kind
// (nothing then has changed).
bool runPlainBlock(Instance& instance, const clap_process& process) {
    // Asked first: across the host's call only the instance and the block live.
    if (eventCount(process.in_events) != 0) return false;
    const uint32_t frames = process.frames_count;
    if (frames == 0 || process.audio_inputs_count == 0 || process.audio_outputs_count == 0)
        return false;
    const clap_audio_buffer* input = process.audio_inputs;
    clap_audio_buffer* output = process.audio_outputs;
    if (!input || !output) return false;
    if (!runWhole<double>(instance, channels64(input), channels64(output), frames) &&
        !runWhole<float>(instance, channels32(input), channels32(output), frames))
        return false;
    output->constant_mask = 0;
    return true;
}

// The block at the output's width: the input's where the two agree, else the
// input converted, or silence without one. False when no output can be written.
bool runOnOutput(Instance& instance, EventChanges& changes, const clap_audio_buffer* input,
                 const clap_audio_buffer* output, uint32_t frames) {
    float* const* in32 = channels32(input);
    double* const* in64 = channels64(input);
    float* const* out32 = channels32(output);
    double* const* out64 = channels64(output);
    if (out64 && in64)
        runDirect<double>(instance, changes, in64, out64, frames);
    else if (out32 && in32)
        runDirect<float>(instance, changes, in32, out32, frames);
    else if (out64 && in32)
        runConverted(instance, changes, in32, out64, frames);
    else if (out32 && in64)
        runConverted(instance, changes, in64, out32, frames);
    else if (out64)
        runDirect<double>(instance, changes, nullptr, out64, frames);
    else if (out32)
        runDirect<float>(instance, changes, nullptr, out32, frames);
    else
        return false;
    return true;
}

// Any other block: events, mixed widths, missing ports or channels, 0 frames.
// Kept out of line, so that the plain block's path saves and sets up no more
// than it uses.
[[gnu::noinline]] clap_process_status processGeneralBlock(Instance& instance,
                                                           const clap_process* process) {
    EventChanges changes(process->in_events, instance.settings);
    const clap_audio_buffer* input = process->audio_inputs_count ? process->audio_inputs : nullptr;
    clap_audio_buffer* output = process->audio_outputs_count ? process->audio_outputs : nullptr;
    // No output is ever constant; writing the port's mask is safe whatever its buffers.
    if (output) output->constant_mask = 0;
    // 0 frames: nothing to write, whatever the buffers, only the events.
    if (process->frames_count > 0 &&
        runOnOutput(instance, changes, input, output, process->frames_count))
        return CLAP_PROCESS_CONTINUE;
    changes.applyRest();
    return process->frames_count == 0 ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_ERROR;
}

}  // namespace

clap_process_status processBlock(Instance& instance, const clap_process* process) {
    FloatModeGuard guard;
    if (!process) return CLAP_PROCESS_ERROR;
    if (runPlainBlock(instance, *process)) return CLAP_PROCESS_CONTINUE;
    return processGeneralBlock(instance, process);
}

void flushEvents(Instance& instance, const clap_input_events* in) {
    EventChanges changes(in, instance.settings);
    changes.applyRest();
}

}  // namespace clapfx
