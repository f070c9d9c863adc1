// Parameters, names, value texts, capability answers and the state chunk,
// through the effect record of the built library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "effect_record.h"
#include "guarded_text.h"
#include "loaded_plugin.h"
#include "plugin_library.h"
#include "test_vectors.h"

namespace {

class HostControls : public LoadedPluginTest {
protected:
    void SetUp() override {
        LoadedPluginTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function; without this check the code
        // below would go on with a library that may not be there.
        if (HasFatalFailure()) return;
        fx = std::make_unique<EffectRecord>(*library);
        ASSERT_NE(fx->get(), nullptr);
    }
    void TearDown() override { fx.reset(); }

    float get(VstInt32 index) { return fx->get()->getParameter(fx->get(), index); }
    void set(VstInt32 index, float v) { fx->get()->setParameter(fx->get(), index, v); }
    // Copies the effect's bytes, so a later save can't alter a vector already returned. A null
    // pointer or a size of zero or less gives an empty vector, while answer still gets the raw
    // result.
    std::vector<uint8_t> chunk(VstInt32 preset = 0, VstIntPtr* answer = nullptr) {
        void* data = nullptr;
        VstIntPtr size = fx->dispatch(effGetChunk, preset, 0, &data);
        if (answer) *answer = size;
        if (!data || size <= 0) return {};
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    // size goes to the effect as given, apart from bytes.size(), so a test can claim a wrong
    // length; an empty vector becomes a null pointer.
    VstIntPtr restore(std::vector<uint8_t> bytes, VstIntPtr size, VstInt32 preset = 0) {
        return fx->dispatch(effSetChunk, preset, size, bytes.empty() ? nullptr : bytes.data());
    }
    VstInt32 canDo(const std::string& text) {
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back('\0');
        return static_cast<VstInt32>(fx->dispatch(effCanDo, 0, 0, copy.data()));
    }

    std::unique_ptr<EffectRecord> fx;
};

// The chunk layout the tests expect: parameter 0, then parameter 1, four bytes each in the
// machine's own byte order.
std::vector<uint8_t> floatBytes(float a, float b) {
    std::vector<uint8_t> out(8);
    std::memcpy(out.data(), &a, 4);
    std::memcpy(out.data() + 4, &b, 4);
    return out;
}

}  // namespace

TEST_F(HostControls, ParametersAreStoredUnclamped) {
    EXPECT_EQ(get(0), 1.0f);
    EXPECT_EQ(get(1), 0.0f);
    set(0, 1.5f);
    set(1, -0.25f);
    EXPECT_EQ(get(0), 1.5f);
    EXPECT_EQ(get(1), -0.25f);
    // An index other than 0 or 1 stores nothing and reads as 0, negative ones included; the two
    // values are read again below to show that no write landed on them.
    for (VstInt32 index : {2, -1, 1000, std::numeric_limits<VstInt32>::min()}) {
        set(index, 0.75f);
        EXPECT_EQ(get(index), 0.0f);
    }
    EXPECT_EQ(get(0), 1.5f);
    EXPECT_EQ(get(1), -0.25f);
    set(0, std::numeric_limits<float>::quiet_NaN());
    // NaN is unequal to itself, so EXPECT_EQ would fail here even with the right value.
    EXPECT_TRUE(std::isnan(get(0)));
}

TEST_F(HostControls, TextRequestsWriteWithinTheirBounds) {
    struct Case {
        VstInt32 opcode, index;
        int limit;
        const char* text;
        VstIntPtr answer;
    };
    // limit is the longest text for that request, with one more byte for the closing zero. Only
    // the effect, vendor and product names are answered with 1; the other requests write their
    // text and answer 0.
    const Case cases[] = {
        {effGetParamName, 0, 8, "Lowpass", 0},
        {effGetParamName, 1, 8, "Hipass", 0},
        {effGetParamLabel, 0, 8, "", 0},
        {effGetParamLabel, 1, 8, "", 0},
        {effGetParamDisplay, 0, 8, "1.000000", 0},
        {effGetParamDisplay, 1, 8, "0.000000", 0},
        {effGetProgramName, 0, 24, "Default", 0},
        {effGetEffectName, 0, 32, "Vaskel2", 1},
        {effGetVendorString, 0, 64, "quorvane", 1},
        {effGetProductString, 0, 64, "quorvane Vaskel2", 1},
    };
    for (const Case& c : cases) {
        GuardedText buffer(c.limit);
        EXPECT_EQ(fx->dispatch(c.opcode, c.index, 0, buffer.data()), c.answer) << c.opcode;
        EXPECT_TRUE(buffer.holds(c.text)) << "opcode " << c.opcode << " index " << c.index;
    }
}

// Unlike an empty label, which still puts zeros in the buffer, a request for an unknown index must
// not write even a closing zero.
TEST_F(HostControls, OtherIndexesLeaveTheBufferUntouched) {
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
        for (VstInt32 index : {2, -1, 99}) {
            GuardedText buffer(8);
            EXPECT_EQ(fx->dispatch(opcode, index, 0, buffer.data()), 0);
            EXPECT_TRUE(buffer.untouched()) << opcode << " " << index;
        }
}

TEST_F(HostControls, NullTextPointersChangeNothing) {
    for (VstInt32 opcode :
         {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay,
          effGetParamName, effGetEffectName, effGetVendorString, effGetProductString})
        EXPECT_EQ(fx->dispatch(opcode, 0), 0) << opcode;
    EXPECT_EQ(fx->dispatch(effCanDo), -1);
    // effSetProgramName was among the null requests; unlike an empty text, null must leave the
    // name as it was.
    GuardedText buffer(24);
    fx->dispatch(effGetProgramName, 0, 0, buffer.data());
    EXPECT_TRUE(buffer.holds("Default"));
}

TEST_F(HostControls, ValueTextFollowsTheParameter) {
    const std::pair<float, const char*> cases[] = {
        {0.5f, "0.500000"},      {0.7f, "0.699999"},
        {-0.5f, "-0.50000"},     {1234.5678f, "1234.567"},
        {100000000.0f, "Huge!"}, {std::numeric_limits<float>::quiet_NaN(), "0.000000"},
    };
    for (auto [value, text] : cases)
        for (VstInt32 index : {0, 1}) {
            set(index, value);
            GuardedText buffer(8);
            fx->dispatch(effGetParamDisplay, index, 0, buffer.data());
            EXPECT_TRUE(buffer.holds(text)) << value;
        }
}

TEST_F(HostControls, ProgramNameIsCutTo24Characters) {
    char name[] = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    EXPECT_EQ(fx->dispatch(effSetProgramName, 0, 0, name), 0);
    GuardedText buffer(24);
    fx->dispatch(effGetProgramName, 0, 0, buffer.data());
    // The buffer has 25 writable bytes, so the 24 letters kept, a to x, still leave index 24 for
    // the closing zero.
    EXPECT_TRUE(buffer.holds("abcdefghijklmnopqrstuvwx"));
    char empty[] = "";
    fx->dispatch(effSetProgramName, 0, 0, empty);
    GuardedText after(24);
    fx->dispatch(effGetProgramName, 0, 0, after.data());
    EXPECT_TRUE(after.holds(""));
}

TEST_F(HostControls, IdentityAndCategory) {
    EXPECT_EQ(fx->dispatch(effGetVendorVersion), 1000);
    EXPECT_EQ(fx->dispatch(effGetPlugCategory), 1);
}

TEST_F(HostControls, CanDoAnswersYesOnlyForExactMembers) {
    // Case, a trailing space, a prefix and an extra letter each break the match. The last text
    // ends in byte 0xFF, which is negative where char is signed.
    const std::pair<std::string, VstInt32> cases[] = {
        {"plugAsChannelInsert", 1},
        {"plugAsSend", 1},
        {"x2in2out", 1},
        {"PlugAsSend", -1},
        {"plugAsSend ", -1},
        {"plugAs", -1},
        {"2in2out", -1},
        {"", -1},
        {"receiveVstMidiEvent", -1},
        {"X2in2out", -1},
        {"x2in2outx", -1},
        {std::string(1000, 'x'), -1},
        {"plugAsChannelInsert\xff", -1},
    };
    for (const auto& [text, answer] : cases) EXPECT_EQ(canDo(text), answer) << text;
}

TEST_F(HostControls, ChunkHoldsBothValues) {
    VstIntPtr answer = 0;
    EXPECT_EQ(chunk(0, &answer), floatBytes(1.0f, 0.0f));
    EXPECT_EQ(answer, 8);
    EXPECT_EQ(chunk(1), floatBytes(1.0f, 0.0f));
    EXPECT_EQ(restore(floatBytes(0.25f, 0.75f), 8), 0);
    EXPECT_EQ(get(0), 0.25f);
    EXPECT_EQ(get(1), 0.75f);
    // Restoring with preset 1 limits the values to 0 to 1, so 1.5 becomes 1 and -0.25 becomes 0;
    // setParameter does not, and the next save holds its 1.5 as it is.
    EXPECT_EQ(restore(floatBytes(1.5f, -0.25f), 8, 1), 0);
    EXPECT_EQ(get(0), 1.0f);
    EXPECT_EQ(get(1), 0.0f);
    set(0, 1.5f);
    EXPECT_EQ(chunk(), floatBytes(1.5f, 0.0f));
}

TEST_F(HostControls, ShortOrMissingChunksChangeNothing) {
    set(0, 0.3f);
    set(1, 0.6f);
    EXPECT_EQ(restore({}, 8), 0);
    // Anything under 8 bytes is ignored whole, not restored in part. -8 would pass as a huge
    // length if the size were compared unsigned.
    for (VstIntPtr size : {0, 4, 7, -8})
        EXPECT_EQ(restore(floatBytes(0.1f, 0.2f), size), 0) << size;
    EXPECT_EQ(get(0), 0.3f);
    EXPECT_EQ(get(1), 0.6f);
    EXPECT_EQ(fx->dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST_F(HostControls, ChunkStaysValidUntilTheNextSave) {
    void* first = nullptr;
    ASSERT_EQ(fx->dispatch(effGetChunk, 0, 0, &first), 8);
    set(1, 0.5f);  // the host's copy is read after the request, before the next save
    // first points to memory the effect owns, which must keep the old values through setParameter.
    // The save below may reuse that memory, so first is not read after it.
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + 8),
              floatBytes(1.0f, 0.0f));
    EXPECT_EQ(chunk(), floatBytes(1.0f, 0.5f));
}

TEST_F(HostControls, RestoreKeepsTheProgramName) {
    char name[] = "Kept";
    fx->dispatch(effSetProgramName, 0, 0, name);
    std::vector<uint8_t> twelve = floatBytes(0.5f, 0.25f);
    // Bytes beyond the first eight are ignored: a restore of 12 is taken, and the next save is 8
    // long again.
    twelve.insert(twelve.end(), {1, 2, 3, 4});
    EXPECT_EQ(restore(twelve, 12), 0);
    EXPECT_EQ(chunk(), floatBytes(0.5f, 0.25f));
    GuardedText buffer(24);
    fx->dispatch(effGetProgramName, 0, 0, buffer.data());
    EXPECT_TRUE(buffer.holds("Kept"));
}

// Every case of the reference chunk vectors, each on a fresh instance.
TEST_F(HostControls, ReproducesTheChunkVectors) {
    const std::vector<ChunkCase> cases = loadChunkCases();
    // With no cases the loop below would pass without testing anything.
    ASSERT_FALSE(cases.empty());
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The new instance is created before the assignment closes the old one, so two exist for a
        // moment.
        fx = std::make_unique<EffectRecord>(*library);
        for (auto [index, value] : c.setParameters) set(index, value);
        if (c.hasChunkBefore) {
            EXPECT_EQ(chunk(), c.chunkBefore);
        }
        if (c.hasSetChunk) {
            EXPECT_EQ(restore(c.setChunkBytes, c.setChunkSize, c.setChunkPreset), c.setChunkReturn);
        }
        // getParameter's float may pass through x87 on 32-bit Windows and
        // quieten a signalling NaN: the chunk bytes are compared exactly.
        EXPECT_TRUE(sameFloat(get(0), floatFromBits(c.lowpass)));
        EXPECT_TRUE(sameFloat(get(1), floatFromBits(c.hipass)));
        for (VstInt32 preset : {0, 1}) {
            VstIntPtr answer = 0;
            EXPECT_EQ(chunk(preset, &answer), c.getChunk);
            EXPECT_EQ(answer, c.getChunkReturn);
        }
    }
}
