// The desk started through its start-up against a scripted server, driven as an operator drives
// it (clicks, keys, menus) while the server speaks, falls silent, drops the link and comes back:
// the screen shows what the server says, nothing goes out that the operator did not ask for,
// and no lost link goes unnoticed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/diagram_clicks.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_list.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_loading.h"
#include "layout/address_index.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/key_hook.h"
#include "platform/tcp.h"
#include "platform/text.h"
#include "tests/desk/desk_test_install.h"
#include "tests/desk/desk_typing.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"
#include "tests/support/server_peer.h"
#include "tests/support/window_check.h"

namespace fs = std::filesystem;
using testpeer::Msg;

namespace {

// Places of the sample layout's objects on the diagram (pixels).
const QPoint kTurnout1(307, 207);  // turnout 1: bus 0, address 20, bit 1
const QPoint kSignal1(237, 182);   // signal 1: address 30
const QPoint kButton1(147, 117);   // push button 1: address 40, bit 1
const QPoint kLed1(397, 167);      // LED 1: address 50, bit 1

struct Loco {
    std::string name;
    int address, system, address2;
};

// The records of a loco database holding these locos.
std::vector<std::string> locoRecords(const std::vector<Loco>& locos) {
    std::vector<std::string> records;
    for (const Loco& l : locos) {
        std::string r(locodb::kRecordSize, '\0');
        std::memcpy(&r[locodb::kName], l.name.data(), std::min<size_t>(l.name.size(), 10));
        const std::string a = std::to_string(l.address);
        std::memcpy(&r[locodb::kAddressText], a.data(), a.size());
        r[locodb::kSecondAddress] = static_cast<char>(l.address2 & 0xFF);
        r[locodb::kSecondAddress + 1] = static_cast<char>(l.address2 >> 8);
        r[locodb::kInUse] = 1;
        r[locodb::kDecoderSystem] = static_cast<char>(l.system);
        records.push_back(r);
    }
    return records;
}

// The loco database of the installation, and the server's, hold these locos.
void writeDatabase(const std::vector<Loco>& locos, testpeer::ServerPeer& peer) {
    std::string bytes;
    for (const std::string& r : locoRecords(locos)) bytes += r;
    std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
    peer.setLocoDbCountByte(static_cast<int>(locos.size()));
}

// "r" kind 3 with the decoder system in byte 1: a controller's release.
bool isRelease(const Msg& m) {
    return m[0] == 'r' && m[2] == 3;
}

class LiveServer : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_live");
        desktest::resetDeskState();
        answerRequesters();
        clearBusImage();
        GleisbildAktuell = false;
        ServerNeuVerbinden = false;
        ComZustandLetzter = 0;
        serverTimes = ServerTimes{};
        // A timetable an earlier test loaded is not this desk's: its name would count as loaded.
        FahrplanGeladen = 0;
        FahrplanDateiName.clear();
    }
    void TearDown() override {
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        plat::shutdownGui();  // a box the worker handed over still gets its answer
        plat::setRequesterAnswerHook(nullptr);
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The server holds the sample layout; the desk starts and opens it.
    void start() {
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        ASSERT_TRUE(runStartUp());
        ASSERT_TRUE(ServerVerbunden.load());
        ASSERT_TRUE(GleisbildGeladen);
        MeldungFensterPr();
        runFor(100);
    }
    // The server's keep-alives come often and the desk notices their absence soon.
    void fastWatchdog() {
        // The worker's watchdog and log-in read the times: they change while it stands.
        withWorkerStopped([] {
            serverTimes.watchdogAlive = 400;
            serverTimes.reconnect = 300;
            serverTimes.logInAnswer = 1000;
        });
        peer_.setKeepAliveMs(50);
        runFor(200);  // the first keep-alives set the shorter watch
    }
    // Questions get Yes, every other box OK; each box is kept.
    void answerRequesters() {
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            boxes_.push_back(c.title + ": " + c.text);
            plat::RequesterAnswer a;
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            if (c.kind == plat::RequesterKind::OpenFile) a.text = folder_ + "/Stellwerk/Bahnhof.bws";
            return a;
        });
    }
    // Waits by the machine's own clock: a test may hold the desk's still.
    static bool runUntil(const std::function<bool()>& done, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            mainLoopStep(10);
        }
        return true;
    }
    // As runUntil, for a condition on the desk's tables, which the worker writes: each time it is
    // read with the worker stopped between two of its cycles.
    static bool runUntilRead(const std::function<bool()>& done, int ms = 10000) {
        return runUntil(desktest::readBetweenCycles(done), ms);
    }
    // The server stops, and the user opens the layout from the menu meanwhile.
    void readLayoutInAnOutage() {
        peer_.stop();
        ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
        wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
        ASSERT_TRUE(runUntilRead([] { return GleisbildGeladen && commandListLength() == 0; }));
        runFor(300);
    }
    static void runFor(int ms) {
        runUntil([] { return false; }, ms);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* w = plat::gadgetWidget(kGleisbildGadget);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, button, Qt::NoModifier, at);
        // The click is handled once the queue holds no event any more.
        ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
        QTest::mouseMove(w, QPoint(1, 1));
        runFor(QApplication::doubleClickInterval() + 50);  // the next click is a click of its own
    }
    // Indexes of the messages from `from` on that satisfy `pred`.
    size_t sentCount(const std::function<bool(const Msg&)>& pred, size_t from = 0) const {
        const std::vector<Msg> all = peer_.received();
        return static_cast<size_t>(
            std::count_if(all.begin() + static_cast<long>(std::min(from, all.size())), all.end(), pred));
    }
    // Controller 1 drives the SX1 loco "BR 212 001" (address 12), backwards at step 7 with its
    // light on, when the server stops.
    void sx1LocoAtStep7WhenTheServerStops() {
        writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
        start();
        controllerWith(1, "BR 212 001");
        peer_.sendBusData(0, 12, 0x67);
        ASSERT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "7"; }));
        fastWatchdog();
        peer_.stop();
        ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    }
    // Controller n opened from the tool bar with `loco` chosen in its combo, as a user does.
    void controllerWith(int n, const std::string& loco) {
        if (!plat::windowExists(controllerWindow(n))) {
            wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
            ASSERT_TRUE(runUntil([n] { return plat::windowExists(controllerWindow(n)); }));
        }
        chooseLoco(n, loco);
    }
    void chooseLoco(int n, const std::string& loco) {
        const size_t from = peer_.receivedCount();
        plat::setGadgetText(controllerGadget(n, 1), loco);
        queueCommand(AuftragReglerLok, n, 0, 0, 0, 0, 0, loco);  // what the combo's losing the focus queues
        ASSERT_TRUE(
            runUntilRead([n, loco] { return ReglerTabelle[n].lokName == loco && commandListLength() == 0; }));
        // An SX1 loco put on the controller is told to the server: that message has arrived.
        bool sx1 = false;  // the worker's slot answers write these under the log-in lock
        withServerLogInsLocked([&] { sx1 = ReglerTabelle[n].decoderSystem == 0 && ReglerTabelle[n].belegt; });
        if (sx1)
            ASSERT_GE(peer_.waitFor([n](const Msg& m) { return m[0] == 'r' && m[2] == 10 && m[5] == n; },
                                    10000, from),
                      0);
    }
    // Controller n open with its loco taken off by blanking its combo: the window stays, closed
    // to its gadgets, and the loco list's choice goes to it.
    void openEmptiedController(int n, const std::string& loco) {
        controllerWith(n, loco);
        runFor(200);  // the put-on's own rewrites of the combo have landed
        plat::setGadgetText(controllerGadget(n, 1), " ");
        queueCommand(AuftragReglerLok, n, 0, 0, 0, 0, 0, " ");
        ASSERT_TRUE(runUntilRead([n] { return !controllerMasked(n) && commandListLength() == 0; }));
        ASSERT_TRUE(plat::windowExists(controllerWindow(n)));
    }
    // Controller 1 drives SX1 loco "BR 212 001" (address 12), which the server set to step 10.
    void serverSetsControllersLocoToStep10() {
        writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
        start();
        controllerWith(1, "BR 212 001");
        peer_.sendLocoSx1(12, 0x0A);
        ASSERT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "10"; }));
        runFor(600);  // the controller's report hold time after the server's byte has passed
    }
    // The user moves controller n's slider one step up with the keyboard: the window that holds
    // the keyboard is the active one.
    static void sliderStepUp(int n) {
        plat::activateWindow(controllerWindow(n));
        ASSERT_TRUE(runUntil([n] { return plat::activeWindow() == controllerWindow(n); }));
        QWidget* slider = plat::gadgetWidget(controllerGadget(n, 3));
        ASSERT_NE(slider, nullptr);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
    }
    // Replaces the text of a field of an open window as the user types it.
    static void typeInto(int gadget, const std::string& text) {
        desktyping::Field f;
        f.gadget = gadget;
        f.widget = plat::gadgetWidget(gadget);
        ASSERT_NE(f.widget, nullptr) << gadget;
        desktyping::clearField(f);
        desktyping::typeText(QString::fromStdString(text));
        runFor(50);
    }
    // The user writes `text` for display 1 in the display window and sets it.
    static void writeDisplayText(const std::string& text) {
        if (!plat::windowExists(kAnzeigeFenster)) {
            wincheck::clickToolBarButton(kToolbar, kKnopfAnzeige);
            ASSERT_TRUE(runUntil([] { return plat::windowExists(kAnzeigeFenster); }));
        }
        ASSERT_NO_FATAL_FAILURE(typeInto(kVAnzeigeNummer, "1"));
        ASSERT_NO_FATAL_FAILURE(typeInto(kVAnzeigeText, text));
        wincheck::clickGadget(kVAnzeigeSetzen);
        ASSERT_TRUE(runUntilRead([] { return commandListLength() == 0; }));
    }
    // The user types `port` into the settings' port field (the server's name stays) and takes
    // the settings over; with no port the settings are taken over as they are.
    static void takeOverServerPort(int port = 0) {
        wincheck::chooseMenuItem(kHauptMenue, kMenueEinstellungen);
        ASSERT_TRUE(runUntil([] { return plat::windowExists(kEinstellungenFenster); }));
        if (port > 0) ASSERT_NO_FATAL_FAILURE(typeInto(185, std::to_string(port)));
        wincheck::clickGadget(118);
        ASSERT_TRUE(runUntil([] { return !plat::windowExists(kEinstellungenFenster); }));
    }
    // The display texts for display 1 that `peer` received from index `from` on.
    static size_t displayTextsTo(const testpeer::ServerPeer& peer, size_t from = 0) {
        const std::vector<Msg> all = peer.received();
        return static_cast<size_t>(std::count_if(
            all.begin() + static_cast<long>(std::min(from, all.size())), all.end(),
            [](const Msg& m) { return static_cast<uint8_t>(m[0]) == 169 && m[1] == 1 && m[2] == 0; }));
    }
    static bool isBus(const Msg& m, int bus, int address) {
        return static_cast<uint8_t>(m[0]) == 20 + bus && static_cast<uint8_t>(m[1]) == address;
    }
    // An SX1 loco byte for `address` sent to the server.
    static bool isSx1Loco(const Msg& m, int address) {
        return m[0] == 'r' && m[1] == 0 && static_cast<uint8_t>(m[2]) == address;
    }
    static bool isBusData(const Msg& m, int bus, int address) {
        return static_cast<uint8_t>(m[0]) == 20 + bus && static_cast<uint8_t>(m[1]) == address;
    }
    // The put-on the desk tells a server it logs in to: the SX1 loco on `address` stands on
    // `controller`.
    static bool isPutOn(const Msg& m, int address, int controller) {
        return m[0] == 'r' && m[1] == 1 && m[2] == 10 && static_cast<uint8_t>(m[4]) == address &&
               static_cast<uint8_t>(m[5]) == controller;
    }

    std::string folder_;
    fs::path old_;
    testpeer::ServerPeer peer_;
    std::vector<std::string> boxes_;
};

// The log-in's fetches run before the layout opens at start: the layout shows them all the same.
TEST_F(LiveServer, StartShowsTheStatesTheServerReported) {
    peer_.setBusValue(0, 10, 0x06);  // blocks 2 and 3 occupied
    peer_.setBusValue(0, 50, 0x01);  // LED 1 lit
    peer_.setLedState(1, 1);
    peer_.setBusValue(0, 40, 0x01);  // push button 1 on
    peer_.setButtonState(1, 1);
    peer_.setBlockState(5, 2, "ICE");  // requested, with its loco
    start();
    withWorkerStopped([] {
        EXPECT_EQ(BlockTabelle[2].zustand, BlockZustandBelegt);
        EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandBelegt);
        EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandFrei);
        EXPECT_EQ(LedTabelle[1].zustand, 1);
        EXPECT_EQ(TasterTabelle[1].zustand, 1);
        EXPECT_EQ(BlockTabelle[5].zustand, BlockZustandAngefordert);
        EXPECT_EQ(BlockTabelle[5].angezeigteLok, "ICE");
    });
    EXPECT_EQ(busByte(0, 10), 0x06);
}

