// Durmalet's interface exchange against the device peer on pseudo-terminals that the tests open
// themselves (the program opens none): polled SX interfaces, MC2004, TVX852 and the KCU with its
// slot commands, bus writes and programming frames. Time runs on the manual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "loco_db/interface_thread.h"
#include "loco_db/loco_db.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "tests/support/device_peer.h"
#include "tests/support/gui_test_main.h"

namespace {

using testpeer::Bytes;
using testpeer::DevicePeer;

// Fixture for tests that play both ends of the exchange: a test opens a port on a peer, feeds it
// bytes, runs one pass by hand and then checks the bus values, the port state and the bytes the
// peer received. The tables it works on are global, so both SetUp and TearDown put them back and
// no test starts with the ports or holds of the one before. Tests that start the real interface
// thread turn the manual clock off first.
class LokDbExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPortTable();
        resetInterfaceExchange();
        for (BusAssignment& b : BusZuordnungTabelle) b = BusAssignment{};
        // Every flag starts at 1. The TVX852 test on CTS sets the flag of its port back to 0
        // before it raises the line.
        for (uint8_t& f : SchnittstellenFlagTabelle) f = 1;
        plat::setManualClock(true, 100000, 1700000000);
        interfaceReconnectFlag = 1;
        // The limits checked below build on this value: with 350 here a silent KCU still counts as
        // running after 850 ms and as silent after 851.
        AntwortBudgetMs = 350;
        lokdb::KcuAntwortFormat = 0;
        lokdb::KcuVorhanden = 0;
        ReglerSlot = 255;
        // Records each requester as title, bar, text and answers with a default value, so that no
        // test waits for a user. The vector lets a test check both the wording and how often it
        // was asked.
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            asked.push_back(c.title + "|" + c.text);
            return plat::RequesterAnswer{};
        });
    }

    void TearDown() override {
        // The hook holds a pointer to this fixture, so it has to be gone before the fixture is
        // destroyed.
        plat::setRequesterAnswerHook(nullptr);
        resetPortTable();
        resetInterfaceExchange();
        lokdb::KcuAntwortFormat = 0;
        lokdb::KcuVorhanden = 0;
        lokdb::KcuVersion.clear();
        plat::setManualClock(false);
        plat::clearSerialDevices();
    }

    // Opens port n on the peer's device and enters it in the state without an answer, so that a
    // test can see the change to running. Noting activity starts the silence count at the present
    // clock value, which the time-out tests measure from.
    void openPort(int n, DevicePeer& peer, int typ) {
        plat::setSerialDevice(n, peer.device());
        PortDaten& p = PortTabelle[n];
        p.handle = std::make_unique<plat::SerialPort>();
        // ASSERT_EQ needs a function that returns void, which is why the helpers hand nothing
        // back. A failure leaves only this helper, not the test that called it.
        ASSERT_EQ(p.handle->open("com" + std::to_string(n) + ":9600,n,8,1"), plat::SerialStatus::Ok);
        p.typ = typ;
        p.zustand = PortZustandKeineAntwort;
        lokdb::notePortActivity(n);
    }

    // The KCU on port n with the status block format `format`, waiting for its first block.
    void openKcu(int n, DevicePeer& peer, int format) {
        // Both SX buses of the KCU hang on the same port, since one status block carries the
        // values of both. The expected length is set as if a poll were already out, so the first
        // block is accepted without the program having asked for it.
        openPort(n, peer, SchnittstellenTypKcu);
        lokdb::KcuAntwortFormat = format;
        lokdb::ErwarteteLaenge = format;
        bus(0, n);
        bus(1, n);
    }

    // Sends bytes and waits until the port reports them all. The pseudo-terminal delivers in its
    // own time, and a pass that found only part of a block would see a wrong length. After 2000
    // tries it returns without a failure of its own, and the checks that follow show what is
    // lacking.
    void feed(int n, DevicePeer& peer, const Bytes& bytes) {
        // Bytes still unread from an earlier feed count too, so the wait is for the old count plus
        // the new bytes. A negative count is taken as 0.
        const int before = std::max(0, PortTabelle[n].handle->bytesWaiting());
        peer.send(bytes);
        for (int i = 0;
             i < 2000 && PortTabelle[n].handle->bytesWaiting() < before + static_cast<int>(bytes.size()); ++i)
            plat::sleepMs(1);
    }

    // Assigns bus b to a port. With second set to 1 the bus is the second one on that port, as for
    // bus 3 in the TVX852 frames test.
    static void bus(int b, int port, int second = 0) {
        BusZuordnungTabelle[b] = {static_cast<int8_t>(port), 1, static_cast<int8_t>(second)};
    }

    // Queues a write as the program does, under the first lock. The call also sets the bus value
    // and starts the hold-off at once, so a test that then clears BusSchreibListe keeps just the
    // hold and has nothing to send.
    static void queue(int b, int address, int value) {
        std::lock_guard<std::recursive_mutex> l(lokDbErsteSperre);
        queueBusWriteLocked(b, address, value);
    }

    // Puts a slot command in the list under the second lock, which guards it. The loco address is
    // fixed at 0x12, 0x34, so a log-in frame can be recognised by these two bytes. The protocol
    // code follows from the system: system 2 gives code 1.
    static void slotCommand(int kind, int slot, int value, int system = 0, int controller = 0) {
        KcuSlotKommandoDaten k;
        k.kind = static_cast<uint8_t>(kind);
        k.slot = static_cast<uint8_t>(slot);
        k.value = static_cast<uint8_t>(value);
        k.addressHigh = 0x12;
        k.addressLow = 0x34;
        k.protocol = static_cast<uint8_t>(KcuProtokollCodePr(system));
        k.decoderSystem = static_cast<uint8_t>(system);
        k.controller = static_cast<uint8_t>(controller);
        std::lock_guard<std::recursive_mutex> l(lokDbZweiteSperre);
        KcuSlotKommandoListe.push_back(k);
    }

    // Runs one cycle of the exchange on the calling thread. It blocks while a programming answer
    // is awaited, so such tests run it on a second thread.
    static void pass() { lokdb::SchnittstellenAustauschPr(); }

    std::vector<std::string> asked;
};

// Eight values that differ by address, so that a block stored at the wrong place is noticed: first
// 96 gives 99 to 106, first 104 gives 107 to 114.
std::vector<int> values(int first) {
    std::vector<int> v;
    for (int k = 0; k < 8; ++k) v.push_back((first + k + 3) & 0x7F);
    return v;
}

