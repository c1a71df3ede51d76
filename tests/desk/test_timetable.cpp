// The desk's timetable: loading the file, switching it on and off, the timetable window's
// protocol and jump, the action window, the runnable sequences, the loco-name window and the
// speed-measurement window, in a started desk driven by real input.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/speed_measurement.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "layout/timetable_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/server_peer.h"
#include "tests/support/user_input.h"

namespace fs = std::filesystem;

namespace {

class Timetable : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_timetable");
        desktest::resetDeskState();
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            if (c.kind == plat::RequesterKind::OpenFile) {
                workerDuringRequester_ = workerRunning();
                a.code = openFile_.empty() ? plat::IdCancel : plat::IdOk;
                a.text = openFile_;
            } else {
                a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            }
            return a;
        });
        fs::copy_file(std::string(RXV_FIXTURES_DIR) + "/timetable_reader.fp3", "Fahrplan/Reader.fp3");
    }

    void TearDown() override {
        if (workerRunning()) stopWorker();
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        FahrplanLaeuft = 0;
        FahrplanDateiName.clear();  // a name a test gave is not the next test's timetable
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The desk started with the sample layout, the worker stopped with empty queues and the
    // message window open; commands then run by runCommands.
    void startWithLayout() {
        ASSERT_TRUE(runStartUp());
        openFile_ = folder_ + "/Stellwerk/Bahnhof.bws";
        QAction* a = plat::menuItemAction(kHauptMenue, 3);
        ASSERT_NE(a, nullptr);
        a->trigger();
        for (int i = 0; i < 5; ++i) mainLoopStep(10);
        openFile_.clear();
        ASSERT_TRUE(GleisbildGeladen);
        stopWorker();
        clearCommandLists();
        MeldungFensterPr();
        calls_.clear();
    }

    // The desk started connected to `peer` serving the installed sample, the worker stopped.
    static void startConnectedStopped(testpeer::ServerPeer& peer) {
        ASSERT_TRUE(desktest::serveInstalledSample(peer));
        ASSERT_TRUE(runStartUp());
        ASSERT_TRUE(ServerVerbunden.load());
        stopWorker();
    }

    static void load(const std::string& name) {
        FahrplanDateiName = name;
        FahrplanDateiLesenPr();
    }

    // The worker's part by hand: every queued command, then the window thread's events.
    static void runCommands() {
        takeWaitingCommands();
        while (commandListLength() > 0) commandStep(runCommand);
        pump();
    }

    // Main-loop passes until every event the input made is handled (one event a pass).
    static void pump() {
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    }

    static void click(int gadget, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton, mods, w->rect().center());
        pump();
    }

    static void type(int gadget, const QString& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->lineEdit();
        ASSERT_NE(w, nullptr) << gadget;
        w->setFocus();
        QTest::keyClicks(w, text);
        pump();
    }

    static void mainKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(plat::windowWidget(kHauptFenster), static_cast<Qt::Key>(key), mods);
        pump();
    }

    static std::vector<AuftragDaten> queued() {
        takeWaitingCommands();
        return {AuftragsListe.begin(), AuftragsListe.end()};
    }

    static const FahrplanAktionDaten* action(int s, int a) { return timetableAction(s, a); }

    int requesters(const std::string& title) const {
        int n = 0;
        for (const auto& c : calls_) n += c.title == title;
        return n;
    }

    std::string folder_;
    fs::path old_;
    std::vector<plat::RequesterCall> calls_;
    std::string openFile_;
    bool workerDuringRequester_ = false;
};

// ---- reading ------------------------------------------------------------------------------

TEST_F(Timetable, ReaderTakesTheEditorsLinesAndResolvesObjectNames) {
    startWithLayout();
    FahrplanGeladen = 0;
    FahrplanDateiListe.clear();
    load("Fahrplan\\Reader.fp3");

    // 17 lines: one with 17 commas, one starting with ";" and a short one are skipped.
    EXPECT_EQ(FahrplanAktionListe.size(), 14u);
    EXPECT_EQ(action(1, 2), nullptr);
    EXPECT_EQ(action(1, 3), nullptr);
    const struct {
        int s, a;
        const char* objektName;
        const char* wert1;
    } table[] = {
        {1, 1, "G1", "2"},         // a block's short label: the block's number
        {1, 4, "Gleis1ABCD", ""},  // cut to 10 before the search; no such block
        {1, 5, "80", "1104"},      // km/h: + 1024
        {1, 6, "0", "1024"},       //
        {1, 7, "x", "1024"},       // no digits: 0 km/h
        {1, 8, "", "25"},          // digits only: the number as written
        {1, 9, "W2", "2"},         // a turnout's name
    };
    for (const auto& row : table) {
        const FahrplanAktionDaten* a = action(row.s, row.a);
        ASSERT_NE(a, nullptr) << row.a;
        EXPECT_EQ(a->objektName, row.objektName) << row.a;
        EXPECT_EQ(a->wert1, row.wert1) << row.a;
    }
    const FahrplanAktionDaten& first = *action(1, 1);
    EXPECT_EQ(first.kommando, 5);
    EXPECT_EQ(first.maske, 111);
    EXPECT_EQ(first.ja, 2);
    EXPECT_EQ(first.nein, 3);
    EXPECT_EQ(first.wert1Text, "=G1");
    EXPECT_EQ(first.parameterWert2, "V 200");
    EXPECT_EQ(first.kommandoText, "anfordern für Lok");

    // Action 0 names the sequence and its loco; a sequence without group texts has no actions.
    EXPECT_EQ(SequenzNamenTabelle[5], "C");
    EXPECT_EQ(SequenzTabelle[5].lokName, "G");
    EXPECT_EQ(SequenzTabelle[5].naechsteAktion, 1);
    EXPECT_EQ(SequenzTabelle[5].slot, 255);
    EXPECT_EQ(SequenzTabelle[1].naechsteAktion, 1);
    EXPECT_EQ(SequenzTabelle[6].naechsteAktion, 0);
    EXPECT_NE(action(6, 1), nullptr);
    // Sequences whose only line has an action outside 0..2999 are not made ready to run.
    for (int s : {7, 8}) {
        EXPECT_EQ(SequenzTabelle[s].naechsteAktion, 0) << s;
        EXPECT_NE(SequenzTabelle[s].slot, 255) << s;
    }

    // Sequence 120, sequence -2 and actions 3500 and -4 stay in the list only, with one log line.
    EXPECT_EQ(FahrplanAktionListe.back().aktion, 3500);
    EXPECT_EQ(FahrplanGeladen, 1);
    EXPECT_EQ(AktuelleSequenz.load(), 1);
    ASSERT_EQ(FahrplanDateiListe.size(), 1u);
    EXPECT_EQ(FahrplanDateiListe[0], "Fahrplan\\Reader.fp3");
    runCommands();
    // The count with its words from the language file.
    ASSERT_FALSE(languageFileText(787).empty());
    EXPECT_TRUE(desktest::messageLogged("Reader.fp3: 5" + languageFileText(787)));
    EXPECT_TRUE(desktest::messageLogged(languageFileText(632) + "Fahrplan\\Reader.fp3"));

    // The same file again: listed once.
    load("Fahrplan\\Reader.fp3");
    EXPECT_EQ(FahrplanDateiListe.size(), 1u);
    EXPECT_EQ(FahrplanAktionListe.size(), 14u);
}

