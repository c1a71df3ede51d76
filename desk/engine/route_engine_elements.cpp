// Setting a checked route and running a released route's deactivation list, one element per
// call, each gated by the route's not-before time.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/engine/route_engine.h"
#include "desk/engine/route_engine_common.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/interlocking/interlocking_signals.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/windows/object_protocol.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sound.h"
#include "platform/text.h"

using namespace routeengine;

namespace {

// True once the not-before time lies behind the program time (none set: at once).
bool notBeforePassed(const FahrstrasseDaten& fs) {
    // A route with no time set passes at once. Both step functions ask this before they do
    // anything else, so a call made too early changes no state and writes no trace, and the same
    // element is tried again on the next call.
    return !fs.nichtVorZeit.isSet() || fs.nichtVorZeit.behind();
}

// Replaces whatever not-before time the route had. Nothing is lost by that, because an element
// runs only once the earlier time has passed and sets at most one wait itself. Negative times
// count as 0, since the cast to unsigned would otherwise turn them into a huge delay.
void waitFrom(FahrstrasseDaten& fs, int64_t ms) {
    fs.nichtVorZeit.setAfter(static_cast<uint64_t>(std::max<int64_t>(0, ms)));
}

// For the route window and its trace, which people read: the interface language's separator.
std::string seconds(int64_t ms, int decimals) {
    return plat::formatShownFraction(static_cast<double>(ms) / 1000.0, decimals);
}

// The aspect an inverted signal stores for the wanted one, -1 when it has none.
int invertedAspect(int kind, int wanted, bool deactivating) {
    // Kind 4 swaps 0 with 2 and 1 with 3, so applying it twice gives the wanted aspect back. Kinds
    // 3 and 6 use the same pairs but have no answer for 3, and none for 1 while deactivating. The
    // two-aspect kinds swap only 0 and 1. The caller skips the element on -1.
    switch (kind) {
        case 1:
        case 2:
        case 5:
        case 7:
            return wanted == 0 ? 1 : wanted == 1 ? 0 : -1;
        case 3:
        case 6:
            if (deactivating && wanted == 1) return -1;
            return wanted == 0 ? 2 : wanted == 1 ? 3 : wanted == 2 ? 0 : -1;
        case 4:
            return wanted == 0 ? 2 : wanted == 1 ? 3 : wanted == 2 ? 0 : wanted == 3 ? 1 : -1;
        default:
            return -1;
    }
}

// The length test must come first: on a shorter name the subtraction below would wrap around. Case
// is ignored, so "horn.WAV" counts as having the ending. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
bool endsWithWav(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".WAV";
}

}  // namespace

// The aspect goes into the record first, because the two calls after it are given only the signal
// number and not the aspect. An aspect for an inverted signal must already be converted here; this
// function stores what it gets.
void SignalZustandSetzenPr(int signal, int aspect) {
    if (!signalInCapacity(signal)) return;
    SignalTabelle[static_cast<size_t>(signal)].bild = static_cast<int8_t>(aspect);
    SignalSchaltenPr(signal, 3);
    SignalZeichnenEinzelnPr(signal, 1);
}

