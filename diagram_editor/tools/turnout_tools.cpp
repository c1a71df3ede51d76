// Turnouts on the diagram: placing a cell on a block's track, the turnout dialog (window 39),
// the commands of the turnout menu and the search for branches that have no turnout yet.
#include <string>

#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/cell_tools.h"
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
using objtools::errorBox;
using objtools::fieldNumber;
using objtools::infoBox;
using objtools::t;
using objtools::withNumbers;

// Keeps two stores in step: the cell list, one entry per turnout symbol on the diagram, and the
// turnout table with name, address, block and coupling. Placing notes the block under the pointer,
// opens the dialog and adds a cell only when the dialog returns a number; the search for branches
// drives that same placing by setting the selected symbol first. The menu commands work on the
// current cell index, so a pick or the hover result must set it before they run. Where cells are
// added, removed, moved to another place or renumbered, the list is sorted first and the grid
// rebuilt after it.
int8_t NeueWeicheAntrieb = 0;
// Both defaults hold what was last accepted for a new turnout; the next empty dialog starts with
// its option gadgets set from them.
int8_t NeueWeicheInvertiert = 0;
// Block the turnout is being placed on. It is set before the dialog opens, because accepting the
// dialog compares it with the block of a turnout that already has cells.
int32_t WeichePlatzierBlock = 0;

