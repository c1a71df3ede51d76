/*
 * Takes an exclusive lock on a file for the first copy of a program and opens a Qt local socket
 * only once that lock is held, so owning the lock is what entitles a process to the socket path. A
 * later copy fails at the lock and can send a fixed message over the socket, which ends in the
 * holder's callback. The folder override, lock descriptor and server are process-wide and guarded
 * by one mutex.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <cstdlib>
#include <mutex>

namespace plat {

namespace {

std::mutex g_lock;
std::string g_folder;
int g_lockFd = -1;
QPointer<QLocalServer> g_server;

constexpr char kCloseRequest[] = "close\n";

// The default folder, created private when missing; empty when it is not ours and private.
std::string defaultFolder() {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        struct stat st {};
        if (::stat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) return run;
    }
    const std::string folder = "/tmp/rxvelon-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    // The result of mkdir is not needed, since this check decides for a new and an existing folder
    // alike. lstat looks at the entry itself, so a symbolic link is refused, and so is a mode such
    // as 0755 that leaves group or other bits set.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

bool safeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// True when the peer of the accepted connection runs as this user.
bool peerIsSameUser(QLocalSocket* s) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

}  // namespace

void setInstanceFolder(const std::string& folder) {
    std::lock_guard<std::mutex> l(g_lock);
    g_folder = folder;
}

std::string instanceFolder() {
    {
        std::lock_guard<std::mutex> l(g_lock);
        if (!g_folder.empty()) return g_folder;
    }
    return defaultFolder();
}

bool acquireSingleInstance(const std::string& name, std::function<void()> onCloseRequest) {
    // instanceFolder() takes g_lock itself and the mutex is not recursive, so the folder is
    // fetched before locking here.
    const std::string folder = instanceFolder();
    if (folder.empty() || !safeName(name)) return true;  // no private place: run unguarded
    const std::string base = folder + "/" + name;
    std::lock_guard<std::mutex> l(g_lock);
    if (g_lockFd >= 0) return true;
    const int fd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    // The lock belongs to the open descriptor and ends with the process, so a lock file left on
    // disk does not block the next start. LOCK_NB makes a held lock fail at once instead of
    // waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    g_lockFd = fd;
    const QString socketPath = QString::fromStdString(base + ".socket");
    // Only the lock holder gets here, so this cannot remove the live socket of another holder.
    QLocalServer::removeServer(socketPath);  // left over from a copy that crashed
    auto* server = new QLocalServer();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        delete server;
        return true;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, onCloseRequest] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            if (!peerIsSameUser(s)) {
                s->abort();
                s->deleteLater();
                continue;
            }
            QObject::connect(s, &QLocalSocket::readyRead, s, [s, onCloseRequest] {
                // The message may arrive in pieces: three bytes, say, stay in the socket's buffer
                // until all six are there.
                if (s->bytesAvailable() < qint64(sizeof kCloseRequest - 1)) return;
                const QByteArray got = s->read(sizeof kCloseRequest - 1);
                s->disconnectFromServer();
                if (got == kCloseRequest && onCloseRequest) onCloseRequest();
            });
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    g_server = server;
    return true;
}

bool sendCloseRequest(const std::string& name) {
    const std::string folder = instanceFolder();
    if (folder.empty() || !safeName(name)) return false;
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(folder + "/" + name + ".socket"));
    if (!s.waitForConnected(1000)) return false;
    s.write(kCloseRequest, sizeof kCloseRequest - 1);
    const bool ok = s.waitForBytesWritten(1000);
    s.disconnectFromServer();
    return ok;
}

void releaseSingleInstance() {
    std::lock_guard<std::mutex> l(g_lock);
    // The server goes before the lock. Closing it removes the socket path, which a new copy could
    // already be using if the lock were free by then.
    if (g_server) {
        g_server->close();
        delete g_server.data();
    }
    if (g_lockFd >= 0) {
        ::close(g_lockFd);
        g_lockFd = -1;
    }
}

}  // namespace plat
