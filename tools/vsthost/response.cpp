// response: magnitude response per setting and sample rate, its -3 dB points,
// and CSV and SVG files of the curves.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "failure.h"
#include "output_file.h"
#include "parameter_settings.h"
#include "plugin.h"
#include "plugin_setup.h"
#include "response_measure.h"
#include "svg_plot.h"

namespace {

// One curve measured at one sample rate. runResponse stores these curve by curve with the rates in
// the inner loop, an order printMarkdown depends on.
struct Measured {
    std::string curve;
    double rate;
    Response response;
    std::vector<Crossing> crossings;
};

std::string hz(double f) {
    char text[32];
    // Below 10 Hz a tenth of a hertz is too coarse to tell settings apart.
    std::snprintf(text, sizeof text, f < 10 ? "%.2f Hz" : "%.1f Hz", f);
    return text;
}

// With no crossing the whole measured band is on one side of -3 dB.
std::string crossingText(const std::vector<Crossing>& crossings, const Response& r,
                         bool withDirection) {
    // Without a crossing the peak alone tells the side: a peak of -5 dB means every bin is below.
    // An empty response has a peak of 0 and reads as never below.
    if (crossings.empty()) return peakDb(r) < -3 ? "none, always below" : "none, never below";
    std::string text;
    for (const Crossing& c : crossings)
        text += (text.empty() ? "" : ", ") + hz(c.frequency) +
                (withDirection ? (c.falling ? " (falling)" : " (rising)") : "");
    return text;
}

// One row per frequency bin, in long form: the setting and rate are repeated on each row, so
// curves with different bins fit in one table.
std::string csvText(const std::vector<Measured>& all) {
    std::string s = "setting,sample_rate_hz,frequency_hz,magnitude_db\n";
    char line[128];
    for (const Measured& m : all)
        for (size_t k = 0; k < m.response.frequency.size(); ++k) {
            std::snprintf(line, sizeof line, ",%.0f,%.6f,%.6f\n", m.rate, m.response.frequency[k],
                          m.response.db[k]);
            // Quoted because a curve such as A=1,B=2 contains the separator. It is joined outside
            // the fixed buffer, so its length is not limited by it.
            s += "\"" + m.curve + "\"" + line;
        }
    return s;
}

void printMarkdown(const std::vector<Measured>& all, const std::vector<double>& rates) {
    std::printf("-3 dB band edges (the crossings of ripple inside the band left out):\n\n");
    std::printf("| setting |");
    for (double r : rates) std::printf(" -3 dB at %.0f Hz |", r);
    std::printf("\n|---|");
    for (size_t i = 0; i < rates.size(); ++i) std::printf("---:|");
    std::printf("\n");
    // Each run of rates.size() entries is one table row: with 2 rates, all[0] and all[1] make the
    // first row, all[2] and all[3] the second. rates must not be empty, or the index would never
    // advance; runResponse sees to that.
    for (size_t i = 0; i < all.size(); i += rates.size()) {
        std::printf("| %s |", all[i].curve.c_str());
        for (size_t j = 0; j < rates.size(); ++j)
            std::printf(
                " %s |",
                crossingText(bandEdges(all[i + j].crossings), all[i + j].response, false).c_str());
        std::printf("\n");
    }
}

// Values as parsed. Empty curves and rates are not errors: runResponse replaces each with a single
// default entry.
struct ResponseOptions {
    std::string library;
    StateOptions state;
    std::vector<std::string> curves;
    std::vector<double> rates;
    std::string stimulus = "impulse";
    int length = 262144;
    std::string csv, svg, title;
    double floorDb = -60;
    bool markdown = false;
};

int runResponse(const ResponseOptions& o) {
    const std::string& lib = o.library;
    const Stimulus stimulus = o.stimulus == "sweep" ? Stimulus::Sweep : Stimulus::Impulse;
    const int length = o.length;
    std::vector<double> rates = o.rates;
    if (rates.empty()) rates.push_back(44100);
    std::vector<std::string> curves = o.curves;
    // The empty string stands for one curve with nothing added to --preset and --set; it is
    // reported as "as set".
    if (curves.empty()) curves.push_back("");

    // Every setting is checked before anything is measured or written.
    const unsigned seed = o.state.seed;
    // Each curve adds its settings to those of --preset and --set; settings in
    // hertz are found at each rate.
    std::vector<RequestedState> curveStates;
    {
        // This instance serves only to resolve names and values. The braces end its life before
        // the measuring instances are created.
        Plugin probe(lib, seed);
        const RequestedState state = requestedState(probe, o.state);
        for (const std::string& c : curves) {
            curveStates.push_back(state);
            // A curve's own settings go behind the shared ones, in the order they were listed.
            for (ParameterSetting& s : resolveSettings(probe, splitSettingList(c)))
                curveStates.back().settings.push_back(s);
        }
    }
    std::string name, path;
    std::vector<Measured> all;
    for (size_t c = 0; c < curves.size(); ++c)
        for (double rate : rates) {
            // Each measurement gets its own instance with the same seed, rather than one that
            // still holds the settings and signal tail of the curve before.
            Plugin plugin(lib, seed);
            // Works on a copy, so that each rate starts from the settings as requested and not
            // from values found for another rate.
            RequestedState state = curveStates[c];
            findFrequencySettings(state, plugin, seed, rate);
            applyState(plugin, state);
            // Overwritten on each pass; the library is the same throughout, so the last values
            // describe all the measurements.
            name = plugin.displayName();
            // Tests the same flag by which measureResponse picks its sample type, so the printed
            // path is the one used.
            path = plugin.hasFlag(effFlagsCanDoubleReplacing) ? "64-bit" : "32-bit";
            Measured m{curves[c].empty() ? "as set" : curves[c],
                       rate,
                       measureResponse(plugin, rate, stimulus, length),
                       {}};
            // Needs the finished response, hence the empty list in the initializer above.
            m.crossings = levelCrossings(m.response, -3.0);
            all.push_back(std::move(m));
        }

    std::printf("Magnitude response of %s, %s path, %s of %d samples\n", name.c_str(), path.c_str(),
                stimulus == Stimulus::Impulse ? "impulse" : "sweep", length);
    for (const Measured& m : all)
        std::printf("%s at %.0f Hz: peak %+.2f dB; -3 dB points: %s\n", m.curve.c_str(), m.rate,
                    peakDb(m.response), crossingText(m.crossings, m.response, true).c_str());
    if (o.markdown) printMarkdown(all, rates);

    // Files are written only after all measurements have succeeded, so a failure in one of them
    // leaves no partial set of curves.
    if (!o.csv.empty()) writeWholeFile(o.csv, csvText(all));
    if (!o.svg.empty()) {
        std::vector<PlotCurve> plotted;
        for (const Measured& m : all) {
            char label[160];
            std::snprintf(label, sizeof label, "%s, %.0f Hz", m.curve.c_str(), m.rate);
            // The rate is added to the label only when it tells curves apart. The stored pointer
            // refers into all, which must not change until the SVG has been built.
            plotted.push_back({rates.size() > 1 ? label : m.curve, &m.response});
        }
        const std::string title = o.title.empty() ? name + " magnitude response" : o.title;
        writeWholeFile(o.svg, responseSvg(title, plotted, o.floorDb));
    }
    return 0;
}

}  // namespace

