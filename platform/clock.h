// Time: the program's millisecond counter, wrap-safe deadlines, dates in the programs' masks.
#pragma once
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
    // Set, and not yet due: a hold that still holds.
    bool pending() const { return set_ && msLineRead() < due_; }
    bool pendingAt(uint64_t nowLine) const { return set_ && nowLine < due_; }
    // Milliseconds still to wait (0 when not pending).
    uint64_t remaining() const {
        const uint64_t now = msLineRead();
        return set_ && now < due_ ? due_ - now : 0;
    }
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
    uint64_t age() const {
        const uint64_t now = msLineRead();
        return set_ && now > at_ ? now - at_ : (set_ ? 0 : now);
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
