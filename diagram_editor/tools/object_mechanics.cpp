// What every object tool shares: the pick by click and by label, the red-circle markers with the
// picture patches they cover, the step-through of all objects of a kind, moving a label with the
// mouse, the has-cell tests, the cell-list sorting, the block-mark grid and message texts with
// values.
#include <QRect>
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/settings_window.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/marker_patch.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"

std::vector<MarkerDaten> BezeichnerMarkerListe;
std::vector<MarkerDaten> PfeilMarkerListe;

// The four cell positions here count from 0 and index the cell lists directly, while ersteZelle in
// the object tables counts from 1 with 0 for none. The marking functions start at these positions,
// so they must be set before marking.
int32_t WeicheZelleAktuell = 0;
int32_t SignalZelleAktuell = 0;
int32_t TasterZelleAktuell = 0;
int32_t LedZelleAktuell = 0;
int32_t BlockBezeichnerAktuell = 0;
int32_t BlockPfeilAktuell = 0;
int32_t TextAktuell = 0;
// These names are references into MausTreffer, not copies: a pick that writes WeicheAbschnitt
// changes MausTreffer.WeicheTeil itself.
int32_t& SymbolAktuell = MausTreffer.Symbol;
int32_t& WeicheAbschnitt = MausTreffer.WeicheTeil;
int32_t& SignalAbschnitt = MausTreffer.SignalTeil;
int32_t& TasterZelleNr = MausTreffer.TasterTeil;
int32_t& LedZelleNr = MausTreffer.LedTeil;
int32_t MarkierteWeiche = 0;
int32_t MarkiertesSignal = 0;

// Indexed by column, row and slot: slot 0 for block labels, slot 1 for arrows. An entry is the
// position in the label or arrow list plus 1, so that 0 can mean an empty cell.
uint16_t BlockMarkenZellenTabelle[kCellGridSize][kCellGridSize][2];

namespace {

constexpr int kLabelFont = 4;    // the diagram's label font
constexpr int kFleckBild = 997;  // a patch on its way back into the picture
constexpr plat::Colour kRot = plat::rgb(255, 0, 0);

// One flag for each kind of pick, set while its loop runs, so that the same pick started again
// from inside returns 0 at once.
int8_t weicheWartet = 0;
int8_t signalWartet = 0;
int8_t weicheBezeichnerWartet = 0;
int8_t signalBezeichnerWartet = 0;

// Last pointer position over the diagram picture. toolWaitEvent updates it before it hands out an
// event of the picture, so the tools read it through toolMouseX and toolMouseY after that call.
int letzteMausX = 0;
int letzteMausY = 0;

bool keyDownEvent(const plat::Event& e, int vk) {
    return e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == vk;
}

bool keyUpEvent(const plat::Event& e, int vk) {
    return e.kind == plat::EventKey && e.type == plat::WmKeyUp && e.wParam == vk;
}

// An object without a name is labelled by its number. The label picks measure this same text, so
// the clickable width follows what the label says.
std::string labelOf(const std::string& name, int nummer) {
    return name.empty() ? std::to_string(nummer) : name;
}

}  // namespace

// ---- messages ---------------------------------------------------------------------------------

std::string meldungText(const std::string& vorlage, const std::vector<std::string>& werte) {
    std::string text = vorlage;
    // Done on the template before the values go in, so an "@" inside a value stays an "@".
    std::replace(text.begin(), text.end(), '@', '\n');
    std::string out;
    size_t wert = 0, start = 0;
    for (;;) {
        const size_t p = text.find('#', start);
        // Copies the piece up to the next "#", or the rest when there is none. "Bus #: #" with the
        // single value "3" adds "Bus ", "3", ": ", nothing for the second slot and an empty rest,
        // giving "Bus 3: ".
        out += text.substr(start, p == std::string::npos ? std::string::npos : p - start);
        if (p == std::string::npos) break;
        if (wert < werte.size()) out += werte[wert];
        ++wert;
        start = p + 1;
    }
    return out;
}

std::string meldungText(int textNr, const std::vector<std::string>& werte) {
    return meldungText(T(textNr), werte);
}

// ---- waiting, pointer -------------------------------------------------------------------------

bool drawingAreaEvent(const plat::Event& e, int type) {
    return e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget && e.type == type &&
           e.window == kEditorFenster;
}

namespace {
// What the status line says of a command that waits: while a tool's own loop runs, Esc or a
// right click ends it; a window of its own ends when it is closed.
int wartenText = kToolWaitHint;
}  // namespace

// Remembers the text in force and puts it back at the end of the scope, so a window wait opened
// inside a tool's wait returns to the tool's own hint. Scopes must nest, which local variables do.
WaitHint::WaitHint(int text) : vorher_(wartenText) {
    wartenText = text;
}
WaitHint::~WaitHint() {
    wartenText = vorher_;
}

namespace {
// The buttons the settings and list windows answer in the editor's main loop.
bool sideWindowButton(int gadget) {
    return (gadget >= 118 && gadget <= 133) || gadget == kEditorSettingsNumbers.extra(674) ||
           gadget == kEditorSettingsNumbers.extra(675) || gadget == 190 || gadget == 191 || gadget == 435 ||
           gadget == 883 || (gadget >= 834 && gadget <= 840) || gadget == 854;
}
}  // namespace

bool commandRefused(const plat::Event& e) {
    // The Return key arrives as item 359 and is no menu command; the exit (84) is taken.
    const bool befehl = e.kind == plat::EventMenu && e.gadget != 84 && e.gadget != 359;
    // The palettes' buttons and close boxes wait for the tool's end as well.
    const bool palette = (e.window == kWeichenPalette || e.window == kSignalPalette) &&
                         (e.kind == plat::EventGadget || e.kind == plat::EventCloseWindow);
    // A button, the close box or Esc of the settings or a list window: the window stays as it was
    // and the user is told why, so nothing looks taken that was not.
    const bool nebenFenster =
        sideWindow(e.window) &&
        (e.kind == plat::EventCloseWindow || (e.kind == plat::EventGadget && sideWindowButton(e.gadget)) ||
         (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape));
    if (!befehl && !palette && !nebenFenster) return false;
    if (befehl) toolBarAsShown(e.gadget);
    StatusMeldungPr(T(wartenText));
    return true;
}

