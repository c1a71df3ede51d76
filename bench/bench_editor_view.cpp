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
#include <unordered_map>
#include <vector>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/view.h"
#include "editors/diagram_open.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "support/reference.h"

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

// A walk of the hit test's kind over as many labels as it walks: each label's text copied,
// its width looked up in a table by the text, and its box compared with the empty point.
// Short strings hashed and compared, bound by the same loads and branches.
struct PlainLabel {
    int x, y;
    std::string text;
};
std::vector<PlainLabel> plainLabels;
std::unordered_map<std::string, int> plainWidths;

void gatherPlainLabels() {
    auto add = [](int x, int y, const std::string& name, int nummer) {
        plainLabels.push_back({x, y, name.empty() ? std::to_string(nummer) : name});
        plainWidths.emplace(plainLabels.back().text, static_cast<int>(plainLabels.back().text.size()) * 6);
    };
    for (const TurnoutCell& c : WeicheZellenListe)
        if (turnoutInCapacity(c.weiche)) add(c.labelX, c.labelY, WeicheTabelle[c.weiche].name, c.weiche);
    for (const SignalCell& c : SignalZellenListe)
        if (signalInCapacity(c.signal)) add(c.labelX, c.labelY, SignalTabelle[c.signal].name, c.signal);
    for (const ButtonCell& c : TasterZellenListe)
        if (buttonInCapacity(c.taster)) add(c.labelX, c.labelY, TasterTabelle[c.taster].name, c.taster);
    for (const LedCell& c : LedZellenListe)
        if (ledInCapacity(c.led)) add(c.labelX, c.labelY, LedTabelle[c.led].name, c.led);
    for (const DisplayCell& c : VAnzeigeZellenListe)
        if (displayInCapacity(c.anzeige)) add(c.labelX, c.labelY, VAnzeigeTabelle[c.anzeige].name, c.anzeige);
    for (const TextDaten& t : TextListe) add(t.x, t.y, t.text, 0);
}

void plainLabelWalk() {
    std::size_t hits = 0;
    for (const PlainLabel& l : plainLabels) {
        const std::string text = l.text;
        const auto it = plainWidths.find(text);
        const int b = it == plainWidths.end() ? 0 : it->second;
        if (leerX >= l.x - 1 && leerX <= l.x + b && leerY >= l.y - 5 && leerY <= l.y + 5) ++hits;
    }
    bench::keep(hits);
}

// Each figure over a plain piece of work of its own kind, the two timed in turns. The limits,
// from runs at the smoke setting on a quiet machine, with six other cores busy, and with one
// more process on the benchmark's core:
//  - whole redraw over a fill of the picture: quiet 13.2 to 15.5, loaded 11.7 to 14.7 (the
//    dots of the grid and the objects are most of it); 22 leaves a third over the highest seen
//    and fails a redraw twice as long (26 and more).
//  - rubber-band preview over the same fill (the overlay cleared is most of it): quiet 1.06 to
//    1.54, loaded 1.03 to 1.32; 2.2 leaves room over the highest seen. The preview done twice measured
//    1.7 to 2.5, so this limit catches a preview that grows far slower, not every doubling.
//  - hit test over a walk over as many labels: quiet 1.36 to 1.98, loaded 1.56 to 2.26 (the
//    widths' table is looked up by hashing as the walk's is); 3.0 leaves a third over the
//    highest seen and catches a hit test that takes about twice as long.
//  - block list fill over building as many row strings: quiet 15.9 to 21.0, loaded 14.5 to
//    21.1 (the list gadget's rows are most of it); 28 leaves a third over the highest seen and
//    stays below twice the lowest quiet ratio (31.8).
// The short figures take more turns, so that a burst of load in one of them does not move the
// median.
void ratios() {
    std::vector<uint32_t> picture(static_cast<std::size_t>(plat::imageWidth(kDiagrammBild)) *
                                  static_cast<std::size_t>(plat::imageHeight(kDiagrammBild)));
    const auto fill = [&picture] { bench::plainFill(picture, 0xffc0c0c0u); };
    bench::printRatio("whole redraw with grid", bench::timedInTurns(wholeRedraw, fill), 22.0,
                      "a plain fill of the same picture");
    bench::printRatio("rubber-band preview", bench::timedInTurns(preview, fill, 31), 2.2,
                      "a plain fill of the same picture");
    gatherPlainLabels();
    bench::printRatio("hit test, every label", bench::timedInTurns(hitTest, plainLabelWalk, 31), 3.0,
                      "a plain walk over as many labels");
    bench::printRatio("800-row block list fill",
                      bench::timedInTurns(
                          listFill, [] { bench::plainRows(800); }, 31),
                      28.0, "a plain loop building 800 row strings");
}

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
    ratios();
    GummibandListe.clear();
    stopClockThread();
    bench::stopAnsweringRequesters();
    for (int w : {kBlockListeFenster, kEditorFenster})
        if (plat::windowExists(w)) plat::closeWindow(w);
    bench::leaveInstallation(folder);
    benchmark::Shutdown();
    return 0;
}
