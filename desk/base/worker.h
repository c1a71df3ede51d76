// The desk's worker: its command queue, its thread cycle and the bus image with the echo
// hold-off, the bus-write list and the bus-monitor hand-over. Both the window thread and the
// worker use these; the queue and the two hand-over lists have locks of their own, single
// values that cross threads are atomics.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "desk/base/loco_slots.h"
#include "layout/message_text.h"
#include "platform/clock.h"
#include "platform/threads.h"

// ---------------------------------------------------------------------------------------------
// Worker commands
// ---------------------------------------------------------------------------------------------

struct AuftragDaten {
    int32_t code = 0;
    int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0;
    std::string t1;
    std::string t2;
};

struct AuftragZeitDaten {
    plat::DueTime faellig;
    AuftragDaten auftrag;
};

// The command codes (the numbers 10, 24, 33, 39, 48 and 61 are not commands).
enum Auftrag : int32_t {
    AuftragMeldung = 0,
    AuftragBusDatenSenden = 1,
    AuftragTaster = 2,
    AuftragWeiche = 3,
    AuftragSignal = 4,
    AuftragLed = 5,
    AuftragFahrplanSchalten = 6,
    AuftragSequenzFenster = 7,
    AuftragZentrale = 8,
    AuftragSignalAutomatik = 9,
    AuftragBusMonitorOffen = 11,
    AuftragBusMonitorZu = 12,
    AuftragWeichenGruppeGerade = 13,
    AuftragWeichenGruppeAbzweig = 14,
    AuftragWeichenGruppeUmschalten = 15,
    AuftragSignalGruppeHalt = 16,
    AuftragSignalGruppeFahrt = 17,
    AuftragSignalGruppeUmschalten = 18,
    AuftragFahrstrassenAbbrechen = 19,
    AuftragFahrstrasseFreigebenServer = 20,
    AuftragFahrstrasseAnfordernServer = 21,
    AuftragFahrstrasse = 22,
    AuftragFahrstrasseMitLok = 23,
    AuftragRegler = 25,
    AuftragReglerRampeAbbrechen = 26,
    AuftragReglerStopp = 27,
    AuftragReglerLok = 28,
    AuftragReglerFreigeben = 29,
    AuftragStellerBit = 30,
    AuftragStellerZeile = 31,
    AuftragStellerAktiv = 32,
    AuftragLokSound = 34,
    AuftragBusMonitorBus = 35,
    AuftragAdressEintragHinzufuegen = 36,
    AuftragAdressEintragEntfernen = 37,
    AuftragAdressListe = 38,
    AuftragTraceEin = 40,  // t1, t2: layout and timetable file names for the head (the window thread's)
    AuftragTraceAus = 41,
    AuftragFahrplanProtokoll = 42,  // t1, t2 as for 40; a3 1 while box 98 was checked at the click
    AuftragAutofahrt = 43,
    AuftragSequenzenAktiv = 44,
    AuftragTimerAusloesen = 45,
    AuftragFlaggeSetzen = 46,
    AuftragSequenzSprung = 47,
    AuftragLokLaufzeit = 49,
    AuftragReglerOption1 = 50,
    AuftragReglerOption2 = 51,
    AuftragReglerOption3 = 52,
    AuftragReglerTacho1 = 53,
    AuftragReglerTacho2 = 54,
    AuftragReglerZielstufe = 55,
    AuftragReglerEingabe = 56,
    AuftragClientMarkieren = 57,
    AuftragZentraleEinstellen = 58,
    AuftragServerDateiLaden = 59,  // t1: the file chosen in window 51, else the announced one
    AuftragClientsInformieren = 60,
    AuftragServerBereit = 62,
    AuftragDoppeltraktionAnmelden = 63,
    AuftragLokDbAnfordern = 64,
    AuftragReglerFarben = 65,  // a1: the controller whose step texts take their colours anew
};

// FensterMeldung (1166) sub-codes: what the other threads ask the window thread to do (31,
// `FensterMeldungBlockInfo`, comes from the block drawing in layout/draw_diagram.h).
constexpr int FensterMeldungDoppeltraktion = 3;
constexpr int FensterMeldungZaehler = 8;
constexpr int FensterMeldungMenue = 9;
constexpr int FensterMeldungReglerSlot = 10;
constexpr int FensterMeldungZentraleAus = 15;
constexpr int FensterMeldungZentraleEin = 16;
constexpr int FensterMeldungFahrplanStopp = 17;
constexpr int FensterMeldungBusAusfall = 18;
constexpr int FensterMeldungTasteHoch = 19;
constexpr int FensterMeldungTasteRunter = 20;
constexpr int FensterMeldungTasteLinks = 21;
constexpr int FensterMeldungTasteRechts = 22;
constexpr int FensterMeldungSequenzen = 24;
constexpr int FensterMeldungLokDbGeladen = 25;
constexpr int FensterMeldungGleisbildGeladen = 26;
constexpr int FensterMeldungStellwerkAnfordern = 27;
constexpr int FensterMeldungLokDbAbweichend = 28;
constexpr int FensterMeldungBusFehler = 30;
constexpr int FensterMeldungNeuZeichnen = 32;

