// Operating state that the layout files read and write although the operation owns it:
// timers, counters, flags, sequences, the subroutine stack, the model clock, the command
// station's loco slots and the loco list.
// The bus image (BusAbbild, desk/base/worker.h) and the bus assignment (BusZuordnungTabelle,
// common/shared_preferences.h) belong to the desk: layout code reads them through
// busImageValue() and busInUse() (layout/services.h). The desk's start
// creates these tables at their fixed sizes; the state files and the readers fill them.
//
// Life: a new run creates them (the operating-state files then bring back what they hold; due
// times only when this run wrote the file). Timers and flags are reset at the start and when the
// timetable is switched on anew; sequences and the timetable's actions are read anew by a
// timetable load; LokListe is read anew by a database arrival, and everything that refers to a
// loco by its place in it finds it again by name; the model clock runs with the timetable.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/clock.h"

struct TimerDaten {
    plat::DueTime faelligkeit;  // the state file keeps it as the counter's value
    int16_t zustand = 0;
    int16_t sequenz = 0;  // owner sequence
    int16_t anzeige = 0;  // linked display
};

// What becomes of a sequence's loco-name change (`warteZustand`).
enum LoknameZustand : int8_t {
    LoknameRuht = 0,
    LoknameWartetAufTastatur = 1,
    LoknameUebernommen = 10,
    LoknameErsetzen = 20,
    LoknameFehler = 30,
};

struct SequenzDaten {
    int16_t naechsteAktion = 0;  // 0 = the sequence has no actions
    uint8_t markierung = 0;
    int32_t fortschritt[2] = {0, 0};  // the command execution's place while it replaces a loco name
    int8_t warteZustand = 0;          // LoknameZustand
    std::string getauschteLok;        // the new loco name a loco-name change takes
    std::string lokName;
    uint8_t slot = 0;  // command-station slot, 255 = none
    int8_t slotAusstehend = 0;
    plat::DueTime slotZeit;  // the slot's stop; not set = none
};

struct SubroutineEntry {
    int32_t sequenz = 0;
    int32_t aktion = 0;
};

struct ModelClock {
    int32_t speedFactor = 1;  // speed factor
    plat::DueTime nextTick;   // the next model second (the state file keeps the counter's value)
    int32_t hours = 0, minutes = 0, seconds = 0;
    int8_t isRunning = 0;  // mode: 1 = the clocks show model time
    int8_t anzeige = 0;    // the state file's display flag, kept as read
    int8_t weekday = 0;    // 0 none, 1 Monday .. 7 Sunday (not saved)
    int8_t skip = 0;       // 1 = let the next due tick pass without counting
    int8_t changed = 0;    // set by the timetable's clock command
    // The weekday as the timetable's clock command gave it.
    std::string weekdayText{};
};

struct KcuSlot {
    std::string lokName;
    int16_t lok = 255;  // 255 = slot free
    uint8_t zustand[3] = {0, 0, 0};
    uint8_t weiteres = 0;
};

// One loco of the database as the operation uses it. The first fields are the ones the layout
// code has always read; the rest follow in the order of the database reader.
struct LokDaten {
    std::string name;
    int16_t adresse = 0;  // SX address (bus 0)
    uint8_t format = 0;   // decoder system: 0 SX1, 1 SX2, 2..6 and 9 DCC, 7 and 8 Motorola
    uint8_t elektrischeKupplung = 0;
    uint8_t orientierung = 0;  // the direction arrows are drawn the other way round
    std::string soundDatei;
    int32_t laufzeit = 0;              // running time in seconds
    plat::MsStamp laufStart;           // when the loco began to move; not set while it stands
    int16_t verzoegerung = 0;          // acceleration delay
    int16_t zielFahrstufe = 0;         // target step of a ramp started for it
    int16_t befehlVerzoegerung = 0;    // delay given with a block request or acceleration command
    uint8_t gebremst = 0;              // braked because a requested block was not free
    int32_t geschwindigkeitZeile = 0;  // row in GeschwindigkeitTabelle (record number)
    int16_t maxGeschwindigkeit = 0;    // km/h
    int32_t laufzeitGrenze = 0;        // minutes
    int32_t laufzeit2 = 0;             // second running-time counter, seconds
    int32_t timerKorrektur = 0;
    std::string bildDatei;
    uint8_t kategorie = 0;
    uint8_t hornSound = 0;  // play the sound file when the horn bit comes on
    int16_t adresse2 = 0;   // address of the other decoder systems
    int16_t entkuppelnWert = 0;
    uint8_t entkuppelnZustand = 0;
    uint8_t funktionen1 = 0;  // SX1: functions F1-F8 on address + 1
    uint8_t funktionen2 = 0;  // SX1: functions F9-F16 on address + 2
};

