// Push-buttons on the diagram: placing a cell, the commands of the push-button menu, the
// picks, label move and step-through of push-buttons, and the push-button dialog (window 46),
// which the barrier tools use for their switches too.
#include <cmath>
#include <string>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/cell_objects.h"
#include "diagram_editor/tools/cell_tools.h"
#include "diagram_editor/tools/index_follows.h"
#include "diagram_editor/tools/object_dialogs.h"
#include "diagram_editor/tools/object_kinds.h"
#include "diagram_editor/value_lists.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"

using objtools::fieldNumber;
using objtools::infoBox;
using objtools::t;
using objtools::withNumbers;

// Working colours of the button tools, off and on. The swatches show them, the colour requester
// writes into them, editing an existing cell overwrites them with that cell's colours, and the
// next placed cell takes whatever they hold then.
int32_t TasterFarbeAus = 0xC0C0C0;
int32_t TasterFarbeEin = 0xFF;
// Bus of the last new number accepted in the dialog. It is filled in when the dialog next opens
// without a push-button; 0 fills in nothing.
int8_t TasterLetzterBus = 0;

namespace {

constexpr int kTasterFenster = 46;
constexpr int kDialogFont = 10;
constexpr int kHeadingFont = 11;

// Guards the one-time copy of the preference colours. Without it, each opening of the dialog would
// throw away the colours chosen since the first one.
bool farbenGeladen = false;
void loadColours() {
    if (farbenGeladen) return;
    farbenGeladen = true;
    TasterFarbeAus = TasterAus;
    TasterFarbeEin = TasterEin;
}

// The wide check: any number with a record passes, barrier switches included. Where a tool must
// stay with the diagram's own buttons, diagramButton is the one to use.
bool buttonValid(int n) {
    return buttonInCapacity(n);
}

// The push-button tools edit the diagram's push-buttons only: a turntable's control buttons
// belong to the turntable tools, a barrier's switch to the barrier tools.
bool diagramButton(int n) {
    return n >= 1 && n <= kMaxDiagramButton && buttonInCapacity(n);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it into a
// negative number.
int16_t clip16(long v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Text numbers matched to the fields of KindTexts by position, so a change to the order there has
// to be repeated here.
constexpr cellobjects::KindTexts kTexte = {415, 414, 445, 446, 447, 476, 477, 450, 478};

// Describes push-buttons to the shared cellobjects functions: tables, current cell, range checks,
// texts and callbacks. Being a function-local static, it is built on the first call and so does
// not depend on the order in which globals of other source files are initialised.
const cellobjects::Kind<ButtonCell, TasterDaten>& kind() {
    static const cellobjects::Kind<ButtonCell, TasterDaten> k{
        TasterTabelle,
        TasterZellenListe,
        TasterZelleAktuell,
        TasterZelleNr,
        &ButtonCell::taster,
        ObjektTypTaster,
        buttonValid,
        kTasterListeFenster,
        TasterListeFensterPr,
        kTexte,
        -2,
        2,
        // Large symbols cover 4 x 4 grid cells.
        [] {
            // First and last grid offset around the cell's position, both counted: -2 to 1 makes
            // four cells, -1 to 0 makes two.
            return buttonSize > 10 ? std::pair{-2, 1} : std::pair{-1, 0};
        },
        // A turntable's control button keeps its turntable.
        [](TasterDaten& d) {
            // Assigning a default record wipes every field, so the turntable number is saved
            // before the reset and written back after it.
            const int16_t drehscheibe = d.drehscheibe;
            d = TasterDaten{};
            d.drehscheibe = drehscheibe;
        },
        TasterZellenSortierenPr,
        TasterMarkierenPr,
        TasterMarkierungEntfernenPr,
        TasterBezeichnerVerschiebenPr,
        TasterZelleVerschiebenPr,
        diagramButton,
    };
    return k;
}

// May be null when no cell is current, so test the result before using it.
ButtonCell* currentCell() {
    return cellobjects::current(kind());
}

}  // namespace

// ---- picks, label move, step-through -----------------------------------------------------------

int TasterAnklickenPr(const std::string& prompt) {
    // Lives on between calls, so a pick started while another is still running meets the same
    // flag. The label pick below has a flag of its own.
    static int8_t busy = 0;
    return cellobjects::pickCell(kind(), busy, prompt);
}

int TasterBezeichnerAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    return cellobjects::pickLabel(kind(), busy, prompt);
}

void TasterBezeichnerVerschiebenPr(int32_t taster) {
    celltools::moveLabels<ButtonCell>(taster, {414, 444, 9, 2, 4}, TasterBezeichnerAnklickenPr, currentCell,
                                      buttonValid, [](int n) { return cellobjects::labelText(kind(), n); });
}

// Steps through the diagram's own buttons, up to kMaxDiagramButton. The shared walker calls the
// first lambda for the text on a button and the second to show it on the diagram.
void TasterDurchgehenPr() {
    DurchgehenArt art = cellobjects::walkOf(kind(), kMaxDiagramButton);
    art.beschreibung = [](int n) {
        const TasterDaten& d = TasterTabelle[n];
        std::string s = t(415) + "  " + plat::threeDigits(n);
        if (!d.name.empty()) s += " / " + d.name;
        // An address of 0 means none is assigned, so bus, address and contact are left out
        // together.
        if (d.adresse > 0) {
            s += ",  " + t(188) + std::to_string(d.bus) + ",  " + t(186) + plat::threeDigits(d.adresse) +
                 ",  ";
            // A button is read either by a single bit or by bit patterns. Bit 0 stands for
            // patterns, and the first one is shown here for all three.
            s += d.bit != 0 ? t(187) + std::to_string(d.bit) : t(417) + d.muster1;
        }
        // Stored in milliseconds and shown in seconds with two decimals: 1500 is passed on as 1.5.
        if (d.haltezeit > 0) s += "," + t(418) + plat::formatShownFraction(d.haltezeit / 1000.0, 2);
        if (d.gruppe > 0) s += "," + t(419) + std::to_string(d.gruppe);
        return s;
    };
    art.markieren = [](int n) {
        if (const ButtonCell* c = currentCell()) {
            // Draws the current cell in its own colours with state 1, the pressed look. The
            // drawing pass ends with this block, before TasterMarkierenPr runs.
            objtools::ToolDrawing pass(kDiagrammBild);
            if (pass) TasterSymbolZeichnenPr(c->x, c->y, 1, c->colourOff, c->colourOn, 0, 0, n);
        }
        TasterMarkierenPr(n);
    };
    objekteDurchgehen(art);
}

// ---- placing and commands ---------------------------------------------------------------------

int TasterPlatzierenPr(int32_t x, int32_t y) {
    loadColours();
    // The new object is on the diagram, and in the index, once its first cell is placed.
    const IndexFollows index("push-button-placing", {ObjektTypTaster});
    // Number 0, no pick and no barrier switch: the dialog opens for a new button. A result of 0
    // means it was given up, and nothing is placed.
    const int n = TasterEigenschaftenPr(0, 0, 0);
    if (n == 0) return 0;
    // The record is already filled here: either the dialog has just written it, or the user agreed
    // to add a cell to a button that exists.
    const TasterDaten& d = TasterTabelle[n];
    {
        // The inner block ends the drawing pass before the drawing area is refreshed.
        objtools::ToolDrawing pass(kDiagrammBild);
        if (pass) TasterSymbolZeichnenPr(x, y, 1, TasterFarbeAus, TasterFarbeEin, d.adresse, d.haltezeit, n);
    }
    refreshDrawingArea();
    cellobjects::placeCell(kind(), n, x, y, TasterFarbeAus, TasterFarbeEin);
    return 1;
}

void TasterZelleGitterLoeschenPr(int32_t taster) {
    cellobjects::clearFromGrid(kind(), taster);
}

void TasterZelleVerschiebenPr(int32_t taster) {
    // The cell that moves is the current one, so it has to be selected beforehand; the number
    // passed in merely tells the drawing callback which button to draw.
    ButtonCell* c = currentCell();
    if (!c) return;
    celltools::moveCell(*c, 415, [taster](int x, int y) {
        TasterSymbolZeichnenPr(x, y, 1, TasterFarbeAus, TasterFarbeEin, 0, 0, taster);
    });
}

// Hands the command to the shared handler along with both pick functions, one for cells and one
// for labels.
void TasterBefehlPr(int32_t aktion, int32_t nummer) {
    cellobjects::objectCommand(kind(), aktion, nummer, TasterAnklickenPr, TasterBezeichnerAnklickenPr);
}

// ---- the dialog -------------------------------------------------------------------------------

void TasterFarbfeldAusPr(int32_t aus, int32_t ein, int32_t taster) {
    // Both colours go to each swatch; the flag selects the look. False draws the button unpressed
    // here, true draws it pressed in TasterFarbfeldEinPr.
    cellobjects::colourSwatch(115, 816, false, aus, ein, taster);
}

void TasterFarbfeldEinPr(int32_t aus, int32_t ein, int32_t taster) {
    cellobjects::colourSwatch(116, 817, true, aus, ein, taster);
}

// Accepts exactly eight characters out of 0, 1 and X in either case: "01xX0011" passes, "0101"
// fails on length. An empty pattern fails too, so the caller skips empty fields. The second
// argument, 1 to 3, selects the message texts; any other value is refused without a message.
bool TasterMusterPruefenPr(const std::string& text, int welches) {
    // Entry 0 is a filler, so that the pattern numbers 1 to 3 index the tables directly.
    static const int kLaenge[4] = {0, 452, 453, 458};
    static const int kZeichen[4] = {0, 455, 456, 457};
    if (welches < 1 || welches > 3) return false;
    if (text.size() != 8) {
        infoBox(420, t(kLaenge[welches]));
        return false;
    }
    for (char c : text) {
        // toupper is undefined for negative values other than EOF, which a plain char can hold for
        // accented letters, hence the cast to unsigned char first.
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u != '0' && u != '1' && u != 'X') {
            infoBox(420, t(kZeichen[welches]));
            return false;
        }
    }
    return true;
}

