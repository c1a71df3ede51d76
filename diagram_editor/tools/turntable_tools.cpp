// Turntables on the diagram: placing and sizing the circle, deleting it with its control
// buttons, the turntable dialog (window 49) and the label.
#include <algorithm>
#include <cmath>
#include <string>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/index_follows.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/object_kinds.h"
#include "diagram_editor/value_lists.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/image.h"

using objtools::askYesNo;
using objtools::fieldNumber;
using objtools::infoBox;
using objtools::t;
using objtools::withNumbers;

// Colour for a turntable that has none of its own yet: DrehscheibeVorschauZeichnenPr falls back to
// it and the colour requester starts from it. The value given here lasts until loadColour first
// runs. A colour picked in the dialog is stored here at once, so it is offered again the next
// time, even when that dialog was cancelled.
int32_t DrehscheibeFarbe = 0x909090;

namespace {

constexpr int kDrehscheibeFenster = 49;
constexpr int kLabelFont = 1;

// Lets loadColour copy the table's colour a single time. Without it, opening the dialog again
// would overwrite the colour picked last.
bool farbeGeladen = false;
void loadColour() {
    if (farbeGeladen) return;
    farbeGeladen = true;
    DrehscheibeFarbe = FarbTabelle[ColTurntable];
}

// Each index into DrehscheibeTabelle in these functions goes through this test first, because the
// numbers come from callers and loops that do not know the table's size.
bool turntableValid(int n) {
    return turntableInCapacity(n);
}

// Shows a status text as long as the object lives and puts the former one back in the destructor,
// so early returns and breaks need no code of their own. It relies on StatusMeldungPr leaving the
// replaced text in VorigeMeldung; the text is copied at once because later messages may change
// that variable.
struct StatusFor {
    explicit StatusFor(const std::string& text) {
        StatusMeldungPr(text);
        vorher = VorigeMeldung;
    }
    ~StatusFor() { StatusMeldungPr(vorher); }
    std::string vorher;
};

// The circle, and with it the control buttons beside the centre, lies whole inside the drawing
// area: a button cell left or above its edge could not be clicked and would read as unplaced.
bool insideArea(int x, int y, int radius) {
    // The comparison is strict: with radius 50 a centre at x = 50 gives 0 and is refused, while
    // 55, the next step of the mouse grid, is accepted.
    return x - radius > 0 && y - radius > 0;
}

std::string labelText(int n) {
    return t(556) + std::to_string(n);
}

}  // namespace

// Lets the user click a turntable and returns its number, or 0 when none was picked. The tools
// that run in a loop take 0 as their end, so any result below 1 is folded into it.
int DrehscheibeAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    const int n = pickByClick(busy, prompt + ". " + t(163), [](int x, int y) {
        for (int n = 1; n <= kMaxTurntable && turntableValid(n); ++n) {
            const DrehscheibeDaten& d = DrehscheibeTabelle[n];
            // A centre of 0 marks a free slot, as deleting or cancelling leaves it. The radius is
            // not cleared there, so without this test a click near the corner of the area could
            // hit a deleted turntable.
            if (d.mitteX <= 0) continue;
            const double dx = x - d.mitteX, dy = y - d.mitteY;
            // The rim counts as a hit: with radius 50, a click 30 right of and 40 below the centre
            // lies at the root of 2500, exactly 50. Where circles overlap, the lowest number wins.
            if (d.radius() >= std::sqrt(dx * dx + dy * dy)) return n;
        }
        return 0;
    });
    return n < 1 ? 0 : n;
}

int DrehscheibeBezeichnerAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    // The prompt may replace the status text while picking, so the caller's text is kept and put
    // back whether or not a label was hit.
    const std::string vorher = AktuelleMeldung;
    const int n = pickByClick(busy, prompt, [](int x, int y) {
        for (int n = 1; n <= kMaxTurntable && turntableValid(n); ++n) {
            const DrehscheibeDaten& d = DrehscheibeTabelle[n];
            if (d.labelX() <= 0) continue;
            // The hit box is a fixed 22 by 12 pixels with the label's position as its top left
            // corner, edges included. A label at 100, 60 takes clicks from x 100 to 122 and y 60
            // to 72, however many digits it shows.
            if (x >= d.labelX() && x <= d.labelX() + 22 && y >= d.labelY() && y <= d.labelY() + 12) return n;
        }
        return 0;
    });
    StatusMeldungPr(vorher);
    return n < 1 ? 0 : n;
}

// Moves a circle with the mouse and sizes it with the Up and Down keys. With drehscheibe 0 it asks
// for a turntable and starts over after each one until nothing is picked; a given number is
// handled once. A flag other than 0 also takes label, control buttons and grid along; with 0 these
// are left to the OK of DrehscheibeEigenschaftenPr. Returns 1 if the last placement was cancelled,
// otherwise 0.
int DrehscheibePlatzierenPr(int32_t drehscheibe, int8_t flag) {
    const int werkzeug = shownTool();
    StatusFor status(t(553));
    int abgebrochen = 0;
    for (;;) {
        int n = drehscheibe;
        if (n == 0) {
            n = DrehscheibeAnklickenPr(t(552));
            if (n == 0) break;
        }
        if (!turntableValid(n)) break;
        DrehscheibeDaten& d = DrehscheibeTabelle[n];
        hidePointer(true);
        confinePointer(true);
        StatusMeldungPr(t(flag ? 553 : 554) + ". " + t(163));
        // The starting centre serves twice: cancelling goes back to it, and the label's shift is
        // measured from it after the loop.
        const int altX = d.mitteX, altY = d.mitteY;
        // The last accepted centre. A click takes this one and not the pointer's own position, so
        // clicking where the circle does not fit keeps the last place where it did.
        int px = d.mitteX, py = d.mitteY;
        abgebrochen = 0;
        bool fertig = false;
        while (!fertig && toolWaitEvent()) {
            const plat::Event e = plat::currentEvent();
            bool geaendert = false;
            if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
                if (e.type == plat::EtMouseMove) {
                    // The integer division snaps the centre to a grid of 5 pixels: 123 / 5 is 24,
                    // times 5 gives 120.
                    const int x = toolMouseX() / 5 * 5, y = toolMouseY() / 5 * 5;
                    if (insideArea(x, y, d.radius())) {
                        px = x;
                        py = y;
                        d.mitteX = px;
                        d.mitteY = py;
                        geaendert = true;
                    }
                } else if (e.type == plat::EtLeftClick) {
                    d.mitteX = px;
                    d.mitteY = py;
                    if (flag) editorRedraw();
                    fertig = true;
                } else if (e.type == plat::EtRightClick) {
                    d.mitteX = altX;
                    d.mitteY = altY;
                    refreshDrawingArea();
                    abgebrochen = 1;
                    fertig = true;
                }
            } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown) {
                // Growing is tested with the radius it would have afterwards, so the keys cannot
                // push the circle over the edge that the mouse respects. Shrinking needs no such
                // test. The keys keep the radius between 40 and 100.
                if (e.wParam == plat::VkUp && d.radius() < 100 &&
                    insideArea(d.mitteX, d.mitteY, d.radius() + 1)) {
                    d.setRadius(static_cast<int16_t>(d.radius() + 1));
                    geaendert = true;
                }
                if (e.wParam == plat::VkDown && d.radius() > 40) {
                    d.setRadius(static_cast<int16_t>(d.radius() - 1));
                    geaendert = true;
                }
                if (e.wParam == plat::VkEscape) {
                    d.mitteX = altX;
                    d.mitteY = altY;
                    refreshDrawingArea();
                    abgebrochen = 1;
                    fertig = true;
                }
            }
            if (geaendert) {
                // The refresh comes before the drawing, so that the circle at its new place is
                // drawn on a fresh picture and does not pile up on the earlier ones.
                refreshDrawingArea();
                objtools::ToolDrawing pass(kVorschauBild);
                if (pass) plat::circle(d.mitteX, d.mitteY, d.radius(), static_cast<plat::Colour>(d.colour()));
            }
        }
        // This also runs after a cancel. The centre is then back at altX and altY, so the label
        // moves by 0 and the buttons are laid out around the old place.
        if (flag) {
            // A removed label (0,0) stays removed: moved along it would be drawn and saved again.
            // A placed one stops at 1, where it still reads as placed.
            if (d.labelX() >= 1 && d.labelY() >= 1) {
                // Example: the centre goes from x = 200 to 230, and a label at 189 follows to 219.
                // If the centre goes from 200 to 55, a label at 140 would land at -5 and is held
                // at 1.
                d.setLabelX(std::max(1, d.labelX() + d.mitteX - altX));
                d.setLabelY(std::max(1, d.labelY() + d.mitteY - altY));
            }
            // Buttons first, then the grid that is built from their cells, then the picture: in
            // another order the grid or the drawing would still show the old places. The 0 moves
            // existing buttons and creates none.
            DrehscheibeTasterAnlegenPr(n, 0);
            GleisbildZellenAufbauenPr();
            editorRedraw();
        }
        hidePointer(false);
        if (!(flag && drehscheibe == 0)) break;
    }
    pressToolAfterMove(25, werkzeug);
    confinePointer(false);
    return abgebrochen;
}

