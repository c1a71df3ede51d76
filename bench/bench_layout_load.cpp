// Loading a layout at the tables' maximum sizes: reading the track-diagram file with its
// detector and route files, building the address index (part of the reading) and building
// the cell grid. Budget: 100 ms for all of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "support/max_layout.h"

namespace {

constexpr double kBudgetMs = 100.0;

const std::string& maxLayout() {
    static std::string path = [] {
        char tmpl[] = "/tmp/rxv_bench_layout_XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        return writeMaxLayout(dir);
    }();
    return path;
}

void loadOnce() {
    GleisbildDateiName = maxLayout();
    FahrstrassenDateiName.clear();
    GleisbildDateiLesenPr();
    FahrstrassenDateiLesenPr();
    GleisbildZellenAufbauenPr();
}

void BM_LayoutLoad(benchmark::State& state) {
    maxLayout();
    for (auto _ : state) loadOnce();
}
BENCHMARK(BM_LayoutLoad)->Unit(benchmark::kMillisecond);

void BM_CellGridBuild(benchmark::State& state) {
    loadOnce();
    for (auto _ : state) GleisbildZellenAufbauenPr();
}
BENCHMARK(BM_CellGridBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The figure against the budget: the best of five complete loads.
    loadOnce();
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        loadOnce();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    int blocks = 0;
    for (int b = 1; b <= blockCount; ++b) blocks += BlockTabelle[b].segmentAnzahl > 0;
    std::printf("layout load: %.1f ms (budget %.0f ms)%s  [%d blocks, %zu entries in the address index]\n",
                best, kBudgetMs, best <= kBudgetMs ? "" : "  OVER BUDGET", blocks, AdressEintragListe.size());
    std::filesystem::remove_all(std::filesystem::path(maxLayout()).parent_path());
    benchmark::Shutdown();
    return 0;
}
