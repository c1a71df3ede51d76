// The timetable editor's action grid with a full sequence: showing all 2999 rows, showing them
// again after an action is inserted (budget 50 ms each), and one character typed into a value
// cell, checked by the grid's owner and shown (budget 1 ms). The editor runs through its own
// start-up on a copy of the installation data with the sample timetable.
#include <benchmark/benchmark.h>

#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/shared_preferences.h"
#include "layout/operation_state.h"
#include "platform/edit_grid.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "support/budget.h"
#include "support/installation.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/edit_grid.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

namespace {

constexpr double kShowBudgetMs = 50.0;
constexpr double kTypedBudgetMs = 1.0;
// One row short of the sequence's end, so that an insert is allowed.
constexpr int kFilledActions = kActionCount - 1;

std::string& folder() {
    static std::string f;
    return f;
}

// The installation folder with the sample timetable loaded at start, the editor started, and
// sequence 1 filled to its last but one action with copies of the sample's actions.
bool startEditor() {
    static const bool started = [] {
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
        AktionsGitterZeile = 10;
        EingabeGitterZelleSetzenPr(kActionGrid, 10, 3, 0);
        AktionLueckeEinfuegenPr();
        state.PauseTiming();
        // The gap closed again, so every run inserts into the same full sequence.
        AktionsGitterZeile = 11;
        EingabeGitterZelleSetzenPr(kActionGrid, 11, 3, 0);
        AktionLoeschenPr();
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
    EingabeGitterEreignisDaten b;
    for (auto _ : state) {
        b = EingabeGitterEreignisDaten{};
        b.row = row;
        b.column = 6;
        b.key = value.empty() ? '1' : value.back();
        if (AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisZeichen, &b) != 1)
            state.SkipWithError("character refused");
        b.text = value;
        if (AktionsGitterCallbackPr(kActionGrid, EingabeGitterEreignisPruefen, &b) != 1)
            state.SkipWithError("value refused");
        plat::editGridSetText(kActionGrid, row, 6, value);
    }
}
BENCHMARK(BM_TypedCharacterChecked)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BudgetReporter reporter([](const std::string& n) {
        return n.find("Typed") != std::string::npos ? kTypedBudgetMs : kShowBudgetMs;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::stopAnsweringRequesters();
    if (plat::windowExists(kEditorWindow)) plat::closeWindow(kEditorWindow);
    bench::leaveInstallation(folder());
    return 0;
}
