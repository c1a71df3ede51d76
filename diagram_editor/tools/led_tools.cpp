// LED indicators on the diagram: placing a lamp, the commands of the LED menu, the picks,
// label move and step-through of LEDs, and the LED dialog (window 47).
#include <string>

#include "common/shared_preferences.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/editor_calls_ahead.h"
#include "diagram_editor/tools/cell_tools.h"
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

using objtools::askYesNo;
using objtools::fieldNumber;
using objtools::infoBox;
using objtools::t;
using objtools::withNumbers;
using objtools::withTexts;

int32_t LedFarbeAus = 0x80;
int32_t LedFarbeEin = 0x4040FF;
int8_t LedLetzterBus = 0;

namespace {

constexpr int kLedFenster = 47;
constexpr int kLabelFont = 1;
constexpr int kDialogFont = 10;
constexpr int kHeadingFont = 11;
// The cell count of an LED is a signed byte in the file.
constexpr int kMaxLedCells = 127;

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

LedCell* currentCell() {
    if (LedZelleAktuell < 0 || LedZelleAktuell >= static_cast<int>(LedZellenListe.size())) return nullptr;
    return &LedZellenListe[LedZelleAktuell];
}

std::string labelText(int n) {
    return LedTabelle[n].name.empty() ? std::to_string(n) : LedTabelle[n].name;
}

std::string shownName(int n) {
    return objtools::numberAndName(n, LedTabelle[n].name);
}

void refreshList() {
    if (plat::windowExists(kLedListeFenster)) LedListeFensterPr(0);
}

// The address index follows every address the dialog writes, for a new LED and for a
// changed one as for a renumbered one: the address overview and the conflict check read the
// index, and a later delete takes out only the entry it finds there.
void addressEntry(int n, bool add) {
    const LedDaten& d = LedTabelle[n];
    if (d.adresse < 1 || d.bit < 1) return;
    if (add)
        AdressEintragHinzufuegenPr(ObjektTypLed, n, d.bus, d.adresse, d.bit - 1);
    else
        AdressEintragEntfernenPr(ObjektTypLed, n, d.bus, d.adresse, d.bit - 1);
}

}  // namespace

int LedAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    const int n = pickByClick(busy, prompt + ". " + t(163), [](int x, int y) {
        const GridCell* z = gridCell(x / 5, y / 5);
        if (!z || z->art != ObjektTypLed) return 0;
        MausTreffer.LedTeil = z->index;
        return static_cast<int>(z->nummer);
    });
    return n < 1 ? 0 : n;
}

int LedBezeichnerAnklickenPr(const std::string& prompt) {
    static int8_t busy = 0;
    const int n = pickByClick(busy, prompt + ". " + t(163), [](int x, int y) {
        for (size_t i = 0; i < LedZellenListe.size(); ++i) {
            const LedCell& c = LedZellenListe[i];
            if (!ledValid(c.led)) continue;
            const int w = plat::textWidth(kLabelFont, labelText(c.led));
            if (x >= c.labelX - 5 && x <= c.labelX - 4 + w && y >= c.labelY + 2 && y <= c.labelY + 8) {
                LedZelleAktuell = static_cast<int32_t>(i);
                return static_cast<int>(c.led);
            }
        }
        return 0;
    });
    return n < 1 ? 0 : n;
}

void LedBezeichnerVerschiebenPr(int32_t led) {
    celltools::moveLabels<LedCell>(led, {514, 521, 12, 0, 0}, LedBezeichnerAnklickenPr, currentCell, ledValid,
                                   labelText);
}

