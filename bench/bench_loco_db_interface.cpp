// Durmalet's interface exchange on ports opened on pseudo-terminal pairs (the program itself
// opens none): the thread's CPU use with one idle polled port, the way of a byte from the device
// into the bus image, and one KCU status block read and compared. The two times are also timed
// in turns with a plain reference of their kind, and that ratio is judged; the budgets are
// printed for scripts/bench.sh, which judges them on a quiet machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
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
#include "support/reference.h"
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

// ---- the figures over references timed in turns with them

using testpeer::Bytes;

// A pseudo-terminal pair of the references' own: the master as a device holds it, the slave
// opened raw and non-blocking as a port is.
struct PlainPty {
    int master = -1;
    int slave = -1;
    PlainPty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios tio{};
        if (slave < 0 || tcgetattr(slave, &tio) != 0) return;
        cfmakeraw(&tio);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        tcsetattr(slave, TCSANOW, &tio);
    }
    ~PlainPty() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    PlainPty(const PlainPty&) = delete;
    PlainPty& operator=(const PlainPty&) = delete;
    bool ok() const { return master >= 0 && slave >= 0; }
};

void writeAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    for (int i = 0; i < 100000 && done < bytes.size(); ++i) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
    }
}

void readAll(int fd, Bytes& into) {
    uint8_t buf[512];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) into.insert(into.end(), buf, buf + n);
}

// The polled interface's request taken in by spinning on `more` (which appends what has come):
// 127 twice, or 8 address pairs. False when none came within two seconds.
template <class More>
bool spinForRequest(Bytes& request, More more) {
    request.clear();
    const auto end = Clock::now() + std::chrono::seconds(2);
    while ((request.size() < 2 || (request[0] != 127 && request.size() < 16)) && Clock::now() < end) {
        more(request);
        std::this_thread::yield();
    }
    return request.size() >= 2 && (request[0] == 127 || request.size() >= 16);
}

// The reference of the byte's way into the bus image: a plain relay on a thread of its own that
// waits on its own pseudo-terminal as the interface thread waits on its port, takes in a whole
// block, sends the next request at once and stores the block's first value in an image that
// the device side spins on.
class PlainRelay {
  public:
    explicit PlainRelay(PlainPty& pty) : pty_(pty) {
        if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
        for (std::atomic<int>& v : image_) v = -1;
        thread_ = std::thread([this] { run(); });
    }
    ~PlainRelay() {
        stop_ = true;
        if (wake_[1] >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
        }
        thread_.join();
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }
    PlainRelay(const PlainRelay&) = delete;
    PlainRelay& operator=(const PlainRelay&) = delete;
    int value(int address) const { return image_[static_cast<size_t>(address)].load(); }

