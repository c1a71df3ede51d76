// Barriers on the diagram: placing and shaping an element, deleting, the barrier dialog
// (window 67) and the barrier's switch, push-button 9522 + n.
#include <algorithm>
#include <string>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/index_follows.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/object_kinds.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

using objtools::askYesNo;
using objtools::fieldNumber;
using objtools::t;
using objtools::withNumbers;

// Runs the mouse and keyboard tools for barriers as modal event loops that change the tables once
// the user confirms. Elements lie in one flat list sorted by barrier, and a barrier's table entry
// holds the index of its first element and their count. Deleting therefore ends with a re-sort
// that rebuilds those entries, then renews the grid cells and the drawing. The tools pass the
// element being worked on through a shared index, -1 for none, which may be stale and is checked
// before use. A switch is an ordinary push-button cell, tied to its element only by the position
// stored there.
int32_t SchrankeAktuellesElement = -1;

namespace {

constexpr int kSchrankeFenster = 67;
constexpr int kSchalterBasis = 9522;

// Barrier numbers start at 1; 0 means none throughout these tools. The number is tested against
// the table's real size as well, so a true result allows indexing SchrankeTabelle directly.
bool barrierValid(int n) {
    return n >= 1 && n <= kMaxBarrier && n < static_cast<int>(SchrankeTabelle.size());
}

// Gives null for -1 and for an index past the end, which can be left over after elements were
// deleted. The pointer leads into the vector, so it must not be kept across an insert, erase or
// sort of SchrankeZellenListe.
BarrierCell* currentElement() {
    if (SchrankeAktuellesElement < 0 ||
        SchrankeAktuellesElement >= static_cast<int>(SchrankeZellenListe.size()))
        return nullptr;
    return &SchrankeZellenListe[SchrankeAktuellesElement];
}

// The capacity test has to come first, because it guards the table access behind it.
bool switchHasCell(int n) {
    return buttonInCapacity(kSchalterBasis + n) && TasterTabelle[kSchalterBasis + n].zellenAnzahl > 0;
}

// Leaves the current element as it was when the barrier is invalid or has no elements, so callers
// still check currentElement() afterwards.
void firstElementCurrent(int n) {
    if (barrierValid(n) && SchrankeTabelle[n].elementAnzahl > 0)
        SchrankeAktuellesElement = SchrankeTabelle[n].erstesElement;
}

// The barrier given, else the current one, else one picked; 0 when none.
int barrierFor(int given) {
    // A given number is passed on unchecked; the callers test it with barrierValid before they
    // index anything.
    if (given > 0) return given;
    if (MausTreffer.Schranke > 0) return MausTreffer.Schranke;
    return SchrankeAnklickenPr();
}

// Drops the cells of the barrier's button, clears its table entry and has the button list sorted
// again; barrier 3, for instance, owns button 9525. The switch position stored in the barrier
// element is not touched, so a caller that keeps the element clears it itself.
void removeSwitch(int n) {
    const int taster = kSchalterBasis + n;
    if (!buttonInCapacity(taster)) return;
    TasterDaten& d = TasterTabelle[taster];
    std::vector<ButtonCell> rest;
    for (const ButtonCell& c : TasterZellenListe)
        if (c.taster != taster) rest.push_back(c);
    TasterZellenListe.swap(rest);
    d = TasterDaten{};
    TasterZellenSortierenPr();
}

}  // namespace

