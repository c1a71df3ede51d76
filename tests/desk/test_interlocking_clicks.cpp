// The desk started against a scripted server with the installed sample layout, offscreen:
// real mouse clicks on signals, push buttons, LEDs, turntable buttons and blocks, and the
// route selection by mouse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <algorithm>
#include <filesystem>

#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "layout/cell_grid.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/server_peer.h"
#include "tests/support/window_check.h"

namespace fs = std::filesystem;
using testpeer::Msg;

namespace {

// Places of the sample layout's objects on the diagram (pixels).
const QPoint kSignal1Part1(237, 182), kSignal1Part2(257, 182);  // signal 1: bus 0, address 30, bits 1-2
const QPoint kButton1(147, 117);                                // push button 1: address 40, bit 1
const QPoint kLed1(397, 167);                                   // LED 1: address 50, bit 1
const QPoint kTurntableButton0(830, 390), kTurntableButton2(870, 390), kTurntableButton4(870, 375);
const QPoint kBlock1(142, 202), kBlock2(352, 202), kBlock6(745, 382);

class InterlockingClicks : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_ilclicks");
        desktest::resetDeskState();
        desktest::answerRequesters(plat::IdYes);
        clearBusImage();
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        ASSERT_TRUE(runStartUp());
        ASSERT_TRUE(ServerVerbunden.load());
        ASSERT_TRUE(GleisbildGeladen);
        MeldungFensterPr();
        FsMausStrg = 0;
        FsMausZeit = 10;
    }
    void TearDown() override {
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool runUntil(const std::function<bool()>& done, int ms = 3000) {
        const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
        while (!done()) {
            if (end.passed()) return false;
            mainLoopStep(10);
        }
        return true;
    }
    // As runUntil, for a condition on the desk's tables, which the worker writes: each time it is
    // read with the worker stopped between two of its cycles.
    bool runUntilRead(const std::function<bool()>& done, int ms = 3000) {
        return runUntil(desktest::readBetweenCycles(done), ms);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier, bool twice = false) {
        QWidget* w = plat::gadgetWidget(kGleisbildGadget);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
        if (twice)
            QTest::mouseDClick(w, button, mods, at);
        else
            QTest::mouseClick(w, button, mods, at);
        // The click is handled once the queue holds no event any more.
        ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
        QTest::mouseMove(w, QPoint(1, 1));  // the modifiers are let go
    }
    bool idle() {
        return runUntil([] { return commandListLength() == 0 && waitingCommandCount() == 0; });
    }
    std::vector<AuftragDaten> queued() {
        takeWaitingCommands();
        return std::vector<AuftragDaten>(AuftragsListe.begin(), AuftragsListe.end());
    }
    bool busReported(int bus, int adr, int value, size_t from) {
        return peer_.waitFor(
                   [&](const Msg& m) {
                       return static_cast<uint8_t>(m[0]) == 20 + bus && static_cast<uint8_t>(m[1]) == adr &&
                              static_cast<uint8_t>(m[2]) == value;
                   },
                   3000, from) >= 0;
    }

    std::string folder_;
    fs::path old_;
    testpeer::ServerPeer peer_;
};

