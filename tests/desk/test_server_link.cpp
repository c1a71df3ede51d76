// The desk against a scripted server on 127.0.0.1: log-in and download, bus values moving
// blocks and turnouts, reports, the watchdog, bad messages and unsafe file names.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/shell/shell.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/image.h"
#include "platform/text.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/font_caches.h"
#include "tests/support/server_peer.h"

namespace fs = std::filesystem;
using testpeer::Msg;
using testpeer::ServerPeer;

// Font configuration keeps a cache for the life of the process; not a leak of ours. (Given
// here as well as in lsan.supp, so that it holds however the test is started.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

namespace {

// Text drawing needs the application object; created once for the whole run.
class GuiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_server_link";
        static char* argv[] = {name, nullptr};
        if (plat::guiReady()) return;
        plat::initGui(argc, argv);
        testfonts::loadFontCaches();
    }
};
const auto* const guiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

std::vector<std::string> readLinesRaw(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

bool waitUntil(const std::function<bool()>& f, int ms) {
    const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
    while (!f()) {
        if (end.passed()) return false;
        plat::sleepMs(5);
    }
    return true;
}

// The desk started through its start-up in dir/inst, its worker stopped; each test connects
// it to the scripted server and runs the worker when it needs it.
class ServerLink : public ::testing::Test {
  protected:
    fs::path oldCwd, dir;
    ServerPeer peer;
    desktest::MainWindowMessages meldungen;
    testpeer::TextFile layout, route;

    void SetUp() override {
        plat::msCounterStart();
        oldCwd = fs::current_path();
        dir = fs::temp_directory_path() / ("rxv_link_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "inst");
        desktest::enterInstallation((dir / "inst").string());
        // The tests bring their own layout: no local copy of the sample.
        for (const char* f : {"Stellwerk/Bahnhof.bws", "Stellwerk/Bahnhof.fs", "Stellwerk/Bahnhof.drm"})
            fs::remove(f);
        fs::create_directories("Fahrplan");
        desktest::resetDeskState();
        desktest::answerRequesters(plat::IdYes);
        ASSERT_TRUE(desktest::startDeskForParts());

        // The server's layout is the sample's content under a name of its own: the name the
        // installation ships the sample under is never replaced from the server.
        const std::string src = std::string(RXV_SOURCE_DIR) + "/data/Stellwerk/";
        layout.name = "Strecke.bws";
        layout.lines = {"vorab", "1234, ignoriert"};  // dropped before the signature line
        for (auto& l : readLinesRaw(src + "Bahnhof.bws")) layout.lines.push_back(l);
        layout.created = 1600000000;
        layout.modified = 1700000000;
        route.name = "STRECKE.FS";
        route.lines = readLinesRaw(src + "Bahnhof.fs");
        peer.setLayout(layout, route);
        peer.setStatus(0, 0, 0);
        ASSERT_TRUE(peer.start());

        ClientServerName = "127.0.0.1";
        ClientServerPort = peer.port();
        EigenerRechnerName = "desk7";
        serverTimes = ServerTimes{};
        serverTimes.fetch = 300;
        serverTimes.missingFileWait = 50;
        serverTimes.fileLineSilence = 1500;
        clearBusImage();
        clearCommandLists();
        GleisbildAktuell = false;
        GleisbildVomServerHolen = 0;
        ServerNeuVerbinden = false;
        WeicheDrehen = 0;
        WeicheRMAus = 0;
    }

    void TearDown() override {
        stopWorker();
        serverDisconnect();
        peer.stop();
        plat::shutdownGui();  // a box the worker handed over still gets its answer
        plat::setRequesterAnswerHook(nullptr);
        clearCommandLists();
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }

    static bool logged(const std::string& part) { return desktest::messageLogged(part); }
    bool posted(int sub) { return meldungen.posted(sub); }
    // A local copy of the layout with the given modification date (and creation date).
    void localLayout(int64_t created, int64_t modified) {
        plat::writeLines("Stellwerk/Strecke.bws", {"RXV-GB-V3", "alt"});
        plat::writeLines("Stellwerk/STRECKE.FS", {"alte Fahrstrassen"});
        plat::setFileDates("Stellwerk/Strecke.bws", created, modified);
    }
    void loadLayout() {
        GleisbildDateiName = "Stellwerk\\Strecke.bws";
        restartWorker([] { ASSERT_TRUE(GleisbildDateiLesenPr()); });
    }
    static bool isBus(const Msg& m, int bus, int addr) {
        return static_cast<uint8_t>(m[0]) == 20 + bus && static_cast<uint8_t>(m[1]) == addr;
    }
};

TEST_F(ServerLink, NewerLayoutOnTheServerIsDownloadedWithBackupsAndLoaded) {
    localLayout(1500000000, 1600000000);  // older than the server's 1700000000
    ServerVerbindenPr(1);
    ASSERT_TRUE(ServerVerbunden);
    EXPECT_EQ(GleisbildVomServerHolen.load(), 1);
    // "Y0" with the host name as the first message.
    auto rx = peer.received();
    ASSERT_FALSE(rx.empty());
    EXPECT_TRUE(ServerPeer::isY(rx[0], '0'));
    EXPECT_EQ(rx[0][2], 5);
    EXPECT_EQ(rx[0].substr(3, 6), std::string("desk7\0", 6));

    // As the start-up does: the file is fetched by worker command 59 (run here directly, so no
    // receive step of a running worker competes for the first line).
    GleisbildVomServerHolen = 0;
    ServerDateiName = "Strecke.bws";
    AuftragDaten laden;
    laden.code = AuftragServerDateiLaden;
    auto download = std::async(std::launch::async, [laden] { runCommand(laden); });
    plat::sleepMs(100);
    peer.sendLayoutFile();
    download.get();
    EXPECT_TRUE(posted(FensterMeldungGleisbildGeladen));
    EXPECT_GE(peer.waitFor([](const Msg& m) { return ServerPeer::isY(m, '3'); }, 2000), 0);
    EXPECT_TRUE(ServerDateiName.empty());

    EXPECT_EQ(readLinesRaw("Stellwerk/Strecke_SV001.bws"), (std::vector<std::string>{"RXV-GB-V3", "alt"}));
    EXPECT_EQ(readLinesRaw("Stellwerk/STRECKE_SV001.fs"), std::vector<std::string>{"alte Fahrstrassen"});
    auto neu = readLinesRaw("Stellwerk/Strecke.bws");
    ASSERT_FALSE(neu.empty());
    EXPECT_EQ(neu.front(), "RXV-GB-V3");  // lines before the signature dropped
    EXPECT_EQ(neu.size(), layout.lines.size() - 2);
    EXPECT_EQ(readLinesRaw("Stellwerk/STRECKE.FS"), route.lines);
    EXPECT_EQ(plat::fileModificationDate("Stellwerk/Strecke.bws"), 1700000000);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Strecke.bws");
    // every line was acknowledged with "Y2"
    EXPECT_EQ(peer.acknowledgements(), static_cast<int>(layout.lines.size() + route.lines.size()));

    loadLayout();
    EXPECT_EQ(BlockTabelle[1].name, "Einfahrt West");
    EXPECT_EQ(WeicheTabelle[1].adresse, 20);
}

// A local layout newer than the server's, created before it was changed: the log-in says so in a
// notice, "HINWEIS:" on a line of its own and a blank line before the sentence; the layout is not
// current.
TEST_F(ServerLink, ALocalLayoutNewerThanTheServersIsANotice) {
    localLayout(1750000000, 1800000000);  // the server's is 1700000000
    std::vector<plat::RequesterCall> boxes;
    plat::setRequesterAnswerHook([&boxes](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
        if (a.code == plat::IdOk) boxes.push_back(c);  // the question whether to connect aside
        return a;
    });
    ServerVerbindenPr(1);
    ASSERT_TRUE(ServerVerbunden);
    EXPECT_FALSE(GleisbildAktuell);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, languageText(360));
    ASSERT_EQ(Sprache, 1);
    EXPECT_EQ(boxes[0].text,
              "HINWEIS:\n\nDie Stellwerkdatei hier im Client ist NEUER als die im Server!    ");
}

TEST_F(ServerLink, MissingLayoutIsFetchedDuringTheLogIn) {
    peer.setBusValue(2, 7, 0x42);
    ServerVerbindenPr(1);
    ASSERT_TRUE(ServerVerbunden);
    EXPECT_TRUE(GleisbildAktuell);
    EXPECT_EQ(GleisbildDateiName, "Stellwerk\\Strecke.bws");
    EXPECT_EQ(readLinesRaw("Stellwerk/STRECKE.FS"), route.lines);
    EXPECT_FALSE(fs::exists("Stellwerk/Strecke_SV001.bws"));
    EXPECT_EQ(busByte(2, 7), 0x42);  // the fetches ran after the download
    auto rx = peer.received();
    ASSERT_GE(rx.size(), 2u);
    EXPECT_TRUE(ServerPeer::isY(rx[1], '2'));
}

TEST_F(ServerLink, LogInAnswerWithAnUnsafeNameWritesNothing) {
    layout.name = "../../boese.bws";
    peer.setLayout(layout, route);
    ServerVerbindenPr(1);
    EXPECT_TRUE(logged("abgelehnt: ../../boese.bws"));
    EXPECT_FALSE(fs::exists(dir / "boese.bws"));
    EXPECT_FALSE(GleisbildAktuell);
}

class ServerLinkLoaded : public ServerLink {
  protected:
    void SetUp() override {
        ServerLink::SetUp();
        if (HasFatalFailure()) return;
        // The local layout is the server's: current, so the watchdog watches.
        std::vector<std::string> lines(layout.lines.begin() + 2, layout.lines.end());
        plat::writeLines("Stellwerk/Strecke.bws", lines);
        plat::setFileDates("Stellwerk/Strecke.bws", layout.modified, layout.modified);
        peer.setBusValue(0, 10, 0x00);
        peer.setBlockState(3, 2, "ICE");
        ServerVerbindenPr(1);
        ASSERT_TRUE(ServerVerbunden);
        ASSERT_TRUE(GleisbildAktuell);
        loadLayout();
    }
};

// Tests that take the worker's receive step themselves, one call per message, with the worker
// stopped: what a message changed is read after the step that applied it.
class ServerLinkStepped : public ServerLinkLoaded {
  protected:
    void SetUp() override {
        ServerLinkLoaded::SetUp();
        if (HasFatalFailure()) return;
        // The tests play the server's slot assignments themselves.
        peer.setAnswerSlotLogIns(false);
        stopWorker();
        while (ServerBlockLesenPr() == 1) {
        }
    }
    // One receive step once a message waits.
    static void receiveStep() {
        ASSERT_TRUE(waitUntil([] { return ServerVerbindung.bytesWaiting() > 0; }, 3000));
        ServerPaketEmpfangenPr();
    }
};

TEST_F(ServerLinkLoaded, BusDataMoveBlocksAndTurnoutsAndAClickGoesOutAsBusData) {
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return BlockTabelle[1].zustand; }), BlockZustandFrei);
    // The diagram with distinct free and occupied colours; block 1 runs from (50, 200) to (260, 200).
    // The worker draws with them: they change while it stands.
    bool imageMade = false;
    withWorkerStopped([&] {
        FarbTabelle[ColBlockFree] = 0x00FF00;
        FarbTabelle[ColBlockOccupied] = 0x0000FF;
        BlockDicke = 5;
        imageMade = plat::createImage(kDiagramImage, 1400, 800, 0xFFFFFF);
    });
    ASSERT_TRUE(imageMade);
    BildNeuZeichnenPr();
    EXPECT_EQ(plat::imagePixel(kDiagramImage, 150, 200), 0x00FF00);
    peer.sendBusData(0, 10, 0x01);  // detector of block 1
    peer.sendBusData(0, 20, 0x01);  // turnout 1, bit 1
    // The worker stores a value after evaluating it: once the image holds it, the states are set.
    ASSERT_TRUE(waitUntil([] { return busByte(0, 20) == 1; }, 3000));
    withWorkerStopped([] {
        EXPECT_EQ(WeicheTabelle[1].lage, 1);
        EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandBelegt);
    });
    EXPECT_TRUE(waitUntil([] { return plat::imagePixel(kDiagramImage, 150, 200) == 0x0000FF; }, 1000));
    EXPECT_TRUE(logged("Netzwerk:  Bus 0 Daten vom Server erhalten.   (Adr: 20, Bits: 00000001 )"));
    // Values from the server are not reported back.
    plat::sleepMs(100);
    EXPECT_LT(peer.waitFor([](const Msg& m) { return isBus(m, 0, 20); }, 0), 0);

    // A click on turnout 1 (its block 2 is free) toggles it and reports the new value.
    const size_t from = peer.receivedCount();
    queueCommand(AuftragWeiche, 1, 2, 6);
    const int i = peer.waitFor([](const Msg& m) { return isBus(m, 0, 20); }, 3000, from);
    ASSERT_GE(i, 0);
    const Msg m = peer.received()[static_cast<size_t>(i)];
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m.substr(3), std::string(1021, '\0'));  // a cleared message
    // the report goes out inside the evaluation; the image takes the value right after it, and
    // the command has ended once the queue is empty (the worker removes it under the lock)
    EXPECT_TRUE(waitUntil([] { return busByte(0, 20) == 0 && commandListLength() == 0; }, 1000));
    withWorkerStopped([] { EXPECT_EQ(WeicheTabelle[1].lage, 0); });

    // Block 2 occupied: the next click is refused and nothing goes out.
    peer.sendBusData(0, 10, 0x03);
    ASSERT_TRUE(waitUntil([] { return busByte(0, 10) == 3; }, 3000));
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return BlockTabelle[2].zustand; }), BlockZustandBelegt);
    const size_t from2 = peer.receivedCount();
    queueCommand(AuftragWeiche, 1, 2, 6);
    plat::sleepMs(200);
    EXPECT_LT(peer.waitFor([](const Msg& m) { return isBus(m, 0, 20); }, 0, from2), 0);
    withWorkerStopped([] {
        EXPECT_EQ(WeicheTabelle[1].lage, 0);
        plat::freeImage(kDiagramImage);
    });
}

