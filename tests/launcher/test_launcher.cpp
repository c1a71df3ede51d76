// The launcher's start-up, main window and panel, its program starts by button and key, the
// language menu, and its ends.
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "common/language.h"
#include "common/settings_window.h"
#include "common/shared_preferences.h"
#include "layout/draw_settings.h"
#include "platform/clock.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

using launchertest::LauncherTest;

namespace {

class Launcher : public LauncherTest {
  protected:
    // The language chosen as a user does: a click on the menu bar's title, then on the item.
    void chooseLanguageWithTheMouse(int item) {
        QMenuBar* bar = plat::windowWidget(kHauptFenster)->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        QAction* action = plat::menuItemAction(kHauptMenue, item);
        ASSERT_NE(action, nullptr);
        QMenu* languages = nullptr;
        for (QAction* title : bar->actions())
            if (title->menu() && title->menu()->actions().contains(action)) languages = title->menu();
        ASSERT_NE(languages, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(languages->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return languages->isVisible(); }, 5000));
        QTest::mouseClick(languages, Qt::LeftButton, Qt::NoModifier,
                          languages->actionGeometry(action).center());
        handleQueued();
    }

    std::vector<std::string> popupTexts() {
        std::vector<std::string> texts;
        QMenu* popup = openThePopup();
        if (!popup) return texts;
        for (QAction* a : popup->actions()) texts.push_back(a->text().toStdString());
        popup->close();
        loop();
        return texts;
    }

    // Popup item 407 chosen with the mouse: the interface tool runs, and the launcher is built anew.
    void runTheInterfaceToolFromThePopup() { ASSERT_TRUE(chooseFromThePopup(407)); }

