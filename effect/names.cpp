// The program name, the identity texts and the capability answers.
#include "core/identity.h"
#include "effect/vaskel2.h"
#include "host/bounded_text.h"

void Vaskel2::setProgramName(char* name) {
    if (name) copyBounded(programName, name, kVstMaxProgNameLen);
}

void Vaskel2::getProgramName(char* name) {
    if (name) copyBounded(name, programName, kVstMaxProgNameLen);
}

bool Vaskel2::getEffectName(char* name) {
    if (!name) return false;
    copyBounded(name, core::kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool Vaskel2::getVendorString(char* text) {
    if (!text) return false;
    copyBounded(text, core::kVendor, kVstMaxVendorStrLen);
    return true;
}

bool Vaskel2::getProductString(char* text) {
    if (!text) return false;
    copyBounded(text, core::kProductName, kVstMaxProductStrLen);
    return true;
}

VstInt32 Vaskel2::getVendorVersion() {
    return core::kVendorVersion;
}

// Yes only for an exact, case-sensitive member of canDoStrings; never undecided.
VstInt32 Vaskel2::canDo(char* text) {
    if (!text) return -1;
    return canDoStrings.count(text) ? 1 : -1;
}

VstInt32 Vaskel2::getPlugCategory() {
    return kPlugCategEffect;
}
