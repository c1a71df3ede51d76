// A scriptable stand-in for the layout server on 127.0.0.1 with an ephemeral port. It speaks
// the server's side of the link with its own hand-written byte layouts (it shares no code
// with the desk's protocol), so tests check the desk's bytes against the wire format itself.
// It runs on its own thread; every message the desk sends is recorded.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testpeer {

// One 1024-byte message as raw bytes.
using Msg = std::string;
Msg newMsg(uint8_t code);  // 1024 zero bytes with the code in byte 0
void put16(Msg& m, int pos, int v);
void put32(Msg& m, int pos, int64_t v);
int get16(const Msg& m, int pos);
// A message for a test's failure text: its code (a letter where it is one) and bytes 1 to 7.
std::string describe(const Msg& m);

struct TextFile {
    std::string name;                // without folder (as the server names it)
    std::vector<std::string> lines;  // cp1252 bytes, no "!" inside
    int64_t created = 0, modified = 0;
};

class ServerPeer {
  public:
    ServerPeer();
    ~ServerPeer();
    ServerPeer(const ServerPeer&) = delete;
    ServerPeer& operator=(const ServerPeer&) = delete;

    bool start();  // listens on 127.0.0.1:0 and starts the thread
    void stop();
    // A server stopped and started again on the same port: the link drops, connections are
    // refused until it listens again; what it holds and what it received stay.
    bool restart();
    uint16_t port() const { return port_; }

    // ---- what the server holds (set before or while the desk is connected)
    void setLayout(const TextFile& layout, const TextFile& route);   // route.name empty: none
    void setLocoDbRecords(const std::vector<std::string>& records);  // 1024 bytes each
    void setLocoDbCountByte(int count);  // overrides the record byte of the log-in answer
    void setTimetable(const TextFile& timetable);
    void setRunningTimetable(const std::string& name);  // "Y9" answer
    void setBusValue(int bus, int address, int value);  // bus image answer "Y1" to "Y5"
    int busValue(int bus, int address) const;           // what the server's bus image holds
    // The SX1 loco's address the desk last put on `controller` ("r" kind 10; a release takes it
    // off), -1 for none. A server stopped forgets them.
    int putOnAddress(int controller) const;
    // The text the server holds for a display: the last one it sent or the desk sent it ("" none).
    std::string displayText(int display) const;
    void setStatus(int power, int timetable, int signalsFollow);
    void setBlockState(int block, int state, const std::string& text);
    void setButtonState(int button, int state);
    void setLedState(int led, int state);
    void setPortState(int port, int state);  // "c" answer of the log-in, ports 1..9

    // ---- behaviour
    void setAnswerLogin(bool on);  // false: "Y0" gets no answer
    // true (the default): a slot log-in, "r" kind 1, is answered with "r" kind 2 and a slot
    void setAnswerSlotLogIns(bool on);
    void setSilent(bool on);      // true: no answers, no keep-alives (the desk still gets read)
    void setKeepAliveMs(int ms);  // "d" every ms while connected (0: none)
    // true: the desk's bus-data reports and SX1 loco reports change the bus image the server
    // answers with, as the server's image follows what it writes to the bus (default false)
    void setKeepBusReports(bool on);

    // ---- actions, run on the peer thread in call order
    void sendRaw(const std::string& bytes);
    void sendBusData(int bus, int address, int value);
    // Messages of the server's own, in its byte layouts: "F", "J", "L", "T" (object number and
    // state); "S", "Z" (a switch); "A"; "e" (port state); "C" (sequence, action); "f" (target
    // step); "r" SX1 loco byte, slot assigned (kind 2), slot state (kind 4); 169 (display text).
    void sendObject(char code, int number, int state);
    void sendSwitch(char code, int value);
    void sendTimetableSwitch(int takeOver, int running);
    void sendComStatus(int port, int state);
    void sendSequence(int sequence, int action);
    void sendTargetStep(int sub, int step, int address);
    void sendLocoSx1(int address, int sxByte);
    void sendSlotAssigned(int system, int locoIndex, int controller, int slot, int speed, int light, int f1,
                          int f9);
    void sendSlotState(int system, int slot, int controller, int speed, int light, int f1, int f9);
    void sendDisplayText(int display, const std::string& text);
    void announceLayout();  // "D" 11 + the layout and route files
    // The same, the link dropped after `lines` lines (the layout's, its end line, the route
    // file's) without a word.
    void announceLayoutCut(int lines);
    void announceTimetable();  // "D" 13 + the timetable
    void sendLayoutFile();     // the layout and route files line by line, without an announcement
    // "D" 11 (or 13, a timetable) naming `field`; no file follows.
    void announceName(const std::string& field, int sub = 11);
    void sendLocoDb();  // "D" 14, pieces "D" 15, end
    void dropConnection();
    // Runs `f` on the peer thread (for scripted sequences); f gets the peer.
    void post(std::function<void(ServerPeer&)> f);
    // Every posted action has run, and every byte the desk sent has been read, recorded and
    // answered (what the peer wrote back is in the desk's socket). A desk that sends nothing more
    // and gets nothing more is then quiet.
    bool idle() const;

