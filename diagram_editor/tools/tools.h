// The object tools of the editor: placing, editing and deleting every kind of object, as the
// frame, the menu dispatch and the view call them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layout/cell_grid.h"
#include "platform/gui.h"
#include "platform/image.h"

// ---- blocks, turnouts, signals, push buttons, LEDs (track_tools.cpp) -------------------------
int WeichePlatzierenPr(int32_t x, int32_t y);
int SignalPlatzierenPr(int32_t x, int32_t y);
int TasterPlatzierenPr(int32_t x, int32_t y);
int LedPlatzierenPr(int32_t x, int32_t y);
int BlockEigenschaftenPr(int32_t block);
// Waits for a click on block track: the block, 0 when cancelled (segment in MausTreffer).
int32_t BlockAnklickenPr();
void BlockMarkenZellenAufbauenPr();
void BlockEntfernenPr(int32_t block, int8_t segmente, int8_t gitter, int8_t weichen, int8_t signale,
                      int8_t taster, int8_t leds);
void BlockVerschiebenPr(int8_t pick, int8_t ganz);
void BlockKopierenPr(int8_t pick, int8_t ganz);
void BlockLoeschenPr(int8_t pick);
void BlockDurchgehenPr();
void BlockBezeichnerPlatzierenPr(int32_t a, int32_t b, int32_t block);
void BlockBezeichnerLoeschenPr(int8_t pick);
void BlockPfeilPlatzierenPr(int32_t a, int32_t b, int32_t block);
void WeicheBefehlPr(int8_t pick, int32_t aktion, int32_t nummer);
// A turnout deleted whole, however it goes (its own command, its segment or its block deleted):
// its record is cleared and the turnout coupled to it no longer names it. The signal that
// names it stays its dependent signal, as a fresh read would give it.
void turnoutRecordCleared(int32_t weiche);
void SignalBefehlPr(int32_t aktion, int32_t nummer);
void TasterBefehlPr(int32_t aktion, int32_t nummer);
void LedBefehlPr(int32_t aktion, int32_t nummer);
void WeichenSuchenPr();
void WeichenDurchgehenPr();
void SignalDurchgehenPr();
void TasterDurchgehenPr();
void LedDurchgehenPr();
void WeichenEigenschaftenReihumPr();
int WeicheEigenschaftenPr(int32_t weiche, int8_t flag);
int SignalEigenschaftenPr(int32_t signal, int8_t flag);
int TasterEigenschaftenPr(int32_t taster, int8_t flag, int8_t c);
int LedEigenschaftenPr(int32_t led, int8_t flag);
void SignalBezeichnerVerschiebenPr(int32_t signal);
void TasterBezeichnerVerschiebenPr(int32_t taster);
void LedBezeichnerVerschiebenPr(int32_t led);
int WeicheHatZellePr(int32_t n);
int SignalHatZellePr(int32_t n);
int TasterHatZellePr(int32_t n);
int LedHatZellePr(int32_t n);
void WeicheMarkierenPr(int32_t n);
void SignalMarkierenPr(int32_t n);
void TasterMarkierenPr(int32_t n);
void LedMarkierenPr(int32_t n);
int SignalSymbolAuswertenPr();
// The kind and direction the diagram draws a palette symbol `code` (35..61) with; false for others.
bool signalPaletteLook(int code, int& art, int& richtung);
void SignalVorschauZeichnenPr(int32_t x, int32_t y);

// ---- the block tool's rubber band (block_rubber_band.cpp) -------------------------------------
// Direction of (x, y) from the open segment's start: 1 horizontal (also the start itself),
// 2 vertical, 3 diagonal right-below or left-above, 4 diagonal right-above or left-below, 0 none.
int GummibandRichtungPr(int32_t x, int32_t y);
// Drops the open segment and redraws the diagram.
void GummibandZuruecknehmenPr();

