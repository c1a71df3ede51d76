// The route model: the hit test on the diagram, adding, changing and removing elements,
// the marks of a shown route on the diagram and its list rows.
#include <algorithm>
#include <cmath>

#include "editors/editor_drawers.h"
#include "editors/view_centre.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "route_editor/route_editor.h"

// Finds what a click on the diagram hit, keeps each route's elements in order, and shows a route
// on the diagram and in the form. The hit test returns the kind and leaves the number in
// FsGefundenesObjekt, from where the adding procedure asks the user and changes the list. Showing
// a route first draws the earlier route's elements as normal, then marks the new one's. Marking
// writes states into the shared layout tables, because the drawers read them there. A route's
// elements must stand side by side in their list, since they are read onwards from its
// first-element reference.
std::map<int, std::string> storedDisplayText;

namespace {

using ElementIt = std::list<FahrstrassenElementDaten>::iterator;

// Colours hold red in the lowest byte, so 0x0000FF is red, while 0x00C000 below is a green and
// 0xC00000 a blue.
constexpr plat::Colour kRot = 0x0000FF;

// The second control button of turntable t (9497 + 5t) and its first cell.
const ButtonCell* turntableButtonCell(int t) {
    // Turntable 1 gives button 9502 and turntable 2 gives 9507. A button without a cell, or with a
    // first cell outside the cell list, yields a null pointer, and the caller then draws no
    // button.
    const int b = 9497 + 5 * t;
    if (!buttonInCapacity(b)) return nullptr;
    const TasterDaten& td = TasterTabelle[b];
    if (td.zellenAnzahl < 1 || td.ersteZelle < 0 ||
        static_cast<size_t>(td.ersteZelle) >= TasterZellenListe.size())
        return nullptr;
    return &TasterZellenListe[static_cast<size_t>(td.ersteZelle)];
}

// Turnout cells are counted from 1: a first cell of 5 with three cells visits list positions 4, 5
// and 6, and a first cell of 0 means the turnout has none. The position is checked at every step,
// so a count that runs past the list ends the walk early.
template <class F>
void forTurnoutCells(int t, F f) {
    if (!turnoutInUse(t)) return;
    const WeicheDaten& w = WeicheTabelle[t];
    for (int32_t i = 0; i < w.zellenAnzahl && w.ersteZelle >= 1; ++i) {
        const size_t pos = static_cast<size_t>(w.ersteZelle) - 1 + i;
        if (pos >= WeicheZellenListe.size()) break;
        f(WeicheZellenListe[pos]);
    }
}

// Signals count their cells from 1 as turnouts do; the LED and button walks below count from 0.
// Mixing the two up shifts every symbol by one cell.
template <class F>
void forSignalCells(int s, F f) {
    if (!signalInUse(s)) return;
    const SignalDaten& sd = SignalTabelle[s];
    for (int32_t i = 0; i < sd.zellenAnzahl && sd.ersteZelle >= 1; ++i) {
        const size_t pos = static_cast<size_t>(sd.ersteZelle) - 1 + i;
        if (pos >= SignalZellenListe.size()) break;
        f(SignalZellenListe[pos]);
    }
}

// Here the first cell is itself the list position: a first cell of 5 with three cells visits 5, 6
// and 7. Position 0 is valid, and a negative one means no cells.
template <class F>
void forLedCells(int l, F f) {
    if (l < 1 || l >= static_cast<int>(LedTabelle.size())) return;
    const LedDaten& ld = LedTabelle[l];
    for (int32_t i = 0; i < ld.zellenAnzahl && ld.ersteZelle >= 0; ++i) {
        const size_t pos = static_cast<size_t>(ld.ersteZelle) + i;
        if (pos >= LedZellenListe.size()) break;
        f(LedZellenListe[pos]);
    }
}

template <class F>
void forButtonCells(int b, F f) {
    if (!buttonInCapacity(b)) return;
    const TasterDaten& td = TasterTabelle[b];
    for (int32_t i = 0; i < td.zellenAnzahl && td.ersteZelle >= 0; ++i) {
        const size_t pos = static_cast<size_t>(td.ersteZelle) + i;
        if (pos >= TasterZellenListe.size()) break;
        f(TasterZellenListe[pos]);
    }
}

// Displays keep no first cell and count here, so the whole cell list is searched. The function
// receives the position in the list rather than the cell, because the display drawer takes that
// position.
template <class F>
void forDisplayCells(int d, F f) {
    for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i)
        if (VAnzeigeZellenListe[i].anzeige == d) f(static_cast<int>(i));
}

// A push button in a state; crossed out in red when it is to be switched off.
void drawButton(int b, int state, bool cross) {
    // The drawer takes its state from the button table and the cross from the global
    // buttonRedCross, so both are set before the call. The cross is cleared at once afterwards, or
    // the next button drawn anywhere would be crossed out too.
    if (!buttonInCapacity(b)) return;
    TasterTabelle[b].zustand = static_cast<int8_t>(state);
    buttonRedCross = cross ? 1 : 0;
    TasterZeichnenEinzelnPr(b, 0);
    buttonRedCross = 0;
}

// The button symbol needs a cell and is left out without one; the turntable's own display is drawn
// in either case.
void drawTurntable(int t, bool pressed, int value) {
    if (const ButtonCell* c = turntableButtonCell(t))
        TasterSymbolZeichnenPr(c->x - 6, c->y, pressed ? 1 : 0, c->colourOff, c->colourOn, 0, 0,
                               9497 + 5 * t);
    DrehscheibeAnzeigeZeichnenPr(t, value, 0, 0);
}

// The picture comes from the signal table, so a caller that wants another aspect stores it in
// `bild` before calling.
void drawSignal(int s) {
    forSignalCells(s, [s](const SignalCell& c) {
        const SignalDaten& sd = SignalTabelle[s];
        SignalSymbolZeichnenPr(sd.art, sd.bild, c.x, c.y - 1, c.richtung, c.longBody(), sd.adresse,
                               sd.invertiert);
    });
}

