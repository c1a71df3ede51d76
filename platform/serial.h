// Serial ports by the programs' mode text ("COM3:9600,n,8,1"), on termios so that any
// thread can use them without an event loop. COMn names map to Linux devices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct SerialMode {
    std::string port;  // "COM3" or a device path ("/dev/ttyUSB0")
    int baud = 9600;
    char parity = 'n';  // 'n', 'e', 'o'
    int dataBits = 8;   // 5..8
    int stopBits = 1;   // 1 or 2
};
// Parses "port:baud,parity,data,stop". False on anything it cannot honour.
bool parseSerialMode(const std::string& text, SerialMode& mode);

// COMn -> device. An explicit device set for n wins; otherwise COMn is the n-th device of
// the candidate list that exists (default: /dev/ttyUSB0..7, /dev/ttyACM0..7,
// /dev/ttyS0..7). A port name that starts with "/dev/" is used as is.
// Returns "" when there is no such device.
std::string serialDeviceFor(const std::string& portName);
void setSerialDevice(int comNumber, const std::string& device);  // "" removes it
void clearSerialDevices();
void setSerialCandidates(const std::vector<std::string>& devices);  // empty: default list

enum class SerialStatus {
    Ok,
    BadMode,     // mode text not understood or baud rate not supported
    NoSuchPort,  // no device for the name, or the device does not exist
    Busy,        // opened exclusively by another program (or one of ours)
    NoAccess,    // permission denied (the user is not in the dialout group)
    Failed
};

class SerialPort {
  public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens and configures the port (raw, no handshake) from the mode text.
    SerialStatus open(const std::string& modeText);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& device() const { return device_; }

    // Bytes waiting in the input buffer; -1 when not open or on error.
    int bytesWaiting() const;
    // Reads up to n bytes without waiting; returns the count (0: none), -1 on error.
    int read(void* buffer, int n);
    // Writes n bytes (waits for room); returns the count written, -1 on error.
    int write(const void* data, int n);
    // State of the CTS line; false when not open or the device has no modem lines.
    bool cts() const;
    // The open descriptor (-1 when not open), for a thread that waits on input with poll().
    int nativeHandle() const { return fd_; }

  private:
    int fd_ = -1;
    std::string device_;
};

struct SerialPortInfo {
    std::string device;  // "/dev/ttyUSB0"
    std::string description;
    std::string manufacturer;
    std::string serialNumber;
    bool hasUsbIds = false;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};
// The CTS line of a device as the port reads it: 0 or 1 overrides what the device reports,
// -1 removes the override. Pseudo-terminals have no modem lines; tests play the line here.
void setSerialCtsOverride(const std::string& device, int state);

// Serial ports present on this computer, with USB ids where the device has them.
std::vector<SerialPortInfo> listSerialPorts();

// USB-serial latency timer (ms) through sysfs; false when the device has none or the
// value cannot be written (root only on most systems).
bool setSerialLatencyTimer(const std::string& device, int ms);

// Root of the sysfs tree the USB-serial calls below read ("/sys"; tests point it elsewhere).
void setSysfsRoot(const std::string& root);
std::string sysfsRoot();
// True when the USB-serial driver `driver` ("ftdi_sio") is loaded.
bool usbSerialDriverPresent(const std::string& driver);
// Names of the USB-serial devices ("ttyUSB0") whose USB device has these ids, in name order.
std::vector<std::string> usbSerialDevices(uint16_t vendorId, uint16_t productId);

}  // namespace plat
