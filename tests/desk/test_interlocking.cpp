// The interlocking's reactions to bus values and its switching procedures on a small hand-made
// layout in a desk started through its start-up (worker stopped): signals and their partners,
// signals following blocks, push buttons and groups, loco-number detectors, turntables, the
// route activation and its trace.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/interlocking/interlocking_signals.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "layout/address_index.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/file_names.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"

namespace {

constexpr int kSignalBus = 1;

class Interlocking : public desktest::DeskPartsTest {
  protected:
    Interlocking() : DeskPartsTest("rxv_interlocking") {}

    void SetUp() override {
        DeskPartsTest::SetUp();
        if (HasFatalFailure()) return;
        busWrites.clear();
        ServerVerbunden = false;
        signalsFollowBlocksOn = false;
        holdCtrl(false);
    }
    void TearDown() override {
        holdCtrl(false);
        busWrites.clear();
        LokListe.clear();
        DrmLokListe.clear();
        DeskPartsTest::TearDown();
    }
    // A value from the server, as the receive step hands it over.
    static void server(int bus, int adr, int value) {
        setBusByte(bus, adr, evaluateBusValue(bus, adr, value, 0));
    }
    static void holdCtrl(bool on) {
        QWidget* w = plat::windowWidget(kHauptFenster);
        if (w == nullptr) return;
        if (on)
            QTest::keyPress(w, Qt::Key_Control, Qt::ControlModifier);
        else
            QTest::keyRelease(w, Qt::Key_Control, Qt::NoModifier);
    }
    // A signal; `registered` false leaves it out of the address index (a partner that only
    // follows).
    static SignalDaten& signal(int n, int bus, int adr, int bit, int kind, int partner = 0,
                               bool registered = true) {
        SignalDaten& s = SignalTabelle[static_cast<size_t>(n)];
        s.bus = static_cast<int8_t>(bus);
        s.adresse = static_cast<int8_t>(adr);
        s.bit = static_cast<int8_t>(bit);
        s.art = static_cast<int8_t>(kind);
        s.ersterPartner = static_cast<int16_t>(partner);
        for (int b = bit - 1; b <= bit && b < 8 && registered; ++b)
            if (b == bit - 1 || SignalZweiBitPr(kind)) addRawRegistration(adr, b, ObjektTypSignal, n, bus);
        return s;
    }
    int writesTo(int bus, int adr) const { return busWrites.count(bus, adr); }
    int lastWriteTo(int bus, int adr) const { return busWrites.last(bus, adr); }
    static std::string fileText(const std::string& name) { return desktest::readFile(name); }
};

// Kind 6 shows VR2 for the pattern 11 and its partner on the same bits HP2; the other two-bit
// kinds swap the two. The pattern 10 (Sh1) moves no partner.
TEST_F(Interlocking, TwoBitSignalsAndPartnersOnTheSameBits) {
    struct Case {
        int kind, value, aspect, partnerAspect;
    };
    const Case cases[] = {{6, 3, 4, 2}, {3, 3, 2, 4}, {4, 3, 2, 4}, {6, 1, 1, 1}, {6, 0, 0, 0}, {6, 2, 3, 9}};
    signal(1, kSignalBus, 10, 1, 6, 2);
    signal(2, kSignalBus, 10, 1, 3, 0, false);
    AdressIndexAufbauenPr();
    for (const Case& c : cases) {
        SignalTabelle[1].art = static_cast<int8_t>(c.kind);
        SignalTabelle[2].bild = 9;
        setBusByte(kSignalBus, 10, c.value ^ 3);
        server(kSignalBus, 10, c.value);
        EXPECT_EQ(SignalTabelle[1].bild, c.aspect) << c.kind << " " << c.value;
        EXPECT_EQ(SignalTabelle[2].bild, c.partnerAspect) << c.kind << " " << c.value;
    }
    EXPECT_EQ(busWrites.writes().size(), 0u);  // partners on the same bits are not written
}

// A partner on other bits or another address is written (pattern 10 for 11), 8 bits kept.
TEST_F(Interlocking, PartnerOnOtherBitsIsWritten) {
    signal(1, kSignalBus, 10, 1, 6, 2);
    signal(2, kSignalBus, 11, 7, 3, 0, false);
    signal(3, kSignalBus, 12, 3, 1, 4);
    signal(4, kSignalBus, 12, 5, 1, 0, false);
    AdressIndexAufbauenPr();
    server(kSignalBus, 10, 3);
    EXPECT_EQ(lastWriteTo(kSignalBus, 11), 0x80);  // pattern 10 on bits 6 and 7
    EXPECT_EQ(busByte(kSignalBus, 11), 0x80);
    // The partner's byte reaches the server (the one write path reports it).
    EXPECT_TRUE(serverReportRepeats(code::BusDaten0 + kSignalBus, 11, 0x80));
    setBusByte(kSignalBus, 11, 0x40);
    server(kSignalBus, 10, 1);
    EXPECT_EQ(writesTo(kSignalBus, 11), 1);  // 01 already there: no new write
    server(kSignalBus, 12, 0x04);            // one-bit signal 3 on bit 3; partner 4 on bit 5, same address
    EXPECT_EQ(SignalTabelle[3].bild, 1);
    EXPECT_EQ(lastWriteTo(kSignalBus, 12), 0x14);
    EXPECT_EQ(busByte(kSignalBus, 12), 0x14);  // the stored value keeps the partner's bit
    EXPECT_TRUE(serverReportRepeats(code::BusDaten0 + kSignalBus, 12, 0x14));
    // A one-bit signal with its partner on another address: the partner's bit follows, reported.
    signal(5, kSignalBus, 14, 1, 1, 6);
    signal(6, kSignalBus, 15, 2, 1, 0, false);
    AdressIndexAufbauenPr();
    server(kSignalBus, 14, 0x01);
    EXPECT_EQ(busByte(kSignalBus, 15), 0x02);
    EXPECT_TRUE(serverReportRepeats(code::BusDaten0 + kSignalBus, 15, 0x02));
}

// A partner on other bits of the same address shows what its bits in the byte stored and reported
// say, for a value from the server and for the desk's own write; the echo changes nothing.
TEST_F(Interlocking, PartnerOnTheSameAddressShowsItsBits) {
    signal(3, kSignalBus, 12, 3, 1, 4);  // one-bit on bit 3, its partner on bit 5
    signal(4, kSignalBus, 12, 5, 1);
    signal(1, kSignalBus, 10, 1, 6, 2);  // two-bit on bits 1 and 2, its partner on bits 5 and 6
    signal(2, kSignalBus, 10, 5, 3);
    AdressIndexAufbauenPr();
    struct Case {
        int adr, value, stored, partner, partnerAspect;
    };
    const Case cases[] = {{12, 0x04, 0x14, 4, 1}, {10, 0x03, 0x23, 2, 3}};
    for (const Case& c : cases) {
        server(kSignalBus, c.adr, c.value);
        EXPECT_EQ(busByte(kSignalBus, c.adr), c.stored) << c.adr;
        EXPECT_EQ(SignalTabelle[static_cast<size_t>(c.partner)].bild, c.partnerAspect) << c.adr;
        server(kSignalBus, c.adr, c.stored);  // the echo
        EXPECT_EQ(SignalTabelle[static_cast<size_t>(c.partner)].bild, c.partnerAspect) << c.adr;
        EXPECT_TRUE(writeBusLocally(kSignalBus, c.adr, 0, 6));  // back to HP0: the partner follows
        EXPECT_EQ(busByte(kSignalBus, c.adr), 0) << c.adr;
        EXPECT_EQ(SignalTabelle[static_cast<size_t>(c.partner)].bild, 0) << c.adr;
    }
}

// Switching a signal or an LED on the address of a one-bit signal whose partner shares it:
// the stored byte carries the partner's bit as well.
TEST_F(Interlocking, SwitchingKeepsThePartnerBitOnTheSameAddress) {
    signal(3, kSignalBus, 12, 3, 1, 4).bild = 1;
    signal(4, kSignalBus, 12, 5, 1, 0, false);
    AdressIndexAufbauenPr();
    SignalSchaltenPr(3, 6);
    EXPECT_EQ(busByte(kSignalBus, 12), 0x14);
    LedTabelle[1].bus = kSignalBus;
    LedTabelle[1].adresse = 12;
    LedTabelle[1].bit = 3;
    LedSchaltenPr(1, 98, 6);  // clears signal 3's bit: the partner follows to HP0
    EXPECT_EQ(busByte(kSignalBus, 12), 0);
    LedSchaltenPr(1, 99, 6);
    EXPECT_EQ(busByte(kSignalBus, 12), 0x14);
}

// Signals follow blocks: HP0 when occupied, HP1 when free; the one behind a diverging turnout
// follows its second block; a signal already showing the aspect writes nothing.
TEST_F(Interlocking, SignalsFollowTheirRelevantBlock) {
    SignalDaten& s = signal(1, kSignalBus, 20, 2, 1);
    s.ersterBlock = 1;
    s.zweiterBlock = 2;
    s.weiche = 1;
    s.bild = 1;
    BlockTabelle[1].signal = 1;
    BlockTabelle[2].signal = 1;
    WeicheTabelle[1].lage = 1;
    signalCount = 3;
    signalsFollowBlock(1, 1);
    EXPECT_EQ(s.bild, 1);
    EXPECT_EQ(writesTo(kSignalBus, 20), 0);
    signalsFollowBlock(2, 1);
    EXPECT_EQ(s.bild, 0);
    EXPECT_EQ(lastWriteTo(kSignalBus, 20), 0);
    signalsFollowBlock(2, 0);
    EXPECT_EQ(s.bild, 1);
    EXPECT_EQ(lastWriteTo(kSignalBus, 20), 2);
    EXPECT_EQ(busByte(kSignalBus, 20), 2);
    EXPECT_TRUE(serverReportRepeats(code::BusDaten0 + kSignalBus, 20, 2));  // the server hears it
    const size_t writes = busWrites.writes().size();
    SignalAutomatikPr(1, 0);  // already HP1
    EXPECT_EQ(busWrites.writes().size(), writes);
    s.invertiert = static_cast<int8_t>(128);
    SignalAutomatikPr(1, 1);  // inverted: HP0 puts the bit on
    EXPECT_EQ(busByte(kSignalBus, 20), 2);
    signalCount = static_cast<int16_t>(kMaxSignals);
}

// A signal shown only through its partner follows its block only while the link is up: in an
// outage the aspect it would take cannot go out with the partner's, so it keeps the one it has.
TEST_F(Interlocking, ASignalWithoutAnAddressFollowsItsBlockOnlyWhileTheLinkIsUp) {
    SignalDaten& s = signal(1, kSignalBus, 0, 0, 1, 0, false);
    s.bild = 1;
    ClientServerName = "layout-server";
    ClientServerPort = 4711;
    ServerVerbunden = false;
    SignalAutomatikPr(1, 1);
    EXPECT_EQ(s.bild, 1);
    ClientServerName.clear();
    SignalAutomatikPr(1, 1);
    EXPECT_EQ(s.bild, 0);
}

// An inverted signal following its block keeps the aspect its bits give, however often the block
// (or a turnout before it) tells it again: HP0 for an occupied block stays HP0.
TEST_F(Interlocking, InvertedSignalFollowingItsBlockKeepsItsAspect) {
    struct Case {
        int kind, occupied, stored, aspect;
    };
    // One-bit HP0 inverted: bit on (drawn as HP0); two-bit: first bit reversed, second bit on.
    const Case cases[] = {{1, 1, 0x02, 1}, {1, 0, 0x00, 0}, {3, 1, 0x06, 2}, {3, 0, 0x04, 3}};
    for (const Case& c : cases) {
        SignalDaten& s = signal(1, kSignalBus, 20, 2, c.kind);
        s.invertiert = 1;
        s.bild = 9;
        setBusByte(kSignalBus, 20, 0x80);
        for (int time = 0; time < 2; ++time) {
            SignalAutomatikPr(1, c.occupied);
            EXPECT_EQ(busByte(kSignalBus, 20), 0x80 | c.stored) << c.kind << "/" << c.occupied << "/" << time;
            EXPECT_EQ(s.bild, c.aspect) << c.kind << "/" << c.occupied << "/" << time;
        }
    }
}

// The switching path: the pattern of the aspect on the bus, the second bit only for kinds 3,
// 4 and 6, and never beyond the byte.
TEST_F(Interlocking, SignalOutputWritesTheAspectPattern) {
    struct Case {
        int kind, bit, aspect, before, after;
    };
    const Case cases[] = {
        {1, 1, 2, 0, 1}, {3, 1, 2, 0, 3}, {4, 5, 3, 0, 32}, {3, 8, 2, 0, 0x80}, {6, 2, 0, 0xFF, 0xF9}};
    for (const Case& c : cases) {
        SignalDaten& s = signal(5, kSignalBus, 30, c.bit, c.kind);
        s.bild = static_cast<int8_t>(c.aspect);
        setBusByte(kSignalBus, 30, c.before);
        SignalSchaltenPr(5, 6);
        EXPECT_EQ(busByte(kSignalBus, 30), c.after) << c.kind << "/" << c.bit << "/" << c.aspect;
    }
    signal(6, kSignalBus, 0, 1, 3, 7).bild = 2;  // no address: the partner without one maps 2 to 4
    signal(7, kSignalBus, 0, 1, 3);
    SignalSchaltenPr(6, 6);
    EXPECT_EQ(SignalTabelle[7].bild, 4);
    EXPECT_EQ(writesTo(kSignalBus, 0), 0);
}

// A signal or partner with bit 0 (a damaged file) owns no bit: its address changes nothing of
// it, a signal on another bit leaves such a partner's byte alone, and it writes no pattern.
TEST_F(Interlocking, SignalWithBitZeroOwnsNoBit) {
    signal(1, kSignalBus, 14, 1, 3);
    SignalTabelle[1].bit = 0;  // as a reader that took the bit registered it: on bit 0
    signal(3, kSignalBus, 15, 3, 1, 4);
    signal(4, kSignalBus, 16, 0, 1, 0, false);
    AdressIndexAufbauenPr();
    SignalTabelle[1].bild = 9;
    server(kSignalBus, 14, 1);
    EXPECT_EQ(SignalTabelle[1].bild, 9);
    setBusByte(kSignalBus, 16, 0x55);
    server(kSignalBus, 15, 0x04);
    EXPECT_EQ(SignalTabelle[3].bild, 1);
    EXPECT_EQ(SignalTabelle[4].bild, 1);  // follows as a partner without bits
    EXPECT_EQ(writesTo(kSignalBus, 16), 0);
    setBusByte(kSignalBus, 14, 0);
    SignalTabelle[1].bild = 2;
    SignalSchaltenPr(1, 6);
    EXPECT_EQ(busByte(kSignalBus, 14), 0);
    EXPECT_EQ(writesTo(kSignalBus, 14), 0);
}

// A refused signal command keeps the record's aspect; an accepted one stores the aspect it carries.
TEST_F(Interlocking, ClickedAspectIsStoredOnlyWhenTheWorkerAcceptsIt) {
    SignalDaten& s = signal(1, kSignalBus, 40, 1, 1);
    s.anforderndeLok = "Lok";
    runCommand({AuftragSignal, 1, 6, kSignalBus, 40, 1, 1, "1", " -> HP1"});
    EXPECT_EQ(s.bild, 0);
    EXPECT_EQ(busByte(kSignalBus, 40), 0);
    s.anforderndeLok.clear();
    runCommand({AuftragSignal, 1, 6, kSignalBus, 40, 1, 1, "1", " -> HP1"});
    EXPECT_EQ(s.bild, 1);
    EXPECT_EQ(busByte(kSignalBus, 40), 1);
}

// Multi-bit push buttons compare their on pattern with the byte, masked positions left out.
TEST_F(Interlocking, MultiBitButtonFollowsItsPattern) {
    TasterDaten& t = TasterTabelle[5];
    t.bus = 0;
    t.adresse = 50;
    t.muster1 = "1X0X0000";
    for (int b : {7, 5, 3, 2, 1, 0}) addRawRegistration(50, b, ObjektTypTasterMulti, 5, 0);
    AdressIndexAufbauenPr();
    struct Case {
        const char* mask;
        int value, on;
    };
    const Case cases[] = {{"11111111", 0x80, 1}, {"11111111", 0xD0, 1}, {"11111111", 0xA0, 0},
                          {"11111111", 0x81, 0}, {"X1111111", 0x00, 1}, {"X1111111", 0x04, 0}};
    for (const Case& c : cases) {
        t.muster3 = c.mask;
        t.zustand = static_cast<int8_t>(!c.on);
        setBusByte(0, 50, c.value ^ 0x01 ^ 0x08);
        server(0, 50, c.value);
        EXPECT_EQ(t.zustand, c.on) << c.mask << " " << c.value;
    }
}

// A held button gets one hold entry; a group switches off only its members that are on, and
// the button that came on is spared.
// Push button 7 on bus 0, address 51, bit 2, held for 1500 ms.
TasterDaten& holdButton7() {
    TasterDaten& h = TasterTabelle[7];
    h.bus = 0;
    h.adresse = 51;
    h.bit = 2;
    h.haltezeit = 1500;
    addRawRegistration(51, 1, ObjektTypTaster, 7, 0);
    return h;
}

TEST_F(Interlocking, HoldTimeAndGroupSwitchOff) {
    TasterDaten& h = holdButton7();
    for (int n : {8, 9, 10}) {
        TasterDaten& g = TasterTabelle[static_cast<size_t>(n)];
        g.bus = 0;
        g.adresse = 52;
        g.bit = static_cast<int8_t>(n - 7);
        g.gruppe = 3;
        addRawRegistration(52, n - 8, ObjektTypTaster, n, 0);
        TasterGruppeListe.push_back(n);
    }
    TasterGruppeTabelle[3] = {0, 3};
    TasterTabelle[9].zustand = 1;
    AdressIndexAufbauenPr();
    {
        const testclock::HeldClock held;
        server(0, 51, 2);
        ASSERT_EQ(TasterZeitListe.size(), 1u);
        EXPECT_EQ(TasterZeitListe[0].faellig.remaining(), 1500u);
    }
    EXPECT_EQ(h.zustand, 1);
    EXPECT_EQ(TasterZeitListe[0].taster, 7);

    server(0, 52, 1);
    EXPECT_EQ(TasterTabelle[8].zustand, 1);
    ASSERT_EQ(AuftragsZeitListe.size(), 1u);
    EXPECT_EQ(AuftragsZeitListe[0].auftrag.code, AuftragTaster);
    EXPECT_EQ(AuftragsZeitListe[0].auftrag.a1, 9);
    EXPECT_EQ(AuftragsZeitListe[0].auftrag.a2, 2);
}

// The click line names a button without a name by three digits, a named one and each group
// member that is on by their plain numbers.
TEST_F(Interlocking, ClickLineNamesTheButtonAndTheGroupMembersThatAreOn) {
    for (int n : {8, 9, 10}) {
        TasterDaten& g = TasterTabelle[static_cast<size_t>(n)];
        g.gruppe = 3;
        TasterGruppeListe.push_back(n);
    }
    TasterGruppeTabelle[3] = {0, 3};
    TasterTabelle[8].name = "Gl5";
    TasterTabelle[9].zustand = 1;
    const std::string button = languageFileText(206) + " ";
    const struct {
        int clicked;
        std::string begins, member;
    } rows[] = {{8, button + "8/Gl5 -> ", ",  " + button + "9 -> " + languageFileText(221)},
                {10, button + "010 -> ", ",  " + button + "9 -> " + languageFileText(221)}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.clicked);
        AuftragsListe.clear();
        TasterKlickPr(r.clicked);
        ASSERT_FALSE(AuftragsListe.empty());
        const std::string line = AuftragsListe.back().t2;
        EXPECT_EQ(line.rfind(r.begins, 0), 0u) << line;
        EXPECT_NE(line.find(r.member), std::string::npos) << line;
    }
    AuftragsListe.clear();
}

