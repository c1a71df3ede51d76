// A scriptable stand-in for the interfaces on a serial port: the test holds the master side of
// a pseudo-terminal pair and the program opens its slave as a COM port. It builds the frames of
// the polled SX interface, the MC2004, the TVX852 and the KCU with its own hand-written byte
// layouts (no code shared with the program), sends them, reads what the program sends, and
// plays the CTS line that a pseudo-terminal does not have.
#pragma once
#include <cstdint>
#include <string>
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

  private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace testpeer
