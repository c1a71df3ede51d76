// The worker's exchange with the interfaces on the serial ports. Each open port is served by
// the protocol of its interface: polled SX blocks (types 1 and 4), the MC2004 and TVX852
// frames (types 2 and 3, readiness by CTS) and the KCU's poll and status block (type 5).
#include "desk/worker/serial_exchange.h"

#include <mutex>
#include <vector>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/multiple_traction.h"
#include "desk/windows/bus_monitor.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

// Bus and address of a write whose port could not be used. kcuSend fills both before it posts
// FensterMeldungBusFehler, so the receiver finds them set.
std::atomic<int32_t> busErrorBus{0};
std::atomic<int32_t> busErrorAddress{0};
// Commands sent to the KCU whose one-byte answer is still due, oldest first. The answer does not
// name its command, so this order is what links the two.
std::deque<KcuAuftragDaten> KcuAnmeldungListe;
// Length the next KCU answer must have: 1 after a command or bus write, KcuAntwortFormat after a
// poll, 0 while none is expected.
int32_t KcuErwarteteLaenge = 0;
// In milliseconds. readyBytes adds 200 and nothingReady 500, so the initial value gives limits of
// 10200 and 10500 after the last poll.
std::atomic<int32_t> KcuTaktZeit{10000};
plat::SharedDueTime KcuStartFrist;
// Set while the last frame was a command; kcuSend then lets a waiting bus write go first.
int8_t KcuAuftragGesendetFlag = 0;
int8_t SchnittstellenAusfallFlag = 0;
int8_t ZentraleZustandGemeldet = 0;
plat::DueTime Tvx852BereitZeit;

std::atomic<int8_t> zentraleAn{0};

bool addressWatched(int port, int address) {
    // The watched port is stored counting from 0 while ports count from 1: a stored 0 matches port
    // 1.
    return beobachteterPort.load() + 1 == port && beobachteteAdresse.load() == address;
}

std::string busTraceHead(const char* direction, int port, int bus, int address) {
    return std::string(direction) + std::to_string(port) + ", Bus: " + std::to_string(bus) +
           ", Adr: " + plat::zeroPad(address, 3);
}

