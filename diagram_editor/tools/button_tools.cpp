// Push-buttons on the diagram: placing a cell, the commands of the push-button menu, the
// picks, label move and step-through of push-buttons, and the push-button dialog (window 46),
// which the barrier tools use for their switches too.
#include <cmath>
#include <string>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/cell_tools.h"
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

using objtools::askYesNo;
using objtools::fieldNumber;
using objtools::infoBox;
using objtools::t;
using objtools::withNumbers;
using objtools::withTexts;

int32_t TasterFarbeAus = 0xC0C0C0;
int32_t TasterFarbeEin = 0xFF;
int8_t TasterLetzterBus = 0;

namespace {

constexpr int kTasterFenster = 46;
constexpr int kLabelFont = 1;
constexpr int kDialogFont = 10;
constexpr int kHeadingFont = 11;

bool farbenGeladen = false;
void loadColours() {
    if (farbenGeladen) return;
    farbenGeladen = true;
    TasterFarbeAus = TasterAus;
    TasterFarbeEin = TasterEin;
}

bool buttonValid(int n) {
    return buttonInCapacity(n);
}

ButtonCell* currentCell() {
    if (TasterZelleAktuell < 0 || TasterZelleAktuell >= static_cast<int>(TasterZellenListe.size()))
        return nullptr;
    return &TasterZellenListe[TasterZelleAktuell];
}

std::string labelText(int n) {
    return TasterTabelle[n].name.empty() ? std::to_string(n) : TasterTabelle[n].name;
}

std::string shownName(int n) {
    return objtools::numberAndName(n, TasterTabelle[n].name);
}

int16_t clip16(long v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

void refreshList() {
    if (plat::windowExists(kTasterListeFenster)) TasterListeFensterPr(0);
}

// The address index follows every address the dialog writes, for a new push-button and for a
// changed one as for a renumbered one: the address overview and the conflict check read the
// index, and a later delete takes out only the entry it finds there.
void addressEntry(int n, bool add) {
    const TasterDaten& d = TasterTabelle[n];
    if (d.adresse < 1 || d.bit < 1) return;
    if (add)
        AdressEintragHinzufuegenPr(ObjektTypTaster, n, d.bus, d.adresse, d.bit - 1);
    else
        AdressEintragEntfernenPr(ObjektTypTaster, n, d.bus, d.adresse, d.bit - 1);
}

}  // namespace

// ---- picks, label move, step-through -----------------------------------------------------------

int TasterAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    const int n = pickByClick(busy, prompt + ". " + t(163), [](int x, int y) {
        const GridCell* z = gridCell(x / 5, y / 5);
        if (!z || z->art != ObjektTypTaster) return 0;
        MausTreffer.TasterTeil = z->index;
        return static_cast<int>(z->nummer);
    });
    return n < 1 ? 0 : n;
}

int TasterBezeichnerAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    const int n = pickByClick(busy, prompt + ". " + t(163), [](int x, int y) {
        for (size_t i = 0; i < TasterZellenListe.size(); ++i) {
            const ButtonCell& c = TasterZellenListe[i];
            if (!buttonValid(c.taster)) continue;
            const int w = plat::textWidth(kLabelFont, labelText(c.taster));
            if (x >= c.labelX - 5 && x <= c.labelX - 4 + w && y >= c.labelY - 2 && y <= c.labelY + 2) {
                TasterZelleAktuell = static_cast<int32_t>(i);
                return static_cast<int>(c.taster);
            }
        }
        return 0;
    });
    return n < 1 ? 0 : n;
}

void TasterBezeichnerVerschiebenPr(int32_t taster) {
    celltools::moveLabels<ButtonCell>(taster, {414, 444, 9, 2, 4}, TasterBezeichnerAnklickenPr, currentCell,
                                      buttonValid, labelText);
}