// A hold that ends exactly when the counter wraps (its value 0 there) ends all the same.
TEST_F(Interlocking, HoldEndingOnTheCountersWrapEnds) {
    TasterDaten& h = holdButton7();
    AdressIndexAufbauenPr();
    plat::setManualClock(true, (uint64_t{1} << 32) - 1500);
    server(0, 51, 2);
    ASSERT_EQ(h.zustand, 1);
    plat::advanceManualClock(1500);
    TasterZeitRueckstellenPr();
    plat::setManualClock(false);
    EXPECT_EQ(h.zustand, 0);
    EXPECT_TRUE(TasterZeitListe.empty());
}

// Switching a button on: its bit or its pattern on the bus; a group member without address
// turns the others off.
TEST_F(Interlocking, SwitchingButtonsWritesBitsAndPatterns) {
    TasterZellenListe.resize(3);
    TasterDaten& p = TasterTabelle[20];
    p.bus = 0;
    p.adresse = 53;
    p.muster1 = "1?0????1";
    p.muster2 = "00000000";
    setBusByte(0, 53, 0x26);
    TasterSetzenPr(20, 1, 6, 1);
    EXPECT_EQ(busByte(0, 53), 0x87);
    for (int n : {21, 22}) {
        TasterTabelle[static_cast<size_t>(n)].gruppe = 4;
        TasterGruppeListe.push_back(n);
    }
    TasterGruppeTabelle[4] = {static_cast<int32_t>(TasterGruppeListe.size()) - 2, 2};
    TasterTabelle[22].zustand = 1;
    TasterSetzenPr(21, 1, 6, 1);
    EXPECT_EQ(TasterTabelle[21].zustand, 1);
    EXPECT_EQ(TasterTabelle[22].zustand, 0);
}

