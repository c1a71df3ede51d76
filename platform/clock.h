// Time: the program's millisecond counter, wrap-safe deadlines, dates in the programs' masks.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// Milliseconds since msCounterStart() (monotonic), cut to 32 bits as the programs keep it.
void msCounterStart();
uint32_t msCounterRead();
// The system's millisecond counter (monotonic since boot), as written into log lines.
uint32_t systemTickCount();

// True when `now` is at or past `deadline`, also across the 32-bit wrap.
inline bool deadlinePassed(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

// Formats a date with the masks the programs use: %dd %mm %yyyy %yy %hh %ii %ss.
// `secondsSince1970` in local time; a negative value formats the current time.
std::string formatDate(const std::string& mask, int64_t secondsSince1970 = -1);
// The current local time as seconds since 1970-01-01 00:00 local time.
int64_t localNow();
// Weekday 0..6 of the current date (0 = Sunday).
int weekday();

void sleepMs(int ms);

// A manual clock for tests: while it is on, msCounterRead() answers the set value and
// localNow() the set local time, both moved only by the test.
void setManualClock(bool on, uint32_t ms = 0, int64_t localSeconds = 0);
bool manualClockOn();
void advanceManualClock(uint32_t ms);

}  // namespace plat
