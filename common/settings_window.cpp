// The settings window: ten tabs over the shared and the program's own preferences. Its values
// are taken back only by EinstellungenUebernehmenPr; the colours of tab 2 change at once, for
// their previews, and every close that is not a confirm gives them back.
#include "common/settings_window.h"

#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "common/views.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"

// Set when SchnittstellenFensterPr opens the window and cleared on its closing paths. Being
// atomic, it can be read from another thread without a lock.
std::atomic<bool> settingsWindowOpen{false};

namespace {

// Gadget numbers that differ between the programs. They are looked up again on every use, so they
// must be set before the window is built: changed later, the handlers would ask for gadgets that
// were created under other numbers.
SettingsNumbers numbers = kDeskSettingsNumbers;
SettingsWindowHooks hooks;
// The sixteen custom colours of the colour requester. FarbDialogPr loads them before the dialog
// and reads them back afterwards, so they last from one choice to the next while the program runs.
int32_t customColours[16] = {};
// The colours as the window found them (or as a confirm took them); a close without a confirm
// puts them back. A language switch rebuilds the open window and keeps both.
std::array<int32_t, kColourTableSize> coloursAtOpen{};
// True just while reopenSettingsWindowKeepingInput closes and opens the window again. buildWindow
// then keeps the remembered colours and uses the saved corner, and closeWindow does not put the
// colours back.
bool rebuilding = false;

// Labels and frames carry no number of the Parts; they get numbers of their own.
constexpr int kFirstLabel = 20000;
// Starts over with each build. The scans over the window's gadgets stop below 20000, so labels and
// frames are left out of them.
int nextLabel = kFirstLabel;

constexpr int kPanel = 117;
constexpr int kTakeOver = 118;
constexpr int kClose = 119;
constexpr int kLineWidthPreview = 141;
constexpr int kLineWidthImage = 113;
constexpr int kClientList = 272;

// Colour rows of tab 2: choose button, default button, colour entry, default, preview gadget and
// image. The turnout-switching row's numbers differ between the programs.
struct ColourRow {
    // `entry` is the index into FarbTabelle that both buttons of the row change; `standard` is the
    // value the default button writes there.
    int choose, reset, entry;
    int32_t standard;
    int preview, image;
};
// Returns a copy, because the program's own numbers replace some of the table's. Callers address
// rows by index, so the order is fixed: row 5 is the switching turnout and row 7 the block without
// an address, although the tab shows 7 before 4.
ColourRow colourRow(int i) {
    static const ColourRow rows[8] = {
        {120, 127, ColBackground, 12632256, 134, 106},     {121, 128, ColBlockFree, 0, 135, 107},
        {122, 129, ColBlockRequested, 15597568, 136, 108}, {123, 130, ColBlockOccupied, 255, 137, 109},
        {124, 131, ColTurnout, 65535, 138, 110},           {674, 675, ColTurnoutMoving, 15204302, 672, 673},
        {125, 132, ColSeparation, 16777088, 139, 111},     {126, 133, ColBlockNoAddress, 9474192, 140, 112},
    };
    ColourRow r = rows[i];
    // The image number 673 is kept; the two buttons and the preview gadget are what the program
    // may number differently.
    if (r.entry == ColTurnoutMoving) {
        r.choose = numbers.extra(674);
        r.reset = numbers.extra(675);
        r.preview = numbers.extra(672);
    }
    return r;
}

// An index outside the table gives an empty text instead of reading past it. The empty string is
// static, so the returned reference stays valid.
const std::string& st(int n) {
    static const std::string none;
    return n >= 0 && n < kSetupTextCount ? SetupTextTabelle[n] : none;
}

int label() {
    return nextLabel++;
}

void text(int x, int y, int w, int h, const std::string& t, int flags = 0) {
    plat::textGadget(label(), x, y, w, h, t, flags);
}

void frame(int x, int y, int w, int h, const std::string& t) {
    plat::frameGadget(label(), x, y, w, h, t);
}

// An empty text sets no tooltip, so a missing entry in the text table leaves the gadget without
// one.
void tip(int gadget, const std::string& t) {
    if (!t.empty()) TooltipSetzenPr(0, gadget, t);
}

// Any stored value other than 0 ticks the box, while a take-over writes back 0 or 1. A tooltip
// index of 0 means none.
void check(int nr, int x, int y, int w, const std::string& caption, int tooltip, int ticked) {
    plat::checkBoxGadget(nr, x, y, w, 18, caption);
    plat::setGadgetState(nr, ticked != 0 ? 1 : 0);
    if (tooltip > 0) tip(nr, st(tooltip));
}

void field(int nr, int x, int y, int w, const std::string& value, int flags = 0, int tooltip = 0) {
    plat::stringGadget(nr, x, y, w, 20, value, flags);
    if (tooltip > 0) tip(nr, st(tooltip));
}

// State and text are both set because both are read later: the line width preview uses the state,
// the take-over parses the text.
void spin(int nr, int x, int y, int low, int high, int value, int tooltip) {
    plat::spinGadget(nr, x, y, 60, 20, low, high);
    plat::setGadgetState(nr, value);
    plat::setGadgetText(nr, std::to_string(value));
    tip(nr, st(tooltip));
}

void button(int nr, int x, int y, int w, const std::string& caption, int tooltip, int flags = 0) {
    plat::buttonGadget(nr, x, y, w, 22, caption, flags);
    if (tooltip > 0) tip(nr, st(tooltip));
}

// The block delay is kept as the text the file holds, with a comma ("1,5"); a number in it is
// shown with the interface language's separator and taken back with the comma.
bool decimalText(const std::string& s) {
    // Accepts digits with at most one separator of either kind: "1,5" and "15" pass, "1.000,5",
    // "-1" and an empty text do not.
    int separators = 0;
    for (char c : s) {
        if (c == ',' || c == '.')
            ++separators;
        else if (c < '0' || c > '9')
            return false;
    }
    return !s.empty() && separators <= 1;
}

// Text that is no plain decimal comes back unchanged, so a free entry in the field is not altered:
// "1,5" with '.' gives "1.5", "abc" stays "abc".
std::string withSeparator(std::string s, char separator) {
    if (!decimalText(s)) return s;
    for (char& c : s)
        if (c == ',' || c == '.') c = separator;
    return s;
}

// With the interface language's separator; the check below takes either separator back.
std::string signalTimeText() {
    return plat::formatShownFraction(static_cast<double>(SignaleSigZeit), 2);
}

// "Com 1, Com 3": the ports present or reported in a state above 1.
std::string availablePorts() {
    std::string out;
    for (int n = 1; n <= kPortCount; ++n) {
        // A port is left out only if it is neither present nor in a state above 1.
        // ComPortGadgetsFreigebenPr uses the same test to decide which ports may be edited.
        if (ComPortTabelle[n].present == 0 && PortTabelle[n].zustand <= 1) continue;
        out += (out.empty() ? "Com " : ", Com ") + std::to_string(n);
    }
    return out;
}

// The note and port list at the foot of the bus and port tabs. The two label numbers are kept
// because the gadgets have to be addressed once more for their colour.
void blueLines(int y) {
    constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);
    const int a = label(), b = label();
    plat::textGadget(a, 5, y, 415, 18, st(78), plat::GfCenter);
    plat::textGadget(b, 5, y + 20, 415, 18, availablePorts(), plat::GfCenter);
    plat::setGadgetFrontColour(a, kBlue);
    plat::setGadgetFrontColour(b, kBlue);
}

