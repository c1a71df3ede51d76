// Durmalet, the locomotive database: its program-wide tables and the procedures its parts
// call across files. The record layout and its codec live in common/loco_db_file.h.
//
// Views follow their data at one point. Every window that shows a table (the loco list, the name
// box, the count, the category names) or is bound to the loco the form shows (the parameter and
// CV lists with the function mapping, the measurement window) is registered once at the start
// (database_views.h). After every event it handles, the event loop, and every nested loop that
// handles events as it would, calls views::refreshViews(): each open view is brought to what
// opening it anew would show. A window bound to a loco follows the loco the form shows now, or
// closes, asking first about what it holds that was not confirmed. No site that changes a table
// refills a view; a new view joins by being registered.
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/loco_db_file.h"
#include "platform/threads.h"

using LokDbEintragDaten = locodb::LocoEntry;

// The database in memory: one element per record in use, sorted by name after every reading.
// Life: read at the start, after every save and by the import; changed by a save (new loco,
// rename, any field), a deletion, the duplicate check and a sort.
// Views: the loco list (window 21, list 1188), the name box 1000, the count 1068 and the shown
// loco's position 1281, and the windows bound to the shown loco; all at the one refresh point.
extern std::vector<LokDbEintragDaten> LokDbListe;
// Index of the current element (the loco the form shows); -1 when none. Every reorder or erase
// finds the current loco again by its record number, so the index never names another loco.
extern int LokDbAktuell;
// Speed reference points [row = record number][1..31]; one spare row after the last record.
extern std::vector<std::array<float, 32>> GeschwindigkeitTabelle;
// 1 while the form shows a loco of the list.
extern int8_t LokAngezeigt;
// Set only around the version-2 import's reading: the four flags of byte 598 read as 0.
extern int8_t LokDbImportFlag;
// The database file name ("LokDB_V4.dat"; the import swaps it for one reading).
extern std::string LokDbDateiName;
// The database file as the form's bottom line shows it: the current folder, a separator, the name.
std::string shownDatabasePath();
// Set when converting an older database failed (after its message): the program ends at once
// and never writes the database file.
extern bool lokDbConversionFailed;
// Set when the database file is a version-1.7 one that was not converted (declined, or failed):
// nothing was read from it, and no save writes over it. Life: from the start's reading to the
// end of the run.
extern bool lokDbFileUnconverted;
// Set by each reading that met a version-1.7 file and left it unconverted (nothing was read).
extern bool lokDbReadUnconverted;

// The interface thread reads only this snapshot of the current loco, never the list a save
// rebuilds.
struct CurrentLocoSnapshot {
    std::string name;
    int address = 0;
    int decoderSystem = 0;
};
CurrentLocoSnapshot currentLocoSnapshot();
void updateCurrentLocoSnapshot();

// Language, texts and decoder tables.
constexpr int kLokDbTextCount = 901;
constexpr int kProgTextCount = 1101;
extern std::string LokDbTextTabelle[kLokDbTextCount];
extern std::string AuswahlTabelle1005[101];
extern std::string AuswahlTabelle1246[21];
extern std::string AuswahlTabelle1009[51];
extern std::string AuswahlTabelle1011[51];
extern std::string ProgTextTabelle[kProgTextCount];
extern std::string ParTextTabelle[1025][5];
extern std::string ParTextTabelle9[1025][5];
extern std::string ParTextTabelle3[401][5];
extern std::string CvTextTabelle[1025][5];
struct DecoderSystemTabelleDaten {
    std::string name[101];
    int16_t zahl[21][3] = {};
};
extern DecoderSystemTabelleDaten DecoderSystemTabelle;
extern uint8_t SystemFahrstufenTabelle[21][32];
extern std::string KcuBetriebsartTabelle[13];
// The name of the KCU's operating mode in the low four bits of its bus value (bus 0, address
// 110); "" for the modes 13 to 15 the table has no name for.
std::string kcuModeName(int value);
extern std::string KategorienTabelle[51];

// Language 1..4 and the measurement settings of "LokDB_V3.pref".
// The language lives in common/language.h (`Sprache`).
struct MessEinstellungenDaten {
    std::string massstab;
    // Each setting carries every value its field takes (radius five digits, the steps three).
    int32_t radius = 0;
    int16_t bmAdresse = 0;
    int8_t bit1 = 0;
    int8_t bit2 = 0;
    int16_t warmZeit = 0;
    int16_t startFs = 0;
    int16_t endFs = 0;
    plat::CopyableAtomic<int8_t> bus{0};  // the interface thread reads it in its exchange
    int32_t strecke = 0;
};
extern MessEinstellungenDaten MessEinstellungen;

