/*
 * Plays the device end of a serial line over a pseudo-terminal and builds the byte frames such
 * devices send. On top of that, a simulated KCU runs its own thread: it collects incoming bytes,
 * cuts them into frames by their first byte, changes its bus, slot and decoder values accordingly
 * and sends an answer. The same thread moves a simulated loco round a loop, which shows up as
 * feedback bits on bus 0. One mutex guards the values shared between that thread and the tests,
 * and answers are built under it but sent after its release.
 */
#include "tests/support/device_peer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/serial.h"

namespace testpeer {

DevicePeer::DevicePeer() {
    // Non-blocking mode is what lets receiveAll stop when nothing is waiting and lets send and
    // receive keep their own time limits.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    // The slave can only be opened after it has been granted and unlocked. If a step fails the
    // path stays empty, which the destructor checks.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
}

DevicePeer::~DevicePeer() {
    if (!slave_.empty()) plat::setSerialCtsOverride(slave_, -1);
    if (master_ >= 0) close(master_);
}

// The terminal may take only part of the bytes, so each pass continues after the last byte
// accepted. After 1000 passes, about a second if nobody reads, the rest is dropped without a
// report.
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

// Returns early once the wanted count is there, and returns what it has, perhaps nothing, at the
// timeout. It never reads beyond the count, so further bytes stay for the next call.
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
    // A negative firstByte means the side picks the lead byte; zero or more replaces it, whatever
    // the side.
    const int first = firstByte >= 0 ? firstByte : (side ? 0x81 : 0x80);
    return {static_cast<uint8_t>(first), static_cast<uint8_t>(address), static_cast<uint8_t>(value)};
}

Bytes DevicePeer::tvx852Frame(int side, int address, int value) {
    // The side travels in bit 7 of the address byte: address 5 on side 1 gives 0x85.
    return {static_cast<uint8_t>((address & 0x7F) | (side ? 0x80 : 0)), static_cast<uint8_t>(value)};
}

Bytes DevicePeer::kcuStatusBlock(int length, const std::vector<int>& bus0, int centralUnit,
                                 const std::vector<int>& bus1) {
    Bytes b(static_cast<size_t>(length), 0);
    // The last 226 bytes hold 112 values of bus 0, the central unit byte, 112 values of bus 1 and
    // one byte left at zero. With length 322 bus 0 starts at 96, the central unit byte is at 208
    // and bus 1 starts at 209. The length must be at least 226.
    const size_t image = static_cast<size_t>(length) - 226;
    for (size_t a = 0; a < bus0.size() && a < 112; ++a) b[image + a] = static_cast<uint8_t>(bus0[a]);
    b[image + 112] = static_cast<uint8_t>(centralUnit);
    for (size_t a = 0; a < bus1.size() && a < 112; ++a) b[image + 113 + a] = static_cast<uint8_t>(bus1[a]);
    return b;
}

}  // namespace testpeer

