// Bus values becoming block and turnout states, and the receive step's reactions, on a small
// hand-made index (no server, no drawing) in a desk started through its start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "desk/bus_evaluation.h"
#include "desk/server_link.h"
#include "desk/shared/shared_preferences.h"
#include "desk/shell.h"
#include "desk/worker.h"
#include "layout/address_index.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"

namespace {

class Evaluation : public ::testing::Test {
  protected:
    std::filesystem::path old_;
    std::string folder_;

    void SetUp() override {
        old_ = std::filesystem::current_path();
        folder_ = desktest::enterInstallFolder("rxv_eval");
        desktest::resetDeskState();
        desktest::answerRequesters(plat::IdYes);
        ASSERT_TRUE(desktest::startDeskForParts());
        plat::msCounterStart();
        GleisbildTabellenLeerenPr();
        clearBusImage();
        WeicheDrehen = 0;
        WeicheRMAus = 0;
        ServerVerbunden = false;
        // block 1 on bus 2, address 5, bit 1; turnout 1 on bus 2, address 6, bit 3 with its
        // feedback on address 7, bit 1; turnout 2 coupled to 3 on another address.
        BlockTabelle[1].bus = 2;
        BlockTabelle[1].adresse = 5;
        BlockTabelle[1].bit = 1;
        addRawRegistration(5, 0, ObjektTypBlock, 1, 2);
        WeicheDaten& w = WeicheTabelle[1];
        w.bus = 2;
        w.adresse = 6;
        w.bit = 3;
        w.rmAdresse = 7;
        addRawRegistration(6, 2, ObjektTypWeiche, 1, 2);
        addRawRegistration(7, 0, ObjektTypWeicheRM, 1, 2);
        WeicheTabelle[2].bus = 0;
        WeicheTabelle[2].adresse = 30;
        WeicheTabelle[2].bit = 1;
        WeicheTabelle[2].gekoppelteWeiche = 3;
        WeicheTabelle[3].bus = 0;
        WeicheTabelle[3].adresse = 31;
        WeicheTabelle[3].bit = 2;
        WeicheTabelle[3].invertiert = 1;
        addRawRegistration(30, 0, ObjektTypWeiche, 2, 0);
        AdressIndexAufbauenPr();
    }
    void TearDown() override {
        GleisbildTabellenLeerenPr();
        clearBusImage();
        WeicheDrehen = 0;
        WeicheRMAus = 0;
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    void server(int bus, int adr, int value) {  // as the receive step does it
        BusDatenAuswertenPr(bus, adr, value, 0);
        setBusByte(bus, adr, value);
    }
    static bool logged(const std::string& s) { return desktest::messageLogged(s); }
};

TEST_F(Evaluation, BlockStatesFollowTheOccupancyBitInPairs) {
    struct Case {
        int from, bit, to;
        const char* loco;  // loco text after the change ("" = cleared)
    };
    const Case cases[] = {
        {0, 1, 1, "L"}, {1, 0, 0, ""},  {2, 1, 3, "L"}, {3, 0, 2, ""},
        {2, 0, 2, "L"}, {4, 1, 5, "L"}, {5, 0, 4, "L"}, {0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        BlockDaten& b = BlockTabelle[1];
        b.zustand = static_cast<int8_t>(c.from);
        b.angezeigteLok = "L";
        setBusByte(2, 5, c.bit ? 0 : 1);  // the old image value differs in bit 0
        server(2, 5, c.bit);
        EXPECT_EQ(b.zustand, c.to) << c.from << " bit " << c.bit;
        EXPECT_EQ(b.angezeigteLok, c.loco) << c.from << " bit " << c.bit;
    }
}

TEST_F(Evaluation, ReleaseOnLeavingFreesTheBlockAndItsTurnouts) {
    BlockDaten& b = BlockTabelle[1];
    b.zustand = BlockZustandAngefBelegt;
    b.freigabeFlag = 1;
    b.anforderndeLok = "ICE";
    WeicheZellenListe.push_back(TurnoutCell{});
    WeicheZellenListe.back().weiche = 1;
    b.ersteWeichenZelle = 1;
    WeicheTabelle[1].anforderndeLok = "ICE";
    setBusByte(2, 5, 1);
    server(2, 5, 0);
    EXPECT_EQ(b.zustand, BlockZustandFrei);
    EXPECT_TRUE(b.anforderndeLok.empty());
    EXPECT_TRUE(WeicheTabelle[1].anforderndeLok.empty());
}

// With "F-Timer" set the block stays requested and is released once the delay has passed,
// unless it was requested anew meanwhile.
TEST_F(Evaluation, DelayedReleaseOnLeavingWaitsForTheTimer) {
    struct Fall {
        std::string neueLok;  // requesting loco when the release falls due
        int erwartet;
    };
    const Fall faelle[] = {{"ICE", BlockZustandFrei}, {"IC", BlockZustandAngefordert}};
    for (const auto& f : faelle) {
        BlockFreigabeListe.clear();
        BlockDaten& b = BlockTabelle[1];
        b.zustand = BlockZustandAngefBelegt;
        b.freigabeFlag = 1;
        b.anforderndeLok = "ICE";
        TimerJustageF = 5;
        setBusByte(2, 5, 1);
        server(2, 5, 0);
        TimerJustageF = 0;
        EXPECT_EQ(b.zustand, BlockZustandAngefordert);
        ASSERT_EQ(BlockFreigabeListe.size(), 1u);
        const uint32_t faellig = BlockFreigabeListe.front().faellig - plat::msCounterRead();
        EXPECT_GE(faellig, 4900u);
        EXPECT_LE(faellig, 5000u);
        runDueBlockReleases();  // not yet due
        EXPECT_EQ(b.zustand, BlockZustandAngefordert);
        b.anforderndeLok = f.neueLok;
        BlockFreigabeListe.front().faellig = plat::msCounterRead();
        runDueBlockReleases();
        EXPECT_EQ(b.zustand, f.erwartet) << f.neueLok;
        EXPECT_TRUE(BlockFreigabeListe.empty());
    }
}

TEST_F(Evaluation, TurnoutFollowsItsFeedbackNotItsSwitchingBit) {
    server(2, 6, 0x04);  // switching bit: ignored while the turnout has feedback
    EXPECT_EQ(WeicheTabelle[1].lage, 0);
    server(2, 7, 0x01);  // feedback bit 1 with plain polarity: straight
    EXPECT_EQ(WeicheTabelle[1].lage, 0);
    server(2, 7, 0x00);  // bit 0: diverging
    EXPECT_EQ(WeicheTabelle[1].lage, 1);
    WeicheRMAus = 1;  // feedback off: the switching bit moves it, the feedback bit not
    server(2, 6, 0x00);
    server(2, 6, 0x04);
    EXPECT_EQ(WeicheTabelle[1].lage, 1);
    server(2, 7, 0x01);
    EXPECT_EQ(WeicheTabelle[1].lage, 1);
    WeicheDrehen = 1;  // reversed polarity: bit 0 means diverging
    server(2, 6, 0x00);
    EXPECT_EQ(WeicheTabelle[1].lage, 1);
    server(2, 6, 0x04);
    EXPECT_EQ(WeicheTabelle[1].lage, 0);
}

TEST_F(Evaluation, CoupledTurnoutOnAnotherAddressIsWrittenOnlyWhenItDiffers) {
    server(0, 30, 0x01);  // turnout 2 diverging; 3 (inverted flags differ) goes straight
    EXPECT_EQ(WeicheTabelle[2].lage, 1);
    EXPECT_EQ(WeicheTabelle[3].lage, 0);
    EXPECT_EQ(busByte(0, 31), 0x02);  // straight on an inverted turnout is bit 1 set
    const size_t pending = copyBusWrites().size();
    setBusByte(0, 30, 0);
    setBusByte(0, 31, 0x02);
    server(0, 30, 0x01);  // the coupled bit already gives the target: no write
    EXPECT_EQ(copyBusWrites().size(), pending);
}

TEST_F(Evaluation, SupervisedSwitchingExpectsItsFeedbackAndOtherChangesAreReported) {
    server(2, 7, 0x01);  // straight, supervision still off: nothing to report
    WrmSchalter = true;
    WeicheTabelle[1].name = "Nord";
    WeicheUeberwachungListe.clear();
    const uint32_t vorher = plat::msCounterRead();
    WeicheSchaltenPr(1, 1, 6);
    ASSERT_EQ(WeicheUeberwachungListe.size(), 1u);
    EXPECT_EQ(WeicheUeberwachungListe.front().weiche, 1);
    EXPECT_EQ(WeicheUeberwachungListe.front().lage, 1);
    EXPECT_NEAR(static_cast<double>(WeicheUeberwachungListe.front().faellig - vorher),
                WeicheZeitSpule * 1000.0, 100);
    EXPECT_EQ(WeicheTabelle[1].lage, 0);  // shown position waits for the feedback
    WeicheSchaltenPr(1, 1, 6);            // a second switching reuses the entry
    EXPECT_EQ(WeicheUeberwachungListe.size(), 1u);

    server(2, 7, 0x00);  // the expected feedback: diverging
    EXPECT_EQ(WeicheTabelle[1].lage, 1);
    EXPECT_TRUE(WeicheUeberwachungListe.empty());
    EXPECT_FALSE(logged("wurde von Extern gestellt"));

    server(2, 7, 0x01);  // nobody on the desk switched it
    EXPECT_TRUE(logged("Weiche 001\\Nord  - wurde von Extern gestellt -"));
    WeicheTabelle[1].name.clear();
    server(2, 7, 0x00);
    EXPECT_TRUE(logged("Weiche 001  - wurde von Extern gestellt -"));
    WrmSchalter = false;
}

TEST_F(Evaluation, OutOfRangeAndUnchangedValuesDoNothing) {
    BlockTabelle[1].zustand = 0;
    BusDatenAuswertenPr(2, 111, 0xFF, 1);
    BusDatenAuswertenPr(2, 112, 0xFF, 1);
    BusDatenAuswertenPr(9, 5, 0xFF, 1);
    BusDatenAuswertenPr(-1, 5, 0xFF, 1);
    BusDatenAuswertenPr(2, 5, 0, 1);  // equals the image
    EXPECT_EQ(BlockTabelle[1].zustand, 0);
}

TEST_F(Evaluation, ReceiveStepAppliesMessagesByCode) {
    ServerPaket p = proto::busData(2, 5, 5);
    applyServerPaket(p);
    EXPECT_EQ(busByte(2, 5), 5);
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandBelegt);
    EXPECT_TRUE(logged("Netzwerk:  Bus 2 Daten vom Server erhalten.   (Adr: 5, Bits: 00000101 )"));

    applyServerPaket(proto::block(1, 4, "RE 7", 0));  // "B" with state 4
    EXPECT_EQ(BlockTabelle[1].zustand, 4);
    EXPECT_EQ(BlockTabelle[1].angezeigteLok, "RE 7");
    applyServerPaket(proto::block(1, 9, "x", 0));  // state outside 0..5: nothing
    EXPECT_EQ(BlockTabelle[1].zustand, 4);

    ServerPaket s;
    s.setU8(0, 172);
    s.setI16(1, 1);
    s.setU8(2, 2);
    s.setI16(3, 7);
    applyServerPaket(s);
    EXPECT_EQ(SignalTabelle[7].bild, 2);

    ServerPaket st;
    st.setU8(0, 19);  // a status answer outside its request
    applyServerPaket(st);
    EXPECT_TRUE(logged("Ungültige Daten empfangen...      wert: 19,"));

    const uint32_t vorher = ServerWachhundZeit.load();
    ServerPaket d;
    d.setU8(0, 'd');
    d.setU8(1, 1);
    plat::sleepMs(2);
    applyServerPaket(d);
    EXPECT_NE(ServerWachhundZeit.load(), vorher);
}

}  // namespace

RXV_GUI_TEST_MAIN