TEST_F(ServerLinkLoaded, RepeatedReportIsSuppressedUntilTheServerSpeaks) {
    startWorker();
    auto count = [&] {
        int n = 0;
        for (const auto& m : peer.received())
            if (m[0] == 'T') ++n;
        return n;
    };
    ServerZustandMeldenPr('T', 1, 0, 12, 0);
    ServerZustandMeldenPr('T', 1, 0, 12, 0);
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }, 10000));
    plat::sleepMs(100);
    EXPECT_EQ(count(), 1);
    // a difference in w5 alone is a repeat too
    ServerZustandMeldenPr('T', 1, 0, 12, 5);
    plat::sleepMs(100);
    EXPECT_EQ(count(), 1);
    // any server message in between lets the same report out again: asked again and again, it
    // goes out once the worker has read the message (however long a busy machine takes)
    peer.sendRaw(testpeer::newMsg('H'));
    EXPECT_TRUE(waitUntil(
        [&] {
            ServerZustandMeldenPr('T', 1, 0, 12, 5);
            return waitUntil([&] { return count() == 2; }, 50);
        },
        30000));
    plat::sleepMs(100);
    EXPECT_EQ(count(), 2);
}

TEST_F(ServerLinkLoaded, AReportWhoseSendFailedGoesOutWhenRepeated) {
    stopWorker();  // the connection is cut here, not under a running receive step
    auto count = [&] {
        int n = 0;
        for (const auto& m : peer.received())
            if (m[0] == 'T' && m[3] == 13) ++n;
        return n;
    };
    // The connection breaks under a logged-in desk: the send fails and counts for nothing.
    ServerVerbindung.close();
    ServerZustandMeldenPr('T', 1, 0, 13, 0);
    ServerVerbindenPr(0);
    ASSERT_TRUE(ServerVerbunden);
    ServerZustandMeldenPr('T', 1, 0, 13, 0);
    EXPECT_TRUE(waitUntil([&] { return count() == 1; }, 2000));
}

