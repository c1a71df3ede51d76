// The launcher Fenwarly: its global values, window and gadget numbers, and the procedures
// its parts call of one another.
//
// Views follow their data at one point: what a window shows from a table (the panel's buttons,
// the menus and the status line in the language the launcher runs in, the window titles, the
// settings window's interface and baud-rate boxes and its clients, the restore lists of the
// folder the backup window shows) is a view, and so is the window table (the settings window
// marked open exactly while it exists), added once at the entry (addLauncherViews). The main
// loop, and the backup window's own loop, call views::refreshViews() after every event they
// handle; there each open view is compared with what showing it anew would give and changed where
// it differs. A site that changes a table refills nothing; a new view joins by being added.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layout/operation_state.h"

// ---- windows, gadgets, images, menus ----------------------------------------------------------
constexpr int kHauptFenster = 0;
constexpr int kPanelFenster = 1;
constexpr int kWebFenster = 2;
constexpr int kUpgradeFenster = 3;
constexpr int kPanelRahmen = 5;
constexpr int kSicherungFenster = 8;
constexpr int kAenderungenFenster = 9;
// Open: FensterTabelle[13] and settingsWindowOpen (common/). Set only by the settings window's
// own open (SchnittstellenFensterPr: button 11, key T, the language switch's rebuild) and
// cleared only by its own close (closeSettingsWindow): cancel and Esc through the take-over, the
// close box, and closeOwnedWindows before window 0 is built anew (settings confirmed, interface
// tool, restored preferences) or closed at the end, which would otherwise take it along unmarked.
constexpr int kEinstellungenFenster = 13;
constexpr int kZweitstartFenster = 41;
constexpr int kStartFenster = 68;

constexpr int kStatusLeiste = 0;
constexpr int kHauptMenue = 0;
constexpr int kPopupMenue = 401;
constexpr int kHintergrundGadget = 369;
constexpr int kHintergrundBild = 137;
constexpr int kHilfeBild = 278;
constexpr int kPanelFont = 3;
constexpr int kPanelUeberschrift = 1;

// The panel's buttons: gadget, y, caption and tooltip text numbers.
struct LauncherButton {
    int gadget, y, caption, tooltip;
};
const std::vector<LauncherButton>& launcherButtons();

// Settings window gadgets the launcher's loop handles.
constexpr int kEinstellungenOk = 118;
constexpr int kEinstellungenAbbruch = 119;
constexpr int kGeraeteManager = 435;
constexpr int kEinstellungenHilfe = 442;
constexpr int kLauncherClientList = 272;  // the clients of the shared settings

// ---- global values ---------------------------------------------------------------------------
extern std::string ProgrammTabelle[8];  // entries 1..6
extern std::string LauncherPrefDateien[6];
extern std::string SicherungPfad;
extern std::string SicherungKnopfText;  // button 8's caption without "&"

// The update check's addresses, kept in the launcher's preference file (group "Update").
extern std::string UpdateBasisAdresse;
extern std::string UpdateDownloadSeite;
extern std::string WebSeiteAdresse;
extern std::string UpgradeSeiteAdresse;

extern std::string KcuFormatTabelle[13];
// KcuVorhanden: layout/operation_state.h (the layout tables keep it for every program).
extern int8_t KcuVorhandenAlt;
extern int8_t BusAktiv;
extern uint8_t KcuFormatWunsch;
extern int8_t PanelNeuAufgebaut;
extern std::atomic<bool> ThreadStopp;

// The launcher's process end: set once LauncherBeendenPr (or the second start's "No") ran.
// The action ends the process; tests replace it and then see the loop return.
extern std::atomic<bool> launcherEnded;
extern std::function<void(int exitCode)> launcherExitAction;

// ---- start-up, loop, end (startup.cpp, main_loop.cpp) ----------------------------------------
int MenueStartPr();
int LauncherMainPr();
void LauncherBeendenPr(int mode);
std::string LauncherTitelPr();
void LauncherPopupErstellenPr();
void LauncherMenueErstellenPr();
void ProgrammKnoepfeErstellenPr();
void LauncherThreadPr(int value);
void StartFensterPr(const std::string& text);

