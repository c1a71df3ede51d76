// A window's place as the preferences keep it: saving and restoring meet for frames of any
// size, and a window opened, saved and closed again and again stays where it was.
#include "platform/window_place.h"
#include "tests/support/gui_test_main.h"

using namespace plat;

namespace {

struct FrameCase {
    const char* what;
    FrameSizes frame;
    int menuHeight;
};

const FrameCase kFrames[] = {
    {"no window manager", {0, 0, 0, 0}, 0},
    {"thin border and caption", {1, 20, 1, 1}, 0},
    {"thick border, caption and menu bar", {4, 30, 4, 4}, 22},
    {"caption only, menu bar", {0, 24, 0, 0}, 19},
};

TEST(WindowPlace, RestoredAndSavedTenTimesStaysPut) {
    const WindowPlace start{233, 147, 640, 480};
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.what);
        WindowPlace place = start;
        for (int round = 0; round < 10; ++round) {
            const ScreenRect own = ownAreaForPlace(place, c.frame, c.menuHeight);
            place = placeOfWindow(own, c.frame, c.menuHeight);
        }
        EXPECT_EQ(place.x, start.x);
        EXPECT_EQ(place.y, start.y);
        EXPECT_EQ(place.width, start.width);
        EXPECT_EQ(place.height, start.height);
    }
}

TEST(WindowPlace, OwnAreaLiesInsideTheFrameWithTheMenuBarOnTop) {
    // The outer corner is the frame's; the window's own area begins after the border and the
    // caption and holds the menu bar above the client area.
    const ScreenRect own = ownAreaForPlace(WindowPlace{100, 50, 400, 300}, FrameSizes{1, 20, 1, 1}, 22);
    EXPECT_EQ(own.x, 101);
    EXPECT_EQ(own.y, 70);
    EXPECT_EQ(own.width, 400);
    EXPECT_EQ(own.height, 322);
    // A window whose frame reaches above the screen's top is saved with its outer corner there.
    const WindowPlace p = placeOfWindow(ScreenRect{1, 10, 400, 322}, FrameSizes{1, 20, 1, 1}, 22);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -10);
    EXPECT_EQ(p.height, 300);
}

TEST(WindowPlace, ReopenedWindowsWithAMenuBarComeBackAtTheirPlaceAndSize) {
    constexpr int kWin = 5;
    int x = 233, y = 147, w = 640, h = 480;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(openWindow(kWin, x, y, w, h, "Place", WinSystemMenu | WinTitleBar | WinSizeGadget));
        ASSERT_TRUE(createMenu(90, kWin));
        menuTitle("File");
        menuItem(91, "End");
        guitest::settle();
        if (round == 0) {
            moveWindow(kWin, 300, 200);
            guitest::settle();
        }
        x = windowX(kWin);
        y = windowY(kWin);
        w = windowWidth(kWin);
        h = windowHeight(kWin);
        closeWindow(kWin);
        freeMenu(90);
        guitest::settle();
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480) << "the menu bar takes its height above the client area";
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