    // The settings window's tab that holds `field`, brought up by a click on it.
    void showSettingsTabOf(QWidget* field) {
        constexpr int kSettingsTabs = 117;
        auto* tabs = qobject_cast<QTabWidget*>(plat::gadgetWidget(kSettingsTabs));
        ASSERT_NE(tabs, nullptr);
        int page = 0;
        while (page < tabs->count() && !tabs->widget(page)->isAncestorOf(field)) ++page;
        ASSERT_LT(page, tabs->count());
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          plat::panelTabRect(kSettingsTabs, page).center());
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->isVisible(); }, 5000));
    }

    // The settings window's spin `gadget` on its tab with the keyboard in its line, all of it
    // chosen; null (and a failure) where there is none.
    QWidget* selectSettingsSpin(int gadget) {
        QWidget* spin = plat::gadgetWidget(gadget);
        EXPECT_NE(spin, nullptr) << gadget;
        if (!spin) return nullptr;
        showSettingsTabOf(spin);
        if (::testing::Test::HasFatalFailure()) return nullptr;
        spin->window()->activateWindow();
        spin->setFocus();
        QWidget* edit = spin->focusWidget() ? spin->focusWidget() : spin;
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        return edit;
    }

    // Cancel, Esc, the close box and the settings button again: the settings window left without
    // taking what it holds.
    std::vector<std::pair<const char*, std::function<void()>>> waysToLeaveTheSettingsUnconfirmed() {
        return {
            {"cancel", [this] { clickButton(kEinstellungenAbbruch); }},
            {"button 11 again", [this] { clickButton(11); }},
            {"Esc",
             [this] {
                 wincheck::pressKey(kEinstellungenFenster, Qt::Key_Escape);
                 handleQueued();
             }},
            {"close box",
             [this] {
                 wincheck::closeBox(kEinstellungenFenster);
                 handleQueued();
             }},
        };
    }

    void endWithoutExit() {
        stopWatcherThread();
        for (int w : {kEinstellungenFenster, kPanelFenster, kPanelRahmen, kHauptFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        settle();
        plat::releaseSingleInstance();
    }
};

TEST_F(Launcher, StartUpOpensMainWindowPanelAndMenu) {
    ASSERT_TRUE(start());
    EXPECT_EQ(plat::windowTitle(kHauptFenster), LauncherTitelPr());
    EXPECT_NE(LauncherTitelPr().find(" RX-VELON Client  V4.22"), std::string::npos);
    EXPECT_EQ(plat::windowWidth(kHauptFenster), 750);
    EXPECT_TRUE(plat::windowVisible(kPanelFenster));
    EXPECT_EQ(plat::imageWidth(kHintergrundBild), 750);
    EXPECT_EQ(plat::imageHeight(kHintergrundBild), 407);
    // Captions come from the German language file; the heading carries text 115.
    EXPECT_EQ(plat::gadgetText(2), languageFileText(116));
    EXPECT_FALSE(languageFileText(116).empty());
    EXPECT_EQ(plat::gadgetText(kPanelUeberschrift), "RX-VELON  " + languageFileText(115));
    EXPECT_EQ(SicherungKnopfText.find('&'), std::string::npos);
    EXPECT_NE(plat::statusBarText(kStatusLeiste, 2).find(languageFileText(137)), std::string::npos);
    EXPECT_TRUE(plat::menuItemState(kHauptMenue, 1));
    ASSERT_NE(plat::menuItemAction(kHauptMenue, 10), nullptr);
    EXPECT_FALSE(plat::menuItemAction(kHauptMenue, 10)->isEnabled());
    EXPECT_TRUE(calls_.empty());
}

TEST_F(Launcher, ButtonsAndKeysStartTheirProgramWithItsArgument) {
    const char* const programme[] = {"Ostravel.obx",  "Cadelvin.obx", "Elvorant.obx",
                                     "Brendamor.obx", "Durmalet.obx", "Gantrivo.obx"};
    for (const char* p : programme) launchertest::writeRecordingProgram(p);
    struct Case {
        int button;   // 0: by key
        Qt::Key key;  // when by key
        const char* program;
        bool menuArgument;  // "RXVMenu", else the tick count
    };
    const Case cases[] = {
        {2, Qt::Key_unknown, "Ostravel.obx", false}, {3, Qt::Key_unknown, "Cadelvin.obx", false},
        {4, Qt::Key_unknown, "Elvorant.obx", false}, {5, Qt::Key_unknown, "Brendamor.obx", false},
        {6, Qt::Key_unknown, "Durmalet.obx", true},  {0, Qt::Key_S, "Ostravel.obx", false},
        {0, Qt::Key_F, "Cadelvin.obx", false},       {0, Qt::Key_E, "Elvorant.obx", false},
        {0, Qt::Key_G, "Brendamor.obx", false},      {0, Qt::Key_L, "Durmalet.obx", true},
        {0, Qt::Key_M, "Gantrivo.obx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + std::string(c.button ? " by button" : " by key"));
        std::filesystem::remove("started.log");
        const int32_t before = startTickCount();
        ASSERT_TRUE(start());
        if (c.button)
            clickButton(c.button);
        else
            releaseKey(c.key);
        loopUntilEnded();
        EXPECT_TRUE(launcherEnded.load());
        EXPECT_EQ(exits_, std::vector<int>{0});
        const auto lines = startedPrograms();
        ASSERT_EQ(lines.size(), 1u);
        const std::string prefix = std::string(c.program) + "|";
        ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        const std::string arg = lines[0].substr(prefix.size());
        if (c.menuArgument) {
            EXPECT_EQ(arg, "RXVMenu");
        } else {
            const long long tick = std::stoll(arg);
            EXPECT_GE(tick - before, 0);
            EXPECT_LT(tick - before, 60000);
        }
        // The end wrote the launcher's preference file.
        EXPECT_TRUE(plat::fileExists("RX_PREF_Menue_Client_V3.pref"));
    }
}

// The letter a button's caption underlines starts what the button starts, in every language and
// with or without Alt: typed as a user types it, press and release with the loop running between.
TEST_F(Launcher, EachButtonsUnderlinedLetterIsItsStartKeyInEveryLanguage) {
    for (const char* p : {"Ostravel.obx", "Cadelvin.obx", "Elvorant.obx", "Brendamor.obx", "Durmalet.obx"})
        launchertest::writeRecordingProgram(p);
    const struct {
        int button;
        const char* started;  // the program it starts, else what it opens
    } buttons[] = {{2, "Ostravel.obx"}, {3, "Cadelvin.obx"}, {4, "Elvorant.obx"}, {5, "Brendamor.obx"},
                   {6, "Durmalet.obx"}, {11, "settings"},    {8, "backup"},       {12, "quit"}};
    for (int language : {1, 2}) {
        for (const auto& b : buttons) {
            for (Qt::KeyboardModifier mod : {Qt::NoModifier, Qt::AltModifier}) {
                launchertest::writeFile("RX_PREF_Menue_Client_V3.pref",
                                        "[Sprache]\r\nSprache = " + std::to_string(language) + "\r\n");
                std::filesystem::remove("started.log");
                ASSERT_TRUE(start());
                ASSERT_EQ(Sprache, language);
                const std::string caption = plat::gadgetText(b.button);
                SCOPED_TRACE(caption + (mod == Qt::AltModifier ? " with Alt" : ""));
                const size_t amp = caption.find('&');
                ASSERT_TRUE(amp != std::string::npos && amp + 1 < caption.size());
                const auto key = Qt::Key(QChar(caption[amp + 1]).toUpper().unicode());
                QWidget* w = plat::windowWidget(kHauptFenster);
                QWidget* target = w->focusWidget() ? w->focusWidget() : w;
                const auto pressAndRelease = [&] {
                    QTest::keyPress(target, key, mod);
                    handleQueued();
                    if (!launcherEnded.load()) {
                        QTest::keyRelease(target, key, mod);
                        handleQueued();
                    }
                };
                bool backupOpened = false;
                if (std::string(b.started) == "backup") {
                    // Closed once its loop runs, however long a busy machine takes to open it.
                    inBackupWindow({Step([&] {
                                       backupOpened = plat::windowExists(kSicherungFenster);
                                       if (backupOpened)
                                           QTest::mouseClick(plat::gadgetWidget(75), Qt::LeftButton);
                                   })},
                                   pressAndRelease, true);
                } else {
                    pressAndRelease();
                }
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
                const std::string what = b.started;
                if (what == "settings") {
                    EXPECT_TRUE(plat::windowExists(kEinstellungenFenster));
                    if (plat::windowExists(kEinstellungenFenster)) clickButton(kEinstellungenAbbruch);
                } else if (what == "backup") {
                    EXPECT_TRUE(backupOpened);
                } else if (what == "quit") {
                    loopUntilEnded();
                    EXPECT_TRUE(launcherEnded.load());
                    EXPECT_FALSE(plat::fileExists("started.log"));
                } else {
                    loopUntilEnded();
                    EXPECT_TRUE(launcherEnded.load());
                    const auto lines = startedPrograms();
                    ASSERT_EQ(lines.size(), 1u);
                    EXPECT_EQ(lines[0].rfind(what + "|", 0), 0u) << lines[0];
                }
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                stopWatcherThread();
                for (int win : {kEinstellungenFenster, kPanelFenster, kPanelRahmen, kHauptFenster})
                    if (plat::windowExists(win)) plat::closeWindow(win);
                settle();
                plat::releaseSingleInstance();
            }
        }
    }
}

TEST_F(Launcher, MissingShortOrUnrunnableProgramFiles) {
    struct Case {
        const char* content;  // nullptr: no file
        bool byKey;
        const char* message;  // part of the message shown, nullptr: none
    };
    // A file of two bytes or more that cannot run is tried, reported, and the launcher stays.
    const Case cases[] = {
        {nullptr, false, "ist nicht vorhanden!"},
        {"", false, "ist nicht vorhanden!"},
        {"x", false, "ist nicht vorhanden!"},
        {nullptr, true, nullptr},
        {"", true, nullptr},
        {"x", true, "konnte nicht gestartet werden!"},
        {"xx", false, "konnte nicht gestartet werden!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content ? c.content : "(none)") + (c.byKey ? " key" : " button"));
        std::filesystem::remove("Ostravel.obx");
        if (c.content) launchertest::writeFile("Ostravel.obx", c.content, true);
        calls_.clear();
        ASSERT_TRUE(start());
        if (c.byKey)
            releaseKey(Qt::Key_S);
        else
            clickButton(2);
        EXPECT_FALSE(launcherEnded.load());
        if (c.message) {
            EXPECT_EQ(messagesContaining(c.message), 1);
        } else {
            EXPECT_TRUE(calls_.empty());
        }
        stopWatcherThread();
    }
}

TEST_F(Launcher, KeyReleasesIgnoredWhileTheSettingsWindowIsOpen) {
    launchertest::writeRecordingProgram("Ostravel.obx");
    launchertest::writeFile("Help/HauptmenueV3.chm", "help");
    ASSERT_TRUE(start());
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    releaseKey(Qt::Key_S);
    releaseKey(Qt::Key_X);
    EXPECT_FALSE(launcherEnded.load());
    EXPECT_FALSE(std::filesystem::exists("started.log"));
    clickButton(kEinstellungenAbbruch);
    ASSERT_FALSE(plat::windowExists(kEinstellungenFenster));
    // Presses other than F1 do nothing; F1 opens the launcher's help.
    QTest::keyPress(plat::windowWidget(kHauptFenster), Qt::Key_S);
    QTest::keyPress(plat::windowWidget(kHauptFenster), Qt::Key_F1);
    loop();
    EXPECT_FALSE(launcherEnded.load());
    ASSERT_EQ(helpOpened_.size(), 1u);
    EXPECT_NE(helpOpened_[0].find("HauptmenueV3.chm"), std::string::npos);
    releaseKey(Qt::Key_X);
    loopUntilEnded();
    EXPECT_TRUE(launcherEnded.load());
}

// However the settings window closes, the launcher forgets it as open: key T opens it again and
// key S starts the control desk. The interface tool builds window 0 anew, which takes the settings
// window along; a language switch builds the settings window anew and it stays open.
TEST_F(Launcher, EveryWayTheSettingsWindowClosesLeavesTheStartKeysWorking) {
    launchertest::writeRecordingProgram("Ostravel.obx");
    launchertest::writeFile("Holvenstad.exe", "#!/bin/sh\nexit 0\n", true);
    ASSERT_TRUE(start());
    auto ways = waysToLeaveTheSettingsUnconfirmed();
    ways.emplace_back("confirm", [&] { clickButton(kEinstellungenOk); });
    ways.emplace_back("interface tool", [&] { runTheInterfaceToolFromThePopup(); });
    ways.emplace_back("language switch, then its close box", [&] {
        chooseMenu(Sprache == 1 ? 2 : 1);
        ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
        releaseKey(Qt::Key_S);  // still open: the keys stay ignored
        ASSERT_FALSE(launcherEnded.load());
        wincheck::closeBox(kEinstellungenFenster);
        handleQueued();
    });
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        releaseKey(Qt::Key_T);
        ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
        ASSERT_NE(FensterTabelle[kEinstellungenFenster], 0);
        close();
        EXPECT_FALSE(plat::windowExists(kEinstellungenFenster));
        EXPECT_EQ(FensterTabelle[kEinstellungenFenster], 0);
        EXPECT_FALSE(settingsWindowOpen.load());
        ASSERT_FALSE(launcherEnded.load());
    }
    releaseKey(Qt::Key_S);
    loopUntilEnded();
    EXPECT_TRUE(launcherEnded.load());
    const auto started = startedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].rfind("Ostravel.obx|", 0), 0u) << started[0];
}

