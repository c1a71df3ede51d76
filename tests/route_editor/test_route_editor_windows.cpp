// Every window of the route editor as a user sees it, in German and English, with the sample
// layout open; the language menu offers only languages whose file is installed.
#include <fstream>
#include <iostream>

#include "tests/route_editor/route_editor_test_install.h"
#include "tests/route_editor/route_editor_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/window_check.h"

using routetest::RouteEditorTest;

namespace {

class RouteEditorWindows : public RouteEditorTest {
  protected:
    void SetUp() override {
        RouteEditorTest::SetUp();
        fahrstrasseDialogShownHook = {};  // the dialogs wait for the user, as they do for a user
        plat::setScreenSizeForTests(wincheck::kScreenWidth, wincheck::kScreenHeight);
        answerRequesters();
    }
    void TearDown() override {
        plat::setScreenSizeForTests(0, 0);
        RouteEditorTest::TearDown();
    }

    // Questions Yes, the layout requester the sample layout, every other box OK.
    void answerRequesters() {
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            plat::RequesterAnswer a;
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            if (c.kind == plat::RequesterKind::OpenFile) a.text = folder_ + "/Stellwerk/Bahnhof.bws";
            return a;
        });
    }

    wincheck::Program program() {
        wincheck::Program p;
        p.name = "route_editor";
        p.buttonsInWindowFont = true;
        p.mainWindow = kFahrstrasseFenster;
        p.strict = true;
        p.peerWindows = {kDiagrammFenster};
        p.runUntil = wincheck::loopUntil([](int ms) { fahrstrasseLoopStep(ms); },
                                         [] { return fahrstrasseEnded.load(); });
        p.realRequesters = wincheck::realOr([this] { answerRequesters(); });
        return p;
    }

    void startIn(int language) {
        std::ofstream(FsPrefDatei, std::ios::binary) << "[Sprache]\r\nSprache = " << language << "\r\n";
        ASSERT_TRUE(start());
        ASSERT_EQ(Sprache, language);
        ASSERT_TRUE(plat::windowExists(kDiagrammFenster));
    }

    void checkEveryWindow(int language, const std::string& code) {
        startIn(language);
        const wincheck::Report report = wincheck::checkAllWindows(program(), routewindows::rows(), code);
        EXPECT_TRUE(report.problems.empty()) << report.text();
        if (!report.notes.empty()) std::cout << report.text() << "\n";
    }
};

TEST_F(RouteEditorWindows, EveryWindowInGerman) {
    checkEveryWindow(1, "de");
}

TEST_F(RouteEditorWindows, EveryWindowInEnglish) {
    checkEveryWindow(2, "en");
}

// Only German and English are installed: the menu does not offer the other two.
TEST_F(RouteEditorWindows, LanguagesOfferedOnlyWithTheirFile) {
    startIn(2);
    for (int l = 1; l <= 4; ++l) {
        QAction* a = plat::menuItemAction(kHauptMenue, kMenuSpracheErste + l - 1);
        ASSERT_NE(a, nullptr) << l;
        EXPECT_EQ(a->isEnabled(), l <= 2) << l;
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
