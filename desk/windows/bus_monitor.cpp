/*
 * Shows bus traffic in three windows: a grid with the bytes of one chosen bus, a log for a watched
 * port and address, and a list of values passing the ports. BusMonitorZellenTabelle remembers
 * which byte each grid cell shows. A byte that differs from it is drawn red, and
 * BusMonitorZelleAuffrischenPr, called again and again, turns it blue once its time has passed.
 * The views compare grid and options with the bus image and the interface table and put right what
 * differs. Both logs insert new rows at the top and ignore calls while their window is closed.
 */
#include "desk/windows/bus_monitor.h"

#include "common/geometry.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "common/views.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/windows/auxiliary_windows.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"

// The bus chosen for the grid. Opening the window sets it back to 0, together with the pressed
// option; the two must agree, since the whole drawing goes by this value and the drawing of single
// bytes by the option.
std::atomic<int8_t> busMonitorBus{0};
namespace {
// The bus whose bytes the canvas shows (-1: none yet). A switch whose drawing found the canvas
// busy leaves the old bus's bits there; the view below then draws the chosen bus whole.
std::atomic<int8_t> busDrawn{-1};
}  // namespace
// Counted from 0, like the combo's entries: 0 is shown as "Com 1", 7 as "Com 8".
std::atomic<int8_t> beobachteterPort{0};
// Stays within 0 to 111; AdressBeobachtungSetzenPr refuses other input.
std::atomic<int16_t> beobachteteAdresse{0};

namespace {

constexpr int kMonitorFont = 2;
constexpr plat::Colour kBlau = plat::rgb(0, 0, 255);
constexpr plat::Colour kRot = plat::rgb(255, 0, 0);
// The cell the next call of BusMonitorZelleAuffrischenPr looks at. It is shared by all buses and
// is not reset when the bus changes.
int refreshCursor = 0;  // window thread

// Five addresses to a row, 100 pixels apart; the 30 leaves room for the address label, which
// starts at 5. Address 57 is in column 2, so its value starts at x = 230 and its label at 205.
int cellX(int address) {
    return (address % 5) * 100 + 30;
}

// Rows are 14 pixels high and start below the heading line at y = 15. Address 57 is in row 11, so
// y = 170; address 109, the last one labelled, is in row 21 at y = 310.
int cellY(int address) {
    return (address / 5) * 14 + 16;
}

// Needs an open DrawPass on the monitor's image, which each caller opens. The callers don't clear
// the cell first, so the text brings the button-face colour as its own background.
void drawValue(int address, int value, plat::Colour colour) {
    plat::text(cellX(address), cellY(address), plat::binary8(static_cast<unsigned>(value)), kMonitorFont,
               colour, plat::systemColourButtonFace(), false);
}

// The watch's head: text 466, the address, text 467, the port.
std::string watchHead() {
    return languageFileText(466) + plat::threeDigits(beobachteteAdresse) + languageFileText(467) +
           std::to_string(beobachteterPort + 1);
}

// Turns the source code of a bus write into words. Code 2 also names the sequence and the action;
// a code outside 1 to 13 gives an empty text.
std::string sourceText(const BusSchreibDaten& e) {
    switch (e.quelle) {
        case 1:
            return languageFileText(474);
        case 2:
            return languageFileText(470) + plat::zeroPad(e.sequenz, 2) + ", " + languageFileText(409) + ": " +
                   plat::threeDigits(e.aktion);
        case 3:
            return languageFileText(303);
        case 4:
            return languageFileText(201);
        case 5:
            // This text is also the monitor window's title; inside a log line its outer blanks
            // would show as a gap.
            return plat::trimBlanks(languageFileText(461));
        default: {
            // Indexed by code minus 6: code 8 takes entry 2, text 473. Text 474 is absent from the
            // row because code 1 uses it.
            static const int texte[8] = {471, 472, 473, 475, 476, 477, 478, 479};  // codes 6..13
            return e.quelle >= 6 && e.quelle <= 13 ? languageFileText(texte[e.quelle - 6]) : std::string();
        }
    }
}

}  // namespace

