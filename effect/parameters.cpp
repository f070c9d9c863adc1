// The two parameters and their names, labels and value texts.
#include "effect/vaskel2.h"
#include "host/bounded_text.h"

// Null for an index that is neither id; every caller below tests for it before touching a value or
// the host's text buffer.
std::atomic<float>* Vaskel2::parameter(VstInt32 index) {
    if (index == core::kLowpassId) return &lowpass;
    if (index == core::kHipassId) return &hipass;
    return nullptr;
}

void Vaskel2::setParameter(VstInt32 index, float value) {
    // Processing picks the value up at the next block, when settings() loads it.
    if (std::atomic<float>* p = parameter(index)) p->store(value, std::memory_order_relaxed);
}

float Vaskel2::getParameter(VstInt32 index) {
    const std::atomic<float>* p = parameter(index);
    return p ? p->load(std::memory_order_relaxed) : 0.0f;
}

void Vaskel2::getParameterLabel(VstInt32 index, char* label) {
    if (label && parameter(index)) copyBounded(label, "", kVstMaxParamStrLen);
}

void Vaskel2::getParameterDisplay(VstInt32 index, char* text) {
    const std::atomic<float>* p = parameter(index);
    if (text && p) float2string(p->load(std::memory_order_relaxed), text, kVstMaxParamStrLen);
}

void Vaskel2::getParameterName(VstInt32 index, char* text) {
    // The lookup serves as the range check, so kParameters is indexed only with a known id.
    if (text && parameter(index))
        copyBounded(text, core::kParameters[index].name, kVstMaxParamStrLen);
}