TEST_F(Timetable, FileWithoutActionLinesEmptiesTheModelOnly) {
    startWithLayout();
    load("Fahrplan\\Reader.fp3");
    runCommands();
    FahrplanGeladen = 0;
    const auto recent = FahrplanDateiListe;
    plat::writeLines("Fahrplan/Leer.fp3", {"; 1, 0", "1,2,3", " 1,     1,,a,b,c,d,e,f,g,h,i,j,k,l,"});
    const int logged = plat::countGadgetItems(kMeldungListe);
    load("Fahrplan\\Leer.fp3");
    runCommands();
    EXPECT_TRUE(FahrplanAktionListe.empty());
    EXPECT_EQ(action(1, 1), nullptr);
    EXPECT_EQ(SequenzTabelle[1].naechsteAktion, 0);
    EXPECT_EQ(FahrplanGeladen, 0);
    EXPECT_EQ(FahrplanDateiListe, recent);
    EXPECT_EQ(plat::countGadgetItems(kMeldungListe), logged);

    // A file that does not open keeps the model and says so.
    load("Fahrplan\\Reader.fp3");
    load("Fahrplan\\Fehlt.fp3");
    EXPECT_EQ(requesters(languageFileText(440)), 1);
    EXPECT_NE(action(1, 1), nullptr);
}

// A timetable read after another names only its own sequences: a sequence the first one named
// and the second does not shows no name of the first.
TEST_F(Timetable, LoadForgetsTheSequenceNamesOfTheTimetableBefore) {
    startWithLayout();
    load("Fahrplan\\Reader.fp3");
    ASSERT_EQ(SequenzNamenTabelle[5], "C");
    plat::writeLines("Fahrplan/Zwei.fp3",
                     {" 2,     0,,H,Neu,,,,,,,0,0,,0,0,", " 1,     1,,B,anfordern,Blk,=G1,,,,,0,0,,5,111,"});
    load("Fahrplan\\Zwei.fp3");
    EXPECT_EQ(SequenzNamenTabelle[2], "Neu");
    EXPECT_EQ(SequenzNamenTabelle[5], "");
    // A file without action lines leaves no names either.
    load("Fahrplan\\Reader.fp3");
    plat::writeLines("Fahrplan/Leer.fp3", {"; 5, 0"});
    load("Fahrplan\\Leer.fp3");
    EXPECT_EQ(SequenzNamenTabelle[5], "");
}

TEST_F(Timetable, HelpTextsFillEntriesOneTo511) {
    startWithLayout();
    std::vector<std::string> lines;
    for (int i = 1; i <= 600; ++i) lines.push_back("Hilfe " + std::to_string(i));
    plat::writeLines("RX_VELON.htx", lines);
    HilfeTextTabelle[0] = "frei";
    HilfeTexteLadenPr();
    EXPECT_EQ(HilfeTextTabelle[0], "frei");
    EXPECT_EQ(HilfeTextTabelle[1], "Hilfe 1");
    EXPECT_EQ(HilfeTextTabelle[511], "Hilfe 511");

    // The installation ships no help texts: a missing file is not worth a log line, one that
    // is there and cannot be read is. The texts stay either way.
    fs::remove("RX_VELON.htx");
    HilfeTexteLadenPr();
    runCommands();
    EXPECT_EQ(HilfeTextTabelle[511], "Hilfe 511");
    EXPECT_FALSE(desktest::messageLogged("RX_VELON.htx"));
    fs::create_directory("RX_VELON.htx");
    HilfeTexteLadenPr();
    runCommands();
    EXPECT_EQ(HilfeTextTabelle[511], "Hilfe 511");
    EXPECT_TRUE(desktest::messageLogged("RX_VELON.htx"));
}

// The shared cutter: exactly 16 commas, no ";" first; numbers as the desk reads them.
TEST(TimetableFile, CutterAndNumbers) {
    TimetableFields f;
    EXPECT_TRUE(cutTimetableLine(" 3,    12,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,35,31,", f));
    EXPECT_EQ(timetableNumber(f[0], true), 3);
    EXPECT_EQ(timetableNumber(f[1], true), 12);
    EXPECT_EQ(f[13], "k");
    EXPECT_EQ(f[16], "");
    EXPECT_FALSE(cutTimetableLine(";3,12,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,35,31,", f));
    EXPECT_FALSE(cutTimetableLine("3,12,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,35,31,,", f));
    EXPECT_EQ(timetableNumber(" -4", true), -4);
    EXPECT_EQ(timetableNumber(" -4", false), 0);  // the editor's rule: no sign
    EXPECT_EQ(timetableNumber("99999999999", true), 2147483647);
    EXPECT_EQ(timetableObjectName("=ÄÖÜabcdefghij"), "ÄÖÜabcdefg");
    // A number beyond the width its record keeps refuses the line: a jump to 70000 would
    // otherwise land on action 4464.
    EXPECT_TRUE(timetableNumbersFit(f));
    for (const char* line :
         {" 3,    12,,G,C,l1,v1,l2,v2,l3,v3,70000,8,k,35,31,",
          " 3,    12,,G,C,l1,v1,l2,v2,l3,v3,7,-40000,k,35,31,",
          " 3,    12,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,99999999999,31,",
          " 3,    12,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,35,300,", "65539,12,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,35,31,"}) {
        ASSERT_TRUE(cutTimetableLine(line, f)) << line;
        EXPECT_FALSE(timetableNumbersFit(f)) << line;
    }
}

