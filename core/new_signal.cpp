/*
 * Seeds a new signal state, and resets a running one around its two saved noise states.
 */
#include "core/new_signal.h"

#include <cstdlib>

namespace core {

void seedNoise(uint32_t& state) {
    // 1 is below the loop's bound, so at least one draw is made; a draw of 0 gives 0 and repeats.
    state = 1;
    while (state < 16386) state = static_cast<uint32_t>(std::rand()) * 0xFFFFFFFFu;
}

dsp::SignalState newSignalState() {
    dsp::SignalState state;
    seedNoise(state.noiseStateL);
    seedNoise(state.noiseStateR);
    return state;
}

void restartCascades(dsp::SignalState& state) {
    const uint32_t noiseL = state.noiseStateL;
    const uint32_t noiseR = state.noiseStateR;
    state = dsp::SignalState{};
    state.noiseStateL = noiseL;
    state.noiseStateR = noiseR;
}

}  // namespace core