namespace {

constexpr int kWeicheFenster = 39;
constexpr plat::Colour kRot = plat::rgb(255, 0, 0);
constexpr int kLabelFont = 1;  // the diagram's label font
constexpr plat::Colour kMagenta = plat::rgb(255, 0, 255);

// Number 0 stands for no turnout, so it fails here, as does a number beyond the limit or beyond
// the loaded table. Coupling numbers go through this test before they index the table.
bool turnoutValid(int w) {
    return w >= 1 && w <= kMaxTurnouts && w < static_cast<int>(WeicheTabelle.size());
}

// An unnamed turnout is labelled with its number: turnout 12 without a name shows "12". The caller
// must pass a number that is within the table.
std::string labelText(int w) {
    const WeicheDaten& d = WeicheTabelle[w];
    return d.name.empty() ? std::to_string(w) : d.name;
}

// The pointer goes straight into the list: appending or removing cells can invalidate it, and
// sorting can put another cell behind it. Fetch it anew after such a change.
TurnoutCell* currentCell() {
    if (WeicheZelleAktuell < 0 || WeicheZelleAktuell >= static_cast<int>(WeicheZellenListe.size()))
        return nullptr;
    return &WeicheZellenListe[WeicheZelleAktuell];
}

void rings(int x, int y, int from, int to) {
    plat::DrawPass pass(kDiagrammBild);
    if (!pass) return;
    for (int r = from; r <= to; ++r) plat::circleOutline(x, y, r, kRot);
}

// Turnout w lies on another block already: a turnout lies on one block only.
std::string onAnotherBlock(int w) {
    return withNumbers(256, w) + t(257) + "\n" + t(259);
}

// Overwrites just the dialog's own fields; block, cells, coupling and dependent signal stay as
// they are. The casts do no checking, so the range test must have passed before.
void writeFields(int w) {
    WeicheDaten& d = WeicheTabelle[w];
    d.bus = static_cast<int8_t>(fieldNumber(699));
    d.adresse = static_cast<int16_t>(fieldNumber(696));
    d.bit = static_cast<int8_t>(fieldNumber(698));
    d.rmAdresse = static_cast<int16_t>(fieldNumber(697));
    // Only the first option of each pair is read: 704 set gives 0, otherwise 1, and 701 works the
    // same way for the drive kind.
    d.invertiert = plat::gadgetState(704) ? 0 : 1;
    d.antriebsArt = plat::gadgetState(701) ? 0 : 1;
    d.name = plat::gadgetText(695);
}

// Bus, address, bit and feedback within their lists; a value outside is refused like a
// number out of range, so that no field wraps into its narrower record field.
bool fieldsInRange() {
    using objtools::fieldWithin;
    // The chain stops at the first field that is refused, so the later ones are not tested in that
    // attempt.
    return fieldWithin(221, 699, 230, 0, 8) && fieldWithin(221, 696, 231, 0, 111) &&
           fieldWithin(221, 698, 232, 0, 8) && fieldWithin(221, 697, 233, 0, 103);
}

// The dialog's fields: caption, its y and height, its text; field, y, width, combo or string;
// tooltip title and text.
const std::vector<objtools::FieldRow> kFelder = {
    {671, 13, 17, 129, 694, 10, 60, true, 223, 222},   {672, 43, 18, 728, 695, 40, 80, false, 225, 224},
    {679, 69, 20, 230, 699, 70, 60, true, 226, 104},   {673, 94, 20, 231, 696, 95, 60, true, 227, 104},
    {674, 119, 20, 232, 698, 120, 60, true, 228, 104}, {675, 144, 20, 233, 697, 145, 60, true, 229, 108}};

// The window is opened invisible, so that it can be filled before the user sees it; the caller
// shows it.
void buildDialog() {
    using namespace plat;
    openWindow(kWeicheFenster, 267, 225, 326, 280, "   " + t(221), WinSystemMenu | WinTitleBar | WinInvisible,
               kEditorFenster);
    objtools::fieldRows(kFelder);
    setStringMaxLength(694, 3);
    // The same limit of 6 is passed when a stored name is filled in; change both together.
    setStringMaxLength(695, 6);
    setRefusedCharacters(695, objtools::kDiagramSeparator);
    frameGadget(700, 20, 170, 140, 67, " " + t(197) + " ");
    optionGadget(701, 40, 185, 100, 24, t(244));
    optionGadget(702, 40, 210, 100, 24, t(245));
    frameGadget(703, 170, 170, 140, 67, " " + t(196) + " ");
    optionGadget(704, 190, 185, 100, 24, t(240));
    optionGadget(705, 190, 210, 100, 24, t(239));
    buttonGadget(706, 30, 244, 90, 24, t(121), GfDefault);
    objtools::tip(706, 234, -1);
    buttonGadget(707, 120, 244, 90, 24, t(124));
    objtools::tip(707, 235, -1);
    buttonGadget(708, 210, 244, 90, 24, t(126), GfToggle);
    objtools::tip(708, 128, 236);
}

// With a turnout number the record is shown. With 0 the dialog is prepared for a new turnout: the
// last used bus and option settings are offered, while address, bit and feedback start empty.
void fillDialog(int w) {
    AuswahlListeFuellenPr(694, static_cast<int16_t>(w));
    AuswahlListeFuellenPr(699, 0);
    AuswahlListeFuellenPr(696, 0);
    AuswahlListeFuellenPr(698, 0);
    AuswahlListeFuellenPr(697, 0);
    if (w > 0) {
        const WeicheDaten& d = WeicheTabelle[w];
        plat::setGadgetText(694, std::to_string(w));
        objtools::setStoredText(695, 6, d.name);
        plat::setGadgetText(696, std::to_string(d.adresse));
        plat::setGadgetText(698, std::to_string(d.bit));
        plat::setGadgetText(699, std::to_string(d.bus));
        plat::setGadgetText(697, std::to_string(d.rmAdresse));
        // Mirror of writeFields: a stored 1 sets the second option, which leaves 701 unset and is
        // read back as 1.
        plat::setGadgetState(d.antriebsArt == 1 ? 702 : 701, 1);
        plat::setGadgetState(d.invertiert == 1 ? 705 : 704, 1);
    } else {
        plat::setGadgetText(699, std::to_string(letzterBus.weiche));
        for (int g : {696, 698, 697}) plat::setGadgetText(g, "");
        plat::setGadgetState(NeueWeicheAntrieb == 1 ? 702 : 701, 1);
        plat::setGadgetState(NeueWeicheInvertiert == 1 ? 705 : 704, 1);
    }
}

// The nine grid cells around (c, r), read by the turnout search; outside the grid: empty.
struct Nachbar {
    int art = 0, nummer = 0;
};
// Outside the grid the result is kind 0 and number 0, so the search can look two cells past the
// border without a bounds test of its own.
Nachbar at(int c, int r) {
    const GridCell* z = gridCell(c, r);
    if (!z) return {};
    return {z->art, z->nummer};
}

}  // namespace

