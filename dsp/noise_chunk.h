// The noise states of a stretch of frames, made faster than one step at a
// time: the xorshift step is six dependent integer operations, so a serial
// generator takes about six cycles a frame whatever else the loop does.
//
// Four SSE2 lanes each run their own quarter of a chunk, from starting points
// reached with a jump-ahead: the step is linear over GF(2), so k steps from s
// are M^k s = T[0][byte 0 of s] ^ T[1][byte 1] ^ T[2][byte 2] ^ T[3][byte 3],
// with the tables made at compile time. Static helpers, for the same reason
// as in noise.h.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "dsp/noise.h"

namespace dsp {

constexpr int kNoiseLanes = 4;
// Steps per lane, a multiple of 4 (the transpose): the long stretch for the
// body of a block, where fewer chunks start fewer jumps, the short one for the
// chunk that fillNoiseChunk makes and for short blocks.
constexpr int kLongNoiseStretch = 32;
constexpr int kShortNoiseStretch = 16;
constexpr int kNoiseChunk = kNoiseLanes * kShortNoiseStretch;

struct NoiseJump {
    uint32_t byByte[4][256];
};

constexpr uint32_t noiseAfter(uint32_t s, int steps) {
    for (int i = 0; i < steps; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
    }
    return s;
}

// By linearity, the image of each byte value at each position is enough.
constexpr NoiseJump makeNoiseJump(int steps) {
    NoiseJump jump{};
    for (int b = 0; b < 4; ++b)
        for (uint32_t v = 0; v < 256; ++v) jump.byByte[b][v] = noiseAfter(v << (8 * b), steps);
    return jump;
}

// Jumps of the short stretch times 1, 2 and 4.
inline constexpr NoiseJump kNoiseJumps[3] = {makeNoiseJump(kShortNoiseStretch),
                                             makeNoiseJump(2 * kShortNoiseStretch),
                                             makeNoiseJump(4 * kShortNoiseStretch)};

// The state `steps` (16, 32 or 64) steps after s.
template <int kSteps>
static inline uint32_t jumpNoise(uint32_t s) {
    constexpr int kTable = kSteps == kShortNoiseStretch       ? 0
                           : kSteps == 2 * kShortNoiseStretch ? 1
                                                              : 2;
    static_assert(kSteps == kShortNoiseStretch << kTable, "a jump of a tabled length");
    const NoiseJump& jump = kNoiseJumps[kTable];
    return jump.byByte[0][s & 0xFF] ^ jump.byByte[1][(s >> 8) & 0xFF] ^
           jump.byByte[2][(s >> 16) & 0xFF] ^ jump.byByte[3][s >> 24];
}

static inline __m128i advanceNoiseLanes(__m128i s) {
    s = _mm_xor_si128(s, _mm_slli_epi32(s, 13));
    s = _mm_xor_si128(s, _mm_srli_epi32(s, 17));
    return _mm_xor_si128(s, _mm_slli_epi32(s, 5));
}

// The lanes as they are and after each of the next four steps; `lanes`
// moves on by four steps (to step[4]).
static inline void fourNoiseSteps(__m128i& lanes, __m128i (&step)[5]) {
    step[0] = lanes;
    for (int k = 1; k < 5; ++k) step[k] = advanceNoiseLanes(step[k - 1]);
    lanes = step[4];
}

// The four lanes' starting states for the chunk from `start`: 0, 1, 2 and 3
// stretches on. Sets `end` to the chunk's end, 4 stretches on.
template <int kStretch>
static inline __m128i noiseLaneStarts(uint32_t start, uint32_t& end) {
    const uint32_t second = jumpNoise<kStretch>(start);
    const uint32_t third = jumpNoise<2 * kStretch>(start);
    const uint32_t fourth = jumpNoise<kStretch>(third);
    end = jumpNoise<2 * kStretch>(third);
    return _mm_set_epi32(static_cast<int>(fourth), static_cast<int>(third),
                         static_cast<int>(second), static_cast<int>(start));
}

// Four successive steps a, b, c, d of the four lanes, as four successive
// steps of each lane: lane[j] = [a_j, b_j, c_j, d_j].
static inline void transposeNoise(__m128i a, __m128i b, __m128i c, __m128i d, __m128i (&lane)[4]) {
    const __m128i ab01 = _mm_unpacklo_epi32(a, b), ab23 = _mm_unpackhi_epi32(a, b);
    const __m128i cd01 = _mm_unpacklo_epi32(c, d), cd23 = _mm_unpackhi_epi32(c, d);
    lane[0] = _mm_unpacklo_epi64(ab01, cd01);
    lane[1] = _mm_unpackhi_epi64(ab01, cd01);
    lane[2] = _mm_unpacklo_epi64(ab23, cd23);
    lane[3] = _mm_unpackhi_epi64(ab23, cd23);
}

// The same as pairs of states 2^52 + s (noise.h), straight from the first
// stage of the transpose: pairs[j] = {[a_j, b_j], [c_j, d_j]}.
static inline void offsetNoisePairs(__m128i a, __m128i b, __m128i c, __m128i d,
                                    __m128d (&pairs)[4][2]) {
    const __m128i ab01 = _mm_unpacklo_epi32(a, b), ab23 = _mm_unpackhi_epi32(a, b);
    const __m128i cd01 = _mm_unpacklo_epi32(c, d), cd23 = _mm_unpackhi_epi32(c, d);
    pairs[0][0] = offsetStatePair(ab01), pairs[0][1] = offsetStatePair(cd01);
    pairs[1][0] = offsetStateHighPair(ab01), pairs[1][1] = offsetStateHighPair(cd01);
    pairs[2][0] = offsetStatePair(ab23), pairs[2][1] = offsetStatePair(cd23);
    pairs[3][0] = offsetStateHighPair(ab23), pairs[3][1] = offsetStateHighPair(cd23);
}

// states[n] = the state n steps after `start`, for n = 0 .. kNoiseChunk;
// `states` is 16-byte aligned.
static inline void fillNoiseChunk(uint32_t start, uint32_t* states) {
    constexpr int kStretch = kShortNoiseStretch;
    __m128i lanes = noiseLaneStarts<kStretch>(start, states[kNoiseChunk]);
    for (int i = 0; i < kStretch; i += 4) {
        __m128i step[5], lane[4];
        fourNoiseSteps(lanes, step);
        transposeNoise(step[0], step[1], step[2], step[3], lane);
        for (int j = 0; j < kNoiseLanes; ++j)
            _mm_store_si128(reinterpret_cast<__m128i*>(states + j * kStretch + i), lane[j]);
    }
}

}  // namespace dsp
