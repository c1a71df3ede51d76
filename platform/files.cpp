/*
 * Reads, replaces, copies, dates and lists files, with paths going through resolvePath first.
 * Readers load bytes through one shared loop and convert them to UTF-8 afterwards, while
 * whole-file writes all end in writeBytes, which prepares a hidden temporary file and renames it
 * over the target. Creation dates live in an extended attribute shared by writeBytes,
 * fileCreationDate and setFileDates: a rename brings in a new inode, so the attribute has to be
 * carried over by hand.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/paths.h"
#include "platform/text.h"

namespace plat {

namespace {

const char* kCreatedAttr = "user.rxv.created";

// ENOTDIR means that a part of the path is a file rather than a folder, so the file asked for
// cannot exist either.
FileStatus statusForErrno(int err) {
    return (err == ENOENT || err == ENOTDIR) ? FileStatus::Missing : FileStatus::Unreadable;
}

// A write may take only part of the data, so the loop goes on from where it stopped; an
// interruption by a signal is retried rather than reported.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".".
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Local-time seconds <-> real epoch seconds: the programs count seconds of the local
// wall clock as if it were UTC.
int64_t epochToLocal(time_t t) {
    // Breaks the time into local parts and reads them back as UTC: at UTC+1, epoch 0 is 01:00 and
    // gives 3600.
    tm parts{};
    localtime_r(&t, &parts);
    return static_cast<int64_t>(timegm(&parts));
}
time_t localToEpoch(int64_t local) {
    time_t t = static_cast<time_t>(local);
    tm parts{};
    gmtime_r(&t, &parts);
    // -1 lets mktime work out whether daylight saving time applies on that date; the 0 left by
    // gmtime_r would claim standard time and shift summer dates by an hour.
    parts.tm_isdst = -1;
    return mktime(&parts);
}

bool readCreatedAttr(const std::string& path, int64_t& epoch) {
    char buf[32];
    // One byte is held back for the terminator, because attribute values carry none and strtoll
    // needs it.
    ssize_t n = ::getxattr(path.c_str(), kCreatedAttr, buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = 0;
    char* end = nullptr;
    long long v = std::strtoll(buf, &end, 10);
    if (end == buf) return false;
    epoch = v;
    return true;
}

}  // namespace

namespace {

// Reads the file's bytes; with `toNewline`, stops after the chunk that holds the first
// line feed, so a large file's head costs one read.
FileStatus readHead(const std::string& path, std::string& bytes, bool toNewline) {
    bytes.clear();
    const std::string p = resolvePath(path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return statusForErrno(errno);
    struct stat st {};
    // Opening a folder for reading succeeds on Linux, so the type has to be checked on the open
    // descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileStatus::Unreadable;
    }
    // The size is only a hint for the allocation; the loop reads until the end, so a file that
    // grows meanwhile is still read on.
    if (!toNewline) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            bytes.clear();
            return FileStatus::Unreadable;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
        if (toNewline && std::memchr(buf, '\n', static_cast<size_t>(n))) break;
    }
    ::close(fd);
    return FileStatus::Ok;
}

}  // namespace

FileStatus readBytes(const std::string& path, std::string& bytes) {
    return readHead(path, bytes, false);
}

FileStatus readFirstLine(const std::string& path, std::string& line) {
    std::string bytes;
    const FileStatus st = readHead(path, bytes, true);
    line.clear();
    if (st != FileStatus::Ok) return st;
    // Without a line feed, find gives npos, which min turns into the size, so nothing is erased
    // and the whole text is the line.
    bytes.erase(std::min(bytes.find('\n'), bytes.size()));
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    line = textFileToUtf8(bytes);
    return FileStatus::Ok;
}

FileStatus readLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    FileStatus st = readBytes(path, bytes);
    if (st != FileStatus::Ok) return st;
    // A file with the UTF-8 byte-order mark is UTF-8 (a line break is the same byte in both).
    const std::string text = textFileToUtf8(bytes);
    size_t i = 0;
    while (i < text.size()) {
        size_t nl = text.find('\n', i);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t cut = end;
        // Only one CR directly before the break is dropped, and the test against i keeps an empty
        // line from looking at the line before it. "a\r\n\r\nb" gives "a", "" and "b"; a final
        // line break adds no empty line.
        if (cut > i && text[cut - 1] == '\r') --cut;
        lines.push_back(text.substr(i, cut - i));
        if (nl == std::string::npos) break;
        i = nl + 1;
    }
    return FileStatus::Ok;
}

FileStatus writeBytes(const std::string& path, const std::string& bytes) {
    const std::string target = resolvePath(path);
    const std::string folder = folderOf(target);
    std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    // The temporary file sits beside the target because rename cannot cross file systems:
    // "dir/a.txt" uses "dir/.a.txt.tmpXXXXXX", a bare "a.txt" uses ".a.txt.tmpXXXXXX".
    std::string tmpl =
        (folder == "." && target.find('/') == std::string::npos ? std::string() : folder + "/") + "." + base +
        ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // mkstemp fills in the X characters and creates the file with mode 0600, so the final mode has
    // to be set explicitly before the rename.
    int fd = ::mkstemp(name.data());
    if (fd < 0) return FileStatus::WriteFailed;
    const std::string tmp = name.data();

    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Data files only: a replaced file keeps its read and write bits, never execute or
    // set-id bits, so that a file written from what a peer sent can never be run.
    ::fchmod(fd, hadOld ? (old.st_mode & 0666) : 0644);
    if (hadOld) {
        // The replacement keeps the file's creation date, as the replaced file had it.
        char attr[32];
        ssize_t n = ::getxattr(target.c_str(), kCreatedAttr, attr, sizeof attr);
        if (n > 0) ::fsetxattr(fd, kCreatedAttr, attr, static_cast<size_t>(n), 0);
    }

    // The data is flushed before the rename, so that after a crash the name does not point to a
    // file whose contents never reached the disk.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own failure also keeps the
    // old file in place.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return FileStatus::WriteFailed;
    }
    return FileStatus::Ok;
}

FileStatus writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) {
        bytes += utf8ToCp1252(l);
        bytes += "\r\n";
    }
    return writeBytes(path, bytes);
}

FileStatus appendLine(const std::string& path, const std::string& line) {
    const std::string p = resolvePath(path);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return FileStatus::WriteFailed;
    // Text and line break are joined beforehand so that they normally go out in a single write,
    // which O_APPEND places at the end of the file.
    std::string bytes = utf8ToCp1252(line) + "\r\n";
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    ok = (::close(fd) == 0) && ok;
    return ok ? FileStatus::Ok : FileStatus::WriteFailed;
}

FileStatus LineReader::open(const std::string& path) {
    pos_ = 0;
    return readLines(path, lines_);
}

std::string LineReader::next() {
    if (pos_ < lines_.size()) return lines_[pos_++];
    // The position keeps counting past the end, so lineNumber still tells how many lines were
    // asked for.
    ++pos_;
    return {};
}

bool fileReadable(const std::string& path) {
    if (path.empty()) return false;
    std::ifstream f(resolvePath(path), std::ios::binary);
    return f.good();
}

bool deleteFile(const std::string& path) {
    return ::unlink(resolvePath(path).c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to) {
    return ::rename(resolvePath(from).c_str(), resolvePath(to).c_str()) == 0;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (readBytes(from, bytes) != FileStatus::Ok) return false;
    if (writeBytes(to, bytes) != FileStatus::Ok) return false;
    struct stat st {};
    // writeBytes leaves 0644 or the replaced file's bits, so the source's mode is applied
    // afterwards; a failure here does not change the result.
    if (::stat(resolvePath(from).c_str(), &st) == 0) ::chmod(resolvePath(to).c_str(), st.st_mode & 07777);
    return true;
}

int64_t fileModificationDate(const std::string& path) {
    struct stat st {};
    if (::stat(resolvePath(path).c_str(), &st) != 0) return -1;
    return epochToLocal(st.st_mtim.tv_sec);
}

int64_t fileCreationDate(const std::string& path) {
    const std::string p = resolvePath(path);
    struct statx sx {};
    if (::statx(AT_FDCWD, p.c_str(), 0, STATX_MTIME | STATX_BTIME, &sx) != 0) return -1;
    int64_t epoch = 0;
    if (readCreatedAttr(p, epoch)) return epochToLocal(static_cast<time_t>(epoch));
    // The mask tells whether the file system supplied a birth time; without that bit the field
    // holds no usable date.
    if (sx.stx_mask & STATX_BTIME) return epochToLocal(static_cast<time_t>(sx.stx_btime.tv_sec));
    return epochToLocal(static_cast<time_t>(sx.stx_mtime.tv_sec));
}

bool setFileDates(const std::string& path, int64_t created, int64_t modified) {
    const std::string p = resolvePath(path);
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // access time untouched
    times[1].tv_sec = localToEpoch(modified);
    times[1].tv_nsec = 0;
    // The modification time is set first, and adding the attribute does not disturb it. When the
    // attribute is refused, the result is false although the new modification time stays.
    if (::utimensat(AT_FDCWD, p.c_str(), times, 0) != 0) return false;
    // Stored as decimal epoch seconds, the form readCreatedAttr parses; fileCreationDate turns it
    // back into local seconds.
    const std::string value = std::to_string(static_cast<long long>(localToEpoch(created)));
    return ::setxattr(p.c_str(), kCreatedAttr, value.data(), value.size(), 0) == 0;
}

std::vector<std::string> filesWithSuffix(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(resolvePath(folder).c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Without this check, a name shorter than the suffix would put the start of the comparison
        // before the beginning of the string.
        if (name.size() < suffix.size()) continue;
        if (!std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            continue;
        struct stat st {};
        // Directory entries are bare names, so the folder is put in front; stat follows links, so
        // a link to a regular file is listed as well.
        if (::stat((resolvePath(folder) + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace plat