// With a symbol code from 1 to 33 selected, places a cell at (x, y) and returns 1, or 0 when
// nothing was placed. Without one it works as a picker instead: the symbol of the turnout under
// the pointer becomes the selected one, and the result is 0.
int WeichePlatzierenPr(int32_t x, int32_t y) {
    const int code = GewaehltesSymbol;
    if (code < 1 || code > 33) {
        ObjektUnterMausPr(x, y, 0, 0);
        const int w = MausTreffer.Weiche;
        if (turnoutValid(w) && WeicheTabelle[w].zellenAnzahl > 0) {
            // A turnout's cells stand together in the list and ersteZelle counts from 1: first
            // cell 5 and part 2 give index 5 - 1 + 2 = 6. The bounds test below guards against a
            // record that does not match the list.
            const int idx = WeicheTabelle[w].ersteZelle - 1 + MausTreffer.WeicheTeil;
            if (idx >= 0 && idx < static_cast<int>(WeicheZellenListe.size())) {
                WeicheZelleAktuell = idx;
                GewaehltesSymbol = static_cast<uint8_t>(WeicheZellenListe[idx].symbol);
            }
        }
        return 0;
    }
    // A grid cell is 5 pixels wide and high, so (51, 100) falls in column 10, row 20. Only a cell
    // that the grid holds as block track takes a turnout.
    const GridCell* z = gridCell(x / 5, y / 5);
    if (!z || z->art != ObjektTypBlock) {
        infoBox(269, t(270));
        editorRedraw();
        return 0;
    }
    WeichePlatzierBlock = z->nummer;
    // The new turnout is on the diagram, and in the index, once its cell is placed.
    const IndexFollows index("turnout-placing", {ObjektTypWeiche});
    {
        // A provisional symbol with rings marks the place while the dialog is open. No cell exists
        // yet, so the redraw after a cancelled dialog is enough to take it away. The inner scope
        // ends the drawing pass before the area is refreshed.
        objtools::ToolDrawing pass(kDiagrammBild);
        if (pass) {
            WeichenSymbolZeichnenPr(code, x, y, static_cast<int32_t>(FarbTabelle[ColTurnout]), 0, 0);
            for (int r = 10; r <= 14; ++r) plat::circleOutline(x, y, r, kRot);
        }
    }
    refreshDrawingArea();
    const int w = WeicheEigenschaftenPr(0, 1);
    if (w == 0) {
        editorRedraw();
        return 0;
    }
    TurnoutCell zelle;
    zelle.symbol = static_cast<int8_t>(code);
    zelle.x = static_cast<int16_t>(x);
    // Cells are stored one pixel below the y passed in, and the search after sorting has to
    // compare with y + 1 too.
    zelle.y = static_cast<int16_t>(y + 1);
    zelle.weiche = static_cast<int16_t>(w);
    zelle.block = static_cast<int16_t>(WeichePlatzierBlock);
    WeicheZellenListe.push_back(zelle);
    WeicheZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    // Sorting may have moved the new cell away from the end, so it is found again by turnout and
    // position. The label step that follows needs it as the current cell.
    for (size_t i = 0; i < WeicheZellenListe.size(); ++i) {
        const TurnoutCell& c = WeicheZellenListe[i];
        if (c.weiche == w && c.x == x && c.y == y + 1) {
            WeicheZelleAktuell = static_cast<int32_t>(i);
            break;
        }
    }
    WeicheTabelle[w].block = static_cast<int16_t>(WeichePlatzierBlock);

    // The label is placed at once, starting 10 pixels below the cell.
    const std::string label = labelText(w);
    if (celltools::firstLabelAtPointer(x, y, label, kWeichenPalette)) WeicheBezeichnerVerschiebenPr(label);
    return 1;
}

