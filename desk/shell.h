// The control desk's shell: start-up, main loop, messages from the background threads, the
// end, the main window's menus, toolbar and status bar, the menu commands and the opening of
// a layout. Everything here runs on the window thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "desk/shared/geometry.h"
#include "layout/draw_diagram.h"

// ---- numbers of the main window's parts -----------------------------------------------------
constexpr int kHauptFenster = 0;
constexpr int kHauptMenue = 0;
constexpr int kToolbar = 0;
constexpr int kStatusLeiste = 0;
constexpr int kGleisbildGadget = 1;  // image gadget showing it
constexpr int kGleisbildScroll = 2;  // scroll area around it
constexpr int kFahrstrassenCombo = 79;
constexpr int kStartFenster = 68;
constexpr int kMeldungFenster = 5;
constexpr int kMeldungListe = 92;
constexpr int kMeldungAnhalten = 659;
constexpr int kMeldungLoeschen = 660;
constexpr int kToolbarBild = 104;  // picture strip of the toolbar
constexpr int kToolbarMaske = 105;

// ---- start-up ------------------------------------------------------------------------------
extern std::atomic<int8_t> StartPhase;
extern uint32_t StartZeit;
extern bool ShiftBeimStart;

// The main procedure: start-up, then the main loop until the program ends.
void MainPR();
// The start-up sequence; false when the main window cannot be opened.
bool MainStartPr();
std::string FensterTitelPr();
// Hands the [Ende] / [Autoload] switches to the operating-state files.
void zustandSchalterUebernehmenPr();
void StartFensterPr(const std::string& text);

// ---- main loop -----------------------------------------------------------------------------
// One pass: hand-overs, wait up to `waitMs` for one window event and dispatch it, drain the
// bus-monitor changes. Returns the event kind handled (0 = none).
int HauptSchleifeDurchlaufPr(int waitMs = 20);
void TastenkuerzelSetzenPr(int window);
// Window procedure: WM_SIZE and WM_COMMAND as they happen.
void HauptFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam);
int NichtZiffernZaehlenPr(const std::string& text);
int StrgTastePr();
// The route number in the first three characters of the route combo (0 when none).
int fahrstrasseAusCombo();
extern std::atomic<int32_t> LetzteTaste;
// Runs `draw` inside one drawing on the diagram image and shows the image again; a busy image
// skips the drawing (false).
bool drawOnDiagram(const std::function<void()>& draw);
// Starts the timetable editor's server edition with "VonStellwerk" unless it runs.
void serverEditionStartenPr();

// ---- messages from the background threads (FensterMeldung 1166) ------------------------------
void FensterMeldungAuswertenPr(int subCode, int64_t wParam);

// ---- end -----------------------------------------------------------------------------------
extern std::atomic<bool> ProgrammBeendet;
// What ending the process does after everything is stored (tests replace it).
extern std::function<void(int exitCode)> ProzessBeendenAktion;
void ProgrammEndePr(int8_t mode);

// ---- menus, toolbar, status bar --------------------------------------------------------------
void IconsLadenPr();
void HauptMenueErstellenPr();
bool HauptFensterEinrichtenPr();
void PopupMenuesErstellenPr();
void ToolbarTooltipsSetzenPr();
void ToolbarWrmSchalterPr();
void ToolbarFsaSchalterPr();
bool toolbarKnopfUnten(int item);
void toolbarKnopfSetzen(int item, bool down);
// The track-power button's picture follows its state (on / off).
void zentraleKnopfBildSetzenPr();
void statusLeisteKlickPr(int x);
extern std::atomic<bool> WrmSchalter;
extern std::atomic<bool> TraceEingeschaltet;
int SpracheWechselnPr(int8_t language, int8_t rebuild);

// ---- clicks on the diagram (gadgets 1 and 2 of window 0) -------------------------------------
void GleisbildGadgetEreignisPr(int gadget, int eventType);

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
// Sets the main window's title from the program title and the layout name.
void hauptFensterTitelSetzenPr();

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

// Connects the hooks of the shared helpers, the layout code and the worker to this program's
// windows (called by the start-up; tests call it too).
void shellHooksVerbinden();