// A command of the desk's own beyond the codes above: the log line of a turnout clicked with
// the right button (a1 the turnout). The worker writes it, as the line shows the turnout's
// requesting loco and commanded position, which only the worker writes in operation.
constexpr int32_t kCommandTurnoutLog = 100;
// A turntable control button clicked on the diagram (a1 the button, a2 1 when Ctrl was held):
// its bus write is the worker's, as every write of the bus-write list.
constexpr int32_t kCommandTurntableButton = 101;
// The log line of a signal clicked with the right button (a1 the signal); it shows the
// holding loco, which the worker writes.
constexpr int32_t kCommandSignalLog = 102;
// The request for the server's newer layout that the user accepted at log-in ("D" 1). It
// goes out behind the start-up's ready message: the server takes the first message after each
// file line for its acknowledgement, so a ready message sent during the transfer would end it.
constexpr int32_t kCommandServerLayoutRequest = 103;
// The timetable switch (a1 the mode, a2 1 to tell the server) asked for on another thread: the
// switch resets the timer, flag and sequence tables that the worker works on, so only the
// worker runs it.
constexpr int32_t kCommandTimetableSwitch = 110;
// After a language switch the worker shows anew what it keeps showing: the clocks' weekdays,
// the sequence action of window 14 and the status line's messages, after (never before) what
// it wrote in the language before.
constexpr int32_t kCommandShowInNewLanguage = 111;

// Life: a new run. Queued and timed commands survive the worker's restarts, and so a layout read
// or a timetable load: the worker takes them up after it.
extern std::deque<AuftragDaten> AuftragsListe;           // under AuftragsListeMutex
extern std::deque<AuftragDaten> AuftragsWarteListe;      // under its own small lock
extern std::vector<AuftragZeitDaten> AuftragsZeitListe;  // under AuftragsListeMutex
extern plat::RecursiveLock AuftragsListeMutex;

// Queues a command: try-lock, else the waiting list; never waits. Returns true when it went
// straight into AuftragsListe.
bool queueCommand(const AuftragDaten& auftrag);
inline bool queueCommand(int32_t code, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0,
                         int32_t a5 = 0, int32_t a6 = 0, const std::string& t1 = {},
                         const std::string& t2 = {}) {
    return queueCommand(AuftragDaten{code, a1, a2, a3, a4, a5, a6, t1, t2});
}
// Queues several commands together, all into AuftragsListe or all into the waiting list, so
// they run in their order.
bool queueCommands(const std::vector<AuftragDaten>& auftraege);
// Queues a log message for the worker (AuftragMeldung with the text as t2). Returns 0.
int MeldungEinreihenPr(const std::string& text);
// A message of language texts, kept as its parts (t1 the packed parts, t2 the text as written).
int MeldungEinreihenPr(const MessageText& text);
// The main loop's move of the waiting commands; false when the queue was busy (they stay).
bool takeWaitingCommands();
// Queues a timed command by try-lock only (the bus evaluation's form); false when busy.
bool queueTimedCommand(plat::DueTime due, const AuftragDaten& auftrag);
// The worker's command step: runs the first command (unless stopped), removes it, then moves
// the due timed commands. `run` executes one command.
void commandStep(const std::function<void(const AuftragDaten&)>& run);
// Work handed to the worker whole: whoever runs the command engine (desk/engine) hands its
// turns over this way, as the engine must run on the worker. The worker takes one job per
// cycle, after the cycle's command, in the order queued; jobs survive its restarts.
void queueWorkerJob(std::function<void()> job);
// The worker's job step: runs the first job; false when none waits.
bool runWorkerJob();
size_t workerJobCount();
// Removes the commands `drop` names from the three lists (waiting for the lock, so never from
// the window thread while the worker runs).
void dropQueuedCommands(const std::function<bool(const AuftragDaten&)>& drop);
// Empties the three lists and the jobs (tests).
void clearCommandLists();
size_t commandListLength();
// The commands parked in the waiting list (read from any thread).
size_t waitingCommandCount();
// True while a command `match` accepts is queued or running (or the worker holds the list just
// now); never waits for the worker.
bool commandWaits(const std::function<bool(const AuftragDaten&)>& match);