TEST_F(LokDbExchange, PolledInterfaceSweepsTo104Then127ThenZero) {
    DevicePeer peer;
    openPort(1, peer, SchnittstellenTypSxPc);
    bus(0, 1);
    // The answer of a polled interface is eight bare values without an address, so pollAdresse
    // alone decides where they land. Starting at 96 leaves two blocks before the step to 127.
    PortTabelle[1].pollAdresse = 96;
    for (int first : {96, 104}) {
        feed(1, peer, DevicePeer::sxBlock(values(first)));
        pass();
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(lokDbBusValue(0, first + k), (first + k + 3) & 0x7F) << first + k;
        if (first == 96) {
            Bytes expect;
            // A request names each of its eight addresses twice, which makes 16 bytes: 104, 104,
            // 105, 105 and so on up to 111, 111.
            for (int a = 104; a < 112; ++a) expect.insert(expect.end(), {uint8_t(a), uint8_t(a)});
            EXPECT_EQ(peer.receive(16), expect);
        }
    }
    // After the block at 104 the sweep does not go on to 112 but asks for 127 alone, two bytes
    // that are answered by a single value.
    EXPECT_EQ(peer.receive(2), (Bytes{127, 127}));
    EXPECT_EQ(PortTabelle[1].zustand.load(), PortZustandLaeuft);
    feed(1, peer, {0x80});
    pass();
    EXPECT_EQ(lokDbBusValue(0, 127), 0x80);
    EXPECT_EQ(peer.receive(16).size(), 16u);  // the request for 0..7
    EXPECT_EQ(PortTabelle[1].pollAdresse, 0);
}

TEST_F(LokDbExchange, OwnWritesAreHeldOffAndNeverSentToAPolledPort) {
    DevicePeer peer;
    openPort(1, peer, SchnittstellenTypSxPc);
    bus(0, 1);
    queue(0, 5, 77);
    // The hand-over takes the write off the list although nothing goes out on the line; the value
    // 77 is already in the bus table from the queueing.
    lokdb::BusSchreibListeUebernehmenPr();
    EXPECT_TRUE(BusSchreibListe.empty());
    EXPECT_TRUE(peer.receiveAll().empty());
    EXPECT_EQ(lokDbBusValue(0, 5), 77);
    // The echo within 200 ms is not taken; a later answer is.
    feed(1, peer, DevicePeer::sxBlock({0, 0, 0, 0, 0, 9, 0, 0}));
    pass();
    EXPECT_EQ(lokDbBusValue(0, 5), 77);
    peer.receiveAll();
    // One millisecond past the 200 ms hold, so the same block that was ignored before is now
    // taken.
    plat::advanceManualClock(201);
    // The pass before has moved the sweep on to the next addresses. Without setting it back, the 9
    // would land on another address than 5.
    PortTabelle[1].pollAdresse = 0;
    feed(1, peer, DevicePeer::sxBlock({0, 0, 0, 0, 0, 9, 0, 0}));
    pass();
    EXPECT_EQ(lokDbBusValue(0, 5), 9);
}

TEST_F(LokDbExchange, WithoutAnOpenPortEachHandOverDropsOneWrite) {
    bus(0, 3);  // port 3 is not open
    queue(0, 1, 1);
    queue(0, 2, 2);
    queue(0, 3, 3);
    // Clears the value that queueing put in the table. If it is still 0 after the hand-over, a
    // dropped write has not been stored a second time.
    lokDbSetBusValue(0, 1, 0);
    lokdb::BusSchreibListeUebernehmenPr();
    EXPECT_EQ(BusSchreibListe.size(), 2u);
    EXPECT_EQ(lokDbBusValue(0, 1), 0);
    lokdb::BusSchreibListeUebernehmenPr();
    lokdb::BusSchreibListeUebernehmenPr();
    EXPECT_TRUE(BusSchreibListe.empty());
}

TEST_F(LokDbExchange, SilentPolledInterfaceFallsToState3AndIsAskedFromZero) {
    DevicePeer peer;
    openPort(2, peer, SchnittstellenTypSxPcSchnell);
    bus(0, 2);
    PortTabelle[2].pollAdresse = 48;
    feed(2, peer, {1, 2, 3});  // a wrong length is not read
    // At exactly 250 ms the port is not yet overdue and nothing is sent; the extra millisecond
    // further down makes it so. The state is the same before and after, so the time-out shows in
    // the poll address, the dropped input and the new request.
    plat::advanceManualClock(250);
    pass();
    EXPECT_EQ(PortTabelle[2].zustand.load(), PortZustandKeineAntwort);
    EXPECT_TRUE(peer.receiveAll().empty());
    plat::advanceManualClock(1);
    pass();
    EXPECT_EQ(PortTabelle[2].zustand.load(), PortZustandKeineAntwort);
    EXPECT_EQ(PortTabelle[2].pollAdresse, 0);
    EXPECT_EQ(PortTabelle[2].handle->bytesWaiting(), 0);  // garbage dropped
    Bytes expect;
    for (int a = 0; a < 8; ++a) expect.insert(expect.end(), {uint8_t(a), uint8_t(a)});
    EXPECT_EQ(peer.receive(16), expect);
}

TEST_F(LokDbExchange, Mc2004AndTvx852Frames) {
    DevicePeer mc, tvx;
    openPort(1, mc, SchnittstellenTypMc2004);
    openPort(2, tvx, SchnittstellenTypTvx852);
    bus(0, 1);
    bus(2, 2);
    bus(3, 2, 1);
    // Each case feeds one frame and looks at one address. An expected 0 means that the value must
    // not have arrived there, since no earlier case writes that address.
    struct Case {
        int port;
        Bytes frame;
        int bus, address, value;
    } cases[] = {
        {1, DevicePeer::mc2004Frame(0, 109, 0x80), 0, 127, 128},  // track power reaches 127
        {1, DevicePeer::mc2004Frame(0, 12, 0x55), 0, 12, 0x55},
        {1, DevicePeer::mc2004Frame(0, 13, 0x66, 0x82), 0, 13, 0},  // wrong first byte: dropped
        {2, DevicePeer::tvx852Frame(0, 20, 7), 2, 20, 7},
        {2, DevicePeer::tvx852Frame(1, 21, 8), 3, 21, 8},
        {2, DevicePeer::tvx852Frame(1, 22, 9), 2, 22, 0},  // second bus only
    };
    for (const Case& c : cases) {
        feed(c.port, c.port == 1 ? mc : tvx, c.frame);
        pass();
        EXPECT_EQ(lokDbBusValue(c.bus, c.address), c.value) << c.bus << "/" << c.address;
    }
}

