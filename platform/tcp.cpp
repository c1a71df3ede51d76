/*
 * Runs a TCP connection over a non-blocking socket and does its waiting in poll() against a
 * steady-clock deadline, so an operation cut short and resumed does not start its time-out afresh.
 * A successful connect stores the descriptor in fd_, the other calls load it from there, and close
 * swaps it for -1, which reads as not open. System errors pass through statusFromErrno or become a
 * fixed status, kept in status_ as well as returned. The free functions give the computer's own
 * name and address, and a shared counter lets tests make sends fail.
 */
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

namespace plat {

namespace {

// Whole milliseconds left, rounded down and held within 0..INT_MAX for poll(), where a negative
// time-out would mean waiting for ever.
int remainingMs(std::chrono::steady_clock::time_point until) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Waits for `events` on fd until the deadline; >0 ready, 0 time-out, <0 error.
int waitFor(int fd, short events, std::chrono::steady_clock::time_point until) {
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, remainingMs(until));
        // A signal is no result: the wait resumes with the time left recomputed, so repeated
        // signals cannot stretch the deadline.
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

TcpStatus statusFromErrno(int err) {
    switch (err) {
        case ECONNREFUSED:
            return TcpStatus::Refused;
        case ETIMEDOUT:
            return TcpStatus::TimedOut;
        case ECONNRESET:
        case EPIPE:
        case ENOTCONN:
            return TcpStatus::Closed;
        // Codes not listed, such as EHOSTUNREACH, are reported as Failed.
        default:
            return TcpStatus::Failed;
    }
}

}  // namespace

const char* tcpStatusText(TcpStatus status) {
    switch (status) {
        case TcpStatus::Ok:
            return "ok";
        case TcpStatus::NoNetwork:
            return "no network";
        case TcpStatus::HostNotFound:
            return "host not found";
        case TcpStatus::Refused:
            return "connection refused";
        case TcpStatus::TimedOut:
            return "timed out";
        case TcpStatus::Closed:
            return "connection closed";
        case TcpStatus::Failed:
            return "network error";
    }
    return "network error";
}

bool networkStart() {
    return true;
}

std::string localHostName() {
    char buf[256] = {};
    // The last byte stays outside the length passed, so the zeroed buffer remains terminated even
    // when the name is cut.
    if (::gethostname(buf, sizeof buf - 1) != 0) return "localhost";
    return buf;
}

std::string localFirstAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "127.0.0.1";
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface may have no address at all, so the pointer is tested before its family is
        // read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found = text;
    }
    ::freeifaddrs(list);
    return found.empty() ? "127.0.0.1" : found;
}

TcpClient::~TcpClient() {
    close();
}

TcpStatus TcpClient::connect(const std::string& host, uint16_t port, int timeoutMs) {
    // Gives up an earlier connection first, or its descriptor would leak when fd_ is overwritten.
    close();
    // One deadline covers all addresses of the host, and the time the name lookup takes counts
    // against it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res)
        return status_ = TcpStatus::HostNotFound;

    TcpStatus result = TcpStatus::Failed;
    for (addrinfo* a = res; a; a = a->ai_next) {
        // Being non-blocking, connect() returns at once with EINPROGRESS and the wait can be
        // bounded. SOCK_CLOEXEC keeps the descriptor out of programs started by exec.
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        int err = r == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            int w = waitFor(fd, POLLOUT, until);
            if (w == 0) {
                err = ETIMEDOUT;
            } else if (w < 0) {
                err = errno;
            } else {
                // Writable only means that the attempt has ended. SO_ERROR tells how: 0 is
                // connected, otherwise err receives the reason.
                socklen_t len = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            }
        }
        if (err == 0) {
            // Small messages go out at once instead of being held back to be merged with later
            // ones.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // From here the client owns the descriptor; the break skips the ::close below, which
            // is for failed attempts.
            fd_ = fd;
            result = TcpStatus::Ok;
            break;
        }
        ::close(fd);
        // When no address works, the caller gets the status of the last one tried.
        result = statusFromErrno(err);
        if (remainingMs(until) == 0) break;
    }
    ::freeaddrinfo(res);
    return status_ = result;
}

