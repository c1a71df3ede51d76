#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/files.h"
#include "platform/paths.h"

using namespace plat;

namespace {

struct TempFolder {
    std::string path;
    TempFolder() {
        char tmpl[] = "/tmp/rxv_files_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void writeRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readRaw(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    closedir(d);
    return out;
}

}  // namespace

TEST(Paths, ResolvesEveryComponentIgnoringCase) {
    TempFolder t;
    mkdir((t / "Stellwerk").c_str(), 0755);
    writeRaw(t / "Stellwerk/x.drm", "data");
    EXPECT_EQ(resolvePath(t.path + "\\STELLWERK\\X.DRM"), t / "Stellwerk/x.drm");
    EXPECT_TRUE(fileExists(t.path + "/STELLWERK/X.DRM"));
    EXPECT_EQ(fileSize(t.path + "/stellwerk/X.drm"), 4);
    EXPECT_TRUE(folderExists(t.path + "/STELLWERK"));
    // A missing file keeps its name as written, in the resolved folder, so it can be created.
    EXPECT_EQ(resolvePath(t.path + "/STELLWERK/Neu.FS"), t / "Stellwerk/Neu.FS");
    EXPECT_EQ(fileSize(t.path + "/STELLWERK/Neu.FS"), -1);

    // Relative to the current folder, as the programs name their files.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(t.path.c_str()), 0);
    EXPECT_EQ(resolvePath("STELLWERK\\X.DRM"), "Stellwerk/x.drm");
    EXPECT_TRUE(fileExists("stellwerk\\x.DRM"));
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(Paths, FixedIconFolderMapsToBaseFolder) {
    setBaseFolder("/opt/rxv");
    EXPECT_EQ(toPosixPath("C:\\Velprojekt_V4_520\\Common\\ICONS\\a.ico"), "/opt/rxv/Common/ICONS/a.ico");
    EXPECT_EQ(toPosixPath("c:\\VELPROJEKT_V4_520"), "/opt/rxv");
    EXPECT_EQ(toPosixPath("C:\\Velprojekt_V4_5200\\x"), "C:/Velprojekt_V4_5200/x");  // only the whole name
    setBaseFolder("");
    EXPECT_EQ(baseFolder(), currentFolder());
}

TEST(Paths, RequesterAnswersBecomeProgramPaths) {
    TempFolder t;
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(t.path.c_str()), 0);
    const std::string here = currentFolder();
    auto backslashed = [](std::string p) {
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
    };
    const std::pair<std::string, std::string> cases[] = {
        {here + "/Stellwerk/Bahnhof.bws", "Stellwerk\\Bahnhof.bws"},  // below: relative
        {here + "/x.drm", "x.drm"},
        {here + "x/y.drm", backslashed(here + "x/y.drm")},  // a sibling folder sharing the prefix
        {"/elsewhere/a.fs", "\\elsewhere\\a.fs"},           // outside: kept whole
        {"", ""},
    };
    for (const auto& [full, expected] : cases) EXPECT_EQ(toProgramPath(full), expected) << full;
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(Paths, SafeRelativePaths) {
    for (const char* ok : {"Stellwerk\\x.drm", "Fahrplan/a.fp3", "a..b.txt", "x"})
        EXPECT_TRUE(isSafeRelativePath(ok)) << ok;
    for (const char* bad :
         {"", "/etc/passwd", "\\x", "C:\\x", "..\\x", "Stellwerk/../../x", "a/..", "a\\..\\b"})
        EXPECT_FALSE(isSafeRelativePath(bad)) << bad;
}

TEST(Files, CrlfAndLfFilesReadTheSame) {
    TempFolder t;
    writeRaw(t / "crlf.txt", "eins\r\nzwei\r\n\r\nvier \xE4\r\n");
    writeRaw(t / "lf.txt", "eins\nzwei\n\nvier \xE4");  // no newline after the last line
    std::vector<std::string> a, b;
    ASSERT_EQ(readLines(t / "crlf.txt", a), FileStatus::Ok);
    ASSERT_EQ(readLines(t / "lf.txt", b), FileStatus::Ok);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, (std::vector<std::string>{"eins", "zwei", "", "vier \u00E4"}));

    LineReader r;
    ASSERT_EQ(r.open(t / "LF.TXT"), FileStatus::Ok);
    for (int i = 0; i < 4; ++i) r.next();
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(r.next(), "");  // past the end: empty lines

    // The first line alone, also when it spans read chunks; a file without a line feed is
    // one line; an empty file gives an empty line.
    std::string first;
    ASSERT_EQ(readFirstLine(t / "crlf.txt", first), FileStatus::Ok);
    EXPECT_EQ(first, "eins");
    const std::string lang(100000, 'x');
    writeRaw(t / "lang.txt", lang + "\xE4\r\nzwei\r\n");
    ASSERT_EQ(readFirstLine(t / "lang.txt", first), FileStatus::Ok);
    EXPECT_EQ(first, lang + "\u00E4");
    writeRaw(t / "ohne.txt", "RXV-GB-V3");
    ASSERT_EQ(readFirstLine(t / "ohne.txt", first), FileStatus::Ok);
    EXPECT_EQ(first, "RXV-GB-V3");
    writeRaw(t / "leer.txt", "");
    ASSERT_EQ(readFirstLine(t / "leer.txt", first), FileStatus::Ok);
    EXPECT_EQ(first, "");
    EXPECT_EQ(readFirstLine(t / "fehlt.txt", first), FileStatus::Missing);
}

TEST(Files, WriteLinesUsesCrlfAndReplacesWithoutLeavingTemporaries) {
    TempFolder t;
    writeRaw(t / "Daten.txt", "alt\r\nalt\r\nalt\r\n");
    chmod((t / "Daten.txt").c_str(), 0640);
    ASSERT_EQ(writeLines(t / "DATEN.TXT", {"neu", "Gr\u00FC\u00DFe \u20AC"}), FileStatus::Ok);
    EXPECT_EQ(readRaw(t / "Daten.txt"),
              "neu\r\nGr\xFC\xDF"
              "e \x80\r\n");
    EXPECT_EQ(folderEntries(t.path), std::vector<std::string>{"Daten.txt"});
    struct stat st {};
    stat((t / "Daten.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A replaced file keeps its read and write bits, never an execute bit; a new one is 0644.
    chmod((t / "Daten.txt").c_str(), 04755);
    ASSERT_EQ(writeLines(t / "Daten.txt", {"x"}), FileStatus::Ok);
    stat((t / "Daten.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(writeBytes(t / "Neu.txt", "x"), FileStatus::Ok);
    stat((t / "Neu.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    ASSERT_EQ(appendLine(t / "log.dat", "eins"), FileStatus::Ok);
    ASSERT_EQ(appendLine(t / "log.dat", "zwei"), FileStatus::Ok);
    EXPECT_EQ(readRaw(t / "log.dat"), "eins\r\nzwei\r\n");
}

TEST(Files, FailuresGiveStatuses) {
    TempFolder t;
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(readLines(t / "fehlt.txt", lines), FileStatus::Missing);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readLines(t / "nix/fehlt.txt", lines), FileStatus::Missing);
    // A folder where a file is expected cannot be read (root ignores permission bits).
    mkdir((t / "ordner").c_str(), 0755);
    EXPECT_EQ(readLines(t / "ordner", lines), FileStatus::Unreadable);
    if (geteuid() != 0) {
        writeRaw(t / "ordner/x.txt", "x");
        chmod((t / "ordner").c_str(), 0);
        EXPECT_EQ(readLines(t / "ordner/x.txt", lines), FileStatus::Unreadable);
        chmod((t / "ordner").c_str(), 0755);
    }
    // Writing into a missing folder fails cleanly and leaves nothing behind.
    EXPECT_EQ(writeLines(t / "nix/neu.txt", {"a"}), FileStatus::WriteFailed);
    EXPECT_EQ(appendLine(t / "nix/neu.txt", "a"), FileStatus::WriteFailed);
    EXPECT_FALSE(deleteFile(t / "fehlt.txt"));
    EXPECT_FALSE(copyFile(t / "fehlt.txt", t / "b.txt"));
    EXPECT_EQ(fileModificationDate(t / "fehlt.txt"), -1);
    EXPECT_EQ(fileCreationDate(t / "fehlt.txt"), -1);
    EXPECT_FALSE(setFileDates(t / "fehlt.txt", 0, 0));
}

TEST(Files, RenameCopyDelete) {
    TempFolder t;
    writeRaw(t / "Cadelvinserv.obx", "prog");
    chmod((t / "Cadelvinserv.obx").c_str(), 0755);
    EXPECT_TRUE(renameFile(t / "CADELVINSERV.OBX", t / "Cadelvinserv.exe"));
    EXPECT_EQ(access((t / "Cadelvinserv.exe").c_str(), X_OK), 0);  // mode bits survive
    EXPECT_TRUE(copyFile(t / "Cadelvinserv.exe", t / "kopie.exe"));
    EXPECT_EQ(readRaw(t / "kopie.exe"), "prog");
    EXPECT_EQ(access((t / "kopie.exe").c_str(), X_OK), 0);
    EXPECT_TRUE(deleteFile(t / "KOPIE.EXE"));
    EXPECT_FALSE(fileExists(t / "kopie.exe"));
}

TEST(Files, ReadableFollowsTheProgramsPathRules) {
    TempFolder t;
    writeRaw(t / "Pfiff.wav", "RIFF");
    EXPECT_TRUE(fileReadable(t / "PFIFF.WAV"));  // found whatever the case, as every path
    EXPECT_FALSE(fileReadable(t / "fehlt.wav"));
    EXPECT_FALSE(fileReadable(""));
}

TEST(Files, DatesRoundTripInLocalTime) {
    TempFolder t;
    // A zone away from UTC, with summer time, so that the local conversion is exercised.
    const char* oldTz = getenv("TZ");
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    writeRaw(t / "db.dat", "x");
    // 2024-03-10 14:30:00 as local wall-clock seconds, and a creation date a year earlier.
    const int64_t modified = 1710081000, created = 1678545000;
    ASSERT_TRUE(setFileDates(t / "DB.DAT", created, modified));
    EXPECT_EQ(fileModificationDate(t / "db.dat"), modified);
    EXPECT_EQ(fileCreationDate(t / "db.dat"), created);

    // The real mtime is the local wall-clock time converted with the zone.
    struct stat st {};
    stat((t / "db.dat").c_str(), &st);
    time_t real = st.st_mtim.tv_sec;
    tm local{};
    localtime_r(&real, &local);
    EXPECT_EQ(local.tm_hour, 14);
    EXPECT_EQ(local.tm_min, 30);

    // A whole-file rewrite keeps the creation date.
    ASSERT_EQ(writeLines(t / "db.dat", {"y"}), FileStatus::Ok);
    EXPECT_EQ(fileCreationDate(t / "db.dat"), created);

    // Without a stored date the creation date comes from the file system and is near now.
    writeRaw(t / "neu.dat", "x");
    const int64_t now = static_cast<int64_t>(time(nullptr));
    tm n{};
    time_t nt = static_cast<time_t>(now);
    localtime_r(&nt, &n);
    EXPECT_NEAR(static_cast<double>(fileCreationDate(t / "neu.dat")), static_cast<double>(timegm(&n)), 5.0);

    // Summer time: 2024-07-01 12:00 local is 10:00 UTC.
    ASSERT_TRUE(setFileDates(t / "db.dat", 1719835200, 1719835200));
    stat((t / "db.dat").c_str(), &st);
    EXPECT_EQ(static_cast<int64_t>(st.st_mtim.tv_sec), 1719835200 - 7200);
    EXPECT_EQ(fileCreationDate(t / "db.dat"), 1719835200);

    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