namespace {

bool modifierKey(int64_t vk) {
    return vk == plat::VkShift || vk == plat::VkControl || vk == plat::VkAlt;
}

// A click, a key pressed, a command or a close request: what the user gave, as opposed to what
// the system reports (pointer moves, activations, sizes, key releases, scrolling). A side
// window's fields and lists are its own (a box ticked, a row chosen), and so is every key typed
// outside the main window: only a side window's buttons wait for the editor, and commandRefused
// answers those.
bool userInput(const plat::Event& e) {
    // Command, close and status bar events count wherever they come from; gadget and key events
    // depend on the window and the type.
    switch (e.kind) {
        case plat::EventMenu:
        case plat::EventCloseWindow:
        case plat::EventStatusBar:
            return true;
        case plat::EventGadget:
            return e.gadget != kZeichenScrollGadget && !sideWindow(e.window) && e.type >= plat::EtLeftClick &&
                   e.type <= plat::EtSpinDown;
        case plat::EventKey:
            // Shift, Ctrl or Alt alone is no input: it is usually the start of a combination, and
            // refusing it would overwrite the status line too early.
            return e.type == plat::WmKeyDown && keyOfDrawing(e.window) && !modifierKey(e.wParam);
        default:
            return false;
    }
}

// What the main loop answers and a waiting tool does not take: a side window's own fields and
// lists (a box ticked, an item chosen, text typed: the line-width preview, the baud rates), the
// windows' posted messages, timers and mouse-button reports. A tool's wait answers them as the
// main loop does.
bool answeredByMainLoop(const plat::Event& e) {
    // Both waits ask commandRefused or inputRefused about what is left over, so the side-window
    // buttons, the palettes and Esc are excluded here; a true result sends the event to
    // handleEditorEvent instead.
    switch (e.kind) {
        case plat::EventMessage:
        case plat::EventTimer:
        case plat::EventMouse:
            return true;
        case plat::EventGadget:
            return sideWindow(e.window) && !sideWindowButton(e.gadget) && e.window != kWeichenPalette &&
                   e.window != kSignalPalette;
        case plat::EventKey:
            return sideWindow(e.window) && !(e.type == plat::WmKeyDown && e.wParam == plat::VkEscape);
        default:
            return false;
    }
}

// Two ways to the same end: the close box of the editor window and menu item 84, which
// commandRefused lets through for this reason.
bool exitRequest(const plat::Event& e) {
    return (e.kind == plat::EventCloseWindow && e.window == kEditorFenster) ||
           (e.kind == plat::EventMenu && e.gadget == 84);
}

}  // namespace

bool inputRefused(const plat::Event& e) {
    // commandRefused has already written the hint when it returns true, so nothing more is shown
    // here.
    if (commandRefused(e)) return true;
    if (!userInput(e)) return false;
    StatusMeldungPr(T(wartenText));
    return true;
}

void dropLeftoverEvents(int n) {
    // Kept events wait here and are posted back after the loop. With n = 1 and a queue of pointer
    // move, then click, the move is dropped and the loop stops before the click is read. With n =
    // 21 the click is read too, kept, and the rest of the queue is read to its end before
    // everything kept goes back in order.
    std::vector<plat::Event> bleibt;
    int verworfen = 0;
    // Once something is kept the queue is emptied whole, so the kept events keep their order
    // towards what came after them.
    for (int i = 0; i < 10000; ++i) {
        // Stops at an empty queue; the loop's upper bound ends it even if events keep arriving as
        // fast as they are read.
        if (plat::windowEvent() == plat::EventNone) break;
        const plat::Event& e = plat::currentEvent();
        // An event of a window that no longer exists is dropped even if it is input, since no loop
        // could answer it; a negative window number means none is attached.
        const bool fensterDa = e.window < 0 || plat::windowExists(e.window);
        // A side window's buttons and fields too: its confirm waits for the loop that follows.
        const bool seitenFenster = e.kind == plat::EventGadget && sideWindow(e.window);
        const bool getippt = e.kind == plat::EventGadget && e.type == plat::EtChange;
        if (fensterDa && (userInput(e) || seitenFenster || getippt || answeredByMainLoop(e))) {
            // From here on the early stop below is off, because it demands an empty list.
            bleibt.push_back(e);
        } else if (++verworfen >= n && bleibt.empty()) {
            break;
        }
    }
    // Posting inside the loop would make it read its own events again.
    for (const plat::Event& e : bleibt) plat::postEvent(e);
}

bool ownWindowEvent(int window) {
    // Makes refusals during this wait speak of the open window. toolWaitEvent also compares this
    // text to tell a window wait from a plain tool wait.
    const WaitHint hinweis(kWindowWaitHint);
    for (;;) {
        // A window already closed sends nothing more: waiting on would hold the editor for good.
        if (editorEnded || !plat::windowExists(window)) return false;
        viewsFollowWhenStale();
        // An empty wait goes back to the top, so an ended editor, a closed window or stale views
        // are noticed even when the user does nothing.
        if (plat::waitWindowEvent(50) == plat::EventNone) continue;
        const plat::Event& e = plat::currentEvent();
        noteEventForViews(e);
        if (handledInEveryLoop(e)) continue;
        // The caller finds its event in plat::currentEvent(). The shared handling comes first, so
        // an event that handledInEveryLoop answers never reaches the dialog.
        if (e.window == window) return true;
        if (answeredByMainLoop(e)) {
            handleEditorEvent();
            continue;
        }
        // Input given elsewhere is refused with a word; a pointer move over the diagram is
        // superseded by the next one.
        inputRefused(e);
    }
}

DialogStep nextDialogStep(int window, int okGadget, int cancelGadget) {
    // Turns the next event of the window into ok, cancelled or closed; an event that is none of
    // these comes back with all three unset, for the dialog to treat as its own.
    DialogStep step;
    // Without an editor the dialog ends as if closed.
    if (!ownWindowEvent(window)) {
        step.closed = true;
        // The wait also ends when the editor has ended while the window is still there, so the
        // window is closed here if it exists.
        if (plat::windowExists(window)) plat::closeWindow(window);
        return step;
    }
    // The step carries its own copy of the event, which stays valid when later events are read.
    step.event = plat::currentEvent();
    const plat::Event& e = step.event;
    const bool gadget = e.kind == plat::EventGadget;
    step.ok = (gadget && e.gadget == okGadget) || keyDownEvent(e, plat::VkReturn);
    // Esc cancels a dialog as its cancel button does.
    step.cancelled = (gadget && e.gadget == cancelGadget) || keyDownEvent(e, plat::VkEscape);
    step.closed = e.kind == plat::EventCloseWindow;
    // OK leaves the window open, because the caller still has to check the fields and may refuse
    // them.
    if (step.cancelled || step.closed) plat::closeWindow(window);
    return step;
}

