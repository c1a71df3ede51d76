// The editor's object tools at the tables' maximum sizes: the turnout search's scan of the whole
// grid (budget 200 ms) and the bookkeeping of placing one push-button: sorting all 9555 button
// cells and entering them into the grid (budget 20 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/object_kinds.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/tables.h"
#include "support/max_layout.h"

namespace {

constexpr double kSearchBudgetMs = 200.0;
constexpr double kButtonBudgetMs = 20.0;

const std::string& maxLayout() {
    static std::string path = [] {
        char tmpl[] = "/tmp/rxv_bench_tools_XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        return writeMaxLayout(dir);
    }();
    return path;
}

void load() {
    GleisbildDateiName = maxLayout();
    GleisbildDateiLesenPr();
    GleisbildZellenAufbauenPr();
}

int searchScan() {
    int treffer = 0;
    for (int c = 1; c <= kMaxCell; ++c)
        for (int r = 1; r <= kMaxCell; ++r)
            if (weichenSuchMuster(c, r) != 0) ++treffer;
    return treffer;
}

void placeButton() {
    ButtonCell c;
    c.x = 3000, c.y = 3000, c.taster = 4711;
    TasterZellenListe.push_back(c);
    TasterZellenSortierenPr();
    TasterZellenEintragenPr();
    // Back to the layout as loaded, so every run places into the same list.
    auto it = std::find_if(TasterZellenListe.begin(), TasterZellenListe.end(), [](const ButtonCell& z) {
        return z.taster == 4711 && z.x == 3000 && z.y == 3000;
    });
    if (it != TasterZellenListe.end()) TasterZellenListe.erase(it);
}

void BM_TurnoutSearchScan(benchmark::State& state) {
    load();
    for (auto _ : state) benchmark::DoNotOptimize(searchScan());
}
BENCHMARK(BM_TurnoutSearchScan)->Unit(benchmark::kMillisecond);

void BM_PlaceOneButton(benchmark::State& state) {
    load();
    for (auto _ : state) placeButton();
}
BENCHMARK(BM_PlaceOneButton)->Unit(benchmark::kMillisecond);

double bestOfFive(const std::function<void()>& f) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    load();
    const double suche = bestOfFive([] { benchmark::DoNotOptimize(searchScan()); });
    const double taster = bestOfFive(placeButton);
    std::printf("turnout search over the whole grid: %.1f ms (budget %.0f ms)%s\n", suche, kSearchBudgetMs,
                suche <= kSearchBudgetMs ? "" : "  OVER BUDGET");
    std::printf("placing one push-button (sort, grid): %.1f ms (budget %.0f ms)%s\n", taster, kButtonBudgetMs,
                taster <= kButtonBudgetMs ? "" : "  OVER BUDGET");
    std::filesystem::remove_all(std::filesystem::path(maxLayout()).parent_path());
    benchmark::Shutdown();
    return 0;
}
