// The test controller window 24 of Durmalet started through its own start-up: the refusal
// without a running interface, the SX1 loco byte, KCU slot commands, the address check and the
// function keys by decoder system.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/interface_table.h"
#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/shared_preferences.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui_test_access.h"
#include "tests/support/device_peer.h"
#include "tests/support/gui_test_main.h"

namespace {

std::string database(const std::string& name, int address, int system) {
    locodb::LocoEntry e;
    e.name = name;
    e.sxAddress = static_cast<int16_t>(address);
    e.delay = 5;
    e.decoderSystem = static_cast<uint8_t>(system);
    if (system != 0) {
        e.addressAt97 = 1;
        e.secondAddress = static_cast<int16_t>(address);
    }
    std::string bytes(locodb::kRecordSize, '\0');
    std::array<float, 32> points{};
    locodb::encodeEntry(e, points, reinterpret_cast<uint8_t*>(&bytes[0]));
    return bytes;
}

class TestController : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rxv_controller_XXXXXX";
        folder_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_Prog_V4.Lang_DE", "LokDB_DecoderSystem_1.dat",
                              "LokDB_DecoderSystem_2.dat", "Setup_V4.Lang_DE", "RX_PREF_Alle_Client_V3.pref"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::filesystem::current_path(folder_);
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked.push_back(c.title + "|" + c.text);
            plat::RequesterAnswer a;
            if (c.title == lokDbText(480)) a.code = unsavedAnswer;
            return a;
        });
    }
    void TearDown() override {
        stopInterfaceThread(true);
        SchnittstelleLaeuft = 0;
        lokdb::KcuPort = 0;
        resetPortTable();
        plat::clearSerialDevices();
        resetInterfaceExchange();
        ReglerSlot = 255;
        Sprache = 1;
        for (int w : {24, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        plat::setRequesterAnswerHook(nullptr);
        guitest::settle();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Starts Durmalet showing one loco; the interface counts as running (the program opens
    // none), and with `kcu` port 1 is the KCU's.
    void start(int address, int system, bool kcu = false, int format = 11) {
        startWith(database("Testlok", address, system), system, kcu, format);
    }
    // The same over the database `bytes` whose loco "Testlok" is shown, of decoder system `system`.
    void startWith(const std::string& bytes, int system, bool kcu = false, int format = 11) {
        std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        ASSERT_TRUE(lokDbStartUp("Testlok"));
        // The exchange is driven by the test alone: the thread would drop the queued writes.
        stopInterfaceThread(true);
        guitest::settle();
        ASSERT_EQ(AktuellesDecoderSystem, system);
        SchnittstelleLaeuft = 1;
        lokDbSetBusValue(0, 110, format);
        if (kcu) {
            lokdb::KcuPort = 1;
            PortTabelle[1].typ = SchnittstellenTypKcu;
        }
        BusSchreibListe.clear();
    }
    void loop(int passes = 40) {
        for (int i = 0; i < passes; ++i) eventLoopPass(5);
    }
    void click(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        loop();
    }
    void slider(int position) {
        QWidget* w = plat::gadgetWidget(1212);
        ASSERT_NE(w, nullptr);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Home);
        for (int i = 0; i < position; ++i) QTest::keyClick(w, Qt::Key_Right);
        loop();
    }
    // The form's decoder system list stepped `downs` times by the arrow key, one key at a time.
    void stepSystem(int downs) {
        plat::windowWidget(kLokDbFenster)->activateWindow();
        QWidget* systems = plat::gadgetWidget(1003);
        systems->setFocus();
        for (int i = 0; i < downs; ++i) QTest::keyClick(systems, Qt::Key_Down);
        loop();
    }
    std::vector<std::pair<int, int>> slotCommands() {
        std::vector<std::pair<int, int>> out;
        for (const KcuSlotKommandoDaten& k : KcuSlotKommandoListe) out.push_back({k.kind, k.value});
        return out;
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
    int unsavedAnswer = plat::IdCancel;  // to the question before typed input is dropped
};

TEST_F(TestController, RefusedWithoutARunningInterface) {
    start(10, 0);
    SchnittstelleLaeuft = 0;
    click(1211);
    EXPECT_FALSE(plat::windowExists(24));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], lokDbText(235) + "|" + lokDbText(345));
}

TEST_F(TestController, Sx1LocoByteCarriesStepDirectionAndLight) {
    start(10, 0);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    EXPECT_EQ(plat::gadgetText(1213), "Testlok");
    click(1219);
    click(1216);
    slider(5);
    EXPECT_EQ(lokDbBusValue(0, 10), 0x65);
    ASSERT_FALSE(BusSchreibListe.empty());
    EXPECT_EQ(BusSchreibListe.size(), 1u);  // the newest byte replaces the writes still queued
    EXPECT_EQ(BusSchreibListe.back().value, 0x65);
    BusSchreibListe.clear();
    ReglerSendenPr(0);  // the same byte again: nothing queued
    EXPECT_TRUE(BusSchreibListe.empty());
}

// Without a KCU every loco is driven by its loco byte, whose five bits hold steps 0 to 31: the
// slider and the speed field end there (and at a smaller system's highest step), and the step
// after the one a DCC loco skips is not wrapped round to a stop.
TEST_F(TestController, ALocoByteCarriesNoStepBeyond31) {
    const struct {
        const char* what;
        int system, format;
        std::function<void()> drive;
        int step, byte;  // on the slider and on the bus
    } cases[] = {
        {"SX2, slider to 32", 1, 11, [this] { slider(32); }, 31, 31},
        {"DCC 128, slider to 31", 4, 4, [this] { slider(31); }, 31, 31},
        {"DCC 14, 20 typed", 2, 4,
         [this] {
             QWidget* speed = plat::gadgetWidget(1215);
             speed->setFocus();
             QTest::keyClick(speed, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(speed, "20");
             loop();
         },
         14, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(5, c.system, false, c.format);
        click(1211);
        ASSERT_TRUE(plat::windowExists(24));
        c.drive();
        EXPECT_EQ(plat::gadgetState(1212), c.step);
        EXPECT_EQ(plat::gadgetText(1215), std::to_string(c.step));
        EXPECT_EQ(lokDbBusValue(0, 5), c.byte);
        plat::closeWindow(24);
        plat::closeWindow(kLokDbFenster);
        guitest::settle();
    }
}

TEST_F(TestController, KcuPathSendsSlotCommandsOnlyForAConfirmedSlot) {
    start(3, 3, true);  // DCC: protocol code 1
    ReglerSlot = 9;     // left from an earlier loco: never driven for this one
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{1, 0}}));  // the log-in
    EXPECT_EQ(ReglerSlot.load(), 255);
    KcuSlotKommandoListe.clear();
    slider(2);
    EXPECT_TRUE(KcuSlotKommandoListe.empty());  // no slot yet: nothing goes out
    ReglerSlot = 4;                             // as the log-in answer gives it
    slider(5);
    EXPECT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{3, 6}}));  // one newer kind 3 only
    EXPECT_EQ(KcuSlotKommandoListe.back().slot, 4);
    slider(0);
    EXPECT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{3, 0}}));
    click(1219);
    EXPECT_EQ(slotCommands().back(), (std::pair<int, int>{4, 128}));
}

