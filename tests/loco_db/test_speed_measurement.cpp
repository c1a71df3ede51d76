// The measurement window 22 and a measurement run of Durmalet, started through its own start-up;
// the run drives a loco over the device peer's simulated measuring track behind a KCU port that
// the test opens on a pseudo-terminal (the program opens none). On the track the program's clock
// is the test's: it moves in lockstep with the loco, so a busy machine only makes a run slower.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/interface_table.h"
#include "common/loco_db_file.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/text.h"
#include "tests/loco_db/durmalet_fixture.h"
#include "tests/support/device_peer.h"
#include "tests/support/gui_test_main.h"

namespace {

std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class Measurement : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rxv_measure_XXXXXX";
        folder_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_Prog_V4.Lang_DE", "LokDB_DecoderSystem_1.dat",
                              "LokDB_DecoderSystem_2.dat", "Setup_V4.Lang_DE", "RX_PREF_Alle_Client_V3.pref"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::filesystem::current_path(folder_);
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked.push_back(c.title + "|" + c.text);
            plat::RequesterAnswer a;
            a.code = plat::IdYes;
            return a;
        });
        MessEinstellungen = MessEinstellungenDaten{};
        startWith(0, 10);
    }
    // Durmalet started on a database of one loco "Messlok" with that decoder system and address
    // (and a second loco, "Zweite", with its own when `second` is set), showing "Messlok".
    void startWith(int system, int address, bool second = false) {
        std::vector<locodb::LocoEntry> locos{durmalettest::loco("Messlok", address, system)};
        if (second) locos.push_back(durmalettest::loco("Zweite", 1234, 5));
        const std::string bytes = durmalettest::database(locos);
        std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        ASSERT_TRUE(lokDbStartUp("Messlok"));
        guitest::settle();
    }
    // Port 1 is a KCU on the device peer with the simulated measuring track (bus 0 on it); the
    // loco at address 10 runs `mmPerStep` mm/s per step over feedback address 20, bits 1 and 2.
    // From here on the program's clock and the loco move only by `tick`.
    void startTrack(double mmPerStep) {
        plat::setManualClock(true, plat::msCounterRead(), plat::localNow());
        peer_ = std::make_unique<testpeer::DevicePeer>();
        {
            std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
            plat::setSerialDevice(1, peer_->device());
            PortDaten& p = PortTabelle[1];
            p.handle = std::make_unique<plat::SerialPort>();
            ASSERT_EQ(p.handle->open("com1:9600,n,8,1"), plat::SerialStatus::Ok);
            p.typ = SchnittstellenTypKcu;
            p.zustand = PortZustandKeineAntwort;
            lokdb::notePortActivity(1);
            lokdb::KcuAntwortFormat = 322;
            lokdb::ErwarteteLaenge = 322;
            BusZuordnungTabelle[0] = {1, 1, 0};
        }
        kcu_ = std::make_unique<testpeer::KcuSimulator>(*peer_, 322);
        testpeer::KcuSimulator::Track track;
        track.address = 10;
        track.feedbackAddress = 20;
        track.bit1 = 1;
        track.bit2 = 2;
        track.sectionMm = 600;
        track.gapMm = 100;
        track.mmPerStep = mmPerStep;
        track.movedByTest = true;
        kcu_->setTrack(track);
        kcu_->kick();
        QObject::connect(&clock_, &QTimer::timeout, [this] { tick(); });
        clock_.start(1);
        ASSERT_TRUE(pumpUntil([] { return SchnittstelleLaeuft != 0; }));
    }
    // One step of the test's clock, taken while the program fetches events: 10 ms more on the
    // program's clock and of the loco's run. A step waits until the program has caught up with
    // the last one: it has polled twice since (so it read a status block made after the step),
    // its bus image shows the feedback and the loco's speed as the KCU has them, and then it has
    // fetched an event (the window message posted here), so a run waiting on a section has looked
    // at it. A section is thus seen at the step that reached it, and no answer is ever late.
    void tick() {
        constexpr int kTickMs = 10;
        const bool caughtUp = kcu_->polls() >= pollsAtTick_ + 2 &&
                              lokDbBusValue(0, 20) == kcu_->value(0, 20) &&
                              lokDbBusValue(0, 10) == kcu_->value(0, 10);
        if (!caughtUp) return;
        if (!shown_) {
            shown_ = true;
            plat::postWindowMessage(kLokDbFenster, plat::WmFensterMeldung, 0, 19);
            return;
        }
        if (plat::pendingEvents() > 0) return;
        plat::advanceManualClock(kTickMs);
        kcu_->moveTrack(kTickMs);
        pollsAtTick_ = kcu_->polls();
        shown_ = false;
    }
    // Fetches events until `done` holds; the limit in real time only ends a run that hangs.
    template <class F>
    bool pumpUntil(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 60000) loop(1);
        return done();
    }
    // The settings of a run typed into window 22 (open).
    void settings(const std::string& warm, const std::string& startFs, const std::string& endFs) {
        plat::setGadgetText(1195, "H0  1/87");
        plat::setGadgetText(1209, "600");
        plat::setGadgetText(1205, "20");
        plat::setGadgetText(1206, "1");
        plat::setGadgetText(1207, "2");
        plat::setGadgetText(1196, warm);
        plat::setGadgetText(1197, startFs);
        plat::setGadgetText(1198, endFs);
    }
    void closeProgram() {
        stopInterfaceThread(true);
        for (int w : {22, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
    }
    void TearDown() override {
        clock_.stop();
        stopInterfaceThread(true);
        plat::setManualClock(false);
        resetPortTable();
        resetInterfaceExchange();
        lokdb::KcuAntwortFormat = 0;
        for (int w : {22, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        plat::setRequesterAnswerHook(nullptr);
        kcu_.reset();
        peer_.reset();
        plat::clearSerialDevices();
        lokdb::KcuPort = 0;
        ReglerSlot = 255;
        KcuSlotKommandoListe.clear();
        guitest::settle();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    void loop(int passes = 40) {
        for (int i = 0; i < passes; ++i) eventLoopPass(5);
    }
    // The program's passes until the events queued so far, the input just sent among them, are
    // handled: while window 22 is open the interface thread queues a message on each of its
    // passes, and on a busy machine many of them can stand before the input.
    void handleInput() {
        ASSERT_TRUE(pumpUntil([] { return plat::pendingEvents() == 0; }));
        loop();
    }
    void click(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        handleInput();
    }
    void type(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromStdString(text));
        handleInput();
    }
    int64_t pixel(int x, int y) {
        plat::DrawPass p(10);
        return plat::point(x, y);
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
    std::unique_ptr<testpeer::DevicePeer> peer_;
    std::unique_ptr<testpeer::KcuSimulator> kcu_;
    QTimer clock_;
    int pollsAtTick_ = 0;
    bool shown_ = false;
};

// The event lines after the first carry the clock, " : " and the milliseconds since the last
// line as 8 digits.
void expectTimedLine(const std::string& log, const std::string& text) {
    auto digits = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find("\r\n", at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        at = end + 2;
        if (line.size() < text.size() || line.compare(line.size() - text.size(), text.size(), text) != 0)
            continue;
        const std::string head = line.substr(0, line.size() - text.size());
        const size_t sep = head.find(" : ");
        if (sep != std::string::npos && digits(head.substr(0, sep)) && head.size() == sep + 3 + 8 &&
            digits(head.substr(sep + 3)))
            return;
    }
    ADD_FAILURE() << "no timed line \"" << text << "\" in\n" << log;
}

TEST_F(Measurement, RadiusGivesTheDistanceAndStartIsRefusedWithoutAnInterface) {
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    EXPECT_EQ(plat::gadgetText(1194), "10");
    type(1208, "200");
    EXPECT_EQ(plat::gadgetText(1209), "1257");
    type(1205, "20");
    click(1199);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], lokDbText(169) + "|" + lokDbText(165));
    EXPECT_EQ(MessEinstellungen.bmAdresse, 20);  // taken over all the same
    EXPECT_EQ(MessEinstellungen.strecke, 1257);
}

// The window measures the loco the form shows: browsed on, it names that loco with its address,
// a run takes that address, and the results measured for the loco before go.
TEST_F(Measurement, TheWindowFollowsTheLocoTheFormShows) {
    closeProgram();
    startWith(0, 10, true);
    click(1185);
    ASSERT_EQ(plat::gadgetText(1193), "Messlok");
    plat::addGadgetItem(1202, -1, "30\n2,00\n94,0");   // a result of the loco shown
    plat::menuItemAction(kLokDbMenue, 12)->trigger();  // the next loco
    handleInput();
    ASSERT_EQ(plat::gadgetText(1000), "Zweite");
    EXPECT_EQ(plat::gadgetText(1193), "Zweite");
    EXPECT_EQ(plat::gadgetText(1194), "1234");
    EXPECT_EQ(messLokAdresse, 1234);
    EXPECT_EQ(plat::countGadgetItems(1202), 0);
    EXPECT_TRUE(views::differences().empty()) << views::differences().front();
}

// The picture's top band lies inside the track's frame, its line on the frame's bottom line: as
// shown, the band has the frame's inside colour and the line the frame's line colour, so the
// frame runs on through the picture and no box of another colour lies over it.
TEST_F(Measurement, TheTrackPictureContinuesItsFrame) {
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    QWidget* picture = plat::gadgetWidget(1203);
    ASSERT_NE(picture, nullptr);
    const QImage shown = picture->parentWidget()->grab().toImage();
    const int frameBottom = 44 + 70 - 1, inside = 95;  // the frame's bottom line, a row inside it
    const int beside = 440, onPicture = 600;           // left of the picture, on its band
    EXPECT_EQ(shown.pixel(onPicture, inside), shown.pixel(beside, inside));
    EXPECT_EQ(shown.pixel(onPicture, frameBottom), shown.pixel(beside, frameBottom));
    EXPECT_NE(shown.pixel(beside, frameBottom), shown.pixel(beside, inside));  // there is a line
}

TEST_F(Measurement, ArcsTurnRedWhileTheirSectionIsOccupied) {
    MessEinstellungen.bmAdresse = 20;
    MessEinstellungen.bit1 = 3;
    MessEinstellungen.bit2 = 4;
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    const int64_t grey34 = plat::rgb(160, 160, 160), grey14 = plat::rgb(192, 192, 192);
    EXPECT_EQ(pixel(6, 183), grey34);   // left of the circle: the "3/4" section
    EXPECT_EQ(pixel(240, 86), grey14);  // upper right: the "1/4" section
    struct Case {
        int value;
        int64_t left, upperRight;
    } cases[] = {{0x04, plat::rgb(255, 0, 0), grey14},
                 {0x0C, plat::rgb(255, 0, 0), plat::rgb(255, 128, 128)},
                 {0x00, grey34, grey14}};
    for (const Case& c : cases) {
        lokDbSetBusValue(0, 20, c.value);
        MessAnzeigePr();
        EXPECT_EQ(pixel(6, 183), c.left) << c.value;
        EXPECT_EQ(pixel(240, 86), c.upperRight) << c.value;
    }
    // Settings out of range (from a damaged preference file) are never used as indices.
    MessEinstellungen.bit1 = 0;
    MessEinstellungen.bus = 9;
    MessAnzeigePr();
}

TEST_F(Measurement, RunOnTheSimulatedTrackMeasuresEachStep) {
    startTrack(10);
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    settings("0", "29", "30");
    click(1199);

    ASSERT_EQ(plat::countGadgetItems(1202), 2) << (asked.empty() ? "" : asked.back());
    for (int row = 0; row < 2; ++row) {
        const int step = 30 - row;
        EXPECT_EQ(plat::gadgetItemText(1202, row, 0), std::to_string(step));
        const double kmh =
            plat::parseDoublePrefix(plat::withDecimalPoint(plat::gadgetItemText(1202, row, 2)));
        const double simulated = step * 10 / 3.192948;  // mm/s over the H0 factor
        EXPECT_NEAR(kmh, simulated, simulated * 0.02) << step;
    }
    EXPECT_EQ(plat::gadgetText(1152), plat::gadgetItemText(1202, 0, 2)) << asked.back();  // copied on Yes
    const std::string log = readFile("Messdaten.txt");
    EXPECT_EQ(log.substr(0, 18), "600\r\n3.1929481\r\n\r\n");
    EXPECT_NE(log.find(":  2. Messzeit:   "), std::string::npos);
    EXPECT_NE(log.find(": 10. Messen - Ende."), std::string::npos);
    // Every step measured: the ramp to 0 starts one below the start step.
    expectTimedLine(log, "     Fahre Lok auf 0. Bin bei:  28");
    expectTimedLine(log, "     Fahre Lok auf 0. Bin bei:  0");
    EXPECT_EQ(log.find("Bin bei:  29"), std::string::npos);
    expectTimedLine(log, ": MV. Lok ist auf FS: 30 (30)");
    EXPECT_EQ(kcu_->value(0, 10) & 0x1F, 0);  // the loco stands again
}

TEST_F(Measurement, StopInTheMeasuringLoopRampsDownAndOffersTheResults) {
    startTrack(60);
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    settings("1", "4", "6");
    // Stop once the first step's row stands and the status line has moved on to the next lap:
    // the loop then waits on the track (a click while the run takes a lock would be dropped).
    bool stopped = false, seenRow = false;
    std::string rowStatus;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopped || plat::countGadgetItems(1202) < 1) return;
        if (!seenRow) {
            seenRow = true;
            rowStatus = plat::gadgetText(1200);
            return;
        }
        if (plat::gadgetText(1200) == rowStatus) return;
        stopped = true;
        QWidget* w = plat::gadgetWidget(1201);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    });
    watch.start(5);
    click(1199);
    watch.stop();
    ASSERT_TRUE(stopped);
    ASSERT_EQ(plat::countGadgetItems(1202), 1);  // the step under way gives no row
    EXPECT_EQ(plat::gadgetItemText(1202, 0, 0), "6");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), lokDbText(168) + "|" + lokDbText(212) + "Messlok" + lokDbText(213) + "  ");
    EXPECT_EQ(plat::gadgetText(1128), plat::gadgetItemText(1202, 0, 2));  // copied on Yes
    const std::string log = readFile("Messdaten.txt");
    const size_t end = log.find(": 10. Messen - Ende.");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(log.find(":  9. Verz", end), std::string::npos);
    // The ramp starts at the step that was sent for the next lap.
    expectTimedLine(log, "     Fahre Lok auf 0. Bin bei:  5");
    expectTimedLine(log, "     Fahre Lok auf 0. Bin bei:  0");
    EXPECT_EQ(log.find("Bin bei:  6"), std::string::npos);
    EXPECT_EQ(kcu_->value(0, 10) & 0x1F, 0);
    EXPECT_TRUE(plat::gadgetEnabled(1199));
    EXPECT_FALSE(plat::gadgetEnabled(1201));
}

