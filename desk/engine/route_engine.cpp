// The route engine's entry, its request check with the roll-back, the release and the least
// driver.
#include "desk/engine/route_engine.h"

#include <vector>

#include "common/message_log.h"
#include "desk/engine/route_engine_common.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/windows/object_protocol.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/text.h"

// Takes routes through request, setting, actions and release according to the state stored in each
// route. driveRoutesOnce scans the route table and passes each route with work to do to
// FahrstrasseSchrittPr, which picks the step for its state. The request check walks the route's
// elements and reserves blocks, turnouts and signals by writing the loco's name into their shared
// tables; if one element fails, rollBack undoes what this check took. The release walks the same
// elements and gives back what the loco holds. The new route state written by one step selects the
// step of a later pass.
uint8_t FahrstrasseSchrittNummer = 0;

namespace routeengine {

// Joins the columns of a trace row with line breaks between them and none at the end: "a" and "b"
// become "a\nb". An empty list gives an empty string.
std::string columns(const std::vector<std::string>& cols) {
    std::string row;
    for (size_t i = 0; i < cols.size(); ++i) row += (i ? "\n" : "") + cols[i];
    return row;
}

// Drops the line breaks without putting anything in their place, so neighbouring columns run
// together unless they bring their own blanks.
std::string flat(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\n') out += c;
    return out;
}

std::string now() {
    return plat::formatDate("%hh:%ii:%ss");
}

void rxTraceLine(const std::string& text) {
    writeTraceLine(text);
}

bool watchesRoute(int route) {
    return objectProtocolWatches("Fahrstrasse", route);
}

}  // namespace routeengine

using namespace routeengine;

namespace {

bool isBlock(int art) {
    return art == ObjektTypBlock;
}

// What one check reserved, so that a failed check gives back only that: the loco's
// reservations of its other routes stay.
struct Taken {
    int art;
    int nummer;
    bool shuntingTarget = false;  // an occupied target block the check took into state 3
};

std::string requestText(const std::string& route, const std::string& loco) {
    return "  Fahrstrasse: " + route + " anfordern von Lok  " + loco + ", ";
}

// Undoes the reservations of a failed check. Each entry is restored only if the table still shows
// what the check wrote, so a block, turnout or signal that has passed to another holder in the
// meantime is normally left alone.
void rollBack(int route, const std::string& loco, const std::vector<Taken>& taken) {
    const std::string r = plat::threeDigits(route);
    for (const Taken& t : taken) {
        if (isBlock(t.art)) {
            BlockDaten& b = BlockTabelle[static_cast<size_t>(t.nummer)];
            // A shunting target was occupied before the check, so it must not go through the
            // branches below that can set a block free.
            if (t.shuntingTarget) {
                // The train stands in it: the block goes back to occupied, reserved for nobody.
                if (b.zustand == BlockZustandAngefBelegt && b.anforderndeLok == loco) {
                    b.zustand = BlockZustandBelegt;
                    b.anforderndeLok.clear();
                    rxTraceLine(requestText(r, loco) + "Fehler Block " + plat::threeDigits(t.nummer) +
                                " - Anforderung ausfgehoben -> Belegt");
                }
            } else if (b.zustand == BlockZustandAnforderReq && b.anfordernFahrstrasse == route) {
                // Still pending for this very route: state, loco and route number are cleared
                // together, so that nothing of the request remains in a free block.
                b.zustand = BlockZustandFrei;
                b.anforderndeLok.clear();
                b.anfordernFahrstrasse = 0;
                rxTraceLine(requestText(r, loco) + "Fehler Block " + plat::threeDigits(t.nummer) +
                            " - Anforderung ausfgehoben -> Frei");
            } else if (b.zustand == BlockZustandAnforderReqBelegt) {
                // The check took this block as pending and it has since become occupied as well.
                // It goes to occupied, since setting it free would hide the train on it.
                b.zustand = BlockZustandBelegt;
                b.anforderndeLok.clear();
                rxTraceLine(requestText(r, loco) + "Fehler Block " + plat::threeDigits(t.nummer) +
                            " - Anforderung ausfgehoben -> Belegt");
            }
        } else if (t.art == ObjektTypWeiche) {
            WeicheDaten& w = WeicheTabelle[static_cast<size_t>(t.nummer)];
            // Elements the loco already held before the check were never entered in `taken`, so
            // its reservations for other routes survive.
            if (w.anforderndeLok == loco) w.anforderndeLok.clear();
        } else {
            SignalDaten& s = SignalTabelle[static_cast<size_t>(t.nummer)];
            if (s.anforderndeLok == loco) s.anforderndeLok.clear();
        }
    }
}

// The request elements of a route: from its first, while they carry its number.
template <typename F>
void forEachRequestElement(const FahrstrasseDaten& fs, int route, F f) {
    // A route without request elements has no start position to walk from.
    if (!fs.ersteAnforderung) return;
    // The walk ends at the first element with another route number, so the elements of one route
    // must lie next to each other in the list. The callback can end it earlier by returning false.
    for (auto it = fs.ersteAnforderung.it; it != AnforderungsListe.end() && it->fahrstrasse == route; ++it)
        if (!f(*it)) return;
}

}  // namespace

