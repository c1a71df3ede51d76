// The server link and the bus evaluation at full size: encoding and decoding messages, one
// changed bus value evaluated and its objects redrawn on the maximum layout, a whole bus image
// (9 x 112 addresses) evaluated, and the CPU an idle worker takes. The evaluations run with
// every object kind on the bus: blocks with the signals following them, turnouts, signals,
// push buttons (single and multi-bit), LEDs and the locos of 60 open controllers.
#include <benchmark/benchmark.h>

#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
#include "support/reference.h"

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

// Three messages encoded and three decoded, the last a signal message of 100 aspects.
struct EncodeDecode {
    proto::BusValue w;
    proto::BlockMessage bm;
    std::vector<proto::SignalAspect> sig;
    ServerPaket s = proto::report(172, 0, 0, 100, 0);
    int i = 0;
    EncodeDecode() { s.setI16(1, 100); }
    void operator()() {
        ServerPaket a = proto::busData(i % 9, i % 112, i & 0xFF);
        ServerPaket b = proto::block(i % 800 + 1, 6, "ICE 123", 0);
        ServerPaket c = proto::report('T', 1, 0, i % 9555, 0);
        benchmark::DoNotOptimize(proto::readBusData(a, w));
        benchmark::DoNotOptimize(proto::blockMessage(b, bm));
        benchmark::DoNotOptimize(proto::signalAspects(s, sig));
        benchmark::DoNotOptimize(c);
        ++i;
    }
};

void BM_EncodeDecode(benchmark::State& state) {
    EncodeDecode step;
    for (auto _ : state) step();
    state.SetLabel("3 encodes + 3 decodes, budget 0.01 ms");
}
BENCHMARK(BM_EncodeDecode)->Unit(benchmark::kMicrosecond);

// The next address in use gets a value with every bit changed: blocks, turnouts, ... redrawn.
void oneBusValue(const std::vector<std::pair<int, int>>& adr, size_t& k) {
    const auto [b, a] = adr[k++ % adr.size()];
    const int neu = busByte(b, a) ^ 0xFF;
    BusDatenAuswertenPr(b, a, neu, 0);
    setBusByte(b, a, neu);
}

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
    for (auto _ : state) oneBusValue(adr, k);
    plat::takeChangedRect(kDiagramImage);
    state.SetLabel("evaluated and drawn, budget 0.2 ms");
}
BENCHMARK(BM_OneBusValue)->Unit(benchmark::kMicrosecond);

// A block's occupancy changes while signals follow blocks: every signal is walked for those
// that protect the block, which then follow (and are drawn).
// The first block with a detector, with four signals protecting it; 0 when there is none.
int followedBlock() {
    int block = 0;
    for (int b = 1; b <= blockCount && block == 0; ++b)
        if (BlockTabelle[static_cast<size_t>(b)].adresse > 0 && BlockTabelle[static_cast<size_t>(b)].bit > 0)
            block = b;
    if (block == 0) return 0;
    BlockTabelle[static_cast<size_t>(block)].signal = 1;
    for (int s = 1; s <= 4; ++s) {
        SignalTabelle[static_cast<size_t>(s)].ersterBlock = static_cast<int16_t>(block);
        SignalTabelle[static_cast<size_t>(s)].weiche = 0;
    }
    return block;
}

void blockChange(int block) {
    const BlockDaten& blk = BlockTabelle[static_cast<size_t>(block)];
    const int neu = busByte(blk.bus, blk.adresse) ^ (1 << (blk.bit - 1));
    BusDatenAuswertenPr(blk.bus, blk.adresse, neu, 0);
    setBusByte(blk.bus, blk.adresse, neu);
}

void BM_BlockChangeSignalsFollow(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    const int block = followedBlock();
    if (block == 0) {
        state.SkipWithError("no block with a detector");
        return;
    }
    for (auto _ : state) blockChange(block);
    plat::takeChangedRect(kDiagramImage);
    state.SetLabel("block change, 800 signals walked, 4 follow, budget 0.2 ms");
}
BENCHMARK(BM_BlockChangeSignalsFollow)->Unit(benchmark::kMicrosecond);

void fullBusImage(int runde) {
    for (int b = 0; b < 9; ++b)
        for (int a = 0; a < 112; ++a) {
            const int neu = (a * 37 + b + runde) & 0xFF;
            BusDatenAuswertenPr(b, a, neu, 0);
            setBusByte(b, a, neu);
        }
}

