// The worker command queue, the worker's stop and restart, and the bus image hand-overs.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/server/server_link.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "tests/desk/bus_write_record.h"

namespace {

class WorkerQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::msCounterStart();
        stopWorker();
        clearCommandLists();
        ServerVerbunden = false;
    }
    void TearDown() override {
        stopWorker();
        clearCommandLists();
        plat::setManualClock(false);
    }
    // Runs command steps with a recording handler.
    std::vector<int> steps(int n) {
        std::vector<int> ran;
        for (int i = 0; i < n; ++i) commandStep([&](const AuftragDaten& a) { ran.push_back(a.a1); });
        return ran;
    }
};

// Another thread holds the queue, as the worker does through a long command, until release().
class QueueHeld {
  public:
    QueueHeld()
        : worker_([this] {
              std::lock_guard<plat::RecursiveLock> l(AuftragsListeMutex);
              held_.set_value();
              release_.get_future().wait();
          }) {
        held_.get_future().wait();
    }
    ~QueueHeld() { release(); }
    void release() {
        if (!worker_.joinable()) return;
        release_.set_value();
        worker_.join();
    }

  private:
    std::promise<void> held_, release_;
    std::thread worker_;
};

TEST_F(WorkerQueue, BusyQueueParksCommandsInOrderUntilTheMainLoopMovesThem) {
    queueCommand(AuftragMeldung, 1);
    // Another thread holds the queue for a long command: producers return at once.
    QueueHeld held;
    EXPECT_FALSE(queueCommand(AuftragMeldung, 2));
    EXPECT_FALSE(queueCommand(AuftragMeldung, 3));
    EXPECT_FALSE(takeWaitingCommands());  // still busy: they stay
    EXPECT_EQ(waitingCommandCount(), 2u);
    held.release();
    EXPECT_TRUE(takeWaitingCommands());
    EXPECT_TRUE(waitingCommandCount() == 0);
    queueCommand(AuftragMeldung, 4);
    EXPECT_EQ(steps(5), (std::vector<int>{1, 2, 3, 4}));
}

// A command that waited while the worker held the queue is not overtaken by one queued once the
// queue is free, before the main loop moved it: keypad "straight" during a download, "diverging"
// just after, and the turnout ends diverging.
TEST_F(WorkerQueue, ACommandQueuedLaterNeverOvertakesAWaitingOne) {
    QueueHeld held;
    EXPECT_FALSE(queueCommand(AuftragWeiche, 1));  // straight, during the long command
    held.release();
    EXPECT_TRUE(queueCommand(AuftragWeiche, 2));  // diverging, the queue free again
    EXPECT_TRUE(waitingCommandCount() == 0);
    EXPECT_EQ(steps(3), (std::vector<int>{1, 2}));
    // The same from the worker's side: a command its handler queues comes behind one that waits.
    queueCommand(AuftragMeldung, 5);
    std::thread other;
    std::vector<int> ran;
    commandStep([&](const AuftragDaten& a) {
        ran.push_back(a.a1);
        other = std::thread([] { queueCommand(AuftragMeldung, 6); });  // the worker holds the queue
        other.join();
        queueCommand(AuftragMeldung, 7);
    });
    for (int i = 0; i < 3; ++i) commandStep([&](const AuftragDaten& a) { ran.push_back(a.a1); });
    EXPECT_EQ(ran, (std::vector<int>{5, 6, 7}));
}

TEST_F(WorkerQueue, HandlerQueuesBehindItselfAndRunsLater) {
    queueCommand(AuftragMeldung, 1);
    queueCommand(AuftragMeldung, 2);
    std::vector<int> ran;
    auto run = [&](const AuftragDaten& a) {
        ran.push_back(a.a1);
        if (a.a1 == 1) {
            EXPECT_TRUE(queueCommand(AuftragMeldung, 9));  // re-entrant lock
        }
    };
    commandStep(run);
    EXPECT_EQ(ran, std::vector<int>{1});
    commandStep(run);
    commandStep(run);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 9}));
}