// A log-in is to a server that has been told nothing yet: the report made last before it goes
// out again, also when no message of the server came in between.
TEST_F(ServerLinkLoaded, ALogInForgetsWhatWasLastReported) {
    stopWorker();
    auto count = [&] {
        int n = 0;
        for (const auto& m : peer.received())
            if (m[0] == 'T' && m[3] == 14) ++n;
        return n;
    };
    ServerZustandMeldenPr('T', 1, 0, 14, 0);
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }, 2000));
    serverDisconnect();
    ServerVerbindenPr(0);
    ASSERT_TRUE(ServerVerbunden);
    ServerZustandMeldenPr('T', 1, 0, 14, 0);
    EXPECT_TRUE(waitUntil([&] { return count() == 2; }, 2000));
}

// Each message of the server changes what its reaction says: a table, a bus or the status.
TEST_F(ServerLinkStepped, ServerMessagesChangeTablesSwitchesAndStatus) {
    signalCount = std::max<int16_t>(signalCount, 2);
    SignalTabelle[2].bild = 0;
    LedTabelle[3].zustand = 0;
    peer.sendObject('J', 2, 3);
    peer.sendObject('L', 3, 1);
    peer.sendSwitch('Z', 1);
    peer.sendTimetableSwitch(0, 1);
    peer.sendSwitch('S', 1);
    peer.sendComStatus(1, 4);
    for (int i = 0; i < 6; ++i) receiveStep();
    EXPECT_EQ(SignalTabelle[2].bild, 3);
    EXPECT_EQ(LedTabelle[3].zustand, 1);
    EXPECT_TRUE(waitUntil(
        [&] { return !posted(0) && toolbarButtonDown(5) && toolbarButtonDown(7) && toolbarButtonDown(18); },
        3000));
    EXPECT_TRUE(waitUntil(
        [&] {
            return !posted(0) && plat::statusBarText(kStatusLeiste, 4) == "Com1 " + languageFileText(532);
        },
        3000));
    // An SX1 loco byte on a block's address (not a loco) is for an interface port of bus 0;
    // with none open it changes nothing.
    const int vorher = busByte(0, 10);
    peer.sendLocoSx1(10, 5);
    receiveStep();
    EXPECT_FALSE(busWritesPending());
    EXPECT_EQ(busByte(0, 10), vorher);
    // The port states of the log-in's push-button fetch go into the port table.
    peer.setPortState(3, 5);
    peer.setPortState(9, 2);
    TasterZustaendeHolenPr();
    EXPECT_EQ(PortTabelle[3].zustand, 5);
    EXPECT_EQ(PortTabelle[1].zustand, 0);
    PortTabelle[3].zustand = 0;
}

TEST_F(ServerLinkLoaded, SilentServerIsDetectedAndTheWatchdogReconnectsWithY3) {
    // The worker's watchdog reads the times: they change while it stands.
    withWorkerStopped([] {
        serverTimes.watchdogAlive = 300;
        serverTimes.reconnect = 300;
    });
    peer.setKeepAliveMs(50);
    startWorker();
    plat::sleepMs(600);  // keep-alives hold the link well past the watchdog time
    EXPECT_TRUE(ServerVerbunden);
    peer.setSilent(true);
    ASSERT_TRUE(waitUntil([] { return ServerNeuVerbinden.load(); }, 3000));
    EXPECT_FALSE(ServerVerbunden);
    const size_t from = peer.receivedCount();
    peer.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return peer.connections() >= 2; }, 3000));
    EXPECT_GE(peer.waitFor([](const Msg& m) { return ServerPeer::isY(m, '3'); }, 4000, from), 0);
    EXPECT_TRUE(ServerVerbunden);
    EXPECT_TRUE(waitUntil([&] { return posted(FensterMeldungNeuZeichnen); }, 1000));
}

// A reconnection that finds the server's layout newer than the local one (changed while the
// link was down) hands the question to the window thread; a yes fetches it as at start.
TEST_F(ServerLinkLoaded, ReconnectionOffersALayoutChangedOnTheServer) {
    withWorkerStopped([] {
        serverTimes.watchdogAlive = 300;
        serverTimes.reconnect = 300;
    });
    peer.setKeepAliveMs(50);
    startWorker();
    plat::sleepMs(300);
    peer.setSilent(true);
    ASSERT_TRUE(waitUntil([] { return ServerNeuVerbinden.load(); }, 3000));
    layout.modified += 100;
    peer.setLayout(layout, route);
    meldungen.forget();
    peer.setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return posted(FensterMeldungGleisbildGeladen); }, 4000));
    EXPECT_EQ(meldungen.values(FensterMeldungGleisbildGeladen).back(), LayoutServerNewer);
    stopWorker();
    handleWindowMessage(FensterMeldungGleisbildGeladen, LayoutServerNewer);
    EXPECT_EQ(GleisbildVomServerHolen.load(), 1);
    GleisbildVomServerHolen = 0;
}

TEST_F(ServerLinkLoaded, ShortOversizedAndUnknownMessagesAreDroppedOrLogged) {
    startWorker();
    peer.sendRaw(std::string(10, '\x17'));  // short: dropped after the assembly limit
    plat::sleepMs(600);
    Msg unknown = testpeer::newMsg('K');
    unknown[1] = 'a';
    peer.sendRaw(unknown);
    peer.sendRaw(std::string(1030, 'q'));  // oversized: one message of code 'q', 6 bytes dropped
    plat::sleepMs(600);
    Msg block = testpeer::newMsg('B');
    testpeer::put16(block, 1, 9000);  // block outside the table: ignored
    testpeer::put16(block, 5, 30000);
    peer.sendRaw(block);
    Msg sig = testpeer::newMsg(172);
    testpeer::put16(sig, 1, 32000);  // count far beyond the message
    peer.sendRaw(sig);
    peer.sendBusData(0, 120, 0xFF);  // address outside 0..110
    peer.sendBusData(0, 10, 0x01);
    ASSERT_TRUE(waitUntil([] { return busByte(0, 10) == 1; }, 3000));
    ASSERT_EQ(desktest::readWithWorkerStopped([] { return BlockTabelle[1].zustand; }), BlockZustandBelegt);
    EXPECT_TRUE(logged("Ungültige Daten empfangen...      wert: 75,   ObjNr: a"));
    EXPECT_TRUE(logged("wert: 113,"));
    EXPECT_TRUE(ServerVerbunden);
}

TEST_F(ServerLinkLoaded, UnsafeFileNamesAreRefusedAndNothingIsWritten) {
    startWorker();
    for (const std::string name :
         {"..\\..\\boese.bws", "/tmp/boese.bws", "C:\\boese.bws", "Stellwerk\\..\\..\\b.bws"}) {
        peer.announceName(name);
        ASSERT_TRUE(waitUntil([&] { return logged("abgelehnt: " + name); }, 3000)) << name;
    }
    EXPECT_FALSE(fs::exists(dir / "boese.bws"));
    EXPECT_FALSE(fs::exists(dir / "b.bws"));
    EXPECT_FALSE(fs::exists("/tmp/boese.bws"));
    EXPECT_FALSE(fs::exists(dir / "inst" / "C:"));
    // The layout in memory stays while nothing new arrived.
    EXPECT_EQ(BlockTabelle[1].name, "Einfahrt West");
}

