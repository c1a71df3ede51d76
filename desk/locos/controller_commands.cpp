/*
 * Carries a controller's inputs to its loco and brings the loco's state back onto the controller's
 * window. Speed input passes through ReglerFahrstufeEingabePr into ReglerKommandoPr, which also
 * takes buttons and function keys and splits by protocol: a slot loco's command becomes a server
 * message, an SX loco's command a changed byte on bus 0. The way back is ReglerLokByteAnzeigenPr,
 * which reads the bus image, and ReglerSlotZustandPr, which takes slot values. Both keep the
 * record in ReglerTabelle in step with what they show, so a byte must be in the bus image before
 * it is displayed. The slot command queue is shared and is touched under KcuAuftragMutex.
 */
#include "desk/locos/controller_commands.h"

#include <QImage>

#include "common/language.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_events.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/server/server_state.h"
#include "desk/timetable/timetable_loading.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/text.h"

// Indexed directly by the controller number, which starts at 1.
ReglerClientDaten ReglerClientTabelle[61];
// While a controller's entry here is pending, ReglerKommandoPr drops whatever is asked of its slot
// loco; the first command after that clears the entry.
plat::DueTime ReglerSperrzeitTabelle[101];

namespace {

// Last speed input per controller: time and source (1 spin field, 2 track bar).
struct EntprellDaten {
    plat::DueTime zeit;  // until then the other field's echo is dropped
    // Tells whose events are dropped, not who caused the entry: an input from source 2 stores 1
    // here, an input from another source stores 2.
    int quelle = 0;
};
EntprellDaten ReglerFahrstufeEntprellTabelle[61];

// Stands in for a slot byte that does not exist, so that slotImageByte can return a reference for
// a bad slot or row too.
uint8_t noSlotByte;

// Zero and negative speeds give a bare "0" without a decimal place.
std::string oneDecimal(double v) {
    if (v <= 0.0) return "0";
    return plat::formatShownFraction(v, 1);
}

// Goes from the loco's index to its row in the speed table, where the step is the column. No loco
// (a negative index), no row or a step outside 0..31 gives 0.
float speedOfLoco(int32_t lok, int step) {
    if (lok < 0 || static_cast<size_t>(lok) >= LokListe.size() || step < 0 || step > 31) return 0.0f;
    const int32_t row = LokListe[static_cast<size_t>(lok)].geschwindigkeitZeile;
    if (row < 0 || static_cast<size_t>(row) >= GeschwindigkeitTabelle.size()) return 0.0f;
    return GeschwindigkeitTabelle[static_cast<size_t>(row)][static_cast<size_t>(step)];
}

// Does nothing when the gadget or the picture is missing, so callers need not ask first whether
// the controller's window is open.
void setButtonPicture(int gadget, int image) {
    if (plat::gadgetExists(gadget) && plat::imageExists(image))
        plat::setGadgetPicture(gadget, plat::imageCopy(image));
}

// The other loco (another name) whose SX address is `address`; "" when none.
std::string otherLocoOn(int address, const std::string& own) {
    // Locos are told apart by name, so list entries that share the name of `own` do not count as a
    // conflict.
    for (const LokDaten& l : LokListe)
        if (l.adresse == address && l.name != own) return l.name;
    return std::string();
}

}  // namespace

// After this the next speed input of a controller is taken, whichever field it comes from.
void forgetSpeedInputEchoes() {
    for (EntprellDaten& e : ReglerFahrstufeEntprellTabelle) e = EntprellDaten{};
}

// The clock starts on a byte with a step in its low five bits and stops on a byte that is 0 as a
// whole. 0x45 starts it; 0x40, step 0 with bit 6 set, neither starts nor stops it. A further
// moving byte does not restart a running clock.
void countRunningTime(LokDaten& l, int value) {
    if (value != 0 && (value & 31) != 0 && !l.laufStart.isSet()) {
        l.laufStart = plat::MsStamp::now();
    } else if (value == 0 && l.laufStart.isSet()) {
        // Whole seconds are booked and the rest is dropped: 2999 ms count as 2. The cap keeps a
        // very long run within the 32-bit parameter.
        addRunningSeconds(l, static_cast<int32_t>(std::min<uint64_t>(l.laufStart.age() / 1000, INT32_MAX)));
        l.laufStart.clear();
    }
}