// Frees a turntable's slot after a confirmation. The record stays in the table; zeroed centre,
// label and address make it read as unused. With drehscheibe 0 it goes on to the next pick, after
// a "no" as well, until nothing is picked.
void DrehscheibeLoeschenPr(int32_t drehscheibe) {
    StatusFor status(t(557));
    for (;;) {
        int n = drehscheibe;
        if (n == 0 && (n = DrehscheibeAnklickenPr(t(552))) == 0) break;
        if (turntableValid(n) && askYesNo(557, withNumbers(590, n))) {
            // Created before the first field changes and alive until the block ends, so it spans
            // the whole deletion. Both kinds are listed because the turntable and its buttons are
            // changed together.
            const IndexFollows index("turntable-delete", {ObjektTypDrehscheibe, ObjektTypTaster});
            DrehscheibeDaten& d = DrehscheibeTabelle[n];
            d.mitteX = d.mitteY = 0;
            d.setLabelX(0);
            d.setLabelY(0);
            d.adresse = 0;
            for (int i = 0; i < 5; ++i) {
                // The five control buttons have numbers derived from the turntable's: turntable 1
                // owns 9501 to 9505, turntable 2 owns 9506 to 9510. The dialog uses the same
                // formula for the first button, so both must change together.
                const int taster = 9496 + 5 * n + i;
                std::vector<ButtonCell> rest;
                // Keeps the cells of all other buttons in their order and drops those of this one.
                for (const ButtonCell& c : TasterZellenListe)
                    if (c.taster != taster) rest.push_back(c);
                TasterZellenListe.swap(rest);
                if (buttonInCapacity(taster))
                    TasterTabelle[taster].ersteZelle = TasterTabelle[taster].zellenAnzahl = 0;
            }
            // Dropping cells shifts the ones behind them, so the list is put in order before the
            // grid is built from it.
            TasterZellenSortierenPr();
            // The buttons' grid cells go with them.
            GleisbildZellenAufbauenPr();
            editorRedraw();
        }
        if (drehscheibe != 0) break;
    }
    confinePointer(false);
}

