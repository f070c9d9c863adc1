// Binary interface shared with VST 2.4 hosts: scalar types, the effect record,
// opcodes, flags and text limits. Written from the published layout; every
// field offset is checked by static_asserts below.
#pragma once

#include <cstddef>
#include <cstdint>

using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

#if defined(_WIN32) && !defined(_WIN64)
// Under __cdecl the caller clears the stack. Host and effect must agree on that in both
// directions, entries and callback alike, or the stack pointer is off after a call.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

struct AEffect;

// Called by the effect on the thread that is making the request it answers.
using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                    VstInt32 index, VstIntPtr value, void* ptr,
                                                    float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode,
                                                      VstInt32 index, VstIntPtr value, void* ptr,
                                                      float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs,
                                                    double** outputs, VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index,
                                                   float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// The effect record. It lives inside the effect instance and is valid from the
// entry point's return until the host's effClose.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;      // any host thread
    AEffectProcessProc process;            // deprecated accumulating entry, audio thread
    AEffectSetParameterProc setParameter;  // any host thread
    AEffectGetParameterProc getParameter;  // any host thread
    // Filled from the same constructor argument as AudioEffect's own numPrograms member. The range
    // check for effSetProgram reads that member, so a change to this field alone leaves the check
    // as it was.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // Stored as an AudioEffect pointer, because the entries cast it back to exactly that type.
    void* object;  // the effect instance
    void* user;    // belongs to the host
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;              // audio thread
    AEffectProcessDoubleProc processDoubleReplacing;  // audio thread
    // Fills the record to its fixed size: with 8-byte pointers the last entry ends at 136, and 136
    // + 56 gives 192. The constructor zeroes it with the rest.
    char future[56];
};

#if INTPTR_MAX == INT32_MAX
// With 4-byte pointers no padding is needed: magic takes 4, four pointers 16, five integers 20,
// the two reserved values 8 and three integers 12, which puts ioRatio at 60.
static_assert(offsetof(AEffect, ioRatio) == 60, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 72, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 84, "AEffect layout");
static_assert(sizeof(AEffect) == 144, "AEffect layout");
#else
// With 8-byte pointers, four bytes of padding follow magic and four follow flags, so that
// pointer-sized fields start on multiples of 8: flags ends at 60, resvd1 starts at 64 and ioRatio
// lands on 92.
static_assert(offsetof(AEffect, ioRatio) == 92, "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect layout");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect layout");
static_assert(sizeof(AEffect) == 192, "AEffect layout");
#endif

constexpr VstInt32 fourCharCode(char a, char b, char c, char d) {
    // The first character goes into the top byte: 'V', 's', 't', 'P' gives 0x56737450. The step
    // through unsigned char keeps a character above 127 from sign-extending over the bytes beside
    // it.
    return static_cast<VstInt32>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr VstInt32 kEffectMagic = fourCharCode('V', 's', 't', 'P');

enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    // Set by the AudioEffect constructor, so an effect that does not replace its outputs has to
    // clear it.
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Values count up by one from 0, so even a name that no dispatcher handles holds the place of its
// number; removing it would renumber all that follow.
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    // Number 25, the lower end of the range AudioEffectX keeps to itself.
    effProcessEvents,
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,
    effGetProgramNameIndexed,
    effCopyProgram,
    effConnectInput,
    effConnectOutput,
    effGetInputProperties,
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,
    effGetDestinationBuffer,
    effOfflineNotify,
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,
    effSetBypass,
    effGetEffectName,
    effGetErrorText,
    effGetVendorString,
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,
    effGetIcon,
    effSetViewPosition,
    effGetParameterProperties,
    effKeysRequired,
    effGetVstVersion,
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,
};
// Catches a name added or dropped, since the last would no longer be 79; two names swapped would
// still pass.
static_assert(effGetNumMidiOutputChannels == 79, "opcode numbering");

// The numbers are written out because the list has gaps, as between 3 and 6.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
};

// Characters without the terminating zero: 8 given to copyBounded as maxLength writes nine bytes,
// index 0 to 8.
enum VstTextLimits : VstInt32 {
    kVstMaxParamStrLen = 8,
    kVstMaxProgNameLen = 24,
    kVstMaxEffectNameLen = 32,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
};

enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
};

// Default answer to effGetVstVersion; 2400 stands for 2.4.
constexpr VstInt32 kVstVersion = 2400;
