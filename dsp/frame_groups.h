// The skewed pipeline's input and output eight frames at a time, for the
// AVX-512 kernel.
//
// A step through the cascades waits on its stages' recurrences. Each frame's
// noise step, substitution, dither and check for subnormals, done in every
// step as in frame_by_frame.h, take pipes and scheduler entries from those
// recurrences when they need them: about a sixth of the time of a step
// through both cascades, more for one cascade alone. Here they work on
// [left, right] pairs of eight frames in two registers: one step in eight
// substitutes the next eight frames' inputs into a small ring that each step
// reads with one load, and one step in eight finishes the eight frames that
// left the pipeline in the steps before, from a ring their outputs were
// stored in.
//
// The noise states of eight frames of both channels lie in one register,
// [left, right] for each frame. Each step advances all of them by one
// xorshift step, so after eight steps they are the next eight frames'
// states: the work spread over the steps, rather than a chain of 48
// dependent operations at once that would hold the scheduler. The states of
// each group are kept in a ring for the dither, which takes each frame's
// state after its step (the next frame's), kLag frames later.
//
// Frame groups start at multiples of 8; output groups end where the step's
// frame count past the lag is 1 more than a multiple of 8, so that the
// states after their frames lie at the same place in two groups of states.
// The first output group is frame 0 alone, finished on its own.
//
// Included by the AVX-512 kernel's translation unit only.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "dsp/dither.h"
#include "dsp/frame_by_frame.h"
#include "dsp/no_subnormal.h"
#include "dsp/noise.h"
#include "dsp/stage_lanes.h"

namespace dsp {
namespace {

// The constants of the group work. They are read where they are used,
// through a pointer the optimizer cannot follow: hoisted out of the step
// loop, as they would be otherwise, they take registers that the stages
// hold their state in across every step, and the state goes to memory.
struct GroupConstants {
    // Two channels' eight samples as [left, right] pairs of frames 0-3 and
    // 4-7, and back.
    alignas(64) int64_t pairsLow[8], pairsHigh[8], leftOfPairs[8], rightOfPairs[8];
    // Eight [left, right] float pairs as left 0-7, right 0-7.
    alignas(64) int32_t channelsOfFloats[16];
    double tinyThreshold, substitutionScale, ditherCentre, ditherScale, smallestNormal;
    float smallestNormalFloat;
    int32_t floatMagnitude;
    int64_t fieldMask, fieldStep, zeroField;
};

inline constexpr GroupConstants kGroupConstants = {
    {0, 8, 1, 9, 2, 10, 3, 11},
    {4, 12, 5, 13, 6, 14, 7, 15},
    {0, 2, 4, 6, 8, 10, 12, 14},
    {1, 3, 5, 7, 9, 11, 13, 15},
    {0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15},
    kTinyInputThreshold,
    kSubstitutionScale,
    kDitherCentre,
    kDitherScale,
    kSmallestNormalDouble,
    kSmallestNormalFloat,
    0x7FFFFFFF,
    0x7FF0000000000000,
    int64_t(63) << 52,
    int64_t(1023 + kDitherExponentTerm) << 52,
};

inline const GroupConstants& groupConstantsHere() {
    const GroupConstants* p = &kGroupConstants;
    asm volatile("" : "+r"(p));
    return *p;
}

template <class Sample, int kLag>
class FrameGroups {
    static constexpr int kGroup = 8;
    static constexpr int kFedRing = 2 * kGroup;
    // Up to three groups of outputs wait to be finished.
    static constexpr int kOutRing = 4 * kGroup;
    // The noise runs this many frames ahead of the input, so that a group's
    // states lie in memory well before they are loaded as one.
    static constexpr int kAhead = 2 * kGroup;
    // Groups of states from the oldest one an output still needs to the
    // newest.
    static constexpr int kStateGroups = 16;

public:
    // The rings, a local of the caller's apart from this object, so that
    // the values here can stay in registers.
    struct Rings {
        // Each frame's states, [left, right], by group of frames.
        alignas(64) uint64_t states[kStateGroups][kGroup];
        alignas(64) double fed[kFedRing][2];
        // The [left, right] outputs, each group of eight frames in a row
        // (outputOf).
        alignas(64) double out[2 * kOutRing];
        // A group of outputs on the 32-bit path, as [left, right] floats.
        alignas(64) float finished[2 * kGroup];
    };