// Runs the dialog for a turnout, or for a new one when the number is 0, and returns the number
// that was accepted, or 0. That number can differ from the one opened, since the dialog also
// renumbers.
int WeicheEigenschaftenPr(int32_t weiche, int8_t neu) {
    (void)neu;
    StatusMeldungPr(t(221));
    // Read after the dialog's own message has been set, so that it names the line shown before;
    // that line is put back at the end.
    const std::string vorher = VorigeMeldung;
    MarkierteWeiche = 0;
    // A turnout without cells has nothing to mark on the diagram, so MarkierteWeiche then stays 0.
    if (weiche > 0 && WeicheHatZellePr(weiche)) {
        WeicheMarkierenPr(weiche);
        MarkierteWeiche = weiche;
    }
    const int markiert = MarkierteWeiche;
    buildDialog();
    fillDialog(weiche);
    plat::showWindow(kWeicheFenster, true);
    plat::setActiveGadget(694);
    int ergebnis = 0;
    objtools::runAddressDialog(
        {kWeicheFenster, 706, 707, 708, 699, 696, {699, 696, 698, 697}, true}, weiche, markiert,
        [weiche] { return static_cast<int>(WeicheTabelle[weiche].adresse); },
        [weiche] { return WeicheUebernehmenPr(weiche); }, WeicheMarkierungEntfernenPr, vorher, ergebnis);
    StatusMeldungPr(vorher);
    confinePointer(false);
    return ergebnis;
}

// Checks the dialog and stores it, returning the number in force or 0 when refused. There are
// three cases: a new placing (geoeffnet is 0), the same number again, and a changed number, which
// moves the whole turnout to the new record.
int WeicheUebernehmenPr(int32_t geoeffnet) {
    const IndexFollows index("turnout-dialog", {ObjektTypWeiche});
    const int n = fieldNumber(694);
    if (n <= 0) {
        infoBox(221, t(246) + "     ");
        plat::setActiveGadget(694);
        return 0;
    }
    if (n > kMaxTurnouts) {
        infoBox(221, t(292) + "     ");
        plat::setActiveGadget(694);
        return 0;
    }
    if (!objtools::nameAcceptable(221, 695) || !fieldsInRange()) return 0;
    WeicheDaten& d = WeicheTabelle[n];
    if (geoeffnet == 0) {
        // A number without cells is free: its record takes the fields, and the bus and option
        // settings become the defaults for the next new turnout.
        if (d.zellenAnzahl == 0) {
            writeFields(n);
            letzterBus.weiche = d.bus;
            NeueWeicheAntrieb = d.antriebsArt;
            NeueWeicheInvertiert = d.invertiert;
            return n;
        }
        // The number is in use on this very block, so the placing adds another cell to that
        // turnout. After a yes its number is returned, but the dialog's fields are not written:
        // turnout 12 keeps its stored address whatever was typed.
        if (d.block == WeichePlatzierBlock) {
            // The shared reader keeps at most 26 cells of one turnout.
            if (d.zellenAnzahl >= kMaxTurnoutCells) {
                infoBox(221, withNumbers(983, n, kMaxTurnoutCells));
                return 0;
            }
            return askYesNo(221, withNumbers(293, n)) ? n : 0;
        }
        errorBox(221, onAnotherBlock(n));
        return 0;
    }
    if (n == geoeffnet) {
        writeFields(n);
        return n;
    }
    // Renumbering goes only to a number without cells; two turnouts are never merged here.
    if (d.zellenAnzahl > 0) {
        infoBox(221, t(247));
        return 0;
    }
    // Example of the move: turnout 5, coupled to 8, becomes 12. Its cells change from 5 to 12,
    // record 12 takes over block, cell range, signal and coupling, turnout 8 then names 12, and
    // signals that named 5 name 12.
    WeicheDaten& alt = WeicheTabelle[geoeffnet];
    for (TurnoutCell& c : WeicheZellenListe)
        if (c.weiche == geoeffnet) c.weiche = static_cast<int16_t>(n);
    writeFields(n);
    d.block = alt.block;
    d.ersteZelle = alt.ersteZelle;
    d.zellenAnzahl = alt.zellenAnzahl;
    d.abhaengigesSignal = alt.abhaengigesSignal;
    d.gekoppelteWeiche = alt.gekoppelteWeiche;
    // A coupling of 0 means there is no partner, and then no other record is touched.
    if (turnoutValid(d.gekoppelteWeiche))
        WeicheTabelle[d.gekoppelteWeiche].gekoppelteWeiche = static_cast<int16_t>(n);
    // Signals naming the turnout follow it, so no reference to the old number is written.
    for (size_t s = 1; s < SignalTabelle.size(); ++s)
        if (SignalTabelle[s].weiche == geoeffnet) SignalTabelle[s].weiche = static_cast<int16_t>(n);
    // The name is a reference into the table, so this empties the old record itself. It must come
    // after everything has been copied out of it.
    alt = WeicheDaten{};
    WeicheZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    editorRedraw();
    return n;
}

