// Signals on the diagram: the palette codes, the preview glyph, placing a cell, the signal
// dialog (window 40) and the commands of the signal menu.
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
#include "layout/diagram_reader.h"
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
using objtools::withTexts;

// Both flags belong to the signal in hand, together with SignalRichtung. SignalSymbolAuswertenPr
// sets them from the palette code, SignalVerschiebenPr from the cell being moved, and the preview
// reads them. Whoever starts a preview has to set all three first.
uint8_t SignalLangerKoerper = 0;
uint8_t SignalZweiteVariante = 0;

namespace {

constexpr int kSignalFenster = 40;
constexpr plat::Colour kVorschauFarbe = plat::rgb(255, 0, 255);

// Number 0 stands for "no signal" throughout, so valid numbers start at 1. The table size is
// tested as well as kMaxSignals, which lets callers pass a stored partner number or a hover result
// straight in before indexing.
bool signalValid(int s) {
    return s >= 1 && s <= kMaxSignals && s < static_cast<int>(SignalTabelle.size());
}

// The pointer goes into the vector itself, so it holds only until SignalZellenListe grows, shrinks
// or is sorted. Fetch it again after such a step, or keep the index instead. Null means no cell is
// current.
SignalCell* currentCell() {
    if (SignalZelleAktuell < 0 || SignalZelleAktuell >= static_cast<int>(SignalZellenListe.size()))
        return nullptr;
    return &SignalZellenListe[SignalZelleAktuell];
}

std::string namingLabel(int s) {
    return objtools::numberAndName(s, SignalTabelle[s].name);
}

// Palette rows: type, long body, second variant of codes base..base+3, directions 1, 2, 4, 3.
struct PaletteRow {
    // `basis` is the first of four consecutive codes; the code's distance from it indexes
    // kRichtungen. `lang` and `zweite` are copied into the two global flags.
    int basis, typ, lang, zweite;
};
// Worked case: code 45 lies in the row starting at 43, so it is type 4 with a long body, and its
// offset 2 gives direction 4. The six rows cover 35 to 58 without a gap; 59 to 61 are handled
// apart, since they have no direction of their own.
const PaletteRow kPalette[6] = {{35, 2, 0, 0}, {39, 3, 1, 0}, {43, 4, 1, 0},
                                {47, 7, 0, 1}, {51, 6, 0, 1}, {55, 1, 0, 0}};
// The third code of a row is direction 4 and the fourth direction 3, so a direction can't be had
// by adding 1 to the offset. Both the decoding and SignalSymbolCodeSetzenPr go through this table.
const int kRichtungen[4] = {1, 2, 4, 3};

// The palette's kinds 8, 9 and 10 face the viewer: drawn as the square heads of kinds 1, 2, 7.
int drawnKind(int typ) {
    return typ == 8 ? 1 : typ == 9 ? 2 : typ == 10 ? 7 : typ;
}

// Click offsets of a new cell by type and direction 1..4.
void shiftPosition(int typ, int richtung, int& x, int& y) {
    // Direction 5, the signal facing the viewer, gets no offset: its cell stays at the clicked
    // point.
    if (richtung < 1 || richtung > 4) return;
    static const int kKurz[5][2] = {{0, 0}, {5, 5}, {15, 5}, {5, 15}, {5, 5}};
    static const int kLang[5][2] = {{0, 0}, {5, 5}, {25, 5}, {5, 25}, {5, 5}};
    static const int kZweit[5][2] = {{0, 0}, {-10, 0}, {-10, 5}, {-10, 15}, {-25, 5}};
    const int(*tab)[2] = nullptr;
    // A type without a table, such as 5 or 8 to 10, leaves the point as it was.
    if (typ == 1 || typ == 2) tab = kKurz;
    if (typ == 3 || typ == 4) tab = kLang;
    if (typ == 6 || typ == 7) tab = kZweit;
    if (!tab) return;
    // Row 0 of each table is only padding, so the direction can be the index. A type 3 signal in
    // direction 2 clicked at (100, 100) ends up at (125, 105).
    x += tab[richtung][0];
    y += tab[richtung][1];
}

// The bit list of the dialog: two-bit kinds use bit and bit + 1, so their bit stops at 7.
void fillBits(int typ) {
    plat::clearGadgetItems(737);
    // With 7 as the last entry, bit + 1 is at most 8. Palette types 8 to 10 are turned into the
    // stored types 1, 2 and 7 before the question is asked. fieldsInRange applies the same limit
    // to typed input.
    const int last = SignalZweiBitPr(typ == 8 ? 1 : typ == 9 ? 2 : typ == 10 ? 7 : typ) ? 7 : 8;
    for (int b = 1; b <= last; ++b) plat::addGadgetItem(737, -1, std::to_string(b));
}

}  // namespace

// Decodes a code without touching the selected tool: unlike SignalSymbolAuswertenPr it leaves the
// globals alone and returns the type to draw, not the palette type. `art` and `richtung` are
// written only when the result is true.
bool signalPaletteLook(int code, int& art, int& richtung) {
    for (const PaletteRow& r : kPalette) {
        if (code >= r.basis && code <= r.basis + 3) {
            art = drawnKind(r.typ);
            richtung = kRichtungen[code - r.basis];
            return true;
        }
    }
    if (code < 59 || code > 61) return false;
    // Code 59 is type 9 and code 60 type 8, so the numbers do not run in step. After drawnKind the
    // three codes give 2, 1 and 7.
    art = drawnKind(code == 59 ? 9 : code == 60 ? 8 : 10);
    richtung = 5;
    return true;
}

