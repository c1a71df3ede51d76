#include "tests/support/device_peer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/serial.h"

namespace testpeer {

DevicePeer::DevicePeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
}

DevicePeer::~DevicePeer() {
    if (!slave_.empty()) plat::setSerialCtsOverride(slave_, -1);
    if (master_ >= 0) close(master_);
}

void DevicePeer::send(const Bytes& bytes) {
    size_t done = 0;
    for (int i = 0; i < 1000 && done < bytes.size(); ++i) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

Bytes DevicePeer::receive(size_t want, int timeoutMs) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
        uint8_t buf[512];
        const ssize_t n = read(master_, buf, std::min(sizeof buf, want - out.size()));
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

Bytes DevicePeer::receiveAll() {
    Bytes out;
    uint8_t buf[512];
    for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
    return out;
}

void DevicePeer::setCts(bool on) {
    plat::setSerialCtsOverride(slave_, on ? 1 : 0);
}

Bytes DevicePeer::sxBlock(const std::vector<int>& values) {
    Bytes b;
    for (int v : values) b.push_back(static_cast<uint8_t>(v));
    return b;
}

Bytes DevicePeer::mc2004Frame(int side, int address, int value, int firstByte) {
    const int first = firstByte >= 0 ? firstByte : (side ? 0x81 : 0x80);
    return {static_cast<uint8_t>(first), static_cast<uint8_t>(address), static_cast<uint8_t>(value)};
}

Bytes DevicePeer::tvx852Frame(int side, int address, int value) {
    return {static_cast<uint8_t>((address & 0x7F) | (side ? 0x80 : 0)), static_cast<uint8_t>(value)};
}

Bytes DevicePeer::kcuStatusBlock(int length, const std::vector<int>& bus0, int centralUnit,
                                 const std::vector<int>& bus1) {
    Bytes b(static_cast<size_t>(length), 0);
    const size_t image = static_cast<size_t>(length) - 226;
    for (size_t a = 0; a < bus0.size() && a < 112; ++a) b[image + a] = static_cast<uint8_t>(bus0[a]);
    b[image + 112] = static_cast<uint8_t>(centralUnit);
    for (size_t a = 0; a < bus1.size() && a < 112; ++a) b[image + 113 + a] = static_cast<uint8_t>(bus1[a]);
    return b;
}

}  // namespace testpeer
