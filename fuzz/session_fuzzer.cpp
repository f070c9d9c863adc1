// libFuzzer target: the input bytes are read as a session of host calls on up
// to four instances made through VSTPluginMain. Every request gets the buffer
// the interface gives it, allocated at exactly that size so AddressSanitizer
// sees the first byte written or read past it; text answers must end within
// their limit. The effect sources are linked in, instrumented for coverage.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/vst_abi.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

namespace {

constexpr int kSlots = 4;
constexpr int kMaxFrames = 4096;

// Stops the run with a finding that libFuzzer records with its input.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

VstIntPtr versionAnswer = 2400;

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? versionAnswer : 0;
}

// What the interface hands over in ptr for a request.
enum class Pointer { none, textOut, textIn, chunkOut, chunkIn, slot, block };

struct Request {
    Pointer kind;
    int size;  // text limit + 1, or the byte size of the block
};

Request requestOf(VstInt32 opcode) {
    switch (opcode) {
        case effSetProgramName:
        case effCanDo:
        case effString2Parameter:
            return {Pointer::textIn, 0};
        case effGetProgramName:
        case effGetProgramNameIndexed:
            return {Pointer::textOut, kVstMaxProgNameLen + 1};
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            return {Pointer::textOut, kVstMaxParamStrLen + 1};
        case effGetEffectName:
            return {Pointer::textOut, kVstMaxEffectNameLen + 1};
        case effGetVendorString:
        case effShellGetNextPlugin:
            return {Pointer::textOut, kVstMaxVendorStrLen + 1};
        case effGetProductString:
            return {Pointer::textOut, kVstMaxProductStrLen + 1};
        case effGetErrorText:
            return {Pointer::textOut, 256};
        case effGetChunk:
            return {Pointer::chunkOut, 0};
        case effSetChunk:
            return {Pointer::chunkIn, 0};
        case effEditGetRect:
        case effGetSpeakerArrangement:
        case effSetSpeakerArrangement:
            return {Pointer::slot, 0};
        case effGetInputProperties:
        case effGetOutputProperties:
            return {Pointer::block, 128};  // the pin properties record
        case effGetParameterProperties:
            return {Pointer::block, 152};  // the parameter properties record
        case effGetMidiProgramName:
        case effGetCurrentMidiProgram:
        case effGetMidiProgramCategory:
        case effGetMidiKeyName:
        case effProcessEvents:
        case effEditOpen:
        case effVendorSpecific:
        case effOfflineNotify:
        case effOfflinePrepare:
        case effOfflineRun:
        case effProcessVarIo:
        case effGetIcon:
            return {Pointer::block, 256};
        default:
            return {Pointer::none, 0};
    }
}

struct Session {
    FuzzedDataProvider& in;
    AEffect* slots[kSlots] = {};

    AEffect* pick() { return slots[in.ConsumeIntegralInRange(0, kSlots - 1)]; }