// The bus list's columns right of the first: their heads' texts ("Bus" in every language) and
// widths.
struct BusListColumn {
    // Language text number; 0 stands for the fixed word "Bus".
    int text;
    int breite;
};
// The order must match the fields after the port in BusMonitorZeilePr's row. The widths add up to
// 590; with the port column's 48 that is 638 of the list's 656 pixels.
constexpr BusListColumn busListColumns[9] = {{0, 58},   {452, 76}, {245, 60}, {453, 64}, {454, 64},
                                             {455, 70}, {456, 70}, {457, 64}, {458, 64}};

int BusMonitorSchaltenPr(int) {
    return 0;
}

namespace {

// The canvas is created after the nine options, so once it exists the views can rely on the
// options too.
bool monitorOpen() {
    return plat::windowExists(kBusMonitorFenster) && plat::gadgetExists(kBusMonitorFeld);
}

// Bus 0 always; every other bus while the interface table has it in use.
bool busOffered(int bus) {
    // The range is tested before the table is indexed. Bus 0 passes whatever its table entry says,
    // so the option pressed at opening is never a disabled one.
    return bus == 0 || (bus > 0 && bus < kBuses && BusZuordnungTabelle[bus].aktiv != 0);
}

std::string busOptionText(int bus) {
    return bus == 0 ? languageFileText(233) : languageFileText(658) + " " + std::to_string(bus);
}

// The option's tooltip names the port its bus runs on.
std::string busOptionTip(int bus) {
    const std::string port = std::to_string(BusZuordnungTabelle[bus].port);
    return bus == 0 ? languageFileText(627) + " " + port
                    : busOptionText(bus) + " " + languageFileText(628) + " " + port;
}

}  // namespace

// The bus options' gadgets, 107 to 115.
static std::vector<int> busOptionGadgets() {
    std::vector<int> g;
    for (int nr = kBusMonitorBusErster; nr <= kBusMonitorBusLetzter; ++nr) g.push_back(nr);
    return g;
}

std::vector<views::View> busMonitorViews() {
    // The options offer the buses in use now and name their ports (the settings window may have
    // put a bus into use or onto another port).
    views::View buses;
    buses.name = "busMonitorBuses";
    buses.isOpen = monitorOpen;
    buses.window = kBusMonitorFenster;
    buses.gadgets = busOptionGadgets();
    // State and tooltip are written only where they differ, so a refresh without changes leaves
    // the gadgets alone.
    buses.refresh = [] {
        for (int bus = 0; bus <= 8; ++bus) {
            const int nr = kBusMonitorBusErster + bus;
            if (plat::gadgetEnabled(nr) != busOffered(bus)) plat::disableGadget(nr, !busOffered(bus));
            const std::string tip = busOptionTip(bus);
            if (plat::gadgetToolTip(nr) != tip) TooltipSetzenPr(0, nr, tip);
        }
    };
    // Collects every difference of all nine options; an empty text means that they agree with the
    // table.
    buses.diff = [] {
        std::string d;
        for (int bus = 0; bus <= 8; ++bus) {
            const int nr = kBusMonitorBusErster + bus;
            // The words tell what the gadget shows, not what it should show: a bus in use whose
            // option is disabled reads "not offered".
            if (plat::gadgetEnabled(nr) != busOffered(bus))
                d += " bus " + std::to_string(bus) + (busOffered(bus) ? " not offered" : " offered");
            const std::string tip = busOptionTip(bus), shown = plat::gadgetToolTip(nr);
            if (shown != tip)
                d += " bus " + std::to_string(bus) + "'s tooltip says \"" + shown + "\", not \"" + tip + "\"";
        }
        return d;
    };
    // The bytes of the shown bus are the bus image's, also after a log-in took the server's image
    // without a change passing the monitor's list; a byte that differs is drawn as a changed one.
    views::View bytes;
    bytes.name = "busMonitorBytes";
    bytes.isOpen = monitorOpen;
    bytes.window = kBusMonitorFenster;
    bytes.gadgets = {kBusMonitorFeld};
    bytes.refresh = [] {
        const int bus = busMonitorBus;
        if (bus < 0 || bus >= kBuses) return;
        // The whole drawing comes first because it also records the bus's bytes in the cell table.
        // Without it the loop below would paint each byte that differs from an old record red, as
        // if it had just changed. If the canvas is busy, busDrawn stays different and the next
        // refresh tries again.
        if (busDrawn != bus) BusMonitorZeichnenPr();
        for (int a = 0; a <= 109; ++a)
            if (BusMonitorZellenTabelle[bus][a].wert != busByte(bus, a))
                BusMonitorWertZeichnenPr(bus, a, busByte(bus, a));
    };
    bytes.diff = [] {
        const int bus = busMonitorBus;
        if (bus < 0 || bus >= kBuses) return std::string();
        // Tested before the bytes: the cell table is kept per bus, so it can match the image while
        // the canvas still shows another bus.
        if (busDrawn != bus)
            return "the canvas shows bus " + std::to_string(busDrawn) + ", the chosen bus is " +
                   std::to_string(bus);
        for (int a = 0; a <= 109; ++a)
            if (BusMonitorZellenTabelle[bus][a].wert != busByte(bus, a))
                return "bus " + std::to_string(bus) + ", address " + std::to_string(a) + " shows " +
                       std::to_string(BusMonitorZellenTabelle[bus][a].wert) + ", the image holds " +
                       std::to_string(busByte(bus, a));
        return std::string();
    };
    return {buses, bytes};
}