// What the server's bus values changed after its log-in answers counts at the next layout read:
// a block its detector frees, an LED its bit lights (found by the random sequences).
TEST_F(LiveServer, ALayoutReadShowsTheBusValuesTheServerSentSinceTheLogIn) {
    peer_.setBusValue(0, 10, 0x02);  // block 2 occupied
    peer_.setBlockState(2, 1, "");
    start();
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return BlockTabelle[2].zustand; }), BlockZustandBelegt);
    peer_.sendBusData(0, 10, 0x00);
    peer_.sendBusData(0, 50, 0x01);
    ASSERT_TRUE(runUntilRead(
        [] { return BlockTabelle[2].zustand == BlockZustandFrei && LedTabelle[1].zustand == 1; }));
    wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_TRUE(runUntilRead([] { return GleisbildGeladen && commandListLength() == 0; }));
    runFor(200);
    withWorkerStopped([] {
        EXPECT_EQ(BlockTabelle[2].zustand, BlockZustandFrei);
        EXPECT_EQ(LedTabelle[1].zustand, 1);
    });
}

// A display text the server sent shows after a layout read too, and does not go back to it
// (found by the random sequences).
TEST_F(LiveServer, ALayoutReadShowsTheDisplayTextTheServerSent) {
    start();
    const size_t from = peer_.receivedCount();
    peer_.sendDisplayText(1, "Gleis 3");
    ASSERT_TRUE(runUntilRead([] { return VAnzeigeTabelle[1].zweiterText == "Gleis 3"; }));
    wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_TRUE(runUntilRead([] { return GleisbildGeladen && commandListLength() == 0; }));
    runFor(300);
    withWorkerStopped([] { EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "Gleis 3"); });
    EXPECT_EQ(sentCount([](const Msg& m) { return static_cast<uint8_t>(m[0]) == 169; }, from), 0u);
}

// The server keeps its display text when the desk logs in again, and its answers name none: a
// layout read after a second loss of the link shows the text the server said, not the file's.
TEST_F(LiveServer, ALayoutReadInAnOutageShowsTheDisplayTextTheServerKept) {
    start();
    fastWatchdog();
    const std::string fromFile =
        desktest::readWithWorkerStopped([] { return VAnzeigeTabelle[1].zweiterText; });
    ASSERT_NE(fromFile, "Gleis 3");
    peer_.sendDisplayText(1, "Gleis 3");
    ASSERT_TRUE(runUntilRead([] { return VAnzeigeTabelle[1].zweiterText == "Gleis 3"; }));
    const int before = peer_.connections();
    peer_.dropConnection();
    ASSERT_TRUE(runUntil([&] { return peer_.connections() > before && ServerVerbunden.load(); }));
    runFor(300);
    ASSERT_NO_FATAL_FAILURE(readLayoutInAnOutage());
    withWorkerStopped([] { EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "Gleis 3"); });
}

// The same for a text the desk itself put on a display and the server took: the server keeps it.
TEST_F(LiveServer, ALayoutReadInAnOutageShowsTheDisplayTextTheDeskReported) {
    start();
    fastWatchdog();
    ASSERT_NE(desktest::readWithWorkerStopped([] { return VAnzeigeTabelle[1].zweiterText; }), "Umleitung");
    const size_t from = peer_.receivedCount();
    withWorkerStopped([] {
        VAnzeigeTabelle[1].zweiterText = "Umleitung";
        ASSERT_TRUE(displayTextReported(1, "Umleitung"));
    });
    ASSERT_TRUE(runUntil([&] { return peer_.displayText(1) == "Umleitung"; }));
    ASSERT_LT(from, peer_.receivedCount());
    ASSERT_NO_FATAL_FAILURE(readLayoutInAnOutage());
    withWorkerStopped([] { EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "Umleitung"); });
}

// A push button on a bus bit that the user switched after the log-in shows at the next layout
// read what its bit says, not the state the log-in's answers named (found by the random
// sequences).
TEST_F(LiveServer, ALayoutReadShowsAPushButtonAsItsBitSays) {
    peer_.setBusValue(0, 40, 0x01);  // push button 1 on
    peer_.setButtonState(1, 1);
    start();
    const size_t from = peer_.receivedCount();
    click(kButton1);
    ASSERT_GE(peer_.waitFor([](const Msg& m) { return isBus(m, 0, 40) && m[2] == 0; }, 10000, from), 0);
    ASSERT_TRUE(runUntilRead([] { return TasterTabelle[1].zustand == 0 && commandListLength() == 0; }));
    wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_TRUE(runUntilRead([] { return GleisbildGeladen && commandListLength() == 0; }));
    runFor(200);
    withWorkerStopped([] { EXPECT_EQ(TasterTabelle[1].zustand, 0); });
}

// After a reconnection the server's answers are the state: a lamp it reports off goes off, a
// block it reports free is free, though the desk showed them otherwise before.
TEST_F(LiveServer, AfterAReconnectionTheServersAnswerIsTheState) {
    peer_.setBusValue(0, 50, 0x01);
    peer_.setLedState(1, 1);
    peer_.setBlockState(5, 2, "ICE");
    start();
    fastWatchdog();
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return LedTabelle[1].zustand; }), 1);
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return BlockTabelle[5].zustand; }),
              BlockZustandAngefordert);
    // The server goes down and comes back with everything off.
    peer_.stop();
    peer_.setBusValue(0, 50, 0);
    peer_.setLedState(1, 0);
    peer_.setBlockState(5, 0, "");
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    runFor(300);
    withWorkerStopped([] {
        EXPECT_EQ(LedTabelle[1].zustand, 0);
        EXPECT_EQ(BlockTabelle[5].zustand, BlockZustandFrei);
    });
}

// What the server says is shown and not told back: a lamp, a display text and push buttons,
// with and without an address of their own.
TEST_F(LiveServer, NothingTheServerSaidGoesBack) {
    start();
    const size_t from = peer_.receivedCount();
    peer_.sendObject('L', 1, 1);
    peer_.sendObject('L', 2, 1);
    peer_.sendDisplayText(1, "Gleis 3");
    peer_.sendObject('T', 1, 1);
    peer_.sendObject('T', 4, 1);
    ASSERT_TRUE(runUntilRead([] {
        return LedTabelle[1].zustand == 1 && LedTabelle[2].zustand == 1 && TasterTabelle[1].zustand == 1 &&
               TasterTabelle[4].zustand == 1 && VAnzeigeTabelle[1].zweiterText == "Gleis 3";
    }));
    runFor(500);
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'L' || m[0] == 'T'; }, from), 0u);
    EXPECT_EQ(sentCount([](const Msg& m) { return static_cast<uint8_t>(m[0]) == 169; }, from), 0u);
    EXPECT_EQ(sentCount([](const Msg& m) { return isBus(m, 0, 40); }, from), 0u);
    EXPECT_TRUE(copyBusWrites().empty());
}

// A controller's loco is released when the user puts another loco on it or closes it; a
// reload of the layout (after a reconnection, from the menu) keeps every loco where it is.
TEST_F(LiveServer, OnlyTheUserReleasesALoco) {
    writeDatabase({{"BR 212 001", 12, 0, 0}, {"BR 64 118", 23, 0, 0}}, peer_);
    peer_.setKeepAliveMs(50);  // each release differs from the report before by a message between
    start();
    controllerWith(1, "BR 212 001");
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return ReglerTabelle[1].belegt; }), 1);
    const size_t from = peer_.receivedCount();
    wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_TRUE(runUntil([] { return GleisbildGeladen && commandListLength() == 0; }));
    runFor(300);
    EXPECT_EQ(sentCount(isRelease, from), 0u);
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'r'; }, from), 0u);
    // The new layout's address index knows the loco's address again (the worker registers there).
    int onAddress = 0;
    withWorkerStopped([&] {
        EXPECT_EQ(ReglerTabelle[1].belegt, 1);
        EXPECT_EQ(ReglerTabelle[1].lokName, "BR 212 001");
        forEachAddressEntry(0, 12, 0, [&](const AdressEintragDaten& e) {
            if (e.art == ObjektTypLok && e.nummer == 1) ++onAddress;
        });
    });
    EXPECT_EQ(onAddress, 1);
    // Another loco on it: the first is released, once.
    chooseLoco(1, "BR 64 118");
    runFor(200);
    EXPECT_EQ(sentCount(isRelease, from), 1u);
    // The window closed: its loco is released.
    wincheck::closeBox(controllerWindow(1));
    ASSERT_TRUE(runUntil([] { return !plat::windowExists(controllerWindow(1)); }));
    runFor(300);
    EXPECT_EQ(sentCount(isRelease, from), 2u);
}

// A language switch shows the desk's texts anew and sends nothing: a controller whose DCC loco
// waits for its slot neither logs it in again nor shows another step.
TEST_F(LiveServer, ALanguageSwitchSendsNothing) {
    writeDatabase({{"BR 212 001", 12, 0, 0}, {"V 100", 0, 2, 300}}, peer_);
    peer_.setAnswerSlotLogIns(false);
    start();
    peer_.sendComStatus(1, 5);  // the command station runs
    ASSERT_TRUE(runUntil([] { return ComZustandLetzter.load() == 5; }));
    controllerWith(1, "V 100");
    // Its slot log-in goes out once and stays unanswered.
    ASSERT_TRUE(
        runUntil([&] { return sentCount([](const Msg& m) { return m[0] == 'r' && m[2] == 1; }) == 1; }));
    plat::setGadgetText(controllerGadget(1, 4), "7");
    const size_t from = peer_.receivedCount();
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);  // English
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }));
    runFor(500);
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste);  // and German again
    ASSERT_TRUE(runUntil([] { return Sprache == 1; }));
    runFor(500);
    EXPECT_EQ(sentCount([](const Msg&) { return true; }, from), 0u);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), "7");
}

// A slot loco put on a controller while the link is down, and one whose log-in went out just
// before the link dropped unanswered: after the reconnection each log-in goes to the server and
// each controller gets its slot.
TEST_F(LiveServer, ASlotLogInOfAnOutageGoesOutAfterTheReconnection) {
    writeDatabase({{"V 100", 0, 2, 300}, {"V 200", 0, 2, 301}}, peer_);
    start();
    fastWatchdog();
    peer_.sendComStatus(1, 5);  // the command station runs
    ASSERT_TRUE(runUntil([] { return ComZustandLetzter.load() == 5; }));
    const auto logIns = [this](int controller) {
        return sentCount(
            [controller](const Msg& m) { return m[0] == 'r' && m[2] == 1 && m[5] == controller; });
    };
    const auto slotOf = [](int n) {
        int slot = 255;
        withWorkerStopped([&] { slot = ReglerTabelle[n].slot; });
        return slot;
    };
    // Controller 1: its log-in goes out and stays unanswered, then the link drops.
    peer_.setAnswerSlotLogIns(false);
    controllerWith(1, "V 100");
    ASSERT_TRUE(runUntil([&] { return logIns(1) == 1; }));
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    // Controller 2: its loco is chosen during the outage.
    controllerWith(2, "V 200");
    runFor(500);
    peer_.setAnswerSlotLogIns(true);
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntil([&] { return logIns(1) == 2 && logIns(2) == 1; })) << logIns(1) << " " << logIns(2);
    EXPECT_TRUE(runUntil([&] { return slotOf(1) < 32 && slotOf(2) < 32; }));
}

// A slot loco that runs in its slot (its address is the decoder's, as in the shipped database)
// when the server restarts: the new server never assigned that slot, so the loco logs in again.
TEST_F(LiveServer, ASlotLocoInItsSlotLogsInAgainAtANewServer) {
    writeDatabase({{"BR 01 118", 0, 4, 78}}, peer_);
    start();
    fastWatchdog();
    peer_.sendComStatus(1, 5);
    ASSERT_TRUE(runUntil([] { return ComZustandLetzter.load() == 5; }));
    const auto logIns = [this] {
        return sentCount([](const Msg& m) { return m[0] == 'r' && m[2] == 1 && m[5] == 1; });
    };
    controllerWith(1, "BR 01 118");
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].slot < 32 && ReglerTabelle[1].adresse == 78; }));
    ASSERT_EQ(logIns(), 1u);
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntil([&] { return logIns() == 2; })) << logIns();
}

