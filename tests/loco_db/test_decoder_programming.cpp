// Decoder programming of SX2, DCC and Motorola decoders through Durmalet's own start-up,
// against a decoder on the programming track: single values, the parameter and CV lists, the
// function mapping, the identification, cancel and the refusals.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QPointer>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>

#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/views.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/support/decoder_peer.h"
#include "tests/support/gui_test_main.h"

namespace {

locodb::LocoEntry loco(const std::string& name, int address, int system, const std::string& type = "") {
    locodb::LocoEntry e;
    e.name = name;
    e.sxAddress = static_cast<int16_t>(address);
    e.decoderSystem = static_cast<uint8_t>(system);
    e.text14 = type;
    if (system != 0) {
        e.addressAt97 = 1;
        e.secondAddress = static_cast<int16_t>(address);
    }
    return e;
}

std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string P(int n) {
    return ProgTextTabelle[n];
}

std::string U(int n) {
    return lokDbText(n);
}

class Programming : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rxv_programming_XXXXXX";
        folder_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_Prog_V4.Lang_DE", "LokDB_DecoderSystem_1.dat",
                              "LokDB_DecoderSystem_2.dat", "Setup_V4.Lang_DE", "RX_PREF_Alle_Client_V3.pref"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::filesystem::current_path(folder_);
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            plat::RequesterAnswer a;
            if (c.kind == plat::RequesterKind::SaveFile) {
                a.code = plat::IdOk;
                a.text = exportPath;
                return a;
            }
            asked.push_back(c.title + "|" + c.text);
            a.code = (c.flags & 0xF) == plat::MbOkCancel ? plat::IdOk : answer;
            return a;
        });
    }
    void TearDown() override {
        noCancel();
        // A helper whose operation ended before its last tick must not run into the next test
        // (its step reads this test's locals).
        for (QPointer<QTimer>& t : timers_)
            if (t) delete t.data();
        timers_.clear();
        for (int w : {24, 27, 28, 26, 29, 23, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        decoderpeer::disconnectKcu();
        stopInterfaceThread(true);
        Sprache = 1;
        plat::setRequesterAnswerHook(nullptr);
        guitest::settle();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Starts the program showing `shown` and lets the interface run with a KCU.
    void start(const locodb::LocoEntry& shown) { start(std::vector<locodb::LocoEntry>{shown}, shown.name); }
    // The same on a database of `locos`, showing the one named.
    void start(const std::vector<locodb::LocoEntry>& locos, const std::string& shown) {
        std::string bytes(locos.size() * locodb::kRecordSize, '\0');
        for (size_t i = 0; i < locos.size(); ++i) {
            std::array<float, 32> points{};
            locodb::encodeEntry(locos[i], points,
                                reinterpret_cast<uint8_t*>(&bytes[i * locodb::kRecordSize]));
        }
        std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        ASSERT_TRUE(lokDbStartUp(shown));
        guitest::settle();
        ASSERT_TRUE(decoderpeer::connectKcu(peer, true));
        waitForBlocks();
        asked.clear();
    }
    // The exchange has taken the KCU's first status blocks.
    void waitForBlocks() {
        for (int i = 0; i < 200 && PortTabelle[1].zustand != PortZustandLaeuft; ++i) guitest::settle(10);
        guitest::settle(300);  // the status bar has shown the running port
    }
    void loop(int passes = 10) {
        for (int i = 0; i < passes; ++i) eventLoopPass(5);
    }
    void click(int gadget) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QTest::mouseClick(w, Qt::LeftButton);
        loop();
    }
    // Runs `step` every 20 ms from inside the operation's own waits, driven by what the windows
    // show rather than by the clock, until it returns true. A guard of 30 s only ends a wait
    // that fails: then `giveUp` runs once (it ends the operation's wait, so the test can fail).
    void whileWaiting(
        std::function<bool()> step, std::function<void()> giveUp = [] {}) {
        auto* timer = new QTimer;
        timers_.emplace_back(timer);
        auto guard = std::make_shared<QElapsedTimer>();
        guard->start();
        QObject::connect(timer, &QTimer::timeout, [timer, guard, step, giveUp] {
            const bool expired = guard->hasExpired(30000);
            if (expired) giveUp();
            if (expired || step()) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(20);
    }
    // Clicks a gadget of a window from inside the operation's waits, once the window is there,
    // and again every 200 ms while it stays: a window that drops the input that came before it
    // waits gets the click again. Done when the window has gone.
    void clickWhenThere(int window, int gadget) {
        auto ticks = std::make_shared<int>(0);
        whileWaiting([=] {
            if (!plat::windowExists(window)) return *ticks > 0;
            QWidget* w = plat::gadgetWidget(gadget);
            if (w && (*ticks)++ % 10 == 0) QTest::mouseClick(w, Qt::LeftButton);
            return false;
        });
    }
    void clickCell(int gadget, int row, int column) {
        auto* tree = static_cast<QTreeWidget*>(plat::gadgetWidget(gadget));
        ASSERT_NE(tree, nullptr);
        const QRect r = tree->visualRect(tree->model()->index(row, column));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        loop();
    }
    std::string cell(int row, int column) { return plat::gadgetItemText(1264, row, column); }
    Qt::Alignment cellAlignment(int row, int column) {
        auto* tree = static_cast<QTreeWidget*>(plat::gadgetWidget(1264));
        if (!tree || !tree->topLevelItem(row)) return {};
        return Qt::Alignment(tree->topLevelItem(row)->textAlignment(column)) & Qt::AlignHorizontal_Mask;
    }
    int rowOf(const std::string& first) {
        for (int r = 0; r < plat::countGadgetItems(1264); ++r)
            if (cell(r, 0) == first) return r;
        return -1;
    }
    // The row whose first column is `first` chosen and read from the decoder (button 1265); what
    // the read put into `column` (3 in the parameter list, 2 in the CV list).
    std::string readRow(const std::string& first, int column = 3) {
        plat::setGadgetState(1264, rowOf(first));
        click(1265);
        return cell(rowOf(first), column);
    }
    std::vector<decoderpeer::Served> writes() {
        std::vector<decoderpeer::Served> w;
        for (const auto& s : peer.served())
            if (s.command == 0xCA || s.command == 0xCB || s.command == 0xCE) w.push_back(s);
        return w;
    }

    // The user presses cancel on window 23 while the interface thread holds request number
    // `request` (0 the first of the operation) at `point`: before its frame goes out, or with
    // its answer read and not yet stored. The thread goes on once the request is withdrawn.
    void cancelAt(KcuServingPoint point, int request = 0) {
        held = false;
        auto left = std::make_shared<std::atomic<int>>(request);
        setKcuServingHook([this, point, left](KcuServingPoint p) {
            if (p != point || (*left)-- != 0) return;
            held = true;
            for (int i = 0; i < 5000 && progSelector() != 0; ++i) plat::sleepMs(1);
            held = false;
        });
        cancelTimer.disconnect();
        QObject::connect(&cancelTimer, &QTimer::timeout, [this] {
            QWidget* cancel = plat::gadgetWidget(1276);
            if (!held || !plat::windowExists(23) || !cancel) return;
            QTest::mouseClick(cancel, Qt::LeftButton);
            cancelTimer.stop();
        });
        cancelTimer.start(5);
    }
    void noCancel() {
        cancelTimer.stop();
        setKcuServingHook(nullptr);
    }

    std::string folder_;
    std::vector<QPointer<QTimer>> timers_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
    int answer = plat::IdYes;
    std::string exportPath;
    decoderpeer::DecoderPeer peer;
    std::atomic<bool> held{false};
    QTimer cancelTimer;
};

// A programming frame (command, the number's digit pairs, the value when given).
bool same(const decoderpeer::Served& s, std::vector<int> bytes) {
    return s.command == bytes[0] && s.d1 == bytes[1] && s.d2 == bytes[2] &&
           (bytes.size() < 4 || s.d3 == bytes[3]);
}

TEST_F(Programming, EveryOperationRefusesWithoutInterfaceOrKcu) {
    start(loco("E 10", 10, 1));
    const struct { int running, kcu, text; } cases[] = {{0, 0, 335}, {0, 1, 335}, {1, 0, 433}};
    for (const auto& c : cases) {
        SchnittstelleLaeuft = static_cast<int8_t>(c.running);
        guitest::settle(20);
        lokdb::KcuVorhanden = static_cast<int8_t>(c.kcu);
        for (int op = 0; op <= 16; ++op) {
            asked.clear();
            DecoderProgrammierenPr(op, 0);
            EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + U(c.text)}) << op;
        }
        EXPECT_FALSE(plat::windowExists(26));
        EXPECT_FALSE(plat::windowExists(29));
    }
    EXPECT_TRUE(peer.served().empty());
}

TEST_F(Programming, TestControllerOpenRefusesAfterSwitchingThePowerOff) {
    start(loco("E 10", 10, 1));
    peer.trackPower = true;
    guitest::settle(50);
    plat::openWindow(24, 0, 0, 100, 100, "", plat::WinTitleBar);
    plat::useGadgetList(kLokDbFenster);
    DecoderProgrammierenPr(DecoderProgAdresseLesen, 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], U(334) + "|" + U(336) + "\n" + U(337));
    EXPECT_EQ(asked[1], P(470) + "|" + P(376));
    EXPECT_EQ(peer.commands().size(), 0u);  // 127 = 0 was queued, no programming command
    EXPECT_TRUE(peer.served().empty());
    plat::closeWindow(24);
}