  private:
    void request(int address) {
        Bytes r;
        if (address == 127) r = {127, 127};
        for (int k = 0; k < 8 && address != 127; ++k)
            r.insert(r.end(), {uint8_t(address + k), uint8_t(address + k)});
        writeAll(pty_.slave, r);
    }
    void run() {
        int address = 0;
        request(address);
        Bytes in;
        while (!stop_) {
            pollfd fds[2] = {{pty_.slave, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0) continue;
            readAll(pty_.slave, in);
            if (in.size() < (address == 127 ? 1u : 8u)) continue;
            const int old = address;
            const int first = in[0];
            in.clear();
            address = old == 104 ? 127 : old == 127 ? 0 : old + 8;
            request(address);
            image_[static_cast<size_t>(old)] = first;
        }
    }
    PlainPty& pty_;
    int wake_[2] = {-1, -1};
    std::array<std::atomic<int>, 128> image_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void byteToBusImageRatio() {
    // Runs at the CI setting (--benchmark_min_time=0.05) gave 0.95-1.30 on a machine that
    // other work kept busy, and 0.86-1.18 pinned to two cores with the other six kept busy (and
    // one more busy loop on one of the two; one run fell to 0.30, which passes). The limit 1.7
    // leaves room above 1.30 and stays below 1.9, twice the lowest unloaded ratio.
    constexpr double kLimit = 1.7;
    resetExchange();
    DevicePeer peer;
    PlainPty pty;
    if (!peer.ok() || !pty.ok() || !openPort(1, peer, SchnittstellenTypSxPc)) {
        closeExchange();
        bench::printFailed("ByteToBusImage", "no pseudo-terminal");
        return;
    }
    startInterfaceThread();
    PlainRelay relay(pty);
    int value = 0, plainValue = 0;
    bool lost = false;
    Bytes request, plainRequest;
    // One poll answered: the request read, the block sent, the value waited for in the image.
    // Both sides wait by spinning, and give way to a thread that waits for the core.
    const auto answerPoll = [&] {
        if (!spinForRequest(request, [&peer](Bytes& r) {
                const Bytes more = peer.receiveAll();
                r.insert(r.end(), more.begin(), more.end());
            })) {
            lost = true;
            return;
        }
        const int first = request[0];
        value = value % 200 + 1;
        peer.send(first == 127 ? DevicePeer::sxBlock({value})
                               : DevicePeer::sxBlock(std::vector<int>(8, value)));
        const auto end = Clock::now() + std::chrono::seconds(1);
        while (lokDbBusValue(0, first) != value && Clock::now() < end) std::this_thread::yield();
    };
    const auto plainPoll = [&] {
        if (!spinForRequest(plainRequest, [&pty](Bytes& r) { readAll(pty.master, r); })) return;
        const int first = plainRequest[0];
        plainValue = plainValue % 200 + 1;
        writeAll(pty.master, Bytes(first == 127 ? 1 : 8, static_cast<uint8_t>(plainValue)));
        const auto end = Clock::now() + std::chrono::seconds(1);
        while (relay.value(first) != plainValue && Clock::now() < end) std::this_thread::yield();
    };
    // A whole round of the polled addresses (0, 8, ..., 104 and 127) a call, so that a turn
    // spans many wake-ups of each side.
    constexpr int kRound = 15;
    const auto figure = [&] {
        for (int i = 0; i < kRound && !lost; ++i) answerPoll();
    };
    const auto reference = [&] {
        for (int i = 0; i < kRound; ++i) plainPoll();
    };
    const bench::InTurns t = bench::timedInTurns(figure, reference, 31, bench::Clock::Wall);
    closeExchange();
    if (lost)
        bench::printFailed("ByteToBusImage", "the thread sent no poll");
    else
        bench::printRatio("ByteToBusImage", t, kLimit, "a plain relay on a thread over a pseudo-terminal");
}

// Waits on `fd` until `waiting` reports `count` bytes, at most two seconds.
template <class Waiting>
void awaitInput(int fd, size_t count, Waiting waiting) {
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (waiting() < static_cast<int>(count) && Clock::now() < end) {
        pollfd in = {fd, POLLIN, 0};
        ::poll(&in, 1, 10);
    }
}

// Blocks waiting on a ring of lines, each its own pseudo-terminal: a call takes the block on one
// line and sends that line its next one, which has the rest of the ring's calls to arrive, so
// that neither side waits for the kernel to hand a block over (a wait costs a thread on a
// virtual machine far more than the pass itself, and by the load of the machine).
constexpr size_t kRing = 32;

// Every value changes from one block to the next.
std::vector<Bytes> kcuBlocks() {
    std::vector<Bytes> blocks;
    for (int round = 0; round < 256; ++round)
        blocks.push_back(DevicePeer::kcuStatusBlock(322, std::vector<int>(112, round), round & 1,
                                                    std::vector<int>(112, (round + 1) & 0xFF)));
    return blocks;
}

// What the reference keeps as the program keeps its state: the slot bytes, the two bus images,
// and a registry of shown elements looked up by number under a lock.
struct PlainKcuState {
    std::array<std::atomic<uint8_t>, 96> slotBytes{};
    uint8_t image[2][112] = {};
    std::mutex lock;
    std::map<int, std::shared_ptr<int>> shown;
    Bytes buffer;
    PlainKcuState() {
        for (int nr = 1200; nr < 1260; ++nr) shown[nr] = std::make_shared<int>(nr);
    }
    std::shared_ptr<int> find(int nr) {
        std::lock_guard<std::mutex> l(lock);
        const auto it = shown.find(nr);
        return it == shown.end() ? nullptr : it->second;
    }
};

// The reference of the KCU block: the block read off a pseudo-terminal of its own, its slot
// bytes taken, its two bus images compared with the ones kept (each changed value stored, and
// for each on bus 0 three shown elements looked up), a two-byte frame sent back, and the line's
// next block sent.
void plainKcuPass(PlainPty& pty, const Bytes& next, PlainKcuState& st) {
    awaitInput(pty.slave, 322, [&pty] {
        int waiting = 0;
        return ::ioctl(pty.slave, FIONREAD, &waiting) == 0 ? waiting : -1;
    });
    Bytes& buffer = st.buffer;
    buffer.clear();
    readAll(pty.slave, buffer);
    size_t changed = 0;
    if (buffer.size() >= 322) {
        for (size_t i = 0; i < st.slotBytes.size(); ++i)
            if (st.slotBytes[i].exchange(buffer[i]) != buffer[i]) ++changed;
        const size_t at = 322 - 226;
        for (size_t bus = 0; bus < 2; ++bus)
            for (size_t a = 0; a < 112; ++a) {
                const uint8_t v = buffer[at + bus * 113 + a];
                if (v == st.image[bus][a]) continue;
                st.image[bus][a] = v;
                ++changed;
                if (bus == 0)
                    for (int nr : {1204, 1239, 1240})
                        if (st.find(nr)) ++changed;
            }
    }
    writeAll(pty.slave, DevicePeer::kcuPoll());
    buffer.clear();
    readAll(pty.master, buffer);
    writeAll(pty.master, next);
    bench::keep(changed + buffer.size());
}

void kcuBlockCompareRatio() {
    // Runs at the CI setting (--benchmark_min_time=0.05) gave 0.94-1.03 on a machine that
    // other work kept busy, and 0.96-1.10 pinned to two cores with the other six kept busy (and
    // one more busy loop on one of the two). The limit 1.6 leaves room above 1.10 and stays
    // below 1.88, twice the lowest unloaded ratio.
    constexpr double kLimit = 1.6;
    resetExchange();
    std::vector<std::unique_ptr<DevicePeer>> peers;
    std::vector<std::unique_ptr<plat::SerialPort>> ports;
    std::vector<std::unique_ptr<PlainPty>> plain;
    const std::vector<Bytes> blocks = kcuBlocks();
    bool opened = true;
    for (size_t k = 0; k < kRing && opened; ++k) {
        peers.push_back(std::make_unique<DevicePeer>());
        plain.push_back(std::make_unique<PlainPty>());
        opened = peers[k]->ok() && plain[k]->ok() && openPort(1, *peers[k], SchnittstellenTypKcu);
        ports.push_back(std::move(PortTabelle[1].handle));
        peers[k]->send(blocks[k]);
        writeAll(plain[k]->master, blocks[k]);
    }
    if (!opened) {
        closeExchange();
        bench::printFailed("KcuBlockCompare", "no pseudo-terminal");
        return;
    }
    lokdb::KcuAntwortFormat = 322;
    lokdb::ErwarteteLaenge = 322;
    BusZuordnungTabelle[1] = {1, 1, 0};
    size_t round = 0, plainRound = 0;
    PlainKcuState state;
    // The line's port taken in as port 1 for the pass, and given back.
    const auto figure = [&] {
        const size_t k = round % kRing;
        std::swap(PortTabelle[1].handle, ports[k]);
        plat::SerialPort& port = *PortTabelle[1].handle;
        awaitInput(port.nativeHandle(), 322, [&port] { return port.bytesWaiting(); });
        {
            std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
            lokdb::SchnittstellenAustauschPr();
        }
        std::swap(PortTabelle[1].handle, ports[k]);
        peers[k]->receiveAll();
        peers[k]->send(blocks[(round + kRing) % blocks.size()]);
        ++round;
    };
    const auto reference = [&] {
        plainKcuPass(*plain[plainRound % kRing], blocks[(plainRound + kRing) % blocks.size()], state);
        ++plainRound;
    };
    const bench::InTurns t = bench::timedInTurns(figure, reference, 21);
    closeExchange();
    bench::printRatio("KcuBlockCompare", t, kLimit, "a plain read and compare of the block");
}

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
                // Printed, not judged: a share of one core over a time span has no work to time
                // in turns with, and a busy machine moves it (wake-ups delayed, caches cold).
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
    byteToBusImageRatio();
    kcuBlockCompareRatio();
    return 0;
}
