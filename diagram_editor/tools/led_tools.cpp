// LED indicators on the diagram: placing a lamp, the commands of the LED menu, the picks,
// label move and step-through of LEDs, and the LED dialog (window 47).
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
#include "diagram_editor/view.h"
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

// The working pair of lamp colours, shared by placing, moving and the dialog. These starting
// values hold only until loadColours replaces them.
int32_t LedFarbeAus = 0x80;
int32_t LedFarbeEin = 0x4040FF;
// The bus of the last LED entered under a free number. The dialog offers it for the next new LED
// when it is above 0.
int8_t LedLetzterBus = 0;

namespace {

constexpr int kLedFenster = 47;
constexpr int kDialogFont = 10;
constexpr int kHeadingFont = 11;
// The cell count of an LED is a signed byte in the file.
constexpr int kMaxLedCells = 127;

// The flag lets the settings be taken over only once. Loading them again would overwrite the
// colours last chosen in the dialog or taken from an edited lamp.
bool farbenGeladen = false;
void loadColours() {
    if (farbenGeladen) return;
    farbenGeladen = true;
    LedFarbeAus = LedAus;
    LedFarbeEin = LedEin;
}

bool ledValid(int n) {
    return ledInCapacity(n);
}

constexpr cellobjects::KindTexts kTexte = {209, 514, 523, 522, 524, 540, 541, 528, 542};

// The one description of LEDs that the shared cell-object code works from, built on the first
// call. The functions below mostly hand it over together with what is special to LEDs. The
// cell-move entry drops the number it is given, because LedZelleVerschiebenPr works on the current
// cell.
const cellobjects::Kind<LedCell, LedDaten>& kind() {
    static const cellobjects::Kind<LedCell, LedDaten> k{
        LedTabelle,
        LedZellenListe,
        LedZelleAktuell,
        LedZelleNr,
        &LedCell::led,
        ObjektTypLed,
        ledValid,
        kLedListeFenster,
        LedListeFensterPr,
        kTexte,
        2,
        8,
        [] {
            return std::pair{-1, 0};
        },
        [](LedDaten& d) { d = LedDaten{}; },
        LedZellenSortierenPr,
        LedMarkierenPr,
        LedMarkierungEntfernenPr,
        LedBezeichnerVerschiebenPr,
        [](int) { LedZelleVerschiebenPr(); },
        ledValid,
    };
    return k;
}

// Can be null, so callers must test the result before using it.
LedCell* currentCell() {
    return cellobjects::current(kind());
}

}  // namespace

int LedAnklickenPr(const std::string& prompt) {
    // Static, so the flag outlasts the call. The label pick has a flag of its own, so the two do
    // not share their state.
    static int8_t busy = 0;
    return cellobjects::pickCell(kind(), busy, prompt);
}

int LedBezeichnerAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    return cellobjects::pickLabel(kind(), busy, prompt);
}

void LedBezeichnerVerschiebenPr(int32_t led) {
    celltools::moveLabels<LedCell>(led, {514, 521, 12, 0, 0}, LedBezeichnerAnklickenPr, currentCell, ledValid,
                                   [](int n) { return cellobjects::labelText(kind(), n); });
}

// Lets the shared walk step through the LEDs with a description and marking of their own. The name
// is added only if there is one, and bus, address and bit only for an address above 0.
void LedDurchgehenPr() {
    DurchgehenArt art = cellobjects::walkOf(kind(), kLedMax);
    art.beschreibung = [](int n) {
        const LedDaten& d = LedTabelle[n];
        std::string s = t(515) + "  " + plat::threeDigits(n);
        if (!d.name.empty()) s += " / " + d.name;
        if (d.adresse > 0) {
            s += ",  " + t(188) + std::to_string(d.bus) + ",  " + t(186) + plat::threeDigits(d.adresse) +
                 ",  " + t(187) + std::to_string(d.bit);
        }
        return s;
    };
    art.markieren = [](int n) { LedMarkierenPr(n); };
    objekteDurchgehen(art);
}

