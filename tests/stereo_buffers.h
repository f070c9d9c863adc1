// Stereo input and output blocks of both sample types, for tests that call the
// processing entries directly: f[0], f[1] (and d[0], d[1]) are the inputs,
// f[2], f[3] (d[2], d[3]) the outputs; all start at zero.
#pragma once

#include <vector>

struct StereoBuffers {
    std::vector<float> f[4];
    std::vector<double> d[4];
    float* fin[2];
    float* fout[2];
    double* din[2];
    double* dout[2];
    explicit StereoBuffers(int n) {
        for (int i = 0; i < 4; ++i) f[i].assign(n, 0.0f), d[i].assign(n, 0.0);
        fin[0] = f[0].data(), fin[1] = f[1].data(), fout[0] = f[2].data(), fout[1] = f[3].data();
        din[0] = d[0].data(), din[1] = d[1].data(), dout[0] = d[2].data(), dout[1] = d[3].data();
    }
};
