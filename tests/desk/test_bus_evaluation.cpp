// Bus values becoming block and turnout states, and the receive step's reactions, on a small
// hand-made index (no server, no drawing) in a desk started through its start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/bus_monitor.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"

namespace {

class Evaluation : public desktest::DeskPartsTest {
  protected:
    Evaluation() : DeskPartsTest("rxv_eval") {}

    void SetUp() override {
        DeskPartsTest::SetUp();
        if (HasFatalFailure()) return;
        plat::msCounterStart();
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
        WeicheDrehen = 0;
        WeicheRMAus = 0;
        DeskPartsTest::TearDown();
    }
    void server(int bus, int adr, int value) {  // as the receive step does it
        BusDatenAuswertenPr(bus, adr, value, 0);
        setBusByte(bus, adr, value);
    }
    static bool logged(const std::string& s) { return desktest::messageLogged(s); }
    // Turnout 4 on bit 1 of bus 0, address 50, coupled to turnout 5 on bit 2 of the same address.
    static void coupledPairOnAddress50() {
        for (int n : {4, 5}) {
            WeicheDaten& w = WeicheTabelle[static_cast<size_t>(n)];
            w.bus = 0;
            w.adresse = 50;
            w.bit = static_cast<int8_t>(n - 3);
            addRawRegistration(50, n - 4, ObjektTypWeiche, n, 0);
        }
        WeicheTabelle[4].gekoppelteWeiche = 5;
    }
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
        {
            const testclock::HeldClock held;
            server(2, 5, 0);
            ASSERT_EQ(BlockFreigabeListe.size(), 1u);
            EXPECT_EQ(BlockFreigabeListe.front().faellig.remaining(), 5000u);
        }
        TimerJustageF = 0;
        EXPECT_EQ(b.zustand, BlockZustandAngefordert);
        runDueBlockReleases();  // not yet due
        EXPECT_EQ(b.zustand, BlockZustandAngefordert);
        b.anforderndeLok = f.neueLok;
        BlockFreigabeListe.front().faellig = plat::DueTime::after(0);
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
    // Through the one write path: the server hears the coupled turnout's byte too.
    EXPECT_TRUE(serverReportRepeats(code::BusDaten0, 31, 0x02));
    const size_t pending = busWrites.writes().size();
    setBusByte(0, 30, 0);
    setBusByte(0, 31, 0x02);
    server(0, 30, 0x01);  // the coupled bit already gives the target: no write
    EXPECT_EQ(busWrites.writes().size(), pending);
}

// Turnout 1 (with its feedback) coupled to turnout 3, which names it back or not: the feedback
// of a switching of turnout 1 switches turnout 3 once; a later feedback change (another desk, a
// hand) leaves it alone.
TEST_F(Evaluation, ACoupledPairSwitchesOnceWhetherOrNotThePartnerNamesItBack) {
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "coupled both ways" : "coupled one way");
        WeicheTabelle[1].gekoppelteWeiche = 3;
        WeicheTabelle[3].gekoppelteWeiche = backwards ? 1 : 0;
        server(2, 7, 0x01);
        WeicheSchaltenPr(1, 2, 6);
        const int before = busByte(0, 31);
        server(2, 7, 0x00);  // the feedback of that switching
        const int after = busByte(0, 31);
        EXPECT_EQ(after, before ^ 0x02);
        server(2, 7, 0x01);  // turnout 1 moved from elsewhere
        EXPECT_EQ(busByte(0, 31), after);
    }
}