// Works as a toggle: with the window open it closes it. The window is created invisible and shown
// only after the grid and the values are drawn.
int BusMonitorFensterPr() {
    if (plat::windowExists(kBusMonitorFenster)) return BusMonitorFensterSchliessenPr();
    queueCommand(AuftragBusMonitorOffen);
    const WindowPlace g = storedOpeningPlace(kBusMonitorFenster);
    if (!plat::openWindow(kBusMonitorFenster, g.x, g.y, 500, 410, "",
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinMinimizeGadget |
                              plat::WinInvisible | (plat::ctrlKeyDown() ? plat::WinScreenCentered : 0),
                          kHauptFenster))
        return 0;
    markWindowOpen(kBusMonitorFenster);
    plat::useGadgetList(kBusMonitorFenster);
    plat::frameGadget(labelGadget(kBusMonitorFenster, 0), 1, 0, 498, 28, "");
    // Nine options a little closer than 55 pixels apart, so that "Bus 8" ends inside the frame.
    static const int xs[9] = {8, 62, 116, 170, 224, 278, 332, 386, 440};
    for (int bus = 0; bus <= 8; ++bus) {
        const int nr = kBusMonitorBusErster + bus;
        plat::optionGadget(nr, xs[bus], 8, 50, 18, "");
        if (!busOffered(bus)) plat::disableGadget(nr, true);
    }
    // Option and busMonitorBus are set together, see there; bus 0 is the one bus offered in every
    // case.
    plat::setGadgetState(kBusMonitorBusErster, 1);
    busMonitorBus = 0;
    busDrawn = -1;  // a new canvas
    plat::createImage(kBusMonitorBild, 496, 340, plat::systemColourButtonFace());
    plat::imageGadget(kBusMonitorFeld, 2, 28, 490, 330, kBusMonitorBild);
    plat::frameGadget(labelGadget(kBusMonitorFenster, 1), 10, 372, 480, 32, "");
    setBusMonitorTexts();
    // Starts empty and gets text 375 from BusMonitorZeichnenPr. setBusMonitorTexts takes a text
    // found here as the sign that values are drawn and the line needs translating.
    plat::textGadget(kBusMonitorText, 15, 384, 470, 18, "");
    {
        // Labels, bit headings and lines are drawn once here; later passes draw only the values.
        // The block ends this pass before BusMonitorZeichnenPr opens its own on the same image.
        plat::DrawPass pass(kBusMonitorBild);
        if (pass) {
            plat::box(0, 0, 496, 340, plat::systemColourButtonFace());
            for (int c = 0; c < 5; ++c)
                plat::text(100 * c + 30, 1, "87654321", kMonitorFont, 0, plat::systemColourButtonFace(),
                           true);
            for (int a = 0; a <= 109; ++a)
                plat::text(100 * (a % 5) + 5, 14 * (a / 5) + 16, plat::threeDigits(a) + ":", kMonitorFont, 0,
                           plat::systemColourButtonFace(), true);
            plat::line(3, 15, 492, 15, 0, 1);
            plat::line(3, 339, 492, 339, 0, 1);
        }
    }
    BusMonitorZeichnenPr();
    plat::showWindow(kBusMonitorFenster, true);
    pressToolbarButton(kKnopfBusMonitor, true);
    // Entry 8 belongs to this window; BusMonitorFensterSchliessenPr sets it back to 0.
    FensterOffenTabelle[8] = 1;
    return 0;
}

