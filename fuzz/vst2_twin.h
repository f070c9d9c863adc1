// The VST 2 instances a format's fuzz target checks its entry against: made
// through VSTPluginMain right after srand(the seed the format's instance was
// made after), so both draw the same noise seeds, with the rate as the float
// the record carries. Resting twins keep both cascades at rest while their
// noise runs in step, to take over after a restart (which brings the
// cascades back to rest but lets the noise run on).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dsp/block_values.h"
#include "fuzz/fuzz_support.h"
#include "host/vst_abi.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

namespace twin {

inline VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*,
                                          float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A host's double as a float, rounded to nearest as IEEE 754 does: beyond
// the largest float by half a step or more it is an infinity. Computed here
// on the fuzzer's side, in the default mode.
inline float recordFloat(double value) {
    constexpr double kOverflow = 0x1.ffffffp127;  // FLT_MAX plus half its last step
    if (std::isnan(value)) return static_cast<float>(value);
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// Settings under which neither cascade runs at this rate: lowpass 1 gives a
// coefficient of 1 at every rate, a NaN hipass a NaN coefficient except where
// its exponent is 0 (where every hipass value gives 1 and the cascade runs).
constexpr float kRestingLowpass = 1.0f;
constexpr float kRestingHipass = std::numeric_limits<float>::quiet_NaN();

inline bool cascadesCanRest(float rate) {
    const dsp::BlockValues v = dsp::blockValues(rate, kRestingLowpass, kRestingHipass);
    return !(v.lowpassCoef < 1.0) && !(v.hipassCoef > 0.0);
}

inline AEffect* make(unsigned seed, float rate) {
    std::srand(seed);
    AEffect* e = VSTPluginMain(hostCallback);
    require(e && e->magic == kEffectMagic && e->object);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
    return e;
}

inline AEffect* makeResting(unsigned seed, float rate) {
    AEffect* e = make(seed, rate);
    e->setParameter(e, 0, kRestingLowpass);
    e->setParameter(e, 1, kRestingHipass);
    return e;
}

inline void close(AEffect*& e) {
    if (e) require(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f) == 1);
    e = nullptr;
}

}  // namespace twin
