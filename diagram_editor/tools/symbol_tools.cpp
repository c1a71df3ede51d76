// Graphic symbols of the diagram: new lines, rectangles and circles placed one after another,
// moving and resizing them with mouse and keys, turning lines with end marks, colour, copy and
// delete.
#include <string>

#include "common/language.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/diagram_writer.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/gui.h"

// The symbol tools work on SymbolListe, with SymbolAktuell naming the symbol in hand. A pick sets
// that index, or the caller does so beforehand and passes a nonzero treffer to skip the pick.
// SymbolBearbeitenPr is the shared event loop: creating and copying first put an entry into the
// list and then let that loop move it, so a symbol being placed is already a list member. Changes
// to the list are flagged in GleisbildGeaendert and shown by editorRedraw, while previews go to an
// overlay that is cleared separately.
int32_t SymbolFarbeVorgabe = 0;

namespace {

constexpr int kVkAdd = 107;       // number-pad +
constexpr int kVkSubtract = 109;  // number-pad -
// While this is nonzero, SymbolAnklickenPr returns 0 at once, so a second pick cannot start inside
// a running one.
int8_t symbolPickWartet = 0;

// Index 0 is invalid too when the list is empty, so resetting SymbolAktuell to 0 after deleting
// the last symbol is caught here.
bool validIndex(int i) {
    return i >= 0 && i < static_cast<int>(SymbolListe.size());
}

// The two ranges must match those of the D key in SymbolBearbeitenPr, or the status line would
// offer turning for a form that does not turn.
bool endMarkShape(int form) {
    return (form >= 30 && form <= 37) || (form >= 50 && form <= 57);
}

// Whether a box at diagram point (x, y) fits the visible drawing area.
int rechteckImBild(int x, int y, int breite, int hoehe) {
    // Scroll offsets are subtracted because the test works on the visible part: x 500 with the
    // view scrolled by 200 is tested as 300.
    return RechteckImBildPr(x - plat::scrollX(kZeichenScrollGadget), y - plat::scrollY(kZeichenScrollGadget),
                            breite, hoehe, 0);
}

// Which box is tested depends on the form. Lines add half their thickness to both sides, and
// circles use the width for both sides since their height is not set. End marks fall to the
// default and are not tested.
bool fits(const SymbolDaten& s, int x, int y) {
    switch (s.form) {
        case 0:
            return rechteckImBild(x, y, s.width() + s.lineThickness() / 2,
                                  s.height() + s.lineThickness() / 2) != 0;
        case 1:
        case 10:
            // Only a strip at the lower edge is tested, not the whole rectangle: y 60 with height
            // 20 gives a strip starting at 81.
            return rechteckImBild(x, y + s.height() + 1, s.width(), -3) != 0;
        case 2:
        case 20:
            return rechteckImBild(x, y, s.width(), s.width()) != 0;
        default:
            return true;
    }
}

void preview(const SymbolDaten& s, int x, int y) {
    // Leaving before the refresh keeps the last fitting preview on screen while the pointer is out
    // of range.
    if (!fits(s, x, y)) return;
    refreshDrawingArea();
    // The symbol as it will stand, in its own colour: by XOR a dark symbol vanished on the
    // light background.
    OverlayPass pass(false);
    if (pass) SymbolZeichnenPr(x, y, s.width(), s.height(), s.lineThickness(), s.farbe, s.form, 1);
}

// Only end marks turn: the other shapes' status line (715) offers no turning, in every language.
std::string editStatus(int form) {
    return T(endMarkShape(form) ? 653 : 715) + " " + T(163);
}

}  // namespace

// Returns nonzero when a symbol was picked and 0 otherwise; on 0 the looping tools leave their
// loop. The chosen symbol is not returned but stands in SymbolAktuell.
int SymbolAnklickenPr(const std::string& prompt) {
    if (symbolPickWartet) return 0;
    const std::string vorher = AktuelleMeldung;
    const int r = pickByClick(symbolPickWartet, prompt + ". " + T(163), [](int x, int y) {
        // The hit test must run first, as the kind and index read below are its results. Kinds
        // outside 24 to 28 are refused even if SymbolAktuell is still valid from an earlier pick.
        ObjektUnterMausPr(x, y, 0, 0);
        const int art = MausTreffer.Art;
        return (art >= 24 && art <= 28 && validIndex(SymbolAktuell)) ? 1 : 0;
    });
    StatusMeldungPr(vorher);
    return r;
}