// Every file below `root`: its content and permission bits.
std::map<std::string, std::pair<std::string, fs::perms>> snapshot(const fs::path& root) {
    std::map<std::string, std::pair<std::string, fs::perms>> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().string()] = {std::string(std::istreambuf_iterator<char>(in), {}),
                                        e.status().permissions()};
        }
    return files;
}

bool executable(const fs::path& p) {
    return (fs::status(p).permissions() &
            (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// The server names layouts (".bws", their route files ".fs") in "Stellwerk\" and timetables
// (".fp3") in "Fahrplan\", or below them; never another file, nor one the installation ships.
// A refused name is logged (the log line is the status-bar text) and nothing is written; a
// file written from the server never carries an execute bit.
TEST_F(ServerLinkLoaded, ServerNamesOnlyLayoutsAndTimetablesInTheirFolders) {
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << "[Client]\r\nName = 127.0.0.1\r\n";
    std::ofstream("Fenwarly.exe", std::ios::binary) << "#!/bin/sh\n";
    fs::permissions("Fenwarly.exe", fs::perms::owner_all);
    std::ofstream("Stellwerk/Bahnhof.bws", std::ios::binary) << "RXV-GB-V3\r\n";  // the installed sample
    const auto before = snapshot(dir);
    startWorker();

    struct Refused {
        std::string name;
        int sub;  // 11 layout, 13 timetable
    };
    for (const Refused& r : std::vector<Refused>{
             {".\\RX_PREF_Alle_Client_V3.pref", 11},
             {".\\Fenwarly.exe", 13},
             {"Stellwerk\\x.exe", 11},
             {"..\\x.bws", 11},
             {(dir / "inst" / "Stellwerk" / "x.bws").string(), 11},  // absolute, though inside
             {"C:\\Velprojekt_V4_520\\Stellwerk\\x.bws", 11},        // the drive the base folder maps
             {".\\x.bws", 11},
             {"Fahrplan\\x.bws", 11},
             {"Stellwerk\\x.fp3", 13},
             {"Bahnhof.bws", 11},
         }) {
        peer.announceName(r.name, r.sub);
        ASSERT_TRUE(waitUntil([&] { return logged("abgelehnt: " + r.name); }, 3000)) << r.name;
    }
    EXPECT_EQ(snapshot(dir), before);

    // Accepted: a bare name lands in "Stellwerk\", a folder-qualified one replaces it (the old
    // file kept as backup with its own mode); a layout whose route file is named like the
    // shipped sample's is received but neither file is written: the pair is taken whole or not.
    std::ofstream("Stellwerk/x.bws", std::ios::binary) << "RXV-GB-V3\r\nalt\r\n";
    fs::permissions("Stellwerk/x.bws", fs::perms::owner_all);
    for (const auto& [name, content, routeName] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"x.bws", "1234, neu", "X.FS"},
             {"Stellwerk\\x.bws", "1234, neuer", "X.FS"},
         }) {
        layout.name = name;
        layout.lines = {"RXV-GB-V3", content};
        route.name = routeName;
        route.lines = {"001%Route"};
        peer.setLayout(layout, route);
        // The file follows the announcement at once: the download command must not wait behind
        // the log lines of the previous download while the receive step reads on.
        ASSERT_TRUE(waitUntil([] { return commandListLength() == 0; }, 3000));
        const size_t from = peer.receivedCount();
        peer.announceLayout();
        // "Y3" ends the download, after the fetches that would swallow a next announcement.
        ASSERT_GE(peer.waitFor([](const Msg& m) { return ServerPeer::isY(m, '3'); }, 4000, from), 0) << name;
        EXPECT_EQ(readLinesRaw("Stellwerk/x.bws"), layout.lines) << name;
    }
    EXPECT_EQ(readLinesRaw("Stellwerk/x_SV001.bws"), (std::vector<std::string>{"RXV-GB-V3", "alt"}));
    EXPECT_EQ(readLinesRaw("Stellwerk/X.FS"), std::vector<std::string>{"001%Route"});
    layout.name = "x.bws";
    layout.lines = {"RXV-GB-V3", "1234, nie"};
    route.name = "BAHNHOF.FS";
    peer.setLayout(layout, route);
    ASSERT_TRUE(waitUntil([] { return commandListLength() == 0; }, 3000));
    peer.announceLayout();
    ASSERT_TRUE(waitUntil([&] { return logged("abgelehnt: BAHNHOF.FS"); }, 3000));
    ASSERT_TRUE(waitUntil([&] { return logged(languageText(775) + "Stellwerk\\x.bws"); }, 3000));
    EXPECT_EQ(readLinesRaw("Stellwerk/x.bws"), (std::vector<std::string>{"RXV-GB-V3", "1234, neuer"}));
    EXPECT_FALSE(fs::exists("Stellwerk/Bahnhof.fs"));
    EXPECT_FALSE(fs::exists("Stellwerk/BAHNHOF.FS"));

    testpeer::TextFile tt;
    tt.name = "Fahrplan\\Neu.fp3";
    tt.lines = {"1,Sequenz A"};
    peer.setTimetable(tt);
    ASSERT_TRUE(waitUntil([] { return commandListLength() == 0; }, 3000));
    peer.announceTimetable();
    ASSERT_TRUE(waitUntil([&] { return readLinesRaw("Fahrplan/Neu.fp3") == tt.lines; }, 4000));
    for (const char* written : {"Stellwerk/x.bws", "Stellwerk/X.FS", "Fahrplan/Neu.fp3"})
        EXPECT_FALSE(executable(written)) << written;
}

TEST_F(ServerLinkLoaded, AnnouncedLayoutWithDroppedConnectionKeepsTheOldFile) {
    withWorkerStopped([] { serverTimes.fileLineSilence = 500; });  // the worker's file receiver reads it
    startWorker();
    const auto before = readLinesRaw("Stellwerk/Strecke.bws");
    peer.post([](ServerPeer& p) {
        Msg m = testpeer::newMsg('D');
        m[1] = 11;
        std::memcpy(&m[8], "!Strecke.bws!", 13);
        p.write(m);
        p.write("11!RXV-GB-V3!");
        Msg ack;
        p.readMessage(ack, 1500);
        p.write("6!1234!");  // then the server falls silent
    });
    ASSERT_TRUE(waitUntil([&] { return logged(languageText(775) + "Stellwerk\\Strecke.bws"); }, 4000))
        << [&] {
               std::string all;
               for (auto& l : desktest::messageLines()) all += l + "\n";
               for (auto& m : peer.received())
                   all += "RX " + std::to_string(m[0]) + "/" + std::to_string(m[1]) + "\n";
               return all;
           }();
    EXPECT_EQ(readLinesRaw("Stellwerk/Strecke.bws"), before);
    EXPECT_FALSE(fs::exists("Stellwerk/Strecke_SV001.bws"));
    EXPECT_FALSE(posted(FensterMeldungGleisbildGeladen));
}

// The link breaks in the route file that follows a layout: neither file replaces the pair stored
// here, no backup is made, the loaded layout stays (nothing posted), and the log says so.
TEST_F(ServerLinkLoaded, ALayoutWhoseRouteFileIsCutLeavesTheStoredPairAsItWas) {
    ASSERT_EQ(plat::writeLines("Stellwerk/Strecke.bws", {"RXV-GB-V3", "1234, alt"}), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines("Stellwerk/STRECKE.FS", {"001%alt"}), plat::FileStatus::Ok);
    const auto bws = readLinesRaw("Stellwerk/Strecke.bws"), fsLines = readLinesRaw("Stellwerk/STRECKE.FS");
    const std::string nameBefore = GleisbildDateiName;
    startWorker();
    meldungen.forget();
    // Every layout line, its end line and two route lines arrive; then the link drops.
    peer.announceLayoutCut(static_cast<int>(layout.lines.size()) + 1 + 2);
    ASSERT_TRUE(waitUntil([&] { return logged(languageText(775) + "Stellwerk\\Strecke.bws"); }, 5000));
    EXPECT_EQ(readLinesRaw("Stellwerk/Strecke.bws"), bws);
    EXPECT_EQ(readLinesRaw("Stellwerk/STRECKE.FS"), fsLines);
    EXPECT_FALSE(fs::exists("Stellwerk/Strecke_SV001.bws"));
    EXPECT_FALSE(fs::exists("Stellwerk/STRECKE_SV001.fs"));
    EXPECT_FALSE(fs::exists("Stellwerk/Strecke.bws.neu"));
    EXPECT_FALSE(posted(FensterMeldungGleisbildGeladen));
    EXPECT_EQ(GleisbildDateiName, nameBefore);
}

TEST_F(ServerLinkLoaded, AnnouncedTimetableIsWrittenIntoTheTimetableFolderWithABackup) {
    plat::writeLines("Fahrplan/Plan.fp3", {"1,alt"});
    plat::writeLines("Fahrplan/Plan_SV001.fp3", {"1,aelter"});
    testpeer::TextFile tt;
    tt.name = "Plan.fp3";
    tt.lines = {"1,Sequenz A", "0,ohne Nummer", "2,Sequenz B"};
    peer.setTimetable(tt);
    FahrplanDateiName = "Fahrplan\\Bahnhof.fp3";  // the one loaded here
    startWorker();
    peer.announceTimetable();
    ASSERT_TRUE(waitUntil([&] { return readLinesRaw("Fahrplan/Plan.fp3").size() == 2; }, 4000));
    const uint64_t z = workerCycles.load();
    ASSERT_TRUE(waitUntil([&] { return workerCycles.load() > z + 2; }, 2000));  // the command ended
    // The file received is not loaded: the current timetable keeps its name.
    for (int k = 0; k < 10; ++k) posted(0);
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Bahnhof.fp3");
    EXPECT_EQ(readLinesRaw("Fahrplan/Plan.fp3"), (std::vector<std::string>{"1,Sequenz A", "2,Sequenz B"}));
    EXPECT_EQ(readLinesRaw("Fahrplan/Plan_SV002.fp3"), std::vector<std::string>{"1,alt"});
    EXPECT_EQ(readLinesRaw("Fahrplan/Plan_SV001.fp3"), std::vector<std::string>{"1,aelter"});
    int acks = 0;
    for (const auto& m : peer.received()) acks += ServerPeer::isY(m, '4') ? 1 : 0;
    EXPECT_EQ(acks, 3);  // every line acknowledged, the dropped one too
}

// The boxes the desk shows from here on, each with the size of the loco database file at the
// moment it shows.
struct ShownBoxes {
    std::mutex lock;
    std::vector<std::pair<std::string, int64_t>> boxes;
    ShownBoxes() {
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            std::lock_guard<std::mutex> l(lock);
            boxes.push_back({c.title + ": " + c.text, plat::fileSize(locoDbFileName)});
            plat::RequesterAnswer a;
            a.code = plat::IdOk;
            return a;
        });
    }
    ~ShownBoxes() { plat::setRequesterAnswerHook(nullptr); }
    std::vector<std::pair<std::string, int64_t>> take() {
        std::lock_guard<std::mutex> l(lock);
        return boxes;
    }
};

