// Loco control in a desk started through its start-up: the loco list and its lookups, the
// controller windows driven by real input, the controller commands, the ramp schedules, the
// slot displays and the multiple traction.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_events.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_assignment.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/gui_fit.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/key_hook.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"
#include "tests/support/window_check.h"

namespace {

struct Loco {
    std::string name;
    int address, system, address2, delay;
    float kmhPerStep;  // point k = k * kmhPerStep
    int functions1, functions2, maxSpeed;
    std::string picture;
    int inUse;
    Loco(std::string n, int a, int sys = 0, int a2 = 0, int d = 0, float kmh = 4.0f, int f1 = 0, int f2 = 0,
         int max = 0, std::string pic = "", int used = 1)
        : name(std::move(n)),
          address(a),
          system(sys),
          address2(a2),
          delay(d),
          kmhPerStep(kmh),
          functions1(f1),
          functions2(f2),
          maxSpeed(max),
          picture(std::move(pic)),
          inUse(used) {}
};

std::string record(const Loco& l) {
    std::string r(locodb::kRecordSize, '\0');
    std::memcpy(&r[locodb::kName], l.name.data(), std::min<size_t>(l.name.size(), 10));
    const std::string a = std::to_string(l.address);
    std::memcpy(&r[locodb::kAddressText], a.data(), std::min<size_t>(a.size(), 3));
    r[locodb::kDelay] = static_cast<char>(l.delay);
    r[locodb::kSecondAddress] = static_cast<char>(l.address2 & 0xFF);
    r[locodb::kSecondAddress + 1] = static_cast<char>(l.address2 >> 8);
    r[locodb::kMaxSpeed] = static_cast<char>(l.maxSpeed & 0xFF);
    std::memcpy(&r[locodb::kPictureFile], l.picture.data(), l.picture.size());
    r[locodb::kInUse] = static_cast<char>(l.inUse);
    for (int k = 1; k <= 31; ++k) {
        const float v = static_cast<float>(k) * l.kmhPerStep;
        std::memcpy(&r[static_cast<size_t>(locodb::kSpeedPoints + 4 * (k - 1))], &v, 4);
    }
    r[locodb::kDecoderSystem] = static_cast<char>(l.system);
    r[locodb::kFunctions1] = static_cast<char>(l.functions1);
    r[locodb::kFunctions2] = static_cast<char>(l.functions2);
    return r;
}

void writeDatabase(const std::vector<Loco>& locos) {
    std::string bytes;
    for (const Loco& l : locos) bytes += record(l);
    std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
}

// Every box is answered OK and its text kept.
void keepBoxTexts(std::vector<std::string>& boxes) {
    plat::setRequesterAnswerHook([&boxes](const plat::RequesterCall& c) {
        boxes.push_back(c.text);
        plat::RequesterAnswer a;
        a.code = plat::IdOk;
        return a;
    });
}

int gadget(int n, int k) {
    return controllerGadget(n, k);
}

class LocoControl : public ::testing::Test {
  protected:
    std::filesystem::path old_;
    std::string folder_;
    desktest::BusWriteRecord busWrites;

    void SetUp() override {
        old_ = std::filesystem::current_path();
        folder_ = desktest::enterInstallFolder("rxv_loco");
        desktest::resetDeskState();
        desktest::answerRequesters(plat::IdYes);
        ASSERT_TRUE(desktest::startDeskForParts());
        plat::msCounterStart();
        GleisbildTabellenLeerenPr();
        AdressIndexAufbauenPr();
        clearBusImage();
        busWrites.clear();
        clearRampLists();
        BusZuordnungTabelle[0].aktiv = 1;
        ServerVerbunden = false;
        for (ReglerDaten& r : ReglerTabelle) r = ReglerDaten{};
        RegMask = RegMask1 = 0;
    }
    void TearDown() override {
        for (int n = 1; n <= kControllerCount; ++n)
            if (plat::windowExists(controllerWindow(n))) plat::closeWindow(controllerWindow(n));
        plat::setRequesterAnswerHook(nullptr);
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    void load(const std::vector<Loco>& locos) {
        writeDatabase(locos);
        clearLocoList();
        LokDbLadenPr("");
    }

    // Opens controller n and puts the loco named `name` on it.
    void openWith(int n, const std::string& name) {
        // Under the log-ins' lock: a running worker's refill reads the name.
        withServerLogInsLocked([&] { ReglerTabelle[n].lokName = name; });
        ReglerFensterOeffnenPr(n, 1);
    }

    // Controller 1 holds the slot loco "Slotlok" on slot 5, which shows on it.
    ReglerDaten& slotLocoOnController1() {
        load({{"Slotlok", 0, 2, 100}});
        openWith(1, "Slotlok");
        ReglerDaten& r = ReglerTabelle[1];
        r.belegt = 1;
        r.slot = 5;
        SlotTabelle[5].regler = 255;
        ReglerSlotZustandPr(5, 6, 0);
        return r;
    }

    // Controller n's button k shows picture `picture`.
    static bool buttonShows(int n, int k, int picture) {
        QCoreApplication::processEvents();
        auto* b = qobject_cast<QAbstractButton*>(plat::gadgetWidget(gadget(n, k)));
        if (b == nullptr) return false;
        const QImage shown = b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_RGB32);
        return shown == plat::imageCopy(picture).convertToFormat(QImage::Format_RGB32);
    }

    // A click on controller n's button k, its event handled and its command run.
    void clickButton(int n, int k) {
        QWidget* w = plat::gadgetWidget(gadget(n, k));
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
        runQueued();
    }

    // Runs the queued worker commands here.
    void runQueued() {
        takeWaitingCommands();
        while (commandListLength() > 0) commandStep(runCommand);
    }

    static std::vector<AuftragDaten> queued() {
        takeWaitingCommands();
        std::lock_guard<plat::RecursiveLock> l(AuftragsListeMutex);
        return std::vector<AuftragDaten>(AuftragsListe.begin(), AuftragsListe.end());
    }
};

// The same desk connected to the scripted server at its start.
class LocoControlServer : public LocoControl {
  protected:
    testpeer::ServerPeer peer_;

    // Starts the desk in a fresh installation whose files `prepare` may change first.
    void startConnected(const char* folder, const std::function<void()>& prepare = {}) {
        old_ = std::filesystem::current_path();
        folder_ = desktest::enterInstallFolder(folder);
        desktest::resetDeskState();
        desktest::answerRequesters(plat::IdYes);
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        if (prepare) prepare();
        ASSERT_TRUE(desktest::startDeskForParts());
        ASSERT_TRUE(ServerVerbunden.load());
    }

    void SetUp() override {
        startConnected("rxv_loco_server");
        if (HasFatalFailure()) return;
        BusZuordnungTabelle[0].aktiv = 1;
        clearRampLists();
        for (ReglerDaten& r : ReglerTabelle) r = ReglerDaten{};
        RegMask = RegMask1 = 0;
    }
    void TearDown() override {
        serverDisconnect();
        peer_.stop();
        LocoControl::TearDown();
    }
    // The desk reads what the server sent until the server has sent all it was asked to and the
    // desk has read every byte of it; the time only bounds a failure.
    void readAnswers() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        do {
            ServerPaketEmpfangenPr();
            std::this_thread::yield();
        } while ((!peer_.idle() || (ServerVerbindung.isOpen() && ServerVerbindung.bytesWaiting() > 0)) &&
                 std::chrono::steady_clock::now() < deadline);
    }
    // Waits for a message from the desk with these first bytes.
    bool received(const std::vector<int>& head, size_t from) {
        return peer_.waitFor(
                   [&](const testpeer::Msg& m) {
                       for (size_t i = 0; i < head.size(); ++i)
                           if (static_cast<uint8_t>(m[i]) != head[i]) return false;
                       return true;
                   },
                   10000, from) >= 0;
    }
};

// A desk whose settings say controller 1 (window open) and controller 2 (window closed) each
// held a sample loco when it last ended; it starts connected to the scripted server.
class LocoControlRestored : public LocoControlServer {
  protected:
    void SetUp() override {
        startConnected("rxv_loco_restored", [] {
            ASSERT_TRUE(desktest::changeDeskPreferences({{"Reg01-Lok = \r\n", "Reg01-Lok = BR 212 001\r\n"},
                                                         {"Reg01-Sta = 0\r\n", "Reg01-Sta = 1\r\n"},
                                                         {"Reg02-Lok = \r\n", "Reg02-Lok = BR 64 118\r\n"},
                                                         {"Reg02-Sta = 0\r\n", "Reg02-Sta = 1\r\n"},
                                                         {"RegMask = 0\r\n", "RegMask = 2\r\n"}}));
        });
    }
    // Waits until the server was told that controller 1 took its loco; true when it was, and
    // no release was told before or with it.
    bool assignedWithoutRelease(size_t from) {
        const int at = peer_.waitFor(
            [](const testpeer::Msg& m) {
                return static_cast<uint8_t>(m[0]) == 'r' && m[1] == 1 && m[2] == 10 && m[5] == 1;
            },
            15000, from);
        if (at < 0) return false;
        const auto all = peer_.received();
        return std::none_of(
            all.begin() + static_cast<long>(from), all.begin() + at + 1,
            [](const testpeer::Msg& m) { return static_cast<uint8_t>(m[0]) == 'r' && m[2] == 3; });
    }
};

// Neither the start nor a loco database arriving tells the server of a release: the open
// controller takes its loco again, and the closed one holds none.
TEST_F(LocoControlRestored, StartAndArrivingDatabaseReleaseNoLoco) {
    EXPECT_TRUE(assignedWithoutRelease(0));
    EXPECT_EQ(ReglerTabelle[1].belegt, 1);
    EXPECT_EQ(ReglerTabelle[2].belegt, 0);
    EXPECT_EQ(ReglerTabelle[1].lokName, "BR 212 001");

    const size_t from = peer_.receivedCount();
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    EXPECT_TRUE(assignedWithoutRelease(from));
    EXPECT_EQ(ReglerTabelle[1].belegt, 1);
    EXPECT_EQ(ReglerTabelle[2].belegt, 0);
}

// Started without the loco database (the server sends it after the log-in), the reopened
// controller keeps its stored loco, which the settings save, and takes it when the database comes.
class LocoControlRestoredWithoutDatabase : public LocoControlRestored {
  protected:
    void SetUp() override {
        startConnected("rxv_loco_no_db", [] {
            ASSERT_TRUE(desktest::changeDeskPreferences({{"Reg01-Lok = \r\n", "Reg01-Lok = BR 212 001\r\n"},
                                                         {"Reg01-Sta = 0\r\n", "Reg01-Sta = 1\r\n"},
                                                         {"RegMask = 0\r\n", "RegMask = 2\r\n"}}));
            std::filesystem::rename(locodb::kFileName, "LokDB_spaeter.dat");
        });
    }
};

TEST_F(LocoControlRestoredWithoutDatabase, TheStoredLocoWaitsForTheDatabase) {
    ASSERT_TRUE(LokListe.empty());
    ASSERT_TRUE(plat::windowExists(controllerWindow(1)));
    EXPECT_EQ(ReglerTabelle[1].lokName, "BR 212 001");
    EXPECT_EQ(plat::gadgetText(gadget(1, 1)), "BR 212 001");
    EXPECT_EQ(ReglerTabelle[1].belegt, 0);
    controllersToSettings();
    EXPECT_EQ(controllerSettings[1].lok, "BR 212 001");

    std::filesystem::rename("LokDB_spaeter.dat", locodb::kFileName);
    const size_t from = peer_.receivedCount();
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    EXPECT_TRUE(assignedWithoutRelease(from));
    EXPECT_EQ(ReglerTabelle[1].belegt, 1);
    EXPECT_EQ(ReglerTabelle[1].lokName, "BR 212 001");
}

// The bit-setter window the user has open stays open when a loco database arrives; one that is
// closed is not opened by it.
TEST_F(LocoControl, ArrivingDatabaseLeavesTheBitSetterAsItWas) {
    StellerFensterPr();
    ASSERT_TRUE(plat::windowExists(kStellerFenster));
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    EXPECT_TRUE(plat::windowExists(kStellerFenster));
    EXPECT_EQ(StMask, 1);
    StellerFensterSchliessenPr(1);
    ASSERT_FALSE(plat::windowExists(kStellerFenster));
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    EXPECT_FALSE(plat::windowExists(kStellerFenster));
}

// The slot log-ins waiting when a loco database arrives name their locos by their places in the
// old list: they go, and the controllers ask anew.
TEST_F(LocoControl, ArrivingDatabaseDropsTheWaitingSlotLogIns) {
    load({{"Erste", 5}, {"Slotlok", 0, 2, 100}});
    withServerLogInsLocked([] { ServerAnmeldeListe = {{0, 2, 1, 1}}; });
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    withServerLogInsLocked([] { EXPECT_TRUE(ServerAnmeldeListe.empty()); });
}

