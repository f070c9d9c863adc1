/*
 * Reads JSON Lines files, one case per line, into the plain structs the tests replay.
 * Floating-point values are stored as hex bit patterns, so no decimal rounding comes between the
 * file and a comparison. Both loaders go through readLines, which looks up the shared folder when
 * called, so main has to set it before a test loads anything. A missing required key throws, while
 * optional keys are recorded in has-flags.
 */
#include "test_vectors.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

std::string& vectorsDirectory() {
    static std::string dir = "vectors";
    return dir;
}

// Copying the bytes keeps the exact pattern without breaking the aliasing rules, as a pointer cast
// would: 0x3F800000 becomes 1.0f.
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
// Comparing bits tells 0.0 from -0.0, which == would call equal; NaNs match whatever their
// payload.
bool sameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || bitsOfFloat(a) == bitsOfFloat(b);
}
bool sameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || bitsOfDouble(a) == bitsOfDouble(b);
}

namespace {

using Json = nlohmann::json;

// Text that does not start with a hex number throws. Callers wanting a 32-bit pattern keep the low
// half of the result.
uint64_t hexValue(const Json& j) {
    return std::stoull(j.get<std::string>(), nullptr, 16);
}

std::vector<uint8_t> hexBytes(const Json& j) {
    const std::string hex = j.get<std::string>();
    std::vector<uint8_t> out;
    // Two digits make a byte, so "0a1b" gives 0x0A, 0x1B. Testing i + 1 keeps an empty string from
    // wrapping size() - 1 around, and drops an odd last digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<Json> readLines(const std::string& file) {
    std::string path = vectorsDirectory() + "/" + file;
    std::ifstream in(path);
    // Throwing keeps a wrong folder from looking like a file with no cases.
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Json> lines;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

VectorBlock decodeBlock(const Json& b) {
    VectorBlock block;
    block.path = b.at("path").get<int>();
    block.frames = b.at("frames").get<int>();
    block.inPlace = b.at("in_place").get<bool>();
    block.crossed = b.value("crossed", false);
    // The assignment inside the condition is intended: it records whether the key is there.
    // Without the key the value stays 0, so the flag must be checked before the value is used.
    if ((block.hasRate = b.contains("rate"))) block.rate = floatFromBits(hexValue(b.at("rate")));
    if ((block.hasLowpass = b.contains("lowpass")))
        block.lowpass = floatFromBits(hexValue(b.at("lowpass")));
    if ((block.hasHipass = b.contains("hipass")))
        block.hipass = floatFromBits(hexValue(b.at("hipass")));
    block.rateScale = hexValue(b.at("rate_scale"));
    block.lowpassCoef = hexValue(b.at("lowpass_coef"));
    block.hipassCoef = hexValue(b.at("hipass_coef"));
    for (int ch = 0; ch < 2; ++ch) {
        // Samples stay as raw bits, because the block's path decides whether they are read as
        // float or double.
        for (const Json& v : b.at("input").at(ch)) block.input[ch].push_back(hexValue(v));
        for (const Json& v : b.at("output").at(ch)) block.output[ch].push_back(hexValue(v));
        block.noiseAfter[ch] = b.at("noise_state").at(ch).get<uint32_t>();
    }
    return block;
}

}  // namespace

std::vector<VectorRun> loadProcessingRuns() {
    std::vector<VectorRun> runs;
    for (const Json& j : readLines("processing.jsonl")) {
        VectorRun run;
        run.name = j.at("name").get<std::string>();
        run.crt = j.at("seeding").at("crt").get<std::string>();
        run.srandSeed = j.at("seeding").at("srand").get<unsigned>();
        for (int ch = 0; ch < 2; ++ch) {
            run.randDraws[ch] = j.at("rand_draws").at(ch).get<uint32_t>();
            run.noiseStart[ch] = j.at("noise_state").at(ch).get<uint32_t>();
        }
        run.rate = floatFromBits(hexValue(j.at("rate")));
        for (const Json& b : j.at("blocks")) run.blocks.push_back(decodeBlock(b));
        runs.push_back(run);
    }
    return runs;
}

std::vector<ChunkCase> loadChunkCases() {
    std::vector<ChunkCase> cases;
    for (const Json& j : readLines("chunks.jsonl")) {
        ChunkCase c;
        c.name = j.at("name").get<std::string>();
        // Checked first because at() throws on a missing key; the pairs keep the file's order.
        if (j.contains("set_parameters"))
            for (const Json& p : j.at("set_parameters"))
                c.setParameters.emplace_back(p.at(0).get<int>(), floatFromBits(hexValue(p.at(1))));
        if ((c.hasChunkBefore = j.contains("get_chunk_before")))
            c.chunkBefore = hexBytes(j.at("get_chunk_before"));
        if ((c.hasSetChunk = j.contains("set_chunk"))) {
            const Json& set = j.at("set_chunk");
            c.setChunkBytes = hexBytes(set.at("bytes"));
            // The size is read apart from the bytes, so a case can announce a length that differs
            // from the data.
            c.setChunkSize = set.at("size").get<int>();
            c.setChunkPreset = set.at("preset").get<int>();
            c.setChunkReturn = j.at("set_chunk_return").get<int>();
        }
        c.lowpass = static_cast<uint32_t>(hexValue(j.at("lowpass")));
        c.hipass = static_cast<uint32_t>(hexValue(j.at("hipass")));
        c.getChunk = hexBytes(j.at("get_chunk"));
        c.getChunkReturn = j.at("get_chunk_return").get<int>();
        cases.push_back(c);
    }
    return cases;
}
