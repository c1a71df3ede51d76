// The desk's operating windows and input: the object protocol, the clocks, the keypad, the
// speech output, the small operating windows, the bus monitor and the bit setter. The desk is
// started through its own start-up in a temporary installation folder, offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/handhelds.h"
#include "desk/locos/keypad.h"
#include "desk/locos/speech.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/bit_setter.h"
#include "desk/windows/bus_monitor.h"
#include "desk/windows/clocks.h"
#include "desk/windows/object_protocol.h"
#include "layout/address_index.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/speech.h"
#include "platform/text.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"
#include "tests/support/server_peer.h"

namespace fs = std::filesystem;
using testpeer::Msg;
using testpeer::ServerPeer;

namespace {

bool runUntil(const std::function<bool()>& done, int ms = 3000);

// Every queued command has run (the worker removes one once it has run).
bool allRun() {
    return commandListLength() == 0 && waitingCommandCount() == 0;
}

bool runUntil(const std::function<bool()>& done, int ms) {
    const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(ms));
    while (!done()) {
        if (end.passed()) return false;
        mainLoopStep(10);
    }
    return true;
}

void passes(int n) {
    for (int i = 0; i < n; ++i) mainLoopStep(5);
}

// A click as the window system delivers it: queued behind what the worker queued for the
// screen before it (a direct send would overtake those writes, which no user's click can).
void queuedClick(int nr) {
    QWidget* w = plat::gadgetWidget(nr);
    ASSERT_NE(w, nullptr) << nr;
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
    passes(3);
}

void clickGadget(int nr) {
    QWidget* w = plat::gadgetWidget(nr);
    ASSERT_NE(w, nullptr) << nr;
    QTest::mouseClick(w, Qt::LeftButton);
    passes(3);
}

std::vector<AuftragDaten> queued() {
    takeWaitingCommands();
    std::lock_guard<plat::RecursiveLock> lock(AuftragsListeMutex);
    return std::vector<AuftragDaten>(AuftragsListe.begin(), AuftragsListe.end());
}

bool isQueued(int code, int a1) {
    for (const AuftragDaten& a : queued())
        if (a.code == code && a.a1 == a1) return true;
    return false;
}

// A temporary installation folder with the desk's state at its start values, left again after.
class InstalledDesk : public ::testing::Test {
  protected:
    void enter(const std::string& prefix) {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder(prefix);
        desktest::resetDeskState();
        resetKeypad();
    }

    void TearDown() override {
        if (workerRunning()) stopWorker();
        plat::setManualClock(false);
        serverDisconnect();
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::string folder_;
    fs::path old_;
};

class OperatingWindows : public InstalledDesk {
  protected:
    void SetUp() override {
        enter("rxv_operating");
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            calls_.push_back(c);
            plat::RequesterAnswer a;
            a.code = plat::IdOk;
            return a;
        });
        ASSERT_TRUE(desktest::startDeskForParts());
        calls_.clear();  // the start-up's own boxes (the installation has no loco database)
    }

    std::vector<plat::RequesterCall> calls_;
};

// ---- object protocol ---------------------------------------------------------------------

std::vector<std::string> listLines(int gadget) {
    std::vector<std::string> v;
    for (int i = 0; i < plat::countGadgetItems(gadget); ++i) v.push_back(plat::gadgetItemText(gadget, i));
    return v;
}

void choose(int kindText, const std::string& number, bool on) {
    plat::setGadgetText(kObjektArtCombo, kindText > 0 ? languageFileText(kindText) : "Zeppelin");
    plat::setGadgetText(kObjektNummerFeld, number);
    plat::setGadgetState(kObjektProtokollSchalter, on ? 1 : 0);
    ObjektProtokollAuswahlPr();
}

TEST_F(OperatingWindows, ObjectProtocolChoiceTable) {
    ObjektProtokollFensterPr();
    ASSERT_TRUE(plat::windowExists(kObjektProtokollFenster));
    EXPECT_EQ(plat::countGadgetItems(kObjektArtCombo), 9);
    struct Case {
        int kind;
        std::string number;
        std::string head;
        int16_t ObjektProtokollAuswahl::*watched;
        int value;
        int active;
    };
    const std::string ein = languageFileText(727);
    const Case cases[] = {
        {704, "0042", ein + languageFileText(704) + languageFileText(745) + "0042",
         &ObjektProtokollAuswahl::fahrstrasse, 42, 1},
        {702, "7", ein + languageFileText(702) + languageFileText(745) + "007",
         &ObjektProtokollAuswahl::block, 7, 1},
        {709, "9501", languageFileText(738), &ObjektProtokollAuswahl::taster, 0, 0},
        {709, "12a", languageFileText(737), &ObjektProtokollAuswahl::taster, 0, 0},
        {710, "", languageFileText(734), &ObjektProtokollAuswahl::weiche, 0, 0},
        {706, "Niemand", languageFileText(728), &ObjektProtokollAuswahl::block, 0, 0},
        {0, "5", languageFileText(725), &ObjektProtokollAuswahl::block, 0, 0},
    };
    for (const Case& c : cases) {
        choose(c.kind, c.number, true);
        passes(2);
        const std::vector<std::string> lines = listLines(kObjektProtokollListe);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "") << c.number;
        EXPECT_EQ(lines[1], c.head) << c.number;
        EXPECT_EQ(objectProtocolChoice().*(c.watched), c.value) << c.number;
        EXPECT_EQ(ObjektProtokollAktiv.load(), c.active) << c.number;
        EXPECT_EQ(plat::gadgetState(kObjektProtokollSchalter), c.active) << c.number;
    }
    // Chosen with the switch off: the protocol is off.
    choose(702, "3", false);
    passes(2);
    EXPECT_EQ(listLines(kObjektProtokollListe)[1], languageFileText(726));
    EXPECT_EQ(ObjektProtokollAktiv.load(), 0);
}

// The operating code knows each kind by its own word: an object chosen by its English kind
// text is watched as one chosen by the German.
TEST_F(OperatingWindows, ObjectProtocolWatchesTheChosenObjectInEveryLanguage) {
    ObjektProtokollFensterPr();
    const std::pair<int, const char*> kinds[] = {{704, "Fahrstrasse"}, {702, "Block"},   {710, "Weiche"},
                                                 {708, "Signal"},      {709, "Taster"},  {705, "LED"},
                                                 {703, "Drehscheibe"}, {707, "Schranke"}};
    for (int sprache : {1, 2}) {
        SpracheWechselnPr(static_cast<int8_t>(sprache), 1);
        for (const auto& [text, word] : kinds) {
            choose(text, "3", true);
            EXPECT_TRUE(objectProtocolWatches(word, 3)) << sprache << " " << word;
            EXPECT_FALSE(objectProtocolWatches(word, 4)) << sprache << " " << word;
            EXPECT_FALSE(objectProtocolWatches(word == std::string("Block") ? "Weiche" : "Block", 3))
                << sprache << " " << word;
        }
    }
    SpracheWechselnPr(1, 1);
}

TEST_F(OperatingWindows, ObjectProtocolFileHeadLinesFootAndTruncation) {
    ObjektProtokollFensterPr();
    choose(710, "12", true);
    plat::setGadgetState(kObjektProtokollDatei, 1);
    ObjektProtokollDateiPr();
    ObjektProtokollZeilePr("erste Zeile");
    ObjektProtokollZeilePr("zweite Zeile");
    plat::setGadgetState(kObjektProtokollDatei, 0);
    ObjektProtokollDateiPr();
    std::vector<std::string> f;
    ASSERT_EQ(plat::readLines(kObjektProtokollDateiName, f), plat::FileStatus::Ok);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], "Protokoll von " + languageFileText(710) + "Nummer 12 beginnt");
    EXPECT_EQ(f[1], "");
    EXPECT_NE(f[2].find("     erste Zeile"), std::string::npos);
    EXPECT_EQ(f[2].size(), std::string("hh:mm:ss    000000000    000000     erste Zeile").size());
    EXPECT_EQ(f[4], "");
    EXPECT_EQ(f[5], "Protokoll von " + languageFileText(710) + "Nummer 12 endet");
    const std::vector<std::string> list = listLines(kObjektProtokollListe);
    EXPECT_EQ(list[0], languageFileText(716));
    EXPECT_NE(list[1].find("zweite Zeile"), std::string::npos);

    // Ticking again starts a new file; closing the window with the file on writes the foot.
    plat::setGadgetState(kObjektProtokollDatei, 1);
    ObjektProtokollDateiPr();
    ObjektProtokollFensterSchliessenPr();
    EXPECT_FALSE(plat::windowExists(kObjektProtokollFenster));
    ASSERT_EQ(plat::readLines(kObjektProtokollDateiName, f), plat::FileStatus::Ok);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[3], "Protokoll von " + languageFileText(710) + "Nummer 12 endet");
}