// A loco whose light comes on after the log-in gets the light ahead of its first command, and
// that command still goes out.
TEST_F(TestController, TheLightAfterTheLogInGoesAheadOfTheFirstCommand) {
    start(3, 2, true);  // DCC 14: its light comes on after the log-in
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    ReglerSlot = 4;  // as the log-in answer gives it
    KcuSlotKommandoListe.clear();
    click(1219);
    EXPECT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{5, 1}, {4, 128}}));
    KcuSlotKommandoListe.clear();
    click(1216);  // later the light box alone switches it: on, the log-in's light done
    EXPECT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{5, 3}}));
}

// Runs the interface thread until `done` holds (or about 3 s passed), then stops it.
template <class F>
bool runThreadUntil(F done) {
    startInterfaceThread();
    for (int i = 0; i < 600 && !done(); ++i) eventLoopPass(5);
    stopInterfaceThread(true);
    return done();
}

// The KCU's port 1 comes up under the running thread; true once the interface counts as running.
bool kcuPortComesUp() {
    SchnittstelleLaeuft = 0;
    PortTabelle[1].zustand = PortZustandLaeuft;
    lokdb::PortAnzeigeZustand[1] = 255;
    return runThreadUntil([] { return SchnittstelleLaeuft == 1; });
}

TEST_F(TestController, RunningKcuPortLogsTheControllersLocoIn) {
    start(3, 3, true);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    KcuSlotKommandoListe.clear();
    // the record form's address field, edited after the controller opened and not confirmed
    plat::setGadgetText(1002, "77");
    ASSERT_TRUE(kcuPortComesUp());
    EXPECT_EQ(plat::statusBarText(kLokDbStatusBar, 1), lokDbText(267));
    ASSERT_FALSE(KcuSlotKommandoListe.empty());
    const KcuSlotKommandoDaten& k = KcuSlotKommandoListe.front();
    EXPECT_EQ(k.kind, 1);
    EXPECT_EQ(k.address, 3);  // the loco the controller logged in, with its own bytes
    EXPECT_EQ(k.protocol, KcuProtokollCodePr(3));
    EXPECT_EQ(k.addressLow, 3 * 4);
}

// A form whose address was emptied names no loco: neither the opening nor the port coming up
// logs a loco in (not the one at address 0), and nothing is driven.
TEST_F(TestController, AFormWithoutAnAddressLogsNoLocoIn) {
    start(3, 3, true);
    QWidget* address = plat::gadgetWidget(1002);
    address->setFocus();
    QTest::keyClick(address, Qt::Key_End);
    QTest::keyClick(address, Qt::Key_Backspace);
    loop();
    ASSERT_EQ(plat::gadgetText(1002), "");
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
    ASSERT_TRUE(kcuPortComesUp());
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
    ReglerSlot = 4;
    slider(3);
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
}

// A loco whose address its protocol does not take opens the controller without a log-in; the port
// coming up then logs no loco in either, not the one whose address bytes an earlier check left.
TEST_F(TestController, TheComingPortLogsInNoLocoTheCheckRefused) {
    start(200, 3, true);                  // DCC short addresses end at 127
    ASSERT_TRUE(AdressePruefenPr(3, 1));  // as testing loco 3 before left the bytes
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
    ASSERT_TRUE(kcuPortComesUp());
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
}

// The running thread shows the SX1 loco's byte on the open controller while the window thread
// sets the record's decoder system, as choosing it in the form does.
TEST_F(TestController, ThreadShowsTheControllerWhileTheWindowThreadSetsTheDecoderSystem) {
    start(3, 0);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    lokDbSetBusValue(0, 3, 0x25);  // step 5, light off
    startInterfaceThread();
    for (int i = 0; i < 40; ++i) {
        AktuellesDecoderSystem = 0;
        eventLoopPass(5);
    }
    for (int i = 0; i < 400 && plat::gadgetState(1219) != 1; ++i) eventLoopPass(5);
    stopInterfaceThread(true);
    EXPECT_EQ(plat::gadgetState(1219), 1);
}