// The run-up is traced in three passes: the one that sees CTS rise only starts the time, the one
// at 999 ms changes nothing, and the one at 1000 ms brings the port to running. When CTS drops,
// the next pass takes the state back without any delay.
TEST_F(LokDbExchange, Tvx852RunsOnly1000MsAfterCtsInAPassWithoutAChange) {
    DevicePeer peer;
    openPort(4, peer, SchnittstellenTypTvx852);
    SchnittstellenFlagTabelle[4] = 0;
    peer.setCts(true);
    pass();  // CTS came on: armed
    EXPECT_EQ(PortTabelle[4].zustand.load(), PortZustandKeineAntwort);
    plat::advanceManualClock(999);
    pass();
    EXPECT_EQ(PortTabelle[4].zustand.load(), PortZustandKeineAntwort);
    plat::advanceManualClock(1);
    pass();
    EXPECT_EQ(PortTabelle[4].zustand.load(), PortZustandLaeuft);
    peer.setCts(false);
    pass();
    EXPECT_EQ(PortTabelle[4].zustand.load(), PortZustandKeineAntwort);
}

TEST_F(LokDbExchange, KcuStatusBlockOfBothFormatsIsComparedAndPolledAgain) {
    for (int format : {322, 418}) {
        SCOPED_TRACE(format);
        // SetUp runs once per test, not per format, so the second round needs its own reset to
        // start without the slot table and bus values of the first.
        resetInterfaceExchange();
        DevicePeer peer;
        openKcu(5, peer, format);
        std::vector<int> bus0(112, 0), bus1(112, 0);
        bus0[3] = 0x55;
        bus0[110] = 2;
        bus1[7] = 9;
        Bytes block = DevicePeer::kcuStatusBlock(format, bus0, 1, bus1);
        // The slot data lies in rows of 16 bytes, one column per slot. Row 3, column 4 is byte 52
        // and ends up in KcuSlotTabelle[0][3][4]; 0x85 is speed 5 with the top bit for backwards.
        block[16 * 3 + 4] = 0x85;                          // slot 4: speed 5 backwards
        // The longer format has 96 bytes more, six further rows of 16. Byte 96 + 48 + 2 = 146 is
        // row 3, column 2 of the second group, hence slot 16 + 2 = 18.
        if (format == 418) block[96 + 16 * 3 + 2] = 0x07;  // slot 18: speed 7
        feed(5, peer, block);
        pass();
        EXPECT_EQ(lokDbBusValue(0, 3), 0x55);
        EXPECT_EQ(lokDbBusValue(0, 110), 2);
        EXPECT_EQ(lokDbBusValue(1, 7), 9);
        EXPECT_EQ(lokdb::ZentraleAn.load(), 1);
        EXPECT_EQ(lokdb::KcuSlotTabelle[0][3][4].load(), 0x85);
        if (format == 418) {
            EXPECT_EQ(lokdb::KcuSlotTabelle[1][3][2].load(), 0x07);
        }
        EXPECT_EQ(PortTabelle[5].zustand.load(), PortZustandLaeuft);
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
        EXPECT_EQ(lokdb::ErwarteteLaenge.load(), format);
        // The peer lives only for this round, so the port is taken out of the table before its
        // device disappears.
        resetPortTable();
    }
}

TEST_F(LokDbExchange, KcuHeldAddressEndsTheComparisonOfThatBlock) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    // Only the hold-off and the value 1 are wanted here. With the write left in the list, the pass
    // would have something to send besides the poll.
    queue(0, 20, 1);
    BusSchreibListe.clear();
    std::vector<int> bus0(112, 0), bus1(112, 0);
    bus0[10] = 4;
    bus0[20] = 2;
    bus0[30] = 3;
    bus1[20] = 5;
    feed(5, peer, DevicePeer::kcuStatusBlock(322, bus0, 0, bus1));
    pass();
    // The comparison runs through bus 0 in ascending order and then bus 1. Address 10 lies before
    // the held address 20 and is taken; address 30 and all of bus 1 come after it and wait for a
    // later block.
    EXPECT_EQ(lokDbBusValue(0, 10), 4);
    EXPECT_EQ(lokDbBusValue(0, 20), 1);
    EXPECT_EQ(lokDbBusValue(1, 20), 0);
    EXPECT_EQ(lokDbBusValue(0, 30), 0);
    // A block whose comparison broke off does not bring the port to running. Only the second
    // block, compared to its end after the hold has run out, does that.
    EXPECT_NE(PortTabelle[5].zustand.load(), PortZustandLaeuft);
    peer.receive(2);
    plat::advanceManualClock(201);
    feed(5, peer, DevicePeer::kcuStatusBlock(322, bus0, 0, bus1));
    pass();
    EXPECT_EQ(lokDbBusValue(0, 20), 2);
    EXPECT_EQ(lokDbBusValue(1, 20), 5);
    EXPECT_EQ(PortTabelle[5].zustand.load(), PortZustandLaeuft);
}

// Here the held address 105 behaves differently from address 20 in the test above: the KCU's value
// 7 replaces the program's own 1 at once, and only the controller's display is held back. The next
// block after the hold brings 8 into both.
TEST_F(LokDbExchange, KcuControllerOnASystemAddressWaitsForItsHoldOff) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    ASSERT_TRUE(plat::openWindow(24, 0, 0, 200, 100, "Regler", plat::WinTitleBar, -1));
    plat::useGadgetList(24);
    plat::stringGadget(1215, 10, 10, 40, 20, "");
    reglerSx1Adresse = 105;
    queue(0, 105, 1);  // the controller's own write
    BusSchreibListe.clear();
    std::vector<int> bus0(112, 0), bus1(112, 0);
    bus0[105] = 7;
    feed(5, peer, DevicePeer::kcuStatusBlock(322, bus0, 0, bus1));
    pass();
    EXPECT_EQ(lokDbBusValue(0, 105), 7);
    EXPECT_EQ(plat::gadgetText(1215), "");  // not refreshed while held
    peer.receive(2);
    plat::advanceManualClock(201);
    bus0[105] = 8;
    feed(5, peer, DevicePeer::kcuStatusBlock(322, bus0, 0, bus1));
    pass();
    EXPECT_EQ(plat::gadgetText(1215), "8");
    reglerSx1Adresse = -1;
    plat::closeWindow(24);
}