void TasterDurchgehenPr() {
    DurchgehenArt art;
    art.anzahl = kMaxDiagramButton;
    art.zellenAnzahl = [](int n) { return buttonValid(n) ? TasterTabelle[n].zellenAnzahl : 0; };
    art.ersteZelle = [](int n) { return TasterTabelle[n].ersteZelle; };
    art.listenLaenge = [] { return static_cast<int>(TasterZellenListe.size()); };
    art.aktuellSetzen = [](int i) { TasterZelleAktuell = i; };
    art.zellenPunkt = [](int i) { return std::make_pair(TasterZellenListe[i].x, TasterZellenListe[i].y); };
    art.beschreibung = [](int n) {
        const TasterDaten& d = TasterTabelle[n];
        std::string s = t(415) + "  " + plat::threeDigits(n);
        if (!d.name.empty()) s += " / " + d.name;
        if (d.adresse > 0) {
            s += ",  " + t(188) + std::to_string(d.bus) + ",  " + t(186) + plat::threeDigits(d.adresse) +
                 ",  ";
            s += d.bit != 0 ? t(187) + std::to_string(d.bit) : t(417) + d.muster1;
        }
        if (d.haltezeit > 0) s += "," + t(418) + plat::formatShownFraction(d.haltezeit / 1000.0, 2);
        if (d.gruppe > 0) s += "," + t(419) + std::to_string(d.gruppe);
        return s;
    };
    art.markieren = [](int n) {
        if (const ButtonCell* c = currentCell()) {
            objtools::ToolDrawing pass(kDiagrammBild);
            if (pass) TasterSymbolZeichnenPr(c->x, c->y, 1, c->colourOff, c->colourOn, 0, 0, n);
        }
        TasterMarkierenPr(n);
    };
    art.entfernen = [] { TasterMarkierungEntfernenPr(); };
    art.rechtsNachObjekt = true;
    objekteDurchgehen(art);
}

// ---- placing and commands ---------------------------------------------------------------------

int TasterPlatzierenPr(int32_t x, int32_t y) {
    loadColours();
    const int n = TasterEigenschaftenPr(0, 0, 0);
    if (n == 0) return 0;
    const TasterDaten& d = TasterTabelle[n];
    {
        objtools::ToolDrawing pass(kDiagrammBild);
        if (pass) TasterSymbolZeichnenPr(x, y, 1, TasterFarbeAus, TasterFarbeEin, d.adresse, d.haltezeit, n);
    }
    refreshDrawingArea();
    ButtonCell zelle;
    zelle.x = x;
    zelle.y = y;
    zelle.labelX = zelle.labelY = -100;
    zelle.colourOff = TasterFarbeAus;
    zelle.colourOn = TasterFarbeEin;
    zelle.taster = static_cast<int16_t>(n);
    TasterZellenListe.push_back(zelle);
    TasterZellenSortierenPr();
    for (size_t i = 0; i < TasterZellenListe.size(); ++i)
        if (TasterZellenListe[i].taster == n && TasterZellenListe[i].x == x && TasterZellenListe[i].y == y)
            TasterZelleAktuell = static_cast<int32_t>(i);
    celltools::firstLabelAtPointer(x, y, n);
    TasterBezeichnerVerschiebenPr(n);
    TasterZellenEintragenPr();
    refreshList();
    return 1;
}

void TasterZelleGitterLoeschenPr(int32_t taster) {
    const ButtonCell* c = currentCell();
    if (!c) return;
    const int cx = c->x / 5, cy = c->y / 5;
    if (!gridCell(cx, cy)) return;
    // The footprint the cell really has: 4 x 4 grid cells for large symbols.
    const bool gross = buttonSize > 10;
    const int von = gross ? -2 : -1, bis = gross ? 1 : 0;
    for (int x = cx + von; x <= cx + bis; ++x)
        for (int y = cy + von; y <= cy + bis; ++y)
            if (GridCell* z = gridCell(x, y); z && z->nummer == taster && z->art == ObjektTypTaster)
                z->nummer = z->art = z->index = 0;
}

