// The interfaces a program can drive through the serial ports COM1..COM8: the constant table
// of interface kinds with their baud rates, the run-time record of each port, the probe that
// tells which ports exist, and the close of every port. The desk, the diagram editor and the
// launcher carry the same tables; the per-port settings ([ComPorts]) and the bus assignment
// ([Bus2Com]) are read with the shared preferences (common/shared_preferences.h).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial.h"

constexpr int kPortCount = 8;  // COM1..COM8, element 0 of the port tables unused

// The protocol type of an interface.
enum SchnittstellenTyp : int8_t {
    SchnittstellenTypSxPc = 1,
    SchnittstellenTypMc2004 = 2,
    SchnittstellenTypTvx852 = 3,
    SchnittstellenTypSxPcSchnell = 4,
    SchnittstellenTypKcu = 5,
};

// One row of the interface kinds (rows 1..7; the row minus 1 is what the settings store).
struct SchnittstellenTypZeile {
    int32_t ersteBaud = -1;  // index of the row's first rate in BaudListe
    int8_t typ = 0;          // a SchnittstellenTyp
    std::string name;
};
constexpr int kInterfaceRows = 7;
extern SchnittstellenTypZeile SchnittstellenTypTabelle[kInterfaceRows + 1];
// The rates of all rows one run after the other, each run ending with a 0 element.
extern std::vector<int32_t> BaudListe;
// The rates of interface row `row` (1..7) in list order; empty for any other row.
std::vector<int32_t> interfaceBaudRates(int row);

enum PortZustand : int32_t {
    PortZustandGeschlossen = 1,
    PortZustandKeineAntwort = 3,
    PortZustandLaeuft = 5,
};

// The run-time record of a port. The state is read by the window thread while the worker
// changes it, and the keep flag is cleared by the window thread (a KCU port unticked) while the
// worker reads it, so both are atomics; everything else belongs to the worker while it runs.
struct PortDaten {
    std::unique_ptr<plat::SerialPort> handle;  // open port; null when not open
    std::atomic<int32_t> zustand{0};           // a PortZustand, or 0, 2, 4 from the server
    int32_t reserviert1 = 0;
    int32_t pollAdresse = 0;  // first SX address of the next block a polled interface delivers
    int32_t typ = 0;          // the SchnittstellenTyp of the open port
    int32_t letzteZeit = 0;   // ms of the last request or answer, for the time-outs
    int32_t reserviert2 = 0;
    std::atomic<int32_t> behalten{0};  // keep flag, cleared when a KCU port is unticked
    bool isOpen() const { return handle && handle->isOpen(); }
};
extern PortDaten PortTabelle[kPortCount + 1];
// Every record back to its start: no handle, every field 0.
void resetPortTable();

// Per port the last state of the CTS line the exchange saw.
extern uint8_t SchnittstellenFlagTabelle[kPortCount + 1];

// Builds SchnittstellenTypTabelle and BaudListe and sets every CTS flag to 1. Returns 0.
int SchnittstellenTabelleLesenPr();
// Opens each port 1..8 whose state is not 4 with "com<n>:9600,n,8,1", marks it present in
// ComPortTabelle when that worked, and closes it at once. Returns 0.
int ComPortsPruefenPr();
// Port >= 1: closes that port (state 1). Port < 1: closes every open port, then every state
// becomes 1. Returns 0.
int ComPortSchliessenPr(int port);

// Protocol hooks of the MC2004 and TVX852 interfaces; nothing to do for them here.
int Mc2004EndePr(plat::SerialPort* handle);
int Mc2004InitPr(int side, plat::SerialPort* handle);
int Tvx852InitPr(int side, plat::SerialPort* handle);
