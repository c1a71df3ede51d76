// The control desk started in a temporary installation folder, offscreen, and driven through
// real Qt input and menu events.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "common/desk_preferences.h"
#include "common/digits.h"
#include "common/interface_table.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "common/tooltips.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_list.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/worker/serial_exchange.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/state_files.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/server_peer.h"
#include "tests/support/window_check.h"

namespace fs = std::filesystem;

namespace {

using desktest::readFile;

class DeskShell : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_desk");

        // The launcher as a program file that records its start.
        std::ofstream launcher("Fenwarly.exe");
        launcher << "#!/bin/sh\necho started > fenwarly_started.txt\n";
        launcher.close();
        chmod("Fenwarly.exe", 0755);

        desktest::resetDeskState();
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            if (c.kind == plat::RequesterKind::OpenFile) {
                a.code = openFile_.empty() ? plat::IdCancel : plat::IdOk;
                a.text = openFile_;
            } else {
                a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? answer_ : plat::IdOk;
            }
            return a;
        });
    }

    void TearDown() override {
        if (workerRunning()) stopWorker();
        serverTimes = ServerTimes{};  // a test's shorter waits end with it
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    void removePreferences() {
        fs::remove("RX_PREF_Alle_Client_V3.pref");
        fs::remove("RX_PREF_Zozuririd_Client_V3.pref");
    }

    // Runs main-loop passes until `done` or the time is up.
    bool runUntil(const std::function<bool()>& done, int ms = 10000) {
        const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
        while (!done()) {
            if (end.passed()) return false;
            mainLoopStep(10);
        }
        return true;
    }

    void chooseMenu(int item) {
        QAction* a = plat::menuItemAction(kHauptMenue, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        for (int i = 0; i < 5; ++i) mainLoopStep(10);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = plat::windowWidget(kHauptFenster);
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, mods);
        for (int i = 0; i < 5; ++i) mainLoopStep(10);
    }

    void openSampleLayout() {
        openFile_ = folder_ + "/Stellwerk/Bahnhof.bws";
        chooseMenu(3);
        openFile_.clear();
    }

    // Some pixel of the diagram's top left differs from the background.
    static bool diagramDrawn() {
        const QImage img = plat::imageCopyRect(kDiagramImage, QRect(0, 0, 1000, 400));
        const QRgb bg = plat::toQRgb(static_cast<plat::Colour>(FarbTabelle[ColBackground]));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF)) return true;
        return false;
    }

    int locoDbNotices() const {
        const std::string notice = languageFileText(630) + "LokDB_V4.dat" + languageFileText(631);
        int n = 0;
        for (const auto& c : calls_)
            if (c.text == notice) ++n;
        return n;
    }

    int messages(const std::string& title) const {
        int n = 0;
        for (const auto& c : calls_)
            if (c.kind == plat::RequesterKind::Message && c.title == title) ++n;
        return n;
    }

    std::string folder_;
    fs::path old_;
    std::vector<plat::RequesterCall> calls_;
    std::string openFile_;
    int answer_ = plat::IdYes;
};

// The installation ships a sample loco database: the start loads its locos without a notice;
// without the file the start tells so and the lists stay empty.
TEST_F(DeskShell, StartLoadsTheShippedLocoDatabase) {
    ASSERT_TRUE(runStartUp());
    EXPECT_EQ(locoDbNotices(), 0);
    EXPECT_EQ(LokListe.size(), 11u);
    EXPECT_EQ(LokAuswahlListe.size(), LokListe.size());
}

TEST_F(DeskShell, StartWithoutLocoDatabaseTellsSo) {
    std::filesystem::remove("LokDB_V4.dat");
    ASSERT_TRUE(runStartUp());
    EXPECT_EQ(locoDbNotices(), 1);
    EXPECT_TRUE(LokListe.empty());
    EXPECT_TRUE(LokAuswahlListe.empty());
}

// Shift with the digit keys 1 to 5 shows pages 21 to 25, with the symbols a US or a German
// keyboard gives those keys, as in a controller window.
TEST_F(DeskShell, ShiftWithDigitKeysShowsPages21To25AsAKeyboardGivesThem) {
    ASSERT_TRUE(runStartUp());
    ASSERT_GE(SeitenAnzahl, 25);
    ReglerFensterOeffnenPr(1, 1);
    struct Key {
        Qt::Key key;
        const char* text;
        int page;
    } const keys[] = {{Qt::Key_Exclam, "!", 21},     {Qt::Key_At, "@", 22},      {Qt::Key_QuoteDbl, "\"", 22},
                      {Qt::Key_NumberSign, "#", 23}, {Qt::Key_section, "§", 23}, {Qt::Key_Dollar, "$", 24},
                      {Qt::Key_Percent, "%", 25}};
    for (const int window : {kHauptFenster, controllerWindow(1)}) {
        QWidget* w = plat::windowWidget(window);
        ASSERT_NE(w, nullptr);
        for (const Key& k : keys) {
            SCOPED_TRACE(testing::Message() << "window " << window << " " << k.text);
            SeiteWechselnPr(1);
            QTest::sendKeyEvent(QTest::Press, w, k.key, QString::fromUtf8(k.text), Qt::ShiftModifier);
            QTest::sendKeyEvent(QTest::Release, w, k.key, QString::fromUtf8(k.text), Qt::ShiftModifier);
            for (int i = 0; i < 5; ++i) mainLoopStep(10);
            EXPECT_EQ(shownPage, k.page);
        }
    }
}

TEST_F(DeskShell, StartsWithoutPreferenceFiles) {
    removePreferences();
    ASSERT_TRUE(runStartUp());
    EXPECT_TRUE(plat::windowExists(kHauptFenster));
    EXPECT_FALSE(plat::windowExists(kStartFenster));
    EXPECT_TRUE(plat::menuExists(kHauptMenue));
    EXPECT_TRUE(plat::toolBarExists(kToolbar));
    EXPECT_TRUE(plat::statusBarExists(kStatusLeiste));
    EXPECT_TRUE(plat::gadgetExists(kFahrstrassenCombo));
    EXPECT_EQ(plat::menuItemText(kHauptMenue, 3), "Gleisbild laden");
    EXPECT_TRUE(plat::menuItemState(kHauptMenue, 29));
    EXPECT_NE(plat::windowTitle(kHauptFenster).find("RX-VELON Client  Stellwerk"), std::string::npos);
    // Image 1 and its scroll area have the page layout's size, made for this screen.
    const PageLayout& pages = SeitenLayoutTabelle[SeitenLayout];
    EXPECT_EQ(plat::imageWidth(kDiagramImage), pages.breite);
    EXPECT_EQ(plat::imageHeight(kDiagramImage), pages.hoehe);
    EXPECT_EQ(plat::scrollAreaInnerWidth(kGleisbildScroll), pages.breite);
    EXPECT_EQ(plat::scrollAreaInnerHeight(kGleisbildScroll), pages.hoehe);
    EXPECT_LT(pages.breite, 6400);  // the offscreen screen is smaller than the largest
    // No layout loaded: the title names none (the default name may not exist).
    EXPECT_EQ(plat::windowTitle(kHauptFenster).find(".bws"), std::string::npos);
    EXPECT_EQ(BlockDicke, 7);
    EXPECT_EQ(FensterGeometrieTabelle[0].width, 1000);  // no file: the standard place
    EXPECT_TRUE(workerRunning());
    EXPECT_EQ(readFile("DRM_Trace.dat").rfind("Start: ", 0), 0u);
    const std::string error = readFile("Error.dat");
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
    EXPECT_NE(error.find(", 120\r\n"), std::string::npos);
}

TEST_F(DeskShell, ShippedFilesSampleLayoutFromTheMenu) {
    ASSERT_TRUE(runStartUp());
    EXPECT_EQ(AutoLoadBWS, "Stellwerk\\Bahnhof.bws");
    EXPECT_EQ(BusZuordnungTabelle[0].aktiv, 1);  // the controllers drive bus 0 from the start
    EXPECT_FALSE(GleisbildGeladen);              // no server: nothing is loaded at start
    EXPECT_EQ(FensterGeometrieTabelle[0].width, 973);

    openSampleLayout();
    EXPECT_TRUE(GleisbildGeladen);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Bahnhof.bws");
    EXPECT_NE(plat::windowTitle(kHauptFenster).find("Stellwerk\\Bahnhof.bws"), std::string::npos);
    EXPECT_EQ(BlockTabelle[2].name, "Gleis 1");
    EXPECT_GT(plat::countGadgetItems(kFahrstrassenCombo), 0);
    EXPECT_EQ(GleisbildDateiListe.size(), 1u);  // already in the shipped list: kept once
    EXPECT_TRUE(workerRunning());

    EXPECT_TRUE(diagramDrawn());
}

// The trace's head names the layout: the window thread hands its file name to the worker.
TEST_F(DeskShell, TraceHeadNamesTheLayout) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    key(Qt::Key_T, Qt::ControlModifier);  // the trace on (the menu item is disabled)
    EXPECT_TRUE(runUntil([] {
        return readFile("RX_TRACE.TXT").find(languageFileText(584) + "Stellwerk\\Bahnhof.bws\r\n") !=
               std::string::npos;
    })) << readFile("RX_TRACE.TXT").substr(0, 300);
    key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(runUntil([] { return !traceSwitch.load(); }));
}

