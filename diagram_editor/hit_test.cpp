// The editor's hit test: which object lies under a point of the diagram, with its trace on the
// picture (a red block, an outlined symbol, the list row) and its popup; the removal of the
// object tools' marker rings; the marked-block set of the rubber band.
#include <QFont>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "common/geometry.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "diagram_editor/tools/tools.h"
#include "diagram_editor/view.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/signal_labels.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"

MausTrefferDaten MausTreffer;
std::vector<MarkiertesObjekt> MarkierteObjektListe;
int16_t HervorgehobenerBlock = 0;
std::vector<MarkierungsFleckDaten> WeicheMarkierungListe;
std::vector<MarkierungsFleckDaten> SignalMarkierungListe;
std::vector<MarkierungsFleckDaten> TasterMarkierungListe;
std::vector<MarkierungsFleckDaten> LedMarkierungListe;
int8_t WeicheMarkiert = 0, SignalMarkiert = 0, TasterMarkiert = 0, LedMarkiert = 0;
int32_t MarkiertesObjektArt = 0, MarkiertesObjektNummer = 0;
std::vector<GezeigtesPopup> gezeigtePopups;

namespace {

constexpr int kLabelFont = 4;  // the font the diagram's labels are drawn in
constexpr int kTextFont = 33;  // a text's own font, loaded for measuring
constexpr int kGrenze = 1300;  // last cell of the grid
constexpr int kErstesFleckBild = 20000;
constexpr int kSchrankenTaster = 9522;

int naechstesFleckBild = kErstesFleckBild;

std::string namensTeil(const std::string& name) {
    return name.empty() ? std::string() : " (" + name + ")";
}

std::string adressTeil(int bus, int adresse, const std::string& bit) {
    if (adresse <= 0) return std::string();
    return "   [ " + std::to_string(bus) + ":" + std::to_string(adresse) + ":" + bit + " ] ";
}

// Shows popup `popup` with `titel` in its title entry, one pixel above and left of the mouse.
void popupZeigen(int popup, const std::string& titel) {
    plat::setMenuItemText(popup, popup == 33 ? 620 : popup * 1000, titel);
    const int x = plat::mouseScreenX() - 1, y = plat::mouseScreenY() - 1;
    gezeigtePopups.push_back({popup, titel, x, y});
    plat::displayPopupMenuReportingClose(popup, kEditorFenster, x, y);
}

// The first row of a list gadget whose column 1 holds `nummer`.
void zeileMitNummerWaehlen(int gadget, int nummer) {
    const int n = plat::countGadgetItems(gadget);
    for (int i = 0; i < n; ++i)
        if (std::atoi(plat::gadgetItemText(gadget, i, 1).c_str()) == nummer) {
            ListenZeileWaehlenPr(gadget, i);
            return;
        }
}

bool inBereich(int v, int a, int b) {
    return v >= a && v <= b;
}

// Widths of label and text strings, measured once per font and string: every hit test walks
// all labels and texts of the diagram. A font is told by its description, so a font loaded
// anew at another size or face gets a table of its own.
using BreitenTabelle = std::unordered_map<std::string, int>;
std::unordered_map<std::string, BreitenTabelle> breitenJeSchrift;

BreitenTabelle& labelBreiten() {
    QFont f;
    return breitenJeSchrift[plat::fontQFont(kLabelFont, f) ? "L" + f.key().toStdString() : std::string()];
}

int textBreite(BreitenTabelle& tabelle, const std::string& text) {
    const auto it = tabelle.find(text);
    if (it != tabelle.end()) return it->second;
    const int b = plat::textWidth(kLabelFont, text);
    tabelle.emplace(text, b);
    return b;
}

// A text's width in its own font (loaded as font 33 only when not measured before).
int eigeneTextBreite(const TextDaten& t) {
    const int groesse = static_cast<int>(std::lround(t.groesse));
    BreitenTabelle& tabelle = breitenJeSchrift["T" + t.schrift + '\x1f' + std::to_string(groesse) + '\x1f' +
                                               std::to_string(t.stil)];
    const auto it = tabelle.find(t.text);
    if (it != tabelle.end()) return it->second;
    plat::loadFont(kTextFont, t.schrift, groesse, t.stil);
    const int b = plat::textWidth(kTextFont, t.text);
    tabelle.emplace(t.text, b);
    return b;
}

// A straight or staircase line symbol near (mx, my).
bool linieGetroffen(const SymbolDaten& s, int mx, int my) {
    int x = s.x, y = s.y, x2 = s.x + s.width(), y2 = s.y + s.height();
    if (s.width() == 0 || s.height() == 0) {
        if (x > x2) std::swap(x, x2);
        if (y > y2) std::swap(y, y2);
        bool xTreffer = false, yTreffer = false;
        for (int i = x; i <= x2 && !xTreffer; ++i) xTreffer = std::abs(i - mx) <= 1;
        for (int j = y; j <= y2 && !yTreffer; ++j) yTreffer = inBereich(j, my - 2, my);
        return xTreffer && yTreffer;
    }
    if (x > x2) {
        std::swap(x, x2);
        std::swap(y, y2);
    }
    const double dx = std::abs(x2 - x), dy = std::abs(y2 - y);
    const int schritt = static_cast<int>(std::lround(std::fabs(dx / dy - 1)));
    const int richtung = y2 >= y ? 1 : -1;
    for (int i = x, j = y; i <= x2; i += schritt + 1, j += richtung)
        if (std::abs(i - mx) <= 1 && std::abs(j - my) <= 1) return true;
    return false;
}

void symbolMarkieren(const SymbolDaten& s) {
    const plat::Colour farbe = plat::red(static_cast<plat::Colour>(s.farbe)) < 64 ? 0xFF : 0xFFFFFF;
    {
        plat::DrawPass pass(kDiagrammBild);
        if (!pass) return;
        const int vorher = ZeichenDc;
        ZeichenDc = kDiagrammBild;
        switch (s.form) {
            case 2:
            case 20:
                plat::circleOutline(s.x, s.y, s.width(), farbe);
                break;
            case 1:
            case 10:
                plat::boxOutline(std::min<int>(s.x, s.x + s.width()), std::min<int>(s.y, s.y + s.height()),
                                 std::abs(s.width()) + 1, std::abs(s.height()) + 1, farbe);
                break;
            default:
                BildLinieZeichnenPr(s.x, s.y, s.x + s.width(), s.y + s.height(), s.lineThickness(),
                                    static_cast<int32_t>(farbe));
                break;
        }
        ZeichenDc = vorher;
    }
}

// The point under test: its pixels, its cell, whether popups are asked for, and the label widths.
struct Probe {
    int mx, my, x, y;
    int8_t popup;
    BreitenTabelle& breiten;
    const GridCell& cell() const { return GleisbildZellenTabelle[x][y]; }
};

// Label boxes reach from `top` to `bottom` pixels around the label's y: turnout, signal and
// push-button labels stand on that line, LED and display labels below it.
struct LabelRows {
    int top, bottom;
};
constexpr LabelRows kOnLine{-5, 5};
constexpr LabelRows kBelowLine{3, 10};

// A label shows the object's name, or its number when it has none.
std::string labelText(const std::string& name, int nummer) {
    return name.empty() ? std::to_string(nummer) : name;
}

// The label box: from one pixel left of the label to the end of its text. A vertical label is
// 7 pixels wide and reaches from 5 above to 20 below.
// The text (`text()` gives it) is measured only for a label whose rows and left edge take the
// point: a click walks every label, and measuring each the first time cost the first click
// after a load a measuring pass over the whole diagram.
template <class Text>
bool labelHit(const Probe& p, int lx, int ly, Text text, LabelRows rows, bool vertical = false) {
    if (vertical) return inBereich(p.mx, lx - 1, lx + 6) && inBereich(p.my, ly - 5, ly + 20);
    if (!inBereich(p.my, ly + rows.top, ly + rows.bottom) || p.mx < lx - 1) return false;
    return p.mx <= lx + textBreite(p.breiten, text());
}

// The position of the first element of `list` that `hit` finds under the point, or -1.
template <class Element, class Test>
int firstHit(const std::vector<Element>& list, Test hit) {
    for (size_t i = 0; i < list.size(); ++i)
        if (hit(list[i])) return static_cast<int>(i);
    return -1;
}

// A label hit names the object, and its list position as the part and the list index.
void recordLabelHit(int32_t& objekt, int32_t& teil, int nummer, int i, int art) {
    objekt = nummer;
    teil = i;
    MausTreffer.ListenIndex = i;
    MausTreffer.Art = art;
}

// A cell hit names the object and its cell, selects its row in the kind's list window (after the
// kind's marker rings are gone) and sets the hit kind.
void recordCellHit(int32_t& objekt, int32_t& teil, int nummer, int zelle, int fenster,
                   void (*markerEntfernen)(), int liste, int art) {
    objekt = nummer;
    teil = zelle;
    if (plat::windowExists(fenster)) {
        markerEntfernen();
        zeileMitNummerWaehlen(liste, nummer);
    }
    MausTreffer.Art = art;
}

// Each step of the search below answers whether its hit ended the search.

bool turnoutLabels(const Probe& p) {
    const int i = firstHit(WeicheZellenListe, [&](const TurnoutCell& c) {
        return turnoutInCapacity(c.weiche) &&
               labelHit(
                   p, c.labelX, c.labelY, [&c] { return labelText(WeicheTabelle[c.weiche].name, c.weiche); },
                   kOnLine, c.labelOrientation != 0);
    });
    if (i < 0) return false;
    const TurnoutCell& c = WeicheZellenListe[i];
    recordLabelHit(MausTreffer.WeicheBezeichner, MausTreffer.WeicheTeil, c.weiche, i, 5);
    if (p.popup)
        popupZeigen(10, T(480) + T(67) + T(118) + "  " + std::to_string(c.weiche) +
                            namensTeil(WeicheTabelle[c.weiche].name));
    return true;
}

bool turnoutCell(const Probe& p) {
    const GridCell& zelle = p.cell();
    if (zelle.art != 4 || !turnoutInCapacity(zelle.nummer)) return false;
    const WeicheDaten& w = WeicheTabelle[zelle.nummer];
    recordCellHit(MausTreffer.Weiche, MausTreffer.WeicheTeil, zelle.nummer, zelle.index, kWeicheListeFenster,
                  WeicheMarkierungEntfernenPr, 844, 4);
    if (p.popup)
        popupZeigen(9, T(118) + "  " + std::to_string(zelle.nummer) + namensTeil(w.name) +
                           adressTeil(w.bus, w.adresse, std::to_string(w.bit)));
    return true;
}

bool signalLabels(const Probe& p) {
    const int i = firstHit(SignalZellenListe, [&](const SignalCell& c) {
        return signalInCapacity(c.signal) &&
               labelHit(
                   p, c.labelX, c.labelY, [&c] { return labelText(SignalTabelle[c.signal].name, c.signal); },
                   kOnLine, signalLabelVertical(c));
    });
    if (i < 0) return false;
    const SignalCell& c = SignalZellenListe[i];
    recordLabelHit(MausTreffer.SignalBezeichner, MausTreffer.SignalTeil, c.signal, i, 8);
    if (p.popup)
        popupZeigen(13, T(480) + T(67) + T(119) + "  " + std::to_string(c.signal) +
                            namensTeil(SignalTabelle[c.signal].name));
    return true;
}

bool signalCell(const Probe& p) {
    const GridCell& zelle = p.cell();
    if (zelle.art != 7 || !signalInCapacity(zelle.nummer)) return false;
    const SignalDaten& s = SignalTabelle[zelle.nummer];
    recordCellHit(MausTreffer.Signal, MausTreffer.SignalTeil, zelle.nummer, zelle.index, kSignalListeFenster,
                  SignalMarkierungEntfernenPr, 845, 7);
    if (p.popup)
        popupZeigen(12, T(119) + "  " + std::to_string(zelle.nummer) + namensTeil(s.name) +
                            adressTeil(s.bus, s.adresse, std::to_string(s.bit)));
    return true;
}

// A barrier's two lines, `s` apart, along its orientation; other orientations are never hit.
bool barrierHit(const BarrierCell& c, int mx, int my) {
    const int s = c.spacing(), l = c.length();
    switch (c.orientation()) {
        case 1:
            return inBereich(mx, c.x, c.x + l) &&
                   (inBereich(my - c.y, -1, 2) || inBereich(my - s - c.y, -1, 2));
        case 3:
            return inBereich(my, c.y, c.y + l) &&
                   (inBereich(mx - c.x, -1, 2) || inBereich(mx - s - c.x, -1, 2));
        case 2:
        case 4:
            for (int k = c.x, j = c.y; k <= c.x + l; ++k, j += (c.orientation() == 2 ? -1 : 1))
                if ((mx == k || mx == k + s) && inBereich(my, j - 2, j + 3)) return true;
            return false;
        default:
            return false;
    }
}

bool barriers(const Probe& p) {
    const int i =
        firstHit(SchrankeZellenListe, [&](const BarrierCell& c) { return barrierHit(c, p.mx, p.my); });
    if (i < 0) return false;
    const BarrierCell& c = SchrankeZellenListe[i];
    MausTreffer.Schranke = c.schranke;
    MausTreffer.SchrankeElement = i;
    if (p.popup) {
        const int taster = kSchrankenTaster + c.schranke;
        const bool hatZellen = buttonInCapacity(taster) && TasterTabelle[taster].zellenAnzahl > 0;
        plat::disableMenuItem(34, 634, !hatZellen);
        plat::disableMenuItem(34, 636, hatZellen);
        popupZeigen(34, T(481) + " " + std::to_string(c.schranke));
    }
    return true;
}

bool buttonLabels(const Probe& p) {
    const int i = firstHit(TasterZellenListe, [&](const ButtonCell& c) {
        return buttonInCapacity(c.taster) && c.labelX > 0 &&
               labelHit(
                   p, c.labelX, c.labelY,
                   [&c] { return labelText(plat::trimBlanks(TasterTabelle[c.taster].name), c.taster); },
                   kOnLine);
    });
    if (i < 0) return false;
    recordLabelHit(MausTreffer.Taster, MausTreffer.TasterTeil, TasterZellenListe[i].taster, i, 11);
    if (p.popup) popupZeigen(16, T(480) + T(67) + T(482));
    return true;
}

// The three kinds of push-button cell: a push button of the diagram (up to 9500), a turntable's
// control button (9501-9521) and a barrier's switch (above 9521).
void pushButtonCell(const Probe& p, int n, int teil) {
    const TasterDaten& t = TasterTabelle[n];
    recordCellHit(MausTreffer.Taster, MausTreffer.TasterTeil, n, teil, kTasterListeFenster,
                  TasterMarkierungEntfernenPr, 846, 9);
    std::string titel = T(482) + "  " + std::to_string(n) + namensTeil(t.name) +
                        adressTeil(t.bus, t.adresse, t.bit > 0 ? std::to_string(t.bit) : t.muster1);
    if (t.gruppe > 0) titel += ", " + T(343) + std::to_string(t.gruppe);
    if (p.popup) popupZeigen(15, titel);
}

void turntableButtonCell(int n) {
    const int k = n - 9500;
    const int rollen[5] = {474, 484, 475, 485, 486};
    const int scheibe = buttonInCapacity(n) ? TasterTabelle[n].drehscheibe : 0;
    popupZeigen(33, T(482) + "  '" + T(rollen[(k - 1) % 5]) + "'  " + T(483) + std::to_string(scheibe));
}

void barrierSwitchCell(const Probe& p, int n) {
    MausTreffer.Schranke = n - kSchrankenTaster;
    if (p.popup) popupZeigen(34, T(481) + " " + std::to_string(MausTreffer.Schranke) + " " + T(482));
}

bool buttonCell(const Probe& p) {
    const GridCell& zelle = p.cell();
    if (zelle.art != 9 || zelle.nummer <= 0) return false;
    const int n = zelle.nummer;
    if (n <= 9500) {
        if (!buttonInCapacity(n)) return false;
        pushButtonCell(p, n, zelle.index);
    } else if (n <= 9521) {
        turntableButtonCell(n);
    } else {
        barrierSwitchCell(p, n);
    }
    return true;
}

bool ledLabels(const Probe& p) {
    const int i = firstHit(LedZellenListe, [&](const LedCell& c) {
        return ledInCapacity(c.led) && c.labelX > 0 &&
               labelHit(
                   p, c.labelX, c.labelY, [&c] { return labelText(LedTabelle[c.led].name, c.led); },
                   kBelowLine);
    });
    if (i < 0) return false;
    recordLabelHit(MausTreffer.Led, MausTreffer.LedTeil, LedZellenListe[i].led, i, 13);
    if (p.popup) popupZeigen(19, T(480) + T(67) + T(487));
    return true;
}

bool ledCell(const Probe& p) {
    const GridCell& zelle = p.cell();
    if (zelle.art != 12 || !ledInCapacity(zelle.nummer)) return false;
    const LedDaten& l = LedTabelle[zelle.nummer];
    recordCellHit(MausTreffer.Led, MausTreffer.LedTeil, zelle.nummer, zelle.index, kLedListeFenster,
                  LedMarkierungEntfernenPr, 847, 12);
    if (p.popup)
        popupZeigen(18, T(487) + "  " + std::to_string(zelle.nummer) + namensTeil(l.name) +
                            adressTeil(l.bus, l.adresse, std::to_string(l.bit)));
    return true;
}

bool texts(const Probe& p) {
    const int i = firstHit(TextListe, [&](const TextDaten& t) {
        // Measured only where the point lies in the text's rows, right of its left edge.
        return inBereich(p.my, t.y + 2, t.y + 13) && p.mx >= t.x - 5 && p.mx <= t.x + eigeneTextBreite(t) - 4;
    });
    if (i < 0) return false;
    MausTreffer.TextIndex = i;
    MausTreffer.ListenIndex = i;
    MausTreffer.Art = 14;
    if (p.popup) popupZeigen(21, T(500) + "  " + TextListe[i].text);
    return true;
}

// The hit kind of a graphic symbol under (mx, my); 0 when missed.
int symbolHit(const SymbolDaten& s, int mx, int my) {
    const int x2 = s.x + s.width(), y2 = s.y + s.height();
    if (s.form == 0 || inBereich(s.form, 30, 37) || inBereich(s.form, 50, 57)) {
        if (linieGetroffen(s, mx, my)) return 24;
    } else if (s.form == 1 || s.form == 10) {
        if (inBereich(mx, std::min<int>(s.x, x2), std::max<int>(s.x, x2)) &&
            inBereich(my, std::min<int>(s.y, y2), std::max<int>(s.y, y2)))
            return s.form == 1 ? 25 : 26;
    } else if (s.form == 2 || s.form == 20) {
        if (std::hypot(mx - s.x, my - s.y) <= s.width()) return s.form == 2 ? 27 : 28;
    }
    return 0;
}

// The text naming a found symbol's shape: line, rectangle or circle.
int shapeText(int art) {
    if (art == 24) return 488;
    return art <= 26 ? 560 : 489;
}

bool symbols(const Probe& p) {
    for (size_t i = 0; i < SymbolListe.size(); ++i) {
        const SymbolDaten& s = SymbolListe[i];
        const int art = symbolHit(s, p.mx, p.my);
        if (art == 0) continue;
        MausTreffer.Art = art;
        MausTreffer.SymbolGetroffen = 1;
        MausTreffer.Symbol = static_cast<int32_t>(i);
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        symbolMarkieren(s);
        if (p.popup) popupZeigen(23, T(490) + ":  " + T(shapeText(art)));
        return true;
    }
    return false;
}

bool displayLabels(const Probe& p) {
    const int i = firstHit(VAnzeigeZellenListe, [&](const DisplayCell& c) {
        return c.labelX > 0 && displayInCapacity(c.anzeige) &&
               labelHit(
                   p, c.labelX, c.labelY,
                   [&c] { return labelText(VAnzeigeTabelle[c.anzeige].name, c.anzeige); }, kBelowLine);
    });
    if (i < 0) return false;
    const DisplayCell& c = VAnzeigeZellenListe[i];
    MausTreffer.VAnzeige = c.anzeige;
    MausTreffer.VAnzeigeZelle = i;
    if (p.popup)
        popupZeigen(29, T(480) + T(67) + T(599) + "  " + std::to_string(c.anzeige) +
                            namensTeil(VAnzeigeTabelle[c.anzeige].name));
    return true;
}

// A display cell shows its popup even without the popup flag, and the search goes on to the
// blocks beneath.
bool displayCells(const Probe& p) {
    const int i = firstHit(VAnzeigeZellenListe, [&](const DisplayCell& c) {
        return inBereich(p.mx, c.x, c.x + c.breite) && inBereich(p.my - 1, c.y, c.y + c.hoehe);
    });
    if (i < 0) return false;
    const DisplayCell& c = VAnzeigeZellenListe[i];
    MausTreffer.VAnzeige = c.anzeige;
    MausTreffer.VAnzeigeZelle = i;
    const std::string name = displayInCapacity(c.anzeige) ? VAnzeigeTabelle[c.anzeige].name : std::string();
    popupZeigen(27, T(599) + std::to_string(c.anzeige) + namensTeil(name));
    return false;
}

// A block label plate or arrow whose list position plus 1 the second grid holds for the cell.
template <class Mark>
bool blockMarkHit(const Probe& p, const std::vector<Mark>& list, uint16_t position, int art, int popup,
                  const std::string& titel) {
    if (position == 0 || position > list.size()) return false;
    const size_t i = position - 1u;
    const Mark& e = list[i];
    MausTreffer.Block = e.block;
    MausTreffer.Art = art;
    MausTreffer.ListenIndex = static_cast<int32_t>(i);
    if (p.popup) {
        const std::string k = blockInCapacity(e.block) ? BlockTabelle[e.block].kuerzel : std::string();
        popupZeigen(popup, titel + " " + T(65) + " " + std::to_string(e.block) + namensTeil(k));
    }
    return true;
}

bool blockMarks(const Probe& p) {
    const auto& marken = BlockMarkenZellenTabelle[p.x][p.y];
    return blockMarkHit(p, BlockBezeichnerListe, marken[0], 2, 7, T(54)) ||
           blockMarkHit(p, BlockPfeilListe, marken[1], 3, 8, T(64));
}

// Block track on the cell or one cell right or below; a found block is drawn red. The search
// goes on to the turntables in every case.
bool blocks(const Probe& p) {
    const int x = p.x, y = p.y;
    const int nachbarn[4][2] = {{x, y}, {x, y + 1}, {x + 1, y}, {x + 1, y + 1}};
    for (const auto& n : nachbarn) {
        if (n[0] > kGrenze || n[1] > kGrenze) continue;
        const GridCell& c = GleisbildZellenTabelle[n[0]][n[1]];
        if (c.art != 1 || c.nummer <= 0) continue;
        MausTreffer.Block = c.nummer;
        MausTreffer.BlockSegment = c.index;
        break;
    }
    if (MausTreffer.Block > 0 && blockInCapacity(MausTreffer.Block)) {
        const int b = MausTreffer.Block;
        const BlockDaten& d = BlockTabelle[b];
        if (plat::windowExists(kBlockListeFenster)) zeileMitNummerWaehlen(842, b);
        GleisbildBlockZeichnenPr(b, 0xFF, 1);
        HervorgehobenerBlock = static_cast<int16_t>(b);
        MausTreffer.Art = 1;
        MausTreffer.ListenIndex = MausTreffer.BlockSegment;
        if (p.popup)
            popupZeigen(5, T(491) + "  " + std::to_string(b) + namensTeil(d.kuerzel) +
                               adressTeil(d.bus, d.adresse, std::to_string(d.bit)));
    }
    return false;
}

// The last step: a turntable's label or its disc, whose popups show without the popup flag too.
void turntables(const Probe& p) {
    for (int d = 1; d <= 4 && turntableInCapacity(d); ++d) {
        const DrehscheibeDaten& s = DrehscheibeTabelle[d];
        if (s.labelX() > 0 && inBereich(p.mx, s.labelX(), s.labelX() + 22) &&
            inBereich(p.my, s.labelY(), s.labelY() + 12)) {
            MausTreffer.DrehscheibeBezeichner = d;
            popupZeigen(32, T(492) + "  " + std::to_string(d));
            return;
        }
        if (s.mitteX > 0 && std::hypot(p.mx - s.mitteX, p.my - s.mitteY) <= s.radius()) {
            MausTreffer.Drehscheibe = d;
            popupZeigen(30, T(451) + "  " + std::to_string(d));
            return;
        }
    }
}

using Step = bool (*)(const Probe&);
constexpr Step kSteps[] = {turnoutLabels, turnoutCell,   signalLabels, signalCell, barriers,
                           buttonLabels,  buttonCell,    ledLabels,    ledCell,    texts,
                           symbols,       displayLabels, displayCells, blockMarks, blocks};

// The object searches of the normal hit test, in their order. False when a hit ended the search;
// true when it ran through the blocks and turntables, after which an unfound block resets the
// hover trace.
bool suchen(int mx, int my, int8_t popup) {
    const Probe p{mx, my, mx / 5, my / 5, popup, labelBreiten()};
    for (const Step step : kSteps)
        if (step(p)) return false;
    turntables(p);
    return true;
}

void fleckeZurueck(std::vector<MarkierungsFleckDaten>& liste, int8_t& flag) {
    {
        plat::DrawPass pass(kDiagrammBild);
        // Last first: where rings overlap, the older patch holds the picture as it was.
        for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
            if (pass) plat::drawImage(it->bild, it->x, it->y);
            plat::freeImage(it->bild);
        }
    }
    refreshDrawingArea();
    liste.clear();
    flag = 0;
}

}  // namespace

