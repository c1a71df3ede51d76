// The desk's engine folder: the command executor (this header) and the route engine.
//
// The executor of timetable actions: one action of one sequence per call, handed to the handler
// of its command's group. Nothing in the desk's operation calls it (the server runs the
// timetables); whoever does must call it on the worker thread, or with the worker stopped, one
// call at a time: it takes no lock of its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/clock.h"

// 1 = the action is finished and the sequence moves on to the next one; 0 = it stays (the
// action runs again on the next turn, or the handler has set the next action itself).
// Life: set at the start of every action; it means nothing between two calls.
extern uint8_t AktionErledigt;

// The routes a sequence obtained by a request command (test 145 reads them, the release
// commands empty them). Duplicates are kept.
// Life: a timetable load ends it (its sequences are the old timetable's); so does a layout
// read (its routes are the old route file's). The timetable's own reload (command 49) keeps
// it: the sequences run on with what they hold.
struct SequenzFahrstrasseDaten {
    int32_t sequenz = 0;
    int32_t fahrstrasse = 0;
};
extern std::list<SequenzFahrstrasseDaten> SequenzFahrstrasseListe;

// What the reservation commands took while the sequence was marked.
// Life: as SequenzFahrstrasseListe (a timetable load, a layout read; not command 49).
constexpr uint8_t kMarkierungBlock = 1;
constexpr uint8_t kMarkierungWeiche = 4;
constexpr uint8_t kMarkierungSignal = 7;
struct MarkierungDaten {
    int16_t sequenz = 0;
    uint8_t art = 0;
    int16_t nummer = 0;
};
extern std::list<MarkierungDaten> MarkierungListe;

// Per sequence: 1 while command 50 reads its file (the open file itself lives in the reload
// unit). NachladeSequenz: the sequence number command 50 takes from the file.
// Life: every replacement of the timetable's actions (a load, command 49) closes the files;
// NachladeSequenz goes with a timetable load.
extern int32_t NachladeDateiTabelle[100];
extern int16_t NachladeSequenz;
// The value last shown for each counter in window 22.
// Life: a new run; a state-file read takes the values it shows (the counters window's fill).
extern int32_t ZaehlerAnzeigeTabelle[256];
// 1 while a display input (command 86) waits for window 9; one for all sequences.
// Life: every replacement of the timetable's actions ends the wait (its sequence is gone).
extern uint8_t VAnzeigeEingabeLaeuft;
// Set by the window thread when window 9, opened for command 86, closes (gadget 102 or 103).
// Life: as VAnzeigeEingabeLaeuft.
extern std::atomic<uint8_t> VAnzeigeEingabeFertig;
// Window thread: true while window 9 is open for command 86; its close marks the input done.
bool displayInputOpen();
void displayInputClosed();

// The block whose missing loco name the loco-name command reported last; 0 = none.
// Life: a timetable load (the report was about the old timetable's sequences).
extern int16_t LoknameWarteBlock;

// Fields of other tables that the engine alone sets, with their life:
// - a loco's braked flag (LokDaten::gebremst): a timetable load clears it for every loco (the
//   brake belonged to a waiting command of the old timetable); a database arrival makes the
//   list anew;
// - a turnout's timetable wait (WeicheDaten::fahrplanWarteZeit): a timetable load clears it;
//   a layout read makes the table anew;
// - the automatic runs of command 137 (AutofahrtListe entries with a sequence): a timetable
//   load removes them; a layout read empties the list;
// - the subroutine returns (UnterprogrammListe): a timetable load empties them.

// Executes the current action (FahrplanAktuelleAktion) once. Result 0.
int KommandoAusfuehrenPr();

