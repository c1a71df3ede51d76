// The editor's list windows filled on the maximum layout: blocks, turnouts, signals, push
// buttons, LEDs (one row per object) and the address list of all buses (one row per object and
// bit), each opened as its menu opens it, within 100 ms. Each is run on the same layout with
// an eighth of every table too: the full size may take at most 12 times as long, so a fill that
// grows faster than its rows shows here before a user meets it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"

namespace {

constexpr double kFillBudgetMs = 100.0;
constexpr double kGrowthLimit = 12.0;
constexpr int kEighth = 8;

std::string& folder() {
    static std::string f;
    return f;
}

bool startEditor() {
    static const bool started = [] {
        folder() = bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_lists");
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

// The layout at full size (divisor 1) or an eighth, written once each.
std::map<int, std::string>& layouts() {
    static std::map<int, std::string> files;
    return files;
}

int loadedDivisor = 0;

bool load(int divisor) {
    if (loadedDivisor == divisor) return true;
    std::string& file = layouts()[divisor];
    if (file.empty()) {
        const std::string dir = bench::makeTempFolder("rxv_bench_lists_layout");
        if (dir.empty()) return false;
        file = writeMaxLayout(dir, divisor);
    }
    GleisbildDateiName = file;
    GleisbildDateiLesenPr();
    GleisbildZellenAufbauenPr();
    loadedDivisor = divisor;
    return true;
}

struct ListWindow {
    const char* name;
    int window;
    std::function<void()> open;
};

const ListWindow kLists[] = {
    {"blocks", kBlockListeFenster, [] { BlockListeFensterPr(1); }},
    {"turnouts", kWeicheListeFenster, [] { WeicheListeFensterPr(1); }},
    {"signals", kSignalListeFenster, [] { SignalListeFensterPr(1); }},
    {"buttons", kTasterListeFenster, [] { TasterListeFensterPr(1); }},
    {"LEDs", kLedListeFenster, [] { LedListeFensterPr(1); }},
    {"addresses", kAdressListeFenster, [] { AdressListeFensterPr(); }},
};

// Window opened and filled, then the events it caused handled (it shows, filled), and closed
// untimed.
void BM_ListFilled(benchmark::State& state) {
    const ListWindow& l = kLists[state.range(0)];
    const int divisor = static_cast<int>(state.range(1));
    if (!startEditor() || !load(divisor)) {
        state.SkipWithError("editor not started");
        return;
    }
    state.SetLabel(std::string(l.name) + " filled" + (divisor == 1 ? " full" : " eighth"));
    // One fill untimed first: the first in a process also takes its memory from the system.
    l.open();
    plat::closeWindow(l.window);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        l.open();
        QCoreApplication::processEvents();
        state.PauseTiming();
        plat::closeWindow(l.window);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    l.open();
    int rows = 0;
    for (int g = 0; g < 10000 && rows == 0; ++g)
        if (plat::gadgetWindow(g) == l.window && plat::gadgetKind(g) == plat::GadgetKind::ListView)
            rows = plat::countGadgetItems(g);
    plat::closeWindow(l.window);
    state.counters["rows"] = rows;
}

void lists(benchmark::internal::Benchmark* b) {
    // The eighth first, so each layout is read once.
    for (int divisor : {kEighth, 1})
        for (int i = 0; i < static_cast<int>(std::size(kLists)); ++i) b->Args({i, divisor});
}
BENCHMARK(BM_ListFilled)->Apply(lists)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::GrowthReporter reporter([](const std::string&) { return kFillBudgetMs; }, kGrowthLimit);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    stopClockThread();
    bench::stopAnsweringRequesters();
    if (plat::windowExists(kEditorFenster)) plat::closeWindow(kEditorFenster);
    bench::leaveInstallation(folder());
    for (const auto& [divisor, file] : layouts()) bench::removeFolderOf(file);
    return 0;
}
