// The desk's picture of the buses and the hand-overs around it.
#include <algorithm>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/windows/bus_monitor.h"
#include "desk/worker/serial_exchange.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/text.h"

std::array<std::array<std::atomic<int16_t>, kBusAddresses>, kBuses> BusAbbild{};
// Counter value up to which an address is held off; 0 means no hold-off.
std::array<std::array<std::atomic<uint32_t>, kBusAddresses>, kBuses> BusSperrzeitTabelle{};

// Writes waiting to be worked, oldest first; the functions below reach it under busWriteLock.
std::deque<BusSchreibDaten> BusSchreibListe;
std::vector<BusMonitorDaten> BusMonitorListe;
plat::RecursiveLock BusMonitorListeMutex;

namespace {
// The track-power switch writes from the window thread while the worker drains: a lock of
// the list's own.
std::mutex busWriteLock;
constexpr uint32_t kHoldOffMs = 200;
}  // namespace

// A value is stored after its evaluation, and published with it: a thread that reads the
// value also sees the object states the evaluation set before.
int busByte(int bus, int address) {
    // An address outside the image reads as 0, so a caller cannot tell it from a stored 0.
    if (!busAddressValid(bus, address)) return 0;
    return BusAbbild[bus][address].load(std::memory_order_acquire);
}

void setBusByte(int bus, int address, int value) {
    if (!busAddressValid(bus, address)) return;
    BusAbbild[bus][address].store(static_cast<int16_t>(value), std::memory_order_release);
}

void stampBusHoldOff(int bus, int address) {
    if (!busAddressValid(bus, address)) return;
    // The 32-bit sum may wrap: a counter of 4294967096 plus 200 gives 0, which would read as no
    // hold-off, so it becomes 1 and lasts a millisecond longer.
    uint32_t t = plat::msCounterRead() + kHoldOffMs;
    if (t == 0) t = 1;  // 0 means "none"
    BusSperrzeitTabelle[bus][address].store(t, std::memory_order_relaxed);
}

// Resets the numbers alone: nothing is evaluated, so the objects do not follow, and waiting writes
// stay in their list.
void clearBusImage() {
    for (auto& b : BusAbbild)
        for (auto& v : b) v.store(0, std::memory_order_relaxed);
    for (auto& b : BusSperrzeitTabelle)
        for (auto& v : b) v.store(0, std::memory_order_relaxed);
}

void addBusWrite(const BusSchreibDaten& d) {
    std::lock_guard<std::mutex> l(busWriteLock);
    BusSchreibListe.push_back(d);
}

// Drops the waiting writes for the address whatever their source; the overload below takes back
// those of one source and sequence and leaves the others.
void removeBusWrites(int bus, int address) {
    std::lock_guard<std::mutex> l(busWriteLock);
    BusSchreibListe.erase(
        std::remove_if(BusSchreibListe.begin(), BusSchreibListe.end(),
                       [&](const BusSchreibDaten& d) { return d.bus == bus && d.adresse == address; }),
        BusSchreibListe.end());
}

void removeBusWrites(int bus, int address, int source, int sequence) {
    std::lock_guard<std::mutex> l(busWriteLock);
    BusSchreibListe.erase(std::remove_if(BusSchreibListe.begin(), BusSchreibListe.end(),
                                         [&](const BusSchreibDaten& d) {
                                             return d.bus == bus && d.adresse == address &&
                                                    d.quelle == source && d.sequenz == sequence;
                                         }),
                          BusSchreibListe.end());
}

void clearBusWriteList() {
    std::lock_guard<std::mutex> l(busWriteLock);
    BusSchreibListe.clear();
}

std::vector<BusSchreibDaten> copyBusWrites() {
    std::lock_guard<std::mutex> l(busWriteLock);
    return {BusSchreibListe.begin(), BusSchreibListe.end()};
}

// Looks at the oldest entry alone: one that the test refuses stays in front, so the order is kept.
// The test runs under busWriteLock, which is not recursive, so it must not call the list functions
// here.
bool takeFirstBusWriteIf(const std::function<bool(const BusSchreibDaten&)>& take, BusSchreibDaten& out) {
    std::lock_guard<std::mutex> l(busWriteLock);
    if (BusSchreibListe.empty() || !take(BusSchreibListe.front())) return false;
    out = BusSchreibListe.front();
    BusSchreibListe.pop_front();
    return true;
}

bool busWritesPending() {
    std::lock_guard<std::mutex> l(busWriteLock);
    return !BusSchreibListe.empty();
}

