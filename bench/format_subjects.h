// The three formats as format_bench drives them, each loaded and made through
// its test host: the VST 2 library through its record (blocks split at the
// changes, with setParameter before each piece, as a VST 2 host automates),
// the .clap through the CLAP host (parameter value events), the VST 3 bundle
// through the VST 3 host (parameter points). Every block's changes are made in
// the format's own form before timing, so a timed block builds nothing and
// costs the host no more than a processing call through the record does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "change_session.h"
#include "clap_host.h"
#include "plugin_library.h"
#include "vst3_host.h"

// The three built plug-ins, loaded once as hosts load them.
struct BenchLibraries {
    PluginLibrary vst2;
    ClapLibrary clap;
    Vst3Module vst3;
    HostApplication vst3Host;

    BenchLibraries(const std::string& vst2Path, const std::string& clapPath,
                   const std::string& vst3Bundle)
        : vst2(vst2Path), clap(clapPath), vst3(vst3Bundle) {}
    // "" when all three loaded, else what did not.
    std::string problem() const;
};

// One fresh instance of a format, on one processing path (32 or 64).
class FormatSubject {
public:
    virtual ~FormatSubject() = default;
    virtual const char* name() const = 0;
    // The changes of each pattern in this format's form, kept for process.
    virtual void prepare(const std::vector<ChangeList>& patterns) = 0;
    // A block with the prepared pattern's changes, or none (pattern < 0).
    virtual void process(float** inputs, float** outputs, int32_t frames, int pattern) = 0;
    virtual void process(double** inputs, double** outputs, int32_t frames, int pattern) = 0;
    // A block with these changes, made on the spot (not timed).
    virtual ChangingSubject& changing() = 0;
    // "" when every timed block was answered as it should be, else what went wrong.
    virtual std::string fault() const { return ""; }
};

// Two record instances ("record", "record2": the second shows how far two
// instances of the same code differ here, where each sits in memory and what
// the neighbours do), the CLAP ("clap") and the VST 3 instance ("vst3"), each
// made just after srand(seed), so that all draw the same noise seeds; set up
// at kBenchRate for the path (32 or 64). Empty where an instance cannot be
// made.
std::vector<std::unique_ptr<FormatSubject>> makeSubjects(BenchLibraries& libraries, int path,
                                                         unsigned seed);