// Sequence, action and command beyond 16 bits stay outside the index and the commands instead
// of wrapping onto sequence 1, action 2 and command 35 (2^16 + n).
TEST(TimetableFile, NumbersBeyondTheirSixteenBitsSaturate) {
    TimetableFields f;
    ASSERT_TRUE(cutTimetableLine("65537, 65538,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,65571,31,", f));
    FahrplanAktionDaten a;
    fillTimetableAction(f, a);
    EXPECT_EQ(a.sequenz, 32767);
    EXPECT_EQ(a.aktion, 32767);
    EXPECT_EQ(a.kommando, 32767);
    ASSERT_TRUE(cutTimetableLine("-65535, -4294967294,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,-65501,31,", f));
    fillTimetableAction(f, a);
    EXPECT_EQ(a.sequenz, -32768);
    EXPECT_EQ(a.aktion, -32768);
    EXPECT_EQ(a.kommando, -32768);
    ASSERT_TRUE(cutTimetableLine(" 99,  2999,,G,C,l1,v1,l2,v2,l3,v3,7,8,k,-7,31,", f));
    fillTimetableAction(f, a);
    EXPECT_EQ(a.sequenz, 99);
    EXPECT_EQ(a.aktion, 2999);
    EXPECT_EQ(a.kommando, -7);
}

// ---- loading from the menu ------------------------------------------------------------

// The requester reads nothing of the model: the worker runs on while it is open (its holds end
// on time), and stands only while the chosen file replaces the model.
TEST_F(Timetable, MenuLoadAsksWhileTheWorkerRunsAndKeepsTheNameWhenCancelled) {
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(workerRunning());
    // A load rebuilds the menu (the recent files): the item is looked up each time.
    auto chooseLoad = [] {
        QAction* item = plat::menuItemAction(kHauptMenue, kMenueFahrplanLaden);
        ASSERT_NE(item, nullptr);
        item->trigger();
        pump();
    };
    // The requester answers a full path; the desk names the file as the server's timetables
    // are named, relative to its folder, so the list of recent timetables holds it once.
    openFile_ = folder_ + "/Fahrplan/Bahnhof.fp3";
    chooseLoad();
    EXPECT_TRUE(workerDuringRequester_);
    EXPECT_TRUE(workerRunning());
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Bahnhof.fp3");
    // The worker's reloads write the timetable: read with the worker standing.
    withWorkerStopped([] {
        EXPECT_NE(timetableAction(1, 2), nullptr);
        EXPECT_EQ(SequenzNamenTabelle[2], "Rangieren Ladegleis");
    });
    FahrplanLadenPr("Fahrplan\\Bahnhof.fp3");
    EXPECT_EQ(std::count(FahrplanDateiListe.begin(), FahrplanDateiListe.end(), "Fahrplan\\Bahnhof.fp3"), 1);
    EXPECT_EQ(FahrplanDateiListe.size(), 1u);

    openFile_.clear();
    chooseLoad();
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Bahnhof.fp3");
    EXPECT_TRUE(workerRunning());

    // Switched on: refused, nothing asked.
    FahrplanLaeuft = 1;
    calls_.clear();
    FahrplanLadenPr("Fahrplan\\Reader.fp3");
    EXPECT_EQ(requesters("Fahrplan laden"), 1);
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Bahnhof.fp3");
}

// The main loop's reload of the timetable the server named replaces the model with the
// worker stopped, never beside it.
TEST_F(Timetable, MainLoopReloadRunsWithTheWorkerStopped) {
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(workerRunning());
    // A file that does not open shows its box from inside the reader: the worker is stopped then.
    bool workerDuringRead = true;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall&) {
        workerDuringRead = workerRunning();
        return plat::RequesterAnswer{plat::IdOk, {}, 0, {}};
    });
    FahrplanDateiName = "Fahrplan\\Fehlt.fp3";
    FahrplanNachladen = true;
    mainLoopStep(5);
    EXPECT_FALSE(workerDuringRead);
    EXPECT_FALSE(FahrplanNachladen.load());
    EXPECT_TRUE(workerRunning());

    FahrplanDateiName = "Fahrplan\\Bahnhof.fp3";
    FahrplanNachladen = true;
    mainLoopStep(5);
    withWorkerStopped([] { EXPECT_NE(timetableAction(1, 1), nullptr); });
    EXPECT_TRUE(workerRunning());
}

// ---- switching ----------------------------------------------------------------------------

// The operator's switch (told to the server) is refused while the settings or the action window
// is open; the server's word (not told back) is the state whatever is open, and the server only
// restating that its timetable runs is no switching on: the timers and flags keep their state.
TEST_F(Timetable, SwitchingTable) {
    startWithLayout();
    load("Fahrplan\\Bahnhof.fp3");
    const struct {
        const char* name;
        int window;  // open before: 13, 14 or 0
        int mode, tell;
        bool button;  // button 7 pressed before
        int8_t runningBefore, runningAfter;
        int nextAfter;  // next action of sequence 1 (it is 3 before)
        bool timersReset;
    } rows[] = {
        {"settings window open", kEinstellungenFenster, 1, 1, true, 0, 0, 3, false},
        {"action window open", kSequenzAktionFenster, 1, 1, true, 1, 1, 3, false},
        {"the server runs it, settings window open", kEinstellungenFenster, 1, 0, true, 0, 1, 3, true},
        {"the server runs it, action window open", kSequenzAktionFenster, 1, 0, true, 0, 1, 3, true},
        {"the server stopped it, action window open", kSequenzAktionFenster, 1, 0, false, 1, 0, 3, false},
        {"the server restates that it runs", 0, 1, 0, true, 1, 1, 3, false},
        {"mode 1, pressed", 0, 1, 0, true, 0, 1, 3, true},
        {"mode 1, released", 0, 1, 0, false, 1, 0, 3, false},
        {"mode 0, off", 0, 0, 0, false, 0, 1, 1, true},
        {"mode 0, on", 0, 0, 0, true, 1, 1, 3, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.window) plat::openWindow(r.window, 0, 0, 100, 100, "", plat::WinTitleBar);
        pressToolbarButton(kKnopfFahrplan, r.button);
        FahrplanLaeuft = r.runningBefore;
        SequenzTabelle[1].naechsteAktion = 3;
        TimerTabelle[4].zustand = 2;
        FlaggeTabelle[9] = 1;
        FahrplanSchaltenPr(r.mode, r.tell);
        EXPECT_EQ(FahrplanLaeuft.load(), r.runningAfter);
        EXPECT_EQ(SequenzTabelle[1].naechsteAktion, r.nextAfter);
        EXPECT_EQ(TimerTabelle[4].zustand == 0 && FlaggeTabelle[9] == 0, r.timersReset);
        EXPECT_EQ(toolbarButtonDown(kKnopfFahrplan), r.tell != 0 && r.window ? false : r.runningAfter == 1);
        if (r.window) plat::closeWindow(r.window);
    }
}

// Switched off with no timetable loaded, the log says so instead of naming an empty file.
TEST_F(Timetable, StoppingWithoutATimetableSaysNoneIsLoaded) {
    startWithLayout();
    FahrplanDateiName.clear();
    pressToolbarButton(kKnopfFahrplan, false);
    FahrplanLaeuft = 1;
    FahrplanSchaltenPr(1, 0);
    runCommands();
    EXPECT_TRUE(desktest::messageLogged(languageFileText(181)));
    EXPECT_FALSE(desktest::messageLogged(languageFileText(400) + languageFileText(402)));
}