// Option texts and tooltips are built by the same functions the views compare with, so a language
// switch leaves no difference for the next refresh.
void setBusMonitorTexts() {
    if (!plat::windowExists(kBusMonitorFenster)) return;
    plat::setWindowTitle(kBusMonitorFenster, languageFileText(461));
    for (int bus = 0; bus <= 8; ++bus) {
        const int nr = kBusMonitorBusErster + bus;
        plat::setGadgetText(nr, busOptionText(bus));
        TooltipSetzenPr(0, nr, busOptionTip(bus));
    }
    plat::setGadgetText(labelGadget(kBusMonitorFenster, 1), languageFileText(657));
    // Where the values come from, once they are drawn.
    if (!plat::gadgetText(kBusMonitorText).empty())
        plat::setGadgetText(kBusMonitorText, languageFileText(375));
}

// Draws all bytes of the chosen bus in blue and records them as shown. Highlight marks in the
// cells are left alone: one still pending only makes BusMonitorZelleAuffrischenPr draw the same
// value in blue once more.
int BusMonitorZeichnenPr() {
    const int bus = busMonitorBus;
    if (bus < 0 || bus >= kBuses) return 0;
    {
        plat::DrawPass pass(kBusMonitorBild);
        // With the canvas busy neither the cells nor busDrawn change, so the bytes view still sees
        // the old bus there and repeats the drawing.
        if (!pass) return 0;
        for (int a = 0; a <= 109; ++a) {
            const int v = busByte(bus, a);
            drawValue(a, v, kBlau);
            BusMonitorZellenTabelle[bus][a].wert = static_cast<int16_t>(v);
        }
        busDrawn = static_cast<int8_t>(bus);
    }
    plat::setGadgetText(kBusMonitorText, languageFileText(375));
    return 0;
}

// Draws one changed byte in red and starts the time after which it turns blue. A value equal to
// the recorded one does nothing, so repeated writes of the same byte don't prolong the red.
int BusMonitorWertZeichnenPr(int bus, int address, int value) {
    if (!plat::windowExists(kBusMonitorFenster) || bus < 0 || bus >= kBuses || address < 0 ||
        address >= kBusAddresses)
        return 0;
    const int option = kBusMonitorBusErster + bus;
    // A change on a bus that is not shown is dropped with its cell untouched; choosing that bus
    // later draws it whole and brings its cells up to date.
    if (!plat::gadgetExists(option) || plat::gadgetState(option) == 0) return 0;
    BusMonitorCell& cell = BusMonitorZellenTabelle[bus][address];
    if (cell.wert == value) return 0;
    cell.wert = static_cast<int16_t>(value);
    cell.zeit.setAfter(3000);
    // Set before the drawing is tried. If the canvas is busy only the red is lost: the new value
    // is recorded and appears in blue when its time has passed.
    cell.highlighted = 1;
    plat::DrawPass pass(kBusMonitorBild);
    if (pass) drawValue(address, value, kRot);  // past the canvas the drawing is clipped
    return 0;
}

