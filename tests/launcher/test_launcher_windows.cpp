// Every window of the launcher as a user sees it, in German and English; the language menu
// offers only languages whose file is installed; Esc in the settings window closes it.
#include <fstream>
#include <iostream>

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

}  // namespace

RXV_GUI_TEST_MAIN
