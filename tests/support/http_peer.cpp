#include "tests/support/http_peer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace testpeer {

HttpPeer::HttpPeer() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray head = s->property("head").toByteArray() + s->readAll();
                s->setProperty("head", head);
                if (!head.contains("\r\n\r\n")) return;
                const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
                const std::string path = first.size() > 1 ? first[1].toStdString() : std::string();
                requests_.push_back(path);
                const auto it = bodies_.find(path);
                QByteArray answer;
                if (it == bodies_.end()) {
                    answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                } else {
                    answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             QByteArray::number(it->second.size()) + "\r\nConnection: close\r\n\r\n" +
                             it->second;
                }
                s->write(answer);
                s->disconnectFromHost();
            });
        }
    });
}

HttpPeer::~HttpPeer() {
    server_.close();
}

bool HttpPeer::start() {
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
}

void HttpPeer::forget(const std::string& path) {
    bodies_.erase(path);
}

}  // namespace testpeer
