// The track-diagram editor Brendamor: its numbered windows, gadgets and images, its global
// state, and the procedures its parts call of one another (the frame, the menu dispatch, the
// edit modes, the status line, preferences, furniture, the end) and of the parts built
// elsewhere (files, view, object tools).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace plat {
struct Event;
}
struct WindowPlace;

// ---- numbers ---------------------------------------------------------------------------------
constexpr int kEditorFenster = 0;
constexpr int kEinstellungenFenster = 13;
constexpr int kWeichenPalette = 31;
constexpr int kSignalPalette = 32;
constexpr int kBlockListeFenster = 36;
constexpr int kDrmListeFenster = 38;
constexpr int kWeicheListeFenster = 41;
constexpr int kSignalListeFenster = 42;
constexpr int kTasterListeFenster = 43;
constexpr int kLedListeFenster = 44;
constexpr int kAdressListeFenster = 45;
constexpr int kFenster65 = 65;
constexpr int kStartFenster = 68;
constexpr int kBlockLoeschenFenster = 71;

constexpr int kZeichenBildGadget = 1;    // image gadget of the diagram
constexpr int kZeichenScrollGadget = 2;  // scroll area around it
constexpr int kDiagrammBild = 1;
constexpr int kVorschauBild = 999;  // the preview layer over the drawing area
constexpr int kLinienVorschauBild = 113;
constexpr int kEditorToolbar = 0;
constexpr int kWeichenToolbar = 5;
constexpr int kSignalToolbar = 6;
constexpr int kEditorStatus = 0;
constexpr int kEditorMenue = 0;
constexpr int kSeitenPopup = 370;
constexpr int kPopup401 = 401;
constexpr int kMarkierPopup = 39;

// Status-bar fields.
constexpr int kFeldSeite = 0;
constexpr int kFeldZelleX = 1;
constexpr int kFeldZelleY = 2;
constexpr int kFeldRichtung = 3;
constexpr int kFeldUhr = 5;
constexpr int kFeldMeldung = 6;

// Tools (`EditModus`).
enum EditModusCode : int32_t {
    EditModusKeiner = 0,
    EditModusAuswahl = 15,
    EditModusBlock = 16,
    EditModusWeiche = 17,
    EditModusSignal = 18,
    EditModusTaster = 19,
    EditModusLed = 20,
    EditModusText = 21,
    EditModusSymbol = 22,
    EditModusVAnzeige = 24,
    EditModusDrehscheibe = 25,
    EditModusSchranke = 26,
};
// A tool number of the table (15..26 without 23).
bool isToolNumber(int n);

// ---- start-up and loop (startup.cpp, main_loop.cpp) ----------------------------------------
extern std::string SprachDateiNamen[5][2];  // the editor's own column of the language table
extern int32_t MausTempo;
extern int32_t MausRasterPosition[2];
extern std::atomic<bool> DropDownKlick;
extern int16_t HoechsteBlockAdresse;
extern int8_t TrennstellenRadius;
extern int16_t BevorzugtesSeitenLayout;
extern std::string EinstellungsDateiAlle;
extern std::string EinstellungsDateiAlleClient;
extern std::string EinstellungsDateiEditor;
extern std::string EinstellungsDateiEditorClient;
extern std::string StandardGeometrieDatei;

// The entry's tables (step 1 to 5 of the entry); tests start the editor in steps.
void editorEntryTables();
void GleisbildStartPr();
// The start-up in its order; false when the editor cannot run (window 0 not opened, a language
// file missing), so that GleisbildMainPr returns.
bool editorStartUp();
int GleisbildMainPr();
// One pass of the event loop: waits up to waitMs (< 0 without limit) for one event and handles it.
void editorLoopStep(int waitMs = -1);
// Handles the event that plat::waitWindowEvent fetched last.
void handleEditorEvent();
// The one point where the views follow their tables (common/views.h): the list windows, the
// address overview, the detector list, the drawing and the title show what opening them anew
// would show. The main loop reaches it after every event, and every loop of a tool or dialog
// each time before it waits for the next: no site that changes a table refills a view. A view
// compares itself with its tables only after an event that may have changed one (every event
// but pointer moves over the drawing, scrolling and key releases), noted by noteEventForViews.
void editorViewsFollow();
void noteEventForViews(const plat::Event& e);
void viewsFollowWhenStale();
// Events every loop that waits handles as the main loop does (an object popup that closed):
// true when `e` was one of them.
bool handledInEveryLoop(const plat::Event& e);
// Whether a key typed in `window` serves the drawing area and its tools: only the main window's
// keys do. Every other window's keys are its own, a window added later included.
bool keyOfDrawing(int window);
// A window beside the drawing whose buttons and close box the main loop answers (the settings
// window, a list window, the bus change, a palette): a waiting command refuses them with a word.
bool sideWindow(int window);
void GleisbildFensterCallbackPr(int window, int message, int64_t wParam, int64_t lParam);
int ZeichenflaecheProzedurPr();
int32_t MausTempoLesenPr();
void MausTempoSetzenPr(int32_t speed);
void SortierBilderLadenPr();
void FehlerAbfangPr();
// The text of the run-time error box (source line, message, source file).
std::string fehlerText(int line, const std::string& message, const std::string& sourceFile);
// The editor's process end: GleisbildBeendenPr's last step. Tests replace it.
extern std::function<void(int exitCode)> editorExitAction;
extern std::atomic<bool> editorEnded;