TEST_F(Timetable, SwitchingIsToldToTheServerOnce) {
    testpeer::ServerPeer peer;
    startConnectedStopped(peer);
    if (HasFatalFailure()) return;
    const size_t from = peer.receivedCount();
    auto switchMessages = [&] {
        int n = 0;
        const auto all = peer.received();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i][0] == 'A' && all[i][1] == 0 && all[i][2] == 1) ++n;
        return n;
    };
    FahrplanSchaltenPr(0, 1);
    FahrplanSchaltenPr(0, 1);  // runs already: the same report, not sent again
    EXPECT_GE(peer.waitFor([](const testpeer::Msg& m) { return m[0] == 'A'; }, 2000, from), 0);
    plat::sleepMs(100);
    EXPECT_EQ(switchMessages(), 1);
    serverDisconnect();
    peer.stop();
}

// The operator's stop button switches the timetable off though the desk had it off already: the
// ramps of automatic runs (controller 0) go, as at every switch-off, and the log says so.
TEST_F(Timetable, TheStopButtonRemovesTheAutomaticRampsWithTheTimetableOff) {
    testpeer::ServerPeer peer;
    startConnectedStopped(peer);
    if (HasFatalFailure()) return;
    clearCommandLists();
    MeldungFensterPr();
    FahrplanDateiName = "Fahrplan\\Bahnhof.fp3";
    ASSERT_EQ(FahrplanLaeuft.load(), 0);
    BeschleunigungSetzenPr(40, 0, 5, 255, 0);
    userinput::chooseToolBarButton(kToolbar, kKnopfStopp);
    pump();
    runCommands();
    EXPECT_EQ(FahrplanLaeuft.load(), 0);
    {
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        EXPECT_TRUE(std::none_of(BeschleunigungListe.begin(), BeschleunigungListe.end(),
                                 [](const BeschleunigungDaten& b) { return b.regler == 0; }));
    }
    EXPECT_TRUE(desktest::messageLogged("Bahnhof.fp3" + languageFileText(402)));
    serverDisconnect();
    peer.stop();
}

// The operator switches with button 7 while the server switches too: the switch resets the
// timer, flag and sequence tables that the worker works on, so it runs on the worker alone,
// in the order asked (ThreadSanitizer saw both threads write the tables).
TEST_F(Timetable, SwitchingByButtonAndByTheServerRunsOnTheWorkerInOrder) {
    testpeer::ServerPeer peer;
    ASSERT_TRUE(desktest::serveInstalledSample(peer));
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(ServerVerbunden.load());
    ASSERT_TRUE(workerRunning());
    QAction* button = plat::toolBarAction(kToolbar, kKnopfFahrplan);
    ASSERT_NE(button, nullptr);
    // While the worker holds its commands, the button's switch waits for it.
    Stoppflag = true;
    const int8_t before = FahrplanLaeuft.load();
    button->trigger();
    const plat::DueTime handled = plat::DueTime::after(3000);
    const auto switchQueued = [] {
        takeWaitingCommands();
        std::lock_guard<plat::RecursiveLock> l(AuftragsListeMutex);
        return std::any_of(AuftragsListe.begin(), AuftragsListe.end(),
                           [](const AuftragDaten& a) { return a.code == kCommandTimetableSwitch; });
    };
    while (!switchQueued() && FahrplanLaeuft.load() == before && !handled.passed()) mainLoopStep(5);
    EXPECT_EQ(FahrplanLaeuft.load(), before);
    Stoppflag = false;
    const plat::DueTime switched = plat::DueTime::after(3000);
    while (FahrplanLaeuft.load() == before && !switched.passed()) mainLoopStep(5);
    EXPECT_NE(FahrplanLaeuft.load(), before);
    for (int i = 0; i < 10; ++i) {
        peer.sendTimetableSwitch(1, i % 2);
        button->trigger();
        for (int k = 0; k < 4; ++k) mainLoopStep(5);
    }
    // Once the commands and the server's messages are done with, the timetable runs as button 7
    // shows; then the operator's last click switches it, and the server hears that.
    const auto settle = [] {
        for (int round = 0; round < 40; ++round) {
            const int8_t before = FahrplanLaeuft.load();
            const plat::DueTime quiet = plat::DueTime::after(300);
            while (!quiet.passed()) mainLoopStep(5);
            if (commandListLength() == 0 && FahrplanLaeuft.load() == before) return;
        }
    };
    settle();
    EXPECT_EQ(FahrplanLaeuft.load(), toolbarButtonDown(kKnopfFahrplan) ? 1 : 0);
    const int8_t last = FahrplanLaeuft.load();
    const size_t from = peer.receivedCount();
    button->trigger();
    settle();
    EXPECT_EQ(FahrplanLaeuft.load(), last == 1 ? 0 : 1);
    EXPECT_EQ(FahrplanLaeuft.load(), toolbarButtonDown(kKnopfFahrplan) ? 1 : 0);
    EXPECT_GE(peer.waitFor([&](const testpeer::Msg& m) { return m[0] == 'A' && m[2] == (last == 1 ? 0 : 1); },
                           3000, from),
              0);
    stopWorker();
    serverDisconnect();
    peer.stop();
}

// The automatic start: a timetable the server named at start and "AutoLoadDo" switch the
// timetable on shortly after the start-up, and the server hears of it.
TEST_F(Timetable, AutostartSwitchesOnWhatTheServerNamed) {
    testpeer::ServerPeer peer;
    peer.setRunningTimetable("Bahnhof.fp3");
    ASSERT_TRUE(desktest::serveInstalledSample(peer));
    std::string prefs = desktest::readFile("RX_PREF_Alle_Client_V3.pref");
    const size_t at = prefs.find("AutoLoadDo = 0");
    ASSERT_NE(at, std::string::npos);
    prefs.replace(at, 14, "AutoLoadDo = 1");
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    const size_t from = peer.receivedCount();

    ASSERT_TRUE(runStartUp());
    withWorkerStopped([] {
        EXPECT_EQ(FahrplanGeladen, 1);
        EXPECT_NE(timetableAction(2, 1), nullptr);
    });
    const plat::DueTime end = plat::DueTime::after(3000);
    while (FahrplanLaeuft.load() == 0 && !end.passed()) mainLoopStep(10);
    EXPECT_EQ(FahrplanLaeuft.load(), 1);
    EXPECT_TRUE(toolbarButtonDown(kKnopfFahrplan));
    EXPECT_GE(peer.waitFor([](const testpeer::Msg& m) { return m[0] == 'A' && m[1] == 1 && m[2] == 1; }, 2000,
                           from),
              0);
    stopWorker();
    serverDisconnect();
    peer.stop();
}

