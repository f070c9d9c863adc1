// The block with neither cascade running: the near-silence substitution, the
// dither on the 32-bit path, and the stores.
//
// The noise states come from lanes that each run their own stretch of a chunk
// (noise_chunk.h); each channel goes four frames at a time through the pair
// forms of the substitution and the dither, which have no branch on the
// samples. Both inputs of a group of frames are read before any of its
// outputs is written: outputs may be the input buffers, even crossed.
//
// No output here can be subnormal, so none is flushed: an input at or above
// the substitution threshold (1.18e-23) passes, dithered by less than its
// own float spacing, and one below it becomes at least 1.18e-17.
//
// Included by each kernel's translation unit, once per instruction set: the
// unnamed namespace keeps every copy local to its unit.
#pragma once

#include <emmintrin.h>
#if defined(__AVX__)
#include <immintrin.h>
#endif

#include <array>
#include <cstdint>
#include <type_traits>

#include "dsp/dither.h"
#include "dsp/noise.h"
#include "dsp/noise_chunk.h"

namespace dsp {
namespace {

// Stretches shorter than this step serially: a chunk of lanes costs more.
constexpr int kSerialBelow = 16;

// Four frames of one channel as two pairs of doubles, and back.
inline void loadFour(const double* in, __m128d (&v)[2]) {
    v[0] = _mm_loadu_pd(in), v[1] = _mm_loadu_pd(in + 2);
}
inline void loadFour(const float* in, __m128d (&v)[2]) {
    const __m128 f = _mm_loadu_ps(in);
    v[0] = _mm_cvtps_pd(f), v[1] = _mm_cvtps_pd(_mm_movehl_ps(f, f));
}
inline void storeFour(double* out, const __m128d (&v)[2]) {
    _mm_storeu_pd(out, v[0]), _mm_storeu_pd(out + 2, v[1]);
}
inline void storeFour(float* out, const __m128d (&v)[2]) {
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(v[0]), _mm_cvtpd_ps(v[1])));
}

// Four frames' noise states of one channel as two pairs 2^52 + s.
using FourStates = __m128d[2];

// Frames n .. n + 3 of both channels, with each channel's states before and
// after each frame's step (the latter used on the 32-bit path only).
template <class Sample>
inline void passFour(const Sample* const* in, Sample* const* out, int n, const FourStates* before,
                     const FourStates* after) {
    __m128d v[2][2];
    loadFour(in[0] + n, v[0]);
    loadFour(in[1] + n, v[1]);
    for (int ch = 0; ch < 2; ++ch)
        for (int p = 0; p < 2; ++p) {
            v[ch][p] = substituteTinyPair(v[ch][p], before[ch][p]);
            if constexpr (sizeof(Sample) == sizeof(float))
                v[ch][p] = ditherPair(v[ch][p], after[ch][p]);
        }
    storeFour(out[0] + n, v[0]);
    storeFour(out[1] + n, v[1]);
}