TEST_F(OperatingWindows, ObjectProtocolFileThatCannotBeCreatedUnticksTheBox) {
    ObjektProtokollFensterPr();
    fs::create_directory(kObjektProtokollDateiName);  // a folder in the file's place
    plat::setGadgetState(kObjektProtokollDatei, 1);
    ObjektProtokollDateiPr();
    EXPECT_EQ(ObjektProtokollDateiAktiv.load(), 0);
    EXPECT_EQ(plat::gadgetState(kObjektProtokollDatei), 0);
}

// ---- clocks ---------------------------------------------------------------------------------

QRgb pixel(int image, int x, int y) {
    return plat::imageCopy(image).pixel(x, y) & 0xFFFFFF;
}

// A point 3/4 of the way from the centre to point p of ring r.
QPoint along(int r, int p) {
    const ClockPoint& t = UhrZifferblattTabelle[r][p];
    return {63 + (t.x - 63) * 3 / 4, 63 + (t.y - 63) * 3 / 4};
}

TEST_F(OperatingWindows, ClockFaceTableAndModelTimeOnTheSmallClock) {
    UhrZifferblattPr();
    EXPECT_EQ(UhrZifferblattTabelle[1][0].x, 63);  // 12 o'clock straight up
    EXPECT_EQ(UhrZifferblattTabelle[1][0].y, 63 - 45);
    EXPECT_EQ(UhrZifferblattTabelle[1][15].x, 63 + 45);  // 3 o'clock to the right
    EXPECT_EQ(UhrZifferblattTabelle[0][30].y, 63 + 49);

    UhrFensterPr();
    ASSERT_TRUE(plat::windowExists(kUhrFenster));
    // The first drawing has no second hand: nothing red on the face.
    const QImage first = plat::imageCopy(kUhrLeinwandBild);
    bool red = false;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) red = red || (first.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_FALSE(red);

    // Model time 14:47:29 runs on to 14:47:30 at once.
    Modelluhr = {10, {}, 14, 47, 29, 1, 0, 0, 0};
    UhrLaeuft = 1;
    pressToolbarButton(kKnopfFahrplan, true);
    UhrSchrittPr();
    EXPECT_EQ(Modelluhr.seconds, 30);
    const QPoint h = along(2, 13), m = along(1, 47), s = along(0, 30);
    EXPECT_EQ(pixel(kUhrLeinwandBild, h.x(), h.y()), 0u);
    EXPECT_EQ(pixel(kUhrLeinwandBild, m.x(), m.y()), 0u);
    EXPECT_EQ(pixel(kUhrLeinwandBild, s.x(), s.y()), 0xFF0000u);
    passes(3);
    EXPECT_EQ(plat::gadgetText(kUhrZeitText), "14:47:30");
}

// A model clock the user holds by a click on the face shows where it stands in all three clocks,
// and says that it stands, also after a switch to another language; it does not fall back to
// the computer's time.
TEST_F(OperatingWindows, AHeldModelClockStaysOnItsTimeAcrossALanguageSwitch) {
    RxpDigitalUhr = 1;
    UhrFensterPr();
    ASSERT_TRUE(plat::windowExists(kUhrFenster));
    pressToolbarButton(kKnopfFahrplan, true);
    // Twelve hours from the computer's time, so that neither can be taken for the other.
    const int hours = (std::stoi(plat::formatDate("%hh")) + 12) % 24;
    Modelluhr = {1, {}, hours, 47, 29, 1, 0, 0, 0};
    UhrLaeuft = 1;
    UhrSchrittPr();
    const auto clickFace = [](int8_t running) {
        QTest::mouseClick(plat::gadgetWidget(kUhrBild), Qt::LeftButton);
        return runUntil([running] { return UhrLaeuft.load() == running; });
    };
    ASSERT_TRUE(clickFace(0));
    const auto showsModelTime = [hours] {
        return SiebenSegmentListe.size() == 6 && SiebenSegmentListe[0].ziffer == hours / 10 &&
               SiebenSegmentListe[1].ziffer == hours % 10 && SiebenSegmentListe[2].ziffer == 4 &&
               SiebenSegmentListe[3].ziffer == 7;
    };
    for (const int language : {2, 1}) {
        SCOPED_TRACE(language);
        SpracheWechselnPr(static_cast<int8_t>(language), 1);
        ASSERT_TRUE(runUntil(allRun));
        {
            // Past the clocks' half-second updates of the computer's time.
            testclock::HeldClock held;
            for (int i = 0; i < 3; ++i) {
                plat::advanceManualClock(600);
                UhrSchrittPr();
            }
        }
        passes(3);
        EXPECT_EQ(plat::gadgetText(kUhrZeitText), languageFileText(kModelClockStoppedText));
        EXPECT_TRUE(showsModelTime());
        EXPECT_EQ(Modelluhr.seconds, 30);
    }
    EXPECT_TRUE(clickFace(1));
}

// Closing the small clock by its close box hides the two large ones and forgets that they were
// shown, as closing it from the toolbar does.
TEST_F(OperatingWindows, ClosingTheSmallClockClearsTheLargeClocksFlags) {
    UhrFensterPr();
    ASSERT_TRUE(plat::windowExists(kUhrFenster));
    grosseUhrGezeigt = 1;
    bahnhofsUhrGezeigt = 1;
    plat::windowWidget(kUhrFenster)->close();
    passes(3);
    EXPECT_FALSE(plat::windowExists(kUhrFenster));
    EXPECT_EQ(grosseUhrGezeigt.load(), 0);
    EXPECT_EQ(bahnhofsUhrGezeigt.load(), 0);
}

TEST_F(OperatingWindows, ModelClockTicksByFactorWrapsTheDayAndStandsStill) {
    pressToolbarButton(kKnopfFahrplan, true);
    UhrLaeuft = 1;
    UhrSchrittPr();  // the real-time update of this half second
    Modelluhr = {10, {}, 23, 59, 59, 1, 0, 7, 0};
    UhrSchrittPr();
    EXPECT_EQ(Modelluhr.hours, 0);
    EXPECT_EQ(Modelluhr.minutes, 0);
    EXPECT_EQ(Modelluhr.seconds, 0);
    EXPECT_EQ(Modelluhr.weekday, 1);
    passes(2);
    EXPECT_EQ(plat::statusBarText(kStatusLeiste, 5), "    M:10   00:00");
    // Factor 10: a model second every 100 ms, counted on a held clock a millisecond at a time (a
    // busy machine's late look at the clock would shorten the second measured).
    {
        testclock::HeldClock held;
        auto nextSecond = [] {
            const int s = Modelluhr.seconds;
            uint64_t ms = 0;
            for (UhrSchrittPr(); Modelluhr.seconds == s && ms < 1000; UhrSchrittPr()) {
                plat::advanceManualClock(1);
                ++ms;
            }
            return ms;
        };
        nextSecond();
        const uint64_t took = nextSecond();
        EXPECT_GE(took, 99u);
        EXPECT_LE(took, 101u);
    }
    // The real time shows in field 5 again within 500 ms.
    EXPECT_TRUE(runUntil(
        [] {
            UhrSchrittPr();
            return plat::statusBarText(kStatusLeiste, 5).rfind("  ", 0) == 0 &&
                   plat::statusBarText(kStatusLeiste, 5).find('M') == std::string::npos;
        },
        600));
    // Stopped: the model time stands still.
    UhrLaeuft = 0;
    const int sec = Modelluhr.seconds;
    for (int i = 0; i < 30; ++i) {
        UhrSchrittPr();
        plat::sleepMs(10);
    }
    EXPECT_EQ(Modelluhr.seconds, sec);
    // A factor outside 1..20 from a damaged state file divides by nothing worse than 20.
    Modelluhr.speedFactor = 0;
    UhrLaeuft = 1;
    Modelluhr.nextTick.clear();
    UhrSchrittPr();
    EXPECT_EQ(Modelluhr.seconds, sec + 1);
    // A model clock that stood still for more than 24.8 days, or is first switched on after
    // that long, ticks at once, past the counter's middle and past its wrap.
    for (const uint64_t at : {uint64_t{1000}, (uint64_t{1} << 32) - 600}) {
        plat::setManualClock(true, at);
        Modelluhr.speedFactor = 1;
        Modelluhr.nextTick = plat::DueTime::after(1000);
        plat::advanceManualClock((uint64_t{1} << 31) + 1000);
        const int vorher = Modelluhr.seconds;
        UhrSchrittPr();
        plat::setManualClock(false);
        EXPECT_EQ(Modelluhr.seconds, vorher == 59 ? 0 : vorher + 1) << at;
    }
}