// ---- the timetable window -------------------------------------------------------------------

class TimetableWindow : public Timetable {
  protected:
    void open(int shown = 0) {
        startWithLayout();
        if (shown) AngezeigteSequenz = static_cast<int16_t>(shown);
        load("Fahrplan\\Bahnhof.fp3");
        runCommands();
        FahrplanFensterOeffnenPr();
        pump();
        ASSERT_TRUE(plat::windowExists(kFahrplanFenster));
        rows_ = plat::countGadgetItems(kFahrplanListe);
    }
    int newRows() const { return plat::countGadgetItems(kFahrplanListe) - rows_; }
    static std::string column(int row, int col) { return plat::gadgetItemText(kFahrplanListe, row, col); }
    int rows_ = 0;
};

TEST_F(TimetableWindow, OpensWithTheSequencesAndEmptyRows) {
    open(2);
    EXPECT_EQ(rows_, 101);
    EXPECT_EQ(plat::countListColumns(kFahrplanListe), 10);
    EXPECT_EQ(plat::gadgetText(kStartSequenzFeld), "2");
    EXPECT_EQ(plat::gadgetItemText(kSequenzCombo, 0), "01   Pendel West-Ost");
    EXPECT_EQ(plat::gadgetItemText(kSequenzCombo, 2), "03");
    EXPECT_EQ(plat::gadgetState(kSequenzCombo), 1);
    EXPECT_EQ(FensterOffenTabelle[1], 1);
}

TEST_F(TimetableWindow, ReportsGiveRowsWithRepeatSuppression) {
    open();
    sequenceReported(1, 1);
    ASSERT_EQ(newRows(), 4);  // three empty rows for the new sequence, then the row
    EXPECT_EQ(column(0, 1), "1");
    EXPECT_EQ(column(0, 2), "1");
    EXPECT_EQ(column(0, 3), "B anfordern für Lok");
    EXPECT_EQ(column(0, 4), "Blk: 2/G1");
    EXPECT_EQ(column(0, 5), "Lok: V 200");
    EXPECT_EQ(column(0, 7), "2");
    EXPECT_EQ(column(0, 8), "1");
    EXPECT_EQ(column(0, 9), "Gleis 1 anfordern");
    EXPECT_EQ(column(1, 0), "");

    // Three reports in a row give ordinary rows; the fourth one row with text 444, then none
    // for 2 s.
    sequenceReported(1, 1);
    sequenceReported(1, 1);
    EXPECT_EQ(newRows(), 6);
    sequenceReported(1, 1);
    EXPECT_EQ(newRows(), 7);
    EXPECT_EQ(column(0, 4), languageFileText(444));
    EXPECT_EQ(column(0, 5), "");
    sequenceReported(1, 1);
    EXPECT_EQ(newRows(), 7);
    ProtokollSperrzeit = plat::DueTime::at(0);
    sequenceReported(1, 1);
    EXPECT_EQ(newRows(), 8);
    // A hold that began more than 24.8 days ago holds nothing.
    plat::setManualClock(true, plat::msLineRead());
    sequenceReported(1, 1);  // held off by the row before
    EXPECT_EQ(newRows(), 8);
    plat::advanceManualClock((uint64_t{1} << 31) + 5000);
    sequenceReported(1, 1);
    plat::setManualClock(false);
    EXPECT_EQ(newRows(), 9);

    // An action that is not loaded, and action 255, add nothing.
    sequenceReported(1, 200);
    sequenceReported(1, 255);
    EXPECT_EQ(newRows(), 9);
    EXPECT_EQ(AktuelleAktion.load(), 255);

    // Another sequence: three empty rows, and the shown sequence follows.
    sequenceReported(2, 2);
    EXPECT_EQ(newRows(), 13);
    EXPECT_EQ(AngezeigteSequenz, 2);
    EXPECT_EQ(column(0, 4), "FS: 5");
}

TEST_F(TimetableWindow, SpeedInKmhAndTheProtocolFile) {
    open();
    // The loco's speed points lie in a row of its own (5), not in the row of its list place
    // (1): 10 km/h a step, so 40 km/h is reached at step 4.
    LokDaten other, lok;
    other.name = "E 10";
    lok.name = "V 200";
    lok.geschwindigkeitZeile = 5;
    LokListe = {other, lok};
    GeschwindigkeitTabelle.assign(6, {});
    for (int i = 0; i < 32; ++i)
        GeschwindigkeitTabelle[5][static_cast<size_t>(i)] = 10.0f * static_cast<float>(i);
    foundLocoIndex = -1;
    ASSERT_TRUE(timetableLog.reopen());
    sequenceReported(1, 2);
    timetableLog.close();
    EXPECT_EQ(column(0, 4), "FS: 40 KmH/4");
    const std::string file = desktest::readFile("FP_PROTOKOLL.TXT");
    EXPECT_NE(file.find(" - "), std::string::npos);
    EXPECT_NE(
        file.find(", 01, 0002, L fahren auf Fahrstufe, FS: 4,  Lok: V 200,  Verz: 10,  ,  ,  mit 40 km/h"),
        std::string::npos)
        << file;
}

TEST_F(TimetableWindow, PeerReportsReachTheWindow) {
    testpeer::ServerPeer peer;
    ASSERT_TRUE(desktest::serveInstalledSample(peer));
    ASSERT_TRUE(runStartUp());
    ASSERT_TRUE(ServerVerbunden.load());
    withWorkerStopped([] { load("Fahrplan\\Bahnhof.fp3"); });
    FahrplanFensterOeffnenPr();
    pump();
    testpeer::Msg m = testpeer::newMsg('C');
    m[1] = 2;
    m[2] = 1;
    peer.sendRaw(m);
    const plat::DueTime end = plat::DueTime::after(3000);
    while (plat::countGadgetItems(kFahrplanListe) < 105 && !end.passed()) mainLoopStep(10);
    EXPECT_EQ(plat::gadgetItemText(kFahrplanListe, 0, 3), "B anfordern für Lok");
    EXPECT_EQ(AktuelleSequenz.load(), 2);
    stopWorker();
    serverDisconnect();
    peer.stop();
}

TEST_F(TimetableWindow, ChoosingASequenceForgetsTheRepeatKeys) {
    open();
    sequenceReported(1, 1);
    ASSERT_NE(ProtokollWiederholungTabelle[0].key.load(), 0);
    QWidget* combo = plat::gadgetWidget(kSequenzCombo);
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    pump();
    EXPECT_EQ(AngezeigteSequenz, 3);
    EXPECT_EQ(LetzteProtokollAktion.load(), 0);
    EXPECT_EQ(ProtokollWiederholungTabelle[0].key.load(), 0);
    EXPECT_EQ(ProtokollWiederholungTabelle[0].count.load(), 1);
    EXPECT_EQ(plat::gadgetText(kStartSequenzFeld), "3");
}