// Part 2 of a kind-4 signal: HP2, with Ctrl Sh1; an inverted signal swaps the two.
TEST_F(InterlockingClicks, SignalPartsChooseTheAspect) {
    struct Case {
        int inverted;
        bool ctrl;
        int aspect, value;
    };
    const Case cases[] = {{0, false, 2, 3}, {0, true, 3, 2}, {128, false, 3, 2}, {128, true, 2, 3}};
    for (const Case& c : cases) {
        stopWorker();
        SignalTabelle[1].art = 4;
        SignalTabelle[1].invertiert = static_cast<int8_t>(c.inverted);
        SignalTabelle[1].bild = 1;
        setBusByte(0, 30, 1);
        startWorker();
        const size_t from = peer_.receivedCount();
        click(kSignal1Part2, Qt::LeftButton, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_TRUE(runUntil([&] { return busByte(0, 30) == c.value; })) << c.inverted << c.ctrl;
        EXPECT_TRUE(idle());
        withWorkerStopped([&] { EXPECT_EQ(SignalTabelle[1].bild, c.aspect) << c.inverted << c.ctrl; });
        // A report equal to the one before is not sent again while the server is silent.
        if (c.inverted == 0) {
            EXPECT_TRUE(busReported(0, 30, c.value, from));
        }
    }
    withWorkerStopped([] { SignalTabelle[1].invertiert = 0; });
    click(kSignal1Part1);
    EXPECT_TRUE(runUntilRead([] { return busByte(0, 30) == 1 && SignalTabelle[1].bild == 1; }));
}

// A push button queues its toggle carrying its log line; an LED its command 5.
TEST_F(InterlockingClicks, ButtonAndLedClicksQueueTheirCommands) {
    stopWorker();
    clearCommandLists();
    click(kButton1);
    std::vector<AuftragDaten> q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].code, AuftragTaster);
    EXPECT_EQ(q[0].a1, 1);
    EXPECT_EQ(q[0].a2, 3);
    EXPECT_EQ(q[0].a3, 6);
    // Push button 1 has a name: the line names it by its plain number.
    EXPECT_NE(q[0].t2.find(" 1/" + TasterTabelle[1].name), std::string::npos) << q[0].t2;
    click(kLed1);
    q = queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].code, AuftragLed);
    EXPECT_EQ(q[1].a1, 1);
    EXPECT_EQ(q[1].a3, 6);
    const size_t from = peer_.receivedCount();
    startWorker();
    EXPECT_TRUE(runUntil([] { return (busByte(0, 40) & 1) == 1 && (busByte(0, 50) & 1) == 1; }));
    withWorkerStopped([] {
        EXPECT_EQ(TasterTabelle[1].zustand, 1);
        EXPECT_EQ(LedTabelle[1].zustand, 1);
    });
    EXPECT_TRUE(busReported(0, 40, 1, from));
}