int ObjektUnterMausPr(int32_t mx, int32_t my, int8_t popup, int8_t sammeln) {
    if (sammeln) {
        if (mx < 0 || mx > kGrenze || my < 0 || my > kGrenze) return 0;
        const GridCell& c = GleisbildZellenTabelle[mx][my];
        if (c.art != 1 || c.nummer <= 0) return 0;
        for (const MarkiertesObjekt& m : MarkierteObjektListe)
            if (m.nummer == c.nummer && m.art == 1) return 0;
        MarkierteObjektListe.push_back({1, c.nummer});
        return 0;
    }
    HoverZuruecksetzenPr();
    MausTreffer.Art = 0;
    MausTreffer.ListenIndex = 0;
    MausTreffer.SymbolGetroffen = 0;
    MausTreffer.Block = MausTreffer.Weiche = MausTreffer.WeicheBezeichner = 0;
    MausTreffer.Signal = MausTreffer.SignalBezeichner = MausTreffer.Taster = MausTreffer.Led = 0;
    MausTreffer.VAnzeige = MausTreffer.Drehscheibe = MausTreffer.DrehscheibeBezeichner = 0;
    MausTreffer.Schranke = 0;
    MausTreffer.TextIndex = -1;
    const int x = mx / 5, y = my / 5;
    if (x >= 0 && x <= kGrenze && y >= 1 && y <= kGrenze) {
        if (HervorgehobenerBlock > 0) BlockFarbigZeichnenPr(HervorgehobenerBlock, 1, 1);
        if (!suchen(mx, my, popup)) return 0;
    }
    if (MausTreffer.Block == 0) HoverZuruecksetzenPr();
    return 0;
}