// Offers one turnout after another until a pick is cancelled; cancelling a dialog only leads back
// to the next pick.
void WeichenEigenschaftenReihumPr() {
    for (;;) {
        const int w = WeicheAnklickenPr(t(271));
        if (w == 0) break;
        WeicheEigenschaftenPr(w, 0);
    }
}

// ---- commands ---------------------------------------------------------------------------------

namespace {

// Text numbers of one command: the prompt for its pick and the two halves of its status line. With
// byLabel set the user clicks the turnout's label instead of its symbol.
struct ActionTexts {
    int prompt, text1, text2;
    bool byLabel;
};
// Indexed directly by the command number 1 to 7; row 0 is only a filler, so rows must keep their
// order.
const ActionTexts kAktionen[8] = {{0, 0, 0, false},       {272, 248, 278, true},  {273, 218, 147, false},
                                  {252, 206, 251, false}, {274, 206, 281, false}, {275, 248, 725, false},
                                  {276, 248, 147, true},  {289, 218, 161, false}};

// The label that moves is the one of the current cell; the number passed in supplies only its
// text. A turnout with several cells has a label position in each.
void moveLabel(int w) {
    TurnoutCell* c = currentCell();
    if (!c) return;
    const std::string label = labelText(w);
    {
        plat::DrawPass pass(kDiagrammBild);
        if (pass) {
            plat::text(c->labelX, c->labelY - 6, label, kLabelFont,
                       static_cast<plat::Colour>(FarbTabelle[ColTurnout]), 0xFFFFFF, true,
                       c->labelOrientation == 0 ? 0 : 90);
        }
    }
    refreshDrawingArea();
    WeicheBezeichnerVerschiebenPr(label);
}

// Asks whether the whole turnout, one cell or nothing goes. The markers are removed for each
// answer, while list and grid change only if something is deleted.
void deleteTurnout(int w) {
    const IndexFollows index("turnout-delete", {ObjektTypWeiche});
    WeicheDaten& d = WeicheTabelle[w];
    WeicheMarkierenPr(w);
    MarkierteWeiche = w;
    // Remembers which cell the command was aimed at, so that the removal of a single cell takes
    // that one.
    const int zelle = WeicheZelleAktuell;
    // The name, when there is one, stands with the number in the first question's slot.
    const celltools::Removal r =
        celltools::askRemoval(277, objtools::withTexts(295, objtools::numberAndName(w, d.name)),
                              withNumbers(296, w, d.zellenAnzahl), d.zellenAnzahl);
    // Only a whole removal empties the record and its couplings; when a single cell goes, name,
    // address and coupling stay.
    if (r == celltools::Removal::Whole) turnoutRecordCleared(w);
    WeicheMarkierungEntfernenPr();
    if (r != celltools::Removal::None) {
        celltools::removeCells(WeicheZellenListe, WeicheZelleAktuell, &TurnoutCell::weiche, w, r, zelle);
        WeicheZellenSortierenPr();
        GleisbildZellenAufbauenPr();
        editorRedraw();
    }
}

// A coupling is stored in both records, so both turnouts must be free before either is written.
// Coupling 3 with 7 sets 7 in record 3 and 3 in record 7.
void coupleTurnout(int w) {
    WeicheDaten& d = WeicheTabelle[w];
    if (d.gekoppelteWeiche != 0) {
        infoBox(262, withNumbers(297, w, d.gekoppelteWeiche));
        return;
    }
    WeicheMarkierenPr(w);
    MarkierteWeiche = w;
    const int zweite = WeicheAnklickenPr(t(253));
    // A cancelled pick needs no message, but must still reach the removal of the markers at the
    // end.
    if (zweite == 0) {
    } else if (zweite == w) {
        infoBox(262, withNumbers(298, w));
    } else if (turnoutValid(zweite) && WeicheTabelle[zweite].gekoppelteWeiche == 0) {
        if (WeicheHatZellePr(zweite)) WeicheMarkierenPr(zweite);
        if (askYesNo(262, withNumbers(299, w, zweite))) {
            d.gekoppelteWeiche = static_cast<int16_t>(zweite);
            WeicheTabelle[zweite].gekoppelteWeiche = static_cast<int16_t>(w);
        }
    } else if (turnoutValid(zweite)) {
        infoBox(262, withNumbers(297, zweite, WeicheTabelle[zweite].gekoppelteWeiche));
    }
    WeicheMarkierungEntfernenPr();
}

void uncoupleTurnout(int w) {
    WeicheDaten& d = WeicheTabelle[w];
    if (d.gekoppelteWeiche == 0) {
        infoBox(281, withNumbers(381, w));
        return;
    }
    if (askYesNo(281, withNumbers(380, w, d.gekoppelteWeiche))) {
        // The partner's side is cleared first, since the number that leads to it is lost with the
        // next line.
        if (turnoutValid(d.gekoppelteWeiche)) WeicheTabelle[d.gekoppelteWeiche].gekoppelteWeiche = 0;
        d.gekoppelteWeiche = 0;
    }
}

// Common entry of the commands, for a picked and for a hovered turnout. `teil` is the part that
// was hit and selects the cell for the commands aimed at a symbol.
void turnoutAction(int w, int aktion, int teil) {
    if (!turnoutValid(w)) return;
    const ActionTexts& a = kAktionen[aktion];
    StatusMeldungPr(t(a.text1) + " " + t(a.text2));
    // For the label commands the current cell was already set by the label's pick or hover;
    // computing it from the part would replace it.
    if (!a.byLabel) {
        const int idx = WeicheTabelle[w].ersteZelle - 1 + teil;
        if (idx >= 0 && idx < static_cast<int>(WeicheZellenListe.size())) WeicheZelleAktuell = idx;
    }
    switch (aktion) {
        case 1:
            moveLabel(w);
            break;
        case 2:
            deleteTurnout(w);
            break;
        case 3:
            coupleTurnout(w);
            break;
        case 4:
            uncoupleTurnout(w);
            break;
        case 5:
            // The move of the label is handed over as a callback, so a label that is put back can
            // be positioned by the same code as an existing one.
            celltools::placeRemovedLabel(currentCell(), 285, 286, [w] { moveLabel(w); });
            break;
        case 6:
            celltools::removeLabel(currentCell(), 285, 382, w);
            break;
        case 7:
            WeicheVerschiebenPr(w);
            break;
        default:
            break;
    }
}

}  // namespace

