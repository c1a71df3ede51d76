// Durmalet's interface thread and the state it shares with the window thread: the bus image,
// the bus write queue with its waiting list, the two locks, the KCU slot commands, the
// programming request and the interface flags.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace plat {
struct Event;
}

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
extern std::atomic<int8_t> interfaceReconnectFlag;
// The test controller's KCU slot (0..31), 255 when it has none.
extern std::atomic<int> ReglerSlot;
// The answer time-out in ms (350 at start; 10000 while a programming frame is served).
extern std::atomic<int> AntwortBudgetMs;

// A KCU slot command (log-in, release, speed, direction, light, function groups).
struct KcuSlotKommandoDaten {
    int32_t address = 0;
    uint8_t reserved1[4] = {};
    uint8_t addressHigh = 0;
    uint8_t addressLow = 0;
    uint8_t protocol = 0;  // KcuProtokollCodePr of the loco's decoder system
    uint8_t decoderSystem = 0;
    uint8_t kind = 0;  // 1 log-in, 2 release, 3 speed, 4 direction, 5 light, 6/7 function groups
    uint8_t value = 0;
    uint8_t loginFlag = 0;  // set by the thread when it sends a log-in
    uint8_t slot = 0;
    uint8_t controller = 0;  // 0: the test controller
    uint8_t reserved2[4] = {};
    int32_t further[4] = {};
    uint8_t furtherByte = 0;
    int16_t furtherWord1 = 0;
    std::string furtherText;
    int16_t furtherWord2 = 0;
};
// A slot command sent and not yet answered.
struct KcuSlotWarteDaten {
    int32_t address = 0;
    uint8_t addressHigh = 0;
    uint8_t addressLow = 0;
    uint8_t loginFlag = 0;
    uint8_t controller = 0;
    uint8_t decoderSystem = 0;
    uint8_t protocol = 0;
    uint8_t lightAfterLogin = 0;
    uint8_t kind = 0;
    int32_t further[4] = {};
    uint8_t furtherByte = 0;
    int16_t furtherWord1 = 0;
    std::string furtherText;
    int16_t furtherWord2 = 0;
    // A log-in whose loco the test controller left before the answer: the slot goes back.
    uint8_t left = 0;
};
extern std::deque<KcuSlotKommandoDaten> KcuSlotKommandoListe;  // under lokDbZweiteSperre
extern std::deque<KcuSlotWarteDaten> KcuSlotWarteListe;        // under lokDbZweiteSperre

// Durmalet's own instances, apart from the desk's tables of the same names.
namespace lokdb {
extern std::atomic<int8_t> KcuVorhanden;
// The KCU's slot image: [slots 0-15 / 16-31][row 0..5][slot]. Row 0 protocol (0 free), 1 address
// high, 2 address low (bits 2-7) and light (bits 0-1), 3 speed (bits 0-6) and direction (bit 7),
// 4 and 5 the function groups. Filled from every compared status block.
extern std::atomic<uint8_t> KcuSlotTabelle[2][6][16];
// Length of the KCU's status block: 322 or 418; 0 until something sets it (nothing in the program).
extern std::atomic<int32_t> KcuAntwortFormat;
// The port (1..8) chosen as the KCU's; 0 = none (nothing in the program sets it).
extern std::atomic<uint8_t> KcuPort;
// The KCU's version text as the device reported it; empty when unknown.
extern std::string KcuVersion;
extern std::atomic<int32_t> ErwarteteLaenge;  // bytes awaited on the KCU port
extern std::atomic<int8_t> ZentraleAn;        // track power as the last status block showed it

// Per port the shown state of the status bar (255 forces a new display).
extern std::atomic<int32_t> PortAnzeigeZustand[9];

int SchnittstellenAustauschPr();
void BusSchreibListeUebernehmenPr();
// Durmalet's port close: index 1..8 one port, below 1 every port (state 1, shown state 255).
int ComPortSchliessenPr(int index);
// Notes now as the last request or answer on port 1..8, from which its time-outs count (an open
// port starts with it).
void notePortActivity(int port);
}  // namespace lokdb