// Maps the tool's form number to the stored form, for example 25 to 1 and 36 to 50, and offers one
// fresh symbol after another. Each starts with the default colour and sizes, not with those of the
// symbol placed before.
void SymbolNeuPr(int32_t form) {
    // Colour 0 counts as not chosen yet and is replaced by 1.
    if (SymbolFarbeVorgabe == 0) SymbolFarbeVorgabe = 1;
    pressTool(22);
    for (;;) {
        SymbolDaten s;
        s.x = 400;
        s.y = 60;
        s.farbe = SymbolFarbeVorgabe;
        s.setWidth(20);
        switch (form) {
            case 24:
                s.form = 0;
                s.setLineThickness(2);
                break;
            case 25:
                s.form = 1;
                s.setHeight(20);
                break;
            case 26:
                s.form = 10;
                s.setHeight(20);
                break;
            case 27:
                s.form = 2;
                break;
            case 28:
                s.form = 20;
                break;
            case 30:
                s.form = 30;
                break;
            case 36:
                s.form = 50;
                s.setHeight(50);
                break;
            default:
                return;
        }
        // The symbol must be in the list before editing starts, because SymbolBearbeitenPr reaches
        // it only through SymbolAktuell.
        SymbolListe.push_back(s);
        SymbolAktuell = static_cast<int32_t>(SymbolListe.size()) - 1;
        MausSetzenPr(460, 60);
        if (SymbolBearbeitenPr(1, 0) != 0 || editorEnded) {
            // The last entry was added only for placing, so it is taken out again when placing is
            // cancelled or the editor ends. Symbols placed in earlier rounds stay.
            if (validIndex(SymbolAktuell)) SymbolListe.erase(SymbolListe.begin() + SymbolAktuell);
            SymbolAktuell = 0;
            editorRedraw();
            return;
        }
        GleisbildGeaendert = true;
    }
}

// Returns 0 if the last pass ended with a left click, otherwise 1. Key presses change the list
// entry at once, whereas the position stays in the local x and y until the left click stores it.
int SymbolBearbeitenPr(int8_t treffer, int8_t) {
    const int werkzeug = shownTool();
    int ergebnis = 1;
    for (;;) {
        if (treffer == 0 && SymbolAnklickenPr(T(651)) == 0) break;
        if (!validIndex(SymbolAktuell)) break;
        const int index = SymbolAktuell;
        hidePointer(true);
        confinePointer(true);
        StatusMeldungPr(editStatus(SymbolListe[index].form));
        int x = SymbolListe[index].x, y = SymbolListe[index].y;
        bool ende = false;
        while (!ende) {
            if (!toolWaitEvent()) {
                ergebnis = 1;
                break;
            }
            const plat::Event e = plat::currentEvent();
            // The reference is fetched anew for each event instead of being held across the wait,
            // since a vector that reallocates leaves old references dangling.
            SymbolDaten& s = SymbolListe[index];
            if (drawingAreaEvent(e, plat::EtMouseMove)) {
                x = toolMouseX();
                y = toolMouseY();
                preview(s, x, y);
            } else if (drawingAreaEvent(e, plat::EtLeftClick)) {
                // Stores the position of the last mouse move, so a click without a move keeps the
                // symbol where it was.
                s.x = static_cast<int16_t>(x);
                s.y = static_cast<int16_t>(y);
                GleisbildGeaendert = true;
                editorRedraw();
                ergebnis = 0;
                ende = true;
            } else if (drawingAreaEvent(e, plat::EtRightClick)) {
                ergebnis = 1;
                ende = true;
            } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown) {
                const int k = static_cast<int>(e.wParam);
                bool neuZeigen = true;
                switch (k) {
                    case plat::VkLeft:
                        // Form 33 takes the arrows the other way round: from width 20, Left gives
                        // 21 for form 33 and 19 for the others.
                        s.setWidth(static_cast<int16_t>(s.width() + (s.form == 33 ? 1 : -1)));
                        break;
                    case plat::VkRight:
                        s.setWidth(static_cast<int16_t>(s.width() + (s.form == 33 ? -1 : 1)));
                        break;
                    case plat::VkUp:
                        // Forms 31 to 33 grow with Up and shrink with Down; for the others, Up
                        // takes height 20 to 19.
                        s.setHeight(
                            static_cast<int16_t>(s.height() + (s.form >= 31 && s.form <= 33 ? 1 : -1)));
                        break;
                    case plat::VkDown:
                        s.setHeight(
                            static_cast<int16_t>(s.height() + (s.form >= 31 && s.form <= 33 ? -1 : 1)));
                        break;
                    case 'D':
                        // Turning steps through eight forms and wraps within its own group, 37 to
                        // 30 and 57 to 50, so a mark never changes into one of the other group.
                        if (s.form >= 30 && s.form <= 37)
                            s.form = static_cast<int8_t>(s.form == 37 ? 30 : s.form + 1);
                        else if (s.form >= 50 && s.form <= 57)
                            s.form = static_cast<int8_t>(s.form == 57 ? 50 : s.form + 1);
                        break;
                    case 'F':
                        // The pointer is released for the colour requester and taken back
                        // afterwards. The call uses the current symbol and does not redraw; the
                        // new colour appears with the next preview.
                        hidePointer(false);
                        confinePointer(false);
                        SymbolFarbeWaehlenPr(1, 0);
                        hidePointer(true);
                        confinePointer(true);
                        neuZeigen = false;
                        break;
                    case plat::VkPlus:
                    case kVkAdd:
                        // The check comes before the step, so the keys reach 61 at the top and 0
                        // at the bottom.
                        if (s.lineThickness() <= 60)
                            s.setLineThickness(static_cast<int8_t>(s.lineThickness() + 1));
                        break;
                    case plat::VkMinus:
                    case kVkSubtract:
                        if (s.lineThickness() >= 1)
                            s.setLineThickness(static_cast<int8_t>(s.lineThickness() - 1));
                        break;
                    case plat::VkEscape:
                        editorRedraw();
                        ergebnis = 1;
                        ende = true;
                        neuZeigen = false;
                        break;
                    default:
                        neuZeigen = false;
                        break;
                }
                if (neuZeigen) preview(SymbolListe[index], x, y);
            }
        }
        hidePointer(false);
        // No preview outlives its pass (a right click redraws nothing), and the layer combines
        // by XOR again for the other tools' previews.
        refreshDrawingArea();
        // Only a call that picks for itself goes on to another symbol, and not while
        // SymbolModusAktiv is 22.
        if (treffer != 0 || SymbolModusAktiv == 22 || editorEnded) break;
    }
    SymbolModusAktiv = 0;
    pressToolAfterMove(22, werkzeug);
    StatusMeldungPr(T(31));
    confinePointer(false);
    return ergebnis;
}