TEST_F(ServerLinkLoaded, LocoDatabaseArrivesInPiecesAndTheOldOneIsKept) {
    plat::writeBytes(locoDbFileName, std::string(1024, 'A'));
    std::vector<std::string> recs;
    for (int i = 0; i < 3; ++i) recs.push_back(std::string(1024, static_cast<char>('a' + i)));
    peer.setLocoDbRecords(recs);
    ShownBoxes shown;
    startWorker();
    // Sent without the desk's request: taken all the same, the server is the desk's peer.
    peer.sendLocoDb();
    ASSERT_TRUE(waitUntil([&] { return posted(FensterMeldungLokDbGeladen); }, 5000));
    // The box that the new file was taken over shows once it is written.
    const auto boxes = shown.take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, languageText(485) + ": " + languageText(482) + "\n\n   LokDB_V4_SV001.dat");
    EXPECT_EQ(boxes[0].second, 3072);
    std::string db;
    ASSERT_EQ(plat::readBytes(locoDbFileName, db), plat::FileStatus::Ok);
    ASSERT_EQ(db.size(), 3072u);
    EXPECT_EQ(db.substr(1024, 1014), std::string(1014, 'b'));
    EXPECT_EQ(db.substr(1024 + 1014, 10), std::string(10, '\0'));
    EXPECT_EQ(plat::fileModificationDate(locoDbFileName), 1700000000);
    std::string alt;
    ASSERT_EQ(plat::readBytes("LokDB_V4_SV001.dat", alt), plat::FileStatus::Ok);
    EXPECT_EQ(alt, std::string(1024, 'A'));
    // Answers: 24 once, 25 per piece with the index echoed.
    int n24 = 0, n25 = 0;
    for (const auto& m : peer.received()) {
        if (m[0] == 'D' && m[1] == 24 && m[2] == 1) ++n24;
        if (m[0] == 'D' && m[1] == 25) {
            EXPECT_EQ(static_cast<int>(m[3]), n25);
            ++n25;
        }
    }
    EXPECT_EQ(n24, 1);
    EXPECT_EQ(n25, 3);
}

// The old file survives every download: a folder on the first backup name is passed over, and
// when every backup name is taken the old file stays as it was and the message list says so.
TEST_F(ServerLink, DownloadNeverReplacesAFileWithoutABackup) {
    const auto receive = [](const std::vector<std::string>& wire) {
        size_t next = 0;
        return receiveServerFile("Plan.fp3", 1, [&](std::string& text) {
            if (next >= wire.size()) return false;
            text = wire[next++];
            return true;
        });
    };
    const std::vector<std::string> wire = {"7!1,neu!", "14!P-ENDE!1!2  !"};
    struct Case {
        const char* what;
        int takenBackups;    // Plan_SV001 ... as files
        bool folderOnFirst;  // Plan_SV001 a folder instead
        int result;
        const char* oldLiesAt;
    };
    const Case cases[] = {
        {"folder on the first backup name", 0, true, 1, "Fahrplan/Plan_SV002.fp3"},
        {"every backup name taken", 999, false, 0, "Fahrplan/Plan.fp3"},
    };
    for (const Case& c : cases) {
        fs::remove_all("Fahrplan");
        fs::create_directories("Fahrplan");
        ASSERT_EQ(plat::writeLines("Fahrplan/Plan.fp3", {"1,alt"}), plat::FileStatus::Ok);
        if (c.folderOnFirst) fs::create_directories("Fahrplan/Plan_SV001.fp3");
        for (int i = 1; i <= c.takenBackups; ++i)
            std::ofstream("Fahrplan/Plan_SV" + plat::zeroPad(i, 3) + ".fp3") << "1,aelter\r\n";
        EXPECT_EQ(receive(wire), c.result) << c.what;
        EXPECT_EQ(readLinesRaw(c.oldLiesAt), std::vector<std::string>{"1,alt"}) << c.what;
        if (c.result == 1)
            EXPECT_EQ(readLinesRaw("Fahrplan/Plan.fp3"), std::vector<std::string>{"1,neu"}) << c.what;
        else
            EXPECT_TRUE(logged(languageText(180) + "Fahrplan\\Plan.fp3")) << c.what;
        EXPECT_FALSE(fs::exists("Fahrplan/Plan.fp3.neu")) << c.what;
    }
}

