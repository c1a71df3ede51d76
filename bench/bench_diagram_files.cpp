// The editor's diagram files and grid at the tables' maximum sizes: writing the track-diagram
// file with its detector file (budget 150 ms), and the grid rebuild with the signal entry that
// follows nearly every edit (budget 30 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "support/reference.h"

namespace {

constexpr double kWriteBudgetMs = 150.0;
constexpr double kGridBudgetMs = 30.0;

const std::string& maxLayout() {
    return bench::maxLayoutFile("rxv_bench_editor");
}

void load() {
    GleisbildDateiName = maxLayout();
    GleisbildDateiLesenPr();
    GleisbildZellenAufbauenPr();
    GleisbildDateiName = std::filesystem::path(maxLayout()).parent_path().string() + "/KOPIE.bws";
    services.askYesNo = [](const std::string&, const std::string&) { return true; };
}

void BM_DiagramWrite(benchmark::State& state) {
    load();
    for (auto _ : state) GleisbildDateiSchreibenPr();
}
BENCHMARK(BM_DiagramWrite)->Unit(benchmark::kMillisecond);

void BM_GridRebuildWithSignals(benchmark::State& state) {
    load();
    for (auto _ : state) GleisbildZellenAufbauenPr();
}
BENCHMARK(BM_GridRebuildWithSignals)->Unit(benchmark::kMillisecond);

// A plain pass of the grid rebuild's kind over a grid of the same size: every cell cleared, as
// many cells entered, four at a time at scattered places, as the layout's grid holds, and
// every cell read once more. Bound by memory speed, as the rebuild is.
int plainEntries = 0;

void plainGridPass() {
    bench::plainGridPass(kCellGridSize, plainEntries);
}

// The lines and bytes of the files the write leaves (track diagram and detector file); false
// when one is missing.
bool writtenFiles(std::size_t& lines, std::size_t& bytes) {
    lines = bytes = 0;
    const std::filesystem::path bws(GleisbildDateiName);
    for (const std::filesystem::path& f : {bws, std::filesystem::path(bws).replace_extension(".drm")}) {
        std::FILE* in = std::fopen(f.string().c_str(), "rb");
        if (in == nullptr) return false;
        for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
            ++bytes;
            lines += c == '\n';
        }
        std::fclose(in);
    }
    return lines > 0;
}

// A writer of the diagram writer's kind: as many lines of numbers joined by commas, built
// from std::to_string into a list, each about as long as the written file's lines, joined
// with CRLF and written to a file. Bound by short-string building and the write path.
std::size_t plainLines = 0, plainLineBytes = 0;

void plainLinesWritten(const std::string& folder) {
    std::vector<std::string> out;
    out.reserve(plainLines);
    for (std::size_t i = 0; i < plainLines; ++i) {
        std::string line;
        for (std::size_t k = 0; line.size() + 2 < plainLineBytes; ++k)
            line += std::to_string(i * 31 + k) + ", ";
        out.push_back(std::move(line));
    }
    std::string text;
    for (const std::string& l : out) text += l + "\r\n";
    bench::plainWrite(folder, text);
}

// Each figure over a plain piece of work of its kind, the two timed in turns. The limits, from
// runs at the smoke setting on a quiet machine, with six other cores busy, and with one more
// process on the benchmark's core:
//  - the write over as many lines built and written: quiet 0.84 to 1.25 (usually 1.2), loaded
//    1.0 to 1.3 with these turns (once 1.97 with fewer), and 2.0 at the full measuring time on
//    a quiet machine, where the plain write ran twice as fast as usual: the file system moves
//    the reference more than the figure. 3.0 leaves room for that; it catches a write that
//    grows three times slower, not a doubling (2.0 to 2.2 seen).
//  - the grid rebuild over the plain grid pass: quiet 2.5 to 4.0, loaded 2.6 to 4.2 (the
//    turnout and signal entries are branchy work the plain pass has little of); 5.5 leaves a
//    third over the highest seen. A rebuild done twice runs its second pass warm and measured
//    3.8 to 6.75, so this limit catches a rebuild that grows far slower, not every doubling.
// The grid rebuild takes more turns: one turn is a few milliseconds.
void ratios() {
    GleisbildDateiSchreibenPr();
    std::size_t bytes = 0;
    if (!writtenFiles(plainLines, bytes)) {
        bench::printFailed("diagram write", "no file written");
    } else {
        plainLineBytes = bytes / plainLines;
        const std::string folder = std::filesystem::path(GleisbildDateiName).parent_path().string();
        bench::printRatio("diagram write",
                          bench::timedInTurns([] { GleisbildDateiSchreibenPr(); },
                                              [&folder] { plainLinesWritten(folder); }, 15),
                          3.0, "a plain build and write of as many lines of numbers");
    }
    for (const auto& column : GleisbildZellenTabelle)
        for (const GridCell& c : column) plainEntries += c.art != 0;
    bench::printRatio("grid rebuild",
                      bench::timedInTurns([] { GleisbildZellenAufbauenPr(); }, plainGridPass, 31), 5.5,
                      "a plain clear, fill and scan of a grid of the same size");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    load();
    const double schreiben = bench::bestOfFive([] { GleisbildDateiSchreibenPr(); });
    const double raster = bench::bestOfFive([] { GleisbildZellenAufbauenPr(); });
    std::printf("diagram and detector file written: %.1f ms (budget %.0f ms)%s\n", schreiben, kWriteBudgetMs,
                schreiben <= kWriteBudgetMs ? "" : "  OVER BUDGET");
    std::printf("grid rebuilt with the signal entry: %.1f ms (budget %.0f ms)%s\n", raster, kGridBudgetMs,
                raster <= kGridBudgetMs ? "" : "  OVER BUDGET");
    ratios();
    bench::removeFolderOf(maxLayout());
    benchmark::Shutdown();
    return 0;
}
