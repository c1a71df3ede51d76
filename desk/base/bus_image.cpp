// The desk's picture of the buses: the bus image with its echo hold-off, the list of pending
// bus writes and the bus monitor's entries. The worker drains the writes (desk/worker/bus_writes.cpp).
#include <algorithm>

#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "layout/tables.h"
#include "platform/clock.h"

// Each cell is atomic on its own, so readers need no lock, but several cells read in a row are no
// common snapshot: another thread may store between two reads.
std::array<std::array<std::atomic<int16_t>, kBusAddresses>, kBuses> BusAbbild{};
std::array<std::array<plat::SharedDueTime, kBusAddresses>, kBuses> BusSperrzeitTabelle;

// Entries join at the back and are taken from the front, so writes keep the order in which they
// were added. Each function below that touches the list holds busWriteLock.
std::deque<BusSchreibDaten> BusSchreibListe;
std::vector<BusMonitorDaten> BusMonitorListe;
plat::RecursiveLock BusMonitorListeMutex;

namespace {
// The track-power switch writes from the window thread while the worker drains: a lock of
// the list's own.
std::mutex busWriteLock;
constexpr uint64_t kHoldOffMs = 200;
}  // namespace

// A value is stored after its evaluation, and published with it: a thread that reads the
// value also sees the object states the evaluation set before.
int busByte(int bus, int address) {
    // An address outside the image reads as 0, which a caller cannot tell from a stored 0.
    if (!busAddressValid(bus, address)) return 0;
    return BusAbbild[bus][address].load(std::memory_order_acquire);
}

void setBusByte(int bus, int address, int value) {
    if (!busAddressValid(bus, address)) return;
    BusAbbild[bus][address].store(static_cast<int16_t>(value), std::memory_order_release);
}

void stampBusHoldOff(int bus, int address) {
    if (!busAddressValid(bus, address)) return;
    BusSperrzeitTabelle[bus][address].setAfter(kHoldOffMs);
}

void clearBusImage() {
    for (auto& b : BusAbbild)
        for (auto& v : b) v.store(0, std::memory_order_relaxed);
    // The hold-offs go with the values, so that none set for an old value outlasts it.
    for (auto& b : BusSperrzeitTabelle)
        for (auto& v : b) v.clear();
}

void addBusWrite(const BusSchreibDaten& d) {
    std::lock_guard<std::mutex> l(busWriteLock);
    BusSchreibListe.push_back(d);
}

void removeBusWrites(int bus, int address) {
    std::lock_guard<std::mutex> l(busWriteLock);
    BusSchreibListe.erase(
        std::remove_if(BusSchreibListe.begin(), BusSchreibListe.end(),
                       [&](const BusSchreibDaten& d) { return d.bus == bus && d.adresse == address; }),
        BusSchreibListe.end());
}

// Narrower than the overload above: writes to the same address from another source or another
// sequence stay in the list.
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

// Only the front entry is offered to `take`; when it is refused, everything behind it waits too,
// which keeps the order. `take` runs while busWriteLock is held, and that lock is not re-entrant,
// so it must not call any function here that uses the write list. `out` is changed only when true
// is returned.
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

// An index holds only until the list next changes: once entry 0 is taken, the former entry 3 is
// entry 2. An index past the end gives false and leaves `out` as it was.
bool busWriteAt(size_t i, BusSchreibDaten& out) {
    std::lock_guard<std::mutex> l(busWriteLock);
    if (i >= BusSchreibListe.size()) return false;
    out = BusSchreibListe[i];
    return true;
}

void removeBusWriteAt(size_t i) {
    std::lock_guard<std::mutex> l(busWriteLock);
    if (i < BusSchreibListe.size())
        BusSchreibListe.erase(BusSchreibListe.begin() + static_cast<std::ptrdiff_t>(i));
}

int BusMonitorEintragenPr(int bus, int address, int value) {
    std::lock_guard<plat::RecursiveLock> l(BusMonitorListeMutex);
    // Only the low eight bits of the value are kept, so 300 is entered as 44.
    BusMonitorListe.push_back(
        {static_cast<uint8_t>(bus), static_cast<uint8_t>(address), static_cast<uint8_t>(value & 0xFF)});
    return 0;
}

bool takeBusMonitorEntries(std::vector<BusMonitorDaten>& out) {
    // Does not wait for a writer: if the lock is taken, the entries stay in the list for a later
    // call. New entries are appended to what `out` already holds, and true with nothing added
    // means the list was empty.
    std::unique_lock<plat::RecursiveLock> l(BusMonitorListeMutex, std::try_to_lock);
    if (!l.owns_lock()) return false;
    out.insert(out.end(), BusMonitorListe.begin(), BusMonitorListe.end());
    BusMonitorListe.clear();
    return true;
}

int RueckmeldeBitDrehenPr(int /*turnout*/, int inverted) {
    // The two inversions cancel each other: with one of them set the result is 1, with both or
    // neither it is 0. The comparisons with 0 make any non-zero setting count as set.
    return ((inverted != 0) != (WeicheDrehen != 0)) ? 1 : 0;
}
