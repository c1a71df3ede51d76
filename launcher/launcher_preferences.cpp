// The launcher's own preference file (language, backup folder, update addresses), its
// language file, and the control desk's workspace file, of which it changes the language and
// what its settings window shows.
#include <iterator>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/preferences.h"
#include "launcher/launcher.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

namespace {
const std::string& ownFile() {
    return LauncherPrefDateien[5];
}

// A stored language outside 1..4 runs in German.
void checkLanguage() {
    if (Sprache < 1 || Sprache > 4) Sprache = 1;
}

}  // namespace

void MenueEinstellungenLesenPr() {
    prefs::Reader r;
    if (!r.open(ownFile())) return;
    r.selectGroup("Sprache");
    Sprache = r.readI8("Sprache", 1);
    checkLanguage();
    r.selectGroup("Sicherung");
    SicherungPfad = r.readText("Pfad", "");
    r.selectGroup("Update");
    UpdateBasisAdresse = r.readText("Adresse", "");
    UpdateDownloadSeite = r.readText("DownloadSeite", "");
    WebSeiteAdresse = r.readText("WebSeite", "");
    UpgradeSeiteAdresse = r.readText("UpgradeSeite", "");
}

void MenueEinstellungenSchreibenPr() {
    prefs::Writer w;
    w.group("Sprache");
    w.key("Sprache", Sprache);
    w.comment("");
    w.group("Sicherung");
    w.keyText("Pfad", SicherungPfad);
    w.comment("");
    w.group("Update");
    w.keyText("Adresse", UpdateBasisAdresse);
    w.keyText("DownloadSeite", UpdateDownloadSeite);
    w.keyText("WebSeite", WebSeiteAdresse);
    w.keyText("UpgradeSeite", UpgradeSeiteAdresse);
    w.comment("");
    w.save(ownFile());
}

void launcherLanguageFromLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (line.empty()) {
            TextTabelle[0].clear();
            continue;
        }
        const size_t komma = line.find(',');
        const int64_t nummer = plat::parseIntPrefix(line.substr(0, komma));
        if (nummer < 0 || nummer >= kTextCount) continue;
        const std::string text = komma == std::string::npos ? line : line.substr(komma + 1);
        TextTabelle[nummer] = plat::utf8Left(text, 500);
    }
}

void LauncherSpracheLesenPr() {
    checkLanguage();
    for (;;) {
        const std::string& datei = SprachDateiTabelle[Sprache][0];
        std::vector<std::string> lines;
        if (plat::readLines(datei, lines) == plat::FileStatus::Ok) {
            launcherLanguageFromLines(lines);
            toolkitLanguage();
            return;
        }
        plat::messageRequester("Error", "Language file not found: " + datei, plat::MbOk);
        if (Sprache <= 1) return;
        Sprache = 1;
    }
}

void LauncherZozuriridLesenPr() {
    if (!plat::fileExists(deskPreferencesFile)) return;
    ZozuriridEinstellungenLesenPr();
    checkLanguage();
}

void LauncherZozuriridSchreibenPr() {
    // Read afresh with the control desk's own reader, so every group and key it keeps stays
    // as it is (a missing file gives the reader's defaults); what the settings window shows of
    // this file (automatic runs, Ctrl keys, end and load switches) and the language are the
    // user's and are written as held.
    const int8_t sprache = Sprache;
    const EndSwitches ende = endSwitches;
    const AutoloadSwitches laden = autoloadSwitches;
    int16_t* const autofahrt[] = {&AutofahrtWarteZeit,  &AutofahrtAnfahrSpeed, &AutofahrtAnfahrFS,
                                  &AutofahrtBlockSpeed, &AutofahrtBlockFs,     &AutofahrtAnfahrDel,
                                  &AutofahrtAbbremsDel, &AutofahrtFSWarten,    &AutofahrtFSWartenZeit};
    int16_t gehalten[std::size(autofahrt)];
    const int8_t strgA = StrgA, strgZ = StrgZ;
    for (size_t i = 0; i < std::size(autofahrt); ++i) gehalten[i] = *autofahrt[i];
    resetDeskPreferences();
    ZozuriridEinstellungenLesenPr();
    Sprache = sprache;
    endSwitches = ende;
    autoloadSwitches = laden;
    for (size_t i = 0; i < std::size(autofahrt); ++i) *autofahrt[i] = gehalten[i];
    StrgA = strgA;
    StrgZ = strgZ;
    ZozuriridEinstellungenSchreibenPr();
}
