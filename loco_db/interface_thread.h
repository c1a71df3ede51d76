// Durmalet's interface thread and the state it shares with the window thread: the bus image,
// the bus write queue with its waiting list, the two locks and the interface flags.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct BusSchreibDaten {
    uint8_t bus = 0;
    uint16_t address = 0;
    uint16_t value = 0;
};

extern std::vector<BusSchreibDaten> BusSchreibListe;       // under lokDbErsteSperre
extern std::vector<BusSchreibDaten> BusSchreibWarteListe;  // window thread only
extern std::recursive_mutex lokDbErsteSperre;              // bus write queue and the exchange
extern std::recursive_mutex lokDbZweiteSperre;             // KcuSlotKommandoListe
extern std::atomic<int8_t> SchnittstelleLaeuft;
// Durmalet's own instances, apart from the desk's tables of the same names.
namespace lokdb {
extern std::atomic<int8_t> KcuVorhanden;
extern uint8_t KcuSlotTabelle[2][6][16];
}  // namespace lokdb
extern std::atomic<int8_t> interfaceReconnectFlag;
extern int ReglerSlot;
// lokdb::KcuSlotTabelle is the KCU's slot image: [slots 0-15 / 16-31][row 0..5][slot].
extern int AntwortBudgetMs;

int lokDbBusValue(int bus, int address);
// Appends a write to BusSchreibListe, stores it in the bus image and holds the address off for
// 200 ms; the caller holds the first lock.
void queueBusWriteLocked(int bus, int address, int value);
// The event loop's step 5: the waiting writes moved over when the first lock is free.
void moveWaitingBusWrites();

void SchnittstellenThreadPr();
void startInterfaceThread();
// With `finally` the thread is ended (joined); without it only its stop flag is set.
void stopInterfaceThread(bool finally);
bool interfaceThreadExists();
void pauseInterfaceThread(bool pause);
// The shown state of ports 1..8 set to 255 so that the status bar shows them anew.
void refreshInterfacePortDisplay();
// Window message 1166 by its sub-code.
void windowMessage(int64_t subCode);

// The programming request shared with the interface thread.
extern std::atomic<int8_t> ProgModus;
extern std::atomic<int8_t> ProgAntwortDa;
void ProgAuftragEnde();
// Exit step 2: leave programming mode within 700 ms of `start`, or write 0 twice to bus 0,
// address 106.
void leaveProgrammingOrStopBus(uint32_t start);

// Called where a port would be opened; it opens none.
int PufferZuruecksetzenPr();