// Returns 1 once a lamp is placed and 0 if the dialog gave no number. The dialog's own
// IndexFollows is nested in the one here and applies nothing; the index changes when this function
// returns, after placeCell.
int LedPlatzierenPr(int32_t x, int32_t y) {
    loadColours();
    // The new object is on the diagram, and in the index, once its first cell is placed.
    const IndexFollows index("LED-placing", {ObjektTypLed});
    const int n = LedEigenschaftenPr(0, 0);
    if (n == 0) return 0;
    {
        // The inner braces end the drawing pass before the drawing area is refreshed.
        objtools::ToolDrawing pass(kDiagrammBild);
        if (pass) LedLampeZeichnenPr(x, y, 1, LedFarbeAus, LedFarbeEin, 1);
    }
    refreshDrawingArea();
    cellobjects::placeCell(kind(), n, x, y, LedFarbeAus, LedFarbeEin);
    return 1;
}

void LedZelleGitterLoeschenPr(int32_t led) {
    cellobjects::clearFromGrid(kind(), led);
}

// Without a current cell nothing happens. The moved lamp is drawn in the working colours.
void LedZelleVerschiebenPr() {
    LedCell* c = currentCell();
    if (!c) return;
    celltools::moveCell(*c, 209,
                        [](int x, int y) { LedLampeZeichnenPr(x, y, 1, LedFarbeAus, LedFarbeEin, 1); });
}

// Both pick functions go along, so the shared command code can ask for a lamp or a label.
void LedBefehlPr(int32_t aktion, int32_t nummer) {
    cellobjects::objectCommand(kind(), aktion, nummer, LedAnklickenPr, LedBezeichnerAnklickenPr);
}

// ---- the dialog -------------------------------------------------------------------------------

void LedFarbfeldAusPr(int32_t aus, int32_t ein) {
    cellobjects::colourSwatch(115, 818, false, aus, ein, 0);
}

void LedFarbfeldEinPr(int32_t aus, int32_t ein) {
    cellobjects::colourSwatch(116, 819, true, aus, ein, 0);
}

namespace {

// The window is opened invisible and shown only when LedEigenschaftenPr has filled it. The other
// functions read it by gadget number: 792 LED number, 793 name, 796 bus, 794 address, 795 bit, 818
// and 819 colours, 826 accept, 827 cancel.
void buildDialog() {
    using namespace plat;
    openWindow(kLedFenster, 267, 225, 330, 390, "   " + t(527), WinSystemMenu | WinTitleBar | WinInvisible,
               kEditorFenster);
    textGadget(671, 10, 13, 130, 17, t(129), GfRight);
    textGadget(672, 10, 43, 130, 17, t(728), GfRight);
    textGadget(673, 10, 83, 130, 17, t(424), GfRight);
    textGadget(674, 10, 108, 130, 17, t(192), GfRight);
    textGadget(675, 10, 145, 130, 17, t(196), GfRight);
    textGadget(692, 10, 310, 130, 17, t(516), GfRight);
    textGadget(693, 10, 335, 130, 17, t(517), GfRight);
    textGadget(682, 222, 13, 100, 17, t(426) + "9999" + " )");
    // The limit's note takes two lines beside the name field.
    textGadget(691, 222, 36, 100, 32, t(423));
    textGadget(683, 222, 83, 100, 17, t(425));
    textGadget(684, 222, 108, 100, 17, t(426) + "103" + " )");
    textGadget(685, 222, 145, 100, 17, t(425));
    // The number caption in the heading font, as in the push-button dialog.
    for (int g : {672, 673, 674, 675, 692, 693, 682, 683, 684, 685, 691}) setGadgetFontNr(g, kDialogFont);
    setGadgetFontNr(671, kHeadingFont);
    comboGadget(792, 150, 10, 60, 21, GfEditable);
    stringGadget(793, 150, 40, 64, 20, "");
    // The same limit of 6 is given to setStoredText when a stored name is shown.
    setStringMaxLength(793, 6);
    setRefusedCharacters(793, objtools::kDiagramSeparator);
    comboGadget(796, 150, 80, 60, 21, GfEditable);
    comboGadget(794, 150, 105, 60, 21, GfEditable);
    comboGadget(795, 150, 142, 60, 21, GfEditable);
    buttonGadget(818, 150, 308, 60, 20, "");
    buttonGadget(819, 150, 333, 60, 20, "");
    buttonGadget(826, 30, 358, 90, 24, t(121), GfDefault);
    buttonGadget(827, 120, 358, 90, 24, t(124));
    buttonGadget(828, 210, 358, 90, 24, t(126), GfToggle);
    objtools::tip(792, 507, 506, 2);
    objtools::tip(793, 509, 508, 1);
    objtools::tip(796, 510, 104, 2);
    objtools::tip(794, 511, 104, 2);
    objtools::tip(795, 512, 104, 2);
    objtools::tip(826, 518, -1, 1);
    objtools::tip(827, 519, -1, 1);
    objtools::tip(828, 128, 520, 1);
}

// Call only after the range checks in LedUebernehmenPr: they hold bus and bit to 0 to 8 and the
// address to 0 to 111, so the casts to 16 bits lose nothing.
void writeFields(int n) {
    LedDaten& d = LedTabelle[n];
    d.bus = static_cast<int16_t>(fieldNumber(796));
    d.adresse = static_cast<int16_t>(fieldNumber(794));
    d.bit = static_cast<int16_t>(fieldNumber(795));
    d.name = plat::trimSpaces(plat::gadgetText(793));
}

}  // namespace