// Decodes GewaehltesSymbol into the type it returns and, as a side effect, into SignalRichtung and
// the two body flags. A code that is no signal returns 0 and leaves the three globals as they
// were. Types 8 to 10 come back unconverted, so callers must map them before storing.
int SignalSymbolAuswertenPr() {
    const int code = GewaehltesSymbol;
    for (const PaletteRow& r : kPalette) {
        if (code >= r.basis && code <= r.basis + 3) {
            SignalRichtung = static_cast<uint8_t>(kRichtungen[code - r.basis]);
            SignalLangerKoerper = static_cast<uint8_t>(r.lang);
            SignalZweiteVariante = static_cast<uint8_t>(r.zweite);
            return r.typ;
        }
    }
    if (code >= 59 && code <= 61) {
        SignalRichtung = 5;
        SignalLangerKoerper = 0;
        SignalZweiteVariante = 0;
        return code == 59 ? 9 : code == 60 ? 8 : 10;
    }
    return 0;
}

// The way back from type and SignalRichtung to a palette code: type 7 in direction 4 selects 47 +
// 2 = 49. SignalRichtung has to be set beforehand. For direction 5, or a type without a row such
// as 5, the selected symbol stays unchanged.
void SignalSymbolCodeSetzenPr(int typ) {
    if (SignalRichtung < 1 || SignalRichtung > 4) return;
    for (const PaletteRow& r : kPalette) {
        if (r.typ != typ) continue;
        for (int i = 0; i < 4; ++i)
            if (kRichtungen[i] == SignalRichtung) GewaehltesSymbol = static_cast<uint8_t>(r.basis + i);
    }
}

// Draws the outline for the signal described by SignalRichtung and the two flags, relative to (x,
// y). It only draws; the caller must have a drawing pass open.
void SignalVorschauZeichnenPr(int32_t x, int32_t y) {
    int lang = SignalLangerKoerper;
    const int unter = MausTreffer.Signal;
    // Over a signal of type 3 or 4 the outline takes the long body, whatever the tool's own flag
    // says.
    if (signalValid(unter) && (SignalTabelle[unter].art == 3 || SignalTabelle[unter].art == 4)) lang = 1;
    // L is used as a factor below, so it has to be exactly 0 or 1: the body measures 21 + 10 * L,
    // which is 21 or 31 pixels.
    const int L = lang ? 1 : 0;
    const plat::Colour c = kVorschauFarbe;
    const int r = SignalRichtung;
    // Only directions 1 to 4 have this shape. With direction 5 the code falls through to the
    // switch and its square, even if the flag is set.
    if (SignalZweiteVariante && r >= 1 && r <= 4) {
        // Two offset lamps of 6 x 17 (17 x 6 lying), joined, with mast and foot, left of the pointer.
        if (r == 1 || r == 3) {
            plat::boxOutline(x - 14, y, 6, 17, c);
            plat::boxOutline(x - 7, y + 4, 6, 17, c);
            plat::line(x - 8, y + 8, x - 7, y + 8, c);
            // Direction 1 has the mast below the lamps, from y + 21 to y + 24. Direction 3 has it
            // above, from y + 4 up to y - 4, with the foot at y - 5.
            const int fy = r == 1 ? y + 21 : y - 4;
            plat::line(x - 4, r == 1 ? y + 21 : y + 4, x - 4, fy + (r == 1 ? 3 : 0), c);
            plat::boxOutline(x - 6, r == 1 ? y + 24 : y - 5, 5, 2, c);
        } else {
            plat::boxOutline(x - 17, y, 17, 6, c);
            plat::boxOutline(x - 21, y + 7, 17, 6, c);
            plat::line(x - 8, y + 6, x - 8, y + 7, c);
            // Direction 4 puts mast and foot to the right, starting at x; direction 2 puts them to
            // the left, starting at x - 21, the left edge of the lower lamp.
            const int mx = r == 4 ? x : x - 21;
            plat::line(mx, y + 3, r == 4 ? mx + 4 : mx - 4, y + 3, c);
            plat::boxOutline(r == 4 ? mx + 4 : mx - 6, y + 1, 2, 5, c);
        }
        return;
    }
    switch (r) {
        case 1:
            // Directions 1 and 3 share this upright body and differ only in the end that carries
            // mast and foot: below for 1, above for 3. The long body also starts one pixel higher.
            // Directions 2 and 4 do the same lying down, foot left and foot right.
            plat::boxOutline(x + 1, y - L, 9, 21 + 10 * L, c);
            plat::line(x + 5, y + 21 + 10 * L, x + 5, y + 24 + 10 * L, c);
            plat::boxOutline(x + 3, y + 24 + 10 * L, 5, 2, c);
            break;
        case 2:
            plat::boxOutline(x, y + 1, 21 + 10 * L, 9, c);
            plat::line(x, y + 5, x - 5, y + 5, c);
            plat::boxOutline(x - 5, y + 3, 2, 5, c);
            break;
        case 3:
            plat::boxOutline(x + 1, y - L, 9, 21 + 10 * L, c);
            plat::line(x + 5, y, x + 5, y - 4, c);
            plat::boxOutline(x + 3, y - 5, 5, 2, c);
            break;
        case 4:
            plat::boxOutline(x, y + 1, 21 + 10 * L, 9, c);
            plat::line(x + 21 + 10 * L, y + 5, x + 26 + 10 * L, y + 5, c);
            plat::boxOutline(x + 24 + 10 * L, y + 3, 2, 5, c);
            break;
        case 5:
        case 8:
        case 9:
        case 10:
            // Nine pixels starting at x - 4 reach to x + 4, so the square is centred on the point.
            plat::boxOutline(x - 4, y - 4, 9, 9, c);
            break;
        default:
            break;
    }
}

