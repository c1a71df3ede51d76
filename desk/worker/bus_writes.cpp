// The worker's drain of the pending bus writes to the open ports, and the local-write protocol
// every writer on the desk's behalf uses.
#include <algorithm>
#include <functional>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/windows/bus_monitor.h"
#include "desk/worker/serial_exchange.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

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
    if (typ != SchnittstellenTypMc2004 && typ != SchnittstellenTypTvx852 && typ != SchnittstellenTypKcu)
        return;
    const int8_t sx1 = BusZuordnungTabelle[d.bus].sx1;
    for (int b = 0; b < kBuses; ++b) {
        const BusAssignment& z = BusZuordnungTabelle[b];
        if (z.port != port || z.aktiv == 0 || z.sx1 != sx1) continue;
        setBusByte(b, d.adresse, evaluateBusValue(b, d.adresse, d.wert, 1));
    }
}

}  // namespace

bool BusSchreibListeAbarbeitenPr() {
    // The list lock is not held while an entry is worked: the evaluation may write anew.
    bool removed = false;
    BusSchreibDaten d;
    for (size_t i = 0; busWriteAt(i, d);) {
        const int port = portOfBus(d.bus);
        const bool known = port >= 1 && port <= kPortCount;
        if (known && PortTabelle[port].typ == SchnittstellenTypKcu) {
            ++i;  // the exchange sends it
            continue;
        }
        if (!known || !PortTabelle[port].isOpen() || !busAddressValid(d.bus, d.adresse)) {
            removeBusWriteAt(i);
            return true;
        }
        writeToOpenPort(d, port);
        removeBusWriteAt(i);
        removed = true;
    }
    return removed;
}

bool busPortOpen(int bus) {
    const int port = portOfBus(bus);
    return port >= 1 && port <= kPortCount && PortTabelle[port].isOpen();
}

void queueForOpenPort(const BusSchreibDaten& d) {
    if (busPortOpen(d.bus)) addBusWrite(d);
}

namespace {
constexpr int kTrackPowerAddress = 127;
std::function<void(const BusSchreibDaten&)> busWriteWatch;
// While the objects are taken back to the byte the server has, no handler answers anew: such an
// answer could not go out either.
thread_local bool takingBack = false;

// The objects on (bus, address) follow `value` again, the image holding `shown` (what they follow
// now); nothing is written on the way.
void takeBack(int bus, int address, int shown, int value) {
    takingBack = true;
    setBusByte(bus, address, shown);
    evaluateBusByte(bus, address, value);
    setBusByte(bus, address, value);
    BusMonitorEintragenPr(bus, address, value);
    takingBack = false;
}
}  // namespace

void watchBusWrites(std::function<void(const BusSchreibDaten&)> watch) {
    busWriteWatch = std::move(watch);
}

bool writeBusLocally(int bus, int address, int value, int source, int kind, int sequence, int action) {
    if (!busAddressValid(bus, address)) return false;
    value &= 0xFF;
    BusSchreibDaten d;
    d.bus = static_cast<uint8_t>(bus);
    d.adresse = static_cast<int16_t>(address);
    d.wert = static_cast<int16_t>(value);
    d.quelle = static_cast<int16_t>(source);
    d.art = static_cast<uint8_t>(kind);
    d.sequenz = static_cast<int16_t>(sequence);
    d.aktion = static_cast<int16_t>(action);
    if (takingBack || serverLinkDown()) return false;
    // A handler's answer on the very address it evaluates joins that value, which is stored and
    // reported with it; it is not evaluated itself (its echo changes nothing).
    if (mergeIntoEvaluatedValue(bus, address, value)) {
        BusMonitorEintragenPr(bus, address, value);
        if (busWriteWatch) busWriteWatch(d);
        return true;
    }
    queueForOpenPort(d);
    const int alt = busByte(bus, address);
    // The track power (bus 0, address 127) is no object's byte: the server hears it as its own
    // message, and it is not evaluated.
    if (bus == 0 && address == kTrackPowerAddress) {
        if (value != alt && !reportToServer(code::Zentrale, value, value, 0, 0)) return false;
        setBusByte(bus, address, value);
        stampBusHoldOff(bus, address);
        if (busWriteWatch) busWriteWatch(d);
        return true;
    }
    BusMonitorEintragenPr(bus, address, value);
    // Compares against the old image value; a coupled object's bit on the same address joins.
    const EvaluatedByte e = evaluateBusByte(bus, address, value);
    if (e.value != value) BusMonitorEintragenPr(bus, address, e.value);
    if (e.changed && !reportBusValue(bus, address, e.value)) {
        // The report did not go out (the link was lost on the way): the objects go back to the
        // byte the server has, so nothing shows as done that it never heard of.
        takeBack(bus, address, e.value, alt);
        return false;
    }
    setBusByte(bus, address, e.value);
    stampBusHoldOff(bus, address);
    d.wert = static_cast<int16_t>(e.value);
    if (busWriteWatch) busWriteWatch(d);
    return true;
}

void takeServerBusValue(int bus, int address, int value) {
    const EvaluatedByte e = evaluateBusByte(bus, address, value);
    // The desk's answer on the same address (a turntable's stop, a detector's acknowledgement, a
    // signal following its block there) goes to the server; one that cannot go out is not kept,
    // and the objects that followed it show the server's byte again.
    if (e.merged && e.value != value) {
        BusMonitorEintragenPr(bus, address, e.value);
        if (!reportBusValue(bus, address, e.value)) {
            takeBack(bus, address, e.value, value);
            return;
        }
    }
    setBusByte(bus, address, e.value);
}
