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

#include "desk/shared/geometry.h"
#include "desk/shared/program_windows.h"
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

// ---- the other windows (controllers: kReglerFensterBasis + 1..60) ------------------------------
constexpr int kAdressListeFenster = 1;
constexpr int kFahrstrasseFenster = 2;  // route trace
constexpr int kSequenzenAktivFenster = 3;
constexpr int kClientListeFenster = 4;
constexpr int kBlockFenster = 6;
constexpr int kFahrplanFenster = 7;
constexpr int kBusListeFenster = 8;
constexpr int kAnzeigeFenster = 9;  // display-text dialog
constexpr int kDoppeltraktionFenster = 10;
constexpr int kBusMonitorFenster = 12;
constexpr int kEinstellungenFenster = 13;
constexpr int kSequenzAktionFenster = 14;
constexpr int kAdressBeobachtungFenster = 15;
constexpr int kStellerFenster = 16;
constexpr int kFahrstrassenListeFenster = 18;
constexpr int kTimerTastenFenster = 20;
constexpr int kFlaggenFenster = 21;
constexpr int kZaehlerFenster = 22;
constexpr int kBelegtListeFenster = 23;
constexpr int kUhrFenster = 24;
constexpr int kHandreglerInfoFenster = 25;
constexpr int kGrosseUhrFenster = 26;  // large digital clock
constexpr int kBahnhofsUhrFenster = 27;
constexpr int kServerDateiFenster = 51;  // choice of a file the server offers
constexpr int kGeschwindigkeitMessenFenster = 53;
constexpr int kObjektProtokollFenster = 66;
constexpr int kLokListeFenster = 70;

// ---- gadgets of those windows ----------------------------------------------------------------
constexpr int kAdressListe = 88;
constexpr int kFahrstrassenTraceListe = 89;
constexpr int kFahrstrassenListeSchalter = 275;  // opens or closes the route list window
constexpr int kFahrstrassenTraceSchalter = 277;  // the route trace file
constexpr int kFahrstrassenTraceLeeren = 670;
constexpr int kSequenzenUebernehmen = 104;
constexpr int kSequenzenSchliessen = 105;
constexpr int kSequenzStartAlleAus = 630;  // clears every sequence's start box
constexpr int kSequenzStartAlleEin = 631;  // ticks them all
constexpr int kBlockLokCombo = 314;
constexpr int kBlockLokKnopfErster = 315;  // loco-text buttons, modes 1..3
constexpr int kBlockLokKnopfLetzter = 317;
constexpr int kFahrplanListe = 94;
constexpr int kStartSequenzFeld = 95;
constexpr int kSequenzAktionKnopf = 97;  // opens the sequence-action window
constexpr int kFahrplanProtokollSchalter = 98;
constexpr int kSequenzCombo = 273;
constexpr int kFahrplanSprungKnopf = 602;
constexpr int kFahrplanSprungCombo = 603;  // action number to jump to
constexpr int kBusListe = 93;
constexpr int kVAnzeigeNummer = 99;
constexpr int kVAnzeigeName = 100;
constexpr int kVAnzeigeText = 101;
constexpr int kVAnzeigeSetzen = 102;
constexpr int kAnzeigeSchliessen = 103;
constexpr int kDoppeltraktionUebernehmen = 479;
constexpr int kDoppeltraktionSchliessen = 480;
constexpr int kDoppeltraktionAnmelden = 647;  // the log-in box of window 10
constexpr int kBusMonitorFeld = 106;          // the canvas of bit fields
constexpr int kBusMonitorBusErster = 107;     // bus choice 0..8
constexpr int kBusMonitorBusLetzter = 115;
constexpr int kEinstellungenPanel = 117;  // the tabs
constexpr int kEinstellungenOk = 118;
constexpr int kEinstellungenAbbrechen = 119;
constexpr int kFarbKnopfErster = 120;
constexpr int kFarbKnopfLetzter = 133;
constexpr int kFarbKnopfWeichenSchalten = 674;
constexpr int kFarbenStandard = 675;
constexpr int kLinienVorschau = 141;
constexpr int kBlockLinienBreite = 145;
constexpr int kWeichenLinienBreite = 146;
constexpr int kTimerJustageErster = 155;  // spins 155..157
constexpr int kTimerJustageLetzter = 157;
constexpr int kKcuBusErster = 166;
constexpr int kKcuBusLetzter = 173;
constexpr int kAutoLadenGleisbildKnopf = 190;
constexpr int kAutoLadenFahrplanKnopf = 191;
constexpr int kSchnittstellenTypErster = 195;  // interface type of port 1..8
constexpr int kSchnittstellenTypLetzter = 202;
constexpr int kSchnittstellenBaudErster = 203;  // baud rate of port 1..8
constexpr int kClientNameFeld = 257;
constexpr int kClientNamenListe = 272;
constexpr int kEinstellungenHilfe = 676;
constexpr int kSerielleGeraeteKnopf = 669;  // lists the serial devices
constexpr int kSchnittstellenKnopf = 597;   // opens the settings on the interface tab
constexpr int kSequenzAktionUebernehmen = 261;
constexpr int kSequenzAktionSchliessen = 262;
constexpr int kSequenzAktionSequenz = 263;
constexpr int kSequenzAktionNummer = 264;
constexpr int kSequenzAktionZeigen = 266;
constexpr int kAdressBeobachtungListe = 351;
constexpr int kAdressBeobachtungSetzen = 354;
constexpr int kAdressBeobachtungLeeren = 355;
constexpr int kStellerZeileErster = 435;  // rows 1..4 and their spare buttons
constexpr int kStellerZeileLetzter = 442;
constexpr int kStellerAktivErster = 443;  // active switch of rows 1..4
constexpr int kStellerAktivLetzter = 446;
constexpr int kStellerBitErster = 447;  // eight bit boxes per row
constexpr int kStellerBitLetzter = 478;
constexpr int kTimerKnopfBasis = 3500;      // + timer 0..255
constexpr int kFlaggeSchalterBasis = 4000;  // + flag 0..255
constexpr int kZaehlerTextBasis = 4500;     // + counter 1..255
constexpr int kGrosseUhrSchalter = 433;
constexpr int kBahnhofsUhrSchalter = 434;
constexpr int kUhrBild = 635;
constexpr int kUhrZeitText = 637;
constexpr int kServerDateiCombo = 654;
constexpr int kServerDateiLaden = 655;
constexpr int kServerDateiAbbrechen = 656;
constexpr int kMessBlockFeld = 661;  // first block of the speed measurement
constexpr int kMessLaengeFeld = 662;
constexpr int kMessStoppBlockFeld = 663;
constexpr int kMessBlockPaarSchalter = 664;
constexpr int kMessLokCombo = 665;
constexpr int kMessSpurwertCombo = 666;
constexpr int kObjektArtCombo = 606;
constexpr int kObjektNummerFeld = 607;
constexpr int kObjektProtokollSchalter = 608;
constexpr int kObjektProtokollLeeren = 610;
constexpr int kObjektProtokollDatei = 611;
constexpr int kLokListe = 677;

