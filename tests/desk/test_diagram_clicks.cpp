// The desk started against a scripted server, offscreen: a real mouse click on a turnout of
// the diagram switches it, redraws it and reports the new bus value to the server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/font_caches.h"
#include "tests/support/server_peer.h"

namespace fs = std::filesystem;
using testpeer::Msg;
using testpeer::ServerPeer;

namespace {

// Turnout W1 of the sample layout: bus 0, address 20, bit 1, its symbol cell at (305, 205).
constexpr int kW1X = 305, kW1Y = 205;

class DiagramClicks : public desktest::InstalledDeskTest {
  protected:
    DiagramClicks() : InstalledDeskTest("rxv_clicks") {}

    void SetUp() override {
        InstalledDeskTest::SetUp();
        clearBusImage();

        ASSERT_TRUE(desktest::serveInstalledSample(peer_));

        ASSERT_TRUE(runStartUp());
        ASSERT_TRUE(ServerVerbunden.load());
        ASSERT_TRUE(GleisbildGeladen);
        ASSERT_GE(turnoutCount, 1);
        ASSERT_EQ(WeicheTabelle[1].adresse, 20);
    }

    void TearDown() override {
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        InstalledDeskTest::TearDown();
    }

    // Runs the desk's loop until `done` holds; the time only bounds a failure.
    bool runUntil(const std::function<bool()>& done, int ms = 10000) {
        const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
        while (!done()) {
            if (end.passed()) return false;
            mainLoopStep(10);
        }
        return true;
    }

    void click(Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = plat::gadgetWidget(kGleisbildGadget);
        ASSERT_NE(w, nullptr);
        // The main loop takes one event per pass: what the drawing posted (a message 31 per
        // block drawn) goes first, so that the passes below take the click.
        ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
        QTest::mouseClick(w, button, mods, QPoint(kW1X, kW1Y));
        // The click is handled once the queue holds no event any more.
        ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
    }

    // The index of the first message from `from` on that `pred` accepts, the desk's loop running
    // meanwhile; -1 when none came.
    int waitForMessage(const std::function<bool(const Msg&)>& pred, size_t from) {
        int at = -1;
        runUntil([&] { return (at = peer_.waitFor(pred, 0, from)) >= 0; });
        return at;
    }

    // The desk has run every command and the server has read all it sent.
    bool quiet() {
        return runUntil(
            [this] { return peer_.idle() && commandListLength() == 0 && waitingCommandCount() == 0; });
    }

    // The turnout's surroundings on the diagram image.
    static QImage turnoutArea() { return plat::imageCopy(kDiagramImage).copy(kW1X - 25, kW1Y - 25, 50, 50); }

    // The turnout command has run: W1's bus value is `value` and the worker's queue is empty
    // (the worker removes a command under the queue's lock once it has run, so what the
    // command wrote is seen after this).
    static std::function<bool()> commandDone(int value) {
        return [value] { return busByte(0, 20) == value && commandListLength() == 0; };
    }

    static bool isBus20(const Msg& m) {
        return static_cast<uint8_t>(m[0]) == 20 && static_cast<uint8_t>(m[1]) == 20;
    }

    ServerPeer peer_;
};

TEST_F(DiagramClicks, LeftClickOnATurnoutSwitchesItRedrawsItAndReportsTheBusValue) {
    ASSERT_EQ(busByte(0, 20), 0);
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return WeicheTabelle[1].lage; }), 0);
    const QImage before = turnoutArea();
    ASSERT_FALSE(before.isNull());

    const size_t from = peer_.receivedCount();
    click(Qt::LeftButton);
    const int i = waitForMessage(isBus20, from);
    ASSERT_GE(i, 0);
    const Msg m = peer_.received()[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<uint8_t>(m[2]), 1);  // bit 1 set: diverging
    EXPECT_TRUE(runUntil(commandDone(1)));
    withWorkerStopped([] { EXPECT_EQ(WeicheTabelle[1].lage, 1); });
    EXPECT_TRUE(runUntil([&] { return turnoutArea() != before; }, 1000));

    // A second click toggles back; the diagram shows the straight position again.
    const size_t from2 = peer_.receivedCount();
    click(Qt::LeftButton);
    const int j = waitForMessage(isBus20, from2);
    ASSERT_GE(j, 0);
    EXPECT_EQ(static_cast<uint8_t>(peer_.received()[static_cast<size_t>(j)][2]), 0);
    EXPECT_TRUE(runUntil([&] { return busByte(0, 20) == 0 && turnoutArea() == before; }, 2000));
}