// Checks the dialog's fields and applies them. Returns the LED number, or 0 when something was
// refused and the dialog should stay open. `alt` is the LED being edited; below 1 it means a lamp
// is being placed.
int LedUebernehmenPr(int32_t alt) {
    const IndexFollows index("LED-dialog", {ObjektTypLed});
    const int n = fieldNumber(792);
    const auto refuse = [](int textNr) {
        infoBox(527, t(textNr) + "     ");
        plat::setActiveGadget(792);
        return 0;
    };
    if (n == 0) return refuse(530);
    // A negative number has no record: refused with the range message.
    if (n < 0 || n > kLedMax) return refuse(536);
    if (!objtools::nameAcceptable(527, 793)) return 0;
    if (!objtools::fieldWithin(527, 796, 424, 0, 8) || !objtools::fieldWithin(527, 794, 192, 0, 111) ||
        !objtools::fieldWithin(527, 795, 196, 0, 8))
        return 0;
    // From here n lies between 1 and kLedMax, which the table access relies on.
    LedDaten& d = LedTabelle[n];
    if (alt < 1) {
        // No cells means the number is free. Only the record is filled here; LedPlatzierenPr adds
        // the first cell afterwards.
        if (d.zellenAnzahl == 0) {
            writeFields(n);
            LedLetzterBus = static_cast<int8_t>(d.bus);
            return n;
        }
        // An LED with 126 cells may still get one more, while one with 127 is refused.
        if (d.zellenAnzahl >= kMaxLedCells) {
            infoBox(527, withNumbers(401, n, kMaxLedCells));
            return 0;
        }
        // The number belongs to an LED already on the diagram, so the user is asked whether the
        // lamp should join it. On yes the record stays as it is: the name, bus, address and bit
        // typed in the dialog are not written.
        return plat::messageRequester(t(527), withNumbers(543, n), plat::MbYesNo | plat::MbIconQuestion) ==
                       plat::IdYes
                   ? n
                   : 0;
    }
    if (n == alt) {
        cellobjects::takeSameNumber(kind(), n, writeFields, LedFarbeAus, LedFarbeEin);
        return n;
    }
    // Renumbering needs a free target; two existing LEDs are not merged.
    if (d.zellenAnzahl > 0) {
        infoBox(527, t(531));
        return 0;
    }
    // Unlike a push-button, a renumbered LED takes the name typed in the dialog.
    return cellobjects::renumber(kind(), alt, n, [n](LedDaten&, const LedDaten&) { writeFields(n); });
}

namespace {

// The full redraw wipes the rings: their saved patches are dropped, never pasted back later.
void redrawWithoutMarkers() {
    editorRedraw();
    for (MarkierungsFleckDaten& f : LedMarkierungListe) plat::freeImage(f.bild);
    LedMarkierungListe.clear();
}

}  // namespace

