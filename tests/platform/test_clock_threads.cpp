#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/threads.h"

using namespace plat;

// Due times, holds and ages live on the 64-bit line: across both wraps of the 32-bit counter,
// after more than 2^31 ms, and with a due time that falls on a count of 0.
TEST(Clock, DueTimesAndAgesHoldAcrossTheCountersWraps) {
    for (const uint64_t start : {(uint64_t{1} << 31) - 10000, (uint64_t{1} << 32) - 10000}) {
        SCOPED_TRACE(start);
        setManualClock(true, start);
        DueTime none;
        EXPECT_FALSE(none.isSet());
        EXPECT_FALSE(none.passed());
        EXPECT_FALSE(none.pending());
        DueTime soon = DueTime::after(10000);  // lands exactly on a wrap of the counter
        const MsStamp stamp = MsStamp::now();
        EXPECT_TRUE(soon.pending());
        EXPECT_EQ(soon.remaining(), 10000u);
        advanceManualClock(9999);
        EXPECT_TRUE(soon.pending());
        advanceManualClock(1);
        EXPECT_TRUE(soon.passed());
        EXPECT_EQ(static_cast<uint32_t>(soon.lineMs()) % 0x80000000u, 0u);
        // Weeks later it is still due, and the stamp's age keeps growing.
        advanceManualClock(uint64_t{30} * 24 * 3600 * 1000);
        EXPECT_TRUE(soon.passed());
        EXPECT_FALSE(soon.pending());
        EXPECT_EQ(stamp.age(), uint64_t{30} * 24 * 3600 * 1000 + 10000);
        soon.clear();
        EXPECT_FALSE(soon.passed());
    }
    setManualClock(false);
}

TEST(Clock, CounterCanStartBeforeAWrap) {
    msCounterStartAt((uint64_t{1} << 32) - 20);
    EXPECT_GE(msLineRead(), (uint64_t{1} << 32) - 20);
    sleepMs(40);
    const uint64_t line = msLineRead();
    EXPECT_GE(line, uint64_t{1} << 32);
    EXPECT_LT(msCounterRead() - static_cast<uint32_t>(line), 1000u);  // the 32-bit count wrapped
    msCounterStartAt(0);
    EXPECT_LT(msLineRead(), 1000u);
}

TEST(Clock, CounterCountsMillisecondsFromStart) {
    msCounterStart();
    const uint32_t a = msCounterRead();
    EXPECT_LT(a, 50u);
    sleepMs(30);
    const uint32_t b = msCounterRead();
    EXPECT_GE(b - a, 25u);
    EXPECT_LT(b - a, 2000u);
    const uint32_t t1 = systemTickCount();
    sleepMs(5);
    EXPECT_GE(systemTickCount() - t1, 4u);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    setManualClock(true, 0xFFFFFF00u, 3600 * 10 + 59);
    EXPECT_EQ(msCounterRead(), 0xFFFFFF00u);
    sleepMs(5);
    EXPECT_EQ(msCounterRead(), 0xFFFFFF00u);
    EXPECT_EQ(formatDate("%hh:%ii:%ss"), "10:00:59");
    advanceManualClock(0x200);  // across the wrap; 512 ms of the next second
    EXPECT_EQ(msCounterRead(), 0x100u);
    EXPECT_EQ(formatDate("%hh:%ii:%ss"), "10:00:59");
    advanceManualClock(488);
    EXPECT_EQ(formatDate("%hh:%ii:%ss"), "10:01:00");
    setManualClock(false);
    EXPECT_NE(msCounterRead(), 0x100u);
}

TEST(Clock, DateMasks) {
    // 2024-03-05 07:08:09, already local time.
    const int64_t t = 1709622489;
    EXPECT_EQ(formatDate("%dd.%mm.%yyyy %hh:%ii:%ss", t), "05.03.2024 07:08:09");
    EXPECT_EQ(formatDate("%dd.%mm.%yy  %hh:%ii:%ss", t), "05.03.24  07:08:09");
    EXPECT_EQ(formatDate("%hh:%ii:%ss", t), "07:08:09");
    EXPECT_EQ(formatDate("100% %x", t), "100% %x");  // unknown tokens stay as they are
    EXPECT_EQ(formatDate("%dd.%mm.%yyyy").size(), 10u);
    EXPECT_GE(weekday(), 0);
    EXPECT_LE(weekday(), 6);
}

TEST(Threads, StoppableThreadStopsCooperatively) {
    StoppableThread t;
    std::atomic<int> rounds{0};
    ASSERT_TRUE(t.start([&](StoppableThread& self) {
        while (!self.stopRequested()) {
            ++rounds;
            sleepMs(1);
        }
    }));
    EXPECT_FALSE(t.start([](StoppableThread&) {}));  // one body at a time
    while (rounds < 3) sleepMs(1);
    EXPECT_TRUE(t.running());
    EXPECT_TRUE(t.stop(1000));
    EXPECT_FALSE(t.running());

    // Restartable after a stop, and a body that returns on its own needs no request.
    std::atomic<bool> ran{false};
    ASSERT_TRUE(t.start([&](StoppableThread&) { ran = true; }));
    while (t.running()) sleepMs(1);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(t.stop());
}

TEST(Threads, SlowBodyIsReportedLateButStillJoined) {
    StoppableThread t;
    std::atomic<bool> finished{false};
    t.start([&](StoppableThread& self) {
        while (!self.stopRequested()) sleepMs(1);
        sleepMs(100);  // acknowledges late
        finished = true;
    });
    EXPECT_FALSE(t.stop(10));
    EXPECT_TRUE(finished);  // joined, never killed
}

TEST(Threads, RecursiveLockAllowsReentryAndTryLock) {
    RecursiveLock lock;
    lock.lock();
    EXPECT_TRUE(lock.try_lock());  // the same thread again
    bool otherGot = true;
    std::thread([&] { otherGot = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGot);
    lock.unlock();
    lock.unlock();
    std::thread([&] {
        otherGot = lock.try_lock();
        if (otherGot) lock.unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(Log, SinkReceivesMessages) {
    std::vector<std::string> got;
    setLogSink([&](const std::string& s) { got.push_back(s); });
    logMessage("eins");
    logMessage("zwei");
    setLogSink(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"eins", "zwei"}));
}
