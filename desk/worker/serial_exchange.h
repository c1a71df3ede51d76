// The desk's worker folder: the worker's cycle and command table, the drain of the bus writes,
// the serial exchange (this header), track power and the server receive step. The queue, bus
// image and the worker's thread calls are declared lowest, in desk/base/worker.h.
//
// The exchange with the interfaces on the serial ports: once per worker cycle each open port
// is served by the protocol of its interface (polled SX blocks, MC2004, TVX852, the KCU).
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "desk/base/loco_slots.h"
#include "platform/clock.h"

// The last failing bus write of the exchange: bus and address.
extern std::atomic<int32_t> busErrorBus;
extern std::atomic<int32_t> busErrorAddress;

// The head of a trace line of a bus value: `direction` (" -  Vom Bus.   Com: " ...), the port,
// ", Bus: ", the bus, ", Adr: ", the address in 3 digits.
std::string busTraceHead(const char* direction, int port, int bus, int address);

// The address watch watches this port (1..8) and address.
bool addressWatched(int port, int address);

// The central unit's state flag: 1 on, as the interfaces or the track-power switch last set it.
extern std::atomic<int8_t> zentraleAn;

// KCU commands sent and not yet answered (at most one).
// Life of the exchange's state: a new run, and a port set up anew (resetSerialExchange); the
// desk opens no port, so none of it changes in operation.
extern std::deque<KcuAuftragDaten> KcuAnmeldungListe;
extern int32_t KcuErwarteteLaenge;         // bytes awaited: the block length after a poll, 1 after a command
extern std::atomic<int32_t> KcuTaktZeit;   // ms: 10000 while the desk starts, 800 afterwards
extern plat::SharedDueTime KcuStartFrist;  // the KCU counts as running after it
extern int8_t KcuAuftragGesendetFlag;
extern int8_t SchnittstellenAusfallFlag;
extern int8_t ZentraleZustandGemeldet;
extern plat::DueTime Tvx852BereitZeit;  // not set = not armed

// The worker's step: serves ports 1..8. Returns 0.
int SchnittstellenAustauschPr();
// Empties the KCU bookkeeping and clears the exchange's flags (a port set up anew, tests).
void resetSerialExchange();