    FrameGroups(Rings& buffers, uint32_t noise[2], const Sample* const* inputs,
                Sample* const* outputs, int frames)
        : rings(opaque(&buffers)),
          noise(noise),
          in0(inputs[0]),
          in1(inputs[1]),
          out0(outputs[0]),
          out1(outputs[1]),
          frames(frames),
          end(frames + kLag),
          ahead(noisePair(noise[0], noise[1])) {
        for (int n = 0; n < kAhead; ++n) {
            stateOf(n) = ahead;
            ahead = advanceNoisePair(ahead);
        }
    }

    // Before step t: each step advances the noise by a frame, kAhead frames
    // ahead, and each group starts with its work (groupWork).
    VASKEL2_INLINE void feed(int t) {
        advanceNoise(t);
        if (t % kGroup == 0) groupWork(t);
    }
    // The input of step t; after the last frame the last input stays.
    VASKEL2_INLINE __m128d fed(int t) const {
        return _mm_load_pd(rings->fed[(t < frames ? t : frames - 1) % kFedRing]);
    }
    // After step t >= kLag, with its [left, right] output of frame t - kLag.
    VASKEL2_INLINE void emit(int t, __m128d last) {
        _mm_store_pd(outputOf(t - kLag), last);
        if (t == end - 1)
            for (; unfinished < frames; unfinished += kGroup) finishGroup(unfinished);
    }

    // Runs step(fed) for steps t .. stop - 1, all before the last frame:
    // the whole groups among them as a loop of eight steps inside a loop of
    // groups, with the group work between, so that the register allocator
    // sees the steps' own needs alone in the inner loop.
    template <class Step>
    VASKEL2_INLINE void steadySteps(int& t, int stop, Step&& step) {
        for (; t < stop && t % kGroup != 0; ++t) {
            feed(t);
            emit(t, step(fed(t)));
        }
        for (; t + kGroup <= stop; t += kGroup) {
            groupWork(t);
            for (int n = t; n < t + kGroup; ++n) {
                advanceNoise(n);
                _mm_store_pd(outputOf(n - kLag),
                             step(_mm_load_pd(rings->fed[n % kFedRing])));
            }
        }
        for (; t < stop; ++t) {
            feed(t);
            emit(t, step(fed(t)));
        }
    }

    void finish() {
        splitNoisePair(stateOf(frames), noise);
    }

private:
    // From the group of states an output group starts in to the newest,
    // when it is finished two to three groups after its first frame.
    static_assert((kLag + kAhead) / kGroup + 5 <= kStateGroups,
                  "the ring holds every state in flight");
    static constexpr bool kDither = sizeof(Sample) == sizeof(float);

    static int groupOf(int n) { return n / kGroup; }
    // Output frame m in the ring: each output group in eight slots in a row.
    static int slotOf(int m) { return (m + kGroup - 1) % kOutRing; }
    static __mmask8 firstLanes(int n) {
        return static_cast<__mmask8>(n >= kGroup ? 0xFF : (1u << n) - 1);
    }

    double* outputOf(int m) { return rings->out + 2 * slotOf(m); }
    uint64_t& stateOf(int n) { return rings->states[groupOf(n) % kStateGroups][n % kGroup]; }
    VASKEL2_INLINE void advanceNoise(int t) {
        stateOf(t + kAhead) = ahead;
        ahead = advanceNoisePair(ahead);
    }
    // At the start of the group of steps t .. t + 7: the inputs of its
    // frames substituted, and the output group finished that was complete a
    // group ago. The work waits on nothing then, where on the group just
    // completed it would wait for the step that made its last frame, and
    // the scheduler entries it held meanwhile would keep the next steps out.
    // Both inputs of a frame are read here, before any output of that frame
    // is written: outputs may be the input buffers, even crossed.
    VASKEL2_INLINE void groupWork(int t) {
        if (t < frames) substitute(t, _mm512_load_si512(rings->states[groupOf(t) % kStateGroups]));
        if (unfinished + 2 * kGroup <= t - kLag) {
            finishGroup(unfinished);
            unfinished += kGroup;
        }
    }
    // (The zero-masking forms of the intrinsics, with every lane set, here
    // and below: GCC 12 takes the plain forms' undefined source for an
    // uninitialized value.)
    // The eight lanes of one half of a group of states, as doubles.
    template <int kHalf>
    static __m512d stateHalf(__m512i states) {
        return _mm512_maskz_cvtepu32_pd(0xFF, _mm512_maskz_extracti64x4_epi64(0xF, states, kHalf));
    }
    // Eight samples of a channel from p, the lanes from n on zero.
    static __m512d loadEight(const double* p, __mmask8 lanes) {
        return _mm512_maskz_loadu_pd(lanes, p);
    }
    static __m512d loadEight(const float* p, __mmask8 lanes) {
        return _mm512_maskz_cvtps_pd(0xFF, _mm256_maskz_loadu_ps(lanes, p));
    }