TEST_F(Measurement, StopClickedWhileTheNextStepWaitsForTheLockEndsTheRun) {
    startTrack(60);
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    settings("1", "4", "6");
    // The moment the first row is added the run is about to send the next step: another thread
    // then takes the queue's locks, and stop is clicked when the run next fetches events, which
    // it does only while it tries them. The locks are let go once the run has fetched the click.
    // (A timer watching for the row fires only when the run fetches events, which may be after
    // it got the locks.)
    std::thread holder;
    std::atomic<bool> held{false}, clickSent{false};
    bool clicked = false;
    auto* results = qobject_cast<QAbstractItemView*>(plat::gadgetWidget(1202));
    ASSERT_NE(results, nullptr);
    const QMetaObject::Connection added =
        QObject::connect(results->model(), &QAbstractItemModel::rowsInserted, [&] {
            if (clicked) return;
            clicked = true;
            holder = std::thread([&] {
                std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
                std::lock_guard<std::recursive_mutex> second(lokDbZweiteSperre);
                held = true;
                QElapsedTimer guard;  // only ends a run that hangs
                guard.start();
                while ((!clickSent || plat::pendingEvents() > 0) && guard.elapsed() < 60000) plat::sleepMs(1);
            });
            while (!held) plat::sleepMs(1);
            QTimer::singleShot(0, [&] {
                QWidget* w = plat::gadgetWidget(1201);
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
                clickSent = true;
            });
        });
    click(1199);
    QObject::disconnect(added);
    if (holder.joinable()) holder.join();
    ASSERT_TRUE(clicked);
    const std::string log = readFile("Messdaten.txt");
    const size_t end = log.find(": 10. Messen - Ende.");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(log.find(":  4. Warte auf 3/4 frei"), std::string::npos);  // the run did not go on
    expectTimedLine(log, "     Fahre Lok auf 0. Bin bei:  5");
    EXPECT_EQ(kcu_->value(0, 10) & 0x1F, 0);
    EXPECT_TRUE(plat::gadgetEnabled(1199));
    EXPECT_FALSE(plat::gadgetEnabled(1201));
}

