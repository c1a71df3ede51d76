/*
 * Requests, releases and aborts routes by changing their state in `FahrstrasseTabelle`, and shows
 * what became of each request in a trace window. A request or release passes its texts to
 * `routeTraceWrite`, whose row reaches the list, and after it the trace file, only while the
 * window is open, its filter lets the route through and pause is not pressed. A second window,
 * opened from the first, offers the routes in a combo. Both windows are built with empty texts and
 * labelled afterwards by their text setters, which therefore run once the gadgets exist. The
 * combos are filled on opening and then kept in step with the route table by the views of
 * `routeViews`.
 */
#include "desk/interlocking/interlocking_routes.h"

#include <algorithm>
#include <memory>

#include "common/geometry.h"
#include "common/message_log.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/server/server_link.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/object_protocol.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace {

// The number always comes first in three digits, as in "007  Nord" for route 7. The filter and the
// tool bar's combo recognise a route by these first three characters, so the format must not
// change in one place alone.
std::string routeItem(int r) {
    const FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(r)];
    std::string item = plat::zeroPad(r, 3);
    if (!fs.name.empty()) item += "  " + fs.name;
    return item;
}

// A route counts as defined when its first activation element exists and carries its number.
bool routeDefined(int r) {
    const FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(r)];
    // The pointer is tested first, since a table entry without elements has none. The number test
    // then rejects an entry whose first element belongs to another route.
    return fs.ersteAktivierung && fs.ersteAktivierung->fahrstrasse == r;
}

// The state a release goes to, with the texts of the trace row; state -1 = no change.
struct ReleaseOutcome {
    int state;
    int callerText;
    int outcomeText;
    std::string watch;
};

// Odd states 1, 3, 5 belong to a request by hand, even states 2, 4, 6 to one by timetable, and
// each side releases its own. By hand a timetable route can only be aborted, and only with Ctrl:
// state 4 by hand gives `FahrstrasseZustandAbbrechen` with Ctrl, but -1 and text 327 without it.
// Any other state yields -1 with an empty `watch`, which keeps the caller from writing a protocol
// line.
ReleaseOutcome releaseOutcome(int state, bool byHand, bool ctrl) {
    const bool manual = state == 1 || state == 3 || state == 5;
    const bool timetable = state == 2 || state == 4 || state == 6;
    if (manual && byHand) return {FahrstrasseZustandDeaktivierenManuell, 323, 328, "aktivieren - manuell"};
    if (manual) return {-1, 324, 325, languageText(324) + " - " + languageText(325)};
    if (timetable && !byHand)
        return {FahrstrasseZustandDeaktivierenFahrplan, 324, 328, "aktiveren - Fahrplan"};
    if (timetable && ctrl) return {FahrstrasseZustandAbbrechen, 323, 326, "Break - OK"};
    if (timetable) return {-1, 323, 327, languageText(323) + " -  " + languageText(327)};
    return {-1, byHand ? 323 : 324, 329, ""};
}

// Expects a real state, so the caller must have ruled out -1. The current release element is set
// back to the first one, so that a release starts at the head of the list wherever an earlier one
// had stopped.
void startRelease(FahrstrasseDaten& fs, int state) {
    fs.zustand = static_cast<int8_t>(state);
    fs.automatikFreigabe = 0;
    fs.nichtVorZeit.clear();
    fs.geaendertFlag = 1;
    fs.aktuelleDeaktivierung = fs.ersteDeaktivierung;
}

// Appends without clearing, so it is meant for a combo just created. Route numbers start at 1, and
// the table's size limits the loop as well because the table may be shorter than `kMaxRoute`.
void fillRouteCombo(int combo) {
    for (int r = 1; r <= kMaxRoute && r < static_cast<int>(FahrstrasseTabelle.size()); ++r)
        if (routeDefined(r)) plat::addGadgetItem(combo, -1, routeItem(r));
}

}  // namespace

// The first eight characters are the time, which four blanks set off from the rest. Column breaks
// are dropped without a replacement, so "12:30:05\n007\n..." becomes "12:30:05    007...".
// Characters are counted as UTF-8, so that a cut does not split an umlaut.
std::string routeTraceFileLine(const std::string& row, size_t length) {
    std::string flat;
    for (char c : row)
        if (c != '\n') flat += c;
    return plat::utf8Left(flat, 8) + "    " + plat::utf8Mid(flat, 8, length);
}