TEST_F(LokDbExchange, KcuVersionWarningOnlyForAReportedVersionBelow105) {
    // The cases show how the text is read: empty, blank or starting with a letter counts as no
    // report and never warns. Otherwise the leading number is compared as a number, so 0.9b warns
    // while 1.1 does not, being more than 1.05.
    struct Case {
        const char* version;
        bool warns;
    } cases[] = {{"", false},    {"  ", false},   {"V1.04", false}, {"1.04", true},
                 {"0.9b", true}, {"1.05", false}, {" 1.1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.version + "\"");
        resetInterfaceExchange();
        asked.clear();
        DevicePeer peer;
        openKcu(5, peer, 322);
        lokdb::KcuVorhanden = 1;
        lokdb::KcuVersion = c.version;
        feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
        pass();
        // The warning belongs to the step to running, so a port that did not get there would make
        // the count of requesters below meaningless.
        ASSERT_EQ(PortTabelle[5].zustand.load(), PortZustandLaeuft);
        ASSERT_EQ(asked.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(asked[0], lokDbText(465) + "|" + lokDbText(466) + "\n\n" + lokDbText(467) + c.version +
                                    "\n" + lokDbText(468) + "\n" + lokDbText(469));
        }
        // Only the block that brings the port to running asks.
        peer.receive(2);
        feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
        pass();
        EXPECT_EQ(asked.size(), c.warns ? 1u : 0u);
        resetPortTable();
    }
}

// Two slot commands and one bus write are waiting. The first frame goes out after the status
// block, and each later one only after the KCU has acknowledged with a single byte. The write
// comes between the two slot commands, and the poll follows once both lists are empty.
TEST_F(LokDbExchange, KcuSlotCommandsWritesAndPollsTakeTurns) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    slotCommand(3, 4, 10);
    slotCommand(4, 4, 1);
    queue(0, 40, 0x21);
    lokdb::BusSchreibListeUebernehmenPr();  // the KCU's write stays for the exchange
    ASSERT_EQ(BusSchreibListe.size(), 1u);
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
    pass();
    // The frame holds the kind, the slot and the value, and here the value once more as its last
    // byte.
    EXPECT_EQ(peer.receive(5), (Bytes{0x79, 3, 4, 10, 10}));
    // A bus write is three bytes: the bus, the address with its top bit set, and the value.
    // Address 40 therefore goes out as 168.
    const Bytes next[] = {{0, 40 + 128, 0x21}, {0x79, 4, 4, 1, 1}, {0x78, 0xC3}};
    for (const Bytes& frame : next) {
        feed(5, peer, {0});
        pass();
        EXPECT_EQ(peer.receive(frame.size()), frame);
    }
    EXPECT_TRUE(KcuSlotWarteListe.empty());
}

TEST_F(LokDbExchange, KcuLogInAnswerGivesTheControllerItsSlot) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    slotCommand(1, 0, 0, 2);  // SX2 loco of the test controller: light after log-in
    slotCommand(3, 255, 9);   // no confirmed slot: never sent
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
    pass();
    // A log-in carries the loco address in place of slot and value, and the protocol code last:
    // system 2 has code 1.
    EXPECT_EQ(peer.receive(5), (Bytes{0x79, 0x01, 0x12, 0x34, 1}));
    // The single byte that answers a log-in is the slot the KCU has given. It replaces the 255
    // from SetUp and is at once used as the slot of the light command.
    feed(5, peer, {7});
    pass();
    EXPECT_EQ(ReglerSlot.load(), 7);
    EXPECT_EQ(peer.receive(5), (Bytes{0x79, 5, 7, 1, 1}));  // the light command
    feed(5, peer, {7});
    pass();
    EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
}

TEST_F(LokDbExchange, KcuFallsSilentAfterTheAnswerTimeOut) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    PortTabelle[5].zustand = PortZustandLaeuft;
    // The silence count began when openKcu opened the port. At exactly 850 ms the port still
    // counts as running; one millisecond more and the pass closes it.
    plat::advanceManualClock(850);
    pass();
    EXPECT_EQ(PortTabelle[5].zustand.load(), PortZustandLaeuft);
    plat::advanceManualClock(1);
    pass();
    EXPECT_EQ(PortTabelle[5].zustand.load(), PortZustandKeineAntwort);
    EXPECT_FALSE(PortTabelle[5].isOpen());  // closed for the reconnect; nothing opens it here
}

// Holds and time-outs are due times on a line that never wraps: a hold set when the 32-bit
// counter is 200 ms before its wrap still holds, and a port silent for more than 2^31 ms (about
// 25 days) has fallen silent.
TEST_F(LokDbExchange, HoldsAndTimeOutsLastAcrossTheCountersWraps) {
    // A hold of 200 ms set now is due at 2^32, where a 32-bit counter reads 0 again. Compared in
    // 32 bits, a due time of 0 would seem long past, although at 150 ms there are still 50 to go.
    plat::setManualClock(true, (uint64_t{1} << 32) - 200, 1700000000);
    DevicePeer peer;
    openPort(1, peer, SchnittstellenTypSxPc);
    bus(0, 1);
    queue(0, 5, 77);
    lokdb::BusSchreibListeUebernehmenPr();
    EXPECT_TRUE(lokDbHoldOff(0, 5).pending());
    plat::advanceManualClock(150);
    feed(1, peer, DevicePeer::sxBlock({0, 0, 0, 0, 0, 9, 0, 0}));
    pass();
    EXPECT_EQ(lokDbBusValue(0, 5), 77) << "the echo within 200 ms is held off";

    DevicePeer kcu;
    openKcu(5, kcu, 322);
    PortTabelle[5].zustand = PortZustandLaeuft;
    // As a signed 32-bit difference, 2^31 + 1000 ms is negative and would look like a time still
    // to come. The port must count as silent all the same.
    plat::advanceManualClock((uint64_t{1} << 31) + 1000);
    pass();
    EXPECT_EQ(PortTabelle[5].zustand.load(), PortZustandKeineAntwort);
}

