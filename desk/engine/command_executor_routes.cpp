// The route commands (group E): a sequence requests a route for its loco, answers from the
// route's state on its following turns, and releases the routes it holds.
#include <mutex>

#include "common/language.h"
#include "common/message_log.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/object_protocol.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_file.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

// The log lines of commands 20 and 125: " Fahrstraße 2: frei für Lok V 200, fährt wieder an auf
// Fahrstufe 20" and " ...: noch nicht frei für Lok V 200, hält an. Zielfahrstufe 20".
constexpr int kRouteGrantedText = 304;
constexpr int kLocoStartsAgainText = 308;
constexpr int kRouteNotGrantedText = 309;
constexpr int kLocoStopsText = 310;

// Each head ends right before the action reference, which objectLine adds, and each ending passed
// with it therefore begins with the closing bracket.
constexpr const char* kHeadRequest = " anfordern,  Fahrplan  S: ";
constexpr const char* kHeadDirect = " direkt anfordern,  Fahrplan  S: ";
constexpr const char* kHeadWait = " anfordern + warte,  Fahrplan  S: ";
constexpr const char* kHeadRelease = " freigeben,  Fahrplan  S: ";

// Puts head, action reference and ending together, for watched routes only. Route 12 is written as
// 0012.
void objectLine(int route, const std::string& head, const std::string& ending) {
    if (!objectProtocolWatches("Fahrstrasse", route)) return;
    ObjektProtokollZeilePr("Fahrstrasse " + plat::zeroPad(route, 4) + head + cmd::actionRef() + ending);
}

// Writes to the receive trace, independently of the object protocol: a route need not be watched
// to appear here. The line carries the millisecond counter and the time of day.
void traceLine(int route, const std::string& ending) {
    if (!traceSwitch.load()) return;
    rxTrace.writeLine(plat::zeroPad(plat::msCounterRead(), 8) + " - " + plat::formatDate("%hh:%ii:%ss") +
                      "  Fahrplan  S: " + cmd::actionRef() + ", Fahrstrasse " + plat::zeroPad(route, 4) +
                      ending);
}

// Notes that this sequence holds the route. Entries go to the end, so the list keeps the order of
// granting, on which the release of the first route depends. A route granted twice stands in it
// twice.
void remember(int route) {
    SequenzFahrstrasseListe.push_back(SequenzFahrstrasseDaten{cmd::sequenz(), route});
}

// Removes all matching entries, doubles included. With ofThisSequenceOnly the notes of other
// sequences about the same route stay.
void forget(int route, bool ofThisSequenceOnly) {
    const int s = cmd::sequenz();
    SequenzFahrstrasseListe.remove_if([&](const SequenzFahrstrasseDaten& e) {
        return e.fahrstrasse == route && (!ofThisSequenceOnly || e.sequenz == s);
    });
}

// More than a test: requestWithStop reads foundLocoIndex, so this search must come right before
// it.
bool locoFound(const std::string& name) {
    return findLoco(name, 0) != nullptr;
}

// The new state has no case of its own in request or requestWithStop, so the message is not
// repeated on each following turn.
void notDefined(int route, FahrstrasseDaten& f) {
    ProtokollMeldungPr("Fahrstrasse " + std::to_string(route) + " gibt es nicht!");
    f.zustand = FahrstrasseZustandUnbekannt2;
}