bool toolWaitEvent() {
    for (;;) {
        // False tells the tool to stop waiting. Its loop then ends as if finished, and the code
        // after the loop still restores the pointer and the status line.
        if (editorEnded || !plat::windowExists(kEditorFenster)) return false;
        viewsFollowWhenStale();
        if (plat::waitWindowEvent(50) == plat::EventNone) continue;
        const plat::Event& e = plat::currentEvent();
        noteEventForViews(e);
        // The order of the tests matters: shared handling first, then refused commands, then what
        // the main loop answers, then the exit. What passes all of them is returned to the tool.
        if (handledInEveryLoop(e)) continue;
        // A tool in its own loop takes no menu command but the exit: the user is told why.
        if (commandRefused(e)) continue;
        if (answeredByMainLoop(e)) {
            handleEditorEvent();
            continue;
        }
        // The close box and the exit item reach the editor's end from every tool, which asks
        // first: when the user stays, the tool goes on; when the editor ends, so does the tool.
        // A wait for a window of the tool's own leaves them to that window's loop, which says
        // that the window is to be closed first.
        if (wartenText != kWindowWaitHint && exitRequest(e)) {
            GleisbildBeendenPr();
            // Back to the top, where an ended editor makes the wait return false and a user who
            // chose to stay simply goes on with the tool.
            continue;
        }
        if (e.kind == plat::EventStatusBar) {
            inputRefused(e);
            continue;
        }
        if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget && e.type == plat::EtMouseMove) {
            // A move event carries its position in lParam, x in the low 16 bits and y in the next
            // 16: 0x00640032 gives x = 50 and y = 100. This is the position at the time of the
            // move, not that of a pointer that has since gone on.
            letzteMausX = static_cast<int>(e.lParam & 0xFFFF);
            letzteMausY = static_cast<int>((e.lParam >> 16) & 0xFFFF);
        } else if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
            // The other events of the picture, such as clicks, are not read for a position; the
            // gadget is asked for the pointer instead.
            letzteMausX = plat::gadgetMouseX(kZeichenBildGadget);
            letzteMausY = plat::gadgetMouseY(kZeichenBildGadget);
        }
        return true;
    }
}

int toolMouseX() {
    return letzteMausX;
}
int toolMouseY() {
    return letzteMausY;
}

void pickPointer(bool on) {
    // Switching off sets the plain arrow, not the shape that was there before; hidePointer does
    // the same.
    plat::setPointerShape(on ? plat::PointerShape::UpArrow : plat::PointerShape::Arrow);
}

void hidePointer(bool hidden) {
    plat::setPointerShape(hidden ? plat::PointerShape::Hidden : plat::PointerShape::Arrow);
}

void confinePointer(bool on) {
    if (on)
        MausEinfangenPr();
    else
        plat::releasePointer();
}

int pickByClick(int8_t& busy, const std::string& status, const std::function<int(int x, int y)>& klick) {
    // A nested call returns before it touches the pointer, the status line or the queue, so the
    // outer pick goes on undisturbed.
    if (busy) return 0;
    busy = 1;
    // However the pick ends, the pointer is free and the status line as it was: a command that
    // goes on with the object shows its own.
    const std::string vorher = AktuelleMeldung;
    pickPointer(true);
    StatusMeldungPr(status);
    confinePointer(true);
    int ergebnis = 0;
    while (toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        if (drawingAreaEvent(e, plat::EtLeftClick)) {
            // klick returns the picked number, or 0 when nothing suitable lies there; 0 keeps the
            // pick waiting for another click. A negative value ends it as well and is passed on to
            // the caller.
            ergebnis = klick(toolMouseX(), toolMouseY());
            if (ergebnis != 0) break;
        } else if (drawingAreaEvent(e, plat::EtRightClick) || keyDownEvent(e, plat::VkEscape)) {
            ergebnis = 0;
            break;
        }
    }
    // Reached on every end of the loop: a hit, a right click, Esc or an ended editor. The status
    // line is restored last, so hints shown while events were answered do not remain.
    pickPointer(false);
    busy = 0;
    dropLeftoverEvents(1);
    confinePointer(false);
    StatusMeldungPr(vorher);
    return ergebnis;
}

// ---- the preview layer -----------------------------------------------------------------------

OverlayPass::OverlayPass(bool xorPen) : ok_(plat::startDrawing(kVorschauBild)), vorher_(ZeichenDc) {
    if (!ok_) return;
    if (!xorPen) plat::setGadgetOverlayPlain(kZeichenBildGadget);
    plat::setXorMode(xorPen);
    ZeichenDc = kVorschauBild;
}

OverlayPass::~OverlayPass() {
    if (!ok_) return;
    // Switched off in both pen modes and before the drawing stops, so no exclusive-or pen carries
    // over into the next pass.
    plat::setXorMode(false);
    ZeichenDc = vorher_;
    plat::stopDrawing();
}

// ---- markers ----------------------------------------------------------------------------------

void markerSetzen(std::vector<MarkerDaten>& liste, int x, int y, int index, int cx, int cy, int r1, int r2) {
    MarkerDaten m;
    m.x = x;
    m.y = y;
    m.index = index;
    // The copy must come before the circles, or they would be saved with the patch and reappear on
    // removal. For x = 100, y = 60 it covers 75..124 by 35..84. Only this square is restored
    // later, so cx, cy and r2 must keep the circles inside it.
    m.fleck = plat::imageCopyRect(kDiagrammBild, QRect(x - 25, y - 25, 50, 50));
    // The patch enters the list even if the pass below cannot start; putting it back then just
    // redraws unchanged pixels.
    liste.push_back(m);
    plat::DrawPass pass(kDiagrammBild);
    if (!pass) return;
    for (int r = r1; r <= r2; ++r) plat::circleOutline(cx, cy, r, kRot);
}

