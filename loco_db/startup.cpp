// Durmalet's entry, start-up, main window 20 with its menu, the event loop and the exit.
#include <QImage>
#include <functional>
#include <mutex>
#include <thread>

#include "common/help_files.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/program_services.h"
#include "common/shared_preferences.h"
#include "common/start_notice.h"
#include "loco_db/database_views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/sound.h"
#include "platform/text.h"

std::atomic<bool> lokDbEnded{false};

namespace {

const char* const kSuffix[] = {"", "DE", "EN", "IT", "FR"};

// The windows stay alive for `ms`; every event waits in the queue for the event loop.
void handleEventsFor(int ms) {
    plat::pauseKeepingEvents(ms);
}

void openHelp(int column) {
    openProgramHelp(column, Sprache);
}

// The windows the switch ended, opened again (defined below, beside the ending).
void reopenOwnedWindowsAfterSwitch();

void languageChosen(int language) {
    if (language == Sprache || !lokDbLanguageInstalled(language)) return;
    const bool locoShown =
        LokAngezeigt && LokDbAktuell >= 0 && LokDbAktuell < static_cast<int>(LokDbListe.size());
    const FormContents typed = takeFormContents();
    const bool nameKept = keepTypedName;
    Sprache = static_cast<int8_t>(language);
    SpracheLadenPr(1);
    DecoderSystemeLesenPr();
    // The window built anew shows the loco shown before, with what the user typed into the form
    // and has not saved yet; without a loco, what was typed for a new one.
    if (locoShown) {
        LokZeigenPr(1);
        DecoderParameterZeigenPr();
    }
    restoreFormContents(typed);
    keepTypedName = nameKept;
    reopenOwnedWindowsAfterSwitch();
}

void menuEvent(int item) {
    switch (item) {
        case 0:
            LokDbSpeichernPr(1);
            break;
        case 1:
            LokLoeschenPr();
            break;
        case 2:
            if (formMayBeLeft()) FormularLeerenPr(0);
            break;
        case 3:
            LokDbListeFensterPr(0);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            languageChosen(item - 3);
            break;
        case 8:
            KategorienFensterPr();
            break;
        case 9:
            LokDbV2ImportPr();
            break;
        case 10:
            ComPortFensterPr();
            if (plat::gadgetExists(117)) plat::setGadgetState(117, 1);
            break;
        case 11:
            ProgrammBeendenPr();
            break;
        case 12:
            LokBlaetternPr(2);
            break;
        case 13:
            LokBlaetternPr(1);
            break;
        case 14:
            LokBlaetternPr(3);
            break;
        case 15:
            LokBlaetternPr(4);
            break;
        case 16:
            LokNameEingebenPr();
            break;
        case 17:
            openHelp(1);
            break;
        default:
            testControllerMenuEvent(item);
            break;
    }
}

void closeEvent(int window) {
    switch (window) {
        case kLokDbFenster:
            ProgrammBeendenPr();
            break;
        case kLokListeFenster:
            plat::closeWindow(kLokListeFenster);
            break;
        case 22:
            measurementWindowClosed();
            break;
        case 24:
            testControllerWindowClosed();
            break;
        case 13:
            comPortWindowClosed();
            break;
        case kKategorienFenster:
            categoryWindowEvent(plat::EventCloseWindow, -1);
            break;
        case 26:
        case 27:
        case 28:
        case 29:
            plat::closeWindow(window);
            break;
        default:
            break;
    }
}

void keyEvent(int key) {
    const bool ctrl = plat::ctrlKeyDown();
    if (key == 0x70)
        openHelp(1);  // F1
    else if (key == 'L' && ctrl)
        LokDbListeFensterPr(0);
    else if (key == plat::VkReturn && plat::activeGadget() == 1002)
        testControllerAddressConfirmed();
}

void gadgetEvent(int gadget, int type) {
    if (plat::eventWindow() == kKategorienFenster) {
        categoryWindowEvent(plat::EventGadget, gadget);
        return;
    }
    if (FormularEreignisPr(gadget, type)) return;
    switch (gadget) {
        case 1062:
            LokDbSpeichernPr(1);
            return;
        case 1063:
            if (formMayBeLeft()) FormularLeerenPr(0);
            return;
        case 1064:
            LokLoeschenPr();
            return;
        case 1071:
            LokBlaetternPr(1);
            return;
        case 1070:
            LokBlaetternPr(2);
            return;
        case 1072:
            LokBlaetternPr(3);
            return;
        case 1073:
            LokBlaetternPr(4);
            return;
        case 1065:
            LokDbListeFensterPr(0);
            return;
        case 1066:
            ProgrammBeendenPr();
            return;
        case 1188:
            listRowChosen();
            return;
        case 1189:
            LokDbListeFensterPr(1);
            return;
        case 1190:
            plat::closeWindow(kLokListeFenster);
            return;
        default:
            programmingGadgetEvent(gadget, type);
            return;
    }
}

void mainMenu() {
    plat::createMenu(kLokDbMenue, kLokDbFenster);
    plat::menuTitle(lokDbText(0));
    plat::menuItem(0, lokDbText(1));
    plat::menuItem(1, lokDbText(2));
    plat::menuItem(2, lokDbText(3));
    plat::menuBar();
    plat::menuItem(3, lokDbText(4));
    plat::menuBar();
    plat::openSubMenu(lokDbText(5));
    const int languageTexts[] = {230, 231, 232, 279};
    for (int i = 0; i < 4; ++i) plat::menuItemImageNr(4 + i, lokDbText(languageTexts[i]), 133 + i);
    plat::closeSubMenu();
    plat::menuBar();
    plat::menuItem(8, lokDbText(278));
    plat::menuBar();
    plat::menuItem(9, lokDbText(245));
    plat::menuBar();
    plat::menuItem(10, lokDbText(268));
    plat::menuBar();
    plat::menuItem(11, lokDbText(6));
    plat::menuTitle(lokDbText(7));
    plat::menuItemImageNr(14, lokDbText(10), 1076);
    plat::menuItemImageNr(13, lokDbText(9), 1075);
    plat::menuItemImageNr(12, lokDbText(8), 1074);
    plat::menuItemImageNr(15, lokDbText(11), 1077);
    plat::menuTitle(lokDbText(280));
    plat::menuItem(16, lokDbText(281));
    plat::menuTitle(lokDbText(12));
    plat::menuItemImageNr(17, lokDbText(13), 278);
    for (int i = 0; i < 4; ++i) {
        plat::setMenuItemState(kLokDbMenue, 4 + i, Sprache == i + 1);
        // A language is offered only where all its files are installed.
        plat::disableMenuItem(kLokDbMenue, 4 + i, !lokDbLanguageInstalled(i + 1));
    }
}

void bottomRow() {
    const int y = 596;
    plat::buttonGadget(1062, 10, y, 80, 26, lokDbText(78));
    plat::setGadgetToolTip(1062, lokDbText(79));
    plat::buttonGadget(1063, 95, y, 80, 26, lokDbText(80));
    plat::setGadgetToolTip(1063, lokDbText(81));
    plat::buttonGadget(1064, 180, y, 80, 26, lokDbText(82));
    plat::setGadgetToolTip(1064, lokDbText(83));
    const int pictures[] = {1072, 1071, 1070, 1073};
    for (int i = 0; i < 4; ++i)
        plat::buttonImageGadget(pictures[i], 268 + 28 * i, y, 26, 26, plat::imageCopy(pictures[i]));
    plat::setGadgetToolTip(1071, lokDbText(85));
    plat::setGadgetToolTip(1070, lokDbText(87));
    plat::buttonGadget(1065, 384, y, 80, 26, lokDbText(88));
    plat::setGadgetToolTip(1065, lokDbText(89));
    plat::buttonGadget(1211, 468, y, 80, 26, lokDbText(234));
    plat::setGadgetToolTip(1211, lokDbText(235));
    plat::buttonGadget(1066, 552, y, 80, 26, lokDbText(90));
    plat::setGadgetToolTip(1066, lokDbText(91));
    plat::stringGadget(1281, 640, y + 3, 40, 20, "", plat::GfReadOnly | plat::GfCenter);
    plat::textGadget(1291, 682, y + 5, 30, 20, lokDbText(275), plat::GfCenter);
    plat::stringGadget(1068, 714, y + 3, 40, 20, "0", plat::GfReadOnly | plat::GfCenter);
    plat::textGadget(
        1069, 10, 624, 780, 16,
        shownDatabasePath() + "       (" + std::to_string(locodb::kRecordSize) + " " + lokDbText(475) + ")");
}

// The arrow keys, Home and End browse the locos as the menu's commands do.
void browsingKeys() {
    plat::addKeyboardShortcut(kLokDbFenster, 0x25, 13);  // Left
    plat::addKeyboardShortcut(kLokDbFenster, 0x27, 12);  // Right
    plat::addKeyboardShortcut(kLokDbFenster, 0x24, 14);  // Home
    plat::addKeyboardShortcut(kLokDbFenster, 0x23, 15);  // End
}

std::string kcuModeStatusText() {
    return lokDbText(386) + ": " + kcuModeName(lokDbBusValue(0, 110));
}

// The KCU's mode button and its mode in the first status field.
void showKcuControls() {
    if (!lokdb::KcuVorhanden) return;
    plat::useGadgetList(kLokDbFenster);
    plat::buttonGadget(1222, 10, 562, 90, 22, lokDbText(342) + "  v");
    plat::setGadgetToolTip(1222, lokDbText(299));
    plat::setStatusBarText(kLokDbStatusBar, 0, kcuModeStatusText());
}

// The first status field's message: one of the program's texts by its number, the KCU's mode
// (shown anew in any case), or else the text as it stands.
struct StatusMessage {
    int text = -1;
    bool kcuMode = false;
    std::string asShown;
};

StatusMessage noteStatusMessage() {
    StatusMessage m;
    m.asShown = plat::statusBarText(kLokDbStatusBar, 0);
    if (m.asShown.empty()) return m;
    const std::string mode = kcuModeName(lokDbBusValue(0, 110));
    m.kcuMode = m.asShown == kcuModeStatusText() || m.asShown == lokDbText(464) + mode;
    for (int n = 0; n < kLokDbTextCount && !m.kcuMode && m.text < 0; ++n)
        if (lokDbText(n) == m.asShown) m.text = n;
    return m;
}

void showStatusMessage(const StatusMessage& m) {
    if (m.kcuMode) return;  // showKcuControls wrote it
    plat::setStatusBarText(kLokDbStatusBar, 0, m.text >= 0 ? lokDbText(m.text) : m.asShown);
}

// The owned windows that open again after window 20 is rebuilt, where they stood.
struct ReopenedWindows {
    bool list = false, categories = false;
    int listX = 0, listY = 0, categoriesX = 0, categoriesY = 0;
    std::string categoryRow, categoryName;            // taken but not yet applied
    WindowContents comPort, measurement, controller;  // with what was entered
};
// Noted by the switch's rebuild, opened once the form shows again what it showed (window 22
// shows the form's loco).
ReopenedWindows reopenAfterSwitch;

ReopenedWindows closeOwnedWindows() {
    ReopenedWindows r;
    r.comPort = takeComPortWindow();
    r.measurement = takeMeasurementWindow();
    r.controller = takeTestControllerWindow();
    if (plat::windowExists(kLokListeFenster)) {
        r.list = true;
        r.listX = plat::windowX(kLokListeFenster);
        r.listY = plat::windowY(kLokListeFenster);
        plat::closeWindow(kLokListeFenster);
    }
    if (plat::windowExists(kKategorienFenster)) {
        r.categories = true;
        r.categoriesX = plat::windowX(kKategorienFenster);
        r.categoriesY = plat::windowY(kKategorienFenster);
        r.categoryRow = plat::gadgetText(1244);
        r.categoryName = plat::gadgetText(1243);
        categoryWindowClosed();
    }
    if (plat::windowExists(24)) testControllerWindowClosed();
    if (plat::windowExists(22)) measurementWindowClosed();
    if (plat::windowExists(13)) comPortWindowClosed();
    takeProgrammingWindows();
    if (plat::windowExists(kDoppeltFenster)) plat::closeWindow(kDoppeltFenster);
    return r;
}

void reopenWindows(const ReopenedWindows& r) {
    if (r.list) {
        openLocoListWindow();
        plat::moveWindow(kLokListeFenster, r.listX, r.listY);
    }
    if (r.categories) {
        KategorienFensterPr();
        plat::moveWindow(kKategorienFenster, r.categoriesX, r.categoriesY);
        plat::setGadgetText(1244, r.categoryRow);
        plat::setGadgetText(1243, r.categoryName);
    }
    // The large measurement window first: the small interface settings opened after it lie on
    // top, where a later one would hide them whole.
    reopenMeasurementWindow(r.measurement);
    reopenProgrammingWindows();
    // The controller drives the form's loco on: it comes back over the lists, where it stood.
    reopenTestControllerWindow(r.controller);
    reopenComPortWindow(r.comPort);
}

void reopenOwnedWindowsAfterSwitch() {
    reopenWindows(reopenAfterSwitch);
    reopenAfterSwitch = ReopenedWindows{};
}

}  // namespace

