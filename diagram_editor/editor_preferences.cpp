// The editor's own preferences (language, last tool, recently used diagrams) and its three
// language tables; switching the language rebuilds the menu bar and the caption.
#include "common/language.h"
#include "common/preferences.h"
#include "common/settings_window.h"
#include "diagram_editor/editor.h"
#include "editors/window_title.h"
#include "layout/draw_diagram.h"
#include "layout/pages.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/text.h"

namespace brendamor {
std::string KurzTextTabelle[kKurzTextAnzahl];
std::string TextTabelle[kTextAnzahl];
std::string MenueTextTabelle[kMenueTextAnzahl];
}  // namespace brendamor

std::string GleisbildEinstellungsDatei = "RX_PREF_Brendamor_Client_V3.pref";
std::list<std::string> LetzteDateienListe;

namespace {
const std::string kLeer;
constexpr int kGespeicherteDateien = 10;
// The tools whose button the end writes as the last tool, in the order they are examined.
constexpr int kGemerkteWerkzeuge[] = {15, 16, 17, 18, 19, 20, 21, 22};
}  // namespace

const std::string& T(int n) {
    if (n >= 1 && n <= 99) return brendamor::KurzTextTabelle[n];
    if (n >= 100 && n <= 799) return brendamor::TextTabelle[n - 100];
    if (n >= 800 && n <= 1100) return brendamor::MenueTextTabelle[n - 800];
    return kLeer;
}

void GleisbildEinstellungenLesenPr() {
    prefs::Reader r;
    if (!r.open(GleisbildEinstellungsDatei)) return;
    r.selectGroup("Sprache");
    Sprache = r.readI8("Sprache", 1);
    if (Sprache == 0) Sprache = 1;
    r.selectGroup("ActIcon");
    EditModus = r.readI32("BDM-ActIcon", 15);
    r.selectGroup("Dateien");
    for (int k = 1; k <= kGespeicherteDateien; ++k) {
        const std::string name = r.readText(std::to_string(k), "");
        if (!plat::trimBlanks(name).empty()) LetzteDateienListe.push_back(name);
    }
    r.close();
}

void GleisbildEinstellungenSchreibenPr() {
    prefs::Writer w;
    w.group("Sprache");
    w.key("Sprache", Sprache);
    w.comment("");
    w.group("ActIcon");
    for (int tool : kGemerkteWerkzeuge) {
        if (toolDown(tool)) {
            w.key("BDM-ActIcon", tool);
            break;
        }
    }
    w.comment("");
    w.group("Dateien");
    int zaehler = 1;
    for (const std::string& name : LetzteDateienListe) {
        if (zaehler > kGespeicherteDateien) break;
        if (!plat::trimBlanks(name).empty()) w.keyText(std::to_string(zaehler), name);
        ++zaehler;
    }
    w.comment("");
    w.save(GleisbildEinstellungsDatei);
}

namespace {

// The language file of `Sprache` read into the three tables; false, with the error shown and
// the tables untouched, when it cannot be read.
bool readEditorLanguageFile() {
    const int sprache = (Sprache >= 1 && Sprache <= 4) ? Sprache : 1;
    const std::string& name = SprachDateiTabelle[sprache][0];
    // Lines above 1100 have no slot and are skipped.
    const std::vector<LanguageTable> tabellen = {{1, 99, brendamor::KurzTextTabelle, 0, true},
                                                 {100, 799, brendamor::TextTabelle, 100, false},
                                                 {800, 1100, brendamor::MenueTextTabelle, 800, false}};
    if (readLanguageTables(name, tabellen)) {
        toolkitLanguage();
        return true;
    }
    plat::messageRequester("Error", "Language file not found: " + name, plat::MbOk | plat::MbIconError);
    return false;
}

}  // namespace

bool GleisbildSpracheLesenPr() {
    if (readEditorLanguageFile()) return true;
    editorEnded = true;
    if (editorExitAction) editorExitAction(0);
    return false;
}

std::string editorWindowCaption() {
    return "   " + FensterTitelPr() + "          " + GleisbildDateiName;
}

int editorTextNumber(const std::string& shown) {
    for (int n = 1; n <= 1100 && !shown.empty(); ++n)
        if (T(n) == shown) return n;
    return 0;
}

void GleisbildSpracheWechselnPr(int language, LanguageSwitch when) {
    // The message in the status line, and the one shown before it that a command restores, are
    // the editor's texts: they come back in the new language.
    const int meldung = editorTextNumber(AktuelleMeldung), vorige = editorTextNumber(VorigeMeldung);
    const int8_t vorher = Sprache;
    Sprache = static_cast<int8_t>(language);
    if (when == LanguageSwitch::FromMenu) {
        // A file that cannot be read leaves the running editor, and the diagram not yet saved,
        // in the language it had.
        if (!readEditorLanguageFile()) {
            Sprache = vorher;
            return;
        }
    } else if (!GleisbildSpracheLesenPr()) {
        return;
    }
    if (vorige > 0) VorigeMeldung = T(vorige);
    if (meldung > 0) showMessageInPlace(T(meldung));
    GleisbildMenueErstellenPr();
    furnitureInNewLanguage();
    // The list windows, the detector list, the palettes, the bus change and the title follow at
    // the refresh point.
    reopenSettingsWindowKeepingInput(kEditorFenster);
    for (int item = 29; item <= 32; ++item) plat::setMenuItemState(kEditorMenue, item, item == 28 + language);
    showPageStatus(pageStatusText());
    editorRedraw();
    if (isToolNumber(EditModus)) pressTool(EditModus);
}