namespace testpeer {

Bytes DevicePeer::kcuStatusBlockWithSlots(int length, const std::vector<int>& bus0, int centralUnit,
                                          const std::vector<int>& bus1,
                                          const std::vector<uint8_t>& slotBytes) {
    Bytes b = kcuStatusBlock(length, bus0, centralUnit, bus1);
    const size_t n = static_cast<size_t>(length) - 226;
    // Slot bytes fill the space in front of bus 0; surplus ones are dropped so that they cannot
    // overwrite the bus values.
    for (size_t i = 0; i < n && i < slotBytes.size(); ++i) b[i] = slotBytes[i];
    return b;
}

KcuSimulator::KcuSimulator(DevicePeer& peer, int format) : peer_(peer), format_(format) {
    // Started in the body, when the members the thread uses have been initialised.
    thread_ = std::thread([this] { run(); });
}

KcuSimulator::~KcuSimulator() {
    stop_ = true;
    thread_.join();
}

void KcuSimulator::setValue(int bus, int address, int value) {
    std::lock_guard<std::mutex> l(mutex_);
    if (bus >= 0 && bus < 2 && address >= 0 && address < 112)
        bus_[bus][address] = static_cast<uint8_t>(value);
}

int KcuSimulator::value(int bus, int address) const {
    std::lock_guard<std::mutex> l(mutex_);
    return bus >= 0 && bus < 2 && address >= 0 && address < 112 ? bus_[bus][address] : 0;
}

void KcuSimulator::setCentralUnit(int value) {
    std::lock_guard<std::mutex> l(mutex_);
    central_ = static_cast<uint8_t>(value);
}

void KcuSimulator::setSlotByte(int slot, int row, int value) {
    std::lock_guard<std::mutex> l(mutex_);
    // Slot and row wrap instead of being rejected: slot 33 is slot 1, row 7 is row 1.
    slots_[slot & 31][row % 6] = static_cast<uint8_t>(value);
}

int KcuSimulator::slotByte(int slot, int row) const {
    std::lock_guard<std::mutex> l(mutex_);
    return slots_[slot & 31][row % 6];
}

void KcuSimulator::setCv(int number, int value) {
    std::lock_guard<std::mutex> l(mutex_);
    cvs_[number] = value;
}

int KcuSimulator::cv(int number) const {
    std::lock_guard<std::mutex> l(mutex_);
    const auto it = cvs_.find(number);
    return it == cvs_.end() ? 0 : it->second;
}

void KcuSimulator::setTrack(const Track& track) {
    std::lock_guard<std::mutex> l(mutex_);
    track_ = track;
    haveTrack_ = true;
    trackPos_ = 0;
    // Marks that no time has been taken yet, so the first advanceTrack only notes the clock and
    // the loco does not jump.
    lastTrackUs_ = -1;
    showTrackLocked();
}

std::vector<Bytes> KcuSimulator::frames() const {
    std::lock_guard<std::mutex> l(mutex_);
    return frames_;
}

size_t KcuSimulator::frameLength(const Bytes& pending) const {
    switch (pending[0]) {
        case 0x78:
            return 2;
        case 0x79:
        case 0x83:
            return 5;
        default:
            return pending[0] <= 8 ? 3 : 1;  // a bus write, else a stray byte
    }
}

void KcuSimulator::run() {
    Bytes pending;
    while (!stop_) {
        const Bytes got = peer_.receiveAll();
        pending.insert(pending.end(), got.begin(), got.end());
        // The empty test must come first, since frameLength looks at the first byte. An incomplete
        // frame stays in pending until its remaining bytes arrive.
        while (!pending.empty() && pending.size() >= frameLength(pending)) {
            const size_t n = frameLength(pending);
            const Bytes frame(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
            handle(frame);
        }
        {
            std::lock_guard<std::mutex> l(mutex_);
            advanceTrack();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void KcuSimulator::advanceTrack() {
    // A track moved by the test ignores the clock, so its position changes only through moveTrack.
    if (!haveTrack_ || track_.movedByTest) return;
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (lastTrackUs_ >= 0) moveTrackLocked(static_cast<double>(us - lastTrackUs_) / 1e6);
    lastTrackUs_ = us;
    showTrackLocked();
}

void KcuSimulator::moveTrack(int ms) {
    std::lock_guard<std::mutex> l(mutex_);
    if (!haveTrack_) return;
    moveTrackLocked(ms / 1000.0);
    showTrackLocked();
}

void KcuSimulator::moveTrackLocked(double seconds) {
    // The step comes from the low 7 bits of the slot's row 3, or without a slot from the low 5
    // bits of the loco's bus 0 value. The caller holds the mutex.
    const int step = track_.slot >= 0
                         ? (slots_[track_.slot & 31][3] & 0x7F)
                         : (track_.address >= 0 && track_.address < 112 ? bus_[0][track_.address] & 0x1F : 0);
    // Two sections and one gap: sections of 100 mm and a gap of 50 mm make 250 mm, so position 260
    // wraps to 10. The wrap relies on a positive length.
    const double loop = 2 * track_.sectionMm + track_.gapMm;
    trackPos_ += step * track_.mmPerStep * seconds;
    while (trackPos_ >= loop) trackPos_ -= loop;
}

// The feedback bits of the section the loco is in.
void KcuSimulator::showTrackLocked() {
    const int a = track_.feedbackAddress;
    if (a < 0 || a >= 112) return;
    const uint8_t m1 = static_cast<uint8_t>(1 << ((track_.bit1 - 1) & 7));
    const uint8_t m2 = static_cast<uint8_t>(1 << ((track_.bit2 - 1) & 7));
    // Both bits are cleared first, so in the gap neither is set; the other bits of the byte are
    // kept.
    uint8_t v = static_cast<uint8_t>(bus_[0][a] & ~(m1 | m2));
    if (trackPos_ < track_.sectionMm)
        v |= m1;
    else if (trackPos_ < 2 * track_.sectionMm)
        v |= m2;
    bus_[0][a] = v;
}

Bytes KcuSimulator::statusBlockLocked() {
    std::vector<int> b0(bus_[0], bus_[0] + 112), b1(bus_[1], bus_[1] + 112);
    std::vector<uint8_t> s(static_cast<size_t>(format_ - 226), 0);
    for (int slot = 0; slot < 32; ++slot)
        for (int row = 0; row < 6; ++row) {
            // Slots lie in banks of 16, each bank 6 rows of 16 bytes: slot 17, row 3 goes to 96 +
            // 48 + 1 = 145. Format 322 has room for 96 bytes, so slots from 16 on are left out
            // there.
            const size_t i = static_cast<size_t>((slot / 16) * 96 + row * 16 + slot % 16);
            if (i < s.size()) s[i] = slots_[slot][row];
        }
    return DevicePeer::kcuStatusBlockWithSlots(format_, b0, central_, b1, s);
}

// Sends a status block without a poll, even while silent is set.
void KcuSimulator::kick() {
    Bytes block;
    {
        std::lock_guard<std::mutex> l(mutex_);
        block = statusBlockLocked();
    }
    peer_.send(block);
}

void KcuSimulator::handle(const Bytes& f) {
    Bytes answer;
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Recorded before the silent test, so tests still see frames that get no answer and change
        // nothing.
        frames_.push_back(f);
        if (silent) return;
        if (f[0] == 0x78) {
            ++polls_;
            answer = statusBlockLocked();
            // The exchange clears the flag, so only one block carries the extra byte.
            if (garbageAfterPoll.exchange(false)) answer.push_back(0xEE);
        } else if (f[0] == 0x79) {
            if (f[1] == 1) {
                int slot = 0;
                while (slot < 32 && slots_[slot][0] != 0) ++slot;
                if (slot < 32) {
                    // A zero in row 0 marks a free slot, so a zero in the frame is stored as 1 to
                    // keep the slot taken.
                    slots_[slot][0] = f[4] ? f[4] : 1;
                    slots_[slot][1] = f[2];
                    slots_[slot][2] = static_cast<uint8_t>(f[3] & 0xFC);
                }
                answer = {static_cast<uint8_t>(slot < 32 ? slot : 0xFF)};
            } else {
                const int slot = f[2] & 31;
                switch (f[1]) {
                    case 2:
                        std::fill(std::begin(slots_[slot]), std::end(slots_[slot]), 0);
                        break;
                    case 3:
                        // Row 3 is shared: this command replaces the low 7 bits, the next one bit
                        // 7, and each keeps the other's part.
                        slots_[slot][3] = static_cast<uint8_t>((slots_[slot][3] & 0x80) | (f[3] & 0x7F));
                        break;
                    case 4:
                        slots_[slot][3] = static_cast<uint8_t>((slots_[slot][3] & 0x7F) | (f[3] ? 0x80 : 0));
                        break;
                    case 5:
                        slots_[slot][2] = static_cast<uint8_t>((slots_[slot][2] & 0xFC) | (f[3] & 3));
                        break;
                    case 6:
                        slots_[slot][4] = f[3];
                        break;
                    case 7:
                        slots_[slot][5] = f[3];
                        break;
                    default:
                        break;
                }
                answer = {0};
            }
        } else if (f[0] == 0x83) {
            const int command = f[1];
            // The number comes in hundreds and remainder: 1 and 23 give 123.
            const int number = f[2] * 100 + f[3];
            // Bit 3 separates a write from the read of the same family: 0xCA writes what 0xC2
            // reads.
            const bool write = (command & 8) != 0;
            if (command == 0) {
                answer = {0, 0, 0};
            } else if ((command & 7) == 1) {
                if (write) {
                    sx1Address = f[2];
                    sx1Data = f[3];
                    answer = {0, 0, 0};
                } else {
                    answer = {2, static_cast<uint8_t>(sx1Address), static_cast<uint8_t>(sx1Data)};
                }
            } else if ((command & 7) == 7) {
                // Key -1 cannot collide with a number from a frame, which is never negative.
                if (write) cvs_[-1] = f[3];
                answer = write ? Bytes{0, 0, 0} : Bytes{1, static_cast<uint8_t>(cvs_[-1]), 0};
            } else if (write) {
                cvs_[number] = f[4];
                answer = {0, 0, 0};
            } else {
                const auto it = cvs_.find(number);
                // The remaining families share one map, so a value written with 0xCA is also read
                // by 0xC3. A number never set reads as 0, still with status 1.
                answer = {1, static_cast<uint8_t>(it == cvs_.end() ? 0 : it->second), 0};
            }
            // Cuts the answer short or pads it with 0x5A; length 0 leaves it empty, so nothing is
            // sent.
            answer.resize(static_cast<size_t>(std::max(0, programmingAnswerLength.load())), 0x5A);
        } else if (f[0] <= 8 && f.size() == 3) {
            // Addresses arrive with 128 added: 133 means address 5. Writes to buses 2 to 8 or to
            // addresses out of range are answered but not stored.
            if (f[0] < 2 && f[1] >= 128 && f[1] < 128 + 112) bus_[f[0]][f[1] - 128] = f[2];
            answer = {0};
        }
    }
    if (!answer.empty()) peer_.send(answer);
}

}  // namespace testpeer