void SymbolLoeschenPr(int8_t treffer) {
    // The guard is a named local so that it lives until the function returns, whichever break ends
    // the loop.
    const ConfinementEnd freigabe;
    const std::string vorher = AktuelleMeldung;
    StatusMeldungPr(T(662) + " " + T(147));
    for (;;) {
        if (treffer == 0 && SymbolAnklickenPr(T(651)) == 0) break;
        if (!validIndex(SymbolAktuell)) break;
        const int form = SymbolListe[SymbolAktuell].form;
        // Rectangles and circles have their own question; lines and end marks share 664.
        const int frage = (form == 1 || form == 10) ? 665 : (form == 2 || form == 20) ? 666 : 664;
        if (plat::messageRequester(T(658), T(frage), plat::MbYesNo | plat::MbIconQuestion) == plat::IdYes) {
            SymbolListe.erase(SymbolListe.begin() + SymbolAktuell);
            // After the erase the old index would name the following symbol or lie past the end.
            SymbolAktuell = 0;
            GleisbildGeaendert = true;
            editorRedraw();
        }
        if (treffer != 0 || editorEnded) break;
    }
    StatusMeldungPr(vorher);
    editorRedraw();
}

void SymbolKopierenPr(int8_t treffer) {
    const ConfinementEnd freigabe;
    for (;;) {
        if (treffer == 0 && SymbolAnklickenPr(T(651)) == 0) break;
        if (!validIndex(SymbolAktuell)) break;
        const SymbolDaten kopie = SymbolListe[SymbolAktuell];
        SymbolListe.insert(SymbolListe.begin() + SymbolAktuell + 1, kopie);
        ++SymbolAktuell;
        GleisbildGeaendert = true;
        // The copy sits right behind its original and is now current, so this moves the copy. The
        // result is not used: a cancelled move leaves the copy at the original's position.
        SymbolBearbeitenPr(1, 0);
        editorRedraw();
        if (treffer != 0 || editorEnded) break;
    }
}

// With neuZeichnen 0 the caller is in the middle of a placing pass and does its own drawing.
void SymbolFarbeWaehlenPr(int8_t treffer, int8_t neuZeichnen) {
    const ConfinementEnd freigabe;
    const std::string vorher = AktuelleMeldung;
    StatusMeldungPr(T(663));
    for (;;) {
        if (treffer == 0 && SymbolAnklickenPr(T(651)) == 0) break;
        if (!validIndex(SymbolAktuell)) break;
        const int64_t farbe =
            plat::colourRequester(static_cast<plat::Colour>(SymbolFarbeVorgabe), kEditorFenster);
        // A negative result means no colour was chosen. Zero is a valid colour, so the test must
        // include it.
        if (farbe >= 0) {
            SymbolListe[SymbolAktuell].farbe = static_cast<int32_t>(farbe);
            GleisbildGeaendert = true;
            if (neuZeichnen) editorRedraw();
        }
        dropLeftoverEvents(100);
        if (treffer != 0 || editorEnded) break;
    }
    if (neuZeichnen) editorRedraw();
    StatusMeldungPr(vorher);
}

void SymbolAuswaehlenPr() {
    const ConfinementEnd freigabe;
    // The pick itself does the selecting by setting SymbolAktuell.
    if (SymbolAnklickenPr(T(652)) != 0) editorRedraw();
}