// Turntable feedback: the state box's text and colour, the positions, and the stop answer.
TEST_F(Interlocking, TurntableFeedback) {
    DrehscheibeDaten& d = DrehscheibeTabelle[1];
    d.bus = 0;
    d.adresse = 60;
    d.mitteX = 200;
    d.mitteY = 200;
    d.steuerTaster = 9502;
    TasterTabelle[9502].zustand = 1;
    for (int b = 0; b < 8; ++b) addRawRegistration(60, b, ObjektTypDrehscheibe, 1, 0);
    AdressIndexAufbauenPr();
    const auto boxHas = [](QColor c) {
        const QImage box = plat::imageCopy(kDiagramImage).copy(172, 180, 40, 18);
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                if (QColor(box.pixel(x, y)) == c) return true;
        return false;
    };
    server(0, 60, 0xC5);
    EXPECT_EQ(d.zielPosition, 5);
    EXPECT_EQ(d.position, 0);
    EXPECT_TRUE(boxHas(QColor(0, 0xBB, 0)));
    EXPECT_EQ(TasterTabelle[9502].zustand, 1);
    server(0, 60, 0x45);
    EXPECT_EQ(d.position, 5);
    EXPECT_EQ(d.zielPosition, 5);
    EXPECT_TRUE(boxHas(QColor(0, 0, 0)));
    EXPECT_EQ(TasterTabelle[9502].zustand, 0);
    server(0, 60, 0x70);
    EXPECT_EQ(d.position, 0);
    server(0, 60, 0x01);
    EXPECT_TRUE(boxHas(QColor(255, 0, 0)));
    busWrites.clear();
    d.zielPosition = 7;  // the user's target
    server(0, 60, 0);
    EXPECT_EQ(lastWriteTo(0, 60), 240);
    // The answer also leaves as the desk's own bus data, and the image keeps it: the turntable's
    // 0 does not overwrite it.
    EXPECT_TRUE(serverReportRepeats(20, 60, 240));
    EXPECT_EQ(busByte(0, 60), 240);
    // The server's echo of the answer changes nothing: the target stays the user's.
    server(0, 60, 240);
    EXPECT_EQ(d.zielPosition, 7);
    // A stop another client gave while the table turned stops it here too: target 0, in green.
    server(0, 60, 0x01);
    server(0, 60, 240);
    EXPECT_EQ(d.zielPosition, 0);
    EXPECT_TRUE(boxHas(QColor(0, 0xBB, 0)));
}

