/*
 * Fetches one address into memory through a local event loop and writes it to disk only after a
 * complete answer with status 200. The same address check guards the first request and each
 * redirect target, so a server cannot lead the transfer to an address the caller could not have
 * given. The hook and the stall limit are unlocked globals, which is why they belong to the GUI
 * thread.
 */
#include "platform/download.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/files.h"

namespace plat {

namespace {
bool loopbackHost(const QString& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}

bool allowed(const QUrl& u) {
    if (!u.isValid() || u.host().isEmpty()) return false;
    if (u.scheme() == "https") return true;
    return u.scheme() == "http" && loopbackHost(u.host());
}
}  // namespace

namespace {
std::function<bool()> g_networkConnectedHook;  // GUI thread only
constexpr int kStallLimitMs = 60000;
int g_stallLimitMs = kStallLimitMs;  // GUI thread only
}  // namespace

void setDownloadStallLimit(int ms) {
    g_stallLimitMs = ms > 0 ? ms : kStallLimitMs;
}

void setNetworkConnectedHook(std::function<bool()> hook) {
    g_networkConnectedHook = std::move(hook);
}

bool addressOnThisComputer(const std::string& url) {
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    return u.isValid() && !u.host().isEmpty() && loopbackHost(u.host());
}

bool networkConnected() {
    if (g_networkConnectedHook) return g_networkConnectedHook();
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        // An interface must be both up (enabled) and running (resources allocated); this tells
        // nothing about whether a particular server can be reached.
        const auto f = i.flags();
        if ((f & QNetworkInterface::IsUp) && (f & QNetworkInterface::IsRunning) &&
            !(f & QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

bool downloadAddressAllowed(const std::string& url) {
    return allowed(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

bool downloadFile(const std::string& url, const std::string& target, std::string* error, int stallMs) {
    if (stallMs <= 0) stallMs = g_stallLimitMs;
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    if (!allowed(u)) {
        if (error) *error = "address refused";
        return false;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(u);
    // Redirects are followed by hand below, each checked like the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QUrl current = u;
    // At most five requests are sent, so four redirects are followed; when the fifth answer is a
    // redirect too, the loop ends with "too many redirects".
    for (int hop = 0; hop < 5; ++hop) {
        request.setUrl(current);
        QNetworkReply* reply = manager.get(request);
        // The user's input waits for the loop after the download; a transfer fails only once
        // nothing has come for the stall limit, however long it takes as a whole.
        QEventLoop loop;
        QTimer stall;
        stall.setSingleShot(true);
        bool stalled = false;
        // Aborting makes the reply emit finished, which ends the loop below with an error set; the
        // flag lets the message name the stall instead of a cancelled operation.
        QObject::connect(&stall, &QTimer::timeout, reply, [reply, &stalled] {
            stalled = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &stall,
                         [&stall, stallMs] { stall.start(stallMs); });
        QObject::connect(reply, &QIODevice::readyRead, &stall, [&stall, stallMs] { stall.start(stallMs); });
        // Started before anything has arrived, so connecting and waiting for the headers count
        // against the limit too; headers and each piece of data start it afresh.
        stall.start(stallMs);
        // A reply that is already finished will not emit the signal again, and the loop would then
        // never quit.
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Qt reports 4xx and 5xx answers as errors, so they leave here; the later status check
        // catches the other answers, such as 204.
        if (reply->error() != QNetworkReply::NoError) {
            if (error)
                *error = stalled ? "no data for " + std::to_string(stallMs) + " ms"
                                 : reply->errorString().toStdString();
            reply->deleteLater();
            return false;
        }
        if (status >= 300 && status < 400) {
            const QUrl next =
                current.resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
            reply->deleteLater();
            if (!allowed(next)) {
                if (error) *error = "redirect refused";
                return false;
            }
            current = next;
            continue;
        }
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (status != 200) {
            if (error) *error = "HTTP status " + std::to_string(status);
            return false;
        }
        if (writeBytes(target, body.toStdString()) != FileStatus::Ok) {
            if (error) *error = "cannot write " + target;
            return false;
        }
        return true;
    }
    if (error) *error = "too many redirects";
    return false;
}

}  // namespace plat