// Has two uses. With a signal code selected it places a new cell and returns 1, or 0 if the dialog
// gave no number. With any other code it takes the signal under the pointer as the tool instead,
// adds nothing and returns 0.
int SignalPlatzierenPr(int32_t x, int32_t y) {
    const int code = GewaehltesSymbol;
    if (code < 35 || code > 61) {
        ObjektUnterMausPr(x, y, 0, 0);
        const int s = MausTreffer.Signal;
        if (signalValid(s) && SignalTabelle[s].zellenAnzahl > 0) {
            // ersteZelle counts from 1 and SignalTeil from 0: a first cell 4 with part 2 gives
            // index 4 - 1 + 2 = 5.
            const int idx = SignalTabelle[s].ersteZelle - 1 + MausTreffer.SignalTeil;
            if (idx >= 0 && idx < static_cast<int>(SignalZellenListe.size())) {
                SignalZelleAktuell = idx;
                SignalRichtung = static_cast<uint8_t>(SignalZellenListe[idx].richtung);
                SignalLangerKoerper = static_cast<uint8_t>(SignalZellenListe[idx].longBody());
                // Has to come after SignalRichtung is set, because the code is chosen from the
                // type and that direction.
                SignalSymbolCodeSetzenPr(SignalTabelle[s].art);
            }
        }
        return 0;
    }
    // The call must stand before SignalRichtung is read on the next line, since it is what sets
    // it.
    const int typ = SignalSymbolAuswertenPr();
    const int richtung = SignalRichtung;
    // Changes x and y themselves. The drawing, the stored cell and the later search for it all use
    // the shifted point, so they agree.
    shiftPosition(typ, richtung, x, y);
    // The new signal is on the diagram, and in the index, once its cell is placed.
    const IndexFollows index("signal-placing", {ObjektTypSignal});
    {
        // A provisional picture, so the signal can be seen while its dialog is open. The braces
        // end the drawing pass before the area is refreshed and the dialog runs.
        objtools::ToolDrawing pass(kDiagrammBild);
        if (pass)
            SignalSymbolZeichnenPr(drawnKind(typ), 100, x, y,
                                   richtung == 8 || richtung == 9 || richtung == 10 ? 5 : richtung,
                                   SignalLangerKoerper, 0, 0);
    }
    refreshDrawingArea();
    // Signal 0 asks for a new signal. The number that comes back may also be that of an existing
    // signal, which then gets this cell as a further one.
    const int s = SignalEigenschaftenPr(0, 0);
    if (s == 0) {
        // Nothing was stored, so a full redraw takes the provisional picture away again.
        editorRedraw();
        return 0;
    }
    SignalCell zelle;
    zelle.x = static_cast<int16_t>(x);
    zelle.y = static_cast<int16_t>(y);
    // Types 8 to 10 have no stored type of their own; direction 5 in the cell is what keeps them
    // apart from 1, 2 and 7.
    zelle.richtung = static_cast<int8_t>(typ >= 8 ? 5 : richtung);
    zelle.setLabelOrientation(0);
    zelle.setLongBody(static_cast<int8_t>(SignalLangerKoerper));
    zelle.signal = static_cast<int16_t>(s);
    // The list is sorted after the append, then the diagram's cells are rebuilt from it. Keep that
    // order, and don't hold on to a cell index or pointer across these steps.
    SignalZellenListe.push_back(zelle);
    SignalZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    // Sorting may have moved the new cell away from the end, so it is found again by signal number
    // and position to make it the current one.
    for (size_t i = 0; i < SignalZellenListe.size(); ++i) {
        const SignalCell& c = SignalZellenListe[i];
        if (c.signal == s && c.x == x && c.y == y) {
            SignalZelleAktuell = static_cast<int32_t>(i);
            break;
        }
    }
    if (celltools::firstLabelAtPointer(x, y, std::to_string(s), kSignalPalette))
        SignalBezeichnerVerschiebenPr(s);
    return 1;
}

// ---- the dialog -------------------------------------------------------------------------------

