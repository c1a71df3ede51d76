#include "desk/locos/acceleration_ramps.h"

#include <algorithm>

#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_events.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/multiple_traction.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"

std::list<BeschleunigungDaten> BeschleunigungListe;
std::recursive_mutex BeschleunigungListeMutex;
std::list<EntkuppelnDaten> EntkuppelnListe;
std::list<KupplungZeitDaten> KupplungZeitListe;

namespace {

int32_t naechsteId = 0;

// `ms` after now (a negative pause is none).
plat::DueTime later(uint64_t now, int64_t ms) {
    return plat::DueTime::at(now + static_cast<uint64_t>(std::max<int64_t>(0, ms)));
}

bool due(const plat::DueTime& faellig, uint64_t now) {
    return !faellig.isSet() || faellig.passedAt(now);
}

// Pause after a slot ramp step, by the delay.
int32_t slotPause(int d) {
    if (d < 6) return d;
    if (d < 16) return d / 3;
    if (d < 32) return d / 2;
    if (d < 64) return d;
    return 2 * d;
}
// Pause before the way back after a direction change of a slot loco.
int32_t slotReversalPause(int d) {
    if (d < 6) return d + 500;
    if (d < 16) return d / 3 + 600;
    if (d < 32) return d / 2 + 700;
    if (d < 64) return d + 800;
    return 2 * d + 1000;
}

void enableCombo(int c, bool on) {
    const int g = controllerGadget(c, 1);
    if (plat::gadgetExists(g)) plat::disableGadget(g, !on);
}

void redrawController(int c) {
    if (!plat::windowExists(controllerWindow(c))) return;
    controllerTextColours(c);
    plat::redrawWindow(controllerWindow(c));
}

std::list<BeschleunigungDaten>::iterator entryOf(int c) {
    const int32_t id = ReglerTabelle[c].beschleunigung;
    if (id == 0) return BeschleunigungListe.end();
    for (auto it = BeschleunigungListe.begin(); it != BeschleunigungListe.end(); ++it)
        if (it->id == id) return it;
    return BeschleunigungListe.end();
}

// A loco byte written by the desk outside a controller command, through the one write path
// (evaluated and reported), shown on the loco's controller. False when it was not written.
bool writeJobByte(int address, int value, int source) {
    if (!writeBusLocally(0, address, value & 0xFF, source, ObjektTypLok)) return false;
    if (const int c = controllerForAddress(address)) ReglerLokByteAnzeigenPr(c, address, 0, 0);
    return true;
}

struct UncouplingStep {
    int next;
    int32_t pause;
};
const UncouplingStep kUncoupling[17] = {{2, 500},  {3, 1000}, {4, 2000},  {5, 1000}, {6, 1000}, {7, 500},
                                        {8, 2000}, {9, 2000}, {10, 2000}, {11, 500}, {12, 500}, {13, 500},
                                        {14, 500}, {15, 500}, {16, 500},  {17, 500}, {0, 0}};

int uncouplingByte(int zustand, int b) {
    static const int kSpeed[17] = {0, 0, 2, 1, 0x80, 0, 0, 2, 3, 4, 5, 4, 3, 2, 1, 0, 0};
    switch (zustand) {
        case 1:
        case 6:
            return b ^ 0x20;
        case 2:
        case 7:
            return b | 1;
        case 16:
            return b & 0x60;
        default:
            return (b & 0xE0) | kSpeed[zustand - 1];
    }
}

// The second part: the uncoupling jobs.
void uncouplingStep(uint64_t now) {
    for (auto it = EntkuppelnListe.begin(); it != EntkuppelnListe.end();) {
        EntkuppelnDaten& j = *it;
        if (j.pausiert || !due(j.faellig, now)) {
            ++it;
            continue;
        }
        if (j.zustand < 1 || j.zustand >= 17) {
            it = EntkuppelnListe.erase(it);
            continue;
        }
        const int16_t byte = static_cast<int16_t>(uncouplingByte(j.zustand, j.byte) & 0xFF);
        if (!writeJobByte(j.adresse, byte, 20)) {
            ++it;  // held until the log-in, as in an outage
            continue;
        }
        j.byte = byte;
        const UncouplingStep& s = kUncoupling[j.zustand - 1];
        j.faellig = later(now, s.pause);
        j.zustand = static_cast<uint8_t>(s.next);
        ++it;
    }
}

// The third part: electric couplings switched off when their time is up.
void couplingStep(uint64_t now) {
    // Each due entry goes before its write, whose evaluation of the coupling bit clears the
    // address's entries; without the server it comes back and waits for the log-in (the coupling
    // stays powered on the layout until the server hears of it).
    std::vector<KupplungZeitDaten> held;
    for (;;) {
        const auto it = std::find_if(KupplungZeitListe.begin(), KupplungZeitListe.end(),
                                     [&](const KupplungZeitDaten& k) { return due(k.faellig, now); });
        if (it == KupplungZeitListe.end()) break;
        const KupplungZeitDaten entry = *it;
        KupplungZeitListe.erase(it);
        if (!writeJobByte(entry.adresse, busByte(0, entry.adresse) & 0x7F, 19)) held.push_back(entry);
    }
    KupplungZeitListe.insert(KupplungZeitListe.end(), held.begin(), held.end());
}

// The controller that shows the loco of an automatic ramp entry, 0 when none.
int controllerShowing(const BeschleunigungDaten& e) {
    if (e.decoderSystem == 0) return controllerForAddress(e.adresse);
    for (int n = 1; n <= kControllerCount; ++n)
        if (ReglerTabelle[n].belegt && ReglerTabelle[n].slot == e.slot) return n;
    return 0;
}

// Controller `c` drives no ramp any more (its entry is gone): it stands at the step last driven.
void forgetControllerRamp(int c) {
    ReglerDaten& r = ReglerTabelle[c];
    r.beschleunigung = 0;
    r.rampeAktiv = 0;
    r.umkehrZustand = 0;
    r.stufeVorUmkehr = 0;
    r.tachoZiel = 0;
    r.zielStufe = r.gewaehlteStufe = r.aktuelleStufe;
    enableCombo(c, true);
}

// Without the server's link a ramp reaches no loco. A controller's ramp ends where it stands
// and says why: the user sees it and drives on. An automatic run's or a timetable's ramp (a brake
// before a red signal among them) and an uncoupling job are held instead, nothing sent, and the
// word is said once per outage: route and reservation code start a brake only once, so a ramp
// ended here would leave a loco the server kept running at the step where the brake was cut.
// Set while the link is down, so that a cycle with the link up walks the lists for held entries
// only once after an outage (under BeschleunigungListeMutex).
bool rampsHeld = false;

void holdRampsWithoutServer() {
    rampsHeld = true;
    for (auto it = BeschleunigungListe.begin(); it != BeschleunigungListe.end();) {
        const int c = it->regler;
        if (c < 1 || c > kControllerCount) {
            if (!it->pausiert) {
                it->pausiert = true;
                if (const int b = controllerShowing(*it)) {
                    ReglerTabelle[b].rampeAktiv = 0;
                    redrawController(b);
                }
                switchingNeedsServer(229, it->adresse);
            }
            ++it;
            continue;
        }
        it = BeschleunigungListe.erase(it);
        ReglerDaten& r = ReglerTabelle[c];
        forgetControllerRamp(c);
        if (r.protokoll == 0 && r.belegt) ReglerLokByteAnzeigenPr(c, r.adresse, 1, 0);
        switchingNeedsServer(201, c);
        redrawController(c);
    }
    for (EntkuppelnDaten& j : EntkuppelnListe) {
        if (j.pausiert) continue;
        j.pausiert = true;
        switchingNeedsServer(229, j.adresse);
    }
}

// After the log-in the held ramps go on from the loco's step as the server has it (the bus image
// was fetched before the link counts as up). An uncoupling job does not pick up its back and
// forth where it was cut: it ends with its stop byte on the server's byte.
void resumeHeldRamps(uint64_t now) {
    if (!rampsHeld) return;
    rampsHeld = false;
    for (BeschleunigungDaten& e : BeschleunigungListe) {
        if (!e.pausiert) continue;
        e.pausiert = false;
        e.faellig = plat::DueTime::at(now);
    }
    for (auto it = EntkuppelnListe.begin(); it != EntkuppelnListe.end();) {
        if (!it->pausiert) {
            ++it;
            continue;
        }
        const int address = it->adresse;
        it = EntkuppelnListe.erase(it);
        writeJobByte(address, uncouplingByte(16, busByte(0, address)) & 0xFF, 20);
    }
}

// One step of ramp entry `e`; false when the routine ends for this cycle.
bool rampStep(std::list<BeschleunigungDaten>::iterator& it, uint64_t now) {
    BeschleunigungDaten& e = *it;
    const int A = e.adresse, c = e.regler, s = e.slot, sys = e.decoderSystem;
    int d = e.verzoegerung, T = e.ziel, V = 0, W = 0;
    const bool slotLok = sys > 0;
    const int format = slotLok ? slotImageByte(s, 0) : 0;
    if (!slotLok) {
        V = busByte(0, A);
        W = V & 31;
    } else if (s > 31) {
        e.faellig = later(now, 500);
        return false;
    } else {
        V = slotImageByte(s, 3);
        W = V & 127;
        if (format != 4 && T > 0) ++T;
    }
    const bool changed = W != T;
    const bool accelerating = W < T;
    if (W < T)
        ++W;
    else if (W > T)
        --W;
    if (highestStep(sys) > 31 && s <= 31) {
        const int k = d < 3 ? 4 : d == 3 ? 3 : d == 4 ? 2 : d == 5 ? 1 : 0;
        for (int i = 0; k > 0 && i < 2; ++i) {
            if (W + k < T)
                W += k;
            else if (W - k > T)
                W -= k;
        }
        if (format != 4 && W == 1) W = accelerating ? 2 : 0;
    } else {
        const int k = d < 3 ? 4 : d == 3 ? 3 : 0, step = d < 3 ? 2 : 1;
        for (int i = 0; k > 0 && i < 2; ++i) {
            if (W + k < T)
                W += step;
            else if (W - k > T)
                W -= step;
        }
        if (slotLok && format != 4 && W == 1) W = accelerating ? 2 : 0;
    }

    if (changed && !slotLok) {
        if (d < 2) e.verzoegerung = d = 2;
        e.faellig = later(now, 42 * d);
        V = W | (V & 0xE0);
        // The step goes the one write path (evaluated, reported); a step the link cannot take
        // waits for the next cycle, which holds the ramp while the link is down.
        if (!writeBusLocally(0, A, V & 0xFF, 11, ObjektTypLok)) {
            ++it;
            return true;
        }
        if (const int b = controllerForAddress(A)) {
            ReglerTabelle[b].rampeAktiv = 1;
            ReglerLokByteAnzeigenPr(b, A, 0, 0);
            DoppeltraktionFolgenPr(b, V);
        }
        HandreglerLokMeldenPr(c, A, V);
        sendSx1LocoByte(A, V);
        if (c >= 1 && c <= kControllerCount) {
            ReglerTabelle[c].aktuelleStufe = static_cast<uint8_t>(W);
            ReglerTabelle[c].rampeAktiv = 1;
        }
        ++it;
        return true;
    }
    if (changed) {
        if (d == 0) {
            W = T;
            e.faellig = later(now, 17);
        } else {
            e.faellig = later(now, slotPause(d));
        }
        int b = 0;
        for (int n = 1; n <= kControllerCount; ++n)
            if (ReglerTabelle[n].belegt && ReglerTabelle[n].slot == s) {
                b = n;
                break;
            }
        if (b != 0) SlotTabelle[s].regler = static_cast<int16_t>(b);
        {
            std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
            if (ServerVerbunden) serverSend(proto::locoSlot(4, s, b, W));
            uint8_t& speed = slotImageByte(s, 3);
            speed = static_cast<uint8_t>(W + (speed & 0x80));
            ReglerSlotZustandPr(s, 1, W);
        }
        if (b != 0) {
            ReglerTabelle[b].aktuelleStufe = static_cast<uint8_t>(W);
            ReglerTabelle[b].rampeAktiv = 1;
        }
        ++it;
        return true;
    }

    // Target reached.
    if (c >= 1 && c <= kControllerCount) {
        ReglerDaten& r = ReglerTabelle[c];
        r.beschleunigung = 0;
        it = BeschleunigungListe.erase(it);
        enableCombo(c, true);
        r.tachoZiel = 0;
        if (r.umkehrZustand == 1) {
            ReglerKommandoPr(0, c, r.richtung ? 49 : 50);
            // The flag follows what was written: the evaluation may have shown it already.
            if (r.protokoll == 0) r.richtung = static_cast<uint8_t>((busByte(0, r.adresse) >> 5) & 1);
            ReglerBeschleunigungSetzenPr(c, r.stufeVorUmkehr);
            for (BeschleunigungDaten& neu : BeschleunigungListe)
                if (neu.id == r.beschleunigung)
                    neu.faellig = later(now, neu.decoderSystem > 0 ? slotReversalPause(neu.verzoegerung)
                                                                   : 70 * neu.verzoegerung + 500);
            r.umkehrZustand = 2;
            r.stufeVorUmkehr = 0;
        } else if (r.umkehrZustand == 2) {
            r.umkehrZustand = 0;
            r.rampeAktiv = 0;
            redrawController(c);
        } else if (r.rampeAktiv) {
            r.rampeAktiv = 0;
            redrawController(c);
        }
    } else {
        it = BeschleunigungListe.erase(it);
    }
    return true;
}

}  // namespace