// ---- menu dispatch (menu_dispatch.cpp) --------------------------------------------------------
int GleisbildMenueAuswertenPr(int32_t n);
int8_t GummibandPruefenPr(int32_t n);
void MarkierteBloeckeLoeschenPr();
void GleisbildVerschiebenPr();
// One step of the diagram shift on every list (dx, dy of 5 pixels); false (nothing moved) when
// a position would leave the picture.
bool diagramShiftStep(int dx, int dy);

// ---- edit modes and palettes (edit_modes.cpp) --------------------------------------------------
extern int32_t EditModus;
extern int32_t WeichenPaletteOffen;
extern int32_t SignalPaletteOffen;
extern int8_t TasterModusAktiv;
extern int8_t LedModusAktiv;
extern int32_t TextModusAktiv;
extern int32_t SymbolModusAktiv;
extern std::string TextVorgabe;
extern uint8_t GewaehltesSymbol;
extern int8_t VorschauGezeichnet;
extern int32_t VorschauL[2];
extern uint8_t SignalRichtung;
extern int8_t RasterAn;
extern int32_t MarkierZaehler;
extern int32_t MarkierAnker[2];
extern int32_t MarkierEcke[2];
extern bool rechteTasteGehalten;

int ModusWechselnPr(int32_t mode, int8_t flag);
int AuswahlModusBeendenPr(int32_t flag);
int WeicheModusBeendenPr(int32_t flag);
int SignalModusBeendenPr(int32_t flag);
int TasterModusBeendenPr(int32_t flag);
int LedModusBeendenPr(int32_t flag);
int TextModusBeendenPr(int32_t flag);
int SymbolModusBeendenPr(int32_t flag);
int VAnzeigeModusBeendenPr(int32_t flag);
int DrehscheibeModusBeendenPr(int32_t flag);
int SchrankeModusBeendenPr(int32_t flag);
void WeichenPaletteOeffnenPr();
void SignalPaletteOeffnenPr();
// A window manager's title bar holds the caption beside its own icon and buttons: the width of
// w at least that keeps `titel` whole there.
int titleBarWidth(int w, const std::string& titel);
// The screen y below the main window's menu and tool bar.
int editorBarsBottom();
// Where list window `window` (the object lists, the address overview, the detector list) opens:
// where the user left it; one without a place of its own yet opens below the bars, a step right
// and down from the list before it, so that no list hides another.
WindowPlace listWindowPlace(int window);
// An open palette's caption, button and tooltips in the current language; its pressed symbol stays.
void palettesInNewLanguage();
void WeichenPaletteSchliessenPr(int8_t flag);
void SignalPaletteSchliessenPr(int8_t flag);
void WeichenPaletteLoesenPr();
void SignalPaletteLoesenPr();
void WeichenSymbolAbwaehlenPr();
void SymbolGewaehltPr();
void WeichenSymbolWeiterPr();
void SignalSymbolWeiterPr();
void VAnzeigeModusStartenPr();
void DrehscheibeModusStartenPr();
void SchrankeModusStartenPr();
void RasterUmschaltenPr();
void MarkierRahmenZeichnenPr(int gadget);
// The turnout symbol code of palette button 709..732 (0 for other numbers).
int weichenSymbolVonKnopf(int button);
// Presses tool-bar button n of tool bar 0 (radio group: the others are released).
void pressTool(int n);
void releaseTool(int n);
bool toolDown(int n);
// The main loop notes the tool button pressed after each of its commands.
void noteShownTool();
// After a click on tool-bar or palette button `item` that a waiting tool refused: the buttons
// show again what they showed before it.
void toolBarAsShown(int item);
// The tool button the editor shows pressed (0 for none).
int shownTool();
// Ends a move of a display, turntable, symbol or text begun while tool `before` was pressed:
// a move begun by the kind's own tool (`own`) ends that tool and the select tool takes over;
// one begun from a menu gives the user back the tool he had.
void pressToolAfterMove(int own, int before);
// Parts of the loop that 6.103 owns: Esc, the previews, the select click, the marking rectangle.
void escTools();
void symbolPreview(int x, int y);
void selectClick(int x, int y);
void markingMove(int x, int y);
void markingEnd();
// Refreshes the drawing area from the picture: the preview layer is emptied.
void refreshDrawingArea();
// Redraws the whole diagram (`BildNeuZeichnenPr` of the editor's build).
int editorRedraw();
// The editor's form of the whole-diagram drawing (`BildZeichnenPr` of the editor's build):
// the dot grid, then every object without operating states.
int editorWholeDiagram();
// Connects the editor's whole-diagram, turnout and push-button drawers in place of the
// desk's (layout/services.h).
void connectEditorDrawers();
// The status bar's cell fields are written anew on the next mouse move.
void forgetLastMouseCell();

