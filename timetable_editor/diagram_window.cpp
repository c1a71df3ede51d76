// The timetable editor's track-diagram window 60: the layout loaded with its routes, the
// window opened on the editors' shared set-up, and a click on an object offering the
// commands of its kind for the current action.
#include "editors/diagram_window.h"

#include <string>

#include "common/shared_preferences.h"
#include "editors/diagram_open.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"

// Holds the result of the last load attempt, so a failed reload sets it back to 0. While it is 0,
// opening window 60 tries the load first.
int8_t FahrplanGleisbildGeladen = 0;

namespace {

// The layouts read so far, and the one window 60 shows (its picture and the cells its clicks
// hit).
int layoutsRead = 0, layoutShown = -1;

// Opening, comparing and renewing the window all take the title from here, so a changed text 158
// or file name shows up as a difference.
std::string diagramWindowTitle() {
    return fahrplanText(158) + GleisbildDateiName;
}

// The objects the last hit test found, one per kind.
int foundBlock = 0, foundTurnout = 0, foundSignal = 0, foundButton = 0, foundLed = 0, foundBarrier = 0;

// One row per hit-test kind: the popup menu's number, the first letter of its commands in
// KommandoTabelle, the base of its item numbers and the text its items begin with.
struct MenuKind {
    int kind, menu, letter, firstItem, text;
    bool digits;  // the signal commands also have digits as second letters
};
// An item number is firstItem plus the character code of the second letter, so block command 'A'
// is 902 + 65 = 967 and 'Z' is 992. The bases lie 200 apart, which keeps the ranges of two kinds
// from meeting.
const MenuKind kMenus[] = {
    {1, 5, 'B', 902, 254, false},    {4, 9, 'W', 1102, 255, false},   {7, 12, 'S', 1302, 256, true},
    {9, 15, 'R', 1502, 257, false},  {23, 30, 'X', 2102, 258, false}, {12, 18, 'Y', 1902, 259, false},
    {35, 34, 'Q', 1702, 262, false},
};

// Each key raises a menu event number: Ctrl+3 gives 322, Alt+3 gives 333 and Shift+3 gives 344.
// Shift covers only the digits 1 to 5.
void installDiagramShortcuts(int window) {
    for (int i = 0; i <= 9; ++i) {
        plat::addKeyboardShortcut(window, ('0' + i) | plat::ModControl, 319 + i);
        plat::addKeyboardShortcut(window, ('0' + i) | plat::ModAlt, 330 + i);
    }
    for (int i = 1; i <= 5; ++i) plat::addKeyboardShortcut(window, ('0' + i) | plat::ModShift, 341 + i);
    plat::addKeyboardShortcut(window, plat::VkReturn, 359);
    plat::addKeyboardShortcut(window, 'R', 358);
    plat::addKeyboardShortcut(window, 'X', 123);
    plat::addKeyboardShortcut(window, 'Y', 124);
}

// A position without a cell counts as kind 0, so callers need no null check of their own.
int cellKind(int cx, int cy) {
    const GridCell* c = gridCell(cx, cy);
    return c ? c->art : 0;
}

}  // namespace

// The return value is always 0; success shows in FahrplanGleisbildGeladen. A blank file name is
// first replaced by AutoLoadBWS. Only a successful load raises layoutsRead, which is what marks an
// open window's picture as outdated.
int FahrplanGleisbildLadenPr() {
    if (plat::trimBlanks(GleisbildDateiName).empty()) GleisbildDateiName = AutoLoadBWS;
    FahrplanGleisbildGeladen = GleisbildOeffnenPr(1) == 1 ? 1 : 0;
    if (FahrplanGleisbildGeladen) ++layoutsRead;
    return 0;
}

// Does nothing when the window is already open. It returns 0 on every path, so a caller has to ask
// windowExists for the outcome. A failed load does not stop the window from opening.
int GleisbildFensterOeffnenPr() {
    if (plat::windowExists(kGleisbildFenster)) return 0;
    if (!FahrplanGleisbildGeladen) FahrplanGleisbildLadenPr();
    // Window 60 has no menu: the main loop's menu numbers are the timetable's.
    if (!plat::openWindow(kGleisbildFenster, 50, 50, 500, 300, diagramWindowTitle(),
                          plat::WinInvisible | plat::WinSystemMenu | plat::WinTitleBar |
                              plat::WinMinimizeGadget | plat::WinSizeGadget,
                          kEditorWindow))
        return 0;
    // The window was opened invisible and is shown only after the layout is computed, the image
    // set up, the cells built and the picture drawn, so the user never sees it half made.
    SeitenLayoutBerechnenPr();
    if (!GleisbildFensterEinrichtenPr()) {
        // No diagram image: the window stays closed and the editor runs on.
        plat::closeWindow(kGleisbildFenster);
        return 0;
    }
    GleisbildZellenAufbauenPr();
    BildZeichnenPr();
    layoutShown = layoutsRead;
    plat::showWindow(kGleisbildFenster, true);
    installDiagramShortcuts(kGleisbildFenster);
    return 0;
}

