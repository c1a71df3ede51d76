// The editor's object tools at the tables' maximum sizes: the turnout search over the whole grid
// as the menu runs it, every proposal's dialog cancelled (budget 200 ms), and the bookkeeping of
// placing one push-button: sorting all 9555 button cells and entering them into the grid
// (budget 20 ms). The editor runs through its own start-up on a copy of the installation data.
#include <benchmark/benchmark.h>

#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
    stopClockThread();
    bench::stopAnsweringRequesters();
    if (plat::windowExists(kEditorFenster)) plat::closeWindow(kEditorFenster);
    bench::leaveInstallation(folder());
    bench::removeFolderOf(maxLayout());
    return 0;
}