// The KCU answers a programming frame while the exchange waits inside its pass.
class LokDbProgramming : public LokDbExchange {
  protected:
    // Runs one pass with a status block waiting; the peer answers the 5-byte frame with
    // `answer` (none when empty). Returns the frame the KCU saw.
    Bytes serve(DevicePeer& peer, const Bytes& answer, bool advanceClock = false) {
        feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 99}, 0));
        auto done = std::async(std::launch::async, [] { pass(); });
        const Bytes frame = peer.receive(5, 3000);
        if (!answer.empty()) peer.send(answer);
        // On the manual clock a missing answer never times out by itself. With advanceClock set,
        // each round adds 100 ms until the pass gives up; without it, only the answer can end the
        // wait.
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
            if (advanceClock) plat::advanceManualClock(100);
        return frame;
    }
};

TEST_F(LokDbProgramming, EachSelectorSendsItsFrameAndStoresTheAnswer) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    struct Case {
        uint8_t selector;
        Bytes frame;
    } cases[] = {
        {ProgAuftragSx1Lesen, {0x83, 0xC1, 0, 0, 0}},
        {ProgAuftragSx1Schreiben, {0x83, 0xC9, 0x11, 0x22, 0}},
        {ProgAuftragLesen, {0x83, 0xC2, 0x11, 0x22, 0}},
        {ProgAuftragSx1ZusatzLesen, {0x83, 0xC7, 0, 0, 0}},
        {ProgAuftragSx1ZusatzSchreiben, {0x83, 0xCF, 0x80, 0x22, 0}},
        {ProgAuftragSchreiben, {0x83, 0xC2, 0x11, 0x22, 0x33}},
        {ProgAuftragProtokollLesen, {0x83, 0xC2, 0x00, 0x29, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.selector));
        // Every selector gets the same four data bytes, so the expected frames show which of them
        // it uses: a read replaces the fourth with 0, a write sends 0x33, and the protocol read
        // sends fixed bytes only.
        const uint32_t id = progRequestStart(c.selector, 0xC2, 0x11, 0x22, 0x33);
        EXPECT_EQ(serve(peer, {1, 0x44, 0x55}), c.frame);
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
        EXPECT_EQ(progRequestResult(id), ProgResult::Answered);
        EXPECT_EQ(ProgAntwortDa.load(), 1);
        EXPECT_EQ(progSelector(), 0);
        EXPECT_EQ(ProgModus.load(), 1);
        // The three answer bytes replace the first three data bytes. The fourth is not part of the
        // answer and keeps the 0x33 of the request.
        EXPECT_EQ((Bytes{ProgAuftragDaten[0], ProgAuftragDaten[1], ProgAuftragDaten[2], ProgAuftragDaten[3]}),
                  (Bytes{1, 0x44, 0x55, 0x33}));
        EXPECT_EQ(AntwortBudgetMs.load(), 10000);
        EXPECT_EQ(lokDbBusValue(0, 3), 0);  // the block only cleared the way
    }
    const Bytes before{ProgAuftragDaten[0], ProgAuftragDaten[1], ProgAuftragDaten[2], ProgAuftragDaten[3]};
    // Ending the operation is a request as well, but its answer is not stored: the data handed in
    // stays as it was although three zeros came back. It also sets the time-out back from 10000 to
    // 350 and ends the programming mode.
    progRequestStart(ProgAuftragEnde, before[0], before[1], before[2], before[3]);
    EXPECT_EQ(serve(peer, {0, 0, 0}), (Bytes{0x83, 0, 0, 0, 0}));
    EXPECT_EQ(ProgModus.load(), 0);
    EXPECT_EQ(ProgAntwortDa.load(), 1);
    EXPECT_EQ(AntwortBudgetMs.load(), 350);
    EXPECT_EQ((Bytes{ProgAuftragDaten[0], ProgAuftragDaten[1], ProgAuftragDaten[2], ProgAuftragDaten[3]}),
              before);
}

TEST_F(LokDbProgramming, UnknownSelectorStaysPendingAndOnlyThePollGoesOut) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    const uint32_t id = progRequestStart(5);
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 99}, 0));
    pass();
    // No programming frame; the KCU is asked for its next block so that it does not fall silent.
    EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
    EXPECT_TRUE(peer.receiveAll().empty());
    EXPECT_EQ(progRequestResult(id), ProgResult::Pending);
    EXPECT_EQ(ProgModus.load(), 1);
    // The block was set aside for the request even though no frame followed, so the marker 99 did
    // not reach the bus table.
    EXPECT_EQ(lokDbBusValue(0, 3), 0);
}

TEST_F(LokDbProgramming, AnswerOfTheWrongLengthFailsWithinTheTimeOut) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    // An answer must be exactly three bytes long; two, four and none all fail in the same way.
    // With two or none the wait ends by the clock, which is why serve has to advance it.
    for (const Bytes& answer : {Bytes{1, 2}, Bytes{1, 2, 3, 4}, Bytes{}}) {
        SCOPED_TRACE(answer.size());
        const uint32_t id = progRequestStart(ProgAuftragLesen, 0xC6, 0, 29);
        ProgAuftragDaten[3] = 0;
        EXPECT_EQ(serve(peer, answer, true), (Bytes{0x83, 0xC6, 0, 29, 0}));
        EXPECT_EQ(progRequestResult(id), ProgResult::Failed);
        EXPECT_EQ(ProgAntwortDa.load(), 0);
        EXPECT_EQ(progSelector(), 0);
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());  // polling goes on
        // Rejected bytes are taken off the line as well, or they would stand before the next
        // status block and spoil its length.
        EXPECT_EQ(PortTabelle[5].handle->bytesWaiting(), 0);
        AntwortBudgetMs = 350;
    }
}

