/*
 * Carries a changed bus byte into everything that depends on a loco: controller windows, horn
 * sounds, coupling timers, running time, diagram arrows and the following locos of multiple
 * traction. The entry kind picks the work, and per-byte visit marks keep a loco that is both on a
 * controller and in the database from being handled twice. The followed lead reaches
 * DoppeltraktionFolgenPr through the globals foundLocoIndex and followingLeadName, so callers set
 * them first and put foundLocoIndex back afterwards. The automatic run is a separate path: it
 * starts from an occupied block and sets ramps for locos.
 */
#include "common/desk_preferences.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/locos/speed_steps.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace {

// Sounds on the rising edge of bit 7 only: the bit must be in diff and set in value. With diff
// 0x80, value 0x85 plays the file and value 0x05, the release, stays silent.
void hornSound(const LokDaten& l, int value, int diff) {
    if ((diff & 0x80) && (value & 0x80) && l.hornSound && plat::soundAvailable() && !l.soundDatei.empty())
        plat::playWav(l.soundDatei);
}

// Bit 7 set queues a timer entry for the address; bit 7 clear drops every entry of that address,
// so a coupling switched off early leaves no timer behind. Adding does not look for an existing
// entry.
void coupling(int address, int value) {
    if (value & 0x80) {
        KupplungZeitListe.push_back(
            KupplungZeitDaten{plat::DueTime::after(8000), static_cast<int16_t>(address)});
    } else {
        KupplungZeitListe.remove_if([&](const KupplungZeitDaten& k) { return k.adresse == address; });
    }
}

// Null for a controller number out of range and for a controller whose loco is not in the list.
// The pointer goes into LokListe itself, so it must not be kept beyond the evaluation: a database
// load swaps the list while the worker stands.
LokDaten* locoOf(int c) {
    if (c < 1 || c > kControllerCount) return nullptr;
    const int32_t i = ReglerTabelle[c].lok;
    return i >= 0 && static_cast<size_t>(i) < LokListe.size() ? &LokListe[static_cast<size_t>(i)] : nullptr;
}

// The first block that shows a loco with this address has its arrows drawn anew.
void redrawArrows(int address, int value) {
    // Block numbers start at 1, so row 0 is passed over.
    for (size_t b = 1; b < BlockTabelle.size(); ++b) {
        const BlockDaten& blk = BlockTabelle[b];
        if (blk.angezeigteLok.empty() || blk.drmLokNummer != address) continue;
        if (blk.pfeilAnzahl > 0) {
            drawOnDiagram([&] {
                for (int i = 0; i < blk.pfeilAnzahl; ++i) {
                    const size_t p = static_cast<size_t>(blk.ersterPfeil + i);
                    // A block's arrow range may reach past the end of the arrow list; drawing then
                    // stops there.
                    if (p >= BlockPfeilListe.size()) break;
                    const BlockArrow& a = BlockPfeilListe[p];
                    LokPfeilZeichnenPr(static_cast<int>(b), a.x, a.y, a.art, value, 1);
                }
            });
        }
        // The search ends at the first matching block even when it has no arrows to draw.
        return;
    }
}

}  // namespace

// Matches the address against the lead address of each active set whose lead was found in the loco
// list. The first match is enough: DoppeltraktionFolgenPr goes through all sets itself and serves
// each active one with this lead's name. Controller 0 tells it to take the lead from the two
// globals set here.
bool multipleTractionCheck(int bus, int address, int bit, int value) {
    (void)bit;
    if (bus != 0 || address >= 104) return false;
    const int32_t vorher = foundLocoIndex;
    for (int n = 1; n <= 8; ++n) {
        const DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        if (!d.aktiv || d.fuehrungsAdresse != address || d.lokIndex[1] < 0) continue;
        foundLocoIndex = d.lokIndex[1];
        followingLeadName = d.lok[1];
        DoppeltraktionFolgenPr(0, value);
        foundLocoIndex = vorher;
        return true;
    }
    foundLocoIndex = vorher;
    return false;
}

