// The interface exchange and the KCU slot requests of a desk started through its start-up, with
// the test opening a port on a pseudo-terminal (the desk never opens one) and playing the
// interface behind it; time runs on the manual clock.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>

#include "common/desk_preferences.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/loco_slots.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/controller_windows.h"
#include "desk/shell/shell.h"
#include "desk/windows/bus_monitor.h"
#include "desk/worker/serial_exchange.h"
#include "layout/address_index.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/device_peer.h"
#include "tests/support/gui_test_main.h"

namespace {

using testpeer::Bytes;
using testpeer::DevicePeer;

class Exchange : public desktest::DeskPartsTest {
  protected:
    Exchange() : DeskPartsTest("rxv_exchange") {}

    void SetUp() override {
        DeskPartsTest::SetUp();
        if (HasFatalFailure()) return;
        clearBusWriteList();
        resetSerialExchange();
        for (BusAssignment& b : BusZuordnungTabelle) b = BusAssignment{};
        plat::setManualClock(true, 100000, 1700000000);
        messages_.values(0);
        messages_.forget();
    }

    void TearDown() override {
        resetPortTable();
        resetSerialExchange();
        KcuAuftragListe.clear();
        SlotAnforderungListe.clear();
        KcuAntwortFormat = 0;
        KcuPort = 0;
        plat::setManualClock(false);
        plat::clearSerialDevices();
        clearBusWriteList();
        DeskPartsTest::TearDown();
    }

    // What opening a port for operation would do: the handle, the type and a starting state.
    void openPort(int n, DevicePeer& peer, int typ) {
        plat::setSerialDevice(n, peer.device());
        PortDaten& p = PortTabelle[n];
        p.handle = std::make_unique<plat::SerialPort>();
        ASSERT_EQ(p.handle->open("com" + std::to_string(n) + ":9600,n,8,1"), plat::SerialStatus::Ok);
        p.typ = typ;
        p.zustand = PortZustandKeineAntwort;
        p.letzteZeit = static_cast<int32_t>(plat::msCounterRead());
    }

    // Sends `bytes` and waits until the port sees them all.
    void feed(int n, DevicePeer& peer, const Bytes& bytes) {
        const int before = std::max(0, PortTabelle[n].handle->bytesWaiting());
        peer.send(bytes);
        for (int i = 0;
             i < 1000 && PortTabelle[n].handle->bytesWaiting() < before + static_cast<int>(bytes.size()); ++i)
            plat::sleepMs(1);
    }

    static void bus(int b, int port, int sx1 = 0) {
        BusZuordnungTabelle[b] = {static_cast<int8_t>(port), 1, static_cast<int8_t>(sx1)};
    }

    // A one-bit signal on bit 3 of (bus, 12) whose partner follows on bit 5 of the same byte:
    // a value 0x04 there is stored as 0x14.
    static void signalWithPartnerOnItsAddress(int b) {
        SignalDaten& s = SignalTabelle[3];
        s.bus = static_cast<int8_t>(b);
        s.adresse = 12;
        s.bit = 3;
        s.art = 1;
        s.ersterPartner = 4;
        SignalDaten& p = SignalTabelle[4];
        p.bus = static_cast<int8_t>(b);
        p.adresse = 12;
        p.bit = 5;
        p.art = 1;
        addRawRegistration(12, 2, ObjektTypSignal, 3, b);
        AdressIndexAufbauenPr();
    }

