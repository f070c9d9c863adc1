#include "test_vectors.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "json_lite.h"

std::string& vectorsDirectory() {
    static std::string dir = "vectors";
    return dir;
}

float floatFromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
uint32_t bitsOfFloat(float value) {
    uint32_t b;
    std::memcpy(&b, &value, 4);
    return b;
}
double doubleFromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
uint64_t bitsOfDouble(double value) {
    uint64_t b;
    std::memcpy(&b, &value, 8);
    return b;
}
bool sameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || bitsOfFloat(a) == bitsOfFloat(b);
}
bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || bitsOfDouble(a) == bitsOfDouble(b);
}

namespace {

uint64_t hexValue(const Json& j) {
    return std::stoull(j.text, nullptr, 16);
}

std::vector<uint8_t> hexBytes(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<Json> readLines(const std::string& file) {
    std::string path = vectorsDirectory() + "/" + file;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Json> lines;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

VectorBlock decodeBlock(const Json& b) {
    VectorBlock block;
    block.path = static_cast<int>(b["path"].number);
    block.frames = static_cast<int>(b["frames"].number);
    block.inPlace = b["in_place"].boolean;
    block.crossed = b.has("crossed") && b["crossed"].boolean;
    if ((block.hasRate = b.has("rate"))) block.rate = floatFromBits(hexValue(b["rate"]));
    if ((block.hasLowpass = b.has("lowpass")))
        block.lowpass = floatFromBits(hexValue(b["lowpass"]));
    if ((block.hasHipass = b.has("hipass"))) block.hipass = floatFromBits(hexValue(b["hipass"]));
    block.rateScale = hexValue(b["rate_scale"]);
    block.lowpassCoef = hexValue(b["lowpass_coef"]);
    block.hipassCoef = hexValue(b["hipass_coef"]);
    for (int ch = 0; ch < 2; ++ch) {
        for (const Json& v : b["input"][ch].items) block.input[ch].push_back(hexValue(v));
        for (const Json& v : b["output"][ch].items) block.output[ch].push_back(hexValue(v));
        block.noiseAfter[ch] = static_cast<uint32_t>(b["noise_state"][ch].number);
    }
    return block;
}

}  // namespace

std::vector<VectorRun> loadProcessingRuns() {
    std::vector<VectorRun> runs;
    for (const Json& j : readLines("processing.jsonl")) {
        VectorRun run;
        run.name = j["name"].text;
        run.crt = j["seeding"]["crt"].text;
        run.srandSeed = static_cast<unsigned>(j["seeding"]["srand"].number);
        for (int ch = 0; ch < 2; ++ch) {
            run.randDraws[ch] = static_cast<uint32_t>(j["rand_draws"][ch].number);
            run.noiseStart[ch] = static_cast<uint32_t>(j["noise_state"][ch].number);
        }
        run.rate = floatFromBits(hexValue(j["rate"]));
        for (const Json& b : j["blocks"].items) run.blocks.push_back(decodeBlock(b));
        runs.push_back(run);
    }
    return runs;
}

std::vector<ChunkCase> loadChunkCases() {
    std::vector<ChunkCase> cases;
    for (const Json& j : readLines("chunks.jsonl")) {
        ChunkCase c;
        c.name = j["name"].text;
        if (j.has("set_parameters"))
            for (const Json& p : j["set_parameters"].items)
                c.setParameters.emplace_back(static_cast<int>(p[0].number),
                                             floatFromBits(hexValue(p[1])));
        if ((c.hasChunkBefore = j.has("get_chunk_before")))
            c.chunkBefore = hexBytes(j["get_chunk_before"].text);
        if ((c.hasSetChunk = j.has("set_chunk"))) {
            c.setChunkBytes = hexBytes(j["set_chunk"]["bytes"].text);
            c.setChunkSize = static_cast<int>(j["set_chunk"]["size"].number);
            c.setChunkPreset = static_cast<int>(j["set_chunk"]["preset"].number);
            c.setChunkReturn = static_cast<int>(j["set_chunk_return"].number);
        }
        c.lowpass = static_cast<uint32_t>(hexValue(j["lowpass"]));
        c.hipass = static_cast<uint32_t>(hexValue(j["hipass"]));
        c.getChunk = hexBytes(j["get_chunk"].text);
        c.getChunkReturn = static_cast<int>(j["get_chunk_return"].number);
        cases.push_back(c);
    }
    return cases;
}
