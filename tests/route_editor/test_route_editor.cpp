// The route editor's start-up, windows, language file, showing a route, page keys, help and
// its end.
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSize>
#include <filesystem>
#include <functional>

#include "common/geometry.h"
#include "layout/services.h"
#include "platform/sketch.h"
#include "tests/route_editor/route_editor_test_install.h"
#include "tests/support/gui_test_main.h"

using routetest::RouteEditorTest;

namespace {

class RouteEditor : public RouteEditorTest {};

TEST_F(RouteEditor, StartUpShowsTheRouteOfTheClosingLine) {
    ASSERT_TRUE(start());
    // Turnouts and push buttons are drawn by the editors' forms, as edited.
    EXPECT_TRUE(services.drawTurnoutSingle && services.drawButtonSingle);
    EXPECT_TRUE(plat::windowVisible(kFahrstrasseFenster));
    EXPECT_TRUE(plat::windowVisible(kDiagrammFenster));
    EXPECT_EQ(plat::windowWidth(kFahrstrasseFenster), 816);
    EXPECT_EQ(plat::windowHeight(kFahrstrasseFenster), 608);
    EXPECT_EQ(plat::windowTitle(kFahrstrasseFenster),
              " RX-VELON Client  " + fsText(55) + "          V4.22      Stellwerk\\BAHNHOF.FS");
    EXPECT_EQ(plat::gadgetText(kGadFahrstrasse), "1");
    EXPECT_EQ(plat::gadgetText(kGadGrosseNummer), "1");
    EXPECT_EQ(plat::gadgetText(kGadName), "Einfahrt Gleis 1");
    EXPECT_EQ(plat::gadgetText(kGadAnzahl), "4");
    EXPECT_EQ(plat::countGadgetItems(kGadListeAkt), 64);
    // The rows of the list: kind, number and name, state, route and position.
    EXPECT_EQ(row(kGadListeAkt, 0), "Block|   001\\EW|reservieren|       001/01");
    EXPECT_EQ(row(kGadListeAkt, 2), "Weiche|   001\\W1|gerade|       001/03");
    EXPECT_EQ(row(kGadListeAkt, 3), "Signal|   001\\S1|Hp1|       001/04");
    EXPECT_EQ(row(kGadListeAkt, 4), "|||");
    // The route's block is drawn in "BlockAngef", its turnout in its target position.
    const BlockSegmentEntry& s = BlockSegmentListe[static_cast<size_t>(BlockTabelle[1].ersterSegment)];
    EXPECT_EQ(plat::imagePixel(kDiagramImage, (s.x1 + s.x2) / 2, s.y1), diagramColour(ColBlockRequested));
    EXPECT_EQ(WeicheTabelle[1].lage, 0);
    // On the diagram too: the start picture is the turnout drawn straight, not diverging.
    const TurnoutCell& tc = WeicheZellenListe[static_cast<size_t>(WeicheTabelle[1].ersteZelle) - 1];
    const auto turnoutPicture = [&tc] {
        return plat::imageCopyRect(kDiagramImage, QRect(tc.x - 10, tc.y - 10, 20, 20));
    };
    const auto drawTurnout = [](int position) {
        WeicheTabelle[1].lage = static_cast<int8_t>(position);
        plat::DrawPass pass(kDiagramImage);
        WeichenZeichnenEinzelnPr(1, 0, 1, 1);
    };
    const QImage atStart = turnoutPicture();
    drawTurnout(1);
    EXPECT_NE(turnoutPicture(), atStart);
    drawTurnout(0);
    EXPECT_EQ(turnoutPicture(), atStart);
    // The delay spin shows tenths apart from its state; the page text uses texts 47 and 48.
    chooseRoute(3);
    loop();
    EXPECT_EQ(plat::gadgetText(kGadName), "Ausfahrt Gleis 1");
    EXPECT_EQ(FahrstrasseTabelle[3].verzoegerung, 2);
    EXPECT_EQ(plat::gadgetState(kGadVerzoegerung), 2);
    EXPECT_EQ(plat::gadgetText(kGadVerzoegerung), "0,2");  // German separator
    EXPECT_EQ(plat::statusBarText(kDiagrammStatus, 0), fsText(47) + " 1 " + fsText(48) + " 25");
    EXPECT_TRUE(calls_.empty());
}

// A route renamed in the name field shows its new name in the route box's list at once; the
// box itself keeps showing the number.
TEST_F(RouteEditor, ARenamedRouteShowsItsNewNameInTheRouteBoxAtOnce) {
    ASSERT_TRUE(start());
    loop();
    ASSERT_EQ(plat::gadgetItemText(kGadFahrstrasse, 0), "1,       Einfahrt Gleis 1");
    QWidget* name = plat::gadgetWidget(kGadName);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "Neuer Name");
    loop();
    EXPECT_EQ(FahrstrasseTabelle[1].name, "Neuer Name");
    EXPECT_EQ(plat::gadgetItemText(kGadFahrstrasse, 0), "1,       Neuer Name");
    EXPECT_EQ(plat::gadgetText(kGadFahrstrasse), "1");
    EXPECT_EQ(plat::gadgetText(kGadName), "Neuer Name");
}