TEST_F(TestController, SilentPortIsShownInTheStatusBar) {
    start(10, 0);
    testpeer::DevicePeer peer;  // never answers
    plat::setSerialDevice(2, peer.device());
    PortDaten& p = PortTabelle[2];
    p.handle = std::make_unique<plat::SerialPort>();
    ASSERT_EQ(p.handle->open("com2:9600,n,8,1"), plat::SerialStatus::Ok);
    p.typ = SchnittstellenTypSxPc;
    p.zustand = PortZustandLaeuft;
    lokdb::notePortActivity(2);
    BusZuordnungTabelle[0] = {2, 1, 0};
    SchnittstelleLaeuft = 1;
    const std::string silent = "Com 2: " + lokDbText(266);
    EXPECT_TRUE(runThreadUntil([&] { return plat::statusBarText(kLokDbStatusBar, 1) == silent; }))
        << plat::statusBarText(kLokDbStatusBar, 1);
    EXPECT_EQ(PortTabelle[2].zustand.load(), PortZustandKeineAntwort);
    EXPECT_EQ(SchnittstelleLaeuft.load(), 0);  // the programming parts refuse from now on
    BusZuordnungTabelle[0] = {};
}

TEST_F(TestController, AddressCheckFormsTheAddressBytes) {
    struct Case {
        int address, code;
        bool ok;
        int high, low;
    } cases[] = {{1234, 4, true, 0x18, 0x88}, {128, 1, false, 0, 0},   {127, 1, true, 1, 0xFC},
                 {255, 2, true, 3, 0xFC},     {10000, 3, false, 0, 0}, {3, 6, false, 0, 0}};
    for (const Case& c : cases) {
        reglerAdresseHigh = 0;
        reglerAdresseLow = 0;
        EXPECT_EQ(AdressePruefenPr(c.address, c.code) != 0, c.ok) << c.address;
        EXPECT_EQ(reglerAdresseHigh.load(), c.high) << c.address;
        EXPECT_EQ(reglerAdresseLow.load(), c.low) << c.address;
    }
    // The loco's own slot is found and becomes the controller's; a free slot does not.
    lokdb::KcuSlotTabelle[1][0][3] = 4;
    lokdb::KcuSlotTabelle[1][1][3] = 0x18;
    lokdb::KcuSlotTabelle[1][2][3] = 0x88 | 2;
    ReglerSlot = 255;
    EXPECT_TRUE(AdressePruefenPr(1234, 4));
    EXPECT_EQ(ReglerSlot.load(), 255);  // slot 19 lies beyond the searched 0..15
    lokdb::KcuSlotTabelle[0][0][3] = 4;
    lokdb::KcuSlotTabelle[0][1][3] = 0x18;
    lokdb::KcuSlotTabelle[0][2][3] = 0x88 | 2;
    EXPECT_TRUE(AdressePruefenPr(1234, 4));
    EXPECT_EQ(ReglerSlot.load(), 3);
    // Every searched slot taken by other locos: no slot, and the check refuses.
    for (int slot = 0; slot < 16; ++slot) lokdb::KcuSlotTabelle[0][0][slot] = 1;
    bool found = true;
    EXPECT_EQ(Sx2SlotSuchenPr(0x18, 0x88, 4, &found), 255);
    EXPECT_FALSE(found);
    ReglerSlot = 255;
    EXPECT_FALSE(AdressePruefenPr(1234, 4));
    EXPECT_EQ(ReglerSlot.load(), 255);
    EXPECT_EQ(asked.back(), lokDbText(417) + "|" + lokDbText(418));
    for (auto& half : lokdb::KcuSlotTabelle)
        for (auto& row : half)
            for (auto& cell : row) cell = 0;
}

// The background of a record-form speed cell, read from its drawn picture.
QColor cellColour(int gadget) {
    QWidget* w = plat::gadgetWidget(gadget);
    const QImage image = w->grab().toImage();
    return image.pixelColor(image.width() - 4, image.height() / 2);
}

TEST_F(TestController, ClosingTheWindowWhitensTheMarkedSpeedCell) {
    start(10, 0);
    plat::setGadgetText(1127, "40");  // step 5 has a measured speed
    lokDbSetBusValue(0, 10, 5);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    EXPECT_EQ(cellColour(1127), QColor(240, 150, 150));
    plat::windowWidget(24)->close();
    loop();
    EXPECT_FALSE(plat::windowExists(24));
    EXPECT_EQ(cellColour(1127), QColor(255, 255, 255));
}

TEST_F(TestController, Sx1FunctionKeysAtTheHighestAddress) {
    start(110, 0);
    plat::setGadgetState(1034, 1);  // extra functions, both groups
    plat::setGadgetState(1035, 1);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    click(1214);
    BusSchreibListe.clear();
    click(1223);
    // F1..F8 go to address 111; F9..F16 would lie beyond the data addresses.
    ASSERT_EQ(BusSchreibListe.size(), 1u);
    EXPECT_EQ(BusSchreibListe[0].address, 111);
    EXPECT_EQ(BusSchreibListe[0].value, 1);
}

TEST_F(TestController, FunctionKeysFollowTheDecoderSystem) {
    struct Case {
        int system, keys;
    } cases[] = {{8, 4}, {7, 0}, {3, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        start(3, c.system, false, 11);
        click(1211);
        ASSERT_TRUE(plat::windowExists(24));
        click(1214);
        int shown = 0;
        for (int g = 1223; g <= 1238; ++g) shown += plat::gadgetExists(g) ? 1 : 0;
        EXPECT_EQ(shown, c.keys);
        plat::closeWindow(24);
        plat::closeWindow(kLokDbFenster);
        guitest::settle();
    }
}

// A language switch builds the main window anew: the controller it owns ends as its close box
// ends it, giving the loco's KCU slot back, and opens again over the same loco, which it logs in
// anew, rather than vanishing with its loco still driven.
TEST_F(TestController, ALanguageSwitchReleasesTheControllersSlotAndLogsItsLocoInAgain) {
    for (const char* f : {"LokDB_V4.Lang_EN", "LokDB_Prog_V4.Lang_EN", "Setup_V4.Lang_EN"})
        std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
    start(3, 3, true);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    ReglerSlot = 4;  // as the log-in answer gives it
    KcuSlotKommandoListe.clear();
    plat::menuItemAction(kLokDbMenue, 5)->trigger();  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    EXPECT_TRUE(plat::windowExists(24));
    EXPECT_EQ(ReglerSlot.load(), 255);  // until the new log-in's answer
    ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}}));
    EXPECT_EQ(KcuSlotKommandoListe.front().slot, 4);
    EXPECT_EQ(KcuSlotKommandoListe.front().address, 3);
    EXPECT_EQ(KcuSlotKommandoListe.back().address, 3);
}