// The turntable's buttons: target steps, half turn, and the refusal while it is still turning.
TEST_F(Interlocking, TurntableButtons) {
    DrehscheibeDaten& d = DrehscheibeTabelle[1];
    d.bus = 0;
    d.adresse = 61;
    turntableButton(9505, false);  // button 4 at target 0
    EXPECT_EQ(d.zielPosition, 47);
    d.position = 30;
    turntableButton(9503, false);  // button 2: half turn from 30
    EXPECT_EQ(lastWriteTo(0, 61), 198);
    EXPECT_EQ(busByte(0, 61), 198);
    EXPECT_EQ(d.steuerTaster, 9503);
    busWrites.clear();
    turntableButton(9501, false);  // bit 7 set: refused
    EXPECT_EQ(writesTo(0, 61), 0);
    EXPECT_TRUE(desktest::messageLogged("ist noch aktiv"));
    turntableButton(9501, true);
    EXPECT_EQ(lastWriteTo(0, 61), 240);
}

class Detectors : public Interlocking {
  protected:
    void SetUp() override {
        Interlocking::SetUp();
        placeBlock();
        LokListe.push_back(LokDaten{});
        LokListe.back().name = "Anna";
        LokListe.back().adresse = 7;
        LokListe.push_back(LokDaten{});
        LokListe.back().name = "Bert";
        LokListe.back().adresse = 8;
        // The start lies 10 s back (the counter moved on by as much).
        plat::msCounterStartAt(plat::msLineRead() + 10000);
        startTime = plat::MsStamp::at(plat::msLineRead() - 10000);
        Drm1Tabelle[0][41][1] = 1;  // the first status was seen
    }
    // Block 4 on bit 3 of address 40, its detector on addresses 41 and 42.
    static void placeBlock() {
        BlockDaten& b = BlockTabelle[4];
        b.bus = 0;
        b.adresse = 40;
        b.bit = 3;
        b.drmOption = 1;
        addRawRegistration(40, 2, ObjektTypBlock, 4, 0);
        addRawRegistration(40, 0, ObjektTypWeiche, 4, 0);  // sub 0 carries a turnout, no block
        for (int z = 0; z < 8; ++z) {
            addRawRegistration(41, z, ObjektTypBlockDrm1, 4, 0);
            addRawRegistration(42, z, ObjektTypBlockDrm2, 4, 0);
        }
        AdressIndexAufbauenPr();
    }
    int seq_ = 0;
    // A status for sub-block 2 (entry or exit) with the next sequence number.
    void status(bool entry, int extra = 0) {
        seq_ = (seq_ + 1) & 3;
        server(0, 41, 2 | (entry ? 8 : 0) | (seq_ << 5) | extra);
    }
    void loco(int d) { server(0, 42, d); }
    std::string trace() { return fileText(detectorTrace.name()); }
};

