// Routes in operation: activating and releasing them, cancelling them all, and the route
// windows.
#pragma once
#include <string>

int FahrstrasseAktivierenPr(int route, int activate, int third, int timetable, const std::string& loco,
                            int keep, int value);
int FahrstrassenAbbrechenPr();
int FahrstrasseFensterPr();
int FahrstrassenListeFensterPr();
// Sets the route's automatic-run flag.
int markRouteAutoRun(int route);
