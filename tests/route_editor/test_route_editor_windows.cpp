// Every window of the route editor as a user sees it, in German and English, with the sample
// layout open; the language menu offers only languages whose file is installed.
#include <fstream>
#include <iostream>

#include "platform/gui_test_access.h"
#include "tests/route_editor/route_editor_test_install.h"
#include "tests/route_editor/route_editor_windows.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/typing_sweep.h"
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

// What the route editor holds: every route's head, elements and state rows, and the route and
// tab shown.
std::string routeData() {
    std::string d = std::to_string(aktuelleFahrstrasse()) + "/" + std::to_string(aktuellerTab()) + "\n";
    for (int r = 1; r <= 999; ++r) {
        const FahrstrasseDaten& f = FahrstrasseTabelle[size_t(r)];
        if (!f.name.empty() || f.verzoegerung || f.rangierFlag)
            d += std::to_string(r) + ":" + f.name + ":" + std::to_string(f.verzoegerung) + ":" +
                 std::to_string(f.rangierFlag) + "\n";
    }
    for (int tab : {0, 1}) {
        for (const FahrstrassenElementDaten& e : elementList(tab))
            d += std::to_string(e.fahrstrasse) + " " + std::to_string(e.art) + " " +
                 std::to_string(e.nummer) + " " + e.wert + "\n";
        for (const FahrstrassenZustandDaten& z : stateList(tab))
            d += std::to_string(z.fahrstrasse) + " row " + std::to_string(z.zeile) + " " +
                 std::to_string(z.objekt) + " " + std::to_string(z.zustand) + " " + z.lokName + "\n";
    }
    return d;
}

// Every text field of every window the route editor opens takes what is typed into it, one key
// at a time, and nothing else: no command runs, no key reaches the program's handler, and a
// letter the route file cannot hold is refused as it is typed.
TEST_F(RouteEditorWindows, EveryTextFieldTakesWhatIsTypedAndNothingElse) {
    startIn(1);
    chooseRoute(3);  // a route with a delay, which the spin can show as it is
    loop();
    ASSERT_EQ(FahrstrasseTabelle[3].verzoegerung, 2);
    sweep::Program p;
    p.base = program();
    p.data = routeData;
    const sweep::Result result = sweep::sweepAllWindows(p, routewindows::rows());
    EXPECT_TRUE(result.problems.empty()) << result.text();
    EXPECT_GE(result.fields, 8) << result.text();
    std::cout << "typing sweep: " << result.text() << "\n";
}

TEST_F(RouteEditorWindows, EveryWindowInGerman) {
    checkEveryWindow(1, "de");
}

TEST_F(RouteEditorWindows, EveryWindowInEnglish) {
    checkEveryWindow(2, "en");
}