TEST_F(Detectors, FirstStatusIsOnlyAcknowledged) {
    Drm1Tabelle[0][41][1] = 0;
    server(0, 41, 0x0A);
    EXPECT_EQ(lastWriteTo(0, 41), 128);
    EXPECT_EQ(Drm1Tabelle[0][41][1], 1);
    EXPECT_EQ(BlockTabelle[4].drmTeilZustand, 0);
    // The acknowledgement is the stored byte and goes to the server; its echo changes nothing.
    EXPECT_EQ(busByte(0, 41), 128);
    EXPECT_TRUE(serverReportRepeats(20, 41, 128));
    server(0, 41, 128);
    EXPECT_EQ(BlockTabelle[4].drmTeilZustand, 0);
    // An acknowledgement that cannot go out (the link is lost) is not counted as given: the
    // detector's next first status is acknowledged once the link is back.
    Drm1Tabelle[0][41][1] = 0;
    ClientServerName = "127.0.0.1";
    ClientServerPort = 1;
    forgetLastServerReport();
    takeServerBusValue(0, 41, 0x0A);
    ClientServerName.clear();
    EXPECT_EQ(busByte(0, 41), 0x0A);
    EXPECT_EQ(Drm1Tabelle[0][41][1], 0);
    server(0, 41, 0x2A);
    EXPECT_EQ(busByte(0, 41), 128);
    EXPECT_EQ(BlockTabelle[4].drmTeilZustand, 0);
}