TEST_F(WorkerQueue, TimedCommandMovesWhenDueAndRunsInALaterStep) {
    plat::setManualClock(true, plat::msLineRead());
    AuftragDaten a{AuftragTaster, 7, 2, 6, 99, 99, 99, "x", "y"};
    ASSERT_TRUE(queueTimedCommand(plat::DueTime::after(60), a));
    EXPECT_TRUE(steps(1).empty());
    EXPECT_EQ(AuftragsZeitListe.size(), 1u);
    plat::advanceManualClock(60);
    EXPECT_TRUE(steps(1).empty());  // due only after its millisecond
    EXPECT_EQ(AuftragsZeitListe.size(), 1u);
    plat::advanceManualClock(20);
    EXPECT_TRUE(steps(1).empty());  // this step only moves it
    ASSERT_EQ(AuftragsListe.size(), 1u);
    EXPECT_EQ(AuftragsListe.front().a3, 6);
    EXPECT_EQ(AuftragsListe.front().a4, 0);  // arguments 4..6 and the texts are not carried
    EXPECT_TRUE(AuftragsListe.front().t1.empty());
    EXPECT_EQ(steps(1), std::vector<int>{7});
}

TEST_F(WorkerQueue, StoppedWorkerKeepsCommandsAndTheRestartRunsThem) {
    clearBusImage();
    ASSERT_TRUE(startWorker());
    ASSERT_TRUE(stopWorker());  // acknowledged, joined, never killed
    EXPECT_FALSE(workerRunning());
    // A raw bus write (command 1) queued while no worker runs waits in the queue.
    queueCommand(AuftragBusDatenSenden, 3, 40, 0x5A, 13);
    queueCommand(AuftragBusDatenSenden, 9, 40, 1, 13);   // no bus 9: ignored
    queueCommand(AuftragBusDatenSenden, 3, 200, 1, 13);  // no address 200: ignored
    queueCommand(77);                                    // unknown code: removed
    plat::sleepMs(50);
    EXPECT_EQ(busByte(3, 40), 0);
    bool rebuilt = false;
    restartWorker([&] { rebuilt = true; });
    EXPECT_TRUE(rebuilt);
    const plat::DueTime end = plat::DueTime::after(2000);
    while (commandListLength() > 0 && !end.passed()) plat::sleepMs(5);
    EXPECT_EQ(commandListLength(), 0u);
    EXPECT_EQ(busByte(3, 40), 0x5A);
    std::vector<BusMonitorDaten> mon;
    ASSERT_TRUE(takeBusMonitorEntries(mon));
    ASSERT_EQ(mon.size(), 1u);
    EXPECT_EQ(mon[0].wert, 0x5A);
}

TEST_F(WorkerQueue, BusWriteListDrainsOneEntryPerCycleAndPolarityFollowsDrehen) {
    for (int i = 0; i < 10; ++i) addBusWrite({0, static_cast<int16_t>(i), 1, 6, 0, 0, 4});
    for (int i = 0; i < 9; ++i) BusSchreibListeAbarbeitenPr();
    EXPECT_EQ(copyBusWrites().size(), 1u);
    BusSchreibListeAbarbeitenPr();
    EXPECT_TRUE(copyBusWrites().empty());

    const int8_t alt = WeicheDrehen;
    WeicheDrehen = 0;
    EXPECT_EQ(RueckmeldeBitDrehenPr(1, 0), 0);
    EXPECT_EQ(RueckmeldeBitDrehenPr(1, 1), 1);
    WeicheDrehen = 1;
    EXPECT_EQ(RueckmeldeBitDrehenPr(1, 1), 0);  // both set: plain polarity
    EXPECT_EQ(RueckmeldeBitDrehenPr(1, 0), 1);
    WeicheDrehen = alt;
}