// The barrier keys' effect on the working values of an element (length 10..255 in steps of 5,
// spacing 4..201, thickness 1..11, orientation 1..4).
void barrierKey(int vk, BarrierCell& w) {
    // Orientation decides which arrow pair changes the length: left and right for 1, up and down
    // for the others. The remaining pair changes the spacing.
    const int o = w.orientation();
    auto laenger = [&w] {
        // The limit is tested before the step, so 250 still grows to 255 and then stops. The
        // shrinking test works the same way: 15 goes to 10, and 10 stays.
        if (w.length() <= 250) w.setLength(w.length() + 5);
    };
    auto kuerzer = [&w] {
        if (w.length() >= 15) w.setLength(w.length() - 5);
    };
    auto weiter = [&w] {
        if (w.spacing() <= 200) w.setSpacing(w.spacing() + 1);
    };
    auto enger = [&w] {
        if (w.spacing() >= 5) w.setSpacing(w.spacing() - 1);
    };
    switch (vk) {
        case plat::VkLeft:
            o == 1 ? kuerzer() : enger();
            break;
        case plat::VkRight:
            o == 1 ? laenger() : weiter();
            break;
        case plat::VkUp:
            // Up lengthens orientation 2 but shortens 3 and 4; Down does the reverse.
            if (o == 1)
                enger();
            else if (o == 2)
                laenger();
            else
                kuerzer();
            break;
        case plat::VkDown:
            if (o == 1)
                weiter();
            else if (o == 2)
                kuerzer();
            else
                laenger();
            break;
        case 'D':
            // Cycles 1, 2, 3, 4 and back to 1. A value outside that range also becomes 1, so a
            // damaged orientation is repaired by the first press.
            w.setOrientation(static_cast<int8_t>(o >= 4 || o < 1 ? 1 : o + 1));
            break;
        case plat::VkPlus:
        case 107:  // keypad plus
            if (w.thickness() < 11) w.setThickness(w.thickness() + 1);
            break;
        case plat::VkMinus:
        case 109:  // keypad minus
            if (w.thickness() > 1) w.setThickness(w.thickness() - 1);
            break;
        default:
            break;
    }
}

// Waits for a click on a barrier and returns its number, or 0 when none was picked. The hit test
// leaves its result in MausTreffer, and SchrankeLoeschenPr relies on this to learn which element
// was clicked.
int SchrankeAnklickenPr() {
    static int8_t busy = 0;
    const std::string vorher = AktuelleMeldung;
    const int n = pickByClick(busy, t(996) + ". " + t(163), [](int x, int y) {
        // Cleared first, so that a barrier left from an earlier hover cannot pass for the one
        // clicked. The point is then rounded down to the grid of 5: x = 123 is tested as 120.
        MausTreffer.Schranke = 0;
        ObjektUnterMausPr(x / 5 * 5, y / 5 * 5, 0, 0);
        return MausTreffer.Schranke >= 1 ? static_cast<int>(MausTreffer.Schranke) : 0;
    });
    StatusMeldungPr(vorher);
    confinePointer(false);
    return n < 1 ? 0 : n;
}

// Sorts by barrier and then by x, and rebuilds first index and count from the result. Elements can
// change places here, while SchrankeAktuellesElement is not adjusted; an index taken before the
// call may name a different element after it.
void SchrankeZellenSortierenPr() {
    // With an empty list the table entries stay as they are. Whoever removes the last element has
    // to clear its barrier's entry beforehand.
    if (SchrankeZellenListe.empty()) return;
    std::stable_sort(SchrankeZellenListe.begin(), SchrankeZellenListe.end(),
                     [](const BarrierCell& a, const BarrierCell& b) {
                         return a.schranke != b.schranke ? a.schranke < b.schranke : a.x < b.x;
                     });
    for (int n = 1; n < static_cast<int>(SchrankeTabelle.size()); ++n)
        SchrankeTabelle[n].erstesElement = SchrankeTabelle[n].elementAnzahl = 0;
    for (size_t i = 0; i < SchrankeZellenListe.size(); ++i) {
        const int n = SchrankeZellenListe[i].schranke;
        // Elements without a valid barrier number stay in the list but are counted nowhere. For
        // sorted numbers 0, 2, 2, 5, barrier 2 gets first index 1 and count 2, and barrier 5 gets
        // first index 3 and count 1.
        if (!barrierValid(n)) continue;
        if (SchrankeTabelle[n].elementAnzahl++ == 0)
            SchrankeTabelle[n].erstesElement = static_cast<int32_t>(i);
    }
}

