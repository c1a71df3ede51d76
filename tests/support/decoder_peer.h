// A KCU with a decoder on its programming track, on the master side of a pseudo-terminal that
// the program opens as a type-5 port: it sends status blocks when polled, answers the
// programming frames from the decoder's values (SX2 parameters, DCC CVs, Motorola registers,
// SX1 image and extra byte), takes bus writes and plays the central's SX1 programmer on the
// registers 104, 105, 106 and 109 of bus 0, which its status blocks carry back. It records
// every programming frame and every register command it saw.
#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "loco_db/interface_thread.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "tests/support/device_peer.h"

namespace decoderpeer {

// A programming frame as it came on the wire, without its leading 0x83.
struct Served {
    int command;
    int d1, d2, d3;
};

class DecoderPeer {
  public:
    DecoderPeer() : thread_([this] { run(); }) {}
    const std::string& device() const { return device_.device(); }
    // The first status block, once the program has the port open.
    void begin() {
        owed_ = true;
        started_ = true;
    }
    ~DecoderPeer() {
        stop_ = true;
        thread_.join();
    }
    DecoderPeer(const DecoderPeer&) = delete;
    DecoderPeer& operator=(const DecoderPeer&) = delete;

    // The decoder's values by command family: 0xC2 SX2 parameters, 0xC6 DCC CVs, 0xC3 Motorola.
    void set(int command, int number, int value) {
        std::lock_guard<std::mutex> l(lock_);
        values_[{command, number}] = value;
    }
    int get(int command, int number) {
        std::lock_guard<std::mutex> l(lock_);
        auto it = values_.find({command, number});
        return it == values_.end() ? -1 : it->second;
    }
    // Reads of this number fail (status 0); writes of it are refused (status 0xFF).
    void refuse(int command, int number) {
        std::lock_guard<std::mutex> l(lock_);
        refused_.insert({command, number});
    }
    void allow(int command, int number) {
        std::lock_guard<std::mutex> l(lock_);
        refused_.erase({command, number});
    }
    // The KCU's SX1 answers: read gives [status, address byte, data byte].
    void sx1Answer(int status, int addressByte, int dataByte) {
        std::lock_guard<std::mutex> l(lock_);
        sx1_ = {status, addressByte, dataByte};
    }
    void sx1WriteStatus(int status) { sx1WriteStatus_ = status; }
    // While clear, programming frames get no answer at all.
    std::atomic<bool> answerFrames{true};
    // While set, the answers to programming frames wait (the decoder has taken a write already)
    // until they are released or dropped.
    std::atomic<bool> holdAnswers{false};
    int heldAnswers() {
        std::lock_guard<std::mutex> l(lock_);
        return static_cast<int>(held_.size());
    }
    // Sent by the peer's own thread, in order with its other bytes.
    void releaseAnswers() { release_ = true; }
    void dropAnswers() {
        std::lock_guard<std::mutex> l(lock_);
        held_.clear();
    }
    // While set, the status block asked for after a programming frame waits until released.
    std::atomic<bool> withholdBlockAfterFrame{false};
    bool blockWithheld() const { return withheld_; }
    void releaseBlock() { withheld_ = false; }
    // The polls received so far.
    int polls() const { return polls_; }
    // While set, the central ignores the writes to its registers 104, 105 and 106.
    std::atomic<bool> centralDeaf{false};
    // A value of bus 0 the status blocks report (a loco running at its address).
    void setBus0(int address, int value) { bus0Values_[address] = value; }
    // The central's registers 104, 105 and 106 as its status blocks report them.
    int centralRegister(int address) const {
        return address == 104 ? reg104_.load() : address == 105 ? reg105_.load() : reg106_.load();
    }
    // The bus write frames received so far.
    int busWrites() const { return busWrites_; }
    // While set, the KCU sends no status block, so no programming frame can go out.
    std::atomic<bool> silent{false};
    // While clear, the central ignores register commands (never acknowledges).
    std::atomic<bool> acknowledge{true};
    // The central reports the track power on (bit 0x80 of 109).
    std::atomic<bool> trackPower{false};
    // After the zero image has been written, the central hangs busy and ignores everything.
    std::atomic<bool> hangAfterZeroImage{false};
    // The same after the extra byte has been written (address byte 128).
    std::atomic<bool> hangAfterExtraByte{false};
    // A central slow at the end of a read: a block owed in the read's last 30 ms goes out only
    // once the read's time has run out, still telling the state of before the wait (busy), and
    // the next one, the first to report the read finished, 60 ms after it: longer than the
    // program waits between its looks at the status, so it acts on exactly that block.
    std::atomic<bool> slowAtReadEnd{false};
    // The decoder's SX1 image as the register path sees it.
    std::atomic<int> addressByte{0}, dataByte{0}, extraByte{0};