namespace {

// Hands out a copy, because a reference into the deque could not be relied on once the lock is
// released. False past the end stops the caller's loop.
bool entryAt(size_t i, BusSchreibDaten& out) {
    std::lock_guard<std::mutex> l(busWriteLock);
    if (i >= BusSchreibListe.size()) return false;
    out = BusSchreibListe[i];
    return true;
}

void removeEntryAt(size_t i) {
    std::lock_guard<std::mutex> l(busWriteLock);
    if (i < BusSchreibListe.size())
        BusSchreibListe.erase(BusSchreibListe.begin() + static_cast<std::ptrdiff_t>(i));
}

// A write for an open port: shown, traced and, for interfaces that do not echo it, taken
// into the image of every bus on that port and side.
void writeToOpenPort(const BusSchreibDaten& d, int port) {
    const int typ = PortTabelle[port].typ;
    stampBusHoldOff(d.bus, d.adresse);
    BusMonitorZeilePr(port, d.bus, d.adresse, d.wert, 1);
    BusMonitorEintragenPr(d.bus, d.adresse, d.wert);
    if (addressWatched(port, d.adresse)) AdressBeobachtungZeilePr(1, d.wert, &d);
    if (typ != SchnittstellenTypKcu)
        writeTraceLine(busTraceHead(" -  Zum Bus.   Com: ", port, d.bus, d.adresse) +
                       ", Daten: " + plat::binary8(static_cast<unsigned>(d.wert) & 0xFF));
    // For the other types the image is left as it is at this point.
    if (typ != SchnittstellenTypMc2004 && typ != SchnittstellenTypTvx852 && typ != SchnittstellenTypKcu)
        return;
    const int8_t sx1 = BusZuordnungTabelle[d.bus].sx1;
    for (int b = 0; b < kBuses; ++b) {
        const BusAssignment& z = BusZuordnungTabelle[b];
        // If a port carries buses 0 and 1 with sx1 0 and bus 2 with sx1 1, a write for bus 0 goes
        // into the images of 0 and 1, not of 2.
        if (z.port != port || z.aktiv == 0 || z.sx1 != sx1) continue;
        setBusByte(b, d.adresse, evaluateBusValue(b, d.adresse, d.wert, 1));
    }
}

}  // namespace

bool BusSchreibListeAbarbeitenPr() {
    // The list lock is not held while an entry is worked: the evaluation may write anew.
    bool removed = false;
    BusSchreibDaten d;
    // The index moves past KCU entries alone; after a removal the next entry has slid to the same
    // index. With KCU, A, B it skips 0, works A and then B at index 1, and ends with the KCU entry
    // left.
    for (size_t i = 0; entryAt(i, d);) {
        const int port = portOfBus(d.bus);
        const bool known = port >= 1 && port <= kPortCount;
        if (known && PortTabelle[port].typ == SchnittstellenTypKcu) {
            ++i;  // the exchange sends it
            continue;
        }
        // An entry that cannot go out is dropped, or it would block its place on each pass. The
        // pass ends here, and later entries wait for the next call.
        if (!known || !PortTabelle[port].isOpen() || !busAddressValid(d.bus, d.adresse)) {
            removeEntryAt(i);
            return true;
        }
        writeToOpenPort(d, port);
        removeEntryAt(i);
        removed = true;
    }
    return removed;
}

int BusMonitorEintragenPr(int bus, int address, int value) {
    std::lock_guard<plat::RecursiveLock> l(BusMonitorListeMutex);
    BusMonitorListe.push_back(
        {static_cast<uint8_t>(bus), static_cast<uint8_t>(address), static_cast<uint8_t>(value & 0xFF)});
    return 0;
}

bool takeBusMonitorEntries(std::vector<BusMonitorDaten>& out) {
    // Does not wait: if another thread holds the list, the entries stay for a later call. Taken
    // entries are appended to what the output already holds.
    std::unique_lock<plat::RecursiveLock> l(BusMonitorListeMutex, std::try_to_lock);
    if (!l.owns_lock()) return false;
    out.insert(out.end(), BusMonitorListe.begin(), BusMonitorListe.end());
    BusMonitorListe.clear();
    return true;
}

int RueckmeldeBitDrehenPr(int /*turnout*/, int inverted) {
    // Exclusive or of the two settings: one inversion alone gives 1, both together cancel to 0.
    return ((inverted != 0) != (WeicheDrehen != 0)) ? 1 : 0;
}

// Queues the write and takes it into the image at once, without waiting for the interface. The
// queue gets the value as given, the image what the evaluation returns, which may differ.
void writeBusLocally(int bus, int address, int value, int source, int kind, int sequence, int action) {
    if (!busAddressValid(bus, address)) return;
    BusSchreibDaten d;
    d.bus = static_cast<uint8_t>(bus);
    d.adresse = static_cast<int16_t>(address);
    d.wert = static_cast<int16_t>(value);
    d.quelle = static_cast<int16_t>(source);
    d.art = static_cast<uint8_t>(kind);
    d.sequenz = static_cast<int16_t>(sequence);
    d.aktion = static_cast<int16_t>(action);
    addBusWrite(d);
    BusMonitorEintragenPr(bus, address, value);
    // Compares against the old image value; a coupled object's bit on the same address joins.
    setBusByte(bus, address, evaluateBusValue(bus, address, value, 1));
    // Marks the address as freshly written, so that an older value still arriving from the
    // interface can be told from a new one.
    stampBusHoldOff(bus, address);
}