// The user clicks into the speed field and presses Up twice: the first press, from the field, and
// the second, from the track bar that then has the keyboard, each drive the loco one step on.
TEST_F(LiveServer, EachArrowKeyOfAControllerDrivesTheStepItShows) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    auto* spin = qobject_cast<QAbstractSpinBox*>(plat::gadgetWidget(controllerGadget(1, 2)));
    ASSERT_NE(spin, nullptr);
    QLineEdit* feld = spin->findChild<QLineEdit*>();
    ASSERT_NE(feld, nullptr);
    QTest::mouseClick(feld, Qt::LeftButton, Qt::NoModifier, QPoint(5, feld->height() / 2));
    runFor(100);
    const auto lastStep = [this] {
        int step = -1;
        for (const Msg& m : peer_.received())
            if (isSx1Loco(m, 12)) step = static_cast<uint8_t>(m[3]) & 0x1F;
        return step;
    };
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Up);
        EXPECT_TRUE(runUntil([&] { return lastStep() == step; }, 3000)) << lastStep();
        runFor(300);
        EXPECT_EQ(lastStep(), step);
        EXPECT_EQ(plat::gadgetState(controllerGadget(1, 3)), step);
        EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), std::to_string(step));
    }
}

// The server sets an SX1 loco's step; the operator's focus goes into the controller's speed field
// and out again to the diagram: a focus change is no speed input, nothing goes back.
TEST_F(LiveServer, TheFocusPassingTheSpeedFieldSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(serverSetsControllersLocoToStep10());
    const size_t from = peer_.receivedCount();
    QWidget* spin = plat::gadgetWidget(controllerGadget(1, 2));
    ASSERT_NE(spin, nullptr);
    plat::activateWindow(controllerWindow(1));
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(5, spin->height() / 2));
    runFor(300);
    click(QPoint(5, 5));  // the diagram, away from every object
    runFor(300);
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'r' || isBus(m, 0, 12); }, from), 0u);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "10");
}

// The operator empties the speed field and the delay field to type new values: the empty text is
// an entry on its way, sent and judged only as a number or when the field is left.
TEST_F(LiveServer, AnEmptiedSpeedOrDelayFieldWaitsForTheNumber) {
    ASSERT_NO_FATAL_FAILURE(serverSetsControllersLocoToStep10());
    const size_t from = peer_.receivedCount();
    const auto locoByte = [](const Msg& m) { return m[0] == 'r' && m[1] == 0 && m[2] == 12; };
    plat::activateWindow(controllerWindow(1));
    const auto emptyField = [](int offset) {
        QWidget* field = plat::gadgetWidget(controllerGadget(1, offset));
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, field->height() / 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    };
    emptyField(2);
    runFor(300);
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "");
    EXPECT_EQ(sentCount(locoByte, from), 0u);
    withWorkerStopped([] { EXPECT_EQ(ReglerTabelle[1].aktuelleStufe, 10); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    EXPECT_TRUE(runUntil([&] { return sentCount(locoByte, from) > 0; }));
    const std::vector<Msg> sent = peer_.received();
    for (size_t i = from; i < sent.size(); ++i)
        if (locoByte(sent[i]))
            EXPECT_EQ(static_cast<uint8_t>(sent[i][3]) & 31, 7) << testpeer::describe(sent[i]);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "7");
    // The delay: emptied, it keeps the controller's delay until a number comes; left empty, the
    // field shows that delay again.
    const auto delayNow = [] {
        return desktest::readWithWorkerStopped([] { return ReglerTabelle[1].verzoegerung; });
    };
    const int16_t delay = delayNow();
    emptyField(12);
    runFor(200);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 12)), "");
    EXPECT_EQ(delayNow(), delay);
    QTest::keyClicks(QApplication::focusWidget(), "40");
    runFor(200);
    EXPECT_EQ(delayNow(), 40);
    emptyField(12);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    runFor(200);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 12)), "40");
    EXPECT_EQ(delayNow(), 40);
}

// A ramp running when the link drops stops with it: no step is written or shown as driven, the
// controller says why, and after the log-in it shows the server's byte. Unticking the ramp option
// in the outage, which would send the step, is refused with the same word.
TEST_F(LiveServer, WithoutTheLinkARampStopsAndItsOptionStaysOn) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    const auto said = [] {
        const std::string refusal = languageFileText(698) + languageFileText(201) + " 001";
        const auto lines = desktest::messageLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(refusal) != std::string::npos; });
    };
    QWidget* option = plat::gadgetWidget(controllerGadget(1, 11));
    QWidget* direction = plat::gadgetWidget(controllerGadget(1, 6));
    ASSERT_TRUE(option && direction);
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].rampe == 1; }));
    withWorkerStopped([] { ReglerTabelle[1].verzoegerung = 20; });  // a step every 840 ms
    peer_.sendLocoSx1(12, 0x14);
    ASSERT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 4)) == "20"; }));
    fastWatchdog();
    // The direction button brakes the loco to 0 first: a ramp.
    QTest::mouseClick(direction, Qt::LeftButton);
    ASSERT_TRUE(runUntilRead([] { return (busByte(0, 12) & 31) == 19; }));
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    int stood = 0;
    withWorkerStopped([&] { stood = busByte(0, 12) & 31; });
    EXPECT_TRUE(runUntil([&] { return said() == 1; }, 3000));
    runFor(2000);
    withWorkerStopped([&] {
        EXPECT_EQ(busByte(0, 12) & 31, stood);
        EXPECT_EQ(ReglerTabelle[1].beschleunigung, 0);
        EXPECT_EQ(ReglerTabelle[1].aktuelleStufe, stood);
    });
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), std::to_string(stood));
    // The ramp option unticked in the outage.
    QTest::mouseClick(option, Qt::LeftButton);
    EXPECT_TRUE(runUntil([&] { return said() == 2; }, 3000));
    runFor(200);
    EXPECT_EQ(plat::gadgetState(controllerGadget(1, 11)), 1);
    withWorkerStopped([] { EXPECT_EQ(ReglerTabelle[1].rampe, 1); });
    // The server back with the loco standing.
    peer_.setBusValue(0, 12, 0);
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 4)) == "0"; }));
    runFor(300);
    withWorkerStopped([] { EXPECT_EQ(busByte(0, 12), 0); });
    // The option is left off, as the tests after this one expect it.
    QTest::mouseClick(option, Qt::LeftButton);
    EXPECT_TRUE(runUntilRead([] { return ReglerTabelle[1].rampe == 0; }));
}

// A user switches the language, opens a controller and types a Motorola loco's name into it: the
// controller's title says at once that the loco has no slot, in the new language, with the
// command station stopped and running.
TEST_F(LiveServer, AMotorolaLocoPickedAfterALanguageSwitchNamesItsMissingSlot) {
    writeDatabase({{"BR 212 001", 12, 0, 0}, {"MM 218", 0, 7, 40}, {"MM 220", 0, 8, 41}}, peer_);
    start();
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);  // English
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }));
    runFor(200);
    peer_.setAnswerSlotLogIns(false);
    for (const std::string loco : {"MM 218", "MM 220"}) {
        SCOPED_TRACE(loco);
        if (loco == "MM 220") {
            peer_.sendComStatus(1, 5);  // the command station runs: a log-in is asked for
            ASSERT_TRUE(runUntil([] { return ComZustandLetzter.load() == 5; }));
        }
        if (!plat::windowExists(controllerWindow(1))) {
            wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
            ASSERT_TRUE(runUntil([] { return plat::windowExists(controllerWindow(1)); }));
        }
        auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(controllerGadget(1, 1)));
        ASSERT_NE(combo, nullptr);
        desktyping::Field f;
        f.gadget = controllerGadget(1, 1);
        f.widget = combo->lineEdit();
        desktyping::clearField(f);
        runFor(50);
        desktyping::typeText(QString::fromStdString(loco));  // faster than the desk looks
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(runUntilRead([&] { return ReglerTabelle[1].lokName == loco; }));
        runFor(300);
        EXPECT_NE(plat::windowTitle(controllerWindow(1)).find(languageFileText(697)), std::string::npos)
            << plat::windowTitle(controllerWindow(1));
    }
}

// The server reports the loco's byte, then sends a database that moves the loco to another
// address: the hold that keeps the controller's own reports back after the server's was of the
// old address's byte, so a speed the user then chooses goes to the server on the new address.
TEST_F(LiveServer, ALocoTheDatabaseMovedReportsItsSpeedOnItsNewAddress) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    const testclock::HeldClock held;  // the server's report holds the controller's back for good
    peer_.sendLocoSx1(12, 0x0A);
    ASSERT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "10"; }));
    peer_.setLocoDbRecords(locoRecords({{"BR 212 001", 14, 0, 0}}));
    peer_.sendLocoDb();
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].adresse == 14 && ReglerTabelle[1].belegt; }));
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    const size_t from = peer_.receivedCount();
    sliderStepUp(1);
    const auto reported = [](const Msg& m) { return m[0] == 'r' && m[1] == 0 && m[2] == 14; };
    EXPECT_TRUE(runUntil([&] { return sentCount(reported, from) > 0; }, 3000));
}

// Under English the log lines of the server's messages are English: garbage the desk does not
// know and a track-plan notice, in the message window and in the status line.
TEST_F(LiveServer, TheServersMessagesAreLoggedInTheUsersLanguage) {
    start();
    wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + 1);  // English
    ASSERT_TRUE(runUntil([] { return Sprache == 2; }));
    ASSERT_NE(languageFileText(606).find("Network"), std::string::npos);
    peer_.sendRaw(testpeer::newMsg('q'));
    EXPECT_TRUE(runUntil(
        [] { return desktest::messageLogged(languageFileText(606) + "113" + languageFileText(607)); }));
    Msg plan = testpeer::newMsg('G');
    plan[1] = '7';
    peer_.sendRaw(plan);
    EXPECT_TRUE(runUntil([] { return desktest::messageLogged(languageFileText(609) + "7"); }));
    EXPECT_NE(plat::statusBarText(kStatusLeiste, 6).find(languageFileText(609)), std::string::npos);
    EXPECT_FALSE(desktest::messageLogged("Netzwerk"));
}

// A block shows a loco the loco database does not hold: its absence is logged once per cause (the
// start, a layout read, a reconnection), not at each drawing of the block.
TEST_F(LiveServer, ALocoMissingFromTheDatabaseIsLoggedOncePerCause) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    peer_.setBlockState(2, 1, "ICE");
    peer_.setBlockState(5, 2, "BR 64");
    start();
    fastWatchdog();
    const auto said = [](const std::string& loco) {
        const std::string line = " " + loco + "  " + languageFileText(226);
        const auto lines = desktest::messageLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(line) != std::string::npos; });
    };
    const long ice = said("ICE"), br64 = said("BR 64");
    EXPECT_LE(ice, 1);
    EXPECT_LE(br64, 1);
    wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_TRUE(runUntilRead([] { return GleisbildGeladen && commandListLength() == 0; }));
    runFor(500);
    EXPECT_LE(said("ICE"), ice + 1);
    EXPECT_LE(said("BR 64"), br64 + 1);
    const long ice2 = said("ICE");
    const int before = peer_.connections();
    peer_.dropConnection();
    ASSERT_TRUE(runUntil([&] { return peer_.connections() > before && ServerVerbunden.load(); }));
    runFor(500);
    EXPECT_LE(said("ICE"), ice2 + 1);
}

// An SX1 loco ran backwards at step 7 with its light on; the server comes back with the loco's
// address at 0: the controller shows it standing, forwards, the light off, and its next "+" is
// step 1, not step 8.
TEST_F(LiveServer, AfterAReconnectionAnSx1ControllerShowsTheServersByte) {
    sx1LocoAtStep7WhenTheServerStops();
    ASSERT_FALSE(HasFatalFailure());
    peer_.setBusValue(0, 12, 0);
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "0"; }));
    runFor(600);  // the controller's report hold time has passed
    withWorkerStopped([] {
        EXPECT_EQ(ReglerTabelle[1].aktuelleStufe, 0);
        EXPECT_EQ(ReglerTabelle[1].richtung, 0);
        EXPECT_EQ(ReglerTabelle[1].licht, 0);
    });
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), "0");
    const size_t from = peer_.receivedCount();
    sliderStepUp(1);
    const auto locoByte = [](const Msg& m) { return m[0] == 'r' && m[1] == 0 && m[2] == 12; };
    EXPECT_TRUE(runUntil([&] { return sentCount(locoByte, from) > 0; }));
    const std::vector<Msg> sent = peer_.received();
    for (size_t i = from; i < sent.size(); ++i)
        if (locoByte(sent[i])) EXPECT_EQ(static_cast<uint8_t>(sent[i][3]), 1) << testpeer::describe(sent[i]);
}

