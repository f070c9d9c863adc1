/*
 * Moves a plug-in's state between the running instance and a PresetFile, either as an opaque chunk
 * or as a list of parameter values. Encoding to file bytes happens elsewhere. Loading checks the
 * plug-in's ID, and for chunks its support for them, before sending anything. Capturing prefers
 * the chunk whenever the plug-in offers one.
 */
#include "preset_io.h"

#include <vector>

#include "failure.h"
#include "output_file.h"
#include "plugin.h"

PresetFile readPresetFile(const std::string& path) {
    return decodePreset(readWholeFile(path), path);
}

void applyPreset(const Plugin& plugin, const PresetFile& preset, const std::string& path) {
    AEffect* fx = plugin.record();
    if (preset.fxID != fx->uniqueID)
        throw Failure("preset file '" + path + "' was made for the plug-in " +
                      describeId(preset.fxID) + ", not for " + plugin.displayName() + " " +
                      describeId(fx->uniqueID));
    if (preset.fxMagic == kProgramParamsMagic) {
        // The shorter count wins: 10 values for 8 parameters set the first 8, and 6 values leave
        // the last two as they were. parameters must hold at least count values.
        const int count = std::min<int>(preset.count, fx->numParams);
        for (int i = 0; i < count; ++i) fx->setParameter(fx, i, preset.parameters[i]);
    } else {
        if (!plugin.hasFlag(effFlagsProgramChunks))
            throw Failure("preset file '" + path + "' holds a state chunk, but " +
                          plugin.displayName() + " does not take chunks");
        std::vector<char> chunk(preset.chunk.begin(), preset.chunk.end());
        // Index 0 means the whole bank and 1 the current program, here as in capturePreset. The
        // bytes are copied first because the dispatcher takes a writable pointer.
        plugin.dispatch(effSetChunk, preset.isBank() ? 0 : 1, static_cast<VstIntPtr>(chunk.size()),
                        chunk.data());
    }
    if (!preset.isBank()) {
        std::vector<char> name(preset.programName.begin(), preset.programName.end());
        name.push_back('\0');
        // Sent after the values or chunk, so the name stored in the file is the last one set.
        plugin.dispatch(effSetProgramName, 0, 0, name.data());
    }
}

PresetFile capturePreset(const Plugin& plugin, bool bank) {
    AEffect* fx = plugin.record();
    PresetFile p;
    p.fxID = fx->uniqueID;
    p.fxVersion = fx->version;
    p.count = bank ? fx->numPrograms : fx->numParams;
    if (!bank) p.programName = plugin.text(effGetProgramName);
    if (plugin.hasFlag(effFlagsProgramChunks)) {
        p.fxMagic = bank ? kBankChunkMagic : kProgramChunkMagic;
        void* data = nullptr;
        const VstIntPtr size = plugin.dispatch(effGetChunk, bank ? 0 : 1, 0, &data);
        if (size < 0 || (size > 0 && !data))
            throw Failure(plugin.displayName() + " gave no state chunk");
        // The memory belongs to the plug-in, so the bytes are copied at once. A size of zero is
        // accepted and gives an empty chunk.
        p.chunk.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    } else if (bank) {
        // Without chunks there is just the list of current parameter values, which describes one
        // program and not a bank.
        throw Failure(plugin.displayName() +
                      " keeps no state chunk: save a program (.fxp) instead of a bank");
    } else {
        p.fxMagic = kProgramParamsMagic;
        for (int i = 0; i < fx->numParams; ++i) p.parameters.push_back(fx->getParameter(fx, i));
    }
    return p;
}