// The launcher's end, and a program start after which it ends, ask about a width typed in the
// settings window and not taken over: Cancel keeps the launcher running with the input and starts
// nothing; Yes takes the width over and writes it.
TEST_F(Launcher, EndingAndProgramStartsAskAboutSettingsNotTakenOver) {
    launchertest::writeRecordingProgram("Ostravel.obx");
    ASSERT_TRUE(start());
    int asked = 0, reply = plat::IdCancel;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        if (c.kind == plat::RequesterKind::Message && c.text == SetupTextTabelle[232]) {
            ++asked;
            a.code = reply;
        }
        return a;
    });
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    ASSERT_FALSE(SetupTextTabelle[232].empty());
    ASSERT_NE(BlockDicke, 12);
    QWidget* edit = selectSettingsSpin(145);
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "12");
    handleQueued();
    for (int button : {2, 12}) {  // the control desk's button, the end button
        SCOPED_TRACE(button);
        const int before = asked;
        clickButton(button);
        EXPECT_EQ(asked, before + 1);
        EXPECT_FALSE(launcherEnded.load());
        ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
        EXPECT_EQ(plat::gadgetText(145), "12");
    }
    EXPECT_FALSE(std::filesystem::exists("started.log"));
    reply = plat::IdYes;
    clickButton(12);
    loopUntilEnded();
    EXPECT_TRUE(launcherEnded.load());
    EXPECT_EQ(BlockDicke, 12);
    BlockDicke = 0;
    AlleEinstellungenLesenPr();
    EXPECT_EQ(BlockDicke, 12);
}

