// The timetable editor's action grid with a full sequence: showing all 2999 rows, showing them
// again after an action is inserted (budget 50 ms each), and one character typed into a value
// cell, checked by the grid's owner and shown (budget 1 ms). The editor runs through its own
// start-up on a copy of the installation data with the sample timetable. Each is also timed in
// turns with a plain reference of its kind, and that ratio is judged; the budgets are printed
// for scripts/bench.sh, which judges them on a quiet machine. A user meets the first insert and
// the first typed character after every load: each is also timed as the first step after the
// timetable was opened from its file (opened anew, untimed, before each), with every open view
// brought up to date as the editor's loop does after it, within 100 ms; and in turns with the
// same step made later, whose ratio is judged. Last, the same first steps in a fresh process, as
// a user starts the editor and opens the timetable (within a second), this program started anew
// for each.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/shared_preferences.h"
#include "common/views.h"
#include "layout/operation_state.h"
#include "platform/edit_grid.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/reference.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/edit_grid.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

namespace {

constexpr double kShowBudgetMs = 50.0;
constexpr double kTypedBudgetMs = 1.0;
constexpr double kFirstBudgetMs = 100.0;
// One row short of the sequence's end, so that an insert is allowed.
constexpr int kFilledActions = kActionCount - 1;

std::string& folder() {
    static std::string f;
    return f;
}

// The installation folder with the sample timetable loaded at start, and the editor started.
bool startProgram() {
    folder() = bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_timetable");
    if (folder().empty()) return false;
    bench::enterInstallation(folder());
    std::stringstream text;
    {
        std::ifstream in("RX_PREF_Alle_Client_V3.pref", std::ios::binary);
        text << in.rdbuf();
    }
    std::string prefs = text.str();
    const size_t on = prefs.find("AutoLoadFP = 0"), name = prefs.find("AutoLoadFP3 = ");
    if (on == std::string::npos || name == std::string::npos) return false;
    prefs.replace(on, 14, "AutoLoadFP = 1");
    prefs.replace(prefs.find("AutoLoadFP3 = "), 14, "AutoLoadFP3 = Fahrplan\\Bahnhof.fp3");
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    resetSharedPreferences();
    // The start's question about the missing loco database is answered at once.
    bench::answerRequesters(plat::IdOk, plat::IdOk);
    fahrplanLauncherStart = [] {};
    setEditorLanguageFileNames();
    createOperationStateTables();
    clearTimetable();
    if (!fahrplanStartUp()) return false;
    return true;
}

// The editor started, and sequence 1 filled to its last but one action with copies of the
// sample's actions.
bool startEditor() {
    static const bool started = [] {
        if (!startProgram()) return false;
        GewaehlteSequenz = 1;
        std::vector<FahrplanAktionDaten> sample;
        for (int c = 1; c < kActionCount; ++c)
            if (ListenVerweis a = timetableAction(1, c)) sample.push_back(*a);
        if (sample.empty()) return false;
        for (int c = 1; c <= kFilledActions; ++c) {
            ListenVerweis a = timetableAction(1, c);
            if (!a) a = createTimetableAction(1, c);
            if (!a) return false;
            const FahrplanAktionDaten& from = sample[static_cast<size_t>(c - 1) % sample.size()];
            *a = from;
            a->sequenz = 1;
            a->aktion = static_cast<int16_t>(c);
            // Jumps stay inside the sequence.
            if (a->ja > kFilledActions) a->ja = 1;
            if (a->nein > kFilledActions) a->nein = 1;
        }
        return true;
    }();
    return started;
}

// The full sequence written to a timetable file of the installation, opened from there anew
// as the user opens a recent timetable (the views brought up to date as after the menu's event).
std::string& fullFile() {
    static std::string f;
    return f;
}
bool openFull() {
    if (fullFile().empty()) {
        FahrplanDateiName = "Fahrplan\\BENCHVOLL.FP3";
        if (FahrplanDateiSchreibenPr(0) != 1) return false;
        fullFile() = FahrplanDateiName;
    }
    FahrplanGeaendert = 0;
    FahrplanZuletztOeffnenPr("1   " + fullFile());
    views::refreshViews();
    return GewaehlteSequenz == 1 && timetableAction(1, kFilledActions) != nullptr;
}

// The first row whose value 1 is a checked number (not a named object, not a time).
int valueRow() {
    for (int row = 0; row < kFilledActions; ++row) {
        ListenVerweis a = timetableAction(1, row + 1);
        if (!a || a->wert1Text.empty() || a->wert1Text[0] == '=') continue;
        if (a->buchstabe1 == 'T' || a->buchstabe1 == 'K') continue;
        if (a->wert1Text.find_first_not_of("0123456789") == std::string::npos) return row;
    }
    return -1;
}

// The last character of `value` typed into the value cell of `row`, checked as the grid's owner
// checks it and shown; what refused it, or null.
const char* typedCharacter(int row, const std::string& value) {
    EingabeGitterEreignisDaten b;
    b.row = row;
    b.column = 6;
    b.key = value.empty() ? '1' : value.back();
    if (AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisZeichen, &b) != 1)
        return "character refused";
    b.text = value;
    if (AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisPruefen, &b) != 1) return "value refused";
    plat::editGridSetText(kActionGrid, row, 6, value);
    return nullptr;
}