TEST_F(OperatingWindows, SevenSegmentPanelsShowTheDigits) {
    RxpDigitalUhr = 1;
    UhrFensterPr();
    ASSERT_TRUE(plat::windowExists(kGrosseUhrFenster));
    EXPECT_TRUE(plat::windowVisible(kGrosseUhrFenster));
    ASSERT_EQ(SiebenSegmentListe.size(), 6u);
    // Segment g (middle) is lit for 8 and dark for 0; a changed digit clears the old segments.
    const SiebenSegmentDaten& p = SiebenSegmentListe[4];
    const int gx = static_cast<int>(10 + 5 * p.breite / 11.0), gy = static_cast<int>(15 + 6 * p.hoehe / 13.0);
    SiebenSegmentZifferPr(4, 8);
    EXPECT_EQ(pixel(p.bild, gx, gy), 0xD20000u);
    SiebenSegmentZifferPr(4, 0);
    EXPECT_EQ(pixel(p.bild, gx, gy), 0u);
}

// The worker draws the time into the big clock's panels (as at every tick) while the user opens
// that window again, which makes its panels anew: the worker never draws into panels half made
// or gone, and the window ends with its six panels.
TEST_F(OperatingWindows, TheBigClockOpenedAgainWhileTheWorkerDrawsTheTime) {
    RxpDigitalUhr = 1;
    UhrFensterPr();
    ASSERT_TRUE(plat::windowExists(kGrosseUhrFenster));
    std::atomic<bool> stop{false};
    // A tick every millisecond: the worker's own come every half second, and a drawer that never
    // paused would fill the window thread's queue with clock texts faster than it empties it.
    std::thread worker([&stop] {
        while (!stop) {
            drawClocksNow();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 12; ++i) {
        plat::closeWindow(kGrosseUhrFenster);
        GrosseUhrFensterPr();
        passes(1);
    }
    stop = true;
    worker.join();
    ASSERT_TRUE(plat::windowExists(kGrosseUhrFenster));
    EXPECT_EQ(SiebenSegmentListe.size(), 6u);
}

// ---- keypad -------------------------------------------------------------------------------

TEST_F(OperatingWindows, KeypadReportsGiveCommands) {
    struct Case {
        std::vector<uint8_t> report;
        int command;
    };
    const Case cases[] = {
        {{0, 4, 0, 0, 0, 0, 16}, 1},                       // digit 1 decides before stop
        {{0, 12, 0, 0, 0, 0, 16}, 14},                     // two buttons in byte 1: byte 6 decides
        {{0, 0, 64, 4, 0, 0, 0}, 101},                     // byte 2 = 64 passes on to byte 3
        {{0, 0, 0, 0, 0, 0, 0}, 0},                        // a release
        {{0, 0, 0, 0, 0, 4, 0}, 106},  {{0, 0, 0, 0}, 0},  // too short
    };
    for (const Case& c : cases) EXPECT_EQ(keypadCommandOfReport(c.report), c.command);
    // Through WM_INPUT and the main loop: byte 3 = 8 is mode 3.
    keypadReport({0, 0, 0, 8, 0, 0, 0});
    EXPECT_TRUE(runUntil([] { return TastaturModus == 3; }, 1000));
}

TEST_F(OperatingWindows, KeypadTurnoutRangesAndTheOccupiedBlock) {
    ASSERT_TRUE(turnoutInUse(1));
    ServerVerbunden = true;  // a turnout is switched only with the server's link
    const int16_t alt = turnoutCount;
    turnoutCount = 25;
    TastaturKommandoPr(102);  // mode 3
    for (int i = 0; i < 4; ++i) TastaturKommandoPr(11);
    EXPECT_EQ(TastaturWeichenbereich, 2);
    TastaturKommandoPr(12);
    TastaturKommandoPr(12);
    EXPECT_EQ(TastaturWeichenbereich, 1);
    turnoutCount = alt;

    // Turnout 1 in an occupied block: refused (announcement 26), unless the keypad's Shift is on.
    ASSERT_GE(blockCount, 1);
    if (!blockInCapacity(WeicheTabelle[1].block)) WeicheTabelle[1].block = 1;
    if (WeicheTabelle[1].ersteZelle < 1) WeicheTabelle[1].ersteZelle = 1;
    const int block = WeicheTabelle[1].block;
    BlockTabelle[static_cast<size_t>(block)].zustand = BlockZustandBelegt;
    AnsageAnfrage = 0;
    TastaturKommandoPr(1);
    EXPECT_EQ(AnsageArt.load(), 26);
    EXPECT_FALSE(isQueued(AuftragWeiche, 1));
    TastaturKommandoPr(106);
    TastaturKommandoPr(1);
    EXPECT_EQ(AnsageArt.load(), 20);
    EXPECT_TRUE(isQueued(AuftragWeiche, 1));
    // A turnout number without cells is announced as not present.
    TastaturKommandoPr(11);
    TastaturKommandoPr(11);
    TastaturKommandoPr(10);
    EXPECT_EQ(AnsageArt.load(), 27);
    // Without the link to the server named the keypad switches nothing either.
    ClientServerName = "127.0.0.1";
    ClientServerPort = 6666;
    ServerVerbunden = false;
    clearCommandLists();
    TastaturKommandoPr(12);
    TastaturKommandoPr(12);
    TastaturKommandoPr(1);
    EXPECT_FALSE(isQueued(AuftragWeiche, 1));
    ClientServerName.clear();
}

TEST_F(OperatingWindows, KeypadButtonRangeStopsAt950AndWindow27DoesNothing) {
    TastaturKommandoPr(104);
    for (int i = 0; i < 1000; ++i) TastaturKommandoPr(11);
    EXPECT_EQ(TastaturTasterbereich, 950);
    // Activating controller window 27 passes nothing to the keypad (27 would be the track power).
    TastaturAktiv = 1;
    TastaturModus = 1;
    const bool power = toolbarButtonDown(kKnopfZentrale);
    plat::openWindow(kReglerFensterBasis + 27, 10, 10, 100, 100, "27", plat::WinTitleBar);
    plat::Event e;
    e.kind = plat::EventActivateWindow;
    e.window = kReglerFensterBasis + 27;
    plat::postEvent(e);
    passes(5);
    EXPECT_EQ(toolbarButtonDown(kKnopfZentrale), power);
    EXPECT_FALSE(isQueued(AuftragZentrale, 0));
}

TEST_F(OperatingWindows, ArrowHookOnlyWithTheKeypadControllersWindow) {
    EXPECT_EQ(TastaturHookPr(0, plat::WmKeyDown, plat::VkUp), 0);  // no controller chosen
    TastaturRegler = 3;
    plat::openWindow(kReglerFensterBasis + 3, 10, 10, 100, 100, "3", plat::WinTitleBar);
    desktest::MainWindowMessages msgs;
    EXPECT_EQ(TastaturHookPr(0, plat::WmKeyDown, plat::VkUp), 1);
    EXPECT_EQ(TastaturHookPr(0, plat::WmSysKeyDown, plat::VkLeft), 1);
    EXPECT_EQ(TastaturHookPr(0, plat::WmKeyDown, 'A'), 0);
    EXPECT_EQ(TastaturHookPr(0, plat::WmKeyUp, plat::VkUp), 0);
    EXPECT_TRUE(msgs.posted(FensterMeldungTasteHoch));
    EXPECT_TRUE(msgs.posted(FensterMeldungTasteLinks));
    plat::closeWindow(kReglerFensterBasis + 3);
    EXPECT_EQ(TastaturHookPr(0, plat::WmKeyDown, plat::VkDown), 0);
}

TEST_F(OperatingWindows, KeypadControllerChoiceAndVolume) {
    // Controller 10, up: controller 1 (its window and handle stand in for the controller's).
    plat::openWindow(kReglerFensterBasis + 1, 10, 10, 200, 140, "1", plat::WinTitleBar);
    ReglerFensterTabelle[1].handle = 1;
    TastaturRegler = 10;
    TastaturKommandoPr(11);
    EXPECT_EQ(TastaturRegler, 1);
    EXPECT_EQ(TastaturAktiv, 1);
    EXPECT_EQ(AnsageWert.load(), kReglerGadgetBasis + kReglerGadgetsJeRegler + 1);
    EXPECT_EQ(AnsageArt.load(), 1);
    // Down from 1 is controller 10, whose window is not open: nothing changes.
    TastaturKommandoPr(12);
    EXPECT_EQ(TastaturRegler, 1);
    ReglerFensterTabelle[1].handle = 0;

    // With a registered keypad the registration's target follows the chosen controller, and
    // its reports still reach the keypad, also once that window is closed.
    TastaturGeraetAnzahl = 1;
    TastaturRegler = 0;
    ReglerFensterTabelle[1].handle = 1;
    TastaturKommandoPr(1);
    EXPECT_EQ(TastaturGeraetTabelle[0].handle, 1);
    keypadReport({0, 0, 0, 8, 0, 0, 0});
    EXPECT_TRUE(runUntil([] { return TastaturModus == 3; }, 1000));
    plat::closeWindow(kReglerFensterBasis + 1);
    keypadReport({0, 0, 0, 2, 0, 0, 0});
    EXPECT_TRUE(runUntil([] { return TastaturModus == 1; }, 1000));
    TastaturGeraetAnzahl = 0;
    TastaturGeraetTabelle[0].handle = 0;
    ReglerFensterTabelle[1].handle = 0;

    AnsageLautstaerke = 100;
    AnsageAnfrage = 0;
    TastaturKommandoPr(18);
    EXPECT_EQ(AnsageLautstaerke, 100);
    EXPECT_EQ(AnsageAnfrage.load(), 0);  // unchanged: nothing announced
    TastaturKommandoPr(19);
    EXPECT_EQ(AnsageLautstaerke, 96);
    EXPECT_EQ(AnsageArt.load(), 0);
    AnsageLautstaerke = 4;
    TastaturKommandoPr(19);
    EXPECT_EQ(AnsageLautstaerke, 4);
    AnsageLautstaerke = 100;
}

// ---- speech -------------------------------------------------------------------------------

class Speech : public OperatingWindows {
  protected:
    void SetUp() override {
        OperatingWindows::SetUp();
        stopSpeechThread();  // the test takes the requests itself
        speechBeepOutput = [this](int hz, int ms) { beeps_.push_back({hz, ms}); };
        speechVoiceOutput = [this](const std::string& c, int) { spoken_.push_back(c); };
        SprachausgabeAktiv = 1;
        AnsagePipsModus = 0;
        AnsageTonAus = 0;
    }
    void TearDown() override {
        SprachausgabeAktiv = 0;
        AnsagePipsModus = 0;
        speechBeepOutput = [](int, int) {};
        speechVoiceOutput = [](const std::string&, int) {};
        OperatingWindows::TearDown();
    }
    std::string say(int art, int z = 0, int n = 0, int wert = 0) {
        spoken_.clear();
        AnsageZustand = static_cast<int8_t>(z);
        AnsageObjekt = static_cast<int16_t>(n);
        AnsageWert = wert;
        AnsageArt = static_cast<int8_t>(art);
        AnsageAnfrage = 1;
        SprachausgabeSchrittPr();
        return spoken_.empty() ? std::string() : spoken_.back();
    }
    std::vector<std::pair<int, int>> beeps_;
    std::vector<std::string> spoken_;
};

TEST_F(Speech, SpeakingOffBeepsOncePerRequest) {
    SprachausgabeAktiv = 0;
    for (int art : {0, 2, 7, 21}) say(art);
    ASSERT_EQ(beeps_.size(), 4u);
    EXPECT_EQ(beeps_[0], std::make_pair(4500, 50));
    EXPECT_TRUE(spoken_.empty());
    SprachausgabeSchrittPr();  // nothing pending: nothing
    EXPECT_EQ(beeps_.size(), 4u);
}

TEST_F(Speech, Sentences) {
    EXPECT_EQ(say(2, 0, 0, 2049), "Speak('Rückwärts,  ,  , Fahrstufe 1  . Z.E. ist aus')");
    EXPECT_EQ(say(21, 3, 5), "Speak('Signal, 5')");
    EXPECT_EQ(say(21, 2, 5), "Speak('Signal, 5 HP2')");
    EXPECT_EQ(say(20, 1, 12), "Speak('Weiche, 12 , gerade')");
    EXPECT_EQ(say(0), "Speak('Lautstärke, 100')");
    setAnsageText("Hallo");
    EXPECT_EQ(say(7), "Speak('Hallo')");
    EXPECT_EQ(ansageText(), "");
    TastaturModus = 3;
    TastaturWeichenbereich = 2;
    EXPECT_EQ(say(1), "Speak('Aktiv ist Weichenbereich 11 bis 20')");
    EXPECT_EQ(say(13), "");
    // Beep mode: timetable and central unit spoken, a turnout action beeps.
    AnsagePipsModus = 1;
    EXPECT_NE(say(5), "");
    EXPECT_NE(say(6, 1), "");
    EXPECT_EQ(say(20, 1, 3), "");
    EXPECT_EQ(beeps_.size(), 1u);
}

TEST(SpeechVoice, GermanVoiceRendersSamples) {
    if (!plat::speechAvailable()) GTEST_SKIP() << "no German voice";
    std::vector<int16_t> samples;
    int rate = 0;
    ASSERT_TRUE(
        plat::speechRender(plat::speechCommandText("Speak('Weiche, 12 , gerade')"), 80, samples, rate));
    EXPECT_GT(rate, 0);
    EXPECT_GT(samples.size(), static_cast<size_t>(rate / 4));
    EXPECT_EQ(plat::speechCommandText("Speak('Nothalt')"), "Nothalt");
}

// ---- small windows ------------------------------------------------------------------------

TEST_F(OperatingWindows, FlagsTimerButtonsAndCounters) {
    FlaggeTabelle[3] = 1;
    FlaggeTabelle[200] = 1;
    FlaggenFensterPr();
    EXPECT_EQ(plat::gadgetState(kFlaggeSchalterBasis + 3), 1);
    EXPECT_EQ(plat::gadgetState(kFlaggeSchalterBasis + 200), 1);
    EXPECT_EQ(plat::gadgetState(kFlaggeSchalterBasis + 4), 0);
    EXPECT_EQ(plat::gadgetText(kFlaggeSchalterBasis + 200), "200");

    TimerTastenFensterPr();
    EXPECT_EQ(plat::gadgetText(kTimerKnopfBasis + 17), "017");
    EXPECT_EQ(plat::gadgetX(kTimerKnopfBasis + 11), 6);  // ten per row
    clickGadget(kTimerKnopfBasis + 17);
    EXPECT_TRUE(runUntil([] { return isQueued(AuftragTimerAusloesen, 17); }, 1000))
        << plat::pendingEvents() << " " << plat::gadgetExists(kTimerKnopfBasis + 17) << " "
        << plat::windowVisible(kTimerTastenFenster);

    ZaehlerTabelle[42] = 7;
    ZaehlerFensterPr();
    EXPECT_TRUE(plat::windowVisible(kZaehlerFenster));
    EXPECT_EQ(plat::parseIntPrefix(plat::trimBlanks(plat::gadgetText(kZaehlerTextBasis + 42))), 7);
    ZaehlerFensterPr();
    EXPECT_FALSE(plat::windowExists(kZaehlerFenster));
}

// What a line edit shows the user.
std::string shownText(int gadget) {
    auto* e = qobject_cast<QLineEdit*>(plat::gadgetWidget(gadget));
    return e ? e->text().toStdString() : std::string("(no field)");
}

// Counters 12 and 123 show whole in the counters window: at its opening, after the counters were
// read anew (the main loop's refresh) and at the counter display's message.
TEST_F(OperatingWindows, TheCountersWindowShowsEveryCounterWhole) {
    ZaehlerTabelle[12] = 12;
    ZaehlerTabelle[123] = 123;
    ZaehlerFensterPr();
    EXPECT_EQ(shownText(kZaehlerTextBasis + 12), "12");
    EXPECT_EQ(shownText(kZaehlerTextBasis + 123), "123");
    ZaehlerTabelle[12] = 4711;  // as a read of the state files (Ctrl+W) gives them
    ZaehlerTabelle[123] = 99999;
    passes(1);
    EXPECT_EQ(shownText(kZaehlerTextBasis + 12), "4711");
    EXPECT_EQ(shownText(kZaehlerTextBasis + 123), "99999");
    ZaehlerTabelle[123] = 100;  // a counter command, which tells the window thread
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 123, FensterMeldungZaehler);
    ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
    EXPECT_EQ(shownText(kZaehlerTextBasis + 123), "100");
    ZaehlerFensterPr();
}

// A click on display 120 puts its whole number into the display dialog's number field.
TEST_F(OperatingWindows, TheDisplayDialogTakesAThreeDigitDisplay) {
    pressToolbarButton(kKnopfAnzeige, true);
    AnzeigeFensterPr(1);
    ASSERT_TRUE(plat::windowExists(kAnzeigeFenster));
    plat::setGadgetText(kVAnzeigeNummer, "120");  // what a click on display 120 writes
    EXPECT_EQ(shownText(kVAnzeigeNummer), "120");
    EXPECT_EQ(plat::gadgetText(kVAnzeigeNummer), "120");
    pressToolbarButton(kKnopfAnzeige, false);
    AnzeigeFensterPr(0);
}

// Taken over and then closed before the worker gets to it (twice even): the runnable sequences
// become what the boxes showed when the user clicked, not what a closed window reads as.
TEST_F(OperatingWindows, RunnableSequencesTakenOverThenClosedKeepTheUsersBoxes) {
    for (int n = 1; n <= 99; ++n) SequenzAktivTabelle[n] = 1;
    SequenzenAktivFensterPr();
    ASSERT_TRUE(plat::windowExists(kSequenzenAktivFenster));
    plat::setGadgetState(kSequenzAktivBasis + 7, 0);
    clearCommandLists();
    clickGadget(kSequenzenUebernehmen);
    clickGadget(kSequenzenUebernehmen);
    clickGadget(kSequenzenSchliessen);
    ASSERT_FALSE(plat::windowExists(kSequenzenAktivFenster));
    const std::vector<AuftragDaten> commands = queued();
    ASSERT_EQ(commands.size(), 2u);
    for (const AuftragDaten& a : commands) runCommand(a);
    clearCommandLists();
    EXPECT_EQ(SequenzAktivTabelle[7], 0);
    for (int n : {1, 6, 8, 99}) EXPECT_EQ(SequenzAktivTabelle[n], 1) << n;
}

// The timetable protocol ticked and its window closed at once, before the worker took the tick
// up: the protocol starts as the user ticked it, and ends with its window.
TEST_F(OperatingWindows, TheTimetableProtocolTickedThenItsWindowClosedStartsAndEnds) {
    FahrplanFensterOeffnenPr();
    ASSERT_TRUE(plat::windowExists(kFahrplanFenster));
    clearCommandLists();
    clickGadget(kFahrplanProtokollSchalter);
    FahrplanFensterOeffnenPr();
    ASSERT_FALSE(plat::windowExists(kFahrplanFenster));
    for (const AuftragDaten& a : queued()) runCommand(a);
    clearCommandLists();
    EXPECT_FALSE(timetableLog.isOpen());
    std::vector<std::string> lines;
    ASSERT_EQ(plat::readLines("FP_PROTOKOLL.TXT", lines), plat::FileStatus::Ok);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().rfind(languageText(617), 0), 0u) << lines.front();
    EXPECT_EQ(lines.back().rfind(languageText(620), 0), 0u) << lines.back();
}

