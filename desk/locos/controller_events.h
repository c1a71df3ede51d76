// Input on the controller windows (gadgets 650 + 34 n + 1..34 of window 150 + n) turned into
// worker commands and loco-control calls, and the colours of their step texts. Window thread.
#pragma once
#include <cstdint>

#include "platform/clock.h"

// A gadget event of a controller window. False when the event was dropped by the input-stamp
// rule, which ends the main loop's pass at once.
bool controllerWindowEvent(int window, int gadget, int eventType);
// An arrow key (virtual-key code) while controller window `window` is the active window.
void controllerArrowKey(int window, int key);
// A mouse button (513 left, 516 right) on controller window `window` at client (x, y).
void controllerMouseButton(int window, int message, int x, int y);
// A click on controller n's tacho at client (x, y).
void controllerTachoClick(int n, int x, int y);
// Colours the two step texts of controller n as their state asks.
void controllerTextColours(int n);
// A new window of controller n shows its colours afresh.
void forgetControllerColours(int n);
// The input stamp of controller n: when it was set, not set = none. Nothing in the desk sets it:
// the platform gives no echo of the program's own writes to swallow. A stamp set drops that
// controller's next speed input once.
extern plat::MsStamp controllerInputStamp[61];
// Set (window thread) when a controller's gadget event ends the main loop's pass at once,
// without its end-of-pass steps; the loop clears it before each event.
extern bool controllerEventEndsPass;
