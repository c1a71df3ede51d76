// Loading a layout at the tables' maximum sizes: reading the track-diagram file with its
// detector and route files, building the address index (part of the reading) and building
// the cell grid, once through the readers alone and once through the desk's own open path
// (signature check, reading, duplicate segments, routes, title, recent files) with the grid.
// Budgets: 100 ms through the readers, 50 ms through the desk's open path.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desk/base/worker.h"
#include "desk/shell/shell.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "support/reference.h"

namespace {

const std::string& maxLayout() {
    return bench::maxLayoutFile("rxv_bench_layout");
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
    state.SetLabel("readers + index + grid, budget 100 ms");
}
BENCHMARK(BM_LayoutLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// As the desk opens a layout from its menu, without the drawing (measured by the drawing
// bench): the open procedure and the cell grid, which the load builds next.
void BM_OpenThroughDesk(benchmark::State& state) {
    maxLayout();
    for (auto _ : state) {
        GleisbildDateiName = maxLayout();
        if (!GleisbildOeffnenPr(0)) {
            state.SkipWithError("the desk refused the layout");
            return;
        }
        GleisbildZellenAufbauenPr();
    }
    clearCommandLists();  // the clients' notice the open queues each time
    state.SetLabel("desk open path + grid, budget 50 ms");
}
BENCHMARK(BM_OpenThroughDesk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CellGridBuild(benchmark::State& state) {
    loadOnce();
    for (auto _ : state) GleisbildZellenAufbauenPr();
}
BENCHMARK(BM_CellGridBuild)->Unit(benchmark::kMillisecond);

void openThroughDesk() {
    GleisbildDateiName = maxLayout();
    GleisbildOeffnenPr(0);
    GleisbildZellenAufbauenPr();
    clearCommandLists();
}

// A reader of the same kind: the layout's files (track diagram, detectors, routes) read from
// the disk and parsed into records of numbers and words, then a plain pass over a grid of the
// cell grid's size with as many cells entered as the layout's grid holds.
int plainCells = -1;

void plainRead() {
    if (plainCells < 0) {
        plainCells = 0;
        for (const auto& column : GleisbildZellenTabelle)
            for (const GridCell& c : column) plainCells += c.art != 0;
    }
    const std::filesystem::path bws(maxLayout());
    std::size_t sum = 0;
    for (const char* ext : {".bws", ".drm", ".fs"}) {
        std::ifstream in(std::filesystem::path(bws).replace_extension(ext), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sum += bench::plainParse(text);
    }
    sum += bench::plainGridPass(kCellGridSize, plainCells);
    bench::keep(sum);
}

// Each figure over the plain read, timed in turns. From runs at the smoke setting with other
// engineers' builds on the machine, both figures took 1.37 to 1.68 times the plain read; with
// three other cores copying memory and a second process on the benchmark's core, 1.5 to 1.97.
// (Over a read and byte scan alone, without the parse and the grid, they swung from 7 to 13.)
// 2.6 leaves a third over the highest seen and fails a load that takes twice as long (2.74 and
// more).
void ratios() {
    constexpr double kLimit = 2.6;
    bench::printRatio("layout load", bench::timedInTurns(loadOnce, plainRead), kLimit,
                      "a plain read and parse of the same files and a plain grid pass");
    bench::printRatio("open through the desk", bench::timedInTurns(openThroughDesk, plainRead), kLimit,
                      "a plain read and parse of the same files and a plain grid pass");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    loadOnce();
    std::string counts;
    const bool full = maxLayoutCounts(counts);
    std::printf("maximum layout as read%s:\n%s", full ? "" : " (SHORT OF A TABLE'S MAXIMUM)", counts.c_str());
    bench::BudgetReporter reporter([](const std::string& n) {
        return n.find("OpenThroughDesk") != std::string::npos ? 50.0
               : n.find("LayoutLoad") != std::string::npos    ? 100.0
                                                              : 0.0;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ratios();
    bench::removeFolderOf(maxLayout());
    benchmark::Shutdown();
    plat::shutdownGui();
    return full ? 0 : 1;
}
