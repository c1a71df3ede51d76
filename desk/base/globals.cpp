/*
 * Holds the storage of the desk's global tables and gives them their start values.
 * createGlobalTables is the single entry: it empties the tables defined here, calls the creating
 * functions of the layout, port, operating-state and timetable tables, then loads the fonts and
 * sets the default layout name. The reset templates do the emptying by assigning each element a
 * fresh value of its type. The tables are plain shared storage without locks of their own; only
 * StartPhase and ZentraleStatus are atomic.
 */
#include "desk/base/globals.h"

#include "common/geometry.h"
#include "common/help_files.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/pages.h"
#include "layout/tables.h"
#include "platform/fonts.h"
#include "platform/gui.h"

// The order counts: loadFonts picks font 7 by its position, index 6, so an entry put in before it
// would change which font is loaded twice.
const std::array<FontEntry, 8> fontTable = {{
    {1, "times new roman", 8, 0},  // diagram labels
    {2, "Arial", 9, 0},            // list windows
    {3, "Verdana", 6, 0},
    {4, "Arial", 7, 0},         // display cells
    {5, "Arial", 10, 0},        // display texts
    {6, "Arial", 9, 256},       // controller windows
    {7, "Courier New", 10, 0},  // turntable display, controller windows
    {25, "Arial", 14, 0},       // speedometer
}};

const char* const kDefaultLayoutFile = "Stellwerk\\Vedevuv_Neu3_1.bws";
const char* const kLocoDbFile = "LokDB_V4.dat";
const char* const kOldLocoDbFile = "LokDB_V3.dat";
const char* const kSharedPreferencesFile = "RX_PREF_Alle_Client_V3.pref";
const char* const kDeskPreferencesFile = "RX_PREF_Zozuririd_Client_V3.pref";
const char* const kHelpTextFile = "RX_VELON.htx";
const char* const kDefaultGeometryFile = "RX_VELON_Default_V3.pref";
const char* const kRouteTraceFile = "FahrstrassenTrace.dat";

int16_t configuredPageLayout = kDeskPageLayout;
std::atomic<int8_t> StartPhase{0};
plat::MsStamp startTime;
std::string loadedLayoutName;
std::atomic<int> ZentraleStatus{0};
int32_t AnsageLautstaerke = 100;
int8_t TastaturModus = 1;
int8_t keyboardSwitches[4] = {1, 1, 1, 1};
int32_t clockScreenHeight = 0;
int32_t clockScreenHalf = 0;

ControllerInputEntry ReglerEingabeTabelle[201];
std::vector<MultiTractionReport> DoppeltraktionMeldungListe;
std::vector<ControllerCatchUpEntry> ReglerNachholListe;
int32_t SlotZeitTabelle[101][2];
uint8_t SystemFahrstufenTabelle[21][32];
std::string decoderSystemNames[33];
int16_t decoderSystemNumbers[21][4];
std::string decoderSystemTexts[21];
KeyboardDevice TastaturGeraetTabelle[11];
uint8_t HandreglerRahmenPuffer[17];
BusMonitorCell BusMonitorZellenTabelle[9][129];
uint8_t SlotReglerTabelle[193];
SlotEntry SlotTabelle[33];
std::string SystemFormatTabelle[13];
std::string HilfeTextTabelle[512];
// Begins with one row of zeros, as createGlobalTables leaves it, so row 0 can be indexed before
// any loco is read.
std::vector<std::array<float, 32>> GeschwindigkeitTabelle(1);
// 61 entries let controllers 1 to 60 index the table by their own number; entry 0 belongs to none.
ControllerWindowEntry ReglerFensterTabelle[61];
int32_t TachoSkalaTabelle[32][3];
uint8_t Dateipuffer[1024];
uint8_t HandreglerPuffer[255];
uint8_t Meldepuffer[1024];
ClockPoint UhrZifferblattTabelle[4][67];
std::string SequenzNamenTabelle[100];

