// SX1 decoder programming through Durmalet's own start-up: the KCU path against the
// decoder's programming answers, the direct path against the central's programming registers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "common/loco_db_file.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/text.h"
#include "tests/support/decoder_peer.h"
#include "tests/support/gui_test_main.h"

namespace {

locodb::LocoEntry loco(const std::string& name, int address, int system = 0) {
    locodb::LocoEntry e;
    e.name = name;
    e.sxAddress = static_cast<int16_t>(address);
    e.decoderSystem = static_cast<uint8_t>(system);
    return e;
}

std::string U(int n) {
    return lokDbText(n);
}

std::string failure(const std::string& text) {
    return plat::toUpperAscii(U(49)) + "|" + text;
}

class Sx1 : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rxv_sx1_XXXXXX";
        folder_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        for (const char* f : {"LokDB_V4.Lang_DE", "LokDB_Prog_V4.Lang_DE", "LokDB_DecoderSystem_1.dat",
                              "LokDB_DecoderSystem_2.dat", "Setup_V4.Lang_DE", "RX_PREF_Alle_Client_V3.pref"})
            std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + f, folder_ + "/" + f);
        std::filesystem::current_path(folder_);
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked.push_back(c.title + "|" + c.text);
            plat::RequesterAnswer a;
            a.code = (c.flags & 0xF) == plat::MbOkCancel ? plat::IdOk : answer;
            return a;
        });
    }
    void TearDown() override {
        for (int w : {23, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        decoderpeer::disconnectKcu();
        stopInterfaceThread(true);
        plat::setRequesterAnswerHook(nullptr);
        guitest::settle();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Starts the program showing the first loco, with a running interface (a KCU or not).
    void start(const std::vector<locodb::LocoEntry>& locos, bool kcu) {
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
        ASSERT_TRUE(lokDbStartUp(locos[0].name));
        guitest::settle();
        ASSERT_TRUE(decoderpeer::connectKcu(peer, kcu));
        for (int i = 0; i < 200 && PortTabelle[1].zustand != PortZustandLaeuft; ++i) guitest::settle(10);
        guitest::settle(300);  // the status bar has shown the running port
        asked.clear();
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
    void setFields(const char* address, const char* v1, const char* v2, const char* v3, const char* v4) {
        plat::setGadgetText(1002, address);
        plat::setGadgetText(1039, v1);
        plat::setGadgetText(1040, v2);
        plat::setGadgetText(1041, v3);
        plat::setGadgetText(1042, v4);
    }
    std::vector<std::string> fields() {
        return {plat::gadgetText(1002), plat::gadgetText(1039), plat::gadgetText(1040),
                plat::gadgetText(1041), plat::gadgetText(1042)};
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
    int answer = plat::IdYes;
    decoderpeer::DecoderPeer peer;
};

TEST_F(Sx1, WithoutInterfaceEveryButtonRefuses) {
    start({loco("V 36", 36)}, true);
    SchnittstelleLaeuft = 0;
    for (int button : {1043, 1044, 1051, 1052}) {
        asked.clear();
        click(button);
        EXPECT_EQ(asked, std::vector<std::string>{U(334) + "|" + U(335)}) << button;
    }
    EXPECT_EQ(plat::gadgetText(1002), "36");
    EXPECT_TRUE(peer.served().empty());
}

TEST_F(Sx1, KcuReadShowsAddressAndValues) {
    start({loco("V 36", 36)}, true);
    peer.sx1Answer(2, 0x85, 0xD3);
    click(1043);
    EXPECT_EQ(fields(), (std::vector<std::string>{"5", "3", "2", "4", "2"}));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(plat::gadgetEnabled(1043));
    peer.sx1Answer(5, 0, 0);
    click(1043);
    EXPECT_EQ(asked, std::vector<std::string>{failure(U(225) + " 2   (5)")});
    EXPECT_EQ(plat::gadgetText(1002), "");
}

TEST_F(Sx1, KcuThatNeverAnswersEndsTheWait) {
    start({loco("V 36", 36)}, true);
    peer.answerFrames = false;
    click(1043);
    // No status came: none is shown.
    EXPECT_EQ(asked, std::vector<std::string>{failure(U(225) + " 2")});
    EXPECT_TRUE(plat::gadgetEnabled(1043));
    EXPECT_FALSE(plat::windowExists(23));
}

// The user's cancel on window 23 ends each KCU operation with the word that it was cancelled, not
// with a read or write failure; a write whose frame had gone out says the decoder may have it.
TEST_F(Sx1, CancelOnTheKcuPathSaysSo) {
    start({loco("V 36", 36)}, true);
    setFields("36", "3", "2", "4", "2");
    const struct {
        int button;
        bool sent;  // the KCU took the frame (and answered) before the cancel
        int text;
    } cases[] = {
        {1043, false, 540}, {1044, false, 540}, {1044, true, 541}, {1051, true, 540}, {1052, true, 541}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        asked.clear();
        // The interface thread stops before the frame goes out, or after it read the answer,
        // until the user's cancel has withdrawn the request.
        std::atomic<bool> held{false};
        setKcuServingHook([&](KcuServingPoint p) {
            if (p != (c.sent ? KcuServingPoint::AnswerRead : KcuServingPoint::BlockRead)) return;
            held = true;
            for (int i = 0; i < 5000 && progSelector() != 0; ++i) plat::sleepMs(1);
            held = false;
        });
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&held, &timer] {
            QWidget* cancel = plat::gadgetWidget(1276);
            if (!plat::windowExists(23) || !cancel || !held) return;
            QTest::mouseClick(cancel, Qt::LeftButton);
            timer.stop();
        });
        timer.start(5);
        click(c.button);
        timer.stop();
        setKcuServingHook(nullptr);
        EXPECT_EQ(asked, std::vector<std::string>{ProgTextTabelle[470] + "|" + ProgTextTabelle[c.text]});
        EXPECT_FALSE(plat::windowExists(23));
        EXPECT_TRUE(plat::gadgetEnabled(c.button));
        EXPECT_EQ(plat::gadgetText(1002), c.button == 1043 ? "" : "36");  // nothing read is shown
        setFields("36", "3", "2", "4", "2");
    }
}

TEST_F(Sx1, KcuWriteChecksFieldsAndCountsOnlyStatusZero) {
    start({loco("V 36", 36), loco("Zweite", 5), loco("Dritte", 5, 1)}, true);
    // Values 3 and 4 read back as 1..4 and 1..2: a 0 is refused, not written as 4 or 1.
    const struct {
        const char* address;
        const char* v3;
        const char* v4;
        int text;
    } refused[] = {{"112", "4", "2", 100}, {"-1", "4", "2", 100}, {"  ", "4", "2", 100},
                   {"5", "0", "2", 129},   {"5", "4", "0", 130},  {"5", "4", "3", 130}};
    for (const auto& r : refused) {
        asked.clear();
        setFields(r.address, "3", "2", r.v3, r.v4);
        click(1044);
        // The form's own check of the address field may follow when the field gets the focus.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], failure(U(163) + U(r.text) + U(164))) << r.address << r.v3 << r.v4;
    }
    EXPECT_TRUE(peer.served().empty());

    // Address 5 belongs to another SX1 loco: No writes nothing, Yes writes.
    setFields("5", "3", "2", "4", "2");
    asked.clear();
    answer = plat::IdNo;
    click(1044);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(U(294) + "Zweite"), std::string::npos);
    EXPECT_TRUE(peer.served().empty());
    answer = plat::IdYes;
    asked.clear();
    click(1044);
    ASSERT_EQ(peer.served().size(), 1u);
    const auto s = peer.served()[0];
    EXPECT_EQ(s.command, 0xC9);
    EXPECT_EQ(s.d1, 0x85);
    EXPECT_EQ(s.d2, 0xD3);
    EXPECT_EQ(asked.size(), 1u);  // the question only

    for (int status : {1, 0xFF}) {
        peer.sx1WriteStatus(status);
        asked.clear();
        click(1044);
        EXPECT_EQ(asked.back(), failure(U(233))) << status;
    }
}

TEST_F(Sx1, KcuExtraByteReadAndWrite) {
    start({loco("V 36", 36)}, true);
    peer.extraByte = 0;
    click(1051);
    for (int nr : {1054, 1049, 1050}) EXPECT_EQ(plat::gadgetState(nr), 1) << nr;
    for (int nr : {1055, 1056, 1057, 1046, 1047, 1048}) EXPECT_EQ(plat::gadgetState(nr), 0) << nr;
    plat::setGadgetState(1056, 1);
    plat::setGadgetState(1047, 1);
    plat::setGadgetState(1049, 1);
    plat::setGadgetState(1050, 0);
    click(1052);
    EXPECT_EQ(peer.extraByte.load(), 128 + 2 + 32);
    EXPECT_TRUE(asked.empty());
}

TEST_F(Sx1, DirectPathReadsAndWritesThroughTheRegisters) {
    start({loco("V 36", 36)}, false);
    peer.slowAtReadEnd = true;
    peer.addressByte = 0x85;
    peer.dataByte = 0xD3;
    click(1043);
    EXPECT_EQ(fields(), (std::vector<std::string>{"5", "3", "2", "4", "2"}));
    EXPECT_EQ(peer.commands(), (std::vector<int>{0x41, 0xC1, 0x41, 0}));
    EXPECT_FALSE(plat::windowExists(23));

    peer.clear();
    setFields("7", "1", "0", "2", "1");
    click(1044);
    EXPECT_EQ(peer.commands(), (std::vector<int>{0x41, 0xC9, 0x49, 0}));
    EXPECT_EQ(peer.addressByte.load(), 7);
    EXPECT_EQ(peer.dataByte.load(), 0x41);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(AntwortBudgetMs, 350);
}

// A click made while a direct operation runs has no effect: the same button clicked again once
// the progress shows does not write the decoder a second time after the first write ends.
TEST_F(Sx1, DirectPathDropsClicksMadeWhileItRuns) {
    start({loco("V 36", 36)}, false);
    setFields("7", "1", "0", "2", "1");
    bool clickedAgain = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clickedAgain || !plat::windowExists(23)) return;
        clickedAgain = true;
        QTest::mouseClick(plat::gadgetWidget(1044), Qt::LeftButton);
    });
    watch.start(1);
    click(1044);
    watch.stop();
    loop(40);
    EXPECT_TRUE(clickedAgain);
    EXPECT_EQ(peer.commands(), (std::vector<int>{0x41, 0xC9, 0x49, 0}));
}