// The options live in a shared pointer because CLI11 writes to them during parsing, after this
// function has returned, and the returned command reads them after that.
CommandRun addResponseCommand(CLI::App& app) {
    auto o = std::make_shared<ResponseOptions>();
    CLI::App* c =
        app.add_subcommand("response", "LIB: magnitude response, -3 dB points, CSV and SVG");
    addStateOptions(*c, o->state);
    // A vector option would by default take several values in a row and could swallow the LIB
    // argument after it. Disallowing extra arguments makes each --curve take exactly one.
    c->add_option("--curve", o->curves,
                  "one overlaid setting, added to --set (values or frequencies); repeatable")
        ->type_name("NAME=VALUE[,NAME=VALUE...]")
        ->allow_extra_args(false);
    // Takes one value per use, as --curve does. The default of 44100 is filled in by runResponse,
    // since an empty list is how an absent option is recognised.
    c->add_option("--rate", o->rates, "a sample rate measured at (default 44100); repeatable")
        ->type_name("HZ")
        ->check(CLI::Range(1000.0, 1000000.0))
        ->allow_extra_args(false);
    c->add_option("--stimulus", o->stimulus, "impulse or sine sweep")
        ->check(CLI::IsMember({"impulse", "sweep"}))
        ->capture_default_str();
    c->add_option("--length", o->length, "samples measured")
        ->check(CLI::Range(1024, 1 << 24))
        ->capture_default_str();
    c->add_option("--csv", o->csv, "write the curves as CSV")->type_name("FILE");
    c->add_option("--svg", o->svg, "plot the curves as SVG")->type_name("FILE");
    c->add_option("--title", o->title, "the plot's title (default: NAME magnitude response)");
    c->add_option("--floor", o->floorDb, "lowest level plotted, dB")->capture_default_str();
    c->add_flag("--markdown", o->markdown, "print the band edges as a table");
    c->add_option("LIB", o->library, "the plug-in library")->required();
    return [o] { return runResponse(*o); };
}
