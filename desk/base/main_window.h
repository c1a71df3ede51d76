// The main window's parts every subsystem touches: the toolbar's switch buttons and the
// track-power picture, the keys (Ctrl, the last key pressed), drawing on the diagram image, and
// the main menu, which the shell builds. Window thread unless said otherwise.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "common/geometry.h"

bool toolbarButtonDown(int item);
void pressToolbarButton(int item, bool down);
// The track-power button's picture follows its state (on / off).
void updateTrackPowerPicture();
// Toolbar button 77, as the worker thread reads it.
// Life: a new run; its toolbar button switches it.
extern std::atomic<bool> WrmSchalter;

int StrgTastePr();
extern std::atomic<int32_t> LetzteTaste;
// Guards LetzteTaste; re-entrant, as the program's locks are.
extern std::recursive_mutex TastenMutex;

// Runs `draw` inside one drawing on the diagram image and shows the image again; a busy image
// skips the drawing (false).
bool drawOnDiagram(const std::function<void()>& draw);

// Builds the main menu (defined with the shell's menus, desk/shell/menus.cpp; a timetable
// reload asks for it again).
void HauptMenueErstellenPr();

// Where a desk window with no place of its own opens (the shell gives it to storedOpeningPlace):
// in the main window's diagram area, `dx` and `dy` in from its top left corner below its menus and
// tool bar, so that it covers none of them.
WindowPlace placeBelowMainMenus(int dx = 10, int dy = 10);

// Stores a window's place, closes it, clears its handle, releases its toolbar button and clears
// its window-open flag. Returns 0.
int closeStoredWindow(int window, int button, int flag);
