// The desk's base folder, the lowest of the desk: the global tables (this header), the window,
// gadget and menu numbers (desk_numbers.h), the command queue, the bus image and pending bus
// writes (worker.h, which also declares the worker's thread calls the subsystems make), the
// command-station slots, and the main window's toolbar, keys and diagram image (main_window.h).
//
// The control desk's program start: every global table at its fixed size, the identifier
// constants, the fonts, the default file names and the language file table (the help file
// table is shared: common/help_files.h).
// Tables that other parts of the desk own are declared in their headers (layout/tables.h,
// desk/base/worker.h, common/*.h); this header declares the rest, with the sizes and fields
// the program start gives them, so that they exist before any code that uses them runs.
//
// The life of the program's tables. Every program-wide table and value of the desk says beside
// its declaration ("Life:") which of these events reset or rebuild it; one that names none lives
// for the whole run with what it was last given. Nothing may outlive the layout, database, file
// or link it belongs to.
//  - a new run: the program starts (createGlobalTables, ListenAnlegenPr, the start-up) and
//    everything is at its start values; the operating-state files (Ctrl+S, read at the start and
//    at Ctrl+W) bring back what they hold, due times only when this run wrote them;
//  - a layout read: GleisbildOeffnenPr reads into emptied layout tables, and the jobs and marks
//    that name the old layout's objects go (forgetPreviousLayoutJobs); the loaded timetable
//    stays loaded and its actions that name an object find it again by name in the new layout;
//  - a timetable load: the timetable's actions, sequences and names are read anew;
//  - a database arrival: the loco list is read anew, every reference into it is found again
//    by name, the address index's locos are registered anew and the controllers assign theirs;
//  - a server reconnect: the log-in fetches the bus image, the status, the timetable name, the
//    block and push-button states from the server;
//  - a language switch: every text on screen is set anew from the new language's table.
// The locos' own jobs (ramps, uncoupling, a coupling's switch-off) belong to no layout: a loco's
// address and its controller do not depend on it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "common/interface_table.h"  // PortTabelle, the interface kinds, BaudListe
#include "platform/clock.h"

// ---- identifier constants -------------------------------------------------------------
constexpr int kLanguageCount = 4;     // 1 German, 2 English, 3 Italian, 4 French
constexpr int kControllerCount = 60;  // controllers 1..60, window 150 + n
constexpr int kReglerFensterBasis = 150;
constexpr int kReglerGadgetBasis = 650;  // gadgets 650 + 34 n + offset 1..34
constexpr int kReglerGadgetsJeRegler = 34;
constexpr int kSequenceCount = 99;
constexpr int kDeskPageLayout = 7;         // page layout configured and in effect
constexpr int kSeparationRadius = 2;       // separation points on the diagram
constexpr int kKeyboardSpeedStep = 4;      // speed keys for decoder kinds 1, 4, 6
constexpr int kServerTimeAllowance = 500;  // ms added to the server link's deadlines
constexpr int32_t kListWindowColour = 0xE0FFFF;
constexpr int32_t kEvaluationHoldMs = 8000;  // ms, evaluation of bus values
constexpr int32_t kControllerBrushColours[4] = {0xD0FFFF, 0xF0F0F0, 0xD0D0FF, 0x0000FF};

// ---- fonts ------------------------------------------------------------------------------
struct FontEntry {
    int nr;
    const char* face;
    int groesse;  // points
    int stil;     // 256 bold, 512 italic, 8 strike-out, 4 underline
};
// Fonts 1 to 7 and 25, in the order they are loaded (font 7 is loaded a second time).
extern const std::array<FontEntry, 8> fontTable;
// Loads every font of fontTable (font 7 twice); returns how many loaded.
int loadFonts();

// ---- default file names (relative to the current folder) ------------------------------
extern const char* const kDefaultLayoutFile;      // "Stellwerk\Vedevuv_Neu3_1.bws"
extern const char* const kLocoDbFile;             // "LokDB_V4.dat"
extern const char* const kOldLocoDbFile;          // "LokDB_V3.dat"
extern const char* const kSharedPreferencesFile;  // "RX_PREF_Alle_Client_V3.pref"
extern const char* const kDeskPreferencesFile;    // "RX_PREF_Zozuririd_Client_V3.pref"
extern const char* const kHelpTextFile;           // "RX_VELON.htx"
extern const char* const kDefaultGeometryFile;    // "RX_VELON_Default_V3.pref"
extern const char* const kRouteTraceFile;         // "FahrstrassenTrace.dat"

// ---- values the entry sets ----------------------------------------------------------------
// Life: a new run (the preferences); the settings window changes them.
extern int16_t configuredPageLayout;
extern int32_t AnsageLautstaerke;
extern int8_t TastaturModus;
extern int8_t keyboardSwitches[4];
extern int32_t clockScreenHeight;  // station clock: full-screen client height - 30
extern int32_t clockScreenHalf;

