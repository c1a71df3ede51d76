/*
 * Opens serial devices from a mode text, exchanges bytes with them through termios, and looks up
 * USB-serial data. SerialPort::open parses the text, maps the port name to a device path, claims
 * the device, sets up the line and only then keeps the descriptor, which the other methods work
 * on. The COM mapping, the CTS overrides and the sysfs root are process-wide settings, each behind
 * its own mutex, while a SerialPort object carries no lock itself. The functions at the end list
 * ports through Qt or work on files below the sysfs root.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/text.h"

namespace plat {

namespace {

std::mutex g_mutex;
std::map<int, std::string> g_explicit;
std::vector<std::string> g_candidates;

// The order decides the COM numbers: with only ttyUSB0 and ttyACM0 present, COM1 is ttyUSB0 and
// COM2 is ttyACM0.
std::vector<std::string> defaultCandidates() {
    std::vector<std::string> list;
    for (const char* stem : {"/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyS"})
        for (int i = 0; i < 8; ++i) list.push_back(stem + std::to_string(i));
    return list;
}

bool isAllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

speed_t speedFor(int baud) {
    switch (baud) {
        case 50:
            return B50;
        case 75:
            return B75;
        case 110:
            return B110;
        case 134:
            return B134;
        case 150:
            return B150;
        case 200:
            return B200;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        case 500000:
            return B500000;
        case 576000:
            return B576000;
        case 921600:
            return B921600;
        case 1000000:
            return B1000000;
        default:
            // B0 stands for "not supported" here; to termios it means hanging up the line, so it
            // is no usable rate.
            return B0;
    }
}

}  // namespace

// Fields left out at the end keep the SerialMode defaults: "COM3:19200" gives 19200 baud, no
// parity, 8 data bits, 1 stop bit. The caller's mode is written only when the whole text is
// accepted.
bool parseSerialMode(const std::string& text, SerialMode& mode) {
    size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    SerialMode m;
    m.port = trimBlanks(text.substr(0, colon));
    if (m.port.empty()) return false;
    std::vector<std::string> fields;
    std::string rest = text.substr(colon + 1);
    size_t i = 0;
    // Running up to and including the end yields an empty last field, so "COM1:" and "COM1:9600,"
    // are refused by the field checks below.
    while (i <= rest.size()) {
        size_t comma = rest.find(',', i);
        if (comma == std::string::npos) comma = rest.size();
        fields.push_back(trimBlanks(rest.substr(i, comma - i)));
        i = comma + 1;
    }
    // Eight digits at most keep the number, up to 99999999, within an int.
    if (fields.empty() || fields.size() > 4 || !isAllDigits(fields[0]) || fields[0].size() > 8) return false;
    m.baud = static_cast<int>(parseIntPrefix(fields[0]));
    if (speedFor(m.baud) == B0) return false;
    if (fields.size() > 1) {
        std::string p = toLowerAscii(fields[1]);
        if (p != "n" && p != "e" && p != "o") return false;
        m.parity = p[0];
    }
    if (fields.size() > 2) {
        if (!isAllDigits(fields[2]) || fields[2].size() != 1) return false;
        m.dataBits = fields[2][0] - '0';
        if (m.dataBits < 5 || m.dataBits > 8) return false;
    }
    if (fields.size() > 3) {
        if (fields[3] != "1" && fields[3] != "2") return false;
        m.stopBits = fields[3][0] - '0';
    }
    mode = m;
    return true;
}

std::string serialDeviceFor(const std::string& portName) {
    if (portName.rfind("/dev/", 0) == 0) return portName;
    // The length limits allow one to three digits, COM1 to COM999; the size test comes first so
    // that substr(3) has something to cut.
    if (portName.size() < 4 || !equalsIgnoreCase(portName.substr(0, 3), "com") ||
        !isAllDigits(portName.substr(3)) || portName.size() > 6)
        return {};
    const int n = static_cast<int>(parseIntPrefix(portName.substr(3)));
    if (n < 1) return {};
    std::vector<std::string> list;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_explicit.find(n);
        // An explicit device is returned without checking that it exists; open finds that out.
        if (it != g_explicit.end()) return it->second;
        // Copied so that the stat calls below run without the lock.
        list = g_candidates.empty() ? defaultCandidates() : g_candidates;
    }
    int seen = 0;
    for (const auto& dev : list) {
        struct stat st {};
        // The counter goes up only for character devices that exist. If ttyUSB0 is missing but
        // ttyUSB1 and ttyUSB2 are there, COM1 is ttyUSB1, so the numbers shift as devices come and
        // go.
        if (::stat(dev.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ++seen == n) return dev;
    }
    return {};
}

void setSerialDevice(int comNumber, const std::string& device) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (device.empty())
        g_explicit.erase(comNumber);
    else
        g_explicit[comNumber] = device;
}

void clearSerialDevices() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_explicit.clear();
}

void setSerialCandidates(const std::vector<std::string>& devices) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_candidates = devices;
}

SerialPort::~SerialPort() {
    close();
}

SerialStatus SerialPort::open(const std::string& modeText) {
    // Must come first: a port still held by this object would make reopening the same device fail
    // as busy. The old port is therefore gone even when the new mode text is bad.
    close();
    SerialMode mode;
    if (!parseSerialMode(modeText, mode)) return SerialStatus::BadMode;
    const std::string dev = serialDeviceFor(mode.port);
    if (dev.empty()) return SerialStatus::NoSuchPort;

    // O_NOCTTY keeps the port from becoming the controlling terminal, O_NONBLOCK keeps open from
    // waiting for a carrier and lets read and write return at once, and O_CLOEXEC keeps started
    // programs from inheriting the descriptor and its lock.
    int fd = ::open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
            case ENOENT:
            case ENXIO:
            case ENODEV:
                return SerialStatus::NoSuchPort;
            case EACCES:
            case EPERM:
                return SerialStatus::NoAccess;
            case EBUSY:
                return SerialStatus::Busy;
            default:
                return SerialStatus::Failed;
        }
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return SerialStatus::NoSuchPort;  // not a terminal device
    }
    // Other programs opening the port after us get EBUSY, as on the original platform. The
    // lock also holds against the superuser, whom TIOCEXCL lets through.
    ::ioctl(fd, TIOCEXCL);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return SerialStatus::Busy;
    }

    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem status lines, CREAD switches the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // The settings were read from the device, so leftovers of an earlier user are cleared before
    // the new bits are set.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // parseSerialMode guarantees 5 to 8 data bits, so the index stays within 0 to 3; 8 picks CS8.
    tio.c_cflag |= sizes[mode.dataBits - 5];
    if (mode.parity == 'e') tio.c_cflag |= PARENB;
    // PARODD only selects the kind of parity; PARENB has to switch it on.
    if (mode.parity == 'o') tio.c_cflag |= PARENB | PARODD;
    if (mode.stopBits == 2) tio.c_cflag |= CSTOPB;
    // With software flow control off, the XON and XOFF bytes pass through as ordinary data.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With both at 0, a read returns at once with whatever is there, even nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t sp = speedFor(mode.baud);
    ::cfsetispeed(&tio, sp);
    ::cfsetospeed(&tio, sp);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return SerialStatus::Failed;
    }
    ::tcflush(fd, TCIOFLUSH);
    // Set only after every step has worked; the failure paths above close fd themselves and leave
    // the object closed.
    fd_ = fd;
    device_ = dev;
    return SerialStatus::Ok;
}

// Can be called repeatedly or on a port that was not opened; open and the destructor rely on that.
void SerialPort::close() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    device_.clear();
}

int SerialPort::bytesWaiting() const {
    if (fd_ < 0) return -1;
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) return -1;
    return n;
}

int SerialPort::read(void* buffer, int n) {
    if (fd_ < 0 || n < 0) return -1;
    if (n == 0) return 0;
    for (;;) {
        ssize_t r = ::read(fd_, buffer, static_cast<size_t>(n));
        if (r >= 0) return static_cast<int>(r);
        if (errno == EINTR) continue;
        // An empty input buffer is no error.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

int SerialPort::write(const void* data, int n) {
    if (fd_ < 0 || n < 0) return -1;
    const char* p = static_cast<const char*>(data);
    int done = 0;
    while (done < n) {
        ssize_t r = ::write(fd_, p + done, static_cast<size_t>(n - done));
        if (r > 0) {
            done += static_cast<int>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pf{fd_, POLLOUT, 0};
            // The 1000 ms apply to each stall, not to the whole write, so a slow line may take
            // longer in total. After a timeout the count can be less than n, even 0.
            if (::poll(&pf, 1, 1000) <= 0) break;  // the line does not drain: give back what went out
            continue;
        }
        // An error after part of the data went out reports that part; -1 means nothing was
        // written.
        return done > 0 ? done : -1;
    }
    return done;
}

namespace {
std::mutex ctsOverrideLock;
// Keyed by the device path exactly as open stored it in device_, not by the COM name.
std::map<std::string, bool> ctsOverrides;
}  // namespace

void setSerialCtsOverride(const std::string& device, int state) {
    std::lock_guard<std::mutex> l(ctsOverrideLock);
    if (state < 0)
        ctsOverrides.erase(device);
    else
        ctsOverrides[device] = state != 0;
}

bool SerialPort::cts() const {
    if (fd_ < 0) return false;
    {
        std::lock_guard<std::mutex> l(ctsOverrideLock);
        auto it = ctsOverrides.find(device_);
        // An override replaces the real line, but only on an open port.
        if (it != ctsOverrides.end()) return it->second;
    }
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) return false;
    return (bits & TIOCM_CTS) != 0;
}

std::vector<SerialPortInfo> listSerialPorts() {
    std::vector<SerialPortInfo> out;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& p : ports) {
        SerialPortInfo info;
        info.device = p.systemLocation().toStdString();
        info.description = p.description().toStdString();
        info.manufacturer = p.manufacturer().toStdString();
        info.serialNumber = p.serialNumber().toStdString();
        // Both ids must be present; otherwise vendorId and productId are not to be relied on.
        info.hasUsbIds = p.hasVendorIdentifier() && p.hasProductIdentifier();
        info.vendorId = p.vendorIdentifier();
        info.productId = p.productIdentifier();
        out.push_back(std::move(info));
    }
    return out;
}

bool setSerialLatencyTimer(const std::string& device, int ms) {
    if (ms < 1 || ms > 255) return false;
    // Takes the part after the last slash: "/dev/ttyUSB0" becomes "ttyUSB0", and a bare name stays
    // as it is.
    std::string name = device.substr(device.rfind('/') == std::string::npos ? 0 : device.rfind('/') + 1);
    if (name.empty() || name.find("..") != std::string::npos) return false;
    const std::string path = sysfsRoot() + "/bus/usb-serial/devices/" + name + "/latency_timer";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = std::fprintf(f, "%d\n", ms) > 0;
    // The text is buffered, so a value the driver refuses may show up only when the file is
    // closed. fclose stands first so that it runs even after a failed fprintf.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

namespace {
std::mutex g_sysfsLock;
std::string g_sysfsRoot = "/sys";

// The hexadecimal id in file `name` of the folder or one of its two parents (the USB device
// lies one or two levels above the tty's interface folder).
bool readUsbId(const std::filesystem::path& folder, const char* name, uint16_t& id) {
    std::filesystem::path p = folder;
    // The first folder that has the file decides, even when its content cannot be read as an id;
    // only a file that does not open sends the search one level up.
    for (int up = 0; up < 3; ++up, p = p.parent_path()) {
        std::FILE* f = std::fopen((p / name).c_str(), "r");
        if (!f) continue;
        unsigned v = 0;
        // Read as hexadecimal: "0403" gives 1027. The limit keeps the cast to 16 bits from cutting
        // digits off.
        const bool ok = std::fscanf(f, "%x", &v) == 1 && v <= 0xFFFF;
        std::fclose(f);
        if (ok) id = uint16_t(v);
        return ok;
    }
    return false;
}
}  // namespace

void setSysfsRoot(const std::string& root) {
    std::lock_guard<std::mutex> l(g_sysfsLock);
    g_sysfsRoot = root;
}

std::string sysfsRoot() {
    std::lock_guard<std::mutex> l(g_sysfsLock);
    return g_sysfsRoot;
}

bool usbSerialDriverPresent(const std::string& driver) {
    // A slash would lead to some other folder than a driver's own entry.
    if (driver.empty() || driver.find('/') != std::string::npos) return false;
    std::error_code ec;
    return std::filesystem::is_directory(sysfsRoot() + "/bus/usb-serial/drivers/" + driver, ec);
}

std::vector<std::string> usbSerialDevices(uint16_t vendorId, uint16_t productId) {
    std::vector<std::string> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(sysfsRoot() + "/bus/usb-serial/devices", ec);
    if (ec) return found;
    for (const auto& entry : it) {
        // The entries are links; only the resolved path has the USB device's folders as parents.
        const std::filesystem::path real = std::filesystem::canonical(entry.path(), ec);
        // A device that vanishes during the listing is skipped.
        if (ec) continue;
        uint16_t v = 0, p = 0;
        if (readUsbId(real.parent_path(), "idVendor", v) && readUsbId(real.parent_path(), "idProduct", p) &&
            v == vendorId && p == productId)
            found.push_back(entry.path().filename().string());
    }
    // Sorted as text, so "ttyUSB10" comes before "ttyUSB2".
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace plat