namespace {

// Creates the window invisible; TasterEigenschaftenPr fills it and then shows it, so the user does
// not watch the fields change. Other functions here address the fields by these gadget numbers, so
// a renumbered gadget must be changed there as well.
void buildDialog(int titelText) {
    using namespace plat;
    openWindow(kTasterFenster, 267, 225, 330, 390, "   " + t(titelText),
               WinSystemMenu | WinTitleBar | WinInvisible, kEditorFenster);
    // Each frame ends above the next one's title, so that no line runs through a title.
    frameGadget(1046, 4, 65, 320, 62, t(462));
    frameGadget(1047, 4, 128, 320, 37, t(463));
    frameGadget(1048, 4, 165, 320, 83, t(464));
    textGadget(671, 10, 13, 130, 17, t(129), GfRight);
    textGadget(672, 10, 43, 130, 17, t(728), GfRight);
    textGadget(673, 10, 83, 130, 17, t(424), GfRight);
    textGadget(674, 10, 108, 130, 17, t(192), GfRight);
    textGadget(675, 10, 145, 130, 17, t(196), GfRight);
    textGadget(676, 10, 182, 130, 17, t(427), GfRight);
    textGadget(677, 10, 202, 130, 17, t(429), GfRight);
    textGadget(678, 10, 222, 130, 17, t(430), GfRight);
    textGadget(679, 10, 258, 130, 17, t(431), GfRight);
    textGadget(680, 0, 283, 140, 17, t(433), GfRight);
    textGadget(692, 10, 310, 130, 17, t(434), GfRight);
    textGadget(693, 10, 335, 130, 17, t(435), GfRight);
    textGadget(682, 222, 13, 100, 17, t(426) + "9500" + " )");
    // The limit's note takes two lines beside the name field.
    textGadget(691, 222, 36, 100, 32, t(423));
    textGadget(683, 222, 83, 100, 17, t(425));
    textGadget(684, 222, 108, 100, 17, t(426) + "103" + " )");
    textGadget(685, 222, 145, 100, 17, t(425));
    textGadget(686, 222, 182, 100, 17, t(428));
    textGadget(687, 222, 202, 100, 17, t(428));
    textGadget(688, 222, 222, 100, 17, t(428));
    textGadget(689, 222, 258, 100, 17, t(432));
    textGadget(690, 222, 283, 100, 17, t(426) + "99" + " )");
    // The number caption in the heading font, every other caption in the dialog font.
    for (int g : {672, 673, 674, 675, 676, 677, 678, 679, 680, 692, 693,
                  682, 683, 684, 685, 686, 687, 688, 689, 690, 691})
        setGadgetFontNr(g, kDialogFont);
    setGadgetFontNr(671, kHeadingFont);
    comboGadget(782, 150, 10, 60, 21, GfEditable);
    stringGadget(783, 150, 40, 64, 20, "");
    comboGadget(786, 150, 80, 60, 21, GfEditable);
    comboGadget(784, 150, 105, 60, 21, GfEditable);
    comboGadget(785, 150, 142, 60, 21, GfEditable);
    stringGadget(787, 150, 180, 64, 20, "");
    stringGadget(788, 150, 200, 64, 20, "");
    stringGadget(789, 150, 220, 64, 20, "");
    comboGadget(790, 150, 255, 60, 21, GfEditable);
    comboGadget(791, 150, 280, 60, 21, GfEditable);
    buttonGadget(816, 150, 308, 60, 20, "");
    buttonGadget(817, 150, 333, 60, 20, "");
    buttonGadget(823, 30, 358, 90, 24, t(121), GfDefault);
    buttonGadget(824, 120, 358, 90, 24, t(124));
    // A toggle, because the event handler reads its state to tell switching on from switching off.
    buttonGadget(825, 210, 358, 90, 24, t(126), GfToggle);
    objtools::tip(782, 407, 406, 2);
    objtools::tip(783, 409, 408, 1);
    objtools::tip(786, 410, 104, 2);
    objtools::tip(784, 411, 104, 2);
    objtools::tip(785, 412, 104, 2);
    objtools::tip(823, 437, -1, 1);
    objtools::tip(824, 438, -1, 1);
    objtools::tip(825, 128, 436, 1);
}

// Fills the fields for one of three cases: no button yet (n below 1), a button up to 9521, or a
// barrier's switch from 9522 on.
void fillDialog(int n, int zellenTaster) {
    AuswahlListeFuellenPr(782, static_cast<int16_t>(n >= 1 && n <= kMaxDiagramButton ? n : 0));
    for (int g : {786, 784, 785, 790, 791}) AuswahlListeFuellenPr(static_cast<int16_t>(g), 0);
    plat::setStringMaxLength(783, 6);
    for (int g : {783, 787, 788, 789}) plat::setRefusedCharacters(g, objtools::kDiagramSeparator);
    // Eight matches the length TasterMusterPruefenPr demands.
    for (int g : {787, 788, 789}) plat::setStringMaxLength(g, 8);
    TasterFarbfeldAusPr(TasterFarbeAus, TasterFarbeEin, zellenTaster);
    TasterFarbfeldEinPr(TasterFarbeAus, TasterFarbeEin, zellenTaster);
    plat::setActiveGadget(782);
    // A new button has no record to show: the swatches keep the colours last used, and the last
    // bus is offered as a start.
    if (n < 1) {
        if (TasterLetzterBus > 0) plat::setGadgetText(786, std::to_string(TasterLetzterBus));
        return;
    }
    if (n <= 9521) {
        // The part hit by the mouse counts from 1, the list from 0: with a first cell of 40 and
        // part 3 the index is 42. Part 0 would give 39, so the test below also checks that the
        // cell belongs to this button.
        const int idx = TasterTabelle[n].ersteZelle + MausTreffer.TasterTeil - 1;
        if (idx >= 0 && idx < static_cast<int>(TasterZellenListe.size()) &&
            TasterZellenListe[idx].taster == n) {
            // Makes the clicked cell the current one, which is where currentCell further down gets
            // the colours from.
            TasterZelleAktuell = idx;
            TasterMarkierenPr(n);
            plat::setGadgetText(782, std::to_string(n));
            objtools::setStoredText(783, 6, TasterTabelle[n].name);
        }
    } else {
        plat::setGadgetText(671, t(620));
        // Barrier switches are shown by barrier number: record 9525 appears as 3.
        // TasterUebernehmenPr adds the 9522 again. Number and name are locked for them.
        plat::setGadgetText(782, std::to_string(n - 9522));
        plat::disableGadget(782, true);
        plat::disableGadget(783, true);
    }
    const TasterDaten& d = TasterTabelle[n];
    if (d.adresse > 0) {
        plat::setGadgetText(786, std::to_string(d.bus));
        plat::setGadgetText(784, std::to_string(d.adresse));
        // Patterns and bit exclude each other, so just the pair member in use is filled in.
        if (d.bit < 1) {
            objtools::setStoredText(787, 8, d.muster1);
            objtools::setStoredText(788, 8, d.muster2);
            objtools::setStoredText(789, 8, d.muster3);
        } else {
            plat::setGadgetText(785, std::to_string(d.bit));
        }
    }
    plat::setGadgetText(790, plat::formatShownFraction(d.haltezeit / 1000.0, 2));
    plat::setGadgetText(791, std::to_string(d.gruppe));
    if (const ButtonCell* c = currentCell()) {
        // Takes over the colours of the current cell. The swatches were painted earlier with the
        // previous colours, so they are drawn again below.
        TasterFarbeAus = c->colourOff;
        TasterFarbeEin = c->colourOn;
    }
    TasterFarbfeldAusPr(TasterFarbeAus, TasterFarbeEin, n);
    TasterFarbfeldEinPr(TasterFarbeAus, TasterFarbeEin, n);
}

// The hold time in seconds as milliseconds; -1 when it does not fit the 16-bit field.
long holdTime() {
    const std::string s = plat::gadgetText(790);
    const double sekunden = plat::parseDoublePrefix(plat::withDecimalPoint(s));
    // Rounds instead of cutting off, so that a product just below a whole number does not lose a
    // millisecond. "1.25" gives 1250; "33" gives 33000, which is too large and returns -1.
    const long ms = std::lround(sekunden * 1000.0);
    return ms < 0 || ms > 32767 ? -1 : ms;
}

// Copies the fields into the record without checking them. It relies on TasterUebernehmenPr having
// tested the ranges first; otherwise the casts could cut values off and the -1 of holdTime would
// be stored.
void writeFields(int n) {
    TasterDaten& d = TasterTabelle[n];
    d.bus = static_cast<int8_t>(fieldNumber(786));
    d.adresse = clip16(fieldNumber(784));
    d.bit = static_cast<int8_t>(fieldNumber(785));
    d.haltezeit = static_cast<int16_t>(holdTime());
    d.muster1 = plat::gadgetText(787);
    d.muster2 = plat::gadgetText(788);
    d.muster3 = plat::gadgetText(789);
    d.gruppe = static_cast<int16_t>(fieldNumber(791));
    d.name = plat::trimSpaces(plat::gadgetText(783));
}

}  // namespace