void TasterZelleVerschiebenPr(int32_t taster) {
    ButtonCell* c = currentCell();
    if (!c) return;
    celltools::moveCell(
        *c, 415,
        [taster](int x, int y) {
            TasterSymbolZeichnenPr(x, y, 1, TasterFarbeAus, TasterFarbeEin, 0, 0, taster);
        },
        [taster] { TasterZelleGitterLoeschenPr(taster); }, [] { TasterZellenEintragenPr(); });
}

namespace {

void deleteButton(int n) {
    TasterDaten& d = TasterTabelle[n];
    TasterMarkierenPr(n);
    StatusMeldungPr(t(415) + " " + t(147));
    const std::string vorher = VorigeMeldung;
    if (!askYesNo(447, withTexts(476, shownName(n)))) {
        TasterMarkierungEntfernenPr();
        StatusMeldungPr(vorher);
        return;
    }
    const bool ganz =
        d.zellenAnzahl <= 1 || askYesNo(447, withTexts(477, shownName(n), std::to_string(d.zellenAnzahl)));
    if (ganz) {
        addressEntry(n, false);
        std::vector<ButtonCell> rest;
        for (const ButtonCell& c : TasterZellenListe)
            if (c.taster != n) rest.push_back(c);
        TasterZellenListe.swap(rest);
        const int16_t drehscheibe = d.drehscheibe;
        d = TasterDaten{};
        d.drehscheibe = drehscheibe;
    } else if (currentCell()) {
        TasterZelleGitterLoeschenPr(n);
        TasterZellenListe.erase(TasterZellenListe.begin() + TasterZelleAktuell);
    }
    TasterZelleAktuell = TasterZellenListe.empty() ? -1 : 0;
    TasterZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    TasterMarkierungEntfernenPr();
    editorRedraw();
    StatusMeldungPr(vorher);
}

void buttonAction(int aktion, int n, bool gepickt, bool labelPick) {
    if (!buttonValid(n)) return;
    if (aktion != 6 || !labelPick) {
        const int idx =
            aktion == 6 ? MausTreffer.TasterTeil : TasterTabelle[n].ersteZelle + MausTreffer.TasterTeil - 1;
        if (idx >= 0 && idx < static_cast<int>(TasterZellenListe.size())) TasterZelleAktuell = idx;
    }
    (void)gepickt;
    switch (aktion) {
        case 1:
            deleteButton(n);
            break;
        case 2:
            TasterZelleVerschiebenPr(n);
            break;
        case 5: {
            StatusMeldungPr(t(414) + " " + t(725));
            const std::string vorher = VorigeMeldung;
            if (const ButtonCell* c = currentCell()) {
                if (c->labelX != 0)
                    infoBox(414, t(450));
                else
                    TasterBezeichnerVerschiebenPr(n);
            }
            StatusMeldungPr(vorher);
            break;
        }
        case 6: {
            StatusMeldungPr(t(414) + " " + t(147));
            const std::string vorher = VorigeMeldung;
            if (askYesNo(414, withNumbers(478, n))) {
                if (ButtonCell* c = currentCell()) c->labelX = c->labelY = 0;
                editorRedraw();
            }
            StatusMeldungPr(vorher);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void TasterBefehlPr(int32_t aktion, int32_t nummer) {
    if (aktion != 1 && aktion != 2 && aktion != 5 && aktion != 6) return;
    if (nummer != 0) {
        buttonAction(aktion, nummer, false, false);
    } else {
        for (;;) {
            const int n = aktion == 6 ? TasterBezeichnerAnklickenPr(t(446)) : TasterAnklickenPr(t(445));
            if (n == 0) break;
            buttonAction(aktion, n, true, aktion == 6);
        }
    }
    StatusMeldungPr(t(31));
    confinePointer(false);
}

// ---- the dialog -------------------------------------------------------------------------------

void TasterFarbfeldAusPr(int32_t aus, int32_t ein, int32_t taster) {
    plat::createImage(115, 20, 20, 0xC0C0C0);
    {
        objtools::ToolDrawing pass(115);
        if (pass) TasterSymbolZeichnenPr(10, 10, 0, aus, ein, 0, 0, taster);
    }
    if (plat::gadgetExists(816)) plat::setGadgetImage(816, 115);
}

void TasterFarbfeldEinPr(int32_t aus, int32_t ein, int32_t taster) {
    plat::createImage(116, 20, 20, 0xC0C0C0);
    {
        objtools::ToolDrawing pass(116);
        if (pass) TasterSymbolZeichnenPr(10, 10, 1, aus, ein, 0, 0, taster);
    }
    if (plat::gadgetExists(817)) plat::setGadgetImage(817, 116);
}

bool TasterMusterPruefenPr(const std::string& text, int welches) {
    static const int kLaenge[4] = {0, 452, 453, 458};
    static const int kZeichen[4] = {0, 455, 456, 457};
    if (welches < 1 || welches > 3) return false;
    if (text.size() != 8) {
        infoBox(420, t(kLaenge[welches]));
        return false;
    }
    for (char c : text) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u != '0' && u != '1' && u != 'X') {
            infoBox(420, t(kZeichen[welches]));
            return false;
        }
    }
    return true;
}

namespace {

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

void fillDialog(int n, int zellenTaster) {
    AuswahlListeFuellenPr(782, static_cast<int16_t>(n >= 1 && n <= kMaxDiagramButton ? n : 0));
    for (int g : {786, 784, 785, 790, 791}) AuswahlListeFuellenPr(static_cast<int16_t>(g), 0);
    plat::setStringMaxLength(783, 6);
    for (int g : {787, 788, 789}) plat::setStringMaxLength(g, 8);
    TasterFarbfeldAusPr(TasterFarbeAus, TasterFarbeEin, zellenTaster);
    TasterFarbfeldEinPr(TasterFarbeAus, TasterFarbeEin, zellenTaster);
    plat::setActiveGadget(782);
    if (n < 1) {
        if (TasterLetzterBus > 0) plat::setGadgetText(786, std::to_string(TasterLetzterBus));
        return;
    }
    if (n <= 9521) {
        const int idx = TasterTabelle[n].ersteZelle + MausTreffer.TasterTeil - 1;
        if (idx >= 0 && idx < static_cast<int>(TasterZellenListe.size()) &&
            TasterZellenListe[idx].taster == n) {
            TasterZelleAktuell = idx;
            TasterMarkierenPr(n);
            plat::setGadgetText(782, std::to_string(n));
            objtools::setNameField(783, 6, TasterTabelle[n].name);
        }
    } else {
        plat::setGadgetText(671, t(620));
        plat::setGadgetText(782, std::to_string(n - 9522));
        plat::disableGadget(782, true);
        plat::disableGadget(783, true);
    }
    const TasterDaten& d = TasterTabelle[n];
    if (d.adresse > 0) {
        plat::setGadgetText(786, std::to_string(d.bus));
        plat::setGadgetText(784, std::to_string(d.adresse));
        if (d.bit < 1) {
            plat::setGadgetText(787, d.muster1);
            plat::setGadgetText(788, d.muster2);
            plat::setGadgetText(789, d.muster3);
        } else {
            plat::setGadgetText(785, std::to_string(d.bit));
        }
    }
    plat::setGadgetText(790, plat::formatShownFraction(d.haltezeit / 1000.0, 2));
    plat::setGadgetText(791, std::to_string(d.gruppe));
    if (const ButtonCell* c = currentCell()) {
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
    const long ms = std::lround(sekunden * 1000.0);
    return ms < 0 || ms > 32767 ? -1 : ms;
}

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

int TasterUebernehmenPr(int32_t alt, int8_t schranke) {
    int n = fieldNumber(782);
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
        if (d.zellenAnzahl == 0) {
            writeFields(n);
            addressEntry(n, true);
            TasterLetzterBus = d.bus;
            return n;
        }
        return plat::messageRequester(t(420), withNumbers(479, n), plat::MbYesNo | plat::MbIconQuestion) ==
                       plat::IdYes
                   ? n
                   : 0;
    }
    if (n == alt) {
        addressEntry(n, false);
        writeFields(n);
        addressEntry(n, true);
        if (ButtonCell* c = currentCell()) {
            c->colourOff = TasterFarbeAus;
            c->colourOn = TasterFarbeEin;
            if (n >= 9522 && n <= 9555) {
                const int s = n - 9522;
                const int e = SchrankeAktuellesElement;
                // The switch position kept in the barrier element follows the switch cell.
                if (e >= 0 && e < static_cast<int>(SchrankeZellenListe.size()) &&
                    SchrankeZellenListe[e].schranke == s) {
                    SchrankeZellenListe[e].setSwitchX(c->x);
                    SchrankeZellenListe[e].setSwitchY(c->y);
                }
                TasterZellenSortierenPr();
            }
        }
        return n;
    }
    if (d.zellenAnzahl > 0) {
        infoBox(420, t(461));
        return 0;
    }
    TasterDaten& a = TasterTabelle[alt];
    if (a.ersteZelle < 0 || a.ersteZelle >= static_cast<int>(TasterZellenListe.size()) || a.zellenAnzahl < 1)
        return 0;
    for (ButtonCell& c : TasterZellenListe)
        if (c.taster == alt) c.taster = static_cast<int16_t>(n);
    addressEntry(alt, false);
    d.bus = static_cast<int8_t>(bus);
    d.adresse = static_cast<int16_t>(adr);
    d.bit = static_cast<int8_t>(bit);
    d.ersteZelle = a.ersteZelle;
    d.zellenAnzahl = a.zellenAnzahl;
    d.name = a.name;
    d.haltezeit = a.haltezeit;
    d.muster1 = a.muster1;
    d.muster2 = a.muster2;
    d.muster3 = a.muster3;
    d.gruppe = a.gruppe;
    addressEntry(n, true);
    const int16_t drehscheibe = a.drehscheibe;
    a = TasterDaten{};
    a.drehscheibe = drehscheibe;
    TasterZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    editorRedraw();
    return n;
}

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
                objtools::discardEvents(21);
                TasterMarkierungEntfernenPr();
                StatusMeldungPr(amAnfang);
                confinePointer(false);
                return 0;
            }
            if (step.cancelled) {
                objtools::discardEvents(21);
                TasterMarkierungEntfernenPr();
                ergebnis = 0;
                fertig = true;
                continue;
            }
            if (e.kind != plat::EventGadget && !step.ok) continue;
            if (e.kind == plat::EventGadget) {
                switch (e.gadget) {
                    case 784:
                    case 785:
                    case 786:
                        if (e.type == plat::EtChange) plat::comboAutoComplete(e.gadget);
                        break;
                    case 816:
                    case 817: {
                        confinePointer(false);
                        int32_t& farbe = e.gadget == 816 ? TasterFarbeAus : TasterFarbeEin;
                        const int64_t neu =
                            plat::colourRequester(static_cast<plat::Colour>(farbe), kTasterFenster);
                        if (neu >= 0) farbe = static_cast<int32_t>(neu);
                        if (e.gadget == 816)
                            TasterFarbfeldAusPr(TasterFarbeAus, TasterFarbeEin, n);
                        else
                            TasterFarbfeldEinPr(TasterFarbeAus, TasterFarbeEin, n);
                        break;
                    }
                    case 825:
                        if (plat::gadgetState(825)) objtools::learnToggle(825, 786);
                        break;
                    default:
                        break;
                }
            }
            if (step.ok) {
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