// Gives a request without a loco a holder name of its own, built from the route number: route 7
// becomes "FS007".
std::string routeRequestLoco(int route) {
    return "FS" + plat::threeDigits(route);
}

// Reserves the elements of a route for one loco, all or none. Returns 1 when granted and 0 when
// refused or when the route number is outside the table. A route without request elements gives -1
// with nothing changed, and driveRoutesOnce then moves it on itself.
int FahrstrasseAnforderungPruefenPr(int route, const std::string& lokIn) {
    if (!routeInCapacity(route)) return 0;
    FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(route)];
    // The name must not be empty: an empty holder means free for turnouts and signals, so a
    // reservation without a name would be invisible to the next request.
    const std::string loco = lokIn.empty() ? routeRequestLoco(route) : lokIn;
    if (!fs.ersteAnforderung) return -1;
    const std::string r = plat::threeDigits(route);
    bool ok = true;
    {
        const std::string row =
            columns({now(), r, languageText(347), languageText(303), r, languageText(348)});
        routeTraceRow(route, row, routeTraceFileLine(row));
    }
    // Collects only what this check changes. Elements that pass because the loco already has them
    // are left out, which keeps rollBack away from them.
    std::vector<Taken> taken;
    // The row of the refusing element is held back and written after the walk, with the extra flag
    // that sets it apart from the passing rows.
    std::string failedRow;
    forEachRequestElement(fs, route, [&](const RouteRequestEntry& e) {
        const int n = e.nummer;
        std::string result, text;
        // An element passes and gets a trace row unless its case below says otherwise.
        bool passes = true, hasLine = true;
        int kindText = 0;
        if (e.art == ObjektTypBlock && blockInCapacity(n)) {
            kindText = 202;
            BlockDaten& b = BlockTabelle[static_cast<size_t>(n)];
            const bool watched = watchesRoute(route) || objectProtocolWatches("Block", n);
            const std::string head = "Block " + plat::threeDigits(n);
            switch (b.zustand) {
                case BlockZustandFrei:
                    // A free block goes to the pending state first, not straight to requested.
                    // Loco and route number are stored with it, and rollBack needs the route
                    // number to recognise the block as its own.
                    b.zustand = BlockZustandAnforderReq;
                    b.anforderndeLok = loco;
                    b.anfordernFahrstrasse = static_cast<int16_t>(route);
                    fs.aktuelleAktivierung = fs.ersteAktivierung;
                    taken.push_back({ObjektTypBlock, n});
                    result = languageText(349);
                    if (watched) text = head + "  ist frei   -> Anforderung ok";
                    break;
                case BlockZustandAngefordert:
                    // An existing request passes only for the same loco. Nothing is changed, so
                    // nothing is noted for the roll-back.
                    passes = b.anforderndeLok == loco;
                    result = languageText(350) + (passes ? loco : b.anforderndeLok) +
                             languageText(passes ? 352 : 351);
                    if (watched)
                        text = passes ? head + "  ist schon von eigener Lok angefordert  -> Anforderung ok"
                                      : head + "  ist schon von " + b.anforderndeLok +
                                            " angefordert  -> Anforderung NICHT ok";
                    break;
                case BlockZustandBelegt:
                    // A shunting route may run into its occupied target block, whichever loco
                    // stands there. Other blocks of the route, and targets of ordinary routes,
                    // take the branch below.
                    if (fs.rangierFlag != 0 && n == fs.zielBlock) {
                        b.zustand = BlockZustandAngefBelegt;
                        b.anforderndeLok = loco;
                        fs.aktuelleAktivierung = fs.ersteAktivierung;
                        // The flag tells rollBack to return this block to occupied instead of
                        // free.
                        taken.push_back({ObjektTypBlock, n, true});
                        result = languageText(382);
                        if (watched) text = head + "  ist belegt: Rangierblock  -> Anforderung ok";
                    } else {
                        // An occupied block is accepted when the requesting loco itself is shown
                        // in it, as when a route begins under its own train. The block stays as it
                        // is.
                        passes = b.angezeigteLok == loco;
                        result = languageText(353) + (passes ? loco : b.angezeigteLok) +
                                 languageText(passes ? 352 : 351);
                        if (watched)
                            text = head + "  ist belegt von: " + b.angezeigteLok +
                                   (passes ? "  -> Anforderung ok" : "  -> Anforderung NICHT ok");
                    }
                    break;
                case BlockZustandAngefBelegt:
                    // Either claim is enough: the loco requested the block, or it is the one
                    // standing in it.
                    passes = b.anforderndeLok == loco || b.angezeigteLok == loco;
                    result = passes ? languageText(354) + loco + languageText(352)
                                    : languageText(350) + b.anforderndeLok + languageText(351);
                    if (watched)
                        text = head + "  ist belegt + angefordert von  " + b.anforderndeLok +
                               (passes ? "  -> Anforderung ok" : "  -> Anforderung NICHT ok");
                    break;
                default:  // pending (4, 5): passes untested
                    hasLine = false;
                    break;
            }
        } else if ((e.art == ObjektTypWeiche && turnoutInCapacity(n)) ||
                   (e.art == ObjektTypSignal && signalInCapacity(n))) {
            const bool turnout = e.art == ObjektTypWeiche;
            kindText = turnout ? 203 : 205;
            // A reference to the holder name lets turnouts and signals share the code below. They
            // have no pending state as blocks do: the name alone is the reservation, and empty
            // means free.
            std::string& holder = turnout ? WeicheTabelle[static_cast<size_t>(n)].anforderndeLok
                                          : SignalTabelle[static_cast<size_t>(n)].anforderndeLok;
            const bool watched =
                watchesRoute(route) || objectProtocolWatches(turnout ? "Weiche" : "Signal", n);
            if (holder.empty()) {
                holder = loco;
                // Noted only in this branch, where the name was really written; the branch for a
                // holder that is already this loco leaves `taken` alone.
                taken.push_back({e.art, n});
                result = languageText(349);
                if (watched)
                    text = std::string(turnout ? "Weiche " : "Signal ") + plat::threeDigits(n) +
                           "  ist frei   -> Anforderung ok";
            } else if (holder == loco) {
                result = languageText(350) + loco + languageText(352);
                if (watched)
                    text = std::string(turnout ? "weiche " : "Signal ") + plat::threeDigits(n) +
                           "  schon angefordert von " + holder + "   -> Anforderung ok";
            } else {
                // `text` stays empty, so a refusal by a turnout or signal shows up in the trace
                // row but not in the object protocol.
                passes = false;
                result = languageText(350) + holder + languageText(351);
            }
        } else if (e.art == ObjektTypBlock || e.art == ObjektTypWeiche || e.art == ObjektTypSignal) {
            // Returning true skips the element and goes on with the next one, so a bad number does
            // not refuse the route.
            return true;  // a number outside its table reserves nothing and writes nothing
        } else {
            hasLine = false;  // other kinds pass untested but are still traced below
        }
        // Stays empty for elements without a line of their own, and the empty row then suppresses
        // the trace row further down.
        const std::string row = hasLine ? columns({now(), r, languageText(791), languageText(kindText) + "  ",
                                                   plat::threeDigits(n) + "  ", result})
                                        : std::string();
        if (!passes) {
            ok = false;
            if (isBlock(e.art) && !text.empty() && ObjektProtokollAktiv.load() != 0)
                ObjektProtokollZeilePr("Fahrstrasse " + r + " anfordern, Lok " + loco + ", " + text);
            failedRow = row;
            // Ends the walk at the first refusal: later elements are neither tested nor reserved,
            // and only the earlier ones have to be given back.
            return false;
        }
        if (!text.empty() && ObjektProtokollAktiv.load() != 0)
            ObjektProtokollZeilePr("Fahrstrasse " + r + " anfordern, Lok " + loco + ", " + text);
        rxTraceLine(requestText(r, loco) + text);
        if (!row.empty()) routeTraceRow(route, row, routeTraceFileLine(row) + "   Lok: " + loco);
        return true;
    });
    if (!failedRow.empty()) routeTraceRow(route, failedRow, routeTraceFileLine(failedRow), true);
    const std::string closing =
        columns({now(), r, languageText(791), languageText(303), r, languageText(ok ? 355 : 356)});
    std::string text;
    if (ok) {
        // Must read the state before the next statement overwrites it, as it tells a manual
        // request from a timetable one.
        text = fs.zustand == FahrstrasseZustandAngefordertManuell ? "(Man)  " : "(FP )  ";
        // Manual and timetable requests keep separate states all the way through, so that later
        // steps still know where the request came from. A state other than the manual request is
        // treated as a timetable request.
        fs.zustand = fs.zustand == FahrstrasseZustandAngefordertManuell
                         ? FahrstrasseZustandAnforderungOkManuell
                         : FahrstrasseZustandAnforderungOkFahrplan;
        // Puts the route back to its first activation element, with the step number at 1, so that
        // setting does not resume at a position left from an earlier run.
        fs.aktuelleAktivierung = fs.ersteAktivierung;
        fs.anforderndeLok = loco;
        text += " ----> Anforderung OK, Strasse kann gestellt werden <----";
        FahrstrasseSchrittNummer = 1;
    } else {
        rollBack(route, loco, taken);
        // A refused manual request leaves the route free. A refused timetable request gets a state
        // of its own, which keeps the refusal visible in the route table.
        fs.zustand = fs.zustand == FahrstrasseZustandAngefordertManuell ? FahrstrasseZustandFrei
                                                                        : FahrstrasseZustandNichtAktivierbar;
        text = " ----> Anforderung NICHT OK! <----";
    }
    routeTraceRow(route, closing, routeTraceFileLine(closing));
    if (watchesRoute(route))
        ObjektProtokollZeilePr("Fahrstrasse " + r + " anfordern, Lok " + loco + "," + std::string(40, ' ') +
                               text);
    rxTraceLine(requestText(r, loco) + text);
    return ok ? 1 : 0;
}