// The whole pass of Ctrl+G is the worker's while it runs; the diagram comes back.
TEST_F(DeskShell, CtrlGRedrawsTheWholeDiagram) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(diagramDrawn());
    ASSERT_TRUE(runUntil([] { return plat::startDrawing(kDiagramImage); }));
    plat::box(0, 0, plat::drawingWidth(), plat::drawingHeight(),
              static_cast<plat::Colour>(FarbTabelle[ColBackground]));
    plat::stopDrawing();
    ASSERT_FALSE(diagramDrawn());
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(runUntil([] { return diagramDrawn(); }));
}

TEST_F(DeskShell, CtrlSWritesTheOperatingState) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(GleisbildGeladen);
    const std::string blocks = plat::resolvePath(stateFileName("_BlS.dat"));
    ASSERT_FALSE(fs::exists(blocks));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(fs::exists(blocks)) << blocks;
    EXPECT_TRUE(fs::exists(plat::resolvePath(stateFileName("_WeS.dat"))));
}

// The boxes of Ctrl+W (the loco exchange) and of a language file that is missing leave the worker
// running: the bus and the server link go on while the user reads them.
TEST_F(DeskShell, BoxesOfCtrlWAndOfAMissingLanguageFileKeepTheWorkerRunning) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(GleisbildGeladen);
    ASSERT_TRUE(workerRunning());
    std::vector<std::pair<std::string, bool>> boxes;  // title, worker running while it was open
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        boxes.push_back({c.title, workerRunning() && !Stoppflag.load()});
        plat::RequesterAnswer a;
        a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
        return a;
    });
    autoloadStateSwitches.fahrplan = true;
    std::ofstream(plat::resolvePath(stateFileName("_Lok.dat")), std::ios::binary) << "005, BR 212 001\r\n";
    key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, languageFileText(570));
    EXPECT_TRUE(boxes[0].second);
    withWorkerStopped([] { EXPECT_EQ(SequenzTabelle[5].getauschteLok, "BR 212 001"); });

    fs::rename("Zozuririd_V4.Lang_EN", "Zozuririd_V4.Lang_EN.weg");
    SpracheWechselnPr(2, 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].first, "Error");
    EXPECT_TRUE(boxes[1].second);
    EXPECT_EQ(Sprache, 1);
    EXPECT_TRUE(workerRunning());
}

// The start-up connects every program service; none is left to its unset default.
TEST_F(DeskShell, StartUpConnectsEveryProgramService) {
    services = ProgramServices{};
    ASSERT_TRUE(runStartUp());
    const ProgramServices& s = services;
    const std::pair<const char*, bool> table[] = {
        {"text", bool(s.text)},
        {"messageBox", bool(s.messageBox)},
        {"askYesNo", bool(s.askYesNo)},
        {"logLine", bool(s.logLine)},
        {"logMessage", bool(s.logMessage)},
        {"logField", bool(s.logField)},
        {"busValue", bool(s.busValue)},
        {"busInUse", bool(s.busInUse)},
        {"queueBusWrite", bool(s.queueBusWrite)},
        {"postMainWindowMessage", bool(s.postMainWindowMessage)},
        {"statusText", bool(s.statusText)},
        {"statusPicture", bool(s.statusPicture)},
        {"showPageStatus", bool(s.showPageStatus)},
        {"toolbarButton", bool(s.toolbarButton)},
        {"trackPowerOn", bool(s.trackPowerOn)},
        {"shiftHeld", bool(s.shiftHeld)},
        {"beep", bool(s.beep)},
        {"setScrollPosition", bool(s.setScrollPosition)},
        {"mainWindowActive", bool(s.mainWindowActive)},
        {"screen", bool(s.screen)},
        {"fillRouteCombo", bool(s.fillRouteCombo)},
        {"addAddressListLine", bool(s.addAddressListLine)},
        {"controllerLocoField", bool(s.controllerLocoField)},
        {"timetablePosition", bool(s.timetablePosition)},
        {"reportSignal", bool(s.reportSignal)},
        {"reportLed", bool(s.reportLed)},
        {"reportDisplayText", bool(s.reportDisplayText)},
        {"handheldNotification", bool(s.handheldNotification)},
        {"createOperationLists", bool(s.createOperationLists)},
        {"clearOperationLists", bool(s.clearOperationLists)},
        {"windowTitle", bool(s.windowTitle)},
        {"openFileRequester", bool(s.openFileRequester)},
        {"saveFileRequester", bool(s.saveFileRequester)},
        {"warningBox", bool(s.warningBox)},
        {"showTimetable", bool(s.showTimetable)},
        {"diagramIndexSteps", bool(s.diagramIndexSteps)},
    };
    // The editors' own drawers: the desk leaves them empty and draws with its own.
    const std::pair<const char*, bool> editorOnly[] = {
        {"drawWholeDiagram", bool(s.drawWholeDiagram)},
        {"redrawWholeDiagram", bool(s.redrawWholeDiagram)},
        {"drawTurnoutSingle", bool(s.drawTurnoutSingle)},
        {"drawButtonSingle", bool(s.drawButtonSingle)},
    };
    // Every field is a std::function of the same size: a service added later joins a table.
    EXPECT_EQ(sizeof(ProgramServices),
              (std::size(table) + std::size(editorOnly)) * sizeof(std::function<void()>));
    for (const auto& [name, connected] : table) EXPECT_TRUE(connected) << name;
    for (const auto& [name, connected] : editorOnly) EXPECT_FALSE(connected) << name;
    EXPECT_EQ(languageText(40), languageFileText(40));
}

// A question asked off the window thread is not shown (no widget there, and the worker must
// not wait): it is logged and answered No.
TEST_F(DeskShell, QuestionOffTheWindowThreadIsLoggedAndAnsweredNo) {
    ASSERT_TRUE(runStartUp());
    bool answer = true;
    std::thread other([&] { answer = askYesNo("Frage", "vom Arbeits-Thread?"); });
    other.join();
    EXPECT_FALSE(answer);
    EXPECT_TRUE(runUntil([] {
        return plat::statusBarText(kStatusLeiste, 6).find("vom Arbeits-Thread?") != std::string::npos;
    }));
    for (int i = 0; i < 5; ++i) mainLoopStep(5);
    EXPECT_EQ(messages("Frage"), 0);
    // On the window thread the same question is asked.
    EXPECT_TRUE(askYesNo("Frage", "vom Fenster-Thread?"));
    EXPECT_EQ(messages("Frage"), 1);
    // The line's answer is the settings language file's, in the language of the moment.
    for (const auto& [language, said] :
         {std::pair<int, std::string>{1, " - Nein (nicht im Fenster-Thread gefragt)"},
          std::pair<int, std::string>{2, " - No (not asked on the window thread)"}}) {
        Sprache = static_cast<int8_t>(language);
        std::thread([] { askYesNo("Frage", "Sprache?"); }).join();
        const std::string line = "Sprache?" + said;
        EXPECT_TRUE(runUntil([&line] {
            return plat::statusBarText(kStatusLeiste, 6).find(line) != std::string::npos;
        })) << plat::statusBarText(kStatusLeiste, 6);
    }
    Sprache = 1;
}

// Ctrl+S with bus saving on writes addresses 0..103 of every bus the interface table marks in
// use, with the values of the bus image.
TEST_F(DeskShell, CtrlSWritesTheBusValuesOfTheBusesInUse) {
    std::string prefs = readFile("RX_PREF_Alle_Client_V3.pref");
    for (const char* bus : {"Bus2Akt = 0", "Bus5Akt = 0"}) {
        const size_t at = prefs.find(bus);
        ASSERT_NE(at, std::string::npos) << bus;
        prefs[at + std::string(bus).size() - 1] = '1';
    }
    const size_t bus0 = prefs.find("Bus0Akt = 1");  // the sample drives bus 0: not here
    ASSERT_NE(bus0, std::string::npos);
    prefs[bus0 + 10] = '0';
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(endStateSwitches.bus);
    openSampleLayout();
    ASSERT_TRUE(GleisbildGeladen);
    setBusByte(2, 5, 66);
    setBusByte(5, 103, 255);
    setBusByte(0, 7, 9);    // bus 0 is not in use
    setBusByte(2, 104, 7);  // beyond the saved addresses
    key(Qt::Key_S, Qt::ControlModifier);

    std::vector<std::string> lines;
    ASSERT_EQ(plat::readLines(stateFileName("_SxS.dat"), lines), plat::FileStatus::Ok);
    ASSERT_EQ(lines.size(), 2u * 104u);
    EXPECT_EQ(lines.front(), "2, 000, 000");
    EXPECT_EQ(lines[5], "2, 005, 066");
    EXPECT_EQ(lines[103], "2, 103, 000");
    EXPECT_EQ(lines[104], "5, 000, 000");
    EXPECT_EQ(lines.back(), "5, 103, 255");
}