// Looks at one cell per call, so a full round takes 127 calls (0 to 126) and a red value can stay
// up to one round longer than its time.
int BusMonitorZelleAuffrischenPr() {
    if (!plat::gadgetExists(kBusMonitorFeld)) return 0;
    const int bus = busMonitorBus;
    if (bus >= 0 && bus < kBuses) {
        BusMonitorCell& cell = BusMonitorZellenTabelle[bus][refreshCursor];
        if (cell.highlighted && cell.zeit.passed()) {
            plat::DrawPass pass(kBusMonitorBild);
            // The mark is cleared only after the value was drawn; with the canvas busy the cell
            // stays marked and its turn comes again in the next round.
            if (pass) {
                drawValue(refreshCursor, cell.wert, kBlau);
                cell.highlighted = 0;
                cell.zeit.clear();
            }
        }
    }
    // Moves on whether or not something was drawn, so one busy pass does not hold up the other
    // cells.
    refreshCursor = refreshCursor >= 126 ? 0 : refreshCursor + 1;
    return 0;
}

// Opens the watch window with the port and address watched last. Unlike the other two windows it
// is no toggle: a call while it is open does nothing.
int AdressBeobachtungFensterPr() {
    if (plat::windowExists(kAdressBeobachtungFenster)) return 0;
    const WindowPlace g = storedOpeningPlace(kAdressBeobachtungFenster);
    if (!plat::openWindow(
            kAdressBeobachtungFenster, g.x, g.y, 506, 256, "",
            plat::WinSystemMenu | plat::WinTitleBar | (plat::ctrlKeyDown() ? plat::WinScreenCentered : 0),
            kHauptFenster))
        return 0;
    markWindowOpen(kAdressBeobachtungFenster);
    plat::useGadgetList(kAdressBeobachtungFenster);
    plat::textGadget(labelGadget(kAdressBeobachtungFenster, 0), 20, 10, 180, 18, "");
    plat::comboGadget(kAdressBeobachtungPort, 170, 6, 70, 21);
    views::showsNoTable(kAdressBeobachtungPort);  // the ports 1 to 8
    for (int p = 1; p <= 8; ++p) plat::addGadgetItem(kAdressBeobachtungPort, -1, "Com " + std::to_string(p));
    plat::setGadgetState(kAdressBeobachtungPort, beobachteterPort);
    plat::textGadget(labelGadget(kAdressBeobachtungFenster, 1), 270, 10, 60, 18, "");
    plat::stringGadget(kAdressBeobachtungAdresse, 330, 6, 40, 20, std::to_string(beobachteteAdresse),
                       plat::GfNumeric);
    plat::setStringMaxLength(kAdressBeobachtungAdresse, 3);
    plat::buttonGadget(kAdressBeobachtungSetzen, 380, 6, 50, 20, "");
    // Wide enough for "Schließen" in the window's font (the window has room right of it).
    plat::buttonGadget(kAdressBeobachtungSchliessen, 430, 6, 60, 20, "");
    plat::listViewGadget(kAdressBeobachtungListe, 2, 30, 502, 210, "", 480,
                         plat::GfFullRowSelect | plat::GfGridLines);
    views::showsNoTable(kAdressBeobachtungListe);  // a log of the writes watched
    setAddressWatchTexts();
    plat::setGadgetFontNr(kAdressBeobachtungListe, 2);
    // Blank rows first, then the head and a blank row are put in at position 0. The blank ends on
    // top and parts the head from the log lines that later go in above it.
    for (int i = 0; i < 101; ++i) plat::addGadgetItem(kAdressBeobachtungListe, -1, "");
    plat::addGadgetItem(kAdressBeobachtungListe, 0, watchHead());
    plat::addGadgetItem(kAdressBeobachtungListe, 0, "");
    plat::showWindow(kAdressBeobachtungFenster, true);
    return 0;
}

