// Loco control in the worker cycle: the ramp step with 60 controllers whose SX1 ramps are all
// due (displays of closed windows, no server), the same step with none due, and a loco byte
// from the server reaching an open controller window through the evaluation.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <list>
#include <mutex>
#include <string>
#include <vector>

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
#include "support/reference.h"

namespace {

void setup(bool windows) {
    // A window left open by an earlier benchmark would be updated by every ramp step.
    if (!windows && controllerWindowOpen(1)) ReglerFensterSchliessenPr(controllerWindow(1));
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

void startRamps(plat::DueTime due) {
    clearRampLists();
    for (int n = 1; n <= kControllerCount; ++n)
        ReglerBeschleunigungSetzenPr(n, (busByte(0, n) & 31) < 16 ? 31 : 0);
    for (BeschleunigungDaten& e : BeschleunigungListe) e.faellig = due;
}

// One step of all 60 ramps, made due; ramps that reached their target start again.
struct RampsAllDue {
    std::vector<BusMonitorDaten> monitor;
    RampsAllDue() {
        setup(false);
        startRamps(plat::DueTime::at(0));
    }
    void operator()() {
        for (BeschleunigungDaten& e : BeschleunigungListe) e.faellig = plat::DueTime::at(0);
        BeschleunigungAusfuehrenPr();
        if (BeschleunigungListe.size() < static_cast<size_t>(kControllerCount))
            startRamps(plat::DueTime::at(0));
        takeBusMonitorEntries(monitor);
        monitor.clear();
    }
};

void BM_RampsAllDue(benchmark::State& state) {
    RampsAllDue step;
    for (auto _ : state) step();
    state.SetLabel("60 due SX1 ramps, budget 0.5 ms");
}
BENCHMARK(BM_RampsAllDue)->Unit(benchmark::kMicrosecond);

void BM_RampsNoneDue(benchmark::State& state) {
    setup(false);
    startRamps(plat::DueTime::after(1000000));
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

// References, timed in turns with the figures after the benchmarks.

// 60 ramps stepped by plain means: under a lock, the clock read and a list of 60 entries
// walked; each due entry moves its value one step towards its target, stores it in a byte image
// with a time stamp, looks its address up in a table of 60 controllers, queues a monitor
// entry under a second lock and a report of the new byte for the server under a third (every
// value the desk writes is reported); the queues are then taken. The ramp step's kind of work (a
// list walk, small stores, short scans, locks, a message built), without it.
class PlainRamps {
  public:
    PlainRamps() {
        for (int n = 1; n <= 60; ++n) {
            entries_.push_back({n, 0, (n & 1) ? 31 : 0, 0});
            controllers_[static_cast<size_t>(n - 1)] = {1, n};
        }
    }
    // Every entry made due first when `allDue`; otherwise none is due and only the walk is done.
    void operator()(bool allDue) {
        if (allDue)
            for (Entry& e : entries_) e.due = 0;
        std::lock_guard<std::recursive_mutex> l(listLock_);
        const auto now = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
        for (Entry& e : entries_) {
            if (static_cast<int32_t>(now - e.due) < 0) continue;
            e.value += e.value < e.target ? 1 : -1;
            if (e.value == e.target) e.target = 31 - e.target;
            e.due = now + 42 * 5;
            image_[static_cast<size_t>(e.address)].store(static_cast<uint8_t>(e.value),
                                                         std::memory_order_relaxed);
            stamps_[static_cast<size_t>(e.address)].store(static_cast<uint32_t>(now),
                                                          std::memory_order_relaxed);
            int c = 0;
            for (size_t n = 0; n < controllers_.size() && c == 0; ++n)
                if (controllers_[n].used && controllers_[n].address == e.address) c = static_cast<int>(n) + 1;
            {
                std::lock_guard<std::mutex> m(monitorLock_);
                monitor_.push_back({0, static_cast<uint8_t>(e.address), static_cast<uint8_t>(e.value + c)});
            }
            std::lock_guard<std::mutex> r(reportLock_);
            reports_.push_back(
                {'B', 0, 0, static_cast<uint8_t>(e.address), 0, static_cast<uint8_t>(e.value), 0, 0});
        }
        taken_.swap(monitor_);
        bench::keep(taken_.size());
        taken_.clear();
        sent_.swap(reports_);
        bench::keep(sent_.size());
        sent_.clear();
    }

  private:
    struct Entry {
        int address, value, target;
        int32_t due;
    };
    struct Controller {
        int used, address;
    };
    std::list<Entry> entries_;
    std::array<Controller, 60> controllers_{};
    std::array<std::atomic<uint8_t>, 112> image_{};
    std::array<std::atomic<uint32_t>, 112> stamps_{};
    std::recursive_mutex listLock_;
    std::mutex monitorLock_, reportLock_;
    std::vector<BusMonitorDaten> monitor_, taken_;
    std::vector<std::vector<uint8_t>> reports_, sent_;
};

// A window of plain gadgets of the controller's kinds (a spin box, a slider, two texts), shown,
// whose values and texts are set through the platform as a loco byte sets them: the gadget
// updates of the figure, without our evaluation and controller windows.
class PlainControllerWindow {
  public:
    static constexpr int kWindow = 240, kSpin = 24001, kSlider = 24002, kStep = 24003, kSpeed = 24004;
    PlainControllerWindow() {
        const int before = plat::currentGadgetListWindow();
        plat::openWindow(kWindow, 0, 0, 220, 120, "plain", plat::WinTitleBar);
        plat::spinGadget(kSpin, 150, 2, 48, 22, 0, 31);
        plat::trackBarGadget(kSlider, 20, 26, 170, 20, 0, 31);
        plat::textGadget(kStep, 27, 53, 21, 20, "0");
        plat::textGadget(kSpeed, 48, 53, 36, 20, "0.0");
        if (before >= 0) plat::useGadgetList(before);
    }
    ~PlainControllerWindow() { plat::closeWindow(kWindow); }
    void operator()() {
        v_ = (v_ + 1) & 31;
        plat::setGadgetState(kSpin, v_);
        plat::setGadgetState(kSlider, v_);
        char text[32];
        std::snprintf(text, sizeof text, "%d", v_);
        plat::setGadgetText(kStep, text);
        std::snprintf(text, sizeof text, "%.1f", v_ * 4.5);
        plat::setGadgetText(kSpeed, text);
    }

  private:
    int v_ = 0;
};

// Limits, from runs on a quiet machine and on a loaded one (the other cores busy, or a second
// process on the same core); each stays below twice the lowest quiet ratio, so that a step
// taking twice as long fails:
//  - the due ramps: quiet 4.3 to 5.38, loaded 4.3 to 5.58, 6.1 once; limit 7 (the step made twice
//    measured 7.9: part of the figure's time is the list's refill, not the step);
//  - the ramps not due: quiet 1.00 to 1.05, loaded 0.99 to 1.17; limit 1.6 (twice: 2.0);
//  - the loco byte, over the same gadget updates made through the platform directly: 1.06 to
//    1.13 in every setting; limit 1.7 (twice: 2.1).
void printRatios() {
    constexpr double kAllDueLimit = 7.0;
    constexpr double kNoneDueLimit = 1.6;
    constexpr double kLocoByteLimit = 1.7;
    PlainRamps plainRamps;
    {
        RampsAllDue figure;
        const bench::InTurns t =
            bench::timedInTurns([&figure] { figure(); }, [&plainRamps] { plainRamps(true); });
        bench::printRatio("RampsAllDue", t, kAllDueLimit, "60 ramps stepped by plain means");
    }
    setup(false);
    startRamps(plat::DueTime::after(1000000));
    const bench::InTurns none =
        bench::timedInTurns([] { BeschleunigungAusfuehrenPr(); }, [&plainRamps] { plainRamps(false); });
    bench::printRatio("RampsNoneDue", none, kNoneDueLimit, "60 ramps walked by plain means");
    setup(true);
    PlainControllerWindow plainWindow;
    int v = 0;
    const bench::InTurns byte = bench::timedInTurns(
        [&v] {
            v = (v + 1) & 31;
            BusDatenAuswertenPr(0, 1, v, 0);
        },
        [&plainWindow] { plainWindow(); });
    bench::printRatio("ServerLocoByte", byte, kLocoByteLimit, "plain gadgets of the controller's kinds set");
}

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
    std::printf("\n");
    printRatios();
    return 0;
}
