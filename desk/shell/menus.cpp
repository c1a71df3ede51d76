// The main window's menu bar, picture toolbar with the route combo, diagram area and
// seven-field status bar with its popups; the language switch that rebuilds them.
#include <QImage>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/icons.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/speed_measurement.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/bus_monitor.h"
#include "desk/windows/clocks.h"
#include "desk/windows/object_protocol.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/text.h"

std::atomic<bool> traceActive{false};

namespace {

struct ToolbarButton {
    int item;  // 0 = separator, 79 = the route combo
    int cell;
    bool toggle;
};

const ToolbarButton kToolbarButtons[] = {
    {3, 3, false},   {4, 2, false},   {0, 0, false},   {27, 36, false}, {0, 0, false},  {5, 10, true},
    {6, 11, false},  {14, 12, true},  {0, 0, false},   {7, 13, true},   {8, 14, false}, {58, 15, true},
    {0, 0, false},   {28, 37, false}, {0, 0, false},   {59, 16, true},  {60, 17, true}, {61, 18, true},
    {62, 19, true},  {63, 20, true},  {64, 21, true},  {65, 22, true},  {0, 0, false},  {18, 23, true},
    {0, 0, false},   {75, 24, true},  {76, 25, false}, {0, 0, false},   {77, 26, true}, {0, 0, false},
    {78, 27, false}, {79, 0, false},  {80, 28, false}, {81, 29, true},  {0, 0, false},  {82, 30, true},
    {66, 31, true},  {431, 38, true}, {83, 8, false},  {84, 9, false},
};

struct Tooltip {
    int item;
    int text;
};
const Tooltip kTooltips[] = {
    {3, 101},  {4, 102},  {27, 103},  {5, 104},  {6, 105},  {14, 106}, {7, 107},  {8, 108},
    {58, 109}, {28, 129}, {59, 110},  {60, 111}, {61, 112}, {62, 113}, {63, 114}, {64, 115},
    {65, 116}, {18, 117}, {75, 118},  {76, 119}, {77, 120}, {78, 121}, {80, 123}, {81, 124},
    {82, 125}, {66, 126}, {431, 132}, {83, 127}, {84, 128},
};

// The route combo takes its place in the toolbar's row between buttons 78 and 80: Qt's
// buttons are wider than 19 pixels, so a fixed x would cover a button.
void routeComboInToolbar() {
    plat::toolBarAddGadget(kToolbar, kFahrstrassenCombo, 158);
    plat::setToolBarTight(kToolbar);
}

void item(int nr, int text, const char* iconName = nullptr) {
    plat::menuItem(nr, menueText(text), iconName ? icons::iconPicture(iconName) : QImage());
}

// The server this desk is a client of ([Client]), not the server group of a program that is one.
std::string serverText(int offline) {
    if (ServerVerbunden.load())
        return languageFileText(563) + ClientServerName + languageFileText(564) +
               std::to_string(ClientServerPort);
    return languageFileText(offline);
}

}  // namespace

