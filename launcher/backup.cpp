// The backup window: copies the user's layouts, timetables, locomotive database and
// preference files into a backup folder and back. A backed-up file carries a mark of its
// size and time, so the backup tab ticks exactly the files written since.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/geometry.h"
#include "common/language.h"
#include "common/views.h"
#include "launcher/launcher.h"
#include "layout/file_names.h"
#include "platform/file_marks.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace {

// Gadgets of window 8.
enum : int {
    kAusfuehren = 74,
    kSchliessen = 75,
    kProtokoll = 62,
    kReiter = 49,
    kSichernGleisbilder = 54,
    kSichernFahrplaene = 58,
    kSichernLokDb = 63,
    kSichernPrefs = 64,
    kZielBaum = 57,
    kQuellBaum = 68,
    kHolenGleisbilder = 65,
    kHolenFahrplaene = 69,
    kHolenLokDb = 72,
    kHolenPrefs = 73,
};
constexpr int kProtokollFont = 8;

// The preference files in the order they are copied: the eleven of the suite's list, then
// the client files the programs really write.
const char* const kPrefDateien[] = {
    "LokDB_V3.pref",
    "RX_PREF_Alle_V3.pref",
    "RX_PREF_Cadelvin_V3.pref",
    "RX_PREF_Elvorant_V3.pref",
    "RX_PREF_Brendamor_V3.pref",
    "RX_PREF_Menue_V3.pref",
    "RX_PREF_Gantrivo_V3.pref",
    "RX_PREF_Zozuririd_V3.pref",
    "RX_VELON_Default_V3.pref",
    "Pelmarisk.pref",
    "Quellobard.pref",
    "RX_PREF_Alle_Client_V3.pref",
    "RX_PREF_Cadelvin_Client_V3.pref",
    "RX_PREF_Elvorant_Client_V3.pref",
    "RX_PREF_Brendamor_Client_V3.pref",
    "RX_PREF_Menue_Client_V3.pref",
    "RX_PREF_Gantrivo_Client_V3.pref",
    "RX_PREF_Zozuririd_Client_V3.pref",
};
constexpr const char* kLokDb = "LokDB_V4.dat";

std::string t(int n) {
    return languageFileText(n);
}
std::string eq(int n) {
    return std::string(size_t(n), '=');
}
std::string bl(int n) {
    return std::string(size_t(n), ' ');
}
void log(const std::string& line) {
    plat::addEditorLine(kProtokoll, line);
}
void footer(const std::string& line) {
    log(line);
    log("");
    log("");
}

// Regular files of `folder` whose extension is `ext` (any case), in listing order. Links and
// other kinds are left out.
std::vector<std::string> listFiles(const std::string& folder, const std::string& ext) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(plat::resolvePath(folder), ec);
    if (ec) return names;
    for (const auto& e : it) {
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        const std::string name = e.path().filename().string();
        if (name.size() > ext.size() &&
            plat::toLowerAscii(name.substr(name.size() - ext.size())) == plat::toLowerAscii(ext))
            names.push_back(name);
    }
    return names;
}

// Copies a regular file whole; a link or anything else is not followed. The target is
// replaced through a temporary file, so a link there is replaced, not written through.
bool copyRegular(const std::string& from, const std::string& to) {
    const std::string src = plat::resolvePath(from);
    const int fd = ::open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
            if (n < 0) {
                ok = false;
                break;
            }
            bytes.append(buf, size_t(n));
        }
    }
    ::close(fd);
    return ok && plat::writeBytes(to, bytes) == plat::FileStatus::Ok;
}

// A layout's route or detector file, named as the programs that write it name it.
std::string sibling(const std::string& name, const std::string& ext) {
    return companionFileName(name, ".bws", "." + ext);
}

