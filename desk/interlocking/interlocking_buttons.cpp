#include "desk/interlocking/interlocking_buttons.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/object_protocol.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

constexpr int kFirstTurntableButton = 9501;
constexpr int kLastTurntableButton = 9520;
constexpr int kBarrierSwitchBase = 9522;
constexpr int kTurntableStop = 240;

TasterDaten& button(int n) {
    return TasterTabelle[static_cast<size_t>(n)];
}

MessageText busText(int bus, int address) {
    return ", " + messageText(219) + " " + std::to_string(bus) + " (Com " + std::to_string(portOfBus(bus)) +
           "), " + messageText(211) + " " + plat::zeroPad(address, 3);
}

// The members of a group, or the button alone when its group has none.
std::vector<int> groupMembers(int n) {
    std::vector<int> members;
    const int g = button(n).gruppe;
    if (g > 0 && g < kButtonGroupTableSize && TasterGruppeTabelle[g].anzahl > 0) {
        const ButtonGroup& grp = TasterGruppeTabelle[g];
        for (int i = 0; i < grp.anzahl; ++i) {
            const size_t at = static_cast<size_t>(grp.ersterIndex + i);
            if (grp.ersterIndex >= 0 && at < TasterGruppeListe.size())
                members.push_back(TasterGruppeListe[at]);
        }
    }
    return members;
}

// True when every compared position of the on pattern matches the byte (positions 1..8
// stand for bits 7..0; a mask "X" or a pattern character other than "0" / "1" is not compared).
bool patternMatches(const TasterDaten& t, int value) {
    for (int k = 0; k < 8; ++k) {
        const char c = k < static_cast<int>(t.muster1.size()) ? t.muster1[static_cast<size_t>(k)] : ' ';
        const char m = k < static_cast<int>(t.muster3.size()) ? t.muster3[static_cast<size_t>(k)] : '1';
        if (m == 'X' || m == 'x' || (c != '0' && c != '1')) continue;
        if (((value >> (7 - k)) & 1) != (c == '1' ? 1 : 0)) return false;
    }
    return true;
}

void addHoldEntry(int n, int holdMs) {
    TasterZeitListe.push_back(
        {static_cast<int16_t>(n), plat::DueTime::after(static_cast<uint64_t>(std::max(0, holdMs)))});
    button(n).arbeitsWert = static_cast<int32_t>(TasterZeitListe.size());  // its hold entry, 1-based
}

// A turntable command goes through the one write path; the stop answer to the turntable's 0 is
// written while that 0 is evaluated, so it joins the value stored and reported (its echo then
// changes nothing).
// While the desk writes its own stop, the evaluation of that 240 leaves the turntable as it is.
thread_local bool writingOwnStop = false;

bool turntableWrite(int bus, int address, int value) {
    const bool before = writingOwnStop;
    writingOwnStop = value == kTurntableStop;
    const bool written = writeBusLocally(bus, address, value, 6, ObjektTypDrehscheibe);
    writingOwnStop = before;
    return written;
}

}  // namespace

int TasterKlickPr(int n) {
    if (!buttonInCapacity(n)) return 0;
    const TasterDaten& t = button(n);
    MessageText msg;
    if (n > kBarrierSwitchBase) {
        msg = messageText(225) + std::to_string(n - kBarrierSwitchBase) + messageText(t.zustand ? 283 : 284);
    } else {
        // Three digits for a button without a name; a named one is its number and its name.
        const bool named = !plat::trimBlanks(t.name).empty();
        msg = messageText(206) + " " + (named ? std::to_string(n) + "/" + t.name : plat::zeroPad(n, 3));
        msg += " -> " + messageText(t.zustand ? 221 : 220);
    }
    if (t.bus >= 0 && t.adresse > 0) {
        msg += busText(t.bus, t.adresse);
        if (t.bit > 0)
            msg += ", " + messageText(212) + " " + std::to_string(t.bit);
        else
            msg += ", " + messageText(222) + " " + t.muster1 + ", " + messageText(223) + " " + t.muster2;
    }
    if (t.gruppe > 0) {
        msg += ", " + messageText(224) + ": " + std::to_string(t.gruppe);
        for (int m : groupMembers(n))
            if (m != n && buttonInCapacity(m) && button(m).zustand != 0)
                msg += ",  " + messageText(206) + " " + std::to_string(m) + " -> " + messageText(221);
    }
    if (t.haltezeit > 0) {
        const int tenths = (t.haltezeit + 50) / 100;
        msg += "," + messageText(285) + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }
    // The line goes with the switch: logged only once the server has heard of it.
    queueCommand(AuftragDaten{AuftragTaster, n, 3, 6, 0, 0, 0, msg.pack(), msg.str()});
    return 0;
}

