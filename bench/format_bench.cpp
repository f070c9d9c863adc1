// Times the same blocks through the built VST 2 library's record, the built
// .clap and the built VST 3 bundle, each loaded and driven as hosts do
// (through the tests' hosts): every case, block size, path and material of
// bench_cases.h, once without changes and once with sample-accurate changes
// inside every block. The formats take their rounds in turn, on fresh
// instances made from the same rand() seed, the same input buffers and the
// same changes, so at the end their outputs must agree bit for bit. A plain
// timer, so that the same program runs natively and, cross-built, under wine.
//   format_bench --plugin=PATH --clap=PATH --vst3=BUNDLE [--seconds=S] [--case=NAME] [--block=N]
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "change_patterns.h"
#include "format_subjects.h"
#include "format_tables.h"
#include "test_options.h"

namespace {

constexpr unsigned kSeed = 1;

// Runs call from a stack deeper by `bytes`. Where the plug-in's stack lies
// against its buffers changes what its loads and stores cost (a line split, a
// store 4 KiB from a later load), by as much as a third of a short block.
template <class Call>
__attribute__((noinline)) void callFromDeeperStack(size_t bytes, const Call& call) {
    volatile char* depth = static_cast<volatile char*>(__builtin_alloca(bytes + 1));
    depth[0] = 0;
    call();
}

// One format's way through the material: its own place in the shared input,
// and the same place in an output as long as the input, so that every lane's
// buffers lie alike against each other. Each round of timed blocks runs from
// another stack depth, the same depths for every lane, so each format's
// fastest round is one its layout does not hamper.
template <class Sample>
class Lane {
public:
    Lane(FormatSubject& subject, BenchAudio<Sample>& material, int block)
        : subject(subject), material(material), block(block) {
        for (int ch = 0; ch < 2; ++ch) out[ch].assign(material.in[ch].size(), Sample(0));
    }

    // A block outside the timing with these changes, made on the spot.
    void runWith(const ChangeList& changes) {
        nextBlock();
        subject.changing().process(inputs, outputs, block, changes);
    }
    // A timed block: the blocks take the prepared patterns in turn.
    void runTimed(bool changes) {
        nextBlock();
        const size_t depth = 16 * (blocks / blocksPerRound(block) % 8);
        const int pattern = changes ? blocks % kChangePatterns : -1;
        callFromDeeperStack(depth, [&] { subject.process(inputs, outputs, block, pattern); });
        ++blocks;
    }
    // The last block's output.
    bool sameOutput(const Lane& other) const {
        return std::memcmp(outputs[0], other.outputs[0], block * sizeof(Sample)) == 0 &&
               std::memcmp(outputs[1], other.outputs[1], block * sizeof(Sample)) == 0;
    }

private:
    FormatSubject& subject;
    BenchAudio<Sample>& material;
    const int block;
    int position = 0, blocks = 0;
    std::vector<Sample> out[2];
    Sample* inputs[2];
    Sample* outputs[2];

    void nextBlock() {
        if (position + block > static_cast<int>(material.in[0].size())) position = 0;
        for (int ch = 0; ch < 2; ++ch) {
            inputs[ch] = material.in[ch].data() + position;
            outputs[ch] = out[ch].data() + position;
        }
        position += block;
    }
};

// Times the formats on one case, block, path and material; false when their
// outputs differ at the end.
template <class Sample>
bool timeFormats(BenchLibraries& libraries, const BenchCase& c, int block, Material m,
                 BenchAudio<Sample>& material, bool changes, double seconds, BenchTimes& times) {
    constexpr int path = sizeof(Sample) == 8 ? 64 : 32;
    auto subjects = makeSubjects(libraries, path, kSeed);
    if (subjects.empty()) return false;
    std::vector<Lane<Sample>> lanes;
    std::vector<std::function<void()>> blocks;
    lanes.reserve(subjects.size());
    const ChangeList caseValues = {{0, core::kLowpassId, c.lowpass},
                                   {0, core::kHipassId, c.hipass}};
    for (auto& subject : subjects) {
        subject->prepare(changePatterns(c, block));
        lanes.emplace_back(*subject, material, block);
        lanes.back().runWith(caseValues);
    }
    for (Lane<Sample>& lane : lanes) blocks.push_back([&lane, changes] { lane.runTimed(changes); });
    const std::vector<double> ns = nsPerFrameInTurn(blocks, block, seconds);
    bool agree = true;
    for (size_t i = 0; i < subjects.size(); ++i) {
        times[formatKey(c, block, path, m, subjects[i]->name(), changes)] = ns[i];
        std::string fault = subjects[i]->fault();
        if (fault.empty() && !lanes[i].sameOutput(lanes[0]))
            fault = std::string("its output differs from ") + subjects[0]->name() + "'s";
        if (fault.empty()) continue;
        std::fprintf(stderr, "format_bench: %s, %s/%d/%d/%s%s: %s\n", subjects[i]->name(), c.name,
                     block, path, materialName(m), changes ? " with changes" : "", fault.c_str());
        agree = false;
    }
    return agree;
}

template <class Sample>
bool timeMaterial(BenchLibraries& libraries, const BenchCase& c, int block, Material m,
                  double seconds, BenchTimes& times) {
    BenchAudio<Sample> material(m, block);
    bool agree = true;
    for (bool changes : {false, true})
        agree = timeFormats(libraries, c, block, m, material, changes, seconds, times) && agree;
    return agree;
}

}  // namespace

int main(int argc, char** argv) {
    readTestOptions(argc, argv);
    const std::string given = testOption("seconds");
    const double seconds = given.empty() ? 0.5 : std::atof(given.c_str());
    const std::string only = testOption("case");
    const int onlyBlock = std::atoi(testOption("block").c_str());
    BenchLibraries libraries(pluginPath(), clapPath(), vst3BundlePath());
    if (!libraries.problem().empty()) {
        std::fprintf(stderr, "format_bench: %s\n", libraries.problem().c_str());
        return 1;
    }
    BenchTimes times;
    bool agree = true;
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes()) {
            if ((!only.empty() && only != c.name) || (onlyBlock && onlyBlock != block)) continue;
            for (Material m : benchMaterials()) {
                agree = timeMaterial<double>(libraries, c, block, m, seconds, times) && agree;
                agree = timeMaterial<float>(libraries, c, block, m, seconds, times) && agree;
            }
        }
    std::printf("The same blocks through the VST 2 record, the CLAP and the VST 3 plug-in:\n");
    printFormatTables(times, {"record", "clap", "vst3"}, "record2");
    const bool hostsContent = !testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed();
    if (!hostsContent) std::fprintf(stderr, "format_bench: a test host's check failed\n");
    return agree && hostsContent ? 0 : 1;
}