// The file names of language n (1..4): UI, programming, settings.
std::string lokDbLanguageFile(int language);
std::string lokDbProgLanguageFile(int language);
// True when every file of `language` (1..4) is installed: the database's texts, its
// programming texts and the settings texts.
bool lokDbLanguageInstalled(int language);
// A UI text by number ("" outside the table).
const std::string& lokDbText(int number);

// The number of field 169 as the form, the list and the printouts show it: empty for 0 (an empty
// field stores 0), a negative number too.
std::string shownNumber169(const LokDbEintragDaten& e);

// Reading and writing the database.
int LokDbEinlesenPr(const std::string& message);
// Sorts by name; the current loco stays current.
void sortLokDbListe();
// The key a text sorts by, ignoring case: its cp1252 bytes with a-z taken as A-Z (the order the
// database is read and saved in, which a click on a text column of the list follows too).
std::string textSortKey(const std::string& text);
// The current loco's record number, -1 when none. Record numbers are unique in the list between
// two readings: a new loco takes the spare row and a fresh spare row follows it.
int32_t currentRecordNumber();
// Makes the element with that record number current again (none when it is gone).
void findCurrentAgain(int32_t recordNumber);
// Erases the element at `position`; the current loco stays current unless it was the one erased.
void eraseLoco(size_t position);
// Sorts LokDbListe stably by `keyOf(element)`, each key computed once rather than per comparison.
template <class KeyOf>
void stableSortLokDbListe(KeyOf keyOf) {
    using Key = decltype(keyOf(LokDbListe.front()));
    std::vector<std::pair<Key, size_t>> keys;
    keys.reserve(LokDbListe.size());
    for (size_t i = 0; i < LokDbListe.size(); ++i) keys.emplace_back(keyOf(LokDbListe[i]), i);
    // A list in order already (as read back after a save) stays where it is.
    if (std::is_sorted(keys.begin(), keys.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; }))
        return;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LokDbEintragDaten> sorted;
    sorted.reserve(LokDbListe.size());
    for (const auto& k : keys) sorted.push_back(std::move(LokDbListe[k.second]));
    LokDbListe = std::move(sorted);
}
// Writes every element as a used record; false (after its message) when the file could not
// be written. An empty list writes an empty file.
bool writeLokDbFile();
// The locos the program holds otherwise than the file does (decoder values taken over, a save
// or deletion whose write failed, an import not saved), as the questions name them ("the loco
// Alpha"): the list's locos first, in its order, then those only the file holds.
std::vector<std::string> locosNotSaved();
// Writes the list as it stands and shows the form's loco again; false when the file was not
// written.
bool saveListAsItIs();
void LokDbSpeichernPr(int mode);
int LokDoppeltPruefenPr(int mode);
void LokLoeschenPr();

// Language files, preferences, decoder tables.
void SpracheLadenPr(int rebuild);
void DecoderSystemeLesenPr();
// The names of the decoder systems the last reading of "LokDB_DecoderSystem_1.dat" gave, which
// combo 1003 offers.
std::vector<std::string> decoderSystemNames();
void decoderSystemStepsRead();
void DecoderTexteZerlegenPr();
void EinstellungenLesenPr();
void EinstellungenSchreibenPr();
void fillKcuModes();

// Categories and the version-2 import.
void readCategories();
bool writeCategories();
void KategorienFensterPr();
void LokDbV2ImportPr();

// The editor's shared procedures, in Durmalet's instances.
std::string FensterTitelPr();
void WerkzeugBilderLadenPr();
void SymbolleisteLadenPr();
// Printer set-up: 1 when a job started (its page in DruckSeite), else 0.
int DruckerEinrichtenPr(const std::string& jobName);
// A vertical print position in layout centimetres as printer pixels (width / 29.7) ...
int DruckMassPr(float length);
// ... and a horizontal one (width / 21.0).
int druckMassHorizontal(float length);
void readLanguageTables();
void fillLocoNameCombo();

namespace lokdb {
// The notice shown while the database starts (window 68); its own namespace keeps it apart from
// the one the desk's shared start-up defines.
void StartFensterPr(const std::string& text);
}  // namespace lokdb
