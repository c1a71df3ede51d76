/*
 * Checks the serial layer without hardware, from parsing mode text and mapping COM names to
 * devices up to exchanging bytes through an open port. A pseudo-terminal stands in for the cable:
 * bytes written to its master arrive at the port, and the other way round. Device assignments,
 * candidates and CTS overrides are set through free functions and outlive a SerialPort, so tests
 * that depend on the mapping clear or set it first.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/serial.h"

using namespace plat;

namespace {

// A pseudo-terminal pair: the port under test opens the slave, the test plays the device
// on the master.
struct PtyPair {
    // Stays -1 if no pseudo-terminal could be had; slave is then empty, which is what the tests
    // assert on.
    int master = -1;
    std::string slave;
    PtyPair() {
        // O_NONBLOCK lets readMaster poll instead of hanging when the port sends nothing; O_NOCTTY
        // keeps the pair from becoming the test's controlling terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    }
    ~PtyPair() {
        if (master >= 0) close(master);
    }
    // Collects output until want bytes are there or 500 tries have passed, about one second of 2
    // ms sleeps. On timeout it returns what came so far, so the caller's comparison fails instead
    // of blocking.
    std::string readMaster(size_t want) {
        std::string out;
        for (int i = 0; i < 500 && out.size() < want; ++i) {
            char buf[64];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                out.append(buf, static_cast<size_t>(n));
            else
                sleepMs(2);
        }
        return out;
    }
};

}  // namespace

TEST(Serial, ModeText) {
    SerialMode m;
    ASSERT_TRUE(parseSerialMode("COM3:9600,n,8,1", m));
    EXPECT_EQ(m.port, "COM3");
    EXPECT_EQ(m.baud, 9600);
    EXPECT_EQ(m.parity, 'n');
    EXPECT_EQ(m.dataBits, 8);
    EXPECT_EQ(m.stopBits, 1);
    ASSERT_TRUE(parseSerialMode("com1:19200,E,7,2", m));
    EXPECT_EQ(m.parity, 'e');
    EXPECT_EQ(m.dataBits, 7);
    EXPECT_EQ(m.stopBits, 2);
    ASSERT_TRUE(parseSerialMode("/dev/ttyUSB0:115200", m));
    EXPECT_EQ(m.port, "/dev/ttyUSB0");
    // m still held 'e' from the parse before, so an omitted parity is set to 'n' and not left as
    // it was.
    EXPECT_EQ(m.parity, 'n');
    for (const char* bad : {"COM1", ":9600,n,8,1", "COM1:9601,n,8,1", "COM1:9600,x,8,1", "COM1:9600,n,9,1",
                            "COM1:9600,n,8,3", "COM1:abc", "COM1:9600,n,8,1,5", "COM1:-9600"})
        EXPECT_FALSE(parseSerialMode(bad, m)) << bad;
}

TEST(Serial, ComNamesMapToDevices) {
    clearSerialDevices();
    // Missing candidates are skipped without using up a number: /dev/null becomes COM1 and
    // /dev/zero COM2, which leaves nothing for COM3.
    setSerialCandidates({"/nonexistent/ttyA", "/dev/null", "/nonexistent/ttyB", "/dev/zero"});
    EXPECT_EQ(serialDeviceFor("COM1"), "/dev/null");  // the n-th device that exists
    EXPECT_EQ(serialDeviceFor("com2"), "/dev/zero");
    EXPECT_EQ(serialDeviceFor("COM3"), "");
    setSerialDevice(3, "/dev/ttyXYZ");
    EXPECT_EQ(serialDeviceFor("COM3"), "/dev/ttyXYZ");
    EXPECT_EQ(serialDeviceFor("/dev/ttyACM2"), "/dev/ttyACM2");
    for (const char* bad : {"COM0", "COM", "LPT1", "COMx", "COM1a"})
        EXPECT_EQ(serialDeviceFor(bad), "") << bad;
    clearSerialDevices();
    setSerialCandidates({});
}

TEST(Serial, PseudoTerminalExchange) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    setSerialDevice(7, pty.slave);
    SerialPort port;
    ASSERT_EQ(port.open("COM7:9600,n,8,1"), SerialStatus::Ok);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.device(), pty.slave);
    EXPECT_EQ(port.bytesWaiting(), 0);
    char buf[16];
    EXPECT_EQ(port.read(buf, sizeof buf), 0);  // nothing there: returns at once

    // Device -> port, raw bytes including CR, LF and 0xFF.
    const std::string toPort(
        "\x01\r\n\xFF"
        "abc",
        7);
    ASSERT_EQ(write(pty.master, toPort.data(), toPort.size()), 7);
    // Delivery through the pseudo-terminal is not instant, so poll for up to about a second before
    // checking the count.
    for (int i = 0; i < 500 && port.bytesWaiting() < 7; ++i) sleepMs(2);
    EXPECT_EQ(port.bytesWaiting(), 7);
    ASSERT_EQ(port.read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), toPort.substr(0, 3));
    // A short read takes only what was asked for: 7 waiting less 3 read leaves 4 for the next
    // call.
    EXPECT_EQ(port.bytesWaiting(), 4);
    ASSERT_EQ(port.read(buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), toPort.substr(3));

    // Port -> device.
    const std::string toDevice("\xC2\x10\n\r\x00", 5);
    // The length is passed because the last byte is NUL. The LF also shows that output is raw: a
    // terminal that turned LF into CR LF would deliver six bytes.
    EXPECT_EQ(port.write(toDevice.data(), 5), 5);
    EXPECT_EQ(pty.readMaster(5), toDevice);

    EXPECT_FALSE(port.cts());  // a pseudo-terminal has no modem lines
    port.close();
    EXPECT_FALSE(port.isOpen());
    // -1 marks a closed port, as distinct from 0 for an open one with nothing waiting.
    EXPECT_EQ(port.bytesWaiting(), -1);
    EXPECT_EQ(port.read(buf, 1), -1);
    EXPECT_EQ(port.write("x", 1), -1);
    setSerialDevice(7, "");
}

TEST(Serial, OpenFailuresGiveStatuses) {
    clearSerialDevices();
    setSerialCandidates({"/nonexistent/ttyA"});
    SerialPort port;
    EXPECT_EQ(port.open("COM4:9600,n,8,1"), SerialStatus::NoSuchPort);
    setSerialDevice(4, "/nonexistent/ttyUSB9");
    EXPECT_EQ(port.open("COM4:9600,n,8,1"), SerialStatus::NoSuchPort);
    setSerialDevice(4, "/dev/null");  // exists, but is no terminal
    EXPECT_EQ(port.open("COM4:9600,n,8,1"), SerialStatus::NoSuchPort);
    // COM4 still points to /dev/null, yet the answer is BadMode: a bad mode text is reported ahead
    // of an unusable device.
    EXPECT_EQ(port.open("COM4:12345,n,8,1"), SerialStatus::BadMode);
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.cts());
    clearSerialDevices();
    setSerialCandidates({});
    EXPECT_FALSE(setSerialLatencyTimer("/dev/ttyNOPE", 2));
    (void)listSerialPorts();  // must not crash without hardware
}

TEST(Serial, SecondOpenIsBusyAndCtsCanBePlayed) {
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    SerialPort first, second;
    ASSERT_EQ(first.open(pty.slave + ":9600,n,8,1"), SerialStatus::Ok);
    EXPECT_EQ(second.open(pty.slave + ":9600,n,8,1"), SerialStatus::Busy);  // also for the superuser
    EXPECT_FALSE(first.cts());
    // The override is keyed by device path and takes effect on a port that is already open.
    setSerialCtsOverride(pty.slave, 1);
    EXPECT_TRUE(first.cts());
    setSerialCtsOverride(pty.slave, 0);
    EXPECT_FALSE(first.cts());
    setSerialCtsOverride(pty.slave, -1);
    first.close();
    // Closing the first port gives up its hold, and the object whose open failed can be used
    // again.
    EXPECT_EQ(second.open(pty.slave + ":9600,n,8,1"), SerialStatus::Ok);
}
