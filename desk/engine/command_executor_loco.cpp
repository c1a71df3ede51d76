// The loco commands (group L) and the binding of a sequence's loco to a command-station slot.
// An SX1 loco (decoder system 0) is driven through its SX byte on bus 0, any other through a
// slot of the KCU with slot commands.
#include <mutex>
#include <vector>

#include "common/desk_preferences.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/loco_slots.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/speed_steps.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/object_protocol.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/paths.h"
#include "platform/sound.h"

namespace {

// SequenzTabelle is used from index 1, so 0 or an index past the end gives nullptr. Callers must
// test for it before touching the sequence.
SequenzDaten* currentSequence() {
    const int s = AktuelleSequenz;
    if (s < 1 || static_cast<size_t>(s) >= SequenzTabelle.size()) return nullptr;
    return &SequenzTabelle[static_cast<size_t>(s)];
}

// The highest step of a decoder system, for a block without its own speed.
int fullStep(int system) {
    switch (system) {
        case 0:
            return 31;
        case 1:
            return 127;
        case 2:
        case 9:
            return 14;
        case 3:
        case 5:
            return 28;
        case 4:
        case 6:
            return 126;
        default:
            return 0;
    }
}

// A km/h value of a timetable may be any number the reader takes: it is compared as it is.
int stepForSpeed(int64_t kmh, const LokDaten& lok) {
    return FahrstufeVonGeschwindigkeitPr(static_cast<float>(kmh), lok.geschwindigkeitZeile);
}

// What one case decided: the new SX byte (SX1) or the slot command's kind and value.
struct Outcome {
    // As long as write stays false, KommandoLokPr sends nothing, whatever the other fields hold. A
    // case that only wants a protocol line sets text alone.
    bool write = false;
    int sxByte = 0;
    int sxAddress = 0;  // for the extra functions: address + 1 or + 2
    int kind = 0;
    int value = 0;
    std::string text;
};

// Commands 35, 36, 123. False when the step is refused (35 above the system's steps).
bool speedRamp(int kommando, LokDaten& lok, int address, int slot, Outcome& out) {
    int step = 0;
    const int64_t p3 = cmd::num3();
    if (kommando == KommandoLokFahrstufe) {
        const int64_t p = cmd::num1();
        // Values above 1024 carry a speed in km/h: 1084 becomes the step for 60 km/h, exactly 1024
        // means stop, and anything below, such as 40, is the step itself.
        step = p == 1024 ? 0 : p > 1024 ? stepForSpeed(p - 1024, lok) : static_cast<int>(p);
    } else if (kommando == KommandoLokBlockGeschwindigkeit) {
        const int64_t block = cmd::num1();
        if (block < 1 || block > kMaxBlocks || !blockInCapacity(static_cast<int>(block))) return false;
        step = stepForSpeed(BlockTabelle[static_cast<size_t>(block)].automatikGeschwindigkeit, lok);
        // The speed lookup gives 0 here when the block sets no usable speed. Taken literally that
        // would halt the loco, so the top step of its system is used instead.
        if (step == 0) step = fullStep(lok.format);
    } else {
        step = stepForSpeed(lok.maxGeschwindigkeit, lok);
    }
    int delay = 0;
    // A delay of 1 counts as given for the block and maximum speed commands, but for command 35 it
    // still selects the loco's automatic delay; there only 2 and up are taken literally.
    if ((kommando == KommandoLokFahrstufe && p3 >= 2) || (kommando != KommandoLokFahrstufe && p3 >= 1))
        delay = static_cast<int>(p3);
    else
        delay = automaticRampDelay(lok);
    if (kommando == KommandoLokFahrstufe) {
        // The system is an index into two tables, so a format above 20 is read as entry 0.
        const int system = lok.format <= 20 ? lok.format : 0;
        // Only command 35 can bring in a freely typed step, so only it is checked. A refusal
        // happens before the target or a ramp is set, and leaves the action not done.
        if (step > decoderSystemNumbers[system][1] || step < 0) {
            cmd::logForAction("Die Fahrstufe  " + std::to_string(step) + " ist für   " +
                              decoderSystemTexts[system] + "    zu hoch!");
            AktionErledigt = 0;
            return false;
        }
    }
    lok.zielFahrstufe = static_cast<int16_t>(step);
    // The ramp does the driving from here on. out.write stays false, so KommandoLokPr adds no
    // speed command of its own that would jump straight to the target.
    BeschleunigungSetzenPr(address, step, delay, slot, lok.format);
    if (kommando == KommandoLokFahrstufe) {
        // The first controller showing this loco takes over the new target too. Controllers are
        // numbered 1 to 60, so entry 0 is skipped.
        for (int n = 1; n <= 60; ++n) {
            if (ReglerTabelle[n].lokName != lok.name) continue;
            ReglerTabelle[n].zielStufe = static_cast<uint8_t>(step);
            break;
        }
    }
    if (kommando == KommandoLokFahrstufe)
        out.text = "fahren auf Fs " + std::to_string(step);
    else if (kommando == KommandoLokBlockGeschwindigkeit)
        out.text = "fahren auf Block-Fs " + std::to_string(step) + ", Block " + cmd::p1();
    else
        out.text = "fahren auf Max-Fs " + std::to_string(step);
    return true;
}

// An emergency stop ends every ramp that drives the loco: a ramp left running would take the
// loco from the stop back up to its old target. A controller's ramp ends as its own stop button
// ends it.
void endRampsOf(int address, bool slotLoco) {
    // The lock is held to the end of the function, including the cancel calls below. The mutex is
    // recursive, so this thread can take it again inside them.
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    std::vector<int> controllers;
    for (auto it = BeschleunigungListe.begin(); it != BeschleunigungListe.end();) {
        // The address alone does not identify a loco: an SX1 loco and a slot loco may carry the
        // same number. The decoder system of the ramp must match as well.
        if (it->adresse != address || (it->decoderSystem > 0) != slotLoco) {
            ++it;
        } else if (it->regler >= 1 && it->regler <= 60) {
            // The controller is only noted here and cancelled after the walk, so nothing the
            // cancel call does to the list can invalidate the iterator.
            controllers.push_back(it->regler);
            ++it;
        } else {
            it = BeschleunigungListe.erase(it);
        }
    }
    for (int c : controllers) ReglerBeschleunigungAbbrechenPr(c);
}

// Called for slot locos only; the SX1 stop is built in KommandoLokPr. The speed value depends on
// the system: 0 for format 1, but 1 for the others. This only fills the outcome, and the command
// is queued by the caller.
void emergencyStop(const LokDaten& lok, SequenzDaten& seq, Outcome& out) {
    if (lok.format == 1) {
        out.write = true;
        out.kind = KcuArtFahrstufe;
        out.value = 0;
    } else {
        for (int n = 1; n <= 60; ++n) {
            if (!ReglerTabelle[n].belegt || ReglerTabelle[n].slot != seq.slot) continue;
            out.write = true;
            out.kind = KcuArtFahrstufe;
            out.value = 1;
            ReglerSperrzeitTabelle[n] = cmd::after(100);
            break;
        }
    }
    seq.slotZeit = cmd::after(2000);
}

// Switches one of 16 functions by changing a single bit in the last known byte, so the other seven
// functions of that byte keep their state. A number outside 1 to 16 leaves the outcome empty and
// nothing is sent.
void extraFunction(bool slotLoco, int address, int slot, Outcome& out) {
    const int64_t n = cmd::num1(), state = cmd::num3();
    if (n < 1 || n > 16) return;
    if (!slotLoco) {
        if (state != 0 && state != 1) return;
        // Functions 1 to 8 lie in the byte after the loco's address, 9 to 16 in the one after
        // that. For address 20, function 11 is bit 2 (value 4) of address 22.
        const int target = n <= 8 ? address + 1 : address + 2;
        const int bit = 1 << (n <= 8 ? n - 1 : n - 9);
        const int old = busByte(0, target);
        out.write = true;
        out.sxAddress = target;
        out.sxByte = state == 0 ? old & ~bit : old | bit;
        out.text = "SUSI Funktion " + cmd::p1() + (state == 0 ? " aus" : " ein");
        return;
    }
    // A slot keeps the same split in two function rows: function 9 is bit 0 of the second row.
    // Unlike the SX1 branch, any state other than 0 switches on.
    const bool high = n > 8;
    const int bit = 1 << (high ? n - 9 : n - 1);
    const int old = cmd::slotImage(high ? cmd::kSlotFunctions2Row : cmd::kSlotFunctions1Row, slot);
    out.write = true;
    out.kind = high ? KcuArtFunktionen2 : KcuArtFunktionen1;
    out.value = state == 0 ? old & ~bit : old | bit;
}

// Runs over several calls. The first finds no job for the loco and starts one; later calls find it
// by name and leave the action open until the job reaches state 17. This keeps a second job from
// being started meanwhile.
void uncouple(const LokDaten& lok, int address, int oldByte, Outcome& out) {
    AktionErledigt = 0;
    for (const EntkuppelnDaten& job : EntkuppelnListe) {
        if (job.name != lok.name) continue;
        if (job.zustand == 17) {
            AktionErledigt = 1;
            out.text = "entkuppeln beendet";
        }
        return;
    }
    startUncoupling(lok.name, address, oldByte);
    out.text = "entkuppeln";
}

// Also works over several calls: the first requests the route and stores an entry, later ones find
// that entry and choose the next action from the route's state. The action is never marked done
// here; the way on goes through setNextAction.
void automaticRun(const std::string& name) {
    AktionErledigt = 0;
    const int64_t route = cmd::num1();
    if (route < 1 || route > kMaxRoute || !routeInCapacity(static_cast<int>(route))) return;
    FahrstrasseDaten& f = FahrstrasseTabelle[static_cast<size_t>(route)];
    const int s = AktuelleSequenz, a = AktuelleAktion;
    for (auto it = AutofahrtListe.begin(); it != AutofahrtListe.end(); ++it) {
        // Sequence and action together identify the entry, so the same route used by another
        // action has its own.
        if (it->sequenz != s || it->aktion != a) continue;
        // The route free again: this entry is an earlier pass's (a timetable that loops comes
        // back to the action after its run ended). It goes, and the route is requested anew.
        if (f.zustand == FahrstrasseZustandFrei) {
            // Erasing invalidates the iterator, so the loop must be left at once. Control then
            // falls through to the new request below.
            AutofahrtListe.erase(it);
            break;
        }
        // The route could not be set: the timetable takes the "nein" branch, and the route is put
        // back to free and the entry dropped, so that a later pass can try again.
        if (f.zustand == FahrstrasseZustandNichtAktivierbar) {
            cmd::setNextAction(cmd::nein());
            f.zustand = FahrstrasseZustandFrei;
            AutofahrtListe.erase(it);
        } else {
            cmd::setNextAction(cmd::ja());
        }
        return;
    }
    f.autofahrtFlag = 1;
    FahrstrasseAktivierenPr(static_cast<int>(route), 1, 0, 1, name, 1, 0);
    AutofahrtDaten e;
    e.fahrstrasse = static_cast<int16_t>(route);
    e.zweitesWort = 0;
    e.startBlock = f.zielBlock;
    e.sequenz = static_cast<int16_t>(s);
    e.aktion = static_cast<int16_t>(a);
    // The factor is widened to 64 bits before multiplying, so a long waiting time cannot overflow
    // an int.
    e.faellig = cmd::after(int64_t{AutofahrtWarteZeit} * 1000);
    e.lokName = name;
    AutofahrtListe.push_back(e);
}

void whistle(const LokDaten& lok, Outcome& out) {
    if (!plat::soundAvailable()) {
        ProtokollMeldungPr("Kein Sound-System vorhanden....");
        out.text = "Pfiff - Kein Sound-System vorhanden...";
        return;
    }
    // A loco without a sound file plays nothing, but the protocol text is still written.
    if (!lok.soundDatei.empty()) plat::playWav(plat::resolvePath(lok.soundDatei));
    out.text = "Pfiff  " + lok.soundDatei + "  aktivieren";
}

// A loco command for the slot: marked as a loco command (protocol code 4) awaiting its
// one-byte answer (flag 1), as the worker's own slot commands are.
void appendLocoSlotCommand(int kind, int value, int slot) {
    KcuAuftragDaten k;
    k.art = static_cast<uint8_t>(kind);
    k.wert = static_cast<uint8_t>(value);
    k.slot = static_cast<uint8_t>(slot);
    k.protokoll = 4;
    k.antwort = 1;
    // The order is filled before the lock is taken, so the list is blocked only for the append.
    std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
    KcuAuftragListe.push_back(k);
}

void slotLogOff(SequenzDaten& seq, Outcome& out) {
    if (seq.slot > 31) return;
    const int n = SequenzSlotReglerPr(AktuelleSequenz);
    // SequenzSlotReglerPr answers 1 to 60 for a controller, 61 for a handheld and 255 for none, so
    // above 99 means nobody is driving the loco. Otherwise the slot is kept, since logging off
    // would take it from that controller.
    if (n > 99) {
        SequenzSlotAbmeldenPr(AktuelleSequenz);
        out.text = "SX2-Lok abmelden";
        return;
    }
    out.text = "SX2-Lok abmelden fehlgeschlagen: Lok liegt auf Regler " + std::to_string(n);
    cmd::logForAction(out.text);
}

}  // namespace

