/*
 * Turns the lines of an older timetable file into action records and puts them in place of the
 * loaded timetable. Each line is cut into fourteen fields, checked against the index range and
 * given its letters and command number by looking up its group and command texts in a fixed table.
 * The records gather in a local list first; only when the whole file has been gone through is the
 * old timetable cleared, the list moved over and the index rebuilt from it. Messages about lines
 * not kept and about SX commands wait until the new timetable is on screen.
 */
#include "timetable_editor/old_import.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "common/language.h"
#include "common/views.h"
#include "layout/diagram_reader.h"
#include "layout/file_names.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_file.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf8_text.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/timetable_io.h"
#include "timetable_editor/timetable_model.h"

namespace {

// One command of a group: text must equal the trimmed command text of the old line exactly, second
// becomes buchstabe2 and number becomes kommando.
struct OldCommand {
    const char* text;
    char second;
    int number;
};

// A four-character name matches any group text that begins with it, while a whole one must be the
// complete text. So "Lok" and a text beginning with "Lokn" stay two different groups.
struct OldGroup {
    const char* name;  // the first four characters, or the whole group text for K, Lok and Uhr
    bool whole;
    char letter;
    std::vector<OldCommand> commands;  // empty for K: any text is the comment
};

// The table is built on the first call and lives until the program ends, so commandFromOldTexts
// can hold a pointer to an entry. The texts are search keys for the old files, not labels:
// translating or respelling one makes its command impossible to find.
const std::vector<OldGroup>& oldGroups() {
    static const std::vector<OldGroup> groups = {
        {"SX-A",
         false,
         'A',
         {{"Bit löschen (1 von 8)", 'L', 1},
          {"Bit setzen (1 von 8)", 'S', 2},
          {"Bit umschalten (1 von 8)", 'U', 3},
          {"Wert setzen (alle 8 Bits)", 'W', 4}}},
        {"Bloc",
         false,
         'B',
         {{"anfordern für Lok", 'A', 5},
          {"freigeben von Lok", 'F', 6},
          {"anfordern mit autom. Lokhalt & Freigabe", 'H', 8},
          {"anfordern mit autom. Lokhalt für Lok", 'L', 7},
          {"Namen setzen für Lok", 'N', 10},
          {"anfordern mit Freigabe für Lok", 'R', 9}}},
        {"Cent", false, 'C', {{"Fahrstrom ausschalten", 'A', 11}, {"Fahrstrom einschalten", 'E', 12}}},
        {"Soun",
         false,
         'D',
         {{"Sound ausschalten", 'A', 13}, {"Sound laden einschalten", 'L', 14}, {"Pieps", 'P', 15}}},
        {"Fahr",
         false,
         'E',
         {{"anfordern für Lok", 'A', 16},
          {"direkt anfordern", 'D', 17},
          {"freigeben von Lok", 'F', 18},
          {"direkt freigeben", 'I', 19},
          {"anfordern für Lok mit Lokhalt", 'L', 20}}},
        {"Flag", false, 'F', {{"löschen", 'L', 22}, {"setzen", 'S', 21}}},
        {"Gehe",
         false,
         'G',
         {{"Aktion Nummer", 'N', 23}, {"Unterprogramm", 'U', 24}, {"zurück von Unterprogramm", 'Z', 25}}},
        {"Hilf", false, 'H', {{"ausgeben", 'A', 26}}},
        {"Time",
         false,
         'I',
         {{"Sekunden absetzen", 'A', 27},
          {"Millisekunden absetzen und warten", 'K', 28},
          {"Sekunden Lokanpassung abwarten", 'L', 29},
          {"Sekunden absetzen und warten", 'W', 30}}},
        {"Auto",
         false,
         'J',
         {{"Linker Blinker aus", 'A', 109},
          {"Linker Blinker ein", 'I', 103},
          {"Rechter Blinker aus", 'H', 108},
          {"Rechter Blinker ein", 'C', 105},
          {"Licht ein", 'L', 111},
          {"Licht aus", 'T', 117},
          {"Beschleunigen", 'B', 104},
          {"Stark beschleunigen", 'K', 110},
          {"Bremsen", 'R', 115},
          {"Stark bremsen", 'M', 112},
          {"Nothalt", 'N', 113},
          {"Stopp", 'P', 114},
          {"Funktion ein", 'E', 106},
          {"Funktion aus", 'S', 116},
          {"Direkt fahren", 'F', 107},
          {"Warnlicht ein", 'W', 119},
          {"Warnlicht aus", 'U', 118}}},
        {"K", true, 'K', {}},
        {"Lok",
         true,
         'L',
         {{"Licht ausschalten", 'A', 32},
          {"Beschleunigung absetzen", 'B', 33},
          {"Horn einschalten", 'E', 34},
          {"fahren auf Fahrstufe", 'F', 35},
          {"fahren auf Block-Geschw.", 'G', 36},
          {"Nothalt", 'H', 37},
          {"Licht einschalten", 'L', 38},
          {"Fahrtrichtung umschalten", 'M', 39},
          {"Horn ausschalten", 'O', 40},
          {"Pfiff aktivieren", 'P', 41},
          {"auf Rückwärtsfahrt", 'R', 42},
          {"Horn umschalten", 'S', 43},
          {"Licht umschalten", 'U', 44},
          {"auf Vorwärtsfahrt", 'V', 45}}},
        {"Mark", false, 'M', {{"freigeben", 'F', 46}, {"setzen", 'S', 47}, {"zurücksetzen", 'Z', 48}}},
        {"Nach", false, 'N', {{"gesamten Fahrplan", 'F', 49}, {"Sequenz aus Fahrplan", 'S', 50}}},
        {"Lokn",
         false,
         'O',
         {{"über Block absetzen", 'B', 51},
          {"direkt absetzen", 'D', 52},
          {"über Tastatur absetzen - Im Ablauf", 'T', 53},
          {"über VAnzeige absetzen", 'V', 54}}},
        {"Pict", false, 'P', {{"anzeigen (Gleisbild)", 'A', 55}}},
        {"Tast", false, 'R', {{"ausschalten (Bildschirm)", 'A', 56}, {"einschalten (Bildschirm)", 'E', 57}}},
        {"Sign",
         false,
         'S',
         {{"schalten auf HP0", '0', 58},
          {"schalten auf HP1", '1', 59},
          {"schalten auf HP2", '2', 60},
          {"anfordern für Lok", 'A', 62},
          {"freigeben von Lok", 'F', 63},
          {"schalten auf SH1", 'S', 61}}},
        {"Test",
         false,
         'T',
         {{"Bit der SX Adresse", 'A', 64},
          {"Block", 'B', 65},
          {"ob Centrale eingeschaltet", 'C', 66},
          {"ob Zähler = 0 - dann neu absetzen", 'D', 67},
          {"ob Fahrstraße gestellt", 'E', 68},
          {"ob Lokfahrstufe erreicht", 'F', 69},
          {"ob Lokhorn an", 'H', 70},
          {"ob Timerstand erreicht", 'I', 71},
          {"ob Flagge aktiv", 'K', 72},
          {"ob Loklicht an", 'L', 73},
          {"ob Lokname auf Block steht", 'N', 74},
          {"ob Taster gedrückt (Bld.)", 'R', 75},
          {"Signal", 'S', 76},
          {"ob Taste gedrückt (Kbd.)", 'T', 77},
          {"ob Uhrzeit erreicht", 'U', 78},
          {"ob Lokrichtung vorwärts", 'V', 79},
          {"Weiche", 'W', 80},
          {"ob DrehscheibeX auf Position", 'X', 81},
          {"ob Zählerstand erreicht", 'Z', 82}}},
        {"Uhr", true, 'U', {{"ausschalten", 'A', 83}, {"absetzen und einschalten", 'S', 84}}},
        {"VAnz",
         false,
         'V',
         {{"von Block übernehmen", 'B', 85},
          {"von Tastatur übernehmen - Im Ablauf", 'T', 86},
          {"auf Wert setzen", 'W', 87}}},
        {"Weic",
         false,
         'W',
         {{"anfordern für Lok", 'A', 88},
          {"freigeben von Lok", 'F', 89},
          {"schalten auf gerade", 'G', 90},
          {"schalten auf rund", 'R', 91},
          {"umschalten", 'U', 92}}},
        {"Dreh",
         false,
         'X',
         {{"180 Grad rechts", 'E', 93},
          {"180 Grad links", 'I', 94},
          {"synchronisieren", 'Y', 96},
          {"auf Position", 'P', 97}}},
        {"LEDy", false, 'Y', {{"ausschalten", 'A', 98}, {"einschalten", 'E', 99}}},
        {"Zähl", false, 'Z', {{"auf Wert setzen", 'A', 100}, {"plus 1", 'P', 101}, {"minus 1", 'M', 102}}},
    };
    return groups;
}

bool sxNotice = false;  // an SX-address command was imported in this run

// Finds the group, then the command within it, and fills in the labels and values that follow from
// them. An unknown group leaves both letters and the number at 0; a known group with an unknown
// command text still sets buchstabe1. For example "Lok" with " Nothalt " gives the letters L and H
// and number 37.
void commandFromOldTexts(FahrplanAktionDaten& a, const std::string& gruppe, const std::string& kommando) {
    a.buchstabe1 = a.buchstabe2 = 0;
    a.kommando = 0;
    const OldGroup* group = nullptr;
    for (const OldGroup& g : oldGroups()) {
        // The four are characters, not bytes: "Zähl" takes five bytes in UTF-8, so a cut by bytes
        // would never match it.
        if (g.whole ? gruppe == g.name : plat::utf8Left(gruppe, 4) == g.name) {
            group = &g;
            break;
        }
    }
    if (!group) return;
    a.buchstabe1 = static_cast<uint8_t>(group->letter);
    const std::string name = group->name;
    if (name == "K") {
        a.kommando = KommandoKommentar;
        // The import passes a.gruppe itself as gruppe, so this assignment changes the parameter as
        // well. It must stay behind the group search, and nothing may read gruppe after it.
        a.gruppe = KommandoTabelle.cell('K', 0, KommandoSpalteGruppenName);
        return;
    }
    // Blanks around the command text are ignored, but those around the group text are not.
    const std::string text = plat::trimBlanks(kommando);
    for (const OldCommand& c : group->commands) {
        if (text == c.text) {
            a.buchstabe2 = static_cast<uint8_t>(c.second);
            a.kommando = static_cast<int16_t>(c.number);
            break;
        }
    }
    const std::string bus = std::to_string(GleisbildBus);
    if (name == "SX-A") {
        // This hangs on the group alone, so it also applies when the command text was not found.
        // Whatever the line held in the second label and value is replaced by the current
        // GleisbildBus.
        a.bezeichnung2 = "Bus";
        a.parameterWert2 = bus;
        sxNotice = true;
    }
    if (name == "Nach") a.bezeichnung2 = "Datei";
    switch (a.kommando) {
        case KommandoTesteSxBit:
            a.bezeichnung2 = "Bus";
            a.parameterWert2 = bus;
            break;
        case KommandoSoundLaden:
            a.bezeichnung2 = "Datei";
            break;
        case KommandoTesteTaster:
            a.bezeichnung1 = "Tas";
            break;
        case KommandoTesteZaehlerstand:
            // An empty comparison becomes "=". One that the line already carries is kept together
            // with its label.
            if (a.parameterWert2.empty()) {
                a.bezeichnung2 = "Test";
                a.parameterWert2 = "=";
            }
            break;
        case KommandoWeicheGerade:
        case KommandoWeicheRund:
        case KommandoWeicheUmschalten: {
            // The single letter of the old line becomes a word, in either case: "w" gives "warten"
            // and "T" gives "testen". Any other value is dropped along with its label, so no stray
            // text remains as a second parameter.
            const std::string w = plat::toUpperAscii(a.parameterWert2);
            if (w == "W" || w == "T") {
                a.bezeichnung2 = "Test";
                a.parameterWert2 = w == "W" ? "warten" : "testen";
            } else {
                a.bezeichnung2.clear();
                a.parameterWert2.clear();
            }
            break;
        }
        default:
            break;
    }
}

// One old line into a record, its fields cut as the old files were read: a field without a
// comma after it is empty, and the next one starts again at the beginning of the line.
void readOldLine(const std::string& zeile, FahrplanAktionDaten& a) {
    std::string f[14];
    // Positions count from 1. FeldSchneidenKommaPr leaves the place of the comma in the global
    // FeldPosition, which has to be read before the next cut overwrites it.
    int start = 1;
    for (std::string& field : f) {
        field = FeldSchneidenKommaPr(zeile, start);
        start = FeldPosition + 1;
    }
    // Signed and clamped just past the index, so that the caller can tell a line outside it.
    a.sequenz = static_cast<int16_t>(std::clamp<int64_t>(plat::parseIntPrefix(f[0]), -1, 100));
    // The clamp comes before the narrowing: 65540 would wrap to 4 in an int16_t and pass for a
    // real action, whereas 3000 is refused by the caller.
    a.aktion = static_cast<int16_t>(std::clamp<int64_t>(plat::parseIntPrefix(f[1]), -1, 3000));
    // The third field, f[2], is cut but not stored; it has to be cut so that the fields after it
    // keep their places.
    a.gruppe = f[3];
    a.kommandoText = f[4];
    a.bezeichnung1 = f[5];
    a.wert1Text = f[6];
    a.bezeichnung2 = f[7];
    a.parameterWert2 = f[8];
    a.bezeichnung3 = f[9];
    a.wert3 = f[10];
    // A jump target below 0 becomes 0 and one above the range of int16_t becomes 32767, so neither
    // can wrap into another action's number.
    a.ja = static_cast<int16_t>(std::clamp<int32_t>(timetableNumber(f[11], false), 0, INT16_MAX));
    a.nein = static_cast<int16_t>(std::clamp<int32_t>(timetableNumber(f[12], false), 0, INT16_MAX));
    a.kommentar = f[13];
}

}  // namespace