// The shared preferences bring a stored window onto this screen, not onto the screen size
// assumed before the program's services are connected.
TEST_F(RouteEditor, StoredWindowsAreBroughtOntoThisScreen) {
    std::string prefs = routetest::readFile("RX_PREF_Alle_Client_V3.pref");
    const std::string from = "WPos00X = 15\r\n";
    ASSERT_NE(prefs.find(from), std::string::npos);
    prefs.replace(prefs.find(from), from.size(), "WPos00X = 1900\r\n");
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    services.screen = {};  // as in a new process
    ASSERT_TRUE(start());
    ASSERT_LT(plat::screenWidth(), 1900);
    EXPECT_LT(FensterGeometrieTabelle[0].x, plat::screenWidth());
}

// The two windows as they stand on the screen: outer left, top, right and bottom.
struct Outer {
    int left, top, right, bottom;
};
Outer outerOf(int window) {
    const int frame = std::max(plat::windowFrameLeft(window), 8);
    const int left = plat::windowX(window), top = plat::windowY(window);
    return {left, top, left + plat::windowWidth(window) + 2 * frame,
            top + plat::windowHeight(window) + plat::windowMenuBarHeight(window) + 30};
}
bool overlap(const Outer& a, const Outer& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class RouteEditorPlaces : public RouteEditorTest {
  protected:
    void TearDown() override {
        plat::setScreenSizeForTests(0, 0);
        RouteEditorTest::TearDown();
    }
    // Ends the editor as the user does and starts it anew, after `between` (another screen).
    void restart(const std::function<void()>& between = {}) {
        clickGadget(kGadEnde);
        ASSERT_EQ(ends_, 1);
        for (int w : {kDiagrammFenster, kFahrstrasseFenster}) plat::closeWindow(w);
        plat::freeImage(kDiagramImage);
        createLayoutTables();
        if (between) between();
        ASSERT_TRUE(start());
    }
};

// A first opening: the diagram window stands where the track-diagram editor's window stands, as
// high as that window with its menu bar, and the route window beside it covers none of it; on a
// screen too narrow for both the diagram window gives up width.
TEST_F(RouteEditorPlaces, AFirstOpeningLeavesTheDiagramUncovered) {
    const FensterGeometrieDaten record{15, 15, 973, 709};
    for (const int screenWidth : {1600, 2200}) {
        SCOPED_TRACE(screenWidth);
        plat::setScreenSizeForTests(screenWidth, 1000);
        ASSERT_TRUE(start());
        ASSERT_EQ(FensterGeometrieTabelle[0].x, record.x);
        ASSERT_EQ(FensterGeometrieTabelle[0].width, record.width);
        const Outer diagram = outerOf(kDiagrammFenster), route = outerOf(kFahrstrasseFenster);
        EXPECT_FALSE(overlap(diagram, route));
        EXPECT_LE(route.right, screenWidth);
        EXPECT_EQ(plat::windowX(kDiagrammFenster), record.x);
        EXPECT_EQ(plat::windowY(kDiagrammFenster), record.y);
        EXPECT_EQ(plat::windowHeight(kDiagrammFenster),
                  record.height + plat::windowMenuBarHeight(kFahrstrasseFenster));
        if (screenWidth == 2200)
            EXPECT_EQ(plat::windowWidth(kDiagrammFenster), record.width);
        else
            EXPECT_LT(plat::windowWidth(kDiagrammFenster), record.width);
        for (int w : {kDiagrammFenster, kFahrstrasseFenster}) plat::closeWindow(w);
        plat::freeImage(kDiagramImage);
    }
}

// The places the user gives both windows and the diagram window's size come back at the next
// start, kept in the route editor's own preference file (the shared one stays as it was).
TEST_F(RouteEditorPlaces, PlacesAndSizeTheUserGivesAreKept) {
    plat::setScreenSizeForTests(1600, 1000);
    const std::string shared = routetest::readFile("RX_PREF_Alle_Client_V3.pref");
    ASSERT_TRUE(start());
    QWidget* diagram = plat::windowWidget(kDiagrammFenster);
    QWidget* route = plat::windowWidget(kFahrstrasseFenster);
    ASSERT_NE(diagram, nullptr);
    ASSERT_NE(route, nullptr);
    diagram->resize(640, 480);
    diagram->move(700, 300);
    route->move(40, 60);
    loop();
    const int x60 = plat::windowX(kDiagrammFenster), y60 = plat::windowY(kDiagrammFenster);
    const int x61 = plat::windowX(kFahrstrasseFenster), y61 = plat::windowY(kFahrstrasseFenster);
    restart();
    EXPECT_EQ(plat::windowX(kDiagrammFenster), x60);
    EXPECT_EQ(plat::windowY(kDiagrammFenster), y60);
    EXPECT_EQ(plat::windowWidth(kDiagrammFenster), 640);
    EXPECT_EQ(plat::windowHeight(kDiagrammFenster), 480);
    EXPECT_EQ(plat::windowX(kFahrstrasseFenster), x61);
    EXPECT_EQ(plat::windowY(kFahrstrasseFenster), y61);
    EXPECT_EQ(routetest::readFile("RX_PREF_Alle_Client_V3.pref"), shared);
    const std::string own = routetest::readFile(FsPrefDatei);
    EXPECT_NE(own.find("Sprache = 1\r\n"), std::string::npos) << own;
    EXPECT_NE(own.find("WPos60B = 640\r\n"), std::string::npos) << own;
    // A place kept for a larger screen is brought onto this one.
    restart([] { plat::setScreenSizeForTests(800, 600); });
    EXPECT_LE(plat::windowX(kDiagrammFenster) + 640, 800);
    EXPECT_LE(plat::windowX(kFahrstrasseFenster), 800 - 30);
}

// A window comes back where the user left it from the first start on: the place the first start
// chose, and a place the user gives reaching a little beyond the screen's edge, stay put over
// starts on the same screen.
TEST_F(RouteEditorPlaces, WindowsComeBackWhereTheyWereLeftFromTheFirstStartOn) {
    plat::setScreenSizeForTests(1600, 1000);
    ASSERT_TRUE(start());
    const int firstX = plat::windowX(kFahrstrasseFenster), firstY = plat::windowY(kFahrstrasseFenster);
    const int diagramX = plat::windowX(kDiagrammFenster), diagramW = plat::windowWidth(kDiagrammFenster);
    for (int i = 0; i < 2; ++i) {
        restart();
        EXPECT_EQ(plat::windowX(kFahrstrasseFenster), firstX) << "start " << i + 2;
        EXPECT_EQ(plat::windowY(kFahrstrasseFenster), firstY) << "start " << i + 2;
        EXPECT_EQ(plat::windowX(kDiagrammFenster), diagramX) << "start " << i + 2;
        EXPECT_EQ(plat::windowWidth(kDiagrammFenster), diagramW) << "start " << i + 2;
    }
    QWidget* route = plat::windowWidget(kFahrstrasseFenster);
    ASSERT_NE(route, nullptr);
    route->move(780, 120);
    loop();
    const int leftX = plat::windowX(kFahrstrasseFenster);
    ASSERT_EQ(leftX, 780);
    for (int i = 0; i < 2; ++i) {
        restart();
        EXPECT_EQ(plat::windowX(kFahrstrasseFenster), leftX) << "start " << i + 2 << " after the move";
        EXPECT_EQ(plat::windowY(kFahrstrasseFenster), 120) << "start " << i + 2 << " after the move";
    }
}

TEST_F(RouteEditor, ToolbarPicturesComeFromTheStripFileAndListsHaveTheirSize) {
    ASSERT_TRUE(start());
    // The write button shows cell 29 of the installation's strip, white as the button face.
    const QImage strip = plat::readPicture(folder_ + "/" + kWerkzeugStreifenDatei);
    ASSERT_EQ(strip.width(), 31 * 19);
    QAction* write = plat::toolBarAction(kWerkzeugLeiste, kGadSchreiben);
    ASSERT_NE(write, nullptr);
    const QImage pic = write->icon().pixmap(19, 18).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(pic.size(), QSize(19, 18));
    int drawn = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 19; ++x) {
            const QRgb want = strip.pixel(29 * 19 + x, y);
            if ((want & 0xFFFFFF) == 0xFFFFFF) {
                EXPECT_EQ(qAlpha(pic.pixel(x, y)), 0);
            } else {
                EXPECT_EQ(pic.pixel(x, y) | 0xFF000000u, want | 0xFF000000u);
                ++drawn;
            }
        }
    EXPECT_GT(drawn, 20);
    for (int list : {kGadListeAkt, kGadListeDeakt}) {
        EXPECT_EQ(plat::gadgetX(list), 3);
        EXPECT_EQ(plat::gadgetY(list), 134);
        EXPECT_EQ(plat::gadgetWidth(list), 816 - 18);
        EXPECT_EQ(plat::gadgetHeight(list), 280);
    }
}

}  // namespace
RXV_GUI_TEST_MAIN