// First finds the loco and, if it needs one, its slot; then the switch fills an Outcome, and a
// single place at the end sends it. The return value is 0 on every path: progress is reported
// through AktionErledigt and the next action.
int KommandoLokPr(int kommando) {
    SequenzDaten* seqp = currentSequence();
    if (seqp == nullptr) return 0;
    SequenzDaten& seq = *seqp;
    const std::string name = cmd::p2();
    // The loco looked up last is this thread's current element of LokListe.
    const bool lastIsSlotLoco = foundLocoIndex >= 0 &&
                                static_cast<size_t>(foundLocoIndex) < LokListe.size() &&
                                LokListe[static_cast<size_t>(foundLocoIndex)].format != 0;
    int address = 0, oldByte = 0;
    // Logging off takes the loco looked up last instead of going through the registration below,
    // which could request a new slot just to give it up.
    if (kommando == KommandoLokSx2Abmelden && lastIsSlotLoco) {
        address = LokListe[static_cast<size_t>(foundLocoIndex)].adresse2;
    } else {
        const LokDaten* lok = findLoco(name, 1);
        if (!lok) {
            AktionErledigt = 0;
            return 0;
        }
        const LokDaten& found = *lok;
        if (found.format != 0) {
            address = found.adresse2;
            // 255 means that no slot is assigned yet. The action stays open, and a later call gets
            // past this point once the sequence holds its slot.
            if (SequenzSlotAnmeldenPr(address, name) == 255) {
                AktionErledigt = 0;
                return 0;
            }
            AktionErledigt = 1;
        } else {
            // An SX1 loco needs no slot; 255 marks the sequence as having none, which also keeps
            // the slot functions below from acting on an old one.
            seq.slot = 255;
            address = found.adresse;
            oldByte = busByte(0, address);
        }
    }
    seq.slotAusstehend = 0;
    if (address <= 0) return 0;
    // Relies on foundLocoIndex still pointing at the loco found above. The entry is needed
    // writable, because some cases store a target step or delay in it.
    LokDaten& lok = LokListe[static_cast<size_t>(foundLocoIndex)];
    const bool slotLoco = lok.format != 0;
    const int slot = seq.slot;
    // The SX byte holds the step in bits 0 to 4, backward in 0x20, light in 0x40 and horn in 0x80.
    // 0x6A is step 10, backward, light on, horn off.
    const int step = oldByte & 0x1F;
    Outcome out;
    out.sxAddress = address;
    auto sx = [&](int value) {
        out.write = true;
        out.sxByte = value;
    };
    auto kcu = [&](int kind, int value) {
        out.write = true;
        out.kind = kind;
        out.value = value;
    };
    // The three slot images are used only by the slot branches; SX1 cases work from oldByte.
    const int light = cmd::slotImage(cmd::kSlotLightRow, slot);
    const int speed = cmd::slotImage(cmd::kSlotSpeedRow, slot);
    const int f1 = cmd::slotImage(cmd::kSlotFunctions1Row, slot);
    switch (kommando) {
        case KommandoLokLichtAus:
            slotLoco ? kcu(KcuArtLicht, 0) : sx(oldByte & ~0x40);
            out.text = "Licht aus";
            break;
        case KommandoLokBeschleunigung:
            lok.befehlVerzoegerung = static_cast<int16_t>(cmd::num3() + TimerJustageL);
            out.text = "Beschleunigung absetzen  " + std::to_string(lok.befehlVerzoegerung);
            break;
        case KommandoLokHornEin:
            slotLoco ? kcu(KcuArtFunktionen1, f1 | 1) : sx(oldByte | 0x80);
            out.text = "Horn ein";
            break;
        case KommandoLokFahrstufe:
        case KommandoLokBlockGeschwindigkeit:
        case KommandoLokHoechstgeschwindigkeit:
            if (!speedRamp(kommando, lok, address, slot, out)) return 0;
            break;
        case KommandoLokNothalt:
            if (slotLoco) {
                emergencyStop(lok, seq, out);
            } else {
                // Clears the five step bits and keeps direction, light and horn: 0x6A becomes
                // 0x60.
                sx(oldByte & 0xE0);
                lok.zielFahrstufe = 0;
            }
            // The ramps are dealt with before the stop is sent at the end of this function.
            endRampsOf(address, slotLoco);
            out.text = "Nothalt";
            break;
        case KommandoLokLichtEin:
            slotLoco ? kcu(KcuArtLicht, 2) : sx(oldByte | 0x40);
            out.text = "Licht ein";
            break;
        case KommandoLokRichtungUmschalten:
            if (slotLoco) {
                const bool backward = speed & 0x80;
                kcu(KcuArtRichtung, backward ? 0 : 128);
                out.text = backward ? "Lok um -> Vorwärts" : "Lok um -> Rückwärts";
            } else if (step == 0) {
                sx(oldByte ^ 0x20);
                out.text = (oldByte & 0x20) ? "Lok um -> Vorwärts" : "Lok um -> Rückwärts";
            }
            break;
        case KommandoLokHornAus:
            slotLoco ? kcu(KcuArtFunktionen1, f1 & ~1) : sx(oldByte & ~0x80);
            out.text = "Horn aus";
            break;
        case KommandoLokPfiff:
            whistle(lok, out);
            break;
        case KommandoLokRueckwaerts:
            if (slotLoco)
                kcu(KcuArtRichtung, 128);
            else if (step == 0)
                sx(oldByte | 0x20);
            out.text = "Lok -> Rückwärts";
            break;
        case KommandoLokHornUmschalten:
            slotLoco ? kcu(KcuArtFunktionen1, f1 ^ 1) : sx(oldByte ^ 0x80);
            out.text = "Horn um";
            break;
        case KommandoLokLichtUmschalten:
            if (slotLoco) {
                const bool on = light & 2;
                kcu(KcuArtLicht, on ? 0 : 2);
                out.text = on ? "Licht um -> Aus" : "Licht um -> Ein";
            } else {
                sx(oldByte ^ 0x40);
                out.text = (oldByte & 0x40) ? "Licht um -> Aus" : "Licht um -> Ein";
            }
            break;
        case KommandoLokVorwaerts:
            if (slotLoco)
                kcu(KcuArtRichtung, 0);
            else if (step == 0)
                sx(oldByte & ~0x20);
            out.text = "Lok -> Vorwärts";
            break;
        case KommandoLokAnhalten:
            break;
        case KommandoLokZusatzfunktion:
            extraFunction(slotLoco, address, slot, out);
            break;
        case KommandoLokEntkuppeln:
            uncouple(lok, address, oldByte, out);
            break;
        case KommandoLokDirektAutofahrt:
            automaticRun(name);
            break;
        case KommandoLokSx2Abmelden:
            if (slotLoco) slotLogOff(seq, out);
            break;
        default:
            return 0;
    }
    // SX1 locos are written to bus 0 directly, slot locos through the order queue. A kind of 0 or
    // a slot above 31 means there is nothing valid to address, so no order is queued.
    if (out.write) {
        if (!slotLoco)
            cmd::commandWrite(0, out.sxAddress, out.sxByte & 0xFF, true);
        else if (out.kind != 0 && slot <= 31)
            appendLocoSlotCommand(out.kind, out.value & 0xFF, slot);
    }
    if (!out.text.empty() && objectProtocolWatchesLoco(lok.name))
        ObjektProtokollZeilePr("Lok " + lok.name + ",    Fahrplan  S: " + cmd::actionRef() + "    " +
                               out.text);
    return 0;
}