    desktest::MainWindowMessages messages_;
};

std::vector<int> blockValues(int first) {
    std::vector<int> v;
    for (int k = 0; k < 8; ++k) v.push_back((first + k + 1) & 0x7F);
    return v;
}

TEST_F(Exchange, PolledInterfaceDeliversTheBlocksInTurnAndTheCentralUnit) {
    DevicePeer peer;
    openPort(2, peer, SchnittstellenTypSxPc);
    bus(0, 2);
    bus(1, 2);
    std::vector<int> order;
    for (int round = 0; round < 16; ++round) {
        const int first = PortTabelle[2].pollAdresse;
        order.push_back(first);
        feed(2, peer, first == 127 ? Bytes{128} : DevicePeer::sxBlock(blockValues(first)));
        SchnittstellenAustauschPr();
        plat::advanceManualClock(20);
    }
    std::vector<int> expected;
    for (int a = 0; a <= 104; a += 8) expected.push_back(a);
    expected.push_back(127);
    expected.push_back(0);
    EXPECT_EQ(order, expected);
    for (int a : {0, 7, 53, 111})
        for (int b : {0, 1}) EXPECT_EQ(busByte(b, a), (a + 1) & 0x7F) << b << "/" << a;
    EXPECT_EQ(busByte(0, 127), 128);
    EXPECT_TRUE(toolbarButtonDown(kKnopfZentrale));
    EXPECT_EQ(PortTabelle[2].zustand.load(), PortZustandLaeuft);
    // Silence for 250 ms: no answer.
    plat::advanceManualClock(251);
    SchnittstellenAustauschPr();
    EXPECT_EQ(PortTabelle[2].zustand.load(), PortZustandKeineAntwort);
}

TEST_F(Exchange, AValueShowsOnTheDiagram) {
    GleisbildDateiName = "Stellwerk\\Bahnhof.bws";
    GleisbildLadenPr(GleisbildDateiName);
    stopWorker();  // the load starts it; the test plays the worker's step itself
    ASSERT_TRUE(GleisbildGeladen);
    int block = 0;
    for (int b = 1; b <= blockCount && block == 0; ++b)
        if (BlockTabelle[b].adresse >= 0 && BlockTabelle[b].adresse < 112 && BlockTabelle[b].bit >= 1)
            block = b;
    ASSERT_GT(block, 0);
    const BlockDaten& blk = BlockTabelle[block];
    DevicePeer peer;
    openPort(1, peer, SchnittstellenTypSxPcSchnell);
    bus(blk.bus, 1);
    PortTabelle[1].pollAdresse = blk.adresse - blk.adresse % 8;
    std::vector<int> values(8, 0);
    values[static_cast<size_t>(blk.adresse % 8)] = 1 << (blk.bit - 1);
    feed(1, peer, DevicePeer::sxBlock(values));
    SchnittstellenAustauschPr();
    EXPECT_EQ(busByte(blk.bus, blk.adresse), 1 << (blk.bit - 1));
    EXPECT_EQ(BlockTabelle[block].zustand, BlockZustandBelegt);
    const QImage img = plat::imageCopy(kDiagramImage);
    const QRgb occupied = plat::toQRgb(static_cast<plat::Colour>(FarbTabelle[ColBlockOccupied]));
    bool shown = false;
    for (int y = 0; y < img.height() && !shown; ++y)
        for (int x = 0; x < img.width() && !shown; ++x) shown = img.pixel(x, y) == occupied;
    EXPECT_TRUE(shown);
}

// A value from the bus is stored with the bits the evaluation added for a partner.
TEST_F(Exchange, AValueFromTheBusKeepsThePartnerBit) {
    DevicePeer peer;
    openPort(1, peer, SchnittstellenTypSxPc);
    bus(3, 1);
    signalWithPartnerOnItsAddress(3);
    PortTabelle[1].pollAdresse = 8;
    feed(1, peer, DevicePeer::sxBlock({0, 0, 0, 0, 0x04, 0, 0, 0}));
    SchnittstellenAustauschPr();
    EXPECT_EQ(busByte(3, 12), 0x14);
}

TEST_F(Exchange, AHeldOffValueEndsThePassAndIsTakenNextRound) {
    DevicePeer peer;
    openPort(1, peer, SchnittstellenTypSxPc);
    bus(3, 1);
    stampBusHoldOff(3, 4);  // a local write 0 ms ago
    feed(1, peer, DevicePeer::sxBlock({1, 2, 3, 4, 5, 6, 7, 8}));
    SchnittstellenAustauschPr();
    EXPECT_EQ(busByte(3, 3), 4);  // before the held address
    EXPECT_EQ(busByte(3, 4), 0);  // held
    EXPECT_EQ(busByte(3, 5), 0);  // the pass ended
    // The interface goes round again; the hold-off has passed by then.
    for (int round = 0; round < 15; ++round) {
        plat::advanceManualClock(20);
        const int first = PortTabelle[1].pollAdresse;
        feed(1, peer, first == 127 ? Bytes{0} : DevicePeer::sxBlock({1, 2, 3, 4, 5, 6, 7, 8}));
        SchnittstellenAustauschPr();
    }
    EXPECT_EQ(busByte(3, 4), 5);
    EXPECT_EQ(busByte(3, 5), 6);
    EXPECT_FALSE(BusSperrzeitTabelle[3][4].isSet());
}

// A local write more than 24.8 days ago holds nothing off.
TEST_F(Exchange, AHoldOffOlderThanTheCountersMiddleHoldsNothing) {
    DevicePeer peer;
    openPort(1, peer, SchnittstellenTypSxPc);
    bus(3, 1);
    plat::setManualClock(true, plat::msLineRead());
    stampBusHoldOff(3, 4);
    plat::advanceManualClock((uint64_t{1} << 31) + 1000);
    PortTabelle[1].letzteZeit = plat::counterValueAt(plat::msLineRead());
    feed(1, peer, DevicePeer::sxBlock({1, 2, 3, 4, 5, 6, 7, 8}));
    SchnittstellenAustauschPr();
    plat::setManualClock(false);
    EXPECT_EQ(busByte(3, 4), 5);
    EXPECT_EQ(busByte(3, 7), 8);
}

TEST_F(Exchange, Mc2004FramesBySideAndAWrongFirstByteIgnored) {
    DevicePeer peer;
    openPort(4, peer, SchnittstellenTypMc2004);
    bus(0, 4, 0);
    bus(5, 4, 1);
    SchnittstellenFlagTabelle[4] = 0;
    peer.setCts(true);
    feed(4, peer, DevicePeer::mc2004Frame(0, 9, 33, 0x55));
    SchnittstellenAustauschPr();
    EXPECT_EQ(PortTabelle[4].zustand.load(), PortZustandLaeuft);  // CTS came on
    EXPECT_EQ(busByte(0, 9), 0);
    EXPECT_EQ(PortTabelle[4].handle->bytesWaiting(), 0);  // read and dropped
    feed(4, peer, DevicePeer::mc2004Frame(1, 9, 44));
    SchnittstellenAustauschPr();
    EXPECT_EQ(busByte(5, 9), 44);
    EXPECT_EQ(busByte(0, 9), 0);
    feed(4, peer, DevicePeer::mc2004Frame(0, 109, 0x80));
    SchnittstellenAustauschPr();
    EXPECT_EQ(busByte(0, 127), 128);
    EXPECT_TRUE(toolbarButtonDown(kKnopfZentrale));
    feed(4, peer, DevicePeer::mc2004Frame(0, 200, 1));  // no such address: skipped
    SchnittstellenAustauschPr();
    peer.setCts(false);
    SchnittstellenAustauschPr();
    EXPECT_EQ(PortTabelle[4].zustand.load(), PortZustandKeineAntwort);
}

TEST_F(Exchange, Tvx852RunsOneSecondAfterCtsCameOn) {
    DevicePeer peer;
    openPort(6, peer, SchnittstellenTypTvx852);
    bus(2, 6, 1);
    SchnittstellenFlagTabelle[6] = 0;
    peer.setCts(true);
    SchnittstellenAustauschPr();
    EXPECT_EQ(PortTabelle[6].zustand.load(), PortZustandKeineAntwort);
    plat::advanceManualClock(999);
    SchnittstellenAustauschPr();
    EXPECT_EQ(PortTabelle[6].zustand.load(), PortZustandKeineAntwort);
    plat::advanceManualClock(1);
    SchnittstellenAustauschPr();
    EXPECT_EQ(PortTabelle[6].zustand.load(), PortZustandLaeuft);
    feed(6, peer, DevicePeer::tvx852Frame(1, 17, 0x5A));
    SchnittstellenAustauschPr();
    EXPECT_EQ(busByte(2, 17), 0x5A);
}

class Kcu : public Exchange {
  protected:
    void SetUp() override {
        Exchange::SetUp();
        openPort(3, peer_, SchnittstellenTypKcu);
        bus(0, 3);
        KcuPort = 3;
        KcuAntwortFormat = 322;
        KcuTaktZeit = 800;
        KcuStartFrist.store(plat::DueTime::after(0));
        KcuErwarteteLaenge = 322;  // the first poll went out when the port was opened
    }
    // One status block in, then what the desk sent back.
    Bytes block(const std::vector<int>& bus0, int central, size_t reply) {
        feed(3, peer_, DevicePeer::kcuStatusBlock(322, bus0, central));
        SchnittstellenAustauschPr();
        return peer_.receive(reply, 500);
    }
    Bytes answer(int byte, size_t reply) {
        feed(3, peer_, Bytes{static_cast<uint8_t>(byte)});
        SchnittstellenAustauschPr();
        return peer_.receive(reply, 500);
    }
    DevicePeer peer_;
};

TEST_F(Kcu, StatusBlockCommandsAndWritesInTurnAndTheSequenceGetsItsSlot) {
    PortTabelle[3].zustand = PortZustandLaeuft;
    setBusByte(0, 110, 4);
    SequenzTabelle[5].slotAusstehend = 0;
    ASSERT_EQ(KcuSlotAnfordernPr(127, 2, 255, "V 100", 5), 16);
    ASSERT_EQ(KcuSlotAnfordernPr(1230, 1, 255, "E 10", 6), 16);
    BusSchreibDaten w;
    w.bus = 0;
    w.adresse = 20;
    w.wert = 0x33;
    addBusWrite(w);
    std::vector<int> image(112, 0);
    image[110] = 4;
    image[30] = 9;
    EXPECT_EQ(block(image, 1, 5), (Bytes{0x79, 1, 1, 252, 1}));  // the DCC loco's log-in
    EXPECT_EQ(busByte(0, 30), 9);
    EXPECT_EQ(answer(7, 3), (Bytes{0, 20 + 128, 0x33}));  // then the write
    EXPECT_EQ(SequenzTabelle[5].slot, 7);
    EXPECT_EQ(SequenzTabelle[5].lokName, "V 100");
    EXPECT_EQ(KcuSlotTabelle[7].lokName, "V 100");
    EXPECT_EQ(answer(0, 5), (Bytes{0x79, 1, 24, 120, 4}));  // then the next command
    // The DCC log-in not made for a controller queued its light command; it goes out next.
    EXPECT_EQ(answer(9, 5), (Bytes{0x79, 5, 7, 1, 1}));
    EXPECT_EQ(SequenzTabelle[6].slot, 9);
    EXPECT_EQ(answer(0, 2), DevicePeer::kcuPoll());
    EXPECT_FALSE(busWritesPending());
    EXPECT_TRUE(KcuAuftragListe.empty());
}

// A write for a bus without a port (a damaged layout names bus 12) is reported as a bus error;
// the bus table is not read past its end.
TEST_F(Kcu, AWriteForABusBeyondTheTableIsABusError) {
    PortTabelle[3].zustand = PortZustandLaeuft;
    BusSchreibDaten w;
    w.bus = 12;
    w.adresse = 20;
    w.wert = 0x33;
    addBusWrite(w);
    busErrorBus = 0;
    feed(3, peer_, DevicePeer::kcuStatusBlock(322, std::vector<int>(112, 0), 1));
    SchnittstellenAustauschPr();
    EXPECT_EQ(busErrorBus, 12);
    EXPECT_EQ(busErrorAddress, 20);
    EXPECT_FALSE(busWritesPending());
}

// A refused log-in leaves its controller without slot, loco and name, and tells the window
// thread, which titles the window and tells the user; the field keeps its colour. A sequence's
// loco that follows in a multiple traction takes the lead slot's direction (turned), state and
// functions in four further commands.
TEST_F(Kcu, RefusedSlotFreesTheControllerAndATractionLocoFollowsItsLead) {
    PortTabelle[3].zustand = PortZustandLaeuft;
    setBusByte(0, 110, 4);
    ReglerFensterOeffnenPr(3, 1);
    ASSERT_TRUE(plat::windowExists(controllerWindow(3)));
    const std::string title = plat::windowTitle(controllerWindow(3));
    auto fieldColour = [] {
        return plat::gadgetWidget(controllerGadget(3, 4))->palette().color(QPalette::WindowText);
    };
    const QColor colour = fieldColour();
    ReglerTabelle[3].belegt = 1;
    ReglerTabelle[3].lokName = "V 100";
    ASSERT_EQ(KcuSlotAnfordernPr(127, 2, 3, "V 100", 0), 16);
    std::vector<int> image(112, 0);
    image[110] = 4;
    block(image, 1, 5);
    answer(40, 2);  // refused
    EXPECT_EQ(ReglerTabelle[3].slot, 255);
    EXPECT_EQ(ReglerTabelle[3].belegt, 0);
    EXPECT_EQ(ReglerTabelle[3].lokName, "");
    EXPECT_EQ(messages_.values(FensterMeldungReglerSlot), std::vector<int64_t>{3});
    EXPECT_EQ(plat::windowTitle(controllerWindow(3)), title);
    EXPECT_EQ(fieldColour(), colour);

    DoppeltraktionAnmelden = 1;
    DoppeltraktionDaten& set = DoppeltraktionTabelle[1];
    set.aktiv = 1;
    set.lok[1] = "Lead";
    set.lok[2] = "E 10";
    set.folgt[2] = 1;
    set.gegen[2] = 1;
    SlotTabelle[4].regler = 201;       // the lead's slot
    SlotReglerTabelle[48 + 4] = 0x85;  // direction bit set, speed 5
    SlotReglerTabelle[32 + 4] = 3;
    SlotReglerTabelle[64 + 4] = 0x11;
    SlotReglerTabelle[80 + 4] = 0x22;
    SequenzTabelle[6].slotAusstehend = 0;
    ASSERT_EQ(KcuSlotAnfordernPr(1230, 1, 255, "E 10", 6), 16);
    block(image, 1, 5);
    const Bytes first = answer(9, 5);
    EXPECT_EQ(SequenzTabelle[6].slot, 9);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[1], 4);  // the direction goes out first: reversed against the lead's
    EXPECT_EQ(first[2], 9);
    EXPECT_EQ(first[3], 0);
    std::vector<std::pair<int, int>> rest;
    for (const KcuAuftragDaten& k : KcuAuftragListe) rest.emplace_back(k.art, k.wert);
    EXPECT_EQ(rest, (std::vector<std::pair<int, int>>{{5, 3}, {6, 0x11}, {7, 0x22}}));
    set = DoppeltraktionDaten{};
    DoppeltraktionAnmelden = 0;
    SlotTabelle[4] = SlotEntry{};
}

