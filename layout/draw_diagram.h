// Drawing the track diagram into image 1: the whole diagram in one pass and single objects
// whenever their state changes, from whichever thread changed them. The drawers draw only
// through the platform's image layer (numbered images, passes, primitives), never through
// widgets, so they run offscreen; the view repaints the rectangle a pass changed through the
// image layer's change hook.
//
// Protocol of a single-object drawer with "own drawing" on: it opens a pass on image 1; when
// the other thread holds the image, it appends its request to ZeichnenAuftragListe and
// returns; the worker runs one queued request per cycle (runNextDrawRequest). With own
// drawing off it draws into the pass its caller has open. Every pass a drawer opens is closed
// on every path.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"

constexpr int kDiagramImage = 1;  // image number of the diagram

// The calling thread's open drawing on image 1: the image number, 0 when none. Each thread
// has its own (each runs its own pass).
extern thread_local int ZeichenDc;

// A redraw request whose drawing found the image busy. Kinds: the object kinds of the drawers
// (1 block, 4 turnout, 7 signal, 9 push button, 12 LED, 17 display, 23 turntable) and 0 for a
// whole pass that could not start.
struct ZeichnenAuftragDaten {
    int16_t art = 0;
    int16_t nummer = 0;
    int32_t wert1 = 0, wert2 = 0, wert3 = 0;
};
// Appended by both threads, drained by the worker; guarded by drawQueueMutex.
extern std::deque<ZeichnenAuftragDaten> ZeichnenAuftragListe;
extern std::mutex drawQueueMutex;

void queueDrawing(int art, int nummer, int32_t w1 = 0, int32_t w2 = 0, int32_t w3 = 0);
size_t drawQueueLength();
void clearDrawQueue();
// Runs one request: calls the drawer of its kind with the stored arguments (the drawer runs
// the protocol again, so a request that still finds the image busy is queued anew). Returns 0.
int runDrawRequest(const ZeichnenAuftragDaten& auftrag);
// The worker's redraw step: takes the oldest request, waits 2 ms and runs it. False when
// the list was empty.
bool runNextDrawRequest();

// Sub-code of the window message (FensterMeldung, postMainWindowMessage in layout/services.h)
// that every block drawing posts with the block's state.
constexpr int FensterMeldungBlockInfo = 31;

// ---- the whole diagram ------------------------------------------------------------------
// Draws the whole diagram over image 1 (changing the states of occupied blocks). Returns 0.
int BildZeichnenPr();
// Clears image 1 to "Hintergrund", then BildZeichnenPr. Returns 0.
int BildNeuZeichnenPr();
// Fills the offset tables of the symbol parts; the drawers here compute their parts' offsets
// themselves, so there is nothing to fill. Returns 0.
int SymbolVersatzSetzenPr();
// Loads the diagram's fonts 1, 2, 4, 5 and 7 where they do not exist yet.
void loadDiagramFonts();
// Loads the diagram's fonts and makes the label texts of the push buttons and LEDs and the
// free texts ready for drawing, all in one go; the cell build calls it, so the first drawing after a load
// finds them. Nothing without a font engine.
void prepareDiagramLabels();
// Loads the free texts' fonts and renders the texts into the label cache (draw_misc.cpp).
void prepareFreeTextLabels();
// Creates the signal pictures (17..28, 8, 91..103, 41..48, 35..38) where they do not exist.
void createSignalPictures();

// ---- lines ------------------------------------------------------------------------------
// A pen line on the open drawing; only the low 8 bits of the width count (signed).
int BildLinieZeichnenPr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t breite, int32_t farbe);
// A one-pixel line including both ends; the width has no effect.
int LinieXYZeichnenPr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t breite, int32_t farbe);
// The same pen line on the calling thread's open drawing of another image (the clock
// images), width as `BildLinieZeichnenPr`; and on the drawing of image `bild` with the full
// width. Nothing when no such drawing is open.
int LinieZeichnenPr(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t breite, int32_t farbe);
int DcLinieZeichnenPr(int bild, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t breite,
                      int32_t farbe);