void LedDurchgehenPr() {
    DurchgehenArt art;
    art.anzahl = kLedMax;
    art.zellenAnzahl = [](int n) { return ledValid(n) ? LedTabelle[n].zellenAnzahl : 0; };
    art.ersteZelle = [](int n) { return LedTabelle[n].ersteZelle; };
    art.listenLaenge = [] { return static_cast<int>(LedZellenListe.size()); };
    art.aktuellSetzen = [](int i) { LedZelleAktuell = i; };
    art.zellenPunkt = [](int i) {
        return std::make_pair<int, int>(LedZellenListe[i].x, LedZellenListe[i].y);
    };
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
    art.entfernen = [] { LedMarkierungEntfernenPr(); };
    art.rechtsNachObjekt = true;
    objekteDurchgehen(art);
}

int LedPlatzierenPr(int32_t x, int32_t y) {
    loadColours();
    const int n = LedEigenschaftenPr(0, 0);
    if (n == 0) return 0;
    {
        objtools::ToolDrawing pass(kDiagrammBild);
        if (pass) LedLampeZeichnenPr(x, y, 1, LedFarbeAus, LedFarbeEin, 1);
    }
    refreshDrawingArea();
    LedCell zelle;
    zelle.x = static_cast<int16_t>(x);
    zelle.y = static_cast<int16_t>(y);
    zelle.labelX = zelle.labelY = -100;
    zelle.colourOff = LedFarbeAus;
    zelle.colourOn = LedFarbeEin;
    zelle.led = static_cast<int16_t>(n);
    LedZellenListe.push_back(zelle);
    ++LedTabelle[n].zellenAnzahl;
    LedZellenSortierenPr();
    for (size_t i = 0; i < LedZellenListe.size(); ++i)
        if (LedZellenListe[i].led == n && LedZellenListe[i].x == x && LedZellenListe[i].y == y)
            LedZelleAktuell = static_cast<int32_t>(i);
    celltools::firstLabelAtPointer(x, y, n);
    LedBezeichnerVerschiebenPr(n);
    LedZellenEintragenPr();
    refreshList();
    return 1;
}

void LedZelleGitterLoeschenPr(int32_t led) {
    const LedCell* c = currentCell();
    if (!c) return;
    const int cx = c->x / 5, cy = c->y / 5;
    for (int x = cx - 1; x <= cx; ++x)
        for (int y = cy - 1; y <= cy; ++y)
            if (GridCell* z = gridCell(x, y); z && z->nummer == led && z->art == ObjektTypLed)
                z->nummer = z->art = z->index = 0;
}

void LedZelleVerschiebenPr() {
    LedCell* c = currentCell();
    if (!c) return;
    const int led = c->led;
    celltools::moveCell(
        *c, 209, [](int x, int y) { LedLampeZeichnenPr(x, y, 1, LedFarbeAus, LedFarbeEin, 1); },
        [led] { LedZelleGitterLoeschenPr(led); }, [] { LedZellenEintragenPr(); });
}

