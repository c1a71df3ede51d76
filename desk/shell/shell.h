// The desk's shell folder, the top of the desk, calling down into every subsystem.
//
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
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/main_window.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/handhelds.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bus_monitor.h"
#include "layout/draw_diagram.h"

// ---- start-up ------------------------------------------------------------------------------
// The counter value the start read before restarting the counter (the bus evaluation's).
// Life: a new run.
extern int64_t startCounterValue;
// 1 when the sound system started (a controller's sound button plays the loco's sound).
extern int8_t soundAvailableFlag;
// The answer to the question whether the state files' command-station slots are restored.
extern bool restoreCommandStationSlots;
extern bool shiftAtStart;

// The main procedure: start-up, then the main loop until the program ends.
void MainPR();
// The process entry's work: createGlobalTables, then MainPR. Result 0.
int ProgrammStartPr();
// The start-up sequence; false when the main window cannot be opened.
bool runStartUp();
std::string FensterTitelPr();
// Hands the [Ende] / [Autoload] switches to the operating-state files.
void applyStateFileSwitches();
// The operating-state files read (start-up, Ctrl+W); the worker runs on while their questions
// are open.
void loadStateFiles();

// ---- main loop -----------------------------------------------------------------------------
// Views follow their data at one point: every list, combo, status, title and window bound to a
// record or layout is registered once at the start (common/views.h), and each pass of the main
// loop (and of any loop that handles events as it does) ends with views::refreshViews(), which
// brings every open view up to date with a fresh fill of it. No site that changes a table
// refills a view.
// One pass: hand-overs, wait up to `waitMs` for one window event and dispatch it, drain the
// bus-monitor changes. Returns the event kind handled (0 = none).
int mainLoopStep(int waitMs = 20);
// Window procedure: WM_SIZE and WM_COMMAND as they happen.
void HauptFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam);
// The route number in the first three characters of the route combo (0 when none).
int comboRoute();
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
bool HauptFensterEinrichtenPr();
void PopupMenuesErstellenPr();
void ToolbarTooltipsSetzenPr();
void ToolbarWrmSchalterPr();
void ToolbarFsaSchalterPr();
void statusBarClick(int x);
extern std::atomic<bool> traceActive;
int SpracheWechselnPr(int8_t language, int8_t rebuild);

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
// Sets the main window's title from the program title and the loaded layout's name.
void setMainWindowTitle();
// The main window's title: the program, and the layout loaded.
std::string mainWindowTitle();
// Layouts read so far (the views that show a layout's names compare it).
extern std::atomic<uint64_t> layoutReads;
// Adds every view of the desk (at its start).
void registerDeskViews();
// Every view of the desk, as registerDeskViews adds them.
std::vector<views::View> deskViews();
// Drops the later copies of a segment within each block (same end points in the same order)
// and moves the later blocks' first segments down; part of opening a layout.
void removeDuplicateBlockSegments();

// ---- window bookkeeping ------------------------------------------------------------------
int FensterWiederOeffnenPr();
int MeldungFensterPr();
// A log line of this run (the message log's list part): kept for the run and shown in the message
// window, also when it opens later. Either thread.
void logRunMessage(const std::string& line);
// The message window's clear button: the run's messages so far are gone from it for good.
void clearRunMessages();
// The message window's texts, when open, in the current language; its lines stay as they are.
void setMessageWindowTexts();
int MeldungFensterSchliessenPr();
