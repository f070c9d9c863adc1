#include "exact_tail.h"

#include <algorithm>
#include <cmath>

#include "dsp/cascades.h"
#include "dsp/signal_state.h"
#include "dsp/smooth_stage.h"

namespace tail_tables {

namespace {

// Past the last crossing, how many time constants 1/c of the slowest running
// cascade of nothing above the threshold end the measurement (some five
// periods of its ring), and how many it runs at least: the hipass's ring
// peaks some 36 time constants after the impulse, and one that has not
// reached the threshold by then never does.
constexpr double kQuietTimeConstants = 40.0;
constexpr double kShortestTimeConstants = 60.0;

// Settings measured at once: enough independent stage chains for the
// processor to overlap, and for the compiler to pack into vector registers.
constexpr int kLanes = 16;

// 1 / c of the slowest running cascade.
double timeConstant(CascadeCoefs coefs) {
    double c = 1.0;
    if (coefs.hipass > 0.0) c = std::min(c, coefs.hipass);
    if (coefs.lowpass < 1.0) c = std::min(c, coefs.lowpass);
    return 1.0 / c;
}

// Impulse responses of Lanes settings from rest, one frame at a time. A
// cascade that does not run in a lane gets the coefficient at which its
// stages pass the signal exactly (lowpass 1, hipass 0), so every lane does
// the same operations.
template <int Lanes>
class ImpulseResponses {
public:
    explicit ImpulseResponses(const CascadeCoefs* coefs) {
        for (int l = 0; l < Lanes; ++l) {
            hipass_ = hipass_ || coefs[l].hipass > 0.0;
            lowpass_ = lowpass_ || coefs[l].lowpass < 1.0;
            hc_[l] = coefs[l].hipass > 0.0 ? coefs[l].hipass : 0.0;
            lc_[l] = coefs[l].lowpass < 1.0 ? coefs[l].lowpass : 1.0;
            hd_[l] = 1.0 - hc_[l];
            ld_[l] = 1.0 - lc_[l];
        }
    }

    void next(double* h) {
        for (int l = 0; l < Lanes; ++l) h[l] = first_ ? 1.0 : 0.0;
        first_ = false;
        if (hipass_) runHipass(h);
        if (lowpass_) runLowpass(h);
    }

private:
    // dsp::hipassChain and dsp::lowpassChain, lane by lane.
    void runHipass(double* h) {
        double x[Lanes];
        for (int l = 0; l < Lanes; ++l) x[l] = h[l];
        for (int i = 0; i < dsp::kHipassStages; ++i)
            for (int l = 0; l < Lanes; ++l) {
                const double y =
                    dsp::smoothStage(hLevel_[i][l], hTrend_[i][l], x[l], hc_[l], hd_[l]);
                h[l] = h[l] - (y * dsp::kHipassWeight);
                x[l] = y;
            }
    }

    void runLowpass(double* h) {
        for (int i = 0; i < dsp::kLowpassStages; ++i)
            for (int l = 0; l < Lanes; ++l)
                h[l] = dsp::smoothStage(lLevel_[i][l], lTrend_[i][l], h[l], lc_[l], ld_[l]);
    }

    bool hipass_ = false, lowpass_ = false, first_ = true;
    double hc_[Lanes], hd_[Lanes], lc_[Lanes], ld_[Lanes];
    double hLevel_[dsp::kHipassStages][Lanes] = {}, hTrend_[dsp::kHipassStages][Lanes] = {};
    double lLevel_[dsp::kLowpassStages][Lanes] = {}, lTrend_[dsp::kLowpassStages][Lanes] = {};
};

// Follows one lane's response for its tail; done once it has been quiet long enough.
class TailWatch {
public:
    explicit TailWatch(CascadeCoefs coefs) {
        const double tc = timeConstant(coefs);
        quiet_ = static_cast<uint64_t>(kQuietTimeConstants * tc);
        shortest_ = static_cast<uint64_t>(kShortestTimeConstants * tc);
    }

    // Before the peak the running peak is lower than the final one; the
    // peak's own frame crosses, so the last crossing is the same.
    void see(uint64_t t, double h) {
        const double a = std::fabs(h);
        tail_.peak = std::max(tail_.peak, a);
        if (a != 0.0 && a >= kTailLevel * tail_.peak) tail_.frames = t + 1;
    }
    bool done(uint64_t t) const { return t > shortest_ && t > tail_.frames + quiet_; }
    const MeasuredTail& tail() const { return tail_; }

private:
    MeasuredTail tail_{0, 0.0};
    uint64_t quiet_, shortest_;
};

template <int Lanes>
void measureLanes(const CascadeCoefs* coefs, MeasuredTail* out) {
    ImpulseResponses<Lanes> responses(coefs);
    std::vector<TailWatch> watches(coefs, coefs + Lanes);
    double h[Lanes];
    for (uint64_t t = 0;; ++t) {
        responses.next(h);
        bool allDone = true;
        for (int l = 0; l < Lanes; ++l) {
            watches[l].see(t, h[l]);
            allDone = allDone && watches[l].done(t);
        }
        if (allDone) break;
    }
    for (int l = 0; l < Lanes; ++l) out[l] = watches[l].tail();
}

// The hipass alone at c, |h(t)| / c for t >= 1 handed to ring(t, g) until
// ring has answered false (no level reached) for the quiet time.
template <typename RingFn>
void followRing(double c, RingFn ring) {
    const CascadeCoefs coefs{1.0, c};
    ImpulseResponses<1> response(&coefs);
    const double tc = timeConstant(coefs);
    double h = 0.0;
    response.next(&h);
    uint64_t last = 0;
    for (uint64_t t = 1; t <= kShortestTimeConstants * tc || t <= last + kQuietTimeConstants * tc;
         ++t) {
        response.next(&h);
        if (ring(t, std::fabs(h) / c)) last = t;
    }
}

}  // namespace

MeasuredTail measureTail(CascadeCoefs coefs) {
    MeasuredTail m;
    measureLanes<1>(&coefs, &m);
    return m;
}

std::vector<MeasuredTail> measureTails(const std::vector<CascadeCoefs>& settings) {
    std::vector<MeasuredTail> out(settings.size());
    size_t k = 0;
    for (; k + kLanes <= settings.size(); k += kLanes) measureLanes<kLanes>(&settings[k], &out[k]);
    for (; k < settings.size(); ++k) out[k] = measureTail(settings[k]);
    return out;
}

std::vector<double> ringReach(double c, const std::vector<double>& levels) {
    // lastAbove[k]: the last frame whose level reaches levels[k] but not levels[k + 1].
    std::vector<uint64_t> lastAbove(levels.size(), 0);
    followRing(c, [&](uint64_t t, double g) {
        const auto reached = std::upper_bound(levels.begin(), levels.end(), g) - levels.begin();
        if (reached == 0) return false;
        lastAbove[static_cast<size_t>(reached) - 1] = t;
        return true;
    });
    std::vector<double> reach(levels.size(), 0.0);
    uint64_t last = 0;
    for (size_t k = levels.size(); k-- > 0;) {
        last = std::max(last, lastAbove[k]);
        if (last > 0) reach[k] = c * static_cast<double>(last + 1);
    }
    return reach;
}

double ringPeak(double c) {
    double peak = 0.0;
    followRing(c, [&](uint64_t, double g) {
        peak = std::max(peak, g);
        return false;
    });
    return peak;
}

}  // namespace tail_tables