// ---- texts, symbols, displays, turntables, barriers (decor_tools.cpp) ------------------------
void TextSchriftSetzenPr(int32_t x, int32_t y, int8_t neu);
// The text tool's question for the next text (default the last one): the answer, or "" when it
// is empty or the question was cancelled or closed.
std::string askNewText();
// The text argument of the place, delete, copy and font commands that asks the user to click one.
constexpr int32_t kTextPick = -1;
void TextPlatzierenPr(int32_t text);
void TextLoeschenPr(int32_t text);
void TextKopierenPr(int32_t text);
void TextSchriftWaehlenPr(int32_t was, int32_t gewaehlt, int32_t text);
void TextVorlageUebernehmenPr();
void SymbolNeuPr(int32_t form);
int SymbolBearbeitenPr(int8_t treffer, int8_t b);
void SymbolLoeschenPr(int8_t treffer);
void SymbolKopierenPr(int8_t treffer);
void SymbolFarbeWaehlenPr(int8_t treffer, int8_t b);
void SymbolAuswaehlenPr();
int VAnzeigePlatzierenPr(int32_t anzeige, int8_t flag);
int VAnzeigeEigenschaftenPr(int32_t anzeige, int8_t flag);
void VAnzeigeBezeichnerVerschiebenPr(int32_t anzeige);
void VAnzeigeBezeichnerLoeschenPr(int32_t anzeige);
void VAnzeigeBezeichnerPlatzierenPr(int32_t anzeige);
void VAnzeigeLoeschenPr(int32_t anzeige);
void VAnzeigeZelleKopierenPr(int32_t anzeige);
int DrehscheibePlatzierenPr(int32_t drehscheibe, int8_t flag);
int DrehscheibeEigenschaftenPr(int32_t drehscheibe, int8_t flag);
void DrehscheibeLoeschenPr(int32_t drehscheibe);
void DrehscheibeBezeichnerVerschiebenPr(int32_t drehscheibe);
void DrehscheibeBezeichnerLoeschenPr(int32_t drehscheibe);
void DrehscheibeBezeichnerPlatzierenPr(int32_t drehscheibe);
int SchrankePlatzierenPr(int8_t flag);
int SchrankeEigenschaftenPr(int32_t schranke, int8_t flag);
void SchrankeLoeschenPr(int32_t schranke);
void SchrankeEigenschaftenAufrufenPr();
void SchrankeTasterEigenschaftenPr(int32_t schranke);
void SchrankeTasterVerschiebenPr(int32_t schranke);
void SchrankeTasterLoeschenPr(int32_t schranke);
void SchrankeTasterPlatzierenPr(int32_t schranke);

// ---- common mechanics of the object tools (object_mechanics.cpp) -----------------------------

// The current element of each cell list (0-based; picks, has-cell tests and sorting move it).
extern int32_t WeicheZelleAktuell;
extern int32_t SignalZelleAktuell;
extern int32_t TasterZelleAktuell;
extern int32_t LedZelleAktuell;
extern int32_t BlockBezeichnerAktuell;
extern int32_t BlockPfeilAktuell;
extern int32_t TextAktuell;
// The current graphic symbol: the hover test's symbol (MausTreffer.Symbol).
extern int32_t& SymbolAktuell;
// The part word of the grid cell the last pick by click hit, per kind: the hit result's part
// fields (a block's picked segment is MausTreffer.BlockSegment). The all-cells switches of the
// markers are WeicheMarkiert, SignalMarkiert, TasterMarkiert and LedMarkiert (view.h).
extern int32_t& WeicheAbschnitt;
extern int32_t& SignalAbschnitt;
extern int32_t& TasterZelleNr;
extern int32_t& LedZelleNr;
// The marked objects.
extern int32_t MarkierteWeiche;
extern int32_t MarkiertesSignal;

// The editor's second grid: [column][row][0] label position + 1, [1] arrow position + 1.
extern uint16_t BlockMarkenZellenTabelle[kCellGridSize][kCellGridSize][2];

// A language text with its values: every "@" becomes a line break, and the values go
// between the pieces cut at "#" (piece 1, value 1, piece 2, value 2, piece 3).
std::string meldungText(const std::string& vorlage, const std::vector<std::string>& werte);
std::string meldungText(int textNr, const std::vector<std::string>& werte);

// The waiting loop of a tool: the next event it takes, waiting up to 50 ms at a time. False
// when the editor has ended or its window is gone; every waiting tool then ends as if
// cancelled. A menu command is refused with a word; the close box and the exit item (84) run
// the editor's end, which asks (unless the wait is for a window of the tool's own); what the
// main loop answers and the tool does not take (a side window's fields, posted messages) is
// answered as the main loop does.
bool toolWaitEvent();
// The next event of `window`, for a loop that waits for its own window: input given elsewhere
// is refused with a word, what the main loop answers is answered as it does. False when the
// editor has ended or the window is gone.
bool ownWindowEvent(int window);
// A menu command, a tool-bar button or a palette's button or close box while a tool waits: the
// buttons show again what they showed, the status line says what ends the wait, and true.
bool commandRefused(const plat::Event& e);
// Input the user gave (a click, a key pressed in a window whose keys the editor answers, a menu
// item, a close box, a status-bar click) that the waiting command does not take: the status line
// says what ends the wait, and true. Nothing a user does is dropped without a word.
bool inputRefused(const plat::Event& e);
// After a window of a waiting command closed: what it left in the queue goes, but the user's
// input given meanwhile (and what the main loop answers: side windows' fields, posted messages)
// stays queued, in its order, for the loop that comes next. At least `n` other events are
// dropped when waiting.
void dropLeftoverEvents(int n);
// What the status line says then, for the life of the guard: by default that Esc or a right
// click ends the tool; a wait that only its window's buttons or close box end says so.
class WaitHint {
  public:
    explicit WaitHint(int text);
    ~WaitHint();
    WaitHint(const WaitHint&) = delete;
    WaitHint& operator=(const WaitHint&) = delete;

