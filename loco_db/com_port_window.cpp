// The COM-port window 13: which interface hangs on which serial port and which bus each port
// carries.
#include "common/geometry.h"
#include "common/interface_settings.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/gui.h"

int8_t comPortWindowOpen = 0;

namespace {

constexpr int kComPortFenster = 13;
// Captions have no number of their own in the Parts; they take numbers from here up.
constexpr int kFirstLabel = 3100;
int nextLabel = kFirstLabel;
// The port tab's columns: use box, interface type, baud rate.
constexpr int kUseX = 30;
constexpr int kTypeX = 114;
constexpr int kTypeWidth = 204;
constexpr int kBaudX = 324;
constexpr int kBaudWidth = 74;

int label() {
    return nextLabel++;
}

const std::string& setupText(int n) {
    static const std::string none;
    return n >= 0 && n < kSetupTextCount ? SetupTextTabelle[n] : none;
}

// The ports 1 to 8 to choose from, and the interfaces and rates the program knows: no table's.
void portCombo(int gadget, int x, int y, int port) {
    plat::comboGadget(gadget, x, y, 50, 21);
    for (int p = 1; p <= 8; ++p) plat::addGadgetItem(gadget, -1, std::to_string(p));
    plat::setGadgetState(gadget, port >= 1 && port <= 8 ? port - 1 : -1);
    views::showsNoTable(gadget);
}

void portLine() {
    const int a = label(), b = label();
    plat::textGadget(a, 40, 310, 320, 20, setupText(78));
    plat::setGadgetFrontColour(a, plat::rgb(0, 0, 255));
    plat::textGadget(b, 40, 326, 320, 20, lokdb::comPortLineText());
    plat::setGadgetFrontColour(b, plat::rgb(0, 0, 255));
}

void busTab() {
    plat::addPanelTab(117, " " + setupText(74) + " ");
    plat::textGadget(label(), 8, 24, 400, 18, setupText(75));
    plat::textGadget(label(), 274, 5, 60, 18, setupText(76));
    plat::textGadget(label(), 334, 5, 80, 18, setupText(182));
    portCombo(227, 210, 20, BusZuordnungTabelle[0].port);
    plat::setGadgetToolTip(227, setupText(112) + setupText(109));
    plat::checkBoxGadget(228, 290, 22, 22, 22, "");
    plat::setGadgetState(228, 1);
    plat::disableGadget(228, true);
    for (int n = 1; n <= 8; ++n) {
        const int y = 60 + 28 * (n - 1);
        const std::string nr = std::to_string(n);
        plat::textGadget(label(), 30, 28 * n + 36, 400, 18, setupText(74) + " " + nr + setupText(77));
        portCombo(210 + n, 210, y, BusZuordnungTabelle[n].port);
        plat::setGadgetToolTip(210 + n, setupText(108) + " " + nr + setupText(109));
        plat::checkBoxGadget(218 + n, 290, y, 22, 22, "");
        plat::setGadgetState(218 + n, BusZuordnungTabelle[n].aktiv ? 1 : 0);
        plat::setGadgetToolTip(218 + n, setupText(110) + " " + nr + setupText(83));
        plat::checkBoxGadget(246 + n, 346, y, 22, 22, "");
        plat::setGadgetState(246 + n, BusZuordnungTabelle[n].sx1 ? 1 : 0);
        plat::setGadgetToolTip(246 + n, setupText(110) + " " + nr + setupText(180));
    }
    portLine();
}

void portTab() {
    plat::addPanelTab(117, setupText(79));
    // The columns are as wide as their texts need in the dialog font: the port's caption, the
    // longest interface name and a six-digit rate, each shown whole.
    plat::textGadget(label(), kUseX, 20, 80, 18, setupText(76));
    plat::textGadget(label(), kTypeX, 20, kTypeWidth, 18, setupText(80));
    plat::textGadget(label(), kBaudX, 20, 100, 18, setupText(81));
    for (int n = 1; n <= 8; ++n) {
        const int y = 40 + 34 * (n - 1);
        const std::string nr = std::to_string(n);
        const ComPortDaten& c = ComPortTabelle[n];
        plat::checkBoxGadget(165 + n, kUseX, y, kTypeX - kUseX - 4, 18, setupText(82) + " " + nr);
        plat::setGadgetState(165 + n, c.used ? 1 : 0);
        plat::setGadgetToolTip(165 + n, setupText(82) + " " + nr + setupText(83));
        plat::comboGadget(194 + n, kTypeX, y, kTypeWidth, 21);
        for (int row = 1; row <= kInterfaceRows; ++row)
            plat::addGadgetItem(194 + n, -1, SchnittstellenTypTabelle[row].name);
        const int row = c.typ >= 0 && c.typ < kInterfaceRows ? c.typ : 0;
        plat::setGadgetState(194 + n, row);
        plat::setGadgetToolTip(194 + n, setupText(84) + " " + nr + setupText(85));
        plat::comboGadget(202 + n, kBaudX, y, kBaudWidth, 21);
        for (int32_t baud : interfaceBaudRates(row + 1))
            plat::addGadgetItem(202 + n, -1, std::to_string(baud));
        plat::setGadgetState(202 + n, c.baud);
        views::showsNoTable(194 + n);
        views::showsNoTable(202 + n);
        plat::setGadgetToolTip(202 + n, setupText(86) + " " + nr + setupText(85));
    }
    portLine();
}

}  // namespace

