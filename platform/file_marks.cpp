/*
 * Stores a regular file's size and modification time as text in an extended attribute, and later
 * compares that text with one built afresh. Both directions use markText, so its format must stay
 * the same for existing marks to match.
 */
#include "platform/file_marks.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/paths.h"

namespace plat {

namespace {
std::mutex g_lock;
std::string g_attr = "user.rxvelon.backup";

std::string attrName() {
    std::lock_guard<std::mutex> l(g_lock);
    return g_attr;
}

bool unsupported(int err) {
    return err == ENOTSUP || err == EOPNOTSUPP;
}

bool markText(const std::string& path, std::string& text) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // 12 bytes modified at 5 s and 7 ns give "12:5.7"; the nanoseconds are not padded, as the text
    // is only compared, never parsed.
    text = std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
    return true;
}
}  // namespace

BackupMark backupMarkState(const std::string& file) {
    const std::string path = resolvePath(file);
    std::string want;
    if (!markText(path, want)) return BackupMark::Changed;
    char buf[96];
    // Three 64-bit numbers and two separators fit in the buffer; a longer attribute fails with
    // ERANGE and so counts as Changed.
    const ssize_t n = ::lgetxattr(path.c_str(), attrName().c_str(), buf, sizeof buf);
    if (n < 0) return unsupported(errno) ? BackupMark::Unsupported : BackupMark::Changed;
    return std::string(buf, size_t(n)) == want ? BackupMark::Unchanged : BackupMark::Changed;
}

BackupMark setBackupMark(const std::string& file) {
    const std::string path = resolvePath(file);
    std::string mark;
    if (!markText(path, mark)) return BackupMark::Changed;
    // Writing an attribute leaves the modification time alone, so the mark does not invalidate
    // itself.
    if (::lsetxattr(path.c_str(), attrName().c_str(), mark.data(), mark.size(), 0) != 0)
        return unsupported(errno) ? BackupMark::Unsupported : BackupMark::Changed;
    return BackupMark::Unchanged;
}

void setBackupMarkName(const std::string& name) {
    std::lock_guard<std::mutex> l(g_lock);
    g_attr = name;
}

}  // namespace plat