void drawDisplay(int d) {
    forDisplayCells(d, [d](int cell) { VAnzeigeZelleZeichnenPr(d, 1, cell); });
}

// Turns a route's value into the picture number for the signal's type. Inverted signals have a
// table of their own: value "1" on type 3 gives picture 1 normally and 3 when inverted, and value
// "2" on type 6 gives 4 normally and 1 when inverted. Any value other than "0" to "3" keeps the
// current picture.
int aspectOf(const SignalDaten& sd, const std::string& v, int current) {
    const int art = sd.art;
    const bool inv = sd.invertiert != 0;
    if (!inv) {
        if (v == "0") return 0;
        if (v == "1") return 1;
        if (v == "2") return art == 6 ? 4 : 2;
        if (v == "3") return 3;
        return current;
    }
    if (v == "0") return (art == 3 || art == 4) ? 2 : art == 6 ? 4 : 1;
    if (v == "1") return (art == 3 || art == 4 || art == 6) ? 3 : 0;
    if (v == "2") return (art == 3 || art == 4) ? 0 : art == 6 ? 1 : 0;
    if (v == "3") return 1;
    return current;
}

// Draws one element in the state the route gives it.
void drawMarked(const FahrstrassenElementDaten& e) {
    // The caller must hold a drawing pass on the diagram image, since none is opened here. Blocks
    // are not handled: showing a route draws them separately, in the requested colour.
    const int n = e.nummer;
    switch (e.art) {
        case ObjektTypWeiche:
            if (!turnoutInUse(n)) return;
            // Only "0" and "1" move the turnout; with any other value it is drawn marked in the
            // position the table already has.
            if (e.wert == "0") WeicheTabelle[n].lage = 0;
            if (e.wert == "1") WeicheTabelle[n].lage = 1;
            WeichenZeichnenEinzelnPr(n, 0, 1, 1);
            break;
        case ObjektTypSignal:
            if (!signalInUse(n)) return;
            SignalTabelle[n].bild =
                static_cast<int8_t>(aspectOf(SignalTabelle[n], e.wert, SignalTabelle[n].bild));
            drawSignal(n);
            break;
        case ObjektTypTaster:
            drawButton(n, e.wert == "1" ? 1 : 0, e.wert == "0");
            break;
        case ObjektTypLed:
            forLedCells(n, [&e](const LedCell& c) {
                FahrstrasseLedLampeZeichnenPr(c.x, c.y, e.wert == "1", c.colourOff, c.colourOn, 0);
            });
            break;
        case ObjektTypVAnzeige:
            if (!displayInCapacity(n)) return;
            if (storedDisplayText[n].empty()) storedDisplayText[n] = VAnzeigeTabelle[n].zweiterText;
            VAnzeigeTabelle[n].zweiterText = e.wert;
            drawDisplay(n);
            break;
        case ObjektTypDrehscheibe:
            if (n >= 1 && n <= kMaxTurntable)
                drawTurntable(n, true, static_cast<int>(plat::parseIntPrefix(e.wert)));
            break;
        case ObjektTypSchranke:
            // A barrier is drawn through its button, 9522 plus its number, and the other way round
            // from a push button: "0" shows it pressed and "1" crosses it out.
            drawButton(9522 + n, e.wert == "0" ? 1 : 0, e.wert == "1");
            break;
        default:
            break;
    }
}

// The first diagram position of an element, for centring; false when it has none.
bool firstCellOf(const FahrstrassenElementDaten& e, int& x, int& y) {
    bool found = false;
    // The cell walks cannot be stopped early, so this keeps the first position offered and ignores
    // the rest. Without a position x and y stay untouched, and the caller has to look at the
    // result.
    auto take = [&](int cx, int cy) {
        if (!found) {
            x = cx;
            y = cy;
            found = true;
        }
    };
    switch (e.art) {
        case ObjektTypBlock:
            // The cast turns a negative first segment into a huge number, so the one comparison
            // with the list size rejects it as well.
            if (blockInUse(e.nummer) && BlockTabelle[e.nummer].segmentAnzahl > 0 &&
                static_cast<size_t>(BlockTabelle[e.nummer].ersterSegment) < BlockSegmentListe.size()) {
                const BlockSegmentEntry& s =
                    BlockSegmentListe[static_cast<size_t>(BlockTabelle[e.nummer].ersterSegment)];
                take(s.x1, s.y1);
            }
            break;
        case ObjektTypWeiche:
            forTurnoutCells(e.nummer, [&](const TurnoutCell& c) { take(c.x, c.y); });
            break;
        case ObjektTypSignal:
            forSignalCells(e.nummer, [&](const SignalCell& c) { take(c.x, c.y); });
            break;
        case ObjektTypTaster:
            forButtonCells(e.nummer, [&](const ButtonCell& c) { take(c.x, c.y); });
            break;
        case ObjektTypLed:
            forLedCells(e.nummer, [&](const LedCell& c) { take(c.x, c.y); });
            break;
        case ObjektTypVAnzeige:
            forDisplayCells(e.nummer,
                            [&](int i) { take(VAnzeigeZellenListe[i].x, VAnzeigeZellenListe[i].y); });
            break;
        case ObjektTypDrehscheibe:
            if (e.nummer >= 1 && e.nummer <= kMaxTurntable && DrehscheibeTabelle[e.nummer].mitteX > 0)
                take(DrehscheibeTabelle[e.nummer].mitteX, DrehscheibeTabelle[e.nummer].mitteY);
            break;
        case ObjektTypSchranke:
            forButtonCells(9522 + e.nummer, [&](const ButtonCell& c) { take(c.x, c.y); });
            break;
        default:
            break;
    }
    return found;
}