// ---------------------------------------------------------------------------------------------
// Worker thread (desk/worker/worker_cycle.cpp). The subsystems below the worker stop it around
// bulk changes, wake it and ask it for a redraw, so its thread calls are declared here.
// ---------------------------------------------------------------------------------------------

// Life: set by whoever stops the worker, cleared when the next one starts.
extern std::atomic<bool> Stoppflag;
extern std::atomic<bool> StoppQuittung;

// The thread procedure. It runs until stopWorker() asks it to leave.
void ArbeitsThreadPr(int unused);
// One pass of the cycle (tests and the benchmark drive it directly).
void workerCycle();
// One step of the push-button hold times: releases at most one push button whose time is up.
int TasterZeitRueckstellenPr();

// A push-button hold in progress when another layout is read: its bit still goes off on the bus
// when the hold ends, though the button it belonged to is gone. Life: a layout read adds the
// old layout's holds (takeButtonHolds before the read, carryButtonHolds after it); each ends
// once due. Worker thread, and the window thread while the worker is stopped.
struct CarriedButtonHold {
    plat::DueTime faellig;
    int bus = 0, adresse = 0, bit = 0;
};
std::vector<CarriedButtonHold> takeButtonHolds();
void carryButtonHolds(const std::vector<CarriedButtonHold>& holds);
// A new run: none.
void forgetCarriedButtonHolds();
// Starts the worker thread; false when one runs.
bool startWorker();
// Stops the worker cooperatively: Stoppflag, wait for StoppQuittung (bounded), let the
// thread leave, join, clear both flags. Never kills. Returns false when the wait timed out
// (the thread is still joined after it leaves its step).
bool stopWorker(int waitMs = 3000);
bool workerRunning();
// Stop, run `rebuild` on the calling thread, start a new worker.
void restartWorker(const std::function<void()>& rebuild);
// True on the worker thread itself.
bool onWorkerThread();
// Runs `work` on the calling thread with the worker stopped and starts a worker that ran again
// afterwards: the stop's join orders all the worker did before `work`, the new start orders
// `work` before all the worker does next. The window thread changes or reads the tables in
// bulk this way (the operating-state files), never beside a running worker.
void withWorkerStopped(const std::function<void()>& work);
// The whole diagram once more (clearFirst: cleared to the background before). While the worker
// runs, it draws the pass (a whole-diagram redraw request): the pass reads the loco names and
// changes the block states that only the worker writes in operation. Otherwise drawn here.
void redrawWholeDiagram(bool clearFirst);
// Wakes an idle worker (a new command).
void wakeWorker();
// Passes of the cycle since start (tests wait for a number of passes).
extern std::atomic<uint64_t> workerCycles;
// The tables the worker changes in its cycle (blocks, locos, controllers, the address index, the
// counters and flags ...) are read by the window thread's views between two of its cycles: the
// worker holds this lock for each cycle's steps, the window thread only tries it.
extern plat::RecursiveLock workerTablesLock;
// Runs `read` while the worker is between two cycles (or stands) and returns true; returns false
// without running it while a cycle runs. Never waits.
bool readWorkerTables(const std::function<void()>& read);

// Reports of loco-number detectors, filled by the bus evaluation; the once-a-second detector
// check takes them up or drops them. Worker thread only (loads run with the worker stopped).
// Life: a layout read empties it (its blocks are the old layout's).
struct DetectorLoco {
    int16_t lok = 0;  // loco number (decoder address)
    int16_t block = 0;
    int8_t richtung = 0;
    std::string name;
};
extern std::deque<DetectorLoco> DrmLokListe;

// The command handler (desk/worker/worker_commands.cpp). A code no handler serves is logged.
void runCommand(const AuftragDaten& a);
// The group requests of commands 13 to 18 (turnouts, signals): recorded, not acted on.
struct GroupRequest {
    int8_t inProgress = 0;
    int32_t wert = 0;
    int8_t modus = 0;
    int16_t zaehler = 0;
};
GroupRequest turnoutGroupRequestNow();
GroupRequest signalGroupRequestNow();

// ---------------------------------------------------------------------------------------------
// Command-station slot requests and commands (filled by the slot code; the worker hands the
// requests over one at a time and fires the slot timers)
// ---------------------------------------------------------------------------------------------

// KcuAuftragDaten, SlotAnforderungDaten and their lists: desk/base/loco_slots.h.
// Step 8 of the cycle: the last waiting request goes to the command list when none is under way.
void handOverSlotRequest();
// Steps 13 and 14: a slot whose due time came gets speed 0.
void runSlotTimers(uint64_t now);

// ---------------------------------------------------------------------------------------------
// Bus image, echo hold-off, bus writes, bus monitor
// ---------------------------------------------------------------------------------------------

constexpr int kBuses = 9;           // buses 0..8
constexpr int kBusAddresses = 129;  // addresses 0..128