// Returns the sequence's slot, or 255 while there is none. It never waits: a missing slot is
// requested once and the caller asks again later.
int SequenzSlotAnmeldenPr(int address, const std::string& name) {
    SequenzDaten* seq = currentSequence();
    if (seq == nullptr) return 255;
    // A request is already under way; without this test each repeated call would queue another.
    if (seq->slotAusstehend) return 255;
    // The name must match too: a slot held for a different loco does not count, and a new one is
    // requested.
    if (seq->lokName == name && seq->slot < 32) {
        if (seq->slot < KcuSlotTabelle.size()) KcuSlotTabelle[seq->slot].lok = AktuelleSequenz;
        return seq->slot;
    }
    // The system comes from the loco looked up last, so findLoco must have run for this same loco
    // beforehand.
    const int system = foundLocoIndex >= 0 && static_cast<size_t>(foundLocoIndex) < LokListe.size()
                           ? LokListe[static_cast<size_t>(foundLocoIndex)].format
                           : 0;
    KcuSlotAnfordernPr(address, system, 255, name, AktuelleSequenz, 0, 0, 0, 0, 0);
    seq->slotAusstehend = 1;
    return 255;
}

int SequenzSlotAbmeldenPr(int sequenz) {
    if (sequenz < 1 || static_cast<size_t>(sequenz) >= SequenzTabelle.size()) return 0;
    SequenzDaten& seq = SequenzTabelle[static_cast<size_t>(sequenz)];
    // The order needs the slot number, so it is queued before the sequence forgets it. Whether the
    // sequence has a slot is not tested here; slotLogOff does that first.
    appendSlotCommand(KcuArtAbmelden, 0, seq.slot);
    seq.slot = 255;
    return 0;
}

int SequenzSlotReglerPr(int sequenz) {
    if (sequenz < 1 || static_cast<size_t>(sequenz) >= SequenzTabelle.size()) return 255;
    const int slot = SequenzTabelle[static_cast<size_t>(sequenz)].slot;
    // A sequence without a slot (255) is held by no controller.
    if (slot > 31) return 255;
    for (int n = 1; n <= 60; ++n)
        if (ReglerTabelle[n].slot == slot) return n;
    // lokAdresse is compared with the slot number here. Every handheld gives the same answer, 61,
    // so the result does not tell which one holds the loco.
    for (const HandreglerDaten& h : HandreglerListe)
        if (h.lokAdresse == slot) return 61;
    return 255;
}

int ReglerVonAdressePr(int address) {
    // Any result below 1 is turned into kNoController, so callers have one value to test for.
    const int n = controllerForAddress(address);
    return n >= 1 ? n : kNoController;
}