void ComPortFensterPr() {
    ComPortsPruefenPr();
    SetupSpracheLesenPr();
    if (plat::windowExists(kComPortFenster)) {
        // The window-number lookup knows no handle here, so the main window's record is written.
        FensterPositionMerkenPr(0);
        comPortWindowOpen = 0;
        plat::closeWindow(kComPortFenster);
        return;
    }
    if (!plat::openWindow(
            kComPortFenster, 0, 0, 430, 425, "   RX-VELON " + setupText(1),
            plat::WinSystemMenu | plat::WinTitleBar | plat::WinScreenCentered | plat::WinInvisible,
            kLokDbFenster))
        return;
    comPortWindowOpen = 1;
    nextLabel = kFirstLabel;
    plat::useGadgetList(kComPortFenster);
    plat::buttonGadget(118, 55, 395, 90, 26, setupText(2));
    plat::setGadgetToolTip(118, setupText(3));
    plat::buttonGadget(119, 145, 395, 90, 26, setupText(4));
    plat::setGadgetToolTip(119, setupText(5));
    plat::buttonGadget(442, 235, 395, 90, 26, setupText(160));
    plat::buttonGadget(435, 330, 395, 98, 26, setupText(157));
    plat::panelGadget(117, 0, 0, 430, 390);
    busTab();
    portTab();
    plat::closeGadgetList();
    lokdb::ComPortGadgetsFreigebenPr(1);
    plat::showWindow(kComPortFenster, true);
}

WindowContents takeComPortWindow() {
    WindowContents c = placeOfWindow(kComPortFenster);
    if (!c.open) return c;
    // The tab shown, then the ports (use box, interface, baud rate) and the buses (port, use,
    // second bus), in the order they are put back.
    c.states.emplace_back(117, plat::gadgetState(117));
    for (int n = 1; n <= 8; ++n)
        for (int nr : {165 + n, 194 + n, 202 + n}) c.states.emplace_back(nr, plat::gadgetState(nr));
    c.states.emplace_back(227, plat::gadgetState(227));
    for (int n = 1; n <= 8; ++n)
        for (int nr : {210 + n, 218 + n, 246 + n}) c.states.emplace_back(nr, plat::gadgetState(nr));
    return c;
}

void reopenComPortWindow(const WindowContents& c) {
    if (!c.open) return;
    if (!plat::windowExists(kComPortFenster)) ComPortFensterPr();
    if (!plat::windowExists(kComPortFenster)) return;
    for (const auto& [nr, state] : c.states) {
        plat::setGadgetState(nr, state);
        // An interface chosen anew offers its own baud rates, as when the user chose it.
        if (nr >= 195 && nr <= 202 && state >= 0) lokdb::fillBaudCombo(nr + 8, state + 1);
    }
    plat::moveWindow(kComPortFenster, c.x, c.y);
}

namespace {

// The settings window 13 shows that differ from the tables it was opened from (and that its
// button 118 takes into them).
bool comPortSettingsChanged() {
    const auto portRow = [](int port) { return port >= 1 && port <= 8 ? port - 1 : -1; };
    for (int n = 1; n <= 8; ++n) {
        const ComPortDaten& c = ComPortTabelle[n];
        const int type = c.typ >= 0 && c.typ < kInterfaceRows ? c.typ : 0;
        if (plat::gadgetState(165 + n) != (c.used ? 1 : 0) || plat::gadgetState(194 + n) != type ||
            plat::gadgetState(202 + n) != c.baud)
            return true;
        const BusAssignment& b = BusZuordnungTabelle[n];
        if (plat::gadgetState(210 + n) != portRow(b.port) ||
            plat::gadgetState(218 + n) != (b.aktiv ? 1 : 0) || plat::gadgetState(246 + n) != (b.sx1 ? 1 : 0))
            return true;
    }
    return plat::gadgetState(227) != portRow(BusZuordnungTabelle[0].port);
}

}  // namespace

bool comPortSettingsMayEnd() {
    if (!plat::windowExists(kComPortFenster) || !comPortSettingsChanged()) return true;
    const int answer = askAtEnd("   RX-VELON " + setupText(1), lokDbText(580), 581);
    if (answer == plat::IdYes) comPortSettingsTaken();
    return answer != plat::IdCancel;
}

bool kcuPortIsType5() {
    const int port = lokdb::KcuPort.load();
    return port >= 1 && port <= kPortCount && PortTabelle[port].typ == SchnittstellenTypKcu;
}

void comPortBusQuestion(int port) {
    lokdb::KcuBusUmstellenPr(165 + port, lokdb::KcuVorhanden != 0);
}

// Gadget 435: there is no device manager; the serial ports found are listed with their USB ids.
void comPortDeviceList() {
    showSerialDevices();
}