TEST_F(WorkerQueue, LocalWriteOfATurnoutStampsHoldOffAndEvaluatesBeforeStoring) {
    clearBusImage();
    WeicheDaten& w = WeicheTabelle[5];
    w = WeicheDaten{};
    w.bus = 1;
    w.adresse = 30;
    w.bit = 4;
    w.zellenAnzahl = 1;
    const uint64_t vorher = plat::msLineRead();
    WeicheSchaltenPr(5, 1, 6);  // mode 1, bit 4, not inverted: value 8
    EXPECT_EQ(busByte(1, 30), 8);
    EXPECT_EQ(w.lage, 1);
    EXPECT_EQ(commandedTurnoutPosition(5), 1);
    const uint64_t sperre = BusSperrzeitTabelle[1][30].load().lineMs();
    EXPECT_GE(sperre - vorher, 195u);
    EXPECT_LE(sperre - vorher, 400u);
    // The next switching is written at once, through the one write path, as the turnout's.
    desktest::BusWriteRecord record;
    WeicheSchaltenPr(5, 0, 6);
    ASSERT_EQ(record.count(1, 30), 1);
    EXPECT_EQ(record.writes().back().wert, 0);
    EXPECT_EQ(record.writes().back().art, 4);
    EXPECT_FALSE(busWritesPending());  // no interface port is open: nothing waits in the list
    // With Drehen the bit is cleared for diverging.
    const int8_t alt = WeicheDrehen;
    WeicheDrehen = 1;
    setBusByte(1, 30, 0xFF);
    WeicheSchaltenPr(5, 1, 6);
    EXPECT_EQ(busByte(1, 30), 0xF7);
    WeicheDrehen = alt;
    // A turnout without an address writes nothing.
    WeicheTabelle[6] = WeicheDaten{};
    const size_t before = record.writes().size();
    WeicheSchaltenPr(6, 2, 6);
    EXPECT_EQ(record.writes().size(), before);
    w = WeicheDaten{};
}

TEST_F(WorkerQueue, DetectorCheckFreesStaleBlocksAndTakesUpTheNextReportedLoco) {
    clearBusImage();
    LokListe.clear();
    LokDaten lok;
    lok.name = "V 100";
    lok.adresse = 14;
    LokListe.push_back(lok);
    const int16_t altAnzahl = blockCount;
    blockCount = 3;
    auto block = [](int b, int8_t state, int16_t count, int8_t bit) {
        BlockDaten& d = BlockTabelle[static_cast<size_t>(b)];
        d = BlockDaten{};
        d.adresse = 10;
        d.bit = bit;
        d.zustand = state;
        d.drmZaehler1 = count;
        d.angezeigteLok = "ICE";
        return &d;
    };
    BlockDaten* stale = block(1, BlockZustandBelegt, 1, 1);           // bit 1 is 0: stale report
    BlockDaten* two = block(2, BlockZustandBelegt, 2, 2);             // two locos reported
    BlockDaten* requested = block(3, BlockZustandAngefordert, 1, 3);  // keeps its state
    two->drmZaehler2 = 13;
    DrmLokListe = {{12, 1, 0, "a"}, {13, 2, 0, "b"}, {14, 2, 1, "c"}, {15, 1, 0, "d"}};

    const plat::DueTime end = plat::DueTime::after(3000);
    while (stale->drmZaehler1 != 0 && !end.passed()) workerCycle();

    EXPECT_EQ(stale->zustand, BlockZustandFrei);
    EXPECT_EQ(stale->drmZaehler1, 0);
    EXPECT_EQ(stale->drmLokNummer, -1);
    EXPECT_EQ(stale->drmZaehler2, -1);
    EXPECT_TRUE(stale->angezeigteLok.empty());
    EXPECT_EQ(requested->zustand, BlockZustandAngefordert);
    EXPECT_EQ(requested->drmZaehler1, 0);
    // The block with two reports shows the loco that differs from the one it shows now.
    EXPECT_EQ(two->drmZaehler2, 14);
    EXPECT_EQ(two->drmLokNummer, 14);
    EXPECT_EQ(two->angezeigteLok, "V 100");
    EXPECT_EQ(two->drmTeilZustand, 2);
    EXPECT_EQ(two->richtungsByte, 1);
    // Only the first entry of the stale block left the list.
    ASSERT_EQ(DrmLokListe.size(), 3u);
    EXPECT_EQ(DrmLokListe[0].lok, 13);
    EXPECT_EQ(DrmLokListe[2].lok, 15);

    DrmLokListe.clear();
    LokListe.clear();
    for (int b = 1; b <= 3; ++b) BlockTabelle[static_cast<size_t>(b)] = BlockDaten{};
    blockCount = altAnzahl;
}