namespace routeengine {

// Carries out one element for both directions; the callers have already checked the route number.
// A case that finds its element unusable breaks out before it fills the trace and object texts.
// The callers then write no row or protocol line for it and still move on to the next element, so
// a bad entry cannot stall the route.
ElementResult carryOutElement(int route, const FahrstrassenElementDaten& e, const std::string& loco,
                              bool deactivating) {
    FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(route)];
    ElementResult out;
    const int n = e.nummer;
    const std::string nr = plat::threeDigits(n);
    bool watched = watchesRoute(route);
    // Called only when something was really switched, and only after the trace columns are set,
    // since it appends to them. With a delay of 250 ms the text shows 0.25 seconds and the route's
    // next step is held back for that time.
    auto switchingWait = [&] {
        waitFrom(fs, fs.verzoegerung);
        out.trace += " : " + languageText(336) + " " + seconds(fs.verzoegerung, 2) + languageText(337);
    };
    switch (e.art) {
        case ObjektTypBlock: {
            if (!blockInCapacity(n)) break;
            watched = watched || objectProtocolWatches("Block", n);
            BlockDaten& b = BlockTabelle[static_cast<size_t>(n)];
            out.trace = columns({languageText(202), nr, languageText(333)});
            // When deactivating, the block is only marked as requested and drawn so; the flags and
            // the route number set further down are left alone. The protocol line is written
            // whatever object is being watched, as long as the protocol is on.
            if (deactivating) {
                b.zustand = BlockZustandAngefordert;
                BlockZeichnenPr(n, FarbTabelle[ColBlockRequested], 1);
                out.object = "Block " + nr + " -> anfordern    Lok: " + loco;
                watched = true;
                break;
            }
            // A block that is requested and occupied keeps that state and the occupied colour.
            // Overwriting it with the plain requested state would lose the occupancy until the
            // detector bit changes again.
            const bool occupied = b.zustand == BlockZustandAngefBelegt;
            if (occupied) {
                BlockZeichnenPr(n, FarbTabelle[ColBlockOccupied], 1);
            } else {
                b.zustand = BlockZustandAngefordert;
                BlockZeichnenPr(n, FarbTabelle[ColBlockRequested], 1);
            }
            // Lets the block give itself up: when its detector reports it free while it is still
            // requested, applyBlockOccupancy releases it, at once or after the TimerJustageF
            // seconds.
            if (fs.automatikFreigabe) b.freigabeFlag = 1;
            // The route number and the flag below work as a pair. When the block becomes occupied,
            // applyBlockOccupancy calls autoRunStep only if the number is above 0 and the flag is
            // set; a report of free clears the flag again, but not the number.
            b.anfordernFahrstrasse = static_cast<int16_t>(route);
            if (fs.autofahrtFlag) b.fahrstrassenFlag = 1;
            out.rxNote = occupied ? ", Zeichnen: BelCol, (=Block-Zustand-Angefordert-Belegt)"
                                  : ", Zeichnen: AgfCol, (=Block-Zustand-Angefordert)";
            out.object = "Block " + nr + " wurde angefordert " +
                         (occupied ? "(Block-Zustand-Angefordert-Belegt)" : "(Block-Zustand-Angefordert)");
            break;
        }
        case ObjektTypWeiche: {
            if (!turnoutInCapacity(n) || (e.wert != "0" && e.wert != "1")) break;
            watched = watched || objectProtocolWatches("Weiche", n);
            const bool diverging = e.wert == "1";
            // Position 1 is diverging, 0 is straight. A turnout already lying right is only
            // logged: no bus write and no delay, so the next element can follow on the next call.
            const bool there = WeicheTabelle[static_cast<size_t>(n)].lage == (diverging ? 1 : 0);
            out.trace =
                columns({languageText(203), nr,
                         "-> " + languageText(there ? (diverging ? 335 : 334) : (diverging ? 216 : 217))});
            out.object = "Weiche " + nr +
                         (there ? (diverging ? "   ist schon ab" : "   ist schon gerade")
                                : (diverging ? "   schalten  -> ab" : "   schalten  -> gerade"));
            if (!there) {
                // Source 3 marks the route as the one that switches; WeicheSchaltenPr writes it as
                // the prefix "FS" in its trace line.
                WeicheSchaltenPr(n, diverging ? 1 : 0, 3);
                switchingWait();
            }
            break;
        }
        case ObjektTypSignal: {
            // The value must be exactly one character from 0 to 3. The tables of aspect names and
            // text numbers below are indexed with it, so this test also keeps those accesses in
            // range.
            if (!signalInCapacity(n) || e.wert.size() != 1 || e.wert[0] < '0' || e.wert[0] > '3') break;
            const int wanted = e.wert[0] - '0';
            if (deactivating && wanted == 3) break;
            watched = watched || objectProtocolWatches("Signal", n);
            const SignalDaten& s = SignalTabelle[static_cast<size_t>(n)];
            // Two numbers are in play from here on: the target is what the record stores and is
            // compared with, the wanted aspect is what the texts name. For an inverted signal of
            // kind 4 and the value 0 the target is 2, while the trace and the protocol still say
            // HP0.
            const int target = s.invertiert != 0 ? invertedAspect(s.art, wanted, deactivating) : wanted;
            if (target < 0) break;
            static const char* const kAspect[4] = {"HP0", "HP1", "HP2", "SH1"};
            static const int kSwitching[4] = {338, 339, 340, 369};
            static const int kAlready[4] = {341, 342, 343, 383};
            const bool there = s.bild == target;
            out.trace = columns(
                {languageText(205), nr, "-> " + languageText(there ? kAlready[wanted] : kSwitching[wanted])});
            out.object = "Signal " + nr + (there ? "   ist schon " : "   schalten  -> ") + kAspect[wanted];
            if (!there) {
                SignalZustandSetzenPr(n, target);
                switchingWait();
            }
            break;
        }
        case ObjektTypTaster: {
            if (!buttonInCapacity(n) || (e.wert != "0" && e.wert != "1")) break;
            watched = watched || objectProtocolWatches("Taster", n);
            const bool on = e.wert == "1";
            // The button call takes 1 for on and 2 for off, unlike the element's own 1 and 0.
            TasterSetzenPr(n, on ? 1 : 2, 3, 1);
            out.trace = columns({languageText(206), nr, languageText(on ? 220 : 221)});
            out.object = "Taster " + nr + (on ? "   -> ein" : "   -> aus");
            break;
        }
        case ObjektTypLed: {
            if (!ledInCapacity(n)) break;
            watched = watched || objectProtocolWatches("LED", n);
            LedDaten& l = LedTabelle[static_cast<size_t>(n)];
            // Any value other than 0 or 1 leaves the LED as it is and only redraws it. The texts
            // below therefore read the state back from the record instead of using the element's
            // value.
            if (e.wert == "0") l.zustand = 0;
            if (e.wert == "1") l.zustand = 1;
            LedZeichnenPr(n, 1, 0);
            out.trace = columns({languageText(208), nr, languageText(l.zustand ? 220 : 221)});
            out.object = std::string("LED ") + nr + (l.zustand ? "   -> ein" : "   -> aus");
            break;
        }
        case ObjektTypFahrstrasse: {
            if (!routeInCapacity(n) || (e.wert != "0" && e.wert != "1")) break;
            const bool request = e.wert == "1";
            // A route may not request itself, and while deactivating it may not release itself
            // either. The one case let through is a route that releases itself while it is being
            // set.
            if (n == route && (request || deactivating)) {
                out.trace = columns(
                    {"Fahrstrasse", nr,
                     deactivating ? "Eigene-Staße: nicht möglich" : "Eigene-Staße: Anfordern nicht möglich"});
                out.object = "Fahrstrasse " + nr + "   -> nicht möglich";
                break;
            }
            out.trace = columns({"Fahrstrasse", nr, request ? "anfordern" : "freigeben"});
            out.object = "Fahrstrasse " + nr + (request ? "   -> anfordern" : "   -> freigeben");
            if (deactivating)
                FahrstrasseAktivierenPr(n, request ? 1 : 0, 0, 0, "", 0, 0);
            else if (request)
                FahrstrasseAktivierenPr(n, 1, 0, 1, routeRequestLoco(n), 0, 0);
            else
                FahrstrasseFreigebenPr(n, "", 1);
            break;
        }
        case ObjektTypVAnzeige: {
            if (!displayInCapacity(n)) break;
            const VAnzeigeDaten& d = VAnzeigeTabelle[static_cast<size_t>(n)];
            for (int i = 0; i < d.zellenAnzahl; ++i) {
                const size_t at = static_cast<size_t>(d.ersteZelle + i);
                // The sign has to be tested on the original number, because a negative first cell
                // has already become a huge index in the cast above. A cell run that reaches past
                // the list is drawn as far as it goes.
                if (d.ersteZelle < 0 || at >= VAnzeigeZellenListe.size()) break;
                const DisplayCell& c = VAnzeigeZellenListe[at];
                ZellenTextZeichnenPr(1, c.x, c.y, e.wert, c.farbe3, c.farbe1, c.breite, c.hoehe);
            }
            out.trace = columns({languageText(255), nr, e.wert});
            out.object = "VAnzeige " + nr + " -> " + e.wert;
            break;
        }
        case ObjektTypSxAdresse: {
            const std::string& v = e.wert;
            if (v.size() < 5 || n < 0 || n > 111) break;
            // Only the characters at places 0, 2 and 4 count; the ones between them are separators
            // and are not checked. "3,1,1" on address 20 means bit 3 on bus 1 set to 1. Letters
            // give numbers outside the ranges tested below and so drop the element.
            const int bit = v[0] - '0', bus = v[2] - '0', value = v[4] - '0';
            if (bit < 1 || bit > 8 || bus < 0 || bus > 8 || (value != 0 && value != 1)) break;
            // Starts from the byte now on the bus so that the other seven bits stay as they are.
            // Bits are numbered from 1: setting bit 3 ors in 4, which turns 00000001 into
            // 00000101.
            int neu = busByte(bus, n);
            neu = value ? (neu | (1 << (bit - 1))) : (neu & ~(1 << (bit - 1)));
            removeBusWrites(bus, n);
            writeBusLocally(bus, n, neu & 0xFF, 3, 0, route, 0);
            out.trace = columns({languageText(229), nr,
                                 languageText(344) + std::to_string(bus) + ",  " + languageText(211) + ": " +
                                     std::to_string(n) + ",  " + languageText(244) + ": " +
                                     std::to_string(bit) + " -> " + std::to_string(value)});
            std::string bits;
            // Highest bit first, so bit 8 stands on the left of the protocol text.
            for (int b = 7; b >= 0; --b) bits += (neu >> b) & 1 ? '1' : '0';
            out.object = std::string(deactivating ? "SX-Adresse " : "sx-Adresse ") + std::to_string(bus) +
                         ":" + nr + ":" + std::to_string(bit) + (value ? "  setzen    " : "  löschen   ") +
                         bits;
            break;
        }
        case ObjektTypPause: {
            // For a pause the element's number is the time in milliseconds, not an object: 1500
            // holds the next element back for 1.5 seconds. A negative number gives no pause.
            const int64_t ms = n < 0 ? 0 : n;
            waitFrom(fs, ms);
            out.trace = columns({languageText(131), "",
                                 deactivating ? " " + languageText(336) + seconds(ms, 2) + languageText(337)
                                              : languageText(336) + seconds(ms, 1) + languageText(337)});
            out.object = "Pause " + seconds(ms, 1) + languageText(337);
            break;
        }
        case ObjektTypLok: {
            // Here the roles are swapped: the value holds the loco's name and the number holds the
            // speed step. An unknown loco is reported and logged, and the route carries on with
            // its next element.
            const std::string& name = e.wert;
            watched = watched || objectProtocolWatchesLoco(name);
            const int step = n;
            if (LokDaten* found = findLoco(name, 0)) {
                LokDaten& lok = *found;
                if (lok.adresse >= 1) {
                    lok.zielFahrstufe = static_cast<int16_t>(step);
                    BeschleunigungSetzenPr(lok.adresse, step, automaticRampDelay(lok), 255, lok.format);
                }
                out.trace = columns({"Lok", name, "fahren auf Fahrstufe " + plat::zeroPad(step, 2)});
                out.object = "Lok  " + name + "  fahren auf Fs " + plat::zeroPad(step, 2);
            } else {
                ProtokollMeldungPr("Lok " + name + " nicht gefunden (Fahrstrasse " + std::to_string(route) +
                                   ")");
                out.trace = columns({"Lok", name, "-nicht gefunden-"});
                out.object = "Lok  " + name + " nicht gefunden!";
            }
            break;
        }
        case ObjektTypDrehscheibe: {
            if (!turntableInCapacity(n)) break;
            watched = watched || objectProtocolWatches("Drehscheibe", n);
            const int64_t position = cmd::number(e.wert);
            if (position < 0 || position > 47) break;
            // The target position must be stored before the key call, which passes on only a key
            // number. Each turntable has five key numbers of its own: turntable 1 gives 9502,
            // turntable 2 gives 9507.
            DrehscheibeTabelle[static_cast<size_t>(n)].zielPosition = static_cast<int16_t>(position);
            DrehscheibeTastenPr(9502 + 5 * (n - 1));
            out.trace = columns(
                {deactivating ? "Drehscheibe" : "Drehscheibe  ", nr, "fahren auf Position " + e.wert});
            out.object = "Drehscheibe " + nr + "   -> Position " + e.wert;
            break;
        }
        case ObjektTypSound: {
            std::string name = e.wert;
            if (!endsWithWav(name)) name += ".wav";
            // Only a plain name inside the sound folder is played.
            const std::string file = "Sound\\" + name;
            // The name test stands first so that the file system is not touched for a name that
            // fails it.
            const bool found = cmd::plainFileName(name) && plat::fileReadable(file);
            if (found) {
                plat::playWav(plat::resolvePath(file));
            } else {
                ProtokollMeldungPr(languageText(492) + name + languageText(493));
            }
            out.trace = columns(
                {deactivating ? "Sound" : "Sound  ", "", found ? name + " abspielen" : "-nicht gefunden-"});
            out.object = file + (found ? "    abspielen" : "    nicht gefunden");
            break;
        }
        case ObjektTypSchranke: {
            if (n < 1 || n > kMaxBarrier || (e.wert != "0" && e.wert != "1")) break;
            watched = watched || objectProtocolWatches("Schranke", n);
            const bool close = e.wert == "0";
            // Barriers are worked through button numbers above 9522, so barrier 1 is button 9523.
            // The element's value 0 means closed and is sent as on (1); 1 means open and is sent
            // as off (2).
            TasterSetzenPr(9522 + n, close ? 1 : 2, 3, 1);
            out.trace = columns({languageText(225), nr, languageText(close ? 794 : 795)});
            out.object = "Schranke " + nr + (close ? "   -> zu" : "   -> auf");
            break;
        }
        default:
            break;
    }
    out.watched = watched;
    return out;
}

}  // namespace routeengine