    std::vector<Served> served() {
        std::lock_guard<std::mutex> l(lock_);
        return served_;
    }
    std::vector<int> commands() {
        std::lock_guard<std::mutex> l(lock_);
        return commands_;
    }
    void clear() {
        std::lock_guard<std::mutex> l(lock_);
        served_.clear();
        commands_.clear();
    }

  private:
    struct Sx1 {
        int status = 2, address = 0, data = 0;
    };

    void run() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!started_) continue;
            const testpeer::Bytes in = device_.receiveAll();
            buffer_.insert(buffer_.end(), in.begin(), in.end());
            while (!buffer_.empty()) {
                const uint8_t b = buffer_[0];
                const size_t size = b == 0x78 ? 2 : b == 0x83 || b == 0x79 ? 5 : 3;
                if (buffer_.size() < size) break;
                const testpeer::Bytes frame(buffer_.begin(), buffer_.begin() + static_cast<long>(size));
                buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(size));
                if (b == 0x78) {
                    owed_ = true;
                    ++polls_;
                } else if (b == 0x83) {
                    const testpeer::Bytes a = answer(frame);
                    if (withholdBlockAfterFrame) withheld_ = true;
                    if (holdAnswers) {
                        std::lock_guard<std::mutex> l(lock_);
                        held_.push_back(a);
                    } else if (answerFrames) {
                        device_.send(a);
                    }
                } else if (b == 0x79) {
                    device_.send({0});
                } else {
                    ++busWrites_;
                    if (b == 0) registerWrite(frame[1] - 128, frame[2]);
                    device_.send({0});
                }
            }
            if (release_.exchange(false)) {
                std::lock_guard<std::mutex> l(lock_);
                for (const testpeer::Bytes& a : held_) device_.send(a);
                held_.clear();
            }
            // One reading of the clock for the central's state and the block that reports it: a
            // read whose time ran out between two readings was reported finished with the
            // registers not yet holding the decoder's image.
            const uint32_t now = plat::msCounterRead();
            playCentral(now);
            bool readEnding = false;
            if (slowAtReadEnd && readPending_ && owed_ && !silent && !withheld_) {
                // This reading only times the wait; the block tells the state at `now`.
                const auto left = static_cast<int32_t>(busyUntil_ - plat::msCounterRead());
                readEnding = left > 0 && left <= 30;
                if (readEnding) std::this_thread::sleep_for(std::chrono::milliseconds(left + 1));
            }
            if (owed_ && !silent && !withheld_) {
                owed_ = false;
                std::vector<int> bus0(112, 0);
                for (int a = 0; a < 104; ++a) bus0[static_cast<size_t>(a)] = bus0Values_[a];
                bus0[104] = reg104_;
                bus0[105] = reg105_;
                bus0[106] = reg106_;
                bus0[109] = status(now);
                device_.send(testpeer::DevicePeer::kcuStatusBlock(322, bus0, trackPower ? 1 : 0));
                if (readEnding) std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        }
    }

    testpeer::Bytes answer(const testpeer::Bytes& f) {
        std::lock_guard<std::mutex> l(lock_);
        served_.push_back({f[1], f[2], f[3], f[4]});
        const int command = f[1], number = f[2] * 100 + f[3];
        int status = 0, value = 0, value2 = 0;
        switch (command) {
            case 0xC2:
            case 0xC3:
            case 0xC6: {
                auto it = values_.find({command, number});
                if (it != values_.end() && !refused_.count({command, number})) {
                    status = 1;
                    value = it->second;
                }
                break;
            }
            case 0xCA:
            case 0xCB:
            case 0xCE:
                if (refused_.count({command & 0xF7, number})) {
                    status = 0xFF;
                } else {
                    values_[{command & 0xF7, number}] = f[4];
                }
                break;
            case 0xC1:
                status = sx1_.status;
                value = sx1_.address;
                value2 = sx1_.data;
                break;
            case 0xC9:
                status = sx1WriteStatus_;
                if (status == 0) sx1_ = {2, f[2], f[3]};
                break;
            case 0xC7:
                status = 2;
                value2 = extraByte;
                break;
            case 0xCF:
                extraByte = f[3];
                break;
            default:
                break;
        }
        return {static_cast<uint8_t>(status), static_cast<uint8_t>(value), static_cast<uint8_t>(value2)};
    }

    int status(uint32_t now) const {
        const bool busy = static_cast<int32_t>(busyUntil_ - now) > 0;
        return (trackPower ? 0x80 : 0) | (mode_ ? 0x40 : 0) | (busy ? 0 : 0x20);
    }

    void registerWrite(int address, int value) {
        if (address == 106) {
            std::lock_guard<std::mutex> l(lock_);
            commands_.push_back(value);
        }
        if (centralDeaf) return;
        if (address == 104) reg104_ = value;
        if (address == 105) reg105_ = value;
        if (address != 106) return;
        reg106_ = value;
        if (!acknowledge) return;
        const uint32_t now = plat::msCounterRead();
        if (value == 0x41 || value == 0x42 || value == 0x46 || value == 0x43) {
            mode_ = true;
        } else if (value == 0) {
            mode_ = false;
        } else if (value == 0xC1) {
            busyUntil_ = now + 300;
            readPending_ = true;
        } else if (value == 0xC9) {
            busyUntil_ = now + 1200;
            if (reg105_ == 0 && reg104_ == 0) {
                zeroImage_ = true;
                if (hangAfterZeroImage) {
                    acknowledge = false;
                    busyUntil_ = now + 3600000;
                }
            } else if (reg105_ == 128) {
                extraByte = reg104_.load();
                if (hangAfterExtraByte) {
                    acknowledge = false;
                    busyUntil_ = now + 3600000;
                }
            } else {
                addressByte = reg105_.load();
                dataByte = reg104_.load();
                zeroImage_ = false;
            }
        } else if (value == 0x49) {
            busyUntil_ = now + 300;
        }
    }

    // A finished read puts the decoder's image into the registers.
    void playCentral(uint32_t now) {
        if (!readPending_ || static_cast<int32_t>(busyUntil_ - now) > 0) return;
        readPending_ = false;
        reg105_ = zeroImage_ ? 0 : addressByte.load();
        reg104_ = zeroImage_ ? extraByte.load() : dataByte.load();
    }

    std::mutex lock_;
    std::map<std::pair<int, int>, int> values_;
    std::set<std::pair<int, int>> refused_;
    Sx1 sx1_;
    std::atomic<int> sx1WriteStatus_{0};
    std::vector<Served> served_;
    std::vector<int> commands_;
    std::vector<testpeer::Bytes> held_;
    std::atomic<bool> withheld_{false};
    std::atomic<bool> release_{false};
    std::atomic<int> polls_{0};
    std::atomic<int> busWrites_{0};
    std::atomic<int> bus0Values_[104] = {};
    bool mode_ = false, readPending_ = false, zeroImage_ = false;
    std::atomic<int> reg104_{0}, reg105_{0}, reg106_{0};
    uint32_t busyUntil_ = 0;
    testpeer::Bytes buffer_;
    testpeer::DevicePeer device_;
    std::atomic<bool> started_{false};
    std::atomic<bool> owed_{true};  // a status block the program waits for
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Opens COM1 on the peer as a KCU port (status blocks of 322 bytes) carrying buses 0 and 1, as
// the interface settings would, and lets the interface run, with or without the KCU flag.
inline bool connectKcu(DecoderPeer& peer, bool kcu) {
    {
        std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
        plat::setSerialDevice(1, peer.device());
        PortDaten& p = PortTabelle[1];
        p.handle = std::make_unique<plat::SerialPort>();
        if (p.handle->open("com1:9600,n,8,1") != plat::SerialStatus::Ok) return false;
        p.typ = SchnittstellenTypKcu;
        p.zustand = PortZustandKeineAntwort;
        lokdb::notePortActivity(1);
        lokdb::KcuAntwortFormat = 322;
        lokdb::ErwarteteLaenge = 322;
        BusZuordnungTabelle[0] = {1, 1, 0};
        BusZuordnungTabelle[1] = {1, 1, 1};
    }
    // A test's start-up finds the thread of the test before it, which the language loading
    // paused; a program starts only once and has no thread to pause there.
    pauseInterfaceThread(false);
    peer.begin();
    SchnittstelleLaeuft = 1;
    lokdb::KcuVorhanden = kcu ? 1 : 0;
    return true;
}

inline void disconnectKcu() {
    std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
    lokdb::ComPortSchliessenPr(0);
    BusZuordnungTabelle[0] = {};
    BusZuordnungTabelle[1] = {};
    plat::clearSerialDevices();
    SchnittstelleLaeuft = 0;
    lokdb::KcuVorhanden = 0;
}

}  // namespace decoderpeer
