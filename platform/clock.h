// Time: the program's millisecond counter, wrap-safe deadlines, dates in the programs' masks.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace plat {

// Milliseconds since msCounterStart() (monotonic), cut to 32 bits as the programs keep it.
// msCounterStart() restarts the count where msCounterStartAt() last put its start (0 at first).
void msCounterStart();
uint32_t msCounterRead();
// The same count in 64 bits: msCounterRead() is its low half. It never wraps, so every due time,
// hold and age is kept on it (DueTime, MsStamp) and compares plainly.
uint64_t msLineRead();
// The system's millisecond counter (monotonic since boot), as written into log lines.
uint32_t systemTickCount();

// True when `now` is at or past `deadline` on the 32-bit counter; wrong for times more than
// 2^31 ms apart. Being replaced by DueTime everywhere.
inline bool deadlinePassed(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

// A due time or hold: either not set, or due at a point of the millisecond line. Nothing is
// read from a value of the counter, so "not set" never collides with a due time of 0, and a
// time due weeks ago stays due.
class DueTime {
  public:
    constexpr DueTime() = default;
    // Due `ms` from now.
    static DueTime after(uint64_t ms) { return DueTime(msLineRead() + ms); }
    // Due at a point of the line (msLineRead()'s scale).
    static constexpr DueTime at(uint64_t lineMs) { return DueTime(lineMs); }
    void setAfter(uint64_t ms) { *this = after(ms); }
    void clear() {
        set_ = false;
        due_ = 0;
    }
    bool isSet() const { return set_; }
    // Set, and now is at or past its time.
    bool passed() const { return set_ && msLineRead() >= due_; }
    bool passedAt(uint64_t nowLine) const { return set_ && nowLine >= due_; }
    // Set, and its time lies before now (passed by at least a millisecond).
    bool behind() const { return behindAt(msLineRead()); }
    bool behindAt(uint64_t nowLine) const { return set_ && nowLine > due_; }
    // Set, and not yet due: a hold that still holds.
    bool pending() const { return set_ && msLineRead() < due_; }
    bool pendingAt(uint64_t nowLine) const { return set_ && nowLine < due_; }
    // Milliseconds still to wait (0 when not pending).
    uint64_t remaining() const { return remainingAt(msLineRead()); }
    uint64_t remainingAt(uint64_t nowLine) const { return set_ && nowLine < due_ ? due_ - nowLine : 0; }
    uint64_t lineMs() const { return due_; }
    friend bool operator==(const DueTime& a, const DueTime& b) {
        return a.set_ == b.set_ && a.due_ == b.due_;
    }
    friend bool operator!=(const DueTime& a, const DueTime& b) { return !(a == b); }

  private:
    constexpr explicit DueTime(uint64_t due) : due_(due), set_(true) {}
    uint64_t due_ = 0;
    bool set_ = false;
};

// The counter's 32-bit value at a point of the line, as a file, a message or a log line that
// keeps counter values holds it; and back, the point of the line nearest to `nearLine` whose
// counter value that is (within 2^31 ms either way).
inline int32_t counterValueAt(uint64_t lineMs) {
    return static_cast<int32_t>(static_cast<uint32_t>(lineMs));
}
inline uint64_t lineAtCounterValue(int32_t value, uint64_t nearLine) {
    const uint64_t low = static_cast<uint32_t>(value);
    const uint64_t base = nearLine & ~uint64_t{0xFFFFFFFF};
    uint64_t best = base + low;
    if (best > nearLine && best - nearLine > (uint64_t{1} << 31) && best >= (uint64_t{1} << 32))
        best -= uint64_t{1} << 32;
    else if (best < nearLine && nearLine - best > (uint64_t{1} << 31))
        best += uint64_t{1} << 32;
    return best;
}

// A due time that two threads share, kept in one atomic word (its line point + 1; 0 = not set).
class SharedDueTime {
  public:
    SharedDueTime() = default;
    SharedDueTime(const SharedDueTime&) = delete;
    SharedDueTime& operator=(const SharedDueTime&) = delete;
    DueTime load() const {
        const uint64_t v = v_.load(std::memory_order_relaxed);
        return v == 0 ? DueTime() : DueTime::at(v - 1);
    }
    void store(const DueTime& d) { v_.store(d.isSet() ? d.lineMs() + 1 : 0, std::memory_order_relaxed); }
    void setAfter(uint64_t ms) { store(DueTime::after(ms)); }
    void clear() { v_.store(0, std::memory_order_relaxed); }
    bool isSet() const { return v_.load(std::memory_order_relaxed) != 0; }
    bool passed() const { return load().passed(); }
    bool pending() const { return load().pending(); }

  private:
    std::atomic<uint64_t> v_{0};
};

// A moment on the millisecond line, for "how long since".
class MsStamp {
  public:
    constexpr MsStamp() = default;
    static MsStamp now() { return MsStamp(msLineRead()); }
    static constexpr MsStamp at(uint64_t lineMs) { return MsStamp(lineMs); }
    void clear() {
        set_ = false;
        at_ = 0;
    }
    bool isSet() const { return set_; }
    // Milliseconds since the stamp; a stamp not set is as old as the line.
    uint64_t age() const { return ageAt(msLineRead()); }
    uint64_t ageAt(uint64_t nowLine) const {
        return set_ && nowLine > at_ ? nowLine - at_ : (set_ ? 0 : nowLine);
    }
    uint64_t lineMs() const { return at_; }
    friend bool operator==(const MsStamp& a, const MsStamp& b) { return a.set_ == b.set_ && a.at_ == b.at_; }
    friend bool operator!=(const MsStamp& a, const MsStamp& b) { return !(a == b); }

  private:
    constexpr explicit MsStamp(uint64_t at) : at_(at), set_(true) {}
    uint64_t at_ = 0;
    bool set_ = false;
};

// Formats a date with the masks the programs use: %dd %mm %yyyy %yy %hh %ii %ss.
// `secondsSince1970` in local time; a negative value formats the current time.
std::string formatDate(const std::string& mask, int64_t secondsSince1970 = -1);
// The current local time as seconds since 1970-01-01 00:00 local time.
int64_t localNow();
// Weekday 0..6 of the current date (0 = Sunday).
int weekday();

void sleepMs(int ms);

// A manual clock for tests: while it is on, msLineRead() answers the set value (msCounterRead()
// its low 32 bits) and localNow() the set local time, both moved only by the test.
void setManualClock(bool on, uint64_t lineMs = 0, int64_t localSeconds = 0);
bool manualClockOn();
void advanceManualClock(uint64_t ms);
// Starts the running counter at `lineMs` rather than 0, so that a test can run a program with
// the counter just before its wraps (2^31, 2^32).
void msCounterStartAt(uint64_t lineMs);

}  // namespace plat