namespace {
// Shared by all clients, and atomic because sends may run on several threads.
std::atomic<int> sendsToFail{0};
}  // namespace

void failNextTcpSendsForTest(int count) {
    sendsToFail = count;
}

TcpStatus TcpClient::send(const void* data, size_t size, int timeoutMs) {
    const int fd = fd_.load();
    if (fd < 0) return status_ = TcpStatus::Closed;
    // Each failing send takes exactly one from the counter: a lost exchange reloads n and tries
    // again. With a count of 2, two sends fail and the third goes out. A client that is not open
    // uses none up.
    for (int n = sendsToFail.load(); n > 0;)
        if (sendsToFail.compare_exchange_weak(n, n - 1)) return status_ = TcpStatus::Failed;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // The kernel may take only part: of 10 bytes it accepts 6, p moves on by 6 and 4 remain.
        // After an error or time-out, some bytes may thus already be out. MSG_NOSIGNAL turns the
        // SIGPIPE of a broken connection into EPIPE, which becomes Closed.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int w = waitFor(fd, POLLOUT, until);
            if (w == 0) return status_ = TcpStatus::TimedOut;
            if (w < 0) return status_ = TcpStatus::Failed;
            continue;
        }
        return status_ = statusFromErrno(errno);
    }
    return status_ = TcpStatus::Ok;
}

int64_t TcpClient::bytesWaiting() {
    const int fd = fd_.load();
    if (fd < 0) {
        status_ = TcpStatus::Closed;
        return -1;
    }
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0) {
        status_ = TcpStatus::Failed;
        return -1;
    }
    if (n > 0) return n;
    // Nothing buffered: tell an idle connection from one the peer has closed.
    char c;
    // MSG_PEEK leaves the byte in place for receive. A result of 0 is the peer's orderly close,
    // EAGAIN an idle connection.
    ssize_t r = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r == 0) {
        status_ = TcpStatus::Closed;
        return -1;
    }
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        status_ = statusFromErrno(errno);
        return -1;
    }
    // A byte that arrived after the ioctl counts as 1.
    return r > 0 ? r : 0;
}

TcpStatus TcpClient::receive(char* buffer, size_t bufferSize, size_t offset, size_t maxBytes,
                             size_t& received, int timeoutMs) {
    received = 0;
    const int fd = fd_.load();
    if (fd < 0) return status_ = TcpStatus::Closed;
    // The offset must be checked before the subtraction below, which would wrap round to a huge
    // size.
    if (!buffer || offset > bufferSize) return status_ = TcpStatus::Failed;
    // With bufferSize 100, offset 90 and maxBytes 50 the room is 10.
    const size_t room = std::min(maxBytes, bufferSize - offset);
    // Asking recv() for 0 bytes could return 0, which would be taken for a closed connection.
    if (room == 0) return status_ = TcpStatus::Ok;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // Reads before waiting, so bytes already there are delivered even with a time-out of 0.
        ssize_t n = ::recv(fd, buffer + offset, room, MSG_DONTWAIT);
        if (n > 0) {
            received = static_cast<size_t>(n);
            return status_ = TcpStatus::Ok;
        }
        if (n == 0) return status_ = TcpStatus::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return status_ = statusFromErrno(errno);
        if (timeoutMs <= 0) return status_ = TcpStatus::Ok;
        int w = waitFor(fd, POLLIN, until);
        if (w == 0) return status_ = TcpStatus::TimedOut;
        if (w < 0) return status_ = TcpStatus::Failed;
    }
}

bool TcpClient::peerClosed() {
    const int fd = fd_.load();
    if (fd < 0) return true;
    // Asks without reading, so waiting bytes stay for receive. POLLRDHUP reports that the peer has
    // shut down its sending side; the error events tested below come unasked.
    pollfd p{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    int r = 0;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return true;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TcpClient::close() {
    // Taking the descriptor and marking the client closed is one step, so a repeated close finds
    // -1 and does not close a number the system may have given out again.
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
    status_ = TcpStatus::Closed;
}

}  // namespace plat
