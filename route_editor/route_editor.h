// The route editor Elvorant: its windows, gadgets and global state, and the procedures its
// files share. One window thread; the dialogs run nested event loops.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "common/preferences.h"
#include "editors/diagram_open.h"
#include "editors/diagram_window.h"
#include "editors/window_title.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"

// ---- windows, gadgets, menus, images, fonts ---------------------------------------------------
constexpr int kKopierFenster = 57;
constexpr int kDiagrammFenster = kGleisbildFenster;
constexpr int kFahrstrasseFenster = 61;
constexpr int kZustandFenster = 62;
constexpr int kStartFenster = 68;
constexpr int kLoeschFenster = 432;

constexpr int kDiagrammGadget = kGleisbildBildGadget;  // image gadget showing image 1
constexpr int kDiagrammScroll = kGleisbildScroll;      // scroll area around it
constexpr int kHauptMenue = 61;
constexpr int kWerkzeugLeiste = 61;
constexpr int kDiagrammStatus = kGleisbildStatus;  // status bar of window 60
constexpr int kMarkerBildErstes = 901;             // the eight 50 x 50 save areas: images 901..908
constexpr int kMarkerBildAnzahl = 8;
constexpr int kIconBildErstes = 930;  // list-row icons: 930 + kind * 2 + (1 when "on")

// Window 61.
constexpr int kGadFahrstrasse = 800;
constexpr int kGadName = 801;
constexpr int kGadPanel = 802;
constexpr int kGadListeAkt = 803;
constexpr int kGadListeDeakt = 804;
constexpr int kGadZeileAktErste = 805;    // 805..820
constexpr int kGadZeileDeaktErste = 821;  // 821..836
constexpr int kGadAnzahl = 848;
constexpr int kGadSchreiben = 849;
constexpr int kGadDrucken = 850;
constexpr int kGadElementLoeschen = 851;
constexpr int kGadFahrstrasseLoeschen = 852;
constexpr int kGadHoch = 853;
constexpr int kGadRunter = 854;
constexpr int kGadSortieren = 855;
constexpr int kGadVerzoegerung = 856;
constexpr int kGadRangierblock = 857;
constexpr int kGadEnde = 858;
constexpr int kGadZentrieren = 847;
constexpr int kGadGrosseNummer = 874;
// Window 62.
constexpr int kGadFeld1 = 837;
constexpr int kGadFeld2 = 838;
constexpr int kGadOk = 839;
constexpr int kGadEntfernen = 840;
constexpr int kGadOption1 = 841;  // 841..844
constexpr int kGadSxBit = 845;
constexpr int kGadSxWert = 846;
// Window 57.
constexpr int kGadQuelle = 454;
constexpr int kGadZiel = 455;
constexpr int kGadKopierenSchliessen = 456;
constexpr int kGadKopieren = 457;
// Window 432.
constexpr int kGadLoeschAkt = 868;  // 868..871
constexpr int kGadLoeschJa = 872;
constexpr int kGadLoeschNein = 873;

// Menu and toolbar items.
constexpr int kMenuOeffnen = 3;
constexpr int kMenuFahrstrasse = 79;
constexpr int kMenuHilfe = 83;
constexpr int kMenuEnde = 84;
constexpr int kMenuDrucken = 329;
constexpr int kMenuSxAdresse = 416;
constexpr int kMenuPause = 417;
constexpr int kMenuLok = 418;
constexpr int kMenuSound = 419;
constexpr int kMenuKopieren = 453;
constexpr int kMenuGleisbildZeigen = 890;  // shows the diagram window again after its close box
constexpr int kMenuSpracheErste = 859;     // 859..862

constexpr int kMaxListenZeilen = 64;
// The items every state-row combo offers, in their order: the text and the kind of row it
// chooses (0: clear the row).
struct RowItem {
    int text;
    int kind;
};
constexpr RowItem kRowItems[] = {{87, 1}, {95, 23}, {91, 12}, {92, 20}, {94, 35},
                                 {89, 7}, {93, 18}, {90, 9},  {88, 4},  {96, 0}};
// The toolbar's picture strip in the installation folder.
constexpr const char* kWerkzeugStreifenDatei = "Elvorant_Werkzeugleiste.png";

