// Durmalet on a generated database of 10,000 records, each with its own name and texts of
// varied length, in no order: the start-up through its own procedure (budget 1 s), the list
// window filled (200 ms), the list sorted by a clicked column (200 ms), the save from the
// form (300 ms), and a browsing key with the loco list, the measurement window and the
// parameter list open, its views brought up to date after it (100 ms). Each runs on an eighth of the records
// too (the best of five saves, the middle of five keys); the full size may take at most 12 times as long.
// That growth holds on a busy machine and is judged
// ("OVER LIMIT"); the budgets are printed for scripts/bench.sh, which judges them on a quiet one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/loco_db_file.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/gui.h"
#include "support/budget.h"
#include "support/installation.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFullRecords = 10000;
constexpr int kEighth = 8;
constexpr double kGrowthLimit = 12.0;

const std::map<std::string, double> kBudgets = {
    {"start-up", 1000.0}, {"list filled", 200.0}, {"list sorted", 200.0}, {"save", 300.0}, {"browse", 100.0}};

std::string& folder() {
    static std::string f;
    return f;
}

// Words of different lengths, so that names and texts vary as a real fleet's do.
const char* const kWords[] = {"Rheingold", "V", "Taurus",     "Ellok", "Schienenbus", "Koe",
                              "Dampf",     "E", "Glaskasten", "BR",    "Krokodil",    "Ferkeltaxe"};

std::string word(unsigned i) {
    return kWords[i % std::size(kWords)];
}

// Record i of n: its name is unique, the records stand in no order of any column. With `sx2`
// every loco has an SX2 decoder, whose parameter list follows the loco browsed to.
locodb::LocoEntry record(int i, int n, bool sx2 = false) {
    const unsigned k = static_cast<unsigned>((static_cast<long long>(i) * 7919) % n);
    locodb::LocoEntry e;
    // A name holds ten characters: a word's start of 1 to 4 letters and the record's own number.
    e.name = word(k).substr(0, 1 + k % 4) + " " + std::to_string(k);
    e.decoderSystem = static_cast<uint8_t>(sx2 ? 1 : k % 5 == 0 ? 0 : k % 10);
    if (e.decoderSystem == 0) {
        e.sxAddress = static_cast<int16_t>(k % 104);
    } else {
        e.addressAt97 = 1;
        e.secondAddress = static_cast<int16_t>(k % 9999 + 1);
    }
    e.delay = static_cast<int16_t>(k % 30 + 2);
    e.text14 = word(k / 3) + " " + std::string(k % 9, 'x');
    e.text119 = word(k / 7) + std::to_string(k % 41);
    e.number169 = std::to_string(k * 31 % 100000);
    e.runningTimeLimit = static_cast<int32_t>(k % 200);
    e.runningTime = static_cast<int32_t>((k * 37 % 300) * 60);
    e.category = static_cast<uint8_t>(k % 21);
    e.recordNumber = i;
    return e;
}

bool writeDatabase(int n, bool sx2 = false) {
    std::string bytes(static_cast<size_t>(n) * locodb::kRecordSize, '\0');
    for (int i = 0; i < n; ++i) {
        std::array<float, 32> points{};
        for (int p = 1; p < 32; p += 1 + i % 3)
            points[static_cast<size_t>(p)] = static_cast<float>(p * 3 + i % 7);
        locodb::encodeEntry(record(i, n, sx2), points,
                            reinterpret_cast<uint8_t*>(&bytes[static_cast<size_t>(i) * locodb::kRecordSize]));
    }
    std::ofstream f(locodb::kFileName, std::ios::binary);
    f << bytes;
    return static_cast<bool>(f);
}

bool enter() {
    static const bool entered = [] {
        folder() = bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_lokdb");
        if (folder().empty()) return false;
        bench::enterInstallation(folder());
        bench::answerRequesters(plat::IdNo, plat::IdOk);
        return true;
    }();
    return entered;
}

void closeProgram() {
    stopInterfaceThread(true);
    for (int w : {26, 22, kLokListeFenster, kDoppeltFenster, kStartFenster, kLokDbFenster})
        if (plat::windowExists(w)) plat::closeWindow(w);
    QCoreApplication::processEvents();
}

// The program started on a fresh database of n records, showing `shown` when not empty.
bool start(int n, const std::string& shown, bool sx2 = false) {
    if (!writeDatabase(n, sx2)) return false;
    LokDbDateiName = locodb::kFileName;
    LokDbListe.clear();
    LokAngezeigt = 0;
    lokDbEnded = false;
    const bool ok = lokDbStartUp(shown.empty() ? "RXVMenu" : shown);
    QCoreApplication::processEvents();
    return ok;
}

int records(const benchmark::State& state) {
    return static_cast<int>(kFullRecords / state.range(0));
}