// Checks the dialog and takes it over. Returns the accepted number, or 0 when the dialog should
// stay open. All field checks come before the first write, so refused input leaves the record
// untouched. Then three cases follow: a new button (alt below 1), the same number, or a change of
// number.
int TasterUebernehmenPr(int32_t alt, int8_t schranke) {
    const IndexFollows index("push-button-dialog", {ObjektTypTaster});
    int n = fieldNumber(782);
    // Done before the test for 0, so barrier 0 becomes record 9522 instead of being refused as a
    // missing number.
    if (schranke) n += 9522;
    const auto refuse = [](int textNr) {
        infoBox(420, t(textNr) + "     ");
        plat::setActiveGadget(782);
        return 0;
    };
    if (n == 0) return refuse(406);
    // Negative numbers have no record: refused like the numbers beyond the diagram's range.
    if (n < 0 || (n > kMaxDiagramButton && (n < 9522 || n > 9555))) return refuse(473);
    if (!objtools::nameAcceptable(420, 783)) return 0;
    const int bus = fieldNumber(786), adr = fieldNumber(784), bit = fieldNumber(785),
              gruppe = fieldNumber(791);
    if (!objtools::fieldWithin(420, 786, 424, 0, 8) || !objtools::fieldWithin(420, 784, 192, 0, 111) ||
        !objtools::fieldWithin(420, 785, 196, 0, 8))
        return 0;
    if (holdTime() < 0) {
        infoBox(420, objtools::outOfRange(t(431), "0.00", "32.76"));
        plat::setActiveGadget(790);
        return 0;
    }
    if (gruppe < 0 || gruppe > 99) {
        infoBox(420, objtools::outOfRange(t(433), 0, 99));
        plat::setActiveGadget(791);
        return 0;
    }
    const std::string m[3] = {plat::gadgetText(787), plat::gadgetText(788), plat::gadgetText(789)};
    // With bit 0 each pattern that is filled in must be well formed, and empty ones are allowed.
    // With a bit set, any pattern at all is refused.
    if (bit == 0) {
        for (int i = 0; i < 3; ++i)
            if (!m[i].empty() && !TasterMusterPruefenPr(m[i], i + 1)) {
                plat::setActiveGadget(787 + i);
                return 0;
            }
    } else if (!m[0].empty() || !m[1].empty() || !m[2].empty()) {
        infoBox(420, t(460));
        plat::setActiveGadget(785);
        return 0;
    }
    TasterDaten& d = TasterTabelle[n];
    if (alt < 1) {
        // A number without cells is free, so its record is written from the dialog. One that has
        // cells needs the user's consent; the number is then returned with its record unchanged,
        // and the fields typed in the dialog are not stored.
        if (d.zellenAnzahl == 0) {
            writeFields(n);
            TasterLetzterBus = d.bus;
            return n;
        }
        return plat::messageRequester(t(420), withNumbers(479, n), plat::MbYesNo | plat::MbIconQuestion) ==
                       plat::IdYes
                   ? n
                   : 0;
    }
    if (n == alt) {
        if (ButtonCell* c =
                cellobjects::takeSameNumber(kind(), n, writeFields, TasterFarbeAus, TasterFarbeEin)) {
            if (n >= 9522 && n <= 9555) {
                // Record 9525 is the switch of barrier 3. The position is copied only if the
                // current barrier element really belongs to that barrier.
                const int s = n - 9522;
                const int e = SchrankeAktuellesElement;
                // The switch position kept in the barrier element follows the switch cell.
                if (e >= 0 && e < static_cast<int>(SchrankeZellenListe.size()) &&
                    SchrankeZellenListe[e].schranke == s) {
                    SchrankeZellenListe[e].setSwitchX(c->x);
                    SchrankeZellenListe[e].setSwitchY(c->y);
                }
                // Comes after the position has been copied, since sorting can change which cell c
                // points to.
                TasterZellenSortierenPr();
            }
        }
        return n;
    }
    // Renumbering needs a target without cells; otherwise two buttons would be merged into one.
    if (d.zellenAnzahl > 0) {
        infoBox(420, t(461));
        return 0;
    }
    // The new number takes bus, address and bit from the dialog, the rest from the old record.
    return cellobjects::renumber(kind(), alt, n, [bus, adr, bit](TasterDaten& neu, const TasterDaten& a) {
        neu.bus = static_cast<int8_t>(bus);
        neu.adresse = static_cast<int16_t>(adr);
        neu.bit = static_cast<int8_t>(bit);
        neu.name = a.name;
        neu.haltezeit = a.haltezeit;
        neu.muster1 = a.muster1;
        neu.muster2 = a.muster2;
        neu.muster3 = a.muster3;
        neu.gruppe = a.gruppe;
    });
}