void markerEntfernen(std::vector<MarkerDaten>& liste) {
    if (liste.empty()) return;
    {
        plat::DrawPass pass(kDiagrammBild);
        if (pass) {
            // Backwards because patches may overlap: a later patch can contain circles of an
            // earlier marker. The earliest patch, taken before those circles were drawn, is laid
            // down last and wins.
            for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
                // One image number serves all patches in turn, each replacing the one before. A
                // patch without a picture is skipped.
                if (it->fleck.isNull() || !plat::setImage(kFleckBild, it->fleck)) continue;
                plat::drawImage(kFleckBild, it->x - 25, it->y - 25);
            }
        }
    }
    // Freed after the inner block has ended the drawing pass that used the image.
    plat::freeImage(kFleckBild);
    liste.clear();
}

namespace {

// Marks the current cell, or every cell of the object from it on with the all-cells switch: the
// patch around (x, y + patchDy) is saved, rings go round (x, y + ringDy).
template <class Cell>
void markCells(std::vector<MarkierungsFleckDaten>& liste, const std::vector<Cell>& zellen, int32_t aktuell,
               int anzahl, bool alle, int patchDy, int ringDy) {
    // An object whose count is still 0 marks its current cell all the same.
    const int n = alle ? std::max(1, anzahl) : 1;
    // Without a valid current cell nothing is saved or drawn, which also covers an empty list.
    if (aktuell < 0 || aktuell >= static_cast<int>(zellen.size())) return;
    std::vector<std::pair<int, int>> mitten;
    // Takes neighbouring list positions as the object's cells, which holds once the list is sorted
    // by object, and stops at the list's end if the count reaches beyond it.
    for (int i = 0; i < n && aktuell + i < static_cast<int>(zellen.size()); ++i) {
        const Cell& c = zellen[aktuell + i];
        markierungsFleckMerken(liste, c.x, c.y + patchDy, aktuell + i);
        mitten.emplace_back(c.x, c.y + ringDy);
    }
    // The rings are drawn after the patches of all cells have been saved. Drawing them cell by
    // cell would put the rings of one cell into the patch of a close neighbour.
    plat::DrawPass pass(kDiagrammBild);
    if (!pass) return;
    for (const auto& [cx, cy] : mitten)
        for (int r = 10; r <= 14; ++r) plat::circleOutline(cx, cy, r, kRot);
}

}  // namespace

// Marks from WeicheZelleAktuell on and not from the first cell of turnout n, so the caller sets
// that position first, as the step-through does. A number outside the capacity has no table entry
// and counts as one cell.
void WeicheMarkierenPr(int32_t n) {
    const int anzahl = turnoutInCapacity(n) ? WeicheTabelle[n].zellenAnzahl : 1;
    markCells(WeicheMarkierungListe, WeicheZellenListe, WeicheZelleAktuell, anzahl, WeicheMarkiert != 0, -1,
              -1);
    // Remembered even when the current cell was invalid and no ring was drawn.
    MarkierteWeiche = n;
}

// Works like WeicheMarkierenPr, with SignalZelleAktuell as the start.
void SignalMarkierenPr(int32_t n) {
    const int anzahl = signalInCapacity(n) ? SignalTabelle[n].zellenAnzahl : 1;
    markCells(SignalMarkierungListe, SignalZellenListe, SignalZelleAktuell, anzahl, SignalMarkiert != 0, -1,
              -1);
    MarkiertesSignal = n;
}

// The patch is taken at the cell's own y, the rings lie one pixel lower; for LEDs they lie one
// pixel higher. No number of the marked object is remembered for either kind.
void TasterMarkierenPr(int32_t n) {
    const int anzahl = buttonInCapacity(n) ? TasterTabelle[n].zellenAnzahl : 1;
    markCells(TasterMarkierungListe, TasterZellenListe, TasterZelleAktuell, anzahl, TasterMarkiert != 0, 0,
              1);
}

void LedMarkierenPr(int32_t n) {
    const int anzahl = ledInCapacity(n) ? LedTabelle[n].zellenAnzahl : 1;
    markCells(LedMarkierungListe, LedZellenListe, LedZelleAktuell, anzahl, LedMarkiert != 0, 0, -1);
}

// ---- picks ------------------------------------------------------------------------------------

namespace {

int pickKind(int8_t& busy, const std::string& prompt, int art, int32_t& abschnitt) {
    return pickByClick(busy, prompt + ". " + T(163), [&](int x, int y) {
        // Grid cells are 5 pixels wide and high, so a click at x = 123 falls into column 24. A
        // click outside the grid or on another kind of object returns 0 and the pick goes on.
        const GridCell* c = gridCell(x / 5, y / 5);
        if (!c || c->art != art) return 0;
        // Written through the reference into MausTreffer before the number is judged, so it is set
        // even when the result is -1.
        abschnitt = c->index;
        // A cell of the right kind ends the pick even when its number word is unusable: -1 stops
        // the wait, and the callers turn it into 0.
        return c->nummer >= 1 ? static_cast<int>(c->nummer) : -1;
    });
}

}  // namespace

int WeicheAnklickenPr(const std::string& prompt) {
    // Tested here as well, before the status line is read or written, so a nested call leaves the
    // outer pick's prompt in place.
    if (weicheWartet) return 0;
    const std::string vorher = AktuelleMeldung;
    const int n = pickKind(weicheWartet, prompt, ObjektTypWeiche, WeicheAbschnitt);
    StatusMeldungPr(vorher);
    // Turns the -1 of a cell with an unusable number into 0, which callers read as nothing picked.
    return n < 1 ? 0 : n;
}

int SignalAnklickenPr(const std::string& prompt) {
    const int n = pickKind(signalWartet, prompt, ObjektTypSignal, SignalAbschnitt);
    return n < 1 ? 0 : n;
}

int WeicheBezeichnerAnklickenPr(const std::string& prompt) {
    return pickByClick(weicheBezeichnerWartet, prompt + ". " + T(163), [](int mx, int my) {
        for (size_t i = 0; i < WeicheZellenListe.size(); ++i) {
            const TurnoutCell& c = WeicheZellenListe[i];
            const int w = c.weiche;
            // The same text the label shows, number or name, so the box below has the label's
            // width. A cell whose turnout is outside the capacity is measured by its number.
            const std::string text = labelOf(turnoutInCapacity(w) ? WeicheTabelle[w].name : "", w);
            const int breite = plat::textWidth(kLabelFont, text);
            // A horizontal label at (100, 50) with a text 30 wide is hit from x 99 to 130 and y 45
            // to 55. A turned one is hit from x 99 to 106 and y 45 to 70, whatever the length of
            // its text.
            const bool treffer = c.labelOrientation == 0 ? mx >= c.labelX - 1 && mx <= c.labelX + breite &&
                                                               my >= c.labelY - 5 && my <= c.labelY + 5
                                                         : mx >= c.labelX - 1 && mx <= c.labelX + 6 &&
                                                               my >= c.labelY - 5 && my <= c.labelY + 20;
            if (treffer) {
                // Tells the caller which cell's label was hit, as a turnout can have several. When
                // labels overlap, the first in list order wins.
                WeicheZelleAktuell = static_cast<int32_t>(i);
                // An owner number of 0 or less gives 0, so the pick goes on waiting.
                return std::max(0, w);
            }
        }
        return 0;
    });
}