// Changes title, labels, buttons and the column's head; rows already in the log keep the language
// they were written in.
void setAddressWatchTexts() {
    if (!plat::windowExists(kAdressBeobachtungFenster)) return;
    plat::setWindowTitle(kAdressBeobachtungFenster, languageFileText(462));
    plat::setGadgetText(labelGadget(kAdressBeobachtungFenster, 0), languageFileText(463));
    plat::setGadgetText(labelGadget(kAdressBeobachtungFenster, 1), languageFileText(229));
    plat::setGadgetText(kAdressBeobachtungSetzen, languageFileText(254));
    plat::setGadgetText(kAdressBeobachtungSchliessen, languageFileText(464));
    plat::setListColumnTitle(kAdressBeobachtungListe, 0, languageFileText(465));
}

// Mode 1 takes over the port and address entered; with another mode the window's place is stored
// and the window closed.
int AdressBeobachtungSetzenPr(int mode) {
    if (!plat::windowExists(kAdressBeobachtungFenster)) return 0;
    if (mode == 1) {
        const int port = plat::gadgetState(kAdressBeobachtungPort);
        if (port >= 0 && port <= 7) beobachteterPort = static_cast<int8_t>(port);
        const int64_t a = plat::parseIntPrefix(plat::gadgetText(kAdressBeobachtungAdresse));
        // The field takes three digits, so 112 to 999 can be typed. Such an address brings the
        // message, and the watched address stays as it was. An accepted one puts a new head above
        // the older lines.
        if (a >= 0 && a <= 111) {
            beobachteteAdresse = static_cast<int16_t>(a);
            plat::addGadgetItem(kAdressBeobachtungListe, 0, watchHead());
            plat::addGadgetItem(kAdressBeobachtungListe, 0, "");
        } else {
            plat::messageRequester(languageFileText(468), languageFileText(469));
        }
        return 0;
    }
    FensterPositionMerkenPr(FensterTabelle[kAdressBeobachtungFenster]);
    plat::closeWindow(kAdressBeobachtungFenster);
    markWindowClosed(kAdressBeobachtungFenster);
    return 0;
}

// With flag 1 the line describes `entry`: its bus, address and source; without an entry no line is
// written. With another flag it names the watched port and address instead. Both end with the
// value as eight binary digits.
int AdressBeobachtungZeilePr(int flag, int value, const BusSchreibDaten* entry) {
    if (!plat::windowExists(kAdressBeobachtungFenster)) return 0;
    const std::string wert = plat::binary8(static_cast<unsigned>(value));
    std::string zeile;
    if (flag == 1) {
        if (!entry) return 0;
        zeile = languageFileText(480) + std::to_string(entry->bus) + ", " + languageFileText(229) + "  " +
                plat::threeDigits(entry->adresse) + "  " + languageFileText(465) + ": " + sourceText(*entry) +
                ", -> " + wert;
    } else {
        zeile = languageFileText(480) + std::to_string(beobachteterPort + 1) + ", " + languageFileText(229) +
                "  " + plat::threeDigits(beobachteteAdresse) + "  " + languageFileText(465) + ":" +
                languageFileText(481) + wert;
    }
    plat::addGadgetItem(kAdressBeobachtungListe, 0, zeile);
    return 0;
}