  private:
    int vorher_;
};
constexpr int kToolWaitHint = 1005;  // Esc or a right click ends the tool
constexpr int kWindowWaitHint = 1007;
// A wait that a right click does not end (a label or the diagram following the keys or the
// pointer, where a right click turns the label): only Esc ends it.
constexpr int kEscWaitHint = 1009;
// True for an event of the given type (plat::Et...) on the drawing area of the editor window.
bool drawingAreaEvent(const plat::Event& e, int type);
// One step of an object's property dialog: the next event of `window`, waiting 50 ms at a time
// and dropping the events of other windows. `ok` is the Return key or the OK gadget,
// `cancelled` the cancel gadget, `closed` the close box; on the last two the window is closed
// already and the tool does the rest of its own clean-up.
struct DialogStep {
    plat::Event event;
    bool ok = false;
    bool cancelled = false;
    bool closed = false;
};
DialogStep nextDialogStep(int window, int okGadget, int cancelGadget);
// Mouse position on the diagram of an event of the drawing area (packed for moves).
int toolMouseX();
int toolMouseY();
// Pointer shape while a pick waits; hidden while an object follows the pointer; confinement
// to the drawing area where the platform offers it (offscreen: nothing).
void pickPointer(bool on);
void hidePointer(bool hidden);
void confinePointer(bool on);
// Ends the confinement when a command returns, on every path.
struct ConfinementEnd {
    ConfinementEnd() = default;
    ConfinementEnd(const ConfinementEnd&) = delete;
    ConfinementEnd& operator=(const ConfinementEnd&) = delete;
    ~ConfinementEnd() { confinePointer(false); }
};

// The pick-by-click frame: busy switch, pointer, status text (prompt, ". ", text 163) and
// confinement; `klick` is asked for every left click on the drawing area and answers 0 to
// wait on, else the result. Right click and Esc give 0. One pending event is dropped after; the
// pointer is freed and the status line shown before comes back, however the pick ends.
int pickByClick(int8_t& busy, const std::string& status, const std::function<int(int x, int y)>& klick);

// Drawing on the preview layer over the drawing area (empty it first with refreshDrawingArea):
// with the XOR pen, or, with `xorPen` false, in the drawing's own colours (the layer shows them
// as they are until it is emptied).
class OverlayPass {
  public:
    explicit OverlayPass(bool xorPen = true);
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;
    explicit operator bool() const { return ok_; }

  private:
    bool ok_;
    int vorher_;
};

int WeicheAnklickenPr(const std::string& prompt);
int SignalAnklickenPr(const std::string& prompt);
int WeicheBezeichnerAnklickenPr(const std::string& prompt);
int SignalBezeichnerAnklickenPr(const std::string& prompt);
void WeicheBezeichnerVerschiebenPr(const std::string& text);
void WeicheZellenSortierenPr();
void SignalZellenSortierenPr();

// The step-through of all objects of a kind, cell by cell: `beschreibung` gives an object's
// description, `markieren` marks the current cell and `entfernen` removes the markers.
struct DurchgehenArt {
    int anzahl = 0;
    std::function<int(int n)> zellenAnzahl;
    std::function<int(int n)> ersteZelle;  // 0-based list index of the first cell
    std::function<int()> listenLaenge;
    std::function<void(int index)> aktuellSetzen;
    std::function<std::pair<int, int>(int index)> zellenPunkt;
    std::function<std::string(int n)> beschreibung;
    std::function<void(int n)> markieren;
    std::function<void()> entfernen;
    // Set: a right click ends the walk only after the current object's remaining cells, each of
    // which still waits; clear: a right click ends it at once.
    bool rechtsNachObjekt = false;
};
void objekteDurchgehen(const DurchgehenArt& art);

// ---- blocks (block_tools.cpp, block_labels.cpp) ------------------------------------------------
// The block last picked by the dialog's pick loop (drawn in its normal colour again after it).
extern int32_t BlockDialogBlock;
void BlockSegmentIndexPr();
// Stores the rubber band's fixed segments as a new block's run, or appends them to the block's
// run; then the band is emptied, the cell grid rebuilt and the block drawn.
void storeRubberBand(int32_t block, bool neuerBlock);
int BlockUebernehmenPr(int32_t block);
void BlockInfoZeigenPr(int32_t block);
void BlockMarkenVerschiebenPr(int32_t block, int32_t dx, int32_t dy, int8_t skip);
void BlockZelleLoeschenPr(int32_t spalte, int32_t zeile, int32_t block, int32_t teil);
int BlockMarkeWaehlenPr(int32_t aktion, int8_t bezeichner);
void BlockBezeichnerIndexPr();
void BlockPfeilIndexPr(int32_t block);
void BezeichnerMarkierenPr(int32_t x, int32_t y, int32_t typ);
void MarkierungenEntfernenPr();

// ---- texts and symbols (text_tools.cpp, symbol_tools.cpp) -------------------------------------
extern int32_t SymbolFarbeVorgabe;
int TextAnklickenPr(const std::string& prompt);
int SymbolAnklickenPr(const std::string& prompt);