TEST_F(Sx1, DirectPathExtraByteKeepsTheDecodersAddress) {
    start({loco("V 36", 36)}, false);
    peer.addressByte = 0x85;
    peer.dataByte = 0xD3;
    peer.extraByte = 162;
    click(1051);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(plat::gadgetState(1056), 1);
    EXPECT_EQ(plat::gadgetState(1047), 1);
    EXPECT_EQ(plat::gadgetState(1050), 0);
    EXPECT_EQ(peer.addressByte.load(), 0x85);  // written back after the zero image
    EXPECT_EQ(peer.dataByte.load(), 0xD3);

    plat::setGadgetState(1054, 1);
    plat::setGadgetState(1046, 1);
    plat::setGadgetState(1049, 0);
    click(1052);
    EXPECT_EQ(peer.extraByte.load(), 1 + 8 + 32 + (plat::gadgetState(1047) ? 2 : 0));
    EXPECT_EQ(peer.addressByte.load(), 0x85);
    EXPECT_TRUE(asked.empty());
}

TEST_F(Sx1, CentralThatNeverAcknowledges) {
    start({loco("V 36", 36)}, false);
    peer.acknowledge = false;
    click(1043);
    EXPECT_EQ(asked, std::vector<std::string>{failure(U(163) + U(166))});
    EXPECT_FALSE(plat::windowExists(23));
}