void ReglerBeschleunigungSetzenPr(int n, int target) {
    if (n < 1 || n > kControllerCount) return;
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    ReglerDaten& r = ReglerTabelle[n];
    // A controller that holds no loco has no address to ramp: its ramp would write the byte of
    // address 0 and tell the server of a loco there.
    if (r.belegt == 0) return;
    auto alt = entryOf(n);
    if (alt != BeschleunigungListe.end()) BeschleunigungListe.erase(alt);
    BeschleunigungDaten e;
    e.adresse = r.adresse;
    e.ziel = static_cast<int16_t>(target & 0xFF);
    e.verzoegerung = r.verzoegerung;
    e.regler = static_cast<uint8_t>(n);
    e.slot = r.slot;
    e.decoderSystem = r.decoderSystem;
    e.id = ++naechsteId;
    BeschleunigungListe.push_back(e);
    r.zielStufe = static_cast<uint8_t>(target & 0xFF);
    r.beschleunigung = e.id;
    enableCombo(n, false);
}

int automaticRampDelay(const LokDaten& lok) {
    if (lok.befehlVerzoegerung >= 1) return lok.befehlVerzoegerung;
    // The adjustment is any 32-bit number a preference file holds: added in 64 bits.
    return static_cast<int>((int64_t{lok.verzoegerung} + TimerJustageL) & 0xFF);
}

