// The control desk's shell: start-up, main loop, messages from the background threads, the
// end, the main window's menus, toolbar and status bar, the menu commands and the opening of
// a layout. Everything here runs on the window thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/program_windows.h"
#include "desk/base/desk_numbers.h"
#include "layout/draw_diagram.h"

// ---- start-up ------------------------------------------------------------------------------
extern std::atomic<int8_t> StartPhase;
extern uint32_t startTime;
// The counter value the start read before restarting the counter (the bus evaluation's).
extern int64_t startCounterValue;
// 1 when the sound system started (a controller's sound button plays the loco's sound).
extern int8_t soundAvailableFlag;
// The answer to the question whether the state files' command-station slots are restored.
extern bool restoreCommandStationSlots;
extern bool shiftAtStart;

// The main procedure: start-up, then the main loop until the program ends.
void MainPR();
// The start-up sequence; false when the main window cannot be opened.
bool runStartUp();
std::string FensterTitelPr();
// Hands the [Ende] / [Autoload] switches to the operating-state files.
void applyStateFileSwitches();

// ---- main loop -----------------------------------------------------------------------------
// One pass: hand-overs, wait up to `waitMs` for one window event and dispatch it, drain the
// bus-monitor changes. Returns the event kind handled (0 = none).
int mainLoopStep(int waitMs = 20);
// Window procedure: WM_SIZE and WM_COMMAND as they happen.
void HauptFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam);
int NichtZiffernZaehlenPr(const std::string& text);
int StrgTastePr();
// The route number in the first three characters of the route combo (0 when none).
int comboRoute();
extern std::atomic<int32_t> LetzteTaste;
// Guards LetzteTaste; re-entrant, as the program's locks are.
extern std::recursive_mutex TastenMutex;
// Runs `draw` inside one drawing on the diagram image and shows the image again; a busy image
// skips the drawing (false).
bool drawOnDiagram(const std::function<void()>& draw);
// Starts the timetable editor's server edition with "VonStellwerk" unless it runs.
void startServerEdition();
// Runs the system's device manager and waits for it, the main window lifted meanwhile.
// Opens the help file of a program (0 the desk, 3 its settings) in the current language; a
// missing file is logged.
void showHelp(int program);
// A gadget event of any of the desk's windows.
void gadgetEvent(int gadget, int type);

// ---- messages from the background threads (FensterMeldung 1166) ------------------------------
void handleWindowMessage(int subCode, int64_t wParam);

// ---- end -----------------------------------------------------------------------------------
extern std::atomic<bool> programEnded;
// What ending the process does after everything is stored (tests replace it).
extern std::function<void(int exitCode)> exitProcessAction;
void ProgrammEndePr(int8_t mode);

// ---- menus, toolbar, status bar --------------------------------------------------------------
void HauptMenueErstellenPr();
bool HauptFensterEinrichtenPr();
void PopupMenuesErstellenPr();
void ToolbarTooltipsSetzenPr();
void ToolbarWrmSchalterPr();
void ToolbarFsaSchalterPr();
bool toolbarButtonDown(int item);
void pressToolbarButton(int item, bool down);
// The track-power button's picture follows its state (on / off).
void updateTrackPowerPicture();
void statusBarClick(int x);
extern std::atomic<bool> WrmSchalter;
extern std::atomic<bool> traceActive;
int SpracheWechselnPr(int8_t language, int8_t rebuild);

// ---- clicks on the diagram (gadgets 1 and 2 of window 0) -------------------------------------
void diagramGadgetEvent(int gadget, int eventType);
// The mouse route selection (window thread only): its deadline (0 = none), the start block of
// the first click and the routes that start there; the loco chosen by a right click on a block
// or a controller window and the deadline until which it is used.
extern uint32_t FsMausFrist;
extern int16_t FsMausStartblock;
extern std::vector<int32_t> FahrstrassenKandidatenListe;
extern uint32_t LokMausFrist;
extern std::string LokMausName;
// A deadline of the mouse route selection: now + FsMausZeit * factorMs, never 0.
uint32_t secondsAhead(int factorMs);

// ---- menu commands -------------------------------------------------------------------------
int HauptMenueAuswertenPr(int item);

// ---- opening a layout ----------------------------------------------------------------------
// True when a layout was read (false: cancelled, wrong signature or unreadable file).
bool GleisbildOeffnenPr(int ask);
void GleisbildLadenPr(const std::string& name);
// A recent-files item (the name from its fifth character on): layout or timetable.
void DateiAusListeLadenPr(const std::string& itemText, int istGleisbild);
// Browse buttons of the settings window: the layout (1) or timetable (0) loaded at start.
void AutoLadenDateiWaehlenPr(int layout);
// The file the tables' layout was read from; empty while none is loaded.
extern std::string loadedLayoutName;
// Sets the main window's title from the program title and the loaded layout's name.
void setMainWindowTitle();
// Drops the later copies of a segment within each block (same end points in the same order)
// and moves the later blocks' first segments down; part of opening a layout.
void removeDuplicateBlockSegments();

// ---- window bookkeeping ------------------------------------------------------------------
int FensterWiederOeffnenPr();
int MeldungFensterPr();
int MeldungFensterSchliessenPr();
int AdressListeFensterSchliessenPr();
int FahrstrasseFensterSchliessenPr();
int SequenzenAktivFensterSchliessenPr();
int ClientListeFensterSchliessenPr();
int BusListeFensterSchliessenPr();
int BusMonitorFensterSchliessenPr();
