// The editor's object tools at the tables' maximum sizes: the turnout search over the whole grid
// as the menu runs it, every proposal's dialog cancelled (budget 200 ms), and the bookkeeping of
// placing one push-button: sorting all 9555 button cells and entering them into the grid
// (budget 20 ms). The editor runs through its own start-up on a copy of the installation data.
#include <benchmark/benchmark.h>

#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/shared_preferences.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/object_kinds.h"
#include "diagram_editor/tools/tools.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "support/reference.h"

namespace {

constexpr double kSearchBudgetMs = 200.0;
constexpr double kButtonBudgetMs = 20.0;
constexpr int kTurnoutDialog = 39;
constexpr int kTurnoutDialogCancel = 707;

std::string& folder() {
    static std::string f;
    return f;
}

int proposals = 0;  // turnout dialogs the last search opened

// The installation folder copied, the requesters answered at once (OK, and No to questions),
// and the editor started through its own start-up.
bool startEditor() {
    static const bool started = [] {
        folder() = bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_tools");
        if (folder().empty()) return false;
        bench::enterInstallation(folder());
        resetSharedPreferences();
        bench::answerRequesters(plat::IdNo, plat::IdCancel);
        editorExitAction = [](int) {};
        editorEntryTables();
        return editorStartUp();
    }();
    return started;
}

const std::string& maxLayout() {
    return bench::maxLayoutFile("rxv_bench_layout");
}

void load() {
    GleisbildDateiName = maxLayout();
    GleisbildDateiLesenPr();
    GleisbildZellenAufbauenPr();
}

// Each turnout dialog the search opens is cancelled as soon as it shows, as a user skipping
// every proposal would.
void cancelTurnoutDialogs(QTimer& t) {
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [] {
        if (!plat::windowExists(kTurnoutDialog) || !plat::windowVisible(kTurnoutDialog)) return;
        // Cancel, as its button sends it, once the dialog has taken what came before.
        if (plat::pendingEvents() > 0) return;
        ++proposals;
        plat::postEvent(
            plat::Event{plat::EventGadget, kTurnoutDialog, kTurnoutDialogCancel, plat::EtLeftClick, 0, 0});
    });
    t.start();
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

void BM_TurnoutSearch(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor not started");
        return;
    }
    load();
    QTimer hook;
    cancelTurnoutDialogs(hook);
    for (auto _ : state) {
        proposals = 0;
        WeichenSuchenPr();
    }
    hook.stop();
    state.counters["proposals"] = proposals;
    state.counters["turnout cells"] = static_cast<double>(WeicheZellenListe.size());
}
BENCHMARK(BM_TurnoutSearch)->Unit(benchmark::kMillisecond);

void BM_PlaceOneButton(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor not started");
        return;
    }
    load();
    for (auto _ : state) placeButton();
}
BENCHMARK(BM_PlaceOneButton)->Unit(benchmark::kMillisecond);

// References of the tools' kind, on copies of the loaded layout's grid and button cells.
struct PlainCell {
    int16_t nummer, teil, art, index;
};
struct PlainButton {
    int32_t x, y, labelX, labelY, off, on;
    int16_t owner;
};
std::vector<PlainCell> plainGrid;
std::vector<PlainButton> plainButtons;

void copyForReferences() {
    plainGrid.clear();
    for (const auto& column : GleisbildZellenTabelle)
        for (const GridCell& c : column) plainGrid.push_back({c.nummer, c.teil, c.art, c.index});
    plainButtons.clear();
    for (const ButtonCell& c : TasterZellenListe)
        plainButtons.push_back({c.x, c.y, c.labelX, c.labelY, c.colourOff, c.colourOn, c.taster});
}

// A walk of the search's kind over the same grid: every cell read, and at each block cell its
// eight neighbours compared with it.
void plainGridSearch() {
    std::size_t found = 0;
    const int n = kCellGridSize;
    for (int c = 1; c < kMaxCell; ++c)
        for (int r = 1; r < kMaxCell; ++r) {
            const PlainCell& m = plainGrid[static_cast<std::size_t>(c) * n + r];
            if (m.art != 1) continue;
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr) {
                    const PlainCell& o = plainGrid[static_cast<std::size_t>(c + dc) * n + r + dr];
                    found += o.art == 1 && o.nummer == m.nummer;
                }
        }
    bench::keep(found);
}

// A placing of the same kind: a cell added to the copied button cells, all of them sorted
// by owner (stable), each entered as a square of four grid cells, and the added cell taken
// out again.
void plainPlace() {
    plainButtons.push_back({3000, 3000, 0, 0, 0, 0, 4711});
    std::stable_sort(plainButtons.begin(), plainButtons.end(),
                     [](const PlainButton& a, const PlainButton& b) { return a.owner < b.owner; });
    const std::size_t n = kCellGridSize;
    for (const PlainButton& b : plainButtons) {
        const std::size_t cx = static_cast<std::size_t>(b.x / 5) % (n - 1),
                          cy = static_cast<std::size_t>(b.y / 5) % (n - 1);
        for (const std::size_t k : {cx * n + cy, cx * n + cy + 1, (cx + 1) * n + cy, (cx + 1) * n + cy + 1})
            plainGrid[k] = PlainCell{b.owner, 0, 9, 1};
    }
    const auto it = std::find_if(plainButtons.begin(), plainButtons.end(), [](const PlainButton& b) {
        return b.owner == 4711 && b.x == 3000 && b.y == 3000;
    });
    if (it != plainButtons.end()) plainButtons.erase(it);
}

// Each figure over its reference, timed in turns. The limits, from runs at the smoke setting
// on a quiet machine, with six other cores busy, and with one more process on the benchmark's
// core:
//  - turnout search over a walk over the same grid: quiet 16.8 to 20.8, loaded 17.7 to 21.5
//    (the pattern test at every cell and the closing message box are most of it), and 26.7
//    in a whole CI run on two cores with the other six busy; 32 leaves a fifth over that and
//    stays below twice the lowest quiet ratio (33.5).
//  - placing a button over the plain sort and entry: quiet 1.53 to 1.71, loaded 1.56 to 2.03;
//    2.6 leaves a quarter over the highest seen and stays below twice the lowest quiet ratio
//    (3.06). It takes more turns: one turn is about a millisecond.
void ratios() {
    if (!startEditor()) {
        bench::printFailed("turnout search", "editor not started");
        bench::printFailed("place one button", "editor not started");
        return;
    }
    load();
    copyForReferences();
    {
        QTimer hook;
        cancelTurnoutDialogs(hook);
        bench::printRatio("turnout search", bench::timedInTurns([] { WeichenSuchenPr(); }, plainGridSearch),
                          32.0, "a plain walk over the same grid");
    }
    bench::printRatio("place one button", bench::timedInTurns(placeButton, plainPlace, 31), 2.6,
                      "a plain sort and entry of the same button cells");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BudgetReporter reporter([](const std::string& n) {
        return n.find("Search") != std::string::npos ? kSearchBudgetMs : kButtonBudgetMs;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ratios();
    stopClockThread();
    bench::stopAnsweringRequesters();
    if (plat::windowExists(kEditorFenster)) plat::closeWindow(kEditorFenster);
    bench::leaveInstallation(folder());
    bench::removeFolderOf(maxLayout());
    return 0;
}
