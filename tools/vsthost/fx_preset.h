// The VST 2 program (.fxp) and bank (.fxb) files: a 'CcnK' chunk with a
// big-endian header, holding either the plug-in's opaque state chunk
// ('FPCh', 'FBCh') or, for a program, its parameter values ('FxCk').
#pragma once

#include <string>
#include <vector>

#include "host/vst_abi.h"

constexpr VstInt32 kChunkMagic = fourCharCode('C', 'c', 'n', 'K');
constexpr VstInt32 kProgramChunkMagic = fourCharCode('F', 'P', 'C', 'h');
constexpr VstInt32 kBankChunkMagic = fourCharCode('F', 'B', 'C', 'h');
constexpr VstInt32 kProgramParamsMagic = fourCharCode('F', 'x', 'C', 'k');
constexpr VstInt32 kBankParamsMagic = fourCharCode('F', 'x', 'B', 'k');

struct PresetFile {
    VstInt32 fxMagic = kProgramChunkMagic;  // which of the three kinds
    VstInt32 version = 1;                   // of the file format
    VstInt32 fxID = 0;                      // the plug-in's unique ID
    VstInt32 fxVersion = 0;                 // the plug-in's version
    VstInt32 count = 0;                     // parameters of a program, programs of a bank
    std::string programName;                // programs only, at most 27 characters kept
    std::string chunk;                      // FPCh and FBCh
    std::vector<float> parameters;          // FxCk

    bool isBank() const { return fxMagic == kBankChunkMagic; }
};

std::string encodePreset(const PresetFile& preset);
// Throws Failure, naming the file, for anything but a complete, well-formed
// file of the three kinds.
PresetFile decodePreset(const std::string& bytes, const std::string& fileName);

// 'abcd' when all four characters print, else hex; always followed by the hex.
std::string describeId(VstInt32 id);
std::string describeKind(VstInt32 fxMagic);