// With `pick` set, the command repeats on one clicked turnout after another until a pick returns
// 0. Otherwise it runs once on the given number, with the part the hover test found. Unknown
// command numbers are ignored before they can index the text table.
void WeicheBefehlPr(int8_t pick, int32_t aktion, int32_t nummer) {
    if (aktion < 1 || aktion > 7) return;
    const std::string vorher = AktuelleMeldung;
    const ActionTexts& a = kAktionen[aktion];
    if (pick) {
        for (;;) {
            const int w =
                a.byLabel ? WeicheBezeichnerAnklickenPr(t(a.prompt)) : WeicheAnklickenPr(t(a.prompt));
            if (w == 0) break;
            turnoutAction(w, aktion, WeicheAbschnitt);
        }
    } else if (nummer != 0) {
        // The hovered label's cell was left current by the hover test.
        if (a.byLabel && MausTreffer.WeicheBezeichner == nummer) WeicheZelleAktuell = MausTreffer.ListenIndex;
        turnoutAction(nummer, aktion, MausTreffer.WeicheTeil);
    }
    StatusMeldungPr(vorher);
    confinePointer(false);
}

// Moves the current cell, not the whole turnout; the number passed in is not used. The symbol is
// carried 30 pixels above the pointer, and the cell is changed only by a click on block track.
void WeicheVerschiebenPr(int32_t weiche) {
    (void)weiche;
    TurnoutCell* c = currentCell();
    if (!c) return;
    const int zelle = WeicheZelleAktuell;
    hidePointer(true);
    confinePointer(true);
    rings(c->x - 1, c->y - 1, 10, 11);
    refreshDrawingArea();
    MausSetzenPr(c->x, c->y + 10);
    int px = c->x / 5 * 5, py = (c->y + 30) / 5 * 5;
    bool fertig = false;
    // Losing the editor ends the wait like a cancel, and the redraw and pointer clean-up after the
    // loop still run.
    while (!fertig && toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
            if (e.type == plat::EtMouseMove) {
                // The event packs x in the low and y in the high 16 bits; both are cut to the
                // 5-pixel grid. Pointer (103, 87) gives 100 and 85, so the cell would be stored at
                // (101, 56). A click uses the position of the last move.
                px = static_cast<int>(e.lParam & 0xFFFF) / 5 * 5;
                py = static_cast<int>((e.lParam >> 16) & 0xFFFF) / 5 * 5;
                // Empties the preview layer, so that the symbol drawn at the previous position
                // does not stay.
                refreshDrawingArea();
                objtools::ToolDrawing pass(kVorschauBild, true);
                if (pass)
                    WeichenSymbolZeichnenPr(WeicheZellenListe[zelle].symbol, px + 1, py - 30 + 1,
                                            static_cast<int32_t>(kMagenta), 0, 0);
            } else if (e.type == plat::EtLeftClick) {
                // The block's track under the new place, also where turnout symbols cover it: the
                // turnout takes that block, which the file keeps for the desk and the block
                // deletion reads.
                TurnoutCell& m = WeicheZellenListe[zelle];
                const int block = blockUnderCell(px / 5, (py - 30) / 5);
                // Without track there, the tool explains and keeps waiting, and the cell stays
                // where it was. The refusal for another block does the same.
                if (block == 0) {
                    infoBox(269, t(270));
                } else if (block != m.block && turnoutValid(m.weiche) &&
                           WeicheTabelle[m.weiche].zellenAnzahl > 1) {
                    // The cells of one turnout lie on one block, as placing them demands.
                    errorBox(269, onAnotherBlock(m.weiche));
                } else {
                    // The shift must be taken before the position is overwritten, because the
                    // label is moved by the same amount.
                    const int dx = px + 1 - m.x, dy = py - 30 + 1 - m.y;
                    m.x = static_cast<int16_t>(px + 1);
                    m.y = static_cast<int16_t>(py - 30 + 1);
                    celltools::moveLabelWith(m, dx, dy);
                    m.block = static_cast<int16_t>(block);
                    if (turnoutValid(m.weiche)) WeicheTabelle[m.weiche].block = static_cast<int16_t>(block);
                    // Sorting may put another cell behind the reference m, so everything is
                    // written to it before this call.
                    WeicheZellenSortierenPr();
                    GleisbildZellenAufbauenPr();
                    fertig = true;
                }
            } else if (e.type == plat::EtRightClick) {
                // Nothing has been stored up to here, so ending the loop is all that a cancel
                // takes.
                fertig = true;
            }
        } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown) {
            if (e.wParam == plat::VkEscape) {
                editorRedraw();
                fertig = true;
            } else {
                celltools::nudgePointer(static_cast<int>(e.wParam));
            }
        }
    }
    editorRedraw();
    hidePointer(false);
    confinePointer(false);
}