    // ---- records
    std::vector<Msg> received() const;
    size_t receivedCount() const;
    // Waits until a message at index >= from satisfies pred; returns its index or -1.
    int waitFor(const std::function<bool(const Msg&)>& pred, int timeoutMs, size_t from = 0) const;
    int connections() const { return connections_.load(); }
    bool connected() const { return client_.load() >= 0; }
    // Lines the file transfer sent and the acknowledgements that came back.
    int acknowledgements() const { return acks_.load(); }

    // Helpers usable inside post(): write raw bytes; read one whole message (recorded).
    bool write(const std::string& bytes);
    bool readMessage(Msg& out, int timeoutMs);
    // Reads until the desk's message that `wanted` accepts; what else it sends meanwhile is
    // handled as the peer's loop handles it. False when the link closed or no such message came
    // within timeoutMs (a bound against a hang: a desk on a loaded machine answers late).
    bool awaitAnswer(Msg& out, const std::function<bool(const Msg&)>& wanted, int timeoutMs);
    // One line of a file the desk sends, as framed on the wire without its length ("!...!").
    bool readFileLine(std::string& out, int timeoutMs);

    static bool isY(const Msg& m, char digit) { return m.size() == 1024 && m[0] == 'Y' && m[1] == digit; }

  private:
    // One poll of at most `sliceMs` for bytes into pending_ (peer thread only).
    enum class Wait { Received, Quiet, Closed };
    Wait receiveSome(int64_t deadline, int sliceMs);
    bool listenOn(uint16_t port);
    void run();
    void handle(const Msg& m);
    void sendLogin();
    void sendBusImage();
    void sendStatus();
    void sendTimetableName();
    void sendBlockStates();
    void sendButtonStates();
    void sendTextFile(const TextFile& f, char ack, int mode, const TextFile* route);
    void sendLocoDbNow();
    void closeClient();
    void record(const Msg& m);

    int listenFd_ = -1;
    // While stopped, the port stays bound without listening: a connection is refused, as by no
    // server, and no other program's peer takes the port before the restart.
    int reservedFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::atomic<int> connections_{0};
    std::atomic<int> acks_{0};
    std::string pending_;      // bytes of a message not yet complete (peer thread only)
    bool afterLogin_ = false;  // peer thread only
    int linesUntilCut_ = -1;   // peer thread only

    mutable std::mutex mx_;
    mutable std::condition_variable cv_;
    std::vector<Msg> received_;
    std::deque<std::function<void(ServerPeer&)>> tasks_;
    uint64_t tasksPosted_ = 0;  // under mx_
    std::atomic<uint64_t> tasksDone_{0};
    // Bytes taken off the socket, and of those the ones the peer has finished with (recorded and
    // answered): equal once it is back at the top of its loop with nothing left over.
    std::atomic<uint64_t> bytesTaken_{0};
    // Held while bytes move from the socket into the peer's buffer and are counted, so that
    // idle() never sees them gone from the socket and not yet counted.
    mutable std::mutex takeLock_;
    std::atomic<uint64_t> bytesDone_{0};

    // server state (under mx_)
    TextFile layout_, route_, timetable_;
    std::vector<std::string> locoDb_;
    int locoCountByte_ = -1;
    std::string runningTimetable_;
    std::array<uint8_t, 9 * 112> bus_{};
    int power_ = 0, timetableOn_ = 0, signalsFollow_ = 0;
    int nextSlot_ = 3;  // the slot the next log-in is given
    std::map<int, std::pair<int, std::string>> blocks_;
    std::map<int, int> buttons_, leds_;
    std::map<int, int> putOns_;  // controller -> SX1 loco address
    std::map<int, std::string> displays_;
    std::array<int, 10> ports_{};
    bool answerLogin_ = true;
    bool answerSlotLogIns_ = true;
    bool keepBusReports_ = false;
    std::atomic<bool> silent_{false};
    std::atomic<int> keepAliveMs_{0};
};

}  // namespace testpeer