// One push button per step is released once its hold time is up: state off, its bit cleared
// on the bus; turntable buttons keep their entries, and a number beyond the table ends the step.
TEST_F(WorkerQueue, HoldTimeReleasesOnePushButtonPerStep) {
    clearBusImage();
    setBusByte(0, 40, 0xFF);
    for (int n : {5, 6}) {
        TasterDaten& t = TasterTabelle[static_cast<size_t>(n)];
        t = TasterDaten{};
        t.adresse = 40;
        t.bit = static_cast<int8_t>(n - 2);  // bits 3 and 4
        t.zustand = 1;
    }
    const plat::DueTime past = plat::DueTime::at(0);
    const plat::DueTime later = plat::DueTime::after(60000);
    TasterZeitListe = {{9501, past}, {6, later}, {5, past}, {6, past}};

    TasterZeitRueckstellenPr();
    EXPECT_EQ(TasterTabelle[5].zustand, 0);
    EXPECT_EQ(TasterTabelle[6].zustand, 1);
    EXPECT_EQ(busByte(0, 40), 0xFF & ~(1 << 2));
    ASSERT_EQ(TasterZeitListe.size(), 3u);
    EXPECT_EQ(TasterZeitListe[0].taster, 9501);

    TasterZeitRueckstellenPr();
    EXPECT_EQ(TasterTabelle[6].zustand, 0);
    EXPECT_EQ(busByte(0, 40), 0xFF & ~(1 << 2) & ~(1 << 3));
    ASSERT_EQ(TasterZeitListe.size(), 2u);  // 9501 and the entry not yet due

    TasterTabelle[5].zustand = 1;
    TasterZeitListe = {{9600, past}, {5, past}};
    TasterZeitRueckstellenPr();
    EXPECT_EQ(TasterTabelle[5].zustand, 1);
    EXPECT_EQ(TasterZeitListe.size(), 2u);

    TasterZeitListe.clear();
    for (int n : {5, 6}) TasterTabelle[static_cast<size_t>(n)] = TasterDaten{};
    removeBusWrites(0, 40);
    clearBusImage();
}

// A view that finds the tables taken (the worker in a long step) waits for them asleep: the
// window thread's processor time while it waits is a small part of the time it waits.
TEST_F(WorkerQueue, AViewWaitingForTheTablesSleeps) {
    std::atomic<bool> held{false}, release{false};
    std::thread worker([&] {
        std::lock_guard<plat::RecursiveLock> g(workerTablesLock);
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto threadCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto cpuFrom = threadCpu();
    const auto wallFrom = std::chrono::steady_clock::now();
    int read = 0;
    for (int i = 0; i < 20; ++i)
        if (readWorkerTables([&] { ++read; })) ADD_FAILURE() << "the tables were held";
    const auto wall = std::chrono::steady_clock::now() - wallFrom;
    const auto cpu = threadCpu() - cpuFrom;
    release = true;
    worker.join();
    EXPECT_EQ(read, 0);
    EXPECT_GE(wall, std::chrono::milliseconds(20 * 5));  // each waited its few milliseconds
    EXPECT_LT(cpu * 4, wall) << "processor time " << std::chrono::duration<double, std::milli>(cpu).count()
                             << " ms while waiting "
                             << std::chrono::duration<double, std::milli>(wall).count() << " ms";
    // Let go of, they are read at once.
    EXPECT_TRUE(readWorkerTables([&] { ++read; }));
    EXPECT_EQ(read, 1);
}

}  // namespace