// Closing the controller gives back its own loco's slot only: not the slot of an SX2 loco whose
// address bytes the DCC loco's number also gives, and without a word about a full KCU.
TEST_F(TestController, ClosingGivesBackTheControllersOwnSlotOnly) {
    const auto fill = [](int slot, int protocol, int high, int low) {
        lokdb::KcuSlotTabelle[0][0][slot] = static_cast<uint8_t>(protocol);
        lokdb::KcuSlotTabelle[0][1][slot] = static_cast<uint8_t>(high);
        lokdb::KcuSlotTabelle[0][2][slot] = static_cast<uint8_t>(low);
    };
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "every slot taken" : "an SX2 loco 1234 in slot 2");
        start(1234, 5, true);  // DCC long address 1234
        click(1211);
        ASSERT_TRUE(plat::windowExists(24));
        for (int slot = 0; slot < 16 && full; ++slot) fill(slot, 1, 0, 4 * slot);
        if (!full) fill(2, 4, 0x18, 0x88);  // SX2 loco 1234
        fill(4, 3, 1234 >> 6, (1234 * 4) & 0xFF);
        ReglerSlot = 4;  // as the log-in answer gives it
        KcuSlotKommandoListe.clear();
        asked.clear();
        plat::windowWidget(24)->close();
        loop();
        EXPECT_FALSE(plat::windowExists(24));
        EXPECT_TRUE(asked.empty());
        ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{2, 0}}));
        EXPECT_EQ(KcuSlotKommandoListe.front().slot, 4);
        EXPECT_EQ(ReglerSlot.load(), 255);
        for (auto& half : lokdb::KcuSlotTabelle)
            for (auto& row : half)
                for (auto& cell : row) cell = 0;
        plat::closeWindow(kLokDbFenster);
        guitest::settle();
    }
}

// Digits typed into the speed field are the field's: the keys 1 to 8, the function keys' shortcuts
// of the window, drive a function only while no text field has the keyboard.
TEST_F(TestController, DigitsTypedIntoTheSpeedFieldStayThere) {
    start(10, 0);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    auto* speed = qobject_cast<QLineEdit*>(plat::gadgetWidget(1215));
    ASSERT_NE(speed, nullptr);
    for (const char* typed : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "12", "31"}) {
        speed->setFocus();
        QTest::keyClick(speed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(speed, Qt::Key_Delete);
        QTest::keyClicks(speed, typed);
        loop();
        EXPECT_EQ(plat::gadgetText(1215), typed);
        EXPECT_EQ(plat::gadgetState(1212), std::stoi(typed)) << typed;
        EXPECT_EQ(lokDbBusValue(0, 10), std::stoi(typed)) << typed;
    }
    plat::closeWindow(24);
    plat::closeWindow(kLokDbFenster);
    guitest::settle();

    start(3, 3, true);  // the KCU path, where the keys 1 to 8 send a function
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    ReglerSlot = 4;
    KcuSlotKommandoListe.clear();
    speed = qobject_cast<QLineEdit*>(plat::gadgetWidget(1215));
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(speed, "12345678");
    loop();
    EXPECT_EQ(plat::gadgetText(1215), "12345678");
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
    QWidget* slider = plat::gadgetWidget(1212);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_3);
    loop();
    EXPECT_EQ(KcuSlotKommandoListe.size(), 1u) << "outside a text field the key is the function's";
}