// 16, 17, 124, 143: request, then JA or NEIN from the route's state.
void request(int kommando, int route, const std::string& loco, int p3) {
    // Works over several turns. A free route is only activated on the first one; a later turn
    // finds the state that followed from it and picks the next action. Until then AktionErledigt
    // stays 0 and the action comes round again. States without a case, such as those between
    // request and answer, simply wait.
    FahrstrasseDaten& f = FahrstrasseTabelle[static_cast<size_t>(route)];
    const bool direct = kommando == KommandoFahrstrasseDirektAnfordern;
    const bool waits = kommando == KommandoFahrstrasseAnfordernWarte;
    const bool traced =
        kommando == KommandoFahrstrasseAnfordern || kommando == KommandoFahrstrasseAnfordernUeberZaehler;
    const std::string head = direct ? kHeadDirect : kHeadRequest;
    AktionErledigt = 0;
    switch (f.zustand) {
        case FahrstrasseZustandFrei:
            FahrstrasseAktivierenPr(route, 1, 0, 1, loco, 0, 0);
            // For the request through a counter this is the one place that sets the automatic
            // release, since KommandoFahrstrassePr leaves the flag alone there.
            if (p3 == 1) f.automatikFreigabe = 1;
            objectLine(route, waits ? kHeadWait : head, ")  für " + loco + ", ist inaktiv");
            if (traced) traceLine(route, " anfordern für Lok: " + loco + ", ist inaktiv");
            break;
        case FahrstrasseZustandAnforderungOkFahrplan:
        case FahrstrasseZustandGestelltFahrplan: {
            // The waiting command is not content with an accepted request; it gives no answer
            // until the route is actually set. The other commands take the accepted request as
            // enough.
            if (waits && f.zustand == FahrstrasseZustandAnforderungOkFahrplan) break;
            // The route may have been granted to someone else in the meantime, so the state alone
            // is not enough: the name must be that of this loco. Only then is the route noted for
            // the sequence, so that it can be released later.
            const bool ok = f.anforderndeLok == loco;
            cmd::setNextAction(ok ? cmd::ja() : cmd::nein());
            if (ok) remember(route);
            const std::string word = waits ? "" : ok ? "ok" : "nicht ok";
            objectLine(route, head,
                       ")  für  " + loco + ", ist angefordet von " + f.anforderndeLok + "  ->  " + word);
            if (traced)
                traceLine(route, " anfordern für Lok: " + loco + ", ist angefordet von " + f.anforderndeLok +
                                     "  ->  " + word);
            break;
        }
        case FahrstrasseZustandGestelltManuell:
            // A route set by hand belongs to no sequence, so the answer is NEIN for any loco.
            cmd::setNextAction(cmd::nein());
            objectLine(route, head, ")    für Lok " + loco + ", ist manuell gestellt -> nicht ok");
            if (traced) traceLine(route, " anfordern für Lok " + loco + ", ist manuell gestellt -> nicht ok");
            break;
        case FahrstrasseZustandUnbekannt:
            notDefined(route, f);
            objectLine(route, waits ? kHeadWait : kHeadRequest,
                       ")    für Lok " + loco +
                           (waits ? ", gibt es nicht -> nicht ok" : ", FS gibt es nicht -> nicht ok"));
            if (traced) traceLine(route, " anfordern für Lok: " + loco + ", FS gibt es nicht -> nicht ok");
            break;
        case FahrstrasseZustandNichtAktivierbar:
            // The refusal is used up here: the route becomes free and loses its loco, so that a
            // later request starts afresh instead of meeting the old refusal.
            f.zustand = FahrstrasseZustandFrei;
            f.anforderndeLok.clear();
            cmd::setNextAction(cmd::nein());
            objectLine(route, head, ")    für Lok " + loco + ", nicht ausführbar -> nicht ok");
            if (traced) traceLine(route, " anfordern für Lok: " + loco + ", nicht ausführbar -> nicht ok");
            break;
        default:
            break;
    }
}