// Returns a reference, so callers both read and write the image through it. A slot above 31, such
// as 255 for none, reads as 0 and a write to it reaches no real slot.
uint8_t& slotImageByte(int slot, int row) {
    if (slot < 0 || slot > 31 || row < 0 || row > 5) {
        // Cleared on each such call, because an earlier caller may have written to it.
        noSlotByte = 0;
        return noSlotByte;
    }
    // The image is two blocks of 96 bytes for 16 slots each, with six rows of 16 bytes per block.
    // Slot 18, row 3 is 1 * 96 + 3 * 16 + 2 = 146.
    return SlotReglerTabelle[(slot / 16) * 96 + row * 16 + slot % 16];
}

// Appends at the end, so commands stay in the order given. The three values are cut to 8 bits; the
// lock is taken here.
void appendSlotCommand(int art, int wert, int slot) {
    KcuAuftragDaten k;
    k.art = static_cast<uint8_t>(art);
    k.wert = static_cast<uint8_t>(wert);
    k.slot = static_cast<uint8_t>(slot);
    std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
    KcuAuftragListe.push_back(k);
}

// The lowest numbered occupied controller wins when several hold the address. As controllers count
// from 1, callers can use the result 0 as "none".
int controllerForAddress(int address) {
    for (int n = 1; n <= kControllerCount; ++n)
        if (ReglerTabelle[n].belegt && ReglerTabelle[n].adresse == address) return n;
    return 0;
}

void sendSx1LocoByte(int address, int sxByte) {
    // The byte the server took is its state now: a layout read shows it, not the one before.
    if (ServerVerbunden && serverSend(proto::locoSx1(address, sxByte)))
        serverstate::busValue(0, address, sxByte);
}

// Draws from the record alone and changes nothing in it, so it also puts a button back after a
// refused command.
void showControllerButtons(int c) {
    const ReglerDaten& r = ReglerTabelle[c];
    setButtonPicture(controllerGadget(c, 6), r.richtung ? 50 : 49);
    setButtonPicture(controllerGadget(c, 7), r.licht ? 51 : 52);
    setButtonPicture(controllerGadget(c, 8), r.horn ? (r.kupplung ? 58 : 53) : 54);
}