std::string sourcePath(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

bool ticked(int list, int item) {
    return plat::gadgetItemState(list, item) != 0;
}
bool anyTicked(int list) {
    for (int i = 0; i < plat::countGadgetItems(list); ++i)
        if (ticked(list, i)) return true;
    return false;
}
void tickAll(int list, int state) {
    for (int i = 0; i < plat::countGadgetItems(list); ++i) plat::setGadgetItemState(list, i, state);
}

bool marksUnsupportedSaid = false;

// The folder the restore lists were filled from: what tree 68 shows, and the only folder a restore
// copies from. A backup into another folder moves `SicherungPfad`, never this.
std::string restoreSource;
// The user has chosen a folder in tree 68 in this window; until then the tree follows the
// backup just written.
bool restoreTreeChosen = false;

// Ticked when the file was written since its last backup.
int changedTick(const std::string& path) {
    const plat::BackupMark m = plat::backupMarkState(path);
    if (m == plat::BackupMark::Unsupported && !marksUnsupportedSaid) {
        marksUnsupportedSaid = true;
        log(t(313));
    }
    return m == plat::BackupMark::Unchanged ? 0 : 1;
}

void fillBackupList(int list, const std::string& folder, const std::string& ext) {
    for (const std::string& name : listFiles(folder, ext)) {
        plat::addGadgetItem(list, -1, name);
        plat::setGadgetItemState(list, plat::countGadgetItems(list) - 1,
                                 changedTick(sourcePath(folder, name)));
    }
}

void fillRestoreList(int list, const std::string& folder, const std::string& ext) {
    for (const std::string& name : listFiles(folder, ext)) plat::addGadgetItem(list, -1, name);
}

void pumpEvents() {
    handlePendingEvents();
}

// The preference files: not every installation has each of them, so a file that is not there
// is said to be not present rather than counted as an error.
struct PrefCopies {
    int copied = 0, failed = 0;
    bool ownFileCopied = false;  // the launcher's own file (language, backup folder)
    // Copies one file; the word for its log line: copied, not present, or failed.
    std::string copy(const std::string& from, const std::string& to) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(plat::resolvePath(from), ec)))
            return t(341);
        if (copyRegular(from, to)) {
            ++copied;
            if (to == LauncherPrefDateien[5]) ownFileCopied = true;
            return t(220);
        }
        ++failed;
        return t(221);
    }
    // The footer says what happened: all present files copied, some failed, or none present.
    std::string footer(const std::string& allCopied, const std::string& notAll) const {
        if (failed > 0) return notAll;
        return copied > 0 ? allCopied : t(343);
    }
};

// ---- backup -------------------------------------------------------------------------------

// One item of list 54 or 58: the file, for layouts also its route and detector file.
bool backupItem(int list, int item, const std::string& folder, const std::string& ziel, int luecke,
                bool layout) {
    const std::string name = plat::gadgetItemText(list, item);
    const std::string quelle = sourcePath(folder, name);
    const std::string zielOrdner = ziel + folder + "/";
    const bool ok = copyRegular(quelle, zielOrdner + name);
    const std::string rest = t(219) + zielOrdner + bl(luecke);
    if (!ok) {
        log(t(209) + plat::utf8Pad(name, 36) + rest + t(221));
        return false;
    }
    plat::setBackupMark(quelle);
    plat::setGadgetItemState(list, item, 0);
    log(t(209) + plat::utf8Pad(name, 36) + rest + t(220));
    if (layout) {
        const std::string route = sibling(name, "fs");
        if (copyRegular(sourcePath(folder, route), zielOrdner + route)) {
            plat::setBackupMark(sourcePath(folder, route));
            log(t(209) + plat::utf8Pad(route, 36) + rest + t(220));
        }
        copyRegular(sourcePath(folder, sibling(name, "drm")), zielOrdner + sibling(name, "drm"));
    }
    return true;
}

void backupList(int list, const std::string& folder, const std::string& ziel, int luecke, bool layout,
                const std::string& kopf, const std::string& fussKopiert, const std::string& fussNicht) {
    log(kopf);
    int kopiert = 0;
    for (int i = 0; i < plat::countGadgetItems(list); ++i) {
        if (!ticked(list, i)) continue;
        if (backupItem(list, i, folder, ziel, luecke, layout)) ++kopiert;
        pumpEvents();
    }
    if (plat::countGadgetItems(list) > 0) footer(kopiert > 0 ? fussKopiert : fussNicht);
}

