// libFuzzer target: the input bytes are read as a session of host calls on up
// to four instances made through VSTPluginMain. Every request gets the buffer
// the interface gives it, allocated at exactly that size so AddressSanitizer
// sees the first byte written or read past it; text answers must end within
// their limit. The effect sources are linked in, instrumented for coverage.
//
// Before each call into the plug-in the input also chooses the thread's
// floating-point mode, as a host would have set it (see host_float_mode.h),
// and after the call the mode must be exactly that one, sticky flags
// included. Each input runs twice, once in the chosen modes and once with
// every call in the default mode, from the same seeds and with the same
// calls; what the session observed (see session_log.h) must be the same byte
// for byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/host_float_mode.h"
#include "fuzz/session_log.h"
#include "host/vst_abi.h"
#include "tests/float_environment.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

namespace {

constexpr int kSlots = 4;
constexpr int kMaxFrames = 4096;
constexpr int kCommonFrames = 512;

VstIntPtr versionAnswer = 2400;
SessionLog* callbackLog = nullptr;  // the log of the run in progress

// Runs in whatever mode the plug-in calls it in: it only copies bytes.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                   VstIntPtr value, void*, float opt) {
    if (callbackLog) {
        callbackLog->put(effect != nullptr);
        callbackLog->put(opcode);
        callbackLog->put(index);
        callbackLog->put(value);
        callbackLog->put(opt);
    }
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
    FuzzedDataProvider in;
    bool fuzzModes;  // false: every call in the default mode
    SessionLog log;
    AEffect* slots[kSlots] = {};

    // One call into the plug-in in the mode the input chooses for it, which
    // must come back exactly. The mode is read from the input in both runs,
    // so both see the same calls with the same arguments. The fuzzer's own
    // work stays in the default mode: with an exception unmasked, even one of
    // its comparisons could trap.
    template <typename Body>
    void call(const char* entry, VstInt32 opcode, Body&& body) {
        const FloatEnvironment chosen = hostFloatMode(in.ConsumeIntegral<uint32_t>());
        const FloatEnvironment mode = fuzzModes ? chosen : kDefaultEnvironment;
        log.beginCall(entry, opcode, mode);
        const FloatEnvironment after = callInMode(mode, body);
        if (!(after == mode)) {
            std::fprintf(stderr, "%s (opcode %d) called in %s came back in %s\n", entry,
                         int(opcode), mode.describe().c_str(), after.describe().c_str());
            __builtin_trap();
        }
    }

    // The record's plain fields, which the plug-in may change on any call.
    void observe(const AEffect* e) {
        log.put(e->magic);
        log.put(e->numPrograms);
        log.put(e->numParams);
        log.put(e->numInputs);
        log.put(e->numOutputs);
        log.put(e->flags);
        log.put(e->initialDelay);
        log.put(e->realQualities);
        log.put(e->offQualities);
        log.put(e->ioRatio);
        log.put(e->uniqueID);
        log.put(e->version);
    }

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

    float anyFloat() { return floatOfBits(in.ConsumeIntegral<uint32_t>()); }

    // An instance from the entry point, after seeding the C library's
    // generator, which the plug-in draws its noise seeds from.
    AEffect* make() {
        std::srand(in.ConsumeIntegral<unsigned>());
        AEffect* e = nullptr;
        call("VSTPluginMain", 0, [&] { e = VSTPluginMain(hostCallback); });
        log.put(e != nullptr);
        if (e) observe(e);
        return e;
    }

    void create() {
        const int slot = in.ConsumeIntegralInRange(0, kSlots - 1);
        if (slots[slot]) return;
        versionAnswer = in.ConsumeIntegralInRange(0, 8) == 0 ? 0 : 2400;
        AEffect* e = make();
        if (versionAnswer == 0) {
            require(e == nullptr);
            return;
        }
        require(e && e->magic == kEffectMagic && e->object);
        slots[slot] = e;
    }