namespace lokdb {

void StartFensterPr(const std::string& text) {
    showStartNotice(text, {clientStartNoticeTitle(), false, true, false});
}

}  // namespace lokdb

void HauptfensterOeffnenPr() {
    if (!plat::openWindow(kLokDbFenster, 229, 10, 800, 640, FensterTitelPr(),
                          plat::WinSystemMenu | plat::WinTitleBar | plat::WinMinimizeGadget |
                              plat::WinScreenCentered | plat::WinInvisible))
        return;
    interfaceReconnectFlag = 1;
    mainMenu();
    plat::createStatusBar(kLokDbStatusBar, kLokDbFenster);
    plat::addStatusBarField(kLokDbStatusBar, 550);
    plat::addStatusBarField(kLokDbStatusBar, 140);
    plat::addStatusBarField(kLokDbStatusBar, 110);
    // The form's rows fill 640 pixels, down to the file's name: the status bar comes below them.
    plat::resizeWindow(kLokDbFenster, 800, 640 + plat::statusBarHeight(kLokDbStatusBar));
    plat::useGadgetList(kLokDbFenster);
    FormularGadgetsErstellenPr();
    bottomRow();
    fillLocoNameCombo();
}

void SpracheLadenPr(int rebuild) {
    const bool thread = interfaceThreadExists();
    if (thread) {
        pauseInterfaceThread(true);
        handleEventsFor(500);
    }
    if (rebuild == 0) {
        readLanguageTables();
        return;
    }
    // Window 20 is built anew: the windows it owns end first through their own close routines,
    // as the user's close would end them, and the first status field's message is noted in the
    // texts of the language still loaded.
    const bool shown = plat::windowExists(kLokDbFenster);
    const int x = shown ? plat::windowX(kLokDbFenster) : 0, y = shown ? plat::windowY(kLokDbFenster) : 0;
    const StatusMessage message = shown ? noteStatusMessage() : StatusMessage{};
    reopenAfterSwitch = closeOwnedWindows();
    readLanguageTables();
    // The parameter and CV descriptions come from the programming texts just read.
    DecoderTexteZerlegenPr();
    const int system = AktuellesDecoderSystem;
    if (plat::windowExists(kLokDbFenster)) plat::closeWindow(kLokDbFenster);
    HauptfensterOeffnenPr();
    if (shown) plat::moveWindow(kLokDbFenster, x, y);
    browsingKeys();
    showKcuControls();
    showStatusMessage(message);
    plat::setGadgetText(1068, std::to_string(LokDbListe.size()));
    decoderSystemStepsRead();
    DecoderSystemeLesenPr();
    fillKcuModes();
    refreshInterfacePortDisplay();
    plat::setGadgetState(1003, system);
    SystemFormularPr(system);
    plat::setActiveGadget(1000);
    if (thread) pauseInterfaceThread(false);
    plat::showWindow(kLokDbFenster, true);
}

