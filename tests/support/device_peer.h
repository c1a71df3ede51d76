// A scriptable stand-in for the interfaces on a serial port: the test holds the master side of
// a pseudo-terminal pair and the program opens its slave as a COM port. It builds the frames of
// the polled SX interface, the MC2004, the TVX852 and the KCU with its own hand-written byte
// layouts (no code shared with the program), sends them, reads what the program sends, and
// plays the CTS line that a pseudo-terminal does not have.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testpeer {

using Bytes = std::vector<uint8_t>;

class DevicePeer {
  public:
    DevicePeer();
    ~DevicePeer();
    DevicePeer(const DevicePeer&) = delete;
    DevicePeer& operator=(const DevicePeer&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& device() const { return slave_; }  // what the program opens

    void send(const Bytes& bytes);
    // Reads what the program sent until `want` bytes came or `timeoutMs` passed.
    Bytes receive(size_t want, int timeoutMs = 1000);
    // Everything the program sent so far, without waiting.
    Bytes receiveAll();
    void setCts(bool on);

    // ---- frames
    // Polled SX interface: the values of 8 consecutive addresses, or of address 127 alone.
    static Bytes sxBlock(const std::vector<int>& values);
    static Bytes mc2004Frame(int side, int address, int value, int firstByte = -1);
    static Bytes tvx852Frame(int side, int address, int value);
    // The KCU's status block of `length` (322 or 418) bytes: slots, then the image of bus 0
    // (addresses 0..111), the central-unit byte, bus 1 (addresses 0..111) and a spare byte.
    static Bytes kcuStatusBlock(int length, const std::vector<int>& bus0, int centralUnit,
                                const std::vector<int>& bus1 = {});
    static Bytes kcuPoll() { return {0x78, 0xC3}; }

    static Bytes kcuStatusBlockWithSlots(int length, const std::vector<int>& bus0, int centralUnit,
                                         const std::vector<int>& bus1, const std::vector<uint8_t>& slotBytes);

  private:
    int master_ = -1;
    std::string slave_;
};

// A KCU behind a DevicePeer, run on its own thread: it answers the poll 0x78 0xC3 with a status
// block of its format (322 or 418) built from its bus images and slot bytes, a log-in with the
// next free slot, every other slot command and every bus write with one byte (a write also
// lands in its image), and a programming frame with three bytes from a scriptable decoder. It
// records every frame it received. A measuring track can move a loco over two feedback bits.
class KcuSimulator {
  public:
    explicit KcuSimulator(DevicePeer& peer, int format = 322);
    ~KcuSimulator();
    KcuSimulator(const KcuSimulator&) = delete;
    KcuSimulator& operator=(const KcuSimulator&) = delete;

    // ---- the device's state (all guarded; any thread)
    void setValue(int bus, int address, int value);
    int value(int bus, int address) const;
    void setCentralUnit(int value);
    void setSlotByte(int slot, int row, int value);
    int slotByte(int slot, int row) const;

    // ---- the decoder behind the programming track: CV (or parameter) number -> value. An
    // SX1 read answers status 2 with `sx1Address` and `sx1Data`.
    void setCv(int number, int value);
    int cv(int number) const;
    int sx1Address = 3;
    int sx1Data = 0x40;

    // ---- misbehaviour on request
    std::atomic<bool> silent{false};              // answers nothing at all
    std::atomic<int> programmingAnswerLength{3};  // bytes sent in answer to a programming frame
    std::atomic<bool> garbageAfterPoll{false};    // one stray byte follows the next status block

    // ---- measuring track: the loco on `address` (bus 0) moves `mmPerStep` millimetres per
    // second per speed step (bits 0-6 of its value, or of its slot's speed byte when
    // `slot` >= 0) over two sections of `sectionMm` each; section 1 sets feedback bit
    // `bit1` (1..8) and section 2 bit `bit2` of `feedbackAddress` while occupied. The loco
    // starts at the beginning of section 1 and moves with the wall clock, or, when
    // `movedByTest` is set, only as far as `moveTrack` takes it.
    struct Track {
        int address = 0;
        int slot = -1;
        int feedbackAddress = 0;
        int bit1 = 1;
        int bit2 = 2;
        double sectionMm = 1000;
        double gapMm = 2000;  // the rest of the loop
        double mmPerStep = 10;
        bool movedByTest = false;
    };
    void setTrack(const Track& track);
    // Moves the loco on as far as it runs in `ms` milliseconds at its current step.
    void moveTrack(int ms);

    // Sends one status block unasked, as the KCU does when it starts.
    void kick();

    // Frames received, in order (polls included).
    std::vector<Bytes> frames() const;
    int polls() const { return polls_; }

  private:
    void run();
    void handle(const Bytes& frame);
    Bytes statusBlockLocked();
    void advanceTrack();
    void moveTrackLocked(double seconds);
    void showTrackLocked();
    size_t frameLength(const Bytes& pending) const;

    DevicePeer& peer_;
    int format_;
    mutable std::mutex mutex_;
    uint8_t bus_[2][112] = {};
    uint8_t central_ = 0;
    uint8_t slots_[32][6] = {};
    std::map<int, int> cvs_;
    std::vector<Bytes> frames_;
    std::atomic<int> polls_{0};
    bool haveTrack_ = false;
    Track track_;
    double trackPos_ = 0;
    int64_t lastTrackUs_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testpeer
