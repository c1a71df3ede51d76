#include "desk/server/server_state.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "desk/base/worker.h"
#include "layout/tables.h"

namespace serverstate {

namespace {

constexpr int kBuses = 9, kAddresses = 112;

struct SaidBlock {
    int state = -1;  // -1: nothing said
    bool hasText = false;
    std::string text;
    uint64_t when = 0;
};

// `when` counts what the server said in the order it said it: an object's state and a bit of
// its bus address both name it, and the one said last holds.
struct Said {
    std::array<int16_t, kBuses * kAddresses> bus;
    // When each bit of the bus image last changed (or was said first).
    std::vector<uint64_t> bitWhen = std::vector<uint64_t>(kBuses * kAddresses * 8, 0);
    std::vector<SaidBlock> blocks = std::vector<SaidBlock>(kMaxBlocks + 1);
    std::vector<int16_t> buttons = std::vector<int16_t>(kMaxButton + 1, -1);
    std::vector<uint64_t> buttonWhen = std::vector<uint64_t>(kMaxButton + 1, 0);
    std::vector<int16_t> leds = std::vector<int16_t>(kLedMax + 1, -1);
    std::vector<uint64_t> ledWhen = std::vector<uint64_t>(kLedMax + 1, 0);
    uint64_t now = 0;
    std::vector<int16_t> aspects = std::vector<int16_t>(kMaxSignals + 1, -1);
    std::vector<std::pair<bool, std::string>> displays =
        std::vector<std::pair<bool, std::string>>(kMaxDisplay + 1);  // said, text
    Said() { bus.fill(-1); }
};

std::mutex lock;
Said& said() {
    static Said s;
    return s;
}

bool inRange(int n, int max) {
    return n >= 1 && n <= max;
}

}  // namespace

void forgetBusImage() {
    std::lock_guard<std::mutex> l(lock);
    said().bus.fill(-1);
}

void forgetBlocks() {
    std::lock_guard<std::mutex> l(lock);
    for (SaidBlock& b : said().blocks) b = SaidBlock{};
}

void forgetButtonsAndLeds() {
    std::lock_guard<std::mutex> l(lock);
    std::fill(said().buttons.begin(), said().buttons.end(), -1);
    std::fill(said().leds.begin(), said().leds.end(), -1);
}

void forgetAll() {
    forgetBusImage();
    forgetBlocks();
    forgetButtonsAndLeds();
    std::lock_guard<std::mutex> l(lock);
    std::fill(said().aspects.begin(), said().aspects.end(), -1);
    // The display texts stay: the server keeps its texts across a client's log-in and its
    // answers name none, so the last text it said is still the one it shows.
}

void newRun() {
    forgetAll();
    std::lock_guard<std::mutex> l(lock);
    for (auto& d : said().displays) d = {false, std::string()};
}

void busValue(int bus, int address, int value) {
    if (bus < 0 || bus >= kBuses || address < 0 || address >= kAddresses) return;
    std::lock_guard<std::mutex> l(lock);
    Said& s = said();
    const size_t i = static_cast<size_t>(bus * kAddresses + address);
    const int alt = s.bus[i];
    s.bus[i] = static_cast<int16_t>(value & 0xFF);
    // Only a bit that changed says something new of its object, as the evaluation of a bus
    // value in operation only acts on changed bits.
    const uint64_t now = ++s.now;
    for (int bit = 0; bit < 8; ++bit)
        if (alt < 0 || ((alt ^ value) >> bit & 1) != 0) s.bitWhen[i * 8 + static_cast<size_t>(bit)] = now;
}

void block(int number, int state, const std::string* text) {
    if (!inRange(number, kMaxBlocks)) return;
    std::lock_guard<std::mutex> l(lock);
    SaidBlock& b = said().blocks[static_cast<size_t>(number)];
    b.state = state;
    b.when = ++said().now;
    if (text) {
        b.hasText = true;
        b.text = *text;
    }
}

void button(int number, int state) {
    if (!inRange(number, kMaxButton)) return;
    std::lock_guard<std::mutex> l(lock);
    said().buttons[static_cast<size_t>(number)] = static_cast<int16_t>(state & 0xFF);
    said().buttonWhen[static_cast<size_t>(number)] = ++said().now;
}

void led(int number, int state) {
    if (!inRange(number, kLedMax)) return;
    std::lock_guard<std::mutex> l(lock);
    said().leds[static_cast<size_t>(number)] = static_cast<int16_t>(state & 0xFF);
    said().ledWhen[static_cast<size_t>(number)] = ++said().now;
}

void signal(int number, int aspect) {
    if (!inRange(number, kMaxSignals)) return;
    std::lock_guard<std::mutex> l(lock);
    said().aspects[static_cast<size_t>(number)] = static_cast<int16_t>(aspect & 0xFF);
}

namespace {
// Bit 1..8 of the server's last value on bus and address: 0 or 1, -1 when the object has no
// such bit, the server said no value there, or said the bit before `stateWhen`, when it named
// the object's state.
int saidBit(const Said& s, int bus, int address, int bit, uint64_t stateWhen) {
    if (address <= 0 || address >= kAddresses || bit < 1 || bit > 8 || bus < 0 || bus >= kBuses) return -1;
    const size_t i = static_cast<size_t>(bus * kAddresses + address);
    const int v = s.bus[i];
    if (v < 0 || s.bitWhen[i * 8 + static_cast<size_t>(bit - 1)] < stateWhen) return -1;
    return (v >> (bit - 1)) & 1;
}
}  // namespace

void displayText(int number, const std::string& text) {
    if (!inRange(number, kMaxDisplay)) return;
    std::lock_guard<std::mutex> l(lock);
    said().displays[static_cast<size_t>(number)] = {true, text};
}

void applyToLayout() {
    std::lock_guard<std::mutex> l(lock);
    const Said& s = said();
    for (int b = 0; b < kBuses; ++b)
        for (int a = 0; a < kAddresses; ++a)
            if (const int v = s.bus[static_cast<size_t>(b * kAddresses + a)]; v >= 0) setBusByte(b, a, v);
    for (int n = 1; n <= kMaxBlocks; ++n) {
        const SaidBlock& sb = s.blocks[static_cast<size_t>(n)];
        if (sb.state < 0 || !blockInUse(n)) continue;
        BlockDaten& b = BlockTabelle[static_cast<size_t>(n)];
        b.zustand = static_cast<int8_t>(sb.state);
        if (sb.hasText) b.angezeigteLok = sb.text;
        // A block with a detector is occupied as its bit says where the server's bus values
        // changed the bit since it named the block's state: a request stays, the occupancy
        // follows. A state named after the bit is the state.
        const int bit = saidBit(s, b.bus, b.adresse, b.bit, sb.when);
        if (bit < 0) continue;
        const bool belegt = bit != 0;
        static constexpr int8_t kOccupied[6] = {1, 1, 3, 3, 5, 5}, kFree[6] = {0, 0, 2, 2, 4, 4};
        if (b.zustand >= 0 && b.zustand <= 5) b.zustand = belegt ? kOccupied[b.zustand] : kFree[b.zustand];
    }
    // A push button or an LED on a bus bit shows its bit where the server's bus values (or the
    // desk's own reports of a click) changed it since the server named its state.
    for (int n = 1; n <= kMaxButton; ++n) {
        if (!buttonInCapacity(n)) continue;
        TasterDaten& t = TasterTabelle[static_cast<size_t>(n)];
        const int bit = saidBit(s, t.bus, t.adresse, t.bit, s.buttonWhen[static_cast<size_t>(n)]);
        const int v = bit >= 0 ? bit : s.buttons[static_cast<size_t>(n)];
        if (v >= 0) t.zustand = static_cast<int8_t>(v);
    }
    for (int n = 1; n <= kLedMax; ++n) {
        if (!ledInCapacity(n)) continue;
        LedDaten& l = LedTabelle[static_cast<size_t>(n)];
        const int bit = saidBit(s, l.bus, l.adresse, l.bit, s.ledWhen[static_cast<size_t>(n)]);
        const int v = bit >= 0 ? bit : s.leds[static_cast<size_t>(n)];
        if (v < 0) continue;
        l.zustand = static_cast<int8_t>(v);
        l.gemeldeterZustand = l.zustand;  // the server's state: the drawing tells it nothing
    }
    for (int n = 1; n <= kMaxSignals; ++n)
        if (const int v = s.aspects[static_cast<size_t>(n)]; v >= 0 && signalInUse(n))
            SignalTabelle[static_cast<size_t>(n)].bild = static_cast<int8_t>(v);
    // The text a display shows is the server's (the whole drawing shows the current text).
    for (int n = 1; n <= kMaxDisplay; ++n)
        if (const auto& d = s.displays[static_cast<size_t>(n)]; d.first && displayInCapacity(n))
            VAnzeigeTabelle[static_cast<size_t>(n)].zweiterText = d.second;
}

int blockState(int number) {
    std::lock_guard<std::mutex> l(lock);
    return inRange(number, kMaxBlocks) ? said().blocks[static_cast<size_t>(number)].state : -1;
}

int buttonState(int number) {
    std::lock_guard<std::mutex> l(lock);
    return inRange(number, kMaxButton) ? said().buttons[static_cast<size_t>(number)] : -1;
}

int ledState(int number) {
    std::lock_guard<std::mutex> l(lock);
    return inRange(number, kLedMax) ? said().leds[static_cast<size_t>(number)] : -1;
}

int signalAspect(int number) {
    std::lock_guard<std::mutex> l(lock);
    return inRange(number, kMaxSignals) ? said().aspects[static_cast<size_t>(number)] : -1;
}

int busValueSaid(int bus, int address) {
    if (bus < 0 || bus >= kBuses || address < 0 || address >= kAddresses) return -1;
    std::lock_guard<std::mutex> l(lock);
    return said().bus[static_cast<size_t>(bus * kAddresses + address)];
}

}  // namespace serverstate
