/*
 * Builds a complete SVG document as one string from measured curves. The axis ranges are worked
 * out first from all curves together, and every later part maps its frequencies and levels through
 * those same axes. Parts are appended from back to front, because SVG paints later elements over
 * earlier ones: grid, frame, titles, the -3 dB line, curves, then the legend.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kWidth = 860, kHeight = 480;
// Margins around the plot area, which is left with 770 by 380 units.
constexpr double kLeft = 70, kRight = 20, kTop = 40, kBottom = 60;
constexpr double kLegendLine = 18;
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
                                "#17becf", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22"};

// Maps data to drawing coordinates. Needs 0 < fMin < fMax and dbMin < dbMax, since both mappings
// divide by the range; responseSvg sets them so.
struct Axes {
    double fMin, fMax, dbMin, dbMax;
    double x(double f) const {
        // Logarithmic: with a range of 10 to 1000 Hz, 100 Hz gives t = 0.5 and x = 70 + 385 = 455.
        const double t = std::log(f / fMin) / std::log(fMax / fMin);
        return kLeft + t * (kWidth - kLeft - kRight);
    }
    double y(double db) const {
        // Levels outside the range are held at the border, so a deep notch runs along the bottom
        // edge instead of leaving the frame.
        const double t = (std::clamp(db, dbMin, dbMax) - dbMin) / (dbMax - dbMin);
        // SVG's y grows downwards, hence the subtraction: in a range of -60 to 12 dB, -24 dB lands
        // at 420 - 190 = 230.
        return kHeight - kBottom - t * (kHeight - kTop - kBottom);
    }
};

// Makes text fit between tags. Quotes are left alone, so the result does not suit an attribute
// value.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// Every conversion in fmt must be a floating-point one, as all arguments are doubles; unused ones
// are ignored. The buffer is fixed, so titles and labels of free length are appended outside it.
std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0) {
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    return text;
}

std::string hzLabel(double f) {
    // 2000 becomes 2k and 500 stays 500.
    return f >= 1000 ? format("%gk", f / 1000) : format("%g", f);
}

std::string grid(const Axes& a) {
    std::string s;
    // Lines at 1, 2 and 5 times each power of ten. Counting starts at 1 Hz and the values below
    // fMin are skipped.
    for (double decade = 1; decade <= a.fMax; decade *= 10)
        for (double m : {1.0, 2.0, 5.0}) {
            const double f = decade * m;
            if (f < a.fMin || f > a.fMax) continue;
            s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>\n",
                        a.x(f), kTop, a.x(f), kHeight - kBottom);
            s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", a.x(f),
                        kHeight - kBottom + 18) +
                 hzLabel(f) + "</text>\n";
        }
    // Steps up from the floor, so the lines fall on multiples of 6 only if the floor does. The
    // small tolerance keeps rounding from losing the top line.
    for (double db = a.dbMin; db <= a.dbMax + 1e-9; db += 6) {
        s += format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" class=\"grid\"/>\n",
                    kLeft, a.y(db), kWidth - kRight, a.y(db));
        s += format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%g</text>\n", kLeft - 6,
                    a.y(db) + 4, db);
    }
    return s;
}

// One point per pixel column is all the eye can see.
// Top right, on white so the curves behind stay readable; ~7 px per character.
std::string legend(const std::vector<PlotCurve>& curves) {
    size_t longest = 0;
    for (const PlotCurve& c : curves) longest = std::max(longest, c.label.size());
    // The box grows to the left from the right border: a longest label of 20 bytes gives a width
    // of 180 and x = 654.
    const double width = 40 + 7.0 * longest, x = kWidth - kRight - width - 6;
    std::string s = format(
        "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"white\" "
        "fill-opacity=\"0.85\" stroke=\"#ccc\"/>\n",
        x, kTop + 6, width, 8 + kLegendLine * curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        // Same index and wrap-around as in responseSvg, which keeps each entry in its curve's
        // colour; an eleventh curve reuses the first colour.
        const char* colour = kColours[i % std::size(kColours)];
        const double y = kTop + 22 + kLegendLine * i;
        s += format("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke-width=\"3\" ", x + 8,
                    y - 4, x + 28, y - 4) +
             "stroke=\"" + colour + "\"/>\n";
        s += format("<text x=\"%g\" y=\"%g\">", x + 34, y) + escape(curves[i].label) + "</text>\n";
    }
    return s;
}

std::string polyline(const Axes& a, const Response& r, const char* colour) {
    std::string points;
    // Left of any plotted x, so the first bin in range is always drawn.
    double lastX = -1;
    for (size_t k = 0; k < r.frequency.size(); ++k) {
        if (r.frequency[k] < a.fMin || r.frequency[k] > a.fMax) continue;
        const double x = a.x(r.frequency[k]);
        // Skips bins less than half a unit from the last point drawn, which thins out the crowded
        // high end of the log axis. The final bin is exempt, so the curve reaches its end.
        if (x - lastX < 0.5 && k + 1 < r.frequency.size()) continue;
        lastX = x;
        points += format("%.1f,%.1f ", x, a.y(r.db[k]));
    }
    return "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
           "\" stroke-width=\"1.8\" points=\"" + points + "\"/>\n";
}

}  // namespace

std::string responseSvg(const std::string& title, const std::vector<PlotCurve>& curves,
                        double floorDb) {
    // Starting range, adjusted by the curves: fMax can only grow from 1000 Hz and fMin only rise
    // from 10 Hz.
    Axes a{10.0, 1000.0, floorDb, 6.0};
    double top = 0;
    for (const PlotCurve& c : curves) {
        if (!c.response->frequency.empty()) {
            a.fMax = std::max(a.fMax, c.response->frequency.back());
            // Takes the highest of the curves' starting frequencies; an impulse response starting
            // at 0.17 Hz leaves it at 10.
            a.fMin = std::max(a.fMin, c.response->frequency.front());
        }
        top = std::max(top, peakDb(*c.response));
    }
    // Rounds up to a multiple of 6 with at least 3 dB of headroom: a peak of 0 dB gives 6, one of
    // 4 dB gives 12.
    a.dbMax = 6 * std::ceil((top + 3) / 6);
    // Keeps at least 12 dB of range whatever floor is asked for: a floor of 0 under a top of 6
    // becomes -6.
    a.dbMin = std::min(a.dbMin, a.dbMax - 12);
    std::string s = format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" viewBox=\"0 0 %g "
        "%g\" font-family=\"sans-serif\" font-size=\"12\">\n",
        kWidth, kHeight, kWidth, kHeight);
    s += "<style>.grid{stroke:#ddd;stroke-width:1}.axis{stroke:#333;fill:none}</style>\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += format("<text x=\"%g\" y=\"24\" text-anchor=\"middle\" font-size=\"15\">", kWidth / 2) +
         escape(title) + "</text>\n";
    s += grid(a);
    s += format("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" class=\"axis\"/>\n", kLeft,
                kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
    s += format("<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">Frequency (Hz)</text>\n",
                (kLeft + kWidth - kRight) / 2, kHeight - 16);
    s += format(
        "<text transform=\"translate(18 %g) rotate(-90)\" text-anchor=\"middle\">"
        "Magnitude (dB)</text>\n",
        (kTop + kHeight - kBottom) / 2);
    s += format(
        "<line x1=\"%g\" y1=\"%.1f\" x2=\"%g\" y2=\"%.1f\" stroke=\"#555\" "
        "stroke-dasharray=\"5 4\"/>\n",
        kLeft, a.y(-3), kWidth - kRight, a.y(-3));
    s += format("<text x=\"%g\" y=\"%.1f\" fill=\"#555\">-3 dB</text>\n", kLeft + 6, a.y(-3) - 4);
    for (size_t i = 0; i < curves.size(); ++i) {
        const char* colour = kColours[i % std::size(kColours)];
        s += polyline(a, *curves[i].response, colour);
    }
    // Added after the curves so that its box covers them.
    s += legend(curves);
    return s + "</svg>\n";
}
