// The track-diagram editor's view at the maximum layout: the whole redraw with the dot grid
// (budget 80 ms), the rubber band's preview at one mouse move (3 ms), a hit test that walks
// every label, text and symbol and finds nothing (2 ms, the widths measured at the first one),
// and the block list window filled with its 800 rows and sorted by address (30 ms). The
// editor runs through its own start-up on a copy of the installation data.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/view.h"
#include "editors/diagram_open.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"

namespace {

constexpr double kRedrawBudgetMs = 80.0;
constexpr double kPreviewBudgetMs = 3.0;
constexpr double kHitBudgetMs = 2.0;
constexpr double kListBudgetMs = 30.0;

std::string folder;
int leerX = -1, leerY = -1;

// The editor started in a copy of the installation data, with the maximum layout opened and
// the dot grid on. Requesters are answered as a user who agrees would answer them.
bool startEditor() {
    static const bool started = [] {
        folder = bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_editor_view");
        if (folder.empty()) return false;
        bench::enterInstallation(folder);
        resetSharedPreferences();
        bench::answerRequesters(plat::IdYes, plat::IdCancel);
        editorEntryTables();
        if (!editorStartUp()) return false;
        GleisbildDateiName = writeMaxLayout(folder);
        if (GleisbildOeffnenPr(0) != 1) return false;
        RasterAn = 1;
        BildNeuZeichnenPr();
        QCoreApplication::processEvents();
        // A point where nothing lies, so that the hit test walks every list to its end.
        for (int y = 5003; y > 100 && leerX < 0; y -= 97)
            for (int x = 6303; x > 100 && leerX < 0; x -= 89) {
                ObjektUnterMausPr(x, y, 0, 0);
                if (MausTreffer.Art == 0 && MausTreffer.Block == 0 && MausTreffer.Schranke == 0 &&
                    MausTreffer.Taster == 0 && MausTreffer.VAnzeige == 0 && MausTreffer.Drehscheibe == 0 &&
                    MausTreffer.DrehscheibeBezeichner == 0)
                    leerX = x, leerY = y;
            }
        return leerX >= 0;
    }();
    return started;
}

void wholeRedraw() {
    BildNeuZeichnenPr();
}

void preview() {
    GummibandListe.assign(1, GummibandSegment{1000, 1000, 1400, 1400, 0});
    GummibandZeichnenPr(0, 0);
}

void hitTest() {
    ObjektUnterMausPr(leerX, leerY, 0, 0);
}

void listFill() {
    BlockListeFuellenPr(3, 1);
}

void BM_EditorWholeRedrawWithGrid(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor did not start");
        return;
    }
    for (auto _ : state) wholeRedraw();
}
BENCHMARK(BM_EditorWholeRedrawWithGrid)->Unit(benchmark::kMillisecond);

void BM_RubberBandPreview(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor did not start");
        return;
    }
    for (auto _ : state) preview();
    GummibandListe.clear();
}
BENCHMARK(BM_RubberBandPreview)->Unit(benchmark::kMillisecond);

void BM_HitTestOverEveryLabel(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor did not start");
        return;
    }
    for (auto _ : state) hitTest();
}
BENCHMARK(BM_HitTestOverEveryLabel)->Unit(benchmark::kMillisecond);

void BM_BlockListFill800(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor did not start");
        return;
    }
    BlockListeFensterPr(1);
    for (auto _ : state) listFill();
    state.counters["rows"] = plat::countGadgetItems(842);
}
BENCHMARK(BM_BlockListFill800)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!startEditor()) {
        std::fprintf(stderr, "the editor did not start with the maximum layout\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (!plat::windowExists(kBlockListeFenster)) BlockListeFensterPr(1);
    bench::printBudget("whole redraw with grid", bench::bestOfFive(wholeRedraw), kRedrawBudgetMs);
    bench::printBudget("rubber-band preview", bench::bestOfFive(preview), kPreviewBudgetMs);
    bench::printBudget("hit test, every label", bench::bestOfFive(hitTest), kHitBudgetMs);
    bench::printBudget("800-row block list fill", bench::bestOfFive(listFill), kListBudgetMs);
    std::printf("block list rows: %d\n", plat::countGadgetItems(842));
    GummibandListe.clear();
    stopClockThread();
    bench::stopAnsweringRequesters();
    for (int w : {kBlockListeFenster, kEditorFenster})
        if (plat::windowExists(w)) plat::closeWindow(w);
    bench::leaveInstallation(folder);
    benchmark::Shutdown();
    return 0;
}