// A database that cannot be written leaves the old one, and the box says so rather than that the
// new one was taken over.
TEST_F(ServerLinkLoaded, LocoDatabaseThatCannotBeWrittenSaysSoInItsBox) {
    plat::writeBytes(locoDbFileName, std::string(1024, 'A'));
    peer.setLocoDbRecords({std::string(1024, 'a'), std::string(1024, 'b'), std::string(1024, 'c')});
    ShownBoxes shown;
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 2000;  // the old database's backup fits, the new database does not
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    startWorker();
    peer.sendLocoDb();
    // The worker's box is shown on the window thread: its events are taken while waiting.
    const bool written = waitUntil([&] { return !posted(0) && !shown.take().empty(); }, 5000);
    stopWorker();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ASSERT_TRUE(written);
    const auto boxes = shown.take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, languageText(485) + ": " + languageText(169) + "\n\n   " + locoDbFileName);
    std::string db;
    ASSERT_EQ(plat::readBytes(locoDbFileName, db), plat::FileStatus::Ok);
    EXPECT_EQ(db, std::string(1024, 'A'));
    EXPECT_FALSE(posted(FensterMeldungLokDbGeladen));
    // The old database never left its place: no copy of it is left under a backup name.
    EXPECT_FALSE(fs::exists("LokDB_V4_SV001.dat"));
}

// Without a backup the old database stays and the new one is not taken.
TEST_F(ServerLinkLoaded, LocoDatabaseWithoutABackupKeepsTheOldOne) {
    plat::writeBytes(locoDbFileName, std::string(1024, 'A'));
    for (int i = 1; i <= 999; ++i) std::ofstream("LokDB_V4_SV" + plat::zeroPad(i, 3) + ".dat") << "x";
    peer.setLocoDbRecords({std::string(1024, 'b')});
    ShownBoxes shown;
    startWorker();
    peer.sendLocoDb();
    ASSERT_TRUE(waitUntil([&] { return logged(languageText(180) + locoDbFileName); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return !posted(0) && !shown.take().empty(); }, 5000));
    EXPECT_EQ(shown.take()[0].first, languageText(485) + ": " + languageText(180) + locoDbFileName);
    std::string db;
    ASSERT_EQ(plat::readBytes(locoDbFileName, db), plat::FileStatus::Ok);
    EXPECT_EQ(db, std::string(1024, 'A'));
    EXPECT_FALSE(posted(FensterMeldungLokDbGeladen));
}

// A failed reconnection of the watchdog leaves the status bar as the loss left it; only the
// user's own attempt reports the failure there.
TEST_F(ServerLink, FailedWatchdogAttemptLeavesTheStatusBarAlone) {
    ASSERT_FALSE(languageFileText(784).empty());
    ASSERT_NE(languageFileText(784), languageFileText(783));
    peer.stop();  // nobody listens any more
    struct Fall {
        int ask;
        std::vector<std::pair<int, std::string>> erwartet;  // changed fields
    };
    const Fall faelle[] = {{0, {}}, {1, {{1, languageFileText(784)}, {4, languageFileText(783)}}}};
    constexpr int kFelder = 7;
    for (const auto& f : faelle) {
        for (int n = 0; n < kFelder; ++n)
            plat::setStatusBarText(kStatusLeiste, n, "vorher " + std::to_string(n));
        ServerVerbindenPr(f.ask);
        std::vector<std::pair<int, std::string>> felder;
        for (int n = 0; n < kFelder; ++n) {
            const std::string t = plat::statusBarText(kStatusLeiste, n);
            if (t != "vorher " + std::to_string(n)) felder.push_back({n, t});
        }
        EXPECT_EQ(felder, f.erwartet) << "ask " << f.ask;
        EXPECT_FALSE(ServerVerbunden);
    }
}

// The running timetable's log line says whether the timetable runs, as the server's status
// (fetched just before the name) has it.
TEST_F(ServerLink, RunningTimetableLineFollowsTheServersTimetableSwitch) {
    localLayout(layout.modified, layout.modified);
    plat::writeLines("Fahrplan/Plan.fp3", {"1,a"});
    peer.setRunningTimetable("Plan.fp3");
    const std::string t400 = languageFileText(400);
    ASSERT_FALSE(t400.empty());
    ASSERT_NE(languageFileText(401), languageFileText(402));
    for (const auto& [isRunning, text] :
         {std::pair<int, std::string>{1, languageFileText(401)}, {0, languageFileText(402)}}) {
        clearCommandLists();
        peer.setStatus(0, isRunning, 0);
        ServerVerbindenPr(1);
        ASSERT_TRUE(ServerVerbunden);
        EXPECT_TRUE(FahrplanNachladen);
        std::vector<std::string> zeilen;
        // The lines of the name fetch (the status fetch's switch logs its own line before it).
        for (const auto& a : AuftragsListe)
            if (a.code == AuftragMeldung &&
                (!zeilen.empty() || a.t2.find("wird geladen") != std::string::npos))
                zeilen.push_back(a.t2);
        EXPECT_EQ(zeilen,
                  (std::vector<std::string>{t400 + "Plan.fp3  wird geladen...", t400 + "Plan.fp3" + text}))
            << "running " << isRunning;
    }
}

// "r" kind 5: the command station's status byte shows on the track-power button.
TEST_F(ServerLink, CommandStationStatusSetsTheTrackPowerButton) {
    const int buttons[] = {3,  4,  27, 5,  6,  14, 7,  8,  58, 28, 59, 60,  61, 62, 63,
                           64, 65, 18, 75, 76, 77, 78, 80, 81, 82, 66, 431, 83, 84};
    for (const int status : {1, 0}) {
        std::vector<bool> vorher;
        for (int b : buttons) vorher.push_back(plat::toolBarButtonState(kToolbar, b));
        ServerPaket p;
        p.setU8(0, 'r');
        p.setU8(1, 2);  // a slot system
        p.setU8(2, 5);  // status
        p.setU8(8, status);
        applyServerPaket(p);
        // Button 5 follows the status; no other button moves.
        for (size_t i = 0; i < std::size(buttons); ++i)
            EXPECT_EQ(plat::toolBarButtonState(kToolbar, buttons[i]),
                      buttons[i] == 5 ? status != 0 : vorher[i])
                << "status " << status << ", button " << buttons[i];
    }
}

// Every code the protocol knows has a reaction, and every other code is logged as invalid:
// the receive step and the protocol's list of codes agree on all 256.
TEST_F(ServerLink, EveryKnownCodeIsHandledAndEveryOtherLoggedAsInvalid) {
    auto invalidLines = [] {
        const std::vector<std::string> lines = desktest::messageLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& s) {
            return s.find("Ungültige Daten empfangen") != std::string::npos;
        });
    };
    for (int c = 0; c < 256; ++c) {
        const auto before = invalidLines();
        ServerPaket p;
        p.setU8(0, c);
        applyServerPaket(p);
        const bool known = proto::isKnownServerCode(static_cast<uint8_t>(c));
        EXPECT_EQ(invalidLines() - before, known ? 0 : 1) << "code " << c;
    }
}

// A report stuck behind a stalled send (the server reads nothing) does not hold the report
// memory: the window thread's look at it answers at once, not after the send's 2 s.
TEST_F(ServerLink, StalledReportDoesNotFreezeTheWindowThread) {
    ServerVerbindenPr(1);
    ASSERT_TRUE(ServerVerbunden);
    peer.post([](ServerPeer&) { plat::sleepMs(3000); });  // the server stops reading
    plat::sleepMs(50);
    std::atomic<bool> stalling{false};
    std::thread bulk([&] {
        // More than the loopback's send and receive buffers hold: the send waits out its 2 s.
        const std::string bytes(size_t{128} << 20, '\0');
        stalling = true;
        serverSendRaw(bytes);
    });
    while (!stalling) plat::sleepMs(1);
    plat::sleepMs(100);
    std::thread report([] { ServerZustandMeldenPr(code::Led, 1, 0, 5, 0); });
    plat::sleepMs(400);
    const uint64_t start = plat::msLineRead();
    serverReportRepeats(code::Led, 1, 0);
    EXPECT_LT(plat::msLineRead() - start, 500u);
    report.join();
    bulk.join();
    serverDisconnect();
}