TEST_F(Launcher, LanguageMenuReloadsTextsAndMovesTheCheckMark) {
    ASSERT_TRUE(start());
    const std::string deutsch = plat::gadgetText(2);
    chooseMenu(1);  // the current language: nothing changes
    EXPECT_EQ(Sprache, 1);
    chooseMenu(2);
    EXPECT_EQ(Sprache, 2);
    EXPECT_NE(plat::gadgetText(2), deutsch);
    EXPECT_EQ(plat::gadgetText(2), languageFileText(116));
    EXPECT_TRUE(plat::menuItemState(kHauptMenue, 2));
    EXPECT_FALSE(plat::menuItemState(kHauptMenue, 1));
    // Italian has no file: it is not offered, and choosing it changes nothing.
    chooseMenu(3);
    EXPECT_EQ(messagesContaining("Language file not found"), 0);
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(plat::gadgetText(2), languageFileText(116));
}

// A port's interface and baud rate chosen and not yet confirmed, then a language switch: the
// rebuilt window lists the rates of the chosen interface, and the chosen rate is what is saved.
TEST_F(Launcher, ALanguageSwitchKeepsTheBaudRateOfAnInterfaceChosenBeforeIt) {
    std::string shared = launchertest::readFile("RX_PREF_Alle_Client_V3.pref");
    const std::string storedType = "ComPort01Typ = 0\r\n";
    ASSERT_NE(shared.find(storedType), std::string::npos);
    shared.replace(shared.find(storedType), storedType.size(), "ComPort01Typ = 6\r\n");  // one rate
    launchertest::writeFile("RX_PREF_Alle_Client_V3.pref", shared);
    ASSERT_TRUE(start());
    ASSERT_EQ(ComPortTabelle[1].typ, 6);
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    // The launcher is a client and keeps the port boxes disabled; port 1 is opened to the user
    // as a window driving the ports would.
    for (int g : {195, 203}) plat::disableGadget(g, false);
    auto* type = qobject_cast<QComboBox*>(plat::gadgetWidget(195));
    auto* baud = qobject_cast<QComboBox*>(plat::gadgetWidget(203));
    ASSERT_TRUE(type && baud);
    // The interfaces tab shown, then the keys: the first interface, its fourth rate.
    ASSERT_NO_FATAL_FAILURE(showSettingsTabOf(type));
    QTest::keyClick(type, Qt::Key_Home);
    handleQueued();
    ASSERT_EQ(baud->count(), 5);
    QTest::keyClick(baud, Qt::Key_Home);
    for (int i = 0; i < 3; ++i) QTest::keyClick(baud, Qt::Key_Down);
    handleQueued();
    ASSERT_EQ(baud->currentText(), "38400");

    chooseMenu(2);
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    baud = qobject_cast<QComboBox*>(plat::gadgetWidget(203));
    ASSERT_NE(baud, nullptr);
    EXPECT_EQ(plat::gadgetState(195), 0);
    EXPECT_EQ(baud->count(), 5);
    EXPECT_EQ(baud->currentText(), "38400");

    clickButton(kEinstellungenOk);
    ASSERT_FALSE(plat::windowExists(kEinstellungenFenster));
    shared = launchertest::readFile("RX_PREF_Alle_Client_V3.pref");
    EXPECT_NE(shared.find("ComPort01Typ = 0\r\n"), std::string::npos);
    EXPECT_NE(shared.find("ComPort01Baud = 3\r\n"), std::string::npos)
        << shared.substr(shared.find("ComPort01"), 60);
}

// The settings window's number spins take what is typed key by key, with the loop running
// between the keys: a field may pass through an empty text, a lone minus or a leading zero; a
// line width of 16 or more shows 15, a timer adjustment beyond 9000 shows 9000; the value
// confirmed follows the number.
TEST_F(Launcher, NumberSpinsOfTheSettingsTakeAnUnfinishedEntry) {
    struct Key {
        Qt::Key key;
        const char* text;
        int state;  // kAny: not looked at
    };
    constexpr int kAny = -99999;
    const std::vector<Key> widthKeys = {
        {Qt::Key_Backspace, "", kAny},  {Qt::Key_0, "0", kAny},        {Qt::Key_7, "07", 7},
        {Qt::Key_Backspace, "0", kAny}, {Qt::Key_Backspace, "", kAny}, {Qt::Key_2, "2", 2},
        {Qt::Key_0, "15", 15},          {Qt::Key_Backspace, "1", 1},   {Qt::Key_2, "12", 12},
        {Qt::Key_Up, "13", 13},         {Qt::Key_Down, "12", 12}};
    const std::vector<Key> timerKeys = {
        {Qt::Key_Backspace, "", kAny}, {Qt::Key_Minus, "-", kAny},    {Qt::Key_2, "-2", -2},
        {Qt::Key_5, "-25", -25},       {Qt::Key_Backspace, "-2", -2}, {Qt::Key_Backspace, "-", kAny},
        {Qt::Key_Backspace, "", kAny}, {Qt::Key_0, "0", 0},           {Qt::Key_4, "04", 4},
        {Qt::Key_Backspace, "0", 0},   {Qt::Key_Backspace, "", kAny}, {Qt::Key_Minus, "-", kAny},
        {Qt::Key_3, "-3", -3},         {Qt::Key_0, "-30", -30},       {Qt::Key_Up, "-29", -29}};
    ASSERT_TRUE(start());
    releaseKey(Qt::Key_T);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    for (const auto& [gadget, keys] : {std::pair{145, widthKeys}, {146, widthKeys}, {155, timerKeys}}) {
        SCOPED_TRACE(gadget);
        QWidget* edit = selectSettingsSpin(gadget);
        ASSERT_NE(edit, nullptr);
        for (const Key& k : keys) {
            QTest::keyClick(edit, k.key);
            handleQueued();
            EXPECT_EQ(plat::gadgetText(gadget), k.text);
            if (k.state != kAny) {
                EXPECT_EQ(plat::gadgetState(gadget), k.state) << k.text;
            }
        }
    }
    clickButton(kEinstellungenOk);
    ASSERT_FALSE(plat::windowExists(kEinstellungenFenster));
    EXPECT_EQ(BlockDicke, 12);
    EXPECT_EQ(BlockWDicke, 12);
    EXPECT_EQ(TimerJustageS, -29);
}