// Carries out the one step that belongs to `state`. Only the request check passes its result on;
// the other steps return 0, so -1 can come only from one of the two request states. An unknown
// state or a route outside the table does nothing.
int FahrstrasseSchrittPr(int route, int state, const std::string& loco) {
    if (!routeInCapacity(route)) return 0;
    switch (state) {
        case FahrstrasseZustandAngefordertManuell:
        case FahrstrasseZustandAngefordertFahrplan:
            return FahrstrasseAnforderungPruefenPr(route, loco);
        case FahrstrasseZustandAnforderungOkManuell:
        case FahrstrasseZustandAnforderungOkFahrplan:
            FahrstrasseStellenPr(route, loco);
            return 0;
        case FahrstrasseZustandDeaktivierenManuell:
        case FahrstrasseZustandDeaktivierenFahrplan:
            FahrstrasseAktionenAusfuehrenPr(route, loco);
            return 0;
        case FahrstrasseZustandAbbrechen:
            // Breaking off is a forced release: elements are given back without comparing their
            // holder with `loco`. The two ordinary release states below pass 0 and keep that
            // comparison.
            FahrstrasseFreigebenPr(route, loco, 1);
            return 0;
        case FahrstrasseZustandFreigebenManuell:
        case FahrstrasseZustandFreigebenFahrplan:
            FahrstrasseFreigebenPr(route, loco, 0);
            return 0;
        default:
            return 0;
    }
}