// A server that takes the connection and never answers the log-in is tried again (as the
// watchdog does every 5 s): the log says so once, and once more only after a log-in was answered.
TEST_F(ServerLink, AnUnansweredLogInIsLoggedOnceUntilALogInIsAnswered) {
    serverTimes.logInAnswer = 200;
    const std::string line = languageFileText(746);
    ASSERT_FALSE(line.empty());
    const auto lines = [&line] {
        const std::vector<std::string> all = desktest::messageLines();
        return std::count_if(all.begin(), all.end(),
                             [&line](const std::string& l) { return l.find(line) != std::string::npos; });
    };
    const struct {
        bool answered;
        long linesAfter;
    } attempts[] = {{false, 1}, {false, 1}, {false, 1}, {true, 1}, {false, 2}, {false, 2}};
    for (const auto& a : attempts) {
        peer.setAnswerLogin(a.answered);
        serverDisconnect();  // the link counts as lost before each attempt
        ServerVerbindenPr(0);
        EXPECT_EQ(ServerVerbunden.load(), a.answered);
        EXPECT_EQ(lines(), a.linesAfter);
    }
}

// Worker command 1 (a bit of the bus monitor, Ctrl+H) on a connection that is not logged in is
// refused as every other write: nothing goes out, the bus image stays, and the log says why.
TEST_F(ServerLink, RawBusDataWithoutLogInAreRefused) {
    peer.setAnswerLogin(false);
    serverTimes.logInAnswer = 200;
    ServerVerbindenPr(1);
    ASSERT_FALSE(ServerVerbunden);
    ASSERT_TRUE(ServerVerbindung.isOpen());
    const size_t from = peer.receivedCount();
    AuftragDaten a;
    a.code = AuftragBusDatenSenden;
    a.a1 = 2;
    a.a2 = 5;
    a.a3 = 9;
    runCommand(a);
    EXPECT_LT(peer.waitFor([](const Msg& m) { return m[0] == 22; }, 300, from), 0);
    EXPECT_EQ(busByte(2, 5), 0);
}

// The receiver takes a line by its frame, not by the length in front of it: a count that is
// too large or too small, or none at all, still gives the line; a folder that is missing
// refuses the file before any line is acknowledged.
TEST_F(ServerLinkLoaded, FileReceiverTakesLinesWhateverTheirCountAndRefusesAMissingFolderAtOnce) {
    struct Fall {
        std::string wire, zeile;
    };
    const std::vector<Fall> faelle = {
        {"11!1,richtig!", "1,richtig"},
        {"99!2,zu gross!", "2,zu gross"},
        {"3!3,zu klein!", "3,zu klein"},
        {"!4,ohne Zahl!", "4,ohne Zahl"},
    };
    peer.post([faelle](ServerPeer& p) {
        for (const auto& f : faelle) {
            p.write(f.wire);
            Msg ack;
            if (!p.readMessage(ack, 2000) || !ServerPeer::isY(ack, '4')) return;
        }
        p.write("14!P-ENDE!1!2  !");
    });
    ASSERT_EQ(ServerDateiEmpfangenPr("Plan.fp3", 1), 1);
    std::vector<std::string> erwartet;
    for (const auto& f : faelle) erwartet.push_back(f.zeile);
    EXPECT_EQ(readLinesRaw("Fahrplan/Plan.fp3"), erwartet);

    const size_t vorher = peer.receivedCount();
    peer.sendRaw("11!1,richtig!");
    const uint64_t start = plat::msLineRead();
    EXPECT_EQ(ServerDateiEmpfangenPr("Nirgends\\Plan.fp3", 1), 0);
    EXPECT_LT(plat::msLineRead() - start, 500u);
    EXPECT_LT(peer.waitFor([](const Msg& m) { return ServerPeer::isY(m, '4'); }, 300, vorher), 0);
    EXPECT_FALSE(fs::exists("Nirgends"));
}

// A received file that cannot be written whole (here: the file-size limit of the process)
// leaves the old file under its name and no backup or half-written copy beside it.
TEST_F(ServerLinkLoaded, FileThatCannotBeWrittenLeavesTheOldOne) {
    ASSERT_EQ(plat::writeLines("Fahrplan/Plan.fp3", {"alt"}), plat::FileStatus::Ok);
    const std::string lang(300, 'x');
    peer.post([lang](ServerPeer& p) {
        for (int i = 1; i <= 3; ++i) {
            const std::string line = std::to_string(i) + "," + lang;
            p.write(std::to_string(line.size() + 2) + "!" + line + "!");
            Msg ack;
            if (!p.readMessage(ack, 2000) || !ServerPeer::isY(ack, '4')) return;
        }
        p.write("14!P-ENDE!1!2  !");
    });
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 600;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = ServerDateiEmpfangenPr("Plan.fp3", 1);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(logged(languageText(772) + "Fahrplan\\Plan.fp3"));
    EXPECT_EQ(readLinesRaw("Fahrplan/Plan.fp3"), std::vector<std::string>{"alt"});
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("Fahrplan")) names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("Plan", 0) == 0; }),
              1)
        << "no backup and no half-written copy";
}

// "T", "F", 169 and "e" (states 3 and 5) change what their reactions say; button, route and
// display messages are not reported back.
TEST_F(ServerLinkStepped, ButtonRouteDisplayAndPortMessagesChangeWhatTheirReactionSays) {
    ASSERT_TRUE(plat::createImage(kDiagramImage, 1400, 800, 0xFFFFFF));
    FahrstrasseTabelle[5].zustand = FahrstrasseZustandFrei;
    const std::string zug = "IC 2023 Basel";
    const ServerAnmeldungDaten wartend{0, 2, 0, 1};
    struct Fall {
        const char* was;
        std::function<void()> vorher;
        std::function<void()> senden;
        std::function<bool()> geaendert;
    };
    auto portText = [](int port, int text) {
        return plat::statusBarText(kStatusLeiste, 4) ==
               "Com" + std::to_string(port) + " " + languageFileText(text);
    };
    const std::vector<Fall> faelle = {
        {"T on", [] { TasterTabelle[4].zustand = 0; }, [&] { peer.sendObject('T', 4, 1); },
         [] { return TasterTabelle[4].zustand == 1; }},
        {"T 0 is off", [] {}, [&] { peer.sendObject('T', 4, 0); },
         [] { return TasterTabelle[4].zustand == 0; }},
        {"T 3 toggles", [] {}, [&] { peer.sendObject('T', 4, 3); },
         [] { return TasterTabelle[4].zustand == 1; }},
        {"T 3 toggles back", [] {}, [&] { peer.sendObject('T', 4, 3); },
         [] { return TasterTabelle[4].zustand == 0; }},
        {"F requests", [] {}, [&] { peer.sendObject('F', 5, 1); },
         [] { return FahrstrasseTabelle[5].zustand == FahrstrasseZustandAngefordertManuell; }},
        {"F 0 releases", [] {}, [&] { peer.sendObject('F', 5, 0); },
         [] { return FahrstrasseTabelle[5].zustand == FahrstrasseZustandDeaktivierenManuell; }},
        // The current text too: the next whole redraw and the display window show that one.
        {"169 sets the text", [] {}, [&] { peer.sendDisplayText(1, zug); },
         [&] { return VAnzeigeTabelle[1].arbeitsTexte[0] == zug && VAnzeigeTabelle[1].zweiterText == zug; }},
        {"e 3", [&] { ServerAnmeldeListe.clear(); }, [&] { peer.sendComStatus(2, 3); },
         [&] { return portText(2, 531); }},
        {"e 5 empties the log-ins", [&] { ServerAnmeldeListe = {wartend}; },
         [&] { peer.sendComStatus(2, 5); }, [&] { return portText(2, 533) && ServerAnmeldeListe.empty(); }},
        {"e 5 again keeps them", [&] { ServerAnmeldeListe = {wartend}; }, [&] { peer.sendComStatus(2, 5); },
         [&] { return portText(2, 533) && ServerAnmeldeListe.size() == 1; }},
        {"e 3 after 5", [&] { ServerAnmeldeListe.clear(); }, [&] { peer.sendComStatus(2, 3); },
         [&] { return portText(2, 531); }},
        {"e 5 after 3 empties again", [&] { ServerAnmeldeListe = {wartend}; },
         [&] { peer.sendComStatus(7, 5); }, [&] { return portText(7, 533) && ServerAnmeldeListe.empty(); }},
    };
    const size_t from = peer.receivedCount();
    for (const Fall& f : faelle) {
        f.vorher();
        f.senden();
        receiveStep();
        EXPECT_TRUE(f.geaendert()) << f.was;
    }
    // The button and route changes stay local, and so does the display's new text: the server
    // said them.
    EXPECT_LT(peer.waitFor([](const Msg& m) { return m[0] == 'T' || m[0] == 'F'; }, 200, from), 0);
    EXPECT_LT(peer.waitFor([&](const Msg& m) { return static_cast<uint8_t>(m[0]) == 169; }, 300, from), 0);
    plat::freeImage(kDiagramImage);
}

