// The VST 2 side of the fuzz targets that check another format against the
// record: instances made through VSTPluginMain right after srand(the seed the
// other instance was made after), the host's double values as the float the
// record carries, and the settings under which a twin's cascades rest, so
// that a twin kept at rest can take over after the other instance restarts.
// The record is called in the default floating-point mode.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dsp/block_values.h"
#include "fuzz/fuzz_support.h"
#include "host/vst_abi.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

inline VstIntPtr VSTCALLBACK twinHostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*,
                                              float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A host's double as a float, rounded to nearest as IEEE 754 does: beyond
// the largest float by half a step or more it is an infinity.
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
constexpr float kRestingHipass = std::numeric_limits<float>::quiet_NaN();

inline bool cascadesCanRest(float rate) {
    const dsp::BlockValues v = dsp::blockValues(rate, 1.0f, kRestingHipass);
    return !(v.lowpassCoef < 1.0) && !(v.hipassCoef > 0.0);
}

inline AEffect* makeTwin(unsigned seed, float rate) {
    std::srand(seed);
    AEffect* e = VSTPluginMain(twinHostCallback);
    require(e && e->magic == kEffectMagic && e->object);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
    return e;
}

inline void putAtRest(AEffect* e) {
    e->setParameter(e, 0, 1.0f);
    e->setParameter(e, 1, kRestingHipass);
}

inline void closeTwin(AEffect*& e) {
    if (e) require(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f) == 1);
    e = nullptr;
}