// Each table is read only after its own range or in-use check, so any number may be passed. Kinds
// without a name in a table, and numbers out of range, give an empty text.
std::string objectName(int kind, int n) {
    switch (kind) {
        case ObjektTypBlock:
            return blockInUse(n) ? BlockTabelle[n].kuerzel : std::string();
        case ObjektTypWeiche:
            return turnoutInUse(n) ? WeicheTabelle[n].name : std::string();
        case ObjektTypSignal:
            return signalInUse(n) ? SignalTabelle[n].name : std::string();
        case ObjektTypTaster:
            return buttonInCapacity(n) ? TasterTabelle[n].name : std::string();
        case ObjektTypLed:
            return n >= 1 && n < static_cast<int>(LedTabelle.size()) ? LedTabelle[n].name : std::string();
        case ObjektTypVAnzeige:
            return displayInCapacity(n) ? VAnzeigeTabelle[n].name : std::string();
        default:
            return std::string();
    }
}

// Number 112 with the name W5 reads 112\W5; with a blank name only the number is left, without the
// backslash.
std::string numberAndName(int kind, int n) {
    const std::string name = objectName(kind, n);
    return threeDigits(n) + (plat::trimBlanks(name).empty() ? std::string() : "\\" + name);
}

// Must use the same formula as createRowIcons. Only the value "0" takes the "off" picture, so an
// element without a value counts as on: a block (kind 1) gets 933, a turnout (kind 4) with "0"
// gets 938.
int iconOf(const FahrstrassenElementDaten& e) {
    return kIconBildErstes + e.art * 2 + (e.wert == "0" ? 0 : 1);
}

// The four columns of an element's list row.
std::string rowOf(const FahrstrassenElementDaten& e, int route, int position) {
    const int n = e.nummer;
    const std::string& v = e.wert;
    std::string c1, c2, c3;
    // A value other than "0" or "1" leaves the state column empty instead of showing a wrong word.
    auto pick = [&v](int t0, int t1) {
        return v == "0" ? fsText(t0) : v == "1" ? fsText(t1) : std::string();
    };
    switch (e.art) {
        case ObjektTypBlock:
            c1 = fsText(230), c2 = numberAndName(1, n), c3 = fsText(231);
            break;
        case ObjektTypWeiche:
            c1 = fsText(232), c2 = numberAndName(4, n), c3 = pick(233, 234);
            break;
        case ObjektTypSignal:
            c1 = fsText(235), c2 = numberAndName(7, n);
            // The four signal texts stand in a row from 236, so value "2" takes text 238. The
            // length and range check comes first because the value may be any text read from a
            // file.
            if (v.size() == 1 && v[0] >= '0' && v[0] <= '3') c3 = fsText(236 + (v[0] - '0'));
            break;
        case ObjektTypTaster:
            c1 = fsText(240), c2 = numberAndName(9, n), c3 = pick(241, 242);
            break;
        case ObjektTypLed:
            c1 = fsText(256), c2 = numberAndName(12, n), c3 = pick(257, 258);
            break;
        case ObjektTypFahrstrasse:
            c1 = fsText(259), c2 = threeDigits(n), c3 = fsText(260) + threeDigits(route) + pick(261, 262);
            break;
        case ObjektTypVAnzeige:
            c1 = fsText(243), c2 = numberAndName(17, n), c3 = fsText(244) + "'" + v + "'";
            break;
        case ObjektTypSxAdresse: {
            // The value holds single characters at fixed places, parted by "%": in "5%1%0" the bit
            // is 5, the bus 1 and the last character 0. When the third character is no digit, bus
            // 1 is shown, which is also what the route file gets.
            const std::string third = plat::utf8Mid(v, 2, 1);
            const std::string bus = third.size() == 1 && third[0] >= '0' && third[0] <= '9' ? third : "1";
            c1 = fsText(248), c2 = threeDigits(n);
            c3 = fsText(249) + plat::utf8Mid(v, 0, 1) + fsText(250) + bus + fsText(251) +
                 plat::utf8Mid(v, 4, 1) + fsText(252);
            break;
        }
        case ObjektTypPause:
            // The element keeps milliseconds and the list shows tenths, rounded by the same helper
            // as an activation line in the route file: 1550 ms shows as 1.6 or 1,6.
            c1 = fsText(245), c2 = shownTenths(pauseTenths(n)),
            c3 = fsText(246) + shownTenths(pauseTenths(n)) + fsText(247);
            break;
        case ObjektTypLok:
            c1 = fsText(263), c2 = v, c3 = fsText(264) + plat::zeroPad(n, 2) + fsText(265);
            break;
        case ObjektTypDrehscheibe:
            c1 = fsText(269), c2 = threeDigits(n), c3 = fsText(270) + v + fsText(271);
            break;
        case ObjektTypSound:
            c1 = fsText(266), c3 = fsText(267) + "'" + v + fsText(268) + "'";
            break;
        case ObjektTypSchranke:
            c1 = fsText(253), c2 = threeDigits(n), c3 = pick(254, 255);
            break;
        default:
            c1 = fsText(272) + std::to_string(e.art);
            break;
    }
    // Line breaks part the four columns for the list view. The last column gives the route and the
    // element's place in it, counted from 1.
    return c1 + '\n' + "   " + c2 + '\n' + c3 + '\n' + "       " + threeDigits(route) + "/" +
           plat::zeroPad(position, 2);
}

// Stops at the first element of that kind and number. `where` is set only when the answer is true,
// so it must not be used after a false one.
bool inRoute(int route, int tab, int kind, int number, ElementIt* where = nullptr) {
    for (ElementIt it : routeElements(route, tab)) {
        if (it->art == kind && it->nummer == number) {
            if (where) *where = it;
            return true;
        }
    }
    return false;
}

