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
    plat::displayPopupMenu(popup, kEditorFenster, x, y);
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
    int x = s.x, y = s.y, x2 = s.x + s.wert1, y2 = s.y + s.wert3;
    if (s.wert1 == 0 || s.wert3 == 0) {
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
                plat::circleOutline(s.x, s.y, s.wert1, farbe);
                break;
            case 1:
            case 10:
                plat::boxOutline(std::min<int>(s.x, s.x + s.wert1), std::min<int>(s.y, s.y + s.wert3),
                                 std::abs(s.wert1) + 1, std::abs(s.wert3) + 1, farbe);
                break;
            default:
                BildLinieZeichnenPr(s.x, s.y, s.x + s.wert1, s.y + s.wert3, s.wert2,
                                    static_cast<int32_t>(farbe));
                break;
        }
        ZeichenDc = vorher;
    }
}

// The object searches of the normal hit test, in their order. False when a hit ended the search;
// true when it ran through the blocks and turntables, after which an unfound block resets the
// hover trace.
bool suchen(int mx, int my, int8_t popup) {
    const int x = mx / 5, y = my / 5;
    BreitenTabelle& breiten = labelBreiten();
    // Turnout labels.
    for (size_t i = 0; i < WeicheZellenListe.size(); ++i) {
        const TurnoutCell& c = WeicheZellenListe[i];
        if (!turnoutInCapacity(c.weiche)) continue;
        const WeicheDaten& w = WeicheTabelle[c.weiche];
        const std::string text = w.name.empty() ? std::to_string(c.weiche) : w.name;
        const int b = textBreite(breiten, text);
        const bool treffer =
            c.labelOrientation == 0
                ? inBereich(mx, c.labelX - 1, c.labelX + b) && inBereich(my, c.labelY - 5, c.labelY + 5)
                : inBereich(mx, c.labelX - 1, c.labelX + 6) && inBereich(my, c.labelY - 5, c.labelY + 20);
        if (!treffer) continue;
        MausTreffer.WeicheBezeichner = c.weiche;
        MausTreffer.WeicheTeil = static_cast<int32_t>(i);
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        MausTreffer.Art = 5;
        if (popup)
            popupZeigen(10, T(480) + T(67) + T(118) + "  " + std::to_string(c.weiche) + namensTeil(w.name));
        return false;
    }
    // Turnout cell.
    const GridCell& zelle = GleisbildZellenTabelle[x][y];
    if (zelle.art == 4 && turnoutInCapacity(zelle.nummer)) {
        const WeicheDaten& w = WeicheTabelle[zelle.nummer];
        MausTreffer.Weiche = zelle.nummer;
        MausTreffer.WeicheTeil = zelle.index;
        if (plat::windowExists(kWeicheListeFenster)) {
            WeicheMarkierungEntfernenPr();
            zeileMitNummerWaehlen(844, zelle.nummer);
        }
        MausTreffer.Art = 4;
        if (popup)
            popupZeigen(9, T(118) + "  " + std::to_string(zelle.nummer) + namensTeil(w.name) +
                               adressTeil(w.bus, w.adresse, std::to_string(w.bit)));
        return false;
    }
    // Signal labels.
    for (size_t i = 0; i < SignalZellenListe.size(); ++i) {
        const SignalCell& c = SignalZellenListe[i];
        if (!signalInCapacity(c.signal)) continue;
        const SignalDaten& s = SignalTabelle[c.signal];
        const std::string text = s.name.empty() ? std::to_string(c.signal) : s.name;
        const int b = textBreite(breiten, text);
        const bool treffer =
            !signalLabelVertical(c)
                ? inBereich(mx, c.labelX - 1, c.labelX + b) && inBereich(my, c.labelY - 5, c.labelY + 5)
                : inBereich(mx, c.labelX - 1, c.labelX + 6) && inBereich(my, c.labelY - 5, c.labelY + 20);
        if (!treffer) continue;
        MausTreffer.SignalBezeichner = c.signal;
        MausTreffer.SignalTeil = static_cast<int32_t>(i);
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        MausTreffer.Art = 8;
        if (popup)
            popupZeigen(13, T(480) + T(67) + T(119) + "  " + std::to_string(c.signal) + namensTeil(s.name));
        return false;
    }
    // Signal cell.
    if (zelle.art == 7 && signalInCapacity(zelle.nummer)) {
        const SignalDaten& s = SignalTabelle[zelle.nummer];
        MausTreffer.Signal = zelle.nummer;
        MausTreffer.SignalTeil = zelle.index;
        if (plat::windowExists(kSignalListeFenster)) {
            SignalMarkierungEntfernenPr();
            zeileMitNummerWaehlen(845, zelle.nummer);
        }
        MausTreffer.Art = 7;
        if (popup)
            popupZeigen(12, T(119) + "  " + std::to_string(zelle.nummer) + namensTeil(s.name) +
                                adressTeil(s.bus, s.adresse, std::to_string(s.bit)));
        return false;
    }
    // Barriers.
    for (size_t i = 0; i < SchrankeZellenListe.size(); ++i) {
        const BarrierCell& c = SchrankeZellenListe[i];
        const int s = c.wert5, l = c.wert4;
        bool treffer = false;
        switch (c.wert3) {
            case 1:
                treffer = inBereich(mx, c.x, c.x + l) &&
                          (inBereich(my - c.y, -1, 2) || inBereich(my - s - c.y, -1, 2));
                break;
            case 3:
                treffer = inBereich(my, c.y, c.y + l) &&
                          (inBereich(mx - c.x, -1, 2) || inBereich(mx - s - c.x, -1, 2));
                break;
            case 2:
            case 4:
                for (int k = c.x, j = c.y; k <= c.x + l && !treffer; ++k, j += (c.wert3 == 2 ? -1 : 1))
                    treffer = (mx == k || mx == k + s) && inBereich(my, j - 2, j + 3);
                break;
            default:
                break;  // other orientations are never hit
        }
        if (!treffer) continue;
        MausTreffer.Schranke = c.schranke;
        MausTreffer.SchrankeElement = static_cast<int32_t>(i);
        if (popup) {
            const int taster = kSchrankenTaster + c.schranke;
            const bool hatZellen = buttonInCapacity(taster) && TasterTabelle[taster].zellenAnzahl > 0;
            plat::disableMenuItem(34, 634, !hatZellen);
            plat::disableMenuItem(34, 636, hatZellen);
            popupZeigen(34, T(481) + " " + std::to_string(c.schranke));
        }
        return false;
    }
    // Push-button labels.
    for (size_t i = 0; i < TasterZellenListe.size(); ++i) {
        const ButtonCell& c = TasterZellenListe[i];
        if (!buttonInCapacity(c.taster) || c.labelX <= 0) continue;
        const TasterDaten& t = TasterTabelle[c.taster];
        const std::string name = plat::trimBlanks(t.name);
        const std::string text = name.empty() ? std::to_string(c.taster) : name;
        const int b = textBreite(breiten, text);
        if (!(inBereich(mx, c.labelX - 1, c.labelX + b) && inBereich(my, c.labelY - 5, c.labelY + 5)))
            continue;
        MausTreffer.Taster = c.taster;
        MausTreffer.TasterTeil = static_cast<int32_t>(i);
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        MausTreffer.Art = 11;
        if (popup) popupZeigen(16, T(480) + " " + T(67) + T(482));
        return false;
    }
    // Push-button cell.
    if (zelle.art == 9 && zelle.nummer > 0) {
        const int n = zelle.nummer;
        if (n <= 9500 && buttonInCapacity(n)) {
            const TasterDaten& t = TasterTabelle[n];
            MausTreffer.Taster = n;
            MausTreffer.TasterTeil = zelle.index;
            if (plat::windowExists(kTasterListeFenster)) {
                TasterMarkierungEntfernenPr();
                zeileMitNummerWaehlen(846, n);
            }
            std::string titel = T(482) + "  " + std::to_string(n) + namensTeil(t.name) +
                                adressTeil(t.bus, t.adresse, t.bit > 0 ? std::to_string(t.bit) : t.muster1);
            if (t.gruppe > 0) titel += ", " + T(343) + std::to_string(t.gruppe);
            MausTreffer.Art = 9;
            if (popup) popupZeigen(15, titel);
            return false;
        }
        if (n >= 9501 && n <= 9521) {
            const int k = n - 9500;
            const int rollen[5] = {474, 484, 475, 485, 486};
            const int scheibe = buttonInCapacity(n) ? TasterTabelle[n].drehscheibe : 0;
            popupZeigen(33,
                        T(482) + "  '" + T(rollen[(k - 1) % 5]) + "'  " + T(483) + std::to_string(scheibe));
            return false;
        }
        if (n > 9521) {
            MausTreffer.Schranke = n - kSchrankenTaster;
            if (popup) popupZeigen(34, T(481) + " " + std::to_string(MausTreffer.Schranke) + " " + T(482));
            return false;
        }
    }
    // LED labels.
    for (size_t i = 0; i < LedZellenListe.size(); ++i) {
        const LedCell& c = LedZellenListe[i];
        if (!ledInCapacity(c.led) || c.labelX <= 0) continue;
        const LedDaten& l = LedTabelle[c.led];
        const std::string text = l.name.empty() ? std::to_string(c.led) : l.name;
        const int b = textBreite(breiten, text);
        if (!(inBereich(mx, c.labelX - 1, c.labelX + b) && inBereich(my, c.labelY + 3, c.labelY + 10)))
            continue;
        MausTreffer.Led = c.led;
        MausTreffer.LedTeil = static_cast<int32_t>(i);
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        MausTreffer.Art = 13;
        if (popup) popupZeigen(19, T(480) + " " + T(67) + T(487));
        return false;
    }
    // LED cell.
    if (zelle.art == 12 && ledInCapacity(zelle.nummer)) {
        const LedDaten& l = LedTabelle[zelle.nummer];
        MausTreffer.Led = zelle.nummer;
        MausTreffer.LedTeil = zelle.index;
        if (plat::windowExists(kLedListeFenster)) {
            LedMarkierungEntfernenPr();
            zeileMitNummerWaehlen(847, zelle.nummer);
        }
        MausTreffer.Art = 12;
        if (popup)
            popupZeigen(18, T(487) + "  " + std::to_string(zelle.nummer) + namensTeil(l.name) +
                                adressTeil(l.bus, l.adresse, std::to_string(l.bit)));
        return false;
    }
    // Texts.
    for (size_t i = 0; i < TextListe.size(); ++i) {
        const TextDaten& t = TextListe[i];
        const int b = eigeneTextBreite(t);
        if (!(inBereich(mx, t.x - 5, t.x + b - 4) && inBereich(my, t.y + 2, t.y + 13))) continue;
        MausTreffer.TextIndex = static_cast<int32_t>(i);
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        MausTreffer.Art = 14;
        if (popup) popupZeigen(21, T(500) + "  " + t.text);
        return false;
    }
    // Graphic symbols.
    for (size_t i = 0; i < SymbolListe.size(); ++i) {
        const SymbolDaten& s = SymbolListe[i];
        int art = 0, formText = 0;
        const int x2 = s.x + s.wert1, y2 = s.y + s.wert3;
        if (s.form == 0 || inBereich(s.form, 30, 37) || inBereich(s.form, 50, 57)) {
            if (linieGetroffen(s, mx, my)) art = 24, formText = 488;
        } else if (s.form == 1 || s.form == 10) {
            if (inBereich(mx, std::min<int>(s.x, x2), std::max<int>(s.x, x2)) &&
                inBereich(my, std::min<int>(s.y, y2), std::max<int>(s.y, y2)))
                art = s.form == 1 ? 25 : 26, formText = 560;
        } else if (s.form == 2 || s.form == 20) {
            if (std::hypot(mx - s.x, my - s.y) <= s.wert1) art = s.form == 2 ? 27 : 28, formText = 489;
        }
        if (art == 0) continue;
        MausTreffer.Art = art;
        MausTreffer.SymbolGetroffen = 1;
        MausTreffer.Symbol = static_cast<int32_t>(i);
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        symbolMarkieren(s);
        if (popup) popupZeigen(23, T(490) + ":  " + T(formText));
        return false;
    }
    // Display labels.
    for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i) {
        const DisplayCell& c = VAnzeigeZellenListe[i];
        if (c.labelX <= 0 || !displayInCapacity(c.anzeige)) continue;
        const std::string& name = VAnzeigeTabelle[c.anzeige].name;
        const std::string text = name.empty() ? std::to_string(c.anzeige) : name;
        const int b = textBreite(breiten, text);
        if (!(inBereich(mx, c.labelX - 1, c.labelX + b) && inBereich(my, c.labelY + 3, c.labelY + 10)))
            continue;
        MausTreffer.VAnzeige = c.anzeige;
        MausTreffer.VAnzeigeZelle = static_cast<int32_t>(i);
        if (popup)
            popupZeigen(29, T(480) + T(67) + T(599) + "  " + std::to_string(c.anzeige) + namensTeil(name));
        return false;
    }
    // Display cells: the search goes on to the blocks beneath.
    for (size_t i = 0; i < VAnzeigeZellenListe.size(); ++i) {
        const DisplayCell& c = VAnzeigeZellenListe[i];
        if (!(inBereich(mx, c.x, c.x + c.breite) && inBereich(my - 1, c.y, c.y + c.hoehe))) continue;
        MausTreffer.VAnzeige = c.anzeige;
        MausTreffer.VAnzeigeZelle = static_cast<int32_t>(i);
        const std::string name =
            displayInCapacity(c.anzeige) ? VAnzeigeTabelle[c.anzeige].name : std::string();
        popupZeigen(27, T(599) + std::to_string(c.anzeige) + namensTeil(name));
        break;
    }
    // Block labels and arrows: the second grid holds, for every cell a label plate or an
    // arrow glyph covers, its list position plus 1.
    const uint16_t bezeichner = BlockMarkenZellenTabelle[x][y][0];
    const uint16_t pfeil = BlockMarkenZellenTabelle[x][y][1];
    if (bezeichner != 0 && bezeichner <= BlockBezeichnerListe.size()) {
        const size_t i = bezeichner - 1u;
        const BlockLabel& e = BlockBezeichnerListe[i];
        MausTreffer.Block = e.block;
        MausTreffer.Art = 2;
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        if (popup) {
            const std::string k = blockInCapacity(e.block) ? BlockTabelle[e.block].kuerzel : std::string();
            popupZeigen(7, T(54) + " " + T(65) + " " + std::to_string(e.block) + namensTeil(k));
        }
        return false;
    }
    if (pfeil != 0 && pfeil <= BlockPfeilListe.size()) {
        const size_t i = pfeil - 1u;
        const BlockArrow& e = BlockPfeilListe[i];
        MausTreffer.Block = e.block;
        MausTreffer.Art = 3;
        MausTreffer.ListenIndex = static_cast<int32_t>(i);
        if (popup) {
            const std::string k = blockInCapacity(e.block) ? BlockTabelle[e.block].kuerzel : std::string();
            popupZeigen(8, T(64) + " " + T(65) + " " + std::to_string(e.block) + namensTeil(k));
        }
        return false;
    }
    // Block track on the cell or one cell right or below.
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
        if (popup)
            popupZeigen(5, T(491) + "  " + std::to_string(b) + namensTeil(d.kuerzel) +
                               adressTeil(d.bus, d.adresse, std::to_string(d.bit)));
    }
    // Turntables.
    for (int d = 1; d <= 4 && turntableInCapacity(d); ++d) {
        const DrehscheibeDaten& s = DrehscheibeTabelle[d];
        if (s.zeichenWert3 > 0 && inBereich(mx, s.zeichenWert3, s.zeichenWert3 + 22) &&
            inBereich(my, s.zeichenWert4, s.zeichenWert4 + 12)) {
            MausTreffer.DrehscheibeBezeichner = d;
            popupZeigen(32, T(492) + "  " + std::to_string(d));
            return true;
        }
        if (s.mitteX > 0 && std::hypot(mx - s.mitteX, my - s.mitteY) <= s.zeichenWert1) {
            MausTreffer.Drehscheibe = d;
            popupZeigen(30, T(451) + "  " + std::to_string(d));
            return true;
        }
    }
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

void forgetDiagramMarkers() {
    for (auto* liste :
         {&WeicheMarkierungListe, &SignalMarkierungListe, &TasterMarkierungListe, &LedMarkierungListe}) {
        for (const MarkierungsFleckDaten& f : *liste) plat::freeImage(f.bild);
        liste->clear();
    }
    WeicheMarkiert = SignalMarkiert = TasterMarkiert = LedMarkiert = 0;
    HervorgehobenerBlock = 0;
    BlockListeLetzterBlock = 0;
    MarkierteObjektListe.clear();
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
        if (plat::windowExists(kBlockListeFenster)) BlockListeFensterPr(0);
        BlockFarbigZeichnenPr(b, 1, 1);
    }
}
