#include "format_subjects.h"

#include <cstdlib>

#include "bench_cases.h"
#include "effect_record.h"

std::string BenchLibraries::problem() const {
    if (!vst2.loaded() || !vst2.entry()) return "no VST 2 plug-in at --plugin=";
    if (!clap.ready() || !clap.factory()) return "no CLAP plug-in at --clap=";
    if (!vst3.factory()) return "no VST 3 bundle at --vst3=";
    return "";
}

namespace {

// The VST 2 library through its record: without changes one processing call
// per block, with them the block split where they fall.
class RecordSubject final : public FormatSubject {
public:
    RecordSubject(const PluginLibrary& library, const char* name)
        : label(name), record(library), split(record) {
        record.setSampleRate(kBenchRate);
    }
    bool valid() const { return record.get() != nullptr; }

    const char* name() const override { return label; }
    void prepare(const std::vector<ChangeList>& given) override { patterns = given; }
    void process(float** inputs, float** outputs, int32_t frames, int pattern) override {
        run(inputs, outputs, frames, pattern);
    }
    void process(double** inputs, double** outputs, int32_t frames, int pattern) override {
        run(inputs, outputs, frames, pattern);
    }
    ChangingSubject& changing() override { return split; }

private:
    const char* label;
    EffectRecord record;
    SplitAtChanges split;
    std::vector<ChangeList> patterns;

    template <class Sample>
    void run(Sample** inputs, Sample** outputs, int32_t frames, int pattern) {
        if (pattern < 0)
            record.process(inputs, outputs, frames);
        else
            split.process(inputs, outputs, frames, patterns[pattern]);
    }
};

// The .clap through the CLAP host's instance (made, activated and processing
// as a host has it). A timed block is one call of the plug-in's process with
// the structures a host's audio thread keeps from block to block: the ports,
// the process struct, the event lists; the answers are checked as a host
// checks them, without the test host's per-block assertions.
class ClapSubject final : public FormatSubject {
public:
    explicit ClapSubject(const ClapLibrary& library) : instance(library, kBenchRate) {
        block = {0, 0, nullptr, &input, &output, 1, 1, none.get(), &pushed.list};
    }
    bool valid() const { return instance.valid(); }

    const char* name() const override { return "clap"; }
    void prepare(const std::vector<ChangeList>& patterns) override {
        lists.clear();
        for (const ChangeList& changes : patterns) {
            lists.push_back(std::make_unique<EventList>());
            for (const ParameterChange& c : changes)
                lists.back()->add(
                    EventList::parameterValue(static_cast<uint32_t>(c.frame), c.id, c.value));
        }
    }
    void process(float** inputs, float** outputs, int32_t frames, int pattern) override {
        if (input.data32 != inputs || output.data32 != outputs) setPorts(inputs, outputs);
        run(frames, pattern);
    }
    void process(double** inputs, double** outputs, int32_t frames, int pattern) override {
        if (input.data64 != inputs || output.data64 != outputs) setPorts(inputs, outputs);
        run(frames, pattern);
    }
    ChangingSubject& changing() override { return instance; }
    std::string fault() const override {
        if (unexpected)
            return "a block was not answered CLAP_PROCESS_CONTINUE with no constant output";
        return pushed.pushed ? "the plug-in pushed events" : "";
    }

private:
    ClapInstance instance;
    EventList none;
    std::vector<std::unique_ptr<EventList>> lists;
    clap_audio_buffer input{}, output{};
    OutputEvents pushed;
    clap_process block;
    int unexpected = 0;

    // The ports point at the host's channel arrays, which stay where they are
    // from block to block: a host sets them when its buffers move. The output
    // starts with every channel constant, so that a plug-in that never
    // clears the mask shows on the first block.
    void setPorts(float** inputs, float** outputs) {
        input = {inputs, nullptr, 2, 0, 0};
        output = {outputs, nullptr, 2, 0, ~uint64_t{0}};
    }
    void setPorts(double** inputs, double** outputs) {
        input = {nullptr, inputs, 2, 0, 0};
        output = {nullptr, outputs, 2, 0, ~uint64_t{0}};
    }

