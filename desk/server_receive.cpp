// The worker's receive step: at most one server message per cycle, applied by its code.
#include <mutex>

#include "desk/bus_evaluation.h"
#include "desk/interlocking_buttons.h"
#include "desk/interlocking_routes.h"
#include "desk/server_link.h"
#include "desk/shared/message_log.h"
#include "desk/shared/shared_preferences.h"
#include "desk/timetable_switching.h"
#include "desk/track_power.h"
#include "desk/worker.h"
#include "desk/worker_calls_ahead.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/text.h"

// Held by the receive step just long enough to read one message and copy it out of Empfangspuffer.
extern std::recursive_mutex serverEmpfangLock;

namespace {

int ComZustandLetzter = 0;
int ZentraleStatus = 0;

// Tests the logical limits and the real table size, since a table may be smaller than its maximum
// number: with 5 entries, index 5 is refused even if hi is 800. Callers pass 1 as lo, which keeps
// negative numbers out of their casts to size_t.
bool bereich(int n, int lo, int hi, size_t tableSize) {
    return n >= lo && n <= hi && n < static_cast<int>(tableSize);
}

void ungueltig(const ServerPaket& p) {
    ProtokollMeldungPr("Netzwerk:  Ungültige Daten empfangen...      wert: " + std::to_string(p.code()) +
                       ",   ObjNr: " + proto::objNr(p) + ",    ObjDo: " + proto::objDo(p));
}

void blockMeldung(const ServerPaket& p) {
    proto::BlockMeldung m;
    proto::blockMeldung(p, m);
    // Tested before the cast to int8_t below, where a state of 300 would become 44. A refused
    // report changes neither the table nor the drawing.
    if (!bereich(m.block, 1, kBlockAnzahlMax, BlockTabelle.size()) || m.zustand < 0 || m.zustand > 5) return;
    BlockDaten& b = BlockTabelle[static_cast<size_t>(m.block)];
    b.angezeigteLok = m.text;
    b.zustand = static_cast<int8_t>(m.zustand);
    int32_t farbe = 0;
    switch (m.zustand) {
        case 0:
            farbe = FarbTabelle[FarbeBlockFrei];
            break;
        case 2:
            farbe = FarbTabelle[FarbeBlockAngef];
            break;
        case 1:
        case 3:
            farbe = FarbTabelle[FarbeBlockBel];
            break;
        // States 4 and 5 come here, as the range test has removed everything else.
        default:
            farbe = 0;
            break;
    }
    BlockZeichnenPr(m.block, farbe, 1);
}

void comStatus(const ServerPaket& p) {
    const int port = p.u8(lay::ComPort);
    const int zustand = p.u8(lay::ComZustand);
    // Indexed by the state; places 0 and 1 are fillers that the range test keeps from being used.
    // State 3 gives picture 132 and text number 531.
    static const int bilder[6] = {0, 0, 130, 132, 129, 128};
    if (zustand < 2 || zustand > 5) return;
    if (workerHooks.statusBild) workerHooks.statusBild(3, bilder[zustand]);
    if (workerHooks.statusText)
        workerHooks.statusText(4, "Com" + std::to_string(port) + " " + workerText(528 + zustand));
    ComZustandLetzter = zustand;
}

// Splits on the system byte: 0 carries an SX address and a loco byte, laid out as lokSx1 builds
// them, while 1 to 6 matter here only with kind 5. Other combinations end without effect.
void lokVerkehr(const ServerPaket& p) {
    const int system = p.u8(lay::LokSystem);
    if (system == 0) {
        const int adresse = p.u8(lay::LokArt);
        AdressZelle* z = addressCell(0, adresse, 0);
        // Only an address that has at least one object leads to a bus write. The null test must
        // come first.
        if (z == nullptr || !z->erster || z->anzahl <= 0) return;
        if (z->erster->art == ObjektTypLok) return;  // controllers show their loco byte themselves
        BusSchreibDaten d;
        d.bus = 0;
        d.adresse = static_cast<int16_t>(adresse);
        d.wert = p.u8(3);
        busSchreibEintragen(d);
        return;
    }
    if (system >= 1 && system <= 6 && p.u8(lay::LokArt) == 5) {
        // The command station's status shows on the track-power button (picture and state).
        ZentraleStatus = p.u8(lay::ZentraleStatusByte);
        if (workerHooks.toolbarKnopf) workerHooks.toolbarKnopf(5, ZentraleStatus);
    }
}

}  // namespace