TEST_F(Programming, Sx2AddressReadJoinsTheTwoParameters) {
    start(loco("E 10", 10, 1));
    peer.set(0xC2, 1, 34);
    peer.set(0xC2, 2, 12);
    click(1250);
    EXPECT_EQ(plat::gadgetText(1249), "1234");
    EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + U(346)});
    EXPECT_EQ(plat::gadgetText(1002), "1234");
    const auto s = peer.served();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(same(s[0], {0xC2, 0, 1}));
    EXPECT_TRUE(same(s[1], {0xC2, 0, 2}));
    EXPECT_EQ(AntwortBudgetMs, 350);
}

TEST_F(Programming, AddressWritesBySystem) {
    // SX2: both digit pairs, then parameter 3 = 112.
    start(loco("E 10", 10, 1));
    plat::setGadgetText(1249, "5");
    click(1251);
    auto w = writes();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_TRUE(same(w[0], {0xCA, 0, 1, 5}));
    EXPECT_TRUE(same(w[1], {0xCA, 0, 2, 0}));
    EXPECT_TRUE(same(w[2], {0xCA, 0, 3, 112}));
    EXPECT_TRUE(asked.empty());
    plat::closeWindow(kLokDbFenster);
    peer.clear();

    // DCC long address: CV 18 and CV 17 of 0xC4D2, then CV 29 is read; only a clear bit 0x20
    // asks, and Yes sets it.
    for (int cv29 : {0x06, 0x26}) {
        start(loco("BR 218", 18, 6));
        peer.clear();
        peer.set(0xC6, 29, cv29);
        plat::setGadgetText(1249, "1234");
        click(1251);
        w = writes();
        ASSERT_GE(w.size(), 2u);
        EXPECT_TRUE(same(w[0], {0xCE, 0, 18, 210}));
        EXPECT_TRUE(same(w[1], {0xCE, 0, 17, 196}));
        if (cv29 == 0x06) {
            EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + P(529)});
            ASSERT_EQ(w.size(), 3u);
            EXPECT_TRUE(same(w[2], {0xCE, 0, 29, 0x26}));
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(w.size(), 2u);
        }
        plat::closeWindow(kLokDbFenster);
    }
}

TEST_F(Programming, MotorolaAddressReadAndFailureCodes) {
    start(loco("V 60", 60, 7));
    peer.set(0xC3, 0, 42);
    click(1250);
    EXPECT_EQ(plat::gadgetText(1249), "42");
    EXPECT_TRUE(asked.empty());
    peer.refuse(0xC3, 0);
    click(1250);
    EXPECT_EQ(asked, std::vector<std::string>{plat::toUpperAscii(U(49)) + "|" + U(225) + " 5"});
}

TEST_F(Programming, SingleReadOfCv1WithLongAddressShowsTheNote) {
    start(loco("BR 218", 18, 6));
    peer.set(0xC6, 1, 3);
    peer.set(0xC6, 29, 0x26);
    plat::setGadgetState(1248, 0);
    click(1252);
    EXPECT_EQ(plat::gadgetText(1254), "3");
    EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + U(397)});
}

