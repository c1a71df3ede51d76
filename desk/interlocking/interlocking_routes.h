// Routes in operation: requesting and releasing them, breaking them all off, the route trace
// and the route windows.
#pragma once
#include <string>
#include <vector>

#include "common/views.h"

// Requests (activate 1) or releases (0) a route; 1 when a request was accepted. `third` has
// no effect. Routes outside 1..999 are ignored.
int FahrstrasseAktivierenPr(int route, int activate, int third, int timetable, const std::string& loco,
                            int keep, int value);
// Routes are set by the server: without a connection a request (anfordern 1) or a release
// (0) from the window thread only tells the user so (true); false when it may be queued.
bool routeRequestNeedsServer(int route, int anfordern = 1);
// Every route in states 1..6 is broken off (state 9).
int FahrstrassenAbbrechenPr();
// 1 when the route window's filter shows every route or this one.
int FahrstrasseFilterPr(int route);
// Opens the route window 2, or closes it when it is open.
int FahrstrasseFensterPr();
// Opens the route list window 18, or closes it when it is open.
int FahrstrassenListeFensterPr();
// The views of the routes, in this order: the route window's filter, the route list's combo and
// the tool bar's route combo follow the route table (a layout read brings another route file).
std::vector<views::View> routeViews();
// The texts of the route window and its route list, when open, in the current language (a
// language switch); the filter chosen and the trace stay as they are.
void setRouteTraceTexts();
void setRouteListTexts();

// One route-trace entry: the row of list 89 (time, route, caller text, text 303, route,
// outcome) when the window, its filter and its pause button let it through, and the line of
// "FahrstrassenTrace.dat" while that file is switched on. The route engine writes its rows
// through this too.
void routeTraceWrite(int route, const std::string& callerText, const std::string& outcome);

// The one writer of route-trace rows: `row` (columns joined by line feeds) goes to the top of
// list 89 while window 2 is open, its filter admits the route and the hold button is up (red
// text when `red`; `spacer` puts an empty row in first). Then, while the route trace file is
// on, `fileLine` is appended to "FahrstrassenTrace.dat" (after an empty line with `spacer`).
// False when the row was not admitted (nothing written at all).
bool routeTraceRow(int route, const std::string& row, const std::string& fileLine, bool red = false,
                   bool spacer = false);
// The usual file line of a row: its first 8 characters without line feeds, four blanks and
// the `length` characters after them.
std::string routeTraceFileLine(const std::string& row, size_t length = 80);
// Text colour of a failed request's row in list 89.
constexpr int kRouteTraceRed = 255;

constexpr int kFahrstrassenFilterCombo = 274;
constexpr int kFahrstrassenPauseKnopf = 278;
constexpr int kFahrstrassenListeCombo = 276;

// Stores the window's place and closes it.
int FahrstrasseFensterSchliessenPr();
