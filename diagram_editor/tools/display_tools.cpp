// Displays on the diagram: moving and sizing a cell, further cells, deleting, the display
// dialog (window 48) and the labels of the cells.
#include <algorithm>
#include <string>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/object_kinds.h"
#include "diagram_editor/value_lists.h"
#include "diagram_editor/view.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/image.h"
#include "platform/text.h"

using objtools::askYesNo;
using objtools::fieldNumber;
using objtools::infoBox;
using objtools::t;
using objtools::withNumbers;

// Position of the current cell in VAnzeigeZellenListe, -1 for none. The picks set it and the tools
// then work on that cell, so whatever adds or removes cells must set it again.
int32_t VAnzeigeZelleAktuell = -1;

namespace {

constexpr int kAnzeigeFenster = 48;
constexpr int kLabelFont = 1;

// The current position is checked against the list on every call. The pointer leads into the
// vector and holds only until the list grows or is swapped, so fetch it again after such a change.
DisplayCell* currentCell() {
    if (VAnzeigeZelleAktuell < 0 || VAnzeigeZelleAktuell >= static_cast<int>(VAnzeigeZellenListe.size()))
        return nullptr;
    return &VAnzeigeZellenListe[VAnzeigeZelleAktuell];
}

// A number the table has no place for is shown as itself, which keeps the lookup below inside the
// table. A display without a name is labelled with its number too.
std::string labelText(int n) {
    if (!displayInCapacity(n)) return std::to_string(n);
    return VAnzeigeTabelle[n].name.empty() ? std::to_string(n) : VAnzeigeTabelle[n].name;
}

// The status text for the tool's run; the previous one comes back when the guard ends.
struct StatusFor {
    explicit StatusFor(const std::string& text) {
        StatusMeldungPr(text);
        // Read after the new text is set and kept as a copy, because further status messages
        // during the tool's run may replace VorigeMeldung.
        vorher = VorigeMeldung;
    }
    ~StatusFor() { StatusMeldungPr(vorher); }
    std::string vorher;
};

// A display given by number (the one under the mouse): its hovered cell, else its first one.
void cellOfGiven(int n) {
    // The hovered position is used only when it lies inside the list and that cell belongs to n.
    // Otherwise a position left from an earlier state of the list could select another display's
    // cell.
    if (MausTreffer.VAnzeige == n && MausTreffer.VAnzeigeZelle >= 0 &&
        MausTreffer.VAnzeigeZelle < static_cast<int>(VAnzeigeZellenListe.size()) &&
        VAnzeigeZellenListe[MausTreffer.VAnzeigeZelle].anzeige == n) {
        VAnzeigeZelleAktuell = MausTreffer.VAnzeigeZelle;
        return;
    }
    // A current cell that already belongs to n is kept. With cells of n at positions 2, 5 and 7
    // and position 5 current, 5 stays; only a current cell of another display leads to the search,
    // which takes 2.
    if (currentCell() && currentCell()->anzeige == n) return;
    for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i)
        if (VAnzeigeZellenListe[i].anzeige == n) {
            VAnzeigeZelleAktuell = static_cast<int32_t>(i);
            return;
        }
}

// The current cell would join display n, which has cells of its own.
bool joinsExisting(int n) {
    const DisplayCell* c = currentCell();
    // A cell of display 3 joins display 5 when 5 has cells. A cell that is already in 5 does not
    // join it, and neither does one that gets a number without cells.
    return displayInCapacity(n) && VAnzeigeTabelle[n].zellenAnzahl > 0 && (!c || c->anzeige != n);
}

}  // namespace

// Every display's cell count and first cell from the cells the list holds, so the count always
// equals the cells that are drawn and written.
void displayCountsFromCells() {
    // All counts are cleared before any cell is counted, so a display that lost its last cell ends
    // with 0 cells and first cell -1. Call this after each change to the list or to a cell's
    // display number.
    for (int n = 1; n < static_cast<int>(VAnzeigeTabelle.size()); ++n) {
        VAnzeigeTabelle[n].zellenAnzahl = 0;
        VAnzeigeTabelle[n].ersteZelle = -1;
    }
    for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i) {
        const int n = VAnzeigeZellenListe[i].anzeige;
        if (!displayInCapacity(n)) continue;
        // The count is tested before it is raised, so only the first cell met sets ersteZelle.
        // Cells of displays 4, 7, 4 give display 4 the count 2 and first cell 0, and display 7 the
        // count 1 and first cell 1.
        if (VAnzeigeTabelle[n].zellenAnzahl++ == 0) VAnzeigeTabelle[n].ersteZelle = static_cast<int32_t>(i);
    }
}