void BeschleunigungSetzenPr(int address, int target, int delay, int slot, int decoderSystem) {
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    for (BeschleunigungDaten& e : BeschleunigungListe) {
        if (e.adresse != address) continue;
        // The entry becomes automatic: its controller no longer owns a running ramp.
        if (e.regler >= 1 && e.regler <= kControllerCount && ReglerTabelle[e.regler].beschleunigung == e.id) {
            ReglerTabelle[e.regler].beschleunigung = 0;
            enableCombo(e.regler, true);
        }
        e.ziel = static_cast<int16_t>(target & 0xFF);
        e.verzoegerung = delay & 0xFF;
        e.regler = 0;
        return;
    }
    BeschleunigungDaten e;
    e.adresse = static_cast<int16_t>(address);
    e.ziel = static_cast<int16_t>(target & 0xFF);
    e.verzoegerung = delay & 0xFF;
    e.slot = static_cast<uint8_t>(slot);
    e.decoderSystem = static_cast<uint8_t>(decoderSystem);
    e.id = ++naechsteId;
    BeschleunigungListe.push_back(e);
}

void ReglerBeschleunigungAbbrechenPr(int n) {
    if (n < 1 || n > kControllerCount) return;
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    ReglerDaten& r = ReglerTabelle[n];
    r.zielStufe = 0;
    r.aktuelleStufe = 0;
    auto it = entryOf(n);
    if (it != BeschleunigungListe.end()) {
        it->ziel = 0;
        r.umkehrZustand = 0;
        r.rampeAktiv = 0;
        redrawController(n);
        return;
    }
    BeschleunigungListe.remove_if(
        [&](const BeschleunigungDaten& e) { return e.decoderSystem > 0 && e.slot == r.slot; });
    enableCombo(n, true);
}