// The slider drives the loco whenever the user moves it off the step the controller shows, also
// back onto a step it stood on before the speed field, the stop button or a speed cell moved it.
TEST_F(TestController, TheSliderDrivesAfterTheProgramMovedIt) {
    start(10, 0);
    plat::setGadgetText(1126, "30");  // step 4 has a measured speed
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    QWidget* bar = plat::gadgetWidget(1212);
    const auto sliderKey = [&](Qt::Key key) {
        bar->setFocus();
        QTest::keyClick(bar, key);
        loop();
    };
    const struct {
        const char* how;
        std::function<void()> moveTo4;
    } cases[] = {
        {"the speed field",
         [&] {
             auto* speed = plat::gadgetWidget(1215);
             speed->setFocus();
             QTest::keyClick(speed, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(speed, Qt::Key_4);
             loop();
         }},
        {"a speed cell",
         [&] {
             plat::windowWidget(kLokDbFenster)->activateWindow();  // the click raises the form
             click(1126);
         }},
        {"the stop button and the slider",
         [&] {
             click(1220);
             for (int i = 0; i < 4; ++i) sliderKey(Qt::Key_Right);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        slider(5);
        ASSERT_EQ(lokDbBusValue(0, 10), 5);
        c.moveTo4();
        ASSERT_EQ(plat::gadgetState(1212), 4);
        ASSERT_EQ(lokDbBusValue(0, 10), 4);
        sliderKey(Qt::Key_Right);  // back to 5
        EXPECT_EQ(plat::gadgetText(1215), "5");
        EXPECT_EQ(lokDbBusValue(0, 10), 5);
    }
}

// The pause before a Motorola loco turns keeps what the user does in it: a slider moved there
// drives the loco once it has turned, Stop stops it and the close box closes the controller. The
// same while the interface thread holds the second lock: a slider moved meanwhile drives the loco.
TEST_F(TestController, InputWhileTheControllerWaitsIsKept) {
    start(3, 8, true);  // Motorola: it stops, and turns after a pause
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    ReglerSlot = 4;  // as the log-in answer gives it
    slider(3);
    QWidget* bar = plat::gadgetWidget(1212);
    const auto meanwhile = [](std::function<void()> input) { QTimer::singleShot(30, input); };
    const auto sliderTo = [bar](int step) {
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Home);
        for (int i = 0; i < step; ++i) QTest::keyClick(bar, Qt::Key_Right);
    };
    using Commands = std::vector<std::pair<int, int>>;

    KcuSlotKommandoListe.clear();
    meanwhile([&] { sliderTo(6); });
    click(1219);  // backward
    EXPECT_EQ(plat::gadgetState(1212), 6);
    EXPECT_EQ(slotCommands(), (Commands{{4, 128}, {3, 7}}));  // turned, then driven at step 6

    KcuSlotKommandoListe.clear();
    meanwhile([] { QTest::mouseClick(plat::gadgetWidget(1220), Qt::LeftButton); });
    click(1218);  // forward
    EXPECT_EQ(plat::gadgetState(1212), 0);
    EXPECT_EQ(slotCommands(), (Commands{{4, 0}, {3, 0}}));

    slider(2);
    KcuSlotKommandoListe.clear();
    std::promise<void> held;
    std::thread thread([&held] {
        std::lock_guard<std::recursive_mutex> lock(lokDbZweiteSperre);
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    held.get_future().wait();
    meanwhile([&] { sliderTo(5); });
    click(1217);  // the horn, while the lock is taken
    thread.join();
    loop();
    EXPECT_EQ(plat::gadgetState(1212), 5);
    ASSERT_FALSE(KcuSlotKommandoListe.empty());
    EXPECT_EQ(slotCommands().back(), (std::pair<int, int>{3, 6}));

    KcuSlotKommandoListe.clear();
    slider(4);
    meanwhile([] { plat::windowWidget(24)->close(); });
    click(1219);
    EXPECT_FALSE(plat::windowExists(24)) << "the close box in the pause";
}

// Under a KCU an SX1 loco is still driven by its byte: the keys 1 to 8, the function keys' on
// the KCU path, send nothing for it, not even the byte the window showed before the loco was
// moved elsewhere.
TEST_F(TestController, FunctionDigitsDriveNoSx1LocoUnderAKcu) {
    start(10, 0, true);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    lokDbSetBusValue(0, 10, 7);  // another controller set step 7, not shown yet
    QWidget* bar = plat::gadgetWidget(1212);
    bar->setFocus();
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_3, Qt::Key_8}) QTest::keyClick(bar, key);
    loop();
    EXPECT_EQ(lokDbBusValue(0, 10), 7);
    EXPECT_TRUE(BusSchreibListe.empty());
}

// The controller button asks first wherever the name it makes up from the address would leave
// typed input: over a shown loco whose name was emptied, and over a new loco's form when that
// name is a loco of the list. Cancel keeps the input and opens nothing; No drops it and tests
// the loco as read.
TEST_F(TestController, TheButtonAsksBeforeTypedInputIsLeft) {
    // Keys typed into the form's fields, one field after the other.
    const auto typeInto = [this](std::initializer_list<std::pair<int, std::vector<Qt::Key>>> keys) {
        for (const auto& [gadget, clicks] : keys) {
            QWidget* w = plat::gadgetWidget(gadget);
            QWidget* field = w->focusProxy() ? w->focusProxy() : w;
            field->setFocus();
            for (const Qt::Key k : clicks) QTest::keyClick(field, k);
        }
        loop();
    };
    const struct {
        const char* name;
        std::string database;
        std::function<void()> edit;
        int shownWhileEdited;
        std::map<int, std::string> kept;  // what Cancel leaves in the form
        std::string tested, delayAsRead;  // what No tests
    } cases[] = {
        {"a shown loco, its name emptied",
         database("Testlok", 5, 0),
         [&] {
             typeInto({{1000,
                        {Qt::Key_End, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
                         Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace}},
                       {1004, {Qt::Key_End, Qt::Key_7}}});
         },
         1,
         {{1000, ""}, {1004, "57"}},
         "Testlok",
         "5"},
        {"a new loco whose made-up name is listed",
         database("Lok 5", 5, 0) + database("Testlok", 10, 0),
         [&] {
             click(1063);  // a new loco
             typeInto({{1002, {Qt::Key_5}}, {1004, {Qt::Key_7}}});
         },
         0,
         {{1000, ""}, {1002, "5"}, {1004, "7"}},
         "Lok 5",
         "5"},
    };
    for (const auto& c : cases)
        for (const int answer : {plat::IdCancel, plat::IdNo}) {
            SCOPED_TRACE(std::string(c.name) + (answer == plat::IdNo ? ", No" : ", Cancel"));
            startWith(c.database, 0);
            unsavedAnswer = answer;
            c.edit();
            ASSERT_EQ(LokAngezeigt, c.shownWhileEdited);
            asked.clear();
            click(1211);
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked[0].substr(0, lokDbText(480).size()), lokDbText(480));
            if (answer == plat::IdCancel) {
                EXPECT_FALSE(plat::windowExists(24));
                for (const auto& [gadget, text] : c.kept) EXPECT_EQ(plat::gadgetText(gadget), text) << gadget;
                EXPECT_EQ(LokAngezeigt, c.shownWhileEdited);
            } else {
                ASSERT_TRUE(plat::windowExists(24));
                EXPECT_EQ(plat::gadgetText(1213), c.tested);
                EXPECT_EQ(plat::gadgetText(1000), c.tested);
                EXPECT_EQ(plat::gadgetText(1004), c.delayAsRead);
                plat::closeWindow(24);
            }
            plat::closeWindow(kLokDbFenster);
            guitest::settle();
        }
}

// The controller drives the loco the form shows: browsed to another loco, its name box names
// that loco and it shows that loco's byte, and the slider drives it.
TEST_F(TestController, TheControllerFollowsTheFormToTheLocoBrowsedTo) {
    startWith(database("Testlok", 10, 0) + database("Zweite", 20, 0), 0);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    EXPECT_EQ(plat::gadgetText(1213), "Testlok");
    lokDbSetBusValue(0, 20, 0x25);  // the second loco runs backward at step 5
    click(1070);                    // the next loco
    ASSERT_EQ(plat::gadgetText(1000), "Zweite");
    EXPECT_EQ(plat::gadgetText(1213), "Zweite");
    EXPECT_EQ(plat::gadgetText(1215), "5");
    EXPECT_EQ(plat::gadgetState(1219), 1);
    slider(7);
    EXPECT_EQ(lokDbBusValue(0, 20), 0x27);
    EXPECT_EQ(lokDbBusValue(0, 10), 0);
    click(1071);  // back to the first
    EXPECT_EQ(plat::gadgetText(1213), "Testlok");
    EXPECT_EQ(plat::gadgetText(1215), "0");
    // A cleared form shows no loco: the controller names none and drives none.
    click(1063);
    EXPECT_EQ(plat::gadgetText(1213), "");
    BusSchreibListe.clear();
    slider(3);
    EXPECT_TRUE(BusSchreibListe.empty());
    EXPECT_EQ(lokDbBusValue(0, 0), 0);
    EXPECT_EQ(lokDbBusValue(0, 10), 0);
}

// Under a KCU the controller hands over to the loco browsed to as closing and opening it would:
// the loco driven so far gives its slot back, the next is logged in (or driven by its SX1
// address) with its own function keys, and a loco the command station cannot drive ends the
// controller with the word why.
TEST_F(TestController, BrowsingUnderAKcuHandsTheControllerOver) {
    const struct {
        const char* what;
        int first, second, format;
        std::vector<std::pair<int, int>> sent;  // the slot commands of the browse
        bool open;
        int keys;
    } cases[] = {
        {"DCC to DCC", 3, 3, 11, {{2, 0}, {1, 0}}, true, 16},
        {"SX1 to DCC", 0, 3, 11, {{1, 0}}, true, 16},
        {"DCC to SX1 without extra functions", 3, 0, 11, {{2, 0}}, true, 0},
        {"DCC to Motorola with four functions", 3, 8, 11, {{2, 0}, {1, 0}}, true, 4},
        {"DCC to Motorola in a DCC format", 3, 7, 4, {{2, 0}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWith(database("Testlok", 3, c.first) + database("Zweite", 20, c.second), c.first, true,
                  c.format);
        for (const int address : {3, 20}) lokDbSetBusValue(0, address, 0);  // as the case before left them
        if (c.first == 0) plat::setGadgetState(1034, 1);  // its extra functions, dropped at the browse
        unsavedAnswer = plat::IdNo;
        click(1211);
        ASSERT_TRUE(plat::windowExists(24));
        if (c.first != 0) ReglerSlot = 4;  // as the log-in answer gives it
        click(1214);
        slider(4);
        click(1219);
        KcuSlotKommandoListe.clear();
        asked.clear();
        click(1070);  // the next loco
        ASSERT_EQ(plat::gadgetText(1000), "Zweite");
        EXPECT_EQ(slotCommands(), c.sent);
        if (c.first != 0) {
            ASSERT_FALSE(KcuSlotKommandoListe.empty());
            EXPECT_EQ(KcuSlotKommandoListe.front().slot, 4);
            EXPECT_EQ(KcuSlotKommandoListe.front().address, 3);
        }
        if (c.sent.back().first == 1) {
            EXPECT_EQ(KcuSlotKommandoListe.back().address, 20);
        }
        EXPECT_EQ(ReglerSlot.load(), 255);
        EXPECT_EQ(plat::windowExists(24), c.open);
        if (!c.open) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].substr(0, lokDbText(400).size() + 1), lokDbText(400) + "|");
        } else {
            EXPECT_EQ(plat::gadgetText(1213), "Zweite");
            EXPECT_EQ(plat::gadgetText(1215), "0");  // the new loco stands, as far as is known
            EXPECT_EQ(plat::gadgetState(1218), 1);
            int keys = 0;
            for (int g = 1223; g <= 1238; ++g) keys += plat::gadgetExists(g) ? 1 : 0;
            EXPECT_EQ(keys, c.keys);
            KcuSlotKommandoListe.clear();
            BusSchreibListe.clear();
            if (c.second != 0) ReglerSlot = 6;
            slider(2);
            if (c.second != 0) {
                ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{3, 3}}));
                EXPECT_EQ(KcuSlotKommandoListe.back().slot, 6);
            } else {
                EXPECT_EQ(lokDbBusValue(0, 20), 2);
                EXPECT_EQ(lokDbBusValue(0, 3), 0);
            }
            plat::closeWindow(24);
        }
        ReglerSlot = 255;
        plat::closeWindow(kLokDbFenster);
        guitest::settle();
    }
}

