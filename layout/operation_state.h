// Operating state that the layout files read and write although the operation owns it:
// timers, counters, flags, sequences, the subroutine stack, the model clock, the command
// station's loco slots and the loco list.
// The bus image (BusAbbild, desk/worker.h) and the bus assignment (BusZuordnungTabelle,
// desk/shared/shared_preferences.h) belong to the desk: layout code reads them through
// busImageValue() and busInUse() (layout/services.h). The desk's start
// creates these tables at their fixed sizes; the state files and the readers fill them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TimerDaten {
    int32_t faelligkeit = 0;  // due time, ms of the program's counter
    int16_t zustand = 0;
    int16_t sequenz = 0;  // owner sequence
    int16_t anzeige = 0;  // linked display
};

struct SequenzDaten {
    int16_t naechsteAktion = 0;
    std::string lokName;
    std::string getauschteLok;  // exchanged loco name
    int8_t warteZustand = 0;
    uint8_t slot = 0;
    int32_t slotZeit = 0;
    int8_t slotAusstehend = 0;
};

struct SubroutineEntry {
    int32_t sequenz = 0;
    int32_t aktion = 0;
};

struct ModelClock {
    int32_t speedFactor = 1;  // speed factor
    int32_t nextTick = 0;     // ms of the program's counter
    int32_t hours = 0, minutes = 0, seconds = 0;
    int8_t isRunning = 0;  // mode: 1 = the clocks show model time
    int8_t anzeige = 0;    // the state file's display flag, kept as read
    int8_t weekday = 0;    // 0 none, 1 Monday .. 7 Sunday (not saved)
    int8_t skip = 0;       // 1 = let the next due tick pass without counting
};

struct KcuSlot {
    std::string lokName;
    int16_t lok = 255;  // 255 = slot free
    uint8_t zustand[3] = {0, 0, 0};
    uint8_t weiteres = 0;
};

struct LokDaten {
    std::string name;
    int16_t adresse = 0;  // SX address
    uint8_t format = 0;
    uint8_t elektrischeKupplung = 0;
    uint8_t orientierung = 0;
    std::string soundDatei;
    int32_t laufzeit = 0;
    int32_t laufStart = 0;
};

// The loaded timetable, as far as the layout files touch it.
struct FahrplanAktionDaten {
    int16_t sequenz = 0;
    int16_t aktion = 0;
    int16_t kommando = 0;
    std::string parameterWert2;  // field 9 of the timetable line
};

constexpr int kTimerTableSize = 256;     // timers 1..255
constexpr int kCounterTableSize = 256;   // counters 1..255
constexpr int kFlagTableSize = 256;      // flags 1..255
constexpr int kSequenceTableSize = 100;  // sequences 1..99
constexpr int kKcuSlots = 32;            // slots 0..31

extern std::vector<TimerDaten> TimerTabelle;
extern std::vector<int32_t> ZaehlerTabelle;
extern std::vector<int32_t> FlaggeTabelle;
extern std::vector<SequenzDaten> SequenzTabelle;
extern std::vector<SubroutineEntry> UnterprogrammListe;
extern ModelClock Modelluhr;
extern std::vector<KcuSlot> KcuSlotTabelle;
extern std::vector<KcuSlot> KcuSlotListe;
extern int8_t KcuVorhanden;
extern std::vector<LokDaten> LokListe;
extern int32_t foundLocoIndex;  // current element after LokSuchenPr, -1 = none
extern std::vector<FahrplanAktionDaten> FahrplanAktionListe;

// Looks a loco up by its name: 1 with foundLocoIndex set to it, else 0. With the report
// flag set a miss is logged.
int LokSuchenPr(const std::string& name, int melden);
// Name of the loco on an SX address, else "Dec " and the address.
std::string locoNameForAddress(int address);

// Creates the operating-state tables anew at their fixed sizes.
void createOperationStateTables();