// With flag set, places the element last added to the list; otherwise moves the first element of
// the hovered or picked barrier. Returns 1 after a left click and 0 when cancelled or when there
// is no element.
int SchrankePlatzierenPr(int8_t flag) {
    if (flag) {
        // An empty list gives -1 here, which currentElement() below turns into a return of 0.
        SchrankeAktuellesElement = static_cast<int32_t>(SchrankeZellenListe.size()) - 1;
    } else {
        int n = MausTreffer.Schranke;
        if (n < 1 && (n = SchrankeAnklickenPr()) == 0) return 0;
        firstElementCurrent(n);
    }
    if (!currentElement()) return 0;
    const int element = SchrankeAktuellesElement;
    // Keys and preview work on this copy. The list entry is written only by the left click, so
    // cancelling needs no undo.
    BarrierCell w = *currentElement();
    hidePointer(true);
    confinePointer(true);
    StatusMeldungPr(t(621) + "  " + t(163));
    // StatusMeldungPr has just moved the replaced message into VorigeMeldung. It is copied at
    // once, because the next message would overwrite it.
    const std::string vorher = VorigeMeldung;
    if (!flag) {
        MausSetzenPr(w.x, w.y + 20);
        objtools::ToolDrawing pass(kDiagrammBild, true);
        if (pass)
            SchrankenBalkenZeichnenPr(w.x, w.y, w.length(), w.spacing(), w.orientation(), w.thickness(), 1);
    }
    // Captures w by reference, so a length or orientation changed by key shows in the next
    // preview.
    auto preview = [&w](int x, int y) {
        refreshDrawingArea();
        objtools::ToolDrawing pass(kVorschauBild);
        if (pass) SchrankenBalkenZeichnenPr(x, y, w.length(), w.spacing(), w.orientation(), w.thickness(), 0);
    };
    // The last preview position, so that a key press redraws the barrier where it was last shown,
    // even before the mouse has moved.
    int px = w.x, py = w.y;
    // -1 keeps the loop running. If toolWaitEvent ends it first, the value is still -1 and is
    // returned as 0, like a cancel.
    int ergebnis = -1;
    while (ergebnis < 0 && toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
            if (e.type == plat::EtMouseMove) {
                px = toolMouseX();
                py = toolMouseY();
                preview(px, py);
            } else if (e.type == plat::EtRightClick) {
                editorRedraw();
                ergebnis = 0;
            } else if (e.type == plat::EtLeftClick) {
                BarrierCell& z = SchrankeZellenListe[element];
                // The offset must be taken before the new position is stored; it is what the
                // switch is moved by below.
                const int dx = toolMouseX() - z.x, dy = toolMouseY() - z.y;
                z.x = toolMouseX();
                z.y = toolMouseY();
                z.setOrientation(w.orientation());
                z.setLength(w.length());
                z.setSpacing(w.spacing());
                z.setThickness(w.thickness());
                if (flag) {
                    objtools::ToolDrawing pass(kDiagrammBild);
                    if (pass)
                        SchrankenBalkenZeichnenPr(z.x, z.y, z.length(), z.spacing(), z.orientation(),
                                                  z.thickness(), 0);
                } else {
                    // Ctrl held during the click takes the switch along. A stored switch position
                    // of 0, 0 means that the element has none.
                    if (plat::ctrlKeyDown() && (z.switchX() != 0 || z.switchY() != 0)) {
                        for (ButtonCell& c : TasterZellenListe) {
                            // The switch is found by its position, not by the barrier's number, so
                            // the position in the element must match the button cell exactly.
                            if (c.taster < kSchalterBasis || c.taster > 9555 || c.x != z.switchX() ||
                                c.y != z.switchY())
                                continue;
                            // The moved switch is rounded back to the grid: from x = 100 with dx =
                            // 13 it lands on 110, not 113. The rounded values go into the element
                            // too, which keeps the two matching.
                            c.x = (c.x + dx) / 5 * 5;
                            c.y = (c.y + dy) / 5 * 5;
                            z.setSwitchX(c.x);
                            z.setSwitchY(c.y);
                            break;
                        }
                        GleisbildZellenAufbauenPr();
                    }
                    editorRedraw();
                }
                ergebnis = 1;
            }
        } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown) {
            if (e.wParam == plat::VkEscape) {
                editorRedraw();
                ergebnis = 0;
            } else {
                barrierKey(static_cast<int>(e.wParam), w);
                preview(px, py);
            }
        }
    }
    hidePointer(false);
    StatusMeldungPr(vorher);
    confinePointer(false);
    return ergebnis < 0 ? 0 : ergebnis;
}