// The route must be within the table, since its first-element reference is written without a
// check.
void addElement(int route, int tab, int kind, int32_t number, const std::string& value) {
    auto& list = elementList(tab);
    FahrstrassenElementDaten e;
    e.fahrstrasse = static_cast<int16_t>(route);
    e.art = static_cast<int16_t>(kind);
    e.nummer = number;
    e.wert = value;
    const auto elements = routeElements(route, tab);
    // A route without elements starts at the end of the list and gets its reference there.
    // Otherwise the new element goes directly behind the route's last one; appended to the list's
    // end, it could land behind another route's elements, where routeElements would no longer
    // reach it.
    if (elements.empty()) {
        list.push_back(e);
        firstElementRef(route, tab) = {std::prev(list.end()), true};
    } else {
        list.insert(std::next(elements.back()), e);
    }
}

bool ask(int textNr, int number, int route) {
    return plat::messageRequester(fsText(17),
                                  messageText(textNr, threeDigits(number), threeDigits(route) + "     "),
                                  plat::MbYesNo) == plat::IdYes;
}

// The block's turnouts offered one by one, each ringed in red while its question is open.
std::vector<std::pair<int, std::string>> offerTurnouts(int block, int route) {
    std::vector<std::pair<int, std::string>> chosen;
    // Only turnouts that belong to this block and have a cell on the diagram are offered, in the
    // order of their numbers.
    for (int t = 1; t < static_cast<int>(WeicheTabelle.size()) && t <= kMaxTurnouts; ++t) {
        if (WeicheTabelle[t].block != block || WeicheTabelle[t].zellenAnzahl < 1) continue;
        std::vector<std::pair<int, int>> cells;
        forTurnoutCells(t, [&cells](const TurnoutCell& c) { cells.emplace_back(c.x, c.y); });
        std::vector<std::pair<int, int>> saved;  // origins of the saved patches
        for (size_t i = 0; i < cells.size() && i < kMarkerBildAnzahl; ++i) {
            // The patch of 50 by 50 is centred on the cell but never starts outside the image: a
            // cell at (10, 60) is saved from (0, 35). The origin is kept because the patch must
            // return to exactly that place.
            const int ox = std::max(0, cells[i].first - 25), oy = std::max(0, cells[i].second - 25);
            plat::grabImage(kMarkerBildErstes + static_cast<int>(i), kDiagramImage, ox, oy, 50, 50);
            saved.emplace_back(ox, oy);
        }
        {
            // The braces end this pass before the question opens, so no pass is held while the
            // message box waits. Five circles of radius 10 to 14 make one thick ring, which stays
            // inside the saved patch.
            plat::DrawPass pass(kDiagramImage);
            if (pass)
                for (const auto& c : cells)
                    for (int r = 10; r <= 14; ++r) plat::circleOutline(c.first, c.second, r, kRot);
        }
        const bool yes = ask(334, t, route);
        // An empty state means the turnout is not taken. That covers No as well as Yes followed by
        // a cancelled state dialog.
        std::string state;
        if (yes) {
            const ZustandAntwort a =
                ElementZustandDialogPr(ObjektTypWeiche, 0, 118, t, WeicheTabelle[t].name, 0);
            if (a.given && !a.result.empty() && a.result != "9") state = a.result;
        }
        {
            // The patches were all grabbed before the first ring was drawn, so overlapping ones
            // hold no part of a ring and can go back in any order.
            plat::DrawPass pass(kDiagramImage);
            if (pass)
                for (size_t i = 0; i < saved.size(); ++i)
                    plat::drawImage(kMarkerBildErstes + static_cast<int>(i), saved[i].first, saved[i].second);
        }
        if (!state.empty()) chosen.emplace_back(t, state);
    }
    return chosen;
}

}  // namespace

// The sign is written separately because -5 / 10 is 0 and would lose it: -5 gives "-0.5" and 15
// gives "1.5". The point is fixed, as the route file needs it; only shownTenths changes it for the
// screen.
std::string tenths(int64_t t) {
    const int64_t a = t < 0 ? -t : t;
    return std::string(t < 0 ? "-" : "") + std::to_string(a / 10) + "." + std::to_string(a % 10);
}

int64_t pauseTenths(int64_t ms) {
    // Integer division cuts towards zero, so a negative pause is rounded as a positive one and
    // then negated. Adding 50 directly would turn -1550 into -15 instead of -16. 1549 gives 15 and
    // 1550 gives 16.
    return ms < 0 ? -((-ms + 50) / 100) : (ms + 50) / 100;
}

std::string shownTenths(int64_t t) {
    std::string s = tenths(t);
    std::replace(s.begin(), s.end(), '.', plat::shownDecimalSeparator());
    return s;
}

// Any tab other than 1 means activation, here and in the three accessors below, so that list and
// reference always belong to the same tab.
std::list<FahrstrassenElementDaten>& elementList(int tab) {
    return tab == 1 ? DeaktivierungsListe : AktivierungsListe;
}

std::list<FahrstrassenZustandDaten>& stateList(int tab) {
    return tab == 1 ? DeaktivierungsZustandsListe : AktivierungsZustandsListe;
}

// Returns the table's own reference, which callers also assign through. There is no range check:
// the route must be a valid index of the route table.
ListRef<FahrstrassenElementDaten>& firstElementRef(int route, int tab) {
    FahrstrasseDaten& fs = FahrstrasseTabelle[route];
    return tab == 1 ? fs.ersteDeaktivierung : fs.ersteAktivierung;
}

ListRef<FahrstrassenZustandDaten>& firstRowRef(int route, int tab) {
    FahrstrasseDaten& fs = FahrstrasseTabelle[route];
    return tab == 1 ? fs.ersteDeaktivierungsZeile : fs.ersteAktivierungsZeile;
}

