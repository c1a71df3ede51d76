/*
 * Checks an address or a folder before passing it on, so what fails the check reaches neither the
 * replaceable opener nor, when none is set, QDesktopServices.
 */
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QUrl>
#include <mutex>

#include "platform/paths.h"

namespace plat {

namespace {
std::mutex g_lock;
std::function<bool(const std::string&)> g_opener;

bool hand(const std::string& what, const QUrl& url) {
    std::function<bool(const std::string&)> opener;
    {
        // The opener is copied under the lock and called after its release, so an opener that
        // itself calls setDesktopOpener does not deadlock on the non-recursive mutex.
        std::lock_guard<std::mutex> l(g_lock);
        opener = g_opener;
    }
    if (opener) return opener(what);
    return QDesktopServices::openUrl(url);
}
}  // namespace

bool openUrl(const std::string& url) {
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    if (!u.isValid() || (u.scheme() != "https" && u.scheme() != "http") || u.host().isEmpty()) return false;
    return hand(url, u);
}

bool openFolder(const std::string& folder) {
    const std::string path = resolvePath(folder);
    if (!folderExists(path)) return false;
    return hand(path, QUrl::fromLocalFile(QString::fromStdString(path)));
}

void setDesktopOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard<std::mutex> l(g_lock);
    g_opener = std::move(opener);
}

}  // namespace plat