void LokDbStartPr(const std::string& argument) {
    // Entry tables: language 1, the help and language file names, the database file name.
    Sprache = 1;
    fillHelpFileTable();
    for (int n = 1; n <= 4; ++n) {
        SprachDateiTabelle[n][0] = lokDbLanguageFile(n);
        SprachDateiTabelle[n][1] = std::string("Setup_V4.Lang_") + kSuffix[n];
    }
    LokDbDateiName = locodb::kFileName;
    LokDbListe.clear();
    LokDbAktuell = -1;
    LokAngezeigt = 0;
    lokDbEnded = false;
    LokDbMainPr(argument);
}

bool lokDbStartUp(const std::string& argument) {
    registerDatabaseViews();
    ReglerSlot = 255;
    AntwortBudgetMs = 350;
    plat::msCounterStart();
    SpracheLadenPr(0);
    lokdb::StartFensterPr(lokDbText(416) + lokDbText(274));
    // The services answer the questions reading the database may ask (older forms), and give the
    // screen's size, by which the shared preferences bring stored windows onto the screen, so
    // they are connected before both; the main window they name opens further down.
    ProgramParts parts;
    parts.mainWindow = kLokDbFenster;
    parts.statusBar = kLokDbStatusBar;
    parts.busValue = [](int bus, int address) { return lokDbBusValue(bus, address); };
    parts.busInUse = [](int) { return false; };
    connectProgramServices(parts);
    AlleEinstellungenLesenPr();
    EinstellungenLesenPr();
    SpracheLadenPr(0);
    // One categories file serves every language: it is read here only, since a language switch
    // would overwrite this run's edits, which the exit writes.
    readCategories();
    SetupSpracheLesenPr();
    DecoderTexteZerlegenPr();
    const std::string name = argument == "RXVMenu" ? std::string() : argument;
    SymbolleisteLadenPr();
    LokDbListe.clear();
    lokDbConversionFailed = false;
    lokDbFileUnconverted = false;
    LokDbEinlesenPr(lokDbText(229));
    if (lokDbConversionFailed) {
        // A failed conversion ends the program at once, without the launcher and without
        // writing anything: the unconverted file is left for a next start.
        plat::closeWindow(kStartFenster);
        plat::setWaitCursor(false);
        return false;
    }
    sortLokDbListe();
    SoundVorhanden = plat::soundStart() ? 1 : 0;
    decoderSystemStepsRead();
    HauptfensterOeffnenPr();
    if (!plat::windowExists(kLokDbFenster)) {
        plat::closeWindow(kStartFenster);
        plat::setWaitCursor(false);
        return false;
    }
    SchnittstellenTabelleLesenPr();
    ComPortsPruefenPr();
    PufferZuruecksetzenPr();
    DecoderSystemeLesenPr();
    plat::setGadgetState(1003, AktuellesDecoderSystem);
    // Only the gadgets of the chosen system are shown; built, all of them overlap.
    SystemFormularPr(AktuellesDecoderSystem);
    fillKcuModes();
    LokDbAktuell = -1;
    updateCurrentLocoSnapshot();
    noteFormAsShown();
    plat::setActiveGadget(1000);
    startInterfaceThread();
    if (!plat::trimBlanks(name).empty()) {
        plat::setGadgetText(1000, name);
        if (LokDbSuchenPr()) LokZeigenPr(0);
    }
    plat::setGadgetText(1068, std::to_string(LokDbListe.size()));
    browsingKeys();
    plat::showWindow(kLokDbFenster, true);
    plat::closeWindow(kStartFenster);
    plat::setWaitCursor(false);
    plat::activateWindow(kLokDbFenster);
    plat::setActiveGadget(1000);
    showKcuControls();
    return true;
}

