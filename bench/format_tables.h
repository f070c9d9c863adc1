// format_bench's tables: each format's ns per stereo frame on every material,
// then each format's cost against the VST 2 record on the same blocks, and
// the dearest of those without changes and with them, beside the range of a
// second record instance's costs (how far identical code differs here).
#pragma once

#include <string>
#include <vector>

#include "bench_cases.h"

// What a format's figures are kept under in BenchTimes.
std::string formatKey(const BenchCase& c, int block, int path, Material m,
                      const std::string& format, bool changes);

// formats[0] is the record the others are set against; floor names the
// second record instance.
void printFormatTables(const BenchTimes& times, const std::vector<std::string>& formats,
                       const std::string& floor);
