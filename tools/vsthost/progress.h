// A progress bar on standard error, drawn only when standard error is a
// terminal and the job is long enough to be worth watching.
#pragma once

class Progress {
public:
    // total frames at sampleRate; shown only for more than kMinSeconds.
    Progress(long long total, int sampleRate);
    ~Progress();
    void update(long long done);
    void finish();

    static constexpr double kMinSeconds = 5.0;

private:
    long long total;
    bool shown;
    int lastPercent = -1;
};