// ---- loco list ------------------------------------------------------------------------------

TEST_F(LocoControl, LoadBuildsTheListsAndLookupsFollowThem) {
    load({{"Erste", 5}, {"Leer", 6, 0, 0, 0, 4.0f, 0, 0, 0, "", 2}, {"Dritte", 7, 2, 300}});
    ASSERT_EQ(LokListe.size(), 2u);
    EXPECT_EQ(LokListe[1].geschwindigkeitZeile, 2);  // the unused record keeps its row
    EXPECT_EQ(GeschwindigkeitTabelle.size(), 4u);
    EXPECT_FLOAT_EQ(GeschwindigkeitTabelle[2][3], 12.0f);
    ASSERT_EQ(LokAuswahlListe.size(), 2u);
    EXPECT_EQ(LokAuswahlListe[0].adresse, 5);
    EXPECT_EQ(LokAuswahlListe[1].adresse, 300);  // the second address of a slot loco

    EXPECT_EQ(LoknameVonAdressePr(7), "Dritte");
    EXPECT_EQ(LokAdresseGefunden, 1);
    EXPECT_EQ(LoknameVonAdressePr(12), "Dec 12");
    EXPECT_EQ(LokAdresseGefunden, 0);

    AktuelleSequenz = 4;
    AktuelleAktion = 9;
    EXPECT_EQ(LokSuchenPr("erste", 1), 0);  // case counts
    EXPECT_TRUE(desktest::messageLogged("Sequenz: 4, Aktion: 9.  " + languageFileText(233) + " erste  "));

    // A file of size 0: no loco, one row of speeds.
    load({});
    EXPECT_TRUE(LokListe.empty());
    EXPECT_EQ(GeschwindigkeitTabelle.size(), 1u);
}

// The second running-time counter holds whatever the database stored: at the top of its 32 bits
// a finished run leaves it there instead of overflowing.
TEST_F(LocoControl, RunningTimeStopsAtTheTopOfItsCounter) {
    std::string r = record({"Erste", 5});
    for (int i = 0; i < 4; ++i) r[static_cast<size_t>(locodb::kSecondCounter + i)] = i < 3 ? '\xFF' : '\x7F';
    std::ofstream(locodb::kFileName, std::ios::binary) << r;
    clearLocoList();
    LokDbLadenPr("");
    ASSERT_EQ(LokListe.size(), 1u);
    ASSERT_EQ(LokListe[0].laufzeit2, INT32_MAX);
    registerLocoAddresses();
    AdressIndexAufbauenPr();
    plat::setManualClock(true, 100000);
    setBusByte(0, 5, evaluateBusValue(0, 5, 0x05, 1));  // step 5: the run starts
    plat::advanceManualClock(3000);
    setBusByte(0, 5, evaluateBusValue(0, 5, 0, 1));  // stopped after 3 s
    plat::setManualClock(false);
    EXPECT_EQ(LokListe[0].laufzeit, 3);
    EXPECT_EQ(LokListe[0].laufzeit2, INT32_MAX);
}

// A loco's running time and its coupling switch-off keep working however long the desk runs:
// for runs that start just before the counter passes 2^31 ms (24.8 days), after it, and just
// before it wraps at 2^32 ms (where the coupling's due time would be 0, "due at once").
TEST_F(LocoControl, RunningTimeAndCouplingTimerLastPastTheMiddleOfTheCounter) {
    load({{"Erste", 5}, {"Kuppel", 80}});
    LokListe[1].elektrischeKupplung = 1;
    openWith(1, "Erste");
    openWith(2, "Kuppel");
    for (const uint32_t start : {0x80000000u - 1000, 0x80000000u + 1000, 0u - 8000}) {
        LokListe[0].laufzeit = 0;
        plat::setManualClock(true, start);
        setBusByte(0, 5, 0);
        setBusByte(0, 5, evaluateBusValue(0, 5, 0x05, 1));  // step 5: the run starts
        setBusByte(0, 80, 0);
        BusDatenAuswertenPr(0, 80, 0x80, 0);  // the coupling comes on
        BeschleunigungAusfuehrenPr();
        const int kupplungGleich = busByte(0, 80);
        plat::advanceManualClock(3000);
        setBusByte(0, 5, evaluateBusValue(0, 5, 0, 1));  // stopped after 3 s
        plat::advanceManualClock(5001);                  // a due time that would be 0 is kept 1 ms later
        BeschleunigungAusfuehrenPr();
        const int kupplungDanach = busByte(0, 80);
        plat::setManualClock(false);
        EXPECT_EQ(LokListe[0].laufzeit, 3) << start;
        EXPECT_FALSE(LokListe[0].laufStart.isSet()) << start;
        EXPECT_EQ(kupplungGleich, 0x80) << start;
        EXPECT_EQ(kupplungDanach, 0x00) << start;
        EXPECT_TRUE(KupplungZeitListe.empty()) << start;
    }
}

// A changed direction bit redraws the arrows of the block that shows the loco's address. A
// block that merely carries the name of the first loco on that address is left alone, and a
// block showing the second loco on the address is found.
TEST_F(LocoControl, DirectionArrowsFollowTheBlockShowingTheAddress) {
    load({{"Erste", 30}, {"Zweite", 30}});
    openWith(1, "Zweite");
    blockCount = 2;
    BlockPfeilListe.clear();
    for (int b = 1; b <= 2; ++b) {
        BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
        blk.angezeigteLok = b == 1 ? "Erste" : "Zweite";
        blk.drmLokNummer = static_cast<int16_t>(b == 1 ? 0 : 30);
        blk.pfeilOption = 1;
        blk.ersterPfeil = b - 1;
        blk.pfeilAnzahl = 1;
        BlockArrow a;
        a.art = 2;
        a.x = static_cast<int16_t>(40 * b);
        a.y = 40;
        a.block = static_cast<int16_t>(b);
        BlockPfeilListe.push_back(a);
    }
    ASSERT_TRUE(plat::startDrawing(kDiagramImage));
    plat::box(0, 0, 120, 80, 0x203040);
    plat::stopDrawing();
    auto area = [](int b) { return plat::imageCopy(kDiagramImage).copy(40 * b - 20, 25, 30, 20); };
    const QImage vorher[] = {area(1), area(2)};
    setBusByte(0, 30, 0);
    setBusByte(0, 30, evaluateBusValue(0, 30, 0x20, 1));
    EXPECT_TRUE(area(1) == vorher[0]) << "the block that only names the address's first loco was redrawn";
    EXPECT_FALSE(area(2) == vorher[1]) << "the block that shows the address kept its arrows";
    // The direction changed together with the speed: every changed bit is evaluated, the arrows
    // follow as well.
    ASSERT_TRUE(plat::startDrawing(kDiagramImage));
    plat::box(0, 0, 120, 80, 0x203040);
    plat::stopDrawing();
    setBusByte(0, 30, 0);
    setBusByte(0, 30, evaluateBusValue(0, 30, 0x25, 0));
    EXPECT_FALSE(area(2) == vorher[1]) << "a direction changed with the speed left the arrows stale";
}

// A loco byte in which the speed and the coupling bit change together schedules the coupling's
// switch-off, as the coupling bit alone does (every changed bit of the byte is evaluated).
TEST_F(LocoControl, ACouplingSwitchedOnWithTheSpeedIsSwitchedOffLater) {
    load({{"Kuppel", 80}});
    LokListe[0].elektrischeKupplung = 1;
    openWith(1, "Kuppel");
    KupplungZeitListe.clear();
    setBusByte(0, 80, 0x00);
    BusDatenAuswertenPr(0, 80, 0x81, 0);
    EXPECT_EQ(KupplungZeitListe.size(), 1u);
    KupplungZeitListe.clear();
}

TEST_F(LocoControl, MissingDatabaseWarnsAndLeavesSixRows) {
    std::vector<std::string> boxes;
    keepBoxTexts(boxes);
    std::filesystem::remove(locodb::kFileName);
    clearLocoList();
    LokDbLadenPr("keine Datenbank");
    EXPECT_EQ(boxes, std::vector<std::string>{"keine Datenbank"});
    EXPECT_EQ(GeschwindigkeitTabelle.size(), 6u);
    EXPECT_TRUE(LokListe.empty());
}

// A version-1.7 database the user does not convert is not read: no loco is made of parts of two
// old records, the user is told once (not that the database is missing), and the file stays.
TEST_F(LocoControl, AnOldDatabaseLeftUnconvertedIsNotRead) {
    std::vector<std::string> boxes;
    keepBoxTexts(boxes);  // no question is answered Yes
    std::ifstream in(std::string(RXV_FIXTURES_DIR) + "/lokdb_v17_two_records.dat", std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(locodb::kFileName, std::ios::binary) << old;
    clearLocoList();
    LokDbLadenPr("keine Datenbank");
    EXPECT_TRUE(LokListe.empty());
    EXPECT_TRUE(LokAuswahlListe.empty());
    ASSERT_EQ(boxes.size(), 2u);  // the question, then what became of the file
    EXPECT_NE(boxes[1].find("LokDB_V4.dat"), std::string::npos) << boxes[1];
    std::ifstream now(locodb::kFileName, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(now)), std::istreambuf_iterator<char>()), old);
}

// A double click on a row of the loco list leaves the row showing its loco.
TEST_F(LocoControl, LocoListRowsKeepTheirLocosUnderClicksAndKeys) {
    std::vector<std::string> boxes;
    keepBoxTexts(boxes);
    load({{"BR 212 001", 12}, {"BR 64 118", 23}});
    LokListeFensterPr(1);
    auto* liste = qobject_cast<QTreeWidget*>(plat::gadgetWidget(kLokListe));
    ASSERT_NE(liste, nullptr);
    const auto pump = [] {
        for (int i = 0; i < 20 && (i < 3 || plat::pendingEvents() > 0); ++i) mainLoopStep(5);
    };
    pump();
    const std::string row1 = plat::gadgetItemText(kLokListe, 1);
    ASSERT_EQ(row1.substr(0, 9), "BR 64 118");
    const QPoint at = liste->visualItemRect(liste->topLevelItem(1)).center();
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    pump();
    EXPECT_EQ(plat::gadgetItemText(kLokListe, 1), row1);
    EXPECT_EQ(liste->topLevelItem(1)->text(0).toStdString(), "BR 64 118");
    for (const QWidget* w : liste->viewport()->findChildren<QWidget*>())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    // The chosen row stays readable: its name stands out from the row's background.
    const QRect cell = liste->visualRect(liste->model()->index(1, 0));
    const QImage shown = liste->viewport()->grab(cell).toImage();
    const QRgb back = shown.pixel(2, shown.height() / 2);
    int contrast = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            contrast = std::max(contrast, std::abs(qGray(p) - qGray(back)));
        }
    EXPECT_GT(contrast, 100);
    EXPECT_TRUE(boxes.empty());
    LokListeFensterPr(0);
}

TEST_F(LocoControl, ComboLinesCarryAddressLabelAndHoldingController) {
    load({{"Br 218", 55}, {"Zwoelf_Zeic", 3}});
    // Controller 3's window is open and drives the loco; controller 2 keeps its name closed.
    ReglerTabelle[2].lokName = "Br 218";
    ReglerTabelle[3].lokName = "Br 218";
    ReglerTabelle[3].belegt = 1;
    setControllerMask(3, true);
    const std::string line = locoComboLine(LokAuswahlListe[0]);
    setControllerMask(3, false);
    ASSERT_EQ(decoderSystemTexts[0], "SX1");
    EXPECT_EQ(line, "Br 218,       55,SX1,      R:03");
    EXPECT_EQ(line.size(), 31u);
    // Every system's short label leaves room for the entry whole, the name at its longest.
    for (int system = 0; system <= 9; ++system)
        EXPECT_EQ(locoComboLine({"Zehn_Zeich", 9999, static_cast<uint8_t>(system)})
                      .find(decoderSystemTexts[system] + ","),
                  17u)
            << decoderSystemTexts[system];
    LokAuswahlListe[1].name = "Zwoelf_Zeich";  // 12 characters: no blanks before the address
    EXPECT_EQ(locoComboLine(LokAuswahlListe[1]).substr(0, 17), "Zwoelf_Zeich,   3");
}

