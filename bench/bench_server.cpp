// The server link and the bus evaluation at full size: encoding and decoding messages, one
// changed bus value evaluated and its objects redrawn on the maximum layout, a whole bus image
// (9 x 112 addresses) evaluated, and the CPU an idle worker takes. The evaluations run with
// every object kind on the bus: blocks with the signals following them, turnouts, signals,
// push buttons (single and multi-bit), LEDs and the locos of 60 open controllers.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/controller_windows.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"

namespace {

bool setup() {
    static int done = 0;
    if (done) return done > 0;
    done = -1;
    static QTemporaryDir dir;
    if (!dir.isValid()) return false;
    GleisbildDateiName = writeMaxLayout(dir.path().toStdString());
    if (!GleisbildDateiLesenPr()) return false;
    SeitenLayout = 7;
    GleisbildZellenAufbauenPr();
    // The bench stands in for the program: the drawers read the desk's bus image.
    services.busValue = [](int bus, int address) { return busByte(bus, address) & 0xFF; };
    if (!plat::createImage(kDiagramImage, GleisbildBreite, GleisbildHoehe, diagramColour(ColBackground)))
        return false;
    BildNeuZeichnenPr();
    ServerVerbunden = false;  // evaluation only; nothing to send
    // A loco on each controller, at the addresses the layout leaves free, registered as the
    // loco assignment registers it (all eight bits of its address).
    for (int c = 1; c <= kControllerCount && c <= kMaxLayoutLocoAddresses; ++c) {
        ReglerTabelle[c].belegt = 1;
        ReglerTabelle[c].adresse = static_cast<int16_t>(c);
        setControllerMask(c, true);
        for (int bit = 0; bit < 8; ++bit) AdressEintragHinzufuegenPr(ObjektTypLok, c, 0, c, bit);
    }
    signalsFollowBlocksOn = true;
    done = 1;
    return true;
}

// Addresses that carry objects, so that every evaluated value changes something.
std::vector<std::pair<int, int>> addressesInUse() {
    std::vector<std::pair<int, int>> v;
    for (int b = 0; b < 9; ++b)
        for (int a = 0; a < 111; ++a)
            for (int z = 0; z < 8; ++z) {
                AddressCell* c = addressCell(b, a, z);
                if (c && c->anzahl > 0) {
                    v.push_back({b, a});
                    break;
                }
            }
    return v;
}

void BM_EncodeDecode(benchmark::State& state) {
    proto::BusValue w;
    proto::BlockMessage bm;
    std::vector<proto::SignalAspect> sig;
    ServerPaket s = proto::report(172, 0, 0, 100, 0);
    s.setI16(1, 100);
    int i = 0;
    for (auto _ : state) {
        ServerPaket a = proto::busData(i % 9, i % 112, i & 0xFF);
        ServerPaket b = proto::block(i % 800 + 1, 6, "ICE 123", 0);
        ServerPaket c = proto::report('T', 1, 0, i % 9555, 0);
        benchmark::DoNotOptimize(proto::readBusData(a, w));
        benchmark::DoNotOptimize(proto::blockMessage(b, bm));
        benchmark::DoNotOptimize(proto::signalAspects(s, sig));
        benchmark::DoNotOptimize(c);
        ++i;
    }
    state.SetLabel("3 encodes + 3 decodes, budget 0.01 ms");
}
BENCHMARK(BM_EncodeDecode)->Unit(benchmark::kMicrosecond);

void BM_OneBusValue(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    const auto adr = addressesInUse();
    if (adr.empty()) {
        state.SkipWithError("no addressed objects");
        return;
    }
    size_t k = 0;
    for (auto _ : state) {
        const auto [b, a] = adr[k++ % adr.size()];
        const int neu = busByte(b, a) ^ 0xFF;  // every bit changes: blocks, turnouts, ... redrawn
        BusDatenAuswertenPr(b, a, neu, 0);
        setBusByte(b, a, neu);
    }
    plat::takeChangedRect(kDiagramImage);
    state.SetLabel("evaluated and drawn, budget 0.2 ms");
}
BENCHMARK(BM_OneBusValue)->Unit(benchmark::kMicrosecond);

// A block's occupancy changes while signals follow blocks: every signal is walked for those
// that protect the block, which then follow (and are drawn).
void BM_BlockChangeSignalsFollow(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    int block = 0;
    for (int b = 1; b <= blockCount && block == 0; ++b)
        if (BlockTabelle[static_cast<size_t>(b)].adresse > 0 && BlockTabelle[static_cast<size_t>(b)].bit > 0)
            block = b;
    if (block == 0) {
        state.SkipWithError("no block with a detector");
        return;
    }
    BlockDaten& blk = BlockTabelle[static_cast<size_t>(block)];
    blk.signal = 1;
    for (int s = 1; s <= 4; ++s) {
        SignalTabelle[static_cast<size_t>(s)].ersterBlock = static_cast<int16_t>(block);
        SignalTabelle[static_cast<size_t>(s)].weiche = 0;
    }
    const int mask = 1 << (blk.bit - 1);
    for (auto _ : state) {
        const int neu = busByte(blk.bus, blk.adresse) ^ mask;
        BusDatenAuswertenPr(blk.bus, blk.adresse, neu, 0);
        setBusByte(blk.bus, blk.adresse, neu);
    }
    plat::takeChangedRect(kDiagramImage);
    state.SetLabel("block change, 800 signals walked, 4 follow, budget 0.2 ms");
}
BENCHMARK(BM_BlockChangeSignalsFollow)->Unit(benchmark::kMicrosecond);

void BM_FullBusImage(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    int runde = 0;
    for (auto _ : state) {
        ++runde;
        for (int b = 0; b < 9; ++b)
            for (int a = 0; a < 112; ++a) {
                const int neu = (a * 37 + b + runde) & 0xFF;
                BusDatenAuswertenPr(b, a, neu, 0);
                setBusByte(b, a, neu);
            }
    }
    plat::takeChangedRect(kDiagramImage);
    state.SetLabel("9 x 112 values, budget 20 ms");
}
BENCHMARK(BM_FullBusImage)->Unit(benchmark::kMillisecond);

// The worker idles (no server, no commands) with the maximum layout loaded. Measured over 2 s
// instead of 10 s to keep the run short; the share of one core does not depend on the length.
void BM_IdleWorkerCpu(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    // The benches before leave thousands of bus writes (signals following their blocks),
    // redraws and push-button hold times queued (each release is one more bus write): the
    // worker would spend the sample draining them, not idling.
    state.counters["writes_left_over"] = static_cast<double>(BusSchreibListe.size());
    state.counters["holds_left_over"] = static_cast<double>(TasterZeitListe.size());
    clearBusWriteList();
    clearDrawQueue();
    clearCommandLists();
    TasterZeitListe.clear();
    for (auto _ : state) {
        startWorker();
        plat::sleepMs(200);  // past the start
        const double c0 = bench::processCpuSeconds();
        const uint64_t z0 = workerCycles.load();
        const uint32_t t0 = plat::msCounterRead();
        plat::sleepMs(2000);
        const double cpu = bench::processCpuSeconds() - c0;
        const double wall = (plat::msCounterRead() - t0) * 1e-3;
        const uint64_t zyklen = workerCycles.load() - z0;
        stopWorker();
        // The same span without a worker: what the rest of the process takes anyway.
        const double b0 = bench::processCpuSeconds();
        plat::sleepMs(1000);
        const double basis = (bench::processCpuSeconds() - b0) / 1.0;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["base_percent"] = 100.0 * basis;
        state.counters["cycles_per_s"] = zyklen / wall;
        state.counters["redraws_queued"] = static_cast<double>(drawQueueLength());
        state.SetIterationTime(wall);
    }
    state.SetLabel("2 s sample, budget 2 % of one core");
}
BENCHMARK(BM_IdleWorkerCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The idle worker's line is its share of one core; every other figure is a time.
class ServerReporter : public bench::BudgetReporter {
  public:
    ServerReporter() : BudgetReporter(budgetOf) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        std::vector<Run> times;
        for (const Run& r : runs) {
            if (r.run_name.function_name.find("IdleWorker") == std::string::npos || r.error_occurred) {
                times.push_back(r);
            } else if (bench::isFigure(r)) {
                auto it = r.counters.find("cpu_percent");
                auto ib = r.counters.find("base_percent");
                const double pct = it == r.counters.end() ? -1 : static_cast<double>(it->second);
                const double base = ib == r.counters.end() ? 0 : static_cast<double>(ib->second);
                // The whole process is measured; the line gives the total, the part without
                // the worker is shown beside it.
                std::printf("%-24s %10.3f %%    budget %6.1f %%    %s   (process without worker %.3f %%)\n",
                            bench::figureName(r).c_str(), pct, 2.0,
                            pct >= 0 && pct < 2.0 ? "OK" : "OVER BUDGET", base);
            }
        }
        printBudgets(times);
    }

  private:
    static double budgetOf(const std::string& n) {
        return n.find("FullBusImage") != std::string::npos               ? 20.0
               : n.find("OneBusValue") != std::string::npos              ? 0.2
               : n.find("BlockChangeSignalsFollow") != std::string::npos ? 0.2
                                                                         : 0.01;
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    bench::initialize(argc, argv, 1.0);
    ServerReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
