// The track power of a desk started through its start-up against the scripted server: toolbar
// button 5, the server's own reports, and the format command refused while the power is on.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <filesystem>

#include "common/icons.h"
#include "common/language.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/worker/track_power.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/server_peer.h"

namespace {

using testpeer::Msg;

class TrackPower : public desktest::InstalledDeskTest {
  protected:
    TrackPower() : InstalledDeskTest("rxv_power") {}

    void SetUp() override {
        InstalledDeskTest::SetUp();
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            boxes_.push_back(c);
            plat::RequesterAnswer a;
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            return a;
        });
        ASSERT_TRUE(runStartUp());
        MeldungFensterPr();
        ASSERT_TRUE(runUntil([] { return ServerVerbunden.load(); }));
    }

    void TearDown() override {
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        InstalledDeskTest::TearDown();
    }

    bool runUntil(const std::function<bool()>& done, int ms = 3000) {
        const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
        while (!done()) {
            if (end.passed()) return false;
            mainLoopStep(10);
        }
        return true;
    }

    // Button 5 shows the power-on picture while the power is on, the power-off one otherwise.
    static bool buttonShows(icons::Symbol s) {
        QAction* a = plat::toolBarAction(kToolbar, kKnopfZentrale);
        if (!a) return false;
        const QImage want = QIcon(QPixmap::fromImage(icons::toolbarButtonPicture(s, 19)))
                                .pixmap(19, 19)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        return a->icon().pixmap(19, 19).toImage().convertToFormat(QImage::Format_ARGB32) == want;
    }

    static bool isPower(const Msg& m, int value) {
        return m[0] == 'Z' && static_cast<uint8_t>(m[1]) == value && static_cast<uint8_t>(m[2]) == value;
    }

    testpeer::ServerPeer peer_;
    std::vector<plat::RequesterCall> boxes_;
};

TEST_F(TrackPower, ButtonFiveSwitchesThePowerAndTellsTheServer) {
    const size_t from = peer_.receivedCount();
    QAction* button = plat::toolBarAction(kToolbar, kKnopfZentrale);
    ASSERT_NE(button, nullptr);
    button->trigger();
    ASSERT_TRUE(toolbarButtonDown(kKnopfZentrale));
    ASSERT_TRUE(runUntil([] { return busByte(0, 127) == 128; }));
    EXPECT_TRUE(runUntil([] { return buttonShows(icons::Symbol::PowerOn); }));
    EXPECT_FALSE(buttonShows(icons::Symbol::PowerOff));
    EXPECT_TRUE(BusSperrzeitTabelle[0][127].isSet());
    EXPECT_TRUE(
        runUntil([] { return desktest::messageLogged(languageFileText(130) + languageFileText(220)); }));
    const int i = peer_.waitFor([](const Msg& m) { return isPower(m, 128); }, 3000, from);
    EXPECT_GE(i, 0);

    // The server reports the power off: the button follows, and nothing goes back.
    Msg off = testpeer::newMsg('Z');
    const size_t after = peer_.receivedCount();
    peer_.sendRaw(off);
    EXPECT_TRUE(runUntil([] { return !toolbarButtonDown(kKnopfZentrale) && busByte(0, 127) == 0; }));
    EXPECT_TRUE(runUntil([] { return buttonShows(icons::Symbol::PowerOff); }));
    for (int k = 0; k < 20; ++k) mainLoopStep(10);
    EXPECT_LT(peer_.waitFor([](const Msg& m) { return m[0] == 'Z'; }, 0, after), 0);
    EXPECT_TRUE(desktest::messageLogged(languageFileText(130) + languageFileText(221)));
}