void label(benchmark::State& state, const std::string& what) {
    state.SetLabel(what + (state.range(0) == 1 ? " full" : " eighth"));
}

void BM_StartUp(benchmark::State& state) {
    if (!enter()) return state.SkipWithError("no installation");
    label(state, "start-up");
    for (auto _ : state) {
        state.PauseTiming();
        writeDatabase(records(state));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const bool ok = start(records(state), "");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        closeProgram();
        if (!ok) return state.SkipWithError("window 20 did not open");
    }
}

void BM_ListFilled(benchmark::State& state) {
    if (!enter() || !start(records(state), "")) return state.SkipWithError("not started");
    label(state, "list filled");
    // One fill untimed first: the first in a process also takes its memory from the system.
    LokDbListeFensterPr(0);
    plat::closeWindow(kLokListeFenster);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        LokDbListeFensterPr(0);
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        plat::closeWindow(kLokListeFenster);
        QCoreApplication::processEvents();
    }
    closeProgram();
}

// A click on a column header of the open list, a different column each time.
void BM_ListSorted(benchmark::State& state) {
    if (!enter() || !start(records(state), "")) return state.SkipWithError("not started");
    label(state, "list sorted");
    LokDbListeFensterPr(0);
    const int columns[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
    int c = 0;
    for (auto _ : state) {
        SortierSpalte = columns[c++ % std::size(columns)];
        const auto t0 = Clock::now();
        LokDbListeSortierenPr();
        QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    closeProgram();
}

// The shown loco saved from the form: checked, written, read back and shown again.
void BM_Save(benchmark::State& state) {
    if (!enter() || !start(records(state), "")) return state.SkipWithError("not started");
    label(state, "save");
    LokBlaetternPr(3);  // the first loco, as the toolbar's button shows it
    if (LokAngezeigt == 0) return state.SkipWithError("the named loco was not shown");
    // One save untimed first: the first in a process also takes its memory from the system.
    LokDbSpeichernPr(1);
    QCoreApplication::processEvents();
    // Each figure is the best of five saves: the machine's other work shows in the slower ones.
    for (auto _ : state)
        state.SetIterationTime(bench::bestOfFive([] {
                                   LokDbSpeichernPr(1);
                                   QCoreApplication::processEvents();
                               }) /
                               1000.0);
    state.counters["records"] = static_cast<double>(LokDbListe.size());
    closeProgram();
}

// A browsing key (Right or Left arrow, by turns) as the event loop takes it, with the loco list,
// the measurement window and the parameter list open: the form shows the next loco and every
// open view follows it before the loop waits again.
void BM_Browse(benchmark::State& state) {
    if (!enter() || !start(records(state), "", true)) return state.SkipWithError("not started");
    label(state, "browse");
    LokBlaetternPr(3);
    if (LokAngezeigt == 0) return state.SkipWithError("no loco shown");
    LokDbListeFensterPr(0);  // the list: the form's name is not empty, so the question comes first
    if (!plat::windowExists(kLokListeFenster)) openLocoListWindow();
    MessFensterPr();
    SchnittstelleLaeuft = 1;
    lokdb::KcuVorhanden = 1;
    DecoderProgrammierenPr(5, 0);
    if (!plat::windowExists(kLokListeFenster) || !plat::windowExists(22) || !plat::windowExists(26))
        return state.SkipWithError("a window did not open");
    int key = 12;
    // Each figure is the middle one of five keys: the machine's other work shows in the slowest,
    // while a key that costs more at every press still counts.
    for (auto _ : state) {
        std::array<double, 5> times{};
        for (double& t : times) {
            plat::postEvent(plat::Event{plat::EventMenu, kLokDbFenster, key, 0, 0, 0});
            const auto t0 = Clock::now();
            eventLoopPass(0);
            QCoreApplication::processEvents();
            t = std::chrono::duration<double>(Clock::now() - t0).count();
            key = key == 12 ? 13 : 12;
        }
        std::nth_element(times.begin(), times.begin() + 2, times.end());
        state.SetIterationTime(times[2]);
    }
    if (!plat::windowExists(26)) state.SkipWithError("the parameter list closed");
    SchnittstelleLaeuft = 0;
    lokdb::KcuVorhanden = 0;
    closeProgram();
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(kEighth)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_StartUp)->Apply(sizes);
BENCHMARK(BM_ListFilled)->Apply(sizes);
BENCHMARK(BM_ListSorted)->Apply(sizes);
// Each save ends in the disk's flush, whose time varies from run to run: the median of three.
BENCHMARK(BM_Save)->Apply(sizes)->Repetitions(3);
BENCHMARK(BM_Browse)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::GrowthReporter reporter([](const std::string& what) { return kBudgets.at(what); }, kGrowthLimit);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::stopAnsweringRequesters();
    bench::leaveInstallation(folder());
    return 0;
}
