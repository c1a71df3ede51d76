// Storing a drawn block at the tables' maximum sizes: the rubber band becomes the segments of a
// new block, and the segment index, the cell grid and the block-mark grid follow (budget 40 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/tools/tools.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/tables.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "support/reference.h"

namespace {

constexpr double kBudgetMs = 40.0;
constexpr int kBlock = 800;

const std::string& maxLayout() {
    return bench::maxLayoutFile("rxv_bench_block");
}

// The full layout with block 800 taken out, so that its number is free for the new block.
void load() {
    createLayoutTables();
    clearLayoutForReading();
    GleisbildDateiName = maxLayout();
    GleisbildDateiLesenPr();
    BlockSegmentListe.erase(std::remove_if(BlockSegmentListe.begin(), BlockSegmentListe.end(),
                                           [](const BlockSegmentEntry& s) { return s.block == kBlock; }),
                            BlockSegmentListe.end());
    BlockTabelle[kBlock] = BlockDaten{};
    BlockSegmentIndexPr();
    GleisbildZellenAufbauenPr();
    BlockMarkenZellenAufbauenPr();
}

void drawBand() {
    GummibandListe = {{100, 4000, 200, 4000, 1}, {200, 4000, 250, 4050, 1}, {250, 4050, 400, 4050, 1}};
}

void storeNewBlock() {
    storeRubberBand(kBlock, true);
    BlockSegmentIndexPr();
    BlockMarkenZellenAufbauenPr();
}

void undo() {
    BlockSegmentListe.resize(BlockSegmentListe.size() - 3);
    BlockTabelle[kBlock] = BlockDaten{};
}

void BM_StoreNewBlock(benchmark::State& state) {
    load();
    for (auto _ : state) {
        state.PauseTiming();
        drawBand();
        state.ResumeTiming();
        storeNewBlock();
        state.PauseTiming();
        undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreNewBlock)->Unit(benchmark::kMillisecond);

// A plain pass of the store's kind over grids of the same sizes: a grid of cells cleared, as
// many cells entered, four at a time at scattered places, as the layout's grid holds, every
// cell read once more, and a grid of the block-mark size cleared. Bound by memory speed, as
// the grid rebuilds are.
std::vector<uint16_t> plainMarks(static_cast<std::size_t>(kCellGridSize) * kCellGridSize * 2);
int plainEntries = 0;

void plainGridPass() {
    const std::size_t sum = bench::plainGridPass(kCellGridSize, plainEntries);
    std::memset(plainMarks.data(), 0, plainMarks.size() * sizeof(uint16_t));
    bench::keep(sum + plainMarks[sum % plainMarks.size()]);
}

// The store over the plain grid pass, timed in turns (more of them than usual: one turn is a few
// milliseconds). From runs at the smoke setting: quiet 2.2 to 4.6 (median about 2.9), with six
// other cores busy 2.3 to 3.6, with one more process on the benchmark's core 1.7 to 3.1. The
// turnout and signal entries are branchy work the plain pass has little of, so the ratio
// swings more than the others; 6.0 leaves a third over the highest seen. A store done twice
// runs its second pass warm and measured 3.2 to 6.1, so this limit catches a store that grows
// far slower, not every doubling.
void storeRatio() {
    for (const auto& column : GleisbildZellenTabelle)
        for (const GridCell& c : column) plainEntries += c.art != 0;
    const bench::InTurns t = bench::timedInTurns(
        [] {
            drawBand();
            storeNewBlock();
            undo();
        },
        plainGridPass, 31);
    bench::printRatio("new block stored", t, 6.0, "a plain clear, fill and scan of grids of the same size");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    load();
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        drawBand();
        const auto t0 = std::chrono::steady_clock::now();
        storeNewBlock();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
        undo();
    }
    std::printf("new block stored (segment index, cell grid, block-mark grid): %.1f ms (budget %.0f ms)%s\n",
                best, kBudgetMs, best <= kBudgetMs ? "" : "  OVER BUDGET");
    storeRatio();
    bench::removeFolderOf(maxLayout());
    benchmark::Shutdown();
    return 0;
}
