// Loco control in the worker cycle: the ramp step with 60 controllers whose SX1 ramps are all
// due (displays of closed windows, no server), the same step with none due, and a loco byte
// from the server reaching an open controller window through the evaluation.
#include <benchmark/benchmark.h>

#include <string>

#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_list.h"
#include "desk/server/server_link.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "support/budget.h"

namespace {

void setup(bool windows) {
    createGlobalTables();
    ServerVerbunden = false;
    LokListe.clear();
    for (int n = 1; n <= kControllerCount; ++n) {
        LokDaten l;
        l.name = "Lok " + std::to_string(n);
        l.adresse = static_cast<int16_t>(n);
        LokListe.push_back(l);
        ReglerDaten& r = ReglerTabelle[n];
        r = ReglerDaten{};
        r.belegt = 1;
        r.adresse = static_cast<int16_t>(n);
        r.lok = n - 1;
        r.lokName = l.name;
        r.verzoegerung = 5;
    }
    if (windows) {
        setControllerMask(1, true);
        ReglerFensterOeffnenPr(1, 0);
        ReglerTabelle[1].belegt = 1;
        for (int bit = 0; bit < 8; ++bit) AdressEintragHinzufuegenPr(ObjektTypLok, 1, 0, 1, bit);
    }
    clearRampLists();
    clearBusImage();
}

void startRamps(int32_t due) {
    clearRampLists();
    for (int n = 1; n <= kControllerCount; ++n)
        ReglerBeschleunigungSetzenPr(n, (busByte(0, n) & 31) < 16 ? 31 : 0);
    for (BeschleunigungDaten& e : BeschleunigungListe) e.faellig = due;
}

void BM_RampsAllDue(benchmark::State& state) {
    setup(false);
    startRamps(0);
    std::vector<BusMonitorDaten> monitor;
    for (auto _ : state) {
        for (BeschleunigungDaten& e : BeschleunigungListe) e.faellig = 0;
        BeschleunigungAusfuehrenPr();
        if (BeschleunigungListe.size() < static_cast<size_t>(kControllerCount)) startRamps(0);
        takeBusMonitorEntries(monitor);
        monitor.clear();
    }
    state.SetLabel("60 due SX1 ramps, budget 0.5 ms");
}
BENCHMARK(BM_RampsAllDue)->Unit(benchmark::kMicrosecond);

void BM_RampsNoneDue(benchmark::State& state) {
    setup(false);
    startRamps(static_cast<int32_t>(plat::msCounterRead()) + 1000000);
    for (auto _ : state) BeschleunigungAusfuehrenPr();
    state.SetLabel("60 ramps not due, budget 0.01 ms");
}
BENCHMARK(BM_RampsNoneDue)->Unit(benchmark::kMicrosecond);

void BM_ServerLocoByte(benchmark::State& state) {
    setup(true);
    int v = 0;
    for (auto _ : state) {
        v = (v + 1) & 31;
        BusDatenAuswertenPr(0, 1, v, 0);
    }
    state.SetLabel("controller window open, budget 0.2 ms");
}
BENCHMARK(BM_ServerLocoByte)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    plat::msCounterStart();
    benchmark::Initialize(&argc, argv);
    bench::BudgetReporter reporter([](const std::string& n) {
        return n.find("AllDue") != std::string::npos    ? 0.5
               : n.find("NoneDue") != std::string::npos ? 0.01
                                                        : 0.2;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