// The end finishes its talk with the KCU before it stops the interface thread that carries it:
// in programming mode the KCU is told to leave it, otherwise the central's command register is
// written 0 twice; both reach the unit.
TEST_F(Programming, TheEndTellsTheKcuBeforeItStopsTheThread) {
    for (const bool programmingMode : {true, false}) {
        SCOPED_TRACE(programmingMode ? "in programming mode" : "in operation");
        start(loco("E 10", 10, 1));
        if (programmingMode) {
            peer.set(0xC2, 5, 77);
            plat::setGadgetState(1248, 4);
            click(1252);
            ASSERT_EQ(plat::gadgetText(1254), "77");
            ASSERT_EQ(ProgModus, 1);
        }
        peer.clear();
        ProgrammBeendenPr();
        EXPECT_TRUE(lokDbEnded);
        EXPECT_FALSE(interfaceThreadExists());
        const std::vector<decoderpeer::Served> served = peer.served();
        if (programmingMode) {
            EXPECT_EQ(served.size(), 1u);
            EXPECT_TRUE(!served.empty() && served[0].command == 0);  // 0x83 0 0 0 0: leave programming mode
            EXPECT_EQ(ProgModus, 0);
            EXPECT_TRUE(peer.commands().empty());
        } else {
            EXPECT_TRUE(served.empty());
            EXPECT_EQ(peer.commands(), (std::vector<int>{0, 0}));
        }
        EXPECT_TRUE(BusSchreibListe.empty());
        decoderpeer::disconnectKcu();
    }
}

// The end asks about every value the user got and has not stored: values taken over (which only
// a save stores), values read and not taken over, a function mapping not written. Yes stores
// them, No drops them, Cancel keeps the program running with all of them (the next end asks
// again).
TEST_F(Programming, TheEndAsksAboutValuesNotStoredAndStoresThem) {
    enum { kList, kSave };  // the questions' titles: the programming list's, the form's
    struct End {
        std::vector<int> answers;  // in the order the end asks
        std::vector<int> titles;
    };
    const struct {
        const char* what;
        bool takenOver, mapped;
        std::vector<End> ends;  // the last one ends the program
        int stored;             // parameter 5 in the file
    } cases[] = {
        {"taken over: kept, then saved",
         true,
         false,
         {{{plat::IdCancel}, {kSave}}, {{plat::IdYes}, {kSave}}},
         17},
        {"read: kept, then dropped", false, false, {{{plat::IdCancel}, {kList}}, {{plat::IdNo}, {kList}}}, 0},
        {"read: taken over and saved", false, false, {{{plat::IdYes, plat::IdYes}, {kList, kSave}}}, 17},
        {"mapped: written, the values taken over dropped",
         true,
         true,
         {{{plat::IdYes, plat::IdNo}, {kList, kSave}}},
         0},
    };
    std::vector<std::string> titles;
    std::vector<int> answers;
    size_t next = 0;
    bool ending = false;
    plat::setRequesterAnswerHook([&](const plat::RequesterCall& q) {
        plat::RequesterAnswer a;
        a.code = plat::IdOk;  // the notes before the end
        if (!ending) return a;
        titles.push_back(q.title);
        // The form's question names the loco whose values wait, once.
        const std::string loco = lokDbText(484) + "E 10";
        if (q.title == lokDbText(480)) EXPECT_EQ(q.text.find(loco), q.text.rfind(loco)) << q.text;
        a.code = next < answers.size() ? answers[next++] : plat::IdOk;
        return a;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ending = false;
        start(loco("E 10", 10, 1, "SD18A"));
        click(1255);
        plat::setGadgetItemText(1264, rowOf("Par 005"), "017", 3);  // as read
        if (c.takenOver) click(1268);
        if (c.mapped) {
            click(1269);
            clickCell(1275, 0, 9);
        }
        peer.clear();
        for (size_t e = 0; e < c.ends.size(); ++e) {
            const bool last = e + 1 == c.ends.size();
            titles.clear();
            answers = c.ends[e].answers;
            next = 0;
            ending = true;
            ProgrammBeendenPr();
            ending = false;
            std::vector<std::string> expected;
            for (int t : c.ends[e].titles) expected.push_back(t == kList ? P(490) : lokDbText(480));
            EXPECT_EQ(titles, expected) << "end " << e;
            EXPECT_EQ(lokDbEnded.load(), last) << "end " << e;
            if (!last) {
                // Kept: the list still holds what was read.
                EXPECT_TRUE(plat::windowExists(26));
                EXPECT_EQ(cell(rowOf("Par 005"), 3), "017");
            }
        }
        const std::string bytes = readFile(locodb::kFileName);
        ASSERT_EQ(bytes.size(), size_t(locodb::kRecordSize));
        EXPECT_EQ(locodb::decodeEntry(reinterpret_cast<const uint8_t*>(bytes.data()), 0).params0[5],
                  c.stored);
        if (c.mapped) EXPECT_EQ(writes().size(), 1u) << "the mapping written to the decoder";
        decoderpeer::disconnectKcu();
    }
}

TEST_F(Programming, CancelWithdrawsTheRequest) {
    start(loco("E 10", 10, 1));
    peer.silent = true;
    guitest::settle(100);  // the block on its way is taken before the request
    plat::setGadgetState(1248, 4);
    clickWhenThere(23, 1276);
    click(1252);
    EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + P(540)});
    EXPECT_FALSE(plat::windowExists(23));
    peer.silent = false;
    guitest::settle(200);
    EXPECT_TRUE(peer.served().empty());  // nothing reaches the decoder after the cancel
    // The next request is served normally.
    peer.set(0xC2, 5, 77);
    click(1252);
    EXPECT_EQ(plat::gadgetText(1254), "77");
}

// A slow decoder: the user cancels a read whose frame went out and asks again at once. The old
// answer comes late; the new read is sent after it and shows the new answer, not the late one.
TEST_F(Programming, ReadCancelledOnASlowDecoderAndAskedAgain) {
    start(loco("E 10", 10, 1));
    peer.set(0xC2, 5, 77);
    peer.holdAnswers = true;
    plat::setGadgetState(1248, 4);
    whileWaiting([this] {
        QWidget* cancel = plat::gadgetWidget(1276);
        if (peer.heldAnswers() < 1 || !plat::windowExists(23) || !cancel) return false;
        QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    });
    click(1252);
    EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + P(540)});
    EXPECT_EQ(plat::gadgetText(1254), "");
    asked.clear();
    peer.set(0xC2, 5, 78);
    // The decoder answers the old frame once the new read waits, and the new one at once.
    whileWaiting([this] {
        if (!plat::windowExists(23)) return false;
        peer.holdAnswers = false;
        peer.releaseAnswers();
        return true;
    });
    click(1252);
    EXPECT_TRUE(asked.empty()) << (asked.empty() ? "" : asked[0]);
    EXPECT_EQ(plat::gadgetText(1254), "78");
    ASSERT_EQ(peer.served().size(), 2u);
    EXPECT_TRUE(same(peer.served()[1], {0xC2, 0, 5}));
}