// The KCU answers a log-in after the user left its loco, by browsing on or by closing the
// controller: the slot it brings goes back and the controller never drives it; the loco browsed
// to gets its own slot from the next answer.
TEST_F(TestController, ALogInAnsweredAfterItsLocoWasLeftGivesTheSlotBack) {
    for (const bool browse : {true, false}) {
        SCOPED_TRACE(browse ? "browsed on" : "closed");
        startWith(database("Testlok", 3, 3) + database("Zweite", 20, 3), 3, true);
        testpeer::DevicePeer peer;
        plat::setSerialDevice(1, peer.device());
        PortDaten& p = PortTabelle[1];
        p.handle = std::make_unique<plat::SerialPort>();
        ASSERT_EQ(p.handle->open("com1:9600,n,8,1"), plat::SerialStatus::Ok);
        p.zustand = PortZustandKeineAntwort;
        lokdb::notePortActivity(1);
        lokdb::KcuAntwortFormat = 322;
        lokdb::ErwarteteLaenge = 322;
        BusZuordnungTabelle[0] = {1, 1, 0};
        const auto answer = [&](const testpeer::Bytes& bytes) {
            const int before = std::max(0, p.handle->bytesWaiting());
            peer.send(bytes);
            for (int i = 0; i < 2000 && p.handle->bytesWaiting() < before + static_cast<int>(bytes.size());
                 ++i)
                plat::sleepMs(1);
            lokdb::SchnittstellenAustauschPr();
        };
        click(1211);
        ASSERT_TRUE(plat::windowExists(24));
        std::vector<int> bus0(112, 0);
        bus0[110] = 11;  // the command station's format: every system
        answer(testpeer::DevicePeer::kcuStatusBlock(322, bus0, 0));
        ASSERT_EQ(peer.receive(5), (testpeer::Bytes{0x79, 0x01, 0x00, 0x0C, 1}));  // Testlok's log-in
        if (browse)
            click(1070);
        else
            plat::windowWidget(24)->close();
        loop();
        answer({7});  // Testlok's slot
        EXPECT_EQ(ReglerSlot.load(), 255);
        if (browse) {
            ASSERT_EQ(peer.receive(5), (testpeer::Bytes{0x79, 0x01, 0x00, 0x50, 1}));  // Zweite's log-in
            answer({9});
            EXPECT_EQ(ReglerSlot.load(), 9);
        }
        EXPECT_EQ(peer.receive(5), (testpeer::Bytes{0x79, 2, 7, 0, 0}));  // Testlok's slot goes back
        if (browse) {
            KcuSlotKommandoListe.clear();
            slider(2);
            ASSERT_FALSE(KcuSlotKommandoListe.empty());
            EXPECT_EQ(KcuSlotKommandoListe.back().slot, 9);
            plat::closeWindow(24);
        }
        plat::closeWindow(kLokDbFenster);
        guitest::settle();
        resetPortTable();
        resetInterfaceExchange();
        plat::clearSerialDevices();
        BusZuordnungTabelle[0] = {};
        ReglerSlot = 255;
    }
}