int SignalBezeichnerAnklickenPr(const std::string& prompt) {
    return pickByClick(signalBezeichnerWartet, prompt + ". " + T(163), [](int mx, int my) {
        for (size_t i = 0; i < SignalZellenListe.size(); ++i) {
            const SignalCell& c = SignalZellenListe[i];
            const int s = c.signal;
            const std::string text = labelOf(signalInCapacity(s) ? SignalTabelle[s].name : "", s);
            const int breite = plat::textWidth(kLabelFont, text);
            // The box lies further left than a turnout's: a label at x 100 with a text 30 wide is
            // hit from 94 to 125.
            if (mx >= c.labelX - 6 && mx <= c.labelX - 5 + breite && my >= c.labelY - 5 &&
                my <= c.labelY + 5) {
                SignalZelleAktuell = static_cast<int32_t>(i);
                return std::max(0, s);
            }
        }
        return 0;
    });
}

// ---- has-cell tests ---------------------------------------------------------------------------

namespace {

template <class Cell, class Owner>
int hasCell(const std::vector<Cell>& zellen, int32_t& aktuell, int n, Owner owner) {
    // Finds the first cell of object n and makes it the current one; when there is none, the
    // current position stays as it was. The search does not need a sorted list.
    for (size_t i = 0; i < zellen.size(); ++i) {
        if (owner(zellen[i]) == n) {
            aktuell = static_cast<int32_t>(i);
            return 1;
        }
    }
    return 0;
}

}  // namespace

// More than a test: on success WeicheZelleAktuell points at the cell found, ready for
// WeicheMarkierenPr. The other three work alike on their own lists.
int WeicheHatZellePr(int32_t n) {
    return hasCell(WeicheZellenListe, WeicheZelleAktuell, n,
                   [](const TurnoutCell& c) { return int(c.weiche); });
}
int SignalHatZellePr(int32_t n) {
    return hasCell(SignalZellenListe, SignalZelleAktuell, n,
                   [](const SignalCell& c) { return int(c.signal); });
}
int TasterHatZellePr(int32_t n) {
    return hasCell(TasterZellenListe, TasterZelleAktuell, n,
                   [](const ButtonCell& c) { return int(c.taster); });
}
int LedHatZellePr(int32_t n) {
    return hasCell(LedZellenListe, LedZelleAktuell, n, [](const LedCell& c) { return int(c.led); });
}

// ---- sorting ----------------------------------------------------------------------------------

void WeicheZellenSortierenPr() {
    if (WeicheZellenListe.empty()) return;
    // Brings the cells of each turnout together, as marking and the step-through expect. A stable
    // sort keeps the cells of one turnout in their order, so their counting does not change from
    // one sort to the next.
    std::stable_sort(WeicheZellenListe.begin(), WeicheZellenListe.end(),
                     [](const TurnoutCell& a, const TurnoutCell& b) { return a.weiche < b.weiche; });
    // Counts and first cells are cleared before recounting, because the step below adds to the
    // count and takes the first cell when it reaches 1.
    for (int n = 1; n <= kMaxTurnouts && n < static_cast<int>(WeicheTabelle.size()); ++n) {
        WeicheTabelle[n].ersteZelle = 0;
        WeicheTabelle[n].zellenAnzahl = 0;
    }
    for (size_t i = 0; i < WeicheZellenListe.size(); ++i) {
        const int w = WeicheZellenListe[i].weiche;
        if (!turnoutInCapacity(w)) continue;
        // First cells are stored counted from 1. Owners 2, 2, 5 after sorting give turnout 2 the
        // first cell 1 and count 2, and turnout 5 the first cell 3 and count 1.
        if (++WeicheTabelle[w].zellenAnzahl == 1) WeicheTabelle[w].ersteZelle = static_cast<int32_t>(i + 1);
    }
    // The turnout cells lying on each block, chained in list order.
    for (int b = 1; b <= kMaxBlocks && b < static_cast<int>(BlockTabelle.size()); ++b)
        BlockTabelle[b].ersteWeichenZelle = 0;
    for (size_t i = 0; i < WeicheZellenListe.size(); ++i) {
        TurnoutCell& c = WeicheZellenListe[i];
        // Counted from 1 as well, with 0 for a block without turnout cells. The lowest position
        // wins because later cells find the entry taken.
        if (blockInCapacity(c.block) && BlockTabelle[c.block].ersteWeichenZelle == 0)
            BlockTabelle[c.block].ersteWeichenZelle = static_cast<int32_t>(i + 1);
        // Here the position counts from 0, and 0 still safely means the end of the chain, since a
        // following cell is at position 1 or higher. Cells on blocks 4, 7, 4 give block 4 the
        // first cell 1, the first cell the next 2 and the third cell the next 0.
        c.naechste = 0;
        for (size_t j = i + 1; j < WeicheZellenListe.size(); ++j) {
            if (WeicheZellenListe[j].block == c.block) {
                c.naechste = static_cast<int16_t>(j);
                break;
            }
        }
    }
    // The sort has moved the cells, so the old position may now belong to another turnout.
    // Positions held by callers are stale for the same reason.
    WeicheZelleAktuell = 0;
}

void SignalZellenSortierenPr() {
    if (SignalZellenListe.empty()) return;
    // The same scheme as for turnouts, stable and with first cells counted from 1, but without a
    // chain by block.
    std::stable_sort(SignalZellenListe.begin(), SignalZellenListe.end(),
                     [](const SignalCell& a, const SignalCell& b) { return a.signal < b.signal; });
    for (int n = 1; n <= kMaxSignals && n < static_cast<int>(SignalTabelle.size()); ++n) {
        SignalTabelle[n].ersteZelle = 0;
        SignalTabelle[n].zellenAnzahl = 0;
    }
    for (size_t i = 0; i < SignalZellenListe.size(); ++i) {
        const int s = SignalZellenListe[i].signal;
        if (!signalInCapacity(s)) continue;
        if (++SignalTabelle[s].zellenAnzahl == 1) SignalTabelle[s].ersteZelle = static_cast<int32_t>(i + 1);
    }
    SignalZelleAktuell = 0;
}