// A clicked turnout shows, commands and logs the position its new bit means, with the same
// polarity (inverted flag and "Drehen") the evaluation of the bit uses; so does the state line
// the main window asks for.
TEST_F(Evaluation, ClickedTurnoutShowsThePositionItsBitMeans) {
    WeicheDaten& w = WeicheTabelle[4];
    w.bus = 0;
    w.adresse = 40;
    w.bit = 1;
    w.zellenAnzahl = 1;  // shown on the diagram (no cell to draw)
    addRawRegistration(40, 0, ObjektTypWeiche, 4, 0);
    AdressIndexAufbauenPr();
    for (int inverted : {0, 1}) {
        for (int drehen : {0, 1}) {
            SCOPED_TRACE("inverted " + std::to_string(inverted) + ", Drehen " + std::to_string(drehen));
            w.invertiert = static_cast<uint8_t>(inverted);
            WeicheDrehen = drehen;
            setBusByte(0, 40, 0);
            for (int bit : {1, 0}) {
                WeicheSchaltenPr(4, 2, 6);
                ASSERT_EQ(busByte(0, 40) & 1, bit);
                const int lage = bit ^ inverted ^ drehen;
                EXPECT_EQ(w.lage, lage);
                EXPECT_EQ(commandedTurnoutPosition(4), lage);
                const std::string text = "-> " + languageText(lage == 1 ? 216 : 217);
                const std::string line = desktest::messageLines().front();
                EXPECT_EQ(line.substr(line.size() - text.size()), text) << line;
                WeicheProtokollPr(4, MessageText());
                const std::string state = desktest::messageLines().front();
                EXPECT_EQ(state.substr(state.size() - text.size()), text) << state;
            }
        }
    }
}

// A coupled turnout on another address gets the bit that means its target position with the
// polarity its own evaluation uses, and shows that position.
TEST_F(Evaluation, CoupledTurnoutGetsTheBitOfItsTargetPosition) {
    WeicheDaten& k = WeicheTabelle[3];
    for (int inverted : {0, 1}) {
        for (int drehen : {0, 1}) {
            SCOPED_TRACE("inverted " + std::to_string(inverted) + ", Drehen " + std::to_string(drehen));
            k.invertiert = static_cast<uint8_t>(inverted);
            WeicheDrehen = drehen;
            const int p = 1 ^ drehen;               // turnout 2 (not inverted) with its bit set
            const int t = p ^ inverted;             // the partner's target: the inverted flags differ or not
            const int bit = t ^ inverted ^ drehen;  // what the partner's evaluation reads as t
            setBusByte(0, 30, 0);
            setBusByte(0, 31, bit ? 0 : 0x02);  // the partner's bit the other way
            k.lage = static_cast<int8_t>(!t);
            server(0, 30, 0x01);
            EXPECT_EQ(WeicheTabelle[2].lage, p);
            EXPECT_EQ(k.lage, t);
            EXPECT_EQ((busByte(0, 31) >> 1) & 1, bit);
        }
    }
}

// A turnout's bus write names the sequence and action that switched it, as signals and LEDs do.
TEST_F(Evaluation, TurnoutWriteCarriesTheCurrentSequenceAndAction) {
    AktuelleSequenz = 7;
    AktuelleAktion = 42;
    busWrites.clear();
    WeicheSchaltenPr(1, 1, 6);
    AktuelleSequenz = 0;
    AktuelleAktion = 0;
    const std::vector<BusSchreibDaten> w = busWrites.writes();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back().sequenz, 7);
    EXPECT_EQ(w.back().aktion, 42);
}

// Switching a turnout without symbol cells moves no shown position by itself: only the
// evaluation of its bit does, when the address index holds it.
TEST_F(Evaluation, TurnoutWithoutCellsShowsOnlyWhatItsBitSays) {
    WeicheDaten& frei = WeicheTabelle[4];  // not in the index, no cells, no feedback
    frei.bus = 0;
    frei.adresse = 40;
    frei.bit = 1;
    WeicheSchaltenPr(4, 1, 6);
    EXPECT_EQ(busByte(0, 40), 0x01);
    EXPECT_EQ(frei.lage, 0);
    ASSERT_EQ(WeicheTabelle[2].zellenAnzahl, 0);
    WeicheSchaltenPr(2, 1, 6);  // in the index: its bit's evaluation shows it
    EXPECT_EQ(WeicheTabelle[2].lage, 1);
}