// Returns true when the row went into the list, whether or not the file is switched on. A row held
// back by the filter or by pause is lost to the file too.
bool routeTraceRow(int route, const std::string& row, const std::string& fileLine, bool red, bool spacer) {
    if (!plat::windowExists(kFahrstrasseFenster) || FahrstrasseFilterPr(route) == 0 ||
        plat::gadgetState(kFahrstrassenPauseKnopf) != 0)
        return false;
    // Rows go in at index 0, newest on top, so the blank row has to be inserted first to end up
    // below the new one. The file grows downwards, and there the same order puts the blank line
    // above.
    if (spacer) plat::addGadgetItem(kFahrstrassenTraceListe, 0, "");
    plat::addGadgetItem(kFahrstrassenTraceListe, 0, row);
    if (red) plat::setGadgetItemFrontColour(kFahrstrassenTraceListe, 0, kRouteTraceRed);
    if (!routeTraceSwitch.load()) return true;
    if (spacer) routeTrace.writeLine("");
    routeTrace.writeLine(fileLine);
    return true;
}

// Builds the six columns that `setRouteTraceTexts` titles: time, route, caller, text 303, route
// again and outcome. The number stands in two columns because their title, text 296, is used
// twice.
void routeTraceWrite(int route, const std::string& callerText, const std::string& outcome) {
    const std::string nr = plat::zeroPad(route, 3);
    const std::string row = plat::formatDate("%hh:%ii:%ss") + "\n" + nr + "\n" + callerText + "\n" +
                            languageText(303) + "\n" + nr + "\n" + outcome;
    routeTraceRow(route, row, routeTraceFileLine(row), false, true);
}

// Returns 1 only when a free route was requested; a refused request and every release return 0.
// The third parameter is ignored, and `value` matters only for a release by timetable.
int FahrstrasseAktivierenPr(int route, int activate, int, int timetable, const std::string& loco, int keep,
                            int value) {
    // A number outside the table ends here without a trace row.
    if (!routeInCapacity(route)) return 0;
    FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(route)];
    int result = 0;
    std::string callerText, outcome, watch;
    if (activate != 0) {
        callerText = languageText(timetable ? 305 : 306);
        // Only a free route accepts a request. A refused one leaves the state and the requesting
        // loco as they were and merely reports why.
        if (fs.zustand == FahrstrasseZustandFrei) {
            fs.zustand =
                timetable ? FahrstrasseZustandAngefordertFahrplan : FahrstrasseZustandAngefordertManuell;
            // The flag is only set here; a request without `keep` leaves it as it is, and
            // `startRelease` clears it.
            if (keep != 0) fs.automatikFreigabe = 1;
            fs.geaendertFlag = 1;
            fs.nichtVorZeit.clear();
            fs.anforderndeLok = loco;
            result = 1;
            outcome = languageText(307);
            watch = std::string("ist aktivierbar") + (timetable ? "(FP)  " : "(Man)  ") + loco;
        } else {
            const int z = fs.zustand;
            std::string reason;
            // States 1 to 11 have consecutive texts from 311 on, so state 4 gives text 314. A
            // state beyond 14 leaves the reason empty.
            if (z >= 1 && z <= 11)
                reason = languageText(310 + z);
            else if (z == 12 || z == 13)
                reason = languageText(796);
            else if (z == 14)
                reason = languageText(797);
            outcome = languageText(322) + reason + languageText(798) + loco;
            watch = "ist nicht aktivierbar da auf: " + reason;
        }
    } else {
        // Ctrl is read at the moment of this call, and it counts only for a timetable route
        // released by hand.
        const ReleaseOutcome o = releaseOutcome(fs.zustand, timetable == 0, StrgTastePr() != 0);
        if (o.state >= 0) {
            startRelease(fs, o.state);
            // Only a release by timetable says whether the destination block is held; the other
            // releases leave the field untouched.
            if (o.state == FahrstrasseZustandDeaktivierenFahrplan)
                fs.zielBlockHalten = static_cast<int8_t>(value);
        }
        callerText = languageText(o.callerText);
        outcome = o.outcomeText == 329 ? " " + languageText(329) : languageText(o.outcomeText);
        watch = o.watch;
    }
    // Refusals are traced as well as successes, so this stands after both branches.
    routeTraceWrite(route, callerText, outcome);
    if (!watch.empty() && objectProtocolWatches("Fahrstrasse", route))
        ObjektProtokollZeilePr("Fahrstrasse " + plat::zeroPad(route, 3) + " aktiveren" +
                               std::string(55, ' ') + watch);
    return result;
}

// The second argument plays no part: a request and a release get the same answer.
bool routeRequestNeedsServer(int route, int /*anfordern*/) {
    // Routes are set by the server, also when none is named: the desk does not set them itself.
    // The word is the one every input without the link gets.
    return refusedWithoutLink(messageText(553) + " " + plat::zeroPad(route, 3));
}