TEST_F(Sx1, ExtraByteFailureAfterTheZeroImageTellsTheSavedValues) {
    start({loco("V 36", 36)}, false);
    peer.slowAtReadEnd = true;
    peer.addressByte = 0x85;
    peer.dataByte = 0xD3;
    peer.hangAfterZeroImage = true;
    click(1051);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], failure(U(167) + "   2"));
    EXPECT_EQ(asked[1], failure(U(163) + U(166)));
    EXPECT_EQ(asked[2], failure(ProgTextTabelle[534] + "\n\n" + U(100) + " 5,  3, 2, 4, 2"));
    EXPECT_EQ(AntwortBudgetMs, 350);
}

// Writing the extra byte leaves the decoder with address 0; a failed acknowledgement then
// writes the address and values back, or tells them when the central stays unusable.
TEST_F(Sx1, ExtraByteWriteFailureTellsTheSavedValues) {
    start({loco("V 36", 36)}, false);
    peer.slowAtReadEnd = true;
    peer.addressByte = 0x85;
    peer.dataByte = 0xD3;
    peer.hangAfterExtraByte = true;
    click(1052);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], failure(U(167) + "   2"));
    EXPECT_EQ(asked[1], failure(U(163) + U(166)));
    EXPECT_EQ(asked[2], failure(ProgTextTabelle[534] + "\n\n" + U(100) + " 5,  3, 2, 4, 2"));
    EXPECT_EQ(AntwortBudgetMs, 350);
    EXPECT_FALSE(plat::windowExists(23));
}

}  // namespace

RXV_GUI_TEST_MAIN
