/*
 * Counts plug-in requests by opcode under one mutex, since calls may come from several threads;
 * readers get a copy made under the same lock.
 */
#include "host_callback.h"

#include <mutex>

namespace {

std::mutex countsMutex;
std::map<VstInt32, long> counts;

}  // namespace

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    {
        std::lock_guard<std::mutex> lock(countsMutex);
        ++counts[opcode];
    }
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

std::map<VstInt32, long> hostRequestCounts() {
    std::lock_guard<std::mutex> lock(countsMutex);
    return counts;
}