TEST_F(TimetableWindow, JumpQueuesTheActionAndTheSequence) {
    open();
    plat::setGadgetText(kStartSequenzFeld, "2");
    for (const char* refused : {"0", "2999"}) {
        type(kFahrplanSprungCombo, refused);
        click(kFahrplanSprungKnopf);
        EXPECT_TRUE(queued().empty()) << refused;
        EXPECT_EQ(plat::gadgetText(kFahrplanSprungCombo), "");
    }
    EXPECT_EQ(plat::gadgetText(kFahrplanSprungZiel), "");
    for (int i = 0; i < 2; ++i) {
        type(kFahrplanSprungCombo, "12");
        click(kFahrplanSprungKnopf);
    }
    EXPECT_EQ(plat::countGadgetItems(kFahrplanSprungCombo), 1);
    EXPECT_EQ(plat::gadgetText(kFahrplanSprungZiel), "12");
    const auto q = queued();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].code, AuftragSequenzSprung);
    EXPECT_EQ(q[0].a1, 12);
    EXPECT_EQ(q[0].a2, 2);
    runCommands();
    EXPECT_EQ(SequenzTabelle[2].naechsteAktion, 12);
}

// ---- the action window ----------------------------------------------------------------------

TEST_F(TimetableWindow, ActionWindowShowsAndChangesParts) {
    open();
    click(kSequenzAktionKnopf);
    ASSERT_TRUE(plat::windowExists(kSequenzAktionFenster));
    EXPECT_FALSE(plat::gadgetEnabled(kSequenzAktionUebernehmen));

    // Not loaded.
    plat::setGadgetText(kSequenzAktionSequenz, "3");
    plat::setGadgetText(kSequenzAktionNummer, "7");
    click(kSequenzAktionZeigen);
    runCommands();
    EXPECT_EQ(plat::gadgetText(kSequenzAktionKopf),
              "Sequenz 3    " + languageFileText(409) + ": 7 ist LEER!");
    EXPECT_EQ(plat::gadgetText(kSequenzAktionWert), "");
    EXPECT_FALSE(plat::gadgetEnabled(kSequenzAktionUebernehmen));

    // The JA target of sequence 1, action 1, changed to 15.
    plat::setGadgetText(kSequenzAktionSequenz, "1");
    plat::setGadgetText(kSequenzAktionNummer, "1");
    plat::setGadgetState(kSequenzAktionTeil, 3);
    click(kSequenzAktionZeigen);
    runCommands();
    EXPECT_EQ(plat::gadgetText(kSequenzAktionWert), "2");
    EXPECT_EQ(plat::gadgetText(kSequenzAktionBezeichnung), "JA");
    EXPECT_TRUE(plat::gadgetEnabled(kSequenzAktionUebernehmen));
    type(kSequenzAktionEingabe, "15");
    click(kSequenzAktionUebernehmen);
    runCommands();
    EXPECT_EQ(timetableAction(1, 1)->ja, 15);
    EXPECT_EQ(plat::gadgetText(kSequenzAktionEingabe), "");

    // Parameter 1: a block's label, then a number.
    plat::setGadgetState(kSequenzAktionTeil, 0);
    type(kSequenzAktionEingabe, "=G2");
    click(kSequenzAktionUebernehmen);
    runCommands();
    EXPECT_EQ(timetableAction(1, 1)->objektName, "G2");
    EXPECT_EQ(timetableAction(1, 1)->wert1, "3");
    type(kSequenzAktionEingabe, "25");
    click(kSequenzAktionUebernehmen);
    runCommands();
    EXPECT_EQ(timetableAction(1, 1)->objektName, "");
    EXPECT_EQ(timetableAction(1, 1)->wert1, "25");
    EXPECT_EQ(plat::gadgetText(kSequenzAktionWert), "25");

    // An empty input changes nothing; a number out of range in combo 263 or 264 becomes "1".
    click(kSequenzAktionUebernehmen);
    runCommands();
    EXPECT_EQ(timetableAction(1, 1)->wert1, "25");
    type(kSequenzAktionNummer, "3000");
    EXPECT_EQ(plat::gadgetText(kSequenzAktionNummer), "1");
    type(kSequenzAktionSequenz, "100");
    EXPECT_EQ(plat::gadgetText(kSequenzAktionSequenz), "1");

    click(kSequenzAktionSchliessen);
    EXPECT_FALSE(plat::windowExists(kSequenzAktionFenster));
}

// ---- runnable sequences and the loco-name window ----------------------------------------

TEST_F(Timetable, RunnableSequencesWindow) {
    startWithLayout();
    plat::ctrlKeyState();  // forgets a Ctrl pressed before
    std::vector<std::string> lines = {" 5,     2,,B,x,,,,,,,0,0,,11,3,", "12,     1,,B,x,,,,,,,0,0,,11,3,"};
    plat::writeLines("Fahrplan/Seq.fp3", lines);
    load("Fahrplan\\Seq.fp3");
    SequenzAktivTabelle[12] = 0;
    SequenzAktivTabelle[5] = 1;
    SequenzTabelle[12].naechsteAktion = 7;
    SequenzenAktivFensterPr();
    pump();
    ASSERT_TRUE(plat::windowExists(kSequenzenAktivFenster));
    EXPECT_FALSE(plat::gadgetEnabled(kSequenzAktivBasis + 5));
    EXPECT_TRUE(plat::gadgetEnabled(kSequenzAktivBasis + 12));
    click(kSequenzStartAlleAus);
    EXPECT_EQ(plat::gadgetState(kSequenzAktivBasis + 5), 0);
    click(kSequenzStartAlleEin);
    EXPECT_EQ(plat::gadgetState(kSequenzAktivBasis + 5), 1);

    // Without Ctrl the next action stays; with Ctrl a newly ticked box restarts the sequence.
    click(kSequenzenUebernehmen);
    runCommands();
    EXPECT_FALSE(plat::windowExists(kSequenzenAktivFenster));
    EXPECT_EQ(SequenzAktivTabelle[12], 1);
    EXPECT_EQ(SequenzTabelle[12].naechsteAktion, 7);

    SequenzAktivTabelle[12] = 0;
    SequenzenAktivFensterPr();
    pump();
    click(kSequenzAktivBasis + 12);
    EXPECT_EQ(plat::gadgetState(kSequenzAktivBasis + 12), 1);
    click(kSequenzenUebernehmen, Qt::ControlModifier);
    runCommands();
    EXPECT_EQ(SequenzTabelle[12].naechsteAktion, 1);

    // The menu item toggles.
    SequenzenAktivFensterPr();
    SequenzenAktivFensterPr();
    EXPECT_FALSE(plat::windowExists(kSequenzenAktivFenster));
}

