// The route engine: a requested route is checked and its blocks, turnouts and signals reserved
// for its loco, then set element by element, and on release its deactivation elements run and
// what it reserved is given up. Nothing in the desk's operation drives it (the server sets the
// routes); its driver must run it on the worker thread, or with the worker stopped, one call
// at a time: it takes no lock.
#pragma once
#include <cstdint>
#include <string>

// The number of the next setting step, shared by all routes: a passed check sets it to 1.
// Life: a new run starts it at 0; every passed check starts it again. It names steps in traces
// only, so a layout read leaves it.
extern uint8_t FahrstrasseSchrittNummer;
// The engine keeps nothing else of its own: its state lives in the route, block, turnout and
// signal records. Of those it alone reads a route's keep-target-block flag
// (FahrstrasseDaten::zielBlockHalten): set by a timetable release, its life is that one release
// (the release clears it).

// One step of the route, chosen by the state given: 1, 2 the request check (its result), 3, 4
// one setting step, 7, 8 one deactivation step, 9 the forced release, 10, 11 the release of
// what the loco holds. Any other state: nothing, 0.
int FahrstrasseSchrittPr(int route, int state, const std::string& loco);
// 1: every request element reserved (1 -> 3, 2 -> 4); 0: refused and rolled back (1 -> 0,
// 2 -> 14); -1: the route has no request elements (nothing changed).
int FahrstrasseAnforderungPruefenPr(int route, const std::string& loco);
// One setting element of a route in state 3 or 4, once its not-before time has passed.
void FahrstrasseStellenPr(int route, const std::string& loco);
// Stores the aspect, puts it out (source 3) and redraws the signal.
void SignalZustandSetzenPr(int signal, int aspect);
// One deactivation element of a route in state 7 or 8, once its not-before time has passed.
void FahrstrasseAktionenAusfuehrenPr(int route, const std::string& loco);
// Gives up the route's blocks, turnouts and signals: all of them when forced, else those the
// loco holds; the route becomes free.
void FahrstrasseFreigebenPr(int route, const std::string& loco, int forced);

// The least driver: one step for every route in states 1-4 or 7-11, in route order. A route
// without request elements passes its check. Worker thread, or the worker stopped.
void driveRoutesOnce();

// The loco name of a request made without one: "FS" and the route in three digits.
std::string routeRequestLoco(int route);
