// The editor's refresh point at the maximum layout with every list window open (blocks,
// turnouts, signals, push buttons, LEDs, the address overview of all buses, the detector list):
// a click on a block in the select tool (hit test, the block drawn red, its popup) and a
// turnout's dialog confirmed with a new name (the take-over, the address index following it,
// every open view and the drawing brought up to date), each within 100 ms. A user meets the
// first of each after every load, so each is timed twice: as the first step after the layout was
// opened (the layout opened anew, untimed, before every iteration), and as a later step. Each is
// run on the same layout with an eighth of every table too: the full size may take at most 12
// times as long, so a refresh that grows faster than the tables shows here before a user meets
// it. The first step is also timed in turns with the later one in the same run, and that ratio
// is judged. Last, the first steps in a fresh process, as a user starts the editor and opens the
// layout: this program started anew for them, since a process that has loaded layouts before
// has its memory, fonts and caches warm.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/files.h"
#include "diagram_editor/tools/tools.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "support/reference.h"
#include "tests/support/user_input.h"

namespace {

constexpr double kBudgetMs = 100.0;
constexpr double kGrowthLimit = 12.0;
constexpr int kEighth = 8;

std::string& folder() {
    static std::string f;
    return f;
}

bool startEditor() {
    static const bool started = [] {
        folder() = bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_refresh");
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

std::map<int, std::string>& layouts() {
    static std::map<int, std::string> files;
    return files;
}

int loadedDivisor = 0;

// Every event queued taken, and the views brought up to date, as the loop leaves the editor.
void settle() {
    for (int i = 0; i < 1000 && plat::pendingEvents() > 0; ++i) editorLoopStep(0);
    QCoreApplication::processEvents();
    editorLoopStep(0);
}

// The layout read as the editor opens it, with every list window open beside it; `again` opens
// it anew when it is open already. The editor's loop runs its refresh point after the command
// that opened the layout, and the windows paint what it changed as soon as the loop is idle: a
// user's next step finds the lists filled and painted. Left out here, the first timed step
// after a layout of another size took the refill of every list and its painting.
bool load(int divisor, bool again = false) {
    if (loadedDivisor == divisor && !again) return true;
    std::string& file = layouts()[divisor];
    if (file.empty()) {
        const std::string dir = bench::makeTempFolder("rxv_bench_refresh_layout");
        if (dir.empty()) return false;
        file = writeMaxLayout(dir, divisor);
    }
    // The edits of the smaller layout are dropped without a question.
    GleisbildGeaendert = false;
    rememberSavedDiagram();
    GleisbildEditorLadenPr(file);
    for (int item : {47, 48, 49, 50, 51, 52, 468})
        if (loadedDivisor == 0) GleisbildMenueAuswertenPr(item);
    editorViewsFollow();
    settle();
    plat::pauseKeepingEvents(50);  // the windows paint what the refresh changed
    settle();
    loadedDivisor = divisor;
    return true;
}

// A point on the track of the first block, and the first turnout with cells.
bool blockPoint(int& x, int& y) {
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        if (d.segmentAnzahl <= 0) continue;
        const BlockSegmentEntry& s = BlockSegmentListe[static_cast<size_t>(d.ersterSegment)];
        x = (s.x1 + s.x2) / 2;
        y = (s.y1 + s.y2) / 2;
        return true;
    }
    return false;
}
int firstTurnout() {
    for (size_t w = 1; w < WeicheTabelle.size(); ++w)
        if (WeicheTabelle[w].zellenAnzahl > 0) return static_cast<int>(w);
    return 0;
}

void closePopups() {
    userinput::closePopupMenus();
    settle();
}

std::string sizeWord(int divisor) {
    return divisor == 1 ? " full" : " eighth";
}

// The select tool chosen, as the user does before clicking.
void chooseSelectTool() {
    userinput::chooseToolBarButton(kEditorToolbar, 15);
    settle();
}

// One click on the block at `x`, `y` until the editor is idle again; its popup closed afterwards.
void clickOnTheBlock(int x, int y) {
    userinput::clickGadgetAt(kZeichenBildGadget, x, y);
    settle();
}

// Turnout `w`'s dialog opened, a name typed and OK pressed once the dialog waits, as the user
// gives them; the milliseconds (wall time) from the press until the editor is idle again, its
// views up to date. `cpuMs` takes the thread's CPU time over the same stretch.
double turnoutDialogOk(int w, double* cpuMs = nullptr) {
    static int runde = 0;
    const std::string name = (++runde % 2) ? "Ost" : "West";
    QElapsedTimer uhr;
    double cpuAtPress = 0;
    QTimer::singleShot(0, [name, &uhr, &cpuAtPress] {
        plat::setGadgetText(695, name);
        cpuAtPress = bench::threadCpuMs();
        uhr.start();
        userinput::clickButton(706);
    });
    MausTreffer.WeicheTeil = 0;
    WeicheEigenschaftenPr(w, 0);
    settle();
    if (cpuMs != nullptr) *cpuMs = bench::threadCpuMs() - cpuAtPress;
    return static_cast<double>(uhr.nsecsElapsed()) * 1e-6;
}

// A later click: one click made after the load before the timed ones.
void BM_ClickOnABlock(benchmark::State& state) {
    const int divisor = static_cast<int>(state.range(0));
    int x = 0, y = 0;
    if (!startEditor() || !load(divisor) || !blockPoint(x, y)) {
        state.SkipWithError("editor or layout not ready");
        return;
    }
    state.SetLabel("click on a block" + sizeWord(divisor));
    chooseSelectTool();
    clickOnTheBlock(x, y);
    closePopups();
    for (auto _ : state) {
        clickOnTheBlock(x, y);
        state.PauseTiming();
        closePopups();
        state.ResumeTiming();
    }
}

// The first click after the layout was opened, the layout opened anew before each.
void BM_FirstClickOnABlock(benchmark::State& state) {
    const int divisor = static_cast<int>(state.range(0));
    int x = 0, y = 0;
    if (!startEditor() || !load(divisor) || !blockPoint(x, y)) {
        state.SkipWithError("editor or layout not ready");
        return;
    }
    state.SetLabel("first click on a block" + sizeWord(divisor));
    for (auto _ : state) {
        state.PauseTiming();
        load(divisor, true);
        chooseSelectTool();
        state.ResumeTiming();
        clickOnTheBlock(x, y);
        state.PauseTiming();
        closePopups();
        state.ResumeTiming();
    }
}

// A later dialog: one confirmed after the load before the timed ones.
void BM_TurnoutDialogOk(benchmark::State& state) {
    const int divisor = static_cast<int>(state.range(0));
    const int w = startEditor() && load(divisor) ? firstTurnout() : 0;
    if (w == 0) {
        state.SkipWithError("editor or layout not ready");
        return;
    }
    state.SetLabel("turnout dialog OK" + sizeWord(divisor));
    turnoutDialogOk(w);
    for (auto _ : state) state.SetIterationTime(turnoutDialogOk(w) * 1e-3);
}

// The first dialog confirmed after the layout was opened, the layout opened anew before each.
void BM_FirstTurnoutDialogOk(benchmark::State& state) {
    const int divisor = static_cast<int>(state.range(0));
    const int w = startEditor() && load(divisor) ? firstTurnout() : 0;
    if (w == 0) {
        state.SkipWithError("editor or layout not ready");
        return;
    }
    state.SetLabel("first turnout dialog OK" + sizeWord(divisor));
    for (auto _ : state) {
        state.PauseTiming();
        load(divisor, true);
        state.ResumeTiming();
        state.SetIterationTime(turnoutDialogOk(w) * 1e-3);
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int divisor : {kEighth, 1}) b->Arg(divisor);
}
BENCHMARK(BM_ClickOnABlock)->Apply(sizes)->Unit(benchmark::kMillisecond);
// Each first step costs a load beside it: a few make the figure.
BENCHMARK(BM_FirstClickOnABlock)->Apply(sizes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnoutDialogOk)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTurnoutDialogOk)
    ->Apply(sizes)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first step after a load over a later one, in turns at the full size (the thread's CPU
// time; the dialog's from the press). Limits from runs pinned to one core of a machine whose
// other cores were busy: the click 1.03-1.04 (each click compares what would be saved with the
// file while nothing has changed), limit 2.0; the dialog 1.04-1.09 (the first takes that
// comparison, later ones find the diagram changed already), limit 2.5, below twice that.
void ratios() {
    constexpr double kFirstClickLimit = 2.0;
    constexpr double kFirstDialogLimit = 2.5;
    int x = 0, y = 0;
    const int w = startEditor() && load(1) ? firstTurnout() : 0;
    if (w == 0 || !blockPoint(x, y)) {
        for (const char* name : {"FirstClickOnABlock", "FirstTurnoutDialogOk"})
            bench::printFailed(name, "editor or layout not ready");
        return;
    }
    const bench::InTurns click = bench::firstAndLater(
        [] {
            load(1, true);
            chooseSelectTool();
        },
        [x, y] { return bench::elapsedMs([x, y] { clickOnTheBlock(x, y); }); }, closePopups);
    bench::printRatio("FirstClickOnABlock", click, kFirstClickLimit, "a later click");
    const bench::InTurns dialog = bench::firstAndLater([] { load(1, true); },
                                                       [w] {
                                                           double cpuMs = 0;
                                                           turnoutDialogOk(w, &cpuMs);
                                                           return cpuMs;
                                                       },
                                                       [] {});
    bench::printRatio("FirstTurnoutDialogOk", dialog, kFirstDialogLimit, "a later dialog OK");
}

// The first steps in a process that has opened no layout yet, as a user starts the editor and
// opens the layout: the list windows opened, the layout opened (timed), the first click on a
// block, the first turnout dialog OK, then a later click and dialog. The thread's CPU time of
// each, printed one per line as "<what> <ms>" for the benchmark that ran this process.
int freshSteps(int divisor) {
    const std::string dir = bench::makeTempFolder("rxv_bench_refresh_fresh");
    const std::string file = dir.empty() ? std::string() : writeMaxLayout(dir, divisor);
    int x = 0, y = 0;
    if (file.empty() || !startEditor()) return 1;
    for (int item : {47, 48, 49, 50, 51, 52, 468}) GleisbildMenueAuswertenPr(item);
    settle();
    plat::pauseKeepingEvents(50);
    settle();
    auto open = [&file] {
        GleisbildGeaendert = false;
        rememberSavedDiagram();
        const double t0 = bench::threadCpuMs();
        GleisbildEditorLadenPr(file);
        editorViewsFollow();
        settle();
        return bench::threadCpuMs() - t0;
    };
    auto paint = [] {
        plat::pauseKeepingEvents(50);
        settle();
    };
    auto click = [&x, &y] {
        const double ms = bench::elapsedMs([&x, &y] { clickOnTheBlock(x, y); });
        closePopups();
        return ms;
    };
    auto ok = [] {
        double cpuMs = 0;
        turnoutDialogOk(firstTurnout(), &cpuMs);
        return cpuMs;
    };
    const double firstOpen = open();
    paint();
    if (!blockPoint(x, y) || firstTurnout() == 0) return 1;
    chooseSelectTool();
    const double firstClick = click();
    const double firstOk = ok();
    const double laterClick = click();
    const double laterOk = ok();
    std::printf("open %.3f\nclick %.3f\nok %.3f\nlater-click %.3f\nlater-ok %.3f\n", firstOpen, firstClick,
                firstOk, laterClick, laterOk);
    std::fflush(stdout);
    bench::removeFolderOf(file);
    return 0;
}

// The first steps in a fresh process (see freshSteps), at both sizes: each against its budget,
// its growth from the eighth, and the first click and dialog over the later ones timed in the
// same process. Limits from runs pinned to one core of a busy machine: the click 2.2-2.7 (a
// later click finds the label widths near the point measured already), limit 6, where measuring
// every label of the diagram at the first click gave 11-17; the dialog 1.1-1.5, limit 2.5. Each
// full figure is the median of three processes.
void freshProcess() {
    // The ratios take the full size; its growth from one run at the eighth has room enough.
    constexpr int kRuns = 3;
    constexpr double kOpenBudgetMs = 1000.0;
    constexpr double kFirstClickLimit = 6.0;
    constexpr double kFirstDialogLimit = 2.5;
    const std::map<std::string, double> eighth =
        bench::freshProcessFigures("--fresh_steps=" + std::to_string(kEighth), 1);
    const std::map<std::string, double> full = bench::freshProcessFigures("--fresh_steps=1", kRuns);
    bench::printFreshSteps(
        {{"FreshOpen", "open", kOpenBudgetMs},
         {"FreshFirstClick", "click", kBudgetMs, "later-click", kFirstClickLimit, "a later click"},
         {"FreshFirstDialogOk", "ok", kBudgetMs, "later-ok", kFirstDialogLimit, "a later dialog OK"}},
        full, &eighth, kGrowthLimit, "editor");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--fresh_steps=", 14) == 0) {
            const int status = freshSteps(std::atoi(argv[i] + 14));
            stopClockThread();
            bench::stopAnsweringRequesters();
            bench::leaveInstallation(folder());
            return status;
        }
    bench::initialize(argc, argv, 0.5);
    bench::GrowthReporter reporter([](const std::string&) { return kBudgetMs; }, kGrowthLimit);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ratios();
    freshProcess();
    stopClockThread();
    bench::stopAnsweringRequesters();
    if (plat::windowExists(kEditorFenster)) plat::closeWindow(kEditorFenster);
    bench::leaveInstallation(folder());
    for (const auto& [divisor, file] : layouts()) bench::removeFolderOf(file);
    return 0;
}