int LokDbMainPr(const std::string& argument) {
    if (!lokDbStartUp(argument)) return 0;
    while (!lokDbEnded) eventLoopPass(5);
    return 0;
}

void eventLoopPass(int waitMs) {
    SortierSpalte = -1;
    const int event = plat::waitWindowEvent(waitMs);
    // Handlers may wait for events of their own: what this pass handles is noted now.
    const plat::Event handled = plat::currentEvent();
    // The column click comes through the list's callback during the wait, not through the queue.
    const bool sorted = SortierSpalte != -1;
    if (sorted) LokDbListeSortierenPr();
    switch (event) {
        case plat::EventMessage:
            if (plat::eventType() == plat::WmFensterMeldung)
                windowMessage(plat::eventlParam());
            else
                moveWaitingBusWrites();
            break;
        case plat::EventCloseWindow:
            closeEvent(plat::eventWindow());
            break;
        case plat::EventKey:
            if (plat::eventType() == plat::WmKeyDown) keyEvent(static_cast<int>(plat::eventwParam()));
            break;
        case plat::EventMenu:
            menuEvent(plat::eventMenu());
            break;
        case plat::EventGadget:
            gadgetEvent(plat::eventGadget(), plat::eventType());
            break;
        default:
            moveWaitingBusWrites();
            break;
    }
    // The one refresh point: after every event handled, every open view follows its data. The
    // interface thread's picture refresh of the measuring track changes no table.
    const bool pictureRefresh =
        event == plat::EventMessage && handled.type == plat::WmFensterMeldung && handled.lParam == 19;
    if ((event != plat::EventNone && !pictureRefresh) || sorted) views::refreshViews();
}