// Aborts each route in states 1 to 6, requested by hand or by timetable, without asking for Ctrl
// and without a trace row. Other states are skipped. Unlike `startRelease`, it leaves
// `automatikFreigabe` alone.
int FahrstrassenAbbrechenPr() {
    for (int r = 1; r <= kMaxRoute && r < static_cast<int>(FahrstrasseTabelle.size()); ++r) {
        FahrstrasseDaten& fs = FahrstrasseTabelle[static_cast<size_t>(r)];
        if (fs.zustand < 1 || fs.zustand > 6) continue;
        fs.zustand = FahrstrasseZustandAbbrechen;
        fs.nichtVorZeit.clear();
        fs.geaendertFlag = 1;
        fs.aktuelleDeaktivierung = fs.ersteDeaktivierung;
    }
    return 0;
}

// Text 292, the entry for all routes, lets every number through; otherwise the first three
// characters decide, so "007  Nord" passes route 7 only. Without the combo nothing passes.
int FahrstrasseFilterPr(int route) {
    if (!plat::gadgetExists(kFahrstrassenFilterCombo)) return 0;
    const std::string shown = plat::gadgetText(kFahrstrassenFilterCombo);
    if (shown == languageText(292)) return 1;
    return shown.substr(0, 3) == plat::zeroPad(route, 3) ? 1 : 0;
}

// Works as a toggle: a call while the window is open closes it.
int FahrstrasseFensterPr() {
    if (plat::windowExists(kFahrstrasseFenster)) return FahrstrasseFensterSchliessenPr();
    if (!openAtStoredPlace(kFahrstrasseFenster, "",
                           plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget, kHauptFenster))
        return 0;
    // The width is fixed at 730 but the height is kept, and the list is sized from it: a height of
    // 400 gives a list of 346, starting at 52 and ending 2 short of the edge.
    const int h = plat::windowHeight(kFahrstrasseFenster);
    plat::resizeWindow(kFahrstrasseFenster, 730, h);
    plat::useGadgetList(kFahrstrasseFenster);
    plat::textGadget(labelGadget(kFahrstrasseFenster, 0), 5, 8, 120, 20, "");
    plat::comboGadget(kFahrstrassenFilterCombo, 130, 6, 250, 21);
    // Must be the first item, because state 0 below selects it and the window thus opens with
    // every route shown.
    plat::addGadgetItem(kFahrstrassenFilterCombo, -1, languageText(292));
    fillRouteCombo(kFahrstrassenFilterCombo);
    plat::setGadgetState(kFahrstrassenFilterCombo, 0);
    plat::buttonGadget(kFahrstrassenPauseKnopf, 390, 5, 80, 24, "", plat::GfToggle);
    plat::buttonGadget(kFahrstrassenTraceLeeren, 475, 5, 80, 24, "");
    plat::checkBoxGadget(kFahrstrassenTraceSchalter, 560, 2, 165, 20, "");
    plat::checkBoxGadget(kFahrstrassenListeSchalter, 560, 24, 165, 20, "");
    plat::listViewGadget(kFahrstrassenTraceListe, 2, 52, 726, h - 54, "", 65, plat::GfGridLines);
    views::showsNoTable(kFahrstrassenTraceListe);  // a log of the routes set
    // Five entries for six columns: the list is created with column 0, 65 wide, so the loop adds
    // columns 1 to 5.
    static const int breiten[5] = {50, 140, 100, 50, 300}, ausrichtung[5] = {0, 0, 1, 0, 0};
    for (int c = 1; c <= 5; ++c)
        plat::addListColumn(kFahrstrassenTraceListe, c, "", breiten[c - 1], ausrichtung[c - 1]);
    setRouteTraceTexts();
    plat::setGadgetBackColour(kFahrstrassenTraceListe, 0xE0FFFF);
    for (int i = 0; i < 100; ++i) plat::addGadgetItem(kFahrstrassenTraceListe, -1, "");
    plat::showWindow(kFahrstrasseFenster, true);
    pressToolbarButton(kKnopfFahrstrasse, true);
    // Slot 3 is also the number handed to `closeStoredWindow`; the two must stay the same.
    FensterOffenTabelle[3] = 1;
    return 0;
}