// Frame n of both channels as [left, right], with each channel's state
// before and after its step.
template <class Sample>
inline void passFrame(const Sample* const* in, Sample* const* out, int n, const uint32_t before[2],
                      const uint32_t after[2]) {
    __m128d v =
        substituteTinyPair(_mm_set_pd(static_cast<double>(in[1][n]), static_cast<double>(in[0][n])),
                           before[0], before[1]);
    if constexpr (sizeof(Sample) == sizeof(float)) v = ditherPair(v, after[0], after[1]);
    out[0][n] = static_cast<Sample>(_mm_cvtsd_f64(v));
    out[1][n] = static_cast<Sample>(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
}

// The lanes of both channels for a chunk, and the states where it ends.
struct ChunkLanes {
    __m128i lanes[2];
    uint32_t end[2];
};

template <int kStretch>
inline ChunkLanes chunkLanes(const uint32_t start[2]) {
    ChunkLanes c;
    c.lanes[0] = noiseLaneStarts<kStretch>(start[0], c.end[0]);
    c.lanes[1] = noiseLaneStarts<kStretch>(start[1], c.end[1]);
    return c;
}

// A whole chunk, its states made in registers as its frames go by, so that
// the lanes' steps overlap with the frames' arithmetic.
template <int kStretch, class Sample>
void passWholeChunk(ChunkLanes chunk, const Sample* const* in, Sample* const* out) {
    __m128i lanes[2] = {chunk.lanes[0], chunk.lanes[1]};
    for (int i = 0; i < kStretch; i += 4) {
        FourStates before[2][kNoiseLanes], after[2][kNoiseLanes];
        __m128i step[2][5];
        for (int ch = 0; ch < 2; ++ch) fourNoiseSteps(lanes[ch], step[ch]);
        for (int ch = 0; ch < 2; ++ch) {
            offsetNoisePairs(step[ch][0], step[ch][1], step[ch][2], step[ch][3], before[ch]);
            if constexpr (sizeof(Sample) == sizeof(float))
                offsetNoisePairs(step[ch][1], step[ch][2], step[ch][3], step[ch][4], after[ch]);
        }
        for (int j = 0; j < kNoiseLanes; ++j) {
            const FourStates early[2] = {{before[0][j][0], before[0][j][1]},
                                         {before[1][j][0], before[1][j][1]}};
            const FourStates late[2] = {{after[0][j][0], after[0][j][1]},
                                        {after[1][j][0], after[1][j][1]}};
            passFour(in, out, j * kStretch + i, early, late);
        }
    }
}

#if defined(__AVX__)
// The AVX kernel's copy takes the 64-bit path four frames of a channel at a
// time: the same operations on 256-bit registers. (The select stays masks:
// GCC turns a blend of a comparison into branches on each element.)
inline __m256d substituteTinyQuad(__m256d samples, __m256d offsetStates) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), samples);
    const __m256d tiny = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kTinyInputThreshold), _CMP_LT_OS);
    const __m256d state = _mm256_sub_pd(offsetStates, _mm256_set1_pd(kStateOffset));
    const __m256d noise = _mm256_mul_pd(state, _mm256_set1_pd(kSubstitutionScale));
    return _mm256_or_pd(_mm256_and_pd(tiny, noise), _mm256_andnot_pd(tiny, samples));
}

// Four steps a, b, c, d of the four lanes as each lane's four states in
// frame order, 2^52 + s: the first stage of the transpose, then one
// interleave with the exponent word per lane.
inline void offsetNoiseQuads(__m128i a, __m128i b, __m128i c, __m128i d, __m256d (&lane)[4]) {
    auto join = [](__m128i low, __m128i high) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(low)),
                                    _mm_castsi128_ps(high), 1);
    };
    const __m256 exponent = _mm256_castsi256_ps(_mm256_set1_epi32(0x43300000));
    const __m256 lanes01 = join(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
    const __m256 lanes23 = join(_mm_unpackhi_epi32(a, b), _mm_unpackhi_epi32(c, d));
    lane[0] = _mm256_castps_pd(_mm256_unpacklo_ps(lanes01, exponent));
    lane[1] = _mm256_castps_pd(_mm256_unpackhi_ps(lanes01, exponent));
    lane[2] = _mm256_castps_pd(_mm256_unpacklo_ps(lanes23, exponent));
    lane[3] = _mm256_castps_pd(_mm256_unpackhi_ps(lanes23, exponent));
}

template <int kStretch>
void passWholeChunkWide(ChunkLanes chunk, const double* const* in, double* const* out) {
    __m128i lanes[2] = {chunk.lanes[0], chunk.lanes[1]};
    for (int i = 0; i < kStretch; i += 4) {
        __m256d states[2][kNoiseLanes];
        for (int ch = 0; ch < 2; ++ch) {
            __m128i step[5];
            fourNoiseSteps(lanes[ch], step);
            offsetNoiseQuads(step[0], step[1], step[2], step[3], states[ch]);
        }
        for (int j = 0; j < kNoiseLanes; ++j) {
            const int n = j * kStretch + i;
            const __m256d left = _mm256_loadu_pd(in[0] + n), right = _mm256_loadu_pd(in[1] + n);
            _mm256_storeu_pd(out[0] + n, substituteTinyQuad(left, states[0][j]));
            _mm256_storeu_pd(out[1] + n, substituteTinyQuad(right, states[1][j]));
        }
    }
}
#endif