namespace {

void completeSetting(int route, FahrstrasseDaten& fs) {
    // Keeps manual and timetable routes apart. Any other state is left untouched, which matters
    // when an element has released this very route in the meantime: it must not be turned back
    // into a set one.
    if (fs.zustand == FahrstrasseZustandAnforderungOkManuell)
        fs.zustand = FahrstrasseZustandGestelltManuell;
    else if (fs.zustand == FahrstrasseZustandAnforderungOkFahrplan)
        fs.zustand = FahrstrasseZustandGestelltFahrplan;
    const std::string r = plat::threeDigits(route);
    const std::string closing =
        columns({now(), r, languageText(358), languageText(303), r, languageText(346)});
    routeTraceRow(route, closing, routeTraceFileLine(closing));
}

}  // namespace

void FahrstrasseStellenPr(int route, const std::string& loco) {
    if (!routeInCapacity(route)) return;
    FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(route)];
    if (!notBeforePassed(fs)) return;
    const std::string r = plat::threeDigits(route);
    const std::string header =
        columns({now(), r + "/" + plat::zeroPad(FahrstrasseSchrittNummer, 2), languageText(357)});
    // The header above already holds the old number, so the first step after a passed check shows
    // as 01. The counter is shared, so steps of routes being set side by side are numbered in one
    // sequence, and it wraps from 255 to 0.
    FahrstrasseSchrittNummer = static_cast<uint8_t>(FahrstrasseSchrittNummer + 1);
    // The elements of all routes lie in one list, each route's in a row. No pointer, or a pointer
    // at another route's element, means that this route has nothing left to set.
    if (!fs.aktuelleAktivierung || fs.aktuelleAktivierung->fahrstrasse != route) {
        completeSetting(route, fs);
        if (watchesRoute(route))
            ObjektProtokollZeilePr("Fahrstrasse " + r + " ausführen (aktivieren), Lok " + loco + "," +
                                   std::string(30, ' ') + "----> Strasse ist gestellt <----");
        rxTraceLine("  Fahrstrasse: " + r + " ausführen (aktivieren), Lok  " + loco +
                    ", ----> Strasse ist gestellt <----");
        return;
    }
    // The iterator is kept because the step to the next element starts from it after the element
    // has run. Whatever carryOutElement sets off must therefore not erase this entry from
    // AktivierungsListe. The element itself is copied, so the texts below don't depend on the
    // list.
    const auto current = fs.aktuelleAktivierung.it;
    const FahrstrassenElementDaten element = *current;
    const ElementResult out = carryOutElement(route, element, loco, false);
    rxTraceLine("  Fahrstrasse: " + r + " ausführen (aktivieren), Lok  " + loco + ", " + flat(out.trace) +
                out.rxNote);
    if (out.watched && !out.object.empty() && ObjektProtokollAktiv.load() != 0)
        ObjektProtokollZeilePr("Fahrstrasse " + r + " ausführen (aktivieren), Lok " + loco + ", " +
                               out.object);
    if (!out.trace.empty()) {
        const std::string row = header + "\n" + out.trace;
        std::string held;
        // Read after the element has run; for anything but a block the name stays empty.
        if (element.art == ObjektTypBlock && blockInCapacity(element.nummer))
            held = BlockTabelle[static_cast<size_t>(element.nummer)].anforderndeLok;
        const std::string line =
            routeTraceFileLine(header) + flat(out.trace) + ",  Lok " + loco + ",   Angef: " + held;
        routeTraceRow(route, row, line);
    }
    const auto next = std::next(current);
    // The pointer may now stand on another route's first element. That is noticed only on the next
    // call, after the not-before time, so a delay of the last element still passes before the
    // route counts as set. Only at the very end of the list is the route completed right here.
    if (next != AktivierungsListe.end()) {
        fs.aktuelleAktivierung.it = next;
        fs.aktuelleAktivierung.gesetzt = true;
    } else {
        if (fs.zustand == FahrstrasseZustandAnforderungOkFahrplan) fs.autofahrtFlag = 0;
        completeSetting(route, fs);
    }
}

