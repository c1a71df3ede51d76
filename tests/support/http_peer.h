// A small HTTP server on 127.0.0.1 (ephemeral port) for the update check: serves fixed
// bodies by path, 404 for anything else, and records the paths asked for. It runs in the
// thread that made it, on Qt's event loop (a waiting download keeps it going).
#pragma once
#include <QByteArray>
#include <QTcpServer>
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
    void forget(const std::string& path);
    const std::vector<std::string>& requests() const { return requests_; }

  private:
    QTcpServer server_;
    std::map<std::string, QByteArray> bodies_;
    std::vector<std::string> requests_;
};

}  // namespace testpeer