// ---- menu items, toolbar buttons (kKnopf...), popup items and shortcuts: one number space ------
constexpr int kMenueGleisbildLaden = 3;
constexpr int kMenueFahrplanLaden = 4;
constexpr int kKnopfZentrale = 5;  // track power
constexpr int kKnopfReglerOeffnen = 6;
constexpr int kKnopfFahrplan = 7;  // timetable running
constexpr int kKnopfFahrplanNeu = 8;
constexpr int kKnopfSteller = 14;
constexpr int kKnopfSignalAutomatik = 18;  // signals follow blocks
constexpr int kMenueEinstellungen = 27;
constexpr int kKnopfStopp = 28;
constexpr int kMenueSpracheErste = 29;  // languages 1..4
constexpr int kMenueSpracheLetzte = 32;
constexpr int kKnopfFahrplanFenster = 58;
constexpr int kKnopfAdressListe = 59;
constexpr int kKnopfFahrstrasse = 60;
constexpr int kKnopfSequenzenAktiv = 61;
constexpr int kKnopfClientListe = 62;
constexpr int kKnopfMeldung = 63;
constexpr int kKnopfBusListe = 64;
constexpr int kKnopfBusMonitor = 65;
constexpr int kKnopfDoppeltraktion = 66;
constexpr int kMenueGruppeErste = 67;   // turnouts straight, diverging, toggled; signals stop,
constexpr int kMenueGruppeLetzte = 72;  // proceed, toggled
constexpr int kMenueTimerTasten = 73;
constexpr int kMenueFlaggen = 74;
constexpr int kKnopfBlock = 75;
constexpr int kKnopfFahrstrassenAbbrechen = 76;
constexpr int kKnopfWrm = 77;
constexpr int kKnopfFahrstrasseAnfordern = 78;
constexpr int kKnopfFahrstrasseFreigeben = 80;
constexpr int kKnopfFsa = 81;
constexpr int kKnopfAnzeige = 82;
constexpr int kKnopfHilfe = 83;
constexpr int kKnopfEnde = 84;
constexpr int kMenueAdressBeobachtung = 85;
constexpr int kMenueBelegtListe = 86;
constexpr int kMenueTrace = 87;
constexpr int kMenueSequenzAktion = 97;
constexpr int kTasteX = 123;  // shortcuts X and Y (no action)
constexpr int kTasteY = 124;
constexpr int kStrgZiffer0 = 319;   // Ctrl+0..9: 319..328
constexpr int kAltZiffer0 = 330;    // Alt+0..9: 330..339
constexpr int kShiftZiffer1 = 342;  // Shift+1..5: 342..346
constexpr int kTasteR = 358;
constexpr int kTasteReturn = 359;
constexpr int kSeitenPopup = 370;        // its items 371..396: pages 1..26
constexpr int kServerPopupErster = 397;  // the server field's popup: settings, network tab
constexpr int kServerPopupLetzter = 398;
constexpr int kPortPopupErster = 401;  // the ports field's popup: settings, interface tab
constexpr int kPortPopupLetzter = 407;
constexpr int kZentralePopup = 399;       // the command-station field's popup (item 400)
constexpr int kSchnittstellePopup = 408;  // the interface field's popup (item 409)
constexpr int kKnopfUhr = 431;
constexpr int kMenueObjektProtokoll = 605;
constexpr int kMenueGleisbildDateiErste = 612;  // recently used layouts
constexpr int kMenueGleisbildDateiLetzte = 619;
constexpr int kMenueFahrplanDateiErste = 620;  // recently used timetables
constexpr int kMenueFahrplanDateiLetzte = 627;
constexpr int kMenueServerEdition = 646;
constexpr int kMenueServerGleisbild = 648;
constexpr int kMenueServerFahrplan = 650;
constexpr int kMenueServerLokDb = 652;
constexpr int kMenueZaehler = 671;
constexpr int kMenueLokListe = 678;
constexpr int kMenueHandreglerInfo = 683;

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