void locoBusEntry(int kind, int number, int flag, int bus, int address, int value, int bit, int diff) {
    switch (kind) {
        case 20: {
            const int c = number;
            if (c < 1 || c > kControllerCount) return;
            // Stands before the first-visit test because bit 7 need not be the first changed bit
            // of the byte; inside that test a coupling change could be missed.
            if (bit == 7 && flag == 1) coupling(address, value);
            // The controller follows the byte once, at its first changed bit; a byte the image holds
            // already (a controller wrote it) leaves the window as it is.
            if (firstVisitInEvaluation(kVisitControllerBase + c) && controllerMasked(c) &&
                ReglerTabelle[c].belegt && busByte(bus, address) != value) {
                setBusByte(bus, address, value);
                ReglerLokByteAnzeigenPr(c, address, 0, 0);
                // The loco's horn sounds and its sets follow once per byte: its database entry on
                // the same address (kind 37) shares the visit and does neither again.
                LokDaten* l = locoOf(c);
                // The offset in LokListe is the number a kind 37 entry carries, so both kinds take
                // the same mark: the loco at place 5 uses kVisitDatabaseLocoBase + 5 in either
                // branch. Without a loco there is no horn, and DoppeltraktionFolgenPr finds no
                // valid index to follow.
                if (l == nullptr ||
                    firstVisitInEvaluation(kVisitDatabaseLocoBase + static_cast<int>(l - LokListe.data()))) {
                    if (l != nullptr) hornSound(*l, value, diff);
                    DoppeltraktionFolgenPr(c, value);
                }
            }
            // Bit 5 is the direction bit, as in DoppeltraktionFolgenPr; other bits leave the
            // arrows as they are.
            if (bit == 5) redrawArrows(address, value);
            if (LokDaten* l = locoOf(c)) countRunningTime(*l, value);
            return;
        }
        case 21:
        case 39:
            if (number >= 1 && number <= kControllerCount && controllerMasked(number) &&
                ReglerTabelle[number].belegt) {
                // The byte enters the image before the display call, which is given only the
                // controller number and not the value.
                setBusByte(bus, address, value);
                if (kind == 21)
                    ReglerFunktionenAnzeigenPr(number);
                else
                    ReglerFunktionen2AnzeigenPr(number);
            }
            return;
        case 33:
            if (bit == 7) coupling(address, value);
            return;
        case 37: {
            if (number < 0 || static_cast<size_t>(number) >= LokListe.size()) return;
            // If a controller entry has taken the mark already, its branch did the horn, the
            // following and the running time, so nothing is left to do here.
            if (!firstVisitInEvaluation(kVisitDatabaseLocoBase + number)) return;
            LokDaten& m = LokListe[static_cast<size_t>(number)];
            // Every active set led by m follows, as it would for controller 0.
            {
                const int32_t vorher = foundLocoIndex;
                foundLocoIndex = number;
                followingLeadName = m.name;
                DoppeltraktionFolgenPr(0, value);
                foundLocoIndex = vorher;
            }
            hornSound(m, value, diff);
            countRunningTime(m, value);
            return;
        }
        default:
            return;
    }
}

// Looks for automatic runs over the route that block b requests and starts a ramp for each loco
// found. An entry starting in b itself is left out, and one whose loco is unknown is passed over
// without ending the loop.
void autoRunStep(int b) {
    if (b < 1 || static_cast<size_t>(b) >= BlockTabelle.size()) return;
    const BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
    const int route = blk.anfordernFahrstrasse;
    const int32_t vorher = foundLocoIndex;
    for (const AutofahrtDaten& e : AutofahrtListe) {
        if (e.fahrstrasse != route || e.startBlock == b) continue;
        LokDaten* found = findLoco(e.lokName, 0);
        if (!found) continue;
        LokDaten& l = *found;
        int stufe = 0;
        // The block's own speed comes first, then the general AutofahrtBlockSpeed; both are turned
        // into a step through the loco's own speed row, so two locos may get different steps for
        // one speed. With both at 0, AutofahrtBlockFs is used directly as a step, and if that is 0
        // too the step is 26.
        if (blk.automatikGeschwindigkeit != 0)
            stufe = FahrstufeVonGeschwindigkeitPr(blk.automatikGeschwindigkeit, l.geschwindigkeitZeile);
        else if (AutofahrtBlockSpeed != 0)
            stufe = FahrstufeVonGeschwindigkeitPr(AutofahrtBlockSpeed, l.geschwindigkeitZeile);
        else
            stufe = AutofahrtBlockFs > 0 ? AutofahrtBlockFs : 26;
        const int verzoegerung = AutofahrtAnfahrDel > 0 ? AutofahrtAnfahrDel : l.verzoegerung;
        l.zielFahrstufe = static_cast<int16_t>(stufe);
        const int sequenz = AktuelleSequenz;
        // Slot 255 is passed on when the current sequence number lies outside the table.
        const int slot = sequenz >= 0 && static_cast<size_t>(sequenz) < SequenzTabelle.size()
                             ? SequenzTabelle[static_cast<size_t>(sequenz)].slot
                             : 255;
        BeschleunigungSetzenPr(l.adresse, stufe, verzoegerung, slot, l.format);
        ProtokollMeldungPr("Lok-Autofahrt: " + l.name + "(" + std::to_string(l.adresse) +
                           "). Lok fahren auf Fahrstufe: " + std::to_string(stufe) + "(" +
                           std::to_string(blk.automatikGeschwindigkeit) + " KmH) über Block " +
                           plat::zeroPad(b, 3) + " mit Verz. " + std::to_string(verzoegerung));
    }
    foundLocoIndex = vorher;
}
