// The editor's diagram files and grid at the tables' maximum sizes: writing the track-diagram
// file with its detector file (budget 150 ms), and the grid rebuild with the signal entry that
// follows nearly every edit (budget 30 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/diagram_writer.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "support/installation.h"
#include "support/max_layout.h"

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
    bench::removeFolderOf(maxLayout());
    benchmark::Shutdown();
    return 0;
}
