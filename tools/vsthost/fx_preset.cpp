/*
 * Turns a PresetFile into the bytes of a preset file and back. Encoding builds everything after
 * the first eight bytes first, because the header states its length. Decoding checks that bytes
 * exist before it reads them, branches on fxMagic to find the contents, and then demands that they
 * end exactly where the file ends. Both directions share the big-endian helpers and the field
 * sizes, so a change to the layout must suit both.
 */
#include "fx_preset.h"

#include <cstdio>
#include <cstring>

#include "failure.h"

namespace {

// Header: chunkMagic, byteSize, fxMagic, version, fxID, fxVersion, count.
constexpr size_t kHeaderSize = 28;
constexpr size_t kNameSize = 28;
constexpr size_t kBankFutureSize = 128;
// 28 + 28 = 56 for a program and 28 + 128 = 156 for a bank; a program's parameter values also
// start at 56.
constexpr size_t kProgramChunkOffset = kHeaderSize + kNameSize;     // then size, chunk
constexpr size_t kBankChunkOffset = kHeaderSize + kBankFutureSize;  // then size, chunk

void putInt(std::string& out, VstInt32 v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(u >> shift));
}

// The caller must have checked that four bytes exist from at onwards. Without the cast to unsigned
// char, a byte such as 0xFF could sign-extend and set all the higher bits.
VstInt32 getInt(const std::string& in, size_t at) {
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i) u = (u << 8) | static_cast<unsigned char>(in[at + i]);
    return static_cast<VstInt32>(u);
}

// Stores the bit pattern, not a rounded number: 1.0f goes out as 3F 80 00 00.
void putFloat(std::string& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putInt(out, static_cast<VstInt32>(u));
}

float getFloat(const std::string& in, size_t at) {
    const uint32_t u = static_cast<uint32_t>(getInt(in, at));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Keeps references only, so both strings must outlive it.
class Reader {
public:
    Reader(const std::string& b, const std::string& n) : bytes(b), name(n) {}
    void need(size_t size, const char* what) const {
        if (bytes.size() < size)
            fail("is truncated: " + std::string(what) + " needs " + std::to_string(size) +
                 " bytes, the file has " + std::to_string(bytes.size()));
    }
    [[noreturn]] void fail(const std::string& why) const {
        throw Failure("preset file '" + name + "' " + why);
    }
    // The size field at offset, then the chunk it announces, ending the file.
    std::string chunkAt(size_t offset) const {
        need(offset + 4, "its chunk size");
        const VstInt32 size = getInt(bytes, offset);
        // Tested before the cast, which would turn -1 into a huge size_t.
        if (size < 0) fail("is malformed: negative chunk size " + std::to_string(size));
        need(offset + 4 + static_cast<size_t>(size), "its chunk");
        return bytes.substr(offset + 4, static_cast<size_t>(size));
    }
    const std::string& bytes;
    const std::string& name;
};

}  // namespace

std::string encodePreset(const PresetFile& p) {
    std::string body;
    putInt(body, p.fxMagic);
    putInt(body, p.version);
    putInt(body, p.fxID);
    putInt(body, p.fxVersion);
    putInt(body, p.count);
    if (p.isBank()) {
        body.append(kBankFutureSize, '\0');
    } else {
        // Cut to 27 characters, so the padding leaves at least one zero byte at the end.
        std::string name = p.programName.substr(0, kNameSize - 1);
        name.resize(kNameSize, '\0');
        body += name;
    }
    if (p.fxMagic == kProgramParamsMagic) {
        for (float f : p.parameters) putFloat(body, f);
    } else {
        putInt(body, static_cast<VstInt32>(p.chunk.size()));
        body += p.chunk;
    }
    std::string out;
    putInt(out, kChunkMagic);
    // The size leaves out the first eight bytes: a program with two parameters gives 20 + 28 + 8 =
    // 56, for a file of 64.
    putInt(out, static_cast<VstInt32>(body.size()));
    return out + body;
}