// Walks from the route's first element to the first one of another route. With routes 3, 3, 7, 7,
// 7 in the list, route 7 gives three positions. An element standing apart from the others is not
// found, and neither is any when the reference is unset. The positions stay valid until their own
// element is erased.
std::vector<ElementIt> routeElements(int route, int tab) {
    std::vector<ElementIt> out;
    if (route < 1 || route > kMaxRoute) return out;
    ListRef<FahrstrassenElementDaten>& first = firstElementRef(route, tab);
    if (!first) return out;
    for (ElementIt it = first.it; it != elementList(tab).end() && it->fahrstrasse == route; ++it)
        out.push_back(it);
    return out;
}

namespace {
// Points `first` at the route's first entry of the list, or at none.
template <class T>
void pointAtFirstOf(std::list<T>& list, int route, ListRef<T>& first) {
    // Searches from the start of the list, so it needs no earlier reference to be right. When the
    // route has no entry left, the reference is emptied.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->fahrstrasse == route) {
            first = {it, true};
            return;
        }
    }
    first = {};
}
}  // namespace

void refreshFirstElement(int route, int tab) {
    pointAtFirstOf(elementList(tab), route, firstElementRef(route, tab));
}

void refreshFirstRow(int route, int tab) {
    // An invalid route is ignored here, before firstRowRef would index the table with it.
    if (route < 1 || route > kMaxRoute) return;
    pointAtFirstOf(stateList(tab), route, firstRowRef(route, tab));
}

void removeElement(int route, int tab, ElementIt it) {
    // The mark is taken off while the element still exists, since its kind and number are read
    // through the iterator. Later showings unmark only what is still in the list and would leave
    // this one marked.
    ElementNormalZeichnenPr(it->art, it->nummer);
    // Settled before the erase, because the iterator may not be compared afterwards.
    const bool wasFirst = firstElementRef(route, tab) && firstElementRef(route, tab).it == it;
    const ElementIt next = elementList(tab).erase(it);
    if (wasFirst) {
        // The following element becomes the first when it belongs to the same route. Otherwise the
        // list is searched again, which normally ends with an empty reference.
        if (next != elementList(tab).end() && next->fahrstrasse == route)
            firstElementRef(route, tab) = {next, true};
        else
            refreshFirstElement(route, tab);
    }
}

int FahrstrasseObjektSuchenPr(int x, int y) {
    FsGefundenesObjekt = 0;
    // A grid cell is 5 by 5 pixels, so the click (52, 103) falls into cell (10, 20).
    const int cx = x / 5, cy = y / 5;
    // Negative coordinates are tested before the cells because -3 / 5 is 0 and would pass as
    // column 0. Row 0 is refused, while column 0 is allowed.
    if (x < 0 || y < 0 || cx > kMaxCell || cy < 1 || cy > kMaxCell) return 0;
    const GridCell& c = GleisbildZellenTabelle[cx][cy];
    switch (c.art) {
        case ObjektTypWeiche:
            FsGefundenesObjekt = c.nummer;
            return 4;
        case ObjektTypSignal:
            FsGefundenesObjekt = c.nummer;
            return 7;
        case ObjektTypTaster:
            // Push buttons and barriers share the button numbers: up to 9500 it is a push button,
            // and 9525 is barrier 3. Numbers in between, such as 9502 of turntable 1, count as no
            // button here and go on to the tests below.
            if (c.nummer >= 1 && c.nummer <= 9500) {
                FsGefundenesObjekt = c.nummer;
                return 9;
            }
            if (c.nummer > 9521 && c.nummer - 9522 >= 1 && c.nummer - 9522 <= kMaxBarrier) {
                FsGefundenesObjekt = c.nummer - 9522;
                return 35;
            }
            break;
        case ObjektTypLed:
            FsGefundenesObjekt = c.nummer;
            return 12;
        default:
            break;
    }
    for (const DisplayCell& d : VAnzeigeZellenListe) {
        // The right and lower edges do not belong to the display: one at x 100 with width 40 is
        // hit from 100 to 139.
        if (d.anzeige >= 1 && x >= d.x && x < d.x + d.breite && y >= d.y && y < d.y + d.hoehe) {
            FsGefundenesObjekt = d.anzeige;
            return 17;
        }
    }
    int block = c.art == ObjektTypBlock ? c.nummer : 0;
    if (block == 0) {
        // A click just beside the track still finds its block: the cells below, to the right and
        // diagonally below are tried in this order, and the first block wins.
        const int around[4][2] = {{cx, cy}, {cx, cy + 1}, {cx + 1, cy}, {cx + 1, cy + 1}};
        for (const auto& a : around) {
            const GridCell* g = gridCell(a[0], a[1]);
            if (g && g->art == ObjektTypBlock) {
                block = g->nummer;
                break;
            }
        }
    }
    if (block > 0) {
        FsGefundenesObjekt = block;
        return 1;
    }
    // Tested last, so anything else found inside a turntable's circle goes before the turntable.
    // Squares are compared to save the root, and a centre x of 0 or less means the turntable is
    // not placed.
    for (int t = 1; t <= kMaxTurntable; ++t) {
        const DrehscheibeDaten& d = DrehscheibeTabelle[t];
        if (d.mitteX <= 0) continue;
        const double dx = x - d.mitteX, dy = y - d.mitteY;
        if (dx * dx + dy * dy <= static_cast<double>(d.radius()) * d.radius()) {
            FsGefundenesObjekt = t;
            return 23;
        }
    }
    return 0;
}

