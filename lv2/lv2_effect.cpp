#include "lv2/lv2_effect.h"

#include <cfloat>
#include <limits>
#include <new>

#include "dsp/block_values.h"
#include "dsp/process_block.h"
#include "effect/seed_noise.h"

namespace lv2 {

namespace {

// The rate as the VST 2 interface carries it, a float; a rate beyond the
// float range becomes an infinity rather than an undefined conversion.
float rateAsFloat(double rate) {
    if (rate > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (rate < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(rate);
}

// An unconnected control reads as its default.
float control(const float* port, float fallback) {
    return port ? *port : fallback;
}

}  // namespace

Effect* createEffect(double sampleRate) {
    Effect* effect = new (std::nothrow) Effect;
    if (!effect) return nullptr;
    effect->sampleRate = rateAsFloat(sampleRate);
    seedNoise(effect->signal.noiseStateL);
    seedNoise(effect->signal.noiseStateR);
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

// The cascades as a new instance has them; the noise states are not history
// of the signal, and reseeding would draw again from the host's rand().
void restartCascades(Effect& effect) {
    const uint32_t noiseL = effect.signal.noiseStateL;
    const uint32_t noiseR = effect.signal.noiseStateR;
    effect.signal = dsp::SignalState{};
    effect.signal.noiseStateL = noiseL;
    effect.signal.noiseStateR = noiseR;
}

void run(Effect& effect, uint32_t frames) {
    const dsp::BlockValues values = dsp::blockValues(
        effect.sampleRate, control(effect.lowpass, 1.0f), control(effect.hipass, 0.0f));
    if (!effect.input[0] || !effect.input[1] || !effect.output[0] || !effect.output[1]) return;
    // Pieces change no result; they keep each count within the block's int32_t.
    constexpr uint32_t kMaxPiece = dsp::kMaxKernelFrames;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = frames - done < kMaxPiece ? frames - done : kMaxPiece;
        const float* in[2] = {effect.input[0] + done, effect.input[1] + done};
        float* out[2] = {effect.output[0] + done, effect.output[1] + done};
        dsp::processBlock(effect.signal, values, in, out, static_cast<int32_t>(n));
        done += n;
    }
}

}  // namespace lv2
