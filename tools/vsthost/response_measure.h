// The magnitude response of a plug-in on its 64-bit path (the 32-bit one
// when it has no other): an impulse or a sine sweep through the left
// channel, both signals through FFTW, and the ratio of their spectra.
#pragma once

#include <string>
#include <vector>

class Plugin;

enum class Stimulus { Impulse, Sweep };

struct Response {
    std::vector<double> frequency;  // Hz, ascending, above 0
    std::vector<double> db;         // magnitude at each frequency
};

// length: samples of the measurement (a power of two suits the FFT). The
// plug-in is started at sampleRate and stopped again.
Response measureResponse(Plugin& plugin, double sampleRate, Stimulus stimulus, int length);

struct Crossing {
    double frequency;
    bool falling;  // the response drops below the level going up in frequency
};

// Where the response crosses levelDb (relative to unity gain, the level of a
// band passed unchanged), interpolated in log-frequency by the cubic through
// the neighbouring bins.
std::vector<Crossing> levelCrossings(const Response& r, double levelDb);
// The edges of the passed band only: the lowest crossing if it rises, the
// highest if it falls; the crossings of ripple inside the band are dropped.
std::vector<Crossing> bandEdges(const std::vector<Crossing>& crossings);
double peakDb(const Response& r);