// Also a toggle. It needs the trace window, which is its parent and gives it its position, 100 to
// the right and below.
int FahrstrassenListeFensterPr() {
    if (plat::windowExists(kFahrstrassenListeFenster)) {
        plat::closeWindow(kFahrstrassenListeFenster);
        markWindowClosed(kFahrstrassenListeFenster);
        return 0;
    }
    if (!plat::windowExists(kFahrstrasseFenster)) return 0;
    const int x = plat::windowX(kFahrstrasseFenster) + 100, y = plat::windowY(kFahrstrasseFenster) + 100;
    if (!plat::openWindow(kFahrstrassenListeFenster, x, y, 530, 340, "",
                          plat::WinSystemMenu | plat::WinTitleBar, kFahrstrasseFenster))
        return 0;
    markWindowOpen(kFahrstrassenListeFenster);
    plat::useGadgetList(kFahrstrassenListeFenster);
    plat::textGadget(labelGadget(kFahrstrassenListeFenster, 0), 20, 8, 100, 20, "");
    plat::comboGadget(kFahrstrassenListeCombo, 130, 6, 250, 21);
    fillRouteCombo(kFahrstrassenListeCombo);
    if (plat::countGadgetItems(kFahrstrassenListeCombo) > 0) {
        plat::setGadgetState(kFahrstrassenListeCombo, 0);
        // Cuts the shown text down to the number, so "001  Nord" appears as "001" while the
        // drop-down items keep their names.
        plat::setGadgetText(kFahrstrassenListeCombo,
                            plat::gadgetItemText(kFahrstrassenListeCombo, 0).substr(0, 3));
    }
    static constexpr int kColumns[4] = {20, 140, 260, 400};
    plat::textGadget(labelGadget(kFahrstrassenListeFenster, 1), 20, 36, 300, 20, "");
    plat::textGadget(labelGadget(kFahrstrassenListeFenster, 2), 20, 156, 300, 20, "");
    // Two blocks of 16 fields, four to a row, take the gadget numbers 279 to 310. Field 21 is
    // number 300: k is 5, so it stands in the second column at 140 and in the second row of the
    // lower block, at 178 + 24 = 202.
    for (int i = 0; i < 32; ++i) {
        const int top = i < 16 ? 58 : 178;
        const int k = i % 16;
        const int g = 279 + i;
        plat::textGadget(g, kColumns[k % 4], top + (k / 4) * 24, 110, 20, "", plat::GfBorder);
        plat::setGadgetBackColour(g, 0xF0F0F0);
    }
    plat::textGadget(311, 0, 316, 530, 22, "", plat::GfBorder);
    setRouteListTexts();
    plat::showWindow(kFahrstrassenListeFenster, true);
    return 0;
}

namespace {

// Uses the same range, test and order as `fillRouteCombo`, so that a view finds in a freshly
// filled combo exactly the items it expects.
std::vector<std::string> routeItems() {
    std::vector<std::string> items;
    for (int r = 1; r <= kMaxRoute && r < static_cast<int>(FahrstrasseTabelle.size()); ++r)
        if (routeDefined(r)) items.push_back(routeItem(r));
    return items;
}

// The item a combo of routes keeps: the one it shows where the items still hold it (the route
// chosen may not exist in another route file, or be another route of that number), else `first`.
std::string keptItem(int combo, const std::vector<std::string>& items, const std::string& first) {
    // The whole text is compared, so a route renamed under the same number counts as gone.
    const std::string shown = plat::gadgetText(combo);
    return std::find(items.begin(), items.end(), shown) != items.end() ? shown : first;
}

}  // namespace