void FahrstrasseAktionenAusfuehrenPr(int route, const std::string& loco) {
    if (!routeInCapacity(route)) return;
    FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(route)];
    if (!notBeforePassed(fs)) return;
    const std::string r = plat::threeDigits(route);
    const std::string header = columns({now(), r, languageText(332)});
    // Hands the route on to the release states, which give up what its loco holds. It acts only on
    // the two deactivation states, so a second call after the first changes nothing.
    auto toRelease = [&fs] {
        if (fs.zustand == FahrstrasseZustandDeaktivierenManuell)
            fs.zustand = FahrstrasseZustandFreigebenManuell;
        else if (fs.zustand == FahrstrasseZustandDeaktivierenFahrplan)
            fs.zustand = FahrstrasseZustandFreigebenFahrplan;
    };
    const std::string closing =
        columns({now(), r, languageText(345), languageText(303), r, languageText(346)});
    // A route without deactivation elements goes straight to its release, with just the closing
    // row.
    if (!fs.aktuelleDeaktivierung) {
        toRelease();
        routeTraceRow(route, closing, routeTraceFileLine(closing));
        rxTraceLine("  Fahrstrasse: " + r + " ausführen (deaktivieren), Lok  " + loco +
                    ", ----> Strasse ist gestellt (deakt) <----");
        return;
    }
    const auto current = fs.aktuelleDeaktivierung.it;
    // Moves the pointer on, or hands the route to the release after the list's last element.
    auto advance = [&] {
        const auto next = std::next(current);
        if (next != DeaktivierungsListe.end()) {
            fs.aktuelleDeaktivierung.it = next;
        } else {
            toRelease();
            if (watchesRoute(route))
                ObjektProtokollZeilePr("Fahrstrasse " + r + " ausführen (bei deaktivieren), Lok " + loco +
                                       "," + std::string(25, ' ') +
                                       " ----> Strasse wurde zurückgestellt <----");
        }
    };
    // The pointer has run past this route's elements onto those of another. This call only closes
    // the deactivation and must not carry out the foreign element.
    if (current->fahrstrasse != route) {
        toRelease();
        routeTraceRow(route, closing, routeTraceFileLine(closing, 60));
        advance();
        return;
    }
    const FahrstrassenElementDaten element = *current;
    const ElementResult out = carryOutElement(route, element, loco, true);
    rxTraceLine("  Fahrstrasse: " + r + " ausführen (deaktivieren), Lok  " + loco + ", " + out.object);
    if (out.watched && !out.object.empty() && ObjektProtokollAktiv.load() != 0)
        ObjektProtokollZeilePr("Fahrstrasse " + r + " ausführen (deaktivieren), Lok " + loco + ", " +
                               out.object);
    // Comes after the protocol line above, so that after the list's last element the line saying
    // the route is reset follows that element's own. It runs even if the element did nothing,
    // otherwise the same entry would come up on every call.
    advance();
    if (!out.trace.empty()) {
        const std::string row = header + "\n" + out.trace;
        routeTraceRow(route, row, routeTraceFileLine(header) + flat(out.trace));
    }
}