// ---- global state ------------------------------------------------------------------------------
// Views: no operation that changes the routes refills a window. The main loop handles each event
// and then calls views::refreshViews() (fahrstrasseLoopStep): every open view compares what it
// shows with what showing it anew would show and changes what differs (route_views.cpp).
// - FahrstrasseTabelle (layout/tables.h), the routes' names: the route combo 800's list.
// - The route the form shows (FormularFahrstrasse, set by FahrstrasseAnzeigenPr, which the Parts
//   call where the user chooses a route, a tab or a layout): list views 803/804 with the chosen
//   row, the count 848, the markers on the diagram, and for a route shown (not the empty form)
//   its name 801, delay 856, Rangierblock 857 and state rows 805..836; a field the user types in
//   is left alone until it is left.
// - The titles of window 61 (the route file) and window 60 (the layout).
// The dialogs (windows 62, 432) are modal and keep every other event queued for the main loop.
constexpr int kTextGeschrieben = 396;            // "route file written:"
constexpr int kTextFahrstrassen = 397;           // "routes", after their number
constexpr int kTextBloeckeNurAktivierung = 398;  // blocks belong to activation lists only
constexpr int kFsTextAnzahl = 401;               // texts 0..400 of the route editor's language file
extern std::string FsPrefDatei;                  // "RX_PREF_Elvorant_Client_V3.pref"
extern std::string FsSprachDateien[5];           // languages 1..4
extern int AngezeigteFahrstrasse;                // the route shown last (0 = none)
extern int AngezeigterTab;                       // the tab it was shown in
extern int AusgewaehlteZeile;                    // selected row of the shown list, -1 = none
extern bool ZeileSichtbarHalten;                 // the next showing scrolls to the selected row
extern plat::DueTime KlickSperreBis;             // clicks on the diagram do nothing while this holds
extern bool FahrstrassenGeaendert;               // routes changed since the last write
extern int FormularFahrstrasse;                  // the route the form shows (0 = the empty form)
extern int FormularTab;                          // and the tab it was shown in
extern bool verzoegerungGetippt;                 // a number typed into the delay spin, shown as typed
// GleisbildGeladen (layout/tables.h): a layout has been read.
// Hit-test results of the route editor's own test.
extern int FsGefundenesObjekt;  // the object number of the last hit

// The program's end (after the preference file is written): starts the launcher and ends
// the process; tests replace it.
extern std::function<void()> fahrstrasseEndAction;
extern std::atomic<bool> fahrstrasseEnded;
// Called with a dialog's window number once the dialog (62, 432) is shown, before it waits;
// tests drive the dialog from here.
extern std::function<void(int window)> fahrstrasseDialogShownHook;

// ---- start-up and main loop (startup.cpp) ------------------------------------------------------
void FahrstrasseStartPr();
void FahrstrasseMainPr();
// The start sequence; false when the program cannot go on (image, window).
bool fahrstrasseStartUp();
// One pass of the event loop: waits up to ms for an event and handles it, then the views follow.
void fahrstrasseLoopStep(int ms);
// The next event of dialog `window` (modal): every other event stays queued, in order.
int waitDialogEventOf(int window);
// True for the event just waited for when it cancels dialog `window`: its close box or Esc.
bool dialogCancelled(int window);
// Adds the route editor's views (once its windows exist; route_views.cpp).
void registerRouteViews();
// False when the language file could not be read.
bool FahrstrasseSpracheLesenPr(int rebuild);
// The texts of a language file's lines: the number before the first ",", the text from the
// sixth character; numbers outside 0..400 are skipped.
void fsLanguageFromLines(const std::vector<std::string>& lines);
void LetztesGleisbildLadenPr();
void FahrstrasseFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam);

// ---- window places (window_places.cpp) ---------------------------------------------------------
// Where the user left the diagram window (outer corner, inner size, state) and the route window
// (outer corner), kept in the route editor's own preference file; read at start, written at the
// end. Not kept yet: the first opening takes the track-diagram editor's window record.
extern FensterGeometrieDaten diagramWindowPlace;
extern FensterGeometrieDaten routeWindowPlace;
extern bool windowPlacesKept;
void readWindowPlaces(prefs::Reader& r);
void writeWindowPlaces(prefs::Writer& w);
// Where and how large the diagram window opens (moved onto this screen).
FensterGeometrieDaten diagramWindowOpening();
// Before the two windows are first shown: the route window at its kept place, or on a first
// opening beside the diagram window, which gives up width where the screen has no room for both.
void placeWindowsAtStart();
// The diagram window was left maximised; it is maximised again once shown.
bool diagramWindowLeftMaximised();
// The end: asks when routes changed since the last write; false when the user stays.
bool fahrstrasseEnd(bool ask);
// Text n of the route editor's language file ("" outside 0..400).
const std::string& fsText(int n);
// The caption of the editor's own error boxes, in the language shown.
constexpr int kTextFehler = 389;
// The route in the route combo's text.
int aktuelleFahrstrasse();
int aktuellerTab();
void openHelp();
// "@" to line breaks, split at "#": part 1, v1, part 2, v2, part 3.
std::string messageText(int textNr, const std::string& v1, const std::string& v2 = std::string());

// ---- windows (window.cpp) --------------------------------------------------
void FahrstrasseGadgetsErstellenPr(int width, int height);
// The route combo's items: "n,       name" for routes 1 to 999; filled keeping the box's text.
std::vector<std::string> routeComboItems();
void fillRouteComboItems();
// A route's new name, in the table and in the route combo's list at once.
void setRouteName(int route, const std::string& name);
// Window 60's set-up, the layout opener, the window title and the icons are the editors'
// shared ones (editors/), in their route-editor variant.
// Connects the layout opener's route-editor variant: routes of the previous layout discarded
// before the new route file is read, window 60 titled with the layout's name.
void connectDiagramOpen();