// An insert at row 10 (the sequence shown again) and the gap closed again (shown once more), so
// that every call inserts into the same full sequence.
void insertAt10() {
    AktionsGitterZeile = 10;
    EingabeGitterZelleSetzenPr(kActionGrid, 10, 3, 0);
    AktionLueckeEinfuegenPr();
}
// The gap the insert opened is row 10's own (the action after the row's): closing row 10 takes
// it out again. The jump-target window, which each insert opens or adds the jumps it moved to,
// is closed as the user closes it, so that every insert starts from the same windows (its lines
// grew with every turn, and the figure with them).
void closeGapAt10() {
    AktionsGitterZeile = 10;
    EingabeGitterZelleSetzenPr(kActionGrid, 10, 3, 0);
    AktionLoeschenPr();
    SprungzielFensterSchliessenPr();
}

// What the sequence holds, action by action: an insert and its gap closed leave it as it was.
std::string sequenceText() {
    std::string text;
    for (int c = 1; c <= kFilledActions + 2; ++c)
        if (ListenVerweis a = timetableAction(1, c))
            text += std::to_string(c) + ":" + static_cast<char>(a->buchstabe1) + a->wert1Text + "|";
    return text;
}

void BM_FullSequenceShown(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor not started");
        return;
    }
    for (auto _ : state) SequenzAnzeigenPr(1);
    state.counters["rows"] = EingabeGitterZeilenAnzahlPr(kActionGrid);
}
BENCHMARK(BM_FullSequenceShown)->Unit(benchmark::kMillisecond);

void BM_ShownAfterInsert(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor not started");
        return;
    }
    SequenzAnzeigenPr(1);
    for (auto _ : state) {
        insertAt10();
        state.PauseTiming();
        closeGapAt10();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShownAfterInsert)->Unit(benchmark::kMillisecond);

void BM_TypedCharacterChecked(benchmark::State& state) {
    if (!startEditor()) {
        state.SkipWithError("editor not started");
        return;
    }
    SequenzAnzeigenPr(1);
    const int row = valueRow();
    if (row < 0) {
        state.SkipWithError("no value row");
        return;
    }
    const std::string value = timetableAction(1, row + 1)->wert1Text;
    AktionsGitterZeile = row;
    EingabeGitterZelleSetzenPr(kActionGrid, row, 6, 0);
    for (auto _ : state) {
        const char* refused = typedCharacter(row, value);
        if (refused != nullptr) state.SkipWithError(refused);
    }
}
BENCHMARK(BM_TypedCharacterChecked)->Unit(benchmark::kMicrosecond);

// The first insert after the timetable was opened, shown with the views up to date.
void BM_FirstInsertShown(benchmark::State& state) {
    if (!startEditor() || !openFull()) {
        state.SkipWithError("editor or timetable not ready");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        openFull();
        state.ResumeTiming();
        insertAt10();
        views::refreshViews();
        state.PauseTiming();
        closeGapAt10();
        state.ResumeTiming();
    }
}
// Each first step costs a load beside it: a few make the figure.
BENCHMARK(BM_FirstInsertShown)->Iterations(3)->Unit(benchmark::kMillisecond);

// The value cell of `row` chosen for typing, as a click on it does.
void chooseValueCell(int row) {
    AktionsGitterZeile = row;
    EingabeGitterZelleSetzenPr(kActionGrid, row, 6, 0);
}