// Every block drawing posts window message 31 with the block's state to the main window,
// where the main loop takes it.
TEST_F(DeskShell, BlockDrawingPostsMessage31ToTheMainWindow) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(GleisbildGeladen);
    stopWorker();  // the image stays free for the drawing below
    desktest::MainWindowMessages main;
    main.posted(31);
    main.forget();
    BlockTabelle[2].zustand = BlockZustandAngefordert;
    BlockZeichnenPr(2, 0, 1);
    EXPECT_EQ(main.values(31), std::vector<int64_t>{BlockZustandAngefordert});
}

TEST_F(DeskShell, LanguageSwitchChangesTheMenu) {
    ASSERT_TRUE(runStartUp());
    // The toolkit's own buttons follow the language: German at start, English after the switch.
    auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(); };
    EXPECT_EQ(yes(), "&Ja");
    chooseMenu(30);
    EXPECT_EQ(yes(), "&Yes");
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(plat::menuItemText(kHauptMenue, 3), "Load layout");
    EXPECT_TRUE(plat::menuItemState(kHauptMenue, 30));
    EXPECT_FALSE(plat::menuItemState(kHauptMenue, 29));
    EXPECT_NE(plat::windowTitle(kHauptFenster).find("Control Desk"), std::string::npos);

    // Italian is not shipped: it is not offered, and choosing it changes nothing.
    const int before = messages("Error");
    EXPECT_FALSE(plat::menuItemAction(kHauptMenue, 31)->isEnabled());
    chooseMenu(31);
    EXPECT_EQ(messages("Error"), before);
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(plat::menuItemText(kHauptMenue, 3), "Load layout");
    EXPECT_EQ(yes(), "&Yes");
}

TEST_F(DeskShell, EscNoKeepsRunningEscYesSavesAndStartsTheLauncher) {
    ASSERT_TRUE(runStartUp());
    chooseMenu(30);  // English, to find it in the saved preferences
    answer_ = plat::IdNo;
    key(Qt::Key_Escape);
    EXPECT_EQ(messages(languageFileText(672)), 1);
    EXPECT_FALSE(programEnded.load());

    fs::remove("RX_PREF_Alle_Client_V3.pref");
    answer_ = plat::IdYes;
    key(Qt::Key_Escape);
    EXPECT_TRUE(programEnded.load());
    EXPECT_FALSE(workerRunning());
    EXPECT_NE(readFile("RX_PREF_Zozuririd_Client_V3.pref").find("[Sprache]\r\nSprache = 2\r\n"),
              std::string::npos);
    const std::string shared = readFile("RX_PREF_Alle_Client_V3.pref");
    EXPECT_EQ(shared.rfind("; \r\n;  Einstellungen\r\n", 0), 0u);
    EXPECT_NE(shared.find("AutoLoadBWS = Stellwerk\\Bahnhof.bws\r\n"), std::string::npos);
    for (int i = 0; i < 100 && !fs::exists("fenwarly_started.txt"); ++i) plat::sleepMs(20);
    EXPECT_TRUE(fs::exists("fenwarly_started.txt"));
}

TEST_F(DeskShell, LoggedInAtTheServerTheLayoutIsOfferedAtStart) {
    testpeer::ServerPeer peer;
    ASSERT_TRUE(desktest::serveInstalledSample(peer));

    ASSERT_TRUE(runStartUp());
    EXPECT_TRUE(ServerVerbunden.load());
    EXPECT_EQ(messages("Client - Stellwerk laden"), 1);
    EXPECT_TRUE(GleisbildGeladen);
    EXPECT_NE(plat::windowTitle(kHauptFenster).find("Stellwerk\\Bahnhof.bws"), std::string::npos);
    stopWorker();
    serverDisconnect();
    peer.stop();
}

// The worker downloads a layout the server announces; its name is the window thread's, handed
// over before the message that has the window thread load it.
TEST_F(DeskShell, LayoutAnnouncedByTheServerIsLoadedUnderItsName) {
    testpeer::ServerPeer peer;
    ASSERT_TRUE(desktest::serveInstalledSample(peer));
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(ServerVerbunden.load());
    ASSERT_EQ(GleisbildDateiName, "Stellwerk\\Bahnhof.bws");
    // The start-up's last message to the server, its ready message, leaves from the worker
    // after runStartUp returned. The server takes the first message after a file line for that
    // line's acknowledgement, so the announcement waits until the ready message has arrived:
    // announced earlier, the transfer would end after its first line.
    ASSERT_TRUE(runUntil([&] {
        return peer.waitFor([](const testpeer::Msg& m) { return testpeer::ServerPeer::isY(m, '3'); }, 0) >= 0;
    }));

    testpeer::TextFile layout = desktest::installedSample("Neu.bws"), route;
    layout.created = layout.modified = 1700000000;
    peer.setLayout(layout, route);
    // The worker takes one command a cycle: the download waits behind these, and the receive
    // step must not take its first line for a message meanwhile.
    for (int i = 0; i < 20; ++i) queueCommand(AuftragMeldung, 0, 0, 0, 0, 0, 0, "", "wartet");
    peer.announceLayout();
    EXPECT_TRUE(runUntil([] { return GleisbildDateiName == "Stellwerk\\Neu.bws"; }, 15000));
    EXPECT_TRUE(runUntil(
        [] { return plat::windowTitle(kHauptFenster).find("Stellwerk\\Neu.bws") != std::string::npos; },
        30000));
    EXPECT_TRUE(GleisbildGeladen);
    EXPECT_TRUE(fs::exists("Stellwerk/Neu.bws"));
    stopWorker();
    EXPECT_EQ(BlockTabelle[2].name, "Gleis 1");
    serverDisconnect();
    peer.stop();
}

// The watchdog's reconnection finds the server on another layout. A copy current here and one
// received at the log-in are loaded (title, tables and name are one layout again); a copy that
// differs from the server's is not, and the name returns to the loaded layout, under which the
// operating state is saved.
TEST_F(DeskShell, LayoutTheServerNamesAtAReconnectionIsLoadedOrTheNameReturns) {
    testpeer::ServerPeer peer;
    ASSERT_TRUE(desktest::serveInstalledSample(peer));
    plat::setFileDates("Stellwerk/Bahnhof.bws", 1600000000, 1600000000);  // current: watched
    peer.setKeepAliveMs(50);
    serverTimes.watchdogAlive = 1000;
    serverTimes.reconnect = 1000;
    ASSERT_TRUE(runStartUp());
    answer_ = plat::IdNo;  // the loco database stays as it is
    ASSERT_TRUE(ServerVerbunden.load());
    ASSERT_TRUE(GleisbildAktuell.load());

    auto title = [] { return plat::windowTitle(kHauptFenster); };
    struct Case {
        const char* name;
        int64_t localDate;  // 0: no copy here
        const char* loaded;
    };
    const Case cases[] = {
        {"Neu.bws", 1700000000, "Stellwerk\\Neu.bws"},
        {"Ring.bws", 0, "Stellwerk\\Ring.bws"},
        {"Alt.bws", 1500000000, "Stellwerk\\Ring.bws"},  // older here than the server's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testpeer::TextFile layout = desktest::installedSample(c.name), route;
        layout.created = layout.modified = 1700000000;
        if (c.localDate != 0) {
            const std::string local = std::string("Stellwerk/") + c.name;
            fs::copy_file("Stellwerk/Bahnhof.bws", local);
            plat::setFileDates(local, c.localDate, c.localDate);
        }
        peer.setLayout(layout, route);
        peer.setSilent(true);
        ASSERT_TRUE(runUntil([] { return ServerNeuVerbinden.load(); }));
        const size_t from = peer.receivedCount();
        peer.setSilent(false);
        // The ready message follows the reconnection's log-in and whatever it handed over.
        ASSERT_TRUE(runUntil(
            [&] {
                return peer.waitFor([](const testpeer::Msg& m) { return testpeer::ServerPeer::isY(m, '3'); },
                                    0, from) >= 0;
            },
            20000));
        for (int i = 0; i < 20; ++i) mainLoopStep(10);
        EXPECT_NE(title().find(c.loaded), std::string::npos) << title();
        EXPECT_EQ(loadedLayoutName, c.loaded);
        EXPECT_EQ(GleisbildDateiName, c.loaded);
    }
    EXPECT_TRUE(fs::exists("Stellwerk/Ring.bws"));
    stopWorker();
    EXPECT_EQ(BlockTabelle[2].name, "Gleis 1");
    serverDisconnect();
    peer.stop();
}