void HauptMenueErstellenPr() {
    if (!plat::createMenu(kHauptMenue, kHauptFenster)) return;
    plat::menuTitle(menueText(801));
    item(3, 802, "GPEoeffnen.ico");
    item(4, 803, "FPLoeffnen.ico");
    plat::menuBar();
    item(27, 804, "Zahnraeder.ico");
    plat::openSubMenu(menueText(820));
    plat::menuItem(29, menueText(821), plat::imageCopy(133));
    plat::menuItem(30, menueText(822), plat::imageCopy(134));
    plat::menuItem(31, menueText(823), plat::imageCopy(135));
    plat::menuItem(32, menueText(843), plat::imageCopy(136));
    plat::closeSubMenu();
    // The recently used layouts (612..619) and timetables (620..627), numbered through both
    // lists; the first four characters of an item are its number, the file name follows.
    if (!GleisbildDateiListe.empty() || !FahrplanDateiListe.empty()) plat::menuBar();
    int nummer = 0;
    auto recent = [&nummer](const std::string& datei) {
        ++nummer;
        return (nummer < 10 ? "&" + std::to_string(nummer) + "  " : std::to_string(nummer) + "  ") + datei;
    };
    for (size_t i = 0; i < GleisbildDateiListe.size() && i < 8; ++i)
        plat::menuItem(612 + static_cast<int>(i), recent(GleisbildDateiListe[i]),
                       icons::iconPicture("GPEoeffnen.ico"));
    for (size_t i = 0; i < FahrplanDateiListe.size() && i < 8; ++i)
        plat::menuItem(620 + static_cast<int>(i), recent(FahrplanDateiListe[i]),
                       icons::iconPicture("FPLoeffnen.ico"));
    plat::menuBar();
    item(84, 805, "Ende.ico");
    plat::menuBar();
    item(648, 851);
    item(650, 853);
    item(652, 855);

    plat::menuTitle(menueText(806));
    item(63, 807, "Liste_MEL.ico");
    item(58, 808, "Lupe.ico");
    item(65, 809, "Liste_BUS.ico");
    item(60, 810, "Liste_FS.ico");
    item(59, 811, "Liste_Adr.ico");
    item(64, 812, "Liste_COM.ico");
    item(66, 813, "MTraktion.ico");
    item(62, 814, "Liste_CLI.ico");
    item(61, 815, "Liste_SEQ.ico");
    plat::menuBar();
    item(678, 836, "Lok1.ico");
    item(671, 837, "Zaehler.ico");
    item(683, 842);
    item(85, 816);
    item(605, 824);
    item(86, 817);
    plat::menuBar();
    item(87, traceActive.load() ? 819 : 818);

    plat::menuTitle(menueText(825));
    item(67, 826, "WeicheGerade.ico");
    item(68, 827, "WeicheAbbiegen.ico");
    item(69, 828, "WeicheUm.ico");
    plat::menuBar();
    item(70, 829, "SignalHP0.ico");
    item(71, 830, "SignalHP1.ico");
    item(72, 831, "SignalUm.ico");

    plat::menuTitle(menueText(832));
    item(97, 835, "FPAendern.ico");
    item(646, 838, "FPAendern.ico");
    plat::menuBar();
    item(73, 833, "TimerStopp.ico");
    item(74, 834, "FlaggeEinAus.ico");

    plat::menuTitle(menueText(840) + "     ");
    plat::menuItemImageNr(83, menueText(841), 278);

    for (int nr : {64, 62, 87, 605, 85}) plat::disableMenuItem(kHauptMenue, nr, true);
    for (int l = 1; l <= 4; ++l) {
        plat::setMenuItemState(kHauptMenue, 28 + l, l == Sprache);
        // A language is offered only where its file is installed.
        plat::disableMenuItem(kHauptMenue, 28 + l, !languageInstalled(l));
    }
    plat::setMenuItemState(kHauptMenue, 87, traceActive.load());
}

bool HauptFensterEinrichtenPr() {
    if (!plat::statusBarExists(kStatusLeiste) && plat::createStatusBar(kStatusLeiste, kHauptFenster)) {
        for (int w : {90, 90, 26, 26, 130, 115, 2000}) plat::addStatusBarField(kStatusLeiste, w);
        // The fields are sized for the narrow system font of the status bar: a small
        // sans-serif face keeps their texts inside them.
        plat::setStatusBarFont(kStatusLeiste, "Liberation Sans", 11);
        shownPage = 1;  // the view opens on the first page
        plat::setStatusBarText(kStatusLeiste, 0, pageStatusText(), plat::GfCenter);
    }
    if (!plat::menuExists(kHauptMenue)) HauptMenueErstellenPr();

    if (!plat::toolBarExists(kToolbar) && plat::createToolBar(kToolbar, kHauptFenster, 19, 19)) {
        QImage strip, mask;
        const plat::Colour face = plat::systemColourButtonFace();
        icons::toolbarStrip(40, 19, face, strip, mask);
        plat::setImage(kToolbarBild, strip);
        plat::setImage(kToolbarMaske, mask);
        plat::useGadgetList(kHauptFenster);
        for (const ToolbarButton& k : kToolbarButtons) {
            if (k.item == 0) {
                plat::toolBarSeparator(kToolbar);
            } else if (k.item == kFahrstrassenCombo) {
                plat::comboGadget(kFahrstrassenCombo, 645, 3, 158, 21, plat::GfEditable | plat::GfSorted);
                plat::setComboListWidth(kFahrstrassenCombo, 300);
                routeComboInToolbar();
            } else {
                plat::toolBarStripButton(kToolbar, k.item, strip, k.cell, 19, 19,
                                         k.toggle ? plat::TbToggle : plat::TbNormal, mask);
            }
        }
        for (int nr : {58, 61, 62, 63, 64}) plat::disableToolBarButton(kToolbar, nr, true);
        ToolbarTooltipsSetzenPr();
    }

    // The diagram: image 1 of the page layout's size, in the background colour; the pages are
    // known by now, so the image matches them also on a screen smaller than the largest.
    takePageLayoutSize();
    if (GleisbildBreite <= 0 || GleisbildHoehe <= 0) return false;
    if (!plat::imageExists(kDiagramImage)) {
        if (!plat::createImage(kDiagramImage, GleisbildBreite, GleisbildHoehe,
                               static_cast<plat::Colour>(FarbTabelle[ColBackground]))) {
            plat::messageRequester("Error", "Error-LE: " + std::to_string(errno),
                                   plat::MbOk | plat::MbIconError);
            return false;
        }
    }
    if (!plat::gadgetExists(kGleisbildScroll)) {
        plat::useGadgetList(kHauptFenster);
        const int top = plat::toolBarHeight(kToolbar) - 1;
        // The area reaches down to the status bar (the bars' heights are those of this platform).
        const int h =
            std::max(50, plat::windowHeight(kHauptFenster) - top - plat::statusBarHeight(kStatusLeiste));
        plat::scrollAreaGadget(kGleisbildScroll, 0, top, plat::windowWidth(kHauptFenster), h, GleisbildBreite,
                               GleisbildHoehe, 10);
        plat::imageGadget(kGleisbildGadget, 0, 0, GleisbildBreite, GleisbildHoehe, kDiagramImage);
        plat::closeGadgetList();
    }
    for (int round = 0; round < 51; ++round)
        for (int i = 0; i < 21 && plat::windowEvent() != plat::EventNone; ++i) {
        }
    return true;
}