int lokDbBusValue(int bus, int address);
// Sets a value of the bus image (tests and the measurement's own reading use the getter).
void lokDbSetBusValue(int bus, int address, int value);
// The hold-off of a bus address: until when its incoming values are ignored (not set when none).
plat::DueTime lokDbHoldOff(int bus, int address);
// Appends a write to BusSchreibListe, stores it in the bus image and holds the address off for
// 200 ms; the caller holds the first lock.
void queueBusWriteLocked(int bus, int address, int value);
// Waits up to `timeoutMs` for an event `wanted` accepts and returns its kind (EventNone when
// none came), letting the windows run meanwhile: the user's input stays queued, in order, for the
// event loop; window-system notices (moved, sized, activated) and the thread's refresh messages,
// which the loop has nothing to do with later, are taken on the way.
int waitKeepingInput(const std::function<bool(const plat::Event&)>& wanted, int timeoutMs);
void pauseKeepingInput(int ms);
// Takes the first lock the way producers of the window thread do: the windows kept alive between
// tries, every event left in the queue for the event loop.
std::unique_lock<std::recursive_mutex> takeFirstLockPumping();
// The event loop's step 5: the waiting writes moved over when the first lock is free.
void moveWaitingBusWrites();

void SchnittstellenThreadPr(int unused = 0);
// Lets a thread that waits between passes go on at once (a producer queued work for it).
void wakeInterfaceThread();
void startInterfaceThread();
// With `finally` the thread is ended (joined); without it only its stop flag is set. The thread
// stops at the end of a cycle, holding neither lock.
void stopInterfaceThread(bool finally);
bool interfaceThreadExists();
// Pauses the thread at the end of its cycle (and waits until it got there), or lets it go on.
void pauseInterfaceThread(bool pause);
// The shown state of ports 1..8 set to 255 so that the status bar shows them anew.
void refreshInterfacePortDisplay();
// Window message 1166 by its sub-code.
void windowMessage(int64_t subCode);
// Empties the KCU lists and flags, the bus image and the hold-offs (program start, tests).
void resetInterfaceExchange();
// Called in a KCU pass after the look for a block that clears the way for a programming request
// and before the block of the pass is read: where the window thread may start a request (tests).
void setBeforeKcuBlockReadHook(std::function<void()> hook);
// Points of a KCU pass serving a programming request where the window thread may act meanwhile
// (tests): after the pass looked at the request, after it read the block that clears the way
// (the frame not yet out), and after it read the answer (not yet stored).
enum class KcuServingPoint { RequestSeen, BlockRead, AnswerRead };
void setKcuServingHook(std::function<void(KcuServingPoint)> hook);

// ---- The programming request.
// Selectors of ProgAuftrag and the frame each sends to the KCU.
enum ProgAuftragArt : uint8_t {
    ProgAuftragSx1Lesen = 1,            // 0x83 0xC1 0 0 0
    ProgAuftragSx1Schreiben = 2,        // 0x83 0xC9 d1 d2 0
    ProgAuftragLesen = 3,               // 0x83 d0 d1 d2 0
    ProgAuftragSx1ZusatzLesen = 6,      // 0x83 0xC7 0 0 0
    ProgAuftragSx1ZusatzSchreiben = 7,  // 0x83 0xCF 0x80 d2 0
    ProgAuftragSchreiben = 13,          // 0x83 d0 d1 d2 d3
    ProgAuftragProtokollLesen = 41,     // 0x83 0xC2 0 0x29 0
    ProgAuftragEnde = 127,              // 0x83 0 0 0 0, answer dropped, leaves programming mode
};
// The selector (0 = none pending) in one word with the request's id and the phase of its
// exchange (bits 0-7 the selector, 8-15 the phase, 16-47 the id): the selector is only ever
// changed together with the id it belongs to, so that clearing it can never take a later request.
extern std::atomic<uint64_t> ProgAuftrag;
// The selector part of ProgAuftrag.
uint8_t progSelector();
// The four request bytes (answer: d0 status, d1 value, d2 second value; d3 keeps the request's
// value), the answer-ready flag and programming mode.
extern std::atomic<uint8_t> ProgAuftragDaten[4];
extern std::atomic<int8_t> ProgAntwortDa;
extern std::atomic<int8_t> ProgModus;