// The first character typed after the timetable was opened, with the views up to date.
void BM_FirstTypedCharacter(benchmark::State& state) {
    const int row = startEditor() && openFull() ? valueRow() : -1;
    if (row < 0) {
        state.SkipWithError("editor, timetable or value row not ready");
        return;
    }
    const std::string value = timetableAction(1, row + 1)->wert1Text;
    for (auto _ : state) {
        state.PauseTiming();
        openFull();
        chooseValueCell(row);
        state.ResumeTiming();
        if (const char* refused = typedCharacter(row, value)) state.SkipWithError(refused);
        views::refreshViews();
    }
}
BENCHMARK(BM_FirstTypedCharacter)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- the figures over references timed in turns with them

// The reference of the typed character: a value checked and shown as plainly as it gets. The
// row's cells stand in a table of short strings and the command's limits in a map by its two
// letters; the value is read as a number against them, written back with its name, and set into
// a plain text field of a window on screen, as the grid sets it into its cell's editor: Qt's own work there
// (the text laid out anew) is most of the figure's time, and load slows the two alike only when
// both do it.
struct PlainTable {
    std::map<std::pair<char, char>, std::vector<std::string>> commands;
    std::vector<std::vector<std::string>> rows;
};
// A window of its own with one text field: no program window or gadget has these numbers.
constexpr int kPlainWindow = 240;
constexpr int kPlainField = 29990;

void plainTable(PlainTable& t, int rows) {
    for (char c = 'A'; c <= 'Z'; ++c)
        for (char d = 'A'; d <= 'Z'; d += 5)
            t.commands[{c, d}] = {"Weiche stellen", "0", "1599", "Weichenzustand"};
    t.rows.assign(static_cast<std::size_t>(rows), std::vector<std::string>(14, "Bahnhof Nord Gleis"));
    const int gadgetsOf = plat::currentGadgetListWindow();
    plat::openWindow(kPlainWindow, 10, 10, 300, 40, "reference", plat::WinTitleBar);
    plat::stringGadget(kPlainField, 5, 5, 280, 22, "");
    plat::useGadgetList(gadgetsOf);
}

void plainValueCheck(PlainTable& t, int row, const std::string& value) {
    std::vector<std::string>& cells = t.rows[static_cast<std::size_t>(row)];
    const std::vector<std::string>& command = t.commands.at({'W', 'A'});
    const std::string name = cells[5];
    const long v = std::strtol(value.c_str(), nullptr, 10);
    const bool ok = !value.empty() && v >= std::strtol(command[1].c_str(), nullptr, 10) &&
                    v <= std::strtol(command[2].c_str(), nullptr, 10);
    if (cells[6] != value) cells[6] = value;
    cells[4] = name;
    plat::setGadgetText(kPlainField, value);
    bench::keep(static_cast<std::size_t>(ok) + cells[6].size() + name.size() +
                plat::gadgetText(kPlainField).size());
}