// The preview of the line widths draws the block line with the block width (145) and the turnout
// strokes over it with the turnout width (146), as the control desk draws them.
TEST_F(Launcher, TheLineWidthPreviewDrawsEachLineWithItsOwnWidth) {
    ASSERT_TRUE(start());
    ASSERT_NE(FarbTabelle[ColBlockFree], FarbTabelle[ColTurnout]);
    releaseKey(Qt::Key_T);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    const auto typeWidth = [this](int gadget, const char* width) {
        QWidget* edit = selectSettingsSpin(gadget);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, width);
        handleQueued();
    };
    // How many pixels of `colour` column `x` of `image` holds.
    const auto pixelsOf = [](int image, int x, int32_t colour) {
        const QImage img = plat::imageCopy(image);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            n += (img.pixel(x, y) & 0xFFFFFFu) ==
                 (plat::toQRgb(static_cast<plat::Colour>(colour)) & 0xFFFFFFu);
        return n;
    };
    // The thickness a horizontal line of `width` has.
    const auto thickness = [&](int width) {
        constexpr int kReference = 9113;
        EXPECT_TRUE(plat::createImage(kReference, 100, 50, 0));
        {
            plat::DrawPass pass(kReference);
            plat::line(0, 30, 100, 30, 0xFFFFFF, static_cast<int8_t>(width));
        }
        return pixelsOf(kReference, 10, 0xFFFFFF);
    };
    ASSERT_NE(thickness(2), thickness(9));
    ASSERT_NO_FATAL_FAILURE(typeWidth(145, "2"));
    ASSERT_NO_FATAL_FAILURE(typeWidth(146, "9"));
    EXPECT_EQ(pixelsOf(113, 10, FarbTabelle[ColBlockFree]), thickness(2)) << "the block line";
    EXPECT_EQ(pixelsOf(113, 45, FarbTabelle[ColTurnout]), thickness(9)) << "the turnout stroke";
}

// A language switch shows the settings window's fractions (the block delay as stored, the signal
// time as typed) the way the new language writes them, as a start in that language does; a text
// that is no number stays as typed.
TEST_F(Launcher, ALanguageSwitchWritesTheSettingsFractionsAsTheNewLanguageDoes) {
    struct Case {
        int field;
        const char* typed;  // null: as the window showed it
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {144, nullptr, "1,5", "1.5"}, {153, "2,25", "2,25", "2.25"}, {153, "2x", "2x", "2x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + (c.typed ? c.typed : "as shown"));
        ASSERT_TRUE(start());
        ASSERT_EQ(Sprache, 1);
        releaseKey(Qt::Key_T);
        ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
        if (c.typed) {
            QWidget* field = plat::gadgetWidget(c.field);
            ASSERT_NE(field, nullptr);
            ASSERT_NO_FATAL_FAILURE(showSettingsTabOf(field));
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, c.typed);
            handleQueued();
        }
        EXPECT_EQ(plat::gadgetText(c.field), c.german);
        chooseMenu(2);
        EXPECT_EQ(plat::gadgetText(c.field), c.english);
        chooseMenu(1);
        EXPECT_EQ(plat::gadgetText(c.field), c.german);
        endWithoutExit();
    }
}

// A language chosen in the menu, by mouse on the menu bar and its menu, is followed by a note in
// the status line in that language: the control desk takes it with the settings, the other
// programs keep their own. The note fits its field, and no other program's file is written.
TEST_F(Launcher, LanguageChosenInTheMenuSaysWhereItGoes) {
    struct Case {
        int from, to;
        const char* desk;  // the control desk's name in the new language
        const char* others;
    };
    const Case cases[] = {{1, 2, "Control desk", "other programs"}, {2, 1, "Stellwerk", "andere Programme"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.from) + " to " + std::to_string(c.to));
        launchertest::writeFile("RX_PREF_Menue_Client_V3.pref",
                                "[Sprache]\r\nSprache = " + std::to_string(c.from) + "\r\n");
        const std::string deskFile = launchertest::readFile("RX_PREF_Zozuririd_Client_V3.pref");
        ASSERT_TRUE(start());
        ASSERT_EQ(Sprache, c.from);

        chooseLanguageWithTheMouse(c.to);
        ASSERT_EQ(Sprache, c.to);

        const std::string note = plat::statusBarText(kStatusLeiste, 2);
        EXPECT_NE(QString::fromStdString(note).toLower().indexOf(QString(c.desk).toLower()), -1) << note;
        EXPECT_NE(note.find(c.others), std::string::npos) << note;
        // The whole note is on screen: its field, widened to its text, ends inside the status bar.
        QWidget* statusBar = plat::statusBarWidget(kStatusLeiste);
        QLabel* field = nullptr;
        for (QLabel* l : statusBar->findChildren<QLabel*>())
            if (l->text() == QString::fromStdString(note)) field = l;
        ASSERT_NE(field, nullptr);
        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->contentsRect().width())
            << note;
        EXPECT_LE(field->mapTo(statusBar, field->contentsRect().topRight()).x(), statusBar->width()) << note;
        EXPECT_EQ(launchertest::readFile("RX_PREF_Zozuririd_Client_V3.pref"), deskFile);
        endWithoutExit();
    }
}