// The server comes back in a cycle of the worker that then keeps its tables for a long step.
// The worker's bus evaluation writes the controllers' records too: the controller waits for the
// tables and shows the server's byte once the step has let go of them, not beside it.
TEST_F(LiveServer, AfterAReconnectionTheControllerIsRedrawnOnlyBetweenTwoWorkerCycles) {
    sx1LocoAtStep7WhenTheServerStops();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(stopWorker());
    peer_.setBusValue(0, 12, 0);
    ASSERT_TRUE(peer_.restart());
    // The log-in as the worker's cycle makes it, holding the tables.
    std::atomic<bool> loggedIn{false}, letGo{false};
    std::thread cycle([&] {
        std::lock_guard<plat::RecursiveLock> tables(workerTablesLock);
        ServerVerbindenPr(0);
        loggedIn = true;
        while (!letGo.load()) plat::sleepMs(1);
    });
    const bool cameBack = runUntil([&] { return loggedIn.load() && ServerVerbunden.load(); });
    runFor(300);
    const std::string duringTheStep = plat::gadgetText(controllerGadget(1, 2));
    letGo = true;
    cycle.join();
    ASSERT_TRUE(cameBack);
    EXPECT_EQ(duringTheStep, "7");
    EXPECT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "0"; }));
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), "0");
    ASSERT_TRUE(startWorker());
}

// The bit setter's row follows its byte; the server comes back with another byte there: the
// boxes show the server's byte, not the one from before the outage.
TEST_F(LiveServer, AfterAReconnectionTheBitSetterShowsTheServersByte) {
    start();
    wincheck::clickToolBarButton(kToolbar, kKnopfSteller);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kStellerFenster); }));
    plat::setGadgetState(kStellerZeileErster + 4, 60);  // row 1: bus 0, address 60
    QWidget* on = plat::gadgetWidget(kStellerAktivErster);
    ASSERT_NE(on, nullptr);
    QTest::mouseClick(on, Qt::LeftButton);
    const auto boxes = [] {
        int v = 0;
        for (int k = 0; k < 8; ++k) v |= (plat::gadgetState(kStellerBitErster + k) != 0 ? 1 : 0) << k;
        return v;
    };
    peer_.sendBusData(0, 60, 0x05);
    ASSERT_TRUE(runUntil([&] { return boxes() == 0x05; }));
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    peer_.setBusValue(0, 60, 0x30);
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntil([&] { return boxes() == 0x30; })) << boxes();
}

// Runs Qt's own events (a modal box's loop, not the desk's) until `done` or `ms` have passed.
bool whileBoxOpen(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        plat::sleepMs(2);
    }
    return true;
}

// `user` is done to the next modal box of class `kind` as soon as it is on screen.
void whenBoxOpens(std::function<void(QWidget*)> user, const char* kind) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, user, kind] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->inherits(kind)) return;
        poll->stop();
        poll->deleteLater();
        user(box);
    });
    poll->start(20);
}

// Puts a path into an open file requester's name field and clicks its Open button.
void chooseInRequester(QWidget* box, const std::string& path) {
    auto* name = box->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = box->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(name != nullptr && buttons != nullptr);
    name->setText(QString::fromStdString(path));
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
}

// The desk on screen against a server that goes and comes back, its requesters real boxes that
// the user answers: the layout's open requester stays open while the server stops and starts
// again; a layout and a timetable are read in an outage. The link comes back by itself each time
// with one log-in, and what was read stays loaded after the reconnection.
TEST_F(LiveServer, RequestersOpenWhileTheServerGoesAndComesBack) {
    // The server's database is the desk's: no box about a differing one comes between.
    peer_.setLocoDbCountByte(static_cast<int>(fs::file_size("LokDB_V4.dat") / 1024));
    start();
    fastWatchdog();
    plat::setRequesterAnswerHook(nullptr);
    const auto logIns = [this](size_t from) {
        return sentCount([](const Msg& m) { return m[0] == 'Y' && m[1] == '0'; }, from);
    };
    const auto loadedLines = [] {
        const auto lines = desktest::messageLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(languageFileText(41)) != std::string::npos;
        });
    };
    const std::string layout = folder_ + "/Stellwerk/Bahnhof.bws",
                      timetable = folder_ + "/Fahrplan/Bahnhof.fp3";

    // The layout's requester open while the server goes away and comes back.
    size_t from = peer_.receivedCount();
    long loaded = loadedLines();
    bool wentDown = false, cameBack = false;
    whenBoxOpens(
        [&](QWidget* box) {
            peer_.stop();
            wentDown = whileBoxOpen([] { return !ServerVerbunden.load(); }, 5000);
            EXPECT_TRUE(peer_.restart());
            cameBack = whileBoxOpen([] { return ServerVerbunden.load(); }, 5000);
            chooseInRequester(box, layout);
        },
        "QFileDialog");
    wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_TRUE(runUntil([&] { return loadedLines() > loaded; }));
    EXPECT_TRUE(wentDown);
    EXPECT_TRUE(cameBack);
    runFor(1000);
    EXPECT_TRUE(ServerVerbunden.load());
    EXPECT_EQ(logIns(from), 1u);

    // A layout and then a timetable read in an outage; the server back after each.
    for (const bool isLayout : {true, false}) {
        peer_.stop();
        ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
        from = peer_.receivedCount();
        loaded = loadedLines();
        whenBoxOpens([&](QWidget* box) { chooseInRequester(box, isLayout ? layout : timetable); },
                     "QFileDialog");
        wincheck::chooseMenuItem(kHauptMenue, isLayout ? kMenueGleisbildLaden : kMenueFahrplanLaden);
        if (isLayout)
            EXPECT_TRUE(runUntil([&] { return loadedLines() > loaded; }));
        else
            EXPECT_TRUE(runUntilRead([] {
                return FahrplanGeladen && FahrplanDateiName == "Fahrplan\\Bahnhof.fp3";
            })) << FahrplanDateiName;
        EXPECT_FALSE(ServerVerbunden.load());
        ASSERT_TRUE(peer_.restart());
        ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
        runFor(1000);
        EXPECT_TRUE(ServerVerbunden.load()) << isLayout;
        EXPECT_EQ(logIns(from), 1u) << isLayout;
        EXPECT_TRUE(GleisbildGeladen);
        if (!isLayout)
            EXPECT_TRUE(desktest::readWithWorkerStopped([] { return FahrplanGeladen != 0; }) &&
                        FahrplanDateiName == "Fahrplan\\Bahnhof.fp3")
                << FahrplanDateiName;
    }
}

// A DCC loco on a controller without a command-station slot: the controller says why it cannot
// drive, and moving its slider neither sends nor shows a speed.
TEST_F(LiveServer, ASlotLocoWithoutSlotSaysWhyAndDoesNotLookAsIfItRuns) {
    writeDatabase({{"BR 212 001", 12, 0, 0}, {"V 100", 0, 2, 300}}, peer_);
    start();  // the command station does not run: no slot is asked for
    controllerWith(1, "V 100");
    // The title is shown by the window thread after the worker's assignment.
    EXPECT_TRUE(runUntil([] {
        return plat::windowTitle(controllerWindow(1)).find(languageFileText(697)) != std::string::npos;
    })) << plat::windowTitle(controllerWindow(1));
    const size_t from = peer_.receivedCount();
    QWidget* slider = plat::gadgetWidget(controllerGadget(1, 3));
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(slider, Qt::Key_Right);
        runFor(30);
    }
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    runFor(200);
    EXPECT_EQ(plat::gadgetState(controllerGadget(1, 3)), 0);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "0");
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), "0");
    withWorkerStopped([] { EXPECT_EQ(ReglerTabelle[1].gewaehlteStufe, 0); });
    EXPECT_TRUE(desktest::messageLogged(languageFileText(697) + " (" + languageFileText(671) + ")"));
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'r'; }, from), 0u);

    // Nor does a click on the speedometer's scale, shown with its option button.
    QWidget* option = plat::gadgetWidget(controllerGadget(1, 32));
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].tachoOption == 1 && commandListLength() == 0; }));
    runFor(200);
    const int tacho = controllerGadget(1, 33);
    QWidget* scale = plat::gadgetWidget(tacho);
    ASSERT_NE(scale, nullptr);
    ASSERT_TRUE(scale->isVisible());
    const int top =
        121 + (desktest::readWithWorkerStopped([] { return ReglerTabelle[1].funktionOption; }) ? 48 : 0);
    const QPoint at(TachoSkalaTabelle[30][0] + 3 + 2 - plat::gadgetX(tacho),
                    TachoSkalaTabelle[30][1] + top - 1 - plat::gadgetY(tacho));
    QTest::mouseClick(scale, Qt::LeftButton, {}, at);
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    runFor(200);
    EXPECT_EQ(plat::gadgetState(controllerGadget(1, 3)), 0);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "0");
    withWorkerStopped([] { EXPECT_EQ(ReglerTabelle[1].gewaehlteStufe, 0); });
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'r'; }, from), 0u);
}

// Its direction, light and function buttons, and the arrow keys on its window, are refused with
// the same reason as its speed, and do not look done.
TEST_F(LiveServer, ASlotLocoWithoutSlotRefusesItsButtonsAndKeysWithTheReason) {
    writeDatabase({{"V 100", 0, 2, 300}}, peer_);
    start();  // the command station does not run: no slot is asked for
    controllerWith(1, "V 100");
    const size_t from = peer_.receivedCount();
    const std::string reason = languageFileText(697) + " (" + languageFileText(671) + ")";
    const auto said = [&reason] {
        const auto lines = desktest::messageLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(reason) != std::string::npos; });
    };
    uint8_t richtung = 0, licht = 0;
    withWorkerStopped([&] {
        richtung = ReglerTabelle[1].richtung;
        licht = ReglerTabelle[1].licht;
    });
    long before = said();
    for (int offset : {6, 7, 16, 24}) {
        QWidget* button = plat::gadgetWidget(controllerGadget(1, offset));
        ASSERT_NE(button, nullptr) << offset;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(runUntil([&] { return said() == before + 1; })) << offset;
        ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
        before = said();
        EXPECT_EQ(plat::gadgetState(controllerGadget(1, offset)), 0) << offset;
    }
    withWorkerStopped([&] {
        EXPECT_EQ(ReglerTabelle[1].richtung, richtung);
        EXPECT_EQ(ReglerTabelle[1].licht, licht);
    });

    // The arrows on the controller's window, away from its speed fields.
    plat::activateWindow(controllerWindow(1));
    plat::setActiveGadget(controllerGadget(1, 6));
    runFor(50);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, plat::gadgetWidget(controllerGadget(1, 6)));
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Right}) {
        QTest::keyClick(focus, key);
        EXPECT_TRUE(runUntil([&] { return said() == before + 1; })) << key;
        before = said();
        EXPECT_EQ(plat::gadgetState(controllerGadget(1, 3)), 0);
        EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "0");
    }
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    runFor(200);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), "0");
    withWorkerStopped([] { EXPECT_EQ(ReglerTabelle[1].gewaehlteStufe, 0); });
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'r'; }, from), 0u);
}

// While no link is held a click that would go to the server is refused, with a word, and
// changes nothing on screen.
TEST_F(LiveServer, WithoutTheLinkAClickIsRefusedAndChangesNothing) {
    start();
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    int lage = 0, bild = 0, taster = 0, led = 0;
    withWorkerStopped([&] {
        lage = WeicheTabelle[1].lage;
        bild = SignalTabelle[1].bild;
        taster = TasterTabelle[1].zustand;
        led = LedTabelle[1].zustand;
    });
    struct Case {
        QPoint at;
        int word, number;
    };
    for (const Case& c :
         {Case{kTurnout1, 203, 1}, Case{kSignal1, 205, 1}, Case{kButton1, 206, 1}, Case{kLed1, 208, 1}}) {
        click(c.at);
        EXPECT_TRUE(desktest::messageLogged(languageFileText(698) + languageFileText(c.word) + " 00" +
                                            std::to_string(c.number)))
            << c.word;
    }
    EXPECT_EQ(commandListLength(), 0);
    withWorkerStopped([&] {
        EXPECT_EQ(WeicheTabelle[1].lage, lage);
        EXPECT_EQ(SignalTabelle[1].bild, bild);
        EXPECT_EQ(TasterTabelle[1].zustand, taster);
        EXPECT_EQ(LedTabelle[1].zustand, led);
    });
    EXPECT_EQ(busByte(0, 20), 0);
    EXPECT_TRUE(copyBusWrites().empty());
}

// A file dialog held open longer than the server's keep-alive period, then cancelled: the desk
// stood still by its own doing, and its link to the live server stays up, without a beep, a loss
// or a new log-in.
TEST_F(LiveServer, AFileDialogHeldOpenIsNotTheServersSilence) {
    start();
    fastWatchdog();
    plat::setRequesterAnswerHook([](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = plat::IdCancel;
        if (c.kind == plat::RequesterKind::OpenFile) plat::sleepMs(4 * serverTimes.watchdogAlive);
        return a;  // no file chosen
    });
    const size_t from = peer_.receivedCount();
    for (int menu : {kMenueGleisbildLaden, kMenueFahrplanLaden}) {
        wincheck::chooseMenuItem(kHauptMenue, menu);
        runFor(4 * serverTimes.watchdogAlive);
        EXPECT_TRUE(ServerVerbunden.load()) << menu;
    }
    EXPECT_FALSE(desktest::messageLogged(languageFileText(486)));
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'Y' && m[1] == '0'; }, from), 0u);
}