// What became of a request.
enum class ProgResult { Pending, Sent, Answered, Failed, Withdrawn, Unknown };
// Starts a request (window thread): withdraws one still outstanding, writes the bytes, clears
// ProgAntwortDa, sets the selector. Returns the request's id.
uint32_t progRequestStart(uint8_t selector, uint8_t d0 = 0, uint8_t d1 = 0, uint8_t d2 = 0, uint8_t d3 = 0);
// The state of request `id`; Unknown once another request was started.
ProgResult progRequestResult(uint32_t id);
// Cancels request `id`: a request not yet sent is withdrawn (nothing goes out); the answer of
// one already sent is ignored when it comes (ProgAuftragDaten keeps what the requester wrote).
// Returns the state the cancel found it in: Pending (nothing went out), Sent (the frame was
// out), or how it had ended already (Answered, Failed, Withdrawn, Unknown).
ProgResult progRequestCancel(uint32_t id);
// Waits (letting the windows run, every event kept for the loop) until request `id` is
// answered, failed or `limitMs` passed; cancels it on the time limit. True when it was
// answered; the answer is in ProgAuftragDaten.
bool progRequestWait(uint32_t id, int limitMs);

// Exit step 2: leave programming mode within 700 ms of `start`, or write 0 twice to bus 0,
// address 106. The interface thread runs meanwhile: it is what carries either to the unit.
void leaveProgrammingOrStopBus(const plat::MsStamp& start);
// Waits, the windows kept alive, until the interface thread has taken every bus write and KCU
// slot command queued (sent, or dropped at a closed port), or `limitMs` after `start` have
// passed; at once when no thread runs.
void finishDeviceTalk(const plat::MsStamp& start, int limitMs);

// Called where a port would be opened; it opens none.
int PufferZuruecksetzenPr();

// ---- What the thread uses of the test controller and the measurement.
// Refreshes the test controller's window from the bus image (window 24 open); `force` shows
// every part, not only what changed.
void ReglerAnzeigenPr(int force);
void ReglerAnzeigenPr();
// The slider was moved: refreshes from the bus wait 100 ms.
void testControllerHold();
// The loco's KCU slot 0..15, else the first free one; 255 when there is none.
int Sx2SlotSuchenPr(int high, int low, int protocol, bool* found);
// The test controller took its SX1 address's new value from the bus.
void Sx1AdressbereichFehlerPr();
// The SX1 address the test controller drives (-1 none) and the KCU address bytes as the
// address check last left them.
extern std::atomic<int> reglerSx1Adresse;
extern std::atomic<uint8_t> reglerAdresseHigh;
extern std::atomic<uint8_t> reglerAdresseLow;
// The address bytes are the test controller's loco's, as its address check accepted them.
extern std::atomic<bool> controllerLocoChecked;
// The loco the test controller logged into the KCU, in one word for the interface thread's log-in
// when the port comes up; 0 when it has none.
struct ControllerLogIn {
    int address = 0;
    uint8_t high = 0, low = 0, protocol = 0;
    uint64_t packed() const {
        return (1ull << 48) | (uint64_t(protocol) << 40) | (uint64_t(high) << 32) | (uint64_t(low) << 24) |
               (uint64_t(address) & 0xFFFFFF);
    }
    static ControllerLogIn unpacked(uint64_t w) {
        return {static_cast<int>(w & 0xFFFFFF), static_cast<uint8_t>(w >> 32), static_cast<uint8_t>(w >> 24),
                static_cast<uint8_t>(w >> 40)};
    }
};
extern std::atomic<uint64_t> controllerLogIn;
// The measurement log ("Messdaten.txt") while a run has it open.
bool measurementLogOpen();
void measurementLogLine(const std::string& line);

// Window 13's button 435: the serial ports found, with their USB ids.
void comPortDeviceList();