void ratios() {
    // Limits from runs at the CI setting (--benchmark_min_time=0.05), on a machine that other
    // work already kept busy, and pinned to two cores with the other six kept busy (and one
    // more busy loop on one of the two):
    // - the whole sequence shown: 3.7-4.3 when not pinned, 2.5-4.6 loaded. Its limit 6 leaves
    //   room above 4.6 and stays below 7.4, twice the lowest unloaded ratio.
    // - the insert: 0.26-0.34 for the pair that leaves the sequence as it was, timed before the
    //   benchmarks with the jump-target window's display off, pinned to one core with or without
    //   a busy loop beside it and to two cores with a busy loop on each. Limit 0.6, below 0.62,
    //   twice the middle of those. (It was 6 while the turns ran after the benchmarks and with
    //   the window, which gave 0.65 to 13 by what came before; then 1.6 while each step's undo
    //   took its copy of the sequence in fresh memory, which gave 0.65-1.6 and, in a few runs
    //   in a hundred, 2-11, by whether the memory the reference's turn had given back had to be
    //   faulted in again.)
    // - the typed character over the same value checked in a plain table and set into a plain
    //   line edit: 4.5-4.6 quiet, 3.9-5.0 pinned to two cores shared with two busy loops and a
    //   memory-bound copy. (Over a plain check of about 100 ns alone it drifted from 7.5 to 28
    //   with the load: the line edit's work in Qt moved with it, the plain check did not.)
    //   Limit 9, about twice the middle of those: it catches a check that takes twice as long.
    constexpr double kShownLimit = 6.0;
    constexpr double kInsertLimit = 0.6;
    constexpr double kTypedLimit = 9.0;
    if (!startEditor()) {
        for (const char* name : {"FullSequenceShown", "ShownAfterInsert", "TypedCharacterChecked"})
            bench::printFailed(name, "editor not started");
        return;
    }
    // Every figure starts from the timetable as its file holds it, whatever the benchmarks left.
    openFull();
    SequenzAnzeigenPr(1);
    const int rows = EingabeGitterZeilenAnzahlPr(kActionGrid);
    const bench::InTurns shown =
        bench::timedInTurns([] { SequenzAnzeigenPr(1); }, [rows] { bench::plainRows(rows); });
    bench::printRatio("FullSequenceShown", shown, kShownLimit, "a plain loop building as many rows");
    // An insert and the gap closed again show the sequence twice, and leave it as it was: every
    // turn works on the same sequence (a pair that ate an action each time made the figure
    // depend on how many turns came before).
    const std::string before = sequenceText();
    insertAt10();
    closeGapAt10();
    if (sequenceText() != before) {
        bench::printFailed("ShownAfterInsert", "an insert and its gap closed changed the sequence");
        return;
    }
    // The jump-target window (a preference) opens at an insert and paints whatever the windows
    // have pending, or not, by what came before (the pair took 1 or 15-23 ms by that alone): the
    // pairs are timed with the grid's own work, the window's display off.
    const int8_t sprungzielAnzeige = editorPreferences.sprungzielAnzeige;
    editorPreferences.sprungzielAnzeige = 0;
    const bench::InTurns inserted = bench::timedInTurns(
        [] {
            insertAt10();
            closeGapAt10();
        },
        [rows] {
            bench::plainRows(rows);
            bench::plainRows(rows);
        });
    editorPreferences.sprungzielAnzeige = sprungzielAnzeige;
    bench::printRatio("ShownAfterInsert", inserted, kInsertLimit, "a plain loop building the rows twice");

    SequenzAnzeigenPr(1);
    const int row = valueRow();
    if (row < 0) {
        bench::printFailed("TypedCharacterChecked", "no value row");
        return;
    }
    const std::string value = timetableAction(1, row + 1)->wert1Text;
    AktionsGitterZeile = row;
    EingabeGitterZelleSetzenPr(kActionGrid, row, 6, 0);
    PlainTable plain;
    plainTable(plain, rows);
    const char* refused = nullptr;
    const bench::InTurns typed = bench::timedInTurns(
        [&] {
            if (const char* why = typedCharacter(row, value)) refused = why;
        },
        [&] { plainValueCheck(plain, row, value); });
    if (refused != nullptr)
        bench::printFailed("TypedCharacterChecked", refused);
    else
        bench::printRatio("TypedCharacterChecked", typed, kTypedLimit,
                          "a plain check of the value in a table");

    // The first step after the timetable was opened over the same step made later, each with the
    // views brought up to date. Limits from runs pinned to one core of a machine whose other
    // cores were busy: the insert 0.91-1.13, limit 2.0 (it was 1.85-4.05 with limit 3.0 while
    // the first step after a load took its undo copy in fresh memory); the typed character 1.07,
    // limit 2.0.
    constexpr double kFirstInsertLimit = 2.0;
    constexpr double kFirstTypedLimit = 2.0;
    if (!openFull()) {
        bench::printFailed("FirstInsertShown", "timetable not opened");
        return;
    }
    const bench::InTurns firstInsert = bench::firstAndLater([] { openFull(); },
                                                            [] {
                                                                return bench::elapsedMs([] {
                                                                    insertAt10();
                                                                    views::refreshViews();
                                                                });
                                                            },
                                                            [] {
                                                                // As the loop does after the close.
                                                                closeGapAt10();
                                                                views::refreshViews();
                                                            });
    bench::printRatio("FirstInsertShown", firstInsert, kFirstInsertLimit, "a later insert");
    const bench::InTurns firstTyped = bench::firstAndLater(
        [row] {
            openFull();
            chooseValueCell(row);
        },
        [row, &value, &refused] {
            return bench::elapsedMs([row, &value, &refused] {
                if (const char* why = typedCharacter(row, value)) refused = why;
                views::refreshViews();
            });
        },
        [] {});
    if (refused != nullptr)
        bench::printFailed("FirstTypedCharacter", refused);
    else
        bench::printRatio("FirstTypedCharacter", firstTyped, kFirstTypedLimit, "a later typed character");
}

// ---- the first steps in a fresh process