// One action of the loaded timetable, one line of the timetable file. The desk and the
// timetable editor share it; the editor leaves wert1 and objektName empty.
struct FahrplanAktionDaten {
    int16_t sequenz = 0;
    int16_t aktion = 0;    // 0 = the sequence's head line
    int16_t kommando = 0;  // KommandoNummer (layout/timetable_commands.h)
    uint8_t maske = 0;     // KommandoMaske bits
    int16_t ja = 0;
    int16_t nein = 0;
    std::string gruppe;        // action 0: the sequence's loco
    std::string kommandoText;  // action 0: the sequence's name
    // The editor's command letters (character codes): the group letter and the command's
    // second letter, 0 when the command number has none (the comment action: second 0).
    uint8_t buchstabe1 = 0;
    uint8_t buchstabe2 = 0;
    std::string bezeichnung1;
    std::string wert1;       // value 1 as a number text (an object's number, km/h + 1024)
    std::string objektName;  // value 1 named an object: its name, at most 10 characters
    std::string wert1Text;   // value 1 as written (the editor's value 1)
    std::string bezeichnung2;
    std::string parameterWert2;
    std::string bezeichnung3;
    std::string wert3;
    std::string kommentar;
};

constexpr int kTimetableIndexSequences = 100;  // rows 0..99
constexpr int kTimetableIndexActions = 3000;   // columns 0..2999
// An element of FahrplanAktionListe; it stays valid while its element is in the list,
// whatever else is inserted or removed. nullptr = none.
using ListenVerweis = FahrplanAktionDaten*;

constexpr int kTimerTableSize = 256;     // timers 1..255
constexpr int kCounterTableSize = 256;   // counters 1..255
constexpr int kFlagTableSize = 256;      // flags 1..255
constexpr int kSequenceTableSize = 100;  // sequences 1..99
constexpr int kKcuSlots = 32;            // slots 0..31

// Life: a new run; switching the timetable on ends every wait and running timer; a state-file
// read takes the timers it holds.
extern std::vector<TimerDaten> TimerTabelle;
// Views: the desk's counters window 22 (fields) and flags window 21 (boxes); a command writes
// its own one, a timetable switch-on (flags) and a state-file read refill them all.
// Life of the counters: a new run; a state-file read takes them; they outlive a timetable load,
// which is how one timetable hands values to the next.
extern std::vector<int32_t> ZaehlerTabelle;
// Life: a new run; switching the timetable on clears them; a state-file read takes them.
extern std::vector<int32_t> FlaggeTabelle;
// Life: a timetable load makes it anew (the sequences are the timetable's); command 49 keeps
// where each sequence stands.
extern std::vector<SequenzDaten> SequenzTabelle;
// Life: a timetable load, switching the timetable on and a layout read empty it.
extern std::vector<SubroutineEntry> UnterprogrammListe;
extern ModelClock Modelluhr;
extern std::vector<KcuSlot> KcuSlotTabelle;
extern std::vector<KcuSlot> KcuSlotListe;
extern int8_t KcuVorhanden;
// Views in the desk, refilled by the database's load (refillLocoViews): the loco list window
// 70 (list 677), the block dialog's loco combo 314 (window 6), the sequence loco-name window's
// combo 632 (window 11), the speed measurement's loco combo 665 (window 53), the
// multiple-traction window's loco combos (window 10, from LokAuswahlListe) and the
// controllers' loco combos (made anew with their windows).
extern std::vector<LokDaten> LokListe;
// The current element after LokSuchenPr, -1 = none. Each thread has its own, so a lookup on the
// worker never moves the window thread's element.
extern thread_local int32_t foundLocoIndex;
// 1 when the last LoknameVonAdressePr found a loco on the address.
extern thread_local uint8_t LokAdresseGefunden;
// The actions in the order of the file's lines, the current element (the action the
// timetable window and the action window work on) and the index [sequence * 3000 + action].
// In the desk they and SequenzTabelle are the worker's (desk/timetable/timetable_loading.h).
extern std::list<FahrplanAktionDaten> FahrplanAktionListe;
extern ListenVerweis FahrplanAktuelleAktion;
extern std::vector<ListenVerweis> FahrplanAktionIndex;
// The timetable editor's second list: the actions of one sequence of another timetable file,
// read for the sequence import, with its own current element.
extern std::list<FahrplanAktionDaten> SequenzImportListe;
extern ListenVerweis SequenzImportAktuell;
// The editor's action clipboard: one record outside every list.
extern FahrplanAktionDaten AktionZwischenablage;

// The index entry of (sequence, action); nullptr when it is empty or out of the index.
ListenVerweis timetableAction(int sequenz, int aktion);
// Enters the element at (its sequence, its action); false when that lies outside the index.
bool indexTimetableAction(ListenVerweis element);
// Empties the list, the index and the current element together.
void clearTimetable();

// Looks a loco up by its exact name: 1 with foundLocoIndex set to it, else 0 and a log line
// (with the tell flag, naming the current sequence and action).
int LokSuchenPr(const std::string& name, int melden);
// LokSuchenPr that hands back the loco found (foundLocoIndex set to it); nullptr when there is
// none, after LokSuchenPr's log line.
LokDaten* findLoco(const std::string& name, int melden);
// Name of the first loco on the SX address (LokAdresseGefunden 1), else "Dec " and the address
// (LokAdresseGefunden 0).
std::string LoknameVonAdressePr(int address);
std::string locoNameForAddress(int address);  // the same, for the layout code

// Creates the operating-state tables anew at their fixed sizes.
void createOperationStateTables();