namespace {

// The state of push button n; `writeBus` puts a button with an address onto its bus.
// True when the button switched as asked (and, where it must, the server heard of it).
bool setButton(int n, int mode, int source, int tell, bool writeBus) {
    if (n > kMaxButton || !buttonInCapacity(n)) return false;
    TasterDaten& t = button(n);
    if (t.ersteZelle < 0 || t.ersteZelle >= static_cast<int32_t>(TasterZellenListe.size())) return false;
    // The desk's own switching goes to the server: without it the button stays as it is.
    if (writeBus && (t.adresse > 0 || tell != 0) && switchingNeedsServer(206, n)) return false;
    const int8_t vorher = t.zustand;
    if (mode == 1)
        t.zustand = 1;
    else if (mode == 2)
        t.zustand = 0;
    else if (mode == 3)
        t.zustand = t.zustand ? 0 : 1;
    if (t.zustand != 0 && t.haltezeit > 0) addHoldEntry(n, t.haltezeit);
    if (t.zustand == 0 && n > kBarrierSwitchBase && n - kBarrierSwitchBase <= kMaxBarrier &&
        n - kBarrierSwitchBase < static_cast<int>(SchrankeTabelle.size()))
        SchrankeTabelle[static_cast<size_t>(n - kBarrierSwitchBase)].zuegeInnen = 0;
    if (t.adresse > 0) {
        if (!writeBus) {
            TasterZeichnenEinzelnPr(n, 1);
            return true;
        }
        int value = busValueInProgress(t.bus, t.adresse);
        if (t.bit >= 1 && t.bit <= 8) {
            value = t.zustand ? (value | (1 << (t.bit - 1))) : (value & ~(1 << (t.bit - 1)));
        } else if (t.bit == 0) {
            const std::string& muster = t.zustand ? t.muster1 : t.muster2;
            for (int k = 0; k < 8 && k < static_cast<int>(muster.size()); ++k) {
                const char c = muster[static_cast<size_t>(k)];
                if (c == '1') value |= 1 << (7 - k);
                if (c == '0') value &= ~(1 << (7 - k));
            }
        }
        if (!writeBusLocally(t.bus, t.adresse, value & 0xFF, source, ObjektTypTaster)) {
            // The link lost on the way: the button shows what the server has.
            t.zustand = vorher;
            TasterZeichnenEinzelnPr(n, 1);
            return false;
        }
    } else if (t.gruppe > 0) {
        for (int m : groupMembers(n)) {
            if (m == n || !buttonInCapacity(m) || button(m).zustand == 0) continue;
            button(m).zustand = 0;
            TasterZeichnenEinzelnPr(m, 1);
        }
    }
    bool gemeldet = true;
    if (tell != 0 && t.adresse == 0 && !reportToServer(code::Taster, t.zustand, 0, n, 0)) {
        t.zustand = vorher;
        gemeldet = false;
    }
    TasterZeichnenEinzelnPr(n, 1);
    return gemeldet;
}

}  // namespace

int TasterSetzenPr(int n, int mode, int source, int tell) {
    setButton(n, mode, source, tell, true);
    return 0;
}

bool switchButtonFromClick(int n, int mode, int source) {
    return setButton(n, mode, source, 1, true);
}

void showButtonFromServer(int n, int mode) {
    setButton(n, mode, 0, 0, false);
}

bool switchLedBit(int n, int mode, int source) {
    if (!ledInCapacity(n)) return true;
    const LedDaten& l = LedTabelle[static_cast<size_t>(n)];
    MessageText msg = MessageText("LED ") + plat::zeroPad(n, 4);
    if (!l.name.empty()) msg += "/" + l.name;
    if (mode == 99) msg += " -> ein";
    if (mode == 98) msg += " -> aus";
    if ((mode == 98 || mode == 99) && (l.bus > 8 || l.adresse > 111)) return true;
    if ((mode == 98 || mode == 99) && l.adresse > 0 && l.bit > 0 && l.bit <= 8 && l.bus >= 0) {
        msg += busText(l.bus, l.adresse) + ", " + messageText(212) + " " + std::to_string(l.bit);
        removeBusWrites(l.bus, l.adresse);
        int value = busValueInProgress(l.bus, l.adresse);
        value = mode == 99 ? (value | (1 << (l.bit - 1))) : (value & ~(1 << (l.bit - 1)));
        // Not written (the link lost on the way): nothing is logged as switched.
        if (!writeBusLocally(l.bus, l.adresse, value & 0xFF, source, ObjektTypLed, AktuelleSequenz.load(),
                             AktuelleAktion.load()))
            return false;
    }
    ProtokollMeldungPr(msg);
    return true;
}

int LedSchaltenPr(int n, int mode, int source) {
    switchLedBit(n, mode, source);
    return 0;
}

int DrehscheibeTastenPr(int n) {
    return turntableButton(n, StrgTastePr() != 0);
}