namespace {

// The dialog's fields: caption, its y and height, its text; field, y, width, combo or string;
// tooltip title and text.
const std::vector<objtools::FieldRow> kFelder = {
    {671, 43, 17, 129, 734, 40, 60, true, 307, 306},   {672, 73, 18, 728, 735, 70, 80, false, 309, 308},
    {673, 102, 20, 230, 738, 100, 60, true, 310, 104}, {674, 127, 20, 231, 736, 125, 60, true, 311, 104},
    {675, 152, 20, 232, 737, 150, 60, true, 312, 104}, {676, 177, 20, 300, 739, 175, 60, true, 318, 317},
    {678, 202, 20, 301, 741, 200, 60, true, 319, 317}, {679, 227, 20, 302, 740, 225, 60, true, 320, 317}};

// The window is created invisible. SignalEigenschaftenPr shows it only after fillDialog has run,
// so the fields are not seen filling up.
void buildDialog() {
    using namespace plat;
    openWindow(kSignalFenster, 267, 225, 330, 380, "   " + t(313), WinSystemMenu | WinTitleBar | WinInvisible,
               kEditorFenster);
    textGadget(746, 35, 8, 260, 20, "", GfCenter | GfBorder);
    objtools::fieldRows(kFelder);
    setStringMaxLength(735, 6);
    setRefusedCharacters(735, objtools::kDiagramSeparator);
    frameGadget(743, 20, 270, 190, 67, t(355));
    textGadget(747, 50, 290, 70, 20, t(356));
    textGadget(748, 130, 290, 70, 20, t(357));
    stringGadget(749, 50, 310, 50, 20, "", GfNumeric);
    setStringMaxLength(749, 3);
    objtools::tip(749, 362, -1);
    stringGadget(750, 130, 310, 50, 20, "", GfNumeric);
    setStringMaxLength(750, 3);
    objtools::tip(750, 363, -1);
    frameGadget(742, 210, 270, 100, 67, " " + t(196) + " ");
    // As wide as the frame allows, for the captions.
    optionGadget(744, 216, 285, 92, 24, t(240));
    optionGadget(745, 216, 310, 92, 24, t(239));
    buttonGadget(751, 30, 344, 90, 24, t(121), GfDefault);
    objtools::tip(751, 314, -1);
    buttonGadget(752, 120, 344, 90, 24, t(124));
    objtools::tip(752, 315, -1);
    buttonGadget(753, 210, 344, 90, 24, t(126), GfToggle);
    objtools::tip(753, 128, 316);
}

// The text naming signal type 1..10 (8 to 10 are palette types stored as 1, 2 and 7).
constexpr int kTypText[11] = {0, 334, 213, 214, 215, 335, 217, 216, 334, 213, 216};
// A type outside 1 to 10 gives text number 0. This includes type 0, which SignalSymbolAuswertenPr
// returns for a code that is no signal.
int typeText(int typ) {
    return typ >= 1 && typ <= 10 ? kTypText[typ] : 0;
}

// The type being edited: the palette's for a new signal, else the stored one.
int dialogTyp = 0;

// Fills the fields for signal s, or for a new one when s is 0, and sets dialogTyp, on which the
// later checks of the dialog rely. The lists are filled first and the values written after them.
void fillDialog(int s) {
    AuswahlListeFuellenPr(734, static_cast<int16_t>(s));
    AuswahlListeFuellenPr(738, 0);
    AuswahlListeFuellenPr(736, 0);
    AuswahlListeFuellenPr(739, 0);
    AuswahlListeFuellenPr(741, 0);
    AuswahlListeFuellenPr(740, 0);
    if (s == 0) {
        dialogTyp = SignalSymbolAuswertenPr();
        // A new signal starts with the bus remembered in letzterBus and with the option that is
        // stored as not inverted.
        plat::setGadgetText(738, std::to_string(letzterBus.signal));
        plat::setGadgetState(744, 1);
    } else {
        const SignalDaten& d = SignalTabelle[s];
        dialogTyp = d.art;
        plat::setGadgetText(734, std::to_string(s));
        objtools::setStoredText(735, 6, d.name);
        // An address of 0 means none is assigned; bus, address and bit then stay empty instead of
        // showing zeros. The block, turnout and partner fields treat 0 the same way.
        if (d.adresse > 0) {
            plat::setGadgetText(738, std::to_string(d.bus));
            plat::setGadgetText(736, std::to_string(d.adresse));
            plat::setGadgetText(737, std::to_string(d.bit));
        }
        if (d.ersterBlock > 0) plat::setGadgetText(739, std::to_string(d.ersterBlock));
        if (d.weiche > 0) plat::setGadgetText(741, std::to_string(d.weiche));
        if (d.zweiterBlock > 0) plat::setGadgetText(740, std::to_string(d.zweiterBlock));
        plat::setGadgetState(d.invertiert != 0 ? 745 : 744, 1);
    }
    fillBits(dialogTyp);
    // fillBits has just cleared and rebuilt the list of this field, so the stored bit is written
    // once more.
    if (s > 0 && SignalTabelle[s].adresse > 0) plat::setGadgetText(737, std::to_string(SignalTabelle[s].bit));
    plat::setGadgetText(746, t(typeText(dialogTyp)));
    // For a stored signal this means types 6 and 7; for a new one the palette types 8 to 10 count
    // too. The same limit switches the turnout field off.
    const bool partner = dialogTyp > 5;
    if (partner && s > 0) {
        if (SignalTabelle[s].ersterPartner > 0)
            plat::setGadgetText(749, std::to_string(SignalTabelle[s].ersterPartner));
        if (SignalTabelle[s].zweiterPartner > 0)
            plat::setGadgetText(750, std::to_string(SignalTabelle[s].zweiterPartner));
    }
    for (int g : {743, 747, 748, 749, 750}) plat::disableGadget(g, !partner);
    // The file keeps a signal's turnout only for the plain types.
    plat::disableGadget(741, dialogTyp > 5);
    plat::disableGadget(678, dialogTyp > 5);
}

// Keeps links mutual: if signal 4 changes its first partner from 7 to 9, 7 loses its link, 4 names
// 9 and 9 names 4. First links pair with first links and second with second. A link that the new
// partner already has elsewhere is overwritten without clearing its other end, so
// partnersAcceptable has to run beforehand.
void setPartner(int s, int neu, bool zweiter) {
    SignalDaten& d = SignalTabelle[s];
    int16_t& feld = zweiter ? d.zweiterPartner : d.ersterPartner;
    if (neu == feld) return;
    // The old partner is released while `feld` still holds its number; `feld` is a reference into
    // the table, and clearing it first would lose that number.
    if (signalValid(feld))
        (zweiter ? SignalTabelle[feld].zweiterPartner : SignalTabelle[feld].ersterPartner) = 0;
    feld = 0;
    // 0, an invalid number or the signal's own number simply leaves it without a partner.
    if (neu > 0 && signalValid(neu) && neu != s) {
        feld = static_cast<int16_t>(neu);
        (zweiter ? SignalTabelle[neu].zweiterPartner : SignalTabelle[neu].ersterPartner) =
            static_cast<int16_t>(s);
    }
}

// The partner fields are taken only when the dialog offers them: for the types without partner
// fields they stay disabled and empty, and reading them as 0 would drop a link the link command made.
// After a renumbering from `alt` a field still naming `alt` names the signal itself.
void takePartnerFields(int s, int alt = 0) {
    if (!plat::gadgetEnabled(749)) return;
    const auto feld = [s, alt](int gadget) {
        const int p = fieldNumber(gadget);
        // When 4 becomes 9 and the field still says 4, it is read as 9. setPartner then sees the
        // signal's own number and stores no link.
        return alt != 0 && p == alt ? s : p;
    };
    setPartner(s, feld(749), false);
    setPartner(s, feld(750), true);
}

// Copies the fields other than type, partners and cells into the table. The values are narrowed
// without a test here, so fieldsInRange must have passed, and `art` must already be set because
// the turnout depends on it.
void writeCommon(int s) {
    SignalDaten& d = SignalTabelle[s];
    d.bus = static_cast<int8_t>(fieldNumber(738));
    d.adresse = static_cast<int8_t>(fieldNumber(736));
    d.bit = static_cast<int8_t>(fieldNumber(737));
    // 128 does not fit a signed 8-bit field and reads back as -128. Test this member against 0, as
    // fillDialog does, and not against 128.
    d.invertiert = static_cast<int8_t>(plat::gadgetState(744) ? 0 : 128);
    d.name = plat::gadgetText(735);
    d.ersterBlock = static_cast<int16_t>(fieldNumber(739));
    d.zweiterBlock = static_cast<int16_t>(fieldNumber(740));
    d.weiche = static_cast<int16_t>(d.art > 5 ? 0 : fieldNumber(741));
}

bool fieldsInRange() {
    // The highest first bit: 7 for a two-bit type, whose second bit is then 8 at most, and 8 for
    // the others.
    const int maxBit = SignalZweiBitPr(dialogTyp == 8    ? 1
                                       : dialogTyp == 9  ? 2
                                       : dialogTyp == 10 ? 7
                                                         : dialogTyp)
                           ? 7
                           : 8;
    using objtools::fieldWithin;
    // Each lower limit is 0 because an empty field counts as "none". The chain stops at the first
    // field that fails, so the user deals with one at a time.
    return fieldWithin(313, 738, 230, 0, 8) && fieldWithin(313, 736, 231, 0, 111) &&
           fieldWithin(313, 737, 232, 0, maxBit) && fieldWithin(313, 739, 300, 0, kMaxBlocks) &&
           fieldWithin(313, 740, 302, 0, kMaxBlocks) && fieldWithin(313, 741, 301, 0, kMaxTurnouts) &&
           fieldWithin(313, 749, 362, 0, kMaxSignals) && fieldWithin(313, 750, 363, 0, kMaxSignals);
}

// The dialog's partners follow the link command's rules: a partner that has another partner
// already would leave that one pointing here, and both signals must use the second bit alike.
bool partnersAcceptable(int s) {
    // Disabled partner fields are not taken over later, so there is nothing to judge.
    if (!plat::gadgetEnabled(749)) return true;
    const int art = dialogTyp == 8 ? 1 : dialogTyp == 9 ? 2 : dialogTyp == 10 ? 7 : dialogTyp;
    for (const auto& [gadget, zweiter] : {std::pair{749, false}, std::pair{750, true}}) {
        const int p = fieldNumber(gadget);
        const SignalDaten& d = SignalTabelle[s];
        // Skipped are an empty field, the signal itself, the partner it already has, and a number
        // that setPartner would ignore anyway.
        if (p <= 0 || p == s || p == (zweiter ? d.zweiterPartner : d.ersterPartner) || !signalValid(p))
            continue;
        const int andere = zweiter ? SignalTabelle[p].zweiterPartner : SignalTabelle[p].ersterPartner;
        // If 7 is entered for signal 4 while 7 is linked to 9, the entry is refused and the
        // message names 7 and 9. A partner already pointing to s is accepted.
        if (andere != 0 && andere != s) {
            infoBox(313, withNumbers(372, p, andere));
        } else if (SignalZweiBitPr(SignalTabelle[p].art) != SignalZweiBitPr(art)) {
            infoBox(313, t(358) + "\n" + t(359));
        } else {
            continue;
        }
        // Puts the cursor in the refused field; the second field is looked at only once the first
        // one passes.
        plat::setActiveGadget(gadget);
        return false;
    }
    return true;
}

// The address check of the dialog's address: a two-bit type takes the bit above as well, and a
// block there refuses it as on its first bit.
bool addressAccepted(int bus, int adr, int bit) {
    const int art = dialogTyp == 8 ? 1 : dialogTyp == 9 ? 2 : dialogTyp == 10 ? 7 : dialogTyp;
    // For a two-bit type, bit 3 means that 3 and 4 are both checked; a one-bit type checks 3
    // alone. The first refusal ends the loop.
    for (int b = bit; b <= bit + (SignalZweiBitPr(art) ? 1 : 0); ++b)
        if (!AdresseBelegtPruefenPr(static_cast<uint8_t>(bus), static_cast<int16_t>(adr),
                                    static_cast<uint8_t>(b), 0))
            return false;
    return true;
}

// The same, signal s's own entries left out: they would count against it (a readdress or
// renumbering is checked as a new signal is).
bool addressAcceptedBeside(int s, int bus, int adr, int bit) {
    // Take a two-bit signal on bits 3 and 4 that moves to bit 4: it needs 4 and 5, and its own
    // entry on 4 would count as taken. The result is kept in a variable so the entries go back in
    // whether the check passed or not.
    const AddressEntries eigene = objectAddressEntries(ObjektTypSignal, s);
    removeAddressEntries(eigene);
    const bool frei = addressAccepted(bus, adr, bit);
    addAddressEntries(eigene);
    return frei;
}

}  // namespace