TEST_F(Kcu, SilenceAndWrongLengthsTimeOutAndThePortRecovers) {
    feed(3, peer_, Bytes(100, 0));  // neither a block nor an answer
    SchnittstellenAustauschPr();
    plat::advanceManualClock(800 + 500);
    SchnittstellenAustauschPr();
    EXPECT_EQ(PortTabelle[3].zustand.load(), PortZustandKeineAntwort);
    EXPECT_EQ(peer_.receive(2, 500), DevicePeer::kcuPoll());  // polled anew, the rest dropped
    EXPECT_EQ(PortTabelle[3].handle->bytesWaiting(), 0);
    std::vector<int> image(112, 0);
    image[3] = 0x81;
    EXPECT_EQ(block(image, 1, 2), DevicePeer::kcuPoll());
    EXPECT_EQ(busByte(0, 3), 0x81);
    EXPECT_EQ(PortTabelle[3].zustand.load(), PortZustandLaeuft);  // the start deadline has passed
    EXPECT_TRUE(messages_.posted(FensterMeldungZentraleEin));
}

TEST_F(Kcu, HeldOffImageValuesWaitButSystemAddressesDoNot) {
    stampBusHoldOff(0, 50);
    stampBusHoldOff(0, 105);
    std::vector<int> image(112, 0);
    image[50] = 1;
    image[105] = 2;
    block(image, 0, 2);
    EXPECT_EQ(busByte(0, 105), 0);  // the pass ended at address 50
    EXPECT_EQ(busByte(0, 50), 0);
    plat::advanceManualClock(201);
    block(image, 0, 2);
    EXPECT_EQ(busByte(0, 50), 1);
    EXPECT_EQ(busByte(0, 105), 2);
    stampBusHoldOff(0, 106);
    image[106] = 3;
    block(image, 0, 2);
    EXPECT_EQ(busByte(0, 106), 3);  // system addresses are never held off
}