int turntableButton(int n, bool ctrlHeld) {
    if (n < kFirstTurntableButton || n > kLastTurntableButton) return 0;
    const int t = (n - kFirstTurntableButton) / 5 + 1;
    const int c = (n - kFirstTurntableButton) % 5;
    if (!turntableInCapacity(t)) return 0;
    DrehscheibeDaten& d = DrehscheibeTabelle[static_cast<size_t>(t)];
    // Without the server no command reaches the turntable, and no button shows one.
    if (c <= 2 && switchingNeedsServer(209, t)) return 0;
    if ((busByte(d.bus, d.adresse) & 0x80) != 0 && !ctrlHeld) {
        ProtokollMeldungPr("Drehscheibe " + std::to_string(t) + "/" + std::to_string(d.adresse) +
                           " ist noch aktiv (noch keine Fertigmeldung).   (Strg-Taste)");
        return 0;
    }
    int command = 0;
    switch (c) {
        case 0:
            command = kTurntableStop;
            break;
        case 1:
            command = (d.zielPosition & 63) | 192;
            break;
        case 2:
            command = ((d.position + 24) % 48) | 192;
            break;
        case 3:
            d.zielPosition = static_cast<int16_t>(d.zielPosition >= 47 ? 0 : d.zielPosition + 1);
            DrehscheibeAnzeigeZeichnenPr(t, d.zielPosition, 1, kTurntableTarget);
            return 0;
        default:
            d.zielPosition = static_cast<int16_t>(d.zielPosition <= 0 ? 47 : d.zielPosition - 1);
            DrehscheibeAnzeigeZeichnenPr(t, d.zielPosition, 1, kTurntableTarget);
            return 0;
    }
    const int16_t vorher = d.steuerTaster;
    d.steuerTaster = static_cast<int16_t>(n);
    if (!turntableWrite(d.bus, d.adresse, command)) {
        d.steuerTaster = vorher;
        return 0;
    }
    if (buttonInCapacity(n)) {
        button(n).zustand = 1;
        TasterZeichnenEinzelnPr(n, 1);
    }
    return 0;
}

void buttonGroupPrePass(int bus, int address, int value, int diff) {
    if (diff == 0) return;
    int lowest = 0;
    while (((diff >> lowest) & 1) == 0) ++lowest;
    const AddressCell* bit0 = addressCell(bus, address, 0);
    ListRef<AdressEintragDaten> start;
    const bool fromBit0 = bit0 != nullptr && bit0->erster && bit0->anzahl > 0;
    if (fromBit0) {
        start = bit0->erster;
    } else {
        for (int y = 0; y < 8 && !start; ++y) {
            if (((diff >> y) & 1) == 0) continue;
            const AddressCell* c = addressCell(bus, address, y);
            if (c != nullptr && c->erster && c->anzahl > 0 && c->erster->art == ObjektTypTasterMulti)
                start = c->erster;
        }
    }
    if (!start) return;
    int number = 0;
    bool found = false;
    for (auto it = start.it; it != AdressEintragListe.end() && it->bus == bus && it->adresse == address;
         ++it) {
        number = it->nummer;
        if (it->art == ObjektTypTasterMulti) {
            found = true;
            break;
        }
    }
    if (found) {
        if (!buttonInCapacity(number)) return;
        std::vector<int> members = groupMembers(number);
        if (members.empty()) members.push_back(number);
        const bool watched = objectProtocolWatches("Taster", number);
        std::string change;
        for (int t : members) {
            if (!buttonInCapacity(t)) continue;
            TasterDaten& td = button(t);
            const bool on = patternMatches(td, value);
            if (on && td.zustand == 0) {
                td.zustand = 1;
                TasterZeichnenEinzelnPr(t, 1);
                change = "-> ein";
            } else if (!on && td.zustand == 1) {
                td.zustand = 0;
                TasterZeichnenEinzelnPr(t, 1);
                change = "-> aus";
            }
            if (watched)
                ObjektProtokollZeilePr("Taster-Multi " + plat::zeroPad(number, 3) + "  (" +
                                       std::to_string(bus) + ":" + plat::zeroPad(address, 3) + ":" +
                                       std::to_string(lowest + 1) + "),  wurde gestellt   " + change);
        }
        return;
    }
    if (!fromBit0 || !buttonInCapacity(number)) return;
    const int g = button(number).gruppe;
    if (g <= 0) return;
    bool switchGroup = false;
    int spared = 0;
    for (int y = 0; y < 8; ++y) {
        if (((diff >> y) & 1) == 0) continue;
        int hit = 0;
        for (int n = 1; n <= kMaxDiagramButton && n < static_cast<int>(TasterTabelle.size()); ++n) {
            const TasterDaten& t = button(n);
            if (t.bus == bus && t.adresse == address && t.bit == y + 1) {
                hit = n;
                break;
            }
        }
        if (hit > 0 && ((value >> y) & 1) != 0) switchGroup = true;
        spared = hit;
    }
    if (!switchGroup) return;
    // The evaluation runs on the worker, which holds the queue's lock already or gets it soon:
    // waiting for it never drops a member's switch-off.
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    for (int m : groupMembers(number)) {
        if (m == spared || !buttonInCapacity(m) || button(m).zustand == 0) continue;
        AuftragDaten a;
        a.code = AuftragTaster;
        a.a1 = m;
        a.a2 = 2;
        a.a3 = 6;
        AuftragsZeitListe.push_back({plat::DueTime::after(200), a});
    }
}