// Checks the dialog and writes it to the table. `geoeffnet` is the signal the dialog was opened
// for, 0 for a new one. Returns the number the signal now has, or 0 if the input was not accepted.
// Three cases follow: new signal, same number, new number. The checks stand before the first
// write, so a refusal leaves the table as it was.
int SignalUebernehmenPr(int32_t geoeffnet) {
    const IndexFollows index("signal-dialog", {ObjektTypSignal});
    const int n = fieldNumber(734);
    if (n <= 0 || n > kMaxSignals) {
        infoBox(313, t(n <= 0 ? 321 : 365) + "     ");
        plat::setActiveGadget(734);
        return 0;
    }
    // The partner fields are judged against the links of the signal opened (a renumbering moves
    // them to the new number first).
    if (!objtools::nameAcceptable(313, 735) || !fieldsInRange() ||
        !partnersAcceptable(geoeffnet ? geoeffnet : n))
        return 0;
    SignalDaten& d = SignalTabelle[n];
    const int bus = fieldNumber(738), adr = fieldNumber(736), bit = fieldNumber(737);
    // Address 0 or bit 0 counts as no address. Bus 0 does not, as it lies within the accepted
    // range of 0 to 8.
    const bool ohneAdresse = adr == 0 || bit == 0;
    auto askMissing = [] {
        return plat::messageRequester(t(313), t(368), plat::MbYesNo | plat::MbIconInfo) == plat::IdYes;
    };
    if (geoeffnet == 0) {
        // The number already has cells, so the user is asked whether to add another one to that
        // signal. On yes only the number is returned; the existing signal keeps its data and the
        // other fields of the dialog are ignored.
        if (d.zellenAnzahl > 0) return askYesNo(313, withNumbers(369, n)) ? n : 0;
        if (ohneAdresse) {
            if (!askMissing()) return 0;
        } else if (!addressAccepted(bus, adr, bit)) {
            return 0;
        }
        // The type is stored before writeCommon runs, which reads it to decide about the turnout.
        d.art = static_cast<int8_t>(dialogTyp == 8    ? 1
                                    : dialogTyp == 9  ? 2
                                    : dialogTyp == 10 ? 7
                                                      : dialogTyp);
        writeCommon(n);
        takePartnerFields(n);
        return n;
    }
    if (n == geoeffnet) {
        // The address is checked, or its absence asked about, only if it changed. Editing just the
        // name of a signal without an address raises no question.
        const bool neueAdresse = bus != d.bus || adr != d.adresse || bit != d.bit;
        if (ohneAdresse && neueAdresse && !askMissing()) return 0;
        if (!ohneAdresse && neueAdresse && !addressAcceptedBeside(n, bus, adr, bit)) return 0;
        writeCommon(n);
        takePartnerFields(n);
        return n;
    }
    // A renumbering may only go to a number without cells; two signals are not merged here.
    if (d.zellenAnzahl > 0) {
        infoBox(313, t(322));
        return 0;
    }
    // The signal's entries are still under the old number at this point, so that number is the one
    // to leave out of the check.
    if (!ohneAdresse && !addressAcceptedBeside(geoeffnet, bus, adr, bit)) return 0;
    SignalDaten& alt = SignalTabelle[geoeffnet];
    for (SignalCell& c : SignalZellenListe)
        if (c.signal == geoeffnet) c.signal = static_cast<int16_t>(n);
    // Brings over type, cell count and partners, which the dialog does not rewrite in full. `d`
    // and `alt` refer to two table entries, so the copy must be made before the old entry is
    // cleared below.
    d = alt;
    // The partners still name the old number and are turned to the new one, each in the link of
    // the same kind. Blocks and turnouts that refer to the signal by number follow in the loops
    // below.
    if (signalValid(d.ersterPartner)) SignalTabelle[d.ersterPartner].ersterPartner = static_cast<int16_t>(n);
    if (signalValid(d.zweiterPartner))
        SignalTabelle[d.zweiterPartner].zweiterPartner = static_cast<int16_t>(n);
    for (size_t b = 1; b < BlockTabelle.size(); ++b)
        if (BlockTabelle[b].signal == geoeffnet) BlockTabelle[b].signal = static_cast<int16_t>(n);
    for (size_t w = 1; w < WeicheTabelle.size(); ++w)
        if (WeicheTabelle[w].abhaengigesSignal == geoeffnet)
            WeicheTabelle[w].abhaengigesSignal = static_cast<int16_t>(n);
    // Empties the old number, which can then be given to a new signal.
    alt = SignalDaten{};
    // What the dialog shows is taken, as under the same number: a field changed together with
    // the number is not dropped.
    writeCommon(n);
    takePartnerFields(n, geoeffnet);
    // The cells carry a new number now, so the list is sorted again before the diagram is rebuilt
    // from it.
    SignalZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    editorRedraw();
    return n;
}

