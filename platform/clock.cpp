/*
 * Keeps a 64-bit millisecond line and local wall time, either from the system clocks or from a
 * manual clock held in atomics that other threads may read. The line is a start offset plus the
 * steady time elapsed since a stored origin, and the 32-bit counter is cut from it. Local time
 * travels as seconds with the zone offset already added, so formatDate can break down what
 * localNow returns without applying a zone again.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace plat {

namespace {
int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
// Set at static initialization, so the line counts even before msCounterStart() is called.
std::atomic<int64_t> g_start{steadyMs()};
std::atomic<uint64_t> g_startAt{0};  // where the line stands at g_start
std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manualMs{0};
std::atomic<int64_t> g_manualLocalMs{0};  // local time in ms, so that seconds follow the ms

void append2(std::string& out, int v) {
    out += static_cast<char>('0' + (v / 10) % 10);
    out += static_cast<char>('0' + v % 10);
}
}  // namespace

void msCounterStart() {
    g_start.store(steadyMs());
}

void msCounterStartAt(uint64_t lineMs) {
    g_startAt.store(lineMs);
    g_start.store(steadyMs());
}

void setManualClock(bool on, uint64_t ms, int64_t localSeconds) {
    g_manualMs.store(ms);
    g_manualLocalMs.store(localSeconds * 1000);
    // Stored last: a thread that sees the switch turn on already finds the new times.
    g_manual.store(on);
}

bool manualClockOn() {
    return g_manual.load();
}

void advanceManualClock(uint64_t ms) {
    g_manualMs.fetch_add(ms);
    // Both clocks move by the same amount; three steps of 400 ms add 1200 ms here, which
    // localNow() shows as one whole second.
    g_manualLocalMs.fetch_add(static_cast<int64_t>(ms));
}

uint64_t msLineRead() {
    if (g_manual.load()) return g_manualMs.load();
    return g_startAt.load() + static_cast<uint64_t>(steadyMs() - g_start.load());
}

uint32_t msCounterRead() {
    // With a start of 2^32 - 1000, after 1500 ms the line reads 2^32 + 500 and this returns 500.
    return static_cast<uint32_t>(msLineRead());
}

uint32_t systemTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and cut only at the end, so it wraps at 2^32 ms; 5 s and 250000000 ns
    // give 5250.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

std::string formatDate(const std::string& mask, int64_t secondsSince1970) {
    if (secondsSince1970 < 0) secondsSince1970 = localNow();
    // The value already is local time: break it down without a zone.
    time_t t = static_cast<time_t>(secondsSince1970);
    tm parts{};
    gmtime_r(&t, &parts);
    std::string out;
    out.reserve(mask.size() + 8);
    for (size_t i = 0; i < mask.size();) {
        if (mask[i] == '%') {
            auto at = [&](const char* tok) {
                return mask.compare(i + 1, std::char_traits<char>::length(tok), tok) == 0;
            };
            // Must be tested before "yy", which would match the first half of "%yyyy" and leave a
            // literal "yy" behind.
            if (at("yyyy")) {
                int y = parts.tm_year + 1900;
                // append2 writes two digits, so 2024 goes out as 20 and then 24.
                append2(out, y / 100);
                append2(out, y % 100);
                i += 5;
                continue;
            }
            if (at("yy")) {
                append2(out, (parts.tm_year + 1900) % 100);
                i += 3;
                continue;
            }
            if (at("dd")) {
                append2(out, parts.tm_mday);
                i += 3;
                continue;
            }
            if (at("mm")) {
                append2(out, parts.tm_mon + 1);
                i += 3;
                continue;
            }
            if (at("hh")) {
                append2(out, parts.tm_hour);
                i += 3;
                continue;
            }
            if (at("ii")) {
                append2(out, parts.tm_min);
                i += 3;
                continue;
            }
            if (at("ss")) {
                append2(out, parts.tm_sec);
                i += 3;
                continue;
            }
        }
        // Plain text lands here, as does a '%' with no known token after it, which is copied
        // unchanged.
        out += mask[i++];
    }
    return out;
}

int64_t localNow() {
    if (g_manual.load()) return g_manualLocalMs.load() / 1000;
    time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    // Reads the local fields as if they were UTC, which adds the zone offset: at UTC+2, 12:00 UTC
    // becomes the value for 14:00.
    return static_cast<int64_t>(timegm(&parts));
}

int weekday() {
    time_t now = time(nullptr);
    tm parts{};
    localtime_r(&now, &parts);
    return parts.tm_wday;
}

void sleepMs(int ms) {
    // Zero or negative returns at once; the wait is real time and does not move the manual clock.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace plat
