#include "vst3/stream_bytes.h"

#include <cstring>

namespace vst3 {

namespace {

// A short transfer may answer kResultFalse with the bytes it did move; any
// other answer but kResultOk is an error.
bool moved(tresult result) {
    return result == kResultOk || result == kResultFalse;
}

}  // namespace

bool readAll(IBStream* stream, unsigned char* bytes, int32 size) {
    if (!stream || !bytes) return false;
    for (int32 done = 0; done < size;) {
        int32 count = 0;
        if (!moved(stream->read(bytes + done, size - done, &count))) return false;
        if (count <= 0 || count > size - done) return false;
        done += count;
    }
    return true;
}

bool writeAll(IBStream* stream, const unsigned char* bytes, int32 size) {
    if (!stream || !bytes) return false;
    unsigned char copy[64];  // the stream takes a buffer it may write to
    if (size < 0 || size > static_cast<int32>(sizeof copy)) return false;
    std::memcpy(copy, bytes, static_cast<size_t>(size));
    for (int32 done = 0; done < size;) {
        int32 count = 0;
        if (!moved(stream->write(copy + done, size - done, &count))) return false;
        if (count <= 0 || count > size - done) return false;
        done += count;
    }
    return true;
}

}  // namespace vst3