// Codes 16..23 and 24..31 are the two groups of function keys, 49/50 direction, 51/52 light, 53/54
// horn, 55 stop, 56 the speed step in `value`, and 138 uncoupling (SX locos only). The slot part
// returns before the bus part begins. Refusals come before the first change to the record.
void ReglerKommandoPr(int32_t value, int c, int code) {
    if (!busInUse(0) || c < 1 || c > kControllerCount) return;
    ReglerDaten& r = ReglerTabelle[c];
    // A slot loco without its slot: direction, light, horn and functions reach nothing, so the
    // buttons keep showing what the loco has, and the user is told why. A stop asks nothing of it.
    if (controllerWithoutSlot(c) && code != 55 && code != 56) {
        sayNoSlot(c);
        // The codes 16..31 are also the gadget numbers of the function keys, so the code itself
        // finds the key to release.
        if (code >= 16 && code <= 31) plat::setGadgetState(controllerGadget(c, code), 0);
        showControllerButtons(c);
        return;
    }
    // Must follow the slot check: a slot loco without its slot may count as not occupied, and the
    // user would then get no word.
    if (!r.belegt) return;
    // Without the server's link nothing reaches the loco: nothing is written or shown as done
    // (the input that asked for it was refused with a word).
    if (serverLinkDown()) return;
    // Set to 1 by LokFahrstufeSchreibenPr; a controller command that got this far takes it back.
    r.lokalGeschrieben = 0;

    if (r.protokoll > 0) {
        plat::DueTime& sperre = ReglerSperrzeitTabelle[c];
        if (sperre.isSet()) {
            if (sperre.pending()) return;
            sperre.clear();
        }
        const int slot = r.slot;
        // `meldung` is the number of the server message, `wert` its value; `art` numbers the
        // command as the queue does, 3 being a speed or stop.
        int art = 0, wert = 0, meldung = 0;
        if (code >= 16 && code <= 23) {
            // A slot loco's function is toggled against the slot image and `value` is ignored,
            // unlike on the bus below. The whole byte is sent: code 18 on 0x01 gives 0x05.
            art = 6, meldung = 8, wert = slotImageByte(slot, 4) ^ (1 << (code - 16));
        } else if (code >= 24 && code <= 31) {
            art = 7, meldung = 9, wert = slotImageByte(slot, 5) ^ (1 << (code - 24));
        } else {
            switch (code) {
                case 49:
                case 50:
                    art = 4, meldung = 7, r.richtung = code == 49 ? 1 : 0;
                    break;
                case 51:
                case 52:
                    art = 5, meldung = 6, r.licht = code == 51 ? 1 : 0;
                    break;
                case 53:
                    art = 6, meldung = 8, wert = slotImageByte(slot, 4) | 1, r.horn = 1;
                    break;
                case 54:
                    art = 6, meldung = 8, wert = slotImageByte(slot, 4) & ~1, r.horn = 0;
                    break;
                case 55:
                    // With a decoderSystem above 1 the value 1 means halt, so a stop sends 1 there
                    // and 0 otherwise. It also starts a pause of 3 seconds in which code 56 is
                    // refused; a time already set is not extended.
                    art = 3, meldung = 4, wert = r.decoderSystem > 1 ? 1 : 0;
                    if (r.decoderSystem > 1 && !r.slotSperrzeit.isSet()) r.slotSperrzeit.setAfter(3000);
                    break;
                case 56:
                    if (r.slotSperrzeit.pending()) return;
                    art = 3, meldung = 4, wert = value;
                    // Skips the value 1, which is the halt: step 5 goes out as 6, while 0 stays 0.
                    // ReglerSlotZustandPr undoes this shift for the display.
                    if (r.decoderSystem != 1 && value > 0) wert = value + 1;
                    break;
                default:
                    return;
            }
        }
        std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
        // An older queued step, direction or light command of this slot is dropped, or it could
        // still follow the newer one. The other codes give -1, which no 8-bit kind in the queue
        // equals.
        const int ersetzt = code == 56                   ? 3
                            : (code == 49 || code == 50) ? 4
                            : (code == 51 || code == 52) ? 5
                                                         : -1;
        for (auto it = KcuAuftragListe.begin(); it != KcuAuftragListe.end();)
            it = it->slot == slot && it->art == ersetzt ? KcuAuftragListe.erase(it) : it + 1;
        if (ServerVerbunden) {
            if (meldung == 6) {
                serverSend(proto::locoSlot(meldung, slot, c, r.licht));
            } else if (meldung == 7) {
                // The controller's delay, which its field sets as the user types it.
                const int delay = r.verzoegerung;
                serverSend(proto::locoSlot(meldung, slot, c, r.richtung, r.aktuelleStufe, delay));
            } else if (meldung != 4 || !ReglerClientTabelle[c].meldeSperrzeit.pending()) {
                // Speed and stop (message 4) are left out while the controller's reporting pause
                // runs; function bytes go out regardless.
                serverSend(proto::locoSlot(meldung, slot, c, wert));
            }
        }
        // Doubled because ReglerSlotZustandPr reads the light from bit 1.
        if (meldung == 6) ReglerSlotZustandPr(slot, 2, r.licht * 2);
        if (meldung == 7) {
            // The record is flipped after the message went out: code 49 sends 1 and leaves 0 in
            // the record, code 50 the reverse. The ramp's turn relies on this when it picks 49 for
            // a record of 1.
            r.richtung ^= 1;
            ReglerSlotZustandPr(slot, 3, r.richtung);
        }
        if (!r.rampe && slot <= 31 && art == 3) r.aktuelleStufe = static_cast<uint8_t>(wert);
        return;
    }

    const int a = r.adresse;
    // Functions sit on a + 1 and a + 2, and the bus image ends at 111 for the evaluation.
    if (a < 1 || a > 109) {
        ProtokollMeldungPr(messageText(201) + " " + std::to_string(c) + " " + messageText(279) +
                           std::to_string(a));
        return;
    }
    // All three bytes are read, but one command changes and writes just one of them: `ziel` and
    // `wertNeu` say which.
    int b0 = busByte(0, a), b1 = busByte(0, a + 1), b2 = busByte(0, a + 2);
    int ziel = a, wertNeu = b0;
    if (code >= 16 && code <= 23) {
        const int bit = 1 << (code - 16);
        // On the bus `value` says whether the function is on, so repeating the command changes
        // nothing. Code 26 with value 1 sets bit 2 of the byte at a + 2.
        b1 = value ? (b1 | bit) : (b1 & ~bit);
        ziel = a + 1, wertNeu = b1;
    } else if (code >= 24 && code <= 31) {
        const int bit = 1 << (code - 24);
        b2 = value ? (b2 | bit) : (b2 & ~bit);
        ziel = a + 2, wertNeu = b2;
    } else {
        switch (code) {
            case 49:
            case 50:
                // A moving loco is not turned at once. The ramp brakes it to 0, even with the ramp
                // option off; rampStep then repeats this command at step 0, where the bit is
                // flipped, and ramps back up to stufeVorUmkehr.
                if (r.aktuelleStufe > 0) {
                    r.umkehrZustand = 1;
                    r.stufeVorUmkehr = r.aktuelleStufe;
                    ReglerBeschleunigungSetzenPr(c, 0);
                    return;
                }
                // Both codes of a pair do the same on the bus, they flip the bit: 0x20 direction,
                // 0x40 light, 0x80 horn.
                b0 ^= 0x20;
                break;
            case 51:
            case 52:
                b0 ^= 0x40;
                break;
            case 53:
            case 54:
                b0 ^= 0x80;
                break;
            case 55:
                // Clears the step and keeps direction, light and horn.
                b0 &= 0xE0;
                break;
            case 56:
                // The top three bits stay as they are: 0xC3 with step 10 becomes 0xCA.
                b0 = (b0 & 0xE0) | (value & 31);
                r.aktuelleStufe = static_cast<uint8_t>(value & 31);
                break;
            case 138: {
                const std::string name = r.lokName;  // the loco on the controller
                // Uncoupling starts from a standstill, and the job then writes its own bytes, so
                // nothing is written here. Its list belongs to the worker thread, so this code
                // must be carried out there.
                if ((b0 & 31) == 0) {
                    ProtokollMeldungPr(messageText(233) + " " + name + messageText(379));
                    startUncoupling(name, a, b0);
                } else {
                    ProtokollMeldungPr(messageText(233) + " " + name + messageText(384));
                }
                return;
            }
            default:
                break;
        }
        wertNeu = b0;
    }
    if (ziel == a) removeBusWrites(0, a, 4, 0);
    // The one write path evaluates and reports the byte (also a reversal at a standstill, which
    // sends no loco message of its own); not written, nothing more is said or shown.
    if (!writeBusLocally(0, ziel, wertNeu, 4, ObjektTypLok)) return;
    if (code == 49 || code == 50) return;
    // The pause holds back just this loco message and the server state that goes with it; the bus
    // write above and the handhelds below are not affected.
    if (!r.meldeSperrzeit.pending()) {
        r.meldeSperrzeit.clear();
        if (ServerZustandMeldenPr(code::Lok, r.protokoll, a, b0, b1)) serverstate::busValue(0, a, b0);
    }
    HandreglerLokMeldenPr(c, a, b0);
}