// The entry's tables without the start-up (tests start the launcher in steps).
void launcherEntryTables();
// Steps 1 to 20 of the start-up; false when the launcher ends or cannot open its windows.
bool launcherStartUp();
// Re-initialisation from step 5; false when the windows cannot be opened. The preference files
// give the language at the start and after a restore that brought the launcher's own file back;
// after the settings window, the interface tool or another restore the language the user runs
// in stays (the launcher's file may still hold an older one).
enum class ReinitLanguage { FromFiles, Kept };
bool launcherReinitialise(ReinitLanguage language);
// Steps 14 to 21: the panel windows, the watcher thread, showing the windows.
bool launcherFromPanelPoint();
// One pass of the event loop: waits up to waitMs for one event and dispatches it.
void launcherLoopStep(int waitMs = 300);
// The pauses of the start-up, the ends, the interface tool, the update check and the backup's
// copying: the windows are drawn and take input, and every event stays queued, in its order,
// for the loop that runs after the pause (the main loop, or the backup window's own).
// Lets the toolkit handle what is pending, then pauses `pauseMs`.
void handlePendingEvents(int pauseMs = 0);
// Lets the toolkit run for `ms` milliseconds.
void handleEventsFor(int ms);
// Stops the watcher thread (joins it); also at the end of tests.
void stopWatcherThread();
// Where the panel window lies for a main window at (x, y): at start-up and afterwards.
void placePanelWindows(bool atStart);
// Closes the windows window 0 owns, each through its own close, so that every table of open
// windows forgets them: opening window 0 anew or closing it would take them along.
void closeOwnedWindows();
// The settings window's values taken over and written, as its OK does before window 0 is built
// anew; false when a value was refused (the window stays open).
bool takeOverLauncherSettings();

// ---- program starts (program_start.cpp) -------------------------------------------------------
// Single-instance check; false when this start ends (the user answered No).
bool EinzelStartPruefenPr();
std::string StartParameterPr(int entry);
// Button start (entries 1..5); key start (1..6).
void ProgrammKnopfStartenPr(int entry);
void ProgrammTasteStartenPr(int entry);
void InterfaceToolStartenPr();
void GeraeteManagerStartenPr();
// The signed 32-bit millisecond counter a started program gets.
int32_t startTickCount();

// ---- preferences and language (launcher_preferences.cpp) --------------------------------------
void MenueEinstellungenLesenPr();
void MenueEinstellungenSchreibenPr();
void LauncherSpracheLesenPr();
void LauncherZozuriridLesenPr();
void LauncherZozuriridSchreibenPr();
// Reads one language file's bytes into TextTabelle (the launcher's form).
void launcherLanguageFromLines(const std::vector<std::string>& lines);

// ---- backup and restore (backup.cpp) ----------------------------------------------------------
void SicherungFensterPr();
void SicherungListenFuellenPr();

// ---- update check (update_check.cpp) ----------------------------------------------------------
void UpdatePruefenPr();
std::string UmgebungsVariablePr(const std::string& name);
// Line 1 of a version file as a number ("4.3" > "4.22"); 0 for text that is not one.
float versionNumber(const std::string& text);
// Line 1 as the offered version, line 2 as the installer's name; false when that name is not
// a plain file name (a folder part, a drive, control characters, empty).
bool parseVersionFile(const std::vector<std::string>& lines, float& version, std::string& installer);
// Private folder the installer is downloaded into (made on first use).
std::string installerFolder();

// ---- KCU menu and driver check (kcu.cpp) ------------------------------------------------------
void KcuFormatTabelleFuellenPr();
int InterfaceTypWaehlenPr(int format);
int FtdiTreiberPruefenPr();
int ComPortStoppenPr();
void KcuMenueTitelPr();
int currentKcuFormat();

// ---- background picture (background.cpp) ------------------------------------------------------
constexpr const char* kHintergrundDatei = "Fenwarly_Hintergrund.jpg";
// Decodes a JPEG file into image `nr`; false (image untouched) when it is not a readable JPEG.
bool loadJpegImage(int nr, const std::string& path);

// ---- information windows (info_windows.cpp) ---------------------------------------------------
void StatusTextPr();
// The note on where a language chosen in the menu goes, shown in the status line from now on.
void showLanguageNote();
// What the status line's field 2 shows now: the status text, or the note.
std::string statusTextNow();

// ---- views (launcher_views.cpp) ---------------------------------------------------------------
// Adds the launcher's views (once at the entry; again replaces them).
void addLauncherViews();
// The backup window's (backup.cpp).
void addBackupViews();
void AenderungenFensterPr();
void WebFensterPr();
void UpgradeFensterPr();