// ---- blocks -----------------------------------------------------------------------------
int BlockZeichnenPr(int block, int32_t colour, int ownDrawing);
int BloeckeZeichnenPr();
int BlockBezeichnerZeichnenPr(int block, int x, int y, int art, int modus);
int BlockSchildZeichnenPr(int ausrichtung, int x, int y, const std::string& text, const std::string& lokText,
                          int modus, int block);
// `pfeilWert` is the arrow position's own value (the list element the caller stands on).
int LokPfeilZeichnenPr(int block, int x, int y, int art, int sxWert, int wertGegeben, int pfeilWert = 0);
// A layout read: the blocks' locos missing from the database are logged anew at their next drawing.
void forgetMissingLocosTold();
int TrennstellenZeichnenPr();

// ---- turnouts ---------------------------------------------------------------------------
int WeichenZeichenPr();
int WeichenZeichnenEinzelnPr(int turnout, int ownDrawing, int settled, int coloured);
int WeichenSymbolZeichnenPr(int code, int x, int y, int32_t farbe, int lage, int weiche);

// ---- signals ----------------------------------------------------------------------------
int SignaleZeichnenPr();
int SignalZeichnenEinzelnPr(int signal, int ownDrawing);
int SignalSymbolZeichnenPr(int art, int bild, int x, int y, int richtung, int unbenutzt, int adresse,
                           int invertiert);

// ---- push buttons and LEDs --------------------------------------------------------------
int TasterZeichnenPr();
int TasterZeichnenEinzelnPr(int button, int ownDrawing);
int TasterSymbolZeichnenPr(int x, int y, int ein, int32_t colourOff, int32_t colourOn, int adresse,
                           int haltezeit, int taster);
int LedsZeichnenPr();
// The LED's first cell with its label (own drawing off) and the report of a changed state.
// The third argument is not read.
int LedZeichnenPr(int led, int ownDrawing, int unused);
// The same for the cell at position `zelle` of LedZellenListe (the whole pass walks the cells).
int drawLedCell(int led, int ownDrawing, int zelle);
int LedZellenZeichnenPr(int led);
int LedLampeZeichnenPr(int x, int y, int ein, int32_t colourOff, int32_t colourOn, int rahmen);

// ---- displays, turntables, barriers, texts, symbols -------------------------------------
int VAnzeigenZeichnenPr();
// One display cell; `zelle` is its position in VAnzeigeZellenListe.
int VAnzeigeZelleZeichnenPr(int anzeige, int sichtbar, int zelle);
int ZellenTextZeichnenPr(int ownDrawing, int x, int y, const std::string& text, int32_t textFarbe,
                         int32_t hinterFarbe, int breite, int hoehe);
int VAnzeigeTextZeichnenPr(int anzeige, int ownDrawing, int x, int y, const std::string& text, int breite,
                           int hoehe, int unbenutzt, int zelle);
// The display-text dialog's confirmation: number field, name field, text field.
int VAnzeigeTextEingebenPr(const std::string& nummer, const std::string& name, const std::string& text);
int DrehscheibenZeichnenPr();
int DrehscheibeAnzeigeZeichnenPr(int drehscheibe, int code, int ownDrawing, int32_t textFarbe);
int SchrankenZeichnenPr();
int SchrankenBalkenZeichnenPr(int x, int y, int laenge, int abstand, int ausrichtung, int dicke, int weiss);
int TextZeichnenPr(int x, int y, const std::string& text, int layout, int farbArt, int hervorheben, int font);
int TexteZeichnenPr();
int SymboleZeichnenPr();
int SymbolZeichnenPr(int x, int y, int breite, int hoehe, int dicke, int32_t farbe, int form, int clip);