// ---- status line and clock (status_line.cpp) --------------------------------------------------
extern std::string AktuelleMeldung;
extern std::string VorigeMeldung;
void StatusMeldungPr(std::string text);
// The message field shows `text` in place of the message it shows, the one before it kept (a
// message put into another language).
void showMessageInPlace(const std::string& text);
void UhrThreadPr(int parameter);
void startClockThread();
// Stops the clock thread by its flag and joins it (nothing when it does not run).
void stopClockThread();
bool clockThreadRunning();

// ---- preferences and language (editor_preferences.cpp) ----------------------------------------
namespace brendamor {
constexpr int kKurzTextAnzahl = 1001;
constexpr int kTextAnzahl = 901;
constexpr int kMenueTextAnzahl = 301;  // texts 800..1100
extern std::string KurzTextTabelle[kKurzTextAnzahl];
extern std::string TextTabelle[kTextAnzahl];
extern std::string MenueTextTabelle[kMenueTextAnzahl];
}  // namespace brendamor
extern std::string GleisbildEinstellungsDatei;
extern std::list<std::string> LetzteDateienListe;
// Text n of the editor's language file wherever it is filed ("" for numbers without a slot).
const std::string& T(int n);
void GleisbildEinstellungenLesenPr();
void GleisbildEinstellungenSchreibenPr();
// False when the language file is missing: the program has then been ended.
bool GleisbildSpracheLesenPr();
// At start a language file that cannot be read ends the program; chosen in the menu, the
// editor keeps the language it had and runs on.
enum class LanguageSwitch { AtStart, FromMenu };
void GleisbildSpracheWechselnPr(int language, LanguageSwitch when = LanguageSwitch::AtStart);
// The number of the language text `shown` is in the language now in use; 0 for a text of none.
int editorTextNumber(const std::string& shown);
// Window 0's caption: three blanks, the title, ten blanks, the diagram file name.
std::string editorWindowCaption();

// ---- furniture (furniture.cpp) ----------------------------------------------------------------
extern int32_t WerkzeugLeisteHoehe;
extern int32_t ObererRahmen;
void GleisbildFensterAufbauenPr();
void GleisbildMenueErstellenPr();
void SeitenPopupErstellenPr();
// The status bar click of field positions (x within the bar).
void StatusLeisteKlickPr(int x);
// The drop-down popup of tool-bar button n (0 when it has none).
int dropDownPopupOf(int button);
// The tool bar's tooltips and the popup menus in the current language.
void furnitureInNewLanguage();
// The rings around turnouts, signals, push-buttons and LEDs taken off, their pictures back.
void ringsOff();
// The bus change window in the current language, the user's choices kept.
void busWindowsInNewLanguage();

// ---- end (ending.cpp) -------------------------------------------------------------------------
void GleisbildBeendenPr();
int GleisbildFensterNummerPr(int64_t handle);
// The hint of the detector question.
std::string drmHinweis();

// ---- the settings take-over as the editor connects it (editors/) ------------------------
void connectEditorSettingsWindow();
// The settings window's OK: takes its values over and writes the shared file; false when a value
// was refused (the window stays open).
bool confirmEditorSettings();