// The first status is acknowledged once in the run: a layout read (its detector file read anew)
// does not take the detector's next status for a first one, which would swallow an entry.
TEST_F(Detectors, ALayoutReadKeepsTheFirstStatusAcknowledged) {
    Drm1Tabelle[0][41][1] = 0;
    server(0, 41, 0x0A);
    ASSERT_EQ(busByte(0, 41), 128);
    {
        GleisbildDateiName = "Anlage.bws";
        std::ofstream drm(plat::resolvePath(drmFileNameFor(GleisbildDateiName)), std::ios::binary);
        for (int i = 0; i < 2 * kBusCount * 128; ++i) drm << (i == 40 ? "1" : "0") << "\r\n";
    }
    clearLayoutForReading();  // as a layout read does before its detector file
    placeBlock();
    ASSERT_TRUE(DrmDateiLesenPr());
    EXPECT_EQ(Drm1Tabelle[0][41][0], 1);
    status(true);
    EXPECT_EQ(BlockTabelle[4].drmTeilZustand, 1);
    EXPECT_NE(busByte(0, 41), 128);
}

// Bit 4 gives the direction on an entry; an exit keeps the one its entry set.
TEST_F(Detectors, DirectionIsTakenOnEntryOnly) {
    status(true, 16);
    EXPECT_EQ(BlockTabelle[4].richtungsByte, 1);
    status(false);
    EXPECT_EQ(BlockTabelle[4].richtungsByte, 1);
    status(true);
    EXPECT_EQ(BlockTabelle[4].richtungsByte, 0);
}

TEST_F(Detectors, LocosEnterAndLeave) {
    status(true);
    EXPECT_EQ(BlockTabelle[4].drmTeilZustand, 1);
    loco(130);  // not a decoder number
    EXPECT_EQ(BlockTabelle[4].drmTeilZustand, 1);
    loco(5);
    EXPECT_EQ(BlockTabelle[4].angezeigteLok, "Dec 5");
    EXPECT_NE(trace().find("Lokdecoder 005  gibts nicht!"), std::string::npos);
    status(false);
    loco(5);
    EXPECT_TRUE(BlockTabelle[4].angezeigteLok.empty());
    EXPECT_TRUE(DrmLokListe.empty());

    status(true);
    loco(7);
    status(true);
    loco(8);
    EXPECT_EQ(DrmLokListe.size(), 2u);
    EXPECT_EQ(BlockTabelle[4].drmZaehler1, 2);
    status(false);
    loco(7);
    EXPECT_EQ(DrmLokListe.size(), 1u);
    EXPECT_EQ(BlockTabelle[4].angezeigteLok, "Bert");
    EXPECT_EQ(BlockTabelle[4].drmTeilZustand, 2);

    // A loco byte whose sub-block is a turnout touches no block record.
    server(0, 41, 0x08 | ((seq_ + 1) & 3) << 5);
    loco(7);
    EXPECT_EQ(BlockTabelle[4].angezeigteLok, "Bert");
    EXPECT_EQ(DrmLokListe.size(), 1u);
}

