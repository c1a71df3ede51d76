// The update check: the offered version from the maker's server against our own, and on the
// user's consent the installer, downloaded into a private folder and left there for the user.
#include <stdlib.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "common/language.h"
#include "launcher/launcher.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/download.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace {
constexpr const char* kVersionNeu = "Fenwarly_Neu.ver";
constexpr const char* kVersionAlt = "Fenwarly.ver";
constexpr const char* kTitel = "RX-VELON Update";

std::string twoDecimals(float v) {
    return plat::formatFraction(double(v), 2);
}

void pumpEvents() {
    handlePendingEvents(5);
}

// A name the server gives for the installer: a plain file name, nothing that leads elsewhere.
bool bareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':' || c == 127) return false;
    return true;
}

// An empty string stays empty and does not become "/", which lets UpdatePruefenPr still recognise
// a missing address after the call.
std::string withSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}
}  // namespace

// An unset variable and an empty one look the same to the caller: both give an empty string.
std::string UmgebungsVariablePr(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return {};
    return plat::utf8Left(v, 255);
}

float versionNumber(const std::string& text) {
    const std::string t = plat::trimBlanks(text);
    double v = 0;
    // from_chars ignores the user's locale, so the point is the decimal sign everywhere. It reads
    // as far as the number goes: "4.22 beta" gives 4.22, while "V4.22" gives an error and so 0.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    // Written as !(v >= 0) so that a NaN is refused along with negative numbers. 0 stands for
    // unreadable and is never newer than the installed version.
    if (r.ec != std::errc() || !(v >= 0) || v > 1e6) return 0;
    return float(v);
}

// Line one is the version, line two the installer's name. Both outputs are set in any case, so a
// refused name can still be shown; the result speaks for the name alone.
bool parseVersionFile(const std::vector<std::string>& lines, float& version, std::string& installer) {
    version = lines.empty() ? 0 : versionNumber(lines[0]);
    installer = lines.size() < 2 ? std::string() : plat::trimBlanks(lines[1]);
    return bareFileName(installer);
}

std::string installerFolder() {
    // Remembered for the whole run, so a second download goes into the same folder. If that has
    // been removed meanwhile, a new one is made.
    static std::string folder;
    struct stat st {};
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    std::string base = UmgebungsVariablePr("TMPDIR");
    if (base.empty()) base = "/tmp";
    std::string tmpl = withSlash(base) + "rxvelon-update-XXXXXX";
    // mkdtemp replaces the six X in place, hence the writable data() of a local string. On failure
    // the folder becomes empty, which the caller treats like a failed download.
    const char* made = ::mkdtemp(tmpl.data());  // mode 0700: this user's alone
    folder = made ? made : std::string();
    return folder;
}

// Nothing is fetched but the small version file until the user agrees, and each failure returns
// early. Most failures show a message; an unreadable version file ends the check silently.
void UpdatePruefenPr() {
    const std::string basis = withSlash(plat::trimBlanks(UpdateBasisAdresse));
    if (basis.empty()) {
        plat::messageRequester(kTitel, languageFileText(309), plat::MbOk);
        return;
    }
    // An address on this computer itself needs no network; any other needs one.
    if (!plat::addressOnThisComputer(basis) && !plat::networkConnected()) {
        plat::messageRequester(languageFileText(267), languageFileText(266) + "   ", plat::MbOk);
        return;
    }
    if (plat::fileSize(kVersionNeu) > 3) plat::deleteFile(kVersionNeu);
    // The server's file is stored under the other name, so the local copy of the last accepted
    // version survives a check that is broken off.
    if (!plat::downloadFile(basis + kVersionAlt, kVersionNeu)) {
        plat::messageRequester(languageFileText(267), languageFileText(268), plat::MbOk);
        return;
    }
    std::vector<std::string> zeilen;
    if (plat::readLines(kVersionNeu, zeilen) != plat::FileStatus::Ok) return;
    float angeboten = 0;
    std::string installer;
    const bool nameOk = parseVersionFile(zeilen, angeboten, installer);
    // Both versions pass through versionNumber, so equal texts give exactly the same float and
    // 4.22 against 4.22 is not "newer".
    const float installiert = versionNumber("4." + plat::zeroPad(22, 2));
    // The server names the installer; only a plain file name is taken, never a path.
    if (!nameOk) {
        plat::messageRequester(kTitel, languageFileText(311) + "\n" + installer,
                               plat::MbOk | plat::MbIconWarning);
        return;
    }

    bool erzwungen = false;
    // An equal or older offer, say 4.21 against 4.22, leads to a first question with both numbers.
    // Yes only sets erzwungen, which changes the wording of the second question; that one must be
    // answered with yes too.
    if (!(angeboten > installiert)) {
        const std::string frage = languageFileText(86) + " \t" + twoDecimals(installiert) + "\n" +
                                  languageFileText(87) + " \t" + twoDecimals(angeboten) + "\n\n" +
                                  languageFileText(88) + "      \n\n" + languageFileText(89);
        erzwungen = plat::messageRequester(kTitel, frage, plat::MbYesNo) == plat::IdYes;
        if (!erzwungen) return;
    }
    const std::string frage =
        erzwungen ? twoDecimals(installiert) + "\n\n" + languageFileText(90) + " " + twoDecimals(angeboten) +
                        " " + languageFileText(91) + "\n\n" + std::string(15, ' ') + languageFileText(259)
                  : twoDecimals(installiert) + "\n\n" + languageFileText(256) + twoDecimals(angeboten) +
                        languageFileText(257) + "\n" + languageFileText(258) + "\n\n" + std::string(15, ' ') +
                        languageFileText(259);
    if (plat::messageRequester(kTitel, frage, plat::MbYesNo | plat::MbIconQuestion) != plat::IdYes) return;

    // The folder is made only after consent, so a declined offer leaves none behind.
    const std::string ordner = installerFolder();
    pumpEvents();
    if (ordner.empty() || !plat::downloadFile(basis + installer, ordner + "/" + installer)) {
        plat::messageRequester(kTitel,
                               languageFileText(263) + "\n" + basis + installer + "\n\n" +
                                   languageFileText(92) + "       \n" + UpdateDownloadSeite,
                               plat::MbOk);
        return;
    }
    // Only now, with the installer on disk, does the offered version file replace the stored one.
    plat::copyFile(kVersionNeu, kVersionAlt);
    plat::deleteFile(kVersionNeu);
    pumpEvents();
    plat::activateWindow(kHauptFenster);
    // The installer is never run from here: the user finds it in the folder shown, or where the
    // box says when no file manager shows it.
    const std::string ziel = ordner + "/" + installer;
    // The result picks the closing text, 312 when the folder was opened and 346 when not; the full
    // path is shown in both cases.
    const bool ordnerGezeigt = plat::openFolder(ordner);
    plat::messageRequester(kTitel,
                           languageFileText(256) + twoDecimals(angeboten) + languageFileText(260) +
                               "\n\n      " + ziel + std::string(7, ' ') + "\n\n" +
                               languageFileText(ordnerGezeigt ? 312 : 346) + "\n",
                           plat::MbOk | plat::MbIconInfo);
}