// The user accepts at log-in that the server's newer layout is fetched: the desk asks for it as
// the menu does, and the file arrives under the server's name, not over the start layout.
// The request goes out after the start-up's ready message, which the server would otherwise
// take for the first line's acknowledgement (the peer ends the transfer on it).
TEST_F(DeskShell, NewerServerLayoutAcceptedAtLogInIsAskedForAndKeepsItsName) {
    testpeer::ServerPeer peer;
    ASSERT_TRUE(desktest::serveInstalledSample(peer));
    testpeer::TextFile layout = desktest::installedSample("Strecke.bws"), route;
    layout.created = layout.modified = 1700000000;
    peer.setLayout(layout, route);
    peer.setKeepAliveMs(100);  // keep-alives during the transfer are no file lines
    plat::writeLines("Stellwerk/Strecke.bws", {"RXV-GB-V3", "alt"});
    plat::setFileDates("Stellwerk/Strecke.bws", 1500000000, 1500000000);
    const std::string sample = desktest::readFile("Stellwerk/Bahnhof.bws");
    desktest::answerRequesters(plat::IdYes);
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(ServerVerbunden.load());
    int request = -1;
    EXPECT_TRUE(runUntil([&] {
        request = peer.waitFor([](const testpeer::Msg& m) { return m[0] == 'D' && m[1] == 1; }, 0);
        return request >= 0;
    }));
    const int ready =
        peer.waitFor([](const testpeer::Msg& m) { return testpeer::ServerPeer::isY(m, '3'); }, 0);
    EXPECT_TRUE(ready >= 0 && ready < request) << ready << " " << request;
    EXPECT_TRUE(runUntil(
        [] {
            return GleisbildDateiName == "Stellwerk\\Strecke.bws" &&
                   fs::exists("Stellwerk/Strecke_SV001.bws");
        },
        20000));  // a loaded machine is slow to move the whole file
    stopWorker();
    EXPECT_EQ(desktest::readFile("Stellwerk/Bahnhof.bws"), sample);
    const std::string neu = desktest::readFile("Stellwerk/Strecke.bws");
    EXPECT_EQ(static_cast<size_t>(std::count(neu.begin(), neu.end(), '\n')), layout.lines.size());
    EXPECT_EQ(peer.acknowledgements(), static_cast<int>(layout.lines.size()));
    serverDisconnect();
    peer.stop();
}

TEST_F(DeskShell, StatusBarGapStampsTheMessageField) {
    ASSERT_TRUE(runStartUp());
    plat::setStatusBarText(kStatusLeiste, 6, "alt");
    plat::Event e;
    e.kind = plat::EventStatusBar;
    e.window = kHauptFenster;
    e.gadget = kStatusLeiste;
    e.type = plat::WmLButtonDown;
    e.lParam = 89 | (5 << 16);
    plat::postEvent(e);
    // The empty message goes through the worker, which logs the time and " - " only.
    EXPECT_TRUE(runUntil([] {
        const std::string t = plat::statusBarText(kStatusLeiste, 6);
        return t.size() == 11 && t.compare(8, 3, " - ") == 0;
    })) << plat::statusBarText(kStatusLeiste, 6);
}

TEST_F(DeskShell, ClosingTheMainWindowEndsWithoutQuestion) {
    ASSERT_TRUE(runStartUp());
    plat::Event e;
    e.kind = plat::EventCloseWindow;
    e.window = kHauptFenster;
    plat::postEvent(e);
    EXPECT_TRUE(runUntil([] { return programEnded.load(); }));
    EXPECT_EQ(messages(languageFileText(672)), 0);
    EXPECT_TRUE(fs::exists("RX_PREF_Alle_Client_V3.pref"));
    for (int i = 0; i < 100 && !fs::exists("fenwarly_started.txt"); ++i) plat::sleepMs(20);
    EXPECT_TRUE(fs::exists("fenwarly_started.txt"));
}

// The route combo's drop-down list is as wide as its widest item, a scroll bar, two window
// edges and 10 pixels.
TEST_F(DeskShell, RouteListIsAsWideAsTheLongestRouteName) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(kFahrstrassenCombo));
    ASSERT_NE(combo, nullptr);
    ASSERT_GT(combo->count(), 0);
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    EXPECT_EQ(combo->view()->minimumWidth(),
              widest + plat::scrollBarWidth() + 2 * plat::windowEdgeWidth() + 10);
}

TEST_F(DeskShell, WrongSignatureIsRefusedAndKeepsTheLayout) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(GleisbildGeladen);
    const std::string title = plat::windowTitle(kHauptFenster);
    std::ofstream("Stellwerk/Falsch.bws", std::ios::binary)
        << "RXV-GB-V2\r\n1234, 1, 0, 10, 1, 0, 60,X,0,0,\r\n";
    openFile_ = folder_ + "/Stellwerk/Falsch.bws";
    chooseMenu(3);
    EXPECT_EQ(messages(languageFileText(42)), 1);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Bahnhof.bws");
    EXPECT_EQ(plat::windowTitle(kHauptFenster), title);
    EXPECT_EQ(BlockTabelle[2].name, "Gleis 1");

    // Opened without asking (a recent-files item sets the name first): refused or unreadable,
    // the name returns to the loaded layout's, which the state files are named after.
    for (const char* item : {"0001Stellwerk\\Falsch.bws", "0001Stellwerk\\Fehlt.bws"}) {
        DateiAusListeLadenPr(item, 1);
        EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Bahnhof.bws") << item;
        EXPECT_EQ(stateFileName("_BlS.dat"), "Stellwerk\\Bahnhof_BlS.dat") << item;
        EXPECT_EQ(plat::windowTitle(kHauptFenster), title) << item;
        EXPECT_EQ(BlockTabelle[2].name, "Gleis 1") << item;
    }
}

// An open that reads nothing (cancelled, refused, unreadable) leaves the layout on screen, and
// the route combo keeps offering its routes.
TEST_F(DeskShell, OpenThatReadsNothingKeepsTheRoutesOffered) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    const int routes = plat::countGadgetItems(kFahrstrassenCombo);
    ASSERT_GT(routes, 0);
    MeldungFensterPr();
    std::ofstream("Stellwerk/Falsch.bws", std::ios::binary) << "RXV-GB-V2\r\n";
    fs::create_directory("Stellwerk/Ordner.bws");
    for (const std::string& chosen :
         {std::string(), folder_ + "/Stellwerk/Falsch.bws", folder_ + "/Stellwerk/Ordner.bws"}) {
        openFile_ = chosen;
        chooseMenu(3);
        EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Bahnhof.bws") << chosen;
        EXPECT_EQ(plat::countGadgetItems(kFahrstrassenCombo), routes) << chosen;
    }
    openFile_.clear();
    // The file that could not be read is named in the user's language.
    EXPECT_TRUE(desktest::messageLogged("Ordner.bws" + languageFileText(631)));
}

// Without a server the start loads no layout, though the settings name one to load: the message
// list says why and what the user can do, the status bar why.
TEST_F(DeskShell, StartWithoutServerSaysWhyNoLayoutIsLoaded) {
    // The last run left the message window open: the start opens it again, with the lines.
    std::string prefs = readFile("RX_PREF_Zozuririd_Client_V3.pref");
    const std::string group = "[RXP-Button]\r\n";
    const size_t at = prefs.find(group);
    ASSERT_NE(at, std::string::npos);
    prefs.insert(at + group.size(), "RXP-ButtonMel = 1\r\n");
    std::ofstream("RX_PREF_Zozuririd_Client_V3.pref", std::ios::binary) << prefs;
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(plat::windowExists(kMeldungFenster));
    EXPECT_TRUE(desktest::messageLogged(languageFileText(182)));
    EXPECT_TRUE(desktest::messageLogged(languageFileText(184)));
    EXPECT_FALSE(GleisbildGeladen);
    EXPECT_TRUE(runUntil([] {
        const std::string shown = plat::statusBarText(kStatusLeiste, 6);
        return shown.size() >= languageFileText(182).size() &&
               shown.compare(shown.size() - languageFileText(182).size(), std::string::npos,
                             languageFileText(182)) == 0;
    })) << plat::statusBarText(kStatusLeiste, 6);
    // A new user has no message window open: the status bar alone names where the server
    // address is entered, and its line stands whole inside the main window as it opens.
    const std::string shown = plat::statusBarText(kStatusLeiste, 6);
    ASSERT_FALSE(menueText(804).empty());
    EXPECT_NE(shown.find(menueText(804)), std::string::npos) << shown;
    QWidget* bar = plat::statusBarWidget(kStatusLeiste);
    ASSERT_NE(bar, nullptr);
    const QString text = QString::fromStdString(shown);
    QLabel* field = nullptr;
    for (QLabel* l : bar->findChildren<QLabel*>())
        if (l->text() == text) field = l;
    ASSERT_NE(field, nullptr);
    const int end = field->mapTo(bar, QPoint(field->fontMetrics().horizontalAdvance(text), 0)).x();
    EXPECT_LE(end, bar->contentsRect().right()) << shown;
}

TEST_F(DeskShell, OpeningOverALoadedLayoutStartsFromEmptyTables) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_FALSE(BlockSegmentListe.empty());
    // The worker registers and looks up addresses in the index as it runs.
    ASSERT_FALSE(desktest::readWithWorkerStopped([] { return AdressEintragListe.empty(); }));
    std::ofstream("Stellwerk/Leer.bws", std::ios::binary) << "RXV-GB-V3\r\n";
    openFile_ = folder_ + "/Stellwerk/Leer.bws";
    chooseMenu(3);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Leer.bws");
    EXPECT_TRUE(BlockSegmentListe.empty());
    EXPECT_TRUE(TextListe.empty());
    // Only the shipped loco database's locos stay registered.
    withWorkerStopped([] {
        for (const AdressEintragDaten& e : AdressEintragListe) EXPECT_EQ(e.art, ObjektTypLokDB);
    });
    EXPECT_TRUE(BlockTabelle[2].name.empty());
    EXPECT_EQ(GleisbildDateiListe.front(), "Stellwerk\\Leer.bws");
}