// ---- step-through -----------------------------------------------------------------------------

void objekteDurchgehen(const DurchgehenArt& art) {
    // Walks the objects 1..anzahl and their cells, showing and marking one cell at a time until
    // the user goes on or stops. All access to a kind of object runs through the callbacks in art,
    // which are asked for the cell count first.
    bool stopp = false;
    for (int n = 1; n <= art.anzahl && !stopp; ++n) {
        const int anzahl = art.zellenAnzahl(n);
        if (anzahl < 1) continue;
        const int erste = art.ersteZelle(n);
        // The callbacks return first cells counted from 0, so an object with no first cell arrives
        // here as -1 and is passed over.
        if (erste < 0 || erste >= art.listenLaenge()) continue;
        art.aktuellSetzen(erste);
        const std::string beschreibung = art.beschreibung(n);
        bool letztesObjekt = false;  // a right click ends the walk after this object
        for (int i = 1; i <= anzahl && !stopp; ++i) {
            // With the first cell at 4 and three cells, the positions shown are 4, 5 and 6; the
            // test below ends the object early if the list is shorter.
            const int index = erste + i - 1;
            if (index >= art.listenLaenge()) break;
            // Must come before the marking, which starts at the current cell and not at the object
            // number.
            art.aktuellSetzen(index);
            std::string text = beschreibung;
            if (anzahl >= 2) text += "  (" + std::to_string(i) + T(405) + std::to_string(anzahl) + ")";
            StatusMeldungPr(text + ".  " + T(724) + ", " + T(163));
            const auto [x, y] = art.zellenPunkt(index);
            AnsichtZentrierenPr(x, y);
            art.markieren(n);
            bool weiter = false;
            while (!weiter && !stopp) {
                // The editor has ended: the walk stops, but the rings still come off below.
                if (!toolWaitEvent()) {
                    stopp = true;
                    break;
                }
                const plat::Event e = plat::currentEvent();
                // Return counts on release, not on press. A key held down repeats its press but is
                // released once, so it moves on by one cell.
                if (drawingAreaEvent(e, plat::EtLeftClick) || keyUpEvent(e, plat::VkReturn)) {
                    weiter = true;
                } else if (drawingAreaEvent(e, plat::EtRightClick) && art.rechtsNachObjekt) {
                    // The remaining cells of this object are still shown, because the flag is
                    // looked at after the cell loop and stopp stays false. Kinds without
                    // rechtsNachObjekt stop at once on a right click.
                    letztesObjekt = true;
                    weiter = true;
                } else if (drawingAreaEvent(e, plat::EtRightClick) || keyUpEvent(e, plat::VkEscape) ||
                           keyUpEvent(e, 'A')) {
                    stopp = true;
                }
            }
            // Runs after each cell, also when the walk stops, so no rings remain and the next
            // cell's patch is saved from an unmarked picture.
            art.entfernen();
            if (index + 1 < art.listenLaenge()) art.aktuellSetzen(index + 1);
        }
        if (letztesObjekt) stopp = true;
    }
    StatusMeldungPr(T(31));
}

namespace {

std::string objectLine(int textNr, int n, const std::string& name, int bus, int adresse, int bit) {
    std::string s = T(textNr) + "  " + plat::threeDigits(n);
    // An object without a name shows its number alone.
    if (!name.empty()) s += " / " + name;
    s += ",  " + T(188) + std::to_string(bus) + ",  " + T(186) + plat::threeDigits(adresse) + ",  " + T(187) +
         std::to_string(bit);
    return s;
}

}  // namespace

void WeichenDurchgehenPr() {
    DurchgehenArt art;
    art.anzahl = kMaxTurnouts;
    // The one callback that checks the capacity. The walk calls it first and skips the object at
    // 0, so the callbacks below may index the table with n directly.
    art.zellenAnzahl = [](int n) { return turnoutInCapacity(n) ? WeicheTabelle[n].zellenAnzahl : 0; };
    // Converts from counting from 1 to counting from 0; a stored 0 becomes -1, which the walk
    // skips.
    art.ersteZelle = [](int n) { return WeicheTabelle[n].ersteZelle - 1; };
    art.listenLaenge = [] { return static_cast<int>(WeicheZellenListe.size()); };
    art.aktuellSetzen = [](int i) { WeicheZelleAktuell = i; };
    art.zellenPunkt = [](int i) {
        return std::make_pair(int(WeicheZellenListe[i].x), int(WeicheZellenListe[i].y));
    };
    art.beschreibung = [](int n) {
        const WeicheDaten& w = WeicheTabelle[n];
        return objectLine(218, n, w.name, w.bus, w.adresse, w.bit) + ", " +
               T(w.antriebsArt == 1 ? 237 : 238) + ", " + T(w.invertiert == 1 ? 239 : 240);
    };
    art.markieren = [](int n) { WeicheMarkierenPr(n); };
    art.entfernen = [] { WeicheMarkierungEntfernenPr(); };
    objekteDurchgehen(art);
}

void SignalDurchgehenPr() {
    DurchgehenArt art;
    art.anzahl = kMaxSignals;
    // As with the turnouts, this check comes first and protects the callbacks that index the
    // table.
    art.zellenAnzahl = [](int n) { return signalInCapacity(n) ? SignalTabelle[n].zellenAnzahl : 0; };
    art.ersteZelle = [](int n) { return SignalTabelle[n].ersteZelle - 1; };
    art.listenLaenge = [] { return static_cast<int>(SignalZellenListe.size()); };
    art.aktuellSetzen = [](int i) { SignalZelleAktuell = i; };
    art.zellenPunkt = [](int i) {
        return std::make_pair(int(SignalZellenListe[i].x), int(SignalZellenListe[i].y));
    };
    art.beschreibung = [](int n) {
        const SignalDaten& s = SignalTabelle[n];
        std::string t =
            objectLine(219, n, s.name, s.bus, s.adresse, s.bit) + ", " + T(s.invertiert != 0 ? 239 : 240);
        // The partner's number is added only when one is set; 0 stands for none.
        if (s.ersterPartner != 0) t += ", " + T(364) + std::to_string(s.ersterPartner);
        return t;
    };
    art.markieren = [](int n) {
        SignalMarkierenPr(n);
        MarkiertesSignal = n;
    };
    art.entfernen = [] { SignalMarkierungEntfernenPr(); };
    objekteDurchgehen(art);
}