namespace {

// The image holds two buses of 113 bytes each: bus 0 at 0 to 112, with the central unit's byte at
// its end, and bus 1 from 113. Address 5 of bus 1 is byte 118.
constexpr int kKcuImageBytes = 226;
constexpr int kKcuBus1Offset = 113;
constexpr int kKcuCentralByte = 112;

// The port's last time, which its record keeps as the counter's value, as the time since then.
uint64_t sinceLast(const PortDaten& p, uint64_t now) {
    return plat::MsStamp::at(plat::lineAtCounterValue(p.letzteZeit, now)).ageAt(now);
}

bool heldOff(int bus, int address, uint64_t now) {
    // There is no range check here; the callers bound both indexes.
    return BusSperrzeitTabelle[bus][address].load().pendingAt(now);
}

std::string valueTrace(int port, int bus, int address, int value) {
    return busTraceHead(" -  Vom Bus.   Com: ", port, bus, address) +
           ", Daten: " + plat::binary8(value & 0xFF);
}

bool busOnPort(int bus, int port) {
    return BusZuordnungTabelle[bus].port == port && BusZuordnungTabelle[bus].aktiv != 0;
}

// A value from the bus: monitor entry, trace, evaluation, list line, image, watch line.
void takeValue(int port, int bus, int address, int value) {
    BusMonitorEintragenPr(bus, address, value);
    if (address < 111) writeTraceLine(valueTrace(port, bus, address, value));
    // The image is written after the evaluation, which compares against the old byte, and it gets
    // the returned value. Trace, list and watch line show the value as received.
    const int stored = evaluateBusValue(bus, address, value, 1);
    if (address < 111) BusMonitorZeilePr(port, bus, address, value, 0);
    setBusByte(bus, address, stored);
    if (addressWatched(port, address)) AdressBeobachtungZeilePr(0, value);
}

// The central unit reported on or off through a polled or frame interface.
void centralUnit(int port, int bus, int address, int value) {
    // Bit 7 carries the state: 128 and 200 mean on, 127 means off.
    const bool an = (value & 128) != 0;
    zentraleAn = an ? 1 : 0;
    setToolbarButton(5, an ? 1 : 0);
    writeTraceLine(busTraceHead(" -  Von ZE.    Com: ", port, bus, address) +
                   ", Daten: " + plat::binary8(value & 0xFF) + (an ? "  --> ZE ein" : "  --> ZE aus"));
    if (!an) postMainWindowMessage(FensterMeldungFahrplanStopp, 0);
}

void initSx1Sides(int port, int (*init)(int, plat::SerialPort*)) {
    PortDaten& p = PortTabelle[port];
    // Side 0 is set up in any case, side 1 where an active bus on this port has sx1 set.
    init(0, p.handle.get());
    for (int b = 0; b < kBuses; ++b)
        if (busOnPort(b, port) && BusZuordnungTabelle[b].sx1 != 0) init(1, p.handle.get());
}

// Empties the input, so that the exact length tests in readyBytes do not count leftovers with the
// next answer.
void discardInput(plat::SerialPort& h) {
    uint8_t buf[256];
    while (h.read(buf, sizeof buf) > 0) {
    }
}

// Gives the number of bytes servePort may read now, 0 when no complete block or frame is waiting.
// It also follows the CTS line and notes a silent KCU, so it has to run on each pass even when
// nothing arrives.
int readyBytes(int n, uint64_t now) {
    PortDaten& p = PortTabelle[n];
    plat::SerialPort& h = *p.handle;
    const int waiting = h.bytesWaiting();
    switch (p.typ) {
        case SchnittstellenTypSxPc:
        case SchnittstellenTypSxPcSchnell:
            // The count must match exactly: address 127 is answered with one byte, the other polls
            // with eight. A partial block gives 0 and is looked at again on the next pass.
            if (p.pollAdresse == 127) return waiting == 1 ? 1 : 0;
            return waiting == 8 ? 8 : 0;
        case SchnittstellenTypMc2004: {
            const uint8_t cts = h.cts() ? 1 : 0;
            // Acts on a change of CTS, with the last level kept per port; otherwise the set-up
            // would be sent again on each pass.
            if (cts != SchnittstellenFlagTabelle[n]) {
                if (cts) {
                    initSx1Sides(n, Mc2004InitPr);
                    p.zustand = PortZustandLaeuft;
                } else {
                    p.zustand = PortZustandKeineAntwort;
                }
                SchnittstellenFlagTabelle[n] = cts;
            }
            // One frame per pass; further bytes stay in the input for the next one.
            return waiting >= 3 ? 3 : 0;
        }
        case SchnittstellenTypTvx852: {
            const uint8_t cts = h.cts() ? 1 : 0;
            if (cts != SchnittstellenFlagTabelle[n]) {
                if (!cts) p.zustand = PortZustandKeineAntwort;
                // The set-up is not sent on the rising edge but at least 1000 ms later, on a pass
                // in which CTS has not changed.
                if (cts && !Tvx852BereitZeit.isSet()) Tvx852BereitZeit = plat::DueTime::at(now + 1000);
                SchnittstellenFlagTabelle[n] = cts;
            } else if (Tvx852BereitZeit.passedAt(now)) {
                initSx1Sides(n, Tvx852InitPr);
                p.zustand = PortZustandLaeuft;
                Tvx852BereitZeit.clear();
            }
            return waiting >= 2 ? 2 : 0;
        }
        case SchnittstellenTypKcu:
            if (KcuErwarteteLaenge > 0 && waiting == KcuErwarteteLaenge) {
                if (SchnittstellenAusfallFlag) {
                    SchnittstellenAusfallFlag = 0;
                    postMainWindowMessage(FensterMeldungBusAusfall, 0);
                }
                return KcuErwarteteLaenge;
            }
            // The failure is noted here and posted once an answer of the right length arrives. It
            // has to come before the limit in nothingReady, 300 ms later, because the new poll
            // sent there restarts the time.
            if (sinceLast(p, now) >= static_cast<uint64_t>(KcuTaktZeit.load()) + 200 && trackPowerOn() &&
                FpBeiZe != 0)
                SchnittstellenAusfallFlag = 1;
            return 0;
        default:
            return 0;
    }
}

void sendKcuPoll(PortDaten& p, uint64_t now) {
    static const uint8_t poll[2] = {0x78, 0xC3};
    p.handle->write(poll, 2);
    // Length and time belong to the write: readyBytes measures the input against the one, and the
    // time-outs count from the other.
    KcuErwarteteLaenge = KcuAntwortFormat;
    p.letzteZeit = plat::counterValueAt(now);
}

// Nothing ready: the time-outs.
void nothingReady(int n, uint64_t now) {
    PortDaten& p = PortTabelle[n];
    const uint64_t still = sinceLast(p, now);
    if (p.typ == SchnittstellenTypSxPc || p.typ == SchnittstellenTypSxPcSchnell) {
        // The rest of an incomplete answer would spoil the exact count for the next one, so it is
        // dropped after 250 ms of silence.
        if (still >= 250) {
            discardInput(*p.handle);
            p.zustand = PortZustandKeineAntwort;
        }
    } else if (p.typ == SchnittstellenTypKcu) {
        if (still >= static_cast<uint64_t>(KcuTaktZeit.load()) + 500) {
            p.zustand = PortZustandKeineAntwort;
            // A block of the wrong length stays in the input and would never match again: drop it
            // (and the command it may have answered) and poll anew.
            discardInput(*p.handle);
            KcuAnmeldungListe.clear();
            sendKcuPoll(p, now);
        }
    }
}

// Types 1 and 4. False when a held-off value ends the call.
bool polledBlock(int n, int ready, uint64_t now) {
    PortDaten& p = PortTabelle[n];
    uint8_t data[8] = {};
    if (p.handle->read(data, ready) != ready) return true;
    p.zustand = PortZustandLaeuft;
    const int first = p.pollAdresse;
    // Steps from 0 by eights to 104, then 127, then 0 again. It moves on before the data is used,
    // so first keeps this block's address: with first 16, data[3] belongs to address 19 and the
    // next poll is 24.
    p.pollAdresse = first == 104 ? 127 : first == 127 ? 0 : first + 8;
    p.letzteZeit = plat::counterValueAt(now);
    if (ready == 1) {
        const int v = data[0];
        // The central unit's byte counts for bus 0 alone, and just when it changed, so a steady
        // state is not reported on each round.
        if (BusZuordnungTabelle[0].port == n && v != busByte(0, 127)) {
            setBusByte(0, 127, v);
            centralUnit(n, 0, 127, v);
        }
        return true;
    }
    for (int k = 0; k < 8; ++k) {
        const int a = first + k;
        if (a >= kBusAddresses) break;
        for (int b = 0; b < kBuses; ++b) {
            if (!busOnPort(b, n) || busByte(b, a) == data[k]) continue;
            // A differing byte within the hold-off may be older than the desk's own write, so it
            // is not taken. The rest of the block is left too; where the image still differs, a
            // later round finds it.
            if (heldOff(b, a, now)) return false;
            BusSperrzeitTabelle[b][a].clear();
            takeValue(n, b, a, data[k]);
        }
    }
    return true;
}

// Types 2 and 3: one frame of side, address and value.
void frameValue(int n, int side, int address, int value, bool mc2004) {
    if (address >= kBusAddresses) return;  // the image has no such address
    // Unlike the polled blocks, frames are not compared with the image and not held off: each one
    // is taken for every active bus on its port and side.
    for (int b = 0; b < kBuses; ++b) {
        if (!busOnPort(b, n) || BusZuordnungTabelle[b].sx1 != side) continue;
        const bool central = mc2004 ? address == 109 : (address == 109 || address == 127);
        if (central && BusZuordnungTabelle[0].port == n) {
            centralUnit(n, b, address, value);
            // Address 127 of bus 0 keeps just on or off as 128 or 0: a reported 200 is stored as
            // 128. The full value still goes to its own address through takeValue.
            if (mc2004) setBusByte(0, 127, (value & 128) != 0 ? 128 : 0);
        }
        takeValue(n, b, address, value);
    }
}

// ---- the KCU

void queueKcuCommand(const KcuAuftragDaten& k) {
    std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
    KcuAuftragListe.push_back(k);
}

bool loginForController(const KcuAuftragDaten& k) {
    return k.regler >= 1 && k.regler <= kControllerCount;
}

// The slot state bytes: four rows of 16 for slots 0..15, the same rows 80 further on for 16..31.
constexpr int kLightRow = 32, kSpeedRow = 48, kFunctions1Row = 64, kFunctions2Row = 80;
int slotByte(int row, int slot) {
    // Speed of slot 3 is byte 48 + 3 = 51; speed of slot 20 is byte 48 + 20 + 80 = 148. The slot
    // must be below 32, which kcuAnswer checks first.
    return SlotReglerTabelle[row + slot + (slot < 16 ? 0 : 80)];
}

// A one-byte answer to the first command sent.
void kcuAnswer(uint8_t slot) {
    // With no command waiting the byte answers a bus write, which leaves no entry here. For
    // commands other than a login the entry is just taken off.
    if (!KcuAnmeldungListe.empty()) {
        const KcuAuftragDaten k = KcuAnmeldungListe.front();
        KcuAnmeldungListe.pop_front();
        if (k.art == KcuArtAnmelden) {
            // Slots run from 0 to 31; a higher byte means that the login got none.
            if (slot >= 32) {
                if (loginForController(k)) {
                    // The window thread titles the controller and tells the user; here it only
                    // loses slot, loco and name.
                    postMainWindowMessage(FensterMeldungReglerSlot, k.regler);
                    ReglerTabelle[k.regler].slot = 255;
                    ReglerTabelle[k.regler].belegt = 0;
                    ReglerTabelle[k.regler].lokName.clear();
                }
            } else {
                if (k.folgeBefehl) {
                    KcuAuftragDaten licht;
                    licht.art = KcuArtLicht;
                    licht.slot = slot;
                    // Keeps bit 1 of the light byte and sets bit 0: 2 becomes 3, 0 becomes 1.
                    licht.wert = static_cast<uint8_t>((slotByte(kLightRow, slot) & 2) | 1);
                    licht.protokoll = k.protokoll;
                    queueKcuCommand(licht);
                }
                const bool controllerOpen =
                    loginForController(k) && plat::windowExists(kReglerFensterBasis + k.regler);
                const bool tractionSet =
                    (k.regler >= 201 && k.regler <= 208) || (k.regler >= 211 && k.regler <= 218);
                // An open controller and the two ranges of traction numbers both get their entry
                // in SlotTabelle, but just the controller is also brought to the slot's present
                // state.
                if (controllerOpen || tractionSet) {
                    SlotEntry& e = SlotTabelle[slot];
                    e.adresse = k.adresse;
                    e.adresseHoch = k.adresseHoch;
                    e.adresseNieder = k.adresseNieder;
                    e.format = k.format;
                    e.protokoll = k.protokoll;
                    e.regler = k.regler;
                    e.lokName = k.lokName;
                    if (controllerOpen) {
                        const int speed = slotByte(kSpeedRow, slot);
                        // The controller takes the slot and is in use.
                        controllerSlotAssigned(k.regler, -1, slot, 0, speed, slotByte(kLightRow, slot));
                        // The speed byte carries two values: 0x85 is passed on as speed 5 here and
                        // as 1 for its top bit two calls further down.
                        ReglerSlotZustandPr(slot, 1, speed & 0x7F);
                        ReglerSlotZustandPr(slot, 2, slotByte(kLightRow, slot) & 3);
                        ReglerSlotZustandPr(slot, 3, (speed >> 7) & 1);
                        ReglerSlotZustandPr(slot, 4, slotByte(kFunctions1Row, slot));
                        ReglerSlotZustandPr(slot, 5, slotByte(kFunctions2Row, slot));
                        ReglerSlotZustandPr(slot, 6, 0);
                        ReglerFensterAnpassenPr(k.regler);
                    }
                } else if (k.sequenz >= 1 && k.sequenz < static_cast<int>(SequenzTabelle.size())) {
                    // Reached when the login belongs to no open controller and no traction number.
                    // Sequence 0 stands for none, and the upper bound guards the table access.
                    SequenzDaten& s = SequenzTabelle[static_cast<size_t>(k.sequenz)];
                    s.slot = slot;
                    s.slotAusstehend = 0;
                    s.lokName = k.lokName;
                    if (slot < KcuSlotTabelle.size()) {
                        KcuSlotTabelle[slot].lok = static_cast<int16_t>(k.sequenz);
                        KcuSlotTabelle[slot].lokName = k.lokName;
                    }
                    int direction = 0;
                    int state[3] = {};
                    if (sequenceTractionEntry(k.lokName, direction, state)) {
                        const uint8_t values[4] = {
                            static_cast<uint8_t>(direction ? 128 : 0), static_cast<uint8_t>(state[0]),
                            static_cast<uint8_t>(state[1]), static_cast<uint8_t>(state[2])};
                        // Command kinds 4 to 7 in turn: the direction as 128 or 0, then the three
                        // states. They are queued, not sent, since kcuSend lets out one frame at a
                        // time.
                        for (int i = 0; i < 4; ++i) {
                            KcuAuftragDaten f;
                            f.art = static_cast<uint8_t>(4 + i);
                            f.slot = slot;
                            f.wert = values[i];
                            f.protokoll = k.protokoll;
                            queueKcuCommand(f);
                        }
                    }
                }
                // A login asked for by a handheld, a Bluetooth device or a client gets the slot
                // and its state reported back, whichever branch above was taken.
                if (k.handregler != 0 || k.bluetooth || k.client != 0) {
                    KcuSlotState st;
                    st.connection = k.handregler;
                    st.bluetooth = k.bluetooth;
                    st.client = k.client;
                    st.slot = slot;
                    st.format = k.format;
                    st.controller = k.regler;
                    st.address = k.adresse;
                    st.speed = slotByte(kSpeedRow, slot);
                    st.functions1 = slotByte(kFunctions1Row, slot);
                    st.functions2 = slotByte(kFunctions2Row, slot);
                    st.light = slotByte(kLightRow, slot);
                    kcuSlotToHandhelds(st);
                }
            }
        }
    }
    // Does not wait for the list: if another thread holds it, the sent request stays in place. At
    // most one is removed per answer, and erasing invalidates the iterator, hence the break.
    std::unique_lock<plat::RecursiveLock> l(SlotAnforderungMutex, std::try_to_lock);
    if (!l.owns_lock()) return;
    for (auto it = SlotAnforderungListe.begin(); it != SlotAnforderungListe.end(); ++it)
        if (it->gesendet) {
            SlotAnforderungListe.erase(it);
            break;
        }
}

// After a block or an answer exactly one frame goes out: a command, a bus write or the poll.
void kcuSend(int n, uint64_t now) {
    PortDaten& p = PortTabelle[n];
    {
        std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
        // After a command a waiting bus write gets its turn first, so a long row of commands
        // cannot hold the writes back. busWritesPending takes the write list's lock inside this
        // one, so no code may take the two in the reverse order.
        if (!KcuAuftragListe.empty() && !(KcuAuftragGesendetFlag && busWritesPending())) {
            KcuAuftragDaten k = KcuAuftragListe.front();
            uint8_t frame[5] = {0x79, k.art, 0, 0, 0};
            if (k.art == KcuArtAnmelden) {
                frame[2] = k.adresseHoch;
                frame[3] = k.adresseNieder;
                frame[4] = k.protokoll;
                // Marks a login with format 2, 7 or 9 that is not for a controller, so that
                // kcuAnswer queues the light command. The mark is set on the copy, and that copy
                // goes into the answer list.
                k.folgeBefehl = (k.format == 2 || k.format == 7 || k.format == 9) && !loginForController(k);
            } else {
                frame[2] = k.slot;
                frame[3] = k.wert;
                frame[4] = k.wert;
            }
            p.handle->write(frame, 5);
            KcuAnmeldungListe.push_back(k);
            KcuAuftragListe.pop_front();
            KcuAuftragGesendetFlag = 1;
            KcuErwarteteLaenge = 1;
            return;
        }
    }
    KcuAuftragGesendetFlag = 0;
    BusSchreibDaten w;
    // Takes the oldest write if it is for a KCU or if its port cannot be used; in the second case
    // it is reported and so leaves the list. A write for another open interface stays where it is.
    if (takeFirstBusWriteIf(
            [&](const BusSchreibDaten& d) {
                const int port = portOfBus(d.bus);
                return port < 1 || port > kPortCount || !PortTabelle[port].isOpen() ||
                       PortTabelle[port].typ == SchnittstellenTypKcu;
            },
            w)) {
        const int port = portOfBus(w.bus);
        if (port < 1 || port > kPortCount || !PortTabelle[port].isOpen()) {
            busErrorBus = w.bus;
            busErrorAddress = w.adresse;
            postMainWindowMessage(FensterMeldungBusFehler, 50);
        } else {
            // The address goes out with 128 added: address 5 is sent as 133.
            const uint8_t frame[3] = {w.bus, static_cast<uint8_t>(w.adresse + 128),
                                      static_cast<uint8_t>(w.wert)};
            PortTabelle[port].handle->write(frame, 3);
            BusMonitorEintragenPr(w.bus, w.adresse, w.wert);
            BusMonitorZeilePr(port, w.bus, w.adresse, w.wert, 1);
            if (traceSwitch.load()) rxTrace.writeLine(std::string(74, '-'));
            writeTraceLine(busTraceHead(" -  Zum Bus.   Com: ", port, w.bus, w.adresse) +
                           ", Daten: " + plat::binary8(static_cast<unsigned>(w.wert) & 0xFF));
            KcuErwarteteLaenge = 1;
            return;
        }
    }
    // Reached with nothing to send and also after a write that was given up with an error. Without
    // a frame no answer would come, and the exchange would stand still until the time-out.
    sendKcuPoll(p, now);
}

// The central-unit byte after a changed bus-0 address.
void kcuCentralUnit(uint8_t byte) {
    // Any byte other than 0 counts as on here, whereas centralUnit tests bit 7.
    const int8_t an = byte != 0 ? 1 : 0;
    if (ZentraleZustandGemeldet != zentraleAn) {
        ZentraleZustandGemeldet = zentraleAn;
        centralUnitToHandhelds(an);
        if (!an) postMainWindowMessage(FensterMeldungFahrplanStopp, 0);
    }
    zentraleAn = an;
    postMainWindowMessage(an ? FensterMeldungZentraleEin : FensterMeldungZentraleAus, 0);
}

// False when a held-off value ends the call.
bool kcuCompare(int n, const uint8_t* image, uint64_t now) {
    for (int a = 0; a < 112; ++a) {
        for (int bus = 0; bus < 2; ++bus) {
            const int v = image[bus == 0 ? a : kKcuBus1Offset + a];
            const int alt = busByte(bus, a);
            if (v == alt) continue;
            // Addresses 104 to 111 are taken even within a hold-off.
            if (a < 104 && heldOff(bus, a, now)) {
                if (a < 111)
                    writeTraceLine(busTraceHead(" -  Vom Bus.   Com: ", n, bus, a) + ", Daten-Alt: " +
                                   plat::binary8(alt & 0xFF) + "  <>  Daten-Neu: " + plat::binary8(v) +
                                   (bus == 0 ? "   <<<---- gesperrt" : " <<<<---- gesperrt"));
                if (bus == 0) {
                    // When the address index has nothing at this address, the value still goes to
                    // DoppeltraktionFolgenPr, although the image does not take it.
                    AddressCell* z = addressCell(0, a, 1);
                    if (z == nullptr || z->anzahl == 0) {
                        // The lookup makes the lead the current element, as the follow expects.
                        followingLeadName = locoNameForAddress(a);
                        DoppeltraktionFolgenPr(0, v);
                    }
                }
                // The image keeps its old byte, so the same difference shows again in a later
                // block; the addresses after this one wait as well.
                return false;
            }
            if (a < 111) BusMonitorZeilePr(n, bus, a, v, 0);
            if (a < 111)
                writeTraceLine(busTraceHead(" -  Vom Bus.   Com: ", n, bus, a) + ", Daten-Alt: " +
                               plat::binary8(alt & 0xFF) + "  <>  Daten-Neu: " + plat::binary8(v));
            BusMonitorEintragenPr(bus, a, v);
            // Evaluated before it is stored, since the evaluation compares against the old byte in
            // the image.
            setBusByte(bus, a, evaluateBusValue(bus, a, v, 1));
            if (bus == 0 && a == 110) postMainWindowMessage(FensterMeldungMenue, 0);
            if (bus == 0) kcuCentralUnit(image[kKcuCentralByte]);
        }
    }
    return true;
}

// False when a held-off value ends the call.
bool kcuStep(int n, int ready, uint64_t now) {
    PortDaten& p = PortTabelle[n];
    std::vector<uint8_t> block;
    // These two lengths are status blocks; anything else is read as a one-byte answer.
    if (ready == 322 || ready == 418) {
        block.resize(static_cast<size_t>(ready));
        if (p.handle->read(block.data(), ready) != ready) return true;
    } else {
        uint8_t slot = 0;
        if (p.handle->read(&slot, 1) != 1) return true;
        kcuAnswer(slot);
    }
    // The next frame goes out before the block is compared, so the interface does not wait for the
    // evaluation. Writes added by the evaluation go out in a later step.
    kcuSend(n, now);
    if (block.empty()) return true;
    // The bus image is the last 226 bytes: it starts at 96 in a block of 322 and at 192 in one of
    // 418.
    const uint8_t* image = block.data() + (block.size() - kKcuImageBytes);
    if (!kcuCompare(n, image, now)) return false;
    // Needs a block compared to its end without a held-off value, and the start time passed. The
    // state change keeps the controllers from being logged in again with each block.
    if (p.zustand != PortZustandLaeuft && KcuStartFrist.load().passedAt(now)) {
        p.zustand = PortZustandLaeuft;
        ReglerSlotNeuAnmeldenPr();
    }
    return true;
}

// Serves one port; false when the whole call ends.
bool servePort(int n, uint64_t now) {
    PortDaten& p = PortTabelle[n];
    const int ready = readyBytes(n, now);
    if (ready == 0) {
        nothingReady(n, now);
        return true;
    }
    switch (p.typ) {
        case SchnittstellenTypSxPc:
        case SchnittstellenTypSxPcSchnell:
            return polledBlock(n, ready, now);
        case SchnittstellenTypMc2004: {
            uint8_t f[3];
            if (p.handle->read(f, 3) != 3) return true;
            p.zustand = PortZustandLaeuft;
            // Bit 0 of the first byte is the side. A frame with any other first byte has been read
            // and is dropped.
            if (f[0] == 0x80 || f[0] == 0x81) frameValue(n, f[0] & 1, f[1], f[2], true);
            return true;
        }
        case SchnittstellenTypTvx852: {
            uint8_t f[2];
            if (p.handle->read(f, 2) != 2) return true;
            // The top bit is the side and the rest the address: 0x85 is side 1, address 5.
            frameValue(n, f[0] >> 7, f[0] & 0x7F, f[1], false);
            return true;
        }
        case SchnittstellenTypKcu:
            return kcuStep(n, ready, now);
        default:
            return true;
    }
}

}  // namespace

int SchnittstellenAustauschPr() {
    // One time for the whole pass, so hold-offs and time-outs of all ports are judged at the same
    // moment.
    const uint64_t now = plat::msLineRead();
    for (int n = 1; n <= kPortCount; ++n) {
        PortDaten& p = PortTabelle[n];
        if (p.zustand < 3 || !p.isOpen()) continue;
        // A held-off value also ends the pass for the ports after this one; the next call starts
        // again at port 1.
        if (!servePort(n, now)) break;
    }
    return 0;
}

// Forgets outstanding answers, the expected length and the reported states. Commands still in
// KcuAuftragListe, the ports' own records and KcuTaktZeit are not touched here.
void resetSerialExchange() {
    KcuAnmeldungListe.clear();
    KcuErwarteteLaenge = 0;
    KcuAuftragGesendetFlag = 0;
    SchnittstellenAusfallFlag = 0;
    ZentraleZustandGemeldet = 0;
    Tvx852BereitZeit.clear();
    zentraleAn = 0;
}