    void run(int32_t frames, int pattern) {
        block.frames_count = static_cast<uint32_t>(frames);
        block.in_events = (pattern < 0 ? none : *lists[pattern]).get();
        const clap_plugin* plugin = instance.get();
        const clap_process_status status = plugin->process(plugin, &block);
        unexpected += status != CLAP_PROCESS_CONTINUE || output.constant_mask != 0;
        block.steady_time += frames;
    }
};

// The VST 3 bundle through the VST 3 host's instance (made, set up for the
// path's sample size, activated and processing as Ardour has it). A timed
// block is one call of process with the ProcessData a host keeps from block
// to block and the parameter changes made before timing (an empty object for
// a block without changes, as hosts hand one); the answers are checked as a
// host checks them.
class Vst3Subject final : public FormatSubject {
public:
    Vst3Subject(const Vst3Module& module, HostApplication& host, int path)
        : instance(module, host, kBenchRate),
          block(path == 64 ? vst3::kSample64 : vst3::kSample32, 0, &none) {
        // Every output channel silent to begin with: a plug-in that never
        // clears the flags shows on the first block.
        block.out.silenceFlags = ~vst3::uint64{0};
        if (!instance.valid()) return;
        instance.activate(false);
        instance.setup(kBenchRate, path == 64 ? vst3::kSample64 : vst3::kSample32);
        instance.activate(true);
    }
    bool valid() const { return instance.valid(); }

    const char* name() const override { return "vst3"; }
    void prepare(const std::vector<ChangeList>& patterns) override {
        points.reset(new ParameterChanges[patterns.size()]);
        for (size_t i = 0; i < patterns.size(); ++i) points[i].add(patterns[i]);
    }
    void process(float** inputs, float** outputs, int32_t frames, int pattern) override {
        if (block.in.channelBuffers32 != inputs || block.out.channelBuffers32 != outputs)
            block.channels(inputs, outputs);
        run(frames, pattern);
    }
    void process(double** inputs, double** outputs, int32_t frames, int pattern) override {
        if (block.in.channelBuffers64 != inputs || block.out.channelBuffers64 != outputs)
            block.channels(inputs, outputs);
        run(frames, pattern);
    }
    ChangingSubject& changing() override { return instance; }
    std::string fault() const override {
        return unexpected ? "a block was not answered kResultOk with the output not silent" : "";
    }

private:
    Vst3Instance instance;
    ParameterChanges none;
    std::unique_ptr<ParameterChanges[]> points;
    BlockData block;
    int unexpected = 0;

    void run(int32_t frames, int pattern) {
        block.data.numSamples = frames;
        block.data.inputParameterChanges = pattern < 0 ? &none : &points[pattern];
        const vst3::tresult result = instance.processor->process(&block.data);
        unexpected += result != vst3::kResultOk || block.out.silenceFlags != 0;
    }
};

template <class Subject, class... Args>
void addFresh(std::vector<std::unique_ptr<FormatSubject>>& subjects, unsigned seed,
              Args&&... args) {
    std::srand(seed);
    auto subject = std::make_unique<Subject>(std::forward<Args>(args)...);
    if (subject->valid()) subjects.push_back(std::move(subject));
}

}  // namespace

std::vector<std::unique_ptr<FormatSubject>> makeSubjects(BenchLibraries& libraries, int path,
                                                         unsigned seed) {
    std::vector<std::unique_ptr<FormatSubject>> subjects;
    addFresh<RecordSubject>(subjects, seed, libraries.vst2, "record");
    addFresh<RecordSubject>(subjects, seed, libraries.vst2, "record2");
    addFresh<ClapSubject>(subjects, seed, libraries.clap);
    addFresh<Vst3Subject>(subjects, seed, libraries.vst3, libraries.vst3Host, path);
    if (subjects.size() != 4) subjects.clear();
    return subjects;
}