// A mode other than straight, diverging or the other position switches nothing: the address's
// value goes out as it is, and no supervision, pair flag or log line comes of it.
TEST_F(Evaluation, AnotherModeOnlyWritesTheAddressOut) {
    WeicheTabelle[1].gekoppelteWeiche = 3;
    WrmSchalter = true;
    WeicheUeberwachungListe.clear();
    server(2, 7, 0x01);
    setBusByte(2, 6, 0x05);
    setBusByte(0, 31, 0);
    busWrites.clear();
    const std::vector<std::string> lines = desktest::messageLines();
    WeicheSchaltenPr(1, 3, 6);
    const std::vector<BusSchreibDaten> w = busWrites.writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].wert, 0x05);
    EXPECT_TRUE(WeicheUeberwachungListe.empty());
    EXPECT_EQ(desktest::messageLines(), lines);
    server(2, 7, 0x00);  // a feedback change: no pair flag, so the partner stays
    EXPECT_EQ(busByte(0, 31), 0);
    WrmSchalter = false;
}

TEST_F(Evaluation, SupervisedSwitchingExpectsItsFeedbackAndOtherChangesAreReported) {
    server(2, 7, 0x01);  // straight, supervision still off: nothing to report
    WrmSchalter = true;
    WeicheTabelle[1].name = "Nord";
    WeicheUeberwachungListe.clear();
    {
        const testclock::HeldClock held;
        WeicheSchaltenPr(1, 1, 6);
        ASSERT_EQ(WeicheUeberwachungListe.size(), 1u);
        EXPECT_EQ(WeicheUeberwachungListe.front().faellig.remaining(), WeicheZeitSpule * 1000u);
    }
    EXPECT_EQ(WeicheUeberwachungListe.front().weiche, 1);
    EXPECT_EQ(WeicheUeberwachungListe.front().lage, 1);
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
    // Bytes as the server writes them, not the desk's own encoder.
    ServerPaket p;
    p.setU8(0, 22);
    p.setU8(1, 5);
    p.setU8(2, 5);
    applyServerPaket(p);
    EXPECT_EQ(busByte(2, 5), 5);
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandBelegt);
    EXPECT_TRUE(logged("Netzwerk:  Bus 2 Daten vom Server erhalten.   (Adr: 5, Bits: 00000101 )"));

    auto blockMessage = [](int state, const std::string& text) {
        ServerPaket b;
        b.setU8(0, 'B');
        b.setI16(1, 1);
        b.setI16(3, state);
        b.setI16(5, static_cast<int>(text.size()));
        for (size_t i = 0; i < text.size(); ++i) b.setU8(9 + static_cast<int>(i), text[i]);
        return b;
    };
    applyServerPaket(blockMessage(4, "RE 7"));  // "B" with state 4
    EXPECT_EQ(BlockTabelle[1].zustand, 4);
    EXPECT_EQ(BlockTabelle[1].angezeigteLok, "RE 7");
    applyServerPaket(blockMessage(9, "x"));  // state outside 0..5: nothing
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

    ServerPaket d;
    d.setU8(0, 'd');
    d.setU8(1, 1);
    const uint64_t vorher = plat::msLineRead();
    applyServerPaket(d);
    const uint64_t nachher = plat::msLineRead();
    // now + 500 + 5000
    EXPECT_GE(ServerWachhundZeit.load().lineMs(), vorher + 5500);
    EXPECT_LE(ServerWachhundZeit.load().lineMs(), nachher + 5500);
}