TEST_F(LocoControl, ListWindowRowsArePaddedBelowSeventeen) {
    std::vector<Loco> locos;
    for (int i = 0; i < 17; ++i) locos.push_back({"L" + std::to_string(i), i + 1});
    for (size_t count : {5u, 16u, 17u}) {
        load(std::vector<Loco>(locos.begin(), locos.begin() + static_cast<long>(count)));
        EXPECT_EQ(locoListRows().size(), count < 17 ? 18u : 17u) << count;
    }
    load({{"Voll", 3}});
    EXPECT_EQ(locoListRows()[0], "Voll\n3      (SX1)\n0\n0\n0\n" + languageFileText(647));
    LokListeFensterPr(1);
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    EXPECT_EQ(plat::countGadgetItems(kLokListe), 18);
    auto* liste = qobject_cast<QTreeWidget*>(plat::gadgetWidget(kLokListe));
    ASSERT_NE(liste, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(liste->visualItemRect(liste->topLevelItem(1)).height(), 18);
    EXPECT_EQ(plat::countListColumns(kLokListe), 6);
    // The rows' colours alternate as the list gives them (the grid lines drew them all white).
    const QImage shown = liste->viewport()->grab().toImage();
    for (int row : {1, 2, 3}) {
        const QRect r = liste->visualItemRect(liste->topLevelItem(row));
        EXPECT_EQ(shown.pixelColor(r.left() + 50, r.center().y()),
                  row % 2 == 0 ? QColor(255, 255, 225) : QColor(236, 233, 216))
            << row;
    }
    LokListeFensterPr(0);
    EXPECT_FALSE(plat::windowExists(kLokListeFenster));
}

// ---- controller windows ------------------------------------------------------------------

TEST_F(LocoControl, WindowWithAllOptionsAndATallPictureIs408High) {
    QImage picture(120, 200, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save("lok.png"));
    load({{"Bild", 20, 0, 0, 0, 4.0f, 1, 1, 0, "lok.png"}});
    ReglerTabelle[1].bildOption = ReglerTabelle[1].funktionOption = ReglerTabelle[1].tachoOption = 1;
    openWith(1, "Bild");
    ASSERT_TRUE(plat::windowExists(controllerWindow(1)));
    EXPECT_EQ(plat::windowWidth(controllerWindow(1)), 199);
    EXPECT_EQ(plat::windowHeight(controllerWindow(1)), 408);
    EXPECT_TRUE(controllerMasked(1));
    EXPECT_EQ(ReglerTabelle[1].belegt, 1);
    EXPECT_TRUE(plat::gadgetVisible(gadget(1, 15)));
    // Only the picture option, a 100-pixel picture: 121 + 100.
    picture = QImage(50, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save("lok.png"));
    ReglerTabelle[1].funktionOption = ReglerTabelle[1].tachoOption = 0;
    ReglerFensterAnpassenPr(1);
    EXPECT_EQ(plat::windowHeight(controllerWindow(1)), 221);
}

// An SX1 loco's title (the controller's mark, the address, the top speed with its step) and a
// conflict's object word are kept as their texts: they read anew after a language switch. The
// caption shows the mark and the address (or the conflict) whole; the window manager would
// otherwise cut the title in its middle ("R:...tep 25").
TEST_F(LocoControl, AnSx1LocosTitleFollowsTheLanguageAndShowsControllerAndAddress) {
    load({{"BR 212 001", 12, 0, 0, 0, 4.0f, 0, 0, 100}, {"V 100", 14}});
    AdressEintragHinzufuegenPr(ObjektTypWeiche, 3, 0, 14, 0);
    openWith(1, "BR 212 001");
    openWith(2, "V 100");
    const auto shown = [](int n) {
        QCoreApplication::processEvents();
        return plat::windowTitle(controllerWindow(n));
    };
    for (int language : {2, 1}) {
        SpracheWechselnPr(static_cast<int8_t>(language), 1);
        const std::string adr = languageFileText(259) + "12";
        EXPECT_EQ(controllerTitle(1), "      R:01," + adr + ", SX1, 100" + languageFileText(289) + "25");
        const std::string caption = shown(1);
        EXPECT_EQ(caption.rfind("R:01," + adr, 0), 0u) << caption;
        EXPECT_LE(plat::textWidth(6, caption), plat::windowWidth(controllerWindow(1)) - 100) << caption;
        EXPECT_NE(controllerTitle(2).find("(" + languageFileText(203) + " 3)"), std::string::npos)
            << controllerTitle(2);
        // The conflict's caption keeps what holds the address whole (it was cut in its middle to
        // "V 100...iche 3)").
        const std::string conflict = shown(2);
        EXPECT_NE(conflict.find("(" + languageFileText(203) + " 3)"), std::string::npos) << conflict;
        EXPECT_LE(plat::titleBarWidth(0, conflict), plat::windowWidth(controllerWindow(2))) << conflict;
    }
}

// A slot loco waiting for its slot says so, in a caption the window manager shows whole (it cut
// "R: 01 - no slot" in its middle to "R: 01 ...n Slot").
TEST_F(LocoControl, ASlotLocoWithoutItsSlotSaysSoInAWholeCaption) {
    load({{"Slotlok", 0, 2, 100}});
    openWith(1, "Slotlok");
    for (int language : {2, 1}) {
        SpracheWechselnPr(static_cast<int8_t>(language), 1);
        QCoreApplication::processEvents();
        const std::string caption = plat::windowTitle(controllerWindow(1));
        EXPECT_NE(caption.find(languageFileText(697)), std::string::npos) << caption;
        EXPECT_LE(plat::titleBarWidth(0, caption), plat::windowWidth(controllerWindow(1))) << caption;
    }
}

// A controller with no place of its own opens in the main window's diagram area, below its menus
// and tool bar; a place of its own is kept.
TEST_F(LocoControl, AControllerWithoutAPlaceOfItsOwnCoversNoMenu) {
    const int menusEnd =
        plat::windowY(kHauptFenster) + plat::windowFrameTop(kHauptFenster) + plat::toolBarHeight(kToolbar);
    ReglerFensterOeffnenPr(1, 1);
    EXPECT_GE(plat::windowY(controllerWindow(1)), menusEnd);
    EXPECT_GE(plat::windowX(controllerWindow(1)), plat::windowX(kHauptFenster));
    ReglerTabelle[2].x = 333;
    ReglerTabelle[2].y = 222;
    ReglerFensterOeffnenPr(2, 1);
    EXPECT_EQ(plat::windowX(controllerWindow(2)), 333);
    EXPECT_EQ(plat::windowY(controllerWindow(2)), 222);
}

// The loco combo's open list is wide enough for its entries, with the controller's mark.
TEST_F(LocoControl, TheLocoListOfAControllerShowsItsEntriesWhole) {
    load({{"Lange Lok1", 12}, {"V 100", 100, 2, 1234}});
    openWith(1, "Lange Lok1");
    QCoreApplication::processEvents();
    auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(gadget(1, 1)));
    ASSERT_NE(combo, nullptr);
    const QFontMetrics fm(combo->font());
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_LT(fm.horizontalAdvance(combo->itemText(i)), combo->view()->minimumWidth() - 20)
            << combo->itemText(i).toStdString();
}

// The direction and light buttons show what a click sent: the direction button the reverse arrow
// (picture 50), the light button the lit lamp (51); a second click shows them as before.
TEST_F(LocoControl, DirectionAndLightButtonsShowTheirStateAfterAClick) {
    load({{"BR 212 001", 12}});
    openWith(1, "BR 212 001");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    const auto shows = [](int k, int picture) { return buttonShows(1, k, picture); };
    const auto click = [this](int k) { clickButton(1, k); };
    EXPECT_TRUE(shows(6, 49));
    EXPECT_TRUE(shows(7, 52));
    click(6);
    EXPECT_EQ(ReglerTabelle[1].richtung, 1);
    EXPECT_EQ(busByte(0, 12) & 0x20, 0x20);
    EXPECT_TRUE(shows(6, 50));
    click(7);
    EXPECT_EQ(ReglerTabelle[1].licht, 1);
    EXPECT_TRUE(shows(7, 51));
    click(6);
    click(7);
    EXPECT_TRUE(shows(6, 49));
    EXPECT_TRUE(shows(7, 52));
    // The loco field shows the loco's name, not its list entry.
    auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(gadget(1, 1)));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText().toStdString(), "BR 212 001");
}

// The open address list shows every entry once after a controller takes a loco or gives it up
// (each change added the bus's entries to the list again).
TEST_F(LocoControl, TheAddressListShowsEachEntryOnceAfterControllerChanges) {
    load({{"BR 212 001", 12}, {"V 100", 14}});
    AdressListeFensterPr();
    ASSERT_TRUE(plat::windowExists(kAdressListeFenster));
    openWith(1, "BR 212 001");
    const auto rows = [] {
        std::vector<std::string> r;
        for (int i = 0; i < plat::countGadgetItems(kAdressListe); ++i)
            r.push_back(plat::gadgetItemText(kAdressListe, i));
        return r;
    };
    const std::vector<std::string> before = rows();
    for (const char* name : {"V 100", "BR 212 001"}) {
        plat::setGadgetText(gadget(1, 1), name);
        ReglerLokZuweisenPr(1);
    }
    EXPECT_EQ(rows(), before);
    AdressListeFensterSchliessenPr();
}

TEST_F(LocoControl, OneLocoOnTwoControllersIsAConflict) {
    load({{"Doppelt", 30}});
    openWith(1, "Doppelt");
    openWith(2, "Doppelt");
    EXPECT_EQ(ReglerTabelle[1].belegt, 1);
    EXPECT_EQ(ReglerTabelle[2].belegt, 0);
    EXPECT_NE(plat::windowTitle(controllerWindow(2)).find("( R 1)"), std::string::npos)
        << plat::windowTitle(controllerWindow(2));
    // Every loco choice still says that controller 1 drives it (it said "R:02"), once the main
    // loop's refresh has brought the combos up to date.
    for (const views::View& v : locoViews()) v.refresh();
    for (int n : {1, 2}) {
        const int combo = gadget(n, 1);
        for (int i = 0; i < plat::countGadgetItems(combo); ++i) {
            const std::string e = plat::gadgetItemText(combo, i);
            if (e.rfind("Doppelt,", 0) == 0) EXPECT_EQ(e.substr(e.size() - 4), "R:01") << e;
        }
    }
    // Opening a new controller takes the first free one.
    ReglerFensterOeffnenPr(0, 1);
    EXPECT_TRUE(controllerMasked(3));
}

TEST_F(LocoControl, CodeFiftySixSetsTheSpeedBitsOnly) {
    load({{"Schnell", 40}});
    openWith(1, "Schnell");
    setBusByte(0, 40, 0xE3);
    ReglerKommandoPr(5, 1, 56);
    EXPECT_EQ(busByte(0, 40), 0xE5);
    EXPECT_EQ(ReglerTabelle[1].aktuelleStufe, 5);
    ReglerKommandoPr(0, 1, 51);
    EXPECT_EQ(busByte(0, 40), 0xA5);
    // An SX1 address beyond 109 is refused with a log line.
    ReglerTabelle[1].adresse = 110;
    ReglerKommandoPr(0, 1, 55);
    EXPECT_EQ(busByte(0, 110), 0);
}

TEST_F(LocoControl, FunctionKeyOnAnotherLocosAddressIsReleased) {
    load({{"Haupt", 10, 0, 0, 0, 4.0f, 1, 1}, {"Andere", 12}});
    GleisbildIndexAufbauenPr();  // the database locos' addresses are registered
    ReglerTabelle[1].funktionOption = 1;
    openWith(1, "Haupt");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    EXPECT_EQ(ReglerTabelle[1].funktionAdressenRegistriert, 0);  // 12 holds the other loco
    clearCommandLists();
    const int f9 = gadget(1, 24), f1 = gadget(1, 16);
    ASSERT_TRUE(plat::gadgetEnabled(f9));
    QTest::mouseClick(plat::gadgetWidget(f9), Qt::LeftButton);
    QCoreApplication::processEvents();
    while (plat::windowEvent() != plat::EventNone)
        if (plat::currentEvent().kind == plat::EventGadget)
            controllerWindowEvent(plat::eventWindow(), plat::eventGadget(), plat::eventType());
    EXPECT_EQ(plat::gadgetState(f9), 0);
    EXPECT_TRUE(queued().empty());
    // F1 on address 11, which nobody else uses, goes to the worker.
    plat::setGadgetState(f1, 1);
    controllerWindowEvent(controllerWindow(1), f1, 0);
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].a3, 16);
}

TEST_F(LocoControl, DelayFieldCutsTooLargeValues) {
    load({{"Verz", 21}});
    openWith(1, "Verz");
    clearCommandLists();
    plat::setGadgetText(gadget(1, 12), "300");
    controllerWindowEvent(controllerWindow(1), gadget(1, 12), 768);
    EXPECT_EQ(plat::gadgetText(gadget(1, 12)), "30");
    EXPECT_EQ(ReglerTabelle[1].verzoegerung, 30);
    EXPECT_TRUE(queued().empty());  // the running ramp keeps its delay
}

