/*
 * Holds the state the editor's parts share, such as the chosen sequence and the timetable's file
 * name, and builds texts and window titles from it. Titles are put together at each call, so they
 * follow the current language and file.
 */
#include "timetable_editor/editor_state.h"

#include "common/language.h"
#include "editors/window_title.h"
#include "platform/text.h"

int32_t GewaehlteSequenz = 1;
int32_t AktionsGitterZeile = 0;
std::string FahrplanDateiName;
int8_t FahrplanGeaendert = 0;
int8_t FahrplanGeladen = 0;
int32_t FahrplanSerie = 0;
std::array<int32_t, kEditorSequences + 1> SequenzZeilenTabelle{};
int32_t ImportSequenz = 0;

// Numbers from 100 on are shifted, so 158 reads TextTabelle[58]. Any number outside both ranges
// gives an empty string.
const std::string& fahrplanText(int n) {
    static const std::string empty;
    if (n >= 1 && n <= 99) return MenueTextTabelle[n];
    if (n >= 100 && n <= 800) return TextTabelle[n - 100];
    return empty;
}

std::string timetableRequesterStart() {
    return FahrplanDateiName.empty() ? std::string("Fahrplan\\") : FahrplanDateiName;
}

// The editors' shared title with the timetable editor's own name (text 55 of its language file).
std::string fahrplanFensterTitel() {
    return FensterTitelMitBlankPr(fahrplanText(55));
}

std::string editorTitle() {
    std::string title = "   " + fahrplanFensterTitel();
    if (!FahrplanDateiName.empty()) title += "         " + FahrplanDateiName;
    return title;
}