// Compares the load counters before the title, so an outdated picture is reported even when the
// title is wrong too. A closed window has no difference.
std::string diagramWindowDifference() {
    if (!plat::windowExists(kGleisbildFenster)) return "";
    if (layoutShown != layoutsRead) return "shows a layout read before the one loaded now";
    if (plat::windowTitle(kGleisbildFenster) != diagramWindowTitle())
        return "titled '" + plat::windowTitle(kGleisbildFenster) + "', a fresh one '" + diagramWindowTitle() +
               "'";
    return "";
}

// Brings an open window up to the state diagramWindowDifference checks. The costly redraw runs
// only after a new load and only while the diagram image exists; the title is renewed
// independently of it.
void diagramWindowFollows() {
    if (!plat::windowExists(kGleisbildFenster)) return;
    if (layoutShown != layoutsRead && plat::imageExists(kDiagramImage)) {
        // The picture and the cells its clicks hit are the layout's now.
        GleisbildFensterEinrichtenPr();
        // The old cells go before the new ones are built; otherwise clicks could still hit objects
        // of the previous layout.
        clearCellTable();
        GleisbildZellenAufbauenPr();
        BildZeichnenPr();
        layoutShown = layoutsRead;
    }
    if (plat::windowTitle(kGleisbildFenster) != diagramWindowTitle())
        plat::setWindowTitle(kGleisbildFenster, diagramWindowTitle());
}

// Window and image are tested separately, so the call also works when only one of them is left, or
// neither.
void closeDiagramWindow() {
    if (plat::windowExists(kGleisbildFenster)) plat::closeWindow(kGleisbildFenster);
    if (plat::imageExists(kDiagramImage)) plat::freeImage(kDiagramImage);
}

// Cells are 5 pixels wide and high, so pixel (52, 31) falls in cell (10, 6). All found numbers are
// reset first, so after a miss none is left from an earlier click.
int FahrplanObjektSuchenPr(int x, int y, int, int) {
    foundBlock = foundTurnout = foundSignal = foundButton = foundLed = foundBarrier = 0;
    const int cx = x / 5, cy = y / 5;
    if (cx < 0 || cx > 1300 || cy < 1 || cy > 1300) return 0;
    const GridCell* c = gridCell(cx, cy);
    switch (c ? c->art : 0) {
        case 4:
            foundTurnout = c->nummer;
            return 4;
        case 7:
            foundSignal = c->nummer;
            return 7;
        case 9: {
            // The button number is read as unsigned 16 bits and its range picks the kind: up to
            // 9500 is kind 9, 9501 to 9521 is kind 23, and from 9522 on it is kind 35 with its own
            // count.
            const int n = static_cast<uint16_t>(c->nummer);
            foundButton = n;
            if (n <= 9500) return 9;
            if (n >= 9522) {
                foundBarrier = n - 9522;
                return 35;
            }
            return 23;
        }
        case 12:
            foundLed = c->nummer;
            return 12;
        default:
            break;
    }
    // Blocks are also looked for one cell to the right and below. The first cell of kind 1 ends
    // the search, even if its number is 0, and then nothing counts as found.
    const int around[4][2] = {{cx, cy}, {cx, cy + 1}, {cx + 1, cy}, {cx + 1, cy + 1}};
    for (const auto& p : around) {
        if (p[0] > 1300 || p[1] > 1300 || cellKind(p[0], p[1]) != 1) continue;
        foundBlock = gridCell(p[0], p[1])->nummer;
        break;
    }
    return foundBlock > 0 ? 1 : 0;
}

int diagramClick(int x, int y) {
    const int kind = FahrplanObjektSuchenPr(x, y);
    for (const MenuKind& m : kMenus) {
        if (m.kind != kind) continue;
        int nr = 0;
        switch (kind) {
            case 1:
                nr = foundBlock;
                break;
            case 4:
                nr = foundTurnout;
                break;
            case 7:
                nr = foundSignal;
                break;
            case 9:
                nr = foundButton;
                break;
            case 23:
                // Five consecutive numbers share one object: 9501 to 9505 give 1, 9506 gives 2.
                nr = (foundButton - 9501) / 5 + 1;
                break;
            case 12:
                nr = foundLed;
                break;
            default:
                nr = foundBarrier;
                break;
        }
        // The number is stored before the menu is built, so it is already set when a menu choice
        // is handled.
        GleisbildObjektNummer = nr;
        // The menu is built anew for each click because its item texts contain the object's
        // number.
        if (plat::menuExists(m.menu)) plat::freeMenu(m.menu);
        if (!plat::createPopupMenu(m.menu)) return kind;
        const std::string head = fahrplanText(m.text) + (kind == 35 ? " " : "") + std::to_string(nr) + ": ";
        // Second letters without a command text get no item, which also drops the characters
        // between '9' and 'A' that the signal loop passes through.
        for (int second = m.digits ? '0' : 'A'; second <= 'Z'; ++second) {
            const std::string& text = KommandoTabelle.cell(m.letter, second, KommandoSpalteText);
            if (!text.empty()) plat::menuItem(m.firstItem + second, head + text);
        }
        plat::displayPopupMenu(m.menu, kGleisbildFenster);
        return kind;
    }
    return kind;
}
