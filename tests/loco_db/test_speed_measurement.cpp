// The measurement window 22 and a measurement run of Durmalet, started through its own start-up;
// the run drives a loco over the device peer's simulated measuring track behind a KCU port that
// the test opens on a pseudo-terminal (the program opens none).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "desk/shared/interface_table.h"
#include "desk/shared/loco_db_file.h"
#include "desk/shared/shared_preferences.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/image.h"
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
        locodb::LocoEntry e;
        e.name = "Messlok";
        e.sxAddress = 10;
        e.delay = 5;
        std::string bytes(locodb::kRecordSize, '\0');
        std::array<float, 32> points{};
        locodb::encodeEntry(e, points, reinterpret_cast<uint8_t*>(&bytes[0]));
        std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
        LokDbDateiName = locodb::kFileName;
        LokDbListe.clear();
        LokAngezeigt = 0;
        lokDbEnded = false;
        MessEinstellungen = MessEinstellungenDaten{};
        ASSERT_TRUE(lokDbStartUp("Messlok"));
        guitest::settle();
    }
    void TearDown() override {
        stopInterfaceThread(true);
        resetPortTable();
        resetInterfaceExchange();
        lokdb::KcuAntwortFormat = 0;
        for (int w : {22, kLokDbFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        plat::setRequesterAnswerHook(nullptr);
        plat::clearSerialDevices();
        guitest::settle();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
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
    void type(int gadget, const std::string& text) {
        QWidget* w = plat::gadgetWidget(gadget);
        ASSERT_NE(w, nullptr) << gadget;
        QWidget* edit = w->focusProxy() ? w->focusProxy() : w;
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromStdString(text));
        loop();
    }
    int64_t pixel(int x, int y) {
        plat::DrawPass p(10);
        return plat::point(x, y);
    }

    std::string folder_;
    std::filesystem::path old_;
    std::vector<std::string> asked;
};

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
    testpeer::DevicePeer peer;
    {
        std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
        plat::setSerialDevice(1, peer.device());
        PortDaten& p = PortTabelle[1];
        p.handle = std::make_unique<plat::SerialPort>();
        ASSERT_EQ(p.handle->open("com1:9600,n,8,1"), plat::SerialStatus::Ok);
        p.typ = SchnittstellenTypKcu;
        p.zustand = PortZustandKeineAntwort;
        p.letzteZeit = static_cast<int32_t>(plat::msCounterRead());
        lokdb::KcuAntwortFormat = 322;
        lokdb::ErwarteteLaenge = 322;
        BusZuordnungTabelle[0] = {1, 1, 0};
    }
    testpeer::KcuSimulator kcu(peer, 322);
    testpeer::KcuSimulator::Track track;
    track.address = 10;
    track.feedbackAddress = 20;
    track.bit1 = 1;
    track.bit2 = 2;
    track.sectionMm = 600;
    track.gapMm = 100;
    track.mmPerStep = 10;
    kcu.setTrack(track);
    kcu.setValue(0, 20, 1);
    kcu.kick();
    for (int i = 0; i < 500 && !SchnittstelleLaeuft; ++i) loop(1);
    ASSERT_TRUE(SchnittstelleLaeuft);

    click(1185);
    ASSERT_TRUE(plat::windowExists(22));
    plat::setGadgetText(1195, "H0  1/87");
    plat::setGadgetText(1209, "600");
    plat::setGadgetText(1205, "20");
    plat::setGadgetText(1206, "1");
    plat::setGadgetText(1207, "2");
    plat::setGadgetText(1196, "0");
    plat::setGadgetText(1197, "29");
    plat::setGadgetText(1198, "30");
    click(1199);

    ASSERT_EQ(plat::countGadgetItems(1202), 2);
    for (int row = 0; row < 2; ++row) {
        const int step = 30 - row;
        EXPECT_EQ(plat::gadgetItemText(1202, row, 0), std::to_string(step));
        const double kmh = std::stod(plat::gadgetItemText(1202, row, 2));
        const double simulated = step * 10 / 3.192948;  // mm/s over the H0 factor
        EXPECT_NEAR(kmh, simulated, simulated * 0.02) << step;
    }
    EXPECT_EQ(plat::gadgetText(1152), plat::gadgetItemText(1202, 0, 2)) << asked.back();  // copied on Yes
    const std::string log = readFile("Messdaten.txt");
    EXPECT_EQ(log.substr(0, 18), "600\r\n3.1929481\r\n\r\n");
    EXPECT_NE(log.find(":  2. Messzeit:   "), std::string::npos);
    EXPECT_NE(log.find(": 10. Messen - Ende."), std::string::npos);
    EXPECT_NE(log.find("Fahre Lok auf 0. Bin bei:  0"), std::string::npos);
    EXPECT_EQ(kcu.value(0, 10) & 0x1F, 0);  // the loco stands again
}

}  // namespace

RXV_GUI_TEST_MAIN