// Gives back the elements of a route and then sets the route free. Without `forced`, an element
// held by another loco stays reserved; with it the holder is not compared. The route itself
// becomes free in both cases, even if some elements were kept.
void FahrstrasseFreigebenPr(int route, const std::string& loco, int forced) {
    if (!routeInCapacity(route)) return;
    FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(route)];
    if (!fs.ersteAnforderung) {
        // Nothing was reserved: the route is simply free again.
        fs.zustand = FahrstrasseZustandFrei;
        fs.anforderndeLok.clear();
        fs.zielBlockHalten = 0;
        return;
    }
    const std::string r = plat::threeDigits(route);
    const std::string header = columns({now(), r, languageText(792)});
    forEachRequestElement(fs, route, [&](const RouteRequestEntry& e) {
        const int n = e.nummer;
        // `p` is filled only when an element is really given back and leads to a trace row; `m`
        // describes the outcome in either case for the protocol and trace line.
        std::string p, m;
        bool watched = watchesRoute(route);
        if (e.art == ObjektTypBlock && blockInCapacity(n)) {
            watched = watched || objectProtocolWatches("Block", n);
            BlockDaten& b = BlockTabelle[static_cast<size_t>(n)];
            // Tested before state and holder, so a target block marked to be held stays reserved
            // even in a forced release.
            if (fs.zielBlockHalten == 1 && n == fs.zielBlock) {
                m = "   Zielblock...  nicht freigeben...";
            } else if (b.zustand == BlockZustandAngefordert) {
                if (forced || b.anforderndeLok == loco ||
                    "FS" + std::to_string(b.anfordernFahrstrasse) == loco) {
                    // No train stands in the block, so it becomes entirely free and the sequence's
                    // loco name goes too. The state is set before the block is drawn in the free
                    // colour.
                    b.zustand = BlockZustandFrei;
                    b.anforderndeLok.clear();
                    b.sequenzLok.clear();
                    b.anfordernFahrstrasse = 0;
                    BlockZeichnenPr(n, FarbTabelle[ColBlockFree], 1);
                    p = columns({languageText(202) + " ", plat::threeDigits(n) + " ", languageText(330)});
                    m = "Block phy. FREI   -> freigegeben";
                } else {
                    m = "Block phy. FREI   -> ist von lok " + b.anforderndeLok + " angefordert";
                }
            } else if (b.zustand == BlockZustandAngefBelegt) {
                // The loco may have requested the block or already stand in it; both entitle it to
                // give the request back.
                if (forced || b.anforderndeLok == loco || b.angezeigteLok == loco) {
                    // Only the request ends here: the train is still in the block, so it returns
                    // to occupied and not to free.
                    b.zustand = BlockZustandBelegt;
                    // Keeps the requesting loco's name with the occupied block as sequenzLok, a
                    // name that the loco-on-block test also accepts when its p3 is 1.
                    b.sequenzLok = b.anforderndeLok;
                    BlockZeichnenPr(n, FarbTabelle[ColBlockOccupied], 1);
                    p = columns(
                        {languageText(202), plat::threeDigits(n), languageText(330) + languageText(793)});
                    m = "Block phy. BELEGT   -> freigegeben";
                } else {
                    m = "Block phy. BELEGT   -> ist von Lok " + b.anforderndeLok + " angefordert";
                }
            } else {
                // Blocks in other states, pending ones included, are left as they are; only the
                // state number is recorded.
                m = " unbekannt....   ," + std::to_string(b.zustand);
            }
        } else if ((e.art == ObjektTypWeiche && turnoutInCapacity(n)) ||
                   (e.art == ObjektTypSignal && signalInCapacity(n))) {
            const bool turnout = e.art == ObjektTypWeiche;
            const int kindText = turnout ? 203 : 205;
            watched = watched || objectProtocolWatches(turnout ? "Weiche" : "Signal", n);
            std::string& holder = turnout ? WeicheTabelle[static_cast<size_t>(n)].anforderndeLok
                                          : SignalTabelle[static_cast<size_t>(n)].anforderndeLok;
            // Turnouts and signals carry just the holder name, so clearing it is the whole
            // release. An element that another loco has reserved since then keeps its holder
            // unless the release is forced.
            if (forced || holder == loco) {
                holder.clear();
                p = columns({languageText(kindText), plat::threeDigits(n), languageText(330)});
                m = languageText(kindText) + " " + plat::threeDigits(n) + "   -> freigegeben";
            } else {
                m = languageText(kindText) + " " + plat::threeDigits(n) + "   -> NICHT freigegeben    (" +
                    holder + ")";
            }
        } else {
            // Other kinds and numbers outside their tables are passed over without a trace line,
            // and the walk goes on.
            return true;
        }
        // The object protocol needs a watched route or element and the protocol switched on; the
        // trace line after it is written regardless of both.
        if (!m.empty() && watched && ObjektProtokollAktiv.load() != 0)
            ObjektProtokollZeilePr("Fahrstrasse " + r + " freigeben, Lok " + loco + ", " + m);
        rxTraceLine("  Fahrstrasse: " + r + " freigeben von Lok  " + loco + ", " + m);
        if (!p.empty()) {
            const std::string row = header + "\n" + p;
            routeTraceRow(route, row, routeTraceFileLine(row));
        }
        return true;
    });
    // Done after the walk, so the route does not show as free while its elements are still being
    // given back.
    fs.zustand = FahrstrasseZustandFrei;
    fs.anforderndeLok.clear();
    // The flag served this release only: a later break or manual release frees the target block.
    fs.zielBlockHalten = 0;
    const std::string closing = header + "\n" + columns({languageText(303), r, languageText(331)});
    routeTraceRow(route, closing, routeTraceFileLine(closing));
    if (watchesRoute(route))
        ObjektProtokollZeilePr("Fahrstrasse " + r + " freigeben, Lok " + loco + "," + std::string(50, ' ') +
                               " ----> Strasse wurde freigegeben <----");
    rxTraceLine("  Fahrstrasse: " + r + "   wurde freigegeben von Lok  " + loco);
}