// ---- tables of later parts, created here at their sizes -------------------------------
struct ControllerInputEntry {
    plat::DueTime faelligkeit;
    int32_t quelle = 0;
};
struct MultiTractionReport {
    uint8_t outcome = 0;
    uint8_t systemFormat = 0;
    uint8_t decoderSystem = 0;
    int16_t detail = 0;
};
struct ControllerCatchUpEntry {
    int16_t lokAdresse = 0;
    uint8_t format = 0;
    uint8_t regler = 0;
    std::string lokName;
};
struct KeyboardDevice {
    std::string name;
    int64_t handle = 0;
    int32_t typ = 0;
};
struct BusMonitorCell {
    int16_t wert = 0;
    plat::DueTime zeit;  // until then the cell is shown in red
    int8_t highlighted = 0;
};
// A command-station slot as the controllers see it (SlotTabelle, slots 0..32).
struct SlotEntry {
    uint8_t format = 0;       // decoder system
    int16_t regler = 0;       // controller bound to the slot; 0 none, 255 not yet known
    int32_t adresse = 10000;  // 10000 = no loco
    uint8_t adresseHoch = 0;
    uint8_t adresseNieder = 0;
    uint8_t protokoll = 0;
    std::string lokName;
    uint8_t zustand[4] = {255, 255, 0, 255};
    uint8_t decoderSystem = 0;
    int32_t sequenz = 0;  // the timetable sequence that logged the loco on
    int16_t handreglerAdresse = 0;
    uint8_t doppeltraktion = 0;  // multiple-traction set holding the slot, 0 none
};
struct ControllerWindowEntry {
    int64_t handle = 0;
    int32_t fenster = 0;
};
struct ClockPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Life of each: a new run, and further:
// ReglerEingabeTabelle, SlotZeitTabelle: nothing in the desk uses them.
extern ControllerInputEntry ReglerEingabeTabelle[201];
// Emptied once shown (the window message of the multiple-traction log-ins).
extern std::vector<MultiTractionReport> DoppeltraktionMeldungListe;
// Filled and emptied within the start-up.
extern std::vector<ControllerCatchUpEntry> ReglerNachholListe;
extern int32_t SlotZeitTabelle[101][2];
// Read at the start from the decoder-system files ("LokDB_DecoderSystem_1/2.dat"), which are no
// language's: a language switch keeps them.
extern uint8_t SystemFahrstufenTabelle[21][32];
extern std::string decoderSystemNames[33];
extern int16_t decoderSystemNumbers[21][4];
extern std::string decoderSystemTexts[21];
// The keypads found at the start.
extern KeyboardDevice TastaturGeraetTabelle[11];
extern uint8_t HandreglerRahmenPuffer[17];
// Bus values as the monitor drew them: the bus's, so a layout read keeps them.
extern BusMonitorCell BusMonitorZellenTabelle[9][129];
// The command station's slots, as the server assigns, shows and frees them: a slot names its
// loco by address and name, so a layout read and a database arrival keep them; a reconnect's
// log-ins assign the open controllers' slots anew.
extern uint8_t SlotReglerTabelle[193];
extern SlotEntry SlotTabelle[33];
extern std::string SystemFormatTabelle[13];
// "RX_VELON.htx", read at the start.
extern std::string HilfeTextTabelle[512];
// A database arrival: one row per loco record, rebuilt with LokListe.
extern std::vector<std::array<float, 32>> GeschwindigkeitTabelle;
// The controller windows' handles: set when a window opens, cleared when it closes.
extern ControllerWindowEntry ReglerFensterTabelle[61];
// Computed at the start.
extern int32_t TachoSkalaTabelle[32][3];
// Buffers each use fills anew.
extern uint8_t Dateipuffer[1024];
extern uint8_t HandreglerPuffer[255];
extern uint8_t Meldepuffer[1024];
extern ClockPoint UhrZifferblattTabelle[4][67];
// A timetable load: the names of the sequences of the timetable read. The worker's, as the
// rest of the timetable (desk/timetable/timetable_loading.h says how the window thread reads it).
extern std::string SequenzNamenTabelle[100];

// Steps 2 to 8 of the program start: every table created at its size, the values set, the
// help table filled, the fonts loaded and the default file names set. Reads no file,
// opens no window, starts no thread.
void createGlobalTables();

// ---- the run's state every subsystem reads ---------------------------------------------
// The start's phase (0 before the start-up, then its steps) and when the start-up began.
// Life: a new run.
extern std::atomic<int8_t> StartPhase;
extern plat::MsStamp startTime;
// The file the tables' layout was read from; empty while none is loaded. Life: a layout read.
extern std::string loadedLayoutName;
// The command station's status byte as the server last reported it ("r" status). Life: each
// such message.
extern std::atomic<int> ZentraleStatus;