// The name tells a slot loco that lost or never got its slot from an empty controller. Slots run
// 0..31, so 255 counts as no slot.
bool controllerWithoutSlot(int c) {
    if (c < 1 || c > kControllerCount) return false;
    const ReglerDaten& r = ReglerTabelle[c];
    return r.decoderSystem > 0 && !r.lokName.empty() && (r.belegt == 0 || r.slot > 31);
}

// The missing connection is asked first, because it is the reason that outweighs the other two.
MessageText noSlotReason() {
    return messageText(!ServerVerbunden.load() ? 565 : ComZustandLetzter.load() != 5 ? 671 : 661);
}

// Does not check `c`; callers have done so through controllerWithoutSlot.
void sayNoSlot(int c) {
    ProtokollMeldungPr(" R: " + plat::zeroPad(c, 2) + "  " + ReglerTabelle[c].lokName + ": " +
                       messageText(697) + " (" + noSlotReason() + ")");
}

// Sets the fields to the chosen step, records it and, with the ramp option off, drives the loco to
// it at once. Setting one field can raise an event from the other, which is dropped for 100 ms.
void ReglerFahrstufeEingabePr(int g, int source, int eventType, int c, int gewaehlt) {
    if (c < 1 || c > kControllerCount) return;
    ReglerDaten& r = ReglerTabelle[c];
    if (controllerWithoutSlot(c)) {
        // Nothing drives the loco: the speed fields go back to standing, the displays stay, and
        // the user is told why.
        const int spin = controllerGadget(c, 2), bar = controllerGadget(c, 3);
        // An input of 0, such as the reset below may raise itself, gives no message.
        const bool bewegt = gewaehlt != 0;
        plat::setGadgetText(spin, "0");
        plat::setGadgetState(spin, 0);
        plat::setGadgetState(bar, 0);
        r.gewaehlteStufe = 0;
        if (bewegt) sayNoSlot(c);
        return;
    }
    EntprellDaten& e = ReglerFahrstufeEntprellTabelle[c];
    const uint64_t now = plat::msLineRead();
    const int spin = controllerGadget(c, 2), bar = controllerGadget(c, 3);
    // The step the user set (the command carries it): the fields may show another by now.
    const int stufe = gewaehlt;
    (void)eventType;
    if (source == 2) {
        if (e.quelle == 2 && e.zeit.pendingAt(now)) return;
        plat::setGadgetState(spin, stufe);
        plat::setGadgetText(spin, std::to_string(stufe));
        plat::setGadgetState(bar, stufe);
        // Events from sources other than 2 are now dropped until 100 ms have passed, while further
        // input from source 2 is still taken.
        e = EntprellDaten{plat::DueTime::at(now + 100), 1};
    } else {
        if (e.quelle == 1 && e.zeit.pendingAt(now)) return;
        if (plat::gadgetState(spin) != stufe) {
            plat::setGadgetText(spin, std::to_string(stufe));
            plat::setGadgetState(spin, stufe);
            e = EntprellDaten{plat::DueTime::at(now + 100), 2};
        }
    }
    (void)g;
    r.gewaehlteStufe = static_cast<uint8_t>(stufe);
    // With the ramp option on, the input ends as the chosen step in the record: no command is sent
    // from here and the displays of the driven step stay.
    if (!r.rampe) {
        ReglerKommandoPr(stufe, c, 56);
        plat::setGadgetText(controllerGadget(c, 4), std::to_string(stufe));
        if (r.belegt) {
            if (r.protokoll > 0) {
                const double km = GeschwindigkeitVonFahrstufePr(r.decoderSystem, stufe, c);
                // A step outside the decoder's range leaves the last speed standing.
                if (km != kStepOutOfRange) plat::setGadgetText(controllerGadget(c, 5), oneDecimal(km));
            } else if (source != 3 || stufe < 32) {
                // The speed table ends at step 31 and gives 0 beyond it; for source 3 such a step
                // leaves the display alone.
                plat::setGadgetText(controllerGadget(c, 5), oneDecimal(speedOfLoco(r.lok, stufe)));
            }
        }
    }
    if (r.tachoOption) TachoZeichnenPr(c, controllerGadget(c, 0), 1);
    controllerTextColours(c);
}