// Gives each route with pending work one step per call. A request granted in this pass is
// therefore set in a later one, and a long chain of steps on one route does not hold up the
// others.
void driveRoutesOnce() {
    // Route numbers start at 1. The table size is checked as well as kMaxRoute, because the table
    // may be shorter than the highest number allowed.
    for (int r = 1; r <= kMaxRoute && r < static_cast<int>(FahrstrasseTabelle.size()); ++r) {
        FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(r)];
        // Kept from before the step, since the step itself may change fs.zustand.
        const int state = fs.zustand;
        // Relies on the numeric order of the states: those with work lie between the manual
        // request and the timetable release, and the two set states inside that span wait without
        // a step. A new working state has to be placed within these bounds or it is never driven.
        if (state < FahrstrasseZustandAngefordertManuell || state > FahrstrasseZustandFreigebenFahrplan ||
            state == FahrstrasseZustandGestelltManuell || state == FahrstrasseZustandGestelltFahrplan)
            continue;
        // Must be a copy. The steps take the loco by reference, and the release clears
        // fs.anforderndeLok while it still needs the name for its closing messages.
        const std::string loco = fs.anforderndeLok;
        if (FahrstrasseSchrittPr(r, state, loco) == -1) {
            // Nothing to reserve: the route goes on to its setting as after a passed check.
            fs.zustand = state == FahrstrasseZustandAngefordertManuell
                             ? FahrstrasseZustandAnforderungOkManuell
                             : FahrstrasseZustandAnforderungOkFahrplan;
            // The check returned -1 before it touched the route, so the fields it sets on success
            // are filled in here: first activation, holder name and step number. If the check
            // gains another such field, this branch needs it too.
            fs.aktuelleAktivierung = fs.ersteAktivierung;
            // Uses the same substitute name as the check, so a route requested without a loco
            // still has a holder.
            fs.anforderndeLok = loco.empty() ? routeRequestLoco(r) : loco;
            FahrstrasseSchrittNummer = 1;
        }
    }
}
