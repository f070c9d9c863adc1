// info: what a host learns about a plug-in when it scans it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "edge_notes.h"
#include "fx_preset.h"
#include "host_callback.h"
#include "plugin.h"
#include "plugin_setup.h"

namespace {

// Indexed by the category number, 0 to 11, so the order must not change; printIdentity checks the
// range first.
const char* const kCategories[] = {
    "unknown",     "effect",          "synth",       "analysis",        "mastering", "spacializer",
    "room effect", "surround effect", "restoration", "offline process", "shell",     "generator"};

struct FlagName {
    VstInt32 bit;
    const char* name;
};
// flagText does not name bits without a row here; they show only in the hexadecimal value that
// printIdentity prints beside the names.
const FlagName kFlags[] = {{1 << 0, "hasEditor"},
                           {1 << 1, "hasClip (deprecated)"},
                           {1 << 2, "hasVu (deprecated)"},
                           {1 << 3, "canMono (deprecated)"},
                           {1 << 4, "canReplacing"},
                           {1 << 5, "programChunks"},
                           {1 << 8, "isSynth"},
                           {1 << 9, "noSoundInStop"},
                           {1 << 10, "extIsAsync (deprecated)"},
                           {1 << 11, "extHasBuffer (deprecated)"},
                           {1 << 12, "canDoubleReplacing"}};

// Asked and printed in this order. The strings go to the plug-in as they stand, so they must match
// what plug-ins compare against.
const char* const kCanDoQuestions[] = {"sendVstEvents",
                                       "sendVstMidiEvent",
                                       "receiveVstEvents",
                                       "receiveVstMidiEvent",
                                       "receiveVstTimeInfo",
                                       "offline",
                                       "midiProgramNames",
                                       "bypass",
                                       "plugAsChannelInsert",
                                       "plugAsSend",
                                       "mixDryWet",
                                       "noRealTime",
                                       "multipass",
                                       "metapass",
                                       "1in1out",
                                       "1in2out",
                                       "2in1out",
                                       "2in2out",
                                       "2in4out",
                                       "4in2out",
                                       "4in4out",
                                       "x2in2out"};

// Names of the requests plug-ins commonly make; all are answered 0 but the version.
const char* hostOpcodeName(VstInt32 opcode) {
    switch (opcode) {
        case audioMasterAutomate:
            return "audioMasterAutomate";
        case audioMasterVersion:
            return "audioMasterVersion";
        case audioMasterCurrentId:
            return "audioMasterCurrentId";
        case audioMasterIdle:
            return "audioMasterIdle";
        case audioMasterWantMidi:
            return "audioMasterWantMidi";
        // From here on the cases are bare opcode numbers; a wrong one would put a wrong name on a
        // count without any error.
        case 7:
            return "audioMasterGetTime";
        case 8:
            return "audioMasterProcessEvents";
        case 13:
            return "audioMasterIOChanged";
        case 15:
            return "audioMasterSizeWindow";
        case 16:
            return "audioMasterGetSampleRate";
        case 17:
            return "audioMasterGetBlockSize";
        case 23:
            return "audioMasterGetCurrentProcessLevel";
        case 32:
            return "audioMasterGetVendorString";
        case 33:
            return "audioMasterGetProductString";
        case 34:
            return "audioMasterGetVendorVersion";
        case 37:
            return "audioMasterCanDo";
        case 42:
            return "audioMasterUpdateDisplay";
        case 43:
            return "audioMasterBeginEdit";
        case 44:
            return "audioMasterEndEdit";
        default:
            // Null makes runInfo print the number instead, such as "opcode 14".
            return nullptr;
    }
}

// 0x11 has bits 0 and 4 set and gives "hasEditor, canReplacing". The separator is added only once
// text holds a name.
std::string flagText(VstInt32 flags) {
    std::string text;
    for (const FlagName& f : kFlags)
        if (flags & f.bit) text += (text.empty() ? "" : ", ") + std::string(f.name);
    return text.empty() ? "none" : text;
}

// The sign carries the answer: 1 gives yes, -1 gives no, and 0 commits to neither.
std::string canDoAnswer(VstIntPtr a) {
    return a > 0 ? "yes" : a < 0 ? "no" : "don't know";
}

// Mixes two sources: fields read straight from the record, and answers the plug-in gives to
// requests dispatched at this moment. runInfo applies the state options first, so the current
// program and its name are those of that state.
void printIdentity(const Plugin& p) {
    AEffect* fx = p.record();
    const VstIntPtr category = p.dispatch(effGetPlugCategory);
    // The cast keeps the comparison signed. Categories -1 and 12 both fail the test and are
    // printed as numbers without touching the table.
    const bool known = category >= 0 && category < static_cast<VstIntPtr>(std::size(kCategories));
    std::printf("Library:         %s (entry point %s)\n", p.path().c_str(), p.entryName());
    std::printf("Name:            %s\n", p.text(effGetEffectName).c_str());
    std::printf("Vendor:          %s\n", p.text(effGetVendorString).c_str());
    std::printf("Product:         %s\n", p.text(effGetProductString).c_str());
    // The cast matches %ld whatever integer type VstIntPtr is.
    std::printf("Vendor version:  %ld\n", static_cast<long>(p.dispatch(effGetVendorVersion)));
    std::printf("Unique ID:       %s\n", describeId(fx->uniqueID).c_str());
    std::printf("Record version:  %d; interface version %ld\n", fx->version,
                static_cast<long>(p.dispatch(effGetVstVersion)));
    std::printf("Category:        %ld (%s)\n", static_cast<long>(category),
                known ? kCategories[category] : "not a known category");
    std::printf("Inputs, outputs: %d, %d\n", fx->numInputs, fx->numOutputs);
    std::printf("Latency:         %d samples\n", fx->initialDelay);
    std::printf("Flags:           0x%08X: %s\n", static_cast<unsigned>(fx->flags),
                flagText(fx->flags).c_str());
    std::printf("Programs:        %d; current program %ld, named '%s'\n", fx->numPrograms,
                static_cast<long>(p.dispatch(effGetProgram)), p.text(effGetProgramName).c_str());
}

// The rate is passed only to applyStateOptions; runInfo itself processes no audio.
struct InfoOptions {
    std::string library;
    StateOptions state;
    double rate = 44100;
};

// The order matters: the state is applied before any output, so that identity and parameters
// describe it, and the host requests come last, so that they include those made during loading,
// set-up and the canDo questions.
int runInfo(const InfoOptions& o) {
    Plugin plugin(o.library, o.state.seed);
    applyStateOptions(plugin, o.state, o.rate);
    printIdentity(plugin);
    std::printf("Parameters:      %d\n", plugin.record()->numParams);
    printParameters(plugin, stdout, edgeNotes(plugin));
    std::printf("canDo answers:\n");
    for (const char* question : kCanDoQuestions) {
        // The request takes a writable pointer; a fresh copy for each question keeps the table
        // intact if the plug-in writes into the text.
        std::string q = question;
        const VstIntPtr answer = plugin.dispatch(effCanDo, 0, 0, &q[0]);
        std::printf("  %-20s %s\n", question, canDoAnswer(answer).c_str());
    }
    std::printf("Host requests from the plug-in (audioMasterVersion answered %d, all others 0):\n",
                kVstVersion);
    // The map yields opcodes in ascending order, and an opcode that was not requested has no line.
    for (const auto& [opcode, count] : hostRequestCounts()) {
        const char* name = hostOpcodeName(opcode);
        // The temporary string for an unnamed opcode lives until printf returns, so its c_str()
        // pointer stays valid during the call.
        std::printf("  %-34s %ld\n", name ? name : ("opcode " + std::to_string(opcode)).c_str(),
                    count);
    }
    return 0;
}

}  // namespace

CommandRun addInfoCommand(CLI::App& app) {
    // Held by a shared pointer because the options registered below refer to its fields, and the
    // returned function still needs them after parsing.
    auto o = std::make_shared<InfoOptions>();
    CLI::App* c = app.add_subcommand("info", "LIB: what the plug-in says about itself");
    addStateOptions(*c, o->state);
    addRateOption(*c, o->rate, "sample rate that settings in hertz are found at");
    c->add_option("LIB", o->library, "the plug-in library")->required();
    return [o] { return runInfo(*o); };
}