// Without the link every input that would go to the server is refused with the word a diagram
// click gets, and nothing shows a state the server never got: a controller's step, light and
// function, a bit of the bit setter, a text of the display dialog. Nothing goes out afterwards.
TEST_F(LiveServer, WithoutTheLinkControllersBitSetterAndDisplayDialogRefuse) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    wincheck::clickToolBarButton(kToolbar, kKnopfSteller);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kStellerFenster); }));
    withWorkerStopped([] {
        StellerTabelle[1][0] = 0;
        StellerTabelle[1][1] = 60;
        StellerTabelle[1][2] = 1;
    });
    wincheck::clickToolBarButton(kToolbar, kKnopfAnzeige);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kAnzeigeFenster); }));
    const std::string display =
        desktest::readWithWorkerStopped([] { return VAnzeigeTabelle[1].zweiterText; });
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    const auto said = [](int word) {
        const std::string refusal = languageFileText(698) + languageFileText(word) + " 001";
        const auto lines = desktest::messageLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(refusal) != std::string::npos; });
    };
    // The controller: a step up, the light, F1.
    sliderStepUp(1);
    EXPECT_TRUE(runUntil([&] { return said(201) == 1; }));
    for (int offset : {7, 16}) {
        QWidget* button = plat::gadgetWidget(controllerGadget(1, offset));
        ASSERT_NE(button, nullptr) << offset;
        const long before = said(201);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(runUntil([&] { return said(201) == before + 1; })) << offset;
        EXPECT_EQ(plat::gadgetState(controllerGadget(1, offset)), 0) << offset;
    }
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "0");
    EXPECT_EQ(plat::gadgetState(controllerGadget(1, 3)), 0);
    // The keypad on controller 1: the light, reverse.
    TastaturRegler = 1;
    TastaturAktiv = 1;
    const long beforeKeypad = said(201);
    TastaturKommandoPr(16);
    TastaturKommandoPr(20);
    EXPECT_TRUE(runUntil([&] { return said(201) == beforeKeypad + 2; }));
    TastaturRegler = 0;
    TastaturAktiv = 0;
    // Bit 0 of the bit setter's row 1.
    QWidget* bit = plat::gadgetWidget(kStellerBitErster);
    ASSERT_NE(bit, nullptr);
    QTest::mouseClick(bit, Qt::LeftButton);
    EXPECT_TRUE(runUntil([&] { return said(106) == 1; }));
    // The box shows the bus image's bit again once the worker has refused the press.
    EXPECT_TRUE(runUntil([] { return plat::gadgetState(kStellerBitErster) == 0; }));
    // A text for display 1.
    plat::setGadgetText(kVAnzeigeNummer, "1");
    plat::setGadgetText(kVAnzeigeText, "Gleis 7");
    wincheck::clickGadget(kVAnzeigeSetzen);
    EXPECT_TRUE(runUntil([&] { return said(250) == 1; }));
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    runFor(300);
    withWorkerStopped([&] {
        EXPECT_EQ(busByte(0, 12), 0);
        EXPECT_EQ(busByte(0, 13), 0);
        EXPECT_EQ(busByte(0, 60), 0);
        EXPECT_EQ(ReglerTabelle[1].licht, 0);
        EXPECT_EQ(ReglerTabelle[1].aktuelleStufe, 0);
        EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, display);
    });
    EXPECT_TRUE(copyBusWrites().empty());
    // The server back: none of it goes out; the log-in tells the server which loco stands on
    // controller 1, and nothing else.
    const size_t from = peer_.receivedCount();
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    runFor(500);
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] != 'Y' && !isPutOn(m, 12, 1); }, from), 0u);
    EXPECT_EQ(sentCount([](const Msg& m) { return isPutOn(m, 12, 1); }, from), 1u);
}

// A display text a command writes in an outage could not be reported: it is not taken for the
// server's, and the log-in sends it, so that the server holds what the desk shows.
TEST_F(LiveServer, ADisplayTextWrittenInAnOutageGoesOutAtTheLogIn) {
    start();
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    // As the display command of a running timetable writes it.
    withWorkerStopped([] {
        cmd::displayText(1, "Umleitung");
        VAnzeigeTabelle[1].zweiterText = "Umleitung";
    });
    const auto displayTexts = [this](size_t from) {
        return sentCount(
            [](const Msg& m) {
                return static_cast<uint8_t>(m[0]) == 169 && m[1] == 1 && m[2] == 0 &&
                       std::string(&m[5], std::strlen("Umleitung")) == "Umleitung";
            },
            from);
    };
    const size_t from = peer_.receivedCount();
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntil([&] { return displayTexts(from) == 1; }));
    runFor(300);
    EXPECT_EQ(displayTexts(from), 1u);
    withWorkerStopped([] { EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "Umleitung"); });
}

// The user names another server in the settings and later the first one again: the log-in tells
// neither the text the desk's display shows (it was written for the other server, and would
// overwrite the server's own); a text the user writes for the new server goes out.
TEST_F(LiveServer, ANewServerIsNotToldTheDisplayTextTheOldOneTook) {
    start();
    ASSERT_NO_FATAL_FAILURE(writeDisplayText("Umleitung"));
    ASSERT_TRUE(runUntil([&] { return peer_.displayText(1) == "Umleitung"; }));
    testpeer::ServerPeer other;
    ASSERT_TRUE(desktest::startServingSample(other));
    withWorkerStopped([] { serverTimes.reconnect = 300; });
    ASSERT_NO_FATAL_FAILURE(takeOverServerPort(other.port()));
    ASSERT_TRUE(runUntil([&] { return ServerVerbunden.load() && other.connections() == 1; }));
    ASSERT_NO_FATAL_FAILURE(writeDisplayText("Nur fuer B"));
    ASSERT_TRUE(runUntil([&] { return other.displayText(1) == "Nur fuer B"; }));
    EXPECT_EQ(displayTextsTo(other), 1u);

    const size_t from = peer_.receivedCount();
    ASSERT_NO_FATAL_FAILURE(takeOverServerPort(peer_.port()));
    ASSERT_TRUE(runUntil([&] { return ServerVerbunden.load() && peer_.connections() == 2; }));
    runFor(300);
    EXPECT_EQ(displayTextsTo(peer_, from), 0u);
    EXPECT_EQ(peer_.displayText(1), "Umleitung");
    stopWorker();
    serverDisconnect();
}

// The user names another server that cannot be reached yet and reads the layout meanwhile: it
// shows nothing the old server said (a display text, a block's state). Once the new server is
// there, the old server's display text written by the user goes to it.
TEST_F(LiveServer, ALayoutReadBeforeANewServersLogInShowsNothingOfTheOldOne) {
    peer_.setBlockState(5, 2, "ICE");
    start();
    const std::string fromFile =
        desktest::readWithWorkerStopped([] { return VAnzeigeTabelle[1].zweiterText; });
    ASSERT_NE(fromFile, "Gleis 3");
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return BlockTabelle[5].zustand; }),
              BlockZustandAngefordert);
    peer_.sendDisplayText(1, "Gleis 3");
    ASSERT_TRUE(runUntilRead([] { return VAnzeigeTabelle[1].zweiterText == "Gleis 3"; }));
    testpeer::ServerPeer other;
    ASSERT_TRUE(desktest::startServingSample(other));
    other.stop();
    withWorkerStopped([] { serverTimes.reconnect = 300; });
    ASSERT_NO_FATAL_FAILURE(takeOverServerPort(other.port()));
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    ASSERT_TRUE(runUntilRead([] { return GleisbildGeladen && commandListLength() == 0; }));
    runFor(300);
    withWorkerStopped([&] {
        EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, fromFile);
        EXPECT_NE(BlockTabelle[5].zustand, BlockZustandAngefordert);
        EXPECT_NE(BlockTabelle[5].angezeigteLok, "ICE");
    });

    ASSERT_TRUE(other.restart());
    ASSERT_TRUE(runUntil([&] { return ServerVerbunden.load() && other.connections() == 1; }));
    ASSERT_NO_FATAL_FAILURE(writeDisplayText("Gleis 3"));
    EXPECT_TRUE(runUntil([&] { return other.displayText(1) == "Gleis 3"; }));
    stopWorker();
    serverDisconnect();
}

// With no server named the desk works alone: a click acts on its own diagram, and no link is
// said to be missing. The refusal belongs to a named server whose link is down.
TEST_F(LiveServer, WithNoServerNamedAClickActs) {
    start();
    withWorkerStopped([] {
        ClientServerName.clear();
        serverAddressChanged();
    });
    ASSERT_FALSE(ServerVerbunden.load());
    const int lage = desktest::readWithWorkerStopped([] { return WeicheTabelle[1].lage; });
    click(kTurnout1);
    EXPECT_TRUE(runUntilRead([lage] { return WeicheTabelle[1].lage != lage; }));
    EXPECT_FALSE(desktest::messageLogged(languageFileText(698)));
}

// An LED on a bus bit that a block's LED chain draws too: the server's bus value lights it, and
// the block's redraw after the server's next value does not send its state back as an LED report.
TEST_F(LiveServer, AnLedLitByTheServersBusValueIsNotReportedBack) {
    start();
    const size_t from = peer_.receivedCount();
    peer_.sendBusData(0, 50, 10);
    ASSERT_TRUE(runUntilRead([] { return busByte(0, 50) == 10 && LedTabelle[3].zustand == 1; }));
    peer_.sendBusData(0, 10, 8);
    ASSERT_TRUE(runUntilRead([] { return busByte(0, 10) == 8; }));
    runFor(500);
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'L'; }, from), 0u);
}

// The server's layout is newer but bears the name of the shipped sample: the desk does not fetch
// it and says which file, why and what to do; its link is watched all the same.
TEST_F(LiveServer, ARefusedLayoutIsSaidAndItsLinkIsWatched) {
    ASSERT_TRUE(desktest::serveInstalledSample(peer_));
    testpeer::TextFile layout = desktest::installedSample("Bahnhof.bws"), route;
    layout.created = layout.modified = 2000000000;  // newer than the installed file
    peer_.setLayout(layout, route);
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(ServerVerbunden.load());
    const auto said = [&] {
        return std::count_if(boxes_.begin(), boxes_.end(), [](const std::string& b) {
            return b.find("Bahnhof.bws") != std::string::npos &&
                   b.find(languageFileText(693)) != std::string::npos &&
                   b.find(languageFileText(676)) != std::string::npos;
        });
    };
    EXPECT_EQ(said(), 1);
    EXPECT_FALSE(GleisbildAktuell.load());
    fastWatchdog();
    peer_.stop();
    EXPECT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    // The message window opened now shows what the run logged before.
    wincheck::chooseMenuItem(kHauptMenue, kKnopfMeldung);
    // The server closed the connection: lost at once, before the watchdog's time.
    EXPECT_TRUE(runUntil([] { return desktest::messageLogged(languageFileText(kTextLinkBroken)); }));
    // The server back: the desk logs in again by itself.
    ASSERT_TRUE(peer_.restart());
    EXPECT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
}

// The user fetches the server's layout, which bears the shipped sample's name and the date of the
// file here: the box says why it is not taken, and does not call the server's file newer.
TEST_F(LiveServer, AFetchedLayoutWithAShippedNameIsRefusedWithoutCallingItNewer) {
    start();
    boxes_.clear();
    wincheck::chooseMenuItem(kHauptMenue, kMenueServerGleisbild);
    const auto said = [&](int text) {
        return std::count_if(boxes_.begin(), boxes_.end(), [text](const std::string& b) {
            return b.find("Bahnhof.bws") != std::string::npos &&
                   b.find(languageFileText(text)) != std::string::npos;
        });
    };
    EXPECT_TRUE(runUntil([&] { return said(788) == 1; })) << testing::PrintToString(boxes_);
    EXPECT_EQ(said(693), 0);
}

// A link that is down comes back with the settings' "Apply", though the address did not change.
TEST_F(LiveServer, ApplyInTheSettingsReconnectsALinkThatIsDown) {
    ASSERT_TRUE(desktest::serveInstalledSample(peer_));
    peer_.stop();  // the server is not there when the desk starts
    ASSERT_TRUE(runStartUp());
    ASSERT_FALSE(ServerVerbunden.load());
    ASSERT_TRUE(peer_.restart());
    runFor(1000);
    ASSERT_FALSE(ServerVerbunden.load());  // nothing tries on its own
    wincheck::chooseMenuItem(kHauptMenue, kMenueEinstellungen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kEinstellungenFenster); }));
    wincheck::clickGadget(118);
    EXPECT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
}