    VstIntPtr dispatchOn(AEffect* e, VstInt32 op, VstInt32 idx, VstIntPtr value, void* ptr,
                         float opt) {
        VstIntPtr result = 0;
        call("dispatcher", op, [&] { result = e->dispatcher(e, op, idx, value, ptr, opt); });
        log.put(result);
        if (op != effClose) observe(e);
        return result;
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
            require(dispatchOn(e, op, idx, value, nullptr, opt) == 1);
            slots[slot] = nullptr;
            return;
        }
        const Request r = requestOf(op);
        // Null where the request carries no pointer, and now and then where it does.
        if (r.kind == Pointer::none || in.ConsumeIntegralInRange(0, 15) == 0) {
            dispatchOn(e, op, idx, value, nullptr, opt);
            return;
        }
        switch (r.kind) {
            case Pointer::textOut: {
                std::vector<char> text(r.size, char(0xA5));
                const std::vector<char> before = text;
                dispatchOn(e, op, idx, value, text.data(), opt);
                log.putBytes(text.data(), text.size());
                // Whatever was written ends with a zero inside the limit.
                if (text != before) require(std::memchr(text.data(), 0, text.size()) != nullptr);
                break;
            }
            case Pointer::textIn: {
                std::string text = in.ConsumeRandomLengthString(1200);
                std::vector<char> bytes(text.begin(), text.end());
                bytes.push_back('\0');
                const std::vector<char> before = bytes;
                dispatchOn(e, op, idx, value, bytes.data(), opt);
                log.putBytes(bytes.data(), bytes.size());
                if (op == effCanDo) require(bytes == before);
                break;
            }
            case Pointer::chunkOut: {
                void* data = reinterpret_cast<void*>(uintptr_t(0x1));
                const VstIntPtr size = dispatchOn(e, op, idx, value, &data, opt);
                require(size >= 0 && size <= 1 << 20);
                if (size > 0) {
                    require(data != nullptr);
                    // The host copies the answer out: every byte must be readable.
                    std::vector<unsigned char> copy(static_cast<unsigned char*>(data),
                                                    static_cast<unsigned char*>(data) + size);
                    require(copy.size() == size_t(size));
                    log.putBytes(copy.data(), copy.size());
                }
                break;
            }
            case Pointer::chunkIn:
                restore(e, idx, opt);
                break;
            case Pointer::slot: {
                void* slotValue = nullptr;
                dispatchOn(e, op, idx, value, &slotValue, opt);
                log.put(slotValue != nullptr);
                break;
            }
            case Pointer::block: {
                std::vector<unsigned char> block(r.size, 0);
                dispatchOn(e, op, idx, value, block.data(), opt);
                log.putBytes(block.data(), block.size());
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
        dispatchOn(e, effSetChunk, idx, size, chunk.get(), opt);
    }

    void parameter() {
        AEffect* e = pick();
        if (!e) return;
        const VstInt32 idx = index();
        if (in.ConsumeBool()) {
            const float value = anyFloat();
            call("setParameter", 0, [&] { e->setParameter(e, idx, value); });
        } else {
            float value = 0.0f;
            call("getParameter", 0, [&] { value = e->getParameter(e, idx); });
            log.put(value);
        }
        observe(e);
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
    void processWith(AEffect* e, const char* name, Entry entry) {
        // Mostly blocks of a size hosts send, past every chunk size of the
        // kernels; a fifth up to the largest; now and then zero or below.
        const int size = in.ConsumeIntegralInRange(0, 9);
        const int32_t frames = size == 0   ? in.ConsumeIntegralInRange<int32_t>(INT32_MIN, 0)
                               : size <= 2 ? in.ConsumeIntegralInRange(-4, kMaxFrames)
                                           : in.ConsumeIntegralInRange(-4, kCommonFrames);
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
        call(name, 0, [&] { entry(e, inputs, outputs, frames); });
        for (const std::vector<T>& c : channel) log.putBytes(c.data(), c.size() * sizeof(T));
        observe(e);
    }

    void process() {
        AEffect* e = pick();
        if (!e) return;
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                processWith<float>(e, "processReplacing", e->processReplacing);
                break;
            case 1:
                processWith<double>(e, "processDoubleReplacing", e->processDoubleReplacing);
                break;
            default:
                processWith<float>(e, "process", e->process);
                break;
        }
    }

    void closeAll() {
        for (AEffect*& e : slots)
            if (e) {
                require(dispatchOn(e, effClose, 0, 0, nullptr, 0.0f) == 1);
                e = nullptr;
            }
    }
};

SessionLog runSession(const uint8_t* data, size_t size, bool fuzzModes) {
    Session session{FuzzedDataProvider(data, size), fuzzModes, {}, {}};
    callbackLog = &session.log;
    versionAnswer = 2400;
    session.slots[0] = session.make();
    require(session.slots[0] != nullptr);
    while (session.in.remaining_bytes() > 0) {
        switch (session.in.ConsumeIntegralInRange(0, 9)) {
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
    callbackLog = nullptr;
    return std::move(session.log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SessionLog fuzzed = runSession(data, size, true);
    const SessionLog plain = runSession(data, size, false);
    if (!(fuzzed == plain)) {
        const int call = fuzzed.firstDifferentCall(plain);
        const SessionLog::Call& c = fuzzed.call(call);
        std::fprintf(stderr,
                     "call %d, %s (opcode %d) in %s, observed otherwise than in the "
                     "default mode\n",
                     call, c.entry, c.opcode, c.mode.describe().c_str());
        __builtin_trap();
    }
    return 0;
}
