// Every window of the launcher as a user sees it, in German and English; the language menu
// offers only languages whose file is installed; Esc in the settings window closes it.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>

#include "platform/text.h"
#include "tests/launcher/launcher_test_install.h"
#include "tests/launcher/launcher_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

using launchertest::LauncherTest;

namespace {

class LauncherWindows : public LauncherTest {
  protected:
    void SetUp() override {
        LauncherTest::SetUp();
        plat::setScreenSizeForTests(wincheck::kScreenWidth, wincheck::kScreenHeight);
    }
    void TearDown() override {
        plat::setScreenSizeForTests(0, 0);
        LauncherTest::TearDown();
    }
    wincheck::Program program() {
        wincheck::Program p;
        p.name = "launcher";
        p.mainWindow = kHauptFenster;
        p.strict = true;
        p.runUntil =
            wincheck::loopUntil([](int ms) { launcherLoopStep(ms); }, [] { return launcherEnded.load(); });
        p.realRequesters = wincheck::realOr([this] {
            plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
                calls_.push_back(c);
                plat::RequesterAnswer a;
                a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
                return a;
            });
        });
        return p;
    }

    void startIn(int language) {
        std::ofstream("RX_PREF_Menue_Client_V3.pref", std::ios::binary)
            << "[Sprache]\r\nSprache = " << language << "\r\n";
        ASSERT_TRUE(start());
        ASSERT_EQ(Sprache, language);
    }

    void checkEveryWindow(int language, const std::string& code) {
        startIn(language);
        const wincheck::Report report = wincheck::checkAllWindows(program(), launcherwindows::rows(), code);
        EXPECT_TRUE(report.problems.empty()) << report.text();
        if (!report.notes.empty()) std::cout << report.text() << "\n";
    }
};

TEST_F(LauncherWindows, EveryWindowInGerman) {
    checkEveryWindow(1, "de");
}

TEST_F(LauncherWindows, EveryWindowInEnglish) {
    checkEveryWindow(2, "en");
}

// Only German and English are installed: the menu does not offer the other two.
TEST_F(LauncherWindows, LanguagesOfferedOnlyWithTheirFile) {
    startIn(2);
    for (int item = 1; item <= 4; ++item) {
        QAction* a = plat::menuItemAction(kHauptMenue, item);
        ASSERT_NE(a, nullptr) << item;
        EXPECT_EQ(a->isEnabled(), item <= 2) << item;
    }
    chooseMenu(3);
    EXPECT_EQ(Sprache, 2);
    EXPECT_EQ(messagesContaining("Language file not found"), 0);
}

// The background picture fills the client area down to the status bar, which shows the status
// text at the start and, after a language change, the note on where that language goes; so it
// stays after a language change.
TEST_F(LauncherWindows, ThePictureReachesTheStatusBar) {
    startIn(1);
    for (int language : {1, 2}) {
        if (language != Sprache) chooseMenu(language);
        ASSERT_EQ(Sprache, language);
        EXPECT_EQ(plat::gadgetWidth(kHintergrundGadget), plat::windowWidth(kHauptFenster));
        EXPECT_EQ(plat::gadgetY(kHintergrundGadget) + plat::gadgetHeight(kHintergrundGadget),
                  plat::windowHeight(kHauptFenster) - plat::statusBarHeight(kStatusLeiste))
            << language;
        EXPECT_NE(plat::statusBarText(kStatusLeiste, 2).find(languageFileText(language == 1 ? 115 : 345)),
                  std::string::npos);
    }
}

// A language chosen while the settings window is open: the main window and the settings window
// show what they show after a start in that language (the main window's status line then
// carries the note on where the language goes, in place of the status text).
TEST_F(LauncherWindows, AfterALanguageSwitchTheWindowsShowWhatAFreshStartInThatLanguageShows) {
    const int windows[] = {kHauptFenster, kEinstellungenFenster};
    const auto shown = [&] {
        std::vector<std::vector<std::string>> texts;
        for (int w : windows) texts.push_back(wincheck::shownTexts(w));
        return texts;
    };
    startIn(1);
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    const auto german = shown();
    // A field and a box changed and not yet confirmed are taken into the rebuilt window.
    int field = -1, box = -1;
    for (int nr : plat::windowGadgets(kEinstellungenFenster)) {
        if (!plat::gadgetEnabled(nr)) continue;
        if (field < 0 && plat::gadgetKind(nr) == plat::GadgetKind::String) field = nr;
        if (box < 0 && plat::gadgetKind(nr) == plat::GadgetKind::CheckBox) box = nr;
    }
    ASSERT_TRUE(field >= 0 && box >= 0);
    const int boxState = plat::gadgetState(box);
    QWidget* edit = plat::gadgetWidget(field);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "7");
    QTest::mouseClick(plat::gadgetWidget(box), Qt::LeftButton, {}, QPoint(5, plat::gadgetHeight(box) / 2));
    handleQueued();
    ASSERT_EQ(plat::gadgetText(field), "7");
    ASSERT_NE(plat::gadgetState(box), boxState);
    chooseMenu(2);
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    EXPECT_EQ(plat::gadgetText(field), "7");
    EXPECT_NE(plat::gadgetState(box), boxState);
    auto switched = shown();
    const std::string note = plat::statusBarText(kStatusLeiste, 2);
    // As a new process: the windows closed, the language stored as the menu left it.
    stopWatcherThread();
    for (int w : {kEinstellungenFenster, kPanelFenster, kPanelRahmen, kHauptFenster})
        if (plat::windowExists(w)) plat::closeWindow(w);
    settle();
    plat::releaseSingleInstance();
    startIn(2);
    clickButton(11);
    const auto fresh = shown();
    // The note stands where the status text stands after a start.
    const std::string status = plat::statusBarText(kStatusLeiste, 2);
    for (std::string& t : switched[0])
        if (t.find(plat::trimBlanks(note)) != std::string::npos) t = plat::trimBlanks(status);
    std::sort(switched[0].begin(), switched[0].end());
    for (size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NE(german[i], fresh[i]) << windows[i];
        const std::vector<std::string> differences = wincheck::textDifferences(switched[i], fresh[i]);
        EXPECT_TRUE(differences.empty()) << windows[i] << ": " << ::testing::PrintToString(differences);
    }
}