// "Apply" while the server is still away: the status bar says it is offline; the log-in that a
// later attempt makes takes that away.
TEST_F(LiveServer, TheLogInAfterAFailedAttemptTakesTheOfflineAway) {
    ASSERT_TRUE(desktest::serveInstalledSample(peer_));
    peer_.stop();
    ASSERT_TRUE(runStartUp());
    MeldungFensterPr();
    withWorkerStopped([] { serverTimes.reconnect = 300; });  // the worker's reconnection reads it
    wincheck::chooseMenuItem(kHauptMenue, kMenueEinstellungen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kEinstellungenFenster); }));
    wincheck::clickGadget(118);
    const std::string failed = languageFileText(780) + "  " + languageFileText(563) + "127.0.0.1";
    ASSERT_TRUE(runUntil([&failed] { return desktest::messageLogged(failed); }));
    ASSERT_TRUE(runUntil([] { return plat::statusBarText(kStatusLeiste, 4) == languageFileText(783); }));
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntil([] { return plat::statusBarText(kStatusLeiste, 4).empty(); }));
}

// The server closes the link without a word (it is restarted): the desk counts the link as lost
// at once, long before its watchdog's time, says so, refuses a click meanwhile and logs in again
// by itself.
TEST_F(LiveServer, ALinkTheServerClosesIsLostAtOnce) {
    start();
    ASSERT_TRUE(peer_.restart());
    // The watchdog would wait 40 s after the log-in: the closed connection is noticed at once.
    EXPECT_TRUE(runUntil([] { return !ServerVerbunden.load(); }, 2000));
    EXPECT_TRUE(runUntil([] { return desktest::messageLogged(languageFileText(kTextLinkBroken)); }));
    const int before = busByte(0, 20);
    const size_t from = peer_.receivedCount();
    EXPECT_TRUE(switchingNeedsServer(203, 1));
    withWorkerStopped([] { WeicheSchaltenPr(1, 2, 6); });
    EXPECT_EQ(busByte(0, 20), before);
    EXPECT_TRUE(runUntil([] { return ServerVerbunden.load(); }, 20000));
    runFor(300);
    EXPECT_EQ(sentCount([](const Msg& m) { return isBus(m, 0, 20); }, from), 0u);
}

// A desk that could not look at its link for longer than the watch (a busy machine, a long
// start-up after the log-in) finds the server's keep-alives waiting: the server has not gone
// silent, and the link stays.
TEST_F(LiveServer, KeepAlivesWaitingUnreadAreNoSilence) {
    start();
    fastWatchdog();
    const int connections = peer_.connections();
    // The worker kept from its next cycle, as a loaded machine keeps it (not stopped: a stop
    // holds the watch for its length).
    {
        std::lock_guard<plat::RecursiveLock> held(workerTablesLock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }
    runFor(1000);
    EXPECT_TRUE(ServerVerbunden.load());
    EXPECT_EQ(peer_.connections(), connections);
    EXPECT_FALSE(desktest::messageLogged(languageFileText(486)));
}

// The status bar's server field: its popup names the server this desk is a client of, and its
// item opens the settings on the network tab.
TEST_F(LiveServer, TheServerPopupShowsTheClientsServerAndOpensTheNetworkTab) {
    start();
    QWidget* bar = plat::statusBarWidget(kStatusLeiste);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(120, bar->height() / 2));
    runFor(100);
    EXPECT_EQ(plat::menuItemText(kServerPopupErster, kServerPopupLetzter),
              languageFileText(563) + "127.0.0.1" + languageFileText(564) + std::to_string(peer_.port()));
    QAction* item = plat::menuItemAction(kServerPopupErster, kServerPopupLetzter);
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kEinstellungenFenster); }));
    EXPECT_EQ(plat::gadgetState(kEinstellungenPanel), 8);
    EXPECT_EQ(plat::gadgetText(184), "127.0.0.1");  // the network tab's server field
    // The same item with the window open shows that tab again rather than closing the window.
    plat::setGadgetState(kEinstellungenPanel, 2);
    item->trigger();
    runFor(100);
    EXPECT_TRUE(plat::windowExists(kEinstellungenFenster));
    EXPECT_EQ(plat::gadgetState(kEinstellungenPanel), 8);
}

// After a reconnection the server's layout is newer than the one here: the desk asks whether to
// copy it. The server sends it on its own while the question is open: the question goes, and
// the layout it sent is loaded, not asked for once more.
TEST_F(LiveServer, AQuestionGoesWhenTheServerSendsTheLayoutItAsksFor) {
    ASSERT_TRUE(desktest::serveInstalledSample(peer_));
    testpeer::TextFile layout = desktest::installedSample("Strecke.bws"), route;
    layout.created = layout.modified = 1700000000;
    plat::writeLines("Stellwerk/Strecke.bws", layout.lines);
    plat::setFileDates("Stellwerk/Strecke.bws", layout.created, layout.modified);
    peer_.setLayout(layout, route);
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(GleisbildAktuell.load());
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    // Changed on the server meanwhile.
    layout.modified = 1800000000;
    layout.lines.push_back("1238, 1, 1, 1, 1,");  // one more line, so the file tells which arrived
    peer_.setLayout(layout, route);
    bool asked = false, gone = false;
    size_t atQuestion = 0;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        if (!c.stillAsked) return a;
        asked = true;
        atQuestion = peer_.receivedCount();
        peer_.announceLayout();  // the server sends it while the user still reads the question
        const plat::DueTime end = plat::DueTime::after(8000);
        while (c.stillAsked() && !end.passed()) plat::sleepMs(20);
        gone = !c.stillAsked();
        a.code = gone ? plat::IdCancel : plat::IdNo;
        return a;
    });
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([&] { return asked; }, 8000));
    EXPECT_TRUE(gone);
    EXPECT_TRUE(runUntil([] { return plat::equalsIgnoreCase(loadedLayoutName, "Stellwerk\\Strecke.bws"); }));
    runFor(500);
    EXPECT_EQ(GleisbildVomServerHolen.load(), 0);
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'D' && m[1] == 1; }, atQuestion), 0u);
    std::vector<std::string> lines;
    ASSERT_EQ(plat::readLines("Stellwerk/Strecke.bws", lines), plat::FileStatus::Ok);
    EXPECT_EQ(lines.back(), layout.lines.back());
}

// The keys a text field uses act on the field: Ctrl+A in the route combo's text or in the
// settings' port field selects the text, and neither starts the timetable nor sends a thing;
// the keypad's arrow hook leaves a field its arrows. The main window starts with its keys its own.
TEST_F(LiveServer, KeysOfATextFieldStayInTheField) {
    start();
    QComboBox* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(kFahrstrassenCombo));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), combo);
    EXPECT_NE(QApplication::focusWidget(), combo->lineEdit());
    const size_t from = peer_.receivedCount();
    const auto ctrlA = [](QWidget* field) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        runFor(200);
    };
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(combo->lineEdit(), "001");
    ctrlA(combo->lineEdit());
    EXPECT_EQ(combo->lineEdit()->selectedText().toStdString(), "001");
    wincheck::chooseMenuItem(kHauptMenue, kMenueEinstellungen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kEinstellungenFenster); }));
    QWidget* port = plat::gadgetWidget(185);
    ASSERT_NE(port, nullptr);
    ctrlA(port);
    wincheck::clickGadget(119);  // closed without taking anything over
    runFor(200);
    EXPECT_FALSE(toolbarButtonDown(kKnopfFahrplan));
    EXPECT_EQ(sentCount([](const Msg&) { return true; }, from), 0u);

    // The keypad's controller has its window: the arrows in a text field stay the field's.
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(controllerWindow(1)); }));
    TastaturRegler = 1;
    plat::installKeyHook([](int message, int key) { return TastaturHookPr(0, message, key) == 1; });
    desktest::MainWindowMessages posted;
    posted.values(FensterMeldungTasteHoch);  // what came before is read and forgotten
    posted.forget();
    plat::activateWindow(kHauptFenster);
    ASSERT_TRUE(QTest::qWaitForWindowActive(plat::windowWidget(kHauptFenster), 2000));
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    runFor(50);
    ASSERT_TRUE(QApplication::focusWidget() == combo || QApplication::focusWidget() == combo->lineEdit());
    QTest::keyClick(combo->lineEdit(), Qt::Key_Up);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Left);
    EXPECT_TRUE(posted.values(FensterMeldungTasteHoch).empty());
    EXPECT_TRUE(posted.values(FensterMeldungTasteLinks).empty());
    plat::installKeyHook(nullptr);
    TastaturRegler = 0;
}

// The server sends `count` values on bus 0 `address`: the worker evaluates them one a cycle
// while the test goes on.
void sendValues(testpeer::ServerPeer& peer, int address, int count) {
    for (int i = 0; i < count; ++i) peer.sendBusData(0, address, i & 0x1F);
}

// A left click on row `row` of the loco list window.
void clickLocoListRow(int row) {
    auto* list = qobject_cast<QTreeWidget*>(plat::gadgetWidget(kLokListe));
    ASSERT_NE(list, nullptr);
    const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// A loco chosen in the loco list window goes onto the empty controller while the worker
// evaluates the server's values on that loco's address: the assignment rewrites the controller
// and the address index with the worker stopped (the thread sanitizer sees no race).
TEST_F(LiveServer, ALocoChosenInTheLocoListIsAssignedBesideNoRunningWorker) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    openEmptiedController(1, "BR 212 001");
    LokListeFensterPr(1);
    ASSERT_TRUE(runUntil([] { return plat::countGadgetItems(kLokListe) > 0; }));
    sendValues(peer_, 12, 80);
    runFor(50);
    clickLocoListRow(0);
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].lokName == "BR 212 001"; }));
    EXPECT_TRUE(controllerMasked(1));
    sendValues(peer_, 12, 80);
    peer_.sendBusData(0, 12, 7);
    EXPECT_TRUE(runUntilRead([] { return ReglerTabelle[1].aktuelleStufe == 7; }));
}

// Taking over the multiple-traction window while the worker follows the lead's values: the sets
// change with the worker stopped, and the coupled loco follows the set taken over.
TEST_F(LiveServer, TakingOverMultipleTractionChangesTheSetsBesideNoRunningWorker) {
    writeDatabase({{"Lead", 12, 0, 0}, {"Folger", 14, 0, 0}}, peer_);
    start();
    wincheck::clickToolBarButton(kToolbar, kKnopfDoppeltraktion);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kDoppeltraktionFenster); }));
    plat::setGadgetState(513, 1);
    plat::setGadgetText(481, "Lead");
    plat::setGadgetText(489, "Folger");
    plat::setGadgetState(521, 1);
    sendValues(peer_, 12, 80);
    runFor(50);
    wincheck::clickGadget(479);
    ASSERT_TRUE(runUntil([] { return !plat::windowExists(kDoppeltraktionFenster); }));
    sendValues(peer_, 12, 40);
    peer_.sendBusData(0, 12, 0x05);
    EXPECT_TRUE(runUntilRead([] { return busByte(0, 12) == 0x05 && busByte(0, 14) == 0x05; }));
}

// The refusal word of a switching without the link, for object word `word` and number 1.
long refusalsSaid(int word, int number = 1) {
    const std::string refusal =
        languageFileText(698) + languageFileText(word) + " " + plat::zeroPad(number, 3);
    const auto lines = desktest::messageLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(refusal) != std::string::npos; });
}

// Without the link a controller's loco is neither changed nor taken off, nor put on an empty
// controller from the loco list: each is refused with the word, the combo names the loco the
// controller keeps, and after the link is back nothing of it reaches the server.
TEST_F(LiveServer, WithoutTheLinkAControllersLocoIsNeitherChangedNorTakenOff) {
    writeDatabase({{"BR 212 001", 12, 0, 0}, {"BR 64 118", 14, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    openEmptiedController(2, "BR 64 118");
    LokListeFensterPr(1);
    ASSERT_TRUE(runUntil([] { return plat::countGadgetItems(kLokListe) > 0; }));
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    const size_t from = peer_.receivedCount();

    // Another name in controller 1's combo, and the focus leaves it.
    const int combo = controllerGadget(1, 1);
    plat::activateWindow(controllerWindow(1));
    ASSERT_TRUE(QTest::qWaitForWindowActive(plat::windowWidget(controllerWindow(1)), 2000));
    plat::setActiveGadget(combo);
    runFor(50);
    plat::setGadgetText(combo, "BR 64 118");
    plat::setActiveGadget(controllerGadget(1, 3));
    EXPECT_TRUE(runUntil([] { return refusalsSaid(201) == 1; }));
    runFor(200);
    EXPECT_EQ(plat::gadgetText(combo), "BR 212 001");
    EXPECT_TRUE(
        runUntilRead([] { return ReglerTabelle[1].lokName == "BR 212 001" && commandListLength() == 0; }));

    // The loco list's choice for the empty controller 2.
    clickLocoListRow(1);
    EXPECT_TRUE(runUntil([] { return refusalsSaid(201, 2) == 1; }));
    EXPECT_FALSE(controllerMasked(2));
    EXPECT_TRUE(plat::trimBlanks(plat::gadgetText(controllerGadget(2, 1))).empty());

    // Controller 1's close box.
    plat::windowWidget(controllerWindow(1))->close();
    EXPECT_TRUE(runUntil([] { return refusalsSaid(201) == 2; }));
    EXPECT_TRUE(plat::windowExists(controllerWindow(1)));
    EXPECT_TRUE(controllerMasked(1));

    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    runFor(500);
    EXPECT_EQ(sentCount(isRelease, from), 0u);
    // The log-in tells the server the loco controller 1 kept, and no other.
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'r' && m[2] == 10 && !isPutOn(m, 12, 1); }, from),
              0u);
    EXPECT_TRUE(
        runUntilRead([] { return ReglerTabelle[1].lokName == "BR 212 001" && ReglerTabelle[1].belegt; }));
}