// Turntable buttons work through the worker; a turn command also goes to the server.
TEST_F(InterlockingClicks, TurntableButtons) {
    DrehscheibeDaten& d = DrehscheibeTabelle[1];
    stopWorker();
    setBusByte(1, 60, 0);
    startWorker();
    click(kTurntableButton4);
    // The target is the worker's: read once its command has run and the worker has stopped.
    EXPECT_TRUE(idle());
    stopWorker();
    EXPECT_EQ(d.zielPosition, 47);
    d.position = 30;
    startWorker();
    const size_t from = peer_.receivedCount();
    click(kTurntableButton2);
    EXPECT_TRUE(runUntil([] { return busByte(1, 60) == 198; }));
    EXPECT_TRUE(busReported(1, 60, 198, from));
    click(kTurntableButton0);  // still turning: refused
    EXPECT_TRUE(idle());
    EXPECT_EQ(busByte(1, 60), 198);
    click(kTurntableButton0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(runUntil([] { return busByte(1, 60) == 240; }));
}

TEST_F(InterlockingClicks, DoubleClickOnABlockOpensTheBlockWindow) {
    click(kBlock2, Qt::LeftButton, Qt::NoModifier, true);
    EXPECT_TRUE(runUntil([] { return plat::windowExists(kBlockFenster); }));
    EXPECT_EQ(plat::gadgetText(kBlockNummerFeld), "2");
    EXPECT_EQ(plat::gadgetText(kBlockKuerzelFeld), "G1");
}

// Two clicks select a route: the first lists the candidates, the second requests or releases.
TEST_F(InterlockingClicks, RouteSelectionByMouse) {
    click(kBlock1);
    EXPECT_EQ(FsMausStartblock, 1);
    EXPECT_EQ(FahrstrassenKandidatenListe, (std::vector<int32_t>{1, 2}));
    click(kBlock2);
    EXPECT_TRUE(runUntilRead([] { return FahrstrasseTabelle[1].zustand == 1; }));
    EXPECT_FALSE(FsMausFrist.isSet());

    stopWorker();
    FahrstrasseTabelle[1].zustand = 5;
    FahrstrasseTabelle[2].zustand = 3;
    startWorker();
    click(kBlock1);
    click(kBlock2);
    EXPECT_TRUE(runUntilRead([] { return FahrstrasseTabelle[1].zustand == 7; }));

    // After the deadline the next click starts anew.
    click(kBlock1);
    FsMausFrist = plat::DueTime::at(0);
    click(kBlock2);
    EXPECT_EQ(FsMausStartblock, 2);
    FsMausFrist.clear();

    // A block from which no route starts leaves no selection open.
    click(kBlock6);
    EXPECT_FALSE(FsMausFrist.isSet());
    EXPECT_TRUE(runUntil([] { return desktest::messageLogged("006 ist Startblock keiner"); }));
}

// A layout read ends a route selection begun on the layout before and forgets the block pair
// chosen for a speed measurement: the next click starts a selection, it requests no route.
TEST_F(InterlockingClicks, LayoutReadEndsARouteSelectionAndForgetsTheMeasurementPair) {
    click(kBlock1);
    ASSERT_EQ(FsMausStartblock, 1);
    ASSERT_TRUE(FsMausFrist.isSet());
    stopWorker();
    speedMeasurementBlocks.aktiv = 1;
    speedMeasurementBlocks.ersterBlock = 1;
    speedMeasurementBlocks.zweiterBlock = 2;
    startWorker();
    GleisbildLadenPr(GleisbildDateiName);
    ASSERT_TRUE(GleisbildGeladen);
    EXPECT_FALSE(FsMausFrist.isSet());
    EXPECT_EQ(FsMausStartblock, 0);
    EXPECT_TRUE(FahrstrassenKandidatenListe.empty());
    EXPECT_EQ(speedMeasurementBlocks.aktiv, 0);
    EXPECT_EQ(speedMeasurementBlocks.ersterBlock, 0);

    click(kBlock2);
    EXPECT_EQ(FsMausStartblock, 2);
    EXPECT_TRUE(idle());
    withWorkerStopped([] { EXPECT_EQ(FahrstrasseTabelle[1].zustand, FahrstrasseZustandFrei); });
}

// Routes are set by the server: without it, a route chosen by mouse, with F5 from the
// toolbar's combo or with the toolbar's request button is not requested, and the user is told
// why; the release button tells it too.
TEST_F(InterlockingClicks, RouteRequestWithoutServerSaysSo) {
    serverDisconnect();
    ASSERT_FALSE(ServerVerbunden.load());
    const auto told = [&](int text) {
        const std::string said = languageText(text) + languageText(553) + " 001";
        const auto lines = desktest::messageLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(said) != std::string::npos; });
    };
    click(kBlock1);
    click(kBlock2);
    // The word every input without the link gets.
    EXPECT_TRUE(runUntil([&] { return told(698) == 1; }));
    plat::setGadgetText(kFahrstrassenCombo, "001");
    QTest::keyClick(plat::windowWidget(kHauptFenster), Qt::Key_F5);
    EXPECT_TRUE(runUntil([&] { return told(698) == 2; }));
    wincheck::clickToolBarButton(kToolbar, kKnopfFahrstrasseAnfordern);
    EXPECT_TRUE(runUntil([&] { return told(698) == 3; }));
    wincheck::clickToolBarButton(kToolbar, kKnopfFahrstrasseFreigeben);
    EXPECT_TRUE(runUntil([&] { return told(698) == 4; }));
    EXPECT_TRUE(idle());
    withWorkerStopped([] { EXPECT_EQ(FahrstrasseTabelle[1].zustand, FahrstrasseZustandFrei); });
}

TEST_F(InterlockingClicks, RouteSelectionWithALocoAndTheCtrlSwitch) {
    stopWorker();
    clearCommandLists();
    BlockTabelle[1].angezeigteLok = "ICE";
    click(kBlock1, Qt::RightButton);
    EXPECT_EQ(LokMausName, "ICE");
    click(kBlock1);
    click(kBlock2);
    std::vector<AuftragDaten> q = queued();
    ASSERT_GE(q.size(), 2u);
    const AuftragDaten& a = q[q.size() - 2];
    const AuftragDaten& b = q.back();
    EXPECT_EQ(a.code, AuftragFahrstrasseMitLok);
    EXPECT_EQ(a.a1, 1);
    EXPECT_EQ(a.t2, "ICE");
    EXPECT_EQ(b.code, AuftragAutofahrt);
    EXPECT_EQ(b.a1, 1);
    EXPECT_EQ(b.a2, 2);
    EXPECT_EQ(b.t2, "ICE");
    EXPECT_FALSE(LokMausFrist.isSet());

    // With "Strg" on and Ctrl not held, a click reports the block's state.
    FsMausStrg = 1;
    clearCommandLists();
    click(kBlock1);
    q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NE(q[0].t2.find(" Block 001/EW"), std::string::npos) << q[0].t2;
    EXPECT_FALSE(FsMausFrist.isSet());
}