void evaluateButtonBit(int n, int bus, int address, int value, int z) {
    if (!buttonInCapacity(n)) return;
    TasterDaten& t = button(n);
    std::string text;
    if (((value >> z) & 1) != 0) {
        t.zustand = 1;
        TasterZeichnenEinzelnPr(n, 1);
        text = "1  -> ein";
        if (t.haltezeit > 0) {
            addHoldEntry(n, t.haltezeit);
            text += ", Rückstellzeit " + std::to_string(t.haltezeit);
        }
    } else {
        t.zustand = 0;
        TasterZeichnenEinzelnPr(n, 1);
        text = "0  -> aus";
    }
    if (n <= kMaxDiagramButton && objectProtocolWatches("Taster", n))
        ObjektProtokollZeilePr("Taster " + plat::zeroPad(n, 3) + "  (" + std::to_string(bus) + ":" +
                               plat::zeroPad(address, 3) + ":" + std::to_string(z + 1) +
                               "),  wurde gestellt.  Bit " + text);
}

void evaluateLedBit(int n, int bus, int address, int value, int z) {
    if (!ledInCapacity(n)) return;
    const int on = (value >> z) & 1;
    LedDaten& l = LedTabelle[static_cast<size_t>(n)];
    l.zustand = static_cast<int8_t>(on);
    // The bit is the server's (it sent the value, or the desk reported it): a later drawing of
    // the LED, by a block's LED chain, does not tell the server its state again.
    l.gemeldeterZustand = l.zustand;
    LedZellenZeichnenPr(n);
    if (objectProtocolWatches("LED", n))
        ObjektProtokollZeilePr("LED " + plat::zeroPad(n, 3) + "  (" + std::to_string(bus) + ":" +
                               plat::zeroPad(address, 3) + ":" + std::to_string(z + 1) +
                               "),  wurde gestellt.  Bit: " + (on ? "1   -> ein" : "0   -> aus"));
}

int DrehscheibeRueckmeldungPr(int t, int v) {
    if (!turntableInCapacity(t)) return 0;
    DrehscheibeDaten& d = DrehscheibeTabelle[static_cast<size_t>(t)];
    v &= 0xFF;
    // The stop the desk writes itself changes nothing here (the user's target stays), nor does
    // its echo, which the image already holds. A stop another client gave is the table's stop
    // for this desk too: target 0, shown green below.
    if (v == kTurntableStop && writingOwnStop) return 0;
    const int p = (v & 63) > 47 ? 0 : (v & 63);
    if ((v & 0xC0) == 0xC0) {
        d.zielPosition = static_cast<int16_t>(p);
        DrehscheibeAnzeigeZeichnenPr(t, p, 1, kTurntableGreen);
    } else if ((v & 0x40) != 0) {
        d.position = d.zielPosition = static_cast<int16_t>(p);
        DrehscheibeAnzeigeZeichnenPr(t, p, 1, kTurntableBlack);
        if (buttonInCapacity(d.steuerTaster)) {
            button(d.steuerTaster).zustand = 0;
            TasterZeichnenEinzelnPr(d.steuerTaster, 1);
        }
    } else if ((v & 0x03) != 0) {
        DrehscheibeAnzeigeZeichnenPr(t, 100, 1, kTurntableRed);
    } else if ((v & 0x0C) != 0) {
        DrehscheibeAnzeigeZeichnenPr(t, 101, 1, kTurntableRed);
    } else if ((v & 0x80) != 0) {
        DrehscheibeAnzeigeZeichnenPr(t, 0, 1, kTurntableRed);
    } else if (v == 0) {
        turntableWrite(d.bus, d.adresse, kTurntableStop);
    }
    return 0;
}

void evaluateTurntableSecondValue(int t, int v) {
    if (!turntableInCapacity(t)) return;
    const DrehscheibeDaten& d = DrehscheibeTabelle[static_cast<size_t>(t)];
    DrehscheibeAnzeigeZeichnenPr(t, v, 1, v == d.zielPosition ? kTurntableBlack : kTurntableRed);
}