// Another decoder system chosen for the shown loco while the controller is open: the loco is
// driven by the new system's path, under a KCU logged in once with the new system's protocol.
TEST_F(TestController, ChoosingAnotherSystemLogsTheLocoInAnew) {
    start(3, 0, true);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    stepSystem(3);  // to DCC 28
    ASSERT_EQ(AktuellesDecoderSystem, 3);
    ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(KcuSlotKommandoListe.front().protocol, KcuProtokollCodePr(3));
    EXPECT_EQ(KcuSlotKommandoListe.front().address, 3);
    ReglerSlot = 4;
    KcuSlotKommandoListe.clear();
    slider(2);
    EXPECT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{3, 3}}));
}

// An SX1 loco's address corrected in the form while the controller is open: the controller
// shows the byte at the address it now drives, and a refresh does not put the old loco's step
// back on the slider.
TEST_F(TestController, AnAddressTypedIntoTheFormIsTheOneShown) {
    start(10, 0);
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    lokDbSetBusValue(0, 10, 3);
    lokDbSetBusValue(0, 12, 0x25);  // step 5, backward
    plat::windowWidget(kLokDbFenster)->activateWindow();
    QWidget* address = plat::gadgetWidget(1002);
    address->setFocus();
    QTest::keyClick(address, Qt::Key_End);
    QTest::keyClick(address, Qt::Key_Backspace);
    QTest::keyClick(address, Qt::Key_2);
    loop();
    ASSERT_EQ(plat::gadgetText(1002), "12");
    EXPECT_EQ(plat::gadgetText(1215), "5");
    EXPECT_EQ(plat::gadgetState(1219), 1);
    slider(7);
    ReglerAnzeigenPr();  // as the interface thread refreshes it
    EXPECT_EQ(plat::gadgetState(1212), 7);
    EXPECT_EQ(lokDbBusValue(0, 12), 0x27);
    EXPECT_EQ(lokDbBusValue(0, 10), 3);
}

TEST_F(TestController, UnsuitableSystemFormatIsRefused) {
    start(5, 1, false, 6);  // SX2 loco, command station in format 6
    click(1211);
    EXPECT_FALSE(plat::windowExists(24));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].substr(0, lokDbText(400).size() + 1), lokDbText(400) + "|");
}