TEST_F(LokDbProgramming, CancelWithdrawsAPendingRequestAndALateAnswerIsIgnored) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    uint32_t id = progRequestStart(ProgAuftragSchreiben, 0xCE, 0, 1, 3);
    progRequestCancel(id);
    EXPECT_EQ(progRequestResult(id), ProgResult::Withdrawn);
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 99}, 0));
    pass();
    EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());  // no programming frame
    EXPECT_EQ(lokDbBusValue(0, 3), 99);

    id = progRequestStart(ProgAuftragLesen, 0xC6, 0, 1);
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
    auto done = std::async(std::launch::async, [] { pass(); });
    EXPECT_EQ(peer.receive(5, 3000).size(), 5u);
    progRequestCancel(id);  // the frame is out: its answer no longer belongs to anyone
    // Written before the peer answers, so a late answer that was stored after all would replace
    // 0xAA with 1.
    ProgAuftragDaten[0] = 0xAA;
    peer.send({1, 2, 3});
    done.wait();
    EXPECT_EQ(ProgAuftragDaten[0].load(), 0xAA);
    EXPECT_EQ(ProgAntwortDa.load(), 0);
    EXPECT_EQ(progRequestResult(id), ProgResult::Withdrawn);
    EXPECT_EQ(progSelector(), 0);
}

TEST_F(LokDbProgramming, BlockReadWhileARequestIsPendingIsStillCompared) {
    // Only the block that clears the way for a request is left uncompared: a request started
    // after that look finds the pass's own block compared as ever.
    DevicePeer peer;
    openKcu(5, peer, 322);
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 99}, 0));
    uint32_t id = 0;
    // The hook starts the request between the pass's look for one and the reading of the block, a
    // gap that a second thread would hit only by chance.
    setBeforeKcuBlockReadHook([&id] { id = progRequestStart(ProgAuftragLesen, 0xC6, 0, 1); });
    pass();
    setBeforeKcuBlockReadHook(nullptr);
    EXPECT_EQ(progSelector(), ProgAuftragLesen);
    EXPECT_EQ(progRequestResult(id), ProgResult::Pending);
    EXPECT_EQ(lokDbBusValue(0, 3), 99);
    EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
}

// A read cancelled after its frame went out, and a new one asked at once: the old answer, late or
// never coming, leaves the new request pending, and the next block sends its frame.
TEST_F(LokDbProgramming, CancelledRequestLeavesTheNextOnePending) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "late answer" : "no answer");
        const uint32_t old = progRequestStart(ProgAuftragLesen, 0xC2, 0, 5);
        feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
        auto done = std::async(std::launch::async, [] { pass(); });
        EXPECT_EQ(peer.receive(5, 3000), (Bytes{0x83, 0xC2, 0, 5, 0}));
        // Cancelling returns the state the request was in: Sent means the frame is already out and
        // an answer may still come, Pending that nothing was sent.
        EXPECT_EQ(progRequestCancel(old), ProgResult::Sent);
        // The new request starts while the pass is still waiting for the old answer, so the two
        // share ProgAuftragDaten at this moment. Had {1, 55, 0} been stored, the 6 in the third
        // byte would have become 0.
        const uint32_t next = progRequestStart(ProgAuftragLesen, 0xC2, 0, 6);
        if (answered) peer.send({1, 55, 0});
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
            if (!answered) plat::advanceManualClock(100);
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
        EXPECT_EQ(progRequestResult(next), ProgResult::Pending);
        EXPECT_EQ(progSelector(), ProgAuftragLesen);
        EXPECT_EQ(ProgAuftragDaten[2].load(), 6);  // the old answer did not land in the new request
        // A served frame raises the time-out to 10000 and only the request that ends the operation
        // lowers it. None is sent here, so the test sets the value back itself.
        AntwortBudgetMs = 350;
        EXPECT_EQ(serve(peer, {1, 66, 0}), (Bytes{0x83, 0xC2, 0, 6, 0}));
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
        EXPECT_EQ(progRequestResult(next), ProgResult::Answered);
        EXPECT_EQ(ProgAuftragDaten[1].load(), 66);
        AntwortBudgetMs = 350;
    }
}

// A cancel at each point of the serving pass: what was not sent stays unsent, the KCU is always
// polled again, and no answer lands in ProgAuftragDaten after it.
TEST_F(LokDbProgramming, CancelAtEachPointOfThePassEndsItWithAPoll) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    PortTabelle[5].zustand = PortZustandLaeuft;
    for (const KcuServingPoint at :
         {KcuServingPoint::RequestSeen, KcuServingPoint::BlockRead, KcuServingPoint::AnswerRead}) {
        SCOPED_TRACE(static_cast<int>(at));
        const uint32_t id = progRequestStart(ProgAuftragLesen, 0xC6, 0, 29);
        ProgResult found = ProgResult::Unknown;
        // The hook runs on whichever thread performs the pass and acts only at the point under
        // test. It refers to variables of this round of the loop, so it has to be removed before
        // the round ends.
        setKcuServingHook([&](KcuServingPoint p) {
            if (p != at) return;
            found = progRequestCancel(id);
            ProgAuftragDaten[1] = 0xAA;  // what the window thread holds now
        });
        // Only a cancel after the answer has been read finds a frame already sent, so only that
        // case needs a peer to answer it. At the two earlier points nothing is awaited, and the
        // pass can run on the test's own thread.
        if (at == KcuServingPoint::AnswerRead) {
            EXPECT_EQ(serve(peer, {1, 14, 0}), (Bytes{0x83, 0xC6, 0, 29, 0}));
            EXPECT_EQ(found, ProgResult::Sent);
        } else {
            feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 99}, 0));
            pass();
            EXPECT_EQ(found, ProgResult::Pending);
            EXPECT_EQ(lokDbBusValue(0, 3), 99);  // no longer cleared the way: an ordinary block
        }
        setKcuServingHook(nullptr);
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
        EXPECT_TRUE(peer.receiveAll().empty());
        EXPECT_EQ(progRequestResult(id), ProgResult::Withdrawn);
        EXPECT_EQ(ProgAuftragDaten[1].load(), 0xAA);
        EXPECT_EQ(progSelector(), 0);
        // The KCU goes on: its next block is compared, and nothing counts it silent.
        feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 42}, 0));
        pass();
        EXPECT_EQ(lokDbBusValue(0, 3), 42);
        lokDbSetBusValue(0, 3, 0);
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
        EXPECT_EQ(PortTabelle[5].zustand.load(), PortZustandLaeuft);
        AntwortBudgetMs = 350;
    }
}