TEST_F(Kcu, AStatusBlockValueKeepsThePartnerBit) {
    signalWithPartnerOnItsAddress(0);
    std::vector<int> image(112, 0);
    image[12] = 0x04;
    block(image, 0, 2);
    EXPECT_EQ(busByte(0, 12), 0x14);
}

// The slot requests: address bytes, refusals and the start-up deferral.
TEST_F(Exchange, SlotRequestsFormTheAddressBytesOrRefuse) {
    KcuPort = 1;
    PortTabelle[1].zustand = PortZustandLaeuft;
    KcuAntwortFormat = 322;
    struct Case {
        int address, format, system;
        int result;
        int high, low, protocol;
    };
    const Case cases[] = {
        {127, 2, 4, 16, 1, 252, 1},    {128, 2, 4, 255, 0, 0, 0},  {1230, 1, 4, 16, 24, 120, 4},
        {1299, 1, 2, 16, 25, 140, 4},  {100, 9, 6, 16, 1, 144, 0}, {255, 7, 5, 16, 3, 252, 2},
        {256, 8, 7, 255, 0, 0, 0},     {3, 5, 5, 255, 0, 0, 0},    {3, 0, 11, 255, 0, 0, 0},
        {9999, 6, 11, 16, 156, 60, 7}, {-1, 2, 4, 255, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KcuAuftragListe.clear();
        DoppeltraktionMeldungListe.clear();
        setBusByte(0, 110, 0x30 | c.system);  // only the low 4 bits count
        EXPECT_EQ(KcuSlotAnfordernPr(c.address, c.format, 12, "Lok", 0), c.result)
            << c.address << "/" << c.format;
        if (c.result == 16) {
            ASSERT_EQ(KcuAuftragListe.size(), 1u);
            const KcuAuftragDaten& k = KcuAuftragListe.front();
            EXPECT_EQ(k.adresseHoch, c.high) << c.address;
            EXPECT_EQ(k.adresseNieder, c.low) << c.address;
            EXPECT_EQ(k.protokoll, c.protocol) << c.address;
            EXPECT_EQ(k.art, KcuArtAnmelden);
            EXPECT_EQ(k.antwort, 2);
        } else {
            EXPECT_TRUE(KcuAuftragListe.empty());
            ASSERT_EQ(DoppeltraktionMeldungListe.size(), 1u) << c.address;
            EXPECT_EQ(DoppeltraktionMeldungListe[0].decoderSystem, c.format);
        }
    }
    EXPECT_TRUE(messages_.posted(FensterMeldungDoppeltraktion));
    // 418: into the request list; a sequence whose log-in is pending gets no second one.
    KcuAntwortFormat = 418;
    setBusByte(0, 110, 4);
    EXPECT_EQ(KcuSlotAnfordernPr(5, 2, 255, "Lok", 8, 1, 2, 3, 4, 5), 32);
    ASSERT_EQ(SlotAnforderungListe.size(), 1u);
    EXPECT_EQ(SlotAnforderungListe[0].weiter5, 5);
    SequenzTabelle[8].slotAusstehend = 1;
    EXPECT_EQ(KcuSlotAnfordernPr(5, 2, 255, "Lok", 8), 255);
    EXPECT_EQ(SlotAnforderungListe.size(), 1u);
    // The desk as it runs: no answer format, no request.
    KcuAntwortFormat = 0;
    EXPECT_EQ(KcuSlotAnfordernPr(5, 2, 3, "Lok", 0), 255);
}

TEST_F(Exchange, SlotRequestsWhileStartingWaitOncePerController) {
    ReglerNachholListe.clear();
    StartPhase = 1;
    EXPECT_EQ(KcuSlotAnfordernPr(5, 2, 201, "A", 0), 255);
    EXPECT_EQ(KcuSlotAnfordernPr(6, 2, 201, "B", 0), 255);
    EXPECT_EQ(KcuSlotAnfordernPr(7, 2, 202, "C", 0), 255);
    StartPhase = 0;
    EXPECT_EQ(KcuSlotAnfordernPr(8, 2, 203, "D", 0), 255);
    ASSERT_EQ(ReglerNachholListe.size(), 2u);
    EXPECT_EQ(ReglerNachholListe[0].lokAdresse, 5);
    EXPECT_EQ(ReglerNachholListe[0].lokName, "A");
    EXPECT_EQ(ReglerNachholListe[1].regler, 202);
    ReglerNachholListe.clear();
}

TEST(KcuProtocolCodes, ByDecoderFormat) {
    const int expected[] = {0, 4, 1, 1, 5, 3, 7, 2, 2, 0, 0};
    for (int f = 0; f <= 10; ++f) EXPECT_EQ(KcuProtokollCodePr(f), expected[f]) << f;
    EXPECT_EQ(KcuProtokollCodePr(-1), 0);
    EXPECT_EQ(KcuProtokollCodePr(255), 0);
}

// The bus list names the SX side for the interfaces that carry one (types 2 and 3), by the type
// of the interface open on the port, whichever settings row chose it.
TEST_F(Exchange, BusListNamesTheSideByTheInterfaceType) {
    ASSERT_EQ(BusListeFensterPr(), 0);
    BusZuordnungTabelle[1].sx1 = 1;
    for (int row = 1; row <= kInterfaceRows; ++row) {
        const int typ = SchnittstellenTypTabelle[row].typ;
        ComPortTabelle[2].typ = row - 1;  // what the settings store
        PortTabelle[2].typ = typ;
        BusMonitorZeilePr(2, 1, 5, 7, 0);
        EXPECT_EQ(plat::gadgetItemText(kBusListe, 0, 1), typ == 2 || typ == 3 ? "1 (SX1)" : "1")
            << "row " << row;
    }
    BusZuordnungTabelle[1].sx1 = 0;
    ComPortTabelle[2].typ = 0;
    PortTabelle[2].typ = 0;
}

TEST_F(Exchange, NoOpenPortCostsNothingAndDropsBusWrites) {
    BusSchreibDaten w;
    w.bus = 1;
    w.adresse = 5;
    addBusWrite(w);
    addBusWrite(w);
    SchnittstellenAustauschPr();
    EXPECT_TRUE(BusSchreibListeAbarbeitenPr());
    EXPECT_EQ(copyBusWrites().size(), 1u);  // one dropped per call
    EXPECT_TRUE(BusSchreibListeAbarbeitenPr());
    EXPECT_FALSE(BusSchreibListeAbarbeitenPr());
}

TEST_F(Exchange, WritesToAnOpenPortReachTheImageOfItsBuses) {
    DevicePeer peer;
    openPort(5, peer, SchnittstellenTypMc2004);
    bus(1, 5, 0);
    bus(2, 5, 0);
    bus(4, 5, 1);
    BusSchreibDaten w;
    w.bus = 1;
    w.adresse = 12;
    w.wert = 77;
    addBusWrite(w);
    w.bus = 7;  // a bus without a port: dropped, and the call ends
    addBusWrite(w);
    EXPECT_TRUE(BusSchreibListeAbarbeitenPr());
    EXPECT_EQ(busByte(1, 12), 77);
    EXPECT_EQ(busByte(2, 12), 77);  // same port, same side
    EXPECT_EQ(busByte(4, 12), 0);   // the other side
    EXPECT_TRUE(BusSperrzeitTabelle[1][12].isSet());
    EXPECT_FALSE(busWritesPending());
}

}  // namespace

RXV_GUI_TEST_MAIN