// Picks a display by a click on one of its cells. The result is the display number, 0 when
// cancelled; the clicked cell itself is handed over through VAnzeigeZelleAktuell. Where cells
// overlap, the one earlier in the list wins.
int VAnzeigeAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    const int n = pickByClick(busy, prompt + ". " + t(163), [](int x, int y) {
        for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i) {
            const DisplayCell& c = VAnzeigeZellenListe[i];
            // Both edges count, and the rows lie one pixel lower than the stored y: a cell at (40,
            // 20) of 66 x 12 takes x 40 to 106 and y 21 to 33.
            if (x >= c.x && x <= c.x + c.breite && y >= c.y + 1 && y <= c.y + c.hoehe + 1) {
                VAnzeigeZelleAktuell = static_cast<int32_t>(i);
                return static_cast<int>(c.anzeige);
            }
        }
        return 0;
    });
    return n < 1 ? 0 : n;
}

// Picks by the label instead of the cell, with the same result and the same effect on the current
// cell. The status text from before the pick is put back here, so callers need not do it.
int VAnzeigeBezeichnerAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    const std::string vorher = AktuelleMeldung;
    const int n = pickByClick(busy, prompt + ". " + t(163), [](int x, int y) {
        for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i) {
            const DisplayCell& c = VAnzeigeZellenListe[i];
            const int w = plat::textWidth(kLabelFont, labelText(c.anzeige));
            // The width follows the text shown, so a longer name is clickable over its whole
            // length. A label at (50, 30) that is 20 wide takes x 49 to 70 and y 33 to 40.
            if (x >= c.labelX - 1 && x <= c.labelX + w && y >= c.labelY + 3 && y <= c.labelY + 10) {
                VAnzeigeZelleAktuell = static_cast<int32_t>(i);
                return static_cast<int>(c.anzeige);
            }
        }
        return 0;
    });
    StatusMeldungPr(vorher);
    return n < 1 ? 0 : n;
}