namespace {

// `text` is a route of the route file before (`before`) that the file now (`now`) lacks.
bool isStaleRoute(const std::string& text, const std::vector<std::string>& before,
                  const std::vector<std::string>& now) {
    // Both tests are needed: a number typed by the user, such as "7", is in neither list and so is
    // not stale.
    return std::find(before.begin(), before.end(), text) != before.end() &&
           std::find(now.begin(), now.end(), text) == now.end();
}

// The tool bar's route combo: the route file's routes; its drop-down list shows the longest whole.
views::View routeComboView() {
    views::View v = views::comboView("route combo", kHauptFenster, kFahrstrassenCombo, true,
                                     [] { return routeComboEntries; });
    // The items of the route file before the last one shown: a route of it that the combo still
    // shows and the new file does not hold is stale.
    auto earlier = std::make_shared<std::vector<std::string>>();
    // The capture takes the view's own refresh before the member is replaced, so the new function
    // wraps the old one. `earlier` is shared with the `diff` below and has to outlive this call,
    // hence the shared pointer.
    v.refresh = [refresh = v.refresh, earlier] {
        // Read before `refresh`, which replaces the items; afterwards the old ones could no longer
        // be told.
        const std::vector<std::string> before = views::shownItems(kFahrstrassenCombo);
        refresh();
        const std::vector<std::string> after = views::shownItems(kFahrstrassenCombo);
        // Unchanged items leave `earlier` alone, so it keeps the last list that differed and not a
        // copy of the present one.
        if (after == before) return;
        *earlier = before;
        if (after.size() != before.size())
            plat::setComboListWidth(kFahrstrassenCombo, plat::comboWidestItemWidth(kFahrstrassenCombo));
        // Another route file (a layout read or downloaded): a route it showed of the old file
        // becomes the new file's route of that number, or nothing; a number typed stays.
        const std::string text = plat::gadgetText(kFahrstrassenCombo);
        if (!isStaleRoute(text, before, after)) return;
        // Matches on the three digits: "007  Nord" of the old file turns into "007  Sued" if that
        // is route 7 now.
        const auto same = std::find_if(after.begin(), after.end(), [&text](const std::string& item) {
            return item.compare(0, 3, text, 0, 3) == 0;
        });
        plat::setGadgetText(kFahrstrassenCombo, same != after.end() ? *same : std::string());
    };
    // The view's own difference comes first. Even when the items agree, the edit field may still
    // hold an old route, and only `earlier` can show that.
    v.diff = [diff = v.diff, earlier]() -> std::string {
        const std::string d = diff();
        if (!d.empty()) return d;
        const std::string text = plat::gadgetText(kFahrstrassenCombo);
        return isStaleRoute(text, *earlier, routeComboEntries)
                   ? "shows \"" + text + "\", a route of the route file before, which the new one lacks"
                   : std::string();
    };
    return v;
}

}  // namespace

std::vector<views::View> routeViews() {
    // The filter: every route first (then the route file's routes); a route gone lets every route
    // through again.
    const auto filterItems = [] {
        std::vector<std::string> items = routeItems();
        items.insert(items.begin(), languageText(292));
        return items;
    };
    const auto listItems = [] {
        std::vector<std::string> items = routeItems();
        return items;
    };
    return {
        views::comboView("route filter", kFahrstrasseFenster, kFahrstrassenFilterCombo, false, filterItems,
                         [filterItems] {
                             // `front` is valid even without routes, since text 292 is always in
                             // the list. The lambda holds its own copy of `filterItems`, as the
                             // local one ends with this function.
                             const std::vector<std::string> items = filterItems();
                             return keptItem(kFahrstrassenFilterCombo, items, items.front());
                         }),
        views::comboView("route list", kFahrstrassenListeFenster, kFahrstrassenListeCombo, false, listItems,
                         [listItems] {
                             // This list has no entry for all routes and may be empty, so the
                             // fallback is then an empty text.
                             const std::vector<std::string> items = listItems();
                             return keptItem(kFahrstrassenListeCombo, items,
                                             items.empty() ? std::string() : items.front());
                         }),
        routeComboView()};
}

// Does nothing while the window is closed, and otherwise may be called again at any time to set
// the texts anew.
void setRouteTraceTexts() {
    if (!plat::windowExists(kFahrstrasseFenster)) return;
    plat::setWindowTitle(kFahrstrasseFenster, "   " + languageText(290));
    plat::setGadgetText(labelGadget(kFahrstrasseFenster, 0), languageText(291));
    plat::setGadgetText(kFahrstrassenPauseKnopf, languageText(389));
    plat::setGadgetText(kFahrstrassenTraceLeeren, languageText(249));
    plat::setGadgetText(kFahrstrassenTraceSchalter, languageText(294));
    plat::setGadgetText(kFahrstrassenListeSchalter, languageText(293));
    static const int koepfe[6] = {295, 296, 297, 213, 296, 298};
    for (int c = 0; c < 6; ++c) plat::setListColumnTitle(kFahrstrassenTraceListe, c, languageText(koepfe[c]));
}

void setRouteListTexts() {
    if (!plat::windowExists(kFahrstrassenListeFenster)) return;
    plat::setWindowTitle(kFahrstrassenListeFenster, " " + languageText(299));
    // Labels 0 to 2 take the consecutive texts 300 to 302.
    for (int i = 0; i < 3; ++i)
        plat::setGadgetText(labelGadget(kFahrstrassenListeFenster, i), languageText(300 + i));
}

// The list window is a child of the trace window and is closed and marked first. A running trace
// is then switched off before its window goes, since rows reach the file only while that window
// exists.
int FahrstrasseFensterSchliessenPr() {
    if (plat::windowExists(kFahrstrassenListeFenster)) {
        plat::closeWindow(kFahrstrassenListeFenster);
        markWindowClosed(kFahrstrassenListeFenster);
    }
    if (routeTraceSwitch.load()) switchRouteTrace(false);
    return closeStoredWindow(kFahrstrasseFenster, kKnopfFahrstrasse, 3);
}