namespace {

void deleteLed(int n) {
    LedDaten& d = LedTabelle[n];
    LedMarkierenPr(n);
    StatusMeldungPr(t(209) + " " + t(147));
    const std::string vorher = VorigeMeldung;
    if (!askYesNo(524, withTexts(540, shownName(n)))) {
        LedMarkierungEntfernenPr();
        StatusMeldungPr(vorher);
        return;
    }
    const bool ganz =
        d.zellenAnzahl <= 1 || askYesNo(524, withTexts(541, shownName(n), std::to_string(d.zellenAnzahl)));
    if (ganz) {
        addressEntry(n, false);
        std::vector<LedCell> rest;
        for (const LedCell& c : LedZellenListe)
            if (c.led != n) rest.push_back(c);
        LedZellenListe.swap(rest);
        d = LedDaten{};
    } else if (currentCell()) {
        LedZelleGitterLoeschenPr(n);
        LedZellenListe.erase(LedZellenListe.begin() + LedZelleAktuell);
    }
    LedZelleAktuell = LedZellenListe.empty() ? -1 : 0;
    LedZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    LedMarkierungEntfernenPr();
    editorRedraw();
    StatusMeldungPr(vorher);
}

void ledAction(int aktion, int n, bool labelPick) {
    if (!ledValid(n)) return;
    if (aktion != 6 || !labelPick) {
        const int idx =
            aktion == 6 ? MausTreffer.LedTeil : LedTabelle[n].ersteZelle + MausTreffer.LedTeil - 1;
        if (idx >= 0 && idx < static_cast<int>(LedZellenListe.size())) LedZelleAktuell = idx;
    }
    switch (aktion) {
        case 1:
            deleteLed(n);
            break;
        case 2:
            LedZelleVerschiebenPr();
            break;
        case 5: {
            StatusMeldungPr(t(514) + " " + t(725));
            const std::string vorher = VorigeMeldung;
            if (const LedCell* c = currentCell()) {
                if (c->labelX != 0)
                    infoBox(514, t(528));
                else
                    LedBezeichnerVerschiebenPr(n);
            }
            StatusMeldungPr(vorher);
            break;
        }
        case 6: {
            StatusMeldungPr(t(514) + " " + t(147));
            const std::string vorher = VorigeMeldung;
            if (askYesNo(514, withNumbers(542, n))) {
                if (LedCell* c = currentCell()) c->labelX = c->labelY = 0;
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

void LedBefehlPr(int32_t aktion, int32_t nummer) {
    if (aktion != 1 && aktion != 2 && aktion != 5 && aktion != 6) return;
    if (nummer != 0) {
        ledAction(aktion, nummer, false);
    } else {
        for (;;) {
            const int n = aktion == 6 ? LedBezeichnerAnklickenPr(t(522)) : LedAnklickenPr(t(523));
            if (n == 0) break;
            ledAction(aktion, n, aktion == 6);
        }
    }
    confinePointer(false);
    StatusMeldungPr(t(31));
}

// ---- the dialog -------------------------------------------------------------------------------

void LedFarbfeldAusPr(int32_t aus, int32_t ein) {
    plat::createImage(115, 20, 20, 0xC0C0C0);
    {
        objtools::ToolDrawing pass(115);
        if (pass) TasterSymbolZeichnenPr(10, 10, 0, aus, ein, 0, 0, 0);
    }
    if (plat::gadgetExists(818)) plat::setGadgetImage(818, 115);
}

void LedFarbfeldEinPr(int32_t aus, int32_t ein) {
    plat::createImage(116, 20, 20, 0xC0C0C0);
    {
        objtools::ToolDrawing pass(116);
        if (pass) TasterSymbolZeichnenPr(10, 10, 1, aus, ein, 0, 0, 0);
    }
    if (plat::gadgetExists(819)) plat::setGadgetImage(819, 116);
}

namespace {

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
    setStringMaxLength(793, 6);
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

void writeFields(int n) {
    LedDaten& d = LedTabelle[n];
    d.bus = static_cast<int16_t>(fieldNumber(796));
    d.adresse = static_cast<int16_t>(fieldNumber(794));
    d.bit = static_cast<int16_t>(fieldNumber(795));
    d.name = plat::trimSpaces(plat::gadgetText(793));
}

}  // namespace

int LedUebernehmenPr(int32_t alt) {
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
    LedDaten& d = LedTabelle[n];
    if (alt < 1) {
        if (d.zellenAnzahl == 0) {
            writeFields(n);
            addressEntry(n, true);
            LedLetzterBus = static_cast<int8_t>(d.bus);
            return n;
        }
        if (d.zellenAnzahl >= kMaxLedCells) {
            infoBox(527, withNumbers(401, n, kMaxLedCells));
            return 0;
        }
        return plat::messageRequester(t(527), withNumbers(543, n), plat::MbYesNo | plat::MbIconQuestion) ==
                       plat::IdYes
                   ? n
                   : 0;
    }
    if (n == alt) {
        addressEntry(n, false);
        writeFields(n);
        addressEntry(n, true);
        if (LedCell* c = currentCell()) {
            c->colourOff = LedFarbeAus;
            c->colourOn = LedFarbeEin;
        }
        return n;
    }
    if (d.zellenAnzahl > 0) {
        infoBox(527, t(531));
        return 0;
    }
    LedDaten& a = LedTabelle[alt];
    if (a.ersteZelle < 0 || a.ersteZelle >= static_cast<int>(LedZellenListe.size()) || a.zellenAnzahl < 1)
        return 0;
    for (LedCell& c : LedZellenListe)
        if (c.led == alt) c.led = static_cast<int16_t>(n);
    addressEntry(alt, false);
    writeFields(n);
    d.ersteZelle = a.ersteZelle;
    d.zellenAnzahl = a.zellenAnzahl;
    addressEntry(n, true);
    a = LedDaten{};
    LedZellenSortierenPr();
    GleisbildZellenAufbauenPr();
    editorRedraw();
    return n;
}

namespace {

// The full redraw wipes the rings: their saved patches are dropped, never pasted back later.
void redrawWithoutMarkers() {
    editorRedraw();
    for (MarkierungsFleckDaten& f : LedMarkierungListe) plat::freeImage(f.bild);
    LedMarkierungListe.clear();
}

}  // namespace

int LedEigenschaftenPr(int32_t led, int8_t pick) {
    loadColours();
    StatusMeldungPr(t(527));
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
            const int idx = LedTabelle[n].ersteZelle + MausTreffer.LedTeil - 1;
            if (idx >= 0 && idx < static_cast<int>(LedZellenListe.size()) && LedZellenListe[idx].led == n) {
                LedZelleAktuell = idx;
                LedMarkierenPr(n);
                plat::setGadgetText(792, std::to_string(n));
                objtools::setNameField(793, 6, LedTabelle[n].name);
                const LedDaten& d = LedTabelle[n];
                if (d.adresse > 0) {
                    plat::setGadgetText(794, std::to_string(d.adresse));
                    plat::setGadgetText(796, std::to_string(d.bus));
                    plat::setGadgetText(795, std::to_string(d.bit));
                }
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
                LedMarkierungEntfernenPr();
                ergebnis = 0;
                fertig = true;
                continue;
            }
            if (e.kind == plat::EventGadget) {
                switch (e.gadget) {
                    case 794:
                    case 795:
                    case 796:
                        if (e.type == plat::EtChange) plat::comboAutoComplete(e.gadget);
                        break;
                    case 818:
                    case 819: {
                        confinePointer(false);
                        int32_t& farbe = e.gadget == 818 ? LedFarbeAus : LedFarbeEin;
                        const int64_t neu =
                            plat::colourRequester(static_cast<plat::Colour>(farbe), kLedFenster);
                        if (neu >= 0) farbe = static_cast<int32_t>(neu);
                        if (e.gadget == 818)
                            LedFarbfeldAusPr(LedFarbeAus, LedFarbeEin);
                        else
                            LedFarbfeldEinPr(LedFarbeAus, LedFarbeEin);
                        break;
                    }
                    case 828:
                        if (plat::gadgetState(828)) objtools::learnToggle(828, 796);
                        break;
                    default:
                        break;
                }
            }
            if (step.ok) {
                const bool ersteAdresse = n > 0 && LedTabelle[n].adresse == 0 && fieldNumber(794) != 0;
                const int r = LedUebernehmenPr(n);
                refreshList();
                if (n > 0) {
                    if (ersteAdresse || LedMarkiert == 0) {
                        redrawWithoutMarkers();
                    } else {
                        LedMarkierungEntfernenPr();
                    }
                }
                if (r != 0) {
                    plat::closeWindow(kLedFenster);
                    ergebnis = r;
                    fertig = true;
                }
            }
        }
        if (!pick || ergebnis != 0) break;
    }
    confinePointer(false);
    StatusMeldungPr(vorher);
    return ergebnis;
}