// Last known value per bus and address (0..255 in 16 bits). Life: a new run starts it at 0; a
// server reconnect takes the server's bus image; a layout read keeps it (the bus's, not the
// layout's).
extern std::array<std::array<std::atomic<int16_t>, kBusAddresses>, kBuses> BusAbbild;
// Time until which interface values for the address are ignored; not set = none. Life: a new
// run; every local write stamps its address.
extern std::array<std::array<plat::SharedDueTime, kBusAddresses>, kBuses> BusSperrzeitTabelle;

inline bool busAddressValid(int bus, int address) {
    return bus >= 0 && bus < kBuses && address >= 0 && address < kBusAddresses;
}
// Range-checked access; out-of-range reads give 0, writes do nothing.
int busByte(int bus, int address);
void setBusByte(int bus, int address, int value);
void stampBusHoldOff(int bus, int address);  // now + 200 ms
void clearBusImage();

struct BusSchreibDaten {
    uint8_t bus = 0;
    int16_t adresse = 0;
    int16_t wert = 0;
    int16_t quelle = 0;
    int16_t sequenz = 0;
    int16_t aktion = 0;
    uint8_t art = 0;
};
// Life: a new run; the worker's drain takes each write in the cycle after it is made.
extern std::deque<BusSchreibDaten> BusSchreibListe;  // under its own lock (both threads write)
void addBusWrite(const BusSchreibDaten& d);
// Removes every pending write of the bus and address.
void removeBusWrites(int bus, int address);
// Removes the pending writes of the bus and address with that source and sequence.
void removeBusWrites(int bus, int address, int source, int sequence);
std::vector<BusSchreibDaten> copyBusWrites();
// Drops every pending write (the layout is emptied, or the program starts).
void clearBusWriteList();
// The worker's drain (desk/worker/bus_writes.cpp): entries for a KCU port stay for the exchange; an entry
// whose port is not open (always so in the desk) is dropped and the call ends; an entry for an open port is
// taken as written to the bus. False when nothing was removed.
bool BusSchreibListeAbarbeitenPr();
// Takes the first pending write out when `take` accepts it. False when the list is empty or
// the first write stays.
bool takeFirstBusWriteIf(const std::function<bool(const BusSchreibDaten&)>& take, BusSchreibDaten& out);
bool busWritesPending();
// The pending write at position i (false past the end), and its removal; the drain works
// through the list with them, the lock not held while an entry is worked.
bool busWriteAt(size_t i, BusSchreibDaten& out);
void removeBusWriteAt(size_t i);

struct BusMonitorDaten {
    uint8_t bus = 0, adresse = 0, wert = 0;
};
// Life: the main loop takes the entries in its next pass.
extern std::vector<BusMonitorDaten> BusMonitorListe;
extern plat::RecursiveLock BusMonitorListeMutex;
int BusMonitorEintragenPr(int bus, int address, int value);
// The main loop's drain: takes all entries when the lock is free at once.
bool takeBusMonitorEntries(std::vector<BusMonitorDaten>& out);

// 1 when exactly one of the turnout's inverted flag and the preference "Drehen" is set.
int RueckmeldeBitDrehenPr(int turnout, int inverted);

// The one way a value of the desk's own reaches a bus (desk/worker/bus_writes.cpp): into the bus
// monitor, evaluated (the objects on the address follow, every changed bit), reported to the
// server, stored in the bus image with its hold-off. Refused while the server's link is down: then
// nothing changes and the result is false; a report that cannot go out (the link lost on the way)
// takes the objects back and gives false too. A write to an address whose evaluation is in
// progress (a handler's answer) joins that evaluation's value. The bus-write list takes it only
// for a bus whose interface port is open (never so in the desk). The timetable's writes name their
// sequence and action.
bool writeBusLocally(int bus, int address, int value, int source, int kind = 0, int sequence = 0,
                     int action = 0);
// Tests watch the one write path: `watch` sees every write it took (the value stored), in order;
// an empty function ends the watch.
void watchBusWrites(std::function<void(const BusSchreibDaten&)> watch);
// A bus value the server sent: evaluated (never reported back) and stored; an answer a handler
// gave on the same address is reported and stored instead.
void takeServerBusValue(int bus, int address, int value);
// A write for the interface port of its bus: queued on the bus-write list when that port is open,
// dropped otherwise.
bool busPortOpen(int bus);
void queueForOpenPort(const BusSchreibDaten& d);

// A file download the server announced waits for its worker command: until it runs, the
// receive step reads nothing, so no line of the file is taken for a message. Life: set by the
// announcement, cleared by its command (or when the command lists are emptied).
extern std::atomic<bool> serverDownloadAnnounced;