void FahrstrassenElementHinzufuegenPr(int kind) {
    const int route = aktuelleFahrstrasse();
    if (route < 1 || route > 999) return;
    const int tab = aktuellerTab();
    // Copied at the start so that the dialogs, questions and list changes below all work with the
    // same object, whatever the global holds by then.
    const int n = FsGefundenesObjekt;
    bool changed = false;
    ElementIt it;
    switch (kind) {
        case ObjektTypBlock:
            // Looked up before the tab is tested, so a block that a deactivation list does hold
            // can still be taken out.
            if (inRoute(route, tab, 1, n, &it)) {
                if (ask(332, n, route)) {
                    removeElement(route, tab, it);
                    changed = true;
                }
            } else if (tab != 0) {
                // Blocks and their turnouts belong to activation lists only: said so, rather than
                // asked for and then dropped.
                plat::messageRequester(fsText(17), fsText(kTextBloeckeNurAktivierung),
                                       plat::MbOk | plat::MbIconInfo);
            } else if (ask(333, n, route)) {
                // The answers are collected before the list is touched. Then the block goes in
                // first and its chosen turnouts behind it; the tab is 0 in this branch, hence the
                // fixed 0 in the calls.
                const auto turnouts = offerTurnouts(n, route);
                addElement(route, 0, 1, n, "");
                for (const auto& t : turnouts) addElement(route, 0, 4, t.first, t.second);
                changed = true;
            }
            break;
        case ObjektTypWeiche:
            if (inRoute(route, tab, 4, n, &it)) {
                const ZustandAntwort a =
                    ElementZustandDialogPr(4, 0, 118, n, turnoutInUse(n) ? WeicheTabelle[n].name : "", 1);
                // The last argument of the dialog call offers removal, and "9" is the answer for
                // it. It has to be tested first, or it would be stored as a turnout position.
                if (a.given && a.result == "9") {
                    removeElement(route, tab, it);
                    changed = true;
                } else {
                    if (a.given && !a.result.empty()) {
                        it->wert = a.result;
                        changed = true;
                    }
                    // Still in the route: shown marked again, in the state it keeps.
                    ElementNormalZeichnenPr(4, n);
                    // Marked only when this route and tab are the ones on the diagram. drawMarked
                    // needs a pass from its caller, while ElementNormalZeichnenPr above opens its
                    // own.
                    if (AngezeigteFahrstrasse == route && AngezeigterTab == tab) {
                        plat::DrawPass pass(kDiagramImage);
                        if (pass) drawMarked(*it);
                    }
                }
            } else {
                const ZustandAntwort a =
                    ElementZustandDialogPr(4, 0, 118, n, turnoutInUse(n) ? WeicheTabelle[n].name : "", 0);
                if (a.given && !a.result.empty()) {
                    addElement(route, tab, 4, n, a.result);
                    changed = true;
                }
            }
            break;
        case ObjektTypSignal:
        case ObjektTypTaster:
        case ObjektTypLed:
        case ObjektTypDrehscheibe:
        case ObjektTypSchranke: {
            // The number of the question that asks whether to remove an element of this kind. A
            // kind added to these cases needs its own entry, or it gets the barrier's question.
            const int question = kind == 7    ? 336
                                 : kind == 9  ? 338
                                 : kind == 12 ? 340
                                 : kind == 23 ? 342
                                              : 344;
            if (inRoute(route, tab, kind, n, &it)) {
                if (ask(question, n, route)) {
                    removeElement(route, tab, it);
                    changed = true;
                }
                break;
            }
            const ZustandAntwort a = ElementZustandDialogPr(kind, 0, 118, n, objectName(kind, n), 0);
            if (!a.given) break;
            // The dialog answers turntables and barriers in `number` and `value`, the other three
            // kinds in `result`. Reading the wrong field would find it empty.
            if (kind == ObjektTypDrehscheibe || kind == ObjektTypSchranke) {
                addElement(route, tab, kind, a.number, a.value);
                changed = true;
            } else if (!a.result.empty()) {
                addElement(route, tab, kind, n, a.result);
                changed = true;
            }
            break;
        }
        case ObjektTypVAnzeige: {
            const ZustandAntwort a = ElementZustandDialogPr(kind, 0, 118, n, objectName(kind, n), 0);
            if (a.given) {
                addElement(route, tab, kind, a.number, a.value);
                changed = true;
            }
            break;
        }
        case ObjektTypFahrstrasse:
        case ObjektTypSxAdresse:
        case ObjektTypPause:
        case ObjektTypLok:
        case ObjektTypSound: {
            // These kinds have no object on the diagram, so the dialog starts with number 0 and no
            // name, and both number and value come from its answer.
            const ZustandAntwort a = ElementZustandDialogPr(kind, 0, 118, 0, "", 0);
            if (a.given) {
                addElement(route, tab, kind, a.number, a.value);
                changed = true;
            }
            break;
        }
        default:
            return;
    }
    if (changed) FahrstrassenGeaendert = true;
    // The route is shown: its form follows it (a view), the route's own from now on.
    if (FormularFahrstrasse != route || FormularTab != tab) FahrstrasseAnzeigenPr(route);
    // Set after the dialogs, and also when nothing was changed. Started before them, the time
    // could run out while a dialog is still open.
    KlickSperreBis.setAfter(500);
}

// Opens its own pass, although FahrstrasseAnzeigenPr calls it while holding one on the same image,
// so passes on the diagram have to nest.
void ElementNormalZeichnenPr(int kind, int n) {
    plat::DrawPass pass(kDiagramImage);
    if (!pass) return;
    switch (kind) {
        case ObjektTypBlock:
            GleisbildBlockZeichnenPr(n, diagramColour(ColBlockFree), 0);
            break;
        case ObjektTypWeiche:
            // The last argument is 0 here and 1 in drawMarked. The position stays as the last
            // marking left it.
            WeichenZeichnenEinzelnPr(n, 0, 1, 0);
            break;
        case ObjektTypSignal:
            if (!signalInUse(n)) return;
            // drawSignal reads the picture from the table, so it is set there first. aspectOf
            // gives 0 to 4 for the values "0" to "3" and never this number.
            SignalTabelle[n].bild = 6;
            drawSignal(n);
            break;
        case ObjektTypTaster:
            drawButton(n, 0, false);
            break;
        case ObjektTypLed:
            forLedCells(n, [](const LedCell& c) {
                FahrstrasseLedLampeZeichnenPr(c.x, c.y, 0, c.colourOff, c.colourOn, 0);
            });
            break;
        case ObjektTypVAnzeige:
            if (!displayInCapacity(n)) return;
            // A display that no route has marked has no stored entry and keeps the text it has.
            if (storedDisplayText.count(n)) VAnzeigeTabelle[n].zweiterText = storedDisplayText[n];
            drawDisplay(n);
            break;
        case ObjektTypDrehscheibe:
            if (n >= 1 && n <= kMaxTurntable) drawTurntable(n, false, 64);
            break;
        case ObjektTypSchranke:
            drawButton(9522 + n, 0, false);
            break;
        default:
            break;
    }
}