void BM_FullBusImage(benchmark::State& state) {
    if (!setup()) {
        state.SkipWithError("no layout");
        return;
    }
    int runde = 0;
    for (auto _ : state) fullBusImage(++runde);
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
        const uint64_t t0 = plat::msLineRead();
        plat::sleepMs(2000);
        const double cpu = bench::processCpuSeconds() - c0;
        const double wall = static_cast<double>(plat::msLineRead() - t0) * 1e-3;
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

// References, timed in turns with the figures after the benchmarks.

// Three plain messages of the server's size, each zeroed and given its fields, and the fields
// read back, the last a list of 100 three-byte entries: the encoders' and decoders' kind of
// work (clearing, small stores and loads, a short text, a vector filled) without them.
struct PlainMessages {
    using Bytes = std::array<uint8_t, kServerPaketSize>;
    Bytes list{};
    std::vector<std::pair<int16_t, uint8_t>> entries;
    std::string text;
    int i = 0;
    PlainMessages() {
        list[0] = 172;
        list[1] = 100;
    }
    void operator()() {
        Bytes a{}, b{}, c{};
        a[0] = static_cast<uint8_t>(20 + i % 9);
        a[1] = static_cast<uint8_t>(i % 112);
        a[2] = static_cast<uint8_t>(i & 0xFF);
        b[0] = 30;
        b[1] = static_cast<uint8_t>(i % 800 + 1);
        b[2] = static_cast<uint8_t>((i % 800 + 1) >> 8);
        std::memcpy(&b[8], "ICE 123", 7);
        b[6] = 7;
        c[0] = 'T';
        c[3] = static_cast<uint8_t>(i % 9555);
        c[4] = static_cast<uint8_t>((i % 9555) >> 8);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(a[1] + a[2]);
        text.assign(reinterpret_cast<const char*>(&b[8]), b[6]);
        benchmark::DoNotOptimize(text);
        entries.clear();
        entries.reserve(list[1]);
        for (int k = 0; k < list[1]; ++k) {
            const size_t at = 2 + 3 * static_cast<size_t>(k);
            entries.push_back({static_cast<int16_t>(list[at + 1] | (list[at + 2] << 8)), list[at]});
        }
        benchmark::DoNotOptimize(entries.data());
        ++i;
    }
};

// Objects redrawn by plain means: each reads its record from a table spread over memory, as
// the evaluation reads its objects, and fills its 12 x 12 patch of a picture of the diagram's
// size, as the drawers paint over scattered places of it.
class PlainRedraw {
  public:
    PlainRedraw(int width, int height)
        : w_(std::max(width, 64)),
          h_(std::max(height, 64)),
          pixels_(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0xFFFFFFu),
          records_(16384) {
        for (size_t r = 0; r < records_.size(); ++r)
            records_[r] = {static_cast<int>((r * 7919) % static_cast<size_t>(w_ - 12)),
                           static_cast<int>((r * 104729) % static_cast<size_t>(h_ - 12)),
                           static_cast<uint32_t>(r * 2654435761u)};
    }
    void operator()(int objects) {
        for (int o = 0; o < objects; ++o) {
            next_ = (next_ + 4099) % records_.size();
            const Record& r = records_[next_];
            uint32_t* row = pixels_.data() + static_cast<size_t>(r.y) * static_cast<size_t>(w_) + r.x;
            for (int y = 0; y < 12; ++y, row += w_) std::fill(row, row + 12, r.colour);
        }
        bench::keep(pixels_[static_cast<size_t>(records_[next_].y) * static_cast<size_t>(w_)]);
    }

  private:
    struct Record {
        int x, y;
        uint32_t colour;
    };
    int w_, h_;
    std::vector<uint32_t> pixels_;
    std::vector<Record> records_;
    size_t next_ = 0;
};

// The walk a block change makes over the signals, by plain means: 800 records of the signal
// table's size, each naming a turnout whose record (of the turnout table's size) is read for
// its position, and the block it protects compared.
class PlainSignalWalk {
  public:
    PlainSignalWalk() : signals_(801), turnouts_(801) {
        for (size_t s = 1; s < signals_.size(); ++s) {
            signals_[s].turnout = static_cast<int16_t>((s * 389) % 800 + 1);
            signals_[s].first = static_cast<int16_t>(s % 700 + 2);
            signals_[s].second = static_cast<int16_t>(s % 600 + 3);
        }
    }
    int operator()(int block) const {
        int found = 0;
        for (size_t s = 1; s < signals_.size(); ++s) {
            const Signal& sd = signals_[s];
            const bool diverging = sd.turnout > 0 && turnouts_[static_cast<size_t>(sd.turnout)].position == 1;
            if ((diverging ? sd.second : sd.first) == block) ++found;
        }
        bench::keep(static_cast<size_t>(found));
        return found;
    }

  private:
    struct Signal {
        int16_t turnout = 0, first = 0, second = 0;
        char rest[sizeof(SignalDaten) > 6 ? sizeof(SignalDaten) - 6 : 1] = {};
    };
    struct Turnout {
        int position = 0;
        char rest[sizeof(WeicheDaten) > 4 ? sizeof(WeicheDaten) - 4 : 1] = {};
    };
    std::vector<Signal> signals_;
    std::vector<Turnout> turnouts_;
};

// Quiet: 1.11 to 1.18 times the plain messages; with the other cores busy, or a second
// process on the same core, 1.09 to 1.23. Both sides clear and fill the same kilobytes, so
// the ratio hardly moves: 1.8 leaves room for that and fails an encoding or decoding that
// takes twice as long (2.2).
void encodeDecodeRatio() {
    constexpr double kLimit = 1.8;
    EncodeDecode figure;
    PlainMessages plain;
    const bench::InTurns t = bench::timedInTurns([&figure] { figure(); }, [&plain] { plain(); });
    bench::printRatio("EncodeDecode", t, kLimit, "plain messages of the same size");
}

// What an evaluation leaves for the worker (bus writes, redraws, commands, push-button hold
// times) dropped, as the worker would drain it: each write searches the writes queued before
// it, so a queue left to grow would make every later evaluation slower than the one before.
void dropLeftOvers() {
    clearBusWriteList();
    clearDrawQueue();
    clearCommandLists();
    TasterZeitListe.clear();
}

// The evaluations against plain references, each figure with what it left dropped (a few
// entries, against hundreds of redrawn objects):
//  - every address in use evaluated once with all its bits changed (the next pass changes
//    them back), over 64 plain objects for each address;
//  - the block changed and changed back, over two plain walks over the signals and 64 objects;
//  - the whole bus image, over 8 plain objects for each of its 1008 values.
// Limits, from runs on a quiet machine and on a loaded one (the other cores busy, or a second
// process on the same core, and compilers filling every core at a load of 16 on 8, which
// slow the figures' larger tables more than the references); the first stays below twice the
// lowest quiet ratio, so that an evaluation taking twice as long fails:
//  - every address in use: quiet 1.98 to 2.49, loaded 1.54 to 2.91; limit 3.5 (twice: 4.0);
//  - the block change: quiet 1.22 to 1.63, loaded 0.56 to 2.03 (a short figure, hence 21
//    turns; over plain objects alone, without the walk, it ranged 0.72 to 1.29). On a second
//    machine, whose caches favour the plain side: alone on its core, the other cores busy,
//    2.31 to 2.73; a second process on the core, 1.33 to 1.70; compilers filling the other
//    cores, 3.67 and 3.81, measured while the evaluation still built trace lines nobody reads
//    (a fifth of its time; alone it then gave 2.65 to 3.46). An evaluation done twice measured
//    2.44 on the first machine and 3.58 to 3.96 on the second. Limit 3.8: the compilers' case,
//    now a fifth lower, stays a quarter under it; it catches an evaluation that grows by half
//    again, not every doubling;
//  - the whole bus image: quiet 3.2 to 4.88, loaded 3.52 to 6.09; limit 7.5, a fifth over the
//    highest seen: done twice it measured 6.4, so here too only a larger slowdown fails.
void evaluationRatios() {
    constexpr double kOneValueLimit = 3.5;
    constexpr double kBlockLimit = 3.8;
    constexpr double kFullLimit = 7.5;
    const auto adr = setup() ? addressesInUse() : std::vector<std::pair<int, int>>{};
    const int block = adr.empty() ? 0 : followedBlock();
    if (block == 0) {
        for (const char* name : {"OneBusValue", "BlockChangeSignalsFollow", "FullBusImage"})
            bench::printFailed(name,
                               adr.empty() ? "no layout with addressed objects" : "no block with a detector");
        return;
    }
    dropLeftOvers();
    PlainRedraw plain(GleisbildBreite, GleisbildHoehe);
    const PlainSignalWalk walk;
    const int perPass = 64 * static_cast<int>(adr.size());
    const bench::InTurns one = bench::timedInTurns(
        [&adr] {
            size_t k = 0;
            for (size_t i = 0; i < adr.size(); ++i) oneBusValue(adr, k);
            dropLeftOvers();
        },
        [&plain, perPass] { plain(perPass); });
    bench::printRatio(
        "OneBusValue", one, kOneValueLimit,
        "64 objects redrawn by plain means for each of " + std::to_string(adr.size()) + " values");
    const bench::InTurns change = bench::timedInTurns(
        [block] {
            blockChange(block);
            blockChange(block);
            dropLeftOvers();
        },
        [&plain, &walk] {
            walk(1);
            walk(1);
            plain(64);
        },
        21);
    bench::printRatio("BlockChangeSignalsFollow", change, kBlockLimit,
                      "two plain walks over 800 signals and 64 objects redrawn by plain means");
    int runde = 1000;
    const bench::InTurns full = bench::timedInTurns(
        [&runde] {
            fullBusImage(++runde);
            dropLeftOvers();
        },
        [&plain] { plain(9 * 112 * 8); });
    bench::printRatio("FullBusImage", full, kFullLimit, "8 objects a value redrawn by plain means");
    plat::takeChangedRect(kDiagramImage);
}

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
                // the worker is shown beside it. Printed, not judged: a share of one core over
                // a time span has no reference that a busy machine moves alike.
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
    std::printf("\n");
    encodeDecodeRatio();
    evaluationRatios();
    return 0;
}
