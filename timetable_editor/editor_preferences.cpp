#include "timetable_editor/editor_preferences.h"

#include "common/language.h"
#include "common/preferences.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/timetable_commands.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"

TimetableEditorPreferences editorPreferences;
std::vector<std::string> LetzteDateienListe;

namespace {

// The groups in the order written, each key with its default for a missing key; `files`
// is the list the group "Dateien" reads into or writes from.
std::vector<prefs::Group> groups(std::vector<std::string>& files) {
    TimetableEditorPreferences& p = editorPreferences;
    SequenceImportOptions& k = p.kopie;
    std::vector<prefs::Group> g;
    g.push_back(prefs::Group("WinPos")
                    .key("H", p.hoehe, 700)
                    .key("W", p.breite, kDefaultEditorWidth)
                    .key("X", p.x, 10)
                    .key("Y", p.y, 10));
    g.push_back(prefs::Group("Sprache").key("Sprache", Sprache, 1));
    g.push_back(
        prefs::Group("Kommentar").key("Kommentar", p.kommentar, 0).key("FsAnzeigen", p.fsAnzeigen, 0));
    g.push_back(prefs::Group("Sprungziel Anzeige").key("Anzeige", p.sprungzielAnzeige, 1));
    g.push_back(prefs::Group("Dateien").textList(files, 10));
    g.push_back(prefs::Group("Kopie")
                    .key("NachSeq", k.nachSeq, 0)
                    .key("VonAkt", k.vonAkt, 0)
                    .key("NachAkt", k.nachAkt, 0)
                    .key("BisAkt", k.bisAkt, 0)
                    .key("Timer", k.timer, 1)
                    .key("Zaehler", k.zaehler, 1)
                    .key("Flagge", k.flagge, 1)
                    .key("LokName", k.lokName, 1)
                    .key("Bezeichnung", k.bezeichnung, 1)
                    .key("SprungJN", k.sprungJN, 1)
                    .key("GeheZu", k.geheZu, 1));
    return g;
}

// The language row of the current language; a value outside 1..4 would name no file.
int languageRow() {
    return Sprache >= 1 && Sprache <= 4 ? Sprache : 1;
}

}  // namespace

void setEditorLanguageFileNames() {
    const char* suffix[] = {"", "DE", "EN", "IT", "FR"};
    for (int l = 1; l <= 4; ++l) {
        SprachDateiTabelle[l][0] = std::string("Fahrplan_V4.Lang_") + suffix[l];
        SprachDateiTabelle[l][2] = std::string("Kommandos_V4.Lang_") + suffix[l];
    }
}

int FahrplanEinstellungenLesenPr() {
    prefs::Reader r;
    if (!r.open(plat::resolvePath(kFahrplanEinstellungenDatei))) {
        // Without a file only the window takes its defaults; the rest keeps its start values.
        editorPreferences.hoehe = 700;
        editorPreferences.breite = kDefaultEditorWidth;
        editorPreferences.x = 10;
        editorPreferences.y = 10;
        return 0;
    }
    for (const prefs::Group& g : groups(LetzteDateienListe)) prefs::readGroup(r, g);
    // 0 is German, and so is any value that names no language file.
    if (Sprache < 1 || Sprache > 4) Sprache = 1;
    return 0;
}

int FahrplanEinstellungenSchreibenPr() {
    // An entry of blanks only leaves its key out, as an empty one does.
    std::vector<std::string> files = LetzteDateienListe;
    for (std::string& f : files)
        if (plat::trimBlanks(f).empty()) f.clear();
    prefs::Writer w;
    for (const prefs::Group& g : groups(files)) prefs::writeGroup(w, g);
    w.save(plat::resolvePath(kFahrplanEinstellungenDatei));  // a file that cannot be made is passed over
    return 0;
}

int FahrplanSpracheLesenPr() {
    const std::string& name = SprachDateiTabelle[languageRow()][0];
    std::vector<std::string> lines;
    if (name.empty() || plat::readLines(plat::resolvePath(name), lines) != plat::FileStatus::Ok) {
        showMessageBox("Error", "Language file not found: " + name);
        return 0;
    }
    for (const std::string& line : lines) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        const int64_t n = plat::parseIntPrefix(line.substr(0, comma));
        const std::string rest = plat::utf8Left(line.substr(comma + 1), 500);
        const std::string text = plat::utf8Mid(rest, 1, 200);  // the blank after the comma goes
        if (n >= 1 && n <= 99)
            MenueTextTabelle[n] = text;
        else if (n >= 100 && n <= 800)
            TextTabelle[n - 100] = text;
    }
    toolkitLanguage();
    return 0;
}

int FahrplanSpracheWechselnPr(int sprache) {
    Sprache = static_cast<int8_t>(sprache >= 1 && sprache <= 4 ? sprache : 1);
    FahrplanSpracheLesenPr();
    // The menu and the title follow the language as views.
    renewEditorTexts();
    renewOpenWindowTexts();
    showPageStatus(pageStatusText());
    return 0;
}

int KommandoTabelleFuellenPr() {
    fillBuiltInCommands(kEditorBlocks, kEditorTurnouts, kEditorSignals);
    const std::string& name = SprachDateiTabelle[languageRow()][2];
    std::vector<std::string> lines;
    if (name.empty() || plat::readLines(plat::resolvePath(name), lines) != plat::FileStatus::Ok) {
        showMessageBox("Error", "Language kommand file not found:  " + name);
        return 0;
    }
    for (const std::string& line : lines) applyCommandTextLine(line);
    return 0;
}