void setRunningRampDelay(int n, int delay) {
    if (n < 1 || n > kControllerCount) return;
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    auto it = entryOf(n);
    if (it != BeschleunigungListe.end()) it->verzoegerung = delay;
}

int BeschleunigungAusfuehrenPr() {
    const uint64_t now = plat::msLineRead();
    {
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        if (serverLinkDown()) {
            holdRampsWithoutServer();
        } else {
            resumeHeldRamps(now);
        }
        for (auto it = BeschleunigungListe.begin(); it != BeschleunigungListe.end();) {
            if (it->pausiert || !due(it->faellig, now)) {
                ++it;
                continue;
            }
            if (!rampStep(it, now)) return 0;
        }
    }
    uncouplingStep(now);
    couplingStep(now);
    return 0;
}

void startUncoupling(const std::string& name, int address, int sxByte) {
    EntkuppelnListe.push_back(EntkuppelnDaten{name, static_cast<int16_t>(address),
                                              static_cast<int16_t>(sxByte), 1, plat::DueTime::after(0)});
}

void clearRampLists() {
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    BeschleunigungListe.clear();
    EntkuppelnListe.clear();
    KupplungZeitListe.clear();
    // A controller whose ramp went with the list is free to be driven again; a direction change
    // it was braking for goes with the ramp, or its next ramp would turn the loco by itself.
    for (int c = 1; c <= kControllerCount; ++c) {
        if (ReglerTabelle[c].beschleunigung == 0 && ReglerTabelle[c].umkehrZustand == 0) continue;
        ReglerTabelle[c].beschleunigung = 0;
        ReglerTabelle[c].tachoZiel = 0;
        ReglerTabelle[c].rampeAktiv = 0;
        ReglerTabelle[c].umkehrZustand = 0;
        ReglerTabelle[c].stufeVorUmkehr = 0;
        enableCombo(c, true);
    }
}

void endControllerRamps() {
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    const auto controllersSlot = [](int slot) {
        for (int n = 1; n <= kControllerCount; ++n)
            if (ReglerTabelle[n].slot == slot) return true;
        return false;
    };
    BeschleunigungListe.remove_if([&](const BeschleunigungDaten& e) {
        return (e.regler >= 1 && e.regler <= kControllerCount) ||
               (e.decoderSystem > 0 && e.slot <= 31 && controllersSlot(e.slot));
    });
    for (int c = 1; c <= kControllerCount; ++c) {
        if (ReglerTabelle[c].beschleunigung == 0 && ReglerTabelle[c].rampeAktiv == 0) continue;
        forgetControllerRamp(c);
        redrawController(c);
    }
}

void removeTimetableRamps() {
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    BeschleunigungListe.remove_if([](const BeschleunigungDaten& b) { return b.regler == 0; });
}
