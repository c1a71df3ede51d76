// The desk's views at the maximum layout: with its list windows open (address usage, occupied
// blocks, routes and the route list, the loco list, the block dialog, counters, flags, multiple
// traction, the timetable and its action window, the speed measurement and ten controllers), a
// bus value changes every cycle and is evaluated, then the main loop's refresh brings every open
// view up to date. Timed is the refresh alone, the window thread's share of a bus cycle: its
// budget is a tenth of the cycle, 7.7 ms. The first such refresh after a layout was loaded is
// timed on its own too (the layout loaded anew, with the refresh that ends the load, untimed
// before each): a user meets it after every load, and it may take at most 100 ms. Run on the
// same layout with an eighth of every table too: the full size may take at most 12 times as
// long. The first refresh is also timed in turns with a later one in the same run, and that
// ratio is judged. Last, the first steps in a fresh process, as a user starts the desk: the
// layout opened with every list window (within a second), the first refresh after a bus change
// and the first click on a block (each within 100 ms); this program is started anew for them,
// since a process that has loaded layouts before has its memory, fonts and caches warm.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/speed_measurement.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/cell_grid.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "support/reference.h"
#include "tests/support/user_input.h"

extern int commandStationWaitMs;

namespace {

constexpr double kBudgetMs = 7.7;  // a tenth of a bus cycle
constexpr double kFirstBudgetMs = 100.0;
constexpr double kGrowthLimit = 12.0;
constexpr int kEighth = 8;

std::string& folder() {
    static std::string f;
    return f;
}

bool startDesk() {
    static const bool started = [] {
        folder() = bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_views");
        if (folder().empty()) return false;
        bench::enterInstallation(folder());
        bench::answerRequesters(plat::IdNo, plat::IdOk);
        exitProcessAction = [](int) {};
        commandStationWaitMs = 0;
        if (!runStartUp()) return false;
        // The bench is the window thread and drives the worker's evaluation itself.
        if (workerRunning()) stopWorker();
        return true;
    }();
    return started;
}

// Every list window the benchmark keeps open, opened when it is not open yet.
void openListWindows() {
    if (!plat::windowExists(kAdressListeFenster)) {
        AdressListeFensterPr();
        BelegtListeFensterPr();
        FahrstrasseFensterPr();
        FahrstrassenListeFensterPr();
        LokListeFensterPr(1);
        BlockFensterPr(1);
        ZaehlerFensterPr();
        FlaggenFensterPr();
        DoppeltraktionFensterPr();
        FahrplanFensterOeffnenPr();
        SequenzAktionFensterPr();
        GeschwindigkeitMessenFensterPr();
        for (int n = 1; n <= 10; ++n) ReglerFensterOeffnenPr(n, 1);
        plat::setGadgetText(kBlockNummerFeld, "1");
    }
}

int loadedDivisor = 0;

// The layout read as the desk reads it, and every list window opened on it; `again` reads it
// anew when it is loaded already.
bool load(int divisor, bool again = false) {
    if (loadedDivisor == divisor && !again) return true;
    const std::string& file = bench::scaledMaxLayoutFile("rxv_bench_views_layout", divisor);
    if (file.empty()) return false;
    GleisbildGeladen = false;
    GleisbildDateiName = file;
    GleisbildLadenPr(file);
    if (workerRunning()) stopWorker();
    if (!GleisbildGeladen || loadedLayoutName != file) return false;
    loadedDivisor = divisor;
    openListWindows();
    views::refreshViews();
    QCoreApplication::processEvents();
    return true;
}

// The detector addresses of the layout's blocks, one per block with a detector.
std::vector<std::pair<int, int>> blockDetectors() {
    std::vector<std::pair<int, int>> out;
    for (int b = 1; b <= blockCount && b < static_cast<int>(BlockTabelle.size()); ++b) {
        const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
        if (blk.adresse > 0 && blk.bit >= 1 && blk.bit <= 8) out.push_back({blk.bus, blk.adresse});
    }
    return out;
}

// The next block detector's byte changed and evaluated (its block occupied or free again), as
// a bus cycle brings it.
void nextBusChange(const std::vector<std::pair<int, int>>& detectors) {
    static size_t next = 0;
    const auto [bus, address] = detectors[next++ % detectors.size()];
    BusDatenAuswertenPr(bus, address, busByte(bus, address) ^ 0xFF, 0);
}

// Each cycle one bus change, untimed; then the refresh, timed. `first`: the first refresh after
// the layout was loaded, the layout loaded anew before each.
void viewsRefreshed(benchmark::State& state, bool first) {
    const int divisor = static_cast<int>(state.range(0));
    if (!startDesk() || !load(divisor)) {
        state.SkipWithError("desk not started");
        return;
    }
    state.SetLabel(std::string(first ? "first views refreshed" : "views refreshed") +
                   (divisor == 1 ? " full" : " eighth"));
    const std::vector<std::pair<int, int>> detectors = blockDetectors();
    if (detectors.empty()) {
        state.SkipWithError("no block detectors");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (first) load(divisor, true);
        nextBusChange(detectors);
        state.ResumeTiming();
        views::refreshViews();
    }
    state.counters["views"] = static_cast<double>(views::names().size());
    state.counters["detectors"] = static_cast<double>(detectors.size());
}
void BM_ViewsRefresh(benchmark::State& state) {
    viewsRefreshed(state, false);
}
void BM_FirstViewsRefresh(benchmark::State& state) {
    viewsRefreshed(state, true);
}
// The eighth first, so each layout is read once before the first refreshes read it again.
BENCHMARK(BM_ViewsRefresh)->Arg(kEighth)->Arg(1)->Unit(benchmark::kMillisecond);
// Each first refresh costs a load beside it: a few make the figure.
BENCHMARK(BM_FirstViewsRefresh)->Arg(kEighth)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// The first refresh after a load over a later one, in turns at the full size. Limit from runs
// pinned to one core of a machine whose other cores were busy: 1.17, limit 2.0.
void ratios() {
    constexpr double kFirstLimit = 2.0;
    if (!startDesk() || !load(1)) {
        bench::printFailed("FirstViewsRefresh", "desk not started");
        return;
    }
    const std::vector<std::pair<int, int>> detectors = blockDetectors();
    if (detectors.empty()) {
        bench::printFailed("FirstViewsRefresh", "no block detectors");
        return;
    }
    const bench::InTurns first =
        bench::firstAndLater([] { load(1, true); },
                             [&detectors] {
                                 nextBusChange(detectors);
                                 return bench::elapsedMs([] { views::refreshViews(); });
                             },
                             [] {});
    bench::printRatio("FirstViewsRefresh", first, kFirstLimit, "a later refresh");
}

// The desk's loop run until no event is queued; the passes it took.
int deskLoopIdle() {
    int passes = 0;
    while (passes < 100000 && plat::pendingEvents() > 0) {
        mainLoopStep(0);
        ++passes;
    }
    return passes;
}

// A point of the diagram on the track of the first block there.
bool blockPoint(int& x, int& y) {
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl <= 0) continue;
        const BlockSegmentEntry& seg = BlockSegmentListe[static_cast<size_t>(d.ersterSegment)];
        x = (seg.x1 + seg.x2) / 2;
        y = (seg.y1 + seg.y2) / 2;
        return GleisbildObjektSuchenPr(x, y, 0, 0) == ObjektTypBlock;
    }
    return false;
}