TEST_F(LocoControl, TachoClickAndArrowKeysChooseSteps) {
    load({{"Dcc", 22, 2, 22}, {"Sx2", 23, 1, 23}});
    ReglerTabelle[1].tachoOption = 1;
    openWith(1, "Dcc");
    // The command station gave the loco its slot: without one the speedometer chooses nothing.
    ReglerTabelle[1].belegt = 1;
    ReglerTabelle[1].slot = 5;
    TachoSkalaBerechnenPr();
    EXPECT_EQ(TachoSkalaTabelle[0][0], 21);
    EXPECT_EQ(TachoSkalaTabelle[15][1], 20);
    EXPECT_EQ(TachoSkalaTabelle[31][0], 173);
    clearCommandLists();
    controllerTachoClick(1, TachoSkalaTabelle[30][0] + 3 + 2, TachoSkalaTabelle[30][1] + 121 - 1);
    EXPECT_EQ(plat::gadgetState(gadget(1, 3)), 14);
    EXPECT_EQ(ReglerTabelle[1].tachoZiel, 1);
    EXPECT_EQ(plat::gadgetState(gadget(1, 11)), 1);
    // Between two points nothing is chosen.
    controllerTachoClick(1, 97 + 3, 74 + 121);
    EXPECT_EQ(plat::gadgetState(gadget(1, 3)), 14);

    openWith(2, "Sx2");
    ASSERT_EQ(ReglerTabelle[2].decoderSystem, 1);
    ReglerTabelle[2].belegt = 1;  // with its slot: without one the arrows choose nothing
    ReglerTabelle[2].slot = 6;
    plat::setGadgetState(gadget(2, 2), 2);
    controllerArrowKey(controllerWindow(2), plat::VkLeft);
    EXPECT_EQ(plat::gadgetState(gadget(2, 2)), 0);
    controllerArrowKey(controllerWindow(2), plat::VkUp);
    EXPECT_EQ(plat::gadgetState(gadget(2, 3)), 1);
}

// While the controller window is active the arrows drive its loco from whichever field has the
// keyboard: Left and Right by the keyboard step, Up and Down by one, and the track bar takes the
// keyboard. Numbers typed stay the fields', and the loco field keeps Left and Right for its caret.
TEST_F(LocoControl, ArrowKeysDriveTheLocoFromEveryFieldOfTheActiveController) {
    load({{"Sx2", 23, 1, 23}});
    openWith(2, "Sx2");
    ASSERT_EQ(ReglerTabelle[2].decoderSystem, 1);  // keyboard step 4
    ReglerTabelle[2].belegt = 1;
    ReglerTabelle[2].slot = 6;
    plat::activateWindow(controllerWindow(2));
    plat::setGadgetState(gadget(2, 12), 7);
    plat::setGadgetText(gadget(2, 12), "7");
    auto pressIn = [](int offset, Qt::Key key) {
        plat::setActiveGadget(gadget(2, offset));
        QCoreApplication::processEvents();
        QWidget* field = QApplication::focusWidget();
        if (field == nullptr) return false;
        QTest::keyClick(field, key);
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
        return true;
    };
    struct Case {
        int offset;
        Qt::Key key;
        int from, to;
    } const cases[] = {
        {2, Qt::Key_Right, 4, 8},  {2, Qt::Key_Left, 8, 4},  {2, Qt::Key_Up, 4, 5},  {2, Qt::Key_Down, 5, 4},
        {12, Qt::Key_Right, 4, 8}, {12, Qt::Key_Left, 2, 0}, {12, Qt::Key_Up, 4, 5}, {12, Qt::Key_Down, 5, 4},
        {1, Qt::Key_Up, 4, 5},     {1, Qt::Key_Down, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " key " << c.key);
        plat::setGadgetState(gadget(2, 2), c.from);
        ASSERT_TRUE(pressIn(c.offset, c.key));
        EXPECT_EQ(plat::gadgetState(gadget(2, 2)), c.to);
        EXPECT_EQ(plat::gadgetText(gadget(2, 2)), std::to_string(c.to));
        EXPECT_EQ(plat::gadgetState(gadget(2, 3)), c.to);
        EXPECT_EQ(QApplication::focusWidget(), plat::gadgetWidget(gadget(2, 3)));
        EXPECT_EQ(plat::gadgetState(gadget(2, 12)), 7);  // the delay stays
        EXPECT_EQ(plat::gadgetText(gadget(2, 12)), "7");
    }
    // The next arrow finds the track bar with the keyboard, and steps on from there.
    plat::setGadgetState(gadget(2, 2), 4);
    ASSERT_TRUE(pressIn(3, Qt::Key_Right));
    EXPECT_EQ(plat::gadgetState(gadget(2, 2)), 8);
    EXPECT_EQ(plat::gadgetState(gadget(2, 3)), 8);
    // The loco field's caret moves with Left; the speed stays.
    plat::setGadgetState(gadget(2, 2), 4);
    plat::setActiveGadget(gadget(2, 1));
    QCoreApplication::processEvents();
    auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(gadget(2, 1)));
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->setCursorPosition(3);
    ASSERT_TRUE(pressIn(1, Qt::Key_Left));
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 2);
    EXPECT_EQ(plat::gadgetState(gadget(2, 2)), 4);
    // A delay typed into its field is the field's.
    plat::setActiveGadget(gadget(2, 12));
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    for (int i = 0; i < 5; ++i) mainLoopStep(5);
    EXPECT_EQ(plat::gadgetText(gadget(2, 12)), "72");
    EXPECT_EQ(plat::gadgetState(gadget(2, 2)), 4);
}

TEST_F(LocoControl, KeypadStepsMoveTheOpenKeypadController) {
    load({{"Zehn", 33}});
    openWith(10, "Zehn");
    TastaturRegler = 10;
    handleWindowMessage(FensterMeldungTasteHoch, 0);
    EXPECT_EQ(plat::gadgetState(gadget(10, 3)), 1);
    handleWindowMessage(FensterMeldungTasteLinks, 0);
    EXPECT_EQ(plat::gadgetState(gadget(10, 3)), 0);
    TastaturRegler = 0;
}

TEST_F(LocoControl, OnA1280PixelScreenControllerSevenLandsBelowControllerOne) {
    load({{"Eins", 71}});
    plat::setScreenSizeForTests(1280, 1024);
    for (int n : {1, 6, 7}) ReglerFensterOeffnenPr(n, 1);
    ReglerFensterAnordnenPr();
    EXPECT_EQ(plat::windowX(controllerWindow(6)), 1025);
    EXPECT_EQ(plat::windowX(controllerWindow(7)), plat::windowX(controllerWindow(1)));
    EXPECT_EQ(plat::windowX(controllerWindow(7)), 0);
    EXPECT_EQ(plat::windowY(controllerWindow(7)), plat::windowY(controllerWindow(1)) + 144);
    plat::setScreenSizeForTests(0, 0);
}