// Each kind on bit 0 of bus 1, address 40, followed on the same bit by block 1: whether the
// block is reached (next), and whether the desk's own change is reported (not after "end").
TEST_F(Evaluation, EntryKindsDecideTheFlowAndTheReport) {
    struct Row {
        int kind;
        bool next, reported;
        const char* traceText;
    };
    const Row rows[] = {
        {ObjektTypWeiche, true, true, "Weiche 001 ()"},
        {ObjektTypSignal, true, true, "Signal 001 ()"},
        {ObjektTypTaster, true, true, "Taster 001 ()"},
        {ObjektTypTasterMulti, true, true, "Taster-Multi 001 ()"},
        {ObjektTypLed, true, true, "LED 001 ()"},
        {ObjektTypSteller, true, true, "Steller 001"},
        {ObjektTypLokFunktion, true, true, "Lok-Funktion 001"},
        {ObjektTypLokFunktion2, true, true, "Lok-Funktion2 001"},
        {ObjektTypKupplung, true, true, "unbekannt! 001Bus: 1, Adr: 040)"},
        {ObjektTypSchranke, true, true, "Schranke 001"},
        // A loco's byte is evaluated whole: the entries after it follow, and the desk's own
        // change is reported (a reversal at a standstill reaches the server only so).
        {ObjektTypLok, true, true, "Lok-Adr 040: Dec 40, FS: 01, vorw., L-aus, H-aus"},
        {ObjektTypLokDB, true, true, "unbekannt! 001Bus: 1, Adr: 040)"},
        {ObjektTypBlockDrm1, false, true, "unbekannt! 001Bus: 1, Adr: 040)"},
        {ObjektTypBlockDrm2, false, true, "unbekannt! 001Bus: 1, Adr: 040)"},
        {ObjektTypDrehscheibe, false, true, "unbekannt! 001Bus: 1, Adr: 040)"},
        {ObjektTypDrehscheibePosition, false, true, "unbekannt! 001Bus: 1, Adr: 040)"},
    };
    ASSERT_TRUE(rxTrace.reopen());
    traceSwitch = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        GleisbildTabellenLeerenPr();
        clearBusImage();
        forgetLastServerReport();
        addRawRegistration(40, 0, r.kind, 1, 1);
        addRawRegistration(40, 0, ObjektTypBlock, 1, 1);
        AdressIndexAufbauenPr();
        writeBusLocally(1, 40, 1, 6);
        EXPECT_EQ(BlockTabelle[1].zustand, r.next ? BlockZustandBelegt : BlockZustandFrei);
        EXPECT_EQ(serverReportRepeats(code::BusDaten0 + 1, 40, 1), r.reported);
        // A value from the server is never reported.
        forgetLastServerReport();
        server(1, 40, 0);
        EXPECT_FALSE(serverReportRepeats(code::BusDaten0 + 1, 40, 0));
    }
    traceSwitch = false;
    rxTrace.close();
    std::string trace;
    ASSERT_EQ(plat::readBytes("RX_TRACE.TXT", trace), plat::FileStatus::Ok);
    for (const Row& r : rows)
        EXPECT_NE(trace.find(std::string(" -  Auswertung:  Bit 0 = 1.   Objekt:  ") + r.traceText),
                  std::string::npos)
            << r.traceText;
    EXPECT_NE(trace.find(" -  Auswertung:  Bit 0 = 0.   Objekt:  Block 001 ()"), std::string::npos);
}

// A freed or occupied block moves the signals that follow it, while the switch is on.
TEST_F(Evaluation, SignalsFollowTheirBlockOnlyWhileTheSwitchIsOn) {
    signalCount = 5;
    BlockTabelle[1].signal = 4;
    SignalTabelle[4].ersterBlock = 1;
    SignalTabelle[4].bild = 1;
    signalsFollowBlocksOn = false;
    server(2, 5, 1);
    EXPECT_EQ(SignalTabelle[4].bild, 1);
    signalsFollowBlocksOn = true;
    server(2, 5, 0);
    server(2, 5, 1);
    EXPECT_EQ(SignalTabelle[4].bild, 0);  // occupied: stop
    server(2, 5, 0);
    EXPECT_EQ(SignalTabelle[4].bild, 1);  // freed: proceed
    signalsFollowBlocksOn = false;
}

// A coupled turnout on another bit of the same address keeps its bit in the stored value and
// in the report.
TEST_F(Evaluation, CoupledTurnoutOnTheSameAddressKeepsItsBit) {
    coupledPairOnAddress50();
    AdressIndexAufbauenPr();
    forgetLastServerReport();
    writeBusLocally(0, 50, 0x01, 6);  // turnout 4 diverging: 5 follows on bit 2
    EXPECT_EQ(WeicheTabelle[5].lage, 1);
    EXPECT_EQ(busByte(0, 50), 0x03);
    EXPECT_TRUE(serverReportRepeats(code::BusDaten0, 50, 0x03));
    server(0, 50, 0x00);  // from the server the same: both go straight
    EXPECT_EQ(busByte(0, 50), 0x00);
}