// Uses the same lookup as the import, but on the record that FahrplanAktuelleAktion points to.
// Without a current record nothing changes.
int KommandoAusAltTextPr(const std::string& gruppe, const std::string& kommando) {
    if (FahrplanAktuelleAktion) commandFromOldTexts(*FahrplanAktuelleAktion, gruppe, kommando);
    return 0;
}

// The early returns, for a refused question, a cancelled requester or an unreadable file, all lie
// before the first change to the timetable. Keep new checks that can fail above the call that
// deletes the actions.
int FahrplanAltDateiImportierenPr() {
    if (FahrplanGeaendert &&
        !askYesNo(fahrplanText(264), fahrplanText(265) + "\n" + fahrplanText(266) + "\n" + fahrplanText(267)))
        return 0;
    const std::string chosen =
        openFileRequest(fahrplanText(150), timetableRequesterStart(), fahrplanText(151));
    if (chosen.empty()) return 0;
    // The file is read whole before anything is replaced: an unreadable one changes nothing.
    std::vector<std::string> lines;
    if (plat::readLines(plat::resolvePath(chosen), lines) != plat::FileStatus::Ok) {
        showErrorBox(fahrplanText(150), fahrplanText(398) + "   " + chosen + "    " + fahrplanText(400));
        return 0;
    }
    // An empty file is treated as one empty line and takes the same way through the loop as any
    // other.
    if (lines.empty()) lines.emplace_back();
    // The flag outlives a run, and KommandoAusAltTextPr can set it between two imports, so it has
    // to start cleared or the notice could appear for a file without SX commands.
    sxNotice = false;
    std::list<FahrplanAktionDaten> read;
    // Lines the editor shows nowhere and the next save drops (sequence 0 above all, which older
    // files use), told as opening such a file tells them.
    std::map<int32_t, int> notKeptBySequence;
    int skipped = 0;
    for (const std::string& line : lines) {
        FahrplanAktionDaten a;
        readOldLine(line, a);
        // Keeps numbers that would fall outside the index away from indexTimetableAction. The -1,
        // 100 and 3000 that readOldLine clamps to all end here.
        if (a.sequenz < 0 || a.sequenz >= kTimetableIndexSequences || a.aktion < 0 ||
            a.aktion >= kTimetableIndexActions) {
            ++skipped;
            continue;
        }
        // Such a record is counted for the message but still goes into the list and the index,
        // unlike a skipped line.
        if (a.sequenz < 1 || a.sequenz > kEditorSequences) ++notKeptBySequence[a.sequenz];
        // Done after the range check, so that a skipped line cannot raise the SX notice.
        commandFromOldTexts(a, a.gruppe, a.kommandoText);
        read.push_back(std::move(a));
    }
    if (skipped > 0)
        plat::logMessage(chosen + ": " + std::to_string(skipped) +
                         " Zeilen mit Sequenz oder Aktion außerhalb 0-99 / 0-2999 nicht verwendet");

    AktionenLoeschenPr(0);
    FahrplanDateiName = companionFileName(chosen, ".fpw", ".fp3");
    // The timetable is the older file's now: a file of the new name, even one read before, is
    // replaced only after the question.
    timetableFileKnown("");
    clearTimetable();
    // Every sequence entry goes back to its default values, so nothing of the replaced timetable's
    // sequences shows through.
    SequenzTabelle.assign(kSequenceTableSize, SequenzDaten{});
    // splice moves the list nodes without copying the records and leaves read empty. The pointers
    // for the index are taken only after it, from the list that owns the records from now on.
    FahrplanAktionListe.splice(FahrplanAktionListe.end(), read);
    for (FahrplanAktionDaten& a : FahrplanAktionListe) {
        indexTimetableAction(&a);
        // After the loop the current action is the last line kept. If no line was kept, the loop
        // does not touch it.
        FahrplanAktuelleAktion = &a;
    }
    FahrplanGeladen = 1;
    setSequenceLocoNames();
    showTimetableAgain();
    // The notices stand over the imported timetable, not over the one it replaced.
    views::refreshViews();
    if (!notKeptBySequence.empty() || skipped > 0)
        showMessageBox(fahrplanText(150), linesNotKeptText(notKeptBySequence, skipped));
    // One notice for the whole import, however many SX commands it held.
    if (sxNotice) showMessageBox(fahrplanText(150), fahrplanText(284) + "\n" + fahrplanText(285));
    return 0;
}
