// The controller windows of the loco control (window 150 + n for controller n = 1..60) and what
// the shell reads of the controllers' own data.
#pragma once
#include <string>

int ReglerFensterOeffnenPr(int controller, int flag);
// Opens the windows of every controller marked open in the preferences.
int ReglerFensterAlleOeffnenPr();
// Every controller 0..60 without a slot (255) and without an assigned loco (start-up).
void resetControllerSlots();
int ReglerFensterAlleSchliessenPr();
int ReglerFensterSchliessenPr(int window);
// Decoder kind of controller n's loco (0 = SX1 loco on the bus).
int controllerDecoderKind(int controller);
// Name of the loco controller n holds ("" when none).
std::string controllerLocoName(int controller);
// True while the controller windows are being created anew (their combos lose the focus then).
bool controllerWindowsRebuilding();
// What the keypad reads of controller n's record: a loco assigned, its direction (reverse),
// light and horn flags and its current speed step.
bool controllerInUse(int controller);
bool controllerReverse(int controller);
bool controllerLight(int controller);
bool controllerHorn(int controller);
int controllerCurrentStep(int controller);
// The keypad's change of direction while the loco runs: the direction-change flag is set and the
// step to resume is the current step (the ramp to 0 then turns the loco).
void controllerMarkDirectionChange(int controller);