// The first steps in a process that has loaded no layout yet, as a user starts the desk: the
// layout at `file` opened with every list window (timed together), the first refresh after a bus
// value changed, then a later one. The thread's CPU time of each, one per line as "<what> <ms>"
// for the benchmark that started this process.
int freshSteps(const std::string& file) {
    if (!startDesk()) return 1;
    const double t0 = bench::threadCpuMs();
    GleisbildGeladen = false;
    GleisbildDateiName = file;
    GleisbildLadenPr(file);
    if (workerRunning()) stopWorker();
    if (!GleisbildGeladen) return 1;
    openListWindows();
    views::refreshViews();
    QCoreApplication::processEvents();
    // What the load posted (a message per block drawn) taken by the desk's loop, as it takes
    // them before a user's next step.
    deskLoopIdle();
    const double open = bench::threadCpuMs() - t0;
    const std::vector<std::pair<int, int>> detectors = blockDetectors();
    if (detectors.empty()) return 1;
    auto refresh = [&detectors] {
        nextBusChange(detectors);
        return bench::elapsedMs([] { views::refreshViews(); });
    };
    const double first = refresh();
    const double later = refresh();
    int x = 0, y = 0;
    if (!blockPoint(x, y)) return 1;
    auto click = [x, y] {
        FsMausFrist.clear();  // a first click of a route each time, not the second
        return bench::elapsedMs([x, y] {
            userinput::clickGadgetAt(kGleisbildGadget, x, y);
            deskLoopIdle();
        });
    };
    const double firstClick = click();
    const double laterClick = click();
    std::printf("open %.3f\nrefresh %.3f\nlater-refresh %.3f\nclick %.3f\nlater-click %.3f\n", open, first,
                later, firstClick, laterClick);
    std::fflush(stdout);
    return 0;
}