TEST_F(Programming, MainTrackAndResetSayThatNothingWasSent) {
    start(loco("E 10", 10, 1));
    plat::setGadgetState(1248, 4);
    plat::setGadgetText(1254, "9");
    peer.trackPower = true;
    guitest::settle(50);
    click(1253);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], P(470) + "|" + P(532));
    ASSERT_EQ(HauptgleisAuftragListe.size(), 1u);
    EXPECT_EQ(HauptgleisAuftragListe[0].kind, 122);
    EXPECT_EQ(HauptgleisAuftragListe[0].parameter2, 5);
    EXPECT_EQ(HauptgleisAuftragListe[0].value, 9);
    asked.clear();
    answer = plat::IdNo;  // not on the main track: written on the programming track
    click(1253);
    answer = plat::IdYes;
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_TRUE(same(writes()[0], {0xCA, 0, 5, 9}));

    peer.trackPower = false;
    guitest::settle(50);
    click(1255);
    asked.clear();
    click(1270);
    EXPECT_EQ(asked, (std::vector<std::string>{P(470) + "|" + U(329) + "?", P(470) + "|" + P(533)}));
    EXPECT_EQ(writes().size(), 1u);
}

TEST_F(Programming, ParameterWindowRowsAndValueWindow) {
    start(loco("E 10", 10, 1, "SD18A"));
    click(1255);
    ASSERT_TRUE(plat::windowExists(26));
    EXPECT_EQ(cell(0, 0), "Par 001");
    EXPECT_EQ(cell(106, 0), "");  // the separator
    EXPECT_EQ(cell(107, 0), "Par 311");
    EXPECT_EQ(plat::countGadgetItems(1264), 106 + 1 + 67);
    EXPECT_EQ(cellAlignment(0, 0), Qt::AlignHCenter);
    EXPECT_EQ(cellAlignment(0, 1), Qt::AlignLeft);
    const int maker = rowOf("Par 101");
    EXPECT_EQ(cell(maker, 4), U(430));
    EXPECT_EQ(cell(maker, 5), U(430));
    EXPECT_EQ(FunktionsStartZeile, 60);

    // A read-only row is not edited.
    plat::setGadgetState(1264, maker);
    click(1271);
    EXPECT_FALSE(plat::windowExists(28));
    EXPECT_TRUE(asked.empty());

    // Above the limit (99) the field is emptied at once; a valid entry is written and read back.
    plat::setGadgetState(1264, 0);
    // "150" is typed once window 28 is there, and typed again while it stands unanswered (the
    // window's opening drops what came before its wait); "42" once the field was emptied; OK
    // once "42" stands. Cancel ends a wait that fails.
    bool emptied = false;
    int stage = 0, ticks = 0;
    whileWaiting(
        [&] {
            QWidget* w = plat::gadgetWidget(1277);
            if (!plat::windowExists(28) || !w) return stage > 0;
            const std::string text = plat::gadgetText(1277);
            if (stage == 0 || (stage == 1 && text == "150" && ++ticks % 10 == 0)) {
                w->setFocus();
                QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(w, "150");
                stage = 1;
            } else if (stage == 1 && text.empty()) {
                emptied = true;
                QTest::keyClicks(w, "42");
                stage = 2;
            } else if (stage == 2 && text == "42") {
                QTest::mouseClick(plat::gadgetWidget(1278), Qt::LeftButton);
                stage = 3;
            }
            return false;
        },
        [] {
            if (QWidget* cancel = plat::gadgetWidget(1279)) QTest::mouseClick(cancel, Qt::LeftButton);
        });
    click(1271);
    EXPECT_TRUE(emptied);
    EXPECT_EQ(asked, std::vector<std::string>{P(490) + "|" + U(339)});
    EXPECT_FALSE(plat::windowExists(28));
    ASSERT_EQ(writes().size(), 1u);
    EXPECT_TRUE(same(writes()[0], {0xCA, 0, 1, 42}));
    EXPECT_EQ(cell(0, 3), "042");
}

// The value window waits for its own buttons; what the user does in the form meanwhile is
// handled once it has closed: a delay typed there beyond its range is refused then.
TEST_F(Programming, InputElsewhereWhileTheValueWindowWaitsIsHandledAfterIt) {
    start(loco("E 10", 10, 1, "SD18A"));
    click(1255);
    plat::setGadgetState(1264, 0);
    bool typed = false;
    whileWaiting([&] {
        if (!plat::windowExists(28) || !plat::gadgetWidget(1279)) return typed;
        QWidget* delay = plat::gadgetWidget(1004);
        delay->setFocus();
        QTest::keyClick(delay, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(delay, "999");
        typed = true;
        QTest::mouseClick(plat::gadgetWidget(1279), Qt::LeftButton);
        return false;
    });
    click(1271);
    ASSERT_TRUE(typed);
    EXPECT_FALSE(plat::windowExists(28));
    EXPECT_EQ(plat::gadgetText(1004), "");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), U(101) + "|" + U(137) + "254" + U(136));
}