// The first step in a process that has opened no timetable yet, as a user starts the editor: the
// timetable at `file` (another process wrote it) copied into the installation and opened from
// there with the views up to date (timed), then `step` ("insert" or "typed") made twice, each
// with the views up to date. The thread's CPU time of each, one per line as "<what> <ms>" for
// the benchmark that started this process.
int freshSteps(const std::string& step, const std::string& file) {
    if (!startProgram()) return 1;
    std::error_code failed;
    std::filesystem::copy_file(file, plat::resolvePath("Fahrplan") + "/BENCHVOLL.FP3",
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) return 1;
    fullFile() = "Fahrplan\\BENCHVOLL.FP3";
    bool opened = false;
    const double open = bench::elapsedMs([&opened] { opened = openFull(); });
    const int row = opened ? valueRow() : -1;
    if (row < 0) return 1;
    const std::string value = timetableAction(1, row + 1)->wert1Text;
    const char* refused = nullptr;
    auto once = [&] {
        if (step == "insert") {
            const double ms = bench::elapsedMs([] {
                insertAt10();
                views::refreshViews();
            });
            closeGapAt10();
            views::refreshViews();
            return ms;
        }
        chooseValueCell(row);
        return bench::elapsedMs([&] {
            if (const char* why = typedCharacter(row, value)) refused = why;
            views::refreshViews();
        });
    };
    const double first = once();
    const double later = once();
    if (refused != nullptr) return 1;
    std::printf("open %.3f\nfirst %.3f\nlater %.3f\n", open, first, later);
    std::fflush(stdout);
    return 0;
}

// The first steps in fresh processes (see freshSteps), each the median of three: the timetable
// opened, within a second, and the first insert and the first typed character, each within
// 100 ms and over the same step made later in the same process. Limits from runs pinned to one
// core of a busy machine: the insert 1.8-2.6 (its undo copy of the sequence takes fresh memory
// the first time; 2.3-3.0 while that copy grew action by action), limit 4.4, twice the middle;
// the typed character 1.0-1.35, limit 2.5.
void freshProcess() {
    constexpr int kRuns = 3;
    constexpr double kOpenBudgetMs = 1000.0;
    constexpr double kFirstInsertLimit = 4.4;
    constexpr double kFirstTypedLimit = 2.5;
    const std::string file = startEditor() && openFull()
                                 ? std::filesystem::absolute(plat::resolvePath(fullFile())).string()
                                 : std::string();
    const std::map<std::string, double> insert =
        file.empty() ? std::map<std::string, double>()
                     : bench::freshProcessFigures("--fresh_steps=insert:'" + file + "'", kRuns);
    const std::map<std::string, double> typed =
        file.empty() ? std::map<std::string, double>()
                     : bench::freshProcessFigures("--fresh_steps=typed:'" + file + "'", kRuns);
    bench::printFreshSteps({{"FreshOpen", "open", kOpenBudgetMs}}, insert, nullptr, 0, "editor");
    bench::printFreshSteps(
        {{"FreshFirstInsertShown", "first", kFirstBudgetMs, "later", kFirstInsertLimit, "a later insert"}},
        insert, nullptr, 0, "editor");
    bench::printFreshSteps({{"FreshFirstTypedCharacter", "first", kFirstBudgetMs, "later", kFirstTypedLimit,
                             "a later typed character"}},
                           typed, nullptr, 0, "editor");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--fresh_steps=", 14) == 0) {
            const std::string what = argv[i] + 14;
            const size_t colon = what.find(':');
            const int status =
                colon == std::string::npos ? 1 : freshSteps(what.substr(0, colon), what.substr(colon + 1));
            bench::stopAnsweringRequesters();
            if (plat::windowExists(kEditorWindow)) plat::closeWindow(kEditorWindow);
            bench::leaveInstallation(folder());
            return status;
        }
    benchmark::Initialize(&argc, argv);
    bench::BudgetReporter reporter([](const std::string& n) {
        if (n.find("First") != std::string::npos) return kFirstBudgetMs;
        return n.find("Typed") != std::string::npos ? kTypedBudgetMs : kShowBudgetMs;
    });
    // The ratios first, on the timetable as the editor opened it: after the benchmarks' thousands
    // of inserts and typed characters an insert and its close took 15-23 ms instead of 1.5 ms in
    // some runs, a state no single step of a user starts from (its cause is still to be found).
    ratios();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    freshProcess();
    bench::stopAnsweringRequesters();
    if (plat::windowExists(kEditorWindow)) plat::closeWindow(kEditorWindow);
    bench::leaveInstallation(folder());
    return 0;
}