// Paints image 120 and shows it in gadget 121. The dialog passes 0 as the number while the colour
// is not yet in a record, which selects DrehscheibeFarbe.
void DrehscheibeVorschauZeichnenPr(int32_t x, int32_t y, int32_t drehscheibe) {
    plat::createImage(120, 100, 100, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    const int32_t farbe =
        turntableValid(drehscheibe) ? DrehscheibeTabelle[drehscheibe].colour() : DrehscheibeFarbe;
    {
        // The pass has a scope of its own, so drawing has ended before the image is handed to the
        // gadget below.
        plat::DrawPass pass(120);
        if (pass) {
            plat::circle(50, 50, 48, static_cast<plat::Colour>(farbe));
            plat::circleOutline(50, 50, 48, 0);
        }
    }
    // The gadget is created on the first call for a window; later calls move it and give it the
    // newly painted image.
    if (!plat::gadgetExists(121)) plat::imageGadget(121, x, y, 80, 55, 120);
    plat::resizeGadget(121, x, y, -1, -1);
    plat::setGadgetImage(121, 120);
}

// Dialog for bus, address, second position and colour. The input stays in the gadgets and reaches
// the record only on OK. A flag of 0 means the turntable was just placed, so cancelling frees its
// slot again; with another flag cancelling leaves the record as it was. The result is 0 on every
// path.
int DrehscheibeEigenschaftenPr(int32_t drehscheibe, int8_t flag) {
    loadColour();
    StatusFor status(t(561));
    int n = drehscheibe;
    if (n == 0 && (n = DrehscheibeAnklickenPr(t(552))) == 0) return 0;
    if (!turntableValid(n)) return 0;
    DrehscheibeDaten& d = DrehscheibeTabelle[n];
    using namespace plat;
    openWindow(kDrehscheibeFenster, 267, 225, 330, 315, "   " + t(561), WinSystemMenu | WinTitleBar,
               kEditorFenster);
    textGadget(671, 10, 12, 130, 17, t(551), GfRight);
    // Read-only: as wide as "Turntable 4" needs, never cut to a typing limit.
    stringGadget(801, 150, 10, 100, 20, t(556) + std::to_string(n), GfReadOnly);
    textGadget(673, 10, 52, 130, 20, t(424), GfRight);
    textGadget(683, 222, 52, 100, 17, t(425));
    comboGadget(802, 150, 50, 60, 21, GfEditable);
    objtools::tip(802, 104, 562);
    textGadget(674, 10, 77, 130, 20, t(192), GfRight);
    textGadget(684, 222, 77, 100, 17, t(426) + "103" + " )");
    comboGadget(803, 150, 75, 60, 21, GfEditable);
    objtools::tip(803, 104, 563);
    textGadget(675, 10, 107, 130, 20, t(567), GfRight);
    textGadget(685, 222, 107, 100, 17, t(568) + "48" + " )");
    comboGadget(804, 150, 100, 60, 21, GfEditable | GfDisabled);
    objtools::tip(804, 104, 564);
    textGadget(1051, 10, 134, 130, 20, t(581), GfRight);
    textGadget(1052, 180, 126, 100, 34, t(582));
    checkBoxGadget(876, 150, 127, 28, 28, "");
    frameGadget(1053, 15, 155, 300, 120, t(565));
    buttonGadget(831, 200, 209, 90, 24, t(566));
    objtools::tip(831, 566, 569);
    buttonGadget(832, 75, 283, 90, 24, t(121), GfDefault);
    objtools::tip(832, 121, 570);
    buttonGadget(833, 165, 283, 90, 24, t(124));
    objtools::tip(833, 124, 571);
    // The lists are filled before the texts are set, since filling starts by clearing the gadget.
    AuswahlListeFuellenPr(802, 0);
    AuswahlListeFuellenPr(803, 0);
    AuswahlListeFuellenPr(804, 0);
    // A turntable without an address is not complete yet (no control buttons, the label where
    // the new turntable started): OK completes it, whether it is new or repaired later.
    const bool ohneAdresse = d.adresse <= 0;
    // A new turntable gets bus 1 and 48 positions proposed, but no address: the user has to choose
    // one, and OK has no effect until it is above 0.
    if (flag == 0 && ohneAdresse) {
        setGadgetText(802, "1");
        setGadgetText(803, "");
        setGadgetText(804, "48");
        DrehscheibeVorschauZeichnenPr(80, 170, 0);
    } else {
        setGadgetText(802, std::to_string(d.bus));
        setGadgetText(803, ohneAdresse ? "" : std::to_string(d.adresse));
        // The positions field cannot be edited: a slot that never had a turntable shows the
        // new turntable's count rather than a value OK would have to refuse.
        const bool positionenGueltig = d.positionCount() >= 2 && d.positionCount() <= 48;
        setGadgetText(804, positionenGueltig ? std::to_string(d.positionCount()) : "48");
        setGadgetState(876, d.zweitePosition);
        DrehscheibeVorschauZeichnenPr(80, 170, n);
    }
    setActiveGadget(803);
    bool farbeGewaehlt = false;
    for (;;) {
        const DialogStep step = nextDialogStep(kDrehscheibeFenster, 832, 833);
        const Event& e = step.event;
        // The close box leaves a new turntable as cancel does: a circle without an address
        // would be dropped by the file and keep its slot taken.
        if (step.cancelled || step.closed) {
            if (flag == 0) {
                d.mitteX = d.mitteY = 0;
                d.setLabelX(0);
                d.setLabelY(0);
            }
            refreshDrawingArea();
            break;
        }
        if (e.kind == EventGadget) {
            if ((e.gadget == 802 || e.gadget == 803) && e.type == EtChange) comboAutoComplete(e.gadget);
            if (e.gadget == 831) {
                confinePointer(false);
                // A negative result means that no colour was chosen; DrehscheibeFarbe then stays
                // as it is.
                const int64_t neu =
                    colourRequester(static_cast<Colour>(DrehscheibeFarbe), kDrehscheibeFenster);
                farbeGewaehlt = neu >= 0;
                if (farbeGewaehlt) DrehscheibeFarbe = static_cast<int32_t>(neu);
                DrehscheibeVorschauZeichnenPr(80, 145, 0);
            }
        }
        if (!step.ok) continue;
        const int adresse = fieldNumber(803), bus = fieldNumber(802), positionen = fieldNumber(804);
        if (adresse <= 0) continue;
        // Values the record cannot hold are refused as the other dialogs refuse them.
        if (!objtools::fieldWithin(561, 803, 192, 1, 111) || !objtools::fieldWithin(561, 802, 424, 0, 8))
            continue;
        const IndexFollows index("turntable-dialog", {ObjektTypDrehscheibe});
        d.bus = static_cast<int8_t>(bus);
        d.adresse = static_cast<int8_t>(adresse);
        d.setPositionCount(static_cast<int16_t>(positionen));
        d.zweitePosition = static_cast<int8_t>(gadgetState(876) ? 1 : 0);
        if (farbeGewaehlt) d.setColour(DrehscheibeFarbe);
        // Only a new turntable, or one that had no address when the dialog opened, gets its
        // buttons and label laid out. Editing a complete one leaves a label the user has moved
        // where it is.
        if (flag == 0 || ohneAdresse) {
            // Buttons left over in the table are moved to the circle, missing ones created.
            DrehscheibeTasterAnlegenPr(n, TasterTabelle[9496 + 5 * n].zellenAnzahl > 0 ? 0 : 1);
            TasterZellenSortierenPr();
            GleisbildZellenAufbauenPr();
            // Half of the 22 pixel hit box to the left of the centre and 6 pixels below the top of
            // the circle: centre 200, 150 with radius 50 puts the label at 189, 106.
            d.setLabelX(d.mitteX - 11);
            d.setLabelY(d.mitteY - d.radius() + 6);
        }
        closeWindow(kDrehscheibeFenster);
        editorRedraw();
        break;
    }
    confinePointer(false);
    return 0;
}

// Lets the label follow the pointer until a left click stores it or Escape ends the move. The
// record is written at the click and not before, so Escape has nothing to restore. With
// drehscheibe 0 it asks for another label after each move.
void DrehscheibeBezeichnerVerschiebenPr(int32_t drehscheibe) {
    StatusFor status(t(550) + " " + t(161));
    for (;;) {
        int n = drehscheibe;
        if (n == 0 && (n = DrehscheibeBezeichnerAnklickenPr(t(555))) == 0) break;
        if (!turntableValid(n)) break;
        DrehscheibeDaten& d = DrehscheibeTabelle[n];
        const std::string text = labelText(n);
        // Drawn once into the diagram image and not into the preview, so the old place stays
        // visible through the refreshes during the move. A click and Escape both end with
        // editorRedraw, which paints the diagram anew.
        if (d.labelX() >= 1 && d.labelY() >= 1) {
            objtools::ToolDrawing pass(kDiagrammBild);
            if (pass) TextZeichnenPr(d.labelX(), d.labelY(), text, 4, 23, 0, kLabelFont);
        }
        refreshDrawingArea();
        hidePointer(true);
        confinePointer(true);
        const WaitHint hinweis(kEscWaitHint);
        bool fertig = false;
        while (!fertig && toolWaitEvent()) {
            const plat::Event e = plat::currentEvent();
            if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
                if (e.type == plat::EtMouseMove) {
                    refreshDrawingArea();
                    objtools::ToolDrawing pass(kVorschauBild, true);
                    if (pass) TextZeichnenPr(toolMouseX(), toolMouseY(), text, 4, 23, 0, kLabelFont);
                } else if (e.type == plat::EtLeftClick) {
                    // A label at 0 reads as none: one put on the area's first pixels stays at 1.
                    d.setLabelX(std::max(1, toolMouseX()));
                    d.setLabelY(std::max(1, toolMouseY()));
                    editorRedraw();
                    fertig = true;
                }
            } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape) {
                // The label drawn at its place when the move began goes with the picture.
                editorRedraw();
                fertig = true;
            }
        }
        hidePointer(false);
        if (drehscheibe != 0) break;
    }
    confinePointer(false);
}

