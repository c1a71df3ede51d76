// A window's place as the preferences keep it: saving and restoring meet for frames of any
// size, and a window opened, saved and closed again and again stays where it was.
#include "platform/window_place.h"
#include "tests/support/gui_test_main.h"

using namespace plat;

namespace {

TEST(WindowPlace, RestoredAndSavedTenTimesTheOuterCornerStaysPut) {
    struct Case {
        const char* what;
        FrameSizes frame;
    };
    const Case cases[] = {
        {"no frame", {0, 0, 0, 0}},
        {"1 px border, 20 px caption", {1, 20, 1, 1}},
        {"thick border and caption", {4, 30, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenPoint saved{233, 147};
        for (int round = 0; round < 10; ++round) {
            const ScreenPoint own = ownAreaFor(saved, c.frame);
            // The own area lies inside the frame, the outer corner before border and caption.
            EXPECT_EQ(own.x, 233 + c.frame.left);
            EXPECT_EQ(own.y, 147 + c.frame.top);
            saved = outerCornerOf(own, c.frame);
        }
        EXPECT_EQ(saved.x, 233);
        EXPECT_EQ(saved.y, 147);
    }
    // A frame reaching above the screen's top is saved with its outer corner there.
    const ScreenPoint above = outerCornerOf(ScreenPoint{1, 10}, FrameSizes{1, 20, 1, 1});
    EXPECT_EQ(above.x, 0);
    EXPECT_EQ(above.y, -10);
}

TEST(WindowPlace, ReopenedWindowsComeBackAtTheirPlaceAndSize) {
    struct Case {
        const char* what;
        int flags;
        bool menuBar;
    };
    const Case cases[] = {
        {"sizeable with a menu bar", WinSystemMenu | WinTitleBar | WinSizeGadget, true},
        {"fixed size", WinSystemMenu | WinTitleBar, false},
        {"without a frame", WinBorderless, false},
    };
    constexpr int kWin = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int x = 233, y = 147, w = 640, h = 480;
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_TRUE(openWindow(kWin, x, y, w, h, "Place", c.flags));
            if (c.menuBar) {
                ASSERT_TRUE(createMenu(90, kWin));
                menuTitle("File");
                menuItem(91, "End");
            }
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
            if (c.menuBar) freeMenu(90);
            guitest::settle();
            EXPECT_EQ(x, 300);
            EXPECT_EQ(y, 200);
            EXPECT_EQ(w, 640);
            EXPECT_EQ(h, 480);
        }
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