// A click queued behind the loco database's arrival is handled after it: rebuilding the
// controllers' windows throws no event away.
TEST_F(OperatingWindows, InputQueuedBehindADatabaseArrivalIsHandled) {
    TimerTastenFensterPr();
    setControllerMask(1, true);
    clearCommandLists();
    plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 0, FensterMeldungLokDbGeladen);
    plat::postEvent({plat::EventGadget, kTimerTastenFenster, kTimerKnopfBasis + 17, plat::EtLeftClick, 0, 0});
    EXPECT_TRUE(runUntil([] { return isQueued(AuftragTimerAusloesen, 17); }, 3000));
    ReglerFensterSchliessenPr(controllerWindow(1));
    setControllerMask(1, false);
}

// The open flags window follows its table when the flags are cleared as a whole (a timetable
// switched on): no box stays ticked for a flag that is no longer set.
TEST_F(OperatingWindows, TheFlagsWindowFollowsTheFlagsClearedAtOnce) {
    FlaggeTabelle[3] = 1;
    FlaggenFensterPr();
    ASSERT_EQ(plat::gadgetState(kFlaggeSchalterBasis + 3), 1);
    FlaggenLoeschenPr();
    EXPECT_EQ(FlaggeTabelle[3], 0);
    flagsView().refresh();  // the main loop's refresh after the event that cleared them
    EXPECT_EQ(plat::gadgetState(kFlaggeSchalterBasis + 3), 0);
}