// Silence counts from the last exchange: a decoder that answers after 1.2 s, or not at all, does
// not make the working KCU count as silent once the operation set the time-out back to 350 ms.
TEST_F(LokDbProgramming, SlowOrMissingAnswerDoesNotCloseAWorkingKcu) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    PortTabelle[5].zustand = PortZustandLaeuft;
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "slow decoder" : "no answer");
        const uint32_t id = progRequestStart(ProgAuftragSx1Lesen);
        feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
        auto done = std::async(std::launch::async, [] { pass(); });
        EXPECT_EQ(peer.receive(5, 3000).size(), 5u);
        // 1200 ms lies within the 10000 allowed during programming, 10001 just beyond it. Both
        // exceed the 850 ms of normal running, so if silence were counted from before the frame,
        // the pass 20 ms later would close the port.
        plat::advanceManualClock(answered ? 1200 : 10001);
        if (answered) peer.send({2, 5, 0});
        done.wait();
        EXPECT_EQ(progRequestResult(id), answered ? ProgResult::Answered : ProgResult::Failed);
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
        AntwortBudgetMs = 350;  // the operation ends
        plat::advanceManualClock(20);
        pass();
        EXPECT_EQ(PortTabelle[5].zustand.load(), PortZustandLaeuft);
        EXPECT_TRUE(PortTabelle[5].isOpen());
        feed(5, peer, DevicePeer::kcuStatusBlock(322, {}, 0));
        pass();
        EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
    }
}

// An answer that comes after its wait ended stands before the next block: both are dropped and
// the KCU asked again, instead of a count that never matches until the port counts as silent.
TEST_F(LokDbProgramming, StrayBytesBeforeABlockAreDroppedAndTheKcuAskedAgain) {
    DevicePeer peer;
    openKcu(5, peer, 322);
    PortTabelle[5].zustand = PortZustandLaeuft;
    // Three stray bytes and a block make 325 waiting bytes, which no longer equals the expected
    // 322 however long the program waits.
    feed(5, peer, Bytes{1, 2, 3});
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 7}, 0));
    pass();
    EXPECT_EQ(peer.receive(2), DevicePeer::kcuPoll());
    EXPECT_EQ(PortTabelle[5].handle->bytesWaiting(), 0);
    feed(5, peer, DevicePeer::kcuStatusBlock(322, {0, 0, 0, 7}, 0));
    pass();
    EXPECT_EQ(lokDbBusValue(0, 3), 7);
}

TEST_F(LokDbExchange, KcuProtocolCodes) {
    // Systems 0 and 10 give code 0, the value for no protocol of their own. Several systems share
    // a code, such as 2 and 3 with code 1, so the system cannot be found again from the code.
    const int codes[] = {0, 4, 1, 1, 5, 3, 7, 2, 2, 3, 0};
    for (int s = 0; s <= 10; ++s) EXPECT_EQ(KcuProtokollCodePr(s), codes[s]) << s;
}

TEST_F(LokDbExchange, TrackPowerSwitchAndCentralUnitCommand) {
    ZentraleSchaltenPr(1);
    ASSERT_EQ(BusSchreibListe.size(), 1u);
    EXPECT_EQ(BusSchreibListe[0].address, 127);
    EXPECT_EQ(BusSchreibListe[0].value, 128);
    EXPECT_EQ(lokDbBusValue(0, 127), 128);
    EXPECT_TRUE(lokDbHoldOff(0, 127).pending());
    BusSchreibListe.clear();
    // With 0x80 at address 109 the command stops at a requester and queues nothing. The value is
    // taken away again before the real attempt.
    lokDbSetBusValue(0, 109, 0x80);
    ZentraleKommandoPr(1221);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(BusSchreibListe.empty());
    lokDbSetBusValue(0, 109, 0);
    // A central that never acknowledges: the first wait ends at its limit, the program's own
    // queued values do not meet it, and command 160 never goes out.
    std::atomic<bool> running{true};
    // ZentraleKommandoPr waits on the manual clock and blocks this thread, so another one has to
    // move the time on, 20 ms at a step, or the wait would never reach its limit.
    std::thread clock([&] {
        while (running) {
            plat::sleepMs(2);
            plat::advanceManualClock(20);
        }
    });
    ZentraleKommandoPr(1221);
    ASSERT_EQ(BusSchreibListe.size(), 3u);
    EXPECT_EQ(BusSchreibListe[0].address, 106);
    EXPECT_EQ(BusSchreibListe[0].value, 32);
    // The 32 was queued but not entered in the bus table. If it were, the program would take its
    // own value for the acknowledgement.
    EXPECT_EQ(lokDbBusValue(0, 106), 0);
    BusSchreibListe.clear();
    // A central that takes each command into its registers, as its status blocks report them.
    std::thread central([&] {
        while (running) {
            plat::sleepMs(1);
            std::lock_guard<std::recursive_mutex> l(lokDbErsteSperre);
            for (const BusSchreibDaten& w : BusSchreibListe)
                lokDbSetBusValue(0, w.address, w.address == 106 && w.value == 160 ? 32 : w.value);
            BusSchreibListe.clear();
        }
    });
    lokDbSetBusValue(0, 106, 0);
    ZentraleKommandoPr(1221);
    running = false;
    clock.join();
    central.join();
    EXPECT_EQ(lokDbBusValue(0, 106), 0);
    EXPECT_EQ(lokDbBusValue(0, 104), 0);
}

TEST_F(LokDbExchange, RunningThreadServesAKcuEndToEnd) {
    // A running thread needs time that passes by itself, so this test uses the real clock and
    // polls for its results for a few seconds instead of checking after a fixed number of passes.
    plat::setManualClock(false);
    DevicePeer peer;
    openKcu(6, peer, 418);
    testpeer::KcuSimulator kcu(peer, 418);
    kcu.setValue(0, 10, 5);
    kcu.setValue(1, 2, 9);
    kcu.setCv(29, 14);
    startInterfaceThread();
    // openKcu leaves the program waiting for a block, so the simulator has to send the first one;
    // from then on each poll brings the next.
    kcu.kick();
    auto until = [](auto done) {
        for (int i = 0; i < 1500 && !done(); ++i) plat::sleepMs(2);
        return done();
    };
    EXPECT_TRUE(until([] { return lokDbBusValue(0, 10) == 5 && lokDbBusValue(1, 2) == 9; }));
    queue(0, 11, 6);
    EXPECT_TRUE(until([&] { return kcu.value(0, 11) == 6; }));
    const uint32_t read = progRequestStart(ProgAuftragLesen, 0xC6, 0, 29);
    EXPECT_TRUE(progRequestWait(read, 3000));
    EXPECT_EQ(ProgAuftragDaten[0].load(), 1);
    EXPECT_EQ(ProgAuftragDaten[1].load(), 14);
    const uint32_t write = progRequestStart(ProgAuftragSchreiben, 0xCE, 0, 3, 42);
    EXPECT_TRUE(progRequestWait(write, 3000));
    EXPECT_EQ(kcu.cv(3), 42);
    slotCommand(1, 0, 0, 1);
    EXPECT_TRUE(until([] { return ReglerSlot.load() == 0; }));
    // Row 1, column 0 of the slot table is the high address byte of slot 0. The value 0x12 shows
    // that the log-in has come back in a status block.
    EXPECT_TRUE(until([] { return lokdb::KcuSlotTabelle[0][1][0].load() == 0x12; }));
    stopInterfaceThread(true);
}

