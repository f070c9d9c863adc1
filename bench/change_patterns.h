// The parameter changes a benchmark puts inside its blocks, as a host's
// automation brings them: a few frames spread over the block, at each of
// them a value for both parameters. A cascade the case runs moves a little
// around the case's value at every change, so each piece runs it at new
// coefficients; a cascade the case leaves off gets its off value again (a
// flat automation lane), so the pieces cost what that case costs.
#pragma once

#include <cstdint>
#include <vector>

#include "bench_cases.h"
#include "change_session.h"
#include "core/parameters.h"

// Blocks take these in turn; enough that the values do not repeat at once.
constexpr int kChangePatterns = 8;
// Change frames per block, one in each quarter of it.
constexpr int kChangeFramesPerBlock = 4;

namespace detail {

// In [0, 1): the same sequence on every target.
inline double nextUnit(uint64_t& r) {
    r ^= r << 13, r ^= r >> 7, r ^= r << 17;
    return static_cast<double>(r >> 11) * 0x1p-53;
}

// A running cascade's value moved by up to 0.05 either way; an off one kept.
inline double movedValue(float caseValue, float offValue, double unit) {
    if (caseValue == offValue) return offValue;
    return caseValue + 0.1 * (unit - 0.5);
}

}  // namespace detail

// The changes of the case at this block size: kChangePatterns lists.
inline std::vector<ChangeList> changePatterns(const BenchCase& c, int block) {
    const float lowpassOff = core::kParameters[core::kLowpassId].defaultValue;
    const float hipassOff = core::kParameters[core::kHipassId].defaultValue;
    uint64_t r = 0x2545F4914F6CDD1Dull;
    std::vector<ChangeList> patterns(kChangePatterns);
    for (ChangeList& changes : patterns)
        for (int k = 0; k < kChangeFramesPerBlock; ++k) {
            const int quarter = block / kChangeFramesPerBlock;
            const auto frame = static_cast<int32_t>(k * quarter + detail::nextUnit(r) * quarter);
            changes.push_back({frame, core::kLowpassId,
                               detail::movedValue(c.lowpass, lowpassOff, detail::nextUnit(r))});
            changes.push_back({frame, core::kHipassId,
                               detail::movedValue(c.hipass, hipassOff, detail::nextUnit(r))});
        }
    return patterns;
}