// The block window's buttons: the block by number or label, a message for a missing one, and
// the block messages to the server.
TEST_F(InterlockingClicks, BlockWindowButtons) {
    std::vector<std::string> boxes;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        boxes.push_back(c.text);
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        return a;
    });
    BlockFensterPr(1);
    ASSERT_TRUE(plat::windowExists(kBlockFenster));
    const auto press = [&](int button) {
        ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
        QTest::mouseClick(plat::gadgetWidget(button), Qt::LeftButton);
        runUntil([] { return plat::pendingEvents() == 0; });
    };
    plat::setGadgetText(kBlockNummerFeld, "801");
    press(kBlockLokKnopfErster + 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], languageText(242));
    // The window's focus (offscreen it is not the active window).
    const auto focused = [](int g) {
        return plat::gadgetWidget(g)->window()->focusWidget() == plat::gadgetWidget(g);
    };
    EXPECT_TRUE(focused(kBlockNummerFeld));

    plat::setGadgetText(kBlockNummerFeld, "");
    plat::setGadgetText(kBlockKuerzelFeld, "ZZ");
    press(kBlockLokKnopfErster + 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("ZZ"), std::string::npos);
    EXPECT_TRUE(focused(kBlockKuerzelFeld));

    const size_t from = peer_.receivedCount();
    plat::setGadgetText(kBlockKuerzelFeld, "G1");
    press(kBlockLokKnopfErster + 1);
    const int i = peer_.waitFor([](const Msg& m) { return static_cast<uint8_t>(m[0]) == 'B'; }, 3000, from);
    ASSERT_GE(i, 0);
    const Msg m = peer_.received()[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<uint8_t>(m[1]), 2);  // block 2 found by its label
    EXPECT_EQ(static_cast<uint8_t>(m[3]), 7);
    EXPECT_EQ(static_cast<uint8_t>(m[7]), 0);
    EXPECT_EQ(static_cast<uint8_t>(m[9]), ' ');
    EXPECT_EQ(boxes.size(), 2u);

    press(kBlockLokKnopfLetzter);
    EXPECT_FALSE(plat::windowExists(kBlockFenster));
}

// Window 53's block pair: the first block must exist and have segments; its length wins.
TEST_F(InterlockingClicks, SpeedMeasurementBlockPair) {
    std::vector<std::string> boxes;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        boxes.push_back(c.text);
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        return a;
    });
    // The speed-measurement window as far as the check reads it.
    ASSERT_TRUE(plat::openWindow(kGeschwindigkeitMessenFenster, 10, 10, 300, 200, "", 0));
    plat::useGadgetList(kGeschwindigkeitMessenFenster);
    for (int g : {kMessBlockFeld, kMessLaengeFeld, kMessStoppBlockFeld})
        plat::stringGadget(g, 10, 10 + 25 * (g - kMessBlockFeld), 80, 20, "");
    plat::checkBoxGadget(kMessBlockPaarSchalter, 100, 10, 80, 20, "");
    plat::checkBoxGadget(kMessHaltenSchalter, 100, 40, 80, 20, "");
    stopWorker();
    BlockTabelle[800].segmentAnzahl = 1;
    BlockTabelle[1].blockWert = 120;
    BlockNachbarListe.push_back({1, 2, 0, 0});
    struct Case {
        const char *first, *length, *second;
        int text;  // 0: accepted
        const char* lengthAfter;
    };
    const Case cases[] = {{"801", "10", "2", 165, "10"},
                          {"800", "10", "2", 166, "10"},  // 800 has segments; no neighbour of 2
                          {"1", "55", "2", 0, "120"}};
    for (const Case& c : cases) {
        boxes.clear();
        plat::setGadgetText(kMessBlockFeld, c.first);
        plat::setGadgetText(kMessLaengeFeld, c.length);
        plat::setGadgetText(kMessStoppBlockFeld, c.second);
        plat::setGadgetState(kMessBlockPaarSchalter, 1);
        BlockPaarDialogPr();
        if (c.text == 0) {
            EXPECT_TRUE(boxes.empty()) << c.first;
            EXPECT_EQ(speedMeasurementBlocks.aktiv, 1);
            EXPECT_EQ(speedMeasurementBlocks.laenge, 120);
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.first;
            EXPECT_EQ(boxes[0], languageText(c.text));
            EXPECT_EQ(plat::gadgetState(kMessBlockPaarSchalter), 0);
        }
        EXPECT_EQ(plat::gadgetText(kMessLaengeFeld), c.lengthAfter) << c.first;
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
