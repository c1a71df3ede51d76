// TCP client on POSIX sockets, used from the calling thread: no event loop needed. One
// thread may send while another receives (the desk's reports go out on the window thread
// while the worker receives); connect and close must not overlap any other call.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

enum class TcpStatus {
    Ok,
    NoNetwork,     // the network service could not start
    HostNotFound,  // name does not resolve
    Refused,       // nobody listens at host:port
    TimedOut,      // connect or receive time-out passed
    Closed,        // the peer closed the connection (or it was never open)
    Failed         // any other socket error
};
const char* tcpStatusText(TcpStatus status);

// Tests: the next `count` sends of any client fail, as a connection broken on the way would make
// them fail (nothing goes out).
void failNextTcpSendsForTest(int count);

// Starts the network service. Nothing to start on POSIX: always true.
bool networkStart();
// This computer's host name.
std::string localHostName();
// First non-loopback IPv4 address as dotted text; "127.0.0.1" when there is none.
std::string localFirstAddress();

class TcpClient {
  public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Connects by host name or dotted address; gives up after timeoutMs.
    TcpStatus connect(const std::string& host, uint16_t port, int timeoutMs);
    bool isOpen() const { return fd_.load() >= 0; }

    // Sends every byte (blocking up to timeoutMs for a full send buffer).
    TcpStatus send(const void* data, size_t size, int timeoutMs = 5000);
    TcpStatus send(const std::string& bytes, int timeoutMs = 5000) {
        return send(bytes.data(), bytes.size(), timeoutMs);
    }

    // Bytes that can be read now without waiting; -1 when the peer has closed the
    // connection (and nothing is left to read) or the connection is not open.
    int64_t bytesWaiting();

    // Receives up to maxBytes into buffer[offset..], never past bufferSize. Waits up to
    // timeoutMs for the first byte (0: do not wait). `received` is set to the count read.
    // Ok with received == 0 means nothing arrived yet (timeoutMs 0).
    TcpStatus receive(char* buffer, size_t bufferSize, size_t offset, size_t maxBytes, size_t& received,
                      int timeoutMs = 0);

    // The peer has closed its side (or an error ended the connection), also while bytes it sent
    // before still wait to be read; true when the connection is not open. Never waits.
    bool peerClosed();

    void close();
    // Status of the last operation, whichever thread made it; each call also returns its own.
    TcpStatus status() const { return status_.load(); }

  private:
    // Atomic because a sending and a receiving thread both write the status, and isOpen() is
    // asked without the caller's connection lock.
    std::atomic<int> fd_{-1};
    std::atomic<TcpStatus> status_{TcpStatus::Closed};
};

}  // namespace plat