TEST_F(OperatingWindows, ControllerWindowsAreArrangedInSlots) {
    const int32_t alt = RegMask;
    RegMask = (1 << 1) | (1 << 2) | (1 << 7);
    for (int n : {1, 2, 7})
        plat::openWindow(kReglerFensterBasis + n, 500, 500, 200, 140, "R", plat::WinTitleBar);
    ReglerFensterAnordnenPr();
    EXPECT_EQ(plat::windowX(kReglerFensterBasis + 1), 0);
    EXPECT_EQ(plat::windowX(kReglerFensterBasis + 2), 205);
    // Slot n of a row at x = 205 (n - 1) while x + 410 stays below the screen's width.
    int x = 0, y = 0;
    for (int n = 1; n < 7; ++n) {
        if (x + 410 < plat::screenWidth()) {
            x += 205;
        } else {
            x = 0;
            y = y + 288 < plat::screenHeight() ? y + 144 : 0;
        }
    }
    EXPECT_EQ(plat::windowX(kReglerFensterBasis + 7), x);
    EXPECT_EQ(plat::windowY(kReglerFensterBasis + 7), y);
    RegMask = alt;
}

TEST_F(OperatingWindows, ClosingTheTimetableWindowClosesTheActionWindowAndItsToggle) {
    plat::openWindow(kFahrplanFenster, 10, 10, 300, 200, "7", plat::WinTitleBar);
    SequenzAktionFensterPr();
    ASSERT_TRUE(plat::windowExists(kSequenzAktionFenster));
    pressToolbarButton(kKnopfFahrplanFenster, true);
    FensterOffenTabelle[kTimetableWindowOpenFlag] = 1;
    FahrplanFensterSchliessenPr();
    EXPECT_FALSE(plat::windowExists(kSequenzAktionFenster));
    EXPECT_FALSE(plat::windowExists(kFahrplanFenster));
    EXPECT_EQ(FensterTabelle[kSequenzAktionFenster], 0);
    EXPECT_FALSE(toolbarButtonDown(kKnopfFahrplanFenster));
    EXPECT_EQ(FensterOffenTabelle[kTimetableWindowOpenFlag], 0);  // "TB_01" is saved off
}