// A byte from the layout that changes a turnout's bit and its coupled partner's against each
// other: the first turnout's coupling answers the partner's bit, and the partner is not then
// evaluated from the bit its answer replaced. What the desk stores is what both show.
TEST_F(Evaluation, APartnerBitTheCouplingAnsweredIsNotEvaluatedFromTheLayoutsByte) {
    coupledPairOnAddress50();
    WeicheTabelle[5].gekoppelteWeiche = 4;
    AdressIndexAufbauenPr();
    setBusByte(0, 50, 0x01);  // 4 diverging, 5 straight
    WeicheTabelle[4].lage = 1;
    WeicheTabelle[5].lage = 0;
    forgetLastServerReport();
    takeServerBusValue(0, 50, 0x02);
    const int stored = busByte(0, 50);
    EXPECT_EQ(WeicheTabelle[4].lage, stored & 1);
    EXPECT_EQ(WeicheTabelle[5].lage, (stored >> 1) & 1);
    EXPECT_EQ(WeicheTabelle[4].lage, WeicheTabelle[5].lage);
}

// A value from the server that the desk answers on the same address (a coupled turnout's bit,
// a partner signal's bits) while its answer cannot go out: the desk keeps the server's byte, and
// every object shows what that byte says, not the answer the server never heard of.
TEST_F(Evaluation, AnAnswerThatCannotGoOutLeavesTheServersByte) {
    coupledPairOnAddress50();
    WeicheTabelle[5].gekoppelteWeiche = 4;
    SignalDaten& s = SignalTabelle[6];
    s.bus = 0;
    s.adresse = 51;
    s.bit = 1;
    s.art = 1;
    s.ersterPartner = 7;
    SignalDaten& partner = SignalTabelle[7];
    partner = s;
    partner.bit = 3;
    partner.ersterPartner = 6;
    addRawRegistration(51, 0, ObjektTypSignal, 6, 0);
    addRawRegistration(51, 2, ObjektTypSignal, 7, 0);
    AdressIndexAufbauenPr();
    ClientServerName = "127.0.0.1";  // a server without a connection: no report goes out
    ClientServerPort = 1;
    // The link counted as lost, and a link that breaks as the answer is sent (a log-in running
    // lets the answer be made; its send finds no connection).
    for (bool linkUp : {false, true}) {
        SCOPED_TRACE(linkUp);
        ServerVerbunden = linkUp;
        ServerAnmeldungLaeuft = linkUp;
        for (int adr : {50, 51}) {
            setBusByte(0, adr, 0);
            forgetLastServerReport();  // as the receive step does for every message
            takeServerBusValue(0, adr, 0x01);
            EXPECT_EQ(busByte(0, adr), 0x01);
        }
        EXPECT_EQ(WeicheTabelle[4].lage, 1);
        EXPECT_EQ(WeicheTabelle[5].lage, 0);
        EXPECT_EQ(s.bild, 1);
        EXPECT_EQ(partner.bild, 0);
    }
    ServerVerbunden = false;
    ServerAnmeldungLaeuft = false;
    ClientServerName.clear();
}