// Without the link the block dialog's "set loco" and "clear" are refused with the word a click on
// the block gets; nothing goes to the server when it is back.
TEST_F(LiveServer, WithoutTheLinkTheBlockDialogsLocoButtonsAreRefused) {
    start();
    wincheck::clickToolBarButton(kToolbar, kKnopfBlock);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kBlockFenster); }));
    plat::setGadgetText(kBlockNummerFeld, "1");
    plat::setGadgetText(kBlockLokCombo, "ICE");
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    const size_t from = peer_.receivedCount();
    for (int mode : {1, 2}) {
        wincheck::clickGadget(kBlockLokKnopfErster + mode - 1);
        EXPECT_TRUE(runUntil([mode] { return refusalsSaid(202) == mode; })) << mode;
    }
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    runFor(300);
    EXPECT_EQ(sentCount([](const Msg& m) { return m[0] == 'B'; }, from), 0u);
}

// A controller window closed with its loco and opened again from the tool bar during an outage
// would put the stored loco on the controller, which goes to the server: the opening is refused
// with the word, the loco stays stored, and once the link is back the same button opens the
// window with its loco, told to the server.
TEST_F(LiveServer, WithoutTheLinkAControllerWithAStoredLocoIsNotOpened) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    plat::windowWidget(controllerWindow(1))->close();
    ASSERT_TRUE(runUntil([] { return !plat::windowExists(controllerWindow(1)); }));
    ASSERT_TRUE(runUntilRead([] { return !ReglerTabelle[1].belegt && commandListLength() == 0; }));
    fastWatchdog();
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    const size_t from = peer_.receivedCount();
    wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
    EXPECT_TRUE(runUntil([] { return refusalsSaid(201) == 1; }));
    runFor(200);
    EXPECT_FALSE(plat::windowExists(controllerWindow(1)));
    EXPECT_FALSE(controllerMasked(1));
    withWorkerStopped([] {
        EXPECT_EQ(ReglerTabelle[1].lokName, "BR 212 001");
        EXPECT_EQ(ReglerTabelle[1].belegt, 0);
    });
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
    ASSERT_TRUE(runUntil([] { return plat::windowExists(controllerWindow(1)); }));
    EXPECT_TRUE(
        runUntilRead([] { return ReglerTabelle[1].belegt && ReglerTabelle[1].lokName == "BR 212 001"; }));
    EXPECT_TRUE(runUntil([&] {
        return sentCount([](const Msg& m) { return m[0] == 'r' && m[2] == 10 && m[5] == 1; }, from) == 1;
    }));
    EXPECT_EQ(refusalsSaid(201), 1);
}

// The ramp of an automatic run (a timetable's speed command starts the same) and an uncoupling
// job running when the link drops are held: no step is written, sent or shown as driven, the word
// names each loco's address once. After the log-in the ramp goes on from the server's byte and
// the uncoupling ends with its stop byte.
TEST_F(LiveServer, WithoutTheLinkAnAutomaticRunsRampAndAnUncouplingAreHeld) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    fastWatchdog();
    // Towards step 20 with a step every 840 ms; the uncoupling of the loco on address 14.
    withWorkerStopped([] {
        BeschleunigungSetzenPr(12, 20, 20, 255, 0);
        startUncoupling("V 60", 14, 0);
    });
    ASSERT_TRUE(runUntilRead([] { return (busByte(0, 12) & 31) >= 2 && (busByte(0, 14) & 31) >= 1; }));
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    int stood = 0, uncoupling = 0;
    withWorkerStopped([&] {
        stood = busByte(0, 12) & 31;
        uncoupling = busByte(0, 14);
    });
    EXPECT_TRUE(runUntil([] { return refusalsSaid(229, 12) == 1 && refusalsSaid(229, 14) == 1; }, 3000));
    runFor(2500);  // longer than the uncoupling's longest pause
    withWorkerStopped([&] {
        EXPECT_EQ(busByte(0, 12) & 31, stood);
        EXPECT_EQ(busByte(0, 14), uncoupling);
        EXPECT_EQ(ReglerTabelle[1].rampeAktiv, 0);
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        EXPECT_EQ(BeschleunigungListe.size(), 1U);
        EXPECT_EQ(EntkuppelnListe.size(), 1U);
    });
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 4)), std::to_string(stood));
    peer_.setBusValue(0, 12, 0);
    peer_.setBusValue(0, 14, 0x45);  // light on, step 5 as the server has it
    const size_t from = peer_.receivedCount();
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    // From the server's 0, not from the step where the outage cut it.
    const auto first12 = [&]() -> int {
        const std::vector<Msg> all = peer_.received();
        for (size_t i = from; i < all.size(); ++i)
            if (isSx1Loco(all[i], 12)) return static_cast<uint8_t>(all[i][3]);
        return -1;
    };
    ASSERT_TRUE(runUntil([&] { return first12() >= 0; }, 3000));
    EXPECT_EQ(first12() & 31, 1);
    const auto uncouplingSent = [](const Msg& m) { return isBusData(m, 0, 14); };
    EXPECT_TRUE(runUntil([&] { return sentCount(uncouplingSent, from) > 0; }));
    runFor(2500);
    withWorkerStopped([] {
        EXPECT_GE(busByte(0, 12) & 31, 2);
        EXPECT_EQ(busByte(0, 14), 0x40);
        EXPECT_TRUE(EntkuppelnListe.empty());
    });
    EXPECT_EQ(sentCount(uncouplingSent, from), 1U);
    EXPECT_EQ(refusalsSaid(229, 12), 1);
    EXPECT_EQ(refusalsSaid(229, 14), 1);
    withWorkerStopped(clearRampLists);  // the ramp towards 20 is no later test's
}

// A brake of an automatic run (started once by the route code) cut by an outage while the server
// kept the loco running: after the log-in the brake goes on to a standstill.
TEST_F(LiveServer, ABrakeCutByAnOutageGoesOnAfterTheLogIn) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    fastWatchdog();
    peer_.sendLocoSx1(12, 20);
    ASSERT_TRUE(runUntilRead([] { return (busByte(0, 12) & 31) == 20; }));
    withWorkerStopped([] { BeschleunigungSetzenPr(12, 0, 5, 255, 0); });
    ASSERT_TRUE(runUntilRead([] { return (busByte(0, 12) & 31) <= 18; }));
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    int stood = 0;
    withWorkerStopped([&] { stood = busByte(0, 12) & 31; });
    ASSERT_GT(stood, 5);
    runFor(500);
    peer_.setBusValue(0, 12, stood);  // the server kept the loco running at the step last sent
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    EXPECT_TRUE(runUntilRead([] { return busByte(0, 12) == 0; }, 10000));
    EXPECT_TRUE(runUntilRead([] {
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        return BeschleunigungListe.empty();
    }));
}

// A DCC loco halted on its controller holds the speed commands to its slot back for a while, and
// the server's slot report holds the controller's speed reports back: both belong to the slot the
// loco had. A database arrival gives the controller its loco afresh in another slot, and a speed
// the user then chooses goes out (the clock is held: a hold that survived would hold for good).
TEST_F(LiveServer, ADatabaseArrivalEndsTheSlotHoldsOfTheControllers) {
    writeDatabase({{"V 100", 0, 2, 300}}, peer_);
    start();
    peer_.sendComStatus(1, 5);  // the command station runs
    ASSERT_TRUE(runUntil([] { return ComZustandLetzter.load() == 5; }));
    controllerWith(1, "V 100");
    int slot = 255;
    ASSERT_TRUE(runUntilRead([&] { return (slot = ReglerTabelle[1].slot) < 32; }));
    const testclock::HeldClock held;
    QWidget* stop = plat::gadgetWidget(controllerGadget(1, 9));
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(
        runUntilRead([] { return ReglerTabelle[1].slotSperrzeit.isSet() && commandListLength() == 0; }));
    peer_.sendSlotState(2, slot, 1, 0, 0, 0, 0);
    runFor(300);
    const size_t from = peer_.receivedCount();
    peer_.setLocoDbRecords(locoRecords({{"V 100", 0, 2, 300}, {"V 200", 0, 2, 301}}));
    peer_.sendLocoDb();
    // The database arrival is taken up on the window thread: the test's loop runs meanwhile.
    const auto logIn = [](const Msg& m) { return m[0] == 'r' && m[2] == 1 && m[5] == 1; };
    ASSERT_TRUE(runUntil([&] { return sentCount(logIn, from) > 0; }));
    ASSERT_TRUE(runUntilRead([&] { return ReglerTabelle[1].slot < 32 && ReglerTabelle[1].slot != slot; }));
    ASSERT_TRUE(runUntil([] { return commandListLength() == 0; }));
    runFor(300);
    const size_t before = peer_.receivedCount();
    sliderStepUp(1);
    const auto speed = [](const Msg& m) { return m[0] == 'r' && m[1] == 1 && m[2] == 4; };
    EXPECT_TRUE(runUntil([&] { return sentCount(speed, before) > 0; }, 3000));
}

// A controller ramp under way when a database arrival moves its loco to another address: the ramp
// ends, and no step goes out for the old address afterwards.
TEST_F(LiveServer, ADatabaseArrivalEndsTheRampOfAControllerWhoseLocoMoved) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    QWidget* option = plat::gadgetWidget(controllerGadget(1, 11));
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].rampe == 1; }));
    withWorkerStopped([] { ReglerTabelle[1].verzoegerung = 20; });
    for (int i = 0; i < 10; ++i) {
        sliderStepUp(1);
        runFor(60);
    }
    // A click on the step display drives to the chosen step: a ramp, a step every 840 ms.
    QWidget* win = plat::windowWidget(controllerWindow(1));
    QWidget* at = win->childAt(QPoint(50, 64));
    ASSERT_NE(at, nullptr);
    QTest::mouseClick(at, Qt::LeftButton, Qt::NoModifier, at->mapFrom(win, QPoint(50, 64)));
    ASSERT_TRUE(runUntilRead([] { return (busByte(0, 12) & 31) >= 2; }));
    peer_.setLocoDbRecords(locoRecords({{"BR 212 001", 30, 0, 0}}));
    peer_.sendLocoDb();
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].adresse == 30 && commandListLength() == 0; }));
    const size_t from = peer_.receivedCount();
    runFor(2500);
    EXPECT_EQ(sentCount([](const Msg& m) { return isSx1Loco(m, 12); }, from), 0U);
    withWorkerStopped([] {
        EXPECT_EQ(ReglerTabelle[1].beschleunigung, 0);
        EXPECT_EQ(ReglerTabelle[1].rampeAktiv, 0);
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        EXPECT_TRUE(BeschleunigungListe.empty());
    });
}

// A controller ramp cut by an outage; the server has the loco standing when the link returns. The
// controller shows 0 and has nothing chosen: a click on its step display drives nothing.
TEST_F(LiveServer, AfterAReconnectionARampControllerHasNoHiddenChosenStep) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    QTest::mouseClick(plat::gadgetWidget(controllerGadget(1, 11)), Qt::LeftButton);
    ASSERT_TRUE(runUntilRead([] { return ReglerTabelle[1].rampe == 1; }));
    withWorkerStopped([] { ReglerTabelle[1].verzoegerung = 20; });
    fastWatchdog();
    for (int i = 0; i < 10; ++i) {
        sliderStepUp(1);
        runFor(60);
    }
    QWidget* win = plat::windowWidget(controllerWindow(1));
    const auto clickStepDisplay = [win] {
        QWidget* at = win->childAt(QPoint(50, 64));
        ASSERT_NE(at, nullptr);
        QTest::mouseClick(at, Qt::LeftButton, Qt::NoModifier, at->mapFrom(win, QPoint(50, 64)));
    };
    clickStepDisplay();
    ASSERT_TRUE(runUntilRead([] { return (busByte(0, 12) & 31) >= 2; }));
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    runFor(500);
    peer_.setBusValue(0, 12, 0);
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    ASSERT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 4)) == "0"; }));
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "0");
    const size_t from = peer_.receivedCount();
    clickStepDisplay();
    runFor(1500);
    EXPECT_EQ(sentCount([](const Msg& m) { return isSx1Loco(m, 12); }, from), 0U);
    withWorkerStopped([] {
        EXPECT_EQ(busByte(0, 12), 0);
        EXPECT_EQ(ReglerTabelle[1].beschleunigung, 0);
    });
}

