// response: magnitude response per setting and sample rate, its -3 dB points,
// and CSV and SVG files of the curves.
#include <cstdio>
#include <memory>

#include "commands.h"
#include "failure.h"
#include "options.h"
#include "output_file.h"
#include "parameter_settings.h"
#include "plugin.h"
#include "plugin_setup.h"
#include "response_measure.h"
#include "svg_plot.h"

namespace {

const char kUsage[] =
    "vsthost response [--curve NAME=VALUE[,NAME=VALUE...]]... [--rate HZ]... [--set "
    "NAME=VALUE]...\n"
    "                 [--preset FILE] [--stimulus impulse|sweep] [--length N] [--csv FILE]\n"
    "                 [--svg FILE] [--title TEXT] [--floor DB] [--markdown] [--seed N] LIB";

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
    if (crossings.empty()) return peakDb(r) < -3 ? "none, always below" : "none, never below";
    std::string text;
    for (const Crossing& c : crossings)
        text += (text.empty() ? "" : ", ") + hz(c.frequency) +
                (withDirection ? (c.falling ? " (falling)" : " (rising)") : "");
    return text;
}

std::string csvText(const std::vector<Measured>& all) {
    std::string s = "setting,sample_rate_hz,frequency_hz,magnitude_db\n";
    char line[128];
    for (const Measured& m : all)
        for (size_t k = 0; k < m.response.frequency.size(); ++k) {
            std::snprintf(line, sizeof line, ",%.0f,%.6f,%.6f\n", m.rate, m.response.frequency[k],
                          m.response.db[k]);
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
    for (size_t i = 0; i < all.size(); i += rates.size()) {
        std::printf("| %s |", all[i].curve.c_str());
        for (size_t j = 0; j < rates.size(); ++j)
            std::printf(
                " %s |",
                crossingText(bandEdges(all[i + j].crossings), all[i + j].response, false).c_str());
        std::printf("\n");
    }
}

Stimulus stimulusOption(const Options& options) {
    const std::string s = options.last("stimulus", "impulse");
    if (s == "impulse") return Stimulus::Impulse;
    if (s == "sweep") return Stimulus::Sweep;
    throw Failure("stimulus '" + s + "' is neither impulse nor sweep");
}

}  // namespace

int runResponse(int argc, char** argv) {
    std::set<std::string> valued = {"curve", "rate", "stimulus", "length",
                                    "csv",   "svg",  "title",    "floor"};
    valued.insert(setupOptions().begin(), setupOptions().end());
    const Options options(argc, argv, valued, {"markdown"});
    options.expectPositional(1, kUsage);
    const std::string& lib = options.positional()[0];
    const Stimulus stimulus = stimulusOption(options);
    const int length = static_cast<int>(
        parseInteger(options.last("length", "262144"), "measurement length", 1024, 1 << 24));
    const double floorDb = parseNumber(options.last("floor", "-60"), "plot floor");
    std::vector<double> rates;
    for (const std::string& r : options.all("rate")) {
        rates.push_back(parseNumber(r, "sample rate"));
        if (rates.back() < 1000 || rates.back() > 1e6)
            throw Failure("sample rate " + r + " is outside 1000..1000000");
    }
    if (rates.empty()) rates.push_back(44100);
    std::vector<std::string> curves = options.all("curve");
    if (curves.empty()) curves.push_back("");

    // Every setting is checked before anything is measured or written.
    const unsigned seed = seedOption(options);
    // Each curve adds its settings to those of --preset and --set; settings in
    // hertz are found at each rate.
    std::vector<RequestedState> curveStates;
    {
        Plugin probe(lib, seed);
        const RequestedState state = requestedState(probe, options);
        for (const std::string& c : curves) {
            curveStates.push_back(state);
            for (ParameterSetting& s : resolveSettings(probe, splitSettingList(c)))
                curveStates.back().settings.push_back(s);
        }
    }
    std::string name;
    std::vector<Measured> all;
    for (size_t c = 0; c < curves.size(); ++c)
        for (double rate : rates) {
            Plugin plugin(lib, seed);
            RequestedState state = curveStates[c];
            findFrequencySettings(state, plugin, seed, rate);
            applyState(plugin, state);
            name = plugin.displayName();
            Measured m{curves[c].empty() ? "as set" : curves[c],
                       rate,
                       measureResponse(plugin, rate, stimulus, length),
                       {}};
            m.crossings = levelCrossings(m.response, -3.0);
            all.push_back(std::move(m));
        }

    std::printf("Magnitude response of %s, 64-bit path, %s of %d samples\n", name.c_str(),
                stimulus == Stimulus::Impulse ? "impulse" : "sweep", length);
    for (const Measured& m : all)
        std::printf("%s at %.0f Hz: peak %+.2f dB; -3 dB points: %s\n", m.curve.c_str(), m.rate,
                    peakDb(m.response), crossingText(m.crossings, m.response, true).c_str());
    if (options.has("markdown")) printMarkdown(all, rates);

    if (options.has("csv")) writeWholeFile(options.last("csv"), csvText(all));
    if (options.has("svg")) {
        std::vector<PlotCurve> plotted;
        for (const Measured& m : all) {
            char label[160];
            std::snprintf(label, sizeof label, "%s, %.0f Hz", m.curve.c_str(), m.rate);
            plotted.push_back({rates.size() > 1 ? label : m.curve, &m.response});
        }
        writeWholeFile(
            options.last("svg"),
            responseSvg(options.last("title", name + " magnitude response"), plotted, floorDb));
    }
    return 0;
}