// ---- turnout search ---------------------------------------------------------------------------

namespace {

// Directions from the centre cell; the names ending in 2 are the diagonal cells two steps away.
enum Dir { L, R, U, D, UL, UR, DL, DR, UL2, UR2, DL2, DR2, kDirs };
// Column and row steps in the order of the enum, which indexes this table; rows count downwards,
// so up is -1.
const int kOffset[kDirs][2] = {{-1, 0}, {1, 0}, {0, -1},  {0, 1},  {-1, -1}, {1, -1},
                               {-1, 1}, {1, 1}, {-2, -2}, {2, -2}, {-2, 2},  {2, 2}};

// One branch shape: every cell in `same` must be track of the centre's block, and no cell in
// `other` may carry that block's number.
struct Muster {
    int code;
    std::vector<Dir> same, other;
};
// The first eight are a straight run with a diagonal branch two cells long, the next eight a
// diagonal run with one straight arm, the last four a straight and a diagonal run crossing.
// Example: track at (9, 20), (10, 20), (11, 20), (11, 19) and (12, 18) fits the first row at
// centre (10, 20) and gives symbol 2.
const Muster kMuster[20] = {
    {2, {L, R, UR, UR2}, {UL, U, DL, D, DR}},       {1, {L, R, UL, UL2}, {U, UR, DL, D, DR}},
    {4, {L, R, DR, DR2}, {UL, U, UR, DL, D}},       {3, {L, R, DL, DL2}, {UL, U, UR, D, DR}},
    {6, {U, D, UR, UR2}, {UL, L, R, DL, DR}},       {5, {U, D, UL, UL2}, {UR, L, R, DL, DR}},
    {8, {U, D, DR, DR2}, {UL, UR, L, R, DL}},       {7, {U, D, DL, DL2}, {UL, UR, L, R, DR}},
    {15, {UL, DR, R}, {U, UR, L, DL, D}},           {14, {UL, DR, L}, {U, UR, R, DL, D}},
    {16, {UL, DR, D}, {U, UR, L, R, DL}},           {13, {UL, DR, U}, {UR, L, R, DL, D}},
    {11, {UR, DL, R}, {UL, U, L, D, DR}},           {10, {UR, DL, L}, {UL, U, R, D, DR}},
    {12, {UR, DL, D}, {UL, U, L, R, DR}},           {9, {UR, DL, U}, {UL, L, R, D, DR}},
    {20, {L, R, UL, DR, UL2, DR2}, {U, UR, DL, D}}, {21, {L, R, UR, DL, UR2, DL2}, {UL, U, D, DR}},
    {22, {U, D, UL, DR, UL2, DR2}, {UR, L, R, DL}}, {23, {U, D, UR, DL, UR2, DL2}, {UL, L, R, DR}},
};

}  // namespace

