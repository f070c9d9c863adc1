/*
 * Prints the measured times as two tables and a summary on standard output. printFormatTables
 * picks the rows from the first format's figures, slips the floor in as the second format, and
 * gives the same rows and list to both table printers. printCosts also fills the cost ranges that
 * printSummary reads, so it has to run first. A figure that is absent reads as 0 throughout, and
 * the arithmetic is guarded against that.
 */
#include "format_tables.h"

#include <algorithm>
#include <cstdio>

#include "change_patterns.h"

std::string formatKey(const BenchCase& c, int block, int path, Material m,
                      const std::string& format, bool changes) {
    return benchKey(c, block, path, m, format) + (changes ? "/changes" : "");
}

namespace {

// One measured row: case, block, path, with or without changes.
struct Row {
    // Points at the element benchCases() hands out, so that element must outlive the rows.
    const BenchCase* c;
    int block, path;
    bool changes;
};

// A row exists when the record has a time on at least one material; the other formats have no say
// in it. Rows come out by case, then block, 64 before 32, and without changes before with them.
std::vector<Row> measuredRows(const BenchTimes& times, const std::string& record) {
    std::vector<Row> rows;
    for (const BenchCase& c : benchCases())
        for (int block : benchBlockSizes())
            for (int path : {64, 32})
                for (bool changes : {false, true})
                    for (Material m : benchMaterials())
                        if (times.count(formatKey(c, block, path, m, record, changes))) {
                            rows.push_back({&c, block, path, changes});
                            // One material is enough: going on would add the same row again for
                            // each further material.
                            break;
                        }
    return rows;
}

// Gives 0.0 for a combination that was not measured, which callers must test before dividing.
double lookup(const BenchTimes& times, const Row& r, Material m, const std::string& format) {
    auto it = times.find(formatKey(*r.c, r.block, r.path, m, format, r.changes));
    return it == times.end() ? 0.0 : it->second;
}

// The column widths here must match those in printRowStart and in the cell formats. A signed
// percentage takes 8 places plus its % sign, the same 9 as a time.
void printHeader(const char* last) {
    std::printf("%-9s %6s %5s %-8s %-7s", "case", "block", "path", "changes", "format");
    for (Material m : benchMaterials()) std::printf(" %9s", materialName(m));
    std::printf(" %9s\n", last);
}

void printRowStart(const Row& r, const std::string& format) {
    const std::string changes =
        r.changes ? std::to_string(kChangeFramesPerBlock) + "/block" : "none";
    std::printf("%-9s %6d %5d %-8s %-7s", r.c->name, r.block, r.path, changes.c_str(),
                format.c_str());
}

void printTimes(const BenchTimes& times, const std::vector<Row>& rows,
                const std::vector<std::string>& formats) {
    std::printf("\nns per stereo frame on each material; spread = dearest / cheapest - 1\n");
    printHeader("spread");
    for (const Row& r : rows)
        for (const std::string& format : formats) {
            printRowStart(r, format);
            double lo = 1e30, hi = 0.0;
            for (Material m : benchMaterials()) {
                const double ns = lookup(times, r, m, format);
                lo = std::min(lo, ns), hi = std::max(hi, ns);
                std::printf(" %9.2f", ns);
            }
            // With 4.00 and 5.00 ns the spread is 5 / 4 - 1, printed as 25.0%. An absent time
            // pulls lo down to 0, and the row then shows 0.0% instead of dividing by zero.
            std::printf(" %8.1f%%\n", lo > 0 ? 100.0 * (hi / lo - 1.0) : 0.0);
        }
}

// The range of one format's costs against the record, and where the dearest was.
struct CostRange {
    // Start values beyond any real cost, so that the first note replaces both.
    double lowest = 1e30, dearest = -1e30;
    std::string where;

    void note(double cost, const Row& r, Material m, const std::string& format) {
        lowest = std::min(lowest, cost);
        // lowest is already updated by now. On a tie the earlier place stays in where.
        if (cost <= dearest) return;
        dearest = cost;
        where = format + " " + r.c->name + "/" + std::to_string(r.block) + "/" +
                std::to_string(r.path) + "/" + materialName(m);
    }
};

// ranges[changes][0] is the floor's, ranges[changes][1] the other formats'.
void printCosts(const BenchTimes& times, const std::vector<Row>& rows,
                const std::vector<std::string>& formats, CostRange (&ranges)[2][2]) {
    std::printf("\ncost against %s on the same blocks (format / %s - 1)\n", formats[0].c_str(),
                formats[0].c_str());
    printHeader("dearest");
    for (const Row& r : rows)
        for (size_t f = 1; f < formats.size(); ++f) {
            printRowStart(r, formats[f]);
            double worst = -1e30;
            for (Material m : benchMaterials()) {
                const double reference = lookup(times, r, m, formats[0]);
                const double ns = lookup(times, r, m, formats[f]);
                // 12 ns against 10 gives 0.2, printed as +20.0%. If either time is absent the cost
                // is 0.
                const double cost = reference > 0 && ns > 0 ? ns / reference - 1.0 : 0.0;
                worst = std::max(worst, cost);
                // The bool picks the second index: f == 1 is the floor and goes to 0, later
                // formats share 1.
                ranges[r.changes][f > 1].note(cost, r, m, formats[f]);
                std::printf(" %+8.1f%%", 100.0 * cost);
            }
            std::printf(" %+8.1f%%\n", 100.0 * worst);
        }
}

void printSummary(const CostRange (&ranges)[2][2], const std::string& record,
                  const std::string& floor) {
    const char* kinds[2] = {"without changes", "with changes"};
    for (int changes : {0, 1}) {
        const CostRange& formats = ranges[changes][1];
        const CostRange& same = ranges[changes][0];
        // where is filled by the first note, so an empty one means that no such rows were
        // measured.
        if (formats.where.empty()) continue;
        std::printf("\n%s: the dearest against %s %+.1f%% (%s)", kinds[changes], record.c_str(),
                    100.0 * formats.dearest, formats.where.c_str());
        // The 5% mark is applied to the runs without changes only.
        if (changes == 0) std::printf(", %s 5%%", formats.dearest <= 0.05 ? "within" : "beyond");
        std::printf("; %s from %+.1f%% to %+.1f%%", floor.c_str(), 100.0 * same.lowest,
                    100.0 * same.dearest);
    }
    std::printf("\n");
}

}  // namespace

void printFormatTables(const BenchTimes& times, const std::vector<std::string>& formats,
                       const std::string& floor) {
    const std::vector<Row> rows = measuredRows(times, formats[0]);
    std::vector<std::string> all = formats;
    // printCosts takes index 1 for the floor, so it must go exactly here. formats therefore needs
    // at least its first entry, the record.
    all.insert(all.begin() + 1, floor);
    printTimes(times, rows, all);
    CostRange ranges[2][2];
    printCosts(times, rows, all, ranges);
    printSummary(ranges, formats[0], floor);
}