// Works on the image of the pass the caller holds. The lamp is a circle of radius 4 in the middle
// of an 11 by 11 box, and x and y name its centre.
void FahrstrasseLedLampeZeichnenPr(int x, int y, int on, int32_t colourOff, int32_t colourOn, int frame) {
    if (x <= 0 || y <= 0 || x - 3 >= plat::drawingWidth() || y - 1 >= plat::drawingHeight()) return;
    plat::box(x - 5, y - 5, 11, 11, frame ? 0xFFFFFF : 0);
    plat::circle(x, y, 4, static_cast<plat::Colour>((on ? colourOn : colourOff) & 0xFFFFFF));
    const plat::Colour glanz = on ? 0xFFFFFF : 0xE0E0E0;
    plat::plot(x - 3, y - 1, glanz);
    plat::plot(x - 3, y - 2, glanz);
    plat::plot(x - 2, y - 3, glanz);
    if (!on) {
        // Exclusive-or with white inverts what lies below, so the cross of an unlit lamp can be
        // seen on any lamp colour. The mode must be switched off again, or everything drawn later
        // would be inverted too.
        plat::setXorMode(true);
        plat::line(x - 3, y - 3, x + 3, y + 3, 0xFFFFFF);
        plat::line(x - 3, y + 3, x + 3, y - 3, 0xFFFFFF);
        plat::setXorMode(false);
    }
}

std::string ObjektNummerSuchenPr(int kind, const std::string& name) {
    // Blanks at the ends and the case of ASCII letters do not count; other letters must match
    // exactly.
    const std::string want = plat::toUpperAscii(plat::trimBlanks(name));
    int last = 0;
    switch (kind) {
        case ObjektTypBlock:
            last = kMaxBlocks;
            break;
        case ObjektTypWeiche:
            last = turnoutCount;
            break;
        case ObjektTypSignal:
            last = signalCount;
            break;
        case ObjektTypTaster:
            last = 9500;
            break;
        case ObjektTypLed:
            last = 9999;
            break;
        // Kinds without a searchable name give an empty text, as does a name that is not found.
        default:
            return std::string();
    }
    for (int i = 1; i <= last; ++i) {
        // Tables may be shorter than the limit, since objectName answers an empty text for numbers
        // outside. Nameless objects are skipped, so a blank search finds nothing, and among equal
        // names the lowest number wins.
        const std::string have = plat::toUpperAscii(plat::trimBlanks(objectName(kind, i)));
        if (!have.empty() && have == want) return std::to_string(i);
    }
    return std::string();
}

void createRowIcons() {
    // Kinds 0 to 35 with two pictures each take the images 930 to 1001. A kind above 35 would need
    // this limit raised, because iconOf computes its picture without a check.
    for (int kind = 0; kind <= 35; ++kind) {
        for (int on = 0; on <= 1; ++on) {
            const int nr = kIconBildErstes + kind * 2 + on;
            plat::Colour c = 0x808080;
            switch (kind) {
                case ObjektTypBlock:
                    c = 0x00C000;
                    break;
                case ObjektTypWeiche:
                    c = on ? 0x00C0C0 : 0x00FFFF;
                    break;
                case ObjektTypSignal:
                case ObjektTypTaster:
                case ObjektTypLed:
                case ObjektTypSchranke:
                    c = on ? 0x00C000 : 0x0000E0;
                    break;
                case ObjektTypFahrstrasse:
                    c = 0xC00000;
                    break;
                case ObjektTypPause:
                    c = 0xC0C0C0;
                    break;
                default:
                    break;
            }
            // The image has to exist before a pass can be opened on it.
            plat::createImage(nr, 16, 16, 0xFFFFFF);
            plat::DrawPass pass(nr);
            if (pass) {
                plat::box(3, 3, 10, 10, c);
                plat::boxOutline(3, 3, 10, 10, 0);
            }
        }
    }
}

int FormularFahrstrasse = 0;
int FormularTab = 0;

// Gives exactly 64 rows whatever the route holds, the unused ones empty, so that the result can be
// compared row by row with a list that is filled up in the same way.
std::vector<std::string> routeFormRows(int r, int tab) {
    std::vector<std::string> rows;
    if (r >= 1 && r <= 999) {
        int count = 0;
        for (ElementIt it : routeElements(r, tab)) {
            if (count == kMaxListenZeilen) break;
            rows.push_back(rowOf(*it, r, ++count));
        }
    }
    while (int(rows.size()) < kMaxListenZeilen) rows.push_back("\n\n\n");
    return rows;
}

std::string routeFormCount(int r, int tab) {
    // An empty form gives an empty text, a route without elements "0". All elements count, also
    // those beyond the 64 rows: with 70 elements the list ends at 64 and the field says 70.
    return r >= 1 && r <= 999 ? std::to_string(routeElements(r, tab).size()) : std::string();
}