void HoverZuruecksetzenPr() {
    const int art = MausTreffer.Art;
    if (art == 1 && HervorgehobenerBlock > 0) {
        BlockFarbigZeichnenPr(HervorgehobenerBlock, 1, 1);
    } else if (art == 2 || art == 14 || (art >= 24 && art <= 28)) {
        MausTreffer.Art = 0;
        editorRedraw();
    }
}

namespace {
// Colours 0 and 1 are no colour values here: the callers mean "the block's plain colour", which
// is the free-block colour, or the colour of a block without address.
int32_t plainBlockColour(int32_t block) {
    return FarbTabelle[blockInCapacity(block) && BlockTabelle[block].adresse == 0 ? ColBlockNoAddress
                                                                                  : ColBlockFree];
}
}  // namespace

int BlockFarbigZeichnenPr(int32_t block, int32_t farbe, int8_t eigen) {
    if ((blockInCapacity(block) && BlockTabelle[block].adresse == 0) || farbe == 0 || farbe == 1)
        farbe = plainBlockColour(block);
    GleisbildBlockZeichnenPr(block, farbe, eigen);
    HervorgehobenerBlock = 0;
    return 0;
}

void dropMarkerPatches() {
    for (auto* liste :
         {&WeicheMarkierungListe, &SignalMarkierungListe, &TasterMarkierungListe, &LedMarkierungListe}) {
        for (const MarkierungsFleckDaten& f : *liste) plat::freeImage(f.bild);
        liste->clear();
    }
}