// A language switch from the menu, with a route shown in the deactivation tab, its name
// edited and the copy window open: the route window, the diagram window and the copy window
// show what a fresh start in the new language shows with the same route and windows, the
// route's rows read as before, and the route file written after the switch is the one written
// before it, which the fresh start reads back.
TEST_F(RouteEditorWindows, AfterALanguageSwitchEveryOpenWindowShowsWhatAFreshStartInThatLanguageShows) {
    const std::vector<int> windows = {kFahrstrasseFenster, kDiagrammFenster, kKopierFenster};
    startIn(1);
    // The last route with elements in both lists and state rows (not the first: a switch must
    // not go back to route 1).
    int route = 0;
    for (int r = 1; r <= 999; ++r) {
        const auto hasRows = [r](int tab) {
            for (const FahrstrassenZustandDaten& z : stateList(tab))
                if (z.fahrstrasse == r) return true;
            return false;
        };
        if (!routeElements(r, 0).empty() && !routeElements(r, 1).empty() && (hasRows(0) || hasRows(1)))
            route = r;
    }
    ASSERT_GT(route, 1);
    chooseRoute(route);
    loop();
    QLineEdit* name = qobject_cast<QLineEdit*>(plat::gadgetWidget(kGadName));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, "X");
    loop();
    const std::string edited = FahrstrasseTabelle[route].name;
    wincheck::chooseTab(kGadPanel, 1);
    loop();
    chooseMenu(kMenuKopieren);
    ASSERT_TRUE(plat::windowExists(kKopierFenster));
    const auto shown = [] {
        std::vector<std::string> s = {plat::gadgetText(kGadFahrstrasse), plat::gadgetText(kGadName),
                                      std::to_string(plat::gadgetState(kGadPanel))};
        for (int list : {kGadListeAkt, kGadListeDeakt})
            for (int i = 0; i < plat::countGadgetItems(list); ++i) s.push_back(row(list, i));
        for (int g = kGadZeileAktErste; g < kGadZeileAktErste + 32; ++g) s.push_back(plat::gadgetText(g));
        return s;
    };
    const std::vector<std::string> germanShown = shown();
    std::vector<std::vector<std::string>> german;
    for (int w : windows) german.push_back(wincheck::shownTexts(w));
    clickGadget(kGadSchreiben);
    const std::string writtenBefore = routetest::readFile("Stellwerk/Bahnhof.fs");

    chooseMenu(kMenuSpracheErste + 1);  // English
    ASSERT_EQ(Sprache, 2);
    // The route, its tab and the edited name stay; the copy window stays open, in sight.
    EXPECT_EQ(aktuelleFahrstrasse(), route);
    EXPECT_EQ(plat::gadgetState(kGadPanel), 1);
    EXPECT_EQ(plat::gadgetText(kGadName), edited);
    ASSERT_TRUE(plat::windowExists(kKopierFenster));
    EXPECT_TRUE(plat::windowVisible(kKopierFenster));
    const std::vector<std::string> switchedShown = shown();
    std::vector<std::vector<std::string>> switched;
    for (int w : windows) switched.push_back(wincheck::shownTexts(w));
    clickGadget(kGadSchreiben);
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof.fs"), writtenBefore);
    const std::string written = routetest::readFile("Stellwerk/Bahnhof.fs");
    ASSERT_FALSE(written.empty());

    // A fresh start in English on the file written after the switch.
    TearDown();
    SetUp();
    routetest::writeFile("Stellwerk/Bahnhof.fs", written);
    startIn(2);
    chooseRoute(route);
    loop();
    EXPECT_EQ(FahrstrasseTabelle[route].name, edited);
    wincheck::chooseTab(kGadPanel, 1);
    loop();
    chooseMenu(kMenuKopieren);
    ASSERT_TRUE(plat::windowExists(kKopierFenster));
    clickGadget(kGadSchreiben);
    EXPECT_EQ(routetest::readFile("Stellwerk/Bahnhof.fs"), written);
    EXPECT_EQ(switchedShown, shown());
    EXPECT_NE(germanShown, switchedShown);
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(windows[i]);
        const std::vector<std::string> fresh = wincheck::shownTexts(windows[i]);
        EXPECT_NE(german[i], fresh);
        std::string listed;
        for (const std::string& d : wincheck::textDifferences(switched[i], fresh)) listed += "\n" + d;
        EXPECT_TRUE(listed.empty()) << listed;
    }
}

// The copy window's title stays whole in a window manager's title bar, which sets its own icon,
// buttons and margins beside the bold caption (about 104 pixels under openbox), in both
// languages, also after a switch with the window open.
TEST_F(RouteEditorWindows, TheCopyWindowsTitleIsNotCutInTheTitleBar) {
    const auto fits = [] {
        EXPECT_TRUE(wincheck::titleFitsTitleBar(kKopierFenster)) << plat::windowTitle(kKopierFenster);
    };
    startIn(2);
    chooseMenu(kMenuKopieren);
    ASSERT_TRUE(plat::windowExists(kKopierFenster));
    fits();
    chooseMenu(kMenuSpracheErste);  // German, with the window open
    fits();
    // The gadgets stay inside the window.
    for (int g : {kGadKopieren, kGadKopierenSchliessen})
        EXPECT_LE(plat::gadgetWidget(g)->geometry().right(), plat::windowWidth(kKopierFenster)) << g;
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