TEST_F(LauncherWindows, EscClosesTheSettingsWindowWithoutTakingItsValues) {
    startIn(1);
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    wincheck::pressKey(kEinstellungenFenster, Qt::Key_Escape);
    handleQueued();
    EXPECT_FALSE(plat::windowExists(kEinstellungenFenster));
    EXPECT_FALSE(launcherEnded.load());
    EXPECT_TRUE(calls_.empty());
}

// A message box opened from the settings or the backup window gives the keyboard back to that
// window when it closes (not to the main window that owns it), so Esc then closes the window.
TEST_F(LauncherWindows, AfterAMessageBoxEscStillClosesTheWindowItCameFrom) {
    plat::setRequesterAnswerHook({});  // the boxes are shown and answered with the keyboard
    // Runs `act` in the running loop once `ready` holds, looked at every 20 ms; after `guardMs`
    // it runs anyway and says so in `late`.
    const auto once = [](std::function<bool()> ready, std::function<void()> act, int guardMs = 30000,
                         bool* late = nullptr) {
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        auto look = std::make_shared<std::function<void()>>();
        *look = [ready, act, guardMs, late, since, weak = std::weak_ptr<std::function<void()>>(look)] {
            const bool expired = since->hasExpired(guardMs);
            if (!ready() && !expired) {
                if (auto again = weak.lock()) QTimer::singleShot(20, [again] { (*again)(); });
                return;
            }
            if (late) *late = expired && !ready();
            act();
        };
        QTimer::singleShot(20, [look] { (*look)(); });
    };
    // A box is a dialog of the toolkit's; the backup window, modal itself, is none.
    const auto box = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); };
    const auto answerTheBox = [once, box] {
        once([box] { return box() != nullptr; },
             [box] {
                 if (QWidget* b = box()) QTest::keyClick(b, Qt::Key_Return);
             });
    };
    const auto escToTheActiveWindow = [] {
        QWidget* active = QApplication::activeWindow();
        ASSERT_NE(active, nullptr);
        QTest::keyClick(active->focusWidget() ? active->focusWidget() : active, Qt::Key_Escape);
    };
    startIn(1);
    clickButton(11);
    ASSERT_TRUE(plat::windowExists(kEinstellungenFenster));
    answerTheBox();
    clickButton(kGeraeteManager);  // lists the serial ports in a box
    EXPECT_EQ(QApplication::activeWindow(), plat::windowWidget(kEinstellungenFenster));
    escToTheActiveWindow();
    handleQueued();
    EXPECT_FALSE(plat::windowExists(kEinstellungenFenster));

    // The backup window: Run with nothing chosen gives its box, then Esc. What the steps find is
    // kept where their timers can still reach it once the test body has returned.
    struct Found {
        bool stillOpenAfterTheBox = false, activeAfterTheBox = false, escLate = false;
    };
    const auto found = std::make_shared<Found>();
    const auto backupActive = [box] {
        return !box() && plat::windowExists(kSicherungFenster) &&
               QApplication::activeWindow() == plat::windowWidget(kSicherungFenster);
    };
    once([] { return plat::windowExists(kSicherungFenster) && plat::gadgetWidget(74) != nullptr; },
         [=] {
             answerTheBox();
             QTest::mouseClick(plat::gadgetWidget(56), Qt::LeftButton);
             QTest::mouseClick(plat::gadgetWidget(60), Qt::LeftButton);
             plat::setGadgetState(63, 0);
             plat::setGadgetState(64, 0);
             QTest::mouseClick(plat::gadgetWidget(74), Qt::LeftButton);
             once(backupActive, [=] {
                 found->stillOpenAfterTheBox = plat::windowExists(kSicherungFenster);
                 found->activeAfterTheBox = backupActive();
                 escToTheActiveWindow();
                 // Closed by Esc, or by its close button once the guard shows Esc did not close it.
                 once([] { return !plat::windowExists(kSicherungFenster); },
                      [found] {
                          if (plat::windowExists(kSicherungFenster))
                              QTest::mouseClick(plat::gadgetWidget(75), Qt::LeftButton);
                      },
                      30000, &found->escLate);
             });
         });
    releaseKey(Qt::Key_D);
    EXPECT_TRUE(found->stillOpenAfterTheBox);
    EXPECT_TRUE(found->activeAfterTheBox);
    EXPECT_FALSE(plat::windowExists(kSicherungFenster));
    EXPECT_FALSE(found->escLate) << "closed by its close button, not by Esc";
}

}  // namespace

RXV_GUI_TEST_MAIN