// A language chosen in the menu is the one the launcher runs in from then on: confirming the
// settings window and running the interface tool build the launcher anew in it, and its end
// stores it, though its own file still held the old one until then.
TEST_F(Launcher, ALanguageChosenInTheMenuStaysAfterTheSettingsAndTheInterfaceTool) {
    launchertest::writeFile("Holvenstad.exe", "#!/bin/sh\nexit 0\n", true);
    launchertest::writeFile("RX_PREF_Menue_Client_V3.pref", "[Sprache]\r\nSprache = 1\r\n");
    ASSERT_TRUE(start());
    chooseLanguageWithTheMouse(2);
    ASSERT_EQ(Sprache, 2);
    const std::string english = languageFileText(116);

    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    clickButton(kEinstellungenOk);
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(plat::gadgetText(2), english);
    EXPECT_NE(launchertest::readFile("RX_PREF_Zozuririd_Client_V3.pref").find("Sprache = 2"),
              std::string::npos);

    runTheInterfaceToolFromThePopup();
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(plat::gadgetText(2), english);
    EXPECT_TRUE(plat::menuItemState(kHauptMenue, 2));

    releaseKey(Qt::Key_X);
    loopUntilEnded();
    ASSERT_TRUE(launcherEnded.load());
    const std::string own = launchertest::readFile("RX_PREF_Menue_Client_V3.pref");
    EXPECT_NE(own.find("Sprache = 2"), std::string::npos) << own;
}

// The status bar's popup speaks the language the launcher runs in: after a start in it, and
// after a switch to it in the menu.
TEST_F(Launcher, ThePopupFollowsTheLanguage) {
    const struct { int start, chosen; } cases[] = {{1, 0}, {2, 0}, {1, 2}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + ", chosen " + std::to_string(c.chosen));
        launchertest::writeFile("RX_PREF_Menue_Client_V3.pref",
                                "[Sprache]\r\nSprache = " + std::to_string(c.start) + "\r\n");
        ASSERT_TRUE(start());
        if (c.chosen) chooseLanguageWithTheMouse(c.chosen);
        std::vector<std::string> expected;
        for (int n = 145; n <= 150; ++n) expected.push_back(languageFileText(n));
        EXPECT_EQ(expected[5], c.chosen == 2 || (c.start == 2 && !c.chosen)
                                   ? "Start the interface tool"
                                   : "Schnittstellen-Werkzeug starten");
        EXPECT_EQ(popupTexts(), expected);
        endWithoutExit();
    }
}

// The launcher's waits (the ports' stop before every end, the interface tool, the second start)
// last their time also where the millisecond counter passes 2^31 or wraps at 2^32.
TEST_F(Launcher, WaitsLastTheirTimeAcrossTheCounterWrap) {
    ASSERT_TRUE(start());
    for (uint64_t at : {(uint64_t{1} << 31) - 100, (uint64_t{1} << 32) - 100}) {
        SCOPED_TRACE(at);
        plat::msCounterStartAt(at);
        QElapsedTimer t;
        t.start();
        handleEventsFor(300);
        EXPECT_GE(t.elapsed(), 295);
        EXPECT_LT(t.elapsed(), 5000);
    }
    plat::msCounterStartAt(0);
}

// A menu opened and closed with the keyboard (Alt+letter, Esc, Esc) leaves the start keys working:
// the menu bar, which keeps the keyboard, passes the letters on once no title is chosen.
TEST_F(Launcher, StartKeysWorkAfterAMenuWasUsedWithTheKeyboard) {
    ASSERT_TRUE(start());
    handleQueued();
    plat::activateWindow(kHauptFenster);
    handleQueued();
    QWidget* main = plat::windowWidget(kHauptFenster);
    ASSERT_EQ(QApplication::activeWindow(), main);
    QMenuBar* bar = main->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    auto typed = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    };
    QTest::keyClick(typed(), Qt::Key_I, Qt::AltModifier);  // "&Internet"
    handleQueued();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    handleQueued();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_NE(bar->activeAction(), nullptr) << "the menu bar's title stays chosen after the first Esc";
    QTest::keyClick(typed(), Qt::Key_Escape);
    handleQueued();
    EXPECT_EQ(bar->activeAction(), nullptr);
    QTest::keyPress(typed(), Qt::Key_X);
    handleQueued();
    QTest::keyRelease(typed(), Qt::Key_X);
    handleQueued();
    loopUntilEnded();
    EXPECT_TRUE(launcherEnded.load()) << "X did not quit";
}

// The grey frame, activated by a click on its edge, gives the keyboard to the panel; a report of
// its activation that comes once the main window has taken over (a window manager activates each
// window it puts on the screen at the start) leaves the main window active.
TEST_F(Launcher, TheFrameGivesTheKeyboardToThePanelButALateReportOfItTakesNothing) {
    ASSERT_TRUE(start());
    plat::activateWindow(kPanelRahmen);
    handleQueued();
    EXPECT_EQ(plat::activeWindow(), kPanelFenster);

    plat::activateWindow(kHauptFenster);
    handleQueued();
    ASSERT_EQ(plat::activeWindow(), kHauptFenster);
    plat::Event late;
    late.kind = plat::EventActivateWindow;
    late.window = kPanelRahmen;
    plat::postEvent(late);
    handleQueued();
    EXPECT_EQ(plat::activeWindow(), kHauptFenster);
}