// The keypad's controller takes the arrow keys while its window is open, except from a text
// field that keeps them.
TEST_F(LocoControl, KeypadControllerWindowTakesTheArrowKeysUntilItCloses) {
    load({{"Zehn", 33}, {"Zwei", 34}});
    openWith(10, "Zehn");
    openWith(2, "Zwei");
    TastaturRegler = 10;
    // The hook as the keypad installs it when it finds its device.
    plat::installKeyHook([](int message, int key) { return TastaturHookPr(0, message, key) == 1; });
    desktest::MainWindowMessages messages;
    plat::activateWindow(controllerWindow(2));
    plat::setActiveGadget(gadget(2, 3));
    QCoreApplication::processEvents();
    QWidget* regler = QApplication::focusWidget();  // controller 2's track bar
    ASSERT_NE(regler, nullptr);
    QTest::keyClick(regler, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(plat::gadgetState(gadget(2, 3)), 0);  // swallowed
    EXPECT_TRUE(messages.posted(FensterMeldungTasteHoch));
    // The hook took the key before the desk saw it: controller 2 did not step as well.
    for (int i = 0; i < 5; ++i) mainLoopStep(5);
    EXPECT_EQ(plat::gadgetState(gadget(2, 2)), 0);
    QTest::keyClick(regler, Qt::Key_Left);
    EXPECT_TRUE(messages.posted(FensterMeldungTasteLinks));
    // A text field keeps the keys it uses: Left moves the loco field's caret. The speed field's
    // arrows are the controller's, and so the keypad's.
    messages.forget();
    plat::setActiveGadget(gadget(2, 1));
    QCoreApplication::processEvents();
    QWidget* feld = QApplication::focusWidget();
    ASSERT_NE(feld, nullptr);
    QTest::keyClick(feld, Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_FALSE(messages.posted(FensterMeldungTasteLinks));
    plat::setActiveGadget(gadget(2, 2));
    QCoreApplication::processEvents();
    feld = QApplication::focusWidget();
    ASSERT_NE(feld, nullptr);
    QTest::keyClick(feld, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(plat::gadgetState(gadget(2, 2)), 0);
    EXPECT_TRUE(messages.posted(FensterMeldungTasteHoch));
    // Without the keypad's controller window the arrow is the controller window's again.
    plat::closeWindow(controllerWindow(10));
    plat::setActiveGadget(gadget(2, 3));
    QCoreApplication::processEvents();
    QTest::keyClick(regler, Qt::Key_Up);
    for (int i = 0; i < 5; ++i) mainLoopStep(5);
    EXPECT_GT(plat::gadgetState(gadget(2, 3)), 0);
    plat::installKeyHook(nullptr);
    TastaturRegler = 0;
}

// A slot loco's direction and light buttons show what a click sent, also after the server's
// answers to the slot commands.
TEST_F(LocoControlServer, SlotLocosDirectionAndLightButtonsShowTheirStateAfterAClick) {
    load({{"Slotlok", 0, 2, 100}});
    clearServerLogIns();
    ComZustandLetzter = 5;
    openWith(1, "Slotlok");
    const ReglerDaten& r = ReglerTabelle[1];
    for (int i = 0; i < 1500 && r.belegt == 0; ++i) {
        ServerPaketEmpfangenPr();
        plat::sleepMs(10);
    }
    ASSERT_EQ(r.belegt, 1);
    const auto answers = [this] { readAnswers(); };
    EXPECT_TRUE(buttonShows(1, 6, 49));
    EXPECT_TRUE(buttonShows(1, 7, 52));
    clickButton(1, 6);
    clickButton(1, 7);
    answers();
    EXPECT_TRUE(buttonShows(1, 6, 50));
    EXPECT_TRUE(buttonShows(1, 7, 51));
    clickButton(1, 6);
    clickButton(1, 7);
    answers();
    EXPECT_TRUE(buttonShows(1, 6, 49));
    EXPECT_TRUE(buttonShows(1, 7, 52));
    ComZustandLetzter = 0;
}

TEST_F(LocoControlServer, SlotLocoIsLoggedInAndTakesTheAssignedSlot) {
    load({{"Slotlok", 0, 2, 100}});
    clearServerLogIns();
    ComZustandLetzter = 5;  // the command station is there: slot locos log in
    openWith(1, "Slotlok");
    const ReglerDaten& r = ReglerTabelle[1];
    EXPECT_EQ(r.belegt, 0);  // in use only once the server gave a slot
    const size_t from = peer_.receivedCount();
    for (int i = 0; i < 1500 && r.belegt == 0; ++i) {
        ServerPaketEmpfangenPr();
        plat::sleepMs(10);
    }
    // The log-in: system 2, kind 1, loco 0, controller 1; the peer answers with slot 3.
    EXPECT_TRUE(received({114, 2, 1, 0, 0, 1, 0}, from));
    ASSERT_EQ(r.belegt, 1);
    EXPECT_EQ(r.slot, 3);
    EXPECT_EQ(SlotTabelle[3].regler, 1);
    EXPECT_TRUE(ServerAnmeldeListe.empty());
    const std::string titel = controllerTitle(1);
    EXPECT_EQ(titel.substr(titel.size() - 5), "  (3)") << titel;
    ComZustandLetzter = 0;
}

// A slot answer counts only for the log-in it answers: one that comes after the user chose
// another loco, after the controller was closed, or after a database arrived (whose list has
// another loco on the place the log-in named) puts no loco on any controller.
TEST_F(LocoControlServer, ASlotAnswerCountsOnlyForTheLogInItAnswers) {
    load({{"AA 100 001", 0, 2, 99}, {"Slotlok", 0, 2, 100}, {"Zweite", 0, 2, 101}});
    peer_.setAnswerSlotLogIns(false);
    clearServerLogIns();
    ComZustandLetzter = 5;
    // The log-in went out since `from`: system 2, kind 1, the loco's place, controller c.
    const auto loggedIn = [&](int index, int c, size_t from) {
        ServerPaketEmpfangenPr();
        return received({114, 2, 1, index, 0, c, 0}, from);
    };
    // The server answers with `slot`; the desk reads it.
    const auto answer = [&](int index, int c, int slot) {
        peer_.sendSlotAssigned(2, index, c, slot, 0, 0, 0, 0);
        readAnswers();
    };
    const ReglerDaten& r1 = ReglerTabelle[1];
    const ReglerDaten& r2 = ReglerTabelle[2];
    const ReglerDaten& r3 = ReglerTabelle[3];

    // The user chooses another loco before the answer.
    size_t from = peer_.receivedCount();
    openWith(1, "Slotlok");
    ASSERT_TRUE(loggedIn(1, 1, from));
    from = peer_.receivedCount();
    plat::setGadgetText(gadget(1, 1), "Zweite");
    ReglerLokZuweisenPr(1);
    answer(1, 1, 3);
    EXPECT_EQ(r1.belegt, 0);
    EXPECT_EQ(r1.lokName, "Zweite");
    ASSERT_TRUE(loggedIn(2, 1, from));
    answer(2, 1, 4);
    EXPECT_EQ(r1.belegt, 1);
    EXPECT_EQ(r1.lokName, "Zweite");
    EXPECT_EQ(r1.slot, 4);

    // The controller is closed before the answer.
    from = peer_.receivedCount();
    openWith(2, "Slotlok");
    ASSERT_TRUE(loggedIn(1, 2, from));
    ReglerFensterSchliessenPr(controllerWindow(2));
    runQueued();
    answer(1, 2, 5);
    EXPECT_EQ(r2.belegt, 0);
    EXPECT_NE(SlotTabelle[5].regler, 2);

    // A database arrives before the answer: its list has "AA 100 001" on the place the log-in
    // named.
    from = peer_.receivedCount();
    openWith(3, "Slotlok");
    ASSERT_TRUE(loggedIn(1, 3, from));
    writeDatabase({{"Zweite", 0, 2, 101}, {"AA 100 001", 0, 2, 99}, {"Slotlok", 0, 2, 100}});
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    answer(1, 3, 6);
    EXPECT_EQ(r3.lokName, "Slotlok");
    EXPECT_EQ(r3.belegt, 0);
    EXPECT_EQ(controllerTitle(3).find("0099"), std::string::npos) << controllerTitle(3);
    ComZustandLetzter = 0;
    clearServerLogIns();
}

// The window thread puts slot locos on controllers while the running worker's receive step
// walks the waiting log-ins and marks the one it sends: both over the one list.
TEST_F(LocoControl, SlotLocosOpenedWhileTheWorkerSendsTheirLogIns) {
    std::vector<Loco> locos;
    for (int n = 1; n <= 8; ++n) locos.push_back({"Slot" + std::to_string(n), 0, 2, 100 + n});
    load(locos);
    clearServerLogIns();
    ComZustandLetzter = 5;
    // A log-in goes out only over a link (here one whose sends go nowhere).
    ServerWachhundZeit.setAfter(60000);
    ServerVerbunden = true;
    ASSERT_TRUE(startWorker());
    for (int n = 1; n <= 8; ++n) {
        openWith(n, "Slot" + std::to_string(n));
        plat::sleepMs(5);
    }
    const uint64_t cycles = workerCycles + 5;  // a few more passes of the receive step
    for (int i = 0; i < 5000 && workerCycles < cycles; ++i) plat::sleepMs(2);
    stopWorker();
    ServerVerbunden = false;
    ServerWachhundZeit.clear();
    ComZustandLetzter = 0;
    // One log-in out at a time, each controller's waiting once.
    EXPECT_EQ(std::count_if(ServerAnmeldeListe.begin(), ServerAnmeldeListe.end(),
                            [](const ServerAnmeldungDaten& e) { return e.gesendet != 0; }),
              1);
    EXPECT_EQ(ServerAnmeldeListe.size(), 8u);
    clearServerLogIns();
}

// The server's port stops and runs again (states 4, 5) over and over, and each time the window
// thread opens a controller with a slot loco or gives one its loco again while the worker
// refills the log-ins: the refill reads the controllers' locos while the window thread sets
// them, and afterwards each open controller's log-in is in the list once, neither missed nor
// doubled.
TEST_F(LocoControlServer, PortRestartsWhileSlotLocosAreOpenedAndReassigned) {
    std::vector<Loco> locos;
    for (int n = 1; n <= 8; ++n) locos.push_back({"Slot" + std::to_string(n), 0, 2, 100 + n});
    load(locos);
    peer_.setAnswerSlotLogIns(false);
    clearServerLogIns();
    ComZustandLetzter = 0;
    ASSERT_TRUE(startWorker());
    // The worker refills the log-ins on the "5". The waits for the worker read the state
    // relaxed: they order nothing between the two threads.
    auto waitForState = [](int s) {
        for (int i = 0; i < 7500 && ComZustandLetzter.load(std::memory_order_relaxed) != s; ++i)
            plat::sleepMs(2);
    };
    // The action runs while the worker refills, or once it has refilled.
    auto restartPort = [&](const std::function<void()>& action, bool whileRefilling) {
        peer_.sendComStatus(1, 4);
        waitForState(4);
        peer_.sendComStatus(1, 5);
        if (!whileRefilling) waitForState(5);
        action();
        waitForState(5);
    };
    // Log-ins in the list per controller 0..8, read under the list's lock.
    auto logIns = [] {
        std::vector<int> per(9, 0);
        std::lock_guard<std::mutex> l(serverLogInLock);
        for (const ServerAnmeldungDaten& e : ServerAnmeldeListe) ++per.at(static_cast<size_t>(e.regler));
        return per;
    };
    std::vector<int> expected(9, 0);
    for (int n = 1; n <= 8; ++n) {
        restartPort([&] { openWith(n, "Slot" + std::to_string(n)); }, true);
        expected[static_cast<size_t>(n)] = 1;
        EXPECT_EQ(logIns(), expected) << "opened " << n;
    }
    for (bool whileRefilling : {true, false})
        for (int n = 1; n <= 8; ++n) {
            restartPort([n] { ReglerLokZuweisenPr(n); }, whileRefilling);
            EXPECT_EQ(logIns(), expected)
                << "assigned again " << n << (whileRefilling ? " while refilling" : "");
        }
    stopWorker();
    clearServerLogIns();
    ComZustandLetzter = 0;
}

TEST_F(LocoControlServer, SpeedCommandAndFollowingWritesReachTheServer) {
    load({{"Gemeldet", 99}, {"Folger", 98}});
    openWith(1, "Gemeldet");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    setBusByte(0, 99, 0xE3);
    size_t from = peer_.receivedCount();
    ReglerKommandoPr(5, 1, 56);
    EXPECT_EQ(busByte(0, 99), 0xE5);
    // The byte goes the one write path (its bus report) and as the loco report.
    EXPECT_TRUE(received({20, 99, 0xE5}, from));
    EXPECT_TRUE(received({114, 0, 99, 0xE5}, from));
    // A byte written for a coupled loco reaches the server through the one write path.
    from = peer_.receivedCount();
    LokFahrstufeSchreibenPr(98, 0x47);
    EXPECT_TRUE(received({20, 98, 0x47}, from));
}

// A standing SX1 loco reversed by its direction button: the new byte reaches the server through
// the one write path, though the command sends no loco report for a direction change.
TEST_F(LocoControlServer, AReversalAtAStandstillReachesTheServer) {
    load({{"Gemeldet", 99}});
    openWith(1, "Gemeldet");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    setBusByte(0, 99, 0x40);  // light on, standing
    const size_t from = peer_.receivedCount();
    ReglerKommandoPr(0, 1, 49);
    EXPECT_EQ(busByte(0, 99), 0x60);
    EXPECT_TRUE(received({20, 99, 0x60}, from));
}

// ---- what the user set reaches the worker, however late it runs --------------------------------

// A loco typed into a controller and the controller closed at once, before the worker got to
// either: the controller keeps the loco typed (and the settings save it), and the window is gone
// at once.
TEST_F(LocoControlServer, ALocoTypedAndTheControllerClosedAtOnceIsKept) {
    load({{"Erste", 81}, {"Zweite", 82}});
    openWith(1, "Erste");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    clearCommandLists();
    plat::setGadgetText(gadget(1, 1), "Zweite");
    HauptFensterCallbackPr(controllerWindow(1), plat::WmCommand, int64_t{plat::CbnKillFocus} << 16,
                           gadget(1, 1));
    ReglerFensterSchliessenPr(controllerWindow(1));
    EXPECT_FALSE(plat::windowExists(controllerWindow(1)));
    runQueued();
    EXPECT_EQ(ReglerTabelle[1].lokName, "Zweite");
    EXPECT_FALSE(controllerMasked(1));
    controllersToSettings();
    EXPECT_EQ(controllerSettings[1].lok, "Zweite");
}

// The same as a user does it: the name typed by keys into the combo, then the window's close box,
// the main loop taking the events as they come and the worker running afterwards.
TEST_F(LocoControlServer, ALocoTypedByKeysAndTheCloseBoxAtOnceIsKept) {
    load({{"Erste", 81}, {"Zweite", 82}});
    openWith(1, "Erste");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    runQueued();
    auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(gadget(1, 1)));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    combo->activateWindow();
    combo->lineEdit()->setFocus();
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "Zweite");
    ASSERT_EQ(plat::gadgetText(gadget(1, 1)), "Zweite");
    wincheck::closeBox(controllerWindow(1));
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    runQueued();
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    runQueued();
    EXPECT_FALSE(plat::windowExists(controllerWindow(1)));
    EXPECT_EQ(ReglerTabelle[1].lokName, "Zweite");
    controllersToSettings();
    EXPECT_EQ(controllerSettings[1].lok, "Zweite");
}

// The functions and picture boxes ticked just before the controller closes keep their options.
TEST_F(LocoControlServer, OptionsTickedAndTheControllerClosedAtOnceAreKept) {
    load({{"Optionen", 83}});
    openWith(1, "Optionen");
    clearCommandLists();
    for (int k : {14, 32}) {
        QWidget* box = plat::gadgetWidget(gadget(1, k));
        ASSERT_NE(box, nullptr) << k;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    }
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    ReglerFensterSchliessenPr(controllerWindow(1));
    runQueued();
    EXPECT_EQ(ReglerTabelle[1].funktionOption, 1);
    EXPECT_EQ(ReglerTabelle[1].tachoOption, 1);
}

// A slot loco's direction, clicked just before its controller closes, goes to the server with
// the delay the user set (the field was gone when the worker took the click up).
TEST_F(LocoControlServer, ASlotLocosDirectionClickedAsItsControllerClosesCarriesItsDelay) {
    ReglerDaten& r = slotLocoOnController1();
    auto* delay = qobject_cast<QAbstractSpinBox*>(plat::gadgetWidget(gadget(1, 12)));
    ASSERT_NE(delay, nullptr);
    delay->setFocus();
    delay->selectAll();
    QTest::keyClicks(delay, "9");
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    runQueued();
    ASSERT_EQ(r.verzoegerung, 9);
    const size_t from = peer_.receivedCount();
    QWidget* direction = plat::gadgetWidget(gadget(1, 6));
    ASSERT_NE(direction, nullptr);
    QTest::mouseClick(direction, Qt::LeftButton, Qt::NoModifier, direction->rect().center());
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    ReglerFensterSchliessenPr(controllerWindow(1));
    runQueued();
    // "r", system 1, kind 7 (direction), slot 5, controller 1, direction, step, delay.
    const int at = peer_.waitFor([](const testpeer::Msg& m) { return m[0] == 'r' && m[1] == 1 && m[2] == 7; },
                                 10000, from);
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<uint8_t>(peer_.received()[static_cast<size_t>(at)][7]), 9);
}

// The delay field shows the delay the controller uses and saves: the user's 9 stays over a loco's
// database delay of 2; a field below 2 takes the loco's.
TEST_F(LocoControlServer, TheDelayFieldShowsTheDelayTheControllerUses) {
    load({{"Verzug", 84, 0, 0, 2}});
    for (const auto& [stored, used] : {std::pair<int, int>{9, 9}, {1, 2}}) {
        ReglerTabelle[1].verzoegerung = static_cast<int16_t>(stored);
        openWith(1, "Verzug");
        EXPECT_EQ(ReglerTabelle[1].verzoegerung, used) << stored;
        EXPECT_EQ(plat::gadgetText(gadget(1, 12)), std::to_string(used)) << stored;
        EXPECT_EQ(plat::gadgetState(gadget(1, 12)), used) << stored;
        plat::closeWindow(controllerWindow(1));
        setControllerMask(1, false);
    }
}

// "12" typed into the speed field drives the loco to 12: its 1 is a number still being typed,
// which drives nothing, however quickly the worker runs.
TEST_F(LocoControlServer, ATypedSpeedDrivesTheLocoOnceItIsWhole) {
    load({{"Tippen", 85}});
    openWith(1, "Tippen");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    auto* spin = qobject_cast<QAbstractSpinBox*>(plat::gadgetWidget(gadget(1, 2)));
    ASSERT_NE(spin, nullptr);
    spin->setFocus();
    spin->selectAll();
    clearCommandLists();
    for (const char* key : {"1", "2"}) {
        QTest::keyClicks(spin, key);
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
        runQueued();
        if (std::string(key) == "1") {
            EXPECT_EQ(busByte(0, 85) & 31, 0) << "the 1 of 12 drove the loco";
        }
    }
    EXPECT_EQ(busByte(0, 85) & 31, 12);
    // 1 then leaving the field drives to 1.
    spin->selectAll();
    QTest::keyClicks(spin, "1");
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    runQueued();
    EXPECT_EQ(busByte(0, 85) & 31, 12);
    plat::setActiveGadget(gadget(1, 12));
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    runQueued();
    EXPECT_EQ(busByte(0, 85) & 31, 1);
}

