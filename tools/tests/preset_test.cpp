// Program and bank files: what save-preset writes comes back through
// render --preset and show-preset; files laid out by hand the standard way
// load; foreign, truncated and malformed files are refused.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>

#include "audio_files.h"
#include "host_runner.h"

namespace {

// Puts the most significant byte first, as the size, version and count fields need. The shift runs
// 24, 16, 8, 0 and the cast keeps the low eight bits, so 60 becomes the bytes 00 00 00 3C.
std::string bigEndian(uint32_t v) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
    return s;
}

// The explicit length leaves out the terminating null, so exactly four bytes enter the file; the
// argument must have four characters.
std::string tag(const char* four) {
    return std::string(four, 4);
}

// Vaskel2's state chunk: both values as little-endian floats.
std::string vaskelChunk(float lowpass, float hipass) {
    std::string s(8, '\0');
    std::memcpy(&s[0], &lowpass, 4);
    std::memcpy(&s[4], &hipass, 4);
    return s;
}

// The standard layouts, written out field by field.
std::string programFile(const std::string& fxId, const std::string& chunk) {
    // Counted from the start of the file, the kind lies at byte 8, the format version at 12, the
    // plug-in ID at 16, the name at 28, the chunk size at 56 and the chunk at 60. brokenFiles
    // patches bytes at these offsets, so a change of layout here must be carried over there.
    std::string body = tag("FPCh") + bigEndian(1) + fxId + bigEndian(1) + bigEndian(2);
    std::string name = "By hand";
    name.resize(28, '\0');
    body += name + bigEndian(static_cast<uint32_t>(chunk.size())) + chunk;
    // The size counts only what follows it: with Vaskel2's 8-byte chunk the body is 60 bytes and
    // the whole file 68.
    return tag("CcnK") + bigEndian(static_cast<uint32_t>(body.size())) + body;
}

std::string bankFile(const std::string& fxId, const std::string& chunk) {
    std::string body = tag("FBCh") + bigEndian(1) + fxId + bigEndian(1) + bigEndian(0);
    // A bank has 128 zero bytes where a program has its 28-byte name, so its chunk size lies at
    // byte 156, and an 8-byte chunk makes a body of 160 bytes.
    body += std::string(128, '\0') + bigEndian(static_cast<uint32_t>(chunk.size())) + chunk;
    return tag("CcnK") + bigEndian(static_cast<uint32_t>(body.size())) + body;
}

class Presets : public testing::Test {
protected:
    void SetUp() override {
        writeAudio(dir / "in.wav", testSignal(2, 44100, 6000), SF_FORMAT_FLOAT);
    }
    // Renders with these options; the output samples, or empty on failure.
    Audio render(std::vector<std::string> options, const std::string& out) {
        std::vector<std::string> args = {"render"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {testPaths().plugin, dir / "in.wav", dir / out});
        // Each call overwrites last, so a test must read the status and error text before it
        // renders again.
        last = runHost(args);
        return last.status == 0 ? readAudio(dir / out) : Audio{};
    }
    ScratchDir dir;
    RunResult last;
};

