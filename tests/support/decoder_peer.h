// A decoder on the programming track, as the tests of decoder programming need it: it serves
// the programming requests the program hands to its interface side (SX2 parameters, DCC CVs,
// Motorola registers, SX1 image and extra byte through the KCU) and plays the central's SX1
// programmer on the registers 104, 105, 106 and 109 of bus 0. It records every request it
// served and every register command it saw.
#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loco_db/interface_thread.h"
#include "loco_db/programming.h"
#include "platform/clock.h"

namespace decoderpeer {

struct Served {
    int selector;
    int d0, d1, d2, d3;
};

class DecoderPeer {
  public:
    DecoderPeer() : thread_([this] { run(); }) {}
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
    // The KCU's SX1 answers: read gives [status, address byte, data byte].
    void sx1Answer(int status, int addressByte, int dataByte) {
        std::lock_guard<std::mutex> l(lock_);
        sx1_ = {status, addressByte, dataByte};
    }
    void sx1WriteStatus(int status) { sx1WriteStatus_ = status; }
    // While set, requests stay unanswered (a KCU that does not answer).
    std::atomic<bool> silent{false};
    // While clear, the central ignores register commands (never acknowledges).
    std::atomic<bool> acknowledge{true};
    // The central reports the track power on (bit 0x80 of 109).
    std::atomic<bool> trackPower{false};
    // After the zero image has been written, the central hangs busy and ignores everything.
    std::atomic<bool> hangAfterZeroImage{false};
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
            serveRequest();
            playCentral();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void serveRequest() {
        ProgAuftragSicht r;
        if (silent || !progRequestPending(r)) return;
        std::lock_guard<std::mutex> l(lock_);
        served_.push_back({r.selector, r.data[0], r.data[1], r.data[2], r.data[3]});
        int status = 0, value = 0, value2 = 0;
        const int number = r.data[1] * 100 + r.data[2];
        const bool refused = refused_.count({r.data[0] & 0xF7, number}) > 0;
        switch (r.selector) {
            case ProgAuftragLesen:
            case ProgAuftragProtokollLesen: {
                const int command = r.selector == ProgAuftragLesen ? r.data[0] : 0xC2;
                const int n = r.selector == ProgAuftragLesen ? number : 41;
                auto it = values_.find({command, n});
                if (it != values_.end() && !refused_.count({command, n})) {
                    status = 1;
                    value = it->second;
                }
                break;
            }
            case ProgAuftragSchreiben:
                if (refused) {
                    status = 0xFF;
                } else {
                    values_[{r.data[0] & 0xF7, number}] = r.data[3];
                    status = 0;
                }
                break;
            case ProgAuftragSx1Lesen:
                status = sx1_.status;
                value = sx1_.address;
                value2 = sx1_.data;
                break;
            case ProgAuftragSx1Schreiben:
                status = sx1WriteStatus_;
                if (status == 0) sx1_ = {2, r.data[1], r.data[2]};
                break;
            case ProgAuftragSx1ZusatzLesen:
                status = 2;
                value2 = extraByte;
                break;
            case ProgAuftragSx1ZusatzSchreiben:
                status = 0;
                extraByte = r.data[2];
                break;
            default:
                return;
        }
        progRequestServe(r.id, static_cast<uint8_t>(status), static_cast<uint8_t>(value),
                         static_cast<uint8_t>(value2));
    }

    // Sets a register of bus 0 in the program's bus image, as an answer of the central.
    static void setRegister(int address, int value) {
        queueBusWriteLocked(0, address, value);
        BusSchreibListe.pop_back();
    }

    void playCentral() {
        std::unique_lock<std::recursive_mutex> lock(lokDbErsteSperre, std::try_to_lock);
        if (!lock.owns_lock()) return;
        std::vector<BusSchreibDaten> writes;
        writes.swap(BusSchreibListe);
        const uint32_t now = plat::msCounterRead();
        for (const BusSchreibDaten& w : writes) {
            if (w.bus != 0 || w.address != 106) continue;
            {
                std::lock_guard<std::mutex> l(lock_);
                commands_.push_back(w.value);
            }
            if (!acknowledge) continue;
            const int c = w.value;
            if (c == 0x41 || c == 0x42 || c == 0x46 || c == 0x43) {
                mode_ = true;
            } else if (c == 0) {
                mode_ = false;
            } else if (c == 0xC1) {
                busyUntil_ = now + 300;
                readPending_ = true;
            } else if (c == 0xC9) {
                busyUntil_ = now + 1200;
                const int a = lokDbBusValue(0, 105), d = lokDbBusValue(0, 104);
                if (a == 0 && d == 0) {
                    zeroImage_ = true;
                    if (hangAfterZeroImage) {
                        acknowledge = false;
                        busyUntil_ = now + 3600000;
                    }
                } else if (a == 128) {
                    extraByte = d;
                } else {
                    addressByte = a;
                    dataByte = d;
                    zeroImage_ = false;
                }
            } else if (c == 0x49) {
                busyUntil_ = now + 300;
            }
        }
        const bool busy = static_cast<int32_t>(busyUntil_ - now) > 0;
        if (!busy && readPending_) {
            readPending_ = false;
            setRegister(105, zeroImage_ ? 0 : addressByte.load());
            setRegister(104, zeroImage_ ? extraByte.load() : dataByte.load());
        }
        const int status = (trackPower ? 0x80 : 0) | (mode_ ? 0x40 : 0) | (busy ? 0 : 0x20);
        if (lokDbBusValue(0, 109) != status) setRegister(109, status);
    }

    std::mutex lock_;
    std::map<std::pair<int, int>, int> values_;
    std::set<std::pair<int, int>> refused_;
    Sx1 sx1_;
    std::atomic<int> sx1WriteStatus_{0};
    std::vector<Served> served_;
    std::vector<int> commands_;
    bool mode_ = false, readPending_ = false, zeroImage_ = false;
    uint32_t busyUntil_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace decoderpeer