void PopupMenuesErstellenPr() {
    if (plat::createPopupMenu(kSeitenPopup))
        for (int k = 1; k <= SeitenAnzahl && k <= 25; ++k)
            plat::menuItem(kSeitenPopup + k, languageFileText(29) + " " + plat::zeroPad(k, 2));
    if (plat::createPopupMenu(kServerPopupErster)) plat::menuItem(kServerPopupLetzter, serverText(565));
    if (plat::createPopupMenu(kPortPopupErster)) plat::menuItem(kPortPopupErster + 1, serverText(783));
    if (plat::createPopupMenu(kZentralePopup)) plat::menuItem(kZentralePopup + 1, languageFileText(571));
    if (plat::createPopupMenu(kSchnittstellePopup))
        plat::menuItem(kSchnittstellePopup + 1, languageFileText(572));
}

void ToolbarTooltipsSetzenPr() {
    for (const Tooltip& t : kTooltips) plat::toolBarToolTip(kToolbar, t.item, languageFileText(t.text));
    TooltipSetzenPr(0, kFahrstrassenCombo, languageFileText(122));
}

void statusBarClick(int x) {
    // The status bar's fields by their pixel ranges, and the popup each one opens.
    struct FieldPopup {
        int left, right, popup;
    };
    static constexpr FieldPopup kFieldPopups[] = {
        {1, 88, kSeitenPopup},        {90, 178, kServerPopupErster},   {180, 204, kZentralePopup},
        {206, 344, kPortPopupErster}, {346, 459, kSchnittstellePopup},
    };
    int popup = 0;
    for (const FieldPopup& f : kFieldPopups)
        if (x >= f.left && x <= f.right) popup = f.popup;
    if (popup == 0) {
        MeldungEinreihenPr("");  // stamps the message field with the time
        return;
    }
    // The server texts may have changed.
    if (popup == kServerPopupErster || popup == kPortPopupErster) PopupMenuesErstellenPr();
    plat::displayPopupMenu(popup, kHauptFenster);
}

void ToolbarWrmSchalterPr() {
    WrmSchalter = toolbarButtonDown(77);
}

void ToolbarFsaSchalterPr() {
    FensterOffenTabelle[12] = toolbarButtonDown(81) ? 1 : 0;
}

namespace {

// Every open window of the desk besides the main window shows its texts in the new language,
// keeping what it shows and where it stands.
void setOpenWindowsTexts() {
    setOpenControllersTexts();
    setAuxiliaryWindowsTexts();
    setLocoListTexts();
    setHandheldInfoTexts();
    setClientListTexts();
    setMultipleTractionTexts();
    setBusMonitorTexts();
    setBusListTexts();
    setAddressWatchTexts();
    setBitSetterTexts();
    setClocksTexts();
    setObjectProtocolTexts();
    setSequenceWindowsTexts();
    setSpeedMeasurementTexts();
    setRouteTraceTexts();
    setRouteListTexts();
    setBlockDialogTexts();
    setTimetableWindowTexts();
    setMessageWindowTexts();
    reopenSettingsWindowKeepingInput(kHauptFenster);
}

}  // namespace

int SpracheWechselnPr(int8_t language, int8_t rebuild) {
    // The file is read (a missing one reported) while the worker runs on; the worker reads the
    // texts too (the clocks' weekdays, its messages), so the tables change while it stands.
    const ProgramLanguageFile file = readProgramLanguageFile(language);
    withWorkerStopped([&file] { takeProgramLanguageFile(file); });
    ToolbarTooltipsSetzenPr();
    if (rebuild) {
        HauptMenueErstellenPr();
        setMainWindowTitle();
        PopupMenuesErstellenPr();
        if (plat::statusBarExists(kStatusLeiste))
            plat::setStatusBarText(kStatusLeiste, 0, pageStatusText(), plat::GfCenter);
        setOpenWindowsTexts();
    }
    // The clocks, the shown sequence action and the status line's messages: the worker writes
    // them in operation, so it writes them anew, after what it wrote before the switch.
    if (workerRunning()) {
        queueCommand(kCommandShowInNewLanguage);
    } else {
        AuftragDaten a;
        a.code = kCommandShowInNewLanguage;
        runCommand(a);
    }
    return 0;
}