void FahrstrasseAnzeigenPr(int r) {
    const int tab = aktuellerTab();
    // A number outside 1 to 999 is stored as 0, which stands for the empty form.
    FormularFahrstrasse = r >= 1 && r <= 999 ? r : 0;
    FormularTab = tab;
    const int listGadget = tab == 0 ? kGadListeAkt : kGadListeDeakt;
    const auto elements = (r >= 1 && r <= 999) ? routeElements(r, tab) : std::vector<ElementIt>{};
    // With centring on, the block drawer centres the view on the first block it draws.
    const bool centre = !elements.empty() && plat::gadgetState(kGadZentrieren) == 1;
    bool centred = false;
    if (plat::imageExists(kDiagramImage)) {
        plat::DrawPass pass(kDiagramImage);
        if (pass) {
            // The earlier route is unmarked first, in the tab it was shown in, so that objects in
            // both routes end up marked by the new one.
            if (AngezeigteFahrstrasse >= 1 && AngezeigteFahrstrasse <= 999)
                for (ElementIt it : routeElements(AngezeigteFahrstrasse, AngezeigterTab))
                    ElementNormalZeichnenPr(it->art, it->nummer);
            if (!elements.empty()) {
                int x = 0, y = 0;
                // All blocks are drawn before any other element, so a block's track never paints
                // over a marked symbol.
                for (ElementIt it : elements) {
                    if (it->art != ObjektTypBlock) continue;
                    // A block without a place on the diagram does not use up the centring; the
                    // next block gets its turn.
                    const bool first = centre && !centred && firstCellOf(*it, x, y);
                    // The block drawer reads this request from a global. It is cleared after each
                    // call, or later block drawings would move the view as well.
                    BlockZentrierenAnfrage = first ? 1 : 0;
                    GleisbildBlockZeichnenPr(it->nummer, diagramColour(ColBlockRequested), 0);
                    BlockZentrierenAnfrage = 0;
                    centred = centred || first;
                }
                for (ElementIt it : elements)
                    if (it->art != ObjektTypBlock) drawMarked(*it);
                // Noted only where marks were drawn; the next showing needs route and tab to take
                // them off again.
                AngezeigteFahrstrasse = r;
                AngezeigterTab = tab;
            }
        }
    }
    if (centre && !centred) {
        // No block to centre on: the first other element that has a place on the diagram.
        int x = 0, y = 0;
        for (ElementIt it : elements)
            if (it->art != ObjektTypBlock && firstCellOf(*it, x, y)) {
                AnsichtZentrierenPr(x, y);
                break;
            }
    }

    const int firstRow = tab == 0 ? kGadZeileAktErste : kGadZeileDeaktErste;
    // The state list holds only rows in use, so all 16 fields are emptied before the stored ones
    // are filled in. Row 5 goes to gadget 809 in the activation tab and 825 in the deactivation
    // tab.
    for (int i = 0; i < 16; ++i) plat::setGadgetText(firstRow + i, "");
    if (r >= 1 && r <= 999)
        for (const FahrstrassenZustandDaten& z : stateList(tab))
            if (z.fahrstrasse == r && z.zeile >= 1 && z.zeile <= 16)
                plat::setGadgetText(firstRow + z.zeile - 1, stateRowText(z, tab));

    const int delay = (r >= 1 && r <= 999) ? FahrstrasseTabelle[r].verzoegerung : 0;
    plat::setGadgetState(kGadVerzoegerung, delay);
    // Comes after the number is set, so that the field shows tenths with the language's separator:
    // a delay of 15 reads 1.5 or 1,5.
    plat::setSpinText(kGadVerzoegerung, shownTenths(delay));
    plat::setGadgetState(kGadRangierblock, (r >= 1 && r <= 999) ? FahrstrasseTabelle[r].rangierFlag != 0 : 0);

    plat::clearGadgetItems(listGadget);
    // The list is filled anew without a chosen row; only a row kept in sight (one just moved)
    // stays chosen, so that moving and deleting never take a row the list does not show chosen.
    const int keptRow = ZeileSichtbarHalten ? AusgewaehlteZeile : -1;
    // The request holds for one showing only. Its row is already saved in keptRow, since the next
    // line forgets the chosen row.
    ZeileSichtbarHalten = false;
    AusgewaehlteZeile = -1;
    const std::string empty = std::string("\n\n\n");
    if (r < 1 || r > 999) {
        // The empty form: no route's name stands in it either.
        plat::setGadgetText(kGadName, "");
        plat::setGadgetText(kGadAnzahl, "");
        for (int i = 0; i < kMaxListenZeilen; ++i) plat::addGadgetItem(listGadget, -1, empty);
        return;
    }
    int count = 0;
    for (ElementIt it : elements) {
        // Reached only with a 65th element. The message then ends the showing with 64 rows filled
        // and no row chosen.
        if (count == kMaxListenZeilen) {
            // The fields are the route's own also when the list cannot show all of it: the count
            // says how many it has, and the name typed into is its name.
            plat::setGadgetText(kGadAnzahl, std::to_string(elements.size()));
            plat::setGadgetText(kGadName, FahrstrasseTabelle[r].name);
            plat::messageRequester(fsText(179), messageText(298, "64"), plat::MbOk);
            return;
        }
        ++count;
        plat::addGadgetItem(listGadget, -1, rowOf(*it, r, count), iconOf(*it));
    }
    for (int i = count; i < kMaxListenZeilen; ++i) plat::addGadgetItem(listGadget, -1, empty);
    plat::setGadgetText(kGadAnzahl, std::to_string(count));
    // A kept row that the list no longer has is dropped, and the showing goes on as if none had
    // been asked for.
    if (keptRow >= 0 && keptRow < count) {
        plat::selectListRow(listGadget, keptRow);
        AusgewaehlteZeile = keptRow;
    } else if (count > 0) {
        // Selecting the last row brings the end of the list into sight, and -1 then takes the
        // choice off again, in step with AusgewaehlteZeile, which stays -1.
        plat::selectListRow(listGadget, count - 1);
        plat::setGadgetState(listGadget, -1);
    }
    plat::setGadgetText(kGadName, FahrstrasseTabelle[r].name);
}