TEST_F(Measurement, NegativeWarmUpSkipsTheRampButLogsTheEndStep) {
    startTrack(60);
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    settings("-1", "4", "6");
    // The loco is never driven, so the first lap waits until stop is pressed.
    bool stopped = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopped || plat::gadgetText(1200).rfind("  " + lokDbText(200), 0) != 0) return;
        stopped = true;
        QWidget* w = plat::gadgetWidget(1201);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    });
    watch.start(5);
    click(1199);
    watch.stop();
    ASSERT_TRUE(stopped);
    const std::string log = readFile("Messdaten.txt");
    EXPECT_EQ(log.find("MV. Lok auf FS"), std::string::npos);
    expectTimedLine(log, ": MV. Lok ist auf FS: 6 (6)");
    EXPECT_EQ(plat::countGadgetItems(1202), 0);
}

TEST_F(Measurement, StepLimitFollowsTheLocosStoredDecoderSystem) {
    stopInterfaceThread(true);
    SchnittstelleLaeuft = 1;
    lokDbSetBusValue(0, 20, 1);
    // SX2 shown in the form (highest step 127) for a loco stored as SX1 (highest step 31), as
    // after choosing it in the decoder-system combo without saving.
    plat::setGadgetState(1003, 1);
    AktuellesDecoderSystem = 1;
    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    settings("1", "4", "100");
    click(1199);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), lokDbText(168) + "|" + lokDbText(169) + lokDbText(186) + "   2");
    EXPECT_FALSE(measurementLogOpen());
}

