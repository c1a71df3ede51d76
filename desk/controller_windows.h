// The controller windows of the loco control (window 150 + n for controller n = 1..60) and what
// the shell reads of the controllers' own data.
#pragma once
#include <cstdint>
#include <string>

int ReglerFensterOeffnenPr(int controller, int flag);
// Opens the windows of every controller marked open in the preferences.
int ReglerFensterAlleOeffnenPr();
// Every controller 0..60 without a slot (255) and without an assigned loco (start-up).
void resetControllerSlots();
int ReglerFensterAlleSchliessenPr();
int ReglerFensterSchliessenPr(int window);
// Lays the controller's window out by its option flags.
int ReglerFensterAnpassenPr(int controller);
// Shows a command-station slot change in the controller bound to the slot (kind 1 step, 2 light,
// 3 direction, 4 F1-F8, 5 F9-F16, 6 reset).
int ReglerSlotZustandPr(int slot, int kind, int value);
// Assigns the slot locos of the open controllers again, so that they are logged in anew.
int ReglerSlotNeuAnmeldenPr();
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
int ReglerFensterAnpassenPr(int controller);
// Option 1..3 of the controller (the check boxes of its window).
int controllerSetOption(int controller, int option, int value);
// Texts of the controller window's popup menu (position 0 and 1: the running times).
int controllerPopupText(int controller, int position, const std::string& text);
// The SX address of controller n's loco (0 when none).
int controllerLocoAddress(int controller);
// True while controller n's window is open.
bool controllerWindowOpen(int controller);
// The server's slot traffic shown on controller c: its SX1 loco byte, a slot assigned (window
// title, step-mode picture, speedometer, direction, light), a slot state, a lost slot.
int ReglerLokByteAnzeigenPr(int controller, int address, int a3, int a4);
int ReglerSlotZustandPr(int slot, int kind, int value);
int controllerSlotAssigned(int controller, int locoIndex, int slot, int32_t client, int speed, int light);
int controllerSlotLost(int controller);
// The remote client controller n drives for (0: none).
int32_t controllerClient(int controller);
// Until `until` the controller's own reports of its loco wait (a value the server just sent).
int controllerHoldReports(int controller, uint32_t until);
// The controller's next slot refresh (ms counter).
int controllerRefreshAt(int controller, uint32_t at);