void forgetDiagramMarkers() {
    dropMarkerPatches();
    WeicheMarkiert = SignalMarkiert = TasterMarkiert = LedMarkiert = 0;
    HervorgehobenerBlock = 0;
    BlockListeLetzterBlock = 0;
    MarkierteObjektListe.clear();
    // The overview's mark names an object of the diagram that is gone.
    MarkiertesObjektArt = MarkiertesObjektNummer = 0;
}

void markierungsFleckMerken(std::vector<MarkierungsFleckDaten>& liste, int32_t mitteX, int32_t mitteY,
                            int32_t position) {
    // The square is clipped at the picture's edge; the patch remembers where it starts.
    const int x = std::max(0, mitteX - 25), y = std::max(0, mitteY - 25);
    const int w = std::min(mitteX + 25, plat::imageWidth(kDiagrammBild)) - x;
    const int h = std::min(mitteY + 25, plat::imageHeight(kDiagrammBild)) - y;
    if (w <= 0 || h <= 0) return;
    const int bild = naechstesFleckBild++;
    if (!plat::grabImage(bild, kDiagrammBild, x, y, w, h)) return;
    liste.push_back({bild, x, y, mitteX, mitteY, position});
}

void WeicheMarkierungEntfernenPr() {
    fleckeZurueck(WeicheMarkierungListe, WeicheMarkiert);
}
void SignalMarkierungEntfernenPr() {
    fleckeZurueck(SignalMarkierungListe, SignalMarkiert);
}
void TasterMarkierungEntfernenPr() {
    if (TasterMarkierungListe.empty()) {
        editorRedraw();
        TasterMarkiert = 0;
        return;
    }
    fleckeZurueck(TasterMarkierungListe, TasterMarkiert);
}
void LedMarkierungEntfernenPr() {
    fleckeZurueck(LedMarkierungListe, LedMarkiert);
}