// The step limits take the three digits their fields take, and a preference file's 200 and 250
// come back as written (not as -56 and -6); a radius of five digits as well.
TEST_F(Measurement, SettingsKeepEveryValueTheirFieldsTake) {
    std::ofstream("LokDB_V3.pref", std::ios::binary)
        << "[Sprache]\r\nSprache = 1\r\n[Messen]\r\nRadius = 40000\r\nStartFs = 200\r\nEndFs = 250\r\n";
    EinstellungenLesenPr();
    EXPECT_EQ(MessEinstellungen.startFs, 200);
    EXPECT_EQ(MessEinstellungen.endFs, 250);
    EXPECT_EQ(MessEinstellungen.radius, 40000);
    EinstellungenSchreibenPr();
    const std::string file = readFile("LokDB_V3.pref");
    for (const char* line : {"\r\nStartFs = 200\r\n", "\r\nEndFs = 250\r\n", "\r\nRadius = 40000\r\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
}

// A hand-edited preference file whose value does not fit its setting leaves the setting at its
// default: 257 never comes back as bit 1, nor 264 as bus 8.
TEST_F(Measurement, PreferenceValuesBeyondTheirSettingAreNotWrapped) {
    std::ofstream("LokDB_V3.pref", std::ios::binary)
        << "[Sprache]\r\nSprache = 1\r\n[Messen]\r\nBM-Adr = 65537\r\nBit1 = 257\r\nBit2 = 3\r\n"
           "WarmZeit = 65541\r\nStartFs = 65538\r\nEndFs = 20\r\nBus = 264\r\n";
    EinstellungenLesenPr();
    const MessEinstellungenDaten& m = MessEinstellungen;
    EXPECT_EQ(m.bmAdresse, 0);
    EXPECT_EQ(m.bit1, 0);
    EXPECT_EQ(m.bit2, 3);
    EXPECT_EQ(m.warmZeit, 0);
    EXPECT_EQ(m.startFs, 0);
    EXPECT_EQ(m.endFs, 20);
    EXPECT_EQ(m.bus, 0);
}

// A step typed beyond what the loco's system has is refused naming the step, with the focus on
// its field ("287" is not 31 for an SX1 loco); on the bus path, whose loco byte carries steps up
// to 31, a loco of a system with more steps is refused naming the step too, not the address.
TEST_F(Measurement, StepsBeyondTheirLimitAreRefusedNamingTheStepField) {
    struct Case {
        int system;
        const char* endFs;
        std::string text;
    } cases[] = {
        {0, "287", lokDbText(186) + "   2"},
        {0, "257", lokDbText(186) + "   2"},
        {0, "300", lokDbText(186) + "   2"},
        {6, "40", lokDbText(173) + ":  " + lokDbText(560) + "1" + lokDbText(561) + "31" + lokDbText(136)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endFs);
        for (int w : {22, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        guitest::settle();
        startWith(c.system, 10);
        stopInterfaceThread(true);
        SchnittstelleLaeuft = 1;  // the bus path: no KCU drives the loco's system
        lokDbSetBusValue(0, 20, 1);
        click(1185);
        ASSERT_TRUE(plat::windowExists(22));
        settings("1", "2", c.endFs);
        asked.clear();
        click(1199);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], lokDbText(168) + "|" + lokDbText(169) + c.text);
        EXPECT_EQ(plat::activeGadget(), 1198);
        EXPECT_EQ(plat::gadgetText(1198), c.endFs);
        EXPECT_FALSE(measurementLogOpen());
    }
}

// On the KCU path the loco is driven only through a slot confirmed for it: neither a refused
// address nor a log-in without answer lets a slot command out, whatever slot the controller
// held before.
TEST_F(Measurement, KcuPathRefusesWithoutAConfirmedSlot) {
    struct Case {
        int address;
        int logIns;
    } cases[] = {{128, 0}, {3, 4}};  // DCC (protocol 1): 128 is refused, 3 is logged in
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        for (int w : {22, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        guitest::settle();
        startWith(3, c.address);
        stopInterfaceThread(true);  // nothing may take the slot commands away
        SchnittstelleLaeuft = 1;
        lokdb::KcuPort = 1;
        PortTabelle[1].typ = SchnittstellenTypKcu;
        lokDbSetBusValue(0, 20, 1);  // the loco stands on the "3/4" section
        KcuSlotKommandoListe.clear();
        ReglerSlot = 7;  // the test controller's loco
        asked.clear();
        // Yes to the summary (it has the question icon), No to "log in again?".
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& call) {
            asked.push_back(call.title + "|" + call.text);
            plat::RequesterAnswer a;
            a.code = (call.flags & plat::MbIconQuestion) ? plat::IdYes : plat::IdNo;
            return a;
        });
        click(1185);
        ASSERT_TRUE(plat::windowExists(22));
        settings("1", "4", "6");
        click(1199);
        int logIns = 0, others = 0;
        for (const KcuSlotKommandoDaten& k : KcuSlotKommandoListe) (k.kind == 1 ? logIns : others) += 1;
        EXPECT_EQ(logIns, c.logIns);
        EXPECT_EQ(others, 0);
        ASSERT_FALSE(asked.empty());
        const std::string last = c.logIns == 0
                                     ? lokDbText(168) + "|" + lokDbText(169) + lokDbText(100)
                                     : lokDbText(362) + "|" + lokDbText(361) + "\n" + lokDbText(363);
        EXPECT_EQ(asked.back(), last);
        EXPECT_NE(ReglerSlot.load(), 7);
        EXPECT_TRUE(plat::gadgetEnabled(1199));
        EXPECT_FALSE(measurementLogOpen());
    }
}

// "LokDB_V3.pref" stays cp1252 (its key "Maßstab" as the other programs read it) while its values
// fit; a value cp1252 cannot hold makes it UTF-8 behind the byte-order mark, and it reads back.
TEST(MeasurementPreferences, TheFileStaysCp1252UnlessAValueNeedsMore) {
    char tmpl[] = "/tmp/rxv_measure_prefs_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    for (const char* scale : {"H0 (1:87)", "Łódź 1:87"}) {
        SCOPED_TRACE(scale);
        MessEinstellungen = MessEinstellungenDaten{};
        MessEinstellungen.massstab = scale;
        MessEinstellungen.strecke = 1257;
        EinstellungenSchreibenPr();
        const std::string bytes = readFile("LokDB_V3.pref");
        const bool utf8 = std::string(scale).find("Ł") != std::string::npos;
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, utf8);
        EXPECT_NE(bytes.find(utf8 ? "Maßstab = " : "Ma\xDFstab = "), std::string::npos);
        MessEinstellungen = MessEinstellungenDaten{};
        EinstellungenLesenPr();
        EXPECT_EQ(MessEinstellungen.massstab, scale);
        EXPECT_EQ(MessEinstellungen.strecke, 1257);
    }
    MessEinstellungen = MessEinstellungenDaten{};
    std::filesystem::current_path(old);
    std::filesystem::remove_all(folder);
}

}  // namespace

RXV_GUI_TEST_MAIN