TEST_F(OperatingWindows, BusMonitorShowsChangesRedForThreeSecondsAfterTheLast) {
    BusMonitorFensterPr();
    ASSERT_TRUE(plat::windowExists(kBusMonitorFenster));
    EXPECT_EQ(busMonitorBus.load(), 0);
    const int x = (7 % 5) * 100 + 30, y = (7 / 5) * 14 + 16;
    auto redAt = [&] {
        const QImage img = plat::imageCopy(kBusMonitorBild).copy(x, y, 60, 12);
        for (int yy = 0; yy < img.height(); ++yy)
            for (int xx = 0; xx < img.width(); ++xx)
                if ((img.pixel(xx, yy) & 0xFFFFFF) == 0xFF0000) return true;
        return false;
    };
    // The test's clock; the refresh cursor goes once round the cells after each move of it.
    plat::setManualClock(true, plat::msCounterRead());
    auto pass = [](int ms) {
        for (int t = 0; t < ms; t += 50) {
            plat::advanceManualClock(50);
            for (int i = 0; i < 127; ++i) BusMonitorZelleAuffrischenPr();
        }
    };
    BusMonitorWertZeichnenPr(0, 7, 1);
    EXPECT_TRUE(redAt());
    pass(1000);
    BusMonitorWertZeichnenPr(0, 7, 3);
    pass(2500);
    EXPECT_TRUE(redAt());  // 3.5 s after the first change, 2.5 s after the second
    pass(550);
    EXPECT_FALSE(redAt());
    // A value of a bus not shown is dropped.
    BusMonitorWertZeichnenPr(3, 7, 9);
    EXPECT_NE(BusMonitorZellenTabelle[3][7].wert, 9);
}

// Bus 3 chosen and the monitor closed and opened again before the worker switched it: the
// reopened monitor shows bus 0, as its option says, and not the bus of the window before.
TEST_F(OperatingWindows, TheBusChosenInAClosedMonitorIsNotShownInTheReopenedOne) {
    BusZuordnungTabelle[3].aktiv = 1;
    setBusByte(0, 7, 0x11);
    setBusByte(3, 7, 0x22);
    BusMonitorFensterPr();
    ASSERT_TRUE(plat::windowExists(kBusMonitorFenster));
    clearCommandLists();
    clickGadget(kBusMonitorBusErster + 3);
    BusMonitorFensterPr();
    ASSERT_FALSE(plat::windowExists(kBusMonitorFenster));
    BusMonitorFensterPr();
    ASSERT_TRUE(plat::windowExists(kBusMonitorFenster));
    for (const AuftragDaten& a : queued()) runCommand(a);
    clearCommandLists();
    passes(3);
    EXPECT_EQ(busMonitorBus.load(), 0);
    EXPECT_EQ(plat::gadgetState(kBusMonitorBusErster), 1);
    EXPECT_TRUE(views::differences().empty());
    // Chosen in this monitor, bus 3 is shown.
    clickGadget(kBusMonitorBusErster + 3);
    for (const AuftragDaten& a : queued()) runCommand(a);
    clearCommandLists();
    EXPECT_EQ(busMonitorBus.load(), 3);
    EXPECT_EQ(BusMonitorZellenTabelle[3][7].wert, 0x22);
    BusMonitorFensterPr();
    BusZuordnungTabelle[3].aktiv = 0;
}

// A switch of the monitor's bus whose drawing finds the canvas busy (the window thread draws a
// changed cell at that moment) still ends with the chosen bus's bits on the canvas.
TEST_F(OperatingWindows, ABusSwitchThatFindsTheCanvasBusyIsDrawnAfterwards) {
    BusZuordnungTabelle[3].aktiv = 1;
    setBusByte(0, 7, 0x11);
    setBusByte(3, 7, 0x00);  // what the bus's never-drawn cell holds already
    BusMonitorFensterPr();
    ASSERT_TRUE(plat::windowExists(kBusMonitorFenster));
    for (const AuftragDaten& a : queued()) runCommand(a);
    clearCommandLists();
    clickGadget(kBusMonitorBusErster + 3);
    {
        std::atomic<bool> held{false}, release{false};
        std::thread painter([&] {
            plat::DrawPass pass(kBusMonitorBild);
            held = pass.ok();
            while (!release) std::this_thread::yield();
        });
        while (!held) std::this_thread::yield();
        for (const AuftragDaten& a : queued()) runCommand(a);
        clearCommandLists();
        release = true;
        painter.join();
    }
    EXPECT_EQ(busMonitorBus.load(), 3);
    passes(3);
    EXPECT_TRUE(views::differences().empty());
    const QImage shown = plat::imageCopy(kBusMonitorBild);
    BusMonitorZeichnenPr();
    EXPECT_TRUE(shown == plat::imageCopy(kBusMonitorBild)) << "the canvas kept bus 0's bits";
    BusMonitorFensterPr();
    BusZuordnungTabelle[3].aktiv = 0;
}

TEST_F(OperatingWindows, AddressWatchAccepts0And111AndRefuses112) {
    AdressBeobachtungFensterPr();
    ASSERT_TRUE(plat::windowExists(kAdressBeobachtungFenster));
    for (const char* a : {"0", "111"}) {
        plat::setGadgetText(kAdressBeobachtungAdresse, a);
        clickGadget(kAdressBeobachtungSetzen);
        EXPECT_EQ(beobachteteAdresse.load(), plat::parseIntPrefix(a));
    }
    EXPECT_TRUE(calls_.empty());
    plat::setGadgetText(kAdressBeobachtungAdresse, "112");
    clickGadget(kAdressBeobachtungSetzen);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].title, languageFileText(468));
    EXPECT_EQ(calls_[0].text, languageFileText(469));
    EXPECT_EQ(beobachteteAdresse.load(), 111);
}

// The address watch's "Close" button closes the window, as Ctrl+D and the close box do.
TEST_F(OperatingWindows, AddressWatchCloseButtonClosesIt) {
    AdressBeobachtungFensterPr();
    ASSERT_TRUE(plat::windowExists(kAdressBeobachtungFenster));
    EXPECT_EQ(plat::gadgetText(kAdressBeobachtungSchliessen), languageFileText(464));
    clickGadget(kAdressBeobachtungSchliessen);
    passes(3);
    EXPECT_FALSE(plat::windowExists(kAdressBeobachtungFenster));
}