TEST_F(Launcher, PanelFollowsTheMainWindowFiveHigherThanAtStart) {
    ASSERT_TRUE(start());
    const int x0 = plat::windowX(kHauptFenster), y0 = plat::windowY(kHauptFenster);
    EXPECT_EQ(plat::windowX(kPanelFenster), x0 + 210);
    EXPECT_EQ(plat::windowY(kPanelFenster), y0 + 108);
    EXPECT_EQ(plat::windowX(kPanelRahmen), x0 + 220);
    plat::moveWindow(kHauptFenster, 100, 120);
    loop(10);
    EXPECT_EQ(plat::windowX(kPanelFenster), plat::windowX(kHauptFenster) + 210);
    EXPECT_EQ(plat::windowY(kPanelFenster), plat::windowY(kHauptFenster) + 103);
    EXPECT_EQ(plat::windowX(kPanelRahmen), plat::windowX(kPanelFenster) + 8);
    EXPECT_EQ(plat::windowY(kPanelRahmen), plat::windowY(kPanelFenster) + 8);
}

TEST_F(Launcher, CloseRequestOfTheMainWindowQuitsAndWritesThePreferences) {
    launchertest::writeFile("RX_PREF_Menue_Client_V3.pref", "[Sprache]\r\nSprache = 0\r\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(Sprache, 1);
    plat::Event e;
    e.kind = plat::EventCloseWindow;
    e.window = kHauptFenster;
    plat::postEvent(e);
    loopUntilEnded();
    EXPECT_TRUE(launcherEnded.load());
    EXPECT_FALSE(plat::windowExists(kHauptFenster));
    const std::string prefs = launchertest::readFile("RX_PREF_Menue_Client_V3.pref");
    EXPECT_NE(prefs.find("Sprache = 1"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("[Update]"), std::string::npos);
}

TEST_F(Launcher, StatusBarLeftFieldsOpenThePopup) {
    ASSERT_TRUE(start());
    QWidget* bar = plat::statusBarWidget(kStatusLeiste);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(160, 5));
    handleQueued();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    handleQueued();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    popup->close();
    // Popup items 402..406 do nothing.
    for (int item = 402; item <= 406; ++item) {
        plat::Event e;
        e.kind = plat::EventMenu;
        e.window = kHauptFenster;
        e.gadget = item;
        plat::postEvent(e);
    }
    loop(10);
    EXPECT_FALSE(launcherEnded.load());
    EXPECT_TRUE(calls_.empty());
}

TEST_F(Launcher, TurnoutSwitchingColourDefaultButtonOfTheSettingsWindow) {
    ASSERT_TRUE(start());
    releaseKey(Qt::Key_T);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    FarbTabelle[ColTurnoutMoving] = 0x123456;
    // The launcher numbers the desk's default button 675 as 441.
    QWidget* w = plat::gadgetWidget(kLauncherSettingsNumbers.extra(675));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    loop();
    EXPECT_EQ(FarbTabelle[ColTurnoutMoving], 15204302);
}

// The colour buttons change the colours at once, for their previews; a settings window left without
// confirming (cancel, Esc, close box, its button again) gives the colours back as it found them, so a later
// confirm writes no colour the user cancelled.
TEST_F(Launcher, SettingsLeftWithoutConfirmingKeepNoColourChangedInThem) {
    ASSERT_TRUE(start());
    // Colours of the user's own, which the default buttons of the background, free blocks and
    // turnouts change.
    FarbTabelle[ColBackground] = 0x304050;
    FarbTabelle[ColBlockFree] = 0x102030;
    FarbTabelle[ColTurnout] = 0x203040;
    const auto before = FarbTabelle;
    const int defaults[] = {127, 128, 131};
    for (const auto& [name, leave] : waysToLeaveTheSettingsUnconfirmed()) {
        SCOPED_TRACE(name);
        releaseKey(Qt::Key_T);
        ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
        for (const int g : defaults) clickButton(g);
        ASSERT_NE(FarbTabelle, before);
        leave();
        ASSERT_FALSE(plat::windowExists(kEinstellungenFenster));
        EXPECT_EQ(FarbTabelle, before);
    }
    // Confirmed, the colours are those the files give back.
    releaseKey(Qt::Key_T);
    clickButton(kEinstellungenOk);
    ASSERT_FALSE(launcherEnded.load());
    EXPECT_EQ(FarbTabelle, before);
}

TEST_F(Launcher, SettingsWindowChoosesTheStartDiagramAndRefusesAStartPageBeyondTheLayout) {
    ASSERT_TRUE(start());
    releaseKey(Qt::Key_T);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    // The chooser's caption and file types are the launcher's own texts 42, 44 and 45 (the
    // settings texts of those numbers mean other things).
    TextTabelle[42] = "Startdatei";
    TextTabelle[44] = "Gleisbilder";
    TextTabelle[45] = "Alle";
    const std::string gewaehlt = folder_ + "/Stellwerk/plan.bws";
    plat::setRequesterAnswerHook([this, gewaehlt](const plat::RequesterCall& c) {
        calls_.push_back(c);
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        if (c.kind == plat::RequesterKind::OpenFile) a.text = gewaehlt;
        return a;
    });
    QTest::mouseClick(plat::gadgetWidget(190), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    loop();
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.back().kind, plat::RequesterKind::OpenFile);
    EXPECT_EQ(calls_.back().title, "Startdatei");
    EXPECT_EQ(calls_.back().pattern, "Gleisbilder|*.bws|  Alle|*.*");
    EXPECT_EQ(plat::gadgetText(188), plat::toProgramPath(gewaehlt));

    // A start page beyond the layout's pages: message 103, nothing taken, the window stays.
    const std::string vorher = AutoLoadBWS;
    plat::setGadgetText(194, "99");
    calls_.clear();
    QTest::mouseClick(plat::gadgetWidget(kEinstellungenOk), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    loop();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].text, SetupTextTabelle[103]);
    EXPECT_TRUE(plat::windowExists(kEinstellungenFenster));
    EXPECT_EQ(AutoLoadBWS, vorher);
}