namespace {

// Assigning T{} brings back the member defaults, which are not all zero: a SlotEntry returns to
// adresse 10000 and zustand 255, 255, 0, 255. Filling the memory with zeros would lose these and
// damage the strings.
template <class T, size_t N>
void reset(T (&a)[N]) {
    for (auto& x : a) x = T{};
}
// Needed for tables of two dimensions: in the overload above T would itself be an array, which
// cannot be assigned. The compiler prefers this one as the more specialised.
template <class T, size_t N, size_t M>
void reset(T (&a)[N][M]) {
    for (auto& row : a)
        for (auto& x : row) x = T{};
}

void fillLanguageTable() {
    static const char* const kCode[5] = {"", "DE", "EN", "IT", "FR"};
    for (auto& row : SprachDateiTabelle)
        for (auto& s : row) s.clear();
    // Row 0 stays empty because languages count from 1. Language 2, for example, gets
    // "Zozuririd_V4.Lang_EN" and "Setup_V4.Lang_EN". kCode needs an entry for each number up to
    // kLanguageCount.
    for (int lang = 1; lang <= kLanguageCount; ++lang) {
        SprachDateiTabelle[lang][0] = std::string("Zozuririd_V4.Lang_") + kCode[lang];
        SprachDateiTabelle[lang][1] = std::string("Setup_V4.Lang_") + kCode[lang];
    }
}

}  // namespace

// With every font available the result is 9: eight table entries and the second load of font 7. A
// font that fails is left out of the count and does not stop the others.
int loadFonts() {
    int loaded = 0;
    for (const FontEntry& f : fontTable)
        if (plat::loadFont(f.nr, f.face, f.groesse, f.stil)) ++loaded;
    // Font 7 is loaded twice and both handles kept; one numbered font serves both users here.
    const FontEntry& f7 = fontTable[6];
    if (plat::loadFont(f7.nr, f7.face, f7.groesse, f7.stil)) ++loaded;
    return loaded;
}

// StartPhase, startTime and ZentraleStatus are not set here; they keep the values from their
// definitions until something else changes them.
void createGlobalTables() {
    reset(ReglerEingabeTabelle);
    fillLanguageTable();
    Sprache = 1;
    DoppeltraktionMeldungListe.clear();
    ReglerNachholListe.clear();
    reset(SlotZeitTabelle);
    reset(SystemFahrstufenTabelle);
    reset(decoderSystemNames);
    reset(TastaturGeraetTabelle);
    reset(HandreglerRahmenPuffer);
    // Blocks, turnouts and signals (800 each), the address table, detector flags, turntables,
    // routes, push buttons, LEDs, displays, barriers, push-button groups and the cell grid.
    createLayoutTables();
    resetPortTable();
    reset(BusMonitorZellenTabelle);
    for (auto& f : SchnittstellenFlagTabelle) f = 0;
    createOperationStateTables();  // timers, counters, flags, sequences, slots, clock
    clearTimetable();
    reset(SlotReglerTabelle);
    reset(SlotTabelle);
    reset(decoderSystemNumbers);
    reset(decoderSystemTexts);
    reset(SystemFormatTabelle);
    reset(HilfeTextTabelle);
    GeschwindigkeitTabelle.assign(1, std::array<float, 32>{});
    reset(ReglerFensterTabelle);
    SeitenLayout = kDeskPageLayout;
    configuredPageLayout = kDeskPageLayout;
    reset(TachoSkalaTabelle);
    reset(Dateipuffer);
    reset(HandreglerPuffer);
    reset(Meldepuffer);
    AnsageLautstaerke = 100;
    // Both values are derived from the screen: an available height of 1050 gives 1020 and 510.
    clockScreenHeight = plat::screenAvailableHeight() - 30;
    clockScreenHalf = clockScreenHeight / 2;
    TastaturModus = 1;
    for (auto& s : keyboardSwitches) s = 1;

    fillHelpFileTable();
    SpeedMessBlockNumber.clear();
    SpeedMessBlockLength.clear();
    SpeedMessBlockStop.clear();
    SpeedMessLok.clear();
    SpeedMessSpurwert.clear();
    loadFonts();
    reset(UhrZifferblattTabelle);
    reset(SequenzNamenTabelle);
    // This only names a file. loadedLayoutName is emptied because no layout has been read yet, so
    // the two differ until one is.
    GleisbildDateiName = kDefaultLayoutFile;
    loadedLayoutName.clear();
}