TEST_F(Programming, ReadAllTakeOverAndExport) {
    start(loco("E 10", 10, 1, "SD18A"));
    click(1255);
    peer.set(0xC2, 373, 9);
    peer.set(0xC2, 374, 0);
    peer.set(0xC2, 376, 3);
    peer.set(0xC2, 377, 4);
    const int first = rowOf("Par 373");
    plat::setGadgetState(1264, first);
    click(1267);
    EXPECT_EQ(cell(first - 1, 3), "");  // rows before the selected one are not read
    EXPECT_EQ(cell(first, 3), "009");
    EXPECT_EQ(cell(first + 1, 3), "000");
    EXPECT_EQ(cell(first + 2, 3), U(429));  // parameter 375 fails
    EXPECT_EQ(cell(first + 4, 3), "004");
    EXPECT_EQ(peer.served().size(), 5u);
    EXPECT_EQ(AntwortBudgetMs, 350);
    EXPECT_TRUE(plat::gadgetEnabled(1062));

    // Take-over: into the list, the table and the loco, never parameter 100.
    plat::setGadgetItemText(1264, rowOf("Par 005"), "17", 3);
    plat::setGadgetItemText(1264, rowOf("Par 100"), "077", 3);
    LokAngezeigt = 1;
    click(1268);
    EXPECT_EQ(cell(rowOf("Par 005"), 2), "017");
    EXPECT_EQ(ParTextTabelle[5][3], "017");
    const LokDbEintragDaten& e = LokDbListe[static_cast<size_t>(LokDbAktuell)];
    EXPECT_EQ(e.params0[5], 17);
    EXPECT_EQ(e.params0[100], 0);
    EXPECT_EQ(e.params311[373 - 311], 9);
    EXPECT_EQ(cell(first + 2, 2), "000");  // a failed read is not taken over
    EXPECT_EQ(asked, std::vector<std::string>{P(490) + "|" + P(496) + "\n" + P(497)});

    exportPath = folder_ + "/liste.txt";
    click(1274);
    const std::string text = plat::cp1252ToUtf8(readFile(exportPath));
    const std::string head = U(413) + "E 10\r\n\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("\r\nPar 005,  17,  " + plat::trimBlanks(ParTextTabelle[5][0]) + "\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nPar 001,  " + U(415) + ",  " + plat::trimBlanks(ParTextTabelle[1][0]) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Par 311"), std::string::npos);  // ends at the separator row

    // Opened anew, the list shows what the loco now holds, beyond parameter 103 too.
    click(1255);
    click(1255);
    ASSERT_TRUE(plat::windowExists(26));
    EXPECT_EQ(cell(rowOf("Par 005"), 2), "017");
    EXPECT_EQ(cell(rowOf("Par 373"), 2), "009");
}

TEST_F(Programming, CvListWriteSkipsProtectedRows) {
    start(loco("BR 218", 18, 6));
    click(1255);
    ASSERT_TRUE(plat::windowExists(29));
    EXPECT_EQ(cell(0, 0), "CV 001");
    EXPECT_EQ(plat::countGadgetItems(1264), 150);
    EXPECT_EQ(cellAlignment(149, 0), Qt::AlignHCenter);
    EXPECT_EQ(cellAlignment(149, 1), Qt::AlignLeft);
    const struct {
        const char* row;
        const char* value;
    } rows[] = {{"CV 001", "003"},   {"CV 007", "001"}, {"CV 008", "097"}, {"CV 128", "005"},
                {"CV 029", nullptr}, {"CV 002", "  "},  {"CV 003", "012"}};
    for (const auto& r : rows) plat::setGadgetItemText(1264, rowOf(r.row), r.value ? r.value : U(429), 2);
    click(1272);
    const auto w = writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_TRUE(same(w[0], {0xCE, 0, 1, 3}));
    EXPECT_TRUE(same(w[1], {0xCE, 0, 3, 12}));
    EXPECT_EQ(cell(rowOf("CV 029"), 2), U(429));  // every cell shows its text again
    EXPECT_EQ(cell(rowOf("CV 008"), 2), "097");
}

TEST_F(Programming, FunctionMappingGridClicksAndWrite) {
    locodb::LocoEntry e10 = loco("E 10", 10, 1, "DH10A");
    for (size_t i = 0; i < 14; ++i) e10.params0[61 + i] = 5;  // stored with the loco
    start(e10);
    click(1255);
    const int r = rowOf("Par 061");
    for (int i = 0; i < 14; ++i) plat::setGadgetItemText(1264, r + i, "005", 3);  // as read
    click(1269);
    ASSERT_TRUE(plat::windowExists(27));
    EXPECT_EQ(plat::windowTitle(27), P(500) + lokDbText(473));
    EXPECT_EQ(plat::gadgetItemText(1275, 0, 1), "005");
    for (int c = 2; c <= 9; ++c)
        EXPECT_EQ(plat::gadgetItemText(1275, 0, c), c == 7 || c == 9 ? "X" : "") << c;

    auto* grid = static_cast<QTreeWidget*>(plat::gadgetWidget(1275));
    clickCell(1275, 0, 2);
    EXPECT_EQ(plat::gadgetItemText(1275, 0, 1), "133");
    EXPECT_EQ(grid->topLevelItem(0)->foreground(1).color(), QColor(255, 0, 0));
    clickCell(1275, 1, 2);
    clickCell(1275, 1, 2);  // twice: back to the stored value, black again
    EXPECT_EQ(plat::gadgetItemText(1275, 1, 1), "005");
    EXPECT_EQ(grid->topLevelItem(1)->foreground(1).color(), QColor(0, 0, 0));
    clickCell(1275, 2, 0);  // the label column is not a bit
    EXPECT_EQ(plat::gadgetItemText(1275, 2, 0), P(512));
    clickCell(1275, 3, 9);  // 005 -> 004

    peer.refuse(0xC2, 64);
    click(1273);
    const auto w = writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_TRUE(same(w[0], {0xCA, 0, 61, 133}));
    EXPECT_TRUE(same(w[1], {0xCA, 0, 64, 4}));
    EXPECT_EQ(asked, std::vector<std::string>{plat::toUpperAscii(U(49)) + "|" + U(233) + "   Par 064"});
}