PresetFile decodePreset(const std::string& bytes, const std::string& fileName) {
    const Reader r(bytes, fileName);
    r.need(8, "the 'CcnK' header");
    if (getInt(bytes, 0) != kChunkMagic) r.fail("is not a VST 2 preset: it does not begin 'CcnK'");
    const VstInt32 byteSize = getInt(bytes, 4);
    if (byteSize < 0 || static_cast<size_t>(byteSize) + 8 > bytes.size())
        r.fail("is truncated: its header announces " + std::to_string(byteSize + 8LL) +
               " bytes, the file has " + std::to_string(bytes.size()));
    if (static_cast<size_t>(byteSize) + 8 < bytes.size())
        r.fail("is malformed: " + std::to_string(bytes.size() - byteSize - 8) +
               " bytes follow the size its header announces");
    r.need(kHeaderSize, "the header");
    PresetFile p;
    p.fxMagic = getInt(bytes, 8);
    p.version = getInt(bytes, 12);
    p.fxID = getInt(bytes, 16);
    p.fxVersion = getInt(bytes, 20);
    p.count = getInt(bytes, 24);
    if (p.version < 1 || p.version > 2)
        r.fail("has format version " + std::to_string(p.version) + ", not 1 or 2");
    size_t end = 0;
    if (p.fxMagic == kBankChunkMagic) {
        p.chunk = r.chunkAt(kBankChunkOffset);
        end = kBankChunkOffset + 4 + p.chunk.size();
    } else if (p.fxMagic == kProgramChunkMagic || p.fxMagic == kProgramParamsMagic) {
        r.need(kProgramChunkOffset, "the program name");
        // c_str() drops the zero padding; a name that fills all 28 bytes is kept whole, since
        // substr adds its own terminator.
        p.programName = bytes.substr(kHeaderSize, kNameSize).c_str();
        if (p.fxMagic == kProgramChunkMagic) {
            p.chunk = r.chunkAt(kProgramChunkOffset);
            end = kProgramChunkOffset + 4 + p.chunk.size();
        } else {
            if (p.count < 0) r.fail("is malformed: negative parameter count");
            // Three values end at 56 + 12 = 68. The size is checked before the loop, so a huge
            // count fails before anything is stored.
            end = kProgramChunkOffset + 4 * static_cast<size_t>(p.count);
            r.need(end, "its parameter values");
            for (VstInt32 i = 0; i < p.count; ++i)
                p.parameters.push_back(getFloat(bytes, kProgramChunkOffset + 4 * i));
        }
    } else if (p.fxMagic == kBankParamsMagic) {
        r.fail("is a bank of parameter lists ('FxBk'), which this host does not read");
    } else {
        r.fail("is of unknown kind " + describeId(p.fxMagic));
    }
    // byteSize can agree with the file while the chunk or list inside is shorter; this catches the
    // bytes left over. end cannot exceed the file size, as need has already checked it.
    if (end != bytes.size())
        r.fail("is malformed: " + std::to_string(bytes.size() - end) +
               " bytes follow its contents");
    return p;
}

std::string describeId(VstInt32 id) {
    const uint32_t u = static_cast<uint32_t>(id);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", u);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // One character outside printable ASCII switches the whole result to hex: 0x41424344 gives
        // 'ABCD' (0x41424344), but 1 gives only 0x00000001.
        const char c = static_cast<char>(u >> shift);
        if (c < 0x20 || c > 0x7e) return hex;
        text.push_back(c);
    }
    return "'" + text + "' (" + hex + ")";
}

std::string describeKind(VstInt32 fxMagic) {
    if (fxMagic == kProgramChunkMagic) return "program with opaque state chunk ('FPCh')";
    if (fxMagic == kBankChunkMagic) return "bank with opaque state chunk ('FBCh')";
    if (fxMagic == kProgramParamsMagic) return "program with parameter values ('FxCk')";
    return describeId(fxMagic);
}