void tabStart() {
    frame(10, 5, 405, 145, st(7));
    check(186, 20, 25, 250, st(8), 9, AutoLoadGP);
    field(194, 280, 25, 40, std::to_string(AutoLoadBld), plat::GfNumeric);
    text(325, 27, 80, 18, st(11));
    button(190, 20, 50, 90, st(12), 13);
    // With no stored file the field suggests the current one. The suggestion is part of what
    // rememberShownTexts records, so if the user leaves it alone, takeText keeps the stored name
    // empty.
    std::string gleisbild = AutoLoadBWS;
    if (gleisbild.empty() && hooks.currentLayoutFile) gleisbild = hooks.currentLayoutFile();
    field(188, 20, 80, 385, gleisbild, 0, 14);
    frame(10, 155, 405, 110, st(15));
    check(187, 20, 175, 120, st(8), 16, AutoLoadFP);
    check(192, 145, 175, 120, st(17), 18, AutoLoadDo);
    check(193, 270, 175, 140, st(19), 20, AutoLoadZe);
    button(191, 20, 200, 90, st(12), 21);
    std::string fahrplan = AutoLoadFP3;
    if (fahrplan.empty() && hooks.currentTimetableFile) fahrplan = hooks.currentTimetableFile();
    field(189, 20, 230, 385, fahrplan, 0, 22);
    frame(10, 270, 405, 90, st(150));
    // The gadget numbers do not run in display order, so each row carries its own. takeOverValues
    // reads the same numbers and has to be changed along with this table.
    const AutoloadSwitches& a = autoloadSwitches;
    const struct {
        int nr, caption, tooltip, value;
    } rows[] = {{239, 136, 143, a.block},  {240, 137, 144, a.weiche},      {241, 138, 145, a.signal},
                {244, 139, 146, a.taster}, {243, 140, 147, a.fahrstrasse}, {242, 141, 148, a.fahrplan},
                {246, 155, 156, a.uhr},    {245, 142, 149, a.bus},         {256, 186, 187, a.led}};
    for (int i = 0; i < 9; ++i)
        check(rows[i].nr, 20 + (i % 3) * 130, 290 + (i / 3) * 22, 125, st(rows[i].caption), rows[i].tooltip,
              rows[i].value);
}