// ---- moving a label ---------------------------------------------------------------------------

namespace {

void labelPreview(int x, int y, const std::string& text, bool senkrecht) {
    refreshDrawingArea();
    OverlayPass pass;
    if (pass) TextZeichnenPr(x, y, text, senkrecht ? 3 : 4, 4, 0, 0);
}

}  // namespace

void WeicheBezeichnerVerschiebenPr(const std::string& text) {
    // The caller must have chosen the cell, for instance through WeicheBezeichnerAnklickenPr; an
    // invalid position returns before the pointer is hidden.
    if (WeicheZelleAktuell < 0 || WeicheZelleAktuell >= static_cast<int>(WeicheZellenListe.size())) return;
    // A fixed copy for the whole move, because the current position is shared and events answered
    // during the wait could change it.
    const int index = WeicheZelleAktuell;
    const WaitHint hinweis(kEscWaitHint);
    hidePointer(true);
    confinePointer(true);
    {
        // The block ends the drawing pass before the event loop starts, where the preview needs a
        // pass of its own.
        const TurnoutCell& c = WeicheZellenListe[index];
        plat::DrawPass pass(kDiagrammBild);
        if (pass)
            for (int r = 10; r <= 11; ++r) plat::circleOutline(c.labelX + 5, c.labelY - 1, r, kRot);
    }
    MausSetzenPr(WeicheZellenListe[index].labelX, WeicheZellenListe[index].labelY);
    // The text is drawn 6 pixels above the stored label y, so the preview starts at labelY - 6 and
    // the click below adds the 6 again.
    int mx = WeicheZellenListe[index].labelX, my = WeicheZellenListe[index].labelY - 6;
    bool bewegt = false;
    while (toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        // Fetched anew for each event, so no reference into the list is held while the wait
        // answers other events.
        TurnoutCell& c = WeicheZellenListe[index];
        if (drawingAreaEvent(e, plat::EtMouseMove)) {
            mx = toolMouseX();
            my = toolMouseY();
            bewegt = true;
            labelPreview(mx, my, text, c.labelOrientation != 0);
        } else if (drawingAreaEvent(e, plat::EtRightClick)) {
            // The turn goes straight into the cell; only the position waits for the left click.
            c.labelOrientation = c.labelOrientation == 0 ? 1 : 0;
            labelPreview(mx, my, text, c.labelOrientation != 0);
        } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam >= plat::VkLeft &&
                   e.wParam <= plat::VkDown) {
            // The range test works because the four arrow key codes follow one another, from left
            // to down.
            const int k = static_cast<int>(e.wParam);
            // Moves the pointer itself by one pixel for fine placing. mx and my are not touched
            // here; they follow with the next move event.
            plat::setMousePosition(plat::mouseScreenX() + (k == plat::VkLeft    ? -1
                                                           : k == plat::VkRight ? 1
                                                                                : 0),
                                   plat::mouseScreenY() + (k == plat::VkUp     ? -1
                                                           : k == plat::VkDown ? 1
                                                                               : 0));
        } else if (drawingAreaEvent(e, plat::EtLeftClick)) {
            // Without a move mx and my still hold the label's old place, so the pointer position
            // at the click is taken instead.
            if (!bewegt) mx = toolMouseX(), my = toolMouseY();
            // A label x of 0 reads as no label: one put on the area's first pixel stays at 1.
            c.labelX = static_cast<int16_t>(std::max(1, mx));
            // A click at (80, 40) stores the label at (80, 46), and the label is then drawn at y
            // 40 as the preview showed it.
            c.labelY = static_cast<int16_t>(my + 6);
            break;
        } else if (keyDownEvent(e, plat::VkEscape)) {
            break;
        }
    }
    // Needed after Esc as well: the rings were drawn into the diagram picture without a saved
    // patch, so drawing it anew is what removes them.
    editorRedraw();
    hidePointer(false);
    confinePointer(false);
}

void SignalBezeichnerVerschiebenPr(int32_t signal) {
    const std::string vorher = AktuelleMeldung;
    // With signal 0 the user picks one label after another until a pick is cancelled; with a given
    // number the loop runs once, on the cell that is already current.
    for (;;) {
        int s = signal;
        if (signal == 0) {
            s = SignalBezeichnerAnklickenPr(T(332));
            if (s == 0) break;
        }
        // A given number does not set the cell here, so the caller has to; the pick above sets it
        // itself.
        if (SignalZelleAktuell < 0 || SignalZelleAktuell >= static_cast<int>(SignalZellenListe.size())) break;
        const int index = SignalZelleAktuell;
        StatusMeldungPr(T(360));
        const std::string text = labelOf(signalInCapacity(s) ? SignalTabelle[s].name : "", s);
        {
            const SignalCell& c = SignalZellenListe[index];
            plat::DrawPass pass(kDiagrammBild);
            if (pass) {
                // TextZeichnenPr draws to whatever ZeichenDc names, so it is pointed at the
                // picture for this one call and put back before the pass ends.
                const int vorherDc = ZeichenDc;
                ZeichenDc = kDiagrammBild;
                TextZeichnenPr(c.labelX, c.labelY - 6, text, c.labelOrientation() != 0 ? 3 : 4, 7, 0, 0);
                ZeichenDc = vorherDc;
            }
        }
        hidePointer(true);
        confinePointer(true);
        int mx = SignalZellenListe[index].labelX, my = SignalZellenListe[index].labelY - 6;
        // Lives for one round of the loop, so a label pick in the next round shows the ordinary
        // hint again.
        const WaitHint hinweis(kEscWaitHint);
        while (toolWaitEvent()) {
            const plat::Event e = plat::currentEvent();
            SignalCell& c = SignalZellenListe[index];
            if (drawingAreaEvent(e, plat::EtMouseMove)) {
                mx = toolMouseX();
                my = toolMouseY();
                labelPreview(mx, my, text, c.labelOrientation() != 0);
            } else if (drawingAreaEvent(e, plat::EtRightClick)) {
                // As with turnout labels, the turn is stored at once and the position with the
                // left click.
                c.setLabelOrientation(c.labelOrientation() == 0 ? 1 : 0);
                labelPreview(mx, my, text, c.labelOrientation() != 0);
            } else if (drawingAreaEvent(e, plat::EtLeftClick)) {
                // Kept at 1 or more for the same reason as a turnout label: x = 0 reads as no
                // label. The added 6 matches the labelY - 6 used for drawing.
                c.labelX = static_cast<int16_t>(std::max(1, toolMouseX()));
                c.labelY = static_cast<int16_t>(toolMouseY() + 6);
                break;
            } else if (keyDownEvent(e, plat::VkEscape)) {
                break;
            }
        }
        // Takes the highlighted text off the picture and shows the label at its new place, or at
        // the old one after Esc.
        editorRedraw();
        hidePointer(false);
        if (signal != 0 || editorEnded) break;
    }
    StatusMeldungPr(vorher);
    confinePointer(false);
}