// 20, 125: request and stop the loco while the route is not granted; go on once it is.
void requestWithStop(int kommando, int route, const std::string& loco, int p3) {
    // Where request answers with JA or NEIN, this one acts on the loco: the route state is first
    // reduced to one of three outcomes, and the loco is then braked, started again or left alone.
    // The caller must have called locoFound just before, as the loco comes from foundLocoIndex.
    FahrstrasseDaten& f = FahrstrasseTabelle[static_cast<size_t>(route)];
    LokDaten& lok = LokListe[static_cast<size_t>(foundLocoIndex)];
    const bool el = kommando == KommandoFahrstrasseAnfordernMitLokhalt;
    AktionErledigt = 0;
    // Waiting is the default, so each state that does not grant the route stops the loco: held for
    // another loco, set by hand, refused or not defined. Requested keeps the loco running on the
    // turn of the request itself; it is braked if a later turn still finds no grant.
    enum { Requested, Granted, Waiting } outcome = Waiting;
    std::string ending;
    switch (f.zustand) {
        case FahrstrasseZustandFrei:
            FahrstrasseAktivierenPr(route, 1, 0, 1, loco, 0, 0);
            if (!el && p3 == 1) f.automatikFreigabe = 1;
            outcome = Requested;
            ending = el ? ", inaktiv -> anfordern" : ", inaktiv -> ok";
            break;
        case FahrstrasseZustandAnforderungOkFahrplan:
        case FahrstrasseZustandGestelltFahrplan:
            // The command with el set goes on as soon as the request is accepted, the other one
            // only when the route is set. Both require that it is held for this loco.
            if ((el || f.zustand == FahrstrasseZustandGestelltFahrplan) && f.anforderndeLok == loco) {
                outcome = Granted;
                AktionErledigt = 1;
            }
            break;
        case FahrstrasseZustandUnbekannt:
            notDefined(route, f);
            ending = ", FS gibt es nicht";
            break;
        case FahrstrasseZustandNichtAktivierbar:
            // The request refused: both commands request the route again. A waiting EH left the
            // route refused for good, holding its stopped loco and its sequence for ever.
            f.zustand = FahrstrasseZustandFrei;
            FahrstrasseAktivierenPr(route, 1, 0, 1, loco, 0, 0);
            if (!el && p3 == 1) f.automatikFreigabe = 1;
            ending = ", nicht ausführbar  -> nicht ok";
            break;
        default:
            break;
    }
    const int address = lok.format == 0 ? lok.adresse : lok.adresse2;
    // A third parameter of 2 or more is the delay itself, as 1 already means automatic release.
    // Otherwise the delay last given by a command counts if it is at least 1, and then the loco's
    // own: with p3 = 5 it is 5; with p3 = 1, befehlVerzoegerung 0 and verzoegerung 8 it is 8.
    const int delay = p3 >= 2 ? p3 : lok.befehlVerzoegerung < 1 ? lok.verzoegerung : lok.befehlVerzoegerung;
    const int s = cmd::sequenz();
    const int slot = s >= 1 && static_cast<size_t>(s) < SequenzTabelle.size()
                         ? SequenzTabelle[static_cast<size_t>(s)].slot
                         : 255;
    const std::string route303 = " " + languageFileText(303) + " " + std::to_string(route);
    if (outcome == Granted) {
        remember(route);
        // Only a loco that was stopped here or by a block request has to start again; one that
        // never braked runs on without a new ramp or message.
        if (lok.gebremst) {
            {
                // The pending braking ramp must go before the new one is set. The inner block ends
                // the lock before the ramp is set and the message written.
                std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
                BeschleunigungListe.remove_if(
                    [&](const BeschleunigungDaten& e) { return e.adresse == address; });
            }
            lok.gebremst = 0;
            BeschleunigungSetzenPr(address, lok.zielFahrstufe, delay, slot, lok.format);
            ProtokollMeldungPr(route303 + languageFileText(kRouteGrantedText) + loco +
                               languageFileText(kLocoStartsAgainText) + std::to_string(lok.zielFahrstufe));
            ending = (el ? ", beschleunigen auf " : ", Lok beschleunigen auf ") +
                     std::to_string(lok.zielFahrstufe);
        }
    } else if (outcome == Waiting && !lok.gebremst) {
        lok.gebremst = 1;
        BeschleunigungSetzenPr(address, 0, delay, slot, lok.format);
        ProtokollMeldungPr(route303 + languageFileText(kRouteNotGrantedText) + loco +
                           languageFileText(kLocoStopsText) + std::to_string(lok.zielFahrstufe));
        ending += el ? ", abbremsen" : ", Lok abbremsen";
    }
    // Turns in which nothing changed have an empty ending and write no line.
    if (!ending.empty()) objectLine(route, kHeadRequest, ")    für Lok " + loco + ending);
}

// Releases the route under the name it was requested with and strikes it from the notes of this
// sequence. For the direct release that name is the one made from the sequence number, while shown
// is the text for the protocol. keep is 1 when the route is to be released without its destination
// block.
void release(int kommando, int route, const std::string& loco, const std::string& shown) {
    const int keep = kommando == KommandoFahrstrasseFreigebenOhneZielblock ? 1 : 0;
    FahrstrasseAktivierenPr(route, 0, 0, 1, loco, 0, keep);
    forget(route, true);
    if (kommando == KommandoFahrstrasseDirektFreigeben) {
        objectLine(route, " direkt freigeben,  Fahrplan  S: ", ")  von " + shown);
        return;
    }
    objectLine(route, kHeadRelease, ")    von Lok " + loco);
    traceLine(route, " freigeben,  von Lok " + loco + (keep ? " ohne Zielblock" : ""));
}

}  // namespace