// Runs the dialog and returns the accepted number or 0. With pick set the user first clicks a
// button, and if no number was given this repeats after each dialog until a pick returns 0; the
// result is then that of the last dialog.
int TasterEigenschaftenPr(int32_t taster, int8_t pick, int8_t schranke) {
    loadColours();
    // The status line before the command: every way the command ends shows it again, so the
    // line never asks for a pick that no longer waits.
    const std::string amAnfang = AktuelleMeldung;
    int ergebnis = 0;
    for (;;) {
        int n = taster;
        if (pick) {
            n = TasterAnklickenPr(t(445));
            if (n == 0) {
                StatusMeldungPr(amAnfang);
                confinePointer(false);
                break;
            }
        }
        StatusMeldungPr(t(420));
        // Read after the dialog's own status text is set, and shown again once the dialog ends.
        const std::string vorher = VorigeMeldung;
        buildDialog(n >= 9522 ? 421 : 420);
        fillDialog(n, n);
        plat::showWindow(kTasterFenster, true);
        bool fertig = false;
        while (!fertig) {
            const DialogStep step = nextDialogStep(kTasterFenster, 823, 824);
            const plat::Event& e = step.event;
            if (step.closed) {
                // Ends the dialog at once, but never with the pointer confined to the drawing
                // area or the dialog's status left standing.
                dropLeftoverEvents(21);
                TasterMarkierungEntfernenPr();
                StatusMeldungPr(amAnfang);
                confinePointer(false);
                return 0;
            }
            // Unlike closing the window, cancelling passes through the common ending below, so in
            // pick mode the next button can be picked.
            if (step.cancelled) {
                dropLeftoverEvents(21);
                TasterMarkierungEntfernenPr();
                ergebnis = 0;
                fertig = true;
                continue;
            }
            // The two colours are passed by reference: a colour chosen in the requester lands in
            // TasterFarbeAus or TasterFarbeEin, and the lambda then repaints both swatches from
            // them.
            cellobjects::dialogGadgetEvent({kTasterFenster, 816, 817, TasterFarbeAus, TasterFarbeEin,
                                            [n] {
                                                TasterFarbfeldAusPr(TasterFarbeAus, TasterFarbeEin, n);
                                                TasterFarbfeldEinPr(TasterFarbeAus, TasterFarbeEin, n);
                                            },
                                            786, 784, 785, 825},
                                           e);
            if (step.ok) {
                // On 0 the loop goes on with the window open, so the user can correct the input.
                // For n below 1 fillDialog marked nothing, so there is no marking to remove.
                const int r = TasterUebernehmenPr(n, schranke);
                if (n >= 1) TasterMarkierungEntfernenPr();
                if (r != 0) {
                    plat::closeWindow(kTasterFenster);
                    ergebnis = r;
                    fertig = true;
                }
            }
        }
        StatusMeldungPr(vorher);
        confinePointer(false);
        if (!(pick && taster == 0)) break;
    }
    return ergebnis;
}