// Deletes a whole barrier or one of its elements. A number of 0 means the hovered barrier, and if
// there is none the user picks one.
void SchrankeLoeschenPr(int32_t schranke) {
    int n = schranke;
    if (n == 0) n = MausTreffer.Schranke;
    if (n < 1 && (n = SchrankeAnklickenPr()) == 0) return;
    // The element under the pointer when the barrier was hovered or picked (the pick's hover
    // test has just set it).
    if (n == MausTreffer.Schranke) SchrankeAktuellesElement = MausTreffer.SchrankeElement;
    const int element = SchrankeAktuellesElement;
    StatusMeldungPr(t(622));
    const std::string vorher = VorigeMeldung;
    if (barrierValid(n) && SchrankeTabelle[n].elementAnzahl > 0) {
        confinePointer(false);
        SchrankeDaten& d = SchrankeTabelle[n];
        // The switch goes with its barrier, or with the element whose switch cell it is.
        const IndexFollows index("barrier-delete", {ObjektTypTaster});
        if (askYesNo(622, withNumbers(640, n))) {
            // A barrier with several elements gets a second question. With three elements, Yes
            // then Yes removes the barrier, while Yes then No removes one element and leaves two.
            const bool ganz = d.elementAnzahl <= 1 || askYesNo(622, withNumbers(641, n, d.elementAnzahl));
            if (ganz) {
                std::vector<BarrierCell> rest;
                for (const BarrierCell& c : SchrankeZellenListe)
                    if (c.schranke != n) rest.push_back(c);
                SchrankeZellenListe.swap(rest);
                removeSwitch(n);
                // Cleared here and not left to the sort below, which returns early when this was
                // the last barrier on the diagram.
                d = SchrankeDaten{};
            } else {
                // Only the element picked: the one under the pointer, else the barrier's first.
                int pos = element;
                if (pos < 0 || pos >= static_cast<int>(SchrankeZellenListe.size()) ||
                    SchrankeZellenListe[pos].schranke != n)
                    pos = d.erstesElement;
                const BarrierCell weg = SchrankeZellenListe[pos];
                // The switch is removed only if it belongs to this element. If it was stored with
                // another element of the barrier, it stays.
                if (weg.switchX() != 0 || weg.switchY() != 0) {
                    const int taster = kSchalterBasis + n;
                    for (size_t i = 0; i < TasterZellenListe.size(); ++i)
                        if (TasterZellenListe[i].taster == taster &&
                            TasterZellenListe[i].x == weg.switchX() &&
                            TasterZellenListe[i].y == weg.switchY()) {
                            // The erase shifts the following cells and the sort may reorder them,
                            // so the loop must end here.
                            TasterZellenListe.erase(TasterZellenListe.begin() + static_cast<long>(i));
                            TasterZellenSortierenPr();
                            break;
                        }
                }
                // The list cannot become empty on this path, since the barrier had at least two
                // elements; the sort below therefore runs and corrects the count.
                SchrankeZellenListe.erase(SchrankeZellenListe.begin() + pos);
            }
            SchrankeZellenSortierenPr();
            GleisbildZellenAufbauenPr();
            editorRedraw();
        }
    }
    StatusMeldungPr(vorher);
    confinePointer(false);
}

