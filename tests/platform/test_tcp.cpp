/*
 * Exercises the TCP client against real sockets on the loopback interface. The connection tests
 * open a listener on a port the kernel picks and, where an answer is needed, run the peer on a
 * thread that accepts one connection and plays a short script. That thread uses the listener by
 * reference, so it has to be joined before the listener goes out of scope.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/tcp.h"

using namespace plat;

namespace {

// A listening socket on 127.0.0.1 with an ephemeral port.
struct Listener {
    int fd = -1;
    // In host byte order; rawConnect converts it back with htons.
    uint16_t port = 0;
    explicit Listener(int backlog = 4) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still 0 from the zero-initialised struct, which asks the kernel for any free
        // port.
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, backlog);
        socklen_t len = sizeof a;
        // The chosen port is known only after bind, so the address is read back into the same
        // struct.
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { close(fd); }
    // Blocks until a client connects. The caller owns the returned descriptor and must close it.
    int acceptOne() { return accept(fd, nullptr, nullptr); }
};

// Starts a handshake without waiting for it: on a non-blocking socket connect returns at once, so
// an unanswered attempt cannot hold up the test. The caller closes the descriptor.
int rawConnect(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return s;
}

}  // namespace

TEST(Tcp, RefusedWhenNobodyListens) {
    uint16_t port;
    {
        Listener l;
        port = l.port;
    }  // closed again: the port is free
    TcpClient c;
    EXPECT_EQ(c.connect("127.0.0.1", port, 1000), TcpStatus::Refused);
    EXPECT_FALSE(c.isOpen());
    // Starts at 1 so that the check for 0 below proves receive sets it even when it reports
    // Closed.
    size_t got = 1;
    char buf[4];
    EXPECT_EQ(c.receive(buf, sizeof buf, 0, 4, got), TcpStatus::Closed);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(c.bytesWaiting(), -1);
    EXPECT_EQ(c.send("x"), TcpStatus::Closed);
}

TEST(Tcp, ConnectTimesOutWhenTheBacklogIsFull) {
    // A listener that never accepts: once its queue is full, further handshakes go unanswered.
    Listener l(0);
    std::vector<int> fillers;
    // Linux queues a connection even with a backlog of 0, so several fillers are used instead of
    // one.
    for (int i = 0; i < 4; ++i) fillers.push_back(rawConnect(l.port));
    // rawConnect does not wait, so the handshakes get time to fill the queue first.
    sleepMs(50);
    TcpClient c;
    const auto t0 = std::chrono::steady_clock::now();
    const TcpStatus st = c.connect("127.0.0.1", l.port, 300);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    for (int f : fillers) close(f);
    EXPECT_EQ(st, TcpStatus::TimedOut);
    // The lower bound shows that the 300 ms were really waited for, with 50 ms of slack; the upper
    // one that the system's far longer connect time-out did not apply.
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 2000);
}

TEST(Tcp, MessageArrivingInPiecesAndPeerClose) {
    Listener l;
    std::thread peer([&] {
        int s = l.acceptOne();
        char in[16] = {};
        ssize_t n = recv(s, in, sizeof in, 0);
        if (n == 5 && std::memcmp(in, "LOGIN", 5) == 0) {
            send(s, "HAL", 3, 0);
            // TCP keeps no message boundaries; the pause stops both sends from arriving as one
            // piece.
            sleepMs(80);
            send(s, "LO\r\n", 4, 0);
            // Holds the connection open while the client checks its time-out and its polling
            // receive.
            sleepMs(80);
        }
        close(s);
    });

    TcpClient c;
    ASSERT_EQ(c.connect("127.0.0.1", l.port, 1000), TcpStatus::Ok);
    EXPECT_EQ(c.bytesWaiting(), 0);
    ASSERT_EQ(c.send("LOGIN"), TcpStatus::Ok);

    // Gather the pieces into one buffer at growing offsets, as the link's receiver does.
    char buf[8] = {};
    size_t have = 0;
    int pieces = 0;
    // 7 is "HAL" plus "LO\r\n". If the first piece brings 3 bytes, the next call writes at offset
    // 3 and asks for 4.
    while (have < 7) {
        size_t got = 0;
        ASSERT_EQ(c.receive(buf, sizeof buf, have, 7 - have, got, 1000), TcpStatus::Ok);
        ASSERT_GT(got, 0u);
        have += got;
        ++pieces;
    }
    EXPECT_EQ(std::string(buf, have), "HALLO\r\n");
    EXPECT_GE(pieces, 2);

    // Nothing more comes: a receive with a time-out says so.
    size_t got = 0;
    EXPECT_EQ(c.receive(buf, sizeof buf, 0, 8, got, 20), TcpStatus::TimedOut);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(c.receive(buf, sizeof buf, 0, 8, got, 0), TcpStatus::Ok);  // polling: nothing yet
    EXPECT_EQ(got, 0u);

    peer.join();  // the peer has closed
    // -1 means the connection is gone, while 0 above meant open with nothing to read.
    EXPECT_EQ(c.bytesWaiting(), -1);
    EXPECT_EQ(c.status(), TcpStatus::Closed);
    EXPECT_EQ(c.receive(buf, sizeof buf, 0, 8, got, 100), TcpStatus::Closed);
    c.close();
    EXPECT_FALSE(c.isOpen());
}

TEST(Tcp, ReceiveNeverWritesPastTheBuffer) {
    Listener l;
    std::thread peer([&] {
        int s = l.acceptOne();
        send(s, "0123456789", 10, 0);
        sleepMs(100);
        close(s);
    });
    TcpClient c;
    ASSERT_EQ(c.connect("localhost", l.port, 1000), TcpStatus::Ok);
    char buf[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    size_t got = 0;
    // Room for 2 bytes at offset 4, although 1024 are asked for.
    ASSERT_EQ(c.receive(buf, sizeof buf, 4, 1024, got, 1000), TcpStatus::Ok);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(buf, 6), "abcd01");
    EXPECT_EQ(c.receive(buf, sizeof buf, 7, 1, got), TcpStatus::Failed);  // offset beyond the end
    EXPECT_EQ(got, 0u);
    while (c.bytesWaiting() < 8) sleepMs(1);
    // 10 sent less 2 received: the refused call before took nothing from the stream.
    EXPECT_EQ(c.bytesWaiting(), 8);
    peer.join();
}

// The link sends reports on the window thread while the worker receives on the same client:
// the two directions must not disturb each other's data or status.
TEST(Tcp, SendAndReceiveOnTwoThreadsAtOnce) {
    Listener l;
    constexpr int kCount = 300, kSize = 16;
    std::thread peer([&] {
        int s = l.acceptOne();
        // Echo everything back until the client closes.
        char in[256];
        for (;;) {
            const ssize_t n = recv(s, in, sizeof in, 0);
            if (n <= 0) break;
            for (ssize_t off = 0; off < n;) {
                // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a
                // broken connection into an error return, where SIGPIPE would end the test
                // process.
                const ssize_t w = send(s, in + off, static_cast<size_t>(n - off), MSG_NOSIGNAL);
                if (w <= 0) break;
                off += w;
            }
        }
        close(s);
    });
    TcpClient c;
    ASSERT_EQ(c.connect("127.0.0.1", l.port, 1000), TcpStatus::Ok);
    auto message = [](int i) {
        std::string m = "msg" + std::to_string(i);
        // Message 7 becomes "msg7" and 12 dots. The longest, "msg299", has 6 characters, so none
        // is cut.
        m.resize(kSize, '.');
        return m;
    };
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) {
            if (c.send(message(i), 2000) != TcpStatus::Ok) return;
            if (i % 16 == 0) sleepMs(1);  // let the receiver in between the sends
        }
    });
    std::string got;
    // Lost data then ends in a failed comparison, not an endless loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<char> buf(kCount * kSize);
    while (got.size() < buf.size() && std::chrono::steady_clock::now() < end) {
        if (c.bytesWaiting() <= 0) {
            sleepMs(1);
            continue;
        }
        size_t n = 0;
        const TcpStatus st = c.receive(buf.data(), buf.size(), got.size(), buf.size() - got.size(), n, 10);
        if (st != TcpStatus::Ok && st != TcpStatus::TimedOut) break;
        // receive wrote the piece at offset got.size(), so it is copied from there before got
        // grows.
        got.append(buf.data() + got.size(), n);
    }
    sender.join();
    std::string want;
    for (int i = 0; i < kCount; ++i) want += message(i);
    EXPECT_EQ(got, want);
    // Closing ends the peer's echo loop, as its recv then returns 0 or an error; joining first
    // would wait forever.
    c.close();
    peer.join();
}

TEST(Tcp, LocalNames) {
    EXPECT_TRUE(networkStart());
    EXPECT_FALSE(localHostName().empty());
    in_addr a{};
    // inet_pton returns 1 only for a well-formed dotted IPv4 address.
    EXPECT_EQ(inet_pton(AF_INET, localFirstAddress().c_str(), &a), 1);
}
