// The host's own objects that a fuzzed VST 3 session hands the plug-in: the
// initialize context, component handlers, state streams that move any number
// of bytes a call and end or fail at any byte, and the parameter changes of a
// block (queues that may claim more points than they hold, fail a point, or
// be missing). They belong to the session: release never deletes them, and
// the count tells whether the plug-in gave back every reference it took. They
// compute nothing, so they run in whatever mode the plug-in calls them in.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "vst3/vst3_abi.h"

namespace fuzzhost {

using namespace vst3;

template <class Interface>
class Counted : public Interface {
public:
    uint32 PLUGIN_API addRef() override { return ++count; }
    uint32 PLUGIN_API release() override { return --count; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        const bool offered = sameUid(iid, FUnknown::iid) || sameUid(iid, Interface::iid);
        *obj = offered ? static_cast<Interface*>(this) : nullptr;
        if (!offered) return kNoInterface;
        addRef();
        return kResultOk;
    }
    // Only the session's own reference is left.
    bool unshared() const { return count == 1; }

private:
    uint32 count = 1;
};

class HostContext final : public Counted<IHostApplication> {
public:
    tresult PLUGIN_API getName(String128 name) override {
        const char text[] = "fuzz host";
        for (size_t i = 0; i < sizeof text; ++i) name[i] = static_cast<char16>(text[i]);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
};

// Counts what the controller reports: it must report nothing the host did not
// ask for (setParamNormalized is never echoed).
class Handler final : public Counted<IComponentHandler> {
public:
    int calls = 0;
    tresult PLUGIN_API beginEdit(ParamID) override { return note(); }
    tresult PLUGIN_API performEdit(ParamID, ParamValue) override { return note(); }
    tresult PLUGIN_API endEdit(ParamID) override { return note(); }
    tresult PLUGIN_API restartComponent(int32) override { return note(); }

private:
    tresult note() {
        ++calls;
        return kResultOk;
    }
};

// Bytes at one position for reading and writing. A call moves at most
// perCall bytes; reading ends at endAt (kResultFalse, nothing moved); from
// failAt on every call answers kInternalError. A short read answers
// shortAnswer, as hosts differ there.
class Stream final : public Counted<IBStream> {
public:
    std::vector<unsigned char> bytes;
    int64 position = 0;
    int32 perCall = INT32_MAX;
    int64 endAt = INT64_MAX;
    int64 failAt = INT64_MAX;
    tresult shortAnswer = kResultOk;
    int seeks = 0;

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        if (numBytesRead) *numBytesRead = 0;
        if (!buffer || numBytes < 0 || position >= failAt) return kInternalError;
        const int64 end = std::min<int64>({static_cast<int64>(bytes.size()), endAt, failAt});
        const int64 n = std::min<int64>({numBytes, perCall, std::max<int64>(end - position, 0)});
        if (n == 0) return numBytes == 0 ? kResultOk : kResultFalse;
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        if (numBytesRead) *numBytesRead = static_cast<int32>(n);
        return n < numBytes ? shortAnswer : kResultOk;
    }

    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        if (numBytesWritten) *numBytesWritten = 0;
        if (!buffer || numBytes < 0 || position >= failAt) return kInternalError;
        const int64 n = std::min<int64>({numBytes, perCall, failAt - position});
        if (bytes.size() < static_cast<size_t>(position + n)) bytes.resize(position + n);
        std::memcpy(bytes.data() + position, buffer, static_cast<size_t>(n));
        position += n;
        if (numBytesWritten) *numBytesWritten = static_cast<int32>(n);
        return kResultOk;
    }

    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
        ++seeks;
        const int64 base = mode == kIBSeekCur   ? position
                           : mode == kIBSeekEnd ? static_cast<int64>(bytes.size())
                                                : 0;
        if (pos < -base || pos > INT32_MAX) return kInvalidArgument;
        position = base + pos;
        if (result) *result = position;
        return kResultOk;
    }

    tresult PLUGIN_API tell(int64* pos) override {
        if (!pos) return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }
};

// One parameter's points as the host made them before the block. It claims
// `claimed` points: those past the ones it holds, and the failing one, are
// refused by getPoint.
class Queue final : public Counted<IParamValueQueue> {
public:
    struct Point {
        int32 offset;
        ParamValue value;
    };
    ParamID id = 0;
    std::vector<Point> points;
    int32 claimed = 0;
    int32 failing = -1;
    int adds = 0;

    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return claimed; }
    tresult PLUGIN_API getPoint(int32 index, int32* sampleOffset, ParamValue* value) override {
        if (!available(index) || !sampleOffset || !value) return kInvalidArgument;
        *sampleOffset = points[static_cast<size_t>(index)].offset;
        *value = points[static_cast<size_t>(index)].value;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint(int32, ParamValue, int32*) override {
        ++adds;
        return kResultFalse;
    }
    bool available(int32 index) const {
        return index >= 0 && static_cast<size_t>(index) < points.size() && index != failing;
    }
};

// The changes of one block: `claimed` queues, of which those past the ones it
// holds, and the missing one, come back null.
class Changes final : public Counted<IParameterChanges> {
public:
    static constexpr int kMaxQueues = 6;
    Queue queues[kMaxQueues];
    int held = 0;
    int32 claimed = 0;
    int32 missing = -1;
    int adds = 0;

    int32 PLUGIN_API getParameterCount() override { return claimed; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override { return queue(index); }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID*, int32* index) override {
        ++adds;
        if (index) *index = -1;
        return nullptr;
    }
    Queue* queue(int32 index) {
        return index >= 0 && index < held && index != missing ? &queues[index] : nullptr;
    }
};

}  // namespace fuzzhost