void tabColours() {
    // Rows in the order the tab shows them: background, block free, requested, occupied, without
    // address, turnout, turnout switching, separation point.
    static const struct {
        int row, labelText, chooseTip, resetTip;
    } order[8] = {{0, 25, 27, 29}, {1, 30, 34, 35}, {2, 31, 36, 37},  {3, 32, 38, 39},
                  {7, 33, 40, 41}, {4, 42, 43, 44}, {5, 181, 46, 47}, {6, 45, 46, 47}};
    for (int i = 0; i < 8; ++i) {
        // `i` is the place on the tab, order[i].row the index for colourRow. The fifth line (i =
        // 4), for example, shows row 7.
        const ColourRow r = colourRow(order[i].row);
        const int y = 10 + i * 44;
        text(10, y + 8, 150, 18, st(order[i].labelText));
        // The image starts as plain background so that the gadget has something to show; the
        // sample lines follow below.
        plat::createImage(r.image, 50, 30, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
        plat::imageGadget(r.preview, 165, y, 50, 30, r.image);
        button(r.choose, 225, y + 4, 85, st(26), order[i].chooseTip);
        button(r.reset, 315, y + 4, 85, st(28), order[i].resetTip);
    }
    // Paints the samples once the eight preview gadgets exist, since paintPreview hands its image
    // only to a gadget that is there.
    FarbVorschauPr(1);
}

void tabBlocks() {
    frame(10, 5, 405, 170, "   " + st(48) + "   ");
    check(142, 20, 25, 380, st(49), 50, BlockLNAnz);
    check(143, 20, 47, 380, st(51), 52, BlockPfeil);
    text(20, 72, 200, 18, st(53));
    // The stored text has a comma, the field the language's separator; takeOverValues turns it
    // back.
    field(144, 230, 70, 60, withSeparator(BlockVerz, plat::shownDecimalSeparator()), 0, 54);
    text(20, 97, 200, 18, st(55));
    spin(145, 230, 95, 1, 15, BlockDicke, 56);
    text(20, 122, 200, 18, st(162));
    spin(146, 230, 120, 1, 15, BlockWDicke, 163);
    plat::createImage(kLineWidthImage, 100, 50, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    plat::imageGadget(kLineWidthPreview, 305, 95, 100, 50, kLineWidthImage);
    // Has to follow the two width fields, because the preview takes its widths from the states of
    // 145 and 146.
    paintLineWidthPreview();
    frame(10, 180, 405, 130, st(164));
    spin(158, 230, 200, 0, 10, TimerJustageF, 170);
    text(20, 202, 200, 18, st(165));
    spin(155, 230, 225, -9000, 9000, TimerJustageS, 171);
    text(20, 227, 200, 18, st(166));
    spin(156, 230, 250, -1000, 1000, TimerJustageM, 172);
    text(20, 252, 200, 18, st(167));
    spin(157, 230, 275, -1000, 1000, TimerJustageL, 173);
    text(20, 277, 200, 18, st(168));
}

void tabTurnouts() {
    frame(10, 5, 405, 130, "   " + st(57) + "   ");
    text(20, 27, 250, 18, st(58));
    field(147, 280, 25, 50, std::to_string(WeicheZeitSpule), plat::GfNumeric, 60);
    text(20, 52, 250, 18, st(59));
    field(148, 280, 50, 50, std::to_string(WeicheZeitMotor), plat::GfNumeric, 61);
    check(149, 20, 80, 380, st(62), 63, WeicheRMAus);
    check(150, 20, 105, 380, st(64), 65, WeicheDrehen);
    frame(10, 140, 405, 70, st(176));
    check(414, 20, 160, 380, st(177), 0, StrgA);
    check(415, 20, 182, 380, st(178), 0, StrgZ);
}

void tabSignals() {
    frame(10, 5, 405, 70, st(67));
    text(20, 22, 380, 18, st(68));
    check(152, 20, 45, 150, st(69), 0, SignaleSigSchalten);
    text(180, 47, 120, 18, st(70));
    field(153, 300, 45, 50, signalTimeText());
    text(355, 47, 50, 18, st(71));
    frame(10, 80, 405, 55, st(72));
    text(20, 100, 250, 18, st(73));
    plat::comboGadget(159, 280, 98, 60, 22);
    views::showsNoTable(159);
    for (int s = 6; s <= 22; s += 2) plat::addGadgetItem(159, -1, std::to_string(s));
    // The sizes are 6, 8 and so on up to 22, so a stored 12 selects item (12 - 6) / 2 = 3. An odd
    // size or one outside the range selects nothing, and the stored value survives a take-over as
    // long as the list is not touched.
    plat::setGadgetState(
        159, TasterSize >= 6 && TasterSize <= 22 && TasterSize % 2 == 0 ? (TasterSize - 6) / 2 : -1);
    frame(10, 140, 405, 75, st(179));
    text(20, 160, 250, 18, st(152));
    check(161, 280, 160, 120, st(153), 0, FsMausStrg);
    text(20, 187, 250, 18, st(154));
    field(160, 280, 185, 50, std::to_string(FsMausZeit), plat::GfNumeric);
    frame(10, 220, 405, 70, st(210));
    text(20, 240, 380, 18, st(211));
    check(429, 20, 262, 380, st(212), 0, FpBeiZe);
    frame(10, 295, 405, 70, st(213));
    text(20, 315, 380, 18, st(214));
    check(430, 20, 337, 380, st(215), 0, ZefpBeiCom);
}

// Items count from 0 and ports from 1: port 3 selects item 2. A port outside the range selects
// nothing.
void portCombo(int nr, int x, int y, int port) {
    plat::comboGadget(nr, x, y, 50, 22);
    views::showsNoTable(nr);
    for (int p = 1; p <= kPortCount; ++p) plat::addGadgetItem(nr, -1, std::to_string(p));
    plat::setGadgetState(nr, port >= 1 && port <= kPortCount ? port - 1 : -1);
}

void tabBuses() {
    // The column headings have a line of their own above bus 0's row, whose in-use box they
    // would otherwise lie under.
    text(230, 6, 80, 18, st(76));
    text(320, 6, 90, 18, st(182));
    text(10, 28, 160, 18, st(75));
    portCombo(227, 170, 25, BusZuordnungTabelle[0].port);
    tip(227, st(112) + st(109));
    // Bus 0 is shown as in use and its box is locked, so a take-over stores it as in use whatever
    // was stored before.
    check(228, 230, 27, 60, "", 0, 1);
    plat::disableGadget(228, true);
    // Bus n has its port list at 210 + n, its in-use box at 218 + n and its third-column box at
    // 246 + n; bus 3 has 213, 221 and 249. The ranges touch: a ninth bus would get 219 for its
    // list, which is the in-use box of bus 1.
    for (int n = 1; n <= 8; ++n) {
        const int y = 25 + n * 30;
        const BusAssignment& b = BusZuordnungTabelle[n];
        text(10, y + 3, 160, 18, st(74) + "   " + std::to_string(n) + st(77));
        portCombo(210 + n, 170, y, b.port);
        tip(210 + n, st(108) + "   " + std::to_string(n) + st(109));
        check(218 + n, 230, y + 2, 60, "", 0, b.aktiv);
        tip(218 + n, st(110) + " " + std::to_string(n) + st(83));
        check(246 + n, 320, y + 2, 60, "", 0, b.sx1);
        tip(246 + n, st(110) + " " + std::to_string(n) + st(180));
    }
    blueLines(290);
}

void tabPorts() {
    text(10, 8, 110, 18, st(76));
    text(125, 8, 180, 18, st(80));
    text(315, 8, 90, 18, st(81));
    // Port n has its box at 165 + n, its interface list at 194 + n and its baud list at 202 + n;
    // port 2 has 167, 196 and 204. KcuBusUmstellenPr and reopenSettingsWindowKeepingInput
    // calculate with these distances, so they must change together.
    for (int n = 1; n <= kPortCount; ++n) {
        const int y = 5 + n * 30;
        const ComPortDaten& c = ComPortTabelle[n];
        check(165 + n, 10, y + 2, 110, st(82) + " " + std::to_string(n), 0, c.used);
        tip(165 + n, st(82) + "   " + std::to_string(n) + st(83));
        plat::comboGadget(194 + n, 125, y, 185, 22);
        // The interface table counts from 1 but `typ` from 0: typ 0 selects the first item, which
        // is row 1. That is also why interfaceBaudRates is asked for typ + 1.
        for (int row = 1; row <= kInterfaceRows; ++row)
            plat::addGadgetItem(194 + n, -1, SchnittstellenTypTabelle[row].name);
        plat::setGadgetState(194 + n, c.typ >= 0 && c.typ < kInterfaceRows ? c.typ : -1);
        tip(194 + n, st(84) + "   " + std::to_string(n) + st(85));
        plat::comboGadget(202 + n, 315, y, 90, 22);
        const std::vector<int32_t> rates = interfaceBaudRates(c.typ + 1);
        for (int32_t r : rates) plat::addGadgetItem(202 + n, -1, std::to_string(r));
        // `baud` is a position in the rate list of this interface, not a rate. A position beyond
        // the list selects nothing, and the take-over then keeps the stored one.
        plat::setGadgetState(202 + n, c.baud >= 0 && c.baud < static_cast<int>(rates.size()) ? c.baud : -1);
        tip(202 + n, st(86) + "   " + std::to_string(n) + st(85));
    }
    blueLines(290);
}

void tabAutomatic() {
    frame(10, 5, 405, 270, st(190));
    const struct {
        int nr, labelText, unit, digits, value;
    } rows[] = {{420, 191, 192, 2, AutofahrtWarteZeit}, {422, 193, 194, 3, AutofahrtAnfahrSpeed},
                {423, 195, 196, 2, AutofahrtAnfahrFS},  {424, 197, 194, 3, AutofahrtBlockSpeed},
                {425, 195, 196, 2, AutofahrtBlockFs},   {421, 198, 199, 3, AutofahrtAnfahrDel},
                {426, 200, 199, 3, AutofahrtAbbremsDel}};
    int y = 25;
    // Seven rows of 28 pixels starting at 25 leave `y` at 221, where the check box below
    // continues.
    for (const auto& r : rows) {
        text(20, y + 2, 220, 18, st(r.labelText));
        field(r.nr, 245, y, 45, std::to_string(r.value), plat::GfNumeric);
        // Limits what can be typed to two or three digits, depending on the row.
        plat::setStringMaxLength(r.nr, r.digits);
        text(295, y + 2, 110, 18, st(r.unit));
        y += 28;
    }
    check(427, 20, y, 380, st(201), 0, AutofahrtFSWarten);
    y += 26;
    text(20, y + 2, 220, 18, st(202));
    field(428, 245, y, 45, std::to_string(AutofahrtFSWartenZeit), plat::GfNumeric);
    plat::setStringMaxLength(428, 2);
    text(295, y + 2, 110, 18, st(192));
}

void tabNetwork() {
    frame(10, 5, 405, 80, st(90));
    plat::optionGadget(182, 20, 25, 180, 18, st(91));
    tip(182, st(92));
    plat::optionGadget(183, 210, 25, 180, 18, st(93));
    tip(183, st(94));
    text(20, 57, 100, 18, st(95));
    field(184, 120, 55, 150, ClientServerName, 0, 97);
    text(280, 57, 60, 18, st(96));
    field(185, 340, 55, 60, std::to_string(ClientServerPort), plat::GfNumeric, 98);
    plat::listViewGadget(kClientList, 10, 95, 405, 200, st(99), 380, plat::GfCheckBoxes);
    // Each client is inserted at position 0, so the list runs from the last table entry up to the
    // first, and the tick can be set on item 0 straight after. The client view in
    // addSettingsWindowViews counts down for the same reason.
    for (int i = 0; i < 8; ++i) {
        const ClientNameEntry& c = ClientNamenTabelle[i];
        if (c.name.empty()) continue;
        plat::addGadgetItem(kClientList, 0, c.name);
        plat::setGadgetItemState(kClientList, 0, c.aktiv != 0 ? 1 : 0);
    }
}

void tabEnd() {
    text(10, 5, 405, 18, st(135));
    frame(10, 25, 405, 165, st(114));
    const EndSwitches& e = endSwitches;
    check(231, 20, 42, 380, st(115), 126, e.block);
    check(232, 40, 62, 360, st(116), 127, e.blockBelegt);
    check(233, 20, 82, 380, st(117), 128, e.weiche);
    check(234, 20, 102, 380, st(118), 129, e.signal);
    check(237, 20, 122, 380, st(119), 130, e.taster);
    check(255, 20, 142, 180, st(159), 185, e.led);
    check(236, 210, 142, 190, st(120), 131, e.fahrstrasse);
    check(235, 20, 164, 380, st(121), 132, e.fahrplan);
    frame(10, 195, 405, 70, st(122));
    check(238, 20, 215, 380, st(123), 133, e.bus);
    // The number belongs to the program in use; takeOverValues asks for it with the same key.
    const int autoEnde = numbers.extra(679);
    check(autoEnde, 20, 238, 380, st(183), 184, AutoEndeZE);
    frame(10, 270, 405, 50, st(124));
    check(230, 20, 290, 380, st(125), 134, e.wartung);
}

// The texts of the window's fields as it showed them when built: a field whose text is still the
// same was not touched by the user, and a take-over keeps its stored value. A field narrower than
// its stored value (120 in a two-digit field), a spin field whose range cuts it or a list that has
// no item for it (a push-button size of 7) would otherwise store what it shows.
// With the states of its boxes and choices, they also tell whether the user changed anything.
struct Shown {
    std::string text;  // of fields, spins and combos only: a box's text is its caption
    int state;
};
// The baseline for two questions: `untouched` asks whether one field still shows its first text,
// inputChanged whether anything in the window differs.
std::map<int, Shown> shownAtOpening;

void rememberShownTexts() {
    shownAtOpening.clear();
    for (int nr = 0; nr < 20000; ++nr) {
        // Gadget numbers are shared by the whole program, so those of other windows are skipped.
        if (plat::gadgetWindow(nr) != kSettingsWindow) continue;
        const plat::GadgetKind kind = plat::gadgetKind(nr);
        const bool hasText = kind == plat::GadgetKind::String || kind == plat::GadgetKind::Spin ||
                             kind == plat::GadgetKind::Combo;
        if (hasText || kind == plat::GadgetKind::CheckBox || kind == plat::GadgetKind::Option ||
            kind == plat::GadgetKind::TrackBar)
            shownAtOpening[nr] = {hasText ? plat::gadgetText(nr) : "", plat::gadgetState(nr)};
    }
}

// A gadget that was not recorded counts as touched, so its value is stored.
bool untouched(int gadget) {
    const auto it = shownAtOpening.find(gadget);
    return it != shownAtOpening.end() && it->second.text == plat::gadgetText(gadget);
}

// A language switch rebuilds the window with a decimal as it was shown, with the other language's
// separator: the same value.
bool sameEntry(const std::string& a, const std::string& b) {
    // "1,5" and "1.5" both become "1.5" and count as equal. Texts that are no decimals must match
    // exactly.
    return a == b || (decimalText(a) && decimalText(b) && withSeparator(a, '.') == withSeparator(b, '.'));
}

// Input the window holds that no one took over: a field, box or choice other than it was shown,
// or a colour its buttons changed.
bool inputChanged() {
    // The colour buttons write straight to FarbTabelle and leave no trace in a field, so the table
    // itself is compared.
    if (FarbTabelle != coloursAtOpen) return true;
    for (const auto& [nr, shown] : shownAtOpening) {
        // Skips recorded gadgets that are no longer part of the window.
        if (plat::gadgetWindow(nr) != kSettingsWindow) continue;
        const plat::GadgetKind kind = plat::gadgetKind(nr);
        const bool hasText = kind == plat::GadgetKind::String || kind == plat::GadgetKind::Spin ||
                             kind == plat::GadgetKind::Combo;
        if (plat::gadgetState(nr) != shown.state || (hasText && !sameEntry(plat::gadgetText(nr), shown.text)))
            return true;
    }
    return false;
}

// Where a rebuilt window comes back: the outer corner it had.
int rebuiltX = 0, rebuiltY = 0;

// Builds the window hidden, fills the ten tabs and records the baseline before showing it. A
// negative `owner` is passed on as -1.
void buildWindow(int owner) {
    // These are the colours a close without a confirm returns to. In a rebuild FarbTabelle may
    // already hold previewed colours, which must not become that baseline.
    if (!rebuilding) coloursAtOpen = FarbTabelle;
    nextLabel = kFirstLabel;
    const int flags = plat::WinSystemMenu | plat::WinTitleBar | plat::WinInvisible;
    plat::openWindow(kSettingsWindow, rebuilding ? rebuiltX : 0, rebuilding ? rebuiltY : 0, 430, 425,
                     "   RX-VELON " + st(1), rebuilding ? flags : flags | plat::WinScreenCentered,
                     owner >= 0 ? owner : -1);
    markWindowOpen(kSettingsWindow);
    button(kTakeOver, 5, 398, 100, st(2), 3);
    button(kClose, 110, 398, 100, st(4), 5, plat::GfDefault);
    button(numbers.extra(676), 215, 398, 100, st(160), 0, plat::GfDefault);
    button(numbers.deviceButton, 320, 398, 105, st(157), 0);
    plat::panelGadget(kPanel, 0, 0, 430, 425 - 35);
    const struct {
        std::string caption;
        void (*build)();
    } tabs[] = {{st(6), tabStart},      {st(23), tabColours},    {st(161), tabBlocks},
                {st(175), tabTurnouts}, {st(66), tabSignals},    {"   " + st(74) + "   ", tabBuses},
                {st(79), tabPorts},     {st(190), tabAutomatic}, {st(89), tabNetwork},
                {st(113), tabEnd}};
    for (const auto& t : tabs) {
        // The tab has to be added before its build function runs, so that the gadgets made there
        // land on it.
        plat::addPanelTab(kPanel, t.caption);
        t.build();
    }
    plat::closeGadgetList();
    plat::disableGadget(182, true);
    plat::disableGadget(183, true);
    plat::disableGadget(kClientList, true);
    plat::setGadgetState(183, 1);
    // The port gadgets start locked and the server name open; ComPortGadgetsFreigebenPr(1) turns
    // this round.
    ComPortGadgetsFreigebenPr(0);
    // Has to come after the last state change above. Recorded earlier, the choice of option 183
    // would later look like input of the user.
    rememberShownTexts();
    plat::showWindow(kSettingsWindow, true);
}

// The program may wrap the change in a hook of its own; without one it runs directly.
// FarbeWaehlenPr passes lambdas that refer to its local variables, so a hook has to run the change
// before it returns.
void changeColours(const std::function<void()>& change) {
    if (hooks.changeColours)
        hooks.changeColours(change);
    else
        change();
}

void giveBackColours() {
    // After a confirm both tables are equal, since takeOverValues has moved the baseline, and
    // nothing is redrawn.
    if (FarbTabelle == coloursAtOpen) return;
    // What was drawn meanwhile took the previewed colours: the diagram is drawn again.
    changeColours([] { FarbTabelle = coloursAtOpen; });
    if (hooks.redrawDiagram) hooks.redrawDiagram();
}

// The position is noted while the window still exists. The colours go back after it has closed,
// except in a rebuild, which carries the previews over.
void closeWindow() {
    FensterPositionMerkenPr(storedWindowHandle(kSettingsWindow));
    markWindowClosed(kSettingsWindow);
    plat::closeWindow(kSettingsWindow);
    if (!rebuilding) giveBackColours();
}

void releaseButton() {
    settingsWindowOpen = false;
    if (hooks.toolbarButton) hooks.toolbarButton(false);
}

int state(int gadget) {
    return plat::gadgetState(gadget);
}
int8_t ticked(int gadget) {
    return plat::gadgetState(gadget) != 0 ? 1 : 0;
}
// Reads the number from the text, not from the state. For the push-button size and the bus ports
// the text of the chosen item is the value itself, so no position has to be converted.
int64_t value(int gadget) {
    return plat::parseIntPrefix(plat::gadgetText(gadget));
}
// The field's value into `stored`, unless the user left the field as it was shown.
template <class T>
void take(int gadget, T& stored) {
    // A template because the stored values have different integer types; the number is converted
    // to the type of the target.
    if (!untouched(gadget)) stored = static_cast<T>(value(gadget));
}
void takeText(int gadget, std::string& stored) {
    if (!untouched(gadget)) stored = plat::gadgetText(gadget);
}

// The signal time: digits with a point or a comma, below 10.
bool signalTimeValid(const std::string& typed, float& out) {
    // Checks first that nothing but digits and points is left and that there is at least one
    // digit, then converts. `out` is written on success only, so a refused text leaves the
    // caller's value alone.
    const std::string t = plat::withDecimalPoint(typed);
    std::string digits;
    for (char c : t)
        if (c != '.') digits += c;
    if (digits.empty()) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    // `scale` is 0 until the point is met and then the weight of the digit: "1,25" gives 1, then 1
    // + 2 * 0.1, then 1.2 + 5 * 0.01 = 1.25. A second point ends the conversion.
    double v = 0, scale = 0;
    for (char c : t) {
        if (c == '.') {
            if (scale != 0) break;
            scale = 1;
            continue;
        }
        if (scale == 0) {
            v = v * 10 + (c - '0');
        } else {
            scale /= 10;
            v += (c - '0') * scale;
        }
    }
    if (v >= 10) return false;
    out = static_cast<float>(v);
    return true;
}

// Copies the window's entries into the preferences and needs the window still open, since it reads
// the gadgets. Boxes are stored as they stand, while number and file fields go through `take` and
// `takeText`, which keep the stored value of an untouched one. The signal time arrives already
// checked.
void takeOverValues(float sigZeit) {
    AutoLoadGP = ticked(186);
    AutoLoadFP = ticked(187);
    AutoLoadDo = ticked(192);
    AutoLoadZe = ticked(193);
    takeText(188, AutoLoadBWS);
    takeText(189, AutoLoadFP3);
    take(194, AutoLoadBld);
    take(145, BlockDicke);
    take(146, BlockWDicke);
    take(158, TimerJustageF);
    take(155, TimerJustageS);
    take(156, TimerJustageM);
    take(157, TimerJustageL);
    BlockLNAnz = ticked(142);
    BlockPfeil = ticked(143);
    // Stored without asking whether it was touched: turning the separator back to the comma
    // restores a plain decimal as it was, so a shown "1.5" is kept as "1,5".
    BlockVerz = withSeparator(plat::gadgetText(144), ',');
    take(147, WeicheZeitSpule);
    take(148, WeicheZeitMotor);
    StrgA = ticked(414);
    StrgZ = ticked(415);
    WeicheRMAus = ticked(149);
    WeicheDrehen = ticked(150);
    SignaleSigSchalten = ticked(152);
    SignaleSigZeit = sigZeit;
    take(159, TasterSize);
    take(160, FsMausZeit);
    FsMausStrg = ticked(161);
    FpBeiZe = ticked(429);
    ZefpBeiCom = ticked(430);
    EndSwitches& e = endSwitches;
    e.block = ticked(231);
    e.blockBelegt = ticked(232);
    e.weiche = ticked(233);
    e.signal = ticked(234);
    e.fahrplan = ticked(235);
    e.fahrstrasse = ticked(236);
    e.taster = ticked(237);
    e.led = ticked(255);
    e.bus = ticked(238);
    e.wartung = ticked(230);
    AutoloadSwitches& a = autoloadSwitches;
    a.block = ticked(239);
    a.weiche = ticked(240);
    a.signal = ticked(241);
    a.fahrplan = ticked(242);
    a.uhr = ticked(246);
    a.fahrstrasse = ticked(243);
    a.taster = ticked(244);
    a.led = ticked(256);
    a.bus = ticked(245);
    AutoEndeZE = ticked(numbers.extra(679));
    take(420, AutofahrtWarteZeit);
    take(422, AutofahrtAnfahrSpeed);
    take(423, AutofahrtAnfahrFS);
    take(424, AutofahrtBlockSpeed);
    take(425, AutofahrtBlockFs);
    take(421, AutofahrtAnfahrDel);
    take(426, AutofahrtAbbremsDel);
    AutofahrtFSWarten = ticked(427);
    take(428, AutofahrtFSWartenZeit);
    for (int n = 1; n <= kPortCount; ++n) {
        ComPortTabelle[n].used = ticked(165 + n);
        // A combo that selects nothing (a stored position beyond the list) keeps the stored value.
        if (state(194 + n) >= 0) ComPortTabelle[n].typ = static_cast<int8_t>(state(194 + n));
        if (state(202 + n) >= 0) ComPortTabelle[n].baud = state(202 + n);
    }
    for (int n = 1; n <= 8; ++n) {
        // The list's text is the port number, so item 2 with the text "3" stores port 3 without
        // any shift.
        take(210 + n, BusZuordnungTabelle[n].port);
        BusZuordnungTabelle[n].aktiv = ticked(218 + n);
        BusZuordnungTabelle[n].sx1 = ticked(246 + n);
    }
    take(227, BusZuordnungTabelle[0].port);
    // Follows bus 0 and therefore has to be set after its port has been taken.
    ZentralePort = BusZuordnungTabelle[0].port;
    BusZuordnungTabelle[0].aktiv = ticked(228);
    // From here the previewed colours are the accepted ones. Without this line closeWindow would
    // undo them.
    coloursAtOpen = FarbTabelle;
}

// The previews use the diagram's pen lines, drawn on their own images.
void penLine(int x1, int y1, int x2, int y2, int width, int32_t colour) {
    // The colour is cut to its lower 24 bits and the width to its lowest byte. Widths from 1 to
    // 15, the range of the two fields, pass unchanged.
    plat::line(x1, y1, x2, y2, static_cast<plat::Colour>(colour) & 0xFFFFFFu,
               static_cast<int8_t>(width & 0xFF));
}

// Draws one 50 by 30 sample over a background that covers the previous one. The gadget gets the
// image only after drawing has stopped, and a missing gadget is tolerated.
void paintPreview(const ColourRow& r, const std::function<void()>& draw) {
    if (!plat::imageExists(r.image) && !plat::createImage(r.image, 50, 30, 0)) return;
    if (!plat::startDrawing(r.image)) return;
    plat::box(0, 0, 50, 30, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    draw();
    plat::stopDrawing();
    if (plat::gadgetExists(r.preview)) plat::setGadgetImage(r.preview, r.image);
}

// A straight track at y 20 with a branch from x 25, and over it the turnout's two strokes in the
// tested colour. `firstStrokeEnd` sets how far the straight stroke runs: at 35 it passes the
// branching point, at 25 it stops there.
void turnoutPreview(int firstStrokeEnd, int strokeColour) {
    penLine(0, 20, 50, 20, BlockDicke, FarbTabelle[ColBlockFree]);
    penLine(25, 20, 45, 0, BlockDicke, FarbTabelle[ColBlockFree]);
    penLine(15, 20, firstStrokeEnd, 20, BlockWDicke, FarbTabelle[strokeColour]);
    penLine(25, 20, 35, 10, BlockWDicke, FarbTabelle[strokeColour]);
}

}  // namespace

void setSettingsNumbers(const SettingsNumbers& n) {
    numbers = n;
}

const SettingsNumbers& settingsNumbers() {
    return numbers;
}

void setSettingsWindowHooks(const SettingsWindowHooks& h) {
    hooks = h;
}

// Works as a switch: the first call opens the window, the next one closes it without storing
// anything. reopenSettingsWindowKeepingInput relies on this by calling it twice.
int SchnittstellenFensterPr(int owner) {
    ComPortsPruefenPr();
    SetupSpracheLesenPr();
    // While a timetable runs, the call ends here with a message, whether it would have opened or
    // closed the window.
    if (hooks.timetableRunning && hooks.timetableRunning())
        return plat::messageRequester(st(1), st(158), plat::MbOk | plat::MbIconWarning);
    if (plat::windowExists(kSettingsWindow)) {
        if (hooks.toolbarButton) hooks.toolbarButton(false);
        closeWindow();
        settingsWindowOpen = false;  // else the timetable switch would stay blocked
        return 0;
    }
    if (hooks.toolbarButton) hooks.toolbarButton(true);
    settingsWindowOpen = true;
    buildWindow(owner);
    return 0;
}

bool signalTimeFromText(const std::string& text, float& value) {
    return signalTimeValid(text, value);
}

// Gives callers elsewhere the storing step alone. The window must be open, and `sigZeit` should
// come from signalTimeFromText, because nothing is checked here.
void takeOverSettingsValues(float sigZeit) {
    takeOverValues(sigZeit);
}

void closeSettingsWindow() {
    closeWindow();
    releaseButton();
}

// True means that the program may end. With no window or no changed input nobody is asked.
bool settingsEndQuestion(const std::string& caption, const std::function<bool()>& confirm) {
    if (!plat::windowExists(kSettingsWindow) || !inputChanged()) return true;
    const int antwort = plat::messageRequester(caption, st(232), plat::MbYesNoCancel | plat::MbIconQuestion);
    if (antwort == plat::IdCancel) return false;
    // A value the confirm refused keeps the program running with the window open, to correct it.
    if (antwort == plat::IdYes && !confirm()) return false;
    // "No" arrives here with the window open, and closing it puts the previewed colours back.
    // After "Yes" the confirm may have closed it already, hence the test.
    if (plat::windowExists(kSettingsWindow)) closeSettingsWindow();
    return true;
}

namespace {
// One gadget's input as it stood before the rebuild. The kind is kept so that a value is not
// written to a gadget of another kind.
struct EnteredValue {
    int nr;
    plat::GadgetKind kind;
    std::string text;
    int state;
    bool enabled;
    bool typed;  // a combo's text that is not its chosen item
};
}  // namespace

// Collects the input, closes and opens the window through SchnittstellenFensterPr, then writes the
// input back. The baseline recorded while building stays that of the stored values, so
// inputChanged still finds what the user had entered.
void reopenSettingsWindowKeepingInput(int owner) {
    if (!plat::windowExists(kSettingsWindow)) return;
    std::vector<EnteredValue> entered;
    // Its gadgets have fixed numbers; only its captions are numbered from 20000 up.
    for (int nr = 0; nr < 20000; ++nr) {
        if (plat::gadgetWindow(nr) != kSettingsWindow) continue;
        const plat::GadgetKind kind = plat::gadgetKind(nr);
        switch (kind) {
            case plat::GadgetKind::String:
            case plat::GadgetKind::Spin:
            case plat::GadgetKind::Combo:
            case plat::GadgetKind::CheckBox:
            case plat::GadgetKind::Option:
            case plat::GadgetKind::TrackBar:
            // The state of the panel is its open tab, so the user comes back to the same one.
            case plat::GadgetKind::Panel:
                entered.push_back(
                    {nr, kind, plat::gadgetText(nr), plat::gadgetState(nr), plat::gadgetEnabled(nr),
                     kind == plat::GadgetKind::Combo &&
                         plat::gadgetText(nr) != plat::gadgetItemText(nr, plat::gadgetState(nr))});
                break;
            default:
                break;
        }
    }
    // The corner must be read before the window is closed; buildWindow uses it while `rebuilding`
    // is set.
    rebuiltX = plat::windowX(kSettingsWindow);
    rebuiltY = plat::windowY(kSettingsWindow);
    rebuilding = true;
    SchnittstellenFensterPr(owner);  // closes it
    SchnittstellenFensterPr(owner);  // and opens it in the language now chosen
    rebuilding = false;
    if (!plat::windowExists(kSettingsWindow)) {
        // The close during the rebuild left the colours alone, so they have to be put back here.
        giveBackColours();  // its opening was refused
        return;
    }
    // The values were collected in ascending order of number, and the order matters: the interface
    // lists (195 to 202) come before the baud lists (203 to 210), so a baud list has its new rates
    // before its own choice is restored.
    for (const EnteredValue& v : entered) {
        if (plat::gadgetWindow(v.nr) != kSettingsWindow || plat::gadgetKind(v.nr) != v.kind) continue;
        switch (v.kind) {
            case plat::GadgetKind::String:
                // A fraction (the block delay, the signal time) as the new language writes it.
                plat::setGadgetText(v.nr, v.nr == 144 || v.nr == 153
                                              ? withSeparator(v.text, plat::shownDecimalSeparator())
                                              : v.text);
                break;
            case plat::GadgetKind::Spin:
                plat::setGadgetState(v.nr, v.state);
                // A value shown in other units than its state (the signal time) keeps its text.
                if (v.text != std::to_string(v.state)) plat::setSpinText(v.nr, v.text);
                break;
            case plat::GadgetKind::Combo: {
                // Items are texts of the language: the chosen one by its place, a typed text as typed.
                const bool otherInterface =
                    v.nr >= 195 && v.nr <= 202 && v.state >= 0 && v.state != plat::gadgetState(v.nr);
                if (v.state >= 0) plat::setGadgetState(v.nr, v.state);
                if (v.typed) plat::setGadgetText(v.nr, v.text);
                // The rebuilt baud box lists the stored interface's rates: it takes those of the
                // interface chosen before its own place is restored below.
                if (otherInterface) {
                    // The baud list of a port lies 8 above its interface list: 197 and 205 for
                    // port 3.
                    plat::clearGadgetItems(v.nr + 8);
                    for (int32_t baud : interfaceBaudRates(v.state + 1))
                        plat::addGadgetItem(v.nr + 8, -1, std::to_string(baud));
                    plat::setGadgetState(v.nr + 8, 0);
                }
                break;
            }
            default:
                plat::setGadgetState(v.nr, v.state);
                break;
        }
        // buildWindow locked or opened the gadgets as for a fresh window; this returns each to
        // what it was before.
        plat::disableGadget(v.nr, !v.enabled);
    }
    // The preview shows the widths entered, as it did before the switch.
    paintLineWidthPreview();
}

const SettingsWindowHooks& settingsWindowHooks() {
    return hooks;
}

// Mode 0 closes without storing, any other value is a confirm. A program with its own takeOver
// hook replaces the whole procedure. The confirm runs in a fixed order: check, stop the worker,
// store, close, start the worker.
int EinstellungenUebernehmenPr(int mode) {
    if (hooks.takeOver) return hooks.takeOver(mode);
    if (!plat::windowExists(kSettingsWindow)) return 0;
    if (mode == 0) {
        closeWindow();
        if (hooks.repaintDiagramArea) hooks.repaintDiagramArea();
        // A worker that stands still is started again after a short wait, since closing the window
        // ends the reason to keep it waiting here.
        if (hooks.workerStopped && hooks.workerStopped()) {
            plat::sleepMs(50);
            if (hooks.startWorker) hooks.startWorker();
        }
        releaseButton();
        return 0;
    }
    // Both values are checked before anything is stored, so a refused value never reaches
    // the preference files.
    int fehler = 0;
    float sigZeit = 0;
    const std::string sig = plat::gadgetText(153);
    if (!signalTimeValid(sig, sigZeit)) {
        plat::messageRequester(st(1), st(101) + sig + st(102));
        fehler = 4;
    }
    const int64_t seite = value(194);
    const int seiten = hooks.pageCount ? hooks.pageCount() : SeitenAnzahl;
    if (seite < 1 || seite > seiten) {
        plat::messageRequester(st(1), st(103));
        fehler = 1;
    }
    // With both values wrong both messages appear, and the later 1 replaces the 4, so the page
    // field gets the focus. The window stays open and nothing has been stored.
    if (fehler != 0) {
        plat::setActiveGadget(fehler == 1 ? 194 : 153);
        return 0;
    }
    const std::string name = plat::gadgetText(184);
    const int32_t port = static_cast<int32_t>(value(185));
    // The worker reads these values (its watchdog reconnects to the server named here): they
    // change only once it has stopped.
    if (hooks.stopWorker) hooks.stopWorker();
    takeOverValues(sigZeit);
    // Has to be compared before the two assignments below, otherwise the server would never count
    // as changed.
    const bool serverChanged = name != ClientServerName || port != ClientServerPort;
    ClientServerName = name;
    ClientServerPort = port;
    if (hooks.serverTakenOver) hooks.serverTakenOver(serverChanged);
    ComPortSchliessenPr(0);
    plat::sleepMs(100);
    // closeWindow will not redraw, because the colours count as accepted by now, so the diagram is
    // redrawn here.
    if (hooks.redrawDiagram) hooks.redrawDiagram();
    closeWindow();
    releaseButton();
    plat::sleepMs(200);
    // Started last, so that the worker begins with the complete set of new values.
    if (hooks.startWorker) hooks.startWorker();
    return 0;
}

int EinstellungenSpinGrenzenPr(int gadget) {
    if (!plat::windowExists(kSettingsWindow) || plat::eventType() != plat::EtChange) return 0;
    // 155 may go to 9000 either way, 156 and 157 to 1000. For any other gadget the limit is 0 and
    // the call does nothing.
    const int limit = gadget == 155 ? 9000 : (gadget == 156 || gadget == 157) ? 1000 : 0;
    if (limit == 0) return 0;
    const std::string typed = plat::gadgetText(gadget);
    const int64_t v = plat::parseIntPrefix(typed);
    // A number outside is replaced by the nearer bound in state and text: "9500" in 155 becomes
    // 9000, "-1200" in 156 becomes -1000.
    if (v < -limit || v > limit) {
        const int bound = v < -limit ? -limit : limit;
        plat::setGadgetState(gadget, bound);
        plat::setGadgetText(gadget, std::to_string(bound));
    } else if (typed.find_first_of("0123456789") != std::string::npos &&
               plat::gadgetState(gadget) != int(v)) {
        // Setting the state rewrites the field: the user's text ("04") stays as typed. An empty
        // text or a lone minus is an entry on its way to a number; the state waits for it.
        plat::setGadgetState(gadget, static_cast<int>(v));
        plat::setSpinText(gadget, typed);
    }
    return 0;
}

// `custom` must point to sixteen values. They are written back even if the dialog is cancelled;
// the result is -1 in that case.
int32_t FarbDialogPr(int32_t colour, int32_t* custom) {
    for (int i = 0; i < 16; ++i) plat::setCustomColour(i, static_cast<plat::Colour>(custom[i]));
    const int64_t chosen = plat::colourRequester(static_cast<plat::Colour>(colour), kSettingsWindow);
    for (int i = 0; i < 16; ++i) custom[i] = static_cast<int32_t>(plat::customColour(i));
    return chosen < 0 ? -1 : static_cast<int32_t>(chosen);
}

// Finds the row whose choose or default button was pressed. A number that belongs to neither
// changes nothing.
int FarbeWaehlenPr(int gadget) {
    for (int i = 0; i < 8; ++i) {
        const ColourRow r = colourRow(i);
        if (gadget == r.choose) {
            const int32_t c = FarbDialogPr(FarbTabelle[r.entry], customColours);
            // A cancelled dialog leaves the colour and the previews as they are.
            if (c < 0) return 0;
            changeColours([&] { FarbTabelle[r.entry] = c; });
        } else if (gadget == r.reset) {
            changeColours([&] { FarbTabelle[r.entry] = r.standard; });
        } else {
            continue;
        }
        // The samples are repainted together, because the background colour appears in all of
        // them.
        FarbVorschauPr(1);
        return 0;
    }
    return 0;
}

int FarbVorschauPr(int) {
    // Makes the drawing step for a plain block sample. The inner lambda holds the entry by value,
    // so it stays valid after this one has returned.
    const auto line = [](int entry) {
        return [entry] { penLine(0, 15, 50, 15, BlockDicke, FarbTabelle[entry]); };
    };
    paintPreview(colourRow(0), [] {});
    paintPreview(colourRow(1), line(ColBlockFree));
    paintPreview(colourRow(2), line(ColBlockRequested));
    paintPreview(colourRow(3), line(ColBlockOccupied));
    paintPreview(colourRow(7), line(ColBlockNoAddress));
    // The straight stroke ends at 35 for the resting turnout and at 25 for the switching one
    // below, which makes the two samples differ in shape as well as in colour.
    paintPreview(colourRow(4), [] { turnoutPreview(35, ColTurnout); });
    paintPreview(colourRow(5), [] { turnoutPreview(25, ColTurnoutMoving); });
    paintPreview(colourRow(6), [] {
        penLine(0, 15, 50, 15, BlockDicke, FarbTabelle[ColBlockFree]);
        plat::circle(25, 15, 2, static_cast<plat::Colour>(FarbTabelle[ColSeparation]));
    });
    return 0;
}

void paintLineWidthPreview() {
    if (!plat::gadgetExists(kLineWidthPreview)) return;
    if (!plat::imageExists(kLineWidthImage) && !plat::createImage(kLineWidthImage, 100, 50, 0)) return;
    if (!plat::startDrawing(kLineWidthImage)) return;
    plat::box(0, 0, 100, 50, static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    // Taken from the fields and not from BlockDicke and BlockWDicke, so the picture shows widths
    // that have not been taken over yet.
    const int block = plat::gadgetState(145);
    const int weiche = plat::gadgetState(146);
    penLine(0, 30, 100, 30, block, FarbTabelle[ColBlockFree]);
    penLine(50, 30, 80, 0, block, FarbTabelle[ColBlockFree]);
    penLine(40, 30, 60, 30, weiche, FarbTabelle[ColTurnout]);
    penLine(50, 30, 60, 20, weiche, FarbTabelle[ColTurnout]);
    plat::stopDrawing();
    plat::setGadgetImage(kLineWidthPreview, kLineWidthImage);
}

int KcuBusUmstellenPr(int gadget) {
    if (!KcuVorhanden || gadget < 166 || gadget > 173) return 0;
    // The port's interface list lies 29 above its box: 168 + 29 = 197 for port 3. Case and outer
    // blanks do not matter in the comparison.
    if (plat::toUpperAscii(plat::trimBlanks(plat::gadgetText(gadget + 29))) != "KORALIS CONTROL UNIT")
        return 0;
    const int port = gadget - 165;
    if (plat::gadgetState(gadget) != 0) {
        const int antwort = plat::messageRequester(
            st(1), st(188) + std::to_string(port) + st(189) + "        ", plat::MbYesNo);
        if (antwort != plat::IdYes) return 0;
        // Items count from 0, so box 168 selects item 2, which is port 3, for bus 0.
        plat::setGadgetState(227, gadget - 166);
        // c + 8 is the in-use box of the bus whose port list is c: 211 and 219 for bus 1. Buses
        // that are not in use keep their port.
        for (int c = 211; c <= 218; ++c)
            if (plat::gadgetState(c + 8) != 0) plat::setGadgetState(c, gadget - 166);
    } else {
        PortTabelle[port].behalten = 0;
    }
    return 0;
}

// With `enable` set, the gadgets of the available ports and the client list open and the server
// name is locked; with 0 it is the other way round.
int ComPortGadgetsFreigebenPr(int enable) {
    for (int n = 1; n <= kPortCount; ++n) {
        const bool da = ComPortTabelle[n].present != 0 || PortTabelle[n].zustand > 1;
        const bool an = enable != 0 && da;
        // A port that is not available loses its tick on enabling, as its box stays locked and the
        // user could not remove it.
        if (enable != 0 && !da) plat::setGadgetState(165 + n, 0);
        for (int g : {165 + n, 194 + n, 202 + n}) plat::disableGadget(g, !an);
    }
    plat::disableGadget(184, enable != 0);
    plat::disableGadget(kClientList, enable == 0);
    return 0;
}

// One line for each port: the device, then its description and USB numbers where there are any.
// The numbers are printed as four hexadecimal digits, so 4660 appears as 1234.
std::string serialDeviceListText() {
    std::string out;
    for (const plat::SerialPortInfo& p : plat::listSerialPorts()) {
        out += p.device;
        if (!p.description.empty()) out += "  " + p.description;
        if (p.hasUsbIds) {
            char ids[32];
            std::snprintf(ids, sizeof ids, "  (USB %04x:%04x)", p.vendorId, p.productId);
            out += ids;
        }
        out += "\n";
    }
    return out;
}

void showSerialDevices() {
    const std::string list = serialDeviceListText();
    // A dash stands for an empty list, so that the message box is not blank.
    plat::messageRequester(st(157), list.empty() ? "-" : list);
}

namespace {

// A combo's or list's rows alone: what the user chose or ticked in it is the user's.
views::View rowsView(std::string name, int window, int gadget, std::function<std::vector<std::string>()> fill,
                     int chosenWhenRefilled) {
    views::View v;
    v.name = std::move(name);
    v.isOpen = [window, gadget] { return plat::windowExists(window) && plat::gadgetExists(gadget); };
    v.window = window;
    v.gadgets = {gadget};
    v.diff = [gadget, fill] {
        // The wanted choice is the one shown at the moment, so a difference in the choice alone is
        // never reported.
        views::Rows want{fill(), views::shownRows(gadget).chosen};
        return views::rowsDiff(gadget, want);
    };
    v.refresh = [gadget, fill, chosenWhenRefilled] {
        const views::Rows shown = views::shownRows(gadget);
        std::vector<std::string> rows = fill();
        // Equal rows are left alone, which keeps the user's choice. Refilled rows get the fixed
        // choice instead: -1 for none, 0 for the first.
        if (shown.rows == rows) return;
        views::showRows(gadget, views::Rows{std::move(rows), chosenWhenRefilled});
    };
    return v;
}

}  // namespace

void addSettingsWindowViews() {
    views::add(views::titleView("settings window title", kSettingsWindow,
                                [] { return "   RX-VELON " + SetupTextTabelle[1]; }));
    for (int n = 1; n <= kPortCount; ++n) {
        views::add(rowsView(
            "settings: interfaces of port " + std::to_string(n), kSettingsWindow, 194 + n,
            [] {
                std::vector<std::string> names;
                for (int row = 1; row <= kInterfaceRows; ++row)
                    names.push_back(SchnittstellenTypTabelle[row].name);
                return names;
            },
            -1));
        views::add(rowsView(
            "settings: baud rates of port " + std::to_string(n), kSettingsWindow, 202 + n,
            [n] {
                std::vector<std::string> rates;
                // Asks for the interface chosen in the window at this moment and not the stored
                // one, so the rates follow the user's choice before a take-over.
                for (int32_t r : interfaceBaudRates(plat::gadgetState(194 + n) + 1))
                    rates.push_back(std::to_string(r));
                return rates;
            },
            0));
    }
    views::add(rowsView(
        "settings: clients", kSettingsWindow, kClientList,
        [] {
            std::vector<std::string> names;
            // Counts down because tabNetwork inserts each client at the top; in the other
            // direction the view would find a difference as soon as two clients exist.
            for (int i = 7; i >= 0; --i)
                if (!ClientNamenTabelle[i].name.empty()) names.push_back(ClientNamenTabelle[i].name);
            return names;
        },
        -1));
}
