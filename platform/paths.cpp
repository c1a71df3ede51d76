/*
 * Turns paths with backslashes, a fixed drive prefix or wrong letter case into paths that match
 * the disk. The file queries and createFolder go through resolvePath, which first calls
 * toPosixPath, which in turn puts baseFolder in place of the prefix. The base folder is the only
 * shared state and is guarded by a mutex. toProgramPath works the other way, and
 * isSafeRelativePath judges the text alone.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/text.h"

namespace plat {

namespace {

std::mutex& baseMutex() {
    static std::mutex m;
    return m;
}
// Touch this only while holding baseMutex(); callers get a copy, not the reference.
std::string& baseRef() {
    static std::string s;
    return s;
}

// lstat does not follow links, so a dangling symbolic link counts as existing.
bool exists(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// Case folding for names on disk: ASCII, plus the Latin-1 letters of UTF-8 (Ä/ä, Ö/ö …),
// which the programs' German names use.
std::string foldName(const std::string& s) {
    std::string out = toLowerAscii(s);
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        unsigned char a = static_cast<unsigned char>(out[i]);
        unsigned char b = static_cast<unsigned char>(out[i + 1]);
        // Ä is C3 84 and becomes C3 A4, which is ä. 97 is the multiplication sign, which has no
        // lower case.
        if (a == 0xC3 && b >= 0x80 && b <= 0x9E && b != 0x97) out[i + 1] = static_cast<char>(b + 0x20);
        if (a >= 0xC0) ++i;
    }
    return out;
}

// The entry of `folder` whose name matches `name` ignoring case; "" when none.
std::string findIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    const std::string want = foldName(name);
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (foldName(n) == want) hits.push_back(n);
    }
    ::closedir(dir);
    if (hits.empty()) return {};
    std::sort(hits.begin(), hits.end());  // deterministic when names differ only in case
    return hits.front();
}

}  // namespace

std::string toPosixPath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    static const std::string fixedBase = "c:/velprojekt_v4_520";
    // The prefix must end the path or be followed by a slash, so a longer folder name that merely
    // starts the same is left alone.
    if (p.size() >= fixedBase.size() && equalsIgnoreCase(p.substr(0, fixedBase.size()), fixedBase) &&
        (p.size() == fixedBase.size() || p[fixedBase.size()] == '/')) {
        std::string base = baseFolder();
        std::string rest = p.substr(fixedBase.size());
        // Base "/srv/" with rest "/a" gives "/srv/a", not a double slash. With an empty rest the
        // slash stays, so a base of "/" does not become empty.
        if (!base.empty() && base.back() == '/' && !rest.empty()) base.pop_back();
        p = base + rest;
    }
    return p;
}

std::string resolvePath(const std::string& path) {
    std::string p = toPosixPath(path);
    // An exact match wins, so the folder scans below run only when the given spelling is not
    // found.
    if (p.empty() || exists(p)) return p;

    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    bool searching = true;
    while (i <= p.size()) {
        size_t slash = p.find('/', i);
        if (slash == std::string::npos) slash = p.size();
        std::string comp = p.substr(i, slash - i);
        const bool last = slash >= p.size();
        if (!comp.empty()) {
            std::string candidate = out + comp;
            // Each component is looked up inside the folder already corrected in `out`. After the
            // first miss the remaining ones are copied as given, so a path about to be created
            // still gets the real spelling of its existing parents.
            if (searching && comp != "." && comp != ".." && !exists(candidate)) {
                std::string hit = findIgnoringCase(out.empty() ? "." : out, comp);
                if (hit.empty())
                    searching = false;  // the rest does not exist in any case
                else
                    candidate = out + hit;
            }
            out = candidate;
            if (!last) out += '/';
        } else if (!last && !out.empty() && out.back() != '/') {
            out += '/';
        }
        i = slash + 1;
    }
    if (p.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat st {};
    return ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Unlike fileExists, this also reports folders and dangling links, since the name is taken either
// way.
bool pathOccupied(const std::string& path) {
    struct stat st {};
    return ::lstat(resolvePath(path).c_str(), &st) == 0;
}

bool createFolder(const std::string& path) {
    if (folderExists(path)) return true;
    // Makes one level only; the parent must exist. The second check covers a folder that appeared
    // between the first check and mkdir.
    return ::mkdir(resolvePath(path).c_str(), 0755) == 0 || folderExists(path);
}

int64_t fileSize(const std::string& path) {
    struct stat st {};
    if (::stat(resolvePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::string currentFolder() {
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string toProgramPath(const std::string& path) {
    std::string p = path;
    std::string base = currentFolder();
    // With the slash added, current folder "/a/b" strips "/a/b/c" to "c" but leaves "/a/bc" whole.
    if (!base.empty() && base.back() != '/') base += '/';
    if (p.compare(0, base.size(), base) == 0) p = p.substr(base.size());
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

std::string baseFolder() {
    {
        std::lock_guard<std::mutex> lock(baseMutex());
        if (!baseRef().empty()) return baseRef();
    }
    // An unset or empty base follows the current folder, asked afresh on each call.
    return currentFolder();
}

void setBaseFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(baseMutex());
    baseRef() = folder;
}

bool isSafeRelativePath(const std::string& path) {
    if (path.empty()) return false;
    // C file calls stop at a NUL, so they would see a shorter path than the one checked here.
    if (path.find('\0') != std::string::npos) return false;
    if (path[0] == '/' || path[0] == '\\') return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // drive letter
    size_t i = 0;
    while (i <= path.size()) {
        size_t e = path.find_first_of("/\\", i);
        if (e == std::string::npos) e = path.size();
        // Only a whole component counts: "a/../b" is refused, "a/..b" passes.
        if (path.compare(i, e - i, "..") == 0 && e - i == 2) return false;
        i = e + 1;
    }
    return true;
}

}  // namespace plat