TEST_F(DeskShell, DuplicateBlockSegmentsAreDroppedOnOpening) {
    std::ofstream("Stellwerk/Doppelt.bws", std::ios::binary)
        << "RXV-GB-V3\r\n"
           "1234, 1, 0, 10, 1, 0, 60,A,0,0,\r\n 1, 2, 8;\r\n\r\n"
           " 2, 8: 10, 8; 10, 8: 18, 8; 2, 8: 10, 8; 2, 8: 10, 8; 10, 8: 2, 8;\r\n"
           "1234, 2, 0, 10, 2, 0, 60,B,0,0,\r\n 1, 20, 8;\r\n\r\n 20, 8: 28, 8;\r\n";
    GleisbildDateiName = "Stellwerk\\Doppelt.bws";
    ASSERT_TRUE(GleisbildOeffnenPr(0));
    EXPECT_EQ(BlockTabelle[1].segmentAnzahl, 3);  // A, B and the reversed copy of A
    EXPECT_EQ(BlockTabelle[2].ersterSegment, 3);
    ASSERT_EQ(BlockSegmentListe.size(), 4u);
    EXPECT_EQ(BlockSegmentListe[2].x1, 50);
    EXPECT_EQ(BlockSegmentListe[3].x1, 100);
    EXPECT_EQ(GleisbildDateiListe.front(), "Stellwerk\\Doppelt.bws");
    EXPECT_EQ(FahrstrassenDateiName, "Stellwerk\\DOPPELT.FS");
}

// The removal on many small random blocks gives what comparing every segment with every
// later one of its block and deleting the later copy in place gives.
TEST(DuplicateBlockSegments, SameAsComparingEveryPair) {
    auto plainRemoval = [](std::vector<BlockSegmentEntry>& segs, std::vector<BlockDaten>& blocks) {
        auto same = [](const BlockSegmentEntry& a, const BlockSegmentEntry& c) {
            return a.x1 == c.x1 && a.y1 == c.y1 && a.x2 == c.x2 && a.y2 == c.y2;
        };
        for (int b = 1; b <= blockCount; ++b) {
            BlockDaten& block = blocks[b];
            if (block.segmentAnzahl <= 0) continue;
            for (int32_t i = 0; i < block.segmentAnzahl; ++i)
                for (int32_t j = i + 1; j < block.segmentAnzahl;) {
                    if (!same(segs[block.ersterSegment + i], segs[block.ersterSegment + j])) {
                        ++j;
                        continue;
                    }
                    segs.erase(segs.begin() + block.ersterSegment + j);
                    --block.segmentAnzahl;
                    for (int later = b + 1; later <= blockCount; ++later)
                        if (blocks[later].segmentAnzahl > 0) --blocks[later].ersterSegment;
                }
        }
    };
    std::mt19937 rng(32);
    for (int round = 0; round < 200; ++round) {
        createLayoutTables();
        ListenAnlegenPr();
        blockCount = 6;
        for (int b = 1; b <= blockCount; ++b) {
            BlockTabelle[b].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size());
            BlockTabelle[b].segmentAnzahl = static_cast<int32_t>(rng() % 12);  // some blocks empty
            // Few distinct end points, so that copies and reversed copies are frequent.
            for (int32_t i = 0; i < BlockTabelle[b].segmentAnzahl; ++i) {
                const int16_t a = static_cast<int16_t>(rng() % 3 * 5),
                              c = static_cast<int16_t>(rng() % 3 * 5);
                BlockSegmentListe.push_back({a, 10, c, static_cast<int16_t>(rng() % 2 ? 10 : -5)});
            }
        }
        std::vector<BlockSegmentEntry> segs(BlockSegmentListe.begin(), BlockSegmentListe.end());
        std::vector<BlockDaten> blocks(BlockTabelle.begin(), BlockTabelle.end());
        plainRemoval(segs, blocks);
        removeDuplicateBlockSegments();
        ASSERT_EQ(BlockSegmentListe.size(), segs.size()) << round;
        for (size_t i = 0; i < segs.size(); ++i) {
            const BlockSegmentEntry &got = BlockSegmentListe[i], &want = segs[i];
            ASSERT_TRUE(got.x1 == want.x1 && got.y1 == want.y1 && got.x2 == want.x2 && got.y2 == want.y2)
                << round << " segment " << i;
        }
        for (int b = 1; b <= blockCount; ++b) {
            EXPECT_EQ(BlockTabelle[b].ersterSegment, blocks[b].ersterSegment) << round << " block " << b;
            EXPECT_EQ(BlockTabelle[b].segmentAnzahl, blocks[b].segmentAnzahl) << round << " block " << b;
        }
    }
}

TEST_F(DeskShell, LogFromTheWorkerThreadReachesTheStatusBar) {
    ASSERT_TRUE(runStartUp());
    std::thread other([] { ProtokollMeldungPr("vom Arbeits-Thread"); });
    other.join();
    EXPECT_TRUE(runUntil([] {
        return plat::statusBarText(kStatusLeiste, 6).find("vom Arbeits-Thread") != std::string::npos;
    }));

    // With the message window open the line goes to the top of its list.
    chooseMenu(63);
    ASSERT_TRUE(plat::windowExists(kMeldungFenster));
    std::thread again([] { ProtokollMeldungPr("zweite Meldung"); });
    again.join();
    EXPECT_TRUE(runUntil(
        [] { return plat::gadgetItemText(kMeldungListe, 0).find("zweite Meldung") != std::string::npos; }));
    EXPECT_EQ(FensterOffenTabelle[6], 1);
    // Its clear button empties the list.
    QTest::mouseClick(plat::gadgetWidget(kMeldungLoeschen), Qt::LeftButton);
    EXPECT_TRUE(runUntil([] { return plat::countGadgetItems(kMeldungListe) == 0; }));
    chooseMenu(63);
    EXPECT_FALSE(plat::windowExists(kMeldungFenster));
    EXPECT_EQ(FensterOffenTabelle[6], 0);
}

TEST_F(DeskShell, MenuAndToolbarPicturesAreDrawnWithoutIconFiles) {
    fs::remove_all("Common/ICONS");  // the installation ships them; this start has none
    ASSERT_FALSE(fs::exists("Common/ICONS"));
    ASSERT_TRUE(runStartUp());
    auto opaque = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 128;
        return n;
    };
    for (int item : {3, 4, 27, 84, 63, 58, 65, 60, 59, 66, 67, 68, 69, 70, 71, 72, 97, 73, 74, 83}) {
        QAction* a = plat::menuItemAction(kHauptMenue, item);
        ASSERT_NE(a, nullptr) << item;
        EXPECT_GT(opaque(a->icon().pixmap(16, 16).toImage()), 20) << "menu item " << item;
    }
    // Every toolbar button has a picture of its own: no two look alike.
    std::vector<QImage> seen;
    for (int item : {3,  4,  27, 5,  6,  14, 7,  8,  58, 28, 59, 60,  61, 62, 63,
                     64, 65, 18, 75, 76, 77, 78, 80, 81, 82, 66, 431, 83, 84}) {
        QAction* a = plat::toolBarAction(kToolbar, item);
        ASSERT_NE(a, nullptr) << item;
        const QImage img = a->icon().pixmap(19, 19).toImage();
        EXPECT_GT(opaque(img), 20) << "button " << item;
        for (const QImage& other : seen) EXPECT_NE(img, other) << "button " << item;
        seen.push_back(img);
    }
}

TEST_F(DeskShell, LocoListGivesTheLocoToTheFirstFreeControllerWindow) {
    ASSERT_TRUE(runStartUp());
    // Controllers 1..31 marked open; controller 32's window exists but is not marked.
    RegMask = static_cast<int32_t>(0xFFFFFFFEu);
    RegMask1 = 0;
    for (int n = 1; n <= 32; ++n)
        ASSERT_TRUE(plat::openWindow(150 + n, 0, 0, 100, 60, "R", plat::WinTitleBar | plat::WinInvisible));
    const int combo32 = 650 + 34 * 32 + 1;
    ASSERT_TRUE(plat::comboGadget(combo32, 2, 2, 90, 21, plat::GfEditable));
    ASSERT_GE(LokListe.size(), 2u);
    const std::string loco = LokListe[1].name;
    LokListeFensterPr(1);
    ASSERT_TRUE(plat::windowExists(70));
    plat::selectListRow(677, 1);
    plat::postEvent(plat::Event{plat::EventGadget, 70, 677, plat::EtLeftClick, 0, 0});
    for (int i = 0; i < 3; ++i) mainLoopStep(5);
    EXPECT_EQ(plat::gadgetText(combo32), loco);
    EXPECT_EQ(RegMask1, 2);
    EXPECT_EQ(RegMask, static_cast<int32_t>(0xFFFFFFFEu));
    for (int n = 1; n <= 32; ++n) plat::closeWindow(150 + n);
    RegMask = RegMask1 = 0;
}