    VstInt32 opcode() {
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:
                return in.ConsumeIntegral<VstInt32>();
            case 1:
                return in.ConsumeIntegralInRange(80, 2100);
            default:
                return in.ConsumeIntegralInRange(0, 100);
        }
    }

    VstInt32 index() {
        return in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 3) : in.ConsumeIntegral<VstInt32>();
    }

    float anyFloat() {
        const uint32_t bits = in.ConsumeIntegral<uint32_t>();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    void create() {
        const int slot = in.ConsumeIntegralInRange(0, kSlots - 1);
        if (slots[slot]) return;
        std::srand(in.ConsumeIntegral<unsigned>());
        versionAnswer = in.ConsumeIntegralInRange(0, 8) == 0 ? 0 : 2400;
        AEffect* e = VSTPluginMain(hostCallback);
        if (versionAnswer == 0) {
            require(e == nullptr);
            return;
        }
        require(e && e->magic == kEffectMagic && e->object);
        slots[slot] = e;
    }

    void dispatch() {
        const int slot = in.ConsumeIntegralInRange(0, kSlots - 1);
        AEffect* e = slots[slot];
        if (!e) return;
        const VstInt32 op = opcode();
        const VstInt32 idx = index();
        VstIntPtr value = in.ConsumeBool() ? in.ConsumeIntegralInRange<VstIntPtr>(-2, 4096)
                                           : in.ConsumeIntegral<VstIntPtr>();
        const float opt =
            in.ConsumeBool() ? float(in.ConsumeIntegralInRange(-1, 400000)) : anyFloat();
        if (op == effClose) {
            require(e->dispatcher(e, op, idx, value, nullptr, opt) == 1);
            slots[slot] = nullptr;
            return;
        }
        const Request r = requestOf(op);
        // Null where the request carries no pointer, and now and then where it does.
        if (r.kind == Pointer::none || in.ConsumeIntegralInRange(0, 15) == 0) {
            e->dispatcher(e, op, idx, value, nullptr, opt);
            return;
        }
        switch (r.kind) {
            case Pointer::textOut: {
                std::vector<char> text(r.size, char(0xA5));
                const std::vector<char> before = text;
                e->dispatcher(e, op, idx, value, text.data(), opt);
                // Whatever was written ends with a zero inside the limit.
                if (text != before) require(std::memchr(text.data(), 0, text.size()) != nullptr);
                break;
            }
            case Pointer::textIn: {
                std::string text = in.ConsumeRandomLengthString(1200);
                std::vector<char> bytes(text.begin(), text.end());
                bytes.push_back('\0');
                const std::vector<char> before = bytes;
                e->dispatcher(e, op, idx, value, bytes.data(), opt);
                if (op == effCanDo) require(bytes == before);
                break;
            }
            case Pointer::chunkOut: {
                void* data = reinterpret_cast<void*>(uintptr_t(0x1));
                const VstIntPtr size = e->dispatcher(e, op, idx, value, &data, opt);
                require(size >= 0 && size <= 1 << 20);
                if (size > 0) {
                    require(data != nullptr);
                    // The host copies the answer out: every byte must be readable.
                    std::vector<unsigned char> copy(static_cast<unsigned char*>(data),
                                                    static_cast<unsigned char*>(data) + size);
                    require(copy.size() == size_t(size));
                }
                break;
            }
            case Pointer::chunkIn:
                restore(e, idx, opt);
                break;
            case Pointer::slot: {
                void* slotValue = nullptr;
                e->dispatcher(e, op, idx, value, &slotValue, opt);
                break;
            }
            case Pointer::block: {
                std::vector<unsigned char> block(r.size, 0);
                e->dispatcher(e, op, idx, value, block.data(), opt);
                break;
            }
            case Pointer::none:
                break;
        }
    }

    // A chunk of exactly the announced size. A negative size comes with an
    // empty allocation, so any byte read from it is a finding; a size past
    // 4096 comes with 4096 bytes, more than an 8-byte state ever needs.
    void restore(AEffect* e, VstInt32 idx, float opt) {
        const VstIntPtr size = in.ConsumeBool() ? in.ConsumeIntegralInRange<VstIntPtr>(0, 64)
                                                : in.ConsumeIntegral<VstIntPtr>();
        const size_t bytes = size <= 0 ? 0 : size < 4096 ? size_t(size) : 4096;
        std::vector<uint8_t> data = in.ConsumeBytes<uint8_t>(bytes);
        data.resize(bytes);
        std::unique_ptr<uint8_t[]> chunk(new uint8_t[bytes]);
        if (bytes) std::memcpy(chunk.get(), data.data(), bytes);
        e->dispatcher(e, effSetChunk, idx, size, chunk.get(), opt);
    }

    void parameter() {
        AEffect* e = pick();
        if (!e) return;
        const VstInt32 idx = index();
        if (in.ConsumeBool())
            e->setParameter(e, idx, anyFloat());
        else
            (void)e->getParameter(e, idx);
    }

    template <typename T>
    void fillSamples(std::vector<T>& samples) {
        // Raw bit patterns (NaN, infinities, subnormals) or a few plain levels.
        const int style = in.ConsumeIntegralInRange(0, 3);
        for (T& s : samples) {
            if (in.remaining_bytes() == 0) break;
            if (style == 0) {
                using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
                const Bits bits = in.ConsumeIntegral<Bits>();
                std::memcpy(&s, &bits, sizeof s);
            } else if (style == 1) {
                s = T(in.ConsumeIntegral<int8_t>()) / T(128);
            } else {
                s = T(0);
            }
        }
    }

    template <typename T, typename Entry>
    void processWith(AEffect* e, Entry entry) {
        int32_t frames = in.ConsumeIntegralInRange(0, 9) == 0
                             ? in.ConsumeIntegralInRange<int32_t>(INT32_MIN, 0)
                             : in.ConsumeIntegralInRange(-4, kMaxFrames);
        const size_t n = frames > 0 ? size_t(frames) : 0;
        std::vector<T> channel[4];
        for (std::vector<T>& c : channel) c.assign(n, T(0));
        fillSamples(channel[0]);
        fillSamples(channel[1]);
        T* inputs[2] = {channel[0].data(), channel[1].data()};
        T* outputs[2] = {channel[2].data(), channel[3].data()};
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 1:  // in place
                outputs[0] = inputs[0], outputs[1] = inputs[1];
                break;
            case 2:  // in place, channels crossed
                outputs[0] = inputs[1], outputs[1] = inputs[0];
                break;
            default:
                break;
        }
        entry(e, inputs, outputs, frames);
    }

    void process() {
        AEffect* e = pick();
        if (!e) return;
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                processWith<float>(e, e->processReplacing);
                break;
            case 1:
                processWith<double>(e, e->processDoubleReplacing);
                break;
            default:
                processWith<float>(e, e->process);
                break;
        }
    }

    void closeAll() {
        for (AEffect*& e : slots)
            if (e) {
                require(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f) == 1);
                e = nullptr;
            }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Session session{in};
    versionAnswer = 2400;
    session.slots[0] = VSTPluginMain(hostCallback);
    require(session.slots[0] != nullptr);
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:
                session.create();
                break;
            case 1:
            case 2:
                session.parameter();
                break;
            case 3:
            case 4:
                session.process();
                break;
            default:
                session.dispatch();
                break;
        }
    }
    session.closeAll();
    return 0;
}
