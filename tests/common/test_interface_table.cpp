// The interface kinds with their baud rates, the port probe on pseudo-terminals and the close
// of the ports.
#include <gtest/gtest.h>

#include <memory>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "platform/serial.h"
#include "tests/support/device_peer.h"

namespace {

// The seven kinds sit at rows 1 to 7 of the kinds table, and each row points with ersteBaud at its
// run in the shared BaudListe. The test compares interfaceBaudRates with the expected run and then
// looks at the list itself.
TEST(InterfaceTable, RowsRatesAndTypes) {
    SchnittstellenTabelleLesenPr();
    const struct {
        int row;
        const char* name;
        int typ;
        std::vector<int32_t> rates;
    } rows[] = {
        {1, "VAKO Tervix III", 4, {230400, 115200, 57600, 38400, 19200}},
        {2, "VAKO Tervix II", 1, {57600, 38400, 19200}},
        {3, "VAKO Tervix", 1, {19200, 9600}},
        {4, "MÜT MC2004", 2, {38400, 19200}},
        {5, "VAKO TVX852", 3, {57600, 38400, 19200}},
        {6, "Standard (66842, 66824, TVX825)", 1, {57600, 38400, 19200, 9600}},
        {7, "Koralis Control Unit", 5, {230400}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(SchnittstellenTypTabelle[r.row].name, r.name);
        EXPECT_EQ(SchnittstellenTypTabelle[r.row].typ, r.typ) << r.row;
        EXPECT_EQ(interfaceBaudRates(r.row), r.rates) << r.row;
        // The run ends with its 0 element.
        const size_t end = static_cast<size_t>(SchnittstellenTypTabelle[r.row].ersteBaud) + r.rates.size();
        // The index is that of the run's terminator: row 3 has two rates, so it is ersteBaud + 2.
        // This has to be an assertion, as the next line reads that element.
        ASSERT_LT(end, BaudListe.size());
        EXPECT_EQ(BaudListe[end], 0);
    }
    EXPECT_TRUE(interfaceBaudRates(0).empty());
    EXPECT_TRUE(interfaceBaudRates(8).empty());
    // Baud position 2: 57600 for row 1, past the end of row 3.
    EXPECT_EQ(interfaceBaudRates(1)[2], 57600);
    // Only positions 0 and 1 exist here, so the size is checked instead of reading position 2.
    EXPECT_EQ(interfaceBaudRates(3).size(), 2u);
    for (int n = 1; n <= kPortCount; ++n) EXPECT_EQ(SchnittstellenFlagTabelle[n], 1);
    // Building it again gives the same list.
    const std::vector<int32_t> once = BaudListe;
    // A second build must replace the list; appending to it would make it longer than the copy.
    SchnittstellenTabelleLesenPr();
    EXPECT_EQ(BaudListe, once);
}

class Ports : public ::testing::Test {
  protected:
    void SetUp() override {
        // The port tables are global, so each test starts by clearing what an earlier one left.
        resetPortTable();
        for (auto& c : ComPortTabelle) c = ComPortDaten{};
        // With a candidate that does not exist, the probe can find only the devices set below;
        // port 3 gets none.
        plat::setSerialCandidates({"/nonexistent/tty"});
        plat::setSerialDevice(1, com1_.device());
        plat::setSerialDevice(2, com2_.device());
        plat::setSerialDevice(4, com4_.device());
    }
    void TearDown() override {
        // The peers are members and live until after TearDown, so the ports are reset while their
        // devices still exist.
        resetPortTable();
        plat::clearSerialDevices();
        plat::setSerialCandidates({});
    }
    testpeer::DevicePeer com1_, com2_, com4_;
};

TEST_F(Ports, ProbeMarksWhatOpensLeavesNothingOpenAndSkipsState4) {
    // Stays open during the probe, which is why port 2 is expected as 0 although it has a device.
    plat::SerialPort held;
    ASSERT_EQ(held.open(com2_.device() + ":9600,n,8,1"), plat::SerialStatus::Ok);
    PortTabelle[4].zustand = 4;
    ComPortTabelle[4].present = 7;  // kept as it is
    ComPortTabelle[3].present = 1;  // no device any more
    ComPortsPruefenPr();
    // Element 0 is a filler so that the index is the port number.
    const int expected[] = {0, 1, 0, 0, 7, 0, 0, 0, 0};
    for (int n = 1; n <= kPortCount; ++n) EXPECT_EQ(ComPortTabelle[n].present, expected[n]) << n;
    // Opening port 1's device again shows that the probe let go of it.
    plat::SerialPort again;
    EXPECT_EQ(again.open(com1_.device() + ":9600,n,8,1"), plat::SerialStatus::Ok);
    for (int n = 1; n <= kPortCount; ++n) EXPECT_FALSE(PortTabelle[n].isOpen()) << n;
}

TEST_F(Ports, CloseOneOrAll) {
    PortTabelle[1].handle = std::make_unique<plat::SerialPort>();
    ASSERT_EQ(PortTabelle[1].handle->open("com1:9600,n,8,1"), plat::SerialStatus::Ok);
    PortTabelle[1].typ = SchnittstellenTypMc2004;
    PortTabelle[1].zustand = PortZustandLaeuft;
    // State 4 without a handle: closing has to reset the state even when there is nothing open.
    PortTabelle[2].zustand = 4;
    ComPortSchliessenPr(2);
    EXPECT_EQ(PortTabelle[2].zustand.load(), PortZustandGeschlossen);
    EXPECT_TRUE(PortTabelle[1].isOpen());
    ComPortSchliessenPr(9);  // no such port: nothing happens
    // Port 0 stands for all ports, so port 1, still open until here, is closed too.
    ComPortSchliessenPr(0);
    for (int n = 1; n <= kPortCount; ++n) {
        EXPECT_EQ(PortTabelle[n].zustand.load(), PortZustandGeschlossen) << n;
        EXPECT_FALSE(PortTabelle[n].isOpen()) << n;
    }
    plat::SerialPort again;
    EXPECT_EQ(again.open("com1:9600,n,8,1"), plat::SerialStatus::Ok);
}

}  // namespace