TEST_F(DeskShell, BusMonitorCanvasIgnoresTheGapsBetweenBitFields) {
    ASSERT_TRUE(runStartUp());
    stopWorker();
    clearCommandLists();
    ASSERT_TRUE(plat::openWindow(12, 0, 0, 600, 400, "Monitor", plat::WinTitleBar));
    ASSERT_TRUE(plat::createImage(3, 580, 380, 0xFFFFFF));
    ASSERT_TRUE(plat::imageGadget(106, 0, 0, 580, 380, 3));
    setBusByte(0, 6, 0x0F);
    struct Klick {
        int x, y;
        bool counts;
        int address, value;
    };
    // x' = x - 31, y' = y - 18; address = (y' / 14) * 5 + x' / 100, bit = 7 - (x' % 100) / 7.
    const Klick table[] = {
        {31, 18, true, 0, 0x80},                        // address 0, bit 7
        {31 + 100 + 7, 18 + 14, true, 6, 0x0F ^ 0x40},  // address 6, bit 6
        {31 + 55, 18, false, 0, 0},                     // right of the eight fields
        {31 + 6, 18, false, 0, 0},                      // between two bits
        {31, 18 + 12, false, 0, 0},                     // between two rows
        {31, 10, false, 0, 0},                          // above the first row
        {31, 18 + 22 * 14, false, 0, 0},                // address 110
    };
    QWidget* canvas = plat::gadgetWidget(106);
    ASSERT_NE(canvas, nullptr);
    for (const Klick& k : table) {
        clearCommandLists();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(k.x, k.y));
        for (int i = 0; i < 3; ++i) mainLoopStep(5);
        takeWaitingCommands();
        if (!k.counts) {
            EXPECT_TRUE(AuftragsListe.empty()) << k.x << "," << k.y;
            continue;
        }
        ASSERT_EQ(AuftragsListe.size(), 1u) << k.x << "," << k.y;
        EXPECT_EQ(AuftragsListe.front().a2, k.address);
        EXPECT_EQ(AuftragsListe.front().a3, k.value);
        EXPECT_EQ(AuftragsListe.front().a4, 5);
    }
    plat::closeWindow(12);
}

TEST_F(DeskShell, GadgetRangesQueueTheirCommandsAtBothEnds) {
    ASSERT_TRUE(runStartUp());
    stopWorker();
    clearCommandLists();
    ASSERT_TRUE(plat::openWindow(40, 0, 0, 400, 300, "Gadgets", plat::WinTitleBar));
    const int16_t row1 = StellerTabelle[1][2], row4 = StellerTabelle[4][2];
    StellerTabelle[1][2] = 1;  // row 1 active, row 4 not
    StellerTabelle[4][2] = 0;
    struct Klick {
        int gadget;
        int code;  // -1: nothing queued
        int a1, a2;
    };
    const Klick table[] = {
        {107, AuftragBusMonitorBus, 0, 0},
        {115, AuftragBusMonitorBus, 8, 0},
        {435, AuftragStellerZeile, 435, 0},
        {442, AuftragStellerZeile, 442, 0},
        {443, AuftragStellerAktiv, 443, 0},
        {446, AuftragStellerAktiv, 446, 0},
        {447, AuftragStellerBit, 447, 1},
        {478, AuftragStellerBit, 478, 4},  // the worker refuses a bit of a row that is off
        {3499, -1, 0, 0},
        {3500, AuftragTimerAusloesen, 0, 0},
        {3755, AuftragTimerAusloesen, 255, 0},
        {3756, -1, 0, 0},
        {4000, AuftragFlaggeSetzen, 0, 1},
        {4255, AuftragFlaggeSetzen, 255, 1},
        {4256, -1, 0, 0},
    };
    for (const Klick& k : table) {
        const bool flag = k.gadget >= 4000;
        // The bit setter's bus and address lists count a choice (a click on them is none).
        const bool list = k.gadget >= kStellerZeileErster && k.gadget <= kStellerZeileLetzter;
        ASSERT_TRUE(list   ? plat::comboGadget(k.gadget, 10, 10, 100, 20)
                    : flag ? plat::checkBoxGadget(k.gadget, 10, 10, 100, 20, "x")
                           : plat::buttonGadget(k.gadget, 10, 10, 100, 20, "x"));
        QWidget* w = plat::gadgetWidget(k.gadget);
        ASSERT_NE(w, nullptr);
        clearCommandLists();
        if (list)
            plat::postEvent({plat::EventGadget, 40, k.gadget, plat::EtComboSelect, 0, 0});
        else
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
        for (int i = 0; i < 3; ++i) mainLoopStep(5);
        takeWaitingCommands();
        if (k.code < 0) {
            // Nothing but, at most, a line that says why.
            EXPECT_TRUE(std::all_of(AuftragsListe.begin(), AuftragsListe.end(), [](const AuftragDaten& a) {
                return a.code == AuftragMeldung;
            })) << k.gadget;
        } else {
            ASSERT_EQ(AuftragsListe.size(), 1u) << k.gadget;
            EXPECT_EQ(AuftragsListe.front().code, k.code) << k.gadget;
            EXPECT_EQ(AuftragsListe.front().a1, k.a1) << k.gadget;
            EXPECT_EQ(AuftragsListe.front().a2, k.a2) << k.gadget;
        }
        plat::freeGadget(k.gadget);
    }
    StellerTabelle[1][2] = row1;
    StellerTabelle[4][2] = row4;
    plat::closeWindow(40);
}

TEST_F(DeskShell, CtrlHStopsOnlyTheMovingLocos) {
    ASSERT_TRUE(runStartUp());
    // The worker would take the commands; the queue is read here instead.
    stopWorker();
    clearCommandLists();
    LokListe.clear();
    LokDaten steht, faehrt, slot;
    steht.adresse = 10;
    faehrt.adresse = 11;
    // A slot loco has no byte on bus 0 (its SX address is 0): what lies on address 0 is another
    // object's.
    slot.format = 2;
    slot.adresse2 = 3;
    LokListe = {steht, slot, faehrt};
    setBusByte(0, 10, 0x60);  // direction and light, no speed
    setBusByte(0, 11, 0x65);
    setBusByte(0, 0, 0x1F);
    key(Qt::Key_H, Qt::ControlModifier);
    takeWaitingCommands();
    ASSERT_EQ(AuftragsListe.size(), 1u);
    const AuftragDaten& a = AuftragsListe.front();
    EXPECT_EQ(a.code, AuftragBusDatenSenden);
    EXPECT_EQ(a.a1, 0);
    EXPECT_EQ(a.a2, 11);
    EXPECT_EQ(a.a3, 0x60);
    EXPECT_EQ(a.a4, 13);

    // Nothing moving: nothing queued.
    clearCommandLists();
    setBusByte(0, 11, 0x40);
    key(Qt::Key_H, Qt::ControlModifier);
    takeWaitingCommands();
    EXPECT_TRUE(AuftragsListe.empty());
    LokListe.clear();
}

// Jobs made for one layout (a delayed block release, a detector loco, an automatic run, a
// supervised turnout, a coupled pair awaiting its feedback, the turnouts' commanded positions)
// name its blocks, routes and turnouts: loading another layout drops them. The locos' jobs (a
// coupling switch-off, an uncoupling, a ramp with its direction change) stay: a loco's address and
// controller do not depend on the layout.
TEST_F(DeskShell, LoadingALayoutDropsThePreviousLayoutsJobsAndKeepsTheLocos) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(GleisbildGeladen);
    stopWorker();
    BlockFreigabeListe.push_back({plat::DueTime::after(60000), 2, "V 200"});
    DrmLokListe.push_back({3, 2, 0, "V 200"});
    AutofahrtListe.push_back(AutofahrtDaten{});
    WeicheUeberwachungListe.push_back({1, plat::DueTime::after(60000), 1});
    WeicheTabelle[1].gekoppelteWeiche = 3;
    WeicheSchaltenPr(1, 1, 6);  // the pair flag of turnout 1, its commanded position diverging
    ASSERT_EQ(commandedTurnoutPosition(1), 1);
    KupplungZeitListe.push_back({plat::DueTime::after(60000), 40});
    EntkuppelnListe.push_back(EntkuppelnDaten{});
    BeschleunigungDaten ramp;
    ramp.id = 77;
    ramp.regler = 2;
    ramp.faellig = plat::DueTime::after(600000);  // not due while the test looks: the worker leaves it
    BeschleunigungListe.push_back(ramp);
    ReglerTabelle[2].beschleunigung = 77;
    ReglerTabelle[2].rampeAktiv = 1;
    ReglerTabelle[2].umkehrZustand = 1;  // braking before a direction change
    ReglerTabelle[2].stufeVorUmkehr = 12;
    openSampleLayout();
    EXPECT_TRUE(BlockFreigabeListe.empty());
    EXPECT_TRUE(DrmLokListe.empty());
    EXPECT_TRUE(AutofahrtListe.empty());
    EXPECT_TRUE(WeicheUeberwachungListe.empty());
    EXPECT_EQ(commandedTurnoutPosition(1), 0);
    // The pair flag went too: turnout 1's feedback, coupled now, does not switch turnout 3.
    stopWorker();
    WeicheTabelle[1].gekoppelteWeiche = 3;
    WeicheTabelle[1].rmAdresse = 21;
    const int vorher = busByte(0, 20);
    setBusByte(0, 21, evaluateBusValue(0, 21, busByte(0, 21) ^ 1, 0));
    EXPECT_EQ(busByte(0, 20), vorher);
    EXPECT_EQ(KupplungZeitListe.size(), 1u);
    EXPECT_EQ(EntkuppelnListe.size(), 1u);
    ASSERT_EQ(BeschleunigungListe.size(), 1u);
    EXPECT_EQ(ReglerTabelle[2].beschleunigung, 77);
    EXPECT_EQ(ReglerTabelle[2].umkehrZustand, 1);
    EXPECT_EQ(ReglerTabelle[2].stufeVorUmkehr, 12);
    EXPECT_EQ(ReglerTabelle[2].rampeAktiv, 1);
    clearRampLists();
}