// The slot log-ins go out one at a time, the last waiting one first; a slot assignment for its
// controller removes it and lets the next go out.
// The file sender: each line waits for its acknowledgement, the end lines carry the file's
// dates and the route file's name; a line left unacknowledged stops the lines, not the end.
// The route file is named as the layout's name gives it, with ".FS" for ".bws"; a layout
// without one ends with the unprefixed "! !" line; a route file with a line no message can
// carry stops the whole transfer before its first line.
TEST_F(ServerLinkStepped, FileSenderSendsLineByLineAndEndsWithTheDates) {
    ASSERT_EQ(plat::writeLines("Stellwerk/Senden.bws", {"RXV-GB-V3", "1234, a"}), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines("Stellwerk/Senden.fs", {"001%Route"}), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines("Stellwerk/Allein.bws", {"RXV-GB-V3"}), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines("Stellwerk/Kaputt.bws", {"RXV-GB-V3"}), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines("Stellwerk/Kaputt.fs", {"001%Route", "002!Route"}), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines("Fahrplan/Senden.fp3", {"1,a", "2,b"}), plat::FileStatus::Ok);
    auto dates = [](const std::string& f) {
        return std::to_string(plat::fileCreationDate(f)) + "!" +
               std::to_string(plat::fileModificationDate(f));
    };
    struct Fall {
        std::string file;
        int mode;
        bool acknowledge;
        int result;
        std::vector<std::string> lines;  // none: nothing is sent
    };
    const std::vector<Fall> faelle = {
        {"Stellwerk\\Senden.bws",
         0,
         true,
         1,
         {"!RXV-GB-V3!", "!1234, a!", "!S-ENDE!" + dates("Stellwerk/Senden.bws") + "!Senden.FS!",
          "!001%Route!", "!F-ENDE!" + dates("Stellwerk/Senden.bws") + "  !"}},
        {"Stellwerk\\Allein.bws",
         0,
         true,
         1,
         {"!RXV-GB-V3!", "!S-ENDE!" + dates("Stellwerk/Allein.bws") + "! !"}},
        {"Stellwerk\\Kaputt.bws", 0, true, 0, {}},
        {"Fahrplan\\Senden.fp3", 1, false, 0, {"!1,a!", "!P-ENDE!" + dates("Fahrplan/Senden.fp3") + "  !"}},
    };
    for (const Fall& f : faelle) {
        if (f.lines.empty()) {
            // The next case's peer sees its own lines only.
            EXPECT_EQ(ServerDateiSendenPr(0, f.file, f.mode), f.result) << f.file;
            EXPECT_TRUE(desktest::messageLogged(languageFileText(560) + "Stellwerk\\Kaputt.FS"));
            continue;
        }
        std::promise<std::vector<std::string>> got;
        auto lines = got.get_future();
        const bool ack = f.acknowledge;
        const char digit = f.mode == 0 ? '2' : '4';
        peer.post([&got, ack, digit](ServerPeer& p) {
            std::vector<std::string> v;
            std::string l;
            while (p.readFileLine(l, 2500)) {
                v.push_back(l);
                if (l.rfind("!F-ENDE!", 0) == 0 || l.rfind("!P-ENDE!", 0) == 0) break;
                if (l.rfind("!S-ENDE!", 0) == 0 && l.size() > 2 && l.compare(l.size() - 3, 3, "! !") == 0)
                    break;
                if (l.rfind("!S-ENDE!", 0) == 0 || !ack) continue;
                Msg y = testpeer::newMsg('Y');
                y[1] = digit;
                p.write(y);
            }
            got.set_value(v);
        });
        EXPECT_EQ(ServerDateiSendenPr(0, f.file, f.mode), f.result) << f.file;
        ASSERT_EQ(lines.wait_for(std::chrono::seconds(6)), std::future_status::ready) << f.file;
        EXPECT_EQ(lines.get(), f.lines) << f.file;
    }
}

TEST_F(ServerLinkStepped, SlotLogInsGoOutOneAtATimeUntilTheirSlotIsAssigned) {
    const auto alteLoks = LokListe;
    LokListe.assign(2, LokDaten{});
    LokListe[0].format = 2;
    LokListe[1].format = 3;
    ServerAnmeldeListe = {{0, 2, 0, 1}, {0, 3, 1, 2}};
    auto logIns = [&] {
        std::vector<std::tuple<int, int, int>> v;  // format, loco index, controller
        for (const Msg& m : peer.received())
            if (m[0] == 'r' && m[2] == 1) v.emplace_back(m[1], testpeer::get16(m, 3), testpeer::get16(m, 5));
        return v;
    };
    using V = std::vector<std::tuple<int, int, int>>;
    ServerPaketEmpfangenPr();  // no message waits: the log-in goes out all the same
    ASSERT_TRUE(waitUntil([&] { return logIns().size() == 1; }, 2000));
    EXPECT_EQ(logIns(), (V{{3, 1, 2}}));
    EXPECT_EQ(ServerAnmeldeListe.back().gesendet, 1);
    ServerPaketEmpfangenPr();
    ServerPaketEmpfangenPr();
    plat::sleepMs(100);
    EXPECT_EQ(logIns().size(), 1u);  // one at a time

    // An assignment for another controller leaves the sent one waiting.
    peer.sendSlotAssigned(3, 1, 1, 4, 0, 0, 0, 0);
    receiveStep();
    EXPECT_EQ(ServerAnmeldeListe.size(), 2u);
    plat::sleepMs(100);
    EXPECT_EQ(logIns().size(), 1u);

    peer.sendSlotAssigned(3, 1, 2, 5, 0, 0, 0, 0);
    receiveStep();
    ASSERT_EQ(ServerAnmeldeListe.size(), 1u);
    EXPECT_EQ(ServerAnmeldeListe[0].regler, 1);
    ServerPaketEmpfangenPr();
    ASSERT_TRUE(waitUntil([&] { return logIns().size() == 2; }, 2000));
    EXPECT_EQ(logIns()[1], std::make_tuple(2, 0, 1));
    ServerAnmeldeListe.clear();
    LokListe = alteLoks;
}

}  // namespace