// A click on the up arrow of a spin field, as the user gives it.
void clickSpinUp(int spinGadget) {
    auto* spin = qobject_cast<QAbstractSpinBox*>(plat::gadgetWidget(spinGadget));
    ASSERT_NE(spin, nullptr);
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxEditField;
    opt.frame = spin->hasFrame();
    opt.buttonSymbols = spin->buttonSymbols();
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, spin);
    ASSERT_FALSE(up.isEmpty());
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, up.center());
}

// After a click on the light button, the user's next speed input on any controller (an arrow of
// the spin field, the track bar, a typed step) reaches the worker and the server: no echo of the
// button comes to be swallowed, so nothing is dropped.
TEST_F(LocoControlServer, TheSpeedInputAfterALightClickDrivesTheLoco) {
    load({{"Eins", 61}, {"Zwei", 62}});
    openWith(1, "Eins");
    openWith(2, "Zwei");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    ASSERT_EQ(ReglerTabelle[2].belegt, 1);
    struct Case {
        const char* input;
        int controller, field;          // the field (2 spin, 3 track bar) that takes the input
        std::function<void(int)> give;  // the input on the controller's gadget base
    };
    const Case cases[] = {
        {"spin arrow", 1, 2, [](int g) { clickSpinUp(g + 2); }},
        {"track bar", 1, 3, [](int g) { QTest::keyClick(plat::gadgetWidget(g + 3), Qt::Key_PageUp); }},
        {"typed 12", 1, 2,
         [](int g) {
             auto* spin = qobject_cast<QAbstractSpinBox*>(plat::gadgetWidget(g + 2));
             spin->setFocus();
             spin->selectAll();
             for (const char* key : {"1", "2"}) {
                 QTest::keyClicks(spin, key);
                 for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
             }
         }},
        {"other controller's spin arrow", 2, 2, [](int g) { clickSpinUp(g + 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each case a while after the last: the fields' 100 ms echo hold of the case before is over.
        forgetSpeedInputEchoes();
        clickButton(1, 7);
        const int g = gadget(c.controller, 0);
        const int address = 60 + c.controller;
        clearCommandLists();
        c.give(g);
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
        const int want = plat::gadgetState(g + c.field);
        ASSERT_GT(want, 0);
        const std::vector<AuftragDaten> q = queued();
        EXPECT_TRUE(std::any_of(q.begin(), q.end(), [&](const AuftragDaten& a) {
            return a.code == AuftragReglerEingabe && a.a4 == c.controller;
        }));
        const size_t from = peer_.receivedCount();
        runQueued();
        EXPECT_EQ(busByte(0, address) & 31, want);
        EXPECT_TRUE(received({20, address, busByte(0, address)}, from));
    }
}

// The keypad switches F1 of its controller's loco on and off again: the loco's function byte,
// the button and what the server is told agree each time.
TEST_F(LocoControlServer, KeypadFunctionKeysSwitchTheFunctionAsTheButtonShows) {
    load({{"Tasten", 70, 0, 0, 0, 4.0f, 1}});
    openWith(1, "Tasten");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    resetKeypad();
    const auto press = [this](std::vector<uint8_t> report) {
        keypadReport(report);
        keypadReport({0, 0, 0, 0, 0, 0, 0});
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
        runQueued();
    };
    press({0, 4, 0, 0, 0, 0, 0});  // digit 1 in mode 1: controller 1
    ASSERT_EQ(TastaturRegler, 1);
    press({0, 0, 0, 4, 0, 0, 0});  // mode 2
    ASSERT_EQ(TastaturModus, 2);
    for (const int want : {1, 0}) {
        const size_t from = peer_.receivedCount();
        press({0, 4, 0, 0, 0, 0, 0});  // digit 1: F1
        EXPECT_EQ(plat::gadgetState(gadget(1, 16)), want);
        EXPECT_EQ(busByte(0, 71) & 1, want) << "the button shows " << want;
        EXPECT_TRUE(received({20, 71, want}, from)) << "the server was not told " << want;
    }
    resetKeypad();
}

// The text colour controller n's text k shows.
QColor textColour(int n, int k) {
    QCoreApplication::processEvents();
    return plat::gadgetWidget(gadget(n, k))->palette().color(QPalette::WindowText);
}

// A loco without a maximum step, driven by the spin field's arrow: the step text turns blue
// while it runs, the km/h text keeps the plain black.
TEST_F(LocoControlServer, OnlyTheStepTextTurnsBlueWithoutAMaximumStep) {
    load({{"Ohne", 64}});
    openWith(1, "Ohne");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    ASSERT_EQ(ReglerTabelle[1].maxStufe, 0);
    forgetSpeedInputEchoes();
    clickSpinUp(gadget(1, 2));
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    runQueued();
    ASSERT_EQ(ReglerTabelle[1].aktuelleStufe, 1);
    EXPECT_EQ(textColour(1, 4).name().toStdString(), "#0000ff");
    EXPECT_EQ(textColour(1, 5).name().toStdString(), "#000000");
}

// The step texts turn red while the loco runs above its maximum step, whatever the chosen step,
// and take the ramp option's background as soon as its box is ticked.
TEST_F(LocoControl, StepTextsAreRedAboveTheLocosMaximumStepAndFollowTheRampBox) {
    load({{"Schnell", 66, 0, 0, 0, 4.0f, 0, 0, 80}});  // 80 km/h: step 20 at 4 km/h per step
    openWith(1, "Schnell");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    ASSERT_EQ(ReglerTabelle[1].maxStufe, 20);
    const auto colour = [](QPalette::ColorRole role) {
        QCoreApplication::processEvents();
        return plat::gadgetWidget(gadget(1, 4))->palette().color(role);
    };
    const QColor rot(255, 0, 0), blau(0, 0, 255);
    struct Case {
        int chosen, current;
        QColor want;
    };
    // Driven above the maximum with that step chosen; braking on a ramp below it.
    for (const Case& c : {Case{25, 25, rot}, Case{5, 12, blau}, Case{20, 20, blau}, Case{0, 21, rot}}) {
        ReglerDaten& r = ReglerTabelle[1];
        r.gewaehlteStufe = static_cast<uint8_t>(c.chosen);
        r.aktuelleStufe = static_cast<uint8_t>(c.current);
        controllerTextColours(1);
        EXPECT_EQ(colour(QPalette::WindowText).name().toStdString(), c.want.name().toStdString())
            << c.chosen << " chosen, at " << c.current;
        EXPECT_EQ(textColour(1, 5).name().toStdString(), c.want.name().toStdString())
            << "km/h text, " << c.chosen << " chosen, at " << c.current;
    }
    const int box = gadget(1, 11);
    ASSERT_EQ(colour(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    QTest::mouseClick(plat::gadgetWidget(box), Qt::LeftButton);
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    ASSERT_EQ(ReglerTabelle[1].rampe, 1);
    EXPECT_EQ(colour(QPalette::Window), QColor(0xFF, 0xFF, 0xD0));  // 0x00BBGGRR
}

// The server reports an SX1 loco's byte.
void serverEchoesLoco(int address, int value) {
    ServerPaket echo;
    echo.setU8(0, 'r');
    echo.setU8(1, 0);
    echo.setU8(2, static_cast<uint8_t>(address));
    echo.setU8(3, static_cast<uint8_t>(value));
    applyServerPaket(echo);
}

// The server's echo of a loco's byte holds the controller's own reports for 500 ms; one more
// than 24.8 days old holds nothing, and the speed change reaches the server.
TEST_F(LocoControlServer, AnEchoLongAgoHoldsNoReport) {
    load({{"Echo", 97}});
    openWith(1, "Echo");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    for (const uint64_t at : {uint64_t{1000}, (uint64_t{1} << 32) - 200}) {
        plat::setManualClock(true, at);
        serverEchoesLoco(97, 3);
        plat::advanceManualClock((uint64_t{1} << 31) + 1000);
        const size_t from = peer_.receivedCount();
        ReglerKommandoPr(6, 1, 56);
        plat::setManualClock(false);
        EXPECT_TRUE(received({114, 0, 97, 6}, from)) << at;
    }
}

// The echo holds the reports of the loco it was of: another loco put on the controller at once
// reports its first speed change.
TEST_F(LocoControlServer, AnEchoOfTheLocoBeforeHoldsNoReportOfTheNext) {
    load({{"Echo", 97}, {"Andere", 95}});
    openWith(1, "Echo");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    const testclock::HeldClock held;
    serverEchoesLoco(97, 3);
    plat::setGadgetText(gadget(1, 1), "Andere");
    ReglerLokZuweisenPr(1);
    ASSERT_EQ(ReglerTabelle[1].adresse, 95);
    const size_t from = peer_.receivedCount();
    ReglerKommandoPr(6, 1, 56);
    EXPECT_TRUE(received({114, 0, 95, 6}, from));
}

// ---- ramps ---------------------------------------------------------------------------------

// Steps the ramp of the entry for `address` once: makes it due, runs the routine and returns
// the pause it set.
int32_t stepRamp(int address) {
    for (BeschleunigungDaten& e : BeschleunigungListe)
        if (e.adresse == address) e.faellig.clear();
    const testclock::HeldClock held;
    BeschleunigungAusfuehrenPr();
    for (const BeschleunigungDaten& e : BeschleunigungListe)
        if (e.adresse == address) return static_cast<int32_t>(e.faellig.remaining());
    return -1;
}

// The direction button as a user clicks it on an SX1 loco the server drives: stopped by the
// server, the loco turns at once, both ways, and the server hears each byte; running, it brakes,
// turns and runs back up, and the server hears the turn and the way back.
TEST_F(LocoControlServer, DirectionClicksReachTheServerStandingAndRunning) {
    load({{"Gemeldet", 99}});
    openWith(1, "Gemeldet");
    ASSERT_EQ(ReglerTabelle[1].belegt, 1);
    peer_.sendBusData(0, 99, 0x45);
    readAnswers();
    EXPECT_EQ(plat::gadgetText(gadget(1, 2)), "5");
    peer_.sendBusData(0, 99, 0x40);
    readAnswers();
    EXPECT_EQ(plat::gadgetText(gadget(1, 2)), "0");
    EXPECT_EQ(ReglerTabelle[1].aktuelleStufe, 0);
    size_t from = peer_.receivedCount();
    clickButton(1, 6);
    EXPECT_EQ(busByte(0, 99), 0x60);
    EXPECT_TRUE(received({20, 99, 0x60}, from));
    from = peer_.receivedCount();
    clickButton(1, 6);
    EXPECT_EQ(busByte(0, 99), 0x40);
    EXPECT_TRUE(received({20, 99, 0x40}, from));
    peer_.sendBusData(0, 99, 0x45);
    readAnswers();
    from = peer_.receivedCount();
    clickButton(1, 6);
    EXPECT_EQ(ReglerTabelle[1].umkehrZustand, 1);
    for (int i = 0; i < 40 && ReglerTabelle[1].umkehrZustand != 0; ++i) stepRamp(99);
    EXPECT_EQ(busByte(0, 99), 0x65);
    EXPECT_TRUE(received({20, 99, 0x60}, from));
    EXPECT_TRUE(received({20, 99, 0x65}, from));
}

TEST_F(LocoControl, Sx1RampScheduleFollowsTheDelay) {
    load({{"Rampe", 50}});
    openWith(1, "Rampe");
    ReglerTabelle[1].verzoegerung = 1;
    ReglerBeschleunigungSetzenPr(1, 20);
    EXPECT_FALSE(plat::gadgetEnabled(gadget(1, 1)));
    std::vector<int> stufen;
    for (int i = 0; i < 8; ++i) {
        const int32_t pause = stepRamp(50);
        EXPECT_NEAR(pause, 84, 2);
        stufen.push_back(busByte(0, 50) & 31);
    }
    EXPECT_EQ(stufen, (std::vector<int>{5, 10, 15, 16, 17, 18, 19, 20}));
    stepRamp(50);
    EXPECT_TRUE(BeschleunigungListe.empty());
    EXPECT_TRUE(plat::gadgetEnabled(gadget(1, 1)));

    ReglerTabelle[1].verzoegerung = 10;
    ReglerBeschleunigungSetzenPr(1, 0);
    EXPECT_NEAR(stepRamp(50), 420, 2);
    EXPECT_EQ(busByte(0, 50) & 31, 19);
}

TEST_F(LocoControl, SlotRampsSkipTheEmergencyHaltValue) {
    load({{"Dcc128", 60, 4, 60}});
    slotImageByte(3, 0) = 2;  // format other than 4
    BeschleunigungSetzenPr(60, 10, 2, 3, 4);
    std::vector<int> werte;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(stepRamp(60), 2, 1);
        werte.push_back(slotImageByte(3, 3) & 127);
    }
    EXPECT_EQ(werte, (std::vector<int>{9, 10, 11}));
    stepRamp(60);
    EXPECT_TRUE(BeschleunigungListe.empty());
    // Braking from 2 to 0 never sends 1.
    slotImageByte(3, 3) = 2;
    BeschleunigungSetzenPr(60, 0, 2, 3, 4);
    stepRamp(60);
    EXPECT_EQ(slotImageByte(3, 3), 0);
}

TEST_F(LocoControl, DirectionChangeAtSpeedBrakesFlipsAndReturns) {
    load({{"Wende", 70, 0, 0, 5}});
    openWith(1, "Wende");
    ReglerTabelle[1].verzoegerung = 5;
    setBusByte(0, 70, 12);
    ReglerTabelle[1].aktuelleStufe = 12;
    ReglerKommandoPr(0, 1, 50);
    EXPECT_EQ(ReglerTabelle[1].umkehrZustand, 1);
    EXPECT_EQ(busByte(0, 70), 12);  // nothing written yet
    int32_t pause = 0;
    for (int i = 0; i < 12; ++i) pause = stepRamp(70);
    EXPECT_EQ(busByte(0, 70), 0);
    EXPECT_NEAR(pause, 210, 2);
    pause = stepRamp(70);  // standstill: flip and set up the way back
    EXPECT_EQ(busByte(0, 70), 0x20);
    EXPECT_EQ(ReglerTabelle[1].umkehrZustand, 2);
    EXPECT_EQ(ReglerTabelle[1].richtung, 1);
    EXPECT_NEAR(pause, 850, 2);
    for (int i = 0; i < 12; ++i) stepRamp(70);
    EXPECT_EQ(busByte(0, 70), 0x20 | 12);
    stepRamp(70);
    EXPECT_EQ(ReglerTabelle[1].umkehrZustand, 0);
    EXPECT_EQ(ReglerTabelle[1].rampeAktiv, 0);
}

TEST_F(LocoControl, UncouplingWritesSixteenBytesAndCouplingSwitchesOff) {
    load({{"Kuppel", 80}});
    LokListe.front().elektrischeKupplung = 1;
    openWith(1, "Kuppel");
    setBusByte(0, 80, 0x40);
    ReglerKommandoPr(0, 1, 138);
    ASSERT_EQ(EntkuppelnListe.size(), 1u);
    const std::vector<int> pausen = {500,  1000, 2000, 1000, 1000, 500, 2000, 2000,
                                     2000, 500,  500,  500,  500,  500, 500,  500};
    std::vector<int> bytes;
    for (size_t i = 0; i < pausen.size(); ++i) {
        EntkuppelnListe.front().faellig.clear();
        const testclock::HeldClock held;
        BeschleunigungAusfuehrenPr();
        bytes.push_back(busByte(0, 80));
        EXPECT_EQ(EntkuppelnListe.front().faellig.remaining(), static_cast<uint64_t>(pausen[i])) << i;
    }
    EXPECT_EQ(bytes.front(), 0x60);
    EXPECT_EQ(bytes[4], 0xE0);      // speed 0, coupling on
    EXPECT_EQ(bytes.back(), 0x40);  // direction and light as after the second flip
    EXPECT_EQ(busWrites.writes().size(), 16u) << busWrites.writes().front().quelle;
    EntkuppelnListe.front().faellig.clear();
    BeschleunigungAusfuehrenPr();
    EXPECT_TRUE(EntkuppelnListe.empty());

    // A moving loco is not uncoupled.
    setBusByte(0, 80, 0x45);
    ReglerKommandoPr(0, 1, 138);
    EXPECT_TRUE(EntkuppelnListe.empty());

    // The coupling bit of a loco with an electric coupling goes off 8000 ms after it came on.
    setBusByte(0, 80, 0x00);
    {
        const testclock::HeldClock held;
        BusDatenAuswertenPr(0, 80, 0x80, 0);
        ASSERT_EQ(KupplungZeitListe.size(), 1u);
        EXPECT_EQ(KupplungZeitListe.front().faellig.remaining(), 8000u);
    }
    KupplungZeitListe.front().faellig = plat::DueTime::after(0);
    BeschleunigungAusfuehrenPr();
    EXPECT_EQ(busByte(0, 80), 0x00);
    EXPECT_TRUE(KupplungZeitListe.empty());
}

// Ctrl and a right click on a controller show its loco's running times as they are at the click,
// whether or not the worker has come round to anything.
TEST_F(LocoControl, CtrlAndARightClickShowTheRunningTimesAtOnce) {
    load({{"Laufzeit", 86}});
    LokListe.front().laufzeit = 754;
    openWith(1, "Laufzeit");
    clearCommandLists();
    QWidget* client = plat::windowClientWidget(controllerWindow(1));
    ASSERT_NE(client, nullptr);
    QTest::mouseClick(client, Qt::RightButton, Qt::ControlModifier, QPoint(client->width() - 3, 3));
    for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    EXPECT_NE(plat::menuItemText(kRunningTimesPopup, 2).find("00012 Min, 34 Sek"), std::string::npos)
        << plat::menuItemText(kRunningTimesPopup, 2);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
}

// An uncoupling asked for (Ctrl and the horn button) just before the controller closes uncouples
// the controller's loco: its name is the record's, not the field's that was gone by then.
TEST_F(LocoControl, AnUncouplingAskedForAsTheControllerClosesNamesItsLoco) {
    load({{"Kuppel", 80}});
    openWith(1, "Kuppel");
    setBusByte(0, 80, 0x40);
    clearCommandLists();
    queueCommand(AuftragRegler, gadget(1, 8), 1, 138);  // as the click's handler queues it
    ReglerFensterSchliessenPr(controllerWindow(1));
    runQueued();
    ASSERT_FALSE(EntkuppelnListe.empty());
    EXPECT_EQ(EntkuppelnListe.front().name, "Kuppel");
    clearRampLists();
}

TEST_F(LocoControl, TakenOverRampNoLongerBelongsToItsController) {
    load({{"Ueber", 90}});
    openWith(1, "Ueber");
    ReglerBeschleunigungSetzenPr(1, 10);
    ASSERT_NE(ReglerTabelle[1].beschleunigung, 0);
    BeschleunigungSetzenPr(90, 20, 3, 255, 0);
    EXPECT_EQ(ReglerTabelle[1].beschleunigung, 0);
    ASSERT_EQ(BeschleunigungListe.size(), 1u);
    EXPECT_EQ(BeschleunigungListe.front().regler, 0);
    EXPECT_EQ(BeschleunigungListe.front().ziel, 20);
}

// The worker's ramps write their controllers' records while the window thread gives
// controllers their locos anew: controller 1 is made anew again and again, as each database
// arrival does, whose loco ramps, and the toolbar opens controller 2 again, whose loco ramps on
// from before it was closed. (A database arrival itself ends the controllers' ramps first.)
TEST_F(LocoControl, ControllersTakeTheirLocosAgainBesideRunningRamps) {
    load({{"Eins", 50}, {"Zwei", 52}});
    for (int n : {1, 2}) openWith(n, n == 1 ? "Eins" : "Zwei");
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    for (int n : {1, 2}) {
        ReglerTabelle[n].verzoegerung = 4;  // a step every 168 ms
        ReglerBeschleunigungSetzenPr(n, 31);
    }
    ReglerFensterSchliessenPr(controllerWindow(2));
    runQueued();
    ASSERT_EQ(BeschleunigungListe.size(), 2u);
    ASSERT_TRUE(startWorker());
    const auto cycles = [](uint64_t more) {
        const uint64_t until = workerCycles + more;
        for (int i = 0; i < 5000 && workerCycles < until; ++i) plat::sleepMs(1);
    };
    cycles(5);
    ReglerFensterOeffnenPr(0, 1);
    // Controller 1 made anew, as each database arrival does, again and again for a second.
    for (const uint64_t until = plat::msLineRead() + 1000; plat::msLineRead() < until;) {
        ReglerFensterOeffnenPr(1, 1);
        plat::sleepMs(2);
    }
    cycles(5);
    stopWorker();
    EXPECT_EQ(ReglerTabelle[1].belegt, 1);
    EXPECT_EQ(ReglerTabelle[2].belegt, 1);
    EXPECT_EQ(ReglerTabelle[2].lokName, "Zwei");
    EXPECT_FALSE(BeschleunigungListe.empty()) << "the ramps ended before the controllers took their locos";
}

// A controller opened without a loco, its ramp option ticked and a step chosen: a click on the
// step display starts no ramp, which would write the byte of address 0 and report it.
TEST_F(LocoControl, ControllerWithoutALocoStartsNoRamp) {
    load({{"Rampe", 50}});
    ReglerFensterOeffnenPr(1, 1);
    ASSERT_EQ(ReglerTabelle[1].belegt, 0);
    ReglerDaten& r = ReglerTabelle[1];
    r.rampe = 1;
    r.gewaehlteStufe = 8;
    QTest::mouseClick(plat::windowClientWidget(controllerWindow(1)), Qt::LeftButton, Qt::NoModifier,
                      QPoint(50, 60));
    for (int i = 0; i < 10; ++i) mainLoopStep(5);
    EXPECT_TRUE(BeschleunigungListe.empty());
    BeschleunigungAusfuehrenPr();
    EXPECT_EQ(busByte(0, 0), 0);
}

// ---- slots ------------------------------------------------------------------------------------

TEST_F(LocoControl, SlotDisplaysTitleHaltAndHold) {
    ReglerDaten& r = slotLocoOnController1();
    ReglerSlotZustandPr(5, 6, 0);
    const std::string titel = controllerTitle(1);
    EXPECT_EQ(titel.substr(titel.size() - 5), "  (5)");
    EXPECT_EQ(titel.find("(5)"), titel.rfind("(5)"));
    EXPECT_EQ(SlotTabelle[5].regler, 1);

    slotImageByte(5, 0) = 1;
    ReglerSlotZustandPr(5, 1, 12);
    EXPECT_EQ(plat::gadgetText(gadget(1, 4)), "11");
    EXPECT_EQ(r.aktuelleStufe, 11);
    plat::DueTime halt;
    {
        const testclock::HeldClock held;
        ReglerSlotZustandPr(5, 1, 1);
        halt = r.slotSperrzeit;
        EXPECT_EQ(halt.remaining(), 3000u);
    }
    EXPECT_EQ(plat::gadgetText(gadget(1, 4)), "Hlt");
    ReglerSlotZustandPr(5, 1, 1);
    EXPECT_EQ(r.slotSperrzeit, halt);  // a second halt does not extend the hold
    // The worker's slot timer then stops the slot once, and the due time is cleared.
    int due = -1;
    EXPECT_FALSE(takeDueControllerSlot(1, plat::msLineRead(), due));
    r.slotSperrzeit = plat::DueTime::at(0);
    ASSERT_TRUE(takeDueControllerSlot(1, plat::msLineRead(), due));
    EXPECT_EQ(due, 5);
    EXPECT_FALSE(r.slotSperrzeit.isSet());
    EXPECT_FALSE(takeDueControllerSlot(1, plat::msLineRead(), due));

    // A slot a sequence holds is not logged off with the controller.
    SequenzAnzahl = 7;
    SequenzTabelle[7].slot = 5;
    EXPECT_EQ(SlotBelegtPr(5), 5);
    KcuAuftragListe.clear();
    plat::setGadgetText(gadget(1, 1), " ");
    ReglerLokZuweisenPr(1);
    EXPECT_TRUE(KcuAuftragListe.empty());
    SequenzAnzahl = 0;

    // A handheld that drives the slot's loco holds the slot as well; another loco does not.
    SequenzTabelle[7].slot = 255;
    SlotTabelle[6].adresse = 300;
    HandreglerDaten h;
    h.aktiv = 1;
    h.lokAdresse = 301;
    HandreglerListe = {h};
    EXPECT_EQ(SlotBelegtPr(6), 255);
    HandreglerListe[0].lokAdresse = 300;
    EXPECT_EQ(SlotBelegtPr(6), 6);
    HandreglerListe.clear();
    SlotTabelle[6] = SlotEntry{};
}

// A controller's halt just before the counter passes 2^31 ms (24.8 days): its slot timer still
// sends the follow-up stop once its 3 s are over.
TEST_F(LocoControl, SlotHaltTimerFiresPastTheMiddleOfTheCounter) {
    constexpr uint32_t kWrap = 0x80000000u - 1000;
    plat::setManualClock(true, kWrap);
    ReglerDaten& r = slotLocoOnController1();
    slotImageByte(5, 0) = 1;
    ReglerSlotZustandPr(5, 1, 1);
    ASSERT_TRUE(r.slotSperrzeit.isSet());
    int due = -1;
    EXPECT_FALSE(takeDueControllerSlot(1, kWrap + 2999, due));
    const bool fired = takeDueControllerSlot(1, kWrap + 3000, due);
    plat::setManualClock(false);
    ASSERT_TRUE(fired);
    EXPECT_EQ(due, 5);
    EXPECT_FALSE(takeDueControllerSlot(1, kWrap + 4000, due));
}

TEST_F(LocoControl, SlotSpeedCommandsAfterAStop) {
    load({{"Dcc", 0, 2, 101}});
    openWith(1, "Dcc");
    ReglerDaten& r = ReglerTabelle[1];
    r.belegt = 1;
    r.slot = 6;
    ReglerKommandoPr(10, 1, 56);
    EXPECT_EQ(r.aktuelleStufe, 11);  // decoder system 2 sends the step plus 1
    ReglerKommandoPr(0, 1, 55);
    EXPECT_TRUE(r.slotSperrzeit.isSet());
    ReglerKommandoPr(20, 1, 56);
    EXPECT_EQ(r.aktuelleStufe, 1);  // the speed command within the hold is dropped
    // A stop more than 24.8 days ago holds nothing off any more, before the counter's 2^32 wrap
    // as after it.
    for (const uint64_t at : {uint64_t{1000}, (uint64_t{1} << 32) - 1000}) {
        plat::setManualClock(true, at);
        r.slotSperrzeit.clear();
        ReglerKommandoPr(0, 1, 55);
        plat::advanceManualClock((uint64_t{1} << 31) + 1000);
        ReglerKommandoPr(20, 1, 56);
        plat::setManualClock(false);
        EXPECT_EQ(r.aktuelleStufe, 21) << at;
    }
}

// The spin field and the track bar drop each other's echo for 100 ms; an input more than
// 24.8 days after the last is taken.
TEST_F(LocoControl, SpeedInputIsTakenLongAfterTheLast) {
    load({{"Lange", 30}});
    openWith(1, "Lange");
    const int spin = gadget(1, 2), bar = gadget(1, 3);
    plat::setManualClock(true, 5000);
    plat::setGadgetText(spin, "7");
    ReglerFahrstufeEingabePr(spin, 2, 768, 1, 7);
    ASSERT_EQ(plat::gadgetState(bar), 7);
    plat::advanceManualClock((uint64_t{1} << 31) + 1000);
    plat::setGadgetState(bar, 12);
    ReglerFahrstufeEingabePr(bar, 3, 0, 1, 12);
    plat::setManualClock(false);
    EXPECT_EQ(plat::gadgetText(spin), "12");
}

// ---- multiple traction -------------------------------------------------------------------------

TEST_F(LocoControl, CoupledLocosFollowTheLead) {
    load({{"Lead", 44, 0, 0, 0, 4.0f}, {"Rueck", 45}, {"Licht", 46}, {"Langsam", 47, 0, 0, 0, 2.0f}});
    DoppeltraktionDaten& d = DoppeltraktionTabelle[1];
    d = DoppeltraktionDaten{};
    d.aktiv = 1;
    d.lok[1] = "Lead";
    d.lok[2] = "Rueck";
    d.folgt[2] = 1;
    d.gegen[2] = 1;
    d.lok[3] = "Licht";
    d.folgt[3] = 1;
    d.lok[4] = "Langsam";
    d.folgt[4] = 1;
    d.licht = 1;
    d.speed = 1;
    DoppeltraktionPruefenPr(0);
    setBusByte(0, 45, 0x80);  // keeps its horn bit
    setBusByte(0, 47, 0x00);
    openWith(1, "Lead");
    DoppeltraktionFolgenPr(1, 0x45);
    EXPECT_EQ(busByte(0, 45), 0x80 | 0x20 | 0x40 | 5);
    EXPECT_EQ(busByte(0, 46), 0x40 | 5);
    EXPECT_EQ(busByte(0, 47), 0x40 | 10);  // the lead's 20 km/h is point 10 of the slower loco
    // Without light following the coupled loco keeps its light bit.
    d.licht = 0;
    setBusByte(0, 46, 0x00);
    DoppeltraktionFolgenPr(1, 0x45);
    EXPECT_EQ(busByte(0, 46), 5);
}

// Set 1: "Lead" leads, "Folger" follows.
void leadAndFollower() {
    DoppeltraktionDaten& d = DoppeltraktionTabelle[1];
    d = DoppeltraktionDaten{};
    d.aktiv = 1;
    d.lok[1] = "Lead";
    d.lok[2] = "Folger";
    d.folgt[2] = 1;
}

// A database that moves the lead to another address: a byte the server reports on the old
// address, where no loco is any more, moves nothing; the lead's byte on its new one moves the
// coupled loco.
TEST_F(LocoControl, ASetFollowsItsLeadOnTheAddressOfTheArrivingDatabase) {
    load({{"Lead", 12}, {"Folger", 5}});
    leadAndFollower();
    DoppeltraktionPruefenPr(0);
    evaluateBusValue(0, 12, 0x45, 0);
    setBusByte(0, 12, 0x45);
    EXPECT_EQ(busByte(0, 5), 0x05);

    writeDatabase({{"Lead", 30}, {"Folger", 5}});
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    busWrites.clear();
    setBusByte(0, 5, 0);
    evaluateBusValue(0, 12, 0x07, 0);
    EXPECT_EQ(busByte(0, 5), 0) << "the old address drove the coupled loco";
    evaluateBusValue(0, 30, 0x27, 0);
    EXPECT_EQ(busByte(0, 5), 0x27);
}

// A lead on an open controller is both the controller's loco and a database loco on its address:
// a byte of it moves the set once, not once for each of the two entries.
TEST_F(LocoControl, ALeadOnAControllerMovesItsSetOncePerByte) {
    load({{"Lead", 12}, {"Folger", 5}});
    leadAndFollower();
    DoppeltraktionPruefenPr(0);
    openWith(1, "Lead");
    busWrites.clear();
    evaluateBusValue(0, 12, 0x45, 0);
    EXPECT_EQ(busByte(0, 5), 0x05);
    EXPECT_EQ(busWrites.count(0, 5), 1);
}

// A set does not depend on the database being there at start: it waits for it (active, its
// coupled locos following, so also in the preferences written meanwhile) and follows its lead
// once the database arrives.
TEST_F(LocoControl, ASetWaitsForItsDatabase) {
    clearLocoList();
    leadAndFollower();
    DoppeltraktionPruefenPr(0);
    EXPECT_EQ(DoppeltraktionTabelle[1].aktiv, 1);
    EXPECT_EQ(DoppeltraktionTabelle[1].folgt[2], 1);
    ZozuriridEinstellungenSchreibenPr();
    EXPECT_NE(desktest::readFile("RX_PREF_Zozuririd_Client_V3.pref").find("V1Aktiv = 1\r\n"),
              std::string::npos);
    EXPECT_NE(desktest::readFile("RX_PREF_Zozuririd_Client_V3.pref").find("V1Lok2A = 1\r\n"),
              std::string::npos);

    writeDatabase({{"Lead", 30}, {"Folger", 5}});
    handleWindowMessage(FensterMeldungLokDbGeladen, 0);
    busWrites.clear();
    evaluateBusValue(0, 30, 0x46, 0);
    EXPECT_EQ(busByte(0, 5), 0x06);
}

// A lead's byte on an address no object holds is passed on by the evaluation's check, which
// leaves the list's current loco where the evaluation found it.
TEST_F(LocoControl, FollowingALeadKeepsTheCurrentLoco) {
    load({{"Lead", 12}, {"Folger", 5}, {"Dritte", 7}});
    leadAndFollower();
    DoppeltraktionPruefenPr(0);
    foundLocoIndex = 2;
    ASSERT_TRUE(multipleTractionCheck(0, 12, 0, 0x45));
    EXPECT_EQ(busByte(0, 5), 0x05);
    EXPECT_EQ(foundLocoIndex, 2);
}

// Without a database the window's combos cannot show the sets' locos: a take-over keeps their
// names, the sets wait for the database, and the window closes as after a take-over without
// problems.
TEST_F(LocoControl, TakeOverWithoutADatabaseKeepsTheSetsAndClosesTheWindow) {
    clearLocoList();
    std::vector<std::string> boxes;
    keepBoxTexts(boxes);
    leadAndFollower();
    DoppeltraktionPruefenPr(0);
    DoppeltraktionFensterPr();
    ASSERT_TRUE(plat::windowExists(kDoppeltraktionFenster));
    DoppeltraktionUebernehmenPr(1);
    EXPECT_FALSE(plat::windowExists(kDoppeltraktionFenster));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(DoppeltraktionTabelle[1].aktiv, 1);
    EXPECT_EQ(DoppeltraktionTabelle[1].lok[1], "Lead");
    EXPECT_EQ(DoppeltraktionTabelle[1].lok[2], "Folger");
    EXPECT_EQ(DoppeltraktionTabelle[1].folgt[2], 1);
}

// Window 10 opened while the database is missing cannot show the sets' locos; when the database
// arrives it shows them, and a take-over then keeps every set as it was (no empty names written,
// no set switched off), while a loco the user chose before the arrival stays the user's.
TEST_F(LocoControl, Window10OpenedWithoutTheDatabaseFollowsItsArrival) {
    clearLocoList();
    std::vector<std::string> boxes;
    keepBoxTexts(boxes);
    leadAndFollower();
    DoppeltraktionTabelle[2] = DoppeltraktionDaten{};
    DoppeltraktionTabelle[2].aktiv = 1;
    DoppeltraktionTabelle[2].lok[1] = "Folger";
    DoppeltraktionPruefenPr(0);
    DoppeltraktionFensterPr();
    ASSERT_TRUE(plat::windowExists(kDoppeltraktionFenster));
    const views::View window10 = multipleTractionView();
    window10.refresh();
    EXPECT_NE(plat::gadgetText(481), "Lead");

    load({{"Lead", 12}, {"Folger", 5}, {"Dritte", 7}});
    window10.refresh();  // the main loop's refresh after the arrival
    EXPECT_EQ(window10.diff(), "");
    plat::setGadgetText(490, "Dritte");  // set 2's first coupled loco, chosen by the user
    window10.refresh();
    EXPECT_EQ(plat::gadgetText(481), "Lead");
    EXPECT_EQ(plat::gadgetText(489), "Folger");
    EXPECT_EQ(plat::gadgetState(521), 1);
    EXPECT_EQ(plat::gadgetText(482), "Folger");
    EXPECT_EQ(plat::gadgetText(490), "Dritte");

    DoppeltraktionUebernehmenPr(1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(DoppeltraktionTabelle[1].aktiv, 1);
    EXPECT_EQ(DoppeltraktionTabelle[1].lok[1], "Lead");
    EXPECT_EQ(DoppeltraktionTabelle[1].lok[2], "Folger");
    EXPECT_EQ(DoppeltraktionTabelle[1].folgt[2], 1);
    EXPECT_EQ(DoppeltraktionTabelle[2].lok[1], "Folger");
    EXPECT_EQ(DoppeltraktionTabelle[2].lok[2], "Dritte");
    EXPECT_FALSE(plat::windowExists(kDoppeltraktionFenster));
}

TEST_F(LocoControl, TakeOverWarnsAboutAnotherDecoderSystem) {
    load({{"Lead", 44}, {"Eins", 45}, {"Zwei", 46, 2, 46}});
    std::vector<std::string> boxes;
    keepBoxTexts(boxes);
    DoppeltraktionFensterPr();
    ASSERT_TRUE(plat::windowExists(kDoppeltraktionFenster));
    plat::setGadgetState(513, 1);
    plat::setGadgetText(481, "Lead");
    plat::setGadgetText(489, "Eins");
    plat::setGadgetState(521, 1);
    plat::setGadgetText(497, "Zwei");
    plat::setGadgetState(529, 1);
    DoppeltraktionUebernehmenPr(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].substr(0, languageFileText(528).size() + 1), languageFileText(528) + "3");
    EXPECT_EQ(plat::gadgetState(529), 0);
    EXPECT_TRUE(plat::windowExists(kDoppeltraktionFenster));
    EXPECT_EQ(DoppeltraktionTabelle[1].folgt[3], 0);
    EXPECT_EQ(DoppeltraktionTabelle[1].folgt[2], 1);
    // A take-over without problems closes the window.
    DoppeltraktionUebernehmenPr(1);
    EXPECT_FALSE(plat::windowExists(kDoppeltraktionFenster));
}

}  // namespace

RXV_GUI_TEST_MAIN