// The first steps in a fresh process (see freshSteps), at both sizes: each against its budget,
// its growth from the eighth, and the first refresh and click over the later ones timed in the
// same process. The full figures are the median of three processes, the eighth's of one. Limits
// from runs pinned to one core of a busy machine: the refresh 0.8-1.6 in most processes and up
// to 5.8 in a few (a first refresh of 1.2 ms), limit 4; the click 11-22 (the first message
// line and route texts laid out; 4-6 ms against 0.2-0.5), limit 40, where a first click that
// redrew the diagram or refilled the lists gave hundreds.
void freshProcess() {
    constexpr int kRuns = 3;
    constexpr double kOpenBudgetMs = 1000.0;
    constexpr double kFirstRefreshLimit = 4.0;
    constexpr double kFirstClickLimit = 40.0;
    const std::string& eighthFile = bench::scaledMaxLayoutFile("rxv_bench_views_layout", kEighth);
    const std::string& fullFile = bench::scaledMaxLayoutFile("rxv_bench_views_layout", 1);
    const std::map<std::string, double> eighth =
        bench::freshProcessFigures("--fresh_steps='" + eighthFile + "'", 1);
    const std::map<std::string, double> full =
        bench::freshProcessFigures("--fresh_steps='" + fullFile + "'", kRuns);
    bench::printFreshSteps(
        {{"FreshOpenWithWindows", "open", kOpenBudgetMs},
         {"FreshFirstViewsRefresh", "refresh", kFirstBudgetMs, "later-refresh", kFirstRefreshLimit,
          "a later refresh"},
         {"FreshFirstBlockClick", "click", kFirstBudgetMs, "later-click", kFirstClickLimit, "a later click"}},
        full, &eighth, kGrowthLimit, "desk");
}

// The desk stopped and its installation removed; its windows go with the process.
void leaveDesk() {
    if (workerRunning()) stopWorker();
    serverDisconnect();
    bench::stopAnsweringRequesters();
    bench::leaveInstallation(folder());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--fresh_steps=", 14) == 0) {
            const int status = freshSteps(argv[i] + 14);
            leaveDesk();
            std::_Exit(status);
        }
    bench::initialize(argc, argv, 1.0);
    bench::GrowthReporter reporter(
        [](const std::string& what) { return what.rfind("first ", 0) == 0 ? kFirstBudgetMs : kBudgetMs; },
        kGrowthLimit);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ratios();
    freshProcess();
    bench::removeScaledMaxLayouts();
    leaveDesk();
    std::_Exit(0);
}
