/*
 * Draws a one-line text bar that is rewritten in place through a carriage return, and clears it
 * when the job ends or the object is destroyed.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kWidth = 40;

}  // namespace

Progress::Progress(long long frames, int sampleRate)
    : total(frames),
      shown(isatty(STDERR_FILENO) && sampleRate > 0 &&
            static_cast<double>(frames) / sampleRate > kMinSeconds) {}

Progress::~Progress() {
    finish();
}

void Progress::update(long long done) {
    if (!shown || total <= 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    // Redraws at most once per whole percent, however small the blocks are.
    if (percent == lastPercent) return;
    lastPercent = percent;
    // Rounds down: 37 % gives 37 * 40 / 100 = 14 filled cells.
    const int filled = percent * kWidth / 100;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
    std::fflush(stderr);
}

void Progress::finish() {
    if (!shown) return;
    // Clears the line so later messages start clean.
    std::fprintf(stderr, "\r%*s\r", kWidth + 8, "");
    std::fflush(stderr);
    // Makes a second call, such as the destructor's after an explicit finish, do nothing.
    shown = false;
}
