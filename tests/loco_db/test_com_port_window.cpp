// Durmalet's COM-port window 13, opened from its menu after the program's own start-up, with a
// pseudo-terminal standing in as COM2 so that the probe finds one port.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/interface_settings.h"
#include "common/interface_table.h"
#include "common/loco_db_file.h"
#include "common/shared_preferences.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "tests/support/device_peer.h"
#include "tests/support/gui_test_main.h"

namespace {

// Drives window 13 with menu, mouse and keyboard events and checks the gadgets, the global port
// and bus tables and the preference file. SetUp builds a private folder, makes it current and
// starts the program there, so bare file names reach copies and the shipped data stays untouched.
// The helpers trigger one input and then run the event loop, so a test may check results as soon
// as a helper returns. Program state is global and outlives a test, which is why SetUp resets it
// and TearDown undoes it.
std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class ComPortWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/rxv_comport_XXXXXX";
        folder_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_Prog_V4.Lang_DE", "LokDB_DecoderSystem_1.dat",
                              "LokDB_DecoderSystem_2.dat", "Setup_V4.Lang_DE", "RX_PREF_Alle_Client_V3.pref"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::filesystem::current_path(folder_);
        plat::setSerialCandidates({"/dev/rxv-none"});
        plat::setSerialDevice(2, peer_.device());
        // Answers Yes to each question and records it as "title|text" for the tests to compare.
        // The lambda holds `this`, so TearDown has to remove it before the fixture is destroyed.
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked.push_back(c.title + "|" + c.text);
            plat::RequesterAnswer a;
            a.code = plat::IdYes;
            return a;
        });
        // Opening for output creates the file with zero bytes, a database without records.
        std::ofstream(locodb::kFileName, std::ios::binary).flush();
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a half-finished start.
        ASSERT_TRUE(lokDbStartUp("RXVMenu"));
        guitest::settle();
    }
    void TearDown() override {
        // The thread ends first, while the windows and the serial device mapping are still in
        // place.
        stopInterfaceThread(true);
        lokdb::KcuVorhanden = 0;
        for (int w : {13, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        plat::setRequesterAnswerHook(nullptr);
        plat::clearSerialDevices();
        plat::setSerialCandidates({});
        guitest::settle();
        // Leaves the folder before deleting it; the error_code overload keeps a failed removal
        // from throwing.
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    void loop(int passes = 60) {
        for (int i = 0; i < passes; ++i) eventLoopPass(5);
    }
    // ASSERT_NE returns from this helper only; the calling test carries on after the recorded
    // failure.
    void menu(int item) {
        QAction* a = plat::menuItemAction(kLokDbMenue, item);
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        loop();
    }
    void click(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        // Clicks near the left edge, where a check box has its indicator; the centre of a wide one
        // can lie beyond its label, where Qt ignores the click.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        loop();
    }
    // Picks item `index` of a combo by the keyboard, as a user would.
    void choose(int gadget, int index) {
        // Home followed by `index` Downs makes the result independent of the earlier selection:
        // index 5 is Home and five Downs.
        auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(gadget));
        ASSERT_NE(combo, nullptr) << gadget;
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
        loop();
    }
    std::vector<std::string> items(int gadget) {
        std::vector<std::string> out;
        for (int i = 0; i < plat::countGadgetItems(gadget); ++i)
            out.push_back(plat::gadgetItemText(gadget, i));
        return out;
    }

    testpeer::DevicePeer peer_;
    std::string folder_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
};

TEST_F(ComPortWindow, MenuOpensTheWindowOnThePortTabAndASecondOpenCloses) {
    menu(10);
    ASSERT_TRUE(plat::windowExists(13));
    EXPECT_EQ(plat::gadgetState(117), 1);
    EXPECT_EQ(plat::gadgetText(171), "Com-Port 6");
    // Only the probed port 2 is offered.
    EXPECT_TRUE(plat::gadgetWidget(167)->isEnabled());
    EXPECT_FALSE(plat::gadgetWidget(166)->isEnabled());
    EXPECT_FALSE(plat::gadgetWidget(195)->isEnabled());
    EXPECT_EQ(lokdb::comPortLineText(), "Com 2");
    EXPECT_EQ(items(227).size(), 8u);
    // The same procedure called while the window is open closes it.
    ComPortFensterPr();
    EXPECT_FALSE(plat::windowExists(13));
}

TEST_F(ComPortWindow, ChoosingAnInterfaceRefillsItsBaudList) {
    menu(10);
    choose(196, 5);  // "Standard (66842, 66824, TVX825)"
    EXPECT_EQ(items(204), (std::vector<std::string>{"57600", "38400", "19200", "9600"}));
    EXPECT_EQ(plat::gadgetState(204), 0);
}

TEST_F(ComPortWindow, ApplyWritesTheKeysAndRestartsTheThreadWithNoLockHeld) {
    ASSERT_TRUE(interfaceThreadExists());
    menu(10);
    // Cleared first so that the single click sets the box, whatever state the window opened with.
    plat::setGadgetState(167, 0);
    click(167);  // use COM2
    EXPECT_EQ(plat::gadgetState(167), 1);
    EXPECT_TRUE(asked.empty());  // no KCU: only the box changes
    choose(196, 6);              // the KCU
    choose(204, 0);
    plat::setGadgetState(117, 0);
    choose(213, 1);  // bus 3 on port 2
    click(118);
    EXPECT_TRUE(plat::windowExists(13));
    EXPECT_TRUE(interfaceThreadExists());
    EXPECT_EQ(ComPortTabelle[2].used, 1);
    EXPECT_EQ(ComPortTabelle[2].typ, 6);
    EXPECT_EQ(BusZuordnungTabelle[3].port, 2);
    const std::string prefs = readFile("RX_PREF_Alle_Client_V3.pref");
    EXPECT_NE(prefs.find("ComPort02used = 1"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("ComPort02Typ = 6"), std::string::npos);
    EXPECT_NE(prefs.find("Bus3Com = 2"), std::string::npos);
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(PortTabelle[n].zustand.load(), PortZustandGeschlossen) << n;
    // The mutexes are recursive, so these attempts detect a lock held by another thread. The first
    // gets up to 200 tries, 1 ms apart, because the running interface thread may hold it briefly.
    std::unique_lock<std::recursive_mutex> first(lokDbErsteSperre, std::defer_lock);
    std::unique_lock<std::recursive_mutex> second(lokDbZweiteSperre, std::defer_lock);
    bool got = false;
    for (int i = 0; i < 200 && !got; ++i) {
        got = first.try_lock();
        if (!got) plat::sleepMs(1);
    }
    EXPECT_TRUE(got);
    EXPECT_TRUE(second.try_lock());
}

TEST_F(ComPortWindow, KcuBusQuestionMovesTheUsedBusesToTheKcuPort) {
    lokdb::KcuVorhanden = 1;
    menu(10);
    choose(196, 6);
    plat::setGadgetState(220, 1);  // bus 2 in use
    plat::setGadgetState(167, 0);
    click(167);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Einstellungen|Soll der Bus für den KCU-Com-Port 2 auch umgestellt werden?        ");
    // Item 1 stands for port 2, so both bus combos have followed the Yes answer.
    EXPECT_EQ(plat::gadgetState(227), 1);
    EXPECT_EQ(plat::gadgetState(212), 1);
    // Set by hand so that the next click, which clears the box, has a value to reset.
    PortTabelle[2].behalten = 1;
    click(167);  // cleared: the port is not re-opened any more
    EXPECT_EQ(PortTabelle[2].behalten.load(), 0);
}

}  // namespace

RXV_GUI_TEST_MAIN
