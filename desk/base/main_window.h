// The main window's parts every subsystem touches: the toolbar's switch buttons and the
// track-power picture, the keys (Ctrl, the last key pressed), drawing on the diagram image, and
// the main menu, which the shell builds. Window thread unless said otherwise.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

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

// Stores a window's place, closes it, clears its handle, releases its toolbar button and clears
// its window-open flag. Returns 0.
int closeStoredWindow(int window, int button, int flag);