// Window 3 reopened while the worker still lags behind a take-over from the window before: the
// late take-over neither closes the reopened window nor is undone by the boxes it showed before
// it ran; the reopened window's untouched boxes show what the take-over set.
TEST_F(Timetable, RunnableSequencesReopenedBeforeTheWorkerTookThemOver) {
    startWithLayout();
    std::vector<std::string> lines;
    for (int n : {7, 8, 12, 20, 30}) lines.push_back(std::to_string(n) + ",     1,,B,x,,,,,,,0,0,,11,3,");
    plat::writeLines("Fahrplan/Seq.fp3", lines);
    load("Fahrplan\\Seq.fp3");
    for (int n = 1; n <= 99; ++n) SequenzAktivTabelle[n] = 1;
    clearCommandLists();
    auto takeOverClosed = [](int box) {
        SequenzenAktivFensterPr();
        pump();
        ASSERT_TRUE(plat::windowExists(kSequenzenAktivFenster));
        click(kSequenzAktivBasis + box);
        click(kSequenzenUebernehmen);
        click(kSequenzenSchliessen);
        ASSERT_FALSE(plat::windowExists(kSequenzenAktivFenster));
    };
    takeOverClosed(7);
    // Reopened, box 12 cleared and taken over before the worker ran the first take-over.
    SequenzenAktivFensterPr();
    pump();
    click(kSequenzAktivBasis + 12);
    click(kSequenzenUebernehmen);
    runCommands();
    EXPECT_EQ(SequenzAktivTabelle[7], 0);
    EXPECT_EQ(SequenzAktivTabelle[12], 0);
    EXPECT_EQ(SequenzAktivTabelle[8], 1);
    EXPECT_FALSE(plat::windowExists(kSequenzenAktivFenster));

    // Reopened while the take-over waits: the worker's message closes only its own window.
    takeOverClosed(20);
    SequenzenAktivFensterPr();
    pump();
    EXPECT_EQ(plat::gadgetState(kSequenzAktivBasis + 20), 1);
    click(kSequenzAktivBasis + 30);
    runCommands();
    EXPECT_EQ(SequenzAktivTabelle[20], 0);
    ASSERT_TRUE(plat::windowExists(kSequenzenAktivFenster));
    EXPECT_EQ(plat::gadgetState(kSequenzAktivBasis + 20), 0);
    EXPECT_EQ(plat::gadgetState(kSequenzAktivBasis + 30), 0);  // the user's change stays
    EXPECT_EQ(SequenzAktivTabelle[30], 1);
    click(kSequenzenSchliessen);
}

TEST_F(Timetable, LocoNameWindowOnKey254) {
    startWithLayout();
    LokListe.assign(3, LokDaten{});
    LokListe[0].name = "V 200";
    LokListe[2].name = "BR 218";
    auto key254 = [] {
        plat::postEvent({plat::EventKey, kHauptFenster, -1, plat::WmKeyDown, 254, 0});
        pump();
    };
    LoknameTastaturSequenz = 0;
    key254();
    EXPECT_FALSE(plat::windowExists(kSequenzLoknameFenster));

    LoknameTastaturSequenz = 4;
    SequenzTabelle[4].warteZustand = LoknameWartetAufTastatur;
    key254();
    ASSERT_TRUE(plat::windowExists(kSequenzLoknameFenster));
    EXPECT_EQ(plat::gadgetText(labelGadget(kSequenzLoknameFenster, 0)), "Lokname für Sequenz 4");
    EXPECT_EQ(plat::countGadgetItems(kSequenzLokCombo), 2);  // the loco without a name is left out

    click(kSequenzLokOk);  // nothing chosen
    EXPECT_TRUE(plat::windowExists(kSequenzLoknameFenster));
    EXPECT_EQ(SequenzTabelle[4].warteZustand, LoknameWartetAufTastatur);

    plat::setGadgetState(kSequenzLokCombo, 1);
    click(kSequenzLokOk);
    EXPECT_FALSE(plat::windowExists(kSequenzLoknameFenster));
    EXPECT_EQ(SequenzTabelle[4].getauschteLok, "BR 218");
    EXPECT_EQ(SequenzTabelle[4].warteZustand, LoknameUebernommen);
    EXPECT_EQ(LoknameTastaturSequenz.load(), 4);
}

// A sequence waiting for a typed loco name goes with its timetable: window 11 closes and its
// choice cannot land in the new timetable's sequence of that number.
TEST_F(Timetable, ATimetableLoadEndsTheWaitForATypedLocoName) {
    startWithLayout();
    load("Fahrplan\\Reader.fp3");
    LokListe.assign(1, LokDaten{});
    LokListe[0].name = "V 200";
    LoknameTastaturSequenz = 4;
    SequenzTabelle[4].warteZustand = LoknameWartetAufTastatur;
    plat::postEvent({plat::EventKey, kHauptFenster, -1, plat::WmKeyDown, 254, 0});
    pump();
    ASSERT_TRUE(plat::windowExists(kSequenzLoknameFenster));

    plat::writeLines("Fahrplan/Zwei.fp3",
                     {" 4,     0,,H,Neu,,,,,,,0,0,,0,0,", " 4,     1,,B,anfordern,Blk,=G1,,,,,0,0,,5,111,"});
    load("Fahrplan\\Zwei.fp3");
    pump();
    EXPECT_EQ(LoknameTastaturSequenz.load(), 0);
    EXPECT_FALSE(plat::windowExists(kSequenzLoknameFenster));
    EXPECT_EQ(SequenzTabelle[4].getauschteLok, "");
    EXPECT_NE(SequenzTabelle[4].warteZustand, LoknameUebernommen);
    // A later wait of the new timetable opens the window again.
    LoknameTastaturSequenz = 4;
    plat::postEvent({plat::EventKey, kHauptFenster, -1, plat::WmKeyDown, 254, 0});
    pump();
    EXPECT_TRUE(plat::windowExists(kSequenzLoknameFenster));
    LoknameTastaturSequenz = 0;
}