TEST_F(DiagramClicks, OccupiedBlockRefusesTheClickUnlessShiftIsHeld) {
    // Turnout W1 lies in block 2, whose detector is bit 2 of address 10.
    peer_.sendBusData(0, 10, 0x02);
    // The worker stores a value after evaluating it: once the image holds it, the state is set.
    ASSERT_TRUE(runUntil([] { return busByte(0, 10) == 2; }));
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return BlockTabelle[2].zustand; }), BlockZustandBelegt);
    const size_t from = peer_.receivedCount();
    click(Qt::LeftButton);
    EXPECT_TRUE(quiet());
    EXPECT_LT(peer_.waitFor(isBus20, 0, from), 0);
    withWorkerStopped([] { EXPECT_EQ(WeicheTabelle[1].lage, 0); });

    // Shift held while the worker takes the command overrides the refusal.
    click(Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_GE(waitForMessage(isBus20, from), 0);
    EXPECT_TRUE(runUntil(commandDone(1)));
    withWorkerStopped([] { EXPECT_EQ(WeicheTabelle[1].lage, 1); });
}

TEST_F(DiagramClicks, RightClickAndClicksBesideTurnoutsSwitchNothing) {
    const size_t from = peer_.receivedCount();
    click(Qt::RightButton);  // shows the turnout's state only, through the worker
    EXPECT_TRUE(runUntil([] {
        return plat::statusBarText(kStatusLeiste, 6).find("Weiche 001") != std::string::npos;
    })) << plat::statusBarText(kStatusLeiste, 6);
    QTest::mouseClick(plat::gadgetWidget(kGleisbildGadget), Qt::LeftButton, Qt::NoModifier, QPoint(5, 400));
    EXPECT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
    EXPECT_TRUE(quiet());
    EXPECT_LT(peer_.waitFor(isBus20, 0, from), 0);
    withWorkerStopped([] { EXPECT_EQ(WeicheTabelle[1].lage, 0); });
    EXPECT_EQ(busByte(0, 20), 0);
}

// The switches the server reports ("Z" track power, "A" timetable, "S" signals follow blocks)
// show on the toolbar through the worker's hook.
TEST_F(DiagramClicks, ServerSwitchesShowOnTheToolbar) {
    const struct {
        char code;
        int button;
    } cases[] = {{'Z', 5}, {'A', 7}, {'S', 18}};
    for (const auto& c : cases) {
        ASSERT_FALSE(plat::toolBarButtonState(kToolbar, c.button)) << c.code;
        Msg m = testpeer::newMsg(static_cast<uint8_t>(c.code));
        m[2] = 1;
        peer_.sendRaw(m);
        EXPECT_TRUE(runUntil([&] { return plat::toolBarButtonState(kToolbar, c.button); })) << c.code;
        m[2] = 0;
        peer_.sendRaw(m);
        EXPECT_TRUE(runUntil([&] { return !plat::toolBarButtonState(kToolbar, c.button); })) << c.code;
    }
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libdbus\nleak:libglib\nleak:libQt6Gui\nleak:libQt6Core\n"
           "leak:libQt6Widgets\nleak:libxkbcommon\n";
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    plat::initGui(argc, argv);
    testfonts::loadFontCaches();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