// The first `frames` (below a chunk) of a chunk, from states made ahead.
template <class Sample>
void passPartChunk(uint32_t noise[2], const Sample* const* in, Sample* const* out, int frames) {
    alignas(16) uint32_t states[2][kNoiseChunk + 4];
    fillNoiseChunk(noise[0], states[0]);
    fillNoiseChunk(noise[1], states[1]);
    auto pair = [&](int ch, int n) {
        return offsetStatePair(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(states[ch] + n)));
    };
    int n = 0;
    for (; n + 4 <= frames; n += 4) {
        const FourStates before[2] = {{pair(0, n), pair(0, n + 2)}, {pair(1, n), pair(1, n + 2)}};
        const FourStates after[2] = {{pair(0, n + 1), pair(0, n + 3)},
                                     {pair(1, n + 1), pair(1, n + 3)}};
        passFour(in, out, n, before, after);
    }
    for (; n < frames; ++n) {
        const uint32_t before[2] = {states[0][n], states[1][n]};
        const uint32_t after[2] = {states[0][n + 1], states[1][n + 1]};
        passFrame(in, out, n, before, after);
    }
    noise[0] = states[0][frames];
    noise[1] = states[1][frames];
}

template <int kStretch, class Sample>
void passChunkOfLanes(ChunkLanes chunk, const Sample* const* in, Sample* const* out) {
#if defined(__AVX__)
    if constexpr (sizeof(Sample) == sizeof(double)) {
        passWholeChunkWide<kStretch>(chunk, in, out);
        return;
    }
#endif
    passWholeChunk<kStretch>(chunk, in, out);
}

template <class Sample>
void runPassThrough(uint32_t noise[2], const Sample* const* inputs, Sample* const* outputs,
                    int frames) {
    int done = 0;
    auto from = [&](auto* const* buffers) {
        using Pointer = std::remove_const_t<std::remove_reference_t<decltype(*buffers)>>;
        return std::array<Pointer, 2>{buffers[0] + done, buffers[1] + done};
    };
    constexpr int kLongChunk = kNoiseLanes * kLongNoiseStretch;
    if (frames >= kLongChunk) {
        // Each chunk's lanes are reached before the chunk ahead of it runs,
        // so that the jumps' latency hides behind that chunk's work.
        ChunkLanes chunk = chunkLanes<kLongNoiseStretch>(noise);
        for (;;) {
            const bool more = frames - done >= 2 * kLongChunk;
            const ChunkLanes following = more ? chunkLanes<kLongNoiseStretch>(chunk.end) : chunk;
            passChunkOfLanes<kLongNoiseStretch>(chunk, from(inputs).data(), from(outputs).data());
            done += kLongChunk;
            noise[0] = chunk.end[0], noise[1] = chunk.end[1];
            if (!more) break;
            chunk = following;
        }
    }
    if (frames - done >= kNoiseChunk) {
        const ChunkLanes chunk = chunkLanes<kShortNoiseStretch>(noise);
        passChunkOfLanes<kShortNoiseStretch>(chunk, from(inputs).data(), from(outputs).data());
        done += kNoiseChunk;
        noise[0] = chunk.end[0], noise[1] = chunk.end[1];
    }
    if (frames - done >= kSerialBelow) {
        passPartChunk(noise, from(inputs).data(), from(outputs).data(), frames - done);
        return;
    }
    for (int n = done; n < frames; ++n) {
        const uint32_t before[2] = {noise[0], noise[1]};
        advanceNoise(noise[0]);
        advanceNoise(noise[1]);
        passFrame(inputs, outputs, n, before, noise);
    }
}

}  // namespace
}  // namespace dsp