void showSx1ControllersFromBusImage() {
    // The worker's ramp walk sets the same steps: a ramp resumed after the log-in runs beside this.
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    for (int c = 1; c <= kControllerCount; ++c) {
        ReglerDaten& r = ReglerTabelle[c];
        if (!r.belegt || r.protokoll != 0 || r.adresse <= 0 || !controllerMasked(c)) continue;
        // Forced, so the speed fields are set even with the ramp option on, and redrawn, so the
        // buttons are set even where the flags already agree.
        ReglerLokByteAnzeigenPr(c, r.adresse, 1, 1);
        // The fields show the server's step: a step chosen before the outage, hidden now, would
        // be driven to by the next click on the step display.
        if (r.beschleunigung == 0) r.gewaehlteStufe = r.zielStufe = r.aktuelleStufe;
    }
}

// Takes the byte from the bus image, not from the caller. `force` sets the speed fields although
// the ramp option reserves them for the user's choice; `redraw` repaints buttons whose state did
// not change.
void ReglerLokByteAnzeigenPr(int c, int address, int force, int redraw) {
    if (c < 1 || c > kControllerCount || LokListe.empty() || address == 0) return;
    ReglerDaten& r = ReglerTabelle[c];
    const int v = busByte(0, address);
    const int stufe = v & 31;
    const float km = speedOfLoco(r.lok, stufe);
    // Set before the window is asked for, so the step follows the bus without one. The direction,
    // light and horn flags are updated only further down, when the gadgets exist.
    r.aktuelleStufe = static_cast<uint8_t>(stufe);
    const int rampBox = controllerGadget(c, 11);
    if (!plat::gadgetExists(rampBox)) return;
    // The ramp option as the user set it (its box sets the record).
    if (force || r.rampe == 0) {
        plat::setGadgetText(controllerGadget(c, 2), std::to_string(stufe));
        plat::setGadgetState(controllerGadget(c, 2), stufe);
        plat::setGadgetState(controllerGadget(c, 3), stufe);
    }
    plat::setGadgetText(controllerGadget(c, 4), std::to_string(stufe));
    plat::setGadgetText(controllerGadget(c, 5), plat::formatShownFraction(static_cast<double>(km), 1));
    if (r.tachoOption) TachoZeichnenPr(c, controllerGadget(c, 0), 1);
    // Bits 5, 6 and 7 are direction, light and horn: 0xA5 is step 5, direction 1, light off, horn
    // on.
    const uint8_t bits[3] = {static_cast<uint8_t>((v >> 5) & 1), static_cast<uint8_t>((v >> 6) & 1),
                             static_cast<uint8_t>((v >> 7) & 1)};
    controllerTextColours(c);
    uint8_t* flags[3] = {&r.richtung, &r.licht, &r.horn};
    for (int i = 0; i < 3; ++i) {
        if (bits[i] == *flags[i] && !redraw) continue;
        *flags[i] = bits[i];
        const int g = controllerGadget(c, 6 + i);
        if (i == 0) setButtonPicture(g, bits[i] ? 50 : 49);
        if (i == 1) setButtonPicture(g, bits[i] ? 51 : 52);
        if (i == 2) setButtonPicture(g, bits[i] ? (r.kupplung ? 58 : 53) : 54);
    }
}