// ---- shared helpers of the drawers (draw_diagram.cpp) -------------------------------------
namespace drawdetail {
// Opens a drawing on image 1 for an "own drawing" drawer and closes it on every path; the
// previous ZeichenDc of the thread comes back on close.
class OwnDrawing {
  public:
    explicit OwnDrawing(bool eigen);
    ~OwnDrawing();
    OwnDrawing(const OwnDrawing&) = delete;
    OwnDrawing& operator=(const OwnDrawing&) = delete;
    // False when own drawing was asked and the image is busy or missing.
    bool ok() const { return ok_; }

  private:
    bool own_;
    bool ok_;
    int previousDc_;
};
// Opens a pass on image 1 for a whole-diagram step, waiting a short bounded time while the
// other thread draws one object. False when the image stays busy or does not exist.
bool openWholePass();
// True when the calling thread has a drawing open on image 1 (its own, or one a caller
// opened around a drawer).
bool isOpen();
// Bus image value (0..255) at bus 0..8, address 0..128; 0 outside.
int busByte(int bus, int adresse);
// True while the calling thread runs the whole pass (drawers skip work the pass does once).
bool inWholeImagePass();
// A transparent, unrotated label text: the same pixels as plat::text, from a cache of
// rendered texts (draw_text.cpp).
void labelText(int x, int y, const std::string& text, int font, uint32_t colour);
// Length in bytes of the UTF-8 character at byte `at` of `text` (labels stand upright
// character by character).
size_t utf8CharLength(const std::string& text, size_t at);
// Renders the given (font, text) labels into that cache in batches where not there yet: the
// same pixels as rendering each when first drawn, at a fraction of the cost.
void prepareLabels(const std::vector<std::pair<int, std::string>>& labels);
// The calling thread's whole pass over the labels while one lives (the outermost counts): each
// label it writes keeps a handle to its cached pixels for the label at the same place in the
// next pass. The desk's whole pass and the editors' whole drawing hold one.
class LabelPass {
  public:
    LabelPass();
    ~LabelPass();
    LabelPass(const LabelPass&) = delete;
    LabelPass& operator=(const LabelPass&) = delete;

  private:
    bool outer_;
};
// Empties that cache; needed when a font the labels use is loaded anew.
void labelCacheClear();
// Drops the cached texts of the given font numbers only.
void labelCacheClear(const std::vector<int>& fonts);
// The text a display cell `breite` pixels wide shows in `font` (draw_misc.cpp): padded with
// blanks while narrower than the cell, then cut to the longest leading part that fits
// (width 0 or less: padded up to 64 pixels, cut at 65).
std::string fitCellText(const std::string& text, int font, int breite);

// Symbols drawn by the thousand (push buttons, LED lamps) are laid down from drawings
// recorded once per look: `key` holds everything their pixels depend on, `half` is the
// reach of the drawing around its anchor. `draw(x, y)` is the symbol's direct drawer; it
// runs once per key, into the record. Null when the symbol is to be drawn directly: when
// direct drawing is forced, or the drawing could not be recorded.
std::shared_ptr<const plat::RecordedDrawing> recordedSymbol(std::uint64_t key, int half,
                                                            const std::function<void(int, int)>& draw);
// Looks a record up without recording; `found` tells a known key whose record is null.
std::shared_ptr<const plat::RecordedDrawing> findRecordedSymbol(std::uint64_t key, bool& found);
// Draws every symbol directly while on (for comparing the records with their drawers).
void setDirectDrawing(bool on);
bool directDrawing();
// Forgets the recorded symbols.
void recordedSymbolsClear();
// Lays the symbol `key` down at (x, y) from its record, recording it through `draw` first
// when it is new. False when it must be drawn directly (the caller then calls its drawer).
template <class Draw>
bool drawRecordedSymbol(std::uint64_t key, int half, int x, int y, const Draw& draw) {
    if (directDrawing()) return false;
    bool found = false;
    std::shared_ptr<const plat::RecordedDrawing> rec = findRecordedSymbol(key, found);
    if (!found) rec = recordedSymbol(key, half, draw);
    return rec && plat::drawRecorded(*rec, x, y);
}
}  // namespace drawdetail