void SchrankeEigenschaftenAufrufenPr() {
    int n = MausTreffer.Schranke;
    if (n < 1 && (n = SchrankeAnklickenPr()) == 0) return;
    SchrankeEigenschaftenPr(n, 0);
}

// Lets the user place a switch for the barrier, then opens the push-button dialog for it. Returns
// 1 once the switch is placed, and 0 on Esc, a right click or an invalid barrier, with the barrier
// and button tables still unchanged.
int SchrankeTasterNeuPr(int32_t schranke) {
    // The switch is on the diagram, and in the index, once its cell is placed.
    const IndexFollows index("switch-placing", {ObjektTypTaster});
    int px = 0, py = 0;
    bool gesetzt = false;
    while (!gesetzt && toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        // Esc ends the wait as a right click does, as in every other tool.
        if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape) return 0;
        if (e.kind != plat::EventGadget || e.gadget != kZeichenBildGadget) continue;
        // The cell takes the grid point, as a push-button cell moved does: the file keeps cells
        // on the grid, and the symbol is drawn 1 right of and 2 above it.
        if (e.type == plat::EtMouseMove) {
            // Rounded down to the grid but never below 5: 48 becomes 45 and 3 becomes 5. This
            // keeps a placed switch away from 0, 0, which stands for no switch.
            px = std::max(5, toolMouseX() / 5 * 5);
            py = std::max(5, toolMouseY() / 5 * 5);
            refreshDrawingArea();
            objtools::ToolDrawing pass(kVorschauBild);
            if (pass) TasterSymbolZeichnenPr(px + 1, py - 2, 0, TasterFarbeAus, TasterFarbeEin, 0, 0, 0);
        } else if (e.type == plat::EtLeftClick) {
            // Computed again from the click, so that a click without a mouse move before it still
            // gives a position.
            px = std::max(5, toolMouseX() / 5 * 5);
            py = std::max(5, toolMouseY() / 5 * 5);
            gesetzt = true;
        } else if (e.type == plat::EtRightClick) {
            return 0;
        }
    }
    if (!gesetzt || !barrierValid(schranke)) return 0;
    SchrankeDaten& d = SchrankeTabelle[schranke];
    // A new barrier has no elements yet, so it takes over the current one. This is how
    // SchrankeEigenschaftenPr leaves the assignment to this method when a switch is wanted.
    if (d.elementAnzahl == 0 && currentElement()) {
        d.erstesElement = SchrankeAktuellesElement;
        d.elementAnzahl = 1;
        currentElement()->schranke = static_cast<int16_t>(schranke);
    }
    const int taster = kSchalterBasis + schranke;
    ButtonCell zelle;
    zelle.x = px;
    zelle.y = py;
    zelle.colourOff = TasterFarbeAus;
    zelle.colourOn = TasterFarbeEin;
    zelle.taster = static_cast<int16_t>(taster);
    TasterZellenListe.push_back(zelle);
    TasterZellenSortierenPr();
    // Sorting may have moved the new cell, so its index is looked up by button and position before
    // the dialog is opened on it.
    for (size_t i = 0; i < TasterZellenListe.size(); ++i)
        if (TasterZellenListe[i].taster == taster && TasterZellenListe[i].x == px &&
            TasterZellenListe[i].y == py)
            TasterZelleAktuell = static_cast<int32_t>(i);
    MausTreffer.TasterTeil = 1;
    TasterEigenschaftenPr(taster, 0, 1);
    GleisbildZellenAufbauenPr();
    if (d.elementAnzahl > 0 && d.erstesElement < static_cast<int>(SchrankeZellenListe.size())) {
        // Only the barrier's first element carries the switch position; moving and deleting the
        // switch use that same element.
        SchrankeZellenListe[d.erstesElement].setSwitchX(px);
        SchrankeZellenListe[d.erstesElement].setSwitchY(py);
    }
    SchrankeModusBeendenPr(1);
    return 1;
}