int waitForOwnEvent(const std::function<bool(const plat::Event&)>& wanted, int timeoutMs) {
    const auto message = [](const plat::Event& e) {
        return e.kind == plat::EventMessage && e.type == plat::WmFensterMeldung;
    };
    const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(std::max(0, timeoutMs)));
    for (;;) {
        const int left = timeoutMs < 0 ? -1 : static_cast<int>(end.remaining());
        const int kind = plat::waitWindowEventFor(
            [&](const plat::Event& e) { return message(e) || (wanted && wanted(e)); }, left);
        if (kind == plat::EventNone) return kind;
        const plat::Event e = plat::currentEvent();
        if (!message(e)) return kind;
        // The background threads' reports are handled as the event loop handles them.
        windowMessage(e.lParam);
        if (timeoutMs >= 0 && end.passed()) return plat::EventNone;
    }
}

void ProgrammBeendenPr() {
    if (lokDbEnded) return;
    // Everything the user entered and has not stored is stored or dropped as the user says, or
    // the program goes on: values read into a list, a function mapping, a category name, the
    // interface settings, and last the form with the values taken over, which one save stores.
    if (plat::windowExists(kLokDbFenster) &&
        !(programmingListsMayEnd() && categoryNameMayEnd() && comPortSettingsMayEnd() && formMayEnd()))
        return;
    const plat::MsStamp start = plat::MsStamp::now();
    // The program's own talk with the devices ends while the interface thread still carries it:
    // the controller gives its loco's slot back, and the central leaves programming mode (or its
    // command register is set to 0); only then is the thread stopped.
    if (plat::windowExists(24)) testControllerWindowClosed();
    leaveProgrammingOrStopBus(start);
    finishDeviceTalk(start, 900);
    // The unit's answer to the last frame comes in before its port closes.
    if (interfaceThreadExists()) handleEventsFor(200);
    stopInterfaceThread(true);
    EinstellungenSchreibenPr();
    lokdb::ComPortSchliessenPr(0);
    // An open category window hands its list to the table first, as its close box does.
    categoryWindowClosed();
    plat::closeWindow(kLokDbFenster);
    if (!writeCategories())
        plat::messageRequester("Error", lokDbText(476) + "LokKategorien.dat", plat::MbOk | plat::MbIconError);
    plat::startProgram("Fenwarly.exe", "", false);
    lokDbEnded = true;
}