TEST_F(Detectors, SequenceErrors) {
    Drm1Tabelle[0][41][2] = 0;
    server(0, 41, 0x40 | 0x0A);  // 2 after 0
    EXPECT_NE(trace().find("Fehler.     Seq. erhalten: 2, vorige Seq: 0, 41"), std::string::npos);
    const size_t size = trace().size();
    Drm1Tabelle[0][41][2] = 0;
    server(0, 41, 0xC0 | 0x0A);  // bit 7 exempts it
    startTime = plat::MsStamp::now();
    Drm1Tabelle[0][41][2] = 0;
    server(0, 41, 0x60 | 0x0A);  // within the first 3000 ms
    EXPECT_EQ(trace().find("Fehler", size), std::string::npos);
    EXPECT_EQ(Drm1Tabelle[0][41][2], 3);
}

// Window 23 with list 628 of five empty rows.
void openOccupiedList() {
    ASSERT_TRUE(plat::openWindow(kBelegtListeFenster, 10, 10, 400, 300, "", 0));
    markWindowOpen(kBelegtListeFenster);
    plat::useGadgetList(kBelegtListeFenster);
    plat::listViewGadget(kBelegtListe, 0, 0, 400, 300, "", 100);
    plat::addListColumn(kBelegtListe, 1, "", 100);
    plat::addListColumn(kBelegtListe, 2, "", 100);
    for (int i = 0; i < 5; ++i) plat::addGadgetItem(kBelegtListe, -1, "");
}

// List 628 of window 23: one line per block, cleared lines reused, nothing while closed.
TEST_F(Detectors, OccupiedBlockList) {
    BelegtListeZeilePr(4, "Anna", 1, 7);  // window closed: nothing
    openOccupiedList();
    BlockTabelle[4].kuerzel = "G4";
    BlockTabelle[4].richtungsByte = 1;
    BlockTabelle[6].drmTeilZustand = 2;
    BlockTabelle[6].angezeigteLok = "Bert";
    BlockTabelle[6].drmLokNummer = 8;
    BelegtListeFuellenPr();  // rebuild: block 6 knows its loco
    EXPECT_EQ(plat::gadgetItemText(kBelegtListe, 0, 2), " 08     <     Bert");
    BelegtListeZeilePr(4, "Anna", 1, 7);
    BelegtListeZeilePr(4, "Other", 1, 9);  // a block with a line keeps it
    EXPECT_EQ(plat::gadgetItemText(kBelegtListe, 1, 0), " 004\\G4");
    EXPECT_EQ(plat::gadgetItemText(kBelegtListe, 1, 1), "   0:040:3");
    EXPECT_EQ(plat::gadgetItemText(kBelegtListe, 1, 2), " 07     >     Anna");
    BelegtListeZeilePr(6, "", 2, 0);
    BelegtListeZeilePr(5, "", 2, 0);  // no line: nothing
    EXPECT_EQ(plat::gadgetItemText(kBelegtListe, 0, 0), "");
    BelegtListeZeilePr(5, "Cara", 1, 0);
    EXPECT_EQ(plat::gadgetItemText(kBelegtListe, 0, 0), " 005");
    EXPECT_EQ(plat::gadgetItemText(kBelegtListe, 0, 2), "  <     Cara");
}