TEST_F(OperatingWindows, HandheldWindowsShowEmptyLists) {
    ClientListeFensterPr();
    ASSERT_TRUE(plat::windowExists(kClientListeFenster));
    EXPECT_EQ(plat::countGadgetItems(91), 8);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(plat::gadgetItemText(91, r, 0), "") << r;
    // Entry n fills row n - 1 and names its number; flag 0 leaves the list as it is.
    ClientListe = {{"alpha", 7, 0}, {"beta", 9, 1}};
    ClientListeFuellenPr(0);
    EXPECT_EQ(plat::gadgetItemText(91, 0, 0), "");
    ClientListeFuellenPr(1);
    EXPECT_EQ(plat::countGadgetItems(91), 8);
    EXPECT_EQ(plat::gadgetItemText(91, 1, 0), "beta");
    EXPECT_EQ(plat::gadgetItemText(91, 1, 1), "9");
    EXPECT_EQ(plat::gadgetItemText(91, 1, 2), "2");
    EXPECT_EQ(plat::gadgetItemText(91, 0, 2), "1");
    EXPECT_FALSE(plat::gadgetItemState(91, 0));
    EXPECT_TRUE(plat::gadgetItemState(91, 1));
    EXPECT_EQ(plat::gadgetItemText(91, 2, 0), "");
    ClientListe.clear();
    ClientListeFensterPr();
    EXPECT_FALSE(plat::windowExists(kClientListeFenster));
    HandreglerInfoFensterPr();
    ASSERT_TRUE(plat::windowExists(kHandreglerInfoFenster));
    EXPECT_EQ(plat::gadgetText(5200), languageFileText(679));
    EXPECT_EQ(plat::gadgetText(5201), languageFileText(679));
    HandreglerInfoFensterPr();
    EXPECT_FALSE(plat::windowExists(kHandreglerInfoFenster));
}

// The diagram's drawing of one object queues its state for the enabled serial handheld; a
// turnout, signal, LED or block keeps only its newest notification, push buttons all of theirs.
TEST_F(OperatingWindows, DrawingQueuesHandheldNotifications) {
    auto first = [](auto inUse, size_t size) {
        for (int n = 1; n < static_cast<int>(size); ++n)
            if (inUse(n)) return n;
        return 0;
    };
    const int weiche = first([](int n) { return turnoutInUse(n); }, WeicheTabelle.size());
    const int signal =
        first([](int n) { return signalInUse(n) && SignalTabelle[static_cast<size_t>(n)].ersteZelle >= 1; },
              SignalTabelle.size());
    // A block with one segment, a push button and an LED with one cell each.
    const int block = 1, taster = 1, led = 1;
    ASSERT_GT(BlockTabelle.size(), 1u);
    const BlockDaten blockAlt = BlockTabelle[block];
    const int16_t blockAnzahlAlt = blockCount;
    if (blockCount < block) blockCount = block;
    BlockSegmentListe.push_back({10, 60, 60, 60});
    BlockTabelle[block].ersterSegment = static_cast<int32_t>(BlockSegmentListe.size() - 1);
    BlockTabelle[block].segmentAnzahl = 1;
    BlockTabelle[block].zustand = 2;
    ASSERT_GT(TasterTabelle.size(), 1u);
    ASSERT_GT(LedTabelle.size(), 1u);
    const TasterDaten tasterAlt = TasterTabelle[taster];
    const LedDaten ledAlt = LedTabelle[led];
    ButtonCell tz;
    tz.x = tz.y = 20;
    tz.taster = taster;
    TasterZellenListe.push_back(tz);
    TasterTabelle[taster].ersteZelle = static_cast<int32_t>(TasterZellenListe.size() - 1);
    TasterTabelle[taster].zellenAnzahl = 1;
    TasterTabelle[taster].zustand = 1;
    LedCell lz;
    lz.x = lz.y = 40;
    lz.led = led;
    LedZellenListe.push_back(lz);
    LedTabelle[led].ersteZelle = static_cast<int32_t>(LedZellenListe.size() - 1);
    LedTabelle[led].zellenAnzahl = 1;
    LedTabelle[led].zustand = 1;
    ASSERT_GT(weiche, 0);

    WeichenZeichnenEinzelnPr(weiche, 1, 1, 1);
    EXPECT_TRUE(HandreglerMeldungListe.empty());  // no handheld enabled: nothing queued

    bluetoothHandregler.aktiviert = 1;
    WeicheTabelle[static_cast<size_t>(weiche)].lage = 0;
    WeichenZeichnenEinzelnPr(weiche, 1, 1, 1);
    WeicheTabelle[static_cast<size_t>(weiche)].lage = 1;
    WeichenZeichnenEinzelnPr(weiche, 1, 1, 1);
    if (signal > 0) {  // the sample layout may have no signal on the diagram
        SignalTabelle[static_cast<size_t>(signal)].bild = 2;
        SignalZeichnenEinzelnPr(signal, 1);
        SignalZeichnenEinzelnPr(signal, 1);
    }
    BlockZeichnenPr(block, FarbTabelle[ColBlockFree], 1);
    TasterZeichnenEinzelnPr(taster, 1);
    TasterZeichnenEinzelnPr(taster, 1);
    LedZeichnenPr(led, 1, 0);
    LedZeichnenPr(led, 1, 0);
    bluetoothHandregler.aktiviert = 0;
    TasterZellenListe.pop_back();
    TasterTabelle[taster] = tasterAlt;
    LedZellenListe.pop_back();
    LedTabelle[led] = ledAlt;
    BlockSegmentListe.pop_back();
    BlockTabelle[block] = blockAlt;
    blockCount = blockAnzahlAlt;

    struct Seen {
        int code, object, state;
        bool operator==(const Seen& o) const {
            return code == o.code && object == o.object && state == o.state;
        }
    };
    std::vector<Seen> seen;
    for (const HandreglerMeldungDaten& m : HandreglerMeldungListe)
        seen.push_back({m.code, m.objekt, m.zustand});
    HandreglerMeldungListe.clear();
    // The block's drawing repaints the objects on it, which queue their own notifications too.
    auto count = [&](int code, int object) {
        return std::count_if(seen.begin(), seen.end(),
                             [&](const Seen& x) { return x.code == code && x.object == object; });
    };
    EXPECT_EQ(count(120, weiche), 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{120, weiche, 1}), seen.end());
    if (signal > 0) {
        EXPECT_EQ(count(121, signal), 1);
        EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{121, signal, 2}), seen.end());
    }
    EXPECT_EQ(count(125, block), 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{125, block, 2}), seen.end());
    EXPECT_GE(count(122, taster), 2);
    EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{122, taster, 1}), seen.end());
    EXPECT_EQ(count(123, led), 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{123, led, 1}), seen.end());
}

// ---- bit setter with the server ----------------------------------------------------------

class BitSetter : public InstalledDesk {
  protected:
    void SetUp() override {
        enter("rxv_bitsetter");
        desktest::answerRequesters(plat::IdYes);
        clearBusImage();
        for (auto& row : StellerTabelle) row[0] = row[1] = row[2] = 0;
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        ASSERT_TRUE(runStartUp());
        ASSERT_TRUE(ServerVerbunden.load());
    }
    void TearDown() override {
        InstalledDesk::TearDown();
        peer_.stop();
    }
    // Row 2 of the opened window: bus 1, address 40, switched on by its button.
    static void switchRow2OnAt40() {
        StellerFensterPr();
        ASSERT_TRUE(plat::windowExists(kStellerFenster));
        plat::setGadgetState(436, 1);
        plat::setGadgetState(440, 40);
        clickGadget(444);
        ASSERT_TRUE(runUntil([] { return allRun() && StellerTabelle[2][2] == 1; }));
    }
    static int entries(int row, int bus, int address) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit)
            forEachAddressEntry(bus, address, bit, [&](const AdressEintragDaten& e) {
                if (e.art == ObjektTypSteller && e.nummer == row) ++n;
            });
        return n;
    }
    ServerPeer peer_;
};