// Shows the byte after the loco's address, bit 0 on gadget 16 up to bit 7 on gadget 23. It reads
// the image and writes nothing to the bus.
void ReglerFunktionenAnzeigenPr(int c) {
    if (c < 1 || c > kControllerCount) return;
    const int v = busByte(0, ReglerTabelle[c].adresse + 1);
    for (int i = 0; i < 8; ++i)
        if (plat::gadgetExists(controllerGadget(c, 16 + i)))
            plat::setGadgetState(controllerGadget(c, 16 + i), (v >> i) & 1);
}

// The same for the second group: the byte at the address + 2 on gadgets 24..31.
void ReglerFunktionen2AnzeigenPr(int c) {
    if (c < 1 || c > kControllerCount) return;
    const int v = busByte(0, ReglerTabelle[c].adresse + 2);
    for (int i = 0; i < 8; ++i)
        if (plat::gadgetExists(controllerGadget(c, 24 + i)))
            plat::setGadgetState(controllerGadget(c, 24 + i), (v >> i) & 1);
}

// `value` is the whole loco byte, with direction, light and horn, not just the step. It is written
// first, since the display below reads it back from the bus image.
void LokFahrstufeSchreibenPr(int address, int value) {
    if (!busAddressValid(0, address)) return;
    // The one write path: evaluated (a controller on the loco follows it) and reported.
    if (!writeBusLocally(0, address, value & 0xFF, 11, ObjektTypLok)) return;
    for (int n = 1; n <= kControllerCount; ++n) {
        ReglerDaten& r = ReglerTabelle[n];
        if (r.adresse != address) continue;
        if (r.belegt && controllerMasked(n)) {
            r.lokalGeschrieben = 1;
            ReglerLokByteAnzeigenPr(n, address, 0, 0);
            if (r.lok >= 0 && static_cast<size_t>(r.lok) < LokListe.size())
                countRunningTime(LokListe[static_cast<size_t>(r.lok)], value);
        }
        break;
    }
}