// Checks the parameters, finds the route number and hands over to the function for the command.
// The first parameter is the route itself, a counter that holds the route number, or, for the
// release of the first or all routes, the choice between the two.
int KommandoFahrstrassePr(int kommando) {
    const int64_t p1 = timetableShort(cmd::num1()), p3 = timetableShort(cmd::num3());
    const std::string p2 = cmd::p2();
    if (p1 > 999 || cmd::ja() > 2999 || cmd::nein() > 2999) return 0;
    const bool viaCounter = kommando == KommandoFahrstrasseFreigebenUeberZaehler ||
                            kommando == KommandoFahrstrasseAnfordernUeberZaehler;
    const bool firstOrAll = kommando == KommandoFahrstrasseErsteAlleFreigeben;
    int route = static_cast<int>(p1);
    if (viaCounter) {
        // A counter outside the table, or one that holds no route number, does nothing.
        if (p1 < 1 || p1 > 255) return 0;
        route = ZaehlerTabelle[static_cast<size_t>(p1)];
    }
    // This test comes after the counter has been read, so it covers the number found there as
    // well: a counter standing at 0 or 1200 does nothing. The release of the first or all routes
    // skips it because its parameter is no route.
    if (!firstOrAll && (route < 1 || route > 999 || !routeInCapacity(route))) return 0;
    // The flag is written on each turn and also cleared, so a route does not keep the automatic
    // release of an earlier command. Commands through a counter are left out here.
    if (!viaCounter && !firstOrAll)
        FahrstrasseTabelle[static_cast<size_t>(route)].automatikFreigabe = p3 == 1 ? 1 : 0;
    // Stands in for the loco name in the direct commands: sequence 7 requests and releases as
    // "SQ007". A direct request therefore matches only routes taken by the same sequence.
    const std::string direct = "SQ" + plat::zeroPad(cmd::sequenz(), 3);
    switch (kommando) {
        case KommandoFahrstrasseAnfordern:
        case KommandoFahrstrasseAnfordernWarte:
        case KommandoFahrstrasseAnfordernUeberZaehler:
            if (!locoFound(p2)) {
                objectLine(route, kHeadRequest, ")    für Lok " + p2 + ", Lok nicht gefunden!");
                return 0;
            }
            request(kommando, route, p2, static_cast<int>(p3));
            break;
        case KommandoFahrstrasseDirektAnfordern:
            request(kommando, route, direct, static_cast<int>(p3));
            break;
        case KommandoFahrstrasseAnfordernMitLokhalt:
        case KommandoFahrstrasseAnfordernMitLokhaltWarte:
            if (!locoFound(p2)) {
                objectLine(route, kHeadRequest, ")    für Lok " + p2 + ", Lok nicht gefunden!");
                return 0;
            }
            requestWithStop(kommando, route, p2, static_cast<int>(p3));
            break;
        case KommandoFahrstrasseFreigeben:
        case KommandoFahrstrasseFreigebenOhneZielblock:
            if (!locoFound(p2)) {
                objectLine(route, kHeadRelease, ")    von Lok " + p2 + ", Lok nicht gefunden!");
                return 0;
            }
            release(kommando, route, p2, p2);
            break;
        case KommandoFahrstrasseDirektFreigeben:
            release(kommando, route, direct, p2);
            break;
        case KommandoFahrstrasseFreigebenUeberZaehler:
            if (!locoFound(p2)) return 0;
            FahrstrasseAktivierenPr(route, 0, 0, 1, p2, 0, 0);
            // Here the route is struck from the notes of all sequences, not just this one, so that
            // none of them releases it again later from an outdated entry.
            forget(route, false);
            break;
        case KommandoFahrstrasseErsteAlleFreigeben: {
            const int s = cmd::sequenz();
            // Goes through the notes in the order of granting. With the entries 4/12, 5/3 and 4/20
            // (sequence/route), sequence 4 releases route 12 if the first parameter is 1, and
            // otherwise 12 and 20; 5/3 stays. With an unknown loco nothing is released and the
            // notes remain.
            for (auto it = SequenzFahrstrasseListe.begin(); it != SequenzFahrstrasseListe.end();) {
                if (it->sequenz != s || !locoFound(p2)) {
                    ++it;
                    continue;
                }
                if (routeInCapacity(it->fahrstrasse))
                    FahrstrasseAktivierenPr(it->fahrstrasse, 0, 0, 1, p2, 0, 0);
                // erase returns the entry that follows, so the loop must not step on by itself
                // after it. An entry whose route is outside the table is removed without a
                // release, but it still counts as the first one.
                it = SequenzFahrstrasseListe.erase(it);
                if (p1 == 1) break;
            }
            break;
        }
        default:
            break;
    }
    return 0;
}