void ObjektMarkierungEntfernenPr() {
    if (MarkiertesObjektNummer > 0) {
        switch (MarkiertesObjektArt) {
            case 1:
                BlockFarbigZeichnenPr(MarkiertesObjektNummer, 1, 1);
                break;
            case 4:
                WeicheMarkierungEntfernenPr();
                break;
            case 7:
                SignalMarkierungEntfernenPr();
                break;
            case 9:
                TasterMarkierungEntfernenPr();
                break;
            case 12:
                editorRedraw();
                break;
            default:
                break;  // other kinds are not marked from the overview
        }
    }
    MarkiertesObjektArt = 0;
    MarkiertesObjektNummer = 0;
}

void MarkierteObjekteAufhebenPr() {
    for (const MarkiertesObjekt& m : MarkierteObjektListe)
        if (m.art == 1) GleisbildBlockZeichnenPr(m.nummer, plainBlockColour(m.nummer), 1);
    MarkierteObjektListe.clear();
}

void MarkierteObjekteAufhebenMenuePr() {
    MarkierteObjekteAufhebenPr();
}

void ListenZeileWaehlenPr(int32_t gadget, int32_t zeile) {
    plat::selectListRow(gadget, zeile);
    plat::setActiveGadget(gadget);
}

void BlockEigenschaftenReihumPr() {
    for (;;) {
        const int32_t b = BlockAnklickenPr();
        plat::releasePointer();
        if (b <= 0) return;
        GleisbildBlockZeichnenPr(b, 0xFF, 1);
        HervorgehobenerBlock = static_cast<int16_t>(b);
        BlockDialogBlock = b;
        BlockEigenschaftenPr(b);
        BlockDialogBlock = 0;
        BlockFarbigZeichnenPr(b, 1, 1);
    }
}