// The parameter list is the shown loco's: browsed on, it shows the next loco's stored values and
// asks first whether the values read for the loco before go into that loco; a take-over and a
// write then act on the loco shown with its own values.
TEST_F(Programming, TheParameterListFollowsTheShownLoco) {
    locodb::LocoEntry a = loco("E 10", 10, 1, "DH10A"), b = loco("E 11", 11, 1, "SD18A");
    a.params0[1] = 11;
    b.params0[1] = 22;
    start({a, b}, "E 10");
    click(1255);
    ASSERT_EQ(cell(rowOf("Par 001"), 2), "011");
    peer.set(0xC2, 3, 33);
    ASSERT_EQ(readRow("Par 003"), "033");
    asked.clear();
    plat::menuItemAction(kLokDbMenue, 12)->trigger();  // the next loco
    loop();
    ASSERT_EQ(plat::gadgetText(1000), "E 11");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], P(490) + "|" + withHashes(U(570), {U(484) + "E 10"}) + "\n\n" + U(571));
    EXPECT_NE(asked[0].find("E 10"), std::string::npos) << "the question names the loco read for";
    EXPECT_EQ(asked[1], P(490) + "|" + P(496) + "\n" + P(497));
    EXPECT_EQ(LokDbListe[static_cast<size_t>(locoNamed("E 10"))].params0[3], 33);
    EXPECT_EQ(plat::windowTitle(26), P(470) + P(487) + "SD18A");
    EXPECT_EQ(cell(rowOf("Par 001"), 2), "022");
    EXPECT_EQ(cell(rowOf("Par 003"), 3), "");
    EXPECT_GE(rowOf("Par 311"), 0) << "the rows of the next loco's decoder type";

    ASSERT_EQ(readRow("Par 003"), "033");
    click(1268);
    EXPECT_EQ(LokDbListe[static_cast<size_t>(locoNamed("E 11"))].params0[3], 33);
    EXPECT_EQ(LokDbListe[static_cast<size_t>(locoNamed("E 10"))].params0[1], 11);
    // The list written is the shown loco's: its first row goes out with E 11's value (the
    // decoder refuses it, which ends the write there).
    peer.refuse(0xC2, 1);
    click(1272);
    const auto w = writes();
    ASSERT_FALSE(w.empty());
    EXPECT_TRUE(same(w[0], {0xCA, 0, 1, 22}));
    EXPECT_TRUE(views::differences().empty());
}

// Values read while the form shows no loco stay with the decoder they came from when the loco is
// then looked up: the list follows it with its stored values and keeps them, asking nothing.
TEST_F(Programming, ValuesReadForNoLocoStayForTheLocoLookedUp) {
    locodb::LocoEntry a = loco("E 10", 10, 1, "DH10A");
    a.params0[3] = 7;
    start({a}, "RXVMenu");
    plat::setGadgetState(1003, 1);
    FormularEreignisPr(1003, plat::EtComboSelect);
    click(1255);
    ASSERT_TRUE(plat::windowExists(26));
    peer.set(0xC2, 3, 33);
    ASSERT_EQ(readRow("Par 003"), "033");
    asked.clear();
    QWidget* name = plat::gadgetWidget(1000);
    name->setFocus();
    QTest::keyClicks(name->focusProxy() ? name->focusProxy() : name, "E 10");
    loop();
    ASSERT_EQ(LokAngezeigt, 1);
    for (const std::string& a : asked) EXPECT_NE(a.rfind(P(490), 0), 0u) << a;  // the list asks nothing
    EXPECT_EQ(cell(rowOf("Par 003"), 2), "007");
    EXPECT_EQ(cell(rowOf("Par 003"), 3), "033");
}

// A language switch ends the lists with the main window and opens them again in the new language
// with what they held: values read, a failed read (in the new language's word), the chosen row,
// the function mapping's change and where the windows stood.
TEST_F(Programming, ALanguageSwitchReopensTheListsWithWhatTheyHold) {
    for (const char* f : {"LokDB_V4.Lang_EN", "LokDB_Prog_V4.Lang_EN", "Setup_V4.Lang_EN"})
        std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
    locodb::LocoEntry a = loco("E 10", 10, 1, "SD18A"), b = loco("BR 218", 218, 6);
    for (size_t i = 0; i < 14; ++i) a.params0[61 + i] = 5;
    start({a, b}, "E 10");
    click(1255);
    peer.set(0xC2, 373, 9);
    peer.refuse(0xC2, 374);
    const int first = rowOf("Par 373");
    plat::setGadgetState(1264, first);
    click(1267);
    ASSERT_EQ(cell(first, 3), "009");
    ASSERT_EQ(cell(first + 1, 3), U(429));
    click(1269);
    ASSERT_TRUE(plat::windowExists(27));
    clickCell(1275, 0, 2);
    ASSERT_EQ(plat::gadgetItemText(1275, 0, 1), "133");
    plat::moveWindow(26, 30, 40);
    loop();
    const int x = plat::windowX(26), y = plat::windowY(26), chosen = plat::gadgetState(1264);

    plat::menuItemAction(kLokDbMenue, 5)->trigger();  // English
    loop();
    ASSERT_EQ(Sprache, 2);
    ASSERT_TRUE(plat::windowExists(26));
    EXPECT_EQ(plat::windowTitle(26), P(470) + P(487) + "SD18A");
    EXPECT_EQ(cell(first, 3), "009");
    EXPECT_EQ(cell(first + 1, 3), U(429)) << "the failed read in English";
    EXPECT_EQ(plat::gadgetState(1264), chosen);
    EXPECT_EQ(plat::windowX(26), x);
    EXPECT_EQ(plat::windowY(26), y);
    ASSERT_TRUE(plat::windowExists(27));
    EXPECT_EQ(plat::gadgetItemText(1275, 0, 1), "133");
    EXPECT_EQ(plat::gadgetItemText(1275, 0, 2), "X");
    auto* grid = static_cast<QTreeWidget*>(plat::gadgetWidget(1275));
    EXPECT_EQ(grid->topLevelItem(0)->foreground(1).color(), QColor(255, 0, 0));
    EXPECT_TRUE(views::differences().empty());

    // The CV list the same, in German again.
    plat::closeWindow(26);
    plat::menuItemAction(kLokDbMenue, 13)->trigger();  // the loco before, a DCC loco
    loop();
    ASSERT_EQ(plat::gadgetText(1000), "BR 218");
    click(1255);
    ASSERT_TRUE(plat::windowExists(29));
    peer.set(0xC6, 3, 12);
    ASSERT_EQ(readRow("CV 003", 2), "012");
    plat::menuItemAction(kLokDbMenue, 4)->trigger();  // German
    loop();
    ASSERT_TRUE(plat::windowExists(29));
    EXPECT_EQ(cell(rowOf("CV 003"), 2), "012");
    EXPECT_TRUE(views::differences().empty());
}