// Runs the dialog once for `signal`, 0 meaning a new one, or with `pick` set again and again for
// signals the user clicks, until the click returns 0. The result is that of the last round, or 0
// if the window was closed.
int SignalEigenschaftenPr(int32_t signal, int8_t pick) {
    StatusMeldungPr(t(352));
    const std::string vorher = VorigeMeldung;
    int ergebnis = 0;
    bool weiter = true;
    while (weiter) {
        int s = signal;
        if (pick) {
            s = SignalAnklickenPr(t(333));
            if (s == 0) break;
        } else {
            weiter = false;
        }
        MarkiertesSignal = 0;
        buildDialog();
        if (s > 0 && signalValid(s)) {
            // The cell to mark is the clicked one in a pick series, the hovered one if the pointer
            // is on this signal, and otherwise the first. The - 1 turns the 1-based ersteZelle
            // into a list index.
            const int idx = SignalTabelle[s].ersteZelle - 1 +
                            (pick                      ? SignalAbschnitt
                             : MausTreffer.Signal == s ? MausTreffer.SignalTeil
                                                       : 0);
            if (idx >= 0 && idx < static_cast<int>(SignalZellenListe.size())) {
                SignalZelleAktuell = idx;
                SignalMarkierenPr(s);
                MarkiertesSignal = s;
            }
        }
        // Stays 0 for a new signal or one whose cell index is out of range, so the dialog loop is
        // told that nothing is marked.
        const int markiert = MarkiertesSignal;
        fillDialog(s);
        plat::showWindow(kSignalFenster, true);
        plat::setActiveGadget(734);
        // Closing the window ends a pick series too.
        if (objtools::runAddressDialog(
                {kSignalFenster, 751, 752, 753, 738, 736, {738, 736, 737}, false}, s, markiert,
                [s] { return static_cast<int>(SignalTabelle[s].adresse); },
                [s] { return SignalUebernehmenPr(s); }, SignalMarkierungEntfernenPr, vorher,
                ergebnis) == objtools::DialogEnd::Closed) {
            // Returns 0 whatever earlier rounds gave; SignalPlatzierenPr then adds no cell.
            confinePointer(false);
            return 0;
        }
    }
    confinePointer(false);
    StatusMeldungPr(vorher);
    return ergebnis;
}