void runBackup() {
    const std::string ziel = plat::gadgetText(kZielBaum);
    if (plat::trimBlanks(ziel).empty()) {
        plat::messageRequester(SicherungKnopfText, t(230), plat::MbOk | plat::MbIconWarning);
        return;
    }
    std::string zeilen;
    if (anyTicked(kSichernGleisbilder)) zeilen += t(210) + "\t" + ziel + "Stellwerk\n";
    if (anyTicked(kSichernFahrplaene)) zeilen += t(212) + "\t" + ziel + "Fahrplan\n";
    if (plat::gadgetState(kSichernLokDb)) zeilen += t(214) + "\t\t" + ziel + "LokDB\n";
    if (plat::gadgetState(kSichernPrefs)) zeilen += t(189) + "\t" + ziel + "Setup\n";
    if (zeilen.empty()) {
        plat::messageRequester(SicherungKnopfText, t(229), plat::MbOk | plat::MbIconWarning);
        return;
    }
    SicherungPfad = ziel;
    if (plat::messageRequester(SicherungKnopfText, zeilen + t(216) + "\n\n" + t(217) + "\n" + t(218),
                               plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
        return;
    std::error_code ec;
    for (const char* sub : {"Stellwerk", "Fahrplan", "LokDB", "Setup"})
        std::filesystem::create_directory(ziel + sub, ec);
    plat::setGadgetText(kProtokoll, "");

    backupList(kSichernGleisbilder, "Stellwerk", ziel, 3, true, eq(27) + bl(2) + t(222) + bl(2) + eq(27),
               eq(24) + bl(2) + t(223) + bl(2) + eq(29), eq(24) + bl(2) + t(247) + bl(2) + eq(23));
    backupList(kSichernFahrplaene, "Fahrplan", ziel, 4, false, eq(27) + bl(2) + t(224) + bl(2) + eq(28),
               eq(24) + bl(2) + t(225) + bl(2) + eq(29), eq(24) + bl(2) + t(248) + bl(2) + eq(24));

    log(eq(27) + bl(3) + t(303) + bl(5) + eq(29));
    int lokDb = 0;
    if (plat::gadgetState(kSichernLokDb)) {
        const bool ok = copyRegular(kLokDb, ziel + "LokDB/" + kLokDb);
        if (ok) {
            plat::setBackupMark(kLokDb);
            plat::setGadgetState(kSichernLokDb, 0);
            lokDb = 1;
        }
        log(t(209) + plat::utf8Pad("LokDB/LokDB_V4.dat", 36) + t(219) + ziel + "LokDB/" + bl(7) +
            t(ok ? 220 : 221));
    }
    footer(lokDb ? eq(27) + bl(2) + t(227) + bl(2) + eq(30) : eq(26) + bl(2) + t(228) + bl(2) + eq(25));

    log(eq(27) + bl(2) + t(231) + bl(5) + eq(29));
    if (plat::gadgetState(kSichernPrefs)) {
        plat::setGadgetState(kSichernPrefs, 0);
        PrefCopies n;
        for (const char* datei : kPrefDateien) {
            const std::string result = n.copy(datei, ziel + "Setup/" + datei);
            log(t(209) + plat::utf8Pad(datei, 36) + t(219) + ziel + "Setup/" + bl(7) + result);
            pumpEvents();
        }
        footer(eq(27) + bl(2) + n.footer(t(232), t(342)) + bl(2) + eq(30));
    } else {
        footer(eq(25) + bl(2) + t(299) + bl(2) + eq(26));
    }
    // The restore tab opens at the backup just written, unless the user has picked a folder
    // there himself; the folder it shows lists what a backup into it has just written.
    // (A backup into the folder the restore tab shows already: its lists follow at the one point.)
    if (!restoreTreeChosen) {
        plat::setFolderTreePath(kQuellBaum, ziel);
        SicherungListenFuellenPr();
    }
}

// ---- restore ------------------------------------------------------------------------------

void restoreList(int list, const std::string& folder, int luecke, bool layout, const std::string& kopf,
                 const std::string& fussKopiert, const std::string& fussNicht) {
    log(kopf);
    int kopiert = 0;
    const std::string quelle = restoreSource + folder + "/";
    for (int i = 0; i < plat::countGadgetItems(list); ++i) {
        if (!ticked(list, i)) continue;
        const std::string name = plat::gadgetItemText(list, i);
        const bool ok = copyRegular(quelle + name, sourcePath(folder, name));
        log(t(239) + plat::utf8Pad(name, 39) + t(240) + folder + "/" + bl(luecke) + t(ok ? 220 : 221));
        if (ok) {
            plat::setGadgetItemState(list, i, 0);
            ++kopiert;
            if (layout) {
                const std::string route = sibling(name, "fs");
                if (copyRegular(quelle + route, sourcePath(folder, route)))
                    log(t(239) + plat::utf8Pad(route, 39) + t(219) + folder + "/" + bl(luecke) + t(220));
                copyRegular(quelle + sibling(name, "drm"), sourcePath(folder, sibling(name, "drm")));
            }
        }
        pumpEvents();
    }
    footer(kopiert > 0 ? fussKopiert : fussNicht);
}

// What a restore brought back of the preference files.
enum class RestoredPrefs { None, Others, WithOwnFile };

RestoredPrefs runRestore() {
    std::string zeilen;
    const bool gleisbilder = anyTicked(kHolenGleisbilder), fahrplaene = anyTicked(kHolenFahrplaene);
    const bool lokDb = plat::gadgetState(kHolenLokDb) != 0, prefs = plat::gadgetState(kHolenPrefs) != 0;
    if (gleisbilder) zeilen += t(233) + "\n";
    if (fahrplaene) zeilen += t(234) + "\n";
    if (lokDb) zeilen += t(235) + "\n";
    if (prefs) zeilen += t(297) + "\n";
    if (zeilen.empty()) {
        plat::messageRequester(SicherungKnopfText, t(245), plat::MbOk | plat::MbIconWarning);
        return RestoredPrefs::None;
    }
    if (plat::messageRequester(SicherungKnopfText, zeilen + "\n" + t(236) + "\n\n" + t(237) + "\n" + t(238),
                               plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes)
        return RestoredPrefs::None;
    plat::setGadgetText(kProtokoll, "");
    if (gleisbilder)
        restoreList(kHolenGleisbilder, "Stellwerk", 3, true, eq(27) + bl(2) + t(241) + bl(2) + eq(20),
                    eq(27) + bl(2) + t(243) + bl(3) + eq(20), eq(27) + bl(2) + t(249) + bl(3) + eq(14));
    if (fahrplaene)
        restoreList(kHolenFahrplaene, "Fahrplan", 4, false, eq(27) + bl(2) + t(254) + bl(3) + eq(22),
                    eq(27) + bl(2) + t(255) + bl(2) + eq(22), eq(27) + bl(2) + t(269) + bl(2) + eq(16));
    if (lokDb) {
        log(eq(27) + bl(2) + t(285) + bl(3) + eq(26));
        const bool ok = copyRegular(restoreSource + "LokDB/" + kLokDb, kLokDb);
        log(t(239) + kLokDb + bl(48) + t(ok ? 220 : 221));
        footer(ok ? eq(27) + bl(2) + t(244) + bl(2) + eq(26) : eq(27) + bl(2) + t(246) + bl(2) + eq(20));
    }
    RestoredPrefs restored = RestoredPrefs::None;
    if (prefs) {
        log(eq(27) + bl(2) + t(294) + bl(3) + eq(25));
        PrefCopies n;
        for (const char* datei : kPrefDateien) {
            const std::string result = n.copy(restoreSource + "Setup/" + datei, datei);
            log(t(239) + plat::utf8Pad(datei, 36) + bl(24) + result);
            pumpEvents();
        }
        if (n.copied > 0) restored = n.ownFileCopied ? RestoredPrefs::WithOwnFile : RestoredPrefs::Others;
        footer(eq(27) + bl(2) + n.footer(t(295), t(344)) + bl(3) + eq(24));
    }
    return restored;
}

// Restored preference files are what the launcher holds from now on: it reads them as at its
// start (language, update addresses, the shared settings), so that neither its end nor the
// settings window writes the older values over them. An open settings window shows the older
// values and is closed; the backup folder in use stays. The language comes from the files only
// when the launcher's own file came back: otherwise the older language still in its file (a
// language chosen in the menu is written only at the end) would replace the one the user chose.
void takeRestoredPreferences(RestoredPrefs restored) {
    const ReinitLanguage language =
        restored == RestoredPrefs::WithOwnFile ? ReinitLanguage::FromFiles : ReinitLanguage::Kept;
    if (!launcherReinitialise(language)) launcherEnded = true;
}

void createWindow() {
    // Modal: while it runs its own loop the main window's buttons, keys and menu take nothing,
    // and the window system shows them so.
    plat::openWindow(kSicherungFenster, 0, 0, 750, 530, t(192),
                     plat::WinSystemMenu | plat::WinTitleBar | plat::WinScreenCentered | plat::WinInvisible |
                         plat::WinModal,
                     kHauptFenster);
    plat::buttonGadget(kAusfuehren, 270, 490, 80, 28, t(193));
    plat::buttonGadget(kSchliessen, 370, 490, 80, 28, t(194));
    plat::editorGadget(kProtokoll, 15, 350, 720, 130);
    plat::loadFont(kProtokollFont, "Courier New", 7);
    plat::setGadgetFontNr(kProtokoll, kProtokollFont);
    plat::panelGadget(kReiter, 15, 15, 720, 330);
    plat::addPanelTab(kReiter, t(195));
    const auto centred = [](int nr, int x, int y, int w, int h, int text) {
        plat::textGadget(nr, x, y, w, h, t(text), plat::GfCenter);
        plat::setGadgetFontNr(nr, kPanelFont);
    };
    const auto list = [](int nr, int x, int y, int text) {
        plat::listViewGadget(nr, x, y, 230, 108, t(text), 200, plat::GfCheckBoxes | plat::GfFullRowSelect);
    };
    centred(50, 25, 12, 230, 18, 196);
    list(kSichernGleisbilder, 25, 35, 197);
    plat::buttonGadget(55, 265, 65, 70, 24, t(198));
    plat::buttonGadget(56, 265, 95, 70, 24, t(199));
    list(kSichernFahrplaene, 25, 155, 200);
    plat::buttonGadget(59, 265, 185, 70, 24, t(198));
    plat::buttonGadget(60, 265, 215, 70, 24, t(199));
    plat::checkBoxGadget(kSichernLokDb, 32, 275, 160, 20, t(201));
    plat::checkBoxGadget(kSichernPrefs, 200, 275, 160, 20, t(298), plat::GfChecked);
    centred(51, 430, 12, 250, 18, 202);
    plat::folderTreeGadget(kZielBaum, 430, 35, 250, 230);
    plat::addPanelTab(kReiter, t(203));
    centred(52, 25, 12, 250, 18, 204);
    plat::folderTreeGadget(kQuellBaum, 25, 35, 250, 230);
    centred(53, 370, 2, 250, 28, 205);
    list(kHolenGleisbilder, 380, 35, 206);
    plat::buttonGadget(66, 620, 65, 70, 24, t(198));
    plat::buttonGadget(67, 620, 95, 70, 24, t(199));
    list(kHolenFahrplaene, 380, 155, 207);
    plat::buttonGadget(70, 620, 185, 70, 24, t(198));
    plat::buttonGadget(71, 620, 215, 70, 24, t(199));
    plat::checkBoxGadget(kHolenLokDb, 450, 275, 200, 20, t(208));
    plat::checkBoxGadget(kHolenPrefs, 250, 275, 160, 20, t(294));
    plat::closeGadgetList();
    plat::setGadgetState(kReiter, 0);
    // Both trees open at the backup folder last used; without one (or where it is gone) they
    // open the user's home folder, with nothing chosen.
    std::error_code ec;
    if (!SicherungPfad.empty() && std::filesystem::is_directory(SicherungPfad, ec)) {
        plat::setFolderTreePath(kZielBaum, SicherungPfad);
        plat::setFolderTreePath(kQuellBaum, SicherungPfad);
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        plat::showFolderTreeFolder(kZielBaum, home);
        plat::showFolderTreeFolder(kQuellBaum, home);
    }
}

}  // namespace

namespace {

// A list of files that follows its folder; the ticks are the user's, and a file that comes into
// it is ticked as `tickOf` says.
views::View fileListView(std::string name, int list, std::function<std::vector<std::string>()> fill,
                         std::function<int(const std::string& file)> tickOf) {
    views::View v;
    v.name = std::move(name);
    v.window = kSicherungFenster;
    v.gadgets = {list};
    v.isOpen = [list] { return plat::windowExists(kSicherungFenster) && plat::gadgetExists(list); };
    v.diff = [list, fill] {
        return views::rowsDiff(list, views::Rows{fill(), views::shownRows(list).chosen});
    };
    v.refresh = [list, fill, tickOf] {
        const std::vector<std::string> names = fill();
        const std::vector<std::string> shown = views::shownRows(list).rows;
        if (shown == names) return;
        std::set<std::string> tickedNames;
        for (int i = 0; i < plat::countGadgetItems(list); ++i)
            if (ticked(list, i)) tickedNames.insert(plat::gadgetItemText(list, i));
        const std::set<std::string> known(shown.begin(), shown.end());
        plat::clearGadgetItems(list);
        for (const std::string& name : names) {
            plat::addGadgetItem(list, -1, name);
            const int tick = known.count(name) ? (tickedNames.count(name) ? 1 : 0) : tickOf(name);
            if (tick) plat::setGadgetItemState(list, plat::countGadgetItems(list) - 1, 1);
        }
    };
    return v;
}

// The restore tab's lists follow the files of the folder it shows.
views::View restoreListView(std::string name, int list, const char* folder, const char* ext) {
    return fileListView(
        std::move(name), list,
        [folder, ext] {
            return restoreSource.empty() ? std::vector<std::string>()
                                         : listFiles(restoreSource + folder, ext);
        },
        [](const std::string&) { return 0; });
}

// The backup tab's lists follow the installed files (a restore brings files into them); a file
// that comes is ticked when it changed since its last backup.
views::View backupListView(std::string name, int list, const char* folder, const char* ext) {
    return fileListView(
        std::move(name), list, [folder, ext] { return listFiles(folder, ext); },
        [folder](const std::string& file) { return changedTick(sourcePath(folder, file)); });
}

// The restore box of the locomotive database is offered where the folder shown has its folder.
bool lokDbFolderShown() {
    std::error_code ec;
    return !restoreSource.empty() && std::filesystem::is_directory(restoreSource + "LokDB", ec);
}

}  // namespace

void addBackupViews() {
    views::add(restoreListView("restore: layouts", kHolenGleisbilder, "Stellwerk", ".bws"));
    views::add(restoreListView("restore: timetables", kHolenFahrplaene, "Fahrplan", ".fp3"));
    views::add(backupListView("backup: layouts", kSichernGleisbilder, "Stellwerk", ".bws"));
    views::add(backupListView("backup: timetables", kSichernFahrplaene, "Fahrplan", ".fp3"));
    views::View box;
    box.name = "restore: database box";
    box.window = kSicherungFenster;
    box.gadgets = {kHolenLokDb};
    box.isOpen = [] { return plat::windowExists(kSicherungFenster); };
    box.diff = [] {
        return plat::gadgetEnabled(kHolenLokDb) == lokDbFolderShown() ? std::string()
                                                                      : std::string("enabled wrongly");
    };
    box.refresh = [] {
        if (plat::gadgetEnabled(kHolenLokDb) != lokDbFolderShown()) {
            plat::disableGadget(kHolenLokDb, !lokDbFolderShown());
            if (!lokDbFolderShown()) plat::setGadgetState(kHolenLokDb, 0);
        }
    };
    views::add(box);
}

void SicherungListenFuellenPr() {
    plat::clearGadgetItems(kHolenGleisbilder);
    plat::clearGadgetItems(kHolenFahrplaene);
    plat::setGadgetState(kHolenLokDb, 0);
    plat::disableGadget(kHolenLokDb, true);
    const std::string ordner = plat::gadgetText(kQuellBaum);
    restoreSource = ordner;
    if (ordner.empty()) return;
    SicherungPfad = ordner;
    fillRestoreList(kHolenGleisbilder, SicherungPfad + "Stellwerk", ".bws");
    fillRestoreList(kHolenFahrplaene, SicherungPfad + "Fahrplan", ".fp3");
    std::error_code ec;
    if (std::filesystem::is_directory(SicherungPfad + "LokDB", ec)) plat::disableGadget(kHolenLokDb, false);
}

void SicherungFensterPr() {
    marksUnsupportedSaid = false;
    restoreSource.clear();
    restoreTreeChosen = false;
    createWindow();
    fillBackupList(kSichernGleisbilder, "Stellwerk", ".bws");
    fillBackupList(kSichernFahrplaene, "Fahrplan", ".fp3");
    if (plat::fileExists(kLokDb)) plat::setGadgetState(kSichernLokDb, changedTick(kLokDb));
    SicherungListenFuellenPr();
    plat::showWindow(kSicherungFenster, true);

    RestoredPrefs restored = RestoredPrefs::None;
    // The loop takes the window's own events and every close request (a second start's for the
    // main window closes only this window); whatever else comes meanwhile (a posted message, a
    // timer) stays queued for the main loop. After each event the views follow their data, as
    // after each of the main loop's.
    const auto own = [](const plat::Event& e) {
        return e.window == kSicherungFenster || e.kind == plat::EventCloseWindow;
    };
    for (;;) {
        plat::waitWindowEventFor(own, -1);
        const plat::Event e = plat::currentEvent();
        if (e.kind == plat::EventCloseWindow) break;
        // Esc closes the window as its close button does (a message box takes its own Esc).
        if (e.kind == plat::EventKey && e.type == plat::WmKeyDown && e.wParam == plat::VkEscape &&
            e.window == kSicherungFenster)
            break;
        if (e.kind != plat::EventGadget) continue;
        if (e.gadget == kSchliessen) break;
        switch (e.gadget) {
            case 55:
                tickAll(kSichernGleisbilder, 1);
                break;
            case 56:
                tickAll(kSichernGleisbilder, 0);
                break;
            case 59:
                tickAll(kSichernFahrplaene, 1);
                break;
            case 60:
                tickAll(kSichernFahrplaene, 0);
                break;
            case 66:
                tickAll(kHolenGleisbilder, 1);
                break;
            case 67:
                tickAll(kHolenGleisbilder, 0);
                break;
            case 70:
                tickAll(kHolenFahrplaene, 1);
                break;
            case 71:
                tickAll(kHolenFahrplaene, 0);
                break;
            case kQuellBaum:
                // A folder chosen with the mouse or with the keys.
                if (e.type == plat::EtLeftClick || e.type == plat::EtChange) {
                    restoreTreeChosen = true;
                    SicherungListenFuellenPr();
                }
                break;
            case kAusfuehren:
                if (plat::gadgetState(kReiter) == 0) {
                    runBackup();
                } else {
                    const RestoredPrefs r = runRestore();
                    if (r > restored) restored = r;
                }
                break;
            default:
                break;
        }
        views::refreshViews();
    }
    plat::closeWindow(kSicherungFenster);
    if (restored != RestoredPrefs::None) takeRestoredPreferences(restored);
}