TEST_F(Programming, IdentificationOfAnSx2Decoder) {
    start(loco("E 10", 10, 6));
    for (auto pv : std::vector<std::pair<int, int>>{
             {101, 97}, {102, 50}, {103, 1}, {105, 7}, {41, 4}, {3, 112}, {1, 34}, {2, 12}})
        peer.set(0xC2, pv.first, pv.second);
    click(1256);
    const std::string summary =
        "D&H\n" + U(388) + "\tDH05A\n" + U(395) + "\t01.07\n\n" + U(379) + "  SX2,  " + U(315) + " 1234   ";
    EXPECT_EQ(asked, std::vector<std::string>{U(378) + "|" + summary});
    EXPECT_EQ(plat::gadgetState(1003), 1);
    EXPECT_EQ(plat::gadgetText(1249), "1234");
    EXPECT_TRUE(plat::gadgetEnabled(1045));
    ASSERT_GE(peer.served().size(), 5u);
    EXPECT_TRUE(same(peer.served()[4], {0xC2, 0, 0x29}));  // the protocol frame

    // An unknown maker ends at once.
    peer.clear();
    peer.set(0xC2, 101, 5);
    asked.clear();
    click(1256);
    EXPECT_EQ(asked, std::vector<std::string>{plat::toUpperAscii(U(368)) + "|" + U(389) + "   "});
    EXPECT_EQ(peer.served().size(), 1u);
    EXPECT_TRUE(plat::gadgetEnabled(1045));
}

TEST_F(Programming, IdentificationOfADccDecoderWithShortAddress) {
    start(loco("E 10", 10, 1));
    for (auto pv : std::vector<std::pair<int, int>>{{101, 131}, {102, 99}, {103, 2}, {105, 0}, {41, 2}})
        peer.set(0xC2, pv.first, pv.second);
    peer.set(0xC6, 29, 0x06);
    peer.set(0xC6, 1, 3);
    click(1256);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("TRIX\n" + U(388) + "\t  Unbekannt: 99\n"), std::string::npos);
    EXPECT_NE(asked[0].find(U(379) + "  DCC, " + U(398) + " 3   "), std::string::npos);
    EXPECT_EQ(plat::gadgetState(1003), 3);
}

TEST_F(Programming, IdentificationGoesOnAfterAFailedCv29Read) {
    // CV 29 fails: the failure is shown, then the form goes to the short-address system and
    // CV 1 is read, so the summary still names the protocol and the address.
    start(loco("E 10", 10, 1));
    for (auto pv : std::vector<std::pair<int, int>>{{101, 97}, {102, 50}, {103, 1}, {105, 7}, {41, 2}})
        peer.set(0xC2, pv.first, pv.second);
    peer.refuse(0xC6, 29);
    peer.set(0xC6, 1, 3);
    click(1256);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], plat::toUpperAscii(U(49)) + "|" + U(225) + " 14");
    EXPECT_NE(asked[1].find(U(379) + "  DCC, " + U(398) + " 3   "), std::string::npos);
    EXPECT_EQ(plat::gadgetState(1003), 3);
    const auto s = peer.served();
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(same(s.back(), {0xC6, 0, 1}));
    EXPECT_TRUE(plat::gadgetEnabled(1045));
}

// A cancel ends the operation it belongs to, wherever it is pressed, and says so; a write whose
// frame had gone out says that the decoder may hold the value. Nothing after the cancel reaches
// the decoder, and no value is shown that was not read.
TEST_F(Programming, CancelEndsTheWholeOperationAndSaysSo) {
    locodb::LocoEntry e10 = loco("E 10", 10, 1, "DH10A");
    for (size_t p = 1; p <= 5; ++p) e10.params0[p] = 7;  // what the list write sends
    start(e10);
    peer.set(0xC2, 1, 34);
    peer.set(0xC2, 2, 12);
    for (auto pv : std::vector<std::pair<int, int>>{{101, 97}, {102, 50}, {103, 1}, {105, 7}, {41, 4}})
        peer.set(0xC2, pv.first, pv.second);
    const auto frames = [this] { return peer.served().size(); };
    struct Case {
        std::string name;
        std::function<void()> before;
        int button;
        KcuServingPoint at;
        int request;
        int text;
        size_t served;  // frames the decoder saw
    };
    const std::vector<Case> cases = {
        {"address read, second read", [] {}, 1250, KcuServingPoint::BlockRead, 1, 540, 1},
        {"address write, first write", [] { plat::setGadgetText(1249, "1234"); }, 1251,
         KcuServingPoint::AnswerRead, 0, 541, 1},
        {"single write", [] { plat::setGadgetState(1248, 4), plat::setGadgetText(1254, "9"); }, 1253,
         KcuServingPoint::AnswerRead, 0, 541, 1},
        {"identification, type read", [] {}, 1256, KcuServingPoint::BlockRead, 1, 540, 1},
        {"identification, protocol read", [] {}, 1256, KcuServingPoint::AnswerRead, 4, 540, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        peer.clear();
        asked.clear();
        cancelAt(c.at, c.request);
        click(c.button);
        noCancel();
        EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + P(c.text)});
        EXPECT_EQ(frames(), c.served);
        EXPECT_FALSE(plat::windowExists(23));
        EXPECT_TRUE(plat::gadgetEnabled(1045));
        guitest::settle(100);
        EXPECT_EQ(frames(), c.served);  // nothing goes out after the cancel
    }
    EXPECT_EQ(plat::gadgetText(1249), "1234");  // the address read showed nothing it did not read

    // The lists: a read of all rows and a write of all rows stop at the cancel.
    click(1255);
    ASSERT_TRUE(plat::windowExists(26));
    plat::setGadgetState(1264, 0);
    peer.clear();
    asked.clear();
    cancelAt(KcuServingPoint::BlockRead, 2);
    click(1267);
    noCancel();
    EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + P(540)});
    EXPECT_EQ(frames(), 2u);
    EXPECT_EQ(cell(1, 3), "012");
    EXPECT_EQ(cell(2, 3), "");               // not read: nothing shown
    EXPECT_TRUE(plat::gadgetEnabled(1062));  // the form is free again
    ASSERT_EQ(cell(1, 2), "007");
    peer.clear();
    asked.clear();
    cancelAt(KcuServingPoint::AnswerRead, 1);
    click(1272);
    noCancel();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.back(), P(470) + "|" + P(541));
    EXPECT_EQ(writes().size(), 2u);
    EXPECT_EQ(cell(1, 2), "007");  // the list shows what it held
    EXPECT_EQ(cell(2, 2), "007");
}

// Parameters 102, 103 and 105 not read: the summary says so instead of "Unknown: 0" and "00".
TEST_F(Programming, IdentificationShowsAValueNotReadAsSuch) {
    start(loco("E 10", 10, 1));
    for (auto pv : std::vector<std::pair<int, int>>{{101, 97}, {41, 3}}) peer.set(0xC2, pv.first, pv.second);
    click(1256);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], U(378) + "|D&H\n" + U(388) + "\t" + P(542) + "\n" + U(395) + "\t" + P(542) + "." +
                            P(542) + "\n\n" + U(379) + "     ");
}