// Moves and sizes a cell with the mouse and the arrow keys. With anzeige 0 and flag set it picks
// one cell after the other, with anzeige 0 and no flag it takes the last cell of the list, and
// with a number it takes one cell of that display. The result is 1 when the last move was
// cancelled, otherwise 0.
int VAnzeigePlatzierenPr(int32_t anzeige, int8_t flag) {
    const int werkzeug = shownTool();
    const std::string vorher = AktuelleMeldung;
    int abgebrochen = 0;
    for (;;) {
        if (anzeige == 0 && flag) {
            if (VAnzeigeAnklickenPr(t(683)) == 0) break;
        } else if (anzeige == 0 && !flag) {
            // A new cell being placed is the newest one.
            VAnzeigeZelleAktuell = static_cast<int32_t>(VAnzeigeZellenListe.size()) - 1;
        } else if (!currentCell() || currentCell()->anzeige != anzeige) {
            // Asked only when the current cell belongs to another display, because cellOfGiven
            // prefers the hovered cell. After a copy the new cell is current and must be the one
            // that moves, not the original under the mouse.
            cellOfGiven(anzeige);
        }
        DisplayCell* c = currentCell();
        if (!c) break;
        // The cell is remembered by position and fetched anew for each event. A pointer kept
        // across the wait would dangle if the list were reallocated meanwhile.
        const int zelle = VAnzeigeZelleAktuell;
        hidePointer(true);
        confinePointer(true);
        StatusMeldungPr(t(flag ? 684 : 685) + ". " + t(163));
        const int altX = c->x, altY = c->y;
        abgebrochen = 0;
        bool fertig = false;
        while (!fertig && toolWaitEvent()) {
            const plat::Event e = plat::currentEvent();
            bool geaendert = false;
            DisplayCell& z = VAnzeigeZellenListe[zelle];
            if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
                if (e.type == plat::EtMouseMove) {
                    // The move is written into the cell itself, not into a separate preview
                    // position. That is why right click and Esc have to put altX and altY back.
                    z.x = static_cast<int16_t>(toolMouseX());
                    z.y = static_cast<int16_t>(toolMouseY());
                    geaendert = true;
                } else if (e.type == plat::EtLeftClick) {
                    z.x = static_cast<int16_t>(toolMouseX());
                    z.y = static_cast<int16_t>(toolMouseY());
                    editorRedraw();
                    fertig = true;
                } else if (e.type == plat::EtRightClick) {
                    z.x = static_cast<int16_t>(altX);
                    z.y = static_cast<int16_t>(altY);
                    abgebrochen = 1;
                    fertig = true;
                }
            } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown) {
                switch (e.wParam) {
                    case plat::VkLeft:
                        // Left and Right change the width by one pixel per key press and keep it
                        // within 40 to 200.
                        if (z.breite - 1 >= 40) --z.breite, geaendert = true;
                        break;
                    case plat::VkRight:
                        if (z.breite + 1 <= 200) ++z.breite, geaendert = true;
                        break;
                    case plat::VkDown:
                        // The height moves between the steps 12, 16 and 20, Down for taller and Up
                        // for lower. Values in between are sorted into a step first: a height of
                        // 14 counts as 16, so Down gives 20 and Up gives 12.
                        if (z.hoehe >= 2 && z.hoehe <= 12)
                            z.hoehe = 16, geaendert = true;
                        else if (z.hoehe >= 13 && z.hoehe <= 16)
                            z.hoehe = 20, geaendert = true;
                        break;
                    case plat::VkUp:
                        if (z.hoehe >= 17 && z.hoehe <= 20)
                            z.hoehe = 16, geaendert = true;
                        else if (z.hoehe >= 13 && z.hoehe <= 16)
                            z.hoehe = 12, geaendert = true;
                        break;
                    case plat::VkEscape:
                        z.x = static_cast<int16_t>(altX);
                        z.y = static_cast<int16_t>(altY);
                        abgebrochen = 1;
                        fertig = true;
                        break;
                    default:
                        break;
                }
            }
            // The outline is redrawn only after a change and only when RechteckImBildPr accepts
            // the rectangle. The cell keeps its new values even when nothing is drawn.
            if (geaendert && RechteckImBildPr(z.x, z.y, z.breite, z.hoehe, 0)) {
                refreshDrawingArea();
                objtools::ToolDrawing pass(kVorschauBild);
                if (pass) plat::box(z.x, z.y, z.breite, z.hoehe, 0);
            }
        }
        VAnzeigeZelleAktuell = zelle;
        if (!abgebrochen && zelle < static_cast<int>(VAnzeigeZellenListe.size())) {
            DisplayCell& z = VAnzeigeZellenListe[zelle];
            // The label goes along; a placed one stops at 1, where it still reads as placed.
            if (z.labelX >= 1 && z.labelY >= 1) {
                // The label shifts by the distance the cell moved. From x 100 to 130 a label at 95
                // goes to 125; from 100 to 2 it would reach -3 and stops at 1.
                z.labelX = static_cast<int16_t>(std::max(1, z.labelX + z.x - altX));
                z.labelY = static_cast<int16_t>(std::max(1, z.labelY + z.y - altY));
            }
        }
        editorRedraw();
        hidePointer(false);
        // Only the picking mode goes round again, and an active SymbolModusAktiv ends that too.
        // The flag is cleared after the loop because it is read here.
        if (!(anzeige == 0 && flag) || SymbolModusAktiv) break;
    }
    SymbolModusAktiv = 0;
    pressToolAfterMove(24, werkzeug);
    StatusMeldungPr(vorher);
    confinePointer(false);
    return abgebrochen;
}

// Adds a further cell to a display by duplicating one with its size, colours and label position,
// and then lets the user move the copy. With 0 this repeats until a pick is cancelled.
void VAnzeigeZelleKopierenPr(int32_t anzeige) {
    for (;;) {
        if (anzeige == 0 && VAnzeigeAnklickenPr(t(683)) == 0) break;
        if (anzeige != 0) cellOfGiven(anzeige);
        DisplayCell* c = currentCell();
        if (!c) break;
        // Taken before push_back, which may reallocate the list and leave c pointing at freed
        // memory.
        const int n = c->anzeige;
        VAnzeigeZellenListe.push_back(*c);
        VAnzeigeZelleAktuell = static_cast<int32_t>(VAnzeigeZellenListe.size()) - 1;
        // The copy counts, so the display's count stays equal to its cells.
        displayCountsFromCells();
        // The copy is current and belongs to n, so the call moves it without a search. As n is a
        // display number and not 0, it handles one cell and returns.
        VAnzeigePlatzierenPr(n, 1);
        if (anzeige != 0) break;
    }
}