void ServerPaketEmpfangenPr() {
    if (ServerAnmeldungLaeuft) return;
    // A log-in on the window thread owns the connection; the cycle tries again next time.
    std::unique_lock<std::recursive_mutex> r(serverEmpfangLock, std::try_to_lock);
    // The flag is read again because a log-in may have begun between the first test and the lock.
    // A recursive lock also lets its own thread in twice, so the lock alone would not stop a
    // nested call.
    if (!r.owns_lock() || ServerAnmeldungLaeuft) return;
    if (ServerBlockLesenPr() != 1) return;
    // Copied while the lock is held, because the buffer is shared. The lock is dropped before the
    // message is applied, so that drawing and switching do not keep a log-in waiting.
    const ServerPaket p = Empfangspuffer;
    r.unlock();
    serverPaketAnwenden(p);
}

// Sorts by byte 0: the range of bus codes first, then the single codes. The decoders' return
// values are not needed here, because the code has been matched before each call.
void serverPaketAnwenden(const ServerPaket& p) {
    serverMeldungLetzteLoeschen();
    const int c = p.code();
    if (c >= code::BusDaten0 && c <= code::BusDaten8) {
        proto::BusWert w;
        proto::busDatenLesen(p, w);
        ProtokollMeldungPr("Netzwerk:  Bus " + std::to_string(w.bus) +
                           " Daten vom Server erhalten.   (Adr: " + std::to_string(w.adresse) +
                           ", Bits: " + plat::binary8(static_cast<unsigned>(w.wert)) + " )");
        // Monitor first, then evaluation; busWertSetzen gets the new value only after the
        // evaluation has returned.
        BusMonitorEintragenPr(w.bus, w.adresse, w.wert);
        BusDatenAuswertenPr(w.bus, w.adresse, w.wert, 0);
        busWertSetzen(w.bus, w.adresse, w.wert);
        return;
    }
    switch (c) {
        case 0:
        case code::Leer:
            return;
        case code::Fahrplan:
            if (workerHooks.toolbarKnopf) workerHooks.toolbarKnopf(7, p.u8(2));
            FahrplanSchaltenPr(p.u8(1), 0);
            return;
        case code::Block:
            blockMeldung(p);
            return;
        case code::Sequenz:
            return;  // only the timetable window shows it
        case code::Datei:
            serverDateiNachricht(p);
            return;
        case code::Fahrstrasse: {
            const int fs = proto::objektNummer(p);
            if (fs >= 1 && fs <= kFahrstrasseMax)
                FahrstrasseAktivierenPr(fs, p.u8(1) != 0 ? 1 : 0, 0, 0, "", 0, 0);
            return;
        }
        case code::Gleisplan:
            ProtokollMeldungPr("Netzwerk:  Gleisplan " + proto::objNr(p) + " -> " + proto::objDo(p));
            return;
        case code::Info:
            fensterMeldungSenden(FensterMeldungStellwerkAnfordern, 0);
            return;
        case code::Signal: {
            const int s = proto::objektNummer(p);
            if (!bereich(s, 1, 800, SignalTabelle.size())) return;
            // Time and picture are both set before the drawing call, so the drawing finds the new
            // values in the table.
            SignalTabelle[static_cast<size_t>(s)].bildMeldeZeit =
                static_cast<int32_t>(plat::msCounterRead() + 200);
            SignalTabelle[static_cast<size_t>(s)].bild = static_cast<int8_t>(p.u8(1));
            SignalZeichnenEinzelnPr(s, 1);
            return;
        }
        case code::Led: {
            const int l = proto::objektNummer(p);
            if (!bereich(l, 1, kLedMax, LedTabelle.size())) return;
            // Only the value 1 switches the LED on; 2 or more counts as off, unlike the route
            // case, where anything but 0 activates.
            LedTabelle[static_cast<size_t>(l)].zustand = p.u8(1) == 1 ? 1 : 0;
            LedZeichnenPr(l, 1, 0);
            return;
        }
        case code::SignalAutomatik:
            if (workerHooks.toolbarKnopf) workerHooks.toolbarKnopf(18, p.u8(lay::SchalterWert));
            return;
        case code::Taster: {
            const int t = proto::objektNummer(p);
            if (!bereich(t, 1, kTasterMax, TasterTabelle.size())) return;
            const int b1 = p.u8(1);
            // Translates 0 to 2 and passes other values on, so 0 and 2 in byte 1 have the same
            // effect.
            TasterSetzenPr(t, b1 == 0 ? 2 : (b1 == 1 ? 1 : b1), 0, 0);
            return;
        }
        case code::Abgelehnt:
            // Handed to the window thread: the worker does not wait for the box.
            if (workerHooks.hinweis)
                workerHooks.hinweis("Netzwerk", "Die Verbindung wurde vom Server abgelehnt!    ");
            else
                ProtokollMeldungPr("Netzwerk:  Die Verbindung wurde vom Server abgelehnt!");
            return;
        case code::Y: {
            std::string t;
            proto::yText(p, t);
            return;
        }
        case code::Zentrale:
            if (workerHooks.toolbarKnopf) workerHooks.toolbarKnopf(5, p.u8(lay::SchalterWert));
            ZentraleEinAusPr(0);
            return;
        case code::Lebt: {
            // Adds up to now + wachhundLebt: with 3000 it is now + 500 + 2500. Below 500 the
            // difference wraps round in unsigned arithmetic and the sum still comes out right.
            uint32_t t = plat::msCounterRead() + 500 + static_cast<uint32_t>(serverZeiten.wachhundLebt - 500);
            // A sum that wraps to exactly 0 is stored as 1, so this branch never stores 0.
            ServerWachhundZeit = t == 0 ? 1 : t;
            if (workerHooks.statusBild) workerHooks.statusBild(2, p.u8(lay::LebtPhase) == 1 ? 131 : 130);
            return;
        }
        case code::ComStatus:
            comStatus(p);
            return;
        case code::LokFahrstufe:
            return;  // sub-code 0 reaches a controller; the desk's controllers take it up
        case code::Lok:
            lokVerkehr(p);
            return;
        case code::Anzeige: {
            proto::AnzeigeText a;
            proto::anzeigeText(p, a);
            if (a.anzeige < 1 || a.anzeige > kVAnzeigeMax ||
                a.anzeige >= static_cast<int>(VAnzeigeTabelle.size()))
                return;
            const VAnzeigeDaten& d = VAnzeigeTabelle[static_cast<size_t>(a.anzeige)];
            // A negative ersteZelle means that nothing is drawn. Otherwise the display's cells lie
            // one after another in the shared list, and each gets the same text at its own place
            // and size.
            for (int i = 0; i < d.zellenAnzahl && d.ersteZelle >= 0; ++i) {
                const int z = d.ersteZelle + i;
                if (z >= static_cast<int>(VAnzeigeZellenListe.size())) break;
                const VAnzeigeZelleDaten& c = VAnzeigeZellenListe[static_cast<size_t>(z)];
                VAnzeigeTextZeichnenPr(a.anzeige, 1, c.x, c.y, a.text, c.breite, c.hoehe, 5, z);
            }
            return;
        }
        case code::Signale: {
            std::vector<proto::SignalAspekt> v;
            proto::signale(p, v);
            for (const auto& e : v) {
                // A bad entry is skipped alone and the rest of the message still applies. The
                // table size is tested beside SignalAnzahl because the number is used as an index.
                if (e.signal < 1 || e.signal > SignalAnzahl ||
                    e.signal >= static_cast<int>(SignalTabelle.size()))
                    continue;
                SignalTabelle[static_cast<size_t>(e.signal)].bild = static_cast<int8_t>(e.aspekt);
                SignalZeichnenEinzelnPr(e.signal, 1);
            }
            return;
        }
        // Codes without a case, such as 19 or 'E', end here and are only logged.
        default:
            ungueltig(p);
            return;
    }
}