// The open requester offers the current layout only while its file exists; otherwise it opens
// in the layouts' folder.
TEST_F(DeskShell, OpenRequesterOffersOnlyAnExistingFile) {
    ASSERT_TRUE(runStartUp());
    for (const auto& [name, offered] : std::vector<std::pair<std::string, std::string>>{
             {"Stellwerk\\Bahnhof.bws", "Stellwerk\\Bahnhof.bws"}, {"Stellwerk\\Fehlt.bws", "Stellwerk"}}) {
        GleisbildDateiName = name;
        calls_.clear();
        chooseMenu(3);  // cancelled
        ASSERT_FALSE(calls_.empty());
        EXPECT_EQ(calls_.front().text, offered) << name;
    }
}

TEST_F(DeskShell, CancelledRequesterKeepsTheLoadedLayoutAndRecentItemReopensIt) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(GleisbildGeladen);
    const std::string name = GleisbildDateiName;
    ASSERT_FALSE(name.empty());
    chooseMenu(3);  // the requester is cancelled
    EXPECT_EQ(GleisbildDateiName, name);
    EXPECT_NE(plat::windowTitle(kHauptFenster).find(name), std::string::npos);

    // The recent-files item names the file from its fifth character on; layouts and timetables
    // are numbered through both lists.
    ASSERT_NE(plat::menuItemText(kHauptMenue, 612).find(name), std::string::npos);
    FahrplanDateiListe = {"Fahrplan\\Bahnhof.fp3"};
    HauptMenueErstellenPr();
    EXPECT_NE(plat::menuItemText(kHauptMenue, 620).find("2  Fahrplan"), std::string::npos)
        << plat::menuItemText(kHauptMenue, 620);
    GleisbildDateiName.clear();
    withWorkerStopped([] { BlockTabelle[2].name.clear(); });
    chooseMenu(612);
    EXPECT_EQ(GleisbildDateiName, name);
    EXPECT_EQ(BlockTabelle[2].name, "Gleis 1");
}

TEST_F(DeskShell, KeypadStepsMoveTheTrackBarOfTheKeypadController) {
    ASSERT_TRUE(runStartUp());
    const int trackBar = 650 + 34 * 2 + 3;
    auto post = [](int subCode) {
        plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 0, subCode);
        for (int i = 0; i < 3; ++i) mainLoopStep(5);
    };
    // No keypad controller: nothing happens (and nothing breaks).
    TastaturRegler = 0;
    const int active = plat::activeWindow();
    post(19);
    EXPECT_EQ(plat::activeWindow(), active);
    EXPECT_FALSE(plat::windowExists(152));
    ASSERT_TRUE(plat::openWindow(152, 10, 10, 200, 100, "R2", plat::WinTitleBar));
    ASSERT_TRUE(plat::trackBarGadget(trackBar, 5, 5, 30, 90, 0, 31, plat::GfVertical));
    plat::setGadgetState(trackBar, 10);
    post(19);  // still none chosen
    EXPECT_EQ(plat::gadgetState(trackBar), 10);

    TastaturRegler = 2;
    const int table[][2] = {{19, 11}, {22, 12}, {20, 11}, {21, 10}};
    for (const auto& row : table) {
        post(row[0]);
        EXPECT_EQ(plat::gadgetState(trackBar), row[1]) << "sub-code " << row[0];
    }
    // Window closed: nothing, and it is not opened again.
    plat::closeWindow(152);
    post(19);
    EXPECT_FALSE(plat::windowExists(152));
    EXPECT_FALSE(plat::gadgetExists(trackBar));
    EXPECT_NE(plat::activeWindow(), 152);
    TastaturRegler = 0;
}

// Each list window's list follows the window's size; the windows with a fixed width are held
// to it and change only in height.
// The operating-state files are read at start with or without a layout, and not at all when
// Shift is held; the main window ends the start on top.
TEST_F(DeskShell, StateFilesAtStartFollowShiftNotTheLayout) {
    struct Case {
        bool layout, shift;
    };
    const std::string prefs = readFile("RX_PREF_Alle_Client_V3.pref");
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.layout ? "layout" : "no layout") + (c.shift ? ", Shift" : ""));
        desktest::resetDeskState();
        std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
        testpeer::ServerPeer peer;
        if (c.layout) {
            ASSERT_TRUE(desktest::serveInstalledSample(peer));
        }
        // Push button 7 has no bus address in the sample, nor in an empty layout.
        const std::string stateFile =
            c.layout ? "Stellwerk/Bahnhof_TaS.dat" : "Stellwerk/Vedevuv_Neu3_1_TaS.dat";
        std::ofstream(stateFile, std::ios::binary) << "0007, 1\r\n";
        QWidget keys;
        if (c.shift) QTest::keyPress(&keys, Qt::Key_Shift, Qt::ShiftModifier);
        ASSERT_TRUE(runStartUp());
        if (c.shift) QTest::keyRelease(&keys, Qt::Key_Shift);
        EXPECT_EQ(GleisbildGeladen, c.layout);
        withWorkerStopped([&] { EXPECT_EQ(TasterTabelle[7].zustand, c.shift ? 0 : 1); });
        QWidget* main = plat::windowWidget(kHauptFenster);
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(main->isVisible());
        stopWorker();
        if (c.layout) serverDisconnect();
        peer.stop();
        plat::shutdownGui();
        fs::remove(stateFile);
    }
}

// The wait for the command station ends as soon as its port runs; the start time the detectors
// count from lies in the counter as it runs after the start-up's restarts.
TEST_F(DeskShell, CommandStationWaitEndsWhenThePortRunsAndTimesFollowTheLastRestart) {
    commandStationWaitMs = 5000;
    PortTabelle[0].zustand = PortZustandLaeuft;
    plat::msCounterStart();
    plat::sleepMs(1200);  // a count the start-up's restarts leave behind
    const uint32_t before = plat::systemTickCount();
    ASSERT_TRUE(runStartUp());
    EXPECT_LT(plat::systemTickCount() - before, 4000u);
    EXPECT_LE(startTime.lineMs(), plat::msLineRead());
    EXPECT_EQ(KcuStartFrist.load(), plat::DueTime::at(startTime.lineMs() + 3000));
    PortTabelle[0].zustand = 0;
}

// A report posted while the start-up waits for the command station is not dropped with the
// input events: the main loop handles it after the start.
TEST_F(DeskShell, ReportsDuringTheStartUpWaitReachTheMainLoop) {
    commandStationWaitMs = 400;
    busErrorBus = 2;
    busErrorAddress = 9;
    // The worker's first cycle tells that it runs (its thread handle is the start-up's).
    const uint64_t cycles = workerCycles.load();
    std::thread reporter([cycles] {
        for (int i = 0; i < 5000 && workerCycles.load() == cycles; ++i) plat::sleepMs(1);
        plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 50, FensterMeldungBusFehler);
    });
    ASSERT_TRUE(runStartUp());
    reporter.join();
    EXPECT_TRUE(runUntil([] {
        return plat::statusBarText(kStatusLeiste, 6).find("FEHLER bei Bus: 2, Adr: 9") != std::string::npos;
    }));
}

// Reloading the loco database with a controller window open drops the input events only: a
// report the worker posted behind it still reaches the main loop.
TEST_F(DeskShell, LocoDatabaseReloadKeepsTheReportsBehindIt) {
    ASSERT_TRUE(runStartUp());
    stopWorker();
    busErrorBus = 3;
    busErrorAddress = 11;
    RegMask = 1;
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 0, FensterMeldungLokDbGeladen);
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 50, FensterMeldungBusFehler);
    EXPECT_TRUE(runUntil([] {
        return plat::statusBarText(kStatusLeiste, 6).find("FEHLER bei Bus: 3, Adr: 11") != std::string::npos;
    }));
    RegMask = 0;
}

