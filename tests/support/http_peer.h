// A small HTTP server on 127.0.0.1 (ephemeral port) for the update check: serves fixed
// bodies by path, 404 for anything else, and records the paths asked for. It runs in the
// thread that made it, on Qt's event loop (a waiting download keeps it going).
#pragma once
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>
#include <vector>

namespace testpeer {

class HttpPeer {
  public:
    HttpPeer();
    ~HttpPeer();
    bool start();
    int port() const;
    // "http://127.0.0.1:<port>/"
    std::string baseAddress() const;
    void serve(const std::string& path, const QByteArray& body);
    // Serves `body` in `pieces` parts, one every `gapMs` milliseconds after the head; with
    // `silentAfter` >= 0 only that many parts come, and the link then stays open in silence.
    void servePaced(const std::string& path, const QByteArray& body, int pieces, int gapMs,
                    int silentAfter = -1);
    void forget(const std::string& path);
    const std::vector<std::string>& requests() const { return requests_; }

  private:
    struct Pace {
        int pieces = 1, gapMs = 0, silentAfter = -1;
    };
    void sendPiece(QTcpSocket* s, const QByteArray& body, const Pace& pace, int n);

    QTcpServer server_;
    std::map<std::string, QByteArray> bodies_;
    std::map<std::string, Pace> paces_;
    std::vector<std::string> requests_;
};

}  // namespace testpeer