// Runs the LED dialog and returns the accepted number, or 0. With `pick` set, the user picks the
// LED, and after a cancel or close is asked for another; otherwise `led` is edited, 0 standing for
// a new one.
int LedEigenschaftenPr(int32_t led, int8_t pick) {
    loadColours();
    StatusMeldungPr(t(527));
    // Copied into a local, so messages shown while the dialog runs cannot change the text put back
    // at the end.
    const std::string vorher = VorigeMeldung;
    int ergebnis = 0;
    for (;;) {
        int n = led;
        if (pick) {
            n = LedAnklickenPr(t(523));
            if (n == 0) break;
        }
        buildDialog();
        AuswahlListeFuellenPr(792, static_cast<int16_t>(n > 0 ? n : 0));
        for (int g : {796, 794, 795}) AuswahlListeFuellenPr(static_cast<int16_t>(g), 0);
        plat::setActiveGadget(792);
        if (n > 0 && ledValid(n)) {
            // Parts count from 1: with first cell 40 and part 2 the index is 41. The check below
            // rejects an index outside the list or a cell of another LED, as part 0 would give,
            // and the fields then stay unfilled.
            const int idx = LedTabelle[n].ersteZelle + MausTreffer.LedTeil - 1;
            if (idx >= 0 && idx < static_cast<int>(LedZellenListe.size()) && LedZellenListe[idx].led == n) {
                LedZelleAktuell = idx;
                LedMarkierenPr(n);
                plat::setGadgetText(792, std::to_string(n));
                objtools::setStoredText(793, 6, LedTabelle[n].name);
                const LedDaten& d = LedTabelle[n];
                // Address 0 means the LED has none, so bus, address and bit are left empty instead
                // of showing zeros.
                if (d.adresse > 0) {
                    plat::setGadgetText(794, std::to_string(d.adresse));
                    plat::setGadgetText(796, std::to_string(d.bus));
                    plat::setGadgetText(795, std::to_string(d.bit));
                }
                // The swatches start from the clicked lamp's own colours. As these are the shared
                // working colours, the next lamp placed starts from them too.
                LedFarbeAus = LedZellenListe[idx].colourOff;
                LedFarbeEin = LedZellenListe[idx].colourOn;
            }
        } else if (LedLetzterBus > 0) {
            plat::setGadgetText(796, std::to_string(LedLetzterBus));
        }
        LedFarbfeldAusPr(LedFarbeAus, LedFarbeEin);
        LedFarbfeldEinPr(LedFarbeAus, LedFarbeEin);
        plat::showWindow(kLedFenster, true);
        bool fertig = false;
        while (!fertig) {
            const DialogStep step = nextDialogStep(kLedFenster, 826, 827);
            const plat::Event& e = step.event;
            if (step.closed) {
                // Like cancel: the next LED is asked for when picking, and the pointer is
                // freed at the end.
                redrawWithoutMarkers();
                ergebnis = 0;
                fertig = true;
                continue;
            }
            if (step.cancelled) {
                // Cancel takes only the marking away, while closing the window above redraws the
                // whole diagram.
                LedMarkierungEntfernenPr();
                ergebnis = 0;
                fertig = true;
                continue;
            }
            cellobjects::dialogGadgetEvent({kLedFenster, 818, 819, LedFarbeAus, LedFarbeEin,
                                            [] {
                                                LedFarbfeldAusPr(LedFarbeAus, LedFarbeEin);
                                                LedFarbfeldEinPr(LedFarbeAus, LedFarbeEin);
                                            },
                                            796, 794, 795, 828},
                                           e);
            if (step.ok) {
                // Must be worked out before LedUebernehmenPr, which writes the address into the
                // record. An LED with address 0 and 17 typed in gives true and leads to a full
                // redraw instead of just removing the marking.
                const bool ersteAdresse = n > 0 && LedTabelle[n].adresse == 0 && fieldNumber(794) != 0;
                const int r = LedUebernehmenPr(n);
                if (n > 0) {
                    if (ersteAdresse || LedMarkiert == 0) {
                        redrawWithoutMarkers();
                    } else {
                        LedMarkierungEntfernenPr();
                    }
                }
                // On 0 the window stays open with the typed values, and the loop waits for the
                // next event.
                if (r != 0) {
                    plat::closeWindow(kLedFenster);
                    ergebnis = r;
                    fertig = true;
                }
            }
        }
        // Without picking there is one round only. With it, an accepted dialog ends the loop, and
        // so does a pick that returns 0 above.
        if (!pick || ergebnis != 0) break;
    }
    // Every way out of the loop comes through here, so the pointer is freed and the earlier status
    // text restored in each case.
    confinePointer(false);
    StatusMeldungPr(vorher);
    return ergebnis;
}