TEST_F(BitSetter, RowOnBitPressServerValueAndReopening) {
    switchRow2OnAt40();
    EXPECT_EQ(entries(2, 1, 40), 8);

    // Bit button "3" of row 2 while the address holds 0: 4 goes to the server.
    const size_t from = peer_.receivedCount();
    passes(3);  // the worker's showing of the row's bits reaches the buttons first
    queuedClick(kStellerBitErster + 8 + 2);
    ASSERT_EQ(plat::gadgetState(kStellerBitErster + 8 + 2), 1);
    ASSERT_TRUE(runUntil([] { return busByte(1, 40) == 4; })) << busByte(1, 40);
    const int i = peer_.waitFor(
        [](const Msg& m) { return static_cast<uint8_t>(m[0]) == 21 && static_cast<uint8_t>(m[1]) == 40; },
        3000, from);
    ASSERT_GE(i, 0);
    EXPECT_EQ(static_cast<uint8_t>(peer_.received()[static_cast<size_t>(i)][2]), 4);

    // A server value moves the buttons (after the echo hold-off).
    plat::sleepMs(250);
    peer_.sendBusData(1, 40, 0x81);
    EXPECT_TRUE(runUntil([] {
        return plat::gadgetState(kStellerBitErster + 8 + 0) == 1 &&
               plat::gadgetState(kStellerBitErster + 8 + 7) == 1 &&
               plat::gadgetState(kStellerBitErster + 8 + 2) == 0;
    }));

    // Closing deregisters, reopening comes back on and registered.
    StellerFensterPr();
    ASSERT_TRUE(runUntil(allRun));
    EXPECT_EQ(entries(2, 1, 40), 0);
    StellerFensterPr();
    ASSERT_TRUE(runUntil(allRun));
    EXPECT_EQ(entries(2, 1, 40), 8);
    EXPECT_EQ(plat::gadgetState(444), 1);

    // Editing the address of the switched-on row switches it off and removes its registrations.
    plat::setGadgetState(440, 41);
    queueBitSetterRowChange(440);
    ASSERT_TRUE(runUntil([] { return allRun() && StellerTabelle[2][2] == 0; }));
    EXPECT_EQ(entries(2, 1, 40), 0);
    EXPECT_EQ(plat::gadgetState(444), 0);
}

// Another address chosen in a switched-on row shows at once as the user left it: the row off,
// its buttons showing the new address's bits; the next press of its switch, made before the
// worker got to the edit, switches the row on at the new address.
TEST_F(BitSetter, ANewAddressInASwitchedOnRowShowsItsBitsAndTheNextSwitchCounts) {
    switchRow2OnAt40();
    stopWorker();  // the worker lags behind the user from here on
    passes(3);     // what it showed of the row has reached the widgets
    setBusByte(1, 41, 0x81);
    plat::setGadgetState(440, 41);
    plat::postEvent({plat::EventGadget, kStellerFenster, 440, plat::EtComboSelect, 0, 0});
    ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
    passes(3);  // what the edit showed has reached the widgets before the user clicks again
    EXPECT_EQ(plat::gadgetState(444), 0);
    EXPECT_EQ(plat::gadgetState(kStellerBitErster + 8 + 0), 1);
    EXPECT_EQ(plat::gadgetState(kStellerBitErster + 8 + 7), 1);
    clickGadget(444);
    ASSERT_TRUE(runUntil([] { return plat::pendingEvents() == 0; }));
    ASSERT_EQ(plat::gadgetState(444), 1);
    startWorker();
    ASSERT_TRUE(runUntil([] { return allRun() && StellerTabelle[2][2] == 1 && StellerTabelle[2][1] == 41; }))
        << StellerTabelle[2][0] << ":" << StellerTabelle[2][1] << " on " << StellerTabelle[2][2];
    EXPECT_EQ(entries(2, 1, 41), 8);
    EXPECT_EQ(entries(2, 1, 40), 0);
    EXPECT_EQ(plat::gadgetState(444), 1);
}

// A bit pressed while the worker lags shows the press: the boxes follow the bus image again only
// once the worker has written the bit into it.
TEST_F(BitSetter, ABitPressedWhileTheWorkerLagsStaysPressed) {
    switchRow2OnAt40();
    stopWorker();
    passes(3);
    clickGadget(kStellerBitErster + 8 + 2);
    passes(10);  // the main loop's refreshes while the command waits
    EXPECT_EQ(plat::gadgetState(kStellerBitErster + 8 + 2), 1);
    startWorker();
    ASSERT_TRUE(runUntil([] { return allRun() && busByte(1, 40) == 4; })) << busByte(1, 40);
    passes(3);
    EXPECT_EQ(plat::gadgetState(kStellerBitErster + 8 + 2), 1);
}

bool idle() {
    return plat::pendingEvents() == 0 && allRun();
}

// A user types the address into row 2's list, presses Enter and then the row's switch: the row is
// on at that address (the list's losing the focus to the switch is no edit that takes the switch
// back up). A bit press of row 3, which is off, is refused with a line: nothing is written or
// sent, and the box shows the bus image's bit again.
TEST_F(BitSetter, ATypedAddressIsSwitchedOnAndAnOffRowRefusesItsBits) {
    MeldungFensterPr();
    StellerFensterPr();
    ASSERT_TRUE(plat::windowExists(kStellerFenster));
    ASSERT_TRUE(runUntil(idle));
    QWidget* list = plat::gadgetWidget(440);
    ASSERT_NE(list, nullptr);
    plat::activateWindow(kStellerFenster);
    list->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(list, '4');
    QTest::keyClick(list, '0');
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(runUntil(idle));
    clickGadget(444);
    ASSERT_TRUE(runUntil(idle));
    EXPECT_EQ(StellerTabelle[2][1], 40);
    EXPECT_EQ(StellerTabelle[2][2], 1);
    EXPECT_EQ(plat::gadgetState(444), 1);
    EXPECT_EQ(entries(2, 0, 40), 8);

    // Row 3, off, shows the byte its lists name (bus 0, address 0) when it changes.
    withWorkerStopped([] { setBusByte(0, 0, 0x03); });
    passes(3);
    EXPECT_EQ(plat::gadgetState(kStellerBitErster + 16 + 0), 1);
    const size_t from = peer_.receivedCount();
    const int box = kStellerBitErster + 16 + 2;  // row 3, bit "3"
    clickGadget(box);
    // The worker refuses the press; the box shows the bus image's bit again after that.
    EXPECT_TRUE(runUntil([] { return idle() && plat::gadgetState(box) == 0; }));
    EXPECT_EQ(plat::gadgetState(kStellerBitErster + 16 + 1), 1);
    EXPECT_EQ(busByte(0, 0), 0x03);
    EXPECT_TRUE(desktest::messageLogged(plat::trimBlanks(languageFileText(247))));
    passes(5);
    const std::vector<Msg> sent = peer_.received();
    for (size_t i = from; i < sent.size(); ++i) EXPECT_NE(static_cast<uint8_t>(sent[i][0]), 20) << i;
}

// The user switches row 2 on and presses one of its bits at once, while the worker lags: the
// press follows the switch pressed before it, and the bit is written once the row is on. Switched
// off and pressed at once, the press is refused with a line, and nothing is written.
TEST_F(BitSetter, ABitPressRightAfterTheSwitchCountsAsTheSwitchLeftTheRow) {
    MeldungFensterPr();
    StellerFensterPr();
    ASSERT_TRUE(plat::windowExists(kStellerFenster));
    plat::setGadgetState(436, 1);
    plat::setGadgetState(440, 40);
    ASSERT_TRUE(runUntil(idle));
    const auto pressRightAfterTheSwitch = [](int bit) {
        stopWorker();
        passes(3);
        clickGadget(444);
        clickGadget(kStellerBitErster + 8 + bit);
        passes(3);
        startWorker();
    };
    pressRightAfterTheSwitch(2);
    ASSERT_TRUE(runUntil([] { return idle() && busByte(1, 40) == 4; })) << busByte(1, 40);
    EXPECT_EQ(StellerTabelle[2][2], 1);
    EXPECT_FALSE(desktest::messageLogged(plat::trimBlanks(languageFileText(247))));

    pressRightAfterTheSwitch(3);
    ASSERT_TRUE(runUntil([] { return idle() && StellerTabelle[2][2] == 0; }));
    EXPECT_TRUE(runUntil([] { return idle() && plat::gadgetState(kStellerBitErster + 8 + 3) == 0; }));
    EXPECT_EQ(busByte(1, 40), 4);
    EXPECT_TRUE(desktest::messageLogged(plat::trimBlanks(languageFileText(247))));
}

}  // namespace

RXV_GUI_TEST_MAIN