// ---- commands ---------------------------------------------------------------------------------

namespace {

// Removes either the whole signal or a part of its cells, as the user answers. Works on the
// current cell, so SignalZelleAktuell must have been set by the caller.
void deleteSignal(int s) {
    const IndexFollows index("signal-delete", {ObjektTypSignal});
    SignalDaten& d = SignalTabelle[s];
    SignalMarkierenPr(s);
    MarkiertesSignal = s;
    // Remembered before the question is asked; it tells removeCells which cell was meant.
    const int zelle = SignalZelleAktuell;
    const celltools::Removal r =
        celltools::askRemoval(345, withTexts(370, namingLabel(s)),
                              withTexts(371, namingLabel(s), std::to_string(d.zellenAnzahl)), d.zellenAnzahl);
    if (r == celltools::Removal::Whole) {
        // The back links are cleared while `d` still knows the partners; after the reset their
        // numbers would be gone and they would point to an empty signal. If only a cell is
        // removed, data and links stay.
        if (signalValid(d.ersterPartner)) SignalTabelle[d.ersterPartner].ersterPartner = 0;
        if (signalValid(d.zweiterPartner)) SignalTabelle[d.zweiterPartner].zweiterPartner = 0;
        d = SignalDaten{};
    }
    // The marking is taken off while the signal's cells are still in the list, and also when the
    // user declined.
    SignalMarkierungEntfernenPr();
    if (r != celltools::Removal::None) {
        celltools::removeCells(SignalZellenListe, SignalZelleAktuell, &SignalCell::signal, s, r, zelle);
        SignalZellenSortierenPr();
        GleisbildZellenAufbauenPr();
        editorRedraw();
    }
}

// Joins two signals through their first-partner links; the second-partner links are not touched. A
// signal has at most one such link, so either side already having one ends the command with a
// message. Every path reaches the removal of the marking at the end.
void linkPartner(int s) {
    SignalDaten& d = SignalTabelle[s];
    SignalMarkierenPr(s);
    MarkiertesSignal = s;
    if (d.ersterPartner != 0) {
        infoBox(326, withTexts(372, namingLabel(s), std::to_string(d.ersterPartner)));
    } else {
        const int p = SignalAnklickenPr(t(305));
        // No signal was clicked: the command ends without a message.
        if (p == 0) {
        } else if (p == s) {
            infoBox(326, withTexts(373, namingLabel(s)));
        } else if (signalValid(p) && SignalTabelle[p].ersterPartner != 0) {
            infoBox(326, withNumbers(372, p, SignalTabelle[p].ersterPartner));
        } else if (signalValid(p) && SignalZweiBitPr(SignalTabelle[p].art) != SignalZweiBitPr(d.art)) {
            // Both signals have to use the second bit alike, the same rule partnersAcceptable
            // applies in the dialog.
            infoBox(326, t(358) + "\n" + t(359));
        } else if (signalValid(p)) {
            if (SignalHatZellePr(p)) SignalMarkierenPr(p);
            if (askYesNo(326, withTexts(374, namingLabel(s), std::to_string(p)))) {
                // Both ends are written together; setPartner, deletion and renumbering rely on
                // links being mutual.
                d.ersterPartner = static_cast<int16_t>(p);
                SignalTabelle[p].ersterPartner = static_cast<int16_t>(s);
            }
        }
    }
    SignalMarkierungEntfernenPr();
}

void unlinkPartner(int s) {
    SignalDaten& d = SignalTabelle[s];
    SignalMarkierenPr(s);
    MarkiertesSignal = s;
    if (d.ersterPartner == 0) {
        infoBox(346, withTexts(376, namingLabel(s)));
    } else if (askYesNo(346, withTexts(375, namingLabel(s), std::to_string(d.ersterPartner)))) {
        // The partner's end goes first, because its number is known only from the field cleared on
        // the next line.
        if (signalValid(d.ersterPartner)) SignalTabelle[d.ersterPartner].ersterPartner = 0;
        d.ersterPartner = 0;
    }
    SignalMarkierungEntfernenPr();
}

// `aktion` indexes kText directly and must lie within 1 to 6, which SignalBefehlPr ensures.
// `zelle` is a list index.
void signalAction(int aktion, int s, int zelle) {
    if (!signalValid(s)) return;
    static const int kText[7][2] = {{0, 0}, {345, 0}, {342, 161}, {326, 0}, {346, 0}, {349, 725}, {349, 147}};
    // The second number of a pair is an optional addition to the message: action 2 joins texts 342
    // and 161, action 1 shows 345 alone.
    StatusMeldungPr(kText[aktion][1] ? t(kText[aktion][0]) + " " + t(kText[aktion][1]) : t(kText[aktion][0]));
    // The actions find their cell through SignalZelleAktuell, so it is set before the switch. An
    // index outside the list leaves the current cell as it is.
    if (zelle >= 0 && zelle < static_cast<int>(SignalZellenListe.size())) SignalZelleAktuell = zelle;
    switch (aktion) {
        case 1:
            deleteSignal(s);
            break;
        case 2:
            SignalVerschiebenPr(s);
            break;
        case 3:
            linkPartner(s);
            break;
        case 4:
            unlinkPartner(s);
            break;
        case 5:
            // The label commands concern this one cell, not all cells of the signal.
            celltools::placeRemovedLabel(currentCell(), 349, 350, [s] { SignalBezeichnerVerschiebenPr(s); });
            break;
        case 6:
            celltools::removeLabel(currentCell(), 349, 377, s);
            break;
        default:
            break;
    }
}

}  // namespace

