// The host's side of the interface: answers the version query with 2.4 and
// every other request with 0, and counts what the plug-ins asked.
#pragma once

#include <map>

#include "host/vst_abi.h"

// May be called by the plug-in on any of its threads.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                   VstIntPtr value, void* ptr, float opt);

// How often each opcode was asked since the program started.
std::map<VstInt32, long> hostRequestCounts();