// Deletes displays after a question, the given one or one picked after the other. The cells are
// removed from the list and the counts drop to 0, while name, text and timer stay in the table
// record.
void VAnzeigeLoeschenPr(int32_t anzeige) {
    StatusFor status(t(699) + " " + t(147));
    for (;;) {
        int n = anzeige;
        if (n == 0) {
            n = VAnzeigeAnklickenPr(t(683));
            if (n == 0) break;
        } else {
            cellOfGiven(n);
        }
        if (plat::messageRequester(t(686), withNumbers(642, n), plat::MbYesNo | plat::MbIconQuestion) ==
            plat::IdYes) {
            // Every cell of the display goes, not only the one clicked.
            std::vector<DisplayCell> rest;
            for (const DisplayCell& c : VAnzeigeZellenListe)
                if (c.anzeige != n) rest.push_back(c);
            VAnzeigeZellenListe.swap(rest);
            // Removing cells shifts the positions behind them, so the old position may mean
            // another cell or none. The first cell becomes current, or -1 marks the empty list.
            VAnzeigeZelleAktuell = VAnzeigeZellenListe.empty() ? -1 : 0;
            displayCountsFromCells();
            editorRedraw();
        }
        if (anzeige != 0) break;
    }
    confinePointer(false);
}

// Draws a sample in the current cell's colours: farbe1 is the background, farbe2 the label above
// and farbe3 the text inside. The dialog calls it once while building the window and again after
// each colour choice.
void VAnzeigeVorschauZeichnenPr(int32_t x, int32_t y) {
    const DisplayCell* c = currentCell();
    if (!c) return;
    plat::createImage(117, 73, 30, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    {
        objtools::ToolDrawing pass(117);
        if (pass) {
            plat::box(3, 12, 66, 12, static_cast<plat::Colour>(c->farbe1));
            plat::line(3, 12, 68, 12, 0x808080);
            plat::line(3, 12, 3, 23, 0x808080);
            plat::line(3, 23, 68, 23, 0xF0F0F0);
            plat::line(68, 12, 68, 23, 0xF0F0F0);
            plat::line(2, 11, 69, 11, 0xA0A0A0);
            plat::line(2, 11, 2, 24, 0xA0A0A0);
            plat::text(3, 0, t(688), kLabelFont, static_cast<plat::Colour>(c->farbe2));
            ZellenTextZeichnenPr(0, 3, 12, t(689), c->farbe3, c->farbe1, 66, 12);
        }
    }
    // The gadget is created on the first call for a window, and only then do x and y matter. Later
    // calls just give it the newly drawn picture.
    if (!plat::gadgetExists(119)) plat::imageGadget(119, x, y, 80, 55, 117);
    plat::setGadgetImage(119, 117);
}

// Runs the display dialog for one cell and returns the number it was saved under, 0 when nothing
// was saved. With anzeige 0 and flag set the cell is picked, without flag it is the last one in
// the list, and a number takes a cell of that display. OK may give the cell another number, which
// moves it to that display.
int VAnzeigeEigenschaftenPr(int32_t anzeige, int8_t flag) {
    StatusFor status(t(699) + " " + t(730));
    int ergebnis = 0;
    for (;;) {
        int n = anzeige;
        if (n == 0 && flag) {
            n = VAnzeigeAnklickenPr(t(683));
            if (n == 0) break;
        } else if (n == 0) {
            VAnzeigeZelleAktuell = static_cast<int32_t>(VAnzeigeZellenListe.size()) - 1;
        } else {
            cellOfGiven(n);
        }
        // Checked before the window opens, since the code for OK uses the current cell without
        // asking again.
        if (!currentCell()) break;
        using namespace plat;
        openWindow(kAnzeigeFenster, 267, 225, 330, 290, "   " + t(690), WinSystemMenu | WinTitleBar,
                   kEditorFenster);
        // The labels are short: the fields start further left than the window's width would
        // otherwise allow, so that the display text shows most of its 40 characters and each
        // limit stands on one line (the text's below its field).
        textGadget(671, 10, 12, 85, 17, t(129), GfRight);
        comboGadget(797, 100, 10, 60, 21, GfEditable);
        objtools::tip(797, 691, 692);
        // The limit is written out as text here and in the refusal further down, while the test
        // uses kMaxDisplay. The three must be changed together.
        textGadget(682, 170, 12, 150, 17, t(426) + "127" + " )");
        textGadget(672, 10, 42, 85, 18, t(728), GfRight);
        stringGadget(798, 100, 40, 64, 20, "");
        setStringMaxLength(798, 6);
        setRefusedCharacters(798, objtools::kDiagramSeparator);
        objtools::tip(798, 108, 693);
        textGadget(691, 170, 42, 150, 18, t(423));
        textGadget(673, 10, 72, 85, 18, t(681), GfRight);
        stringGadget(799, 100, 70, 220, 20, "");
        setStringMaxLength(799, 40);
        setRefusedCharacters(799, objtools::kDiagramSeparator);
        objtools::tip(799, 108, 694);
        textGadget(692, 100, 91, 220, 17, t(682));
        textGadget(1049, 10, 112, 85, 18, t(776), GfRight);
        stringGadget(800, 100, 110, 30, 20, "", GfNumeric);  // a timer number: digits only
        setStringMaxLength(800, 3);
        frameGadget(1050, 15, 130, 300, 100, t(565));
        buttonGadget(820, 30, 190, 90, 24, t(670));
        objtools::tip(820, 670, 671);
        buttonGadget(821, 120, 190, 90, 24, t(672));
        objtools::tip(821, 672, 673);
        buttonGadget(822, 210, 190, 90, 24, t(674));
        objtools::tip(822, 674, 675);
        fitButtonRow({820, 821, 822}, 20, 310);  // inside the colour frame
        buttonGadget(829, 75, 258, 90, 24, t(121), GfDefault);
        objtools::tip(829, 121, 676);
        buttonGadget(830, 165, 258, 90, 24, t(124));
        objtools::tip(830, 124, 677);
        VAnzeigeVorschauZeichnenPr(130, 150);
        AuswahlListeFuellenPr(797, static_cast<int16_t>(n));
        // The display whose name, text and timer the fields show (0: the cell's own, as the
        // user typed them), and the cell's own fields while another display's are shown.
        int gezeigt = 0;
        std::string eigene[3];
        const auto felderSetzen = [](const std::string& name, const std::string& text,
                                     const std::string& timer) {
            objtools::setStoredText(798, 6, name);
            objtools::setStoredText(799, 40, text);
            objtools::setStoredText(800, 3, timer);
        };
        const auto zeigen = [&](int nummer) {
            // The typed texts are saved only when leaving the cell's own fields. Going straight
            // from display 5 to display 7 must not save the data of 5 as the user's own.
            if (gezeigt == 0)
                eigene[0] = gadgetText(798), eigene[1] = gadgetText(799), eigene[2] = gadgetText(800);
            const VAnzeigeDaten& d = VAnzeigeTabelle[nummer];
            felderSetzen(d.name, d.zweiterText, std::to_string(d.timer));
            gezeigt = nummer;
        };
        if (n > 0 && displayInCapacity(n)) {
            setGadgetText(797, std::to_string(n));
            const VAnzeigeDaten& d = VAnzeigeTabelle[n];
            felderSetzen(d.name, d.zweiterText, std::to_string(d.timer));
            confinePointer(false);
        }
        setActiveGadget(797);
        // The colour buttons colour the cell at once, for the preview: Cancel and the close box
        // give it back the colours it had.
        int32_t alteFarben[3] = {0, 0, 0};
        if (const DisplayCell* c = currentCell())
            alteFarben[0] = c->farbe1, alteFarben[1] = c->farbe2, alteFarben[2] = c->farbe3;
        const auto farbenZurueck = [&alteFarben] {
            if (DisplayCell* c = currentCell())
                c->farbe1 = alteFarben[0], c->farbe2 = alteFarben[1], c->farbe3 = alteFarben[2];
        };
        bool fertig = false, weiter = false;
        while (!fertig) {
            const DialogStep step = nextDialogStep(kAnzeigeFenster, 829, 830);
            const Event& e = step.event;
            if (step.closed) {
                farbenZurueck();
                // This return leaves the picking loop as well, unlike Cancel. The status text
                // still comes back, through the destructor of the guard.
                confinePointer(false);
                return 0;
            }
            // Esc cancels as the cancel button does: the window is gone either way.
            if (step.cancelled) {
                farbenZurueck();
                editorRedraw();
                fertig = true;
                weiter = n == 0 || flag;
                continue;
            }
            if (e.kind == EventGadget) {
                if (e.gadget == 797) {
                    // The cell joins a display that has cells already: its data is shown. The
                    // list offers the free numbers only, so a used one typed is not completed
                    // into another.
                    // Any other number shows the cell's own fields again.
                    const int gewaehlt = objtools::strictFieldNumber(797);
                    // Tested at every event of the number field, so the fields follow the typing.
                    // On the way to a free 55 the field first reads 5: if display 5 has cells its
                    // data appears, and with the second digit the user's own texts return.
                    if (joinsExisting(gewaehlt)) {
                        // Data already on show is not loaded again, as that would overwrite what
                        // the user has since changed in the fields.
                        if (gewaehlt != gezeigt) zeigen(gewaehlt);
                    } else {
                        if (gezeigt != 0) felderSetzen(eigene[0], eigene[1], eigene[2]);
                        gezeigt = 0;
                        if (e.type == EtChange) comboAutoComplete(797);
                    }
                }
                if (e.gadget >= 820 && e.gadget <= 822) {
                    // The order matches the buttons 820, 821 and 822 and the choice of farbe2,
                    // farbe3 and farbe1 below. The requester starts from the colour table, not
                    // from the cell's present colour.
                    static const int kFarbe[3] = {ColDisplayLabel, ColDisplayText, ColDisplayBack};
                    const int64_t neu = colourRequester(
                        static_cast<Colour>(FarbTabelle[kFarbe[e.gadget - 820]]), kAnzeigeFenster);
                    // A negative result means that no colour was chosen, and the cell keeps the
                    // one it has.
                    if (neu >= 0 && currentCell()) {
                        DisplayCell& c = *currentCell();
                        (e.gadget == 820   ? c.farbe2
                         : e.gadget == 821 ? c.farbe3
                                           : c.farbe1) = static_cast<int32_t>(neu);
                        VAnzeigeVorschauZeichnenPr(130, 150);
                    }
                }
            }
            if (!step.ok) continue;
            const int nummer = objtools::strictFieldNumber(797);
            if (nummer <= 0) {
                infoBox(690, t(678));
                continue;
            }
            // The table holds displays 1 to 127 only.
            if (nummer > kMaxDisplay) {
                infoBox(690, t(426) + "127 )");
                continue;
            }
            // The last of the checks. They all come before the first write, so a refused OK leaves
            // the number and the records as they were and the dialog open.
            if (!objtools::nameAcceptable(690, 798)) continue;
            DisplayCell& c = *currentCell();
            // The accepted colours also go into the colour table, where the colour buttons start
            // from them the next time.
            FarbTabelle[ColDisplayBack] = c.farbe1;
            FarbTabelle[ColDisplayText] = c.farbe3;
            FarbTabelle[ColDisplayLabel] = c.farbe2;
            // Joining a display whose data the fields do not show keeps that data.
            const bool felder = !joinsExisting(nummer) || nummer == gezeigt;
            // Must follow the test for felder: joinsExisting compares the cell's present number
            // with the new one and would be false as soon as they are equal. The cast fits,
            // because the number is at most kMaxDisplay.
            c.anzeige = static_cast<int8_t>(nummer);
            VAnzeigeDaten& d = VAnzeigeTabelle[nummer];
            if (felder) {
                d.name = plat::trimSpaces(gadgetText(798));
                d.zweiterText = plat::trimSpaces(gadgetText(799));
                d.timer = static_cast<int16_t>(fieldNumber(800));
            }
            // Run after the number has changed. When a cell goes from display 3 to display 5, the
            // count of 3 falls by one, possibly to 0, and that of 5 rises by one.
            displayCountsFromCells();
            if (n > 0) editorRedraw();
            closeWindow(kAnzeigeFenster);
            ergebnis = nummer;
            fertig = true;
        }
        // Only a cancelled dialog in the picking mode leads to the next pick. A saved one ends the
        // loop with its number.
        if (ergebnis != 0 || !(anzeige == 0 && flag) || !weiter) break;
    }
    confinePointer(false);
    return ergebnis;
}

// Moves the label of one cell, for the given display once or for picked labels until a pick is
// cancelled. Other cells of the same display keep their labels where they are.
void VAnzeigeBezeichnerVerschiebenPr(int32_t anzeige) {
    StatusFor status(t(680) + " " + t(161));
    for (;;) {
        int n = anzeige;
        if (n == 0) {
            n = VAnzeigeBezeichnerAnklickenPr(t(679));
            if (n == 0) break;
        } else {
            cellOfGiven(n);
        }
        if (!currentCell()) break;
        const int zelle = VAnzeigeZelleAktuell;
        const std::string text = labelText(n);
        // A label that is removed or not placed yet has x below 1 and no old place to draw. This
        // text goes onto the diagram picture before the refresh, while the moving one goes onto
        // the preview layer.
        if (currentCell()->labelX >= 1) {
            objtools::ToolDrawing pass(kDiagrammBild);
            if (pass)
                TextZeichnenPr(currentCell()->labelX, currentCell()->labelY, text, 4, 17, 0, kLabelFont);
        }
        refreshDrawingArea();
        hidePointer(true);
        confinePointer(true);
        bool fertig = false;
        while (!fertig && toolWaitEvent()) {
            const plat::Event e = plat::currentEvent();
            if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
                if (e.type == plat::EtMouseMove) {
                    refreshDrawingArea();
                    objtools::ToolDrawing pass(kVorschauBild, true);
                    if (pass) TextZeichnenPr(toolMouseX(), toolMouseY(), text, 4, 17, 0, kLabelFont);
                } else if (e.type == plat::EtLeftClick) {
                    // A label at 0 would read as none: a click on the area's first pixels
                    // places it at 1.
                    VAnzeigeZellenListe[zelle].labelX = static_cast<int16_t>(std::max(1, toolMouseX() - 1));
                    // The label is stored one pixel left of and above the pointer: a click at
                    // (120, 80) gives (119, 79).
                    VAnzeigeZellenListe[zelle].labelY = static_cast<int16_t>(std::max(1, toolMouseY() - 1));
                    fertig = true;
                } else if (e.type == plat::EtRightClick) {
                    // Nothing has to be put back here, since the movement was only drawn and the
                    // cell is written by the left click alone.
                    fertig = true;
                }
            } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape) {
                fertig = true;
            }
        }
        editorRedraw();
        hidePointer(false);
        if (anzeige != 0) break;
    }
    confinePointer(false);
}