TEST_F(DeskShell, ListWindowsFollowTheirSize) {
    ASSERT_TRUE(runStartUp());
    struct Case {
        int window, list, y, fixedWidth;
    };
    const Case cases[] = {
        {kAdressListeFenster, kAdressListe, 2, 490},
        {kFahrstrasseFenster, kFahrstrassenTraceListe, 52, 730},
        {kMeldungFenster, kMeldungListe, 42, 0},
        {kFahrplanFenster, kFahrplanListe, 30, 0},
        {kBusListeFenster, kBusListe, 2, 660},
        {kAdressBeobachtungFenster, kAdressBeobachtungListe, 30, 506},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(
            plat::openWindow(c.window, 30, 30, 300, 200, "Liste", plat::WinTitleBar | plat::WinSizeGadget));
        ASSERT_TRUE(plat::listViewGadget(c.list, 2, 2, 100, 100, "Spalte", 80));
        plat::resizeWindow(c.window, 800, 420);
        for (int i = 0; i < 5; ++i) mainLoopStep(5);
        const int width = c.fixedWidth > 0 ? c.fixedWidth : 800;
        EXPECT_EQ(plat::windowWidth(c.window), width);
        EXPECT_EQ(plat::windowHeight(c.window), 420);
        EXPECT_EQ(plat::gadgetX(c.list), 2);
        EXPECT_EQ(plat::gadgetY(c.list), c.y);
        // The list fills the window below its top within a 2-pixel margin.
        EXPECT_EQ(plat::gadgetWidth(c.list), width - 4);
        EXPECT_EQ(plat::gadgetHeight(c.list), 420 - c.y - 2);
        plat::closeWindow(c.window);
    }
    // The main window: the diagram's scroll area takes the whole width.
    plat::resizeWindow(kHauptFenster, 900, 600);
    for (int i = 0; i < 5; ++i) mainLoopStep(5);
    EXPECT_EQ(plat::gadgetX(kGleisbildScroll), 0);
    EXPECT_EQ(plat::gadgetWidth(kGleisbildScroll), plat::windowWidth(kHauptFenster));
}

// A window's place is stored whatever its state, maximised included.
// A window left open at the end opens again at the next start: the place the user moved it to
// is stored with the main window's.
TEST_F(DeskShell, AWindowOpenAtTheEndKeepsItsPlace) {
    ASSERT_TRUE(runStartUp());
    MeldungFensterPr();
    ASSERT_TRUE(plat::windowExists(kMeldungFenster));
    plat::moveWindow(kMeldungFenster, 333, 222);
    for (int i = 0; i < 5; ++i) mainLoopStep(5);
    const int x = plat::windowX(kMeldungFenster), y = plat::windowY(kMeldungFenster);
    answer_ = plat::IdYes;
    key(Qt::Key_Escape);
    ASSERT_TRUE(programEnded.load());
    const std::string shared = readFile("RX_PREF_Alle_Client_V3.pref");
    EXPECT_NE(shared.find("WPos05X = " + std::to_string(x) + "\r\n"), std::string::npos) << x;
    EXPECT_NE(shared.find("WPos05Y = " + std::to_string(y) + "\r\n"), std::string::npos) << y;
}

// Window-open flag 13 is set exactly while the display dialog is open: ended with the dialog
// open the desk stores it set, and a flag an older file left set without the dialog is cleared.
TEST_F(DeskShell, DisplayDialogFlagFollowsTheDialog) {
    std::string prefs = readFile("RX_PREF_Zozuririd_Client_V3.pref");
    prefs.replace(prefs.find("TB_13 = 0"), 9, "TB_13 = 1");
    std::ofstream("RX_PREF_Zozuririd_Client_V3.pref", std::ios::binary) << prefs;
    ASSERT_TRUE(runStartUp());
    ASSERT_FALSE(plat::windowExists(kAnzeigeFenster));
    EXPECT_EQ(FensterOffenTabelle[13], 0);
    for (const int open : {1, 0, 1}) {
        wincheck::clickToolBarButton(kToolbar, kKnopfAnzeige);
        for (int i = 0; i < 5; ++i) mainLoopStep(10);
        ASSERT_EQ(plat::windowExists(kAnzeigeFenster), open == 1);
        EXPECT_EQ(FensterOffenTabelle[13], open);
    }
    answer_ = plat::IdYes;
    key(Qt::Key_Escape);
    ASSERT_TRUE(programEnded.load());
    EXPECT_NE(readFile("RX_PREF_Zozuririd_Client_V3.pref").find("TB_13 = 1\r\n"), std::string::npos);
}

TEST_F(DeskShell, WindowPlaceIsStoredInEveryState) {
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(plat::openWindow(kMeldungFenster, 40, 60, 300, 200, "M",
                                 plat::WinTitleBar | plat::WinSizeGadget | plat::WinMaximizeGadget));
    markWindowOpen(kMeldungFenster);
    plat::maximizeWindow(kMeldungFenster);
    for (int i = 0; i < 5; ++i) mainLoopStep(5);
    ASSERT_EQ(plat::windowState(kMeldungFenster), plat::WindowStateMaximized);
    FensterGeometrieTabelle[kMeldungFenster].x = FensterGeometrieTabelle[kMeldungFenster].y = -1;
    FensterPositionMerkenPr(FensterTabelle[kMeldungFenster]);
    const FensterGeometrieDaten& g = FensterGeometrieTabelle[kMeldungFenster];
    EXPECT_EQ(g.state, kWindowStateMaximised);
    EXPECT_EQ(g.x, plat::windowX(kMeldungFenster));
    EXPECT_EQ(g.y, plat::windowY(kMeldungFenster));
    EXPECT_EQ(g.width, plat::windowWidth(kMeldungFenster));
}

// A balloon tooltip: the text, headed by a title when there is one, at most 180 pixels wide.
TEST_F(DeskShell, BalloonTooltipsOnGadgets) {
    ASSERT_TRUE(plat::openWindow(kMeldungFenster, 10, 10, 200, 100, "M", plat::WinTitleBar));
    ASSERT_TRUE(plat::buttonGadget(300, 5, 5, 80, 20, "Knopf"));
    ASSERT_TRUE(plat::buttonGadget(301, 5, 30, 80, 20, "Knopf"));
    TooltipSetzenPr(storedWindowHandle(kMeldungFenster), 300, "Schaltet <alles>", "Zentrale", 1);
    TooltipSetzenPr(storedWindowHandle(kMeldungFenster), 301, "Nur Text", "", 0);
    TooltipSetzenPr(storedWindowHandle(kMeldungFenster), 399, "fehlt", "", 0);  // no gadget: nothing
    EXPECT_EQ(plat::gadgetToolTip(300), "Zentrale\nSchaltet <alles>");
    EXPECT_EQ(plat::gadgetToolTip(301), "Nur Text");
    const QString tip = plat::gadgetWidget(300)->toolTip();
    EXPECT_TRUE(tip.contains("max-width:180px")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("<b>")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("&lt;alles&gt;")) << tip.toStdString();
    EXPECT_FALSE(plat::gadgetExists(399));
}

// Worker command 38 fills the address usage list of window 1 (as its opener makes it): the
// sample layout's lines, from the worker thread.
TEST_F(DeskShell, AddressListCommandFillsTheUsageWindow) {
    ASSERT_TRUE(runStartUp());
    openSampleLayout();
    ASSERT_TRUE(plat::openWindow(kAdressListeFenster, 10, 10, 490, 300, "Adressen", plat::WinTitleBar));
    ASSERT_TRUE(plat::listViewGadget(kAdressListe, 2, 2, 487, 300, "Bus", 46));
    queueCommand(AuftragAdressListe, 0, 10);
    // The list ends in empty lines up to 81 at least; the layout's objects come first.
    ASSERT_TRUE(runUntil([] { return plat::countGadgetItems(kAdressListe) >= 81; }));
    EXPECT_NE(plat::gadgetItemText(kAdressListe, 0, 3), "");
    bool block = false;
    for (int i = 0; i < plat::countGadgetItems(kAdressListe); ++i)
        block = block || plat::gadgetItemText(kAdressListe, i, 3) == languageText(202);
    EXPECT_TRUE(block);
}

TEST(NonDigits, CountsCharactersNotBytes) {
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"0123456789", 0}, {"12a", 1}, {"1ä2", 1}, {"€5", 1}, {"ÄÖÜ", 3}, {" 1 ", 2},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(NichtZiffernZaehlenPr(text), count) << text;
}

TEST_F(DeskShell, BusErrorMessageNamesBusAndAddressOnlyForCode50) {
    ASSERT_TRUE(runStartUp());
    busErrorBus = 3;
    busErrorAddress = 17;
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 49, 30);
    for (int i = 0; i < 3; ++i) mainLoopStep(5);
    EXPECT_EQ(plat::statusBarText(kStatusLeiste, 6).find("FEHLER"), std::string::npos);
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 50, 30);
    EXPECT_TRUE(runUntil([] {
        return plat::statusBarText(kStatusLeiste, 6)
                   .find("********* FEHLER bei Bus: 3, Adr: 17 **********") != std::string::npos;
    }));
}
}  // namespace

RXV_GUI_TEST_MAIN
