// Input on the controller windows (gadgets 650 + 34 n + 1..34 of window 150 + n) turned into
// worker commands and loco-control calls. Window thread only.
#pragma once
#include <cstdint>

// A gadget event of a controller window.
void controllerWindowEvent(int window, int gadget, int eventType);
// A left or right mouse button (WmLButtonDown / WmRButtonDown) on controller window `window`,
// lParam = x | y << 16 in its client area.
void controllerWindowMouse(int window, int message, int64_t lParam);
// An arrow key (virtual-key code) while controller window `window` is the active window.
void controllerArrowKey(int window, int key);