// A toggle like the bus monitor's opener.
int BusListeFensterPr() {
    if (plat::windowExists(kBusListeFenster)) return BusListeFensterSchliessenPr();
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[kBusListeFenster];
    const WindowPlace place = storedOpeningPlace(kBusListeFenster);
    // The stored height, else the default one, else 300. The width is fixed at 660; with a height
    // of 300 the list gets 296.
    const int hoehe = g.height > 0 ? g.height : (g.defHeight > 0 ? g.defHeight : 300);
    if (!plat::openWindow(kBusListeFenster, place.x, place.y, 660, hoehe, "",
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinSizeGadget |
                              (plat::ctrlKeyDown() ? plat::WinScreenCentered : 0),
                          kHauptFenster))
        return 0;
    markWindowOpen(kBusListeFenster);
    plat::useGadgetList(kBusListeFenster);
    plat::listViewGadget(kBusListe, 2, 2, 656, hoehe - 4, "", 48, plat::GfFullRowSelect | plat::GfGridLines);
    views::showsNoTable(kBusListe);  // a log of the values to and from the ports
    // Column 0, the port, came with the list itself, so these nine start at 1.
    for (int i = 0; i < 9; ++i) plat::addListColumn(kBusListe, i + 1, "", busListColumns[i].breite, 1);
    setBusListTexts();
    plat::setGadgetFontNr(kBusListe, 2);
    for (int i = 0; i < 101; ++i) plat::addGadgetItem(kBusListe, -1, "");
    plat::showWindow(kBusListeFenster, true);
    pressToolbarButton(kKnopfBusListe, true);
    FensterOffenTabelle[6] = 1;
    return 0;
}

void setBusListTexts() {
    if (!plat::windowExists(kBusListeFenster)) return;
    plat::setWindowTitle(kBusListeFenster, languageFileText(450));
    plat::setListColumnTitle(kBusListe, 0, languageFileText(451));
    for (int i = 0; i < 9; ++i)
        plat::setListColumnTitle(
            kBusListe, i + 1, busListColumns[i].text == 0 ? "Bus" : languageFileText(busListColumns[i].text));
}

// Puts one value on top of the list; a line feed parts the columns. Direction 1 takes text 459 and
// another direction text 460.
int BusMonitorZeilePr(int port, int bus, int address, int value, int direction) {
    if (!plat::windowExists(kBusListeFenster)) return 0;
    std::string busText = std::to_string(bus);
    // The type of the interface open on the port (the settings row is not the type).
    const int typ = port >= 1 && port <= 8 ? PortTabelle[port].typ : 0;
    if ((typ == 2 || typ == 3) && bus >= 0 && bus <= 8)
        busText += BusZuordnungTabelle[bus].sx1 ? " (SX1)" : " (SX0)";
    // For direction 1 the fourth column shows the address with 128 added, the fifth the plain one:
    // address 5 gives 133 and 005.
    const int gesendet = direction == 1 ? address + 128 : address;
    // Port 1, bus 0, address 5, value 3 and direction 1 give: 1, 0, text 459, 133, 005, 00000101,
    // 05, 003, 00000011, 03. A change of this order needs the same change in busListColumns.
    const std::string zeile =
        std::to_string(port) + "\n" + busText + "\n" + languageFileText(direction == 1 ? 459 : 460) + "\n" +
        plat::threeDigits(gesendet) + "\n" + plat::threeDigits(address) + "\n" +
        plat::binary8(static_cast<unsigned>(address)) + "\n" + plat::hex2(static_cast<unsigned>(address)) +
        "\n" + plat::threeDigits(value) + "\n" + plat::binary8(static_cast<unsigned>(value)) + "\n" +
        plat::hex2(static_cast<unsigned>(value));
    plat::addGadgetItem(kBusListe, 0, zeile);
    return 0;
}

int BusListeFensterSchliessenPr() {
    // The 6 is the entry of FensterOffenTabelle that BusListeFensterPr sets.
    return closeStoredWindow(kBusListeFenster, kKnopfBusListe, 6);
}

// The place is stored while the window still exists. The worker's command is queued first, and the
// pause gives the worker 100 ms before the gadgets go; it also holds up the calling thread for
// that long.
int BusMonitorFensterSchliessenPr() {
    queueCommand(AuftragBusMonitorZu);
    FensterPositionMerkenPr(FensterTabelle[kBusMonitorFenster]);
    markWindowClosed(kBusMonitorFenster);
    plat::sleepMs(100);
    plat::closeWindow(kBusMonitorFenster);
    pressToolbarButton(kKnopfBusMonitor, false);
    FensterOffenTabelle[8] = 0;
    return 0;
}