TEST_F(Presets, SavedProgramAndBankRenderAsTheirSettings) {
    const Audio bySettings = render({"--set", "Lowpass=0.25", "--set", "Hipass=0.5"}, "set.wav");
    // Two failed renders would both be empty and compare equal, so the reference must have
    // succeeded before anything is compared with it.
    ASSERT_EQ(last.status, 0) << last.err;
    for (const char* file : {"p.fxp", "b.fxb"}) {
        const RunResult saved = runHost({"save-preset", "--set", "Lowpass=0.25", "--set",
                                         "Hipass=0.5", testPaths().plugin, dir / file});
        ASSERT_EQ(saved.status, 0) << saved.err;
        EXPECT_EQ(readFile(dir / file).substr(0, 4), "CcnK") << file;
        // The samples can match exactly because 0.25 and 0.5 have exact float forms and both
        // renders use the default seed, which gives them the same dither. A failed render returns
        // no samples and so shows up here too.
        EXPECT_EQ(render({"--preset", dir / file}, "preset.wav").samples, bySettings.samples)
            << file << ": " << last.err;
        const RunResult shown = runHost({"show-preset", dir / file, testPaths().plugin});
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_NE(shown.out.find("'vsk2'"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("Lowpass          = 0.25"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find("Hipass           = 0.5"), std::string::npos) << shown.out;
    }
}

TEST_F(Presets, FilesLaidOutByHandLoad) {
    const Audio bySettings = render({"--set", "Lowpass=0.375", "--set", "Hipass=0.25"}, "set.wav");
    ASSERT_EQ(last.status, 0) << last.err;
    writeFile(dir / "hand.fxp", programFile(tag("vsk2"), vaskelChunk(0.375f, 0.25f)));
    writeFile(dir / "hand.fxb", bankFile(tag("vsk2"), vaskelChunk(0.375f, 0.25f)));
    for (const char* file : {"hand.fxp", "hand.fxb"})
        EXPECT_EQ(render({"--preset", dir / file}, "preset.wav").samples, bySettings.samples)
            << file << ": " << last.err;
    // No library is given, so the program name has to come from the file alone.
    const RunResult shown = runHost({"show-preset", dir / "hand.fxp"});
    EXPECT_NE(shown.out.find("'By hand'"), std::string::npos) << shown.out;
}

TEST_F(Presets, SettingsOverrideThePreset) {
    writeFile(dir / "p.fxp", programFile(tag("vsk2"), vaskelChunk(0.25f, 0.5f)));
    // Lowpass is given in both places and must come out as 0.75, while Hipass is only in the
    // preset and must keep its 0.5.
    const Audio overridden = render({"--preset", dir / "p.fxp", "--set", "Lowpass=0.75"}, "a.wav");
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(overridden.samples,
              render({"--set", "Lowpass=0.75", "--set", "Hipass=0.5"}, "b.wav").samples);
}

struct BrokenFile {
    const char* name;
    std::string bytes;
    const char* message;
};

std::vector<BrokenFile> brokenFiles() {
    const std::string good = programFile(tag("vsk2"), vaskelChunk(0.25f, 0.5f));
    std::string badVersion = good, oddKind = good, longChunk = good, paramBank = good;
    // These four patches replace four bytes with four, so the file's length still agrees with its
    // size field and the refusal has to come from the patched field.
    badVersion.replace(12, 4, bigEndian(7));
    oddKind.replace(8, 4, tag("Junk"));
    longChunk.replace(56, 4, bigEndian(9));  // one byte more than there is
    paramBank.replace(8, 4, tag("FxBk"));
    return {
        {"empty", "", "is truncated"},
        {"cut in the header", good.substr(0, 20), "is truncated"},
        {"cut in the chunk", good.substr(0, good.size() - 1), "is truncated"},
        {"bytes after the end", good + "x", "is malformed"},
        {"not a preset", "RIFF" + good.substr(4), "does not begin 'CcnK'"},
        {"another plug-in's", programFile(tag("abcd"), vaskelChunk(0.25f, 0.5f)),
         "was made for the plug-in 'abcd'"},
        {"another plug-in's bank", bankFile(bigEndian(0x01020304), vaskelChunk(0.25f, 0.5f)),
         "was made for the plug-in 0x01020304"},
        {"unknown format version", badVersion, "format version 7"},
        {"unknown kind", oddKind, "unknown kind 'Junk'"},
        {"chunk longer than the file", longChunk, "is truncated"},
        {"bank of parameter lists", paramBank, "does not read"},
    };
}

TEST_F(Presets, BrokenAndForeignFilesAreRefused) {
    for (const BrokenFile& b : brokenFiles()) {
        SCOPED_TRACE(b.name);
        writeFile(dir / "bad.fxp", b.bytes);
        render({"--preset", dir / "bad.fxp"}, "out.wav");
        EXPECT_EQ(last.status, 1);
        EXPECT_NE(last.err.find("preset file '" + (dir / "bad.fxp") + "' "), std::string::npos)
            << last.err;
        EXPECT_NE(last.err.find(b.message), std::string::npos) << last.err;
        // One newline means that the whole error is a single line.
        EXPECT_EQ(std::count(last.err.begin(), last.err.end(), '\n'), 1) << last.err;
        EXPECT_FALSE(fileExists(dir / "out.wav"));
        // show-preset with the library refuses the same files.
        const RunResult shown = runHost({"show-preset", dir / "bad.fxp", testPaths().plugin});
        EXPECT_EQ(shown.status, 1);
        EXPECT_NE(shown.err.find(b.message), std::string::npos) << shown.err;
    }
    // Each case overwrites bad.fxp, so it appears once; any further name would be something a
    // refused run left behind.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"bad.fxp", "in.wav"}));
}

}  // namespace