    // Frames t .. t + 7 (those before the end) into the input ring, as
    // [left, right] pairs, with their states.
    VASKEL2_INLINE void substitute(int t, __m512i states) {
        const GroupConstants& k = groupConstantsHere();
        const __mmask8 lanes = firstLanes(frames - t);
        const __m512d left = loadEight(in0 + t, lanes), right = loadEight(in1 + t, lanes);
        const __m512d pairs[2] = {
            _mm512_permutex2var_pd(left, _mm512_load_si512(k.pairsLow), right),
            _mm512_permutex2var_pd(left, _mm512_load_si512(k.pairsHigh), right)};
        const __m512d noise[2] = {stateHalf<0>(states), stateHalf<1>(states)};
        for (int h = 0; h < 2; ++h) {
            // The pair form of substituteTinyPair: |x| below the threshold
            // (a NaN is not) takes the noise, the state times the scale.
            const __mmask8 tiny = _mm512_cmp_pd_mask(_mm512_abs_pd(pairs[h]),
                                                     _mm512_set1_pd(k.tinyThreshold), _CMP_LT_OS);
            const __m512d substituted =
                _mm512_mask_mul_pd(pairs[h], tiny, noise[h], _mm512_set1_pd(k.substitutionScale));
            _mm512_store_pd(rings->fed[t % kFedRing + 4 * h], substituted);
        }
    }

    // 2^(e + 62) for each of eight samples, as ditherScalePair.
    static __m512d ditherScale(__m512d v, const GroupConstants& k) {
        const __m512d rounded = _mm512_maskz_cvtps_pd(0xFF, _mm512_maskz_cvtpd_ps(0xFF, v));
        const __m512i fieldMask = _mm512_set1_epi64(k.fieldMask);
        const __m512i field = _mm512_and_si512(_mm512_castpd_si512(rounded), fieldMask);
        const __mmask8 special = _mm512_cmpeq_epi64_mask(field, _mm512_setzero_si512()) |
                                 _mm512_cmpeq_epi64_mask(field, fieldMask);
        const __m512i normal = _mm512_add_epi64(field, _mm512_set1_epi64(k.fieldStep));
        return _mm512_castsi512_pd(
            _mm512_mask_mov_epi64(normal, special, _mm512_set1_epi64(k.zeroField)));
    }
    // Eight samples plus their dither, from the states after their steps, as
    // ditherPair.
    static __m512d dither(__m512d v, __m512d advanced, const GroupConstants& k) {
        const __m512d centred = _mm512_sub_pd(advanced, _mm512_set1_pd(k.ditherCentre));
        const __m512d noise = _mm512_mul_pd(centred, _mm512_set1_pd(k.ditherScale));
        return _mm512_add_pd(v, _mm512_mul_pd(ditherScale(v, k), noise));
    }