// ---- the bus monitor and Ctrl+H -------------------------------------------------------------

// Bit `bit` (0 the lowest) of `address` on the open bus monitor's canvas, clicked as the user
// clicks it.
void clickBusMonitorBit(int address, int bit) {
    QWidget* canvas = plat::gadgetWidget(kBusMonitorFeld);
    ASSERT_NE(canvas, nullptr);
    const QPoint at(31 + 100 * (address % 5) + 7 * (7 - bit) + 2, 18 + 14 * (address / 5) + 4);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
}

long linesSaying(const std::string& part) {
    const auto lines = desktest::messageLines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A bit clicked on the bus monitor goes to the server and into the bus image, and the objects on
// it follow as they follow any value the desk writes: turnout 1 moves, controller 1's SX1 loco
// shows its new step.
TEST_F(LiveServer, ABitOfTheBusMonitorGoesToTheServerAndItsObjectsFollow) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    BusMonitorFensterPr();
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kBusMonitorFenster); }));
    const int lage = desktest::readWithWorkerStopped([] { return WeicheTabelle[1].lage; });
    const size_t from = peer_.receivedCount();
    clickBusMonitorBit(20, 0);  // turnout 1's bit
    EXPECT_TRUE(runUntilRead([&] { return busByte(0, 20) == 1 && WeicheTabelle[1].lage != lage; }));
    EXPECT_GE(peer_.waitFor([](const Msg& m) { return isBus(m, 0, 20) && m[2] == 1; }, 3000, from), 0);
    clickBusMonitorBit(12, 0);  // the loco's speed step 1
    EXPECT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "1"; }));
    EXPECT_GE(peer_.waitFor([](const Msg& m) { return isBus(m, 0, 12) && m[2] == 1; }, 3000, from), 0);
}

// Without the link a bit of the bus monitor is refused with the word every input gets: no byte
// turns red, the bus image stays. After the log-in the monitor shows the server's byte, changed
// while the desk was away, though no change passed its list.
TEST_F(LiveServer, TheBusMonitorRefusesWithoutTheLinkAndShowsTheServersBytesAfterTheLogIn) {
    start();
    fastWatchdog();
    BusMonitorFensterPr();
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kBusMonitorFenster); }));
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    clickBusMonitorBit(20, 0);
    const std::string refusal =
        languageFileText(698) + languageFileText(219) + " 0, " + languageFileText(211) + " 020";
    EXPECT_TRUE(runUntil([&] { return linesSaying(refusal) == 1; }));
    runFor(200);
    withWorkerStopped([] { EXPECT_EQ(busByte(0, 20), 0); });
    EXPECT_EQ(BusMonitorZellenTabelle[0][20].wert, 0);
    EXPECT_EQ(BusMonitorZellenTabelle[0][20].highlighted, 0);
    peer_.setBusValue(0, 20, 0x04);  // the server's byte changed meanwhile
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    ASSERT_TRUE(runUntilRead([] { return busByte(0, 20) == 0x04; }));
    // The loop's refresh point brings the monitor up (a pass whose worker holds the tables
    // leaves it for the next one).
    EXPECT_TRUE(runUntil([] { return BusMonitorZellenTabelle[0][20].wert == 0x04; }));
    EXPECT_TRUE(runUntil([] { return views::differences().empty(); }));
}

// The open bus monitor offers a bus the settings window has just put into use, and the option's
// tooltip names the port it was put on.
TEST_F(LiveServer, TheOpenBusMonitorOffersABusJustPutIntoUse) {
    start();
    BusMonitorFensterPr();
    ASSERT_TRUE(runUntil([] { return plat::windowExists(kBusMonitorFenster); }));
    ASSERT_FALSE(plat::gadgetEnabled(kBusMonitorBusErster + 3));
    // What taking the settings over does: bus 3 in use, on port 2 (with the worker standing, as
    // its bus writes read the assignment).
    withWorkerStopped([] {
        BusZuordnungTabelle[3].aktiv = 1;
        BusZuordnungTabelle[3].port = 2;
    });
    mainLoopStep(1);  // the loop's refresh point
    EXPECT_TRUE(plat::gadgetEnabled(kBusMonitorBusErster + 3));
    const std::string tip = plat::gadgetToolTip(kBusMonitorBusErster + 3);
    EXPECT_EQ(tip.substr(tip.size() - 2), " 2") << "the option's tooltip says \"" << tip << "\"";
    EXPECT_TRUE(views::differences().empty());
    withWorkerStopped([] {
        BusZuordnungTabelle[3].aktiv = 0;
        BusZuordnungTabelle[3].port = 0;
    });
}

// Ctrl+H stops every moving loco through the server: the controller shows step 0 and the server
// hears the byte. Without the link the key is refused as a whole, with the word, and every loco
// keeps its step on the screen.
TEST_F(LiveServer, CtrlHStopsTheLocosThroughTheServerAndIsRefusedWithoutIt) {
    writeDatabase({{"BR 212 001", 12, 0, 0}}, peer_);
    start();
    controllerWith(1, "BR 212 001");
    fastWatchdog();
    peer_.setBusValue(0, 12, 0x05);  // the loco runs, as the server has it
    peer_.sendBusData(0, 12, 0x05);
    ASSERT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "5"; }));
    QWidget* main = plat::windowWidget(kHauptFenster);
    ASSERT_NE(main, nullptr);
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    plat::activateWindow(kHauptFenster);
    QTest::keyClick(main, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(runUntil([] { return linesSaying(languageFileText(698) + languageFileText(769)) == 1; }));
    runFor(200);
    EXPECT_EQ(plat::gadgetText(controllerGadget(1, 2)), "5");
    withWorkerStopped([] { EXPECT_EQ(busByte(0, 12), 0x05); });
    ASSERT_TRUE(peer_.restart());
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    ASSERT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "5"; }));
    const size_t from = peer_.receivedCount();
    QTest::keyClick(main, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(runUntil([] { return plat::gadgetText(controllerGadget(1, 2)) == "0"; }));
    EXPECT_GE(peer_.waitFor([](const Msg& m) { return isBus(m, 0, 12) && m[2] == 0; }, 3000, from), 0);
}

// A log-in to a server whose running timetable is the one loaded here logs it once: a reconnect
// does not report it loaded again.
TEST_F(LiveServer, TheRunningTimetableIsLoggedOnceAcrossReconnects) {
    peer_.setRunningTimetable("Bahnhof.fp3");
    start();
    fastWatchdog();
    const std::string loaded = languageFileText(400) + "Bahnhof.fp3" + languageFileText(402);
    ASSERT_TRUE(runUntil([&] { return linesSaying(loaded) >= 1; }));
    runFor(300);
    const long before = linesSaying(loaded);
    for (int i = 0; i < 2; ++i) {
        const int c = peer_.connections();
        peer_.dropConnection();
        ASSERT_TRUE(runUntil([&] { return peer_.connections() > c && ServerVerbunden.load(); }));
        runFor(300);
    }
    EXPECT_EQ(linesSaying(loaded), before);
}

// A push button clicked while the link breaks on the way: its report does not go out, so the log
// holds no line of it switching, only the lost link; the button stays off, as the server has it.
// With the link, the same click is logged once.
TEST_F(LiveServer, AClickWhoseSendFailsIsNotLoggedAsDone) {
    start();
    const std::string switched = languageFileText(206) + " 1/";  // push button 1 has a name
    plat::failNextTcpSendsForTest(1);
    click(kButton1);
    ASSERT_TRUE(runUntil([] { return desktest::messageLogged(languageFileText(kTextLinkBroken)); }));
    runFor(300);
    plat::failNextTcpSendsForTest(0);
    EXPECT_EQ(linesSaying(switched), 0);
    withWorkerStopped([] { EXPECT_EQ(TasterTabelle[1].zustand, 0); });
    ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }, 20000));
    click(kButton1);
    EXPECT_TRUE(runUntil([&] { return linesSaying(switched) == 1; }));
    EXPECT_TRUE(runUntilRead([] { return TasterTabelle[1].zustand == 1; }));
}

// A signal and an LED clicked while the link breaks on the way: neither is logged as set, and
// each shows what the server has.
TEST_F(LiveServer, ASignalOrLedWhoseSendFailsIsNotLoggedAsSet) {
    struct Row {
        QPoint place;
        std::string line;
    };
    start();
    const Row rows[] = {{kSignal1, languageFileText(380) + "001"}, {kLed1, "LED 0001"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        int bild = 0, zustand = 0;
        withWorkerStopped([&] {
            bild = SignalTabelle[1].bild;
            zustand = LedTabelle[1].zustand;
        });
        const long before = linesSaying(r.line);
        plat::failNextTcpSendsForTest(1);
        click(r.place);
        ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
        runFor(300);
        plat::failNextTcpSendsForTest(0);
        EXPECT_EQ(linesSaying(r.line), before);
        withWorkerStopped([&] {
            EXPECT_EQ(SignalTabelle[1].bild, bild);
            EXPECT_EQ(LedTabelle[1].zustand, zustand);
        });
        ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }, 20000));
    }
}

}  // namespace
RXV_GUI_TEST_MAIN

// A server's state answers at the log-in are the state, whatever its bus image said before
// them: a lamp it names lit, a push button it names on and a block it names occupied show so,
// though their bits in the bus image it sent first are 0.
TEST_F(LiveServer, TheLogInsStateAnswersStandOverTheBusImageSentBeforeThem) {
    peer_.setLedState(1, 1);
    peer_.setButtonState(1, 1);
    peer_.setBlockState(2, 1, "ZugA");
    start();
    withWorkerStopped([] {
        EXPECT_EQ(LedTabelle[1].zustand, 1);
        EXPECT_EQ(TasterTabelle[1].zustand, 1);
        EXPECT_EQ(BlockTabelle[2].zustand, BlockZustandBelegt);
        EXPECT_EQ(BlockTabelle[2].angezeigteLok, "ZugA");
    });
}

// The start loads no layout without the server, and the log says why: a user who answered No to
// the connection is not told that the server does not answer, as one whose server is down is.
class LiveServerStartDeclined : public LiveServer {
  protected:
    void startAnswering(int answer, bool serverRuns) {
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        if (!serverRuns) peer_.stop();
        plat::setRequesterAnswerHook([answer](const plat::RequesterCall& call) {
            plat::RequesterAnswer a;
            a.code = (call.flags & plat::MbYesNo) == plat::MbYesNo ? answer : plat::IdOk;
            return a;
        });
        ASSERT_TRUE(runStartUp());
        MeldungFensterPr();
        EXPECT_FALSE(ServerVerbunden.load());
        EXPECT_FALSE(GleisbildGeladen);
        EXPECT_TRUE(desktest::messageLogged(languageFileText(184)));
    }
};

TEST_F(LiveServerStartDeclined, NoToTheConnectionIsNotAServerThatDoesNotAnswer) {
    ASSERT_NO_FATAL_FAILURE(startAnswering(plat::IdNo, true));
    EXPECT_TRUE(desktest::messageLogged(languageFileText(187)));
    EXPECT_FALSE(desktest::messageLogged(languageFileText(183)));
    EXPECT_EQ(peer_.connections(), 0);
    // The status bar keeps the last line: it stands whole inside the main window.
    const QString said = QString::fromStdString(languageFileText(187));
    ASSERT_TRUE(runUntil(
        [&] { return QString::fromStdString(plat::statusBarText(kStatusLeiste, 6)).endsWith(said); }));
    QWidget* bar = plat::statusBarWidget(kStatusLeiste);
    ASSERT_NE(bar, nullptr);
    const QString shown = QString::fromStdString(plat::statusBarText(kStatusLeiste, 6));
    QLabel* field = nullptr;
    for (QLabel* l : bar->findChildren<QLabel*>())
        if (l->text() == shown) field = l;
    ASSERT_NE(field, nullptr);
    const int end = field->mapTo(bar, QPoint(field->fontMetrics().horizontalAdvance(shown), 0)).x();
    EXPECT_LE(end, bar->contentsRect().right());
}

TEST_F(LiveServerStartDeclined, AServerThatCannotBeReachedDoesNotAnswer) {
    ASSERT_NO_FATAL_FAILURE(startAnswering(plat::IdYes, false));
    EXPECT_TRUE(desktest::messageLogged(languageFileText(183)));
    EXPECT_FALSE(desktest::messageLogged(languageFileText(187)));
}