// The command engine runs on the worker; its reloads replace the actions, the index, the
// sequence records and the sequence names there. The windows that show them read and write
// them on the window thread only with the worker stopped: the runnable-sequences window, the
// timetable window and the loco-name window, opened, used and closed by the user while the
// worker reloads the whole timetable (49) and one sequence line by line (50) over and over.
// Under ThreadSanitizer a window reading beside a running worker is reported.
TEST_F(Timetable, WindowsReadTheTimetableBesideTheWorkersReloads) {
    startWithLayout();
    LokListe.assign(2, LokDaten{});
    LokListe[0].name = "V 200";
    LokListe[1].name = "BR 218";
    // Sequence 1 reloads the whole timetable at every turn, sequence 2 reads itself again from
    // a file of its own, a line a turn; sequence 3 is long, so that each whole reload takes a while.
    const std::vector<std::string> zwei = {" 2,     0,,BR 218,Einzeln,,,,,,,0,0,,0,0,",
                                           " 2,     1,,N,Nachladen,B1,,B2,Zwei.fp3,B3,2,0,0,,50,127,",
                                           " 2,     2,,K,Kommentar,B1,,B2,,B3,,0,0,,31,127,"};
    std::vector<std::string> eins = {" 1,     0,,V 200,Ganz,,,,,,,0,0,,0,0,",
                                     " 1,     1,,N,Nachladen,B1,,B2,Eins.fp3,B3,,0,0,,49,127,",
                                     " 3,     0,,V 200,Steht,,,,,,,0,0,,0,0,"};
    eins.insert(eins.end(), zwei.begin(), zwei.end());
    for (int a = 1; a <= 600; ++a)
        eins.push_back(" 3,     " + std::to_string(a) + ",,K,Kommentar,B1,,B2,,B3,,0,0,,31,127,");
    ASSERT_EQ(plat::writeLines("Fahrplan/Eins.fp3", eins), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines("Fahrplan/Zwei.fp3", zwei), plat::FileStatus::Ok);
    load("Fahrplan\\Eins.fp3");
    ASSERT_NE(action(2, 1), nullptr);
    for (auto& a : SequenzAktivTabelle) a = 1;
    ASSERT_TRUE(startWorker());
    auto menu = [](int button) {
        QAction* a = plat::menuItemAction(kHauptMenue, button);
        ASSERT_NE(a, nullptr) << button;
        a->trigger();
        pump();
    };
    // The worker is kept busy: every step of the user finds turns waiting for it.
    int turns = 0;
    auto feed = [&turns] {
        while (workerJobCount() < 3) {
            queueWorkerJob([] {
                runSequenceTurn(1);
                runSequenceTurn(2);
            });
            ++turns;
        }
    };
    for (int round = 0; round < 20; ++round) {
        feed();
        menu(kKnopfSequenzenAktiv);
        ASSERT_TRUE(plat::windowExists(kSequenzenAktivFenster));
        feed();
        menu(kKnopfSequenzenAktiv);
        feed();
        menu(kKnopfFahrplanFenster);
        ASSERT_TRUE(plat::windowExists(kFahrplanFenster));
        EXPECT_EQ(plat::gadgetItemText(kSequenzCombo, 1), "02   Einzeln");
        feed();
        menu(kKnopfFahrplanFenster);
        feed();
        LoknameTastaturSequenz = 3;
        plat::postEvent({plat::EventKey, kHauptFenster, -1, plat::WmKeyDown, 254, 0});
        pump();
        ASSERT_TRUE(plat::windowExists(kSequenzLoknameFenster));
        plat::setGadgetState(kSequenzLokCombo, round % 2);
        click(kSequenzLokOk);
        EXPECT_FALSE(plat::windowExists(kSequenzLoknameFenster));
    }
    // Every job the test queued has run.
    const plat::DueTime guard = plat::DueTime::after(60000);
    while (workerJobCount() > 0 && guard.pending()) pump();
    stopWorker();
    EXPECT_EQ(workerJobCount(), 0u);
    EXPECT_GT(turns, 20);
    EXPECT_EQ(SequenzTabelle[3].getauschteLok, "BR 218");
    EXPECT_EQ(SequenzNamenTabelle[2], "Einzeln");
    ASSERT_NE(action(1, 1), nullptr);
    EXPECT_EQ(action(1, 1)->kommando, 49);
}

// ---- the speed measurement ---------------------------------------------------------------

TEST_F(Timetable, MeasurementWindowKeepsItsEntriesOnlyThroughTheCloseBox) {
    startWithLayout();
    SpeedMessSpurwert = "h0  1/87";
    SpeedMessBlockNumber = "2";
    mainKey(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(plat::windowExists(kGeschwindigkeitMessenFenster));
    EXPECT_EQ(plat::gadgetState(kMessSpurwertCombo), 3);
    EXPECT_EQ(plat::gadgetText(kMessBlockFeld), "2");
    EXPECT_EQ(plat::gadgetState(kMessLokCombo), -1);
    type(kMessBlockFeld, "345");
    EXPECT_EQ(plat::gadgetText(kMessBlockFeld), "234");
    type(kMessLaengeFeld, "12345");
    EXPECT_EQ(plat::gadgetText(kMessLaengeFeld), "1234");

    // Ctrl+M again closes it and drops what was typed.
    mainKey(Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(plat::windowExists(kGeschwindigkeitMessenFenster));
    EXPECT_EQ(SpeedMessBlockNumber, "2");

    // A stored scale that matches nothing: no choice, and the close box stores it empty.
    SpeedMessSpurwert = "H1";
    mainKey(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(plat::gadgetState(kMessSpurwertCombo), -1);
    plat::windowWidget(kGeschwindigkeitMessenFenster)->close();
    pump();
    EXPECT_FALSE(plat::windowExists(kGeschwindigkeitMessenFenster));
    EXPECT_EQ(SpeedMessSpurwert, "");
    EXPECT_EQ(SpeedMessLok, "");
}

}  // namespace

RXV_GUI_TEST_MAIN

// The worker's report leaves the window thread's current action alone: the action window puts
// its action there for a moment and resolves an object name into it.
TEST_F(TimetableWindow, ReportsLeaveTheCurrentActionAlone) {
    open();
    const ListenVerweis windowsAction = timetableAction(2, 2);
    ASSERT_NE(windowsAction, nullptr);
    FahrplanAktuelleAktion = windowsAction;
    sequenceReported(1, 1);
    EXPECT_GT(newRows(), 0);
    EXPECT_EQ(FahrplanAktuelleAktion, windowsAction);
}

// What the protocol remembered of the last timetable's reports does not hold back the rows of
// the timetable loaded after it.
TEST_F(TimetableWindow, ANewTimetableStartsTheProtocolAfresh) {
    open();
    for (int i = 0; i < 4; ++i) sequenceReported(1, 1);
    EXPECT_EQ(column(0, 4), languageFileText(444));
    load("Fahrplan\\Bahnhof.fp3");
    runCommands();
    const int before = newRows();
    sequenceReported(1, 1);
    ASSERT_EQ(newRows(), before + 1);
    EXPECT_EQ(column(0, 4), "Blk: 2/G1");
}