// The handlers of the command groups; each takes the command number and returns 0.
int KommandoSxAdressePr(int kommando);
int KommandoBlockPr(int kommando);
int KommandoZentralePr(int kommando);
int KommandoSoundPr(int kommando);
int KommandoFahrstrassePr(int kommando);
int KommandoFlaggePr(int kommando);
int KommandoGeheZuPr(int kommando);
int KommandoHilfeTextPr(int kommando);
int KommandoTimerPr(int kommando);
int KommandoAutoobjektPr(int kommando);
int KommandoKommentarPr(int kommando);
int KommandoLokPr(int kommando);
int KommandoMarkierungPr(int kommando);
int KommandoNachladenPr(int kommando);
int KommandoLoknamenPr(int kommando);
int KommandoPicturePr(int kommando);
int KommandoSchrankePr(int kommando);
int KommandoTasterPr(int kommando);
int KommandoSignalPr(int kommando);
int KommandoTestePr(int kommando);
int KommandoUhrPr(int kommando);
int KommandoVAnzeigePr(int kommando);
int KommandoWeichePr(int kommando);
int KommandoDrehscheibePr(int kommando);
int KommandoLedPr(int kommando);
int KommandoZaehlerPr(int kommando);
// Requests a block for the loco (LokSuchenPr has made it current): JA / NEIN without the stop
// flag; with it the loco is braked while the block is not free and started again once it is.
int BlockAnfordernFahrplanPr(int block, const std::string& loco, int release, int stop);

// Slot locos of the sequences (the current sequence is AktuelleSequenz).
int SequenzSlotAnmeldenPr(int address, const std::string& name);
int SequenzSlotAbmeldenPr(int sequenz);
int SequenzSlotReglerPr(int sequenz);
int ReglerVonAdressePr(int address);
// Timer t's remaining seconds in its linked display (waiting 1), or blanks (0).
int TimerAnzeigenPr(int timer, int waiting);
// 1 while sound n plays (n 1 is the only sound the commands load).
int SoundSpieltPr(int sound);

// The least runner: gives sequence `sequenz` one turn when it may run and its next action
// exists; after a finished action the sequence moves to the action after it. A sequence that
// reads a file by command 50 gets its turn on that command although its own actions are gone.
// True when an action was executed. Worker thread, or the worker stopped.
bool runSequenceTurn(int sequenz);

// Drops every state of running commands that points into the loaded timetable's actions (a
// load, or command 49): open reload files, the sequences' loco-name cursors, a display input.
void resetCommandEngine();
// A timetable load ends what belonged to the old timetable's run (the tables above whose life
// names it): called by a load of the user or the server, not by the timetable's own reload.
void endTimetableRun();
// Closes the file command 50 reads for the sequence.
void closeReloadFile(int sequenz);

// Language text: a random value from 2 up to a number below 2 (ZZ, TM) cannot be drawn; the
// counter follows it.
constexpr int kNoRandomValueText = 799;

// ---- shared by the group handlers (command_executor.cpp) ----------------------------------
namespace cmd {
// The current action's fields; empty texts and 0 when there is none.
std::string p1();
// Parameter 1 as written in the file (a letter or a clock time the reader would have taken
// for an object name).
std::string p1Text();
std::string p2();
std::string p3();
int64_t num1();
int64_t num3();
int ja();
int nein();
// The current action's sequence; 0 when there is no current action.
int sequenz();
// The next action of the current sequence, and its change.
int nextAction();
void setNextAction(int aktion);
// The decimal reading of a parameter: leading blanks, a sign, digits; no digits gives 0.
int64_t number(const std::string& text);
// The command write: bus-write entry (source 2, sequence, action), monitor, evaluation with
// the report to the server, bus image and hold-off. `replace` first drops the pending writes
// of that bus and address.
void commandWrite(int bus, int address, int value, bool replace);
// The object-protocol line for the timetable: "<kind> " + object + head + sequence + ", A: " +
// next action + tail, when the protocol watches that object.
std::string actionRef();  // sequence + ", A: " + next action
// Message log with "Sequenz: s, Aktion: a.  " in front.
void logForAction(const std::string& text);
// True when `due` has come (one not set is due).
bool due(const plat::DueTime& due);
// Due `ms` from now (a negative wait is due at once).
plat::DueTime after(int64_t ms);
// A random number from 2 to `upper` (upper 2 or more).
int randomFromTwo(int upper);
// The KCU slot image: byte `row` (kSlot...Row) of slot 0..31.
constexpr int kSlotLightRow = 32, kSlotSpeedRow = 48, kSlotFunctions1Row = 64, kSlotFunctions2Row = 80;
int slotImage(int row, int slot);
// Every cell of display d gets the text (mode 3, sent to the server when it changed).
void displayText(int d, const std::string& text);
// A file name from a timetable: a plain name, no folder, "..", or drive.
bool plainFileName(const std::string& name);
}  // namespace cmd
