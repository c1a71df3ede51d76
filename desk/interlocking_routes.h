// Routes in operation: requesting and releasing them, breaking them all off, the route trace
// and the route windows.
#pragma once
#include <string>

// Requests (activate 1) or releases (0) a route; 1 when a request was accepted. `third` has
// no effect. Routes outside 1..999 are ignored.
int FahrstrasseAktivierenPr(int route, int activate, int third, int timetable, const std::string& loco,
                            int keep, int value);
// Every route in states 1..6 is broken off (state 9).
int FahrstrassenAbbrechenPr();
// 1 when the route window's filter shows every route or this one.
int FahrstrasseFilterPr(int route);
// Opens the route window 2, or closes it when it is open.
int FahrstrasseFensterPr();
// Opens the route list window 18, or closes it when it is open.
int FahrstrassenListeFensterPr();

// One route-trace entry: the row of list 89 (time, route, caller text, text 303, route,
// outcome) when the window, its filter and its pause button let it through, and the line of
// "FahrstrassenTrace.dat" while that file is switched on. The route engine writes its rows
// through this too.
void routeTraceWrite(int route, const std::string& callerText, const std::string& outcome);

constexpr int kFahrstrassenFilterCombo = 274;
constexpr int kFahrstrassenPauseKnopf = 278;
constexpr int kFahrstrassenListeCombo = 276;