// Gives a turntable without a label a new one, 20 pixels left of and above the centre, and hands
// over to DrehscheibeBezeichnerVerschiebenPr. Leaving that with Escape keeps the label at this
// starting place. If there is a label already, a message says so and nothing changes.
void DrehscheibeBezeichnerPlatzierenPr(int32_t drehscheibe) {
    int n = drehscheibe;
    if (n == 0) n = DrehscheibeAnklickenPr(t(552));
    if (turntableValid(n)) {
        DrehscheibeDaten& d = DrehscheibeTabelle[n];
        if (d.labelX() < 1 || d.labelY() < 1) {
            d.setLabelX(d.mitteX - 20);
            d.setLabelY(d.mitteY - 20);
            DrehscheibeBezeichnerVerschiebenPr(n);
        } else {
            infoBox(550, t(580));
        }
    }
    StatusMeldungPr(t(31));
    confinePointer(false);
}

// Removes the label by setting its position to 0, 0, which picking and moving read as no label.
// Circle, address and buttons are untouched, and DrehscheibeBezeichnerPlatzierenPr can bring the
// label back.
void DrehscheibeBezeichnerLoeschenPr(int32_t drehscheibe) {
    StatusFor status(t(550) + " " + t(147));
    for (;;) {
        int n = drehscheibe;
        if (n == 0 && (n = DrehscheibeBezeichnerAnklickenPr(t(559) + ". " + t(163))) == 0) break;
        if (turntableValid(n) && askYesNo(550, withNumbers(591, n))) {
            DrehscheibeTabelle[n].setLabelX(0);
            DrehscheibeTabelle[n].setLabelY(0);
            editorRedraw();
        }
        if (drehscheibe != 0) break;
    }
    confinePointer(false);
}
