/*
 * Redraws from rand() until the state reaches at least 16386.
 */
#include "effect/seed_noise.h"

#include <cstdlib>

void seedNoise(uint32_t& state) {
    state = 1;
    while (state < 16386) state = static_cast<uint32_t>(std::rand()) * 0xFFFFFFFFu;
}