// Every code of the command table runs its handler; codes without one are logged.
TEST_F(Evaluation, WorkerCommandsTakeEffectAndUnknownCodesAreLogged) {
    auto run = [](int code, int a1 = 0, int a2 = 0, int a3 = 0, const std::string& t2 = "") {
        queueCommand(code, a1, a2, a3, 0, 0, 0, "", t2);
        commandStep(runCommand);
    };
    run(AuftragBusDatenSenden, 3, 17, 5);
    EXPECT_EQ(busByte(3, 17), 5);
    run(AuftragWeichenGruppeAbzweig);
    EXPECT_EQ(turnoutGroupRequestNow().modus, 1);
    EXPECT_EQ(turnoutGroupRequestNow().inProgress, 1);
    run(AuftragSignalGruppeUmschalten);
    EXPECT_EQ(signalGroupRequestNow().modus, 2);
    const uint64_t jetzt = plat::msLineRead();
    {
        const testclock::HeldClock held;
        const uint64_t gehalten = plat::msLineRead();
        run(AuftragTimerAusloesen, 7);
        EXPECT_LE(TimerTabelle[7].faelligkeit.lineMs(), gehalten - 1000);
    }
    run(AuftragFlaggeSetzen, 9, 3);
    EXPECT_EQ(FlaggeTabelle[9], 3);
    run(AuftragSequenzSprung, 12, 4);
    EXPECT_EQ(SequenzTabelle[4].naechsteAktion, 12);
    AutofahrtListe.clear();
    run(AuftragAutofahrt, 8, 2, 0, "BR 212");
    ASSERT_EQ(AutofahrtListe.size(), 1u);
    EXPECT_EQ(AutofahrtListe.front().fahrstrasse, 8);
    EXPECT_EQ(AutofahrtListe.front().startBlock, 2);
    EXPECT_EQ(AutofahrtListe.front().lokName, "BR 212");
    EXPECT_GE(AutofahrtListe.front().faellig.lineMs(),
              jetzt + static_cast<uint64_t>(AutofahrtWarteZeit) * 1000u);
    // With the monitor closed a bus chosen in it is no longer its choice.
    run(AuftragBusMonitorBus, 4);
    EXPECT_EQ(busMonitorBus.load(), 0);
    // The codes of parts built elsewhere reach their procedures and log nothing.
    for (int code : {7,  11, 12, 19, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 34, 36, 37,
                     38, 41, 42, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 60, 62, 63, 65})
        run(code);
    EXPECT_FALSE(logged("unbekannt"));
    for (int code : {10, 24, 33, 39, 48, 61, 66}) run(code);
    EXPECT_TRUE(logged("Auftrag 48 unbekannt, entfernt"));
    EXPECT_TRUE(logged("Auftrag 66 unbekannt, entfernt"));
    EXPECT_EQ(commandListLength(), 0u);
    AutofahrtListe.clear();
}

// The trace dumps the buses in use only, each with its head line, and ends with the folder
// line of the log and the counter line.
TEST_F(Evaluation, TraceDumpsTheBusesInUseWithTheirHeads) {
    for (auto& z : BusZuordnungTabelle) z.aktiv = 0;
    BusZuordnungTabelle[2].aktiv = 1;
    BusZuordnungTabelle[2].port = 3;
    setBusByte(2, 7, 0x81);
    setBusByte(1, 7, 0x55);
    queueCommand(AuftragTraceEin, 0, 0, 0, 0, 0, 0, "Stellwerk\\A.bws", "Fahrplan\\B.fp3");
    commandStep(runCommand);
    queueCommand(AuftragTraceAus);
    commandStep(runCommand);
    std::string t;
    ASSERT_EQ(plat::readBytes("RX_TRACE.TXT", t), plat::FileStatus::Ok);
    EXPECT_NE(t.find("Stellwerk\\A.bws"), std::string::npos);
    EXPECT_NE(t.find("Fahrplan\\B.fp3"), std::string::npos);
    EXPECT_NE(t.find(languageText(610) + "2" + languageText(611) + "3" + languageText(612)),
              std::string::npos);
    EXPECT_EQ(t.find(languageText(610) + "1" + languageText(611)), std::string::npos);
    EXPECT_NE(t.find("007: 10000001     "), std::string::npos);
    EXPECT_EQ(t.find("007: 01010101"), std::string::npos);  // bus 1 is not in use
    EXPECT_NE(t.find(languageText(616)), std::string::npos);
    EXPECT_TRUE(logged(languageText(622)));
    BusZuordnungTabelle[2].aktiv = 0;
}

}  // namespace

RXV_GUI_TEST_MAIN