// Edits the six values of a barrier, or with flag set gives a newly placed element its number.
// Returns 1 only when a new barrier was completed; editing returns 0 even after OK.
int SchrankeEigenschaftenPr(int32_t schranke, int8_t flag) {
    using namespace plat;
    openWindow(kSchrankeFenster, 267, 225, 330, 430, "   " + t(627), WinSystemMenu | WinTitleBar,
               kEditorFenster);
    if (flag) {
        comboGadget(805, 150, 10, 60, 21);
        // Only numbers without elements are offered: with 1, 2 and 4 in use, the list starts at 3.
        for (int n = 1; n <= kMaxBarrier && barrierValid(n); ++n)
            if (SchrankeTabelle[n].elementAnzahl == 0) addGadgetItem(805, -1, std::to_string(n));
        setGadgetState(805, 0);
    } else {
        stringGadget(805, 150, 10, 50, 22, std::to_string(schranke), GfDisabled);
    }
    objtools::tip(805, 628, 629);
    textGadget(1054, 10, 12, 135, 18, t(630), GfRight);
    textGadget(1055, 224, 12, 60, 18, "( 1 - 32 )");
    checkBoxGadget(806, 150, 40, 120, 20, t(631), GfChecked | (flag ? 0 : GfDisabled));
    frameGadget(1056, 10, 62, 310, 320, t(636));
    for (int i = 0; i < 6; ++i) {
        stringGadget(807 + i, 150, 80 + 30 * i, 40, 22, "");
        textGadget(1057 + i, 10, 82 + 30 * i, 135, 18, t(i == 0 ? 634 : 635), GfRight);
        // A stored 0 leaves its field blank.
        if (!flag && barrierValid(schranke) && SchrankeTabelle[schranke].werte[i] > 0)
            setGadgetText(807 + i, std::to_string(SchrankeTabelle[schranke].werte[i]));
    }
    // The three notes wrap inside the frame.
    textGadget(1063, 20, 258, 295, 32, t(637));
    textGadget(1064, 20, 290, 295, 18, t(638));
    textGadget(1065, 20, 310, 295, 66, t(639));
    buttonGadget(813, 80, 390, 80, 30, t(121), GfDefault);
    buttonGadget(814, 170, 390, 80, 30, t(124));
    setActiveGadget(807);
    for (;;) {
        const DialogStep step = nextDialogStep(kSchrankeFenster, 813, 814);
        if (step.closed || step.cancelled) {
            dropLeftoverEvents(21);
            editorRedraw();
            return 0;
        }
        if (!step.ok) continue;
        const int n = objtools::strictFieldNumber(805);
        if (n < 1 || n > kMaxBarrier) continue;
        int werte[6];
        int falsch = -1;
        for (int i = 0; i < 6; ++i) {
            werte[i] = objtools::strictFieldNumber(807 + i);
            // Remembers the first bad field only. Nothing is stored until the six values have
            // passed, so a refused entry leaves the table unchanged; falsch = 2 puts the cursor
            // into gadget 809.
            if (falsch < 0 && (werte[i] < 0 || werte[i] > 32767)) falsch = i;
        }
        // A number the 16-bit field cannot hold is refused rather than wrapped.
        if (falsch >= 0) {
            objtools::infoBox(627, objtools::outOfRange(t(falsch == 0 ? 634 : 635), 0, 32767));
            plat::setActiveGadget(807 + falsch);
            continue;
        }
        for (int i = 0; i < 6; ++i) SchrankeTabelle[n].werte[i] = static_cast<int16_t>(werte[i]);
        // Read before the window is closed, because the checkbox goes with it.
        const bool schalter = gadgetState(806) != 0;
        closeWindow(kSchrankeFenster);
        if (!flag) return 0;
        // The switch tool assigns the element itself, after the switch was clicked into place. If
        // the user cancels there, the element stays unassigned and 0 is returned, though the six
        // values are already stored.
        if (schalter) return SchrankeTasterNeuPr(n);
        if (BarrierCell* c = currentElement()) {
            SchrankeTabelle[n].erstesElement = SchrankeAktuellesElement;
            SchrankeTabelle[n].elementAnzahl = 1;
            c->schranke = static_cast<int16_t>(n);
        }
        return 1;
    }
}