// ---- route model (route_model.cpp) -------------------------------------------------------------
int FahrstrasseObjektSuchenPr(int x, int y);
void FahrstrassenElementHinzufuegenPr(int kind);
void FahrstrasseAnzeigenPr(int route);
// What a showing of route `r` (0: the empty form) in `tab` puts into its list view (64 rows of
// four columns) and the count field.
std::vector<std::string> routeFormRows(int r, int tab);
std::string routeFormCount(int r, int tab);
void ElementNormalZeichnenPr(int kind, int number);
void FahrstrasseLedLampeZeichnenPr(int x, int y, int on, int32_t colourOff, int32_t colourOn, int frame);
std::string ObjektNummerSuchenPr(int kind, const std::string& name);
// The element list and state list of a tab (0 activation, 1 deactivation).
std::list<FahrstrassenElementDaten>& elementList(int tab);
std::list<FahrstrassenZustandDaten>& stateList(int tab);
ListRef<FahrstrassenElementDaten>& firstElementRef(int route, int tab);
ListRef<FahrstrassenZustandDaten>& firstRowRef(int route, int tab);
// Positions of the route's elements in the list, in order.
std::vector<std::list<FahrstrassenElementDaten>::iterator> routeElements(int route, int tab);
// Removes one element of the route and keeps the first-element reference right.
void removeElement(int route, int tab, std::list<FahrstrassenElementDaten>::iterator it);
// Sets the route's first-element reference to its first element in the list (or none).
void refreshFirstElement(int route, int tab);
// Sets the route's first-row reference to its first state row in the tab's state list (or none):
// rows entered here count as rows read from the file do, for the copy above all.
void refreshFirstRow(int route, int tab);
using plat::threeDigits;
std::string tenths(int64_t tenthsValue);  // "1.5", as the route file writes it
// A pause in milliseconds to tenths of a second, halves away from zero (-1550 ms: -16).
int64_t pauseTenths(int64_t ms);
// The same on screen, with the interface language's separator ("1,5" in German).
std::string shownTenths(int64_t tenthsValue);
// Creates the list-row icons (images kIconBildErstes..).
void createRowIcons();
// The text each display shows when no route marks it.
extern std::map<int, std::string> storedDisplayText;

// ---- state dialog and rows (state_dialog.cpp) --------------------------------------------------
struct ZustandAntwort {
    bool given = false;  // OK, removal or Return answered
    std::string result;  // turnout, signal, push button, LED; "9" = remove
    int32_t number = 0;  // route, display, SX, pause, loco, turntable, barrier
    std::string value;
};
ZustandAntwort ElementZustandDialogPr(int kind, int rowGadget, int titleText, int number,
                                      const std::string& name, int removal);
void ZustandsZeileSetzenPr(int route, int kind, int object, int state, int row);
void ZustandsZeileLoeschenPr(int route, int row);
// A row combo's choice (route window gadgets 805..836).
void rowComboChosen(int gadget);
// The text a stored state row shows in its combo ("" when its state has no text).
std::string stateRowText(const FahrstrassenZustandDaten& z, int tab);

// ---- route file (route_file.cpp) ---------------------------------------------------------------
// Writes the route file; false (and a message) when it could not be written.
bool FahrstrassenDateiSchreibenPr();
// The lines of the route file in their order, the closing line naming `shownRoute`. Sorts the
// state lists in place, as writing does.
std::vector<std::string> routeFileLines(int shownRoute);
// The status line's word that the route file was written, again in the current language.
void writtenMessageInNewLanguage();
// The route file on disk for the loaded layout: an existing one under its own name, else the
// upper-cased name in the layout's folder.
std::string routeFilePathOnDisk();

// ---- operations (route_operations.cpp) ---------------------------------------------------------
void FahrstrassenElementVerschiebenPr(int up);
void FahrstrassenElementeSortierenPr();
void FahrstrassenAlleLoeschenPr(int one, int all);
void FahrstrasseKopierenPr(int step);
// The open copy window's texts in the current language; its fields and switches stay.
void copyWindowInNewLanguage();
// Empties the route table and the four lists and forgets the displays' stored own texts: for a
// layout that stays, unmark the shown route first.
void discardAllRoutes();

// ---- printing (route_printing.cpp) -------------------------------------------------------------
void FahrstrasseDruckenPr();
void FahrstrasseSeitenkopfPr(int route);
int DruckMassBreitePr(double length);

// ---- start-up (startup.cpp) --------------------------------------------------------------------
namespace routeeditor {
// The notice shown while the editor starts (window 68); its own namespace keeps it apart from the
// one the desk's shared start-up defines.
void StartFensterPr(const std::string& text);
}  // namespace routeeditor