// The list shows what the blocks hold after every report: a second loco entering names it, and
// the exit of one of two locos, or of a loco the block does not show, leaves the row of the
// loco that stays.
TEST_F(Detectors, TheOccupiedBlockListShowsTheLocoLeftInTheBlock) {
    openOccupiedList();
    const auto shown = [] {
        std::vector<std::string> rows;
        for (int i = 0; i < plat::countGadgetItems(kBelegtListe); ++i) {
            std::string row;
            for (int c = 0; c < 3; ++c) row += plat::gadgetItemText(kBelegtListe, i, c) + "|";
            if (row != "|||") rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // The rows the list gets when it is filled from the blocks now.
    const auto fromBlocks = [&] {
        const std::vector<std::string> before = shown();
        for (int i = 0; i < plat::countGadgetItems(kBelegtListe); ++i)
            for (int c = 0; c < 3; ++c) plat::setGadgetItemText(kBelegtListe, i, "", c);
        BelegtListeFuellenPr();
        const std::vector<std::string> rows = shown();
        for (int i = 0; i < plat::countGadgetItems(kBelegtListe); ++i)
            for (int c = 0; c < 3; ++c) plat::setGadgetItemText(kBelegtListe, i, "", c);
        for (size_t i = 0; i < before.size(); ++i) {
            std::string row = before[i];
            for (int c = 0; c < 3; ++c) {
                const size_t bar = row.find('|');
                plat::setGadgetItemText(kBelegtListe, static_cast<int>(i), row.substr(0, bar), c);
                row.erase(0, bar + 1);
            }
        }
        return rows;
    };
    const std::vector<std::pair<bool, int>> reports = {{true, 7}, {true, 8},  {false, 7}, {false, 5},
                                                       {true, 7}, {false, 8}, {false, 7}};
    const views::View list = occupiedBlocksView();
    for (const auto& [entry, d] : reports) {
        SCOPED_TRACE(std::string(entry ? "entry " : "exit ") + std::to_string(d));
        status(entry);
        loco(d);
        list.refresh();  // the main loop's refresh after the report
        EXPECT_EQ(list.diff(), std::string());
        EXPECT_EQ(shown(), fromBlocks());
    }
    EXPECT_TRUE(shown().empty());
}

// The request and release table of the route activation, with its trace rows and file line.
TEST_F(Interlocking, RouteActivationTable) {
    struct Case {
        int activate, state, timetable;
        bool ctrl;
        int after, result, outcomeText;
    };
    const Case cases[] = {
        {1, 0, 0, false, 1, 1, 307}, {1, 0, 1, false, 2, 1, 307}, {1, 5, 0, false, 5, 0, 315},
        {0, 1, 0, false, 7, 0, 328}, {0, 3, 1, false, 3, 0, 325}, {0, 4, 1, false, 8, 0, 328},
        {0, 4, 0, false, 4, 0, 327}, {0, 4, 0, true, 9, 0, 326},  {0, 0, 0, false, 0, 0, 329},
    };
    FahrstrasseFensterPr();
    ASSERT_TRUE(plat::windowExists(kFahrstrasseFenster));
    for (const Case& c : cases) {
        FahrstrasseDaten& fs = FahrstrasseTabelle[12];
        fs.zustand = static_cast<int8_t>(c.state);
        fs.geaendertFlag = 0;
        holdCtrl(c.ctrl);
        EXPECT_EQ(FahrstrasseAktivierenPr(12, c.activate, 0, c.timetable, "ICE", 0, 1), c.result);
        holdCtrl(false);
        EXPECT_EQ(fs.zustand, c.after) << c.activate << "/" << c.state << "/" << c.timetable;
        const std::string outcome = plat::gadgetItemText(kFahrstrassenTraceListe, 0, 5);
        EXPECT_NE(outcome.find(languageText(c.outcomeText)), std::string::npos) << outcome;
        EXPECT_EQ(plat::gadgetItemText(kFahrstrassenTraceListe, 0, 1), "012");
        EXPECT_EQ(plat::gadgetItemText(kFahrstrassenTraceListe, 1, 0), "");
    }
    EXPECT_EQ(FahrstrasseTabelle[12].zielBlockHalten, 1);  // the timetable release stored its value
    const int rows = plat::countGadgetItems(kFahrstrassenTraceListe);
    FahrstrasseAktivierenPr(0, 1, 0, 0, "", 0, 0);
    FahrstrasseAktivierenPr(1000, 1, 0, 0, "", 0, 0);
    EXPECT_EQ(plat::countGadgetItems(kFahrstrassenTraceListe), rows);
}

TEST_F(Interlocking, RouteTraceFilterPauseAndFile) {
    FahrstrasseTabelle[12].zustand = FahrstrasseZustandFrei;
    FahrstrasseFensterPr();
    ASSERT_EQ(switchRouteTrace(true), 0);
    plat::addGadgetItem(kFahrstrassenFilterCombo, -1, "012  West");
    plat::setGadgetState(kFahrstrassenFilterCombo, 1);
    const int rows = plat::countGadgetItems(kFahrstrassenTraceListe);
    FahrstrasseAktivierenPr(13, 1, 0, 0, "", 0, 0);
    EXPECT_EQ(plat::countGadgetItems(kFahrstrassenTraceListe), rows);
    FahrstrasseAktivierenPr(12, 1, 0, 0, "", 0, 0);
    EXPECT_EQ(plat::countGadgetItems(kFahrstrassenTraceListe), rows + 2);
    plat::setGadgetState(kFahrstrassenPauseKnopf, 1);
    FahrstrasseAktivierenPr(12, 0, 0, 0, "", 0, 0);
    EXPECT_EQ(plat::countGadgetItems(kFahrstrassenTraceListe), rows + 2);
    switchRouteTrace(false);
    const std::string file = fileText(routeTrace.name());
    // One entry: an empty line, then the time, four blanks and the rest of the row (the
    // file is cp1252, so only its digits are compared here).
    EXPECT_EQ(file.compare(0, 2, "\r\n"), 0) << file;
    EXPECT_EQ(file.find("    012"), 10u) << file;
    EXPECT_EQ(file.find("\r\n", 2), file.size() - 2) << file;
}

TEST_F(Interlocking, BreakingOffRoutesAndPendingBlockRequests) {
    for (int r = 1; r <= 7; ++r) FahrstrasseTabelle[static_cast<size_t>(r)].zustand = static_cast<int8_t>(r);
    FahrstrassenAbbrechenPr();
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(FahrstrasseTabelle[static_cast<size_t>(r)].zustand, 9) << r;
    EXPECT_EQ(FahrstrasseTabelle[7].zustand, 7);
    BlockTabelle[2].zustand = BlockZustandAngefBelegt;
    BlockTabelle[2].anforderndeLok = "ICE";
    BlockFensterPr(3);
    EXPECT_EQ(BlockTabelle[2].zustand, BlockZustandBelegt);
    EXPECT_EQ(BlockTabelle[2].angezeigteLok, "ICE");
    EXPECT_TRUE(BlockTabelle[2].anforderndeLok.empty());
}

}  // namespace

RXV_GUI_TEST_MAIN