// Works only for a barrier that has an element and no switch yet. The pointer is set beside the
// first element, and the redraw at the end also clears the preview after a cancel.
void SchrankeTasterPlatzierenPr(int32_t schranke) {
    const int n = barrierFor(schranke);
    if (!barrierValid(n) || SchrankeTabelle[n].elementAnzahl == 0 || switchHasCell(n)) return;
    firstElementCurrent(n);
    if (const BarrierCell* c = currentElement()) MausSetzenPr(c->x + 5, c->y + 5);
    SchrankeTasterNeuPr(n);
    editorRedraw();
}

void SchrankeTasterVerschiebenPr(int32_t schranke) {
    const int n = barrierFor(schranke);
    if (!barrierValid(n) || !switchHasCell(n)) return;
    const int taster = kSchalterBasis + n;
    TasterZelleAktuell = TasterTabelle[taster].ersteZelle;
    const ButtonCell& c = TasterZellenListe[TasterZelleAktuell];
    MausSetzenPr(c.x, c.y + 20);
    TasterZelleVerschiebenPr(taster);
    const SchrankeDaten& d = SchrankeTabelle[n];
    // The current cell is checked and read afresh after the move instead of using c, since the
    // called tool may have changed the list.
    if (d.elementAnzahl > 0 && TasterZelleAktuell >= 0 &&
        TasterZelleAktuell < static_cast<int>(TasterZellenListe.size())) {
        // Copies the new position into the barrier element; otherwise later searches by position
        // would miss the switch.
        SchrankeZellenListe[d.erstesElement].setSwitchX(TasterZellenListe[TasterZelleAktuell].x);
        SchrankeZellenListe[d.erstesElement].setSwitchY(TasterZellenListe[TasterZelleAktuell].y);
    }
}

void SchrankeTasterEigenschaftenPr(int32_t schranke) {
    const int n = barrierFor(schranke);
    // A barrier without a switch has no cell to edit: nothing happens.
    if (!barrierValid(n) || SchrankeTabelle[n].elementAnzahl == 0 || !switchHasCell(n)) return;
    const int taster = kSchalterBasis + n;
    // The dialog gets no cell as an argument, so the current cell and the hit part are set before
    // the call.
    TasterZelleAktuell = TasterTabelle[taster].ersteZelle;
    MausTreffer.TasterTeil = 1;
    firstElementCurrent(n);
    // Edited under its own number: the switch stays push-button 9522 + n.
    TasterEigenschaftenPr(taster, 0, 1);
}

void SchrankeTasterLoeschenPr(int32_t schranke) {
    const int n = barrierFor(schranke);
    if (!barrierValid(n) || SchrankeTabelle[n].elementAnzahl == 0 || !switchHasCell(n)) return;
    firstElementCurrent(n);
    if (!askYesNo(632, t(633))) return;
    const IndexFollows index("switch-delete", {ObjektTypTaster});
    removeSwitch(n);
    GleisbildZellenAufbauenPr();
    if (BarrierCell* c = currentElement()) {
        // removeSwitch clears only the button side. Without this, the element would still claim a
        // switch at the old position, and another one could not be told from it by position.
        c->setSwitchX(0);
        c->setSwitchY(0);
    }
    editorRedraw();
}
