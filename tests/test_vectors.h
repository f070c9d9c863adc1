// The reference vectors of processing runs and chunk cases, decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VectorBlock {
    int path = 64;  // 32: processReplacing, 64: processDoubleReplacing
    int frames = 0;
    bool inPlace = false;
    bool crossed = false;
    bool hasRate = false, hasLowpass = false, hasHipass = false;
    float rate = 0, lowpass = 0, hipass = 0;
    uint64_t rateScale = 0, lowpassCoef = 0, hipassCoef = 0;  // double bits
    // Sample bit patterns: float bits in the low 32 bits on the 32-bit path.
    std::vector<uint64_t> input[2], output[2];
    uint32_t noiseAfter[2] = {};
};

struct VectorRun {
    std::string name;
    std::string crt;  // "msvcrt" or "glibc"
    unsigned srandSeed = 0;
    uint32_t randDraws[2] = {};
    uint32_t noiseStart[2] = {};
    float rate = 44100;
    std::vector<VectorBlock> blocks;
};

struct ChunkCase {
    std::string name;
    std::vector<std::pair<int, float>> setParameters;
    bool hasChunkBefore = false;
    std::vector<uint8_t> chunkBefore;
    bool hasSetChunk = false;
    std::vector<uint8_t> setChunkBytes;
    int setChunkSize = 0, setChunkPreset = 0, setChunkReturn = 0;
    uint32_t lowpass = 0, hipass = 0;  // float bits
    std::vector<uint8_t> getChunk;
    int getChunkReturn = 0;
};

// The folder holding the .jsonl files: set by the test program's --vectors=DIR.
std::string& vectorsDirectory();

std::vector<VectorRun> loadProcessingRuns();
std::vector<ChunkCase> loadChunkCases();

float floatFromBits(uint32_t bits);
uint32_t bitsOfFloat(float value);
double doubleFromBits(uint64_t bits);
uint64_t bitsOfDouble(double value);

// Equal bit patterns, or both NaN.
bool sameFloat(float a, float b);
bool sameDouble(double a, double b);