// ---- the block-mark grid ----------------------------------------------------------------------

namespace {

// The cells a label or arrow occupies, relative to the grid cell of its anchor: columns c0..c1 and
// rows r0..r1, both ends included. scher shifts the columns by that many cells for each row below
// r0, which makes slanted areas.
struct Bereich {
    int c0, c1, r0, r1, scher;
};

// Gives the area for a label kind; an unknown kind returns false and leaves b unset, so b must not
// be read then.
bool labelArea(int art, Bereich& b) {
    switch (art) {
        case 1:
            // Six columns by two rows, lying two to three rows above the anchor cell.
            b = {-2, 3, -3, -2, 0};
            return true;
        case 2:
            b = {-1, 0, -6, -2, 0};
            return true;
        case 3:
            // Slants to the left going down: row 2 covers columns -5..-2, row 3 covers -6..-3, and
            // row 6 ends at -9..-6.
            b = {-5, -2, 2, 6, -1};
            return true;
        case 4:
            b = {-5, -3, -5, -2, 1};
            // Slants to the right going down: row -5 covers columns -5..-3 and row -2, three rows
            // on, covers -2..0.
            return true;
        case 11:
            b = {-2, 11, -3, -2, 0};
            // The same rows as kind 1 but reaching to column 11 instead of 3, for 14 columns in
            // all.
            return true;
        case 12:
            b = {-1, 0, -15, -1, 0};
            return true;
        case 13:
            // The columns are those of the top row. Ten rows further down, at row -2, the shift of
            // -10 has brought 9..12 to -1..2.
            b = {9, 12, -12, -2, -1};
            return true;
        case 14:
            b = {-5, -3, -5, 5, 1};
            // Starts like kind 4 but runs on to row 5, where the shift of 10 puts it at columns
            // 5..7.
            return true;
        default:
            return false;
    }
}

// The same contract as labelArea. Arrow areas are upright rectangles, so the shift is 0 in each
// case.
bool arrowArea(int art, Bereich& b) {
    switch (art) {
        case 1:
            b = {-3, 1, -2, 0, 0};
            return true;
        case 2:
            b = {-3, -1, -2, 0, 0};
            return true;
        case 3:
            b = {-1, 1, -2, 0, 0};
            return true;
        case 4:
            b = {-2, 0, -2, 1, 0};
            return true;
        case 5:
        case 7:
            b = {-2, 0, -2, 0, 0};
            return true;
        case 6:
            b = {-2, 0, 0, 1, 0};
            return true;
        case 8:
            b = {-1, 0, -2, 0, 0};
            return true;
        case 9:
            b = {-2, -1, -1, 1, 0};
            return true;
        case 10:
            b = {-3, -1, -3, -1, 0};
            return true;
        case 11:
            b = {-2, -1, -3, -2, 0};
            return true;
        case 12:
            b = {-1, 0, -2, -1, 0};
            return true;
        default:
            return false;
    }
}

void enterArea(int x, int y, const Bereich& b, int slot, uint16_t wert) {
    // An anchor at (100, 60) lies in cell (20, 12); label kind 1 then fills columns 18..23 and
    // rows 9..10.
    const int cx = x / 5, cy = y / 5;
    for (int r = b.r0; r <= b.r1; ++r) {
        // Zero in the top row and growing with each row, so c0 and c1 describe the top row of the
        // area.
        const int versatz = b.scher * (r - b.r0);
        for (int c = b.c0 + versatz; c <= b.c1 + versatz; ++c) {
            const int gx = cx + c, gy = cy + r;
            // Marks near the edge lose the cells that lie outside. kMaxCell itself is a valid
            // index, so the table must be at least one larger.
            if (gx < 0 || gy < 0 || gx > kMaxCell || gy > kMaxCell) continue;
            // Where areas of the same slot overlap, the one entered last stays.
            BlockMarkenZellenTabelle[gx][gy][slot] = wert;
        }
    }
}

}  // namespace

void BlockMarkenZellenAufbauenPr() {
    // Emptied first, so marks that were moved or deleted leave nothing behind. The entries are
    // list positions, so the table has to be built again after the label or arrow list changes.
    std::memset(BlockMarkenZellenTabelle, 0, sizeof BlockMarkenZellenTabelle);
    for (int b = 1; b <= kMaxBlocks && b < static_cast<int>(BlockTabelle.size()); ++b) {
        const BlockDaten& d = BlockTabelle[b];
        for (int i = 0; i < d.bezeichnerAnzahl; ++i) {
            // Unlike ersteZelle of the turnouts and signals, the first label is used as a position
            // counted from 0, and so is the first arrow below.
            const int k = d.ersterBezeichner + i;
            // Positions only grow from here, so once one is beyond the list the rest of the
            // block's labels are too.
            if (k < 0 || k >= static_cast<int>(BlockBezeichnerListe.size())) break;
            const BlockLabel& l = BlockBezeichnerListe[k];
            Bereich bereich;
            // The first label in the list is entered as 1. Blocks are taken in ascending order, so
            // on a shared cell the higher block number wins.
            if (labelArea(l.art, bereich)) enterArea(l.x, l.y, bereich, 0, static_cast<uint16_t>(k + 1));
        }
        for (int i = 0; i < d.pfeilAnzahl; ++i) {
            const int k = d.ersterPfeil + i;
            if (k < 0 || k >= static_cast<int>(BlockPfeilListe.size())) break;
            const BlockArrow& p = BlockPfeilListe[k];
            Bereich bereich;
            // Arrows go into their own slot, so an arrow and a label on the same cell do not
            // overwrite each other.
            if (arrowArea(p.art, bereich)) enterArea(p.x, p.y, bereich, 1, static_cast<uint16_t>(k + 1));
        }
    }
}
