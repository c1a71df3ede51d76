// The editor's tool windows that change many objects: the bus change dialog and the detector
// list, driven through their gadgets as the user does.
#include <QAbstractButton>

#include "layout/address_index.h"
#include "tests/diagram_editor/editor_test_install.h"
#include "tests/support/gui_test_main.h"

using editortest::EditorTest;

namespace {

class EditorLists : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        clearLayoutForReading();
        calls_.clear();
    }
    void TearDown() override {
        for (int w : {kFenster65, kDrmListeFenster})
            if (plat::windowExists(w)) plat::closeWindow(w);
        EditorTest::TearDown();
    }
    void press(int gadget) {
        auto* b = qobject_cast<QAbstractButton*>(plat::gadgetWidget(gadget));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        loop();
    }
    void range(int alt, int neu, int von, int bis) {
        plat::setGadgetText(850, std::to_string(alt));
        plat::setGadgetText(851, std::to_string(neu));
        plat::setGadgetText(852, std::to_string(von));
        plat::setGadgetText(853, std::to_string(bis));
    }
};

TEST_F(EditorLists, BusChangeMovesTheRangeOnTheOldBusOnly) {
    WeicheTabelle[3].bus = 2;
    WeicheTabelle[4].bus = 2;
    WeicheTabelle[5].bus = 1;  // on another bus: kept, not counted
    WeicheTabelle[9].bus = 2;  // outside the range
    GleisbildMenueAuswertenPr(490);
    loop();
    ASSERT_TRUE(plat::windowExists(kFenster65));
    EXPECT_EQ(plat::gadgetText(853), "800");

    // Refused: one number only, and the same bus on both sides; the window stays open.
    for (const auto& r : {std::array<int, 4>{2, 4, 3, 3}, std::array<int, 4>{2, 2, 3, 5}}) {
        range(r[0], r[1], r[2], r[3]);
        press(854);
        EXPECT_TRUE(plat::windowExists(kFenster65));
        EXPECT_EQ(requesters(plat::RequesterKind::Message), 0);
    }
    range(2, 4, 3, 5);
    press(854);
    EXPECT_FALSE(plat::windowExists(kFenster65));
    EXPECT_EQ(WeicheTabelle[3].bus, 4);
    EXPECT_EQ(WeicheTabelle[4].bus, 4);
    EXPECT_EQ(WeicheTabelle[5].bus, 1);
    EXPECT_EQ(WeicheTabelle[9].bus, 2);
    ASSERT_EQ(requesters(plat::RequesterKind::Message), 2);  // the question, then the count
    EXPECT_NE(calls_.back().text.find("2"), std::string::npos);
}

TEST_F(EditorLists, BusChangeToAboveTheCountChangesNothing) {
    SignalTabelle[3].bus = 2;
    BusWechselFensterPr(3);
    range(2, 4, 1, 801);
    press(854);
    EXPECT_EQ(SignalTabelle[3].bus, 2);
    ASSERT_FALSE(calls_.empty());
    EXPECT_NE(calls_.back().text.find("0"), std::string::npos);
}

TEST_F(EditorLists, DetectorListShowsBlocksPerAddressAndOkClearsTheRest) {
    AdressEintragHinzufuegenPr(1, 12, 1, 30, 0);
    AdressEintragHinzufuegenPr(1, 14, 1, 30, 3);
    AdressEintragHinzufuegenPr(1, 20, 2, 40, 7);
    AdressEintragHinzufuegenPr(1, 21, 2, 41, 0);  // read as bit 8 of address 40 it would show there
    Drm1Tabelle[1][30][0] = 1;
    Drm1Tabelle[5][120][0] = 1;  // an address no list shows
    GleisbildMenueAuswertenPr(468);
    loop();
    ASSERT_TRUE(plat::windowExists(kDrmListeFenster));
    ASSERT_EQ(plat::countGadgetItems(843), 3);
    EXPECT_EQ(plat::gadgetItemText(843, 0, 3), "12, 14");
    EXPECT_EQ(plat::gadgetItemState(843, 0), 1);
    EXPECT_EQ(plat::gadgetItemText(843, 1, 1), "40");
    EXPECT_EQ(plat::gadgetItemText(843, 1, 3), "20");
    EXPECT_EQ(plat::gadgetItemState(843, 1), 0);
    plat::setGadgetItemState(843, 1, 1);
    press(839);
    EXPECT_FALSE(plat::windowExists(kDrmListeFenster));
    EXPECT_EQ(Drm1Tabelle[1][30][0], 1);
    EXPECT_EQ(Drm1Tabelle[2][40][0], 1);
    EXPECT_EQ(Drm1Tabelle[5][120][0], 0);
    EXPECT_EQ(requesters(plat::RequesterKind::Message), 1);
}

}  // namespace
RXV_GUI_TEST_MAIN