// The window thread queues slot commands under the second lock and changes the measuring bus
// while the running thread serves a KCU and a polled interface carrying that bus.
TEST_F(LokDbExchange, WindowThreadQueuesSlotCommandsAndMovesTheMeasuringBusWhileTheThreadRuns) {
    plat::setManualClock(false);
    DevicePeer kcuPeer, sxPeer;
    openKcu(6, kcuPeer, 418);
    testpeer::KcuSimulator kcu(kcuPeer, 418);
    openPort(2, sxPeer, SchnittstellenTypSxPc);
    bus(3, 2);
    PortTabelle[2].pollAdresse = 0;
    // The polled interface answers every request: 8 values, or 1 for address 127.
    std::atomic<bool> done{false};
    std::thread sx([&] {
        // Answers the request for addresses 0 to 7 that counts as already sent, because
        // pollAdresse is 0. Without it the exchange would only begin after the time-out.
        sxPeer.send(Bytes(8, 0x15));
        while (!done) {
            const Bytes r = sxPeer.receive(2, 20);
            if (r.size() < 2) continue;
            if (r[0] == 127) {
                sxPeer.send({0x80});
            } else {
                // The first two bytes tell which request it is. One for 127 is complete with them;
                // any other has 14 more, which must be read or they would be taken for the next
                // request.
                sxPeer.receive(14, 200);
                sxPeer.send(Bytes(8, 0x15));
            }
        }
    });
    startInterfaceThread();
    kcu.kick();
    for (int i = 0; i < 1500 && kcu.polls() == 0; ++i) plat::sleepMs(2);  // the thread serves the KCU
    for (int i = 0; i < 20; ++i) {
        slotCommand(3, 0, i);
        // Switches between bus 0 on the KCU and bus 3 on the polled port while the thread is
        // reading the setting, so both paths are in use during the change.
        MessEinstellungen.bus = static_cast<int8_t>(i % 2 ? 3 : 0);
        plat::sleepMs(5);
    }
    MessEinstellungen.bus = 3;
    auto slotCommandsLeft = [] {
        std::lock_guard<std::recursive_mutex> l(lokDbZweiteSperre);
        return KcuSlotKommandoListe.size();
    };
    for (int i = 0; i < 1500 && (slotCommandsLeft() > 0 || lokDbBusValue(3, 40) != 0x15); ++i)
        plat::sleepMs(2);
    EXPECT_EQ(slotCommandsLeft(), 0u);
    EXPECT_EQ(lokDbBusValue(3, 40), 0x15);  // the measuring bus is filled from its port
    // The exchange stops first, while the polled peer still answers; then the peer thread ends and
    // is joined before the peer it uses is destroyed.
    stopInterfaceThread(true);
    done = true;
    sx.join();
    MessEinstellungen.bus = 0;
}

TEST_F(LokDbExchange, ThreadPausesAndStopsAtTheEndOfACycleWithoutHoldingALock) {
    plat::setManualClock(false);
    // The thread hands the writes over under the first lock: looked at only under it.
    auto writesLeft = [] {
        std::lock_guard<std::recursive_mutex> l(lokDbErsteSperre);
        return BusSchreibListe.size();
    };
    startInterfaceThread();
    ASSERT_TRUE(interfaceThreadExists());
    bus(0, 3);
    queue(0, 1, 1);
    queue(0, 2, 2);
    for (int i = 0; i < 500 && writesLeft() > 0; ++i) plat::sleepMs(2);
    EXPECT_EQ(writesLeft(), 0u);
    pauseInterfaceThread(true);
    {
        // A try-lock returns at once, so a lock still held by the paused thread shows as a failed
        // check instead of a test that hangs.
        std::unique_lock<std::recursive_mutex> first(lokDbErsteSperre, std::try_to_lock);
        std::unique_lock<std::recursive_mutex> second(lokDbZweiteSperre, std::try_to_lock);
        EXPECT_TRUE(first.owns_lock());
        EXPECT_TRUE(second.owns_lock());
        queueBusWriteLocked(0, 3, 3);
    }
    plat::sleepMs(20);
    EXPECT_EQ(writesLeft(), 1u);  // paused: nothing handed over
    pauseInterfaceThread(false);
    for (int i = 0; i < 500 && writesLeft() > 0; ++i) plat::sleepMs(2);
    EXPECT_EQ(writesLeft(), 0u);
    stopInterfaceThread(true);
    EXPECT_FALSE(interfaceThreadExists());
    std::unique_lock<std::recursive_mutex> first(lokDbErsteSperre, std::try_to_lock);
    EXPECT_TRUE(first.owns_lock());
}

TEST_F(LokDbExchange, PortCloseSetsStateOneAndShowsThePortsAgain) {
    DevicePeer peer;
    openPort(2, peer, SchnittstellenTypSxPc);
    lokdb::PortAnzeigeZustand[2] = 3;
    lokdb::ComPortSchliessenPr(2);
    EXPECT_FALSE(PortTabelle[2].isOpen());
    EXPECT_EQ(PortTabelle[2].zustand.load(), PortZustandGeschlossen);
    EXPECT_EQ(lokdb::PortAnzeigeZustand[2].load(), 255);
    // Puts the ports in a state other than closed, so that the check after the call proves that
    // port number 0 reached all eight of them.
    for (int n = 1; n <= 8; ++n) PortTabelle[n].zustand = 0;
    lokdb::ComPortSchliessenPr(0);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(PortTabelle[n].zustand.load(), PortZustandGeschlossen) << n;
        EXPECT_EQ(lokdb::PortAnzeigeZustand[n].load(), 255) << n;
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