// With number 0 the command repeats for each signal clicked until the click returns 0; otherwise
// it runs once for the given signal. The status message found at the start is put back at the end.
void SignalBefehlPr(int32_t aktion, int32_t nummer) {
    if (aktion < 1 || aktion > 6) return;
    const std::string vorher = AktuelleMeldung;
    if (nummer == 0) {
        StatusMeldungPr(t(342));
        for (;;) {
            const int s = SignalAnklickenPr(t(333));
            if (s == 0) break;
            signalAction(aktion, s, SignalTabelle[s].ersteZelle - 1 + SignalAbschnitt);
        }
    } else if (signalValid(nummer)) {
        // The hovered cell (for item 503 the hovered label's cell) is left current by the hover test.
        int zelle = MausTreffer.SignalBezeichner == nummer ? MausTreffer.ListenIndex : SignalZelleAktuell;
        // Only action 6, removing a label, keeps the label's cell. The others use the part of the
        // signal under the pointer, counted from its first cell.
        if (aktion != 6) zelle = SignalTabelle[nummer].ersteZelle - 1 + MausTreffer.SignalTeil;
        signalAction(aktion, nummer, zelle);
    }
    StatusMeldungPr(vorher);
    confinePointer(false);
}

// Moves the current cell of the signal with the mouse or the keys, so SignalZelleAktuell must be
// set before the call. Nothing in the cell changes until the loop has ended with a confirmed
// position.
void SignalVerschiebenPr(int32_t signal) {
    SignalCell* start = currentCell();
    if (!start || !signalValid(signal)) return;
    // The index is kept for the write after the loop, where the cell is looked up afresh and not
    // through `start`.
    const int zelle = SignalZelleAktuell;
    SignalMarkierenPr(signal);
    MarkiertesSignal = signal;
    MausSetzenPr(start->x, start->y);
    confinePointer(true);
    SignalRichtung = static_cast<uint8_t>(start->richtung);
    SignalLangerKoerper = static_cast<uint8_t>(start->longBody());
    // The preview draws from the three globals, so they are loaded from the cell and, for the
    // second variant, from the type: 6 and 7 use it.
    SignalZweiteVariante = SignalTabelle[signal].art > 5 ? 1 : 0;
    const int r = SignalRichtung;
    int px = 0, py = 0;
    // Until the pointer has moved there is no new position: ending then keeps the old one.
    bool bewegt = false;
    bool neu = false, fertig = false;
    // If the wait itself ends the loop, `neu` is still false and the cell stays where it was.
    while (!fertig && toolWaitEvent()) {
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventGadget && e.gadget == kZeichenBildGadget) {
            if (e.type == plat::EtMouseMove) {
                bewegt = true;
                // The low 16 bits of lParam hold x and the next 16 hold y. Integer division
                // followed by multiplication snaps down to a grid of 5: 137 becomes 135.
                px = static_cast<int>(e.lParam & 0xFFFF) / 5 * 5;
                py = static_cast<int>((e.lParam >> 16) & 0xFFFF) / 5 * 5;
                refreshDrawingArea();
                objtools::ToolDrawing pass(kVorschauBild, true);
                if (pass) {
                    int wx = px + 1, wy = py + 1;
                    // These shifts affect only the outline; px and py, from which the new position
                    // is made, stay as they are.
                    if (SignalLangerKoerper && r == 2) wx = px - 10;
                    if (SignalLangerKoerper && r == 3) wx = px + 1, wy = py - 10;
                    SignalVorschauZeichnenPr(wx, wy);
                }
            } else if (e.type == plat::EtLeftClick) {
                static const int kOff[6][2] = {{0, 0}, {5, 5}, {15, 5}, {5, 15}, {5, 5}, {0, 0}};
                // Turns the snapped pointer position into the cell's position: at x = 135,
                // direction 2 gives 150. Direction 5 adds nothing.
                if (r >= 1 && r <= 5) px += kOff[r][0], py += kOff[r][1];
                neu = bewegt;
                fertig = true;
            } else if (e.type == plat::EtRightClick) {
                // Ends the move without setting `neu`, so the old place is kept; Escape does the
                // same.
                fertig = true;
            }
        } else if (e.kind == plat::EventKey && e.type == plat::WmKeyDown) {
            switch (e.wParam) {
                case plat::VkReturn: {
                    static const int kOff[6][2] = {{0, 0}, {5, 5}, {20, 5}, {5, 15}, {10, 5}, {0, 0}};
                    if (r >= 1 && r <= 5) px += kOff[r][0], py += kOff[r][1];
                    neu = bewegt;
                    fertig = true;
                    break;
                }
                case plat::VkEscape:
                    fertig = true;
                    break;
                default:
                    // Other keys are handed on to move the pointer, and the loop goes on.
                    celltools::nudgePointer(static_cast<int>(e.wParam));
                    break;
            }
        }
    }
    if (neu && zelle < static_cast<int>(SignalZellenListe.size())) {
        SignalCell& c = SignalZellenListe[zelle];
        // The distance has to be taken before the cell is overwritten, since the label is moved by
        // the same amount: from (100, 50) to (135, 55) it shifts by 35 and 5.
        const int dx = px - c.x, dy = py - c.y;
        c.x = static_cast<int16_t>(px);
        c.y = static_cast<int16_t>(py);
        celltools::moveLabelWith(c, dx, dy);
        // The whole build links the signal to the block under its new place.
        GleisbildZellenAufbauenPr();
    }
    SignalMarkierungEntfernenPr();
    editorRedraw();
    confinePointer(false);
}