// Gives a cell without a label one again, by handing over to the label move. A cell that still has
// its label only gets a message.
void VAnzeigeBezeichnerPlatzierenPr(int32_t anzeige) {
    StatusFor status(t(695));
    for (;;) {
        int n = anzeige;
        if (n == 0 && (n = VAnzeigeAnklickenPr(t(683))) == 0) break;
        if (anzeige != 0) cellOfGiven(n);
        if (const DisplayCell* c = currentCell()) {
            // Below 1 covers both a removed label at 0 and one at -100 that was never placed.
            // Passing n rather than 0 moves this one label instead of starting a label pick, which
            // needs a label to click on.
            if (c->labelX < 1)
                VAnzeigeBezeichnerVerschiebenPr(n);
            else
                plat::messageRequester(t(695), withNumbers(643, n), plat::MbOk | plat::MbIconQuestion);
        }
        if (anzeige != 0) break;
    }
    confinePointer(false);
}

// Removes the label of one cell after a question. With 0 the user clicks the label itself, so the
// pick also tells which cell of the display is meant.
void VAnzeigeBezeichnerLoeschenPr(int32_t anzeige) {
    StatusFor status(t(680) + " " + t(147));
    for (;;) {
        int n = anzeige;
        if (n == 0 && (n = VAnzeigeBezeichnerAnklickenPr(t(683))) == 0) break;
        if (anzeige != 0) cellOfGiven(n);
        if (askYesNo(697, withNumbers(644, n))) {
            // (0, 0) is the mark for no label. The display keeps its name, so a label placed later
            // shows the same text.
            if (DisplayCell* c = currentCell()) c->labelX = c->labelY = 0;
            editorRedraw();
        }
        if (anzeige != 0) break;
    }
    confinePointer(false);
}
