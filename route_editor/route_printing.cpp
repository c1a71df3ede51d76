// Printing the shown route: title, head, state rows and one line per element of its
// activation and deactivation lists.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <vector>

#include "editors/print_setup.h"
#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/printing.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "route_editor/route_editor.h"

namespace {

using ElementIt = std::list<FahrstrassenElementDaten>::iterator;

// Pixel height of a numbered font's point size on the printer, as the screen measures it: by
// the screen's vertical resolution.
int fontHeight(int points) {
    // Points are 1/72 inch, so 48 points at 96 dpi give 64 pixels and 65 points give 87 after
    // rounding. 96 dpi also stands in when there is no primary screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

// The sizes repeat those the start-up loads the fonts with: 65 for font 83, 48 for 82 and 84.
// Change both places together, or the printed height no longer fits the loaded font.
void useFont(int nr) {
    plat::printFont(nr, fontHeight(nr == 83 ? 65 : 48));
}

// Runs from 1 to 20 on a page counted as 21 units wide, which leaves one unit free at either side.
void rule(double y) {
    plat::printLine(DruckMassBreitePr(1), DruckMassPr(y), DruckMassBreitePr(20), DruckMassPr(y));
}

// The width is measured in the font in force, so useFont must come before this call.
void centred(double y, const std::string& text) {
    plat::printText((plat::printPageWidth() - plat::printTextWidth(text)) / 2, DruckMassPr(y), text);
}

// Each number is checked before it indexes its table, so an element that points at an unused or
// out-of-range object yields an empty name instead of a bad access.
std::string nameOf(int kind, int n) {
    switch (kind) {
        case ObjektTypBlock:
            return blockInUse(n) ? BlockTabelle[n].kuerzel : "";
        case ObjektTypWeiche:
            return turnoutInUse(n) ? WeicheTabelle[n].name : "";
        case ObjektTypSignal:
            return signalInUse(n) ? SignalTabelle[n].name : "";
        case ObjektTypTaster:
            return buttonInCapacity(n) ? TasterTabelle[n].name : "";
        case ObjektTypLed:
            return n >= 1 && n < static_cast<int>(LedTabelle.size()) ? LedTabelle[n].name : "";
        case ObjektTypVAnzeige:
            return displayInCapacity(n) ? VAnzeigeTabelle[n].name : "";
        default:
            return "";
    }
}

// A name of blanks only counts as none and leaves the number alone; otherwise a backslash and the
// untrimmed name follow it. The kind must be one nameOf has a case for, or the name is dropped.
std::string nnnName(int kind, int n) {
    const std::string name = nameOf(kind, n);
    return threeDigits(n) + (plat::trimBlanks(name).empty() ? "" : "\\" + name);
}

// The three texts of an element line; false for a kind the printout does not know.
bool elementTexts(const FahrstrassenElementDaten& e, int r, std::string& kind, std::string& number,
                  std::string& state) {
    const std::string& v = e.wert;
    const int n = e.nummer;
    // The position in the list is the stored value it stands for: with {236, 237, 238, 239} the
    // value "2" picks text 238. The comparison is textual, so "02" matches nothing.
    auto pick = [&v](std::initializer_list<int> texts) {
        int i = 0;
        for (int t : texts) {
            if (v == std::to_string(i)) return fsText(t);
            ++i;
        }
        // A value without a text is printed as stored, so the reader still sees it.
        return v;
    };
    // Takes a single character of the value. The Sx address reads positions 0, 2 and 4 and skips
    // what stands between them, so "3,5,1" gives 3, 5 and 1.
    auto at = [&v](size_t i) { return plat::utf8Mid(v, i, 1); };
    switch (e.art) {
        case ObjektTypBlock:
            kind = fsText(230), number = nnnName(1, n), state = fsText(231);
            return true;
        case ObjektTypWeiche:
            kind = fsText(232), number = nnnName(4, n), state = pick({233, 234});
            return true;
        case ObjektTypSignal:
            kind = fsText(235), number = nnnName(7, n), state = pick({236, 237, 238, 239});
            return true;
        case ObjektTypTaster:
            kind = fsText(240), number = nnnName(9, n), state = pick({241, 242});
            return true;
        case ObjektTypLed:
            kind = fsText(256), number = nnnName(12, n), state = pick({257, 258});
            return true;
        case ObjektTypFahrstrasse:
            kind = fsText(259), number = threeDigits(n);
            // The state names r, the route being printed, while the number column names the route
            // the element refers to.
            state = v == "0"   ? fsText(260) + threeDigits(r) + fsText(261)
                    : v == "1" ? fsText(260) + threeDigits(r) + fsText(262)
                               : v;
            return true;
        case ObjektTypVAnzeige:
            kind = fsText(243), number = nnnName(17, n), state = fsText(244) + "'" + v + "'";
            return true;
        case ObjektTypSxAdresse:
            kind = fsText(248), number = threeDigits(n);
            state = fsText(249) + at(0) + fsText(250) + at(2) + fsText(251) + at(4) + fsText(252);
            return true;
        case ObjektTypPause:
            kind = fsText(245), number = shownTenths(pauseTenths(n)), state = fsText(247);
            return true;
        case ObjektTypLok:
            // Here the columns swap their sources: the value fills the number column and the
            // element's number goes, padded to two digits, into the state text.
            kind = fsText(263), number = v, state = fsText(264) + plat::zeroPad(n, 2) + fsText(265);
            return true;
        case ObjektTypDrehscheibe:
            kind = fsText(269), number = threeDigits(n), state = fsText(270) + v + fsText(271);
            return true;
        case ObjektTypSound:
            kind = fsText(266), number.clear(), state = fsText(267) + "'" + v + "'" + fsText(268);
            return true;
        case ObjektTypSchranke:
            kind = fsText(253), number = threeDigits(n), state = pick({254, 255});
            return true;
        default:
            // Makes printElements stop at this element; the ones after it are not printed.
            return false;
    }
}

std::string rowText(const FahrstrassenZustandDaten& z) {
    const std::string nnn = threeDigits(z.objekt);
    // The text for state 2 comes first, the one for state 1 second: a block in state 1 shows text
    // 302. Other states add nothing after the number.
    auto two = [&z](int t2, int t1) {
        return z.zustand == 2 ? fsText(t2) : z.zustand == 1 ? fsText(t1) : std::string();
    };
    switch (z.art) {
        case ObjektTypBlock:
            return fsText(300) + nnn + " " + two(301, 302);
        case ObjektTypWeiche:
            return fsText(303) + nnn + " " + two(304, 305);
        case ObjektTypSignal: {
            // The texts run against the states, from 307 for state 4 to 310 for state 1; -1 marks
            // a state without a text.
            const int t = z.zustand == 4   ? 307
                          : z.zustand == 3 ? 308
                          : z.zustand == 2 ? 309
                          : z.zustand == 1 ? 310
                                           : -1;
            return fsText(306) + nnn + " " + (t > 0 ? fsText(t) : std::string());
        }
        case ObjektTypTaster:
            return fsText(311) + nnn + " " + two(312, 313);
        case ObjektTypLed:
            return fsText(314) + nnn + " " + two(315, 316);
        case ObjektTypSxAdresse:
            return fsText(324) + std::to_string(z.sxBus) + ":" + nnn + ":" + std::to_string(z.sxBit) + " = " +
                   std::to_string(z.zustand);
        case ObjektTypLok:
            return fsText(317) + z.lokName + fsText(318) + plat::zeroPad(z.objekt, 2);
        case ObjektTypDrehscheibe:
            return fsText(322) + plat::zeroPad(z.objekt, 2) + fsText(323) + plat::zeroPad(z.zustand, 2);
        case ObjektTypSchranke:
            return fsText(319) + nnn + " " + two(320, 321);
        default:
            return fsText(327);
    }
}

// The state rows of route r in one list, in list order; returns the y of the last one or
// `none` when there is none.
double printRows(int r, int tab, double firstY, double none) {
    double last = none;
    useFont(82);
    for (const FahrstrassenZustandDaten& z : stateList(tab)) {
        // Only rows 1 to 16 have a place in the grid of four lines by four columns.
        if (z.fahrstrasse != r || z.zeile < 1 || z.zeile > 16) continue;
        // Row 6 gives g = 1 and c = 1: second line, second column, printed at x 8.4 and 0.6 below
        // firstY.
        const int g = (z.zeile - 1) / 4, c = (z.zeile - 1) % 4;
        const double y = firstY + 0.6 * g;
        plat::printText(DruckMassPr(7.0 * c + 1.4), DruckMassPr(y), rowText(z));
        last = y;
    }
    return last;
}

// The element lines of one list from y on (an element of an unknown kind ends the list);
// returns the lines printed.
int printElements(int r, int tab, double& y) {
    int line = 0, counted = 0;
    for (ElementIt it : routeElements(r, tab)) {
        // The limit counts the elements visited, including those skipped below, not the lines
        // printed.
        if (counted++ == kMaxListenZeilen) break;
        std::string kind, number, state;
        if (!elementTexts(*it, r, kind, number, state)) break;
        // The kind is empty when its language text is; such an element takes no line and uses up
        // no line number.
        if (kind.empty()) continue;
        ++line;
        const int py = DruckMassPr(y);
        plat::printText(DruckMassPr(2), py, fsText(17) + " " + threeDigits(r) + "/" + plat::zeroPad(line, 2));
        plat::printText(DruckMassPr(8), py, kind);
        plat::printText(DruckMassPr(13), py, number);
        plat::printText(DruckMassPr(17), py, state);
        y += 0.56;
        // Tests where the next line would go, keeping 2.0 units free at the foot of the page.
        if (DruckMassPr(y + 2.0) > plat::printPageHeight()) {
            plat::newPrintPage();
            y = 3.3;
            FahrstrasseSeitenkopfPr(r);
        }
    }
    return line;
}

}  // namespace

// Scales by the page's width in pixels: at 4960 pixels, 1 becomes 236 and 20 becomes 4724.
int DruckMassBreitePr(double length) {
    return static_cast<int>(std::lround(length * plat::printPageWidth() / 21.0));
}

void FahrstrasseSeitenkopfPr(int r) {
    // Keeps the number within the routes' range before it indexes the table.
    if (r < 1 || r > 999) return;
    const FahrstrasseDaten& fs = FahrstrasseTabelle[r];
    rule(2.4);
    centred(2.49, fsText(284));
    plat::printText(DruckMassBreitePr(1), DruckMassPr(2.49),
                    fsText(285) + shownTenths(fs.verzoegerung) + fsText(286));
    // Font 84 stays in force after the head, and the activation's element lines rely on it, since
    // printElements chooses no font itself.
    useFont(84);
    plat::printText(DruckMassBreitePr(1), DruckMassPr(3.09), fsText(17) + ": " + threeDigits(r));
    plat::printText(DruckMassBreitePr(9), DruckMassPr(3.09), fs.name);
    if (fs.rangierFlag) plat::printText(DruckMassBreitePr(18), DruckMassPr(2.49), fsText(287));
    rule(3.7);
}

void FahrstrasseDruckenPr() {
    const int r = aktuelleFahrstrasse();
    if (r < 1 || r > 999) return;
    if (plat::messageRequester(fsText(280), messageText(331, threeDigits(r)),
                               plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
        return;
    // Every return up to here comes before the closing call at the end, which is reached only
    // after a successful printer setup.
    if (!DruckerEinrichtenPr("Fahrstrassen")) return;
    useFont(83);
    centred(0.8, FensterTitelPr());
    useFont(82);
    centred(1.6, fsText(283) + companionFileName(FahrstrassenDateiName, ".fs", ".bws"));

    int activationLines = 0;
    // The list's elements decide on the whole part: without them neither the route head nor the
    // state rows of this list are printed.
    if (!routeElements(r, 0).empty()) {
        // Positions are absolute, so the rows may be printed before the head above them. Without
        // rows y is 3.9, the rule falls at 4.7 and the elements start at 4.9; with a last row at
        // 4.7 these become 5.5 and 5.7.
        double y = printRows(r, 0, 4.1, 3.9);
        rule(y + 0.8);
        y += 1.0;
        useFont(82);
        FahrstrasseSeitenkopfPr(r);
        activationLines = printElements(r, 0, y);
    }
    if (!routeElements(r, 1).empty()) {
        // After an activation part, even one without a printed line, a new page; without one the
        // part starts below the page title on the first page. It never prints over the title.
        double top = 0.7;
        if (activationLines > 0 || !routeElements(r, 0).empty())
            plat::newPrintPage();
        else
            top = 2.3;
        useFont(82);
        rule(top);
        centred(top + 0.05, fsText(288));
        rule(top + 0.7);
        // Rows start at top + 1.1, so getting top itself back can only mean that none was printed.
        // On a new page a single line of rows gives 1.8, a rule at 2.6 and elements from 2.8.
        double y = printRows(r, 1, top + 1.1, top);
        if (y > top) {
            rule(y + 0.8);
            y += 1.0;
        } else {
            // Without rows no second rule is drawn, and the elements begin just below the one at
            // top + 0.7.
            y += 0.8;
        }
        // This part prints no route head that would set the bold font, so it is chosen here for
        // the element lines.
        useFont(84);
        printElements(r, 1, y);
    }
    DruckAuftragBeendenPr();
}