// Result 1 lets the function keys be used, 0 refuses them. Kinds 21 and 39 check the address + 1
// and + 2; kinds 20, 33 and 37 only inform the user and end in 0. A slot loco, or one whose
// function addresses are already registered, passes at once.
int ReglerAdresskonfliktPruefenPr(int c, int kind) {
    if (c < 1 || c > kControllerCount) return 0;
    const ReglerDaten& r = ReglerTabelle[c];
    if (r.protokoll > 0 || r.funktionAdressenRegistriert) return 1;
    if (r.lok < 0 || static_cast<size_t>(r.lok) >= LokListe.size()) return 0;
    const LokDaten& l = LokListe[static_cast<size_t>(r.lok)];
    if (kind == 21 || kind == 39) {
        const int plus = kind == 21 ? 1 : 2;
        // A loco without functions in this group needs no address for them, so it is refused
        // without a message.
        if ((kind == 21 ? l.funktionen1 : l.funktionen2) == 0) return 0;
        const std::string andere = otherLocoOn(r.adresse + plus, l.name);
        if (andere.empty()) return 1;
        // The address belongs to another loco: refused (not merely logged), or a function key
        // would rewrite that loco's speed and direction byte.
        ProtokollMeldungPr(messageText(662) + std::to_string(r.adresse + plus) + messageText(663) + andere);
        return 0;
    }
    if (kind == 20 || kind == 33 || kind == 37) {
        const std::string andere = otherLocoOn(r.adresse + 1, l.name);
        if (!andere.empty())
            ProtokollMeldungPr(messageText(662) + std::to_string(r.adresse + 1) + messageText(663) + andere);
        showMessageBox(languageText(636), languageText(637) + std::to_string(r.adresse) + languageText(638) +
                                              "\n" + languageText(662) + std::to_string(r.adresse + 1) +
                                              languageText(663) + andere);
    }
    return 0;
}

