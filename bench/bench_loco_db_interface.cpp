// Durmalet's interface exchange on ports opened on pseudo-terminal pairs (the program itself
// opens none): the thread's CPU use with one idle polled port, the way of a byte from the device
// into the bus image, and one KCU status block read and compared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "support/budget.h"
#include "support/installation.h"
#include "tests/support/device_peer.h"

namespace {

using testpeer::DevicePeer;
using Clock = std::chrono::steady_clock;

constexpr double kIdleBudgetPercent = 2.0;
constexpr double kByteBudgetMs = 5.0;
constexpr double kBlockBudgetMs = 0.05;
constexpr int kIdleWindowMs = 2000;  // scaled: the share of one core does not depend on the window

void resetExchange() {
    resetPortTable();
    resetInterfaceExchange();
    for (BusAssignment& b : BusZuordnungTabelle) b = BusAssignment{};
    for (uint8_t& f : SchnittstellenFlagTabelle) f = 1;
    interfaceReconnectFlag = 1;
    AntwortBudgetMs = 350;
    lokdb::KcuAntwortFormat = 0;
    lokdb::ErwarteteLaenge = 0;
    lokdb::KcuVorhanden = 0;
}

bool openPort(int n, DevicePeer& peer, int typ) {
    plat::setSerialDevice(n, peer.device());
    PortDaten& p = PortTabelle[n];
    p.handle = std::make_unique<plat::SerialPort>();
    if (p.handle->open("com" + std::to_string(n) + ":9600,n,8,1") != plat::SerialStatus::Ok) return false;
    p.typ = typ;
    p.zustand = PortZustandKeineAntwort;
    p.letzteZeit = static_cast<int32_t>(plat::msCounterRead());
    BusZuordnungTabelle[0] = {static_cast<int8_t>(n), 1, 0};
    return true;
}

void closeExchange() {
    stopInterfaceThread(true);
    resetExchange();
    plat::clearSerialDevices();
}

// The interface thread with one polled port whose device stays silent: it re-polls every
// 250 ms, shows the clock and the port states, and sleeps between passes.
void BM_LokDbIdleThreadCpu(benchmark::State& state) {
    resetExchange();
    DevicePeer peer;
    if (!peer.ok() || !openPort(1, peer, SchnittstellenTypSxPc)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const std::set<int> before = bench::threadIds();
    startInterfaceThread();
    int tid = 0;
    for (int i = 0; i < 200 && tid == 0; ++i) {
        for (int t : bench::threadIds())
            if (!before.count(t)) tid = t;
        if (tid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    double percent = -1;
    for (auto _ : state) {
        const double cpu0 = bench::threadCpuSeconds(tid);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleWindowMs));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = bench::threadCpuSeconds(tid) - cpu0;
        percent = tid != 0 && cpu0 >= 0 ? 100.0 * cpu / wall : -1;
        state.SetIterationTime(wall);
        peer.receiveAll();
    }
    closeExchange();
    if (percent < 0) {
        state.SkipWithError("the thread's CPU time could not be read");
        return;
    }
    state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_LokDbIdleThreadCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A block from the device on the polled port until its value stands in the bus image.
void BM_LokDbByteToBusImage(benchmark::State& state) {
    resetExchange();
    DevicePeer peer;
    if (!peer.ok() || !openPort(1, peer, SchnittstellenTypSxPc)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    startInterfaceThread();
    int value = 0;
    bool lost = false;
    for (auto _ : state) {
        // The thread's poll: 8 address pairs, or 127 twice.
        const auto request = peer.receive(2, 2000);
        if (request.size() < 2) {
            lost = true;
            break;
        }
        const int first = request[0];
        if (first != 127) peer.receive(14, 1000);
        value = value % 200 + 1;
        const auto t0 = Clock::now();
        peer.send(first == 127 ? DevicePeer::sxBlock({value})
                               : DevicePeer::sxBlock(std::vector<int>(8, value)));
        while (lokDbBusValue(0, first) != value && Clock::now() - t0 < std::chrono::seconds(1)) {
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    closeExchange();
    if (lost) state.SkipWithError("the thread sent no poll");
}
BENCHMARK(BM_LokDbByteToBusImage)->UseManualTime()->Unit(benchmark::kMillisecond);

// One exchange pass over a KCU status block waiting on the port: read, the next frame chosen
// and sent, the bus images compared with every value changed.
void BM_LokDbKcuBlockCompare(benchmark::State& state) {
    resetExchange();
    DevicePeer peer;
    if (!peer.ok() || !openPort(1, peer, SchnittstellenTypKcu)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    lokdb::KcuAntwortFormat = 322;
    lokdb::ErwarteteLaenge = 322;
    BusZuordnungTabelle[1] = {1, 1, 0};
    int round = 0;
    for (auto _ : state) {
        ++round;
        peer.send(DevicePeer::kcuStatusBlock(322, std::vector<int>(112, round & 0xFF), round & 1,
                                             std::vector<int>(112, (round + 1) & 0xFF)));
        for (int i = 0; i < 2000 && PortTabelle[1].handle->bytesWaiting() < 322; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto t0 = Clock::now();
        {
            std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
            lokdb::SchnittstellenAustauschPr();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        peer.receiveAll();
    }
    closeExchange();
}
BENCHMARK(BM_LokDbKcuBlockCompare)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The idle thread's line is its share of one core; every other figure is a time.
class InterfaceReporter : public bench::BudgetReporter {
  public:
    InterfaceReporter()
        : BudgetReporter([](const std::string& n) {
              return n.find("Kcu") != std::string::npos ? kBlockBudgetMs : kByteBudgetMs;
          }) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> times;
        for (const Run& r : runs) {
            if (r.run_name.function_name.find("IdleThreadCpu") == std::string::npos || r.error_occurred) {
                times.push_back(r);
            } else if (bench::isFigure(r)) {
                const auto it = r.counters.find("cpu_percent");
                const double percent = it != r.counters.end() ? double(it->second) : -1;
                std::printf("%-24s %10.4f %%    budget %6.2f %% of one core   %s\n",
                            bench::figureName(r).c_str(), percent, kIdleBudgetPercent,
                            percent < kIdleBudgetPercent ? "OK" : "OVER BUDGET");
            }
        }
        printBudgets(times);
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    benchmark::Initialize(&argc, argv);
    InterfaceReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
