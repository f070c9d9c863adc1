#pragma once

#include <cstdint>

// Seeds one noise state from the C library's rand(), never to zero: the first
// non-zero draw r gives 2^32 - r. Draws from the generator the host shares.
void seedNoise(uint32_t& state);
