/*
 * Plays the server's side of the link to a desk under test: a TCP server on the loopback whose own
 * thread accepts one desk at a time, reads its messages and answers them from a stored state. The
 * test's threads fill that state through setters under the lock mx_ and queue what is to be sent
 * as tasks. The thread carries out the tasks between two reads, so that queued sends and answers
 * leave in one order. Each message read is recorded before it is handled, and waitFor looks
 * through these records. Layouts, timetables and loco records go out piece by piece, each waiting
 * for the desk's acknowledgement. A stop keeps the port bound, so that a restart listens where the
 * desk expects it.
 */
#include "tests/support/server_peer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace testpeer {

namespace {
// Length of every message in bytes. The messages carry no length of their own, so the reader cuts
// the stream by this count, and a single byte too many or too few would shift all that follow. The
// text lines of sendTextFile are framed differently.
constexpr int kSize = 1024;
// How long the server waits for the desk's acknowledgement of a piece of a transfer before it
// gives the transfer up: a bound against a hang, not a time the desk must keep.
constexpr int kAnswerWaitMs = 30000;

int64_t nowMs() {
    using namespace std::chrono;
    // The steady clock, so that setting the system's time neither shortens nor stretches a
    // deadline.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Bytes written into socket `fd` that the other end's socket has not yet taken in (on a busy
// machine a send returns before the bytes reach the other side).
int bytesInFlight(int fd) {
    // Stays 0 when there is no socket or the query fails; the caller then takes the direction as
    // empty.
    int queued = 0;
    return fd >= 0 && ::ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

// The same for every socket of this process connected to `port` on this machine: the desk's
// side of the link, which lives in the test's own process.
int bytesInFlightTo(uint16_t port) {
    int total = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return 0;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        // The entries "." and ".." become 0 in atoi and fall out here together with the standard
        // streams; the descriptor of the directory being read is left out as well.
        if (fd <= 2 || fd == ::dirfd(dir)) continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // Files and listening sockets have no peer and fail here. The server's own accepted socket
        // does not count either, as its peer port is the desk's; idle() asks for that one
        // separately.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != port)
            continue;
        total += bytesInFlight(fd);
    }
    ::closedir(dir);
    return total;
}
}  // namespace

Msg newMsg(uint8_t code) {
    // Filled with zeros, so a field that a sender does not set reads as 0 at the desk.
    Msg m(kSize, '\0');
    m[0] = static_cast<char>(code);
    return m;
}

void put16(Msg& m, int pos, int v) {
    // Low byte first: 2555 is 0x09FB and is stored as 0xFB, 0x09. The position is not checked, so
    // pos + 1 must lie within the message.
    m[pos] = static_cast<char>(v & 0xFF);
    m[pos + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(Msg& m, int pos, int64_t v) {
    // Low byte first as in put16, and only the lower 32 bits: 4711 is 0x1267 and becomes 0x67,
    // 0x12, 0, 0.
    for (int i = 0; i < 4; ++i) m[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

int get16(const Msg& m, int pos) {
    // Each byte goes through uint8_t first: where char is signed, a low byte from 0x80 up would
    // otherwise spread its sign over the high byte. The result is signed, so 0xFF, 0xFF gives -1.
    return static_cast<int16_t>(static_cast<uint8_t>(m[pos]) | (static_cast<uint8_t>(m[pos + 1]) << 8));
}

std::string describe(const Msg& m) {
    std::ostringstream s;
    // Shows the first eight bytes, the first one as a character if it is printable: a message
    // beginning with 'Y' and '0' reads "'Y' 48 0 0 0 0 0 0". The message must hold at least eight
    // bytes.
    const auto b = [&](int i) { return static_cast<int>(static_cast<uint8_t>(m[static_cast<size_t>(i)])); };
    if (b(0) >= 32 && b(0) < 127)
        s << "'" << static_cast<char>(b(0)) << "'";
    else
        s << b(0);
    for (int i = 1; i < 8; ++i) s << " " << b(i);
    return s.str();
}

ServerPeer::ServerPeer() = default;
ServerPeer::~ServerPeer() {
    // Must come first: it joins the thread, which uses the members, and it may itself put a socket
    // into reservedFd_, which is closed only afterwards.
    stop();
    if (reservedFd_ >= 0) ::close(reservedFd_);
}

bool ServerPeer::start() {
    // A port below the range the system hands out by itself: while the server is stopped, no
    // connection of this or another program takes the port as its own, so that a restart finds it
    // free. Where each peer starts looking depends on its process and time.
    const uint64_t seed = static_cast<uint64_t>(::getpid()) * 7919u + static_cast<uint64_t>(nowMs());
    // The ports tried lie from 20000 to 31999. Each step moves on by 104729 modulo 12000, which is
    // 8729; this has no common divisor with 12000, so the 64 tries meet 64 different ports.
    for (uint64_t i = 0; i < 64; ++i) {
        const auto port = static_cast<uint16_t>(20000 + (seed + i * 104729u) % 12000u);
        if (listenOn(port)) return true;
    }
    // None of them was free: the system picks a port, and listenOn reads back which one it was.
    return listenOn(0);
}

bool ServerPeer::restart() {
    // Keeps port_ and the stored layouts and states; the link, a message half read and the loco
    // assignments are gone.
    stop();
    return listenOn(port_);
}

namespace {
// A socket bound to the loopback's `port` (0: one the system picks), or -1.
int boundSocket(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Lets the port be bound again while closed connections of the previous run still linger in
    // TIME_WAIT; without it a restart could fail for a while.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

bool ServerPeer::listenOn(uint16_t port) {
    // The reserved socket is already bound, so it only has to begin listening. Binding the same
    // port a second time beside it would fail.
    if (reservedFd_ >= 0 && port == port_) {
        listenFd_ = reservedFd_;  // the port kept while stopped
        reservedFd_ = -1;
    } else {
        listenFd_ = boundSocket(port);
    }
    if (listenFd_ < 0) return false;
    sockaddr_in a{};
    if (::listen(listenFd_, 4) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    // Asks for the real port, which is needed when 0 was passed and the system chose.
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Cleared before the thread starts, as its loop would otherwise end at once. listenFd_ and
    // port_ are set by then too, since the thread reads the listening socket without a lock.
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void ServerPeer::stop() {
    // The thread looks at this flag on each pass and before each wait for bytes, so even a
    // transfer waiting for an acknowledgement ends soon instead of using up its whole waiting
    // time.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // Only after the join: pending_ belongs to the thread and has no lock.
    closeClient();
    {
        std::lock_guard<std::mutex> l(mx_);
        putOns_.clear();  // a server started anew knows no controller's loco
    }
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        // Bound but not listening: a desk that tries to connect meanwhile is refused, yet the port
        // stays taken. If the binding fails, reservedFd_ stays -1 and listenOn binds anew.
        if (reservedFd_ < 0) reservedFd_ = boundSocket(port_);
    }
    listenFd_ = -1;
}

// ---- state setters

void ServerPeer::setLayout(const TextFile& layout, const TextFile& route) {
    // Both change under one lock, so that a transfer, which copies them together, cannot pair a
    // new layout with an old route. A transfer already running goes on with its copies.
    std::lock_guard<std::mutex> l(mx_);
    layout_ = layout;
    route_ = route;
}
void ServerPeer::setKeepBusReports(bool on) {
    std::lock_guard<std::mutex> l(mx_);
    // Decides whether bus values reported by the desk go into bus_. When off, busValue() keeps
    // showing what the test set.
    keepBusReports_ = on;
}
void ServerPeer::setLocoDbRecords(const std::vector<std::string>& records) {
    std::lock_guard<std::mutex> l(mx_);
    locoDb_ = records;
}
void ServerPeer::setLocoDbCountByte(int count) {
    std::lock_guard<std::mutex> l(mx_);
    // A negative count lets sendLogin take the number of records instead; any other value is sent
    // as it stands, so that a test can announce a count that differs from the records.
    locoCountByte_ = count;
}
void ServerPeer::setTimetable(const TextFile& timetable) {
    std::lock_guard<std::mutex> l(mx_);
    timetable_ = timetable;
}
void ServerPeer::setRunningTimetable(const std::string& name) {
    std::lock_guard<std::mutex> l(mx_);
    runningTimetable_ = name;
}
void ServerPeer::setBusValue(int bus, int address, int value) {
    std::lock_guard<std::mutex> l(mx_);
    // The buses lie one after another with 112 addresses each: bus 2, address 5 is entry 229.
    // Neither number is checked here.
    bus_[static_cast<size_t>(bus * 112 + address)] = static_cast<uint8_t>(value);
}
int ServerPeer::putOnAddress(int controller) const {
    std::lock_guard<std::mutex> l(mx_);
    const auto it = putOns_.find(controller);
    // -1 stands for a controller that has put no loco on or has released it.
    return it == putOns_.end() ? -1 : it->second;
}
std::string ServerPeer::displayText(int display) const {
    std::lock_guard<std::mutex> l(mx_);
    const auto it = displays_.find(display);
    return it == displays_.end() ? std::string() : it->second;
}
int ServerPeer::busValue(int bus, int address) const {
    std::lock_guard<std::mutex> l(mx_);
    return bus_[static_cast<size_t>(bus * 112 + address)];
}
void ServerPeer::setStatus(int power, int timetable, int signalsFollow) {
    // Only stored: the desk learns these values when it asks with "Y6".
    std::lock_guard<std::mutex> l(mx_);
    power_ = power;
    timetableOn_ = timetable;
    signalsFollow_ = signalsFollow;
}
void ServerPeer::setBlockState(int block, int state, const std::string& text) {
    std::lock_guard<std::mutex> l(mx_);
    blocks_[block] = {state, text};
}
void ServerPeer::setButtonState(int button, int state) {
    std::lock_guard<std::mutex> l(mx_);
    buttons_[button] = state;
}
void ServerPeer::setLedState(int led, int state) {
    std::lock_guard<std::mutex> l(mx_);
    leds_[led] = state;
}
void ServerPeer::setPortState(int port, int state) {
    std::lock_guard<std::mutex> l(mx_);
    // Entry 0 stays unused so that the port number is the index; a number outside 1 to 9 is
    // ignored.
    if (port >= 1 && port <= 9) ports_[static_cast<size_t>(port)] = state;
}
void ServerPeer::setAnswerSlotLogIns(bool on) {
    std::lock_guard<std::mutex> l(mx_);
    answerSlotLogIns_ = on;
}

void ServerPeer::setAnswerLogin(bool on) {
    std::lock_guard<std::mutex> l(mx_);
    answerLogin_ = on;
}
void ServerPeer::setSilent(bool on) {
    // While silent the peer still reads and records messages and runs queued tasks, but it neither
    // answers nor sends its keep-alive.
    silent_ = on;
}
void ServerPeer::setKeepAliveMs(int ms) {
    // 0 or less turns the keep-alive off.
    keepAliveMs_ = ms;
}

// ---- actions

void ServerPeer::post(std::function<void(ServerPeer&)> f) {
    // The count grows under the same lock as the queue, so idle() cannot see a task without its
    // count. Tasks run later on the server's thread without this lock; they may take it themselves
    // or post further tasks, which then run on the next pass.
    std::lock_guard<std::mutex> l(mx_);
    tasks_.push_back(std::move(f));
    ++tasksPosted_;
}
bool ServerPeer::idle() const {
    // The answer holds for this moment only, as the desk may write again right after it.
    const int fd = client_.load();
    {
        // Taken together: bytes the peer takes from the socket meanwhile are counted before
        // the socket shows them gone.
        std::lock_guard<std::mutex> t(takeLock_);
        // The two differ from the moment bytes are read until their message is handled, and also
        // while only a part of a message has come.
        if (bytesDone_.load() != bytesTaken_.load()) return false;
        int unread = 0;
        if (fd >= 0 && ::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0) return false;
    }
    {
        // After the bytes: an answer the peer posted while handling them counts as done once
        // written, and it is posted before the bytes count as handled.
        std::lock_guard<std::mutex> l(mx_);
        if (tasksDone_.load() != tasksPosted_) return false;
    }
    // Nothing under way in either direction: what the peer wrote has reached the desk's socket,
    // and what the desk wrote has reached the peer's.
    if (bytesInFlight(fd) > 0 || bytesInFlightTo(port_) > 0) return false;
    return true;
}
void ServerPeer::sendRaw(const std::string& bytes) {
    // The bytes are copied into the task, so the caller's string may go. If no desk is linked when
    // the task runs, they are dropped and not kept for a later connection.
    post([bytes](ServerPeer& p) { p.write(bytes); });
}
void ServerPeer::sendBusData(int bus, int address, int value) {
    post([=](ServerPeer& p) {
        // The codes 20 to 28 stand for the buses 0 to 8, the same as handle() reads from the desk.
        // The stored bus is not changed, so a bus image sent later shows this value only if
        // setBusValue set it too.
        Msg m = newMsg(static_cast<uint8_t>(20 + bus));
        m[1] = static_cast<char>(address);
        m[2] = static_cast<char>(value);
        p.write(m);
    });
}
void ServerPeer::sendObject(char code, int number, int state) {
    Msg m = newMsg(static_cast<uint8_t>(code));
    m[1] = static_cast<char>(state);
    put16(m, 3, number);
    sendRaw(m);
}
void ServerPeer::sendSwitch(char code, int value) {
    Msg m = newMsg(static_cast<uint8_t>(code));
    m[2] = static_cast<char>(value);
    sendRaw(m);
}
void ServerPeer::sendTimetableSwitch(int takeOver, int running) {
    Msg m = newMsg('A');
    m[1] = static_cast<char>(takeOver);
    m[2] = static_cast<char>(running);
    sendRaw(m);
}
void ServerPeer::sendComStatus(int port, int state) {
    Msg m = newMsg('e');
    m[1] = static_cast<char>(port);
    m[2] = static_cast<char>(state);
    sendRaw(m);
}
void ServerPeer::sendSequence(int sequence, int action) {
    Msg m = newMsg('C');
    m[1] = static_cast<char>(sequence);
    m[2] = static_cast<char>(action);
    sendRaw(m);
}
void ServerPeer::sendTargetStep(int sub, int step, int address) {
    Msg m = newMsg('f');
    m[1] = static_cast<char>(sub);
    m[2] = static_cast<char>(step);
    m[6] = static_cast<char>(address);
    sendRaw(m);
}
void ServerPeer::sendLocoSx1(int address, int sxByte) {
    Msg m = newMsg('r');
    // 0 in this byte marks the SX1 form; handle() tells the desk's SX1 messages by the same byte.
    m[1] = 0;
    m[2] = static_cast<char>(address);
    m[3] = static_cast<char>(sxByte);
    sendRaw(m);
}
void ServerPeer::sendSlotAssigned(int system, int locoIndex, int controller, int slot, int speed, int light,
                                  int f1, int f9) {
    Msg m = newMsg('r');
    m[1] = static_cast<char>(system);
    // Byte 2 gives the kind of an 'r' message: 2 for a slot newly assigned, 4 for the state of a
    // slot in sendSlotState.
    m[2] = 2;
    m[3] = static_cast<char>(locoIndex);
    m[5] = static_cast<char>(controller);
    m[6] = static_cast<char>(slot);
    put32(m, 7, 4711);
    m[16] = static_cast<char>(speed);
    m[17] = static_cast<char>(f1);
    m[18] = static_cast<char>(f9);
    m[19] = static_cast<char>(light);
    sendRaw(m);
}
void ServerPeer::sendSlotState(int system, int slot, int controller, int speed, int light, int f1, int f9) {
    Msg m = newMsg('r');
    m[1] = static_cast<char>(system);
    m[2] = 4;
    // The order differs from the assignment: here the slot stands before the controller, and byte
    // 8 between the two function bytes stays 0.
    m[3] = static_cast<char>(slot);
    m[4] = static_cast<char>(controller);
    m[5] = static_cast<char>(speed);
    m[6] = static_cast<char>(light);
    m[7] = static_cast<char>(f1);
    m[9] = static_cast<char>(f9);
    sendRaw(m);
}
void ServerPeer::sendDisplayText(int display, const std::string& text) {
    {
        // Stored at once, so displayText() gives the new text before it is sent and even without a
        // desk. The lock ends with this block because sendRaw takes it again in post(), and a
        // std::mutex locked twice by one thread would hang.
        std::lock_guard<std::mutex> l(mx_);
        displays_[display] = text;
    }
    Msg m = newMsg(169);
    put16(m, 1, display);
    put16(m, 3, static_cast<int>(text.size()));
    std::memcpy(&m[5], text.data(), std::min<size_t>(text.size(), 1000));
    sendRaw(m);
}
void ServerPeer::announceLayout() {
    announceLayoutCut(-1);
}
void ServerPeer::announceLayoutCut(int lines) {
    // The whole transfer is one task: tasks queued behind it wait until the last line is out or
    // the transfer is given up.
    post([lines](ServerPeer& p) {
        TextFile layout, route;
        {
            // Copied, and the lock released before anything is sent: reading the acknowledgements
            // records them under the same lock.
            std::lock_guard<std::mutex> l(p.mx_);
            layout = p.layout_;
            route = p.route_;
        }
        Msg m = newMsg('D');
        m[1] = 11;
        const std::string text = "!" + layout.name + "!";
        std::memcpy(&m[8], text.data(), text.size());
        p.write(m);
        // Set after the announcement, so only the lines count, and put back to -1 afterwards so
        // that later transfers run whole. With 3, three lines go out and the link drops before the
        // fourth; with 0 it drops right after the announcement.
        p.linesUntilCut_ = lines;
        p.sendTextFile(layout, '2', 0, route.name.empty() ? nullptr : &route);
        p.linesUntilCut_ = -1;
    });
}
void ServerPeer::announceTimetable() {
    post([](ServerPeer& p) {
        TextFile tt;
        {
            std::lock_guard<std::mutex> l(p.mx_);
            tt = p.timetable_;
        }
        Msg m = newMsg('D');
        m[1] = 13;
        // The name stands in the second field here, behind "x", whereas a layout's announcement
        // begins with the name.
        const std::string text = "x!" + tt.name + "!";
        std::memcpy(&m[8], text.data(), text.size());
        p.write(m);
        p.sendTextFile(tt, '4', 1, nullptr);
    });
}
void ServerPeer::sendLayoutFile() {
    // The same lines as in announceLayout, but without the 'D' message before them.
    post([](ServerPeer& p) {
        TextFile layout, route;
        {
            std::lock_guard<std::mutex> l(p.mx_);
            layout = p.layout_;
            route = p.route_;
        }
        p.sendTextFile(layout, '2', 0, route.name.empty() ? nullptr : &route);
    });
}
void ServerPeer::announceName(const std::string& field, int sub) {
    // Sends the name alone; no lines follow.
    post([field, sub](ServerPeer& p) {
        Msg m = newMsg('D');
        m[1] = static_cast<char>(sub);
        const std::string text = "!" + field + "!";
        std::memcpy(&m[8], text.data(), std::min<size_t>(text.size(), 1000));
        p.write(m);
    });
}
void ServerPeer::sendLocoDb() {
    post([](ServerPeer& p) { p.sendLocoDbNow(); });
}
void ServerPeer::dropConnection() {
    // Closes without a word to the desk. The server goes on listening, so the desk can connect
    // again.
    post([](ServerPeer& p) { p.closeClient(); });
}

// ---- records

void ServerPeer::record(const Msg& m) {
    std::lock_guard<std::mutex> l(mx_);
    // Stored and signalled under the lock, so a test in waitFor cannot miss a message between its
    // look and its wait.
    received_.push_back(m);
    cv_.notify_all();
}
std::vector<Msg> ServerPeer::received() const {
    std::lock_guard<std::mutex> l(mx_);
    // A copy, which the test can read while the thread adds more.
    return received_;
}
size_t ServerPeer::receivedCount() const {
    std::lock_guard<std::mutex> l(mx_);
    // Taken before an action and passed to waitFor as `from`, the count limits the search to
    // messages that come after it.
    return received_.size();
}
int ServerPeer::waitFor(const std::function<bool(const Msg&)>& pred, int timeoutMs, size_t from) const {
    // The lock is held while `pred` runs, so `pred` must not call a method of this peer that takes
    // it.
    std::unique_lock<std::mutex> l(mx_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t next = from;
    for (;;) {
        // `next` keeps its place over the waits, so each message is tested once; a wake-up without
        // a new message only leads back to the wait.
        for (; next < received_.size(); ++next)
            if (pred(received_[next])) return static_cast<int>(next);
        if (cv_.wait_until(l, deadline) == std::cv_status::timeout) {
            // A message may have come just as the time ran out, so the new ones are looked through
            // once more before giving up.
            for (; next < received_.size(); ++next)
                if (pred(received_[next])) return static_cast<int>(next);
            return -1;
        }
    }
}

// ---- socket

void ServerPeer::closeClient() {
    // Taking the number out in one step lets a second call find -1, so no descriptor is closed
    // twice.
    const int fd = client_.exchange(-1);
    if (fd >= 0) ::close(fd);
    // The rest of a half-read message would otherwise stand before the next connection's first
    // bytes and shift every message after it.
    pending_.clear();
}

bool ServerPeer::write(const std::string& bytes) {
    const int fd = client_.load();
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a link closed
        // by the desk into an error return; without it SIGPIPE would end the whole test program.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

ServerPeer::Wait ServerPeer::receiveSome(int64_t deadline, int sliceMs) {
    const int fd = client_.load();
    // Closed covers a lost link, a stop and, below, a deadline that has passed: the callers give
    // up in all three cases. Quiet means only that this slice brought nothing and the caller may
    // try again.
    if (fd < 0 || stop_) return Wait::Closed;
    const int64_t left = deadline - nowMs();
    if (left <= 0) return Wait::Closed;
    pollfd pf{fd, POLLIN, 0};
    if (::poll(&pf, 1, static_cast<int>(std::min<int64_t>(left, sliceMs))) <= 0) return Wait::Quiet;
    char buf[4096];
    ssize_t n;
    {
        // The wait in poll stays outside this lock, so idle() is not held up while nothing
        // arrives.
        std::lock_guard<std::mutex> t(takeLock_);
        n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) bytesTaken_ += static_cast<uint64_t>(n);
    }
    // 0 means that the desk closed its end, a negative value an error; either way the link is
    // done.
    if (n <= 0) {
        closeClient();
        return Wait::Closed;
    }
    pending_.append(buf, static_cast<size_t>(n));
    return Wait::Received;
}

bool ServerPeer::readFileLine(std::string& out, int timeoutMs) {
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        // "<length>!...!": the length counts from the first "!"; a frame without a length
        // (the "! !" end line) is taken whole once the sender paused.
        size_t digits = 0;
        while (digits < pending_.size() && pending_[digits] >= '0' && pending_[digits] <= '9') ++digits;
        // Waits for the character behind the digits, so that the "1" of a "12!" cut in two is not
        // taken for the whole length. From "7!Hallo!" the 7 is read and "!Hallo!" is returned.
        if (digits > 0 && digits < pending_.size()) {
            const size_t len = std::stoul(pending_.substr(0, digits));
            if (pending_.size() >= digits + len) {
                out = pending_.substr(digits, len);
                pending_.erase(0, digits + len);
                return true;
            }
        }
        const Wait w = receiveSome(deadline, 100);
        if (w == Wait::Closed) return false;
        if (w == Wait::Quiet && digits == 0 && !pending_.empty()) {
            out.swap(pending_);
            pending_.clear();
            return true;
        }
    }
}

bool ServerPeer::readMessage(Msg& out, int timeoutMs) {
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        // Looked at before the deadline, so a message that is already complete is returned even
        // when no time is left. A part stays in pending_ for the next call.
        if (pending_.size() >= static_cast<size_t>(kSize)) {
            out = pending_.substr(0, kSize);
            pending_.erase(0, kSize);
            record(out);
            return true;
        }
        if (receiveSome(deadline, 20) == Wait::Closed) return false;
    }
}

bool ServerPeer::awaitAnswer(Msg& out, const std::function<bool(const Msg&)>& wanted, int timeoutMs) {
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        // The time runs for the whole wait; other messages arriving in between do not start it
        // anew.
        const int64_t left = deadline - nowMs();
        if (left <= 0 || !readMessage(out, static_cast<int>(left))) return false;
        if (wanted(out)) return true;
        // Other requests are served while a transfer waits, so the desk may ask for something in
        // the middle of it. The awaited message itself is recorded but not passed to handle().
        handle(out);
    }
}

void ServerPeer::run() {
    int64_t nextKeepAlive = 0;
    while (!stop_) {
        // accept a new desk connection (a new one replaces the old, as a reconnect does); with
        // no desk linked the loop waits here as it waits for messages below, instead of spinning
        pollfd lp{listenFd_, POLLIN, 0};
        // With a desk linked this only looks and does not wait, as the wait for messages below
        // already takes the time.
        if (::poll(&lp, 1, client_.load() >= 0 ? 0 : 5) > 0) {
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd >= 0) {
                closeClient();
                // Small messages leave at once instead of waiting for the acknowledgement of
                // earlier ones, which would add delays to the tests.
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                client_ = fd;
                ++connections_;
                nextKeepAlive = nowMs() + keepAliveMs_.load();
            }
        }
        std::deque<std::function<void(ServerPeer&)>> tasks;
        {
            std::lock_guard<std::mutex> l(mx_);
            // Taking the whole queue out frees the lock before the tasks run, as many of them take
            // it themselves.
            tasks.swap(tasks_);
        }
        for (auto& t : tasks) {
            t(*this);
            // Counted only after the task has run, so idle() stays false while it is still
            // writing.
            ++tasksDone_;
        }

        if (client_.load() >= 0 && keepAliveMs_.load() > 0 && !silent_ && nowMs() >= nextKeepAlive) {
            Msg m = newMsg('d');
            m[1] = 1;
            write(m);
            nextKeepAlive = nowMs() + keepAliveMs_.load();
        }
        Msg m;
        if (readMessage(m, 5)) handle(m);
        // Everything taken so far is handled (a part of a message waits for its rest).
        if (pending_.empty()) bytesDone_ = bytesTaken_.load();
    }
}

void ServerPeer::handle(const Msg& m) {
    if (silent_) return;
    // "Y2" asks for the layout only as the first message after the log-in answer; later
    // ones acknowledge file lines.
    const bool askingForLayout = afterLogin_;
    afterLogin_ = false;
    // Compared as uint8_t: 169 does not fit a signed char, and the plain comparison would then
    // never be true. The length comes from the desk and may be negative, so it is held between 0
    // and 1000.
    if (static_cast<uint8_t>(m[0]) == 169) {
        // A display's text: the server holds it.
        const int n = std::clamp(get16(m, 3), 0, 1000);
        std::lock_guard<std::mutex> l(mx_);
        displays_[get16(m, 1)] = m.substr(5, static_cast<size_t>(n));
        return;
    }
    if (m[0] == 'Y') {
        switch (m[1]) {
            case '0': {
                bool answer;
                {
                    // Read in a block of its own because sendLogin takes the same lock.
                    std::lock_guard<std::mutex> l(mx_);
                    answer = answerLogin_;
                }
                if (answer) {
                    sendLogin();
                    afterLogin_ = true;
                }
                break;
            }
            case '2': {  // the desk misses the layout: send it
                if (!askingForLayout) break;
                TextFile layout, route;
                {
                    std::lock_guard<std::mutex> l(mx_);
                    layout = layout_;
                    route = route_;
                }
                sendTextFile(layout, '2', 0, route.name.empty() ? nullptr : &route);
                break;
            }
            case '5':
                sendBusImage();
                break;
            case '6':
                sendStatus();
                break;
            case '7':
                sendBlockStates();
                break;
            case '8':
                sendButtonStates();
                break;
            case '9':
                sendTimetableName();
                break;
            default:
                break;
        }
    } else if (static_cast<uint8_t>(m[0]) >= 20 && static_cast<uint8_t>(m[0]) <= 28) {
        std::lock_guard<std::mutex> l(mx_);
        // Code 23 is bus 3. Without the check of the address, 120 on bus 0 would land on entry
        // 120, which is address 8 of bus 1.
        const int bus = static_cast<uint8_t>(m[0]) - 20, address = static_cast<uint8_t>(m[1]);
        if (keepBusReports_ && address < 112)
            bus_[static_cast<size_t>(bus * 112 + address)] = static_cast<uint8_t>(m[2]);
    } else if (m[0] == 'D') {
        // These three only queue a task, so the transfer starts on the next pass of run() and not
        // inside this call.
        if (m[1] == 1) announceLayout();
        if (m[1] == 3) announceTimetable();
        if (m[1] == 5) sendLocoDb();
    } else if (m[0] == 'r' && m[2] == 3) {
        // A release (an SX1 controller's has the SX1 form of address 3; taken as the release).
        std::lock_guard<std::mutex> l(mx_);
        // This branch must stand before the one for SX1 bytes: an SX1 controller's release also
        // has 0 in byte 1 and would be stored as a loco's byte there.
        putOns_.erase(static_cast<uint8_t>(m[5]));
    } else if (m[0] == 'r' && m[1] == 0) {
        // An SX1 loco's byte (address, byte): the server puts it on bus 0 too.
        std::lock_guard<std::mutex> l(mx_);
        const int address = static_cast<uint8_t>(m[2]);
        if (keepBusReports_ && address < 112) bus_[static_cast<size_t>(address)] = static_cast<uint8_t>(m[3]);
    } else if (m[0] == 'r' && m[1] == 1 && m[2] == 10) {
        std::lock_guard<std::mutex> l(mx_);
        // Controller in byte 5, address in byte 4; putting on another loco replaces the
        // controller's former one.
        putOns_[static_cast<uint8_t>(m[5])] = static_cast<uint8_t>(m[4]);
    } else if (static_cast<uint8_t>(m[0]) == 'r' && m[2] == 1) {
        // A slot log-in (system, loco index at 3, controller at 5): the next free slot is
        // assigned, the loco standing with its light off.
        int slot;
        {
            std::lock_guard<std::mutex> l(mx_);
            if (!answerSlotLogIns_) return;
            // The number only counts up: a release does not give it back, and a log-in left
            // unanswered uses none.
            slot = nextSlot_++;
        }
        sendSlotAssigned(static_cast<uint8_t>(m[1]), get16(m, 3), get16(m, 5), slot, 0, 0, 0, 0);
    }
}

void ServerPeer::sendLogin() {
    Msg m = newMsg('Y');
    m[1] = '1';
    {
        std::lock_guard<std::mutex> l(mx_);
        // Length of the layout's name in byte 2, its date in bytes 3 to 6, the number of locos in
        // byte 7, the name itself from byte 11. A count taken from the records wraps at 256, so
        // 300 records give 44.
        m[2] = static_cast<char>(layout_.name.size());
        put32(m, 3, layout_.modified);
        m[7] =
            static_cast<char>(locoCountByte_ >= 0 ? locoCountByte_ : static_cast<int>(locoDb_.size() % 256));
        std::memcpy(&m[11], layout_.name.data(), layout_.name.size());
    }
    write(m);
}

void ServerPeer::sendBusImage() {
    Msg m = newMsg('Y');
    // The same two first bytes as the log-in answer; nothing else in the message tells them apart,
    // only what the desk asked before.
    m[1] = '1';
    {
        std::lock_guard<std::mutex> l(mx_);
        // Address a of bus b stands at byte 2 + b * 112 + a, so bus 1 begins at byte 114.
        std::memcpy(&m[2], bus_.data(), bus_.size());
    }
    write(m);
}

void ServerPeer::sendStatus() {
    Msg m = newMsg(19);
    {
        std::lock_guard<std::mutex> l(mx_);
        m[1] = static_cast<char>(power_);
        m[2] = static_cast<char>(timetableOn_);
        m[3] = static_cast<char>(signalsFollow_);
    }
    write(m);
}

void ServerPeer::sendTimetableName() {
    Msg m = newMsg('Y');
    m[1] = '9';
    {
        std::lock_guard<std::mutex> l(mx_);
        m[2] = static_cast<char>(runningTimetable_.size());
        std::memcpy(&m[3], runningTimetable_.data(), runningTimetable_.size());
    }
    write(m);
}

void ServerPeer::sendBlockStates() {
    std::map<int, std::pair<int, std::string>> blocks;
    {
        std::lock_guard<std::mutex> l(mx_);
        blocks = blocks_;
    }
    // The map is sorted, so its last key is the highest block.
    int maxBlock = blocks.empty() ? 0 : blocks.rbegin()->first;
    // Each message covers 50 numbers after s. With 70 as the highest block two go out, for 1 to 50
    // and 51 to 100; block 53 is then i = 3 of the second and begins at byte 27. Numbers without a
    // block stay 0.
    for (int s = 0; s < maxBlock; s += 50) {
        Msg m = newMsg('E');
        put16(m, 1, s);
        for (int i = 1; i <= 50; ++i) {
            auto it = blocks.find(s + i);
            if (it == blocks.end()) continue;
            const int pos = 3 + 12 * (i - 1);
            // One byte of state and up to ten of text; the twelfth byte of an entry stays 0.
            m[pos] = static_cast<char>(it->second.first);
            std::memcpy(&m[pos + 1], it->second.second.data(),
                        std::min<size_t>(10, it->second.second.size()));
        }
        write(m);
    }
    // The start number 2555 marks the end. It is sent even when there are no blocks, so the desk
    // gets an answer in any case.
    Msg end = newMsg('E');
    put16(end, 1, 2555);
    write(end);
}

void ServerPeer::sendButtonStates() {
    std::map<int, int> buttons, leds;
    {
        std::lock_guard<std::mutex> l(mx_);
        buttons = buttons_;
        leds = leds_;
    }
    auto kind = [this](char code, const std::map<int, int>& states) {
        int maxN = states.empty() ? 0 : states.rbegin()->first;
        // Each message covers 1000 numbers from s on: button 1005 goes into the second one, with s
        // = 1001, at byte 7. The last number stands at byte 1002 and so fits.
        for (int s = 1; s <= maxN; s += 1000) {
            Msg m = newMsg(static_cast<uint8_t>(code));
            put16(m, 1, s);
            for (auto& [n, st] : states)
                if (n >= s && n < s + 1000) m[3 + n - s] = static_cast<char>(st);
            write(m);
        }
        Msg end = newMsg(static_cast<uint8_t>(code));
        put16(end, 1, 25555);
        write(end);
    };
    kind('U', buttons);
    Msg c = newMsg('c');
    {
        std::lock_guard<std::mutex> l(mx_);
        for (int k = 0; k < 9; ++k) {
            // Pairs of port and state: port 3 stands in byte 5, its state in byte 6.
            c[1 + 2 * k] = static_cast<char>(k + 1);
            c[2 + 2 * k] = static_cast<char>(ports_[static_cast<size_t>(k + 1)]);
        }
    }
    write(c);
    kind('M', leds);
}

// One line goes out as "<len>!<line>!"; the next only after the desk's acknowledgement.
void ServerPeer::sendTextFile(const TextFile& f, char ack, int mode, const TextFile* route) {
    // A cut transfer: after the lines it was to send, the link drops without a word.
    const auto cut = [this] {
        // Asked before each line and before the end lines of a layout and its route, which count
        // as lines too. For a layout of five lines, 5 drops the link before "S-ENDE" and 6 before
        // the route's first line.
        if (linesUntilCut_ < 0) return false;
        if (linesUntilCut_-- > 0) return false;
        closeClient();
        return true;
    };
    auto sendLine = [&](const std::string& line) -> bool {
        if (cut()) return false;
        // The length counts both marks: the line "Hallo" goes out as "7!Hallo!".
        const std::string framed = "!" + line + "!";
        if (!write(std::to_string(framed.size()) + framed)) return false;
        Msg a;
        const auto acknowledged = [ack](const Msg& m) { return isY(m, ack); };
        // A lost link, a stop or too long a wait ends the transfer here, and the end line is then
        // never sent.
        if (!awaitAnswer(a, acknowledged, kAnswerWaitMs)) return false;
        ++acks_;
        return true;
    };
    for (const auto& line : f.lines)
        if (!sendLine(line)) return;
    const std::string dates = std::to_string(f.created) + "!" + std::to_string(f.modified);
    // A timetable: its end line waits for no acknowledgement and nothing follows it.
    if (mode == 1) {
        const std::string end = "!P-ENDE!" + dates + "  !";
        write(std::to_string(end.size()) + end);
        return;
    }
    if (cut()) return;
    if (route == nullptr) {
        // This end line has no length in front, so only the pause after it keeps the next bytes
        // from being read as part of it.
        write("!S-ENDE!" + dates + "! !");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return;
    }
    // The end line names the route, whose lines follow with the same acknowledgement; "F-ENDE"
    // closes them, with the layout's dates once more.
    const std::string end = "!S-ENDE!" + dates + "!" + route->name + "!";
    write(std::to_string(end.size()) + end);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const auto& line : route->lines)
        if (!sendLine(line)) return;
    if (cut()) return;
    const std::string fend = "!F-ENDE!" + dates + "  !";
    write(std::to_string(fend.size()) + fend);
}

void ServerPeer::sendLocoDbNow() {
    std::vector<std::string> recs;
    {
        std::lock_guard<std::mutex> l(mx_);
        recs = locoDb_;
    }
    Msg start = newMsg('D');
    start[1] = 14;
    start[3] = static_cast<char>(recs.size());
    write(start);
    Msg a;
    const auto answerTo = [](int sub) {
        return [sub](const Msg& m) { return m[0] == 'D' && static_cast<uint8_t>(m[1]) == sub; };
    };
    // The desk answers the start with sub-code 24 and takes the records only if byte 2 is 1; no
    // record is sent before that.
    if (!awaitAnswer(a, answerTo(24), kAnswerWaitMs) || a[2] != 1) return;  // refused
    for (size_t i = 0; i < recs.size(); ++i) {
        Msg m = newMsg('D');
        m[1] = 15;
        m[2] = 1;
        m[3] = static_cast<char>(i);
        // The record begins at byte 10, which leaves 1014 bytes; a longer one is cut there.
        std::memcpy(&m[10], recs[i].data(), std::min<size_t>(1014, recs[i].size()));
        write(m);
        if (!awaitAnswer(a, answerTo(25), kAnswerWaitMs)) return;
    }
    Msg end = newMsg('D');
    end[1] = 15;
    // 255 stands where the records have 1 and marks the end; this message waits for no answer.
    end[2] = static_cast<char>(255);
    end[3] = 1;
    put32(end, 4, 1700000000);
    write(end);
}

}  // namespace testpeer