// A decoder value is one byte and a Motorola address 0 to 255: beyond, the write is refused with
// the field's name and range, never sent with another value; within, the whole value is sent.
TEST_F(Programming, ValuesBeyondWhatTheDecoderTakesAreRefusedNamingTheField) {
    start(loco("E 10", 10, 1));
    plat::setGadgetState(1248, 4);
    plat::setGadgetText(1254, "300");
    click(1253);
    EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + P(474) + ":  " + U(560) + "0" + U(561) + "255" +
                                              U(136)});
    EXPECT_TRUE(writes().empty());
    plat::closeWindow(kLokDbFenster);

    start(loco("V 60", 60, 7));
    for (const std::string text : {"123", "300"}) {
        asked.clear();
        peer.clear();
        plat::setGadgetText(1249, text);
        click(1251);
        if (text == "123") {
            EXPECT_TRUE(asked.empty());
            ASSERT_EQ(writes().size(), 1u);
            EXPECT_TRUE(same(writes()[0], {0xCB, 0, 1, 123}));
        } else {
            EXPECT_EQ(asked, std::vector<std::string>{P(470) + "|" + U(100) + ":  " + U(560) + "0" + U(561) +
                                                      "255" + U(136)});
            EXPECT_TRUE(writes().empty());
        }
    }
}

// Window 23 takes its cancel button whole; the read-back after a value edit is titled as the
// request cycle titles a read (three digits), the write before it with four.
TEST_F(Programming, ProgressWindowAndTheReadBackTitle) {
    start(loco("BR 218", 18, 6));
    FortschrittFensterPr("a", "b", 1);
    guitest::settle();
    EXPECT_EQ(plat::windowHeight(23), 82);
    EXPECT_EQ(plat::gadgetY(1276), 56);
    EXPECT_LE(plat::gadgetY(1276) + plat::gadgetHeight(1276), plat::windowHeight(23));
    FortschrittFensterPr("", "", 0);
    FortschrittFensterPr("a", "b", 0);
    guitest::settle();
    EXPECT_EQ(plat::windowHeight(23), 50);
    EXPECT_FALSE(plat::gadgetExists(1276));
    FortschrittFensterPr("", "", 0);

    // A language file may give a CV a limit above a byte: the value typed passes the live check,
    // and the entry is still refused beyond 255.
    const std::string limit = CvTextTabelle[3][2];
    CvTextTabelle[3][2] = "999";
    click(1255);
    CvTextTabelle[3][2] = limit;
    ASSERT_TRUE(plat::windowExists(29));
    plat::setGadgetState(1264, 2);  // CV 3
    peer.set(0xC6, 3, 0);
    std::vector<std::string> titles;
    std::mutex titlesLock;
    setKcuServingHook([&](KcuServingPoint p) {
        if (p != KcuServingPoint::BlockRead) return;
        for (int i = 0; i < 2000 && !plat::windowExists(23); ++i) plat::sleepMs(1);
        std::lock_guard<std::mutex> l(titlesLock);
        titles.push_back(plat::windowTitle(23));
    });
    int stage = 0;
    std::string label;  // what the value window calls the value
    whileWaiting([&] {
        QWidget* w = plat::gadgetWidget(1277);
        if (!plat::windowExists(28) || !w) return stage > 0;
        if (stage == 0) {
            label = plat::gadgetText(1300);
            w->setFocus();
            QTest::keyClicks(w, "300");  // a CV takes one byte: refused
            QTest::mouseClick(plat::gadgetWidget(1278), Qt::LeftButton);
            stage = 1;
        }
        return false;
    });
    click(1271);
    // Over the CV list the value is a CV, as the list names it.
    EXPECT_EQ(label, "CV 003" + U(313));
    EXPECT_EQ(asked, std::vector<std::string>{P(490) + "|CV 003\n" + U(311) + "\n\n" + U(312) + "255"});
    EXPECT_TRUE(writes().empty());
    asked.clear();
    stage = 0;
    whileWaiting([&] {
        QWidget* w = plat::gadgetWidget(1277);
        if (!plat::windowExists(28) || !w) return stage > 0;
        if (stage == 0) {
            w->setFocus();
            QTest::keyClicks(w, "42");
            QTest::mouseClick(plat::gadgetWidget(1278), Qt::LeftButton);
            stage = 1;
        }
        return false;
    });
    click(1271);
    setKcuServingHook(nullptr);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(cell(2, 2), "042");
    const std::string part = "  " + U(310) + U(47) + "  - CV ";
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "  " + U(310) + U(49) + "  - CV 0003");
    EXPECT_EQ(titles[1], part + "003");
}

// Opening the loco list (window 21) gives the program a procedure of its own; window 27 keeps
// taking the clicks on its grid.
TEST_F(Programming, FunctionGridKeepsItsClicksWhenTheLocoListOpens) {
    start(loco("E 10", 10, 1, "DH10A"));
    click(1255);
    click(1269);
    ASSERT_TRUE(plat::windowExists(27));
    openLocoListWindow();
    loop();
    ASSERT_TRUE(plat::windowExists(kLokListeFenster));
    const std::string before = plat::gadgetItemText(1275, 0, 2);
    clickCell(1275, 0, 2);
    EXPECT_NE(plat::gadgetItemText(1275, 0, 2), before);
    plat::closeWindow(kLokListeFenster);
    loop();
    clickCell(1275, 0, 2);
    EXPECT_EQ(plat::gadgetItemText(1275, 0, 2), before);
}

// Clicks on the parameter list with the test controller closed start nothing else: no write to
// the bus (the form loco's SX address keeps its value), no box.
TEST_F(Programming, ClicksOnTheParameterListStartNothingElse) {
    start(loco("E 10", 10, 1, "DH10A"));
    click(1255);
    {
        std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
        BusSchreibListe.clear();
    }
    lokDbSetBusValue(0, 10, 0x15);
    peer.clear();
    for (int row : {0, 3}) clickCell(1264, row, 1);
    guitest::settle(50);
    {
        std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
        EXPECT_TRUE(BusSchreibListe.empty());
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(peer.served().empty());
}

}  // namespace

RXV_GUI_TEST_MAIN