// Without the server nothing reaches the command station or runs the timetable: the buttons go
// back up and the log says there is no connection, never that the power is on or that the
// timetable runs.
TEST_F(TrackPower, WithoutTheServerTheButtonsClaimNothing) {
    serverDisconnect();
    peer_.stop();
    ASSERT_FALSE(ServerVerbunden.load());
    const std::string powerOn = languageFileText(130) + languageFileText(220);
    QAction* power = plat::toolBarAction(kToolbar, kKnopfZentrale);
    ASSERT_NE(power, nullptr);
    power->trigger();
    EXPECT_TRUE(
        runUntil([] { return desktest::messageLogged(languageFileText(698) + languageFileText(571)); }));
    EXPECT_TRUE(runUntil([] { return !toolbarButtonDown(kKnopfZentrale); }));
    EXPECT_EQ(busByte(0, 127), 0);
    EXPECT_FALSE(desktest::messageLogged(powerOn));

    QAction* timetable = plat::toolBarAction(kToolbar, kKnopfFahrplan);
    ASSERT_NE(timetable, nullptr);
    timetable->trigger();
    EXPECT_TRUE(
        runUntil([] { return desktest::messageLogged(languageFileText(698) + languageFileText(400)); }));
    EXPECT_FALSE(toolbarButtonDown(kKnopfFahrplan));
    EXPECT_EQ(FahrplanLaeuft.load(), 0);
    EXPECT_FALSE(desktest::messageLogged(languageFileText(401)));
}

// The server runs the timetable; in an outage button 7 cannot switch it off either: refused with
// the word, the button stays down and nothing logs the timetable as off.
TEST_F(TrackPower, WithoutTheServerTheTimetableItRunsIsNotSwitchedOff) {
    Msg running = testpeer::newMsg('A');
    running[1] = 1;
    running[2] = 1;
    peer_.sendRaw(running);
    ASSERT_TRUE(runUntil([] { return FahrplanLaeuft.load() == 1 && toolbarButtonDown(kKnopfFahrplan); }));
    const auto lines = [](const std::string& part) {
        const auto all = desktest::messageLines();
        return std::count_if(all.begin(), all.end(),
                             [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    const long offBefore = lines(languageFileText(402));
    peer_.stop();
    ASSERT_TRUE(runUntil([] { return !ServerVerbunden.load(); }));
    QAction* timetable = plat::toolBarAction(kToolbar, kKnopfFahrplan);
    ASSERT_NE(timetable, nullptr);
    timetable->trigger();  // the user's click takes the button up
    EXPECT_TRUE(
        runUntil([] { return desktest::messageLogged(languageFileText(698) + languageFileText(400)); }));
    for (int k = 0; k < 20; ++k) mainLoopStep(10);
    EXPECT_TRUE(toolbarButtonDown(kKnopfFahrplan));
    EXPECT_EQ(FahrplanLaeuft.load(), 1);
    EXPECT_EQ(lines(languageFileText(402)), offBefore);
}

// One click on button 5 is one log line: the server's echo of the same state logs nothing again.
TEST_F(TrackPower, OneClickIsLoggedOnceThoughTheServerEchoesIt) {
    const std::string on = languageFileText(130) + languageFileText(220);
    const auto count = [&on] {
        const auto all = desktest::messageLines();
        return std::count_if(all.begin(), all.end(),
                             [&](const std::string& l) { return l.find(on) != std::string::npos; });
    };
    plat::toolBarAction(kToolbar, kKnopfZentrale)->trigger();
    ASSERT_TRUE(runUntil([] { return busByte(0, 127) == 128; }));
    Msg echo = testpeer::newMsg('Z');
    echo[2] = static_cast<char>(128);
    peer_.sendRaw(echo);
    for (int k = 0; k < 40; ++k) mainLoopStep(10);
    EXPECT_EQ(count(), 1);
}

TEST_F(TrackPower, FormatCommandIsRefusedWhileThePowerIsOn) {
    TextTabelle[770] = "Zentrale einstellen";
    TextTabelle[771] = "Nur bei ausgeschalteter Zentrale";
    boxes_.clear();
    setBusByte(0, 127, 128);
    setBusByte(0, 110, 2);
    ZentraleFormatGewuenscht = 4;
    queueCommand(AuftragZentraleEinstellen);
    ASSERT_TRUE(runUntil([this] { return !boxes_.empty(); }));
    EXPECT_EQ(boxes_[0].title, "Zentrale einstellen");
    EXPECT_EQ(boxes_[0].text, "Nur bei ausgeschalteter Zentrale");
    EXPECT_EQ(busByte(0, 110), 2);
    EXPECT_FALSE(busWritesPending());
}

}  // namespace

RXV_GUI_TEST_MAIN
