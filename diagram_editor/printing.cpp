// Printing of the editor: the visible part of the diagram as a picture, and the object lists
// of the list windows as tables on as many pages as they need.
#include "diagram_editor/printing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "common/geometry.h"
#include "diagram_editor/calls_ahead.h"
#include "diagram_editor/editor.h"
#include "editors/print_setup.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/printing.h"
#include "platform/text.h"

namespace {

constexpr int kDruckKopie = 2;  // image 2: the copy of the visible part

// The list gadgets whose rows are printed; what a list shows at that moment decides which rows
// appear and in which order.
constexpr int kListeBloecke = 842;
constexpr int kListeWeichen = 844;
constexpr int kListeSignale = 845;
constexpr int kListeTaster = 846;
constexpr int kListeLeds = 847;
constexpr int kListeAdressen = 848;

// The number in three digits; a longer number in full.
std::string drei(int n) {
    std::string s = std::to_string(n);
    // 7 becomes 007 and 1203 stays as it is. Negative numbers are left alone, because the zeros
    // would land in front of the minus sign.
    if (n >= 0 && s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

std::string ohneDoppelpunkt(std::string s) {
    // Removes each colon, not just a trailing one, and works on the function's own copy of the
    // text.
    s.erase(std::remove(s.begin(), s.end(), ':'), s.end());
    return s;
}

void schrift(int groesse) {
    plat::printFontPoints("verdana", groesse);
}

void text(float xMm, float yMm, const std::string& s) {
    plat::printText(DruckMmXPr(xMm), DruckMmYPr(yMm), s);
}

// Seven one-pixel lines from 1 to 190 mm, the first at `obenPx`.
void balken(int obenPx) {
    // The thickness is counted in pixels, so the bar prints thinner in millimetres on a printer
    // with a higher resolution.
    for (int i = 0; i < 7; ++i) plat::printLine(DruckMmXPr(1), obenPx + i, DruckMmXPr(190), obenPx + i);
}

void fuss(int balkenOben, int seite) {
    balken(balkenOben);
    schrift(60);
    // The bar covers offsets 0 to 6, so the text starts with three free pixels below it.
    const int y = balkenOben + 10;
    // Starts 6 mm left of the page middle, which roughly centres a short text; the real text width
    // is not measured.
    plat::printText(DruckSeiteDaten.breitePixel / 2 - DruckMmXPr(6), y, T(708) + std::to_string(seite));
    plat::printText(DruckMmXPr(3), y, plat::formatDate("%dd.%mm.%yyyy"));
}

void kopf(const std::vector<std::pair<float, std::string>>& ueberschriften) {
    schrift(60);
    text(10, 5, T(964) + GleisbildDateiName);
    balken(DruckMmYPr(11) + 3);
    schrift(75);
    for (const auto& u : ueberschriften) text(u.first, 13, u.second);
    balken(DruckMmYPr(18) + 3);
    // Stays set for the rows, which choose no font themselves. The foot switches to 60, so the
    // head has to run again before the first row of a new page.
    schrift(70);
}

// The rows of a list gadget by the object number in its column 1, in their shown order.
std::vector<int> zeilenNummern(int liste) {
    std::vector<int> nummern;
    const int n = plat::countGadgetItems(liste);
    for (int i = 0; i < n; ++i)
        nummern.push_back(static_cast<int>(plat::parseIntPrefix(plat::gadgetItemText(liste, i, 1))));
    return nummern;
}

}  // namespace

int druckSeitenRahmen(const std::string& jobTitel, int zeilen, const std::function<void()>& druckKopf,
                      const std::function<void(int zeile, float yMm)>& druckZeile, bool fussOhneZeilen) {
    // Without a started job there is nothing to end, so this leaves before anything is drawn.
    if (DruckerEinrichtenPr(jobTitel) != 1) return 0;
    int seite = 1;
    int seiten = 1;
    druckKopf();
    float y = 19;
    // The job is already open here and must be ended even without rows; the page then carries only
    // the head.
    if (zeilen == 0 && !fussOhneZeilen) return DruckAuftragBeendenPr() ? seiten : 0;
    for (int z = 0; z < zeilen; ++z) {
        druckZeile(z, y);
        y += 5;
        // y already points at the next row, and 15 mm below it are kept for the foot. With 297 mm
        // of printable height the break comes after row 53: y is then 19 + 53 * 5 = 284, and 284 +
        // 15 exceeds 297. Testing after the row means that a page takes at least one row, however
        // short it is.
        if (DruckMmYPr(y + 15) > DruckSeiteDaten.hoehePixel) {
            fuss(DruckMmYPr(y + 2), seite);
            plat::newPrintPage();
            ++seiten;
            druckKopf();
            y = 19;
            ++seite;
        }
    }
    // The last foot has a fixed place 13 mm above the bottom, however few rows the page holds,
    // while the foot of a full page follows its last row.
    fuss(DruckSeiteDaten.hoehePixel - DruckMmYPr(13), seite);
    // The job is ended first; if that fails, the pages counted so far are reported as 0.
    return DruckAuftragBeendenPr() ? seiten : 0;
}

namespace {
std::string layoutJobName() {
    // The path is converted first because on a POSIX system std::filesystem splits only at "/". A
    // layout "plans/Nord.dat" gives the job name "Nord".
    const std::string name = std::filesystem::path(plat::toPosixPath(GleisbildDateiName)).stem().string();
    return name.empty() ? GleisbildDateiName : name;
}
}  // namespace

void GleisbildDruckenPr() {
    // The printer dialog and the job's start come together: a cancelled dialog or a job that
    // cannot start prints and shows nothing.
    // The job carries the layout's name, so the printed page and a PDF say which layout it is.
    if (DruckerEinrichtenPr(layoutJobName()) != 1) {
        // Nothing has been grabbed in this call yet, so this can only release a copy left under
        // the same number.
        if (plat::imageExists(kDruckKopie)) plat::freeImage(kDruckKopie);
        return;
    }
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[kEditorFenster];
    const int links = plat::scrollX(kZeichenScrollGadget);
    const int oben = plat::scrollY(kZeichenScrollGadget);
    // The visible part ends at the window or at the edge of the diagram, whichever comes first: an
    // image 2000 wide scrolled to 1500 leaves at most 500.
    const int breite =
        std::min(plat::windowWidth(kEditorFenster) - 16, plat::imageWidth(kDiagrammBild) - links);
    const int hoehe = std::min(plat::windowHeight(kEditorFenster) - g.frameTop - g.frameBottom,
                               plat::imageHeight(kDiagrammBild) - oben);
    // Stays false when there is nothing to grab or the picture fails to print. The job is ended
    // all the same, since the end call stands first in the condition below.
    bool gedruckt = false;
    // The size tests also protect the division by breite below; scrolling to or past the image
    // edge gives zero or less.
    if (breite > 0 && hoehe > 0 && plat::grabImage(kDruckKopie, kDiagrammBild, links, oben, breite, hoehe)) {
        const int neueBreite = DruckSeiteDaten.breitePixel;
        // Fills the page width and keeps the proportions: a part of 800 x 400 on a page 4000
        // pixels wide prints as 4000 x 2000.
        const int neueHoehe = static_cast<int>(std::lround(static_cast<double>(hoehe) * neueBreite / breite));
        gedruckt = plat::printImage(kDruckKopie, 10, 50, neueBreite, neueHoehe);
    }
    // The message tells the user the picture went out; it is shown only when it did.
    if (DruckAuftragBeendenPr() && gedruckt)
        plat::messageRequester(T(969), T(978), plat::MbOk | plat::MbIconInfo);
    if (plat::imageExists(kDruckKopie)) plat::freeImage(kDruckKopie);
}

// ---- the object lists ------------------------------------------------------------------------

void BlockListeDruckKopfPr() {
    // Each pair is a position in mm and a heading. blockZeileDrucken places its values by numbers
    // of its own, such as the bus at 76 under the heading at 72, so a moved column must be changed
    // in both. The other lists work the same way.
    kopf(
        {{8, T(146)}, {38, T(705)}, {72, T(706)}, {86, T(777)}, {100, T(133)}, {119, T(707)}, {139, T(135)}});
}
void WeicheListeDruckKopfPr() {
    kopf(
        {{8, T(288)}, {38, T(705)}, {70, T(706)}, {84, T(197)}, {111, T(196)}, {140, T(946)}, {165, T(947)}});
}
void SignalListeDruckKopfPr() {
    kopf({{8, T(342)}, {43, T(705)}, {79, T(706)}, {96, T(751)}, {156, T(196)}});
}
void TasterListeDruckKopfPr() {
    kopf({{8, T(948)},
          {43, T(705)},
          {123, T(706)},
          {142, ohneDoppelpunkt(T(419))},
          {165, ohneDoppelpunkt(T(418))}});
}
void LedListeDruckKopfPr() {
    kopf({{8, T(949)}, {43, T(705)}, {79, T(706)}});
}

void blockZeileDrucken(int b, float y) {
    text(10, y, drei(b));
    // The number is printed before this test, so a row outside the table still shows its number
    // but is never used as an index.
    if (!blockInCapacity(b)) return;
    const BlockDaten& d = BlockTabelle[b];
    if (!d.kuerzel.empty()) text(18, y, " / " + d.kuerzel);
    if (d.adresse > 0) {
        text(45, y, drei(d.adresse) + " / " + std::to_string(d.bit));
        text(76, y, std::to_string(d.bus));
    }
    // The range tests come before the lookup because && stops at the first that fails; a bus
    // outside the table or a negative address gives text 779.
    const bool drm =
        d.bus >= 0 && d.bus < kBusCount && d.adresse >= 0 && Drm1Tabelle[d.bus][d.adresse][0] != 0;
    text(85, y, T(drm ? 778 : 779));
    if (d.length() > 0) text(104, y, std::to_string(d.length()));
    if (d.automatikGeschwindigkeit > 0) text(124, y, std::to_string(d.automatikGeschwindigkeit));
    if (!d.name.empty()) text(141, y, d.name);
}

void weicheZeileDrucken(int w, float y) {
    text(10, y, drei(w));
    if (!turnoutInCapacity(w)) return;
    const WeicheDaten& d = WeicheTabelle[w];
    if (!d.name.empty()) text(17.5f, y, " / " + d.name);
    if (d.adresse > 0) {
        // Address 12, bit 3 and rmAdresse 45 print as "012 / 3 / 045". Without a main address the
        // third number is left out too.
        std::string a = drei(d.adresse) + " / " + std::to_string(d.bit);
        if (d.rmAdresse > 0) a += " / " + drei(d.rmAdresse);
        text(40, y, a);
        text(74, y, std::to_string(d.bus));
    }
    text(84, y, T(d.antriebsArt != 0 ? 237 : 238));
    text(111, y, T(d.invertiert != 0 ? 239 : 240));
    // The block is printed even when it is 0, as 000, while a missing coupled turnout leaves its
    // column blank.
    text(143, y, drei(d.block));
    if (d.gekoppelteWeiche > 0) text(169, y, drei(d.gekoppelteWeiche));
}

void signalZeileDrucken(int s, float y) {
    text(10, y, drei(s));
    if (!signalInCapacity(s)) return;
    const SignalDaten& d = SignalTabelle[s];
    if (!d.name.empty()) text(20, y, " / " + d.name);
    if (d.adresse > 0) {
        std::string a = drei(d.adresse) + " / " + std::to_string(d.bit);
        // These kinds also name the following bit: address 12 with bit 3 prints as "012 / 3+4".
        if (d.art == 3 || d.art == 4 || d.art == 6) a += "+" + std::to_string(d.bit + 1);
        text(45, y, a);
        text(83, y, std::to_string(d.bus));
    }
    // The local art is a text number, unlike d.art, which is the signal's kind. It stays 0 for
    // kinds without a text, and the column is then left blank.
    int art = 0;
    switch (d.art) {
        case 1:
        case 3:
            art = 336;
            break;
        case 2:
        case 4:
            art = 337;
            break;
        case 5:
            art = 966;
            break;
        case 6:
        case 7:
            art = 967;
            break;
        default:
            break;  // other kinds have no kind text
    }
    if (art > 0) text(96, y, T(art));
    text(156, y, T(d.invertiert != 0 ? 239 : 240));
}

void tasterZeileDrucken(int t, float y) {
    text(10, y, drei(t));
    if (!buttonInCapacity(t)) return;
    const TasterDaten& d = TasterTabelle[t];
    if (!d.name.empty()) text(18, y, " / " + d.name);
    // Without an address the group and the hold time are left out as well, even if they are set.
    if (d.adresse <= 0) return;
    std::string a = drei(d.adresse) + " / ";
    // muster1 alone decides: if it is filled, the three patterns replace the bit, joined by
    // commas; if it is empty, the other two are ignored.
    if (!d.muster1.empty())
        a += d.muster1 + "," + d.muster2 + "," + d.muster3;
    else
        a += std::to_string(d.bit);
    text(45, y, a);
    text(127, y, std::to_string(d.bus));
    if (d.gruppe > 0) text(155, y, std::to_string(d.gruppe));
    // The stored value is divided by 1000 before formatting, so 1500 is shown as 1.5 units; 0
    // leaves the column blank.
    if (d.haltezeit > 0) text(173, y, plat::formatShownFraction(d.haltezeit / 1000.0, 2) + T(965));
}

void ledZeileDrucken(int l, float y) {
    text(10, y, drei(l));
    if (!ledInCapacity(l)) return;
    const LedDaten& d = LedTabelle[l];
    if (!d.name.empty()) text(20, y, " / " + d.name);
    if (d.adresse > 0) {
        text(45, y, drei(d.adresse) + " / " + std::to_string(d.bit));
        text(83, y, std::to_string(d.bus));
    }
}

namespace {
int objektListeDrucken(int liste, void (*kopfPr)(), void (*zeilePr)(int, float)) {
    // The numbers are collected before the print dialog opens, and z is a position among them: a
    // list showing 12, 3, 7 prints object 3 at z = 1. The closing true gives an empty list its
    // foot too.
    const std::vector<int> nummern = zeilenNummern(liste);
    return druckSeitenRahmen(
        "test", static_cast<int>(nummern.size()), kopfPr, [&](int z, float y) { zeilePr(nummern[z], y); },
        true);
}
}  // namespace

void BlockListeDruckenPr() {
    objektListeDrucken(kListeBloecke, BlockListeDruckKopfPr, blockZeileDrucken);
}
void WeicheListeDruckenPr() {
    objektListeDrucken(kListeWeichen, WeicheListeDruckKopfPr, weicheZeileDrucken);
}
void SignalListeDruckenPr() {
    objektListeDrucken(kListeSignale, SignalListeDruckKopfPr, signalZeileDrucken);
}
void TasterListeDruckenPr() {
    objektListeDrucken(kListeTaster, TasterListeDruckKopfPr, tasterZeileDrucken);
}
void LedListeDruckenPr() {
    objektListeDrucken(kListeLeds, LedListeDruckKopfPr, ledZeileDrucken);
}

void ObjektListeDruckenPr(int32_t gadget) {
    switch (gadget) {
        case 834:
            BlockListeDruckenPr();
            break;
        case 835:
            WeicheListeDruckenPr();
            break;
        case 836:
            SignalListeDruckenPr();
            break;
        case 837:
            TasterListeDruckenPr();
            break;
        case 838:
            LedListeDruckenPr();
            break;
        default:
            break;  // no other print buttons
    }
}

// ---- the address list ------------------------------------------------------------------------

void AdressListeDruckKopfPr() {
    kopf({{8, T(188)}, {38, T(186)}, {68, T(187)}, {108, T(751)}, {156, T(968)}});
}

void AdressListeDruckenPr() {
    // The row count is taken once but the cells are read while printing, so the gadget must keep
    // its rows until the job has ended.
    const int n = plat::countGadgetItems(kListeAdressen);
    // Prints the gadget's own texts instead of looking objects up in tables. Columns 2 and 5 go
    // through a number and back only to be padded, so "7" prints as 007. With false at the end, an
    // empty list gives a page with the head but no foot.
    druckSeitenRahmen(
        "test", n, AdressListeDruckKopfPr,
        [](int z, float y) {
            text(10, y, plat::gadgetItemText(kListeAdressen, z, 1));
            text(38, y,
                 drei(static_cast<int>(plat::parseIntPrefix(plat::gadgetItemText(kListeAdressen, z, 2)))));
            text(68, y, plat::gadgetItemText(kListeAdressen, z, 3));
            text(108, y, plat::gadgetItemText(kListeAdressen, z, 4));
            text(156, y,
                 drei(static_cast<int>(plat::parseIntPrefix(plat::gadgetItemText(kListeAdressen, z, 5)))));
        },
        false);
}
