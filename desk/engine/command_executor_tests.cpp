// The test commands (group T): each looks at one condition and sends the sequence to its JA or
// its NEIN action.
#include <algorithm>
#include <mutex>

#include "common/language.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/locos/speed_steps.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_file.h"
#include "layout/timetable_states.h"
#include "platform/sound.h"
#include "platform/text.h"

namespace {

// Decides one condition per test command and sets where the sequence goes on. KommandoTestePr
// presets the NEIN action, asks testHolds, and replaces it with the JA action when the condition
// holds. testHolds reads the operands through the cmd functions and compares them with the layout
// tables, bus bytes, slot image or model clock; an operand outside its range counts as not
// holding. Running a test is not always free of effects: two counter tests load the counter they
// find at zero, the key test uses up the key, and loco tests on a slot loco call
// SequenzSlotAnmeldenPr.
bool inRange(int64_t v, int64_t low, int64_t high) {
    return v >= low && v <= high;
}

// The loco of parameter 2, looked up; nullptr (and the lookup's message) when it is missing.
const LokDaten* locoOfAction() {
    return findLoco(cmd::p2(), 0);
}

// The loco's byte to test: its SX byte, or the slot image byte of `row`. False while a slot loco
// has no slot yet.
bool locoByte(const LokDaten& lok, int row, int& value) {
    if (lok.format == 0) {
        // Format 0 keeps speed, direction, light and horn in one byte, so `row` plays no part here
        // and the callers pick their bits with masks.
        value = busByte(0, lok.adresse);
        return true;
    }
    const int slot = SequenzSlotAnmeldenPr(lok.adresse2, lok.name);
    // `value` is left untouched, so callers must test the result first; the command then takes its
    // NEIN action.
    if (slot == 255) return false;
    value = cmd::slotImage(row, slot);
    return true;
}

// Reads the occupancy bit of a block's detector. False means that the detector's bus, address or
// bit is out of range, not that the block is free, so callers must check the result before they
// use `bit`.
bool detectorBit(const BlockDaten& b, bool& bit) {
    if (!inRange(b.bus, 0, 7) || !inRange(b.adresse, 0, 111) || !inRange(b.bit, 1, 8)) return false;
    // Bits are numbered from 1: for b.bit = 3 the byte 0x04 is shifted right by 2 and gives 1.
    bit = (busByte(b.bus, b.adresse) >> (b.bit - 1)) & 1;
    return true;
}

bool routeHeldBySequence(int route) {
    // The list is searched for the pair of running sequence and route; the same route entered by
    // another sequence does not count.
    const int s = cmd::sequenz();
    return std::any_of(
        SequenzFahrstrasseListe.begin(), SequenzFahrstrasseListe.end(),
        [&](const SequenzFahrstrasseDaten& e) { return e.sequenz == s && e.fahrstrasse == route; });
}

// The condition of one test; false also for operands outside their ranges.
bool testHolds(int kommando) {
    // Held as 64-bit values so that the range checks below come before the casts to int and
    // size_t. The speed test reads cmd::num1() again, without timetableShort.
    const int64_t p1 = timetableShort(cmd::num1()), p3 = timetableShort(cmd::num3());
    const std::string p2 = cmd::p2();
    switch (kommando) {
        case KommandoTesteSxBit: {
            const int64_t bus = cmd::number(p2);
            if (!inRange(p1, 0, 111) || !inRange(bus, 0, 7) || !inRange(p3, 1, 8)) return false;
            return (busByte(static_cast<int>(bus), static_cast<int>(p1)) >> (p3 - 1)) & 1;
        }
        case KommandoTesteBlock: {
            // The fixed limit and the table's capacity must both pass before the index is used;
            // the other table tests keep the same order.
            if (!inRange(p1, 1, 800) || !blockInCapacity(static_cast<int>(p1))) return false;
            const BlockDaten& b = BlockTabelle[static_cast<size_t>(p1)];
            bool bit = false;
            if (!detectorBit(b, bit)) return false;
            switch (timetableStateOf(kommando, p2)) {
                case TimetableState::BlockOccupied:
                    return bit;
                case TimetableState::BlockFree:
                    return !bit;
                case TimetableState::BlockRequested:
                    return b.zustand == 2;
                case TimetableState::BlockAvailable:
                    // State 0 alone is not enough: a block whose detector already reports a train
                    // is not available, even if its state has not followed yet.
                    return b.zustand == 0 && !bit;
                default:
                    return false;
            }
        }
        case KommandoTesteCentrale:
            return busByte(0, 127) != 0;
        case KommandoTesteZaehlerNull: {
            if (!inRange(p1, 1, 255)) return false;
            int32_t& z = ZaehlerTabelle[static_cast<size_t>(p1)];
            // A counter that is not zero goes to NEIN unchanged. At zero it is loaded with p3 and
            // the test goes to JA: with p3 = 4 the first pass is JA and leaves 4, and later passes
            // are NEIN until something brings the counter back to 0.
            if (z != 0) return false;
            z = static_cast<int32_t>(p3);
            return true;
        }
        case KommandoTesteFahrstrasseGestellt: {
            if (!inRange(p1, 1, 999) || !routeInCapacity(static_cast<int>(p1))) return false;
            const FahrstrasseDaten& f = FahrstrasseTabelle[static_cast<size_t>(p1)];
            // A blank parameter 2 accepts the route for whichever loco holds it; otherwise the
            // name must match exactly, blanks included.
            return (f.zustand == 5 || f.zustand == 6) &&
                   (plat::trimBlanks(p2).empty() || f.anforderndeLok == p2);
        }
        case KommandoTesteLokFahrstufe: {
            const LokDaten* lok = locoOfAction();
            if (lok == nullptr) return false;
            // One number carries two kinds of operand. Below 1024 it is the speed step itself,
            // 1024 is standstill, and above that the excess is a speed converted with the loco's
            // own speed row: 1104 means speed 80.
            const int64_t raw = cmd::num1();
            int64_t step = raw;
            if (raw == 1024)
                step = 0;
            else if (raw > 1024)
                step =
                    FahrstufeVonGeschwindigkeitPr(static_cast<float>(raw - 1024), lok->geschwindigkeitZeile);
            // Rejected before the loco byte is fetched, so an impossible step does not register a
            // slot.
            if (step < 0 || step >= 128) return false;
            int v = 0;
            if (!locoByte(*lok, cmd::kSlotSpeedRow, v)) return false;
            // Only the step bits are compared, five for format 0 and seven otherwise, because the
            // same byte also holds the direction. For format 0 the byte 0x25 gives step 5, and a
            // step above 31 can never match.
            return (v & (lok->format == 0 ? 0x1F : 0x7F)) == step;
        }
        case KommandoTesteLokHorn:
        case KommandoTesteLokLicht:
        case KommandoTesteLokVorwaerts: {
            const LokDaten* lok = locoOfAction();
            if (lok == nullptr) return false;
            // The row matters to slot locos only.
            const int row = kommando == KommandoTesteLokHorn    ? cmd::kSlotFunctions1Row
                            : kommando == KommandoTesteLokLicht ? cmd::kSlotLightRow
                                                                : cmd::kSlotSpeedRow;
            int v = 0;
            if (!locoByte(*lok, row, v)) return false;
            if (kommando == KommandoTesteLokHorn) return lok->format == 0 ? (v & 0x80) != 0 : (v & 1) != 0;
            if (kommando == KommandoTesteLokLicht) return lok->format == 0 ? (v & 0x40) != 0 : (v & 2) != 0;
            // Forwards is the cleared direction bit: the format 0 byte 0x25 has 0x20 set, so that
            // loco is not running forwards.
            return lok->format == 0 ? (v & 0x20) == 0 : (v & 0x80) == 0;
        }
        case KommandoTesteTimer: {
            if (!inRange(p1, 1, 255) || !inRange(p3, 0, 3600)) return false;
            const TimerDaten& t = TimerTabelle[static_cast<size_t>(p1)];
            // A timer in a state other than 2 counts as elapsed, so a timer that was never started
            // goes to JA.
            if (t.zustand != 2) return true;
            // Holds already when no more than p3 times 1000 remains: p3 = 5 passes from 5000
            // downwards, p3 = 0 only at the end.
            return t.faelligkeit.remaining() <= static_cast<uint64_t>(p3) * 1000;
        }
        case KommandoTesteFlagge:
            return inRange(p1, 1, 255) && FlaggeTabelle[static_cast<size_t>(p1)] != 0;
        case KommandoTesteLoknameAufBlock: {
            if (!inRange(p1, 1, 800) || !blockInCapacity(static_cast<int>(p1))) return false;
            const BlockDaten& b = BlockTabelle[static_cast<size_t>(p1)];
            // p3 selects which name is compared: 0 the requesting loco, 1 the requesting or
            // sequence loco with the detector also reporting occupied, 2 the displayed loco. Other
            // values go to NEIN.
            if (p3 == 0) return b.anforderndeLok == p2;
            if (p3 == 1) {
                bool bit = false;
                return (b.anforderndeLok == p2 || b.sequenzLok == p2) && detectorBit(b, bit) && bit;
            }
            if (p3 == 2) return b.angezeigteLok == p2;
            return false;
        }
        case KommandoTesteTaster:
            return inRange(p1, 1, 9500) && buttonInCapacity(static_cast<int>(p1)) &&
                   TasterTabelle[static_cast<size_t>(p1)].zustand != 0;
        case KommandoTesteSignal: {
            if (!inRange(p1, 1, 800) || !signalInCapacity(static_cast<int>(p1))) return false;
            const SignalDaten& s = SignalTabelle[static_cast<size_t>(p1)];
            switch (timetableStateOf(kommando, p2)) {
                case TimetableState::SignalHp0:
                    return s.bild == 0;
                case TimetableState::SignalHp1:
                    return s.bild == 1;
                case TimetableState::SignalHp2:
                    return s.bild == 2;
                case TimetableState::SignalSh1:
                    return s.bild == 3;
                case TimetableState::SignalRequested:
                    return !s.anforderndeLok.empty();
                default:
                    return false;
            }
        }
        case KommandoTesteTaste: {
            const std::string key = cmd::p1Text();
            if (key.empty()) return false;
            // Comparing and clearing happen under one lock, so two tests that wait for the same
            // key cannot both use one press.
            std::lock_guard<std::recursive_mutex> lock(TastenMutex);
            const int32_t last = LetzteTaste.load();
            // Only the first character of the operand counts, and case matters. The cast keeps
            // characters above 127 from turning negative, which would never equal the stored key.
            // A different key is left for another test.
            if (last == 0 || last != static_cast<unsigned char>(key[0])) return false;
            LetzteTaste = 0;
            return true;
        }
        case KommandoTesteUhrzeit:
            // The time is compared as hours times 100 plus minutes, so 14:05 is 1405. The test
            // holds from the given time up to midnight, when the value starts again at 0.
            return Modelluhr.hours * 100 + Modelluhr.minutes >= cmd::number(cmd::p1Text());
        case KommandoTesteWeiche: {
            if (!inRange(p1, 1, 800) || !turnoutInCapacity(static_cast<int>(p1))) return false;
            const WeicheDaten& w = WeicheTabelle[static_cast<size_t>(p1)];
            switch (timetableStateOf(kommando, p2)) {
                case TimetableState::TurnoutRequested:
                    return !w.anforderndeLok.empty();
                case TimetableState::TurnoutDiverging:
                    return w.lage == 1;
                case TimetableState::TurnoutStraight:
                    return w.lage == 0;
                default:
                    return false;
            }
        }
        case KommandoTesteDrehscheibe: {
            if (!inRange(p1, 1, 4) || !turntableInCapacity(static_cast<int>(p1))) return false;
            const DrehscheibeDaten& d = DrehscheibeTabelle[static_cast<size_t>(p1)];
            if (!inRange(d.bus, 0, 7) || !inRange(d.adresse, 0, 111)) return false;
            const int v = busByte(d.bus, d.adresse);
            // The top bit must be clear and the lower six bits must equal p3; bit 0x40 is ignored.
            // The byte 0x45 matches p3 = 5, and a p3 above 63 never matches.
            return (v & 0x80) == 0 && (v & 0x3F) == p3;
        }
        case KommandoTesteZaehlerstand: {
            if (!inRange(p1, 1, 255)) return false;
            const int32_t z = ZaehlerTabelle[static_cast<size_t>(p1)];
            switch (timetableStateOf(kommando, p2)) {
                case TimetableState::CounterGreater:
                    return z > p3;
                case TimetableState::CounterLess:
                    return z < p3;
                default:
                    // Unlike the other state tests, a word that is neither greater nor less means
                    // equality here instead of NEIN.
                    return z == p3;
            }
        }
        case KommandoTesteSound:
            return SoundSpieltPr(1) == 1;
        case KommandoTesteLokKategorie: {
            // Checked before the lookup, so a bad category does not bring up the missing-loco
            // message.
            if (!inRange(p1, 0, 20)) return false;
            const LokDaten* lok = locoOfAction();
            return lok != nullptr && lok->kategorie == p1;
        }
        case KommandoTesteLed:
            return inRange(p1, 1, 9999) && ledInCapacity(static_cast<int>(p1)) &&
                   LedTabelle[static_cast<size_t>(p1)].zustand != 0;
        case KommandoTesteZaehlerZufallswert: {
            if (!inRange(p1, 1, 255)) return false;
            // No number below 2 could ever be drawn: NEIN instead of drawing forever.
            if (p3 < 2) {
                cmd::logForAction(languageFileText(kNoRandomValueText) + std::to_string(p1));
                return false;
            }
            int32_t& z = ZaehlerTabelle[static_cast<size_t>(p1)];
            // As with the zero test, a new number is drawn only when the counter has run down, so
            // repeated passes do not disturb a running count.
            if (z != 0) return false;
            z = cmd::randomFromTwo(static_cast<int>(p3));
            ProtokollMeldungPr(" Seq: " + plat::zeroPad(AktuelleSequenz, 2) +
                               ", Akt: " + plat::zeroPad(cmd::nextAction(), 4) + ". Zufallswert für Zähler " +
                               std::to_string(p1) + " ist: " + std::to_string(z));
            return true;
        }
        case KommandoTesteWochentag:
            return inRange(p1, 1, 7) && Modelluhr.weekday == p1;
        case KommandoTesteFahrstrassenNummer: {
            if (!inRange(p1, 1, 999) || !routeInCapacity(static_cast<int>(p1))) return false;
            const int state = FahrstrasseTabelle[static_cast<size_t>(p1)].zustand;
            // Being in the right state is not enough: the running sequence must itself hold the
            // route.
            return (state == 4 || state == 6) && routeHeldBySequence(static_cast<int>(p1));
        }
        case KommandoTesteLokFormat: {
            if (!inRange(p1, 1, 3)) return false;
            const LokDaten* lok = locoOfAction();
            // The operand counts formats from 1 while the table counts from 0, so p1 = 1 asks for
            // format 0.
            return lok != nullptr && lok->format + 1 == p1;
        }
        default:
            return false;
    }
}

}  // namespace

int KommandoTestePr(int kommando) {
    AktionErledigt = 0;
    // With a target above 2999 the next action stays as it was, and the condition is not
    // evaluated, so no counter is loaded and no key is used up.
    if (cmd::ja() > 2999 || cmd::nein() > 2999) return 0;
    // NEIN is set first, so each path that returns false from testHolds already has its target.
    cmd::setNextAction(cmd::nein());
    if (testHolds(kommando)) cmd::setNextAction(cmd::ja());
    return 0;
}

// Only sound 1 can be reported as playing; other numbers, or a machine without sound, give 0.
int SoundSpieltPr(int sound) {
    if (sound != 1 || !plat::soundAvailable()) return 0;
    return plat::wavPlaying() ? 1 : 0;
}