// `k` says what `v` holds: 1 speed, 2 light, 3 direction, 4 and 5 the function bytes, 6 the slot
// in the title. The handhelds are told first, even when no controller turns out to show the slot.
void ReglerSlotZustandPr(int s, int k, int v) {
    if (s < 0 || s > 32) return;
    int c = SlotTabelle[s].regler;
    if (c == 0) return;
    slotStateToHandhelds(s);
    // 255 means the controller is not known yet: it is searched by slot and stored, so the next
    // call finds it directly.
    if (c == 255) {
        c = 0;
        for (int n = 1; n <= kControllerCount; ++n)
            if (ReglerTabelle[n].belegt && ReglerTabelle[n].slot == s) {
                c = n;
                break;
            }
        if (c == 0) return;
        SlotTabelle[s].regler = static_cast<int16_t>(c);
    }
    if (c < 1 || c > kControllerCount) return;
    ReglerDaten& r = ReglerTabelle[c];
    const int g = controllerGadget(c, 0);
    auto text = [](int gadget, const std::string& t) {
        if (plat::gadgetExists(gadget)) plat::setGadgetText(gadget, t);
    };
    switch (k) {
        case 1: {
            const int format = slotImageByte(s, 0);
            int stufe = v;
            // In these formats 1 is the halt and a step is sent one higher: 6 is step 5, 0 stays
            // 0. In the other formats the value is the step itself.
            if (format >= 1 && format != 4) {
                if (v == 1) {
                    text(g + 4, "Hlt");
                    // A halt reported for the slot starts the same 3 second pause as the stop
                    // command. The return leaves aktuelleStufe at the step before the halt.
                    if (!r.slotSperrzeit.isSet()) r.slotSperrzeit.setAfter(3000);
                    return;
                }
                stufe = v >= 2 ? v - 1 : 0;
            }
            text(g + 4, std::to_string(stufe));
            // With the ramp option on, the speed fields hold the user's target and must not follow
            // the driven step.
            if (plat::gadgetExists(g + 11) && r.rampe == 0) {
                text(g + 2, std::to_string(stufe));
                if (plat::gadgetExists(g + 2)) plat::setGadgetState(g + 2, stufe);
                if (plat::gadgetExists(g + 3)) plat::setGadgetState(g + 3, stufe);
            }
            const double km = GeschwindigkeitVonFahrstufePr(SlotTabelle[s].decoderSystem, stufe, c);
            // Leaves before the record is changed, so aktuelleStufe keeps the last valid step.
            if (km == kStepOutOfRange) return;
            text(g + 5, oneDecimal(km));
            if (r.tachoOption) TachoZeichnenPr(c, g, 1);
            r.aktuelleStufe = static_cast<uint8_t>(stufe);
            break;
        }
        case 2:
            r.licht = (v >> 1) & 1;
            setButtonPicture(g + 7, r.licht ? 51 : 52);
            break;
        case 3:
            r.richtung = v == 1 ? 1 : 0;
            setButtonPicture(g + 6, r.richtung ? 50 : 49);
            break;
        case 4:
            if (!plat::gadgetExists(g + 16)) break;
            // Bit 0 of the first function byte is the horn and also the first function key, so
            // both are set from it.
            r.horn = v & 1;
            setButtonPicture(g + 8, r.horn ? 53 : 54);
            for (int i = 0; i < 8; ++i) plat::setGadgetState(g + 16 + i, (v >> i) & 1);
            break;
        case 5:
            if (!plat::gadgetExists(g + 24)) break;
            for (int i = 0; i < 8; ++i) plat::setGadgetState(g + 24 + i, (v >> i) & 1);
            break;
        case 6:
            if (plat::windowExists(controllerWindow(c)) && s < 32) markControllerTitleSlot(c, s);
            break;
        default:
            break;
    }
}

// Returns `s` itself when a sequence or a handheld holds the slot, else 255. The controllers are
// not asked.
int SlotBelegtPr(int s) {
    // The sequences' slots are the worker's (its slot answers and the timetable's loads and
    // reloads write them): the window thread reads them with the worker stopped.
    bool sequenceHolds = false;
    withWorkerStopped([&] {
        for (int i = 1; i <= SequenzAnzahl && i < static_cast<int>(SequenzTabelle.size()); ++i)
            sequenceHolds = sequenceHolds || SequenzTabelle[static_cast<size_t>(i)].slot == s;
    });
    if (sequenceHolds) return s;
    return handheldHoldsSlot(s) ? s : 255;
}

// Puts each slot loco on a masked controller through the assignment again. Does nothing until
// StartPhase is 0.
void ReglerSlotNeuAnmeldenPr() {
    if (StartPhase != 0) return;
    for (int n = 1; n <= kControllerCount; ++n)
        if (controllerMasked(n) && ReglerTabelle[n].decoderSystem > 0) ReglerLokZuweisenPr(n);
}