    // The output group of frames first .. first + 7 (those before the end;
    // first is 1 more than a multiple of 8, or -7 for the group of frame 0).
    VASKEL2_INLINE void finishGroup(int first) {
        if (first < 0) {
            finishFirstFrame();
            return;
        }
        // One half of the group at a time, through memory: the work waits on
        // nothing, and so needs no more registers than one half's values
        // take. The registers are the stages': the compiler would keep some
        // of their state in memory from step to step to make room.
        finishHalf<0>(first);
        finishHalf<1>(first);
        const GroupConstants& k = groupConstantsHere();
        const int count = frames - first;
        if constexpr (kDither) {
            const __m512 channels = _mm512_maskz_permutexvar_ps(
                0xFFFF, _mm512_load_si512(k.channelsOfFloats), _mm512_load_ps(rings->finished));
            storeEight(out0 + first, _mm512_maskz_extractf32x8_ps(0xFF, channels, 0), count);
            storeEight(out1 + first, _mm512_maskz_extractf32x8_ps(0xFF, channels, 1), count);
        } else {
            const double* ring = outputOf(first);
            const __m512d low = _mm512_load_pd(ring), high = _mm512_load_pd(ring + 8);
            storeEight(out0 + first,
                       _mm512_permutex2var_pd(low, _mm512_load_si512(k.leftOfPairs), high), count);
            storeEight(out1 + first,
                       _mm512_permutex2var_pd(low, _mm512_load_si512(k.rightOfPairs), high), count);
        }
    }
    // Eight samples of a channel to p, or the first count of them: a masked
    // store costs more than a plain one, and is only needed at the end.
    static void storeEight(double* p, __m512d v, int count) {
        if (count >= kGroup)
            _mm512_storeu_pd(p, v);
        else
            _mm512_mask_storeu_pd(p, firstLanes(count), v);
    }
    static void storeEight(float* p, __m256 v, int count) {
        if (count >= kGroup) {
            _mm256_storeu_ps(p, v);
        } else {
            // From a register: GCC would otherwise fold the extraction of
            // the upper half into the store, and a masked extract to memory
            // faults on some processors (AMD Zen 5) where its masked-off
            // lanes lie in a page the process may not write.
            asm("" : "+v"(v));
            _mm256_mask_storeu_ps(p, firstLanes(count), v);
        }
    }
    // Frames first + 4h .. first + 4h + 3 of the group: on the 32-bit path
    // dithered and as floats into rings->finished, else in place in the
    // ring; no subnormal in either.
    template <int h>
    VASKEL2_INLINE void finishHalf(int first) {
        const GroupConstants& k = groupConstantsHere();
        double* ring = outputOf(first) + 8 * h;
        const __m512d pairs = _mm512_load_pd(ring);
        if constexpr (kDither) {
            // The states after frames first .. first + 7: those of the frames
            // from first + 1, which start two frames into their group.
            const int group = groupOf(first + 1);
            const __m512i after = _mm512_maskz_alignr_epi32(
                0xFFFF, _mm512_load_si512(rings->states[(group + 1) % kStateGroups]),
                _mm512_load_si512(rings->states[group % kStateGroups]), 4);
            const __m256 floats =
                _mm512_maskz_cvtpd_ps(0xFF, dither(pairs, stateHalf<h>(after), k));
            // As zeroSubnormalFloats: those below the smallest normal float
            // keep only their sign.
            const __mmask8 below = _mm256_cmp_ps_mask(
                _mm256_and_ps(floats, _mm256_castsi256_ps(_mm256_set1_epi32(k.floatMagnitude))),
                _mm256_set1_ps(k.smallestNormalFloat), _CMP_LT_OS);
            _mm256_store_ps(rings->finished + 8 * h,
                            _mm256_mask_and_ps(floats, below, floats, _mm256_set1_ps(-0.0f)));
        } else {
            // As zeroSubnormalPair.
            const __mmask8 below = _mm512_cmp_pd_mask(_mm512_abs_pd(pairs),
                                                      _mm512_set1_pd(k.smallestNormal), _CMP_LT_OS);
            _mm512_store_pd(ring, _mm512_mask_and_pd(pairs, below, pairs, _mm512_set1_pd(-0.0)));
        }
    }

    // Frame 0, whose output group holds no other frame.
    void finishFirstFrame() {
        writeFrame(out0, out1, 0, _mm_load_pd(outputOf(0)), stateOf(1));
    }

    Rings* rings;
    uint32_t* noise;
    const Sample* in0;
    const Sample* in1;
    Sample* out0;
    Sample* out1;
    const int frames, end;
    uint64_t ahead;  // the states of frame t + kAhead before step t
    // The first output frame not yet finished: frame 0 alone, then groups
    // of eight from frame 1.
    int unfinished = 1 - kGroup;
};

}  // namespace
}  // namespace dsp
