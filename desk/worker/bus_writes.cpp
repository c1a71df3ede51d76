// The worker's drain of the pending bus writes to the open ports, and the local-write protocol
// every writer on the desk's behalf uses.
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
    stampBusHoldOff(bus, address);
}