// Popup item 407 runs the interface tool and waits for it; the launcher then reads the shared
// preferences the tool may have changed and builds its main window anew.
TEST_F(Launcher, InterfaceToolRunsAndTheLauncherIsBuiltAnew) {
    ASSERT_TRUE(start());
    launchertest::writeFile("Holvenstad.exe",
                            "#!/bin/sh\nprintf '%s|%s\\n' \"$(basename \"$0\")\" \"$1\" >> started.log\n"
                            "sed -i 's/AutoLoadFP = 0/AutoLoadFP = 1/' RX_PREF_Alle_Client_V3.pref\n",
                            true);
    ASSERT_EQ(AutoLoadFP, 0);
    runTheInterfaceToolFromThePopup();
    const std::vector<std::string> started = startedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "Holvenstad.exe|");
    EXPECT_FALSE(launcherEnded.load());
    EXPECT_EQ(AutoLoadFP, 1);
    ASSERT_TRUE(plat::windowExists(kHauptFenster));
    EXPECT_EQ(plat::windowTitle(kHauptFenster), LauncherTitelPr());
    EXPECT_TRUE(plat::windowVisible(kPanelFenster));
    EXPECT_EQ(plat::gadgetText(2), languageFileText(116));
}

// What the user does while the launcher pauses after the interface tool is not lost: a start key
// released then takes effect once the launcher is built anew, as the main loop handles it.
TEST_F(Launcher, AKeyReleasedWhileTheLauncherPausesTakesEffectAfterThePause) {
    ASSERT_TRUE(start());
    launchertest::writeFile("Holvenstad.exe", "#!/bin/sh\necho ran > started.log\n", true);
    ASSERT_FALSE(plat::windowExists(kEinstellungenFenster));
    // The launcher waits for the tool without looking at anything: the first look that finds it
    // has run is in the pause after it.
    bool released = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (released || !std::filesystem::exists("started.log")) return;
        QTest::keyRelease(plat::windowWidget(kHauptFenster), Qt::Key_T);
        released = true;
    });
    look.start(10);
    runTheInterfaceToolFromThePopup();
    look.stop();
    EXPECT_TRUE(released);
    handleQueued();
    EXPECT_TRUE(plat::windowExists(kEinstellungenFenster));
    EXPECT_NE(FensterTabelle[kEinstellungenFenster], 0);
}

// The backup window is modal while its loop runs: the main window takes no input, and an event
// that comes for the main loop meanwhile waits for it instead of being thrown away.
TEST_F(Launcher, TheBackupWindowIsModalAndKeepsTheMainLoopsEvents) {
    ASSERT_TRUE(start());
    bool modal = false;
    bool handledMeanwhile = true;
    const bool closed = inBackupWindow({Step([&modal] {
                                            modal = QApplication::activeModalWidget() ==
                                                    plat::windowWidget(kSicherungFenster);
                                            plat::Event help;  // the help item, as the menu gives it
                                            help.kind = plat::EventMenu;
                                            help.window = kHauptFenster;
                                            help.gadget = 9;
                                            plat::postEvent(help);
                                        }),
                                        Step([&] { handledMeanwhile = !helpOpened_.empty(); })});
    EXPECT_TRUE(closed);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(handledMeanwhile);
    handleQueued();
    EXPECT_EQ(helpOpened_.size(), 1u);
}

// The settings window's device-manager button lists the serial ports found instead.
TEST_F(Launcher, DeviceManagerButtonListsTheSerialPorts) {
    ASSERT_TRUE(start());
    releaseKey(Qt::Key_T);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    calls_.clear();
    clickButton(kGeraeteManager);
    handleQueued();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].kind, plat::RequesterKind::Message);
    const std::string ports = serialDeviceListText();
    EXPECT_EQ(calls_[0].text, ports.empty() ? "-" : ports);
    EXPECT_TRUE(plat::windowExists(kEinstellungenFenster));
    // No window of the launcher is left on top of every other program's windows.
    for (int w : {kHauptFenster, kPanelFenster, kEinstellungenFenster}) {
        SCOPED_TRACE(w);
        EXPECT_FALSE(plat::windowWidget(w)->windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

// Menu items 5 and 6 hand the two web pages to the browser; without an address the user is
// told so.
TEST_F(Launcher, WebPagesOpenInTheBrowser) {
    ASSERT_TRUE(start());
    chooseMenu(5);
    EXPECT_TRUE(desktopOpened_.empty());
    EXPECT_EQ(messagesContaining(languageFileText(309)), 1);
    WebSeiteAdresse = "https://home.example/";
    UpgradeSeiteAdresse = "https://upgrade.example/";
    chooseMenu(5);
    chooseMenu(6);
    EXPECT_EQ(desktopOpened_,
              (std::vector<std::string>{"https://home.example/", "https://upgrade.example/"}));
}

// Item 10 (the change history) opens window 9 with the lines of "Veraenderungen.txt"; a
// second call opens no second window; without the file nothing opens.
TEST_F(Launcher, ChangeHistoryShowsTheFileOnce) {
    ASSERT_TRUE(start());
    launchertest::writeFile("Veraenderungen.txt", "V4.22\r\n- neu\r\n");
    plat::Event e;
    e.kind = plat::EventMenu;
    e.window = kHauptFenster;
    e.gadget = 10;
    plat::postEvent(e);
    plat::postEvent(e);
    handleQueued();
    ASSERT_TRUE(plat::windowExists(kAenderungenFenster));
    EXPECT_EQ(plat::windowTitle(kAenderungenFenster), languageFileText(114));
    EXPECT_EQ(plat::gadgetText(85), "V4.22\n- neu");
    plat::closeWindow(kAenderungenFenster);
    std::filesystem::remove("Veraenderungen.txt");
    plat::postEvent(e);
    handleQueued();
    EXPECT_FALSE(plat::windowExists(kAenderungenFenster));
}

}  // namespace

RXV_GUI_TEST_MAIN
