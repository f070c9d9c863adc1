/*
 * Keeps one instance's state between the host's calls. Port pointers are only stored as they
 * arrive and first read when a block runs, so ports may be connected in any order. Each block then
 * goes to core with the stored rate, signal state and buffers.
 */
#include "lv2/lv2_effect.h"

#include <new>

#include "core/new_signal.h"
#include "core/run_block.h"

namespace lv2 {

namespace {

// An unconnected control reads as its default.
float control(const float* port, float fallback) {
    return port ? *port : fallback;
}

}  // namespace

Effect* createEffect(double sampleRate) {
    Effect* effect = new (std::nothrow) Effect;
    // The nothrow form makes a failed allocation a null handle for the host instead of an
    // exception crossing the C interface.
    if (!effect) return nullptr;
    // The rate as the VST 2 interface carries it, a float.
    effect->sampleRate = core::hostFloat(sampleRate);
    effect->signal = core::newSignalState();
    return effect;
}

void destroyEffect(Effect* effect) {
    delete effect;
}

void connectPort(Effect& effect, uint32_t port, void* data) {
    float* buffer = static_cast<float*>(data);
    switch (port) {
        case kLeftIn:
        case kRightIn:
            // The port's distance from the left one is the channel: kRightIn - kLeftIn = 1 - 0 =
            // 1.
            effect.input[port - kLeftIn] = buffer;
            break;
        case kLeftOut:
        case kRightOut:
            effect.output[port - kLeftOut] = buffer;
            break;
        case kLowpass:
            effect.lowpass = buffer;
            break;
        case kHipass:
            effect.hipass = buffer;
            break;
        default:
            break;
    }
}

void restartCascades(Effect& effect) {
    core::restartCascades(effect.signal);
}

void run(Effect& effect, uint32_t frames) {
    core::Settings settings;
    settings.lowpass = control(effect.lowpass, settings.lowpass);
    settings.hipass = control(effect.hipass, settings.hipass);
    // Returning here leaves the signal state where it was and any connected output buffer
    // unwritten.
    if (!effect.input[0] || !effect.input[1] || !effect.output[0] || !effect.output[1]) return;
    core::runBlock(effect.signal, effect.sampleRate, settings, effect.input, effect.output, frames);
}

}  // namespace lv2
