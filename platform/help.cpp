#include "platform/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QThread>
#include <QUrl>
#include <mutex>

#include "platform/paths.h"
#include "platform/threads.h"

namespace plat {

namespace {
std::mutex g_mutex;
std::function<bool(const std::string&)> g_opener;

std::string absolute(const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    return currentFolder() + "/" + p;
}
}  // namespace

void setHelpOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opener = std::move(opener);
}

bool openHelpFile(const std::string& path) {
    const std::string resolved = resolvePath(path);
    // A folder is accepted too: one language has no help file and opens the help folder.
    if (resolved.empty() || (!fileExists(resolved) && !folderExists(resolved))) return false;
    const std::string file = absolute(resolved);

    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        opener = g_opener;
    }
    if (opener) return opener(file);

    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    if (QThread::currentThread() == qApp->thread()) return QDesktopServices::openUrl(url);
    // Other threads hand the request to the GUI thread and do not wait for it.
    queuedCall(qApp, [url] { QDesktopServices::openUrl(url); });
    return true;
}

}  // namespace plat