// Returns the symbol code that fits the track around the cell, or 0. A centre cell of another kind
// than block track gives 0 at once.
int weichenSuchMuster(int c, int r) {
    const Nachbar mitte = at(c, r);
    if (mitte.art != ObjektTypBlock) return 0;
    const int b = mitte.nummer;
    Nachbar n[kDirs];
    // Read once for the centre, then compared with each pattern in turn; the first that fits
    // decides.
    for (int i = 0; i < kDirs; ++i) n[i] = at(c + kOffset[i][0], r + kOffset[i][1]);
    for (const Muster& m : kMuster) {
        bool gilt = true;
        for (Dir d : m.same)
            if (n[d].art != ObjektTypBlock || n[d].nummer != b) gilt = false;
        for (Dir d : m.other)
            if (n[d].nummer == b) gilt = false;
        if (gilt) return m.code;
    }
    return 0;
}

// Walks the grid column by column and offers the placing dialog at each branch found. The result
// of the placing is not looked at, so cancelling one dialog goes on to the next branch.
void WeichenSuchenPr() {
    WeichenSymbolAbwaehlenPr();
    for (int c = 1; c <= kMaxCell && !editorEnded.load(); ++c) {
        for (int r = 1; r <= kMaxCell; ++r) {
            const int code = weichenSuchMuster(c, r);
            if (code == 0) continue;
            // The placing takes its symbol from this variable. It is reset afterwards, so that no
            // symbol stays selected when the search ends.
            GewaehltesSymbol = static_cast<uint8_t>(code);
            AnsichtZentrierenPr(c * 5 + 1, r * 5);
            // One pixel right of the cell's corner; with the pixel that placing adds to y, cell
            // (10, 20) is stored at (51, 101), the same alignment that moving a cell gives.
            WeichePlatzierenPr(c * 5 + 1, r * 5);
            GewaehltesSymbol = 0;
        }
    }
    infoBox(221, t(291));
}

void turnoutRecordCleared(int32_t w) {
    if (!turnoutValid(w)) return;
    WeicheDaten& d = WeicheTabelle[w];
    // Every coupling that names the turnout goes with it, a one-way one read from a file too:
    // a turnout placed later under that number would be switched with its partner.
    for (int other = 1; other < static_cast<int>(WeicheTabelle.size()) && other <= kMaxTurnouts; ++other)
        if (WeicheTabelle[other].gekoppelteWeiche == w) WeicheTabelle[other].gekoppelteWeiche = 0;
    // Copied out first, because the reference d is the table record that the next line empties.
    const int16_t signal = d.abhaengigesSignal;
    d = WeicheDaten{};
    d.abhaengigesSignal = signal;
}
