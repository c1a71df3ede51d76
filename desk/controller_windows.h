// The controller windows of the loco control (window 150 + n for controller n = 1..60) and what
// the shell reads of the controllers' own data.
#pragma once
#include <string>

int ReglerFensterOeffnenPr(int controller, int flag);
// Opens the windows of every controller marked open in the preferences.
int ReglerFensterAlleOeffnenPr();
int ReglerFensterAlleSchliessenPr();
int ReglerFensterSchliessenPr(int window);
// Decoder kind of controller n's loco (0 = SX1 loco on the bus).
int controllerDecoderKind(int controller);
// Name of the loco controller n holds ("" when none).
std::string controllerLocoName(int controller);
// True while the controller windows are being created anew (their combos lose the focus then).
bool controllerWindowsRebuilding();
