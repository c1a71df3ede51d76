/*
 * Collects each link's bytes in a property of its socket until the blank line that ends the
 * request head, then looks the path up in the served bodies. An unpaced body goes out in one
 * write; a paced one is handed to `sendPiece`, which sends one part per timer shot and arms the
 * next. The maps are read when a head is complete, so a body must be registered before its request
 * arrives.
 */
#include "tests/support/http_peer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace testpeer {

HttpPeer::HttpPeer() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (s->property("answered").toBool()) return;  // one request per link
                // A head may arrive split over several reads, so the part so far is kept on the
                // socket.
                const QByteArray head = s->property("head").toByteArray() + s->readAll();
                s->setProperty("head", head);
                if (!head.contains("\r\n\r\n")) return;
                // "GET /a HTTP/1.1" yields "/a", so registered paths need their leading slash.
                const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
                const std::string path = first.size() > 1 ? first[1].toStdString() : std::string();
                requests_.push_back(path);
                s->setProperty("answered", true);
                const auto it = bodies_.find(path);
                if (it == bodies_.end()) {
                    s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                    return;
                }
                const QByteArray answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    QByteArray::number(it->second.size()) + "\r\nConnection: close\r\n\r\n";
                const auto pace = paces_.find(path);
                if (pace == paces_.end()) {
                    s->write(answer + it->second);
                    s->disconnectFromHost();
                    return;
                }
                s->write(answer);
                sendPiece(s, it->second, pace->second, 0);
            });
        }
    });
}

// The timer's lambda holds copies of `body` and `pace`, so `serve` or `forget` can change the maps
// during a transfer.
void HttpPeer::sendPiece(QTcpSocket* s, const QByteArray& body, const Pace& pace, int n) {
    // Tested before the piece count: with `silentAfter` equal to `pieces` the whole body arrives,
    // yet the link stays open.
    if (pace.silentAfter >= 0 && n >= pace.silentAfter) return;  // silence, the link held open
    if (n >= pace.pieces) {
        s->disconnectFromHost();
        return;
    }
    QPointer<QTcpSocket> link(s);
    QTimer::singleShot(pace.gapMs, s, [this, link, body, pace, n] {
        if (!link) return;
        // Rounded up so that no tail is lost: 10 bytes in 4 pieces go as 3, 3, 3 and 1.
        const qsizetype size = (body.size() + pace.pieces - 1) / pace.pieces;
        link->write(body.mid(n * size, size));
        sendPiece(link, body, pace, n + 1);
    });
}

HttpPeer::~HttpPeer() {
    server_.close();
}

bool HttpPeer::start() {
    // Port 0 lets the system pick a free one, which `port` reports only after this succeeds.
    return server_.listen(QHostAddress::LocalHost, 0);
}

int HttpPeer::port() const {
    return server_.serverPort();
}

std::string HttpPeer::baseAddress() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/";
}

void HttpPeer::serve(const std::string& path, const QByteArray& body) {
    bodies_[path] = body;
    // Without this a path paced earlier would stay paced.
    paces_.erase(path);
}

void HttpPeer::servePaced(const std::string& path, const QByteArray& body, int pieces, int gapMs,
                          int silentAfter) {
    bodies_[path] = body;
    // At least one piece, since `sendPiece` divides by the count.
    paces_[path] = Pace{std::max(1, pieces), std::max(0, gapMs), silentAfter};
}

void HttpPeer::forget(const std::string& path) {
    bodies_.erase(path);
    paces_.erase(path);
}

}  // namespace testpeer