// The loco already stands in a KCU slot when the controller opens (the check finds it), and the
// user leaves it before its log-in was answered: the log-in is never sent after that, and a sent
// one is only marked left, its answer giving the slot back; the slot is not given back twice.
TEST_F(TestController, LeavingALocoFoundInASlotTakesItsLogInBack) {
    const struct {
        const char* what;
        bool browse, sent;
        std::vector<std::pair<int, int>> queued;  // the slot commands after leaving
    } cases[] = {
        {"browsed on, log-in unsent", true, false, {{2, 0}, {1, 0}}},
        {"closed, log-in unsent", false, false, {{2, 0}}},
        {"browsed on, log-in sent", true, true, {{1, 0}}},
        {"closed, log-in sent", false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startWith(database("Testlok", 3, 3) + database("Zweite", 20, 3), 3, true);
        // slot 2 holds loco 3 in protocol 1 (DCC short): high 0, low 12
        lokdb::KcuSlotTabelle[0][0][2] = 1;
        lokdb::KcuSlotTabelle[0][1][2] = 0;
        lokdb::KcuSlotTabelle[0][2][2] = 12;
        unsavedAnswer = plat::IdNo;
        click(1211);
        ASSERT_TRUE(plat::windowExists(24));
        EXPECT_EQ(ReglerSlot.load(), 2);
        ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{1, 0}}));
        if (c.sent) {  // as the thread does when it sends the log-in
            KcuSlotWarteDaten w;
            w.address = 3;
            w.loginFlag = 1;
            w.kind = 1;
            KcuSlotWarteListe.push_back(w);
            KcuSlotKommandoListe.clear();
        }
        if (c.browse)
            click(1070);
        else
            plat::windowWidget(24)->close();
        loop();
        EXPECT_EQ(slotCommands(), c.queued);
        for (const KcuSlotKommandoDaten& k : KcuSlotKommandoListe) {
            if (k.kind == 1) EXPECT_EQ(k.address, 20);
            if (k.kind == 2) EXPECT_EQ(k.slot, 2);
        }
        if (c.sent) {
            ASSERT_EQ(KcuSlotWarteListe.size(), 1u);
            EXPECT_EQ(KcuSlotWarteListe.front().left, 1);
        }
        EXPECT_EQ(ReglerSlot.load(), 255);
        if (plat::windowExists(24)) plat::closeWindow(24);
        plat::closeWindow(kLokDbFenster);
        guitest::settle();
        for (int r = 0; r < 3; ++r) lokdb::KcuSlotTabelle[0][r][2] = 0;
        KcuSlotKommandoListe.clear();
        KcuSlotWarteListe.clear();
        ReglerSlot = 255;
    }
}

// An SX1 loco under a KCU, with a slot left in ReglerSlot from before (a late answer, the
// measurement's address check): closing the controller gives back no slot it never had.
TEST_F(TestController, ClosingAnSx1ControllerUnderAKcuReleasesNoStaleSlot) {
    start(10, 0, true);
    ReglerSlot = 7;
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    KcuSlotKommandoListe.clear();
    plat::windowWidget(24)->close();
    loop();
    ASSERT_FALSE(plat::windowExists(24));
    EXPECT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{}));
}

// Under a KCU an address typed into the form is the controller's once confirmed (Enter or the
// field left): until then nothing drives the old loco's slot; then the old slot goes back and
// the new loco is logged in, with its own address bytes also when the port comes up.
TEST_F(TestController, AnAddressTypedUnderAKcuIsTakenOnOnceConfirmed) {
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "field left");
        start(3, 3, true);
        click(1211);
        ASSERT_TRUE(plat::windowExists(24));
        ReglerSlot = 4;  // loco 3's slot from the answer
        KcuSlotKommandoListe.clear();
        plat::windowWidget(kLokDbFenster)->activateWindow();
        QWidget* address = plat::gadgetWidget(1002);
        address->setFocus();
        QTest::keyClick(address, Qt::Key_End);
        QTest::keyClick(address, Qt::Key_7);
        loop();
        ASSERT_EQ(plat::gadgetText(1002), "37");
        EXPECT_TRUE(KcuSlotKommandoListe.empty());  // no log-in for loco 37 at each digit
        slider(2);
        EXPECT_TRUE(KcuSlotKommandoListe.empty());  // nothing for loco 3's slot
        plat::windowWidget(kLokDbFenster)->activateWindow();
        address->setFocus();
        loop();
        QTest::keyClick(address, enter ? Qt::Key_Return : Qt::Key_Tab);
        loop();
        ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{2, 0}, {1, 0}}));
        EXPECT_EQ(KcuSlotKommandoListe.front().slot, 4);
        EXPECT_EQ(KcuSlotKommandoListe.back().address, 37);
        EXPECT_EQ(ReglerSlot.load(), 255);
        AdressePruefenPr(5, 1);  // a later check's bytes (as the measurement's) are not the log-in's
        KcuSlotKommandoListe.clear();
        ASSERT_TRUE(kcuPortComesUp());
        ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{1, 0}}));
        EXPECT_EQ(KcuSlotKommandoListe.front().address, 37);
        EXPECT_EQ(KcuSlotKommandoListe.front().addressHigh, 0);
        EXPECT_EQ(KcuSlotKommandoListe.front().addressLow, 37 * 4);
        stopInterfaceThread(true);
        plat::closeWindow(24);
        plat::closeWindow(kLokDbFenster);
        guitest::settle();
        KcuSlotKommandoListe.clear();
        ReglerSlot = 255;
    }
}

// Command station in Motorola format 5; an SX1 loco's decoder system stepped by the arrow key to
// Motorola: the steps pass DCC systems the format refuses. The controller stays open, drives and
// logs in nothing while the system does not suit, says why, and follows the suitable one.
TEST_F(TestController, SteppingThroughUnsuitableSystemsKeepsTheControllerWaiting) {
    start(3, 0, true, 5);
    const auto saysWhy = [] {  // the controller's info line
        for (int g = 3200; g < 3230; ++g)
            if (plat::gadgetExists(g) && plat::gadgetText(g) == lokDbText(404)) return true;
        return false;
    };
    click(1211);
    ASSERT_TRUE(plat::windowExists(24));
    stepSystem(3);  // to DCC 28
    ASSERT_EQ(AktuellesDecoderSystem, 3);
    EXPECT_TRUE(plat::windowExists(24));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
    EXPECT_TRUE(saysWhy());
    ReglerSlot = 4;  // a late answer: still nothing is driven
    slider(2);
    EXPECT_TRUE(KcuSlotKommandoListe.empty());
    stepSystem(4);  // on to Motorola
    ASSERT_EQ(AktuellesDecoderSystem, 7);
    EXPECT_TRUE(plat::windowExists(24));
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(slotCommands(), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(KcuSlotKommandoListe.front().protocol, KcuProtokollCodePr(7));
    EXPECT_FALSE(saysWhy());
}

}  // namespace

RXV_GUI_TEST_MAIN
