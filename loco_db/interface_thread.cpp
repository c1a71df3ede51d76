#include "loco_db/interface_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <thread>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/text.h"
#include "platform/utf8_text.h"

std::vector<BusSchreibDaten> BusSchreibListe;
std::vector<BusSchreibDaten> BusSchreibWarteListe;
std::recursive_mutex lokDbErsteSperre;
std::recursive_mutex lokDbZweiteSperre;
std::atomic<int8_t> SchnittstelleLaeuft{0};
std::atomic<int8_t> interfaceReconnectFlag{0};
std::atomic<int8_t> ProgModus{0};
std::atomic<int8_t> ProgAntwortDa{0};
std::atomic<uint64_t> ProgAuftrag{0};
std::atomic<uint8_t> ProgAuftragDaten[4];
std::deque<KcuSlotKommandoDaten> KcuSlotKommandoListe;
std::deque<KcuSlotWarteDaten> KcuSlotWarteListe;
namespace lokdb {
std::atomic<int8_t> KcuVorhanden{0};
std::atomic<uint8_t> KcuSlotTabelle[2][6][16];
std::atomic<int32_t> KcuAntwortFormat{0};
std::atomic<uint8_t> KcuPort{0};
std::string KcuVersion;
std::atomic<int32_t> ErwarteteLaenge{0};
std::atomic<int8_t> ZentraleAn{0};
std::atomic<int32_t> PortAnzeigeZustand[9];
}  // namespace lokdb

namespace {

constexpr int kBuses = 9;
constexpr int kAddresses = 129;
constexpr int kImageBytes = 226;
constexpr int kSlotBlock = 96;
constexpr int kTvx852ReadyDelay = 1000;

std::atomic<uint16_t> busImage[kBuses][kAddresses];
// Per bus and address the hold-off as one word: 0 when not set, else its due point on the
// millisecond line plus 1 (read by both threads).
std::atomic<uint64_t> holdOff[kBuses][kAddresses];
// Per port the last request or answer, from which its time-outs count.
plat::MsStamp lastActivity[kPortCount + 1];
uint8_t KcuSlotTabelleAlt[2][6][16];

// Exchange state kept by the interface thread.
int8_t slotTurn = 0;
plat::DueTime tvx852Ready;  // set while armed
int32_t blocksSinceChange = 0;
plat::MsStamp lastChange;

// The thread's control: stop and pause requests, acknowledged at the end of a cycle.
std::thread interfaceThread;
std::atomic<bool> stopRequested{false};
std::atomic<bool> pauseRequested{false};
std::atomic<bool> paused{false};
std::mutex pauseMutex;
std::condition_variable pauseWake;
plat::DueTime nextClock;
plat::DueTime nextPortDisplay;

// The phase of a request's exchange, kept in ProgAuftrag beside its selector and id.
enum Phase : uint8_t {
    kIdle = 0,
    kPending = 1,
    kSending = 2,
    kAnswered = 3,
    kFailed = 4,
    kWithdrawn = 5,
    kStoring = 6
};
uint32_t progNextId = 0;
uint64_t requestWord(uint32_t id, uint8_t selector, Phase p) {
    return uint64_t{id} << 16 | uint64_t{p} << 8 | selector;
}
uint32_t idOf(uint64_t w) {
    return static_cast<uint32_t>(w >> 16);
}
uint8_t selectorOf(uint64_t w) {
    return static_cast<uint8_t>(w & 0xFF);
}
Phase phaseOf(uint64_t w) {
    return static_cast<Phase>((w >> 8) & 0xFF);
}

bool validBus(int bus) {
    return bus >= 0 && bus < kBuses;
}
bool validAddress(int address) {
    return address >= 0 && address < kAddresses;
}

plat::DueTime heldUntil(int bus, int address) {
    const uint64_t word = holdOff[bus][address].load(std::memory_order_relaxed);
    return word ? plat::DueTime::at(word - 1) : plat::DueTime();
}

void holdOffFor200(int bus, int address) {
    holdOff[bus][address] = plat::DueTime::after(200).lineMs() + 1;
}

bool heldOff(int bus, int address, uint64_t now) {
    return heldUntil(bus, address).pendingAt(now);
}

// Milliseconds since the port's last activity, at `now`; as old as the line when it had none.
uint64_t silentFor(int port, uint64_t now) {
    const plat::MsStamp& last = lastActivity[port];
    if (!last.isSet()) return now;
    return now > last.lineMs() ? now - last.lineMs() : 0;
}

bool portOpen(int port) {
    return port >= 1 && port <= kPortCount && PortTabelle[port].isOpen();
}

// The bus is carried by this port (its port number), in use or not.
bool carries(int port, int bus) {
    return BusZuordnungTabelle[bus].port == port;
}
bool carriesInUse(int port, int bus) {
    return carries(port, bus) && BusZuordnungTabelle[bus].aktiv != 0;
}

void storeFromBus(int bus, int address, int value, uint64_t now) {
    if (!validBus(bus) || !validAddress(address) || heldOff(bus, address, now)) return;
    busImage[bus][address] = static_cast<uint16_t>(value & 0xFF);
}

bool writeBytes(plat::SerialPort& h, std::initializer_list<uint8_t> bytes) {
    const std::vector<uint8_t> b(bytes);
    return h.write(b.data(), static_cast<int>(b.size())) == static_cast<int>(b.size());
}

void discardInput(plat::SerialPort& h) {
    uint8_t buf[512];
    while (h.read(buf, sizeof buf) > 0) {
    }
}

// Reads exactly n bytes that are already waiting.
bool readExactly(plat::SerialPort& h, uint8_t* out, int n) {
    int done = 0;
    for (int tries = 0; done < n && tries < 50; ++tries) {
        const int r = h.read(out + done, n - done);
        if (r < 0) return false;
        done += r;
    }
    return done == n;
}

// The SX poll of 8 addresses from `first` (16 bytes), or of address 127 alone.
void sendSxRequest(plat::SerialPort& h, int first) {
    std::vector<uint8_t> b;
    if (first >= 127) {
        b = {127, 127};
    } else {
        for (int a = first; a < first + 8; ++a) {
            b.push_back(static_cast<uint8_t>(a));
            b.push_back(static_cast<uint8_t>(a));
        }
    }
    h.write(b.data(), static_cast<int>(b.size()));
}

void initSecondBuses(int port, int (*init)(int, plat::SerialPort*)) {
    plat::SerialPort* handle = PortTabelle[port].handle.get();
    init(0, handle);
    for (int b = 0; b < kBuses; ++b)
        if (carriesInUse(port, b) && BusZuordnungTabelle[b].sx1 != 0) init(1, handle);
}

// ---- the KCU

struct StatusBlock {
    uint8_t slotBytes[2 * kSlotBlock] = {};
    int slotBlocks = 0;
    uint8_t image[kImageBytes] = {};
};

bool readStatusBlock(plat::SerialPort& h, int length, StatusBlock& block) {
    if (length != 322 && length != 418) return false;
    block.slotBlocks = length == 418 ? 2 : 1;
    const int count = kSlotBlock * block.slotBlocks;
    return readExactly(h, block.slotBytes, count) && readExactly(h, block.image, kImageBytes);
}

void setStatusField(int field, const std::string& text) {
    if (plat::statusBarExists(kLokDbStatusBar)) plat::setStatusBarText(kLokDbStatusBar, field, text);
}

void showTrackPower(bool on) {
    lokdb::ZentraleAn = on ? 1 : 0;
    if (plat::gadgetExists(1204)) {
        plat::setGadgetState(1204, on ? 1 : 0);
        plat::setGadgetText(1204, lokDbText(on ? 462 : 463));
    }
    if (on) {
        if (plat::gadgetExists(1240) && plat::gadgetExists(1239) && plat::gadgetState(1239))
            plat::setGadgetState(1240, 1);
    } else if (plat::gadgetExists(1239) && plat::gadgetExists(1240) && plat::gadgetState(1240)) {
        plat::setGadgetState(1239, 1);
    }
}

void changeLogLine(int bus, int address, int value, uint64_t now) {
    if (address >= 100 || !measurementLogOpen()) return;
    uint64_t ms = now;  // no change before: since the line's start
    if (lastChange.isSet()) ms = now > lastChange.lineMs() ? now - lastChange.lineMs() : 0;
    char seconds[48];
    std::snprintf(seconds, sizeof seconds, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    // The log writes the clock as the program's 32-bit millisecond counter.
    measurementLogLine(std::to_string(static_cast<uint32_t>(now)) + " :         :  X. Änderung Bus" +
                       std::to_string(bus) + ": " + std::to_string(address) + " = " +
                       plat::binary8(value & 0xFF) + ",  cnt: " + std::to_string(blocksSinceChange) + ", " +
                       seconds);
    lastChange = plat::MsStamp::at(now);
    blocksSinceChange = 0;
}

// The slot bytes of the block into the slot table; a change tells the main window (code 7).
void takeSlotBytes(const StatusBlock& block) {
    bool changed = false;
    for (int half = 0; half < block.slotBlocks; ++half)
        for (int row = 0; row < 6; ++row)
            for (int s = 0; s < 16; ++s) {
                const uint8_t v = block.slotBytes[half * kSlotBlock + row * 16 + s];
                if (lokdb::KcuSlotTabelle[half][row][s].exchange(v) != v) changed = true;
            }
    if (changed && plat::windowExists(kLokDbFenster))
        plat::postWindowMessage(kLokDbFenster, plat::WmFensterMeldung, 0, 7);
}

// True when the version text reads as a number below 1.05. Only a version the KCU reported is
// checked: an empty text or one that is no number is unknown, not old. The text is read with a
// point as the decimal mark whatever the user's locale says.
bool kcuVersionBelowMinimum(const std::string& version) {
    const std::string v = plat::trimBlanks(version);
    if (v.empty() || v[0] < '0' || v[0] > '9') return false;
    return plat::parseDoublePrefix(v) < 1.05;
}

void compareImage(int port, const StatusBlock& block, uint64_t now) {
    takeSlotBytes(block);
    ++blocksSinceChange;
    const bool controllerOpen = plat::windowExists(24);
    for (int a = 0; a < 112; ++a) {
        const int v0 = block.image[a];
        if (v0 != lokDbBusValue(0, a)) {
            const bool held = heldOff(0, a, now);
            if (a < 104 && held) return;  // compared again next block
            if (a == 110) {
                const std::string name = kcuModeName(v0);
                setStatusField(0, lokDbText(464) + name);
                // A controller that drives no loco shows no format (its title is its name alone).
                if (controllerOpen && plat::windowTitle(24) != lokDbText(236))
                    plat::setWindowTitle(24, plat::utf8Left(plat::windowTitle(24), 20) + "        " + name);
            }
            if (controllerOpen && a == reglerSx1Adresse.load()) {
                busImage[0][a] = static_cast<uint16_t>(v0);
                // The system addresses pass the hold-off check above: a value the controller
                // wrote itself moments ago must not be overwritten by its echo here either.
                if (!held) Sx1AdressbereichFehlerPr();
            }
            changeLogLine(0, a, v0, now);
            busImage[0][a] = static_cast<uint16_t>(v0);
            showTrackPower(block.image[112] != 0);
        }
        const int v1 = block.image[113 + a];
        if (v1 != lokDbBusValue(1, a)) {
            changeLogLine(1, a, v1, now);
            busImage[1][a] = static_cast<uint16_t>(v1);
        }
    }
    PortDaten& p = PortTabelle[port];
    if (p.zustand != PortZustandLaeuft) {
        p.zustand = PortZustandLaeuft;
        if (lokdb::KcuVorhanden && kcuVersionBelowMinimum(lokdb::KcuVersion))
            plat::messageRequester(lokDbText(465), lokDbText(466) + "\n\n" + lokDbText(467) +
                                                       lokdb::KcuVersion + "\n" + lokDbText(468) + "\n" +
                                                       lokDbText(469));
    }
}

void slotAnswer(int slot) {
    // The window thread marks a log-in left under this lock: the answer is taken under it too.
    std::unique_lock<std::recursive_mutex> second(lokDbZweiteSperre);
    if (KcuSlotWarteListe.empty()) return;
    const KcuSlotWarteDaten w = KcuSlotWarteListe.front();
    KcuSlotWarteListe.pop_front();
    if (w.loginFlag && slot < 32 && w.left) {
        kcuSlotRelease(w.address, w.protocol, slot);
        return;
    }
    if (w.loginFlag && slot < 32) {
        if (w.lightAfterLogin) {
            KcuSlotKommandoDaten k;
            k.address = w.address;
            k.addressHigh = w.addressHigh;
            k.addressLow = w.addressLow;
            k.protocol = w.protocol;
            k.decoderSystem = w.decoderSystem;
            k.kind = 5;
            k.value = static_cast<uint8_t>((lokdb::KcuSlotTabelle[slot / 16][2][slot % 16] & 2) | 1);
            k.slot = static_cast<uint8_t>(slot);
            k.controller = w.controller;
            KcuSlotKommandoListe.push_back(k);
        }
        ReglerSlot = slot;
        second.unlock();
        for (int kind = 1; kind <= 5; ++kind) ReglerSlotAnzeigenPr(kind, slot);
        if (plat::gadgetExists(1240)) plat::setGadgetState(lokdb::ZentraleAn ? 1240 : 1239, 1);
    }
}

// The poll that asks the KCU for its next status block; its silence counts from here.
void sendPoll(int port) {
    writeBytes(*PortTabelle[port].handle, {0x78, 0xC3});
    lokdb::ErwarteteLaenge = lokdb::KcuAntwortFormat.load();
    lastActivity[port] = plat::MsStamp::now();
}

// At most one frame after a block or an answer: a slot command, a bus write, or the poll.
void chooseFrame(int port) {
    PortDaten& p = PortTabelle[port];
    plat::SerialPort& h = *p.handle;
    bool sent = false;
    // The window thread appends slot commands under the second lock: the list is looked at
    // only under it.
    std::unique_lock<std::recursive_mutex> second(lokDbZweiteSperre);
    if (!KcuSlotKommandoListe.empty() || !BusSchreibListe.empty()) {
        {
            // A command for a slot the KCU never confirmed would move some other loco: dropped.
            while (!KcuSlotKommandoListe.empty() && KcuSlotKommandoListe.front().kind != 1 &&
                   KcuSlotKommandoListe.front().slot >= 32)
                KcuSlotKommandoListe.pop_front();
            if (!KcuSlotKommandoListe.empty()) {
                if (slotTurn && !BusSchreibListe.empty()) {
                    slotTurn = 0;
                } else {
                    KcuSlotKommandoDaten k = KcuSlotKommandoListe.front();
                    KcuSlotKommandoListe.pop_front();
                    {
                        if (k.kind == 1) {
                            writeBytes(h, {0x79, 0x01, k.addressHigh, k.addressLow, k.protocol});
                            k.loginFlag = 1;
                        } else {
                            writeBytes(h, {0x79, k.kind, k.slot, k.value, k.value});
                        }
                        slotTurn = 1;
                        lokdb::ErwarteteLaenge = 1;
                        KcuSlotWarteDaten w;
                        w.address = k.address;
                        w.addressHigh = k.addressHigh;
                        w.addressLow = k.addressLow;
                        w.loginFlag = k.loginFlag;
                        w.controller = k.controller;
                        w.decoderSystem = k.decoderSystem;
                        w.protocol = k.protocol;
                        w.lightAfterLogin =
                            k.kind == 1 &&
                            (k.decoderSystem == 2 || k.decoderSystem == 7 || k.decoderSystem == 9) &&
                            !(k.controller >= 1 && k.controller <= 60);
                        w.kind = k.kind;
                        std::copy(std::begin(k.further), std::end(k.further), std::begin(w.further));
                        w.furtherByte = k.furtherByte;
                        w.furtherWord1 = k.furtherWord1;
                        w.furtherText = k.furtherText;
                        w.furtherWord2 = k.furtherWord2;
                        KcuSlotWarteListe.push_back(w);
                        sent = true;
                    }
                }
            } else {
                slotTurn = 0;
            }
        }
        second.unlock();
        if (!sent && !slotTurn && !BusSchreibListe.empty()) {
            const BusSchreibDaten e = BusSchreibListe.front();
            const int target = portOfBus(e.bus);
            if (!portOpen(target)) {
                BusSchreibListe.erase(BusSchreibListe.begin());
            } else if (PortTabelle[target].typ == SchnittstellenTypKcu) {
                writeBytes(*PortTabelle[target].handle,
                           {e.bus, static_cast<uint8_t>(e.address + 128), static_cast<uint8_t>(e.value)});
                lokdb::ErwarteteLaenge = 1;
                BusSchreibListe.erase(BusSchreibListe.begin());
                sent = true;
            }
        }
    }
    if (!sent) sendPoll(port);
}

// Waits until `end` (the answer time-out, counted from the frame's sending) for exactly three
// waiting bytes.
bool awaitProgrammingAnswer(plat::SerialPort& h, uint8_t* answer, const plat::DueTime& end) {
    for (;;) {
        if (h.bytesWaiting() == 3) return readExactly(h, answer, 3);
        if (h.bytesWaiting() < 0 || end.passed()) return false;
        plat::sleepMs(1);
    }
}

std::function<void()> beforeKcuBlockRead;
std::function<void(KcuServingPoint)> kcuServingHook;

void atServingPoint(KcuServingPoint point) {
    if (kcuServingHook) kcuServingHook(point);
}

// The programming frame of request `w` right after a status block, its answer and the poll that
// follows. False when no frame went out: the selector has none, or the request was withdrawn
// before it was sent.
bool serveProgrammingRequest(int port, uint64_t w) {
    PortDaten& p = PortTabelle[port];
    plat::SerialPort& h = *p.handle;
    const uint8_t selector = selectorOf(w);
    const uint32_t id = idOf(w);
    // Read before the request is claimed: a request started after it has another id, and the
    // claim below fails for the bytes of this one.
    uint8_t d[4];
    for (int i = 0; i < 4; ++i) d[i] = ProgAuftragDaten[i].load();
    std::vector<uint8_t> frame;
    switch (selector) {
        case ProgAuftragSx1Lesen:
            frame = {0x83, 0xC1, 0, 0, 0};
            break;
        case ProgAuftragSx1Schreiben:
            frame = {0x83, 0xC9, d[1], d[2], 0};
            break;
        case ProgAuftragLesen:
            frame = {0x83, d[0], d[1], d[2], 0};
            break;
        case ProgAuftragSx1ZusatzLesen:
            frame = {0x83, 0xC7, 0, 0, 0};
            break;
        case ProgAuftragSx1ZusatzSchreiben:
            frame = {0x83, 0xCF, 0x80, d[2], 0};
            break;
        case ProgAuftragSchreiben:
            frame = {0x83, d[0], d[1], d[2], d[3]};
            break;
        case ProgAuftragProtokollLesen:
            frame = {0x83, 0xC2, 0x00, 0x29, 0x00};
            break;
        case ProgAuftragEnde:
            frame = {0x83, 0, 0, 0, 0};
            break;
        default:
            return false;  // no frame for this selector: it stays pending
    }
    atServingPoint(KcuServingPoint::BlockRead);
    const uint64_t sending = requestWord(id, selector, kSending);
    if (!ProgAuftrag.compare_exchange_strong(w, sending)) return false;  // withdrawn meanwhile
    AntwortBudgetMs = 10000;
    // The frame asks for an answer: the KCU's silence counts from here.
    lastActivity[port] = plat::MsStamp::now();
    // The time-out runs from the sending: a thread that gets to its wait late (a busy machine)
    // does not wait the whole time-out again after the decoder's time has passed.
    const plat::DueTime end =
        plat::DueTime::after(static_cast<uint64_t>(std::max(0, AntwortBudgetMs.load())));
    h.write(frame.data(), static_cast<int>(frame.size()));
    uint8_t answer[3] = {};
    const bool ok = awaitProgrammingAnswer(h, answer, end);
    if (ok) {
        lastActivity[port] = plat::MsStamp::now();
        atServingPoint(KcuServingPoint::AnswerRead);
    }
    uint64_t expected = sending;
    if (!ok) {
        // An answer of another length or none at all: the request fails and polling resumes.
        discardInput(h);
        ProgAuftrag.compare_exchange_strong(expected, requestWord(id, 0, kFailed));
    } else if (ProgAuftrag.compare_exchange_strong(expected, requestWord(id, selector, kStoring))) {
        // Storing cannot be withdrawn: the window thread waits for the answer to stand.
        if (selector != ProgAuftragEnde)
            for (int i = 0; i < 3; ++i) ProgAuftragDaten[i] = answer[i];
        else
            ProgModus = 0;
        ProgAntwortDa = 1;
        ProgAuftrag = requestWord(id, 0, kAnswered);
    } else if (selector == ProgAuftragEnde) {
        // Cancelled after it went out: the answer is not the requester's any more, but the KCU
        // has left programming mode all the same.
        ProgModus = 0;
    }
    sendPoll(port);
    if (selector == ProgAuftragEnde) AntwortBudgetMs = 350;
    return true;
}

void serveKcu(int port, uint64_t now) {
    PortDaten& p = PortTabelle[port];
    plat::SerialPort& h = *p.handle;
    const uint64_t request = ProgAuftrag.load();
    const bool pending = phaseOf(request) == kPending && selectorOf(request) != 0;
    atServingPoint(KcuServingPoint::RequestSeen);
    StatusBlock block;
    bool blockForProgramming = false;
    const int blockLength = lokdb::ErwarteteLaenge.load();
    if (pending && h.bytesWaiting() == blockLength && readStatusBlock(h, blockLength, block)) {
        blockForProgramming = true;
        lastActivity[port] = plat::MsStamp::at(now);
    }
    if (pending) ProgModus = 1;
    if (blockForProgramming && !serveProgrammingRequest(port, request)) {
        // No frame went out after the block (the request was withdrawn meanwhile, or its
        // selector sends none): the KCU must be polled again, or it falls silent. A block taken
        // while no request is pending any more is an ordinary one.
        if (selectorOf(ProgAuftrag.load()) != 0 && phaseOf(ProgAuftrag.load()) == kPending) {
            sendPoll(port);
        } else {
            chooseFrame(port);
            compareImage(port, block, now);
        }
        return;
    }
    if (beforeKcuBlockRead) beforeKcuBlockRead();

    const int expected = lokdb::ErwarteteLaenge.load();
    const int waiting = h.bytesWaiting();
    const int count = expected > 0 && waiting == expected ? expected : 0;
    if (count > 0) {
        bool gotBlock = false, gotAnswer = false;
        if (expected == 322 || expected == 418) {
            gotBlock = readStatusBlock(h, expected, block);
        } else if (expected == 1) {
            uint8_t b = 0;
            if (readExactly(h, &b, 1)) {
                gotAnswer = true;
                slotAnswer(b);
            }
        }
        if (gotBlock || gotAnswer) {
            lastActivity[port] = plat::MsStamp::at(now);
            chooseFrame(port);
        }
        // Only the pre-read above clears the way without a comparison; a block read here is
        // compared whether or not a request is pending.
        if (gotBlock) compareImage(port, block, now);
        return;
    }
    if ((expected == 322 || expected == 418) && waiting > expected) {
        // More than a block is waiting: stray bytes (an answer that came after its wait ended)
        // would keep the count from ever matching. They are dropped and the KCU asked again.
        discardInput(h);
        sendPoll(port);
        return;
    }
    if (silentFor(port, now) > static_cast<uint64_t>(std::max(0, AntwortBudgetMs.load())) + 500) {
        if (interfaceReconnectFlag) {
            lokdb::ComPortSchliessenPr(port);
            PufferZuruecksetzenPr();
            lastActivity[port] = plat::MsStamp::at(now);
        }
        p.zustand = PortZustandKeineAntwort;
    }
}

void servePolled(int port, uint64_t now) {
    PortDaten& p = PortTabelle[port];
    plat::SerialPort& h = *p.handle;
    const int waiting = h.bytesWaiting();
    const int count = p.pollAdresse == 127 ? (waiting == 1 ? 1 : 0) : (waiting == 8 ? 8 : 0);
    if (count > 0) {
        uint8_t b[8] = {};
        if (!readExactly(h, b, count)) return;
        p.zustand = PortZustandLaeuft;
        const int old = p.pollAdresse;
        p.pollAdresse = old == 104 ? 127 : old == 127 ? 0 : old + 8;
        if (p.pollAdresse > 127) p.pollAdresse = 0;
        sendSxRequest(h, p.pollAdresse);
        lastActivity[port] = plat::MsStamp::at(now);
        if (count == 8) {
            const int measureBus = MessEinstellungen.bus;
            for (int k = 0; k < 8 && old + k < kAddresses; ++k) {
                if (carries(port, 0)) storeFromBus(0, old + k, b[k], now);
                if (validBus(measureBus) && measureBus != 0 && carries(port, measureBus))
                    storeFromBus(measureBus, old + k, b[k], now);
            }
        } else if (carries(port, 0) && b[0] != lokDbBusValue(0, 127)) {
            storeFromBus(0, 127, b[0], now);
        }
        return;
    }
    if (silentFor(port, now) > 250) {
        discardInput(h);
        if (interfaceReconnectFlag) {
            p.pollAdresse = 0;
            sendSxRequest(h, 0);
            lastActivity[port] = plat::MsStamp::at(now);
        }
        p.zustand = PortZustandKeineAntwort;
    }
}

void serveMc2004(int port, uint64_t now) {
    PortDaten& p = PortTabelle[port];
    plat::SerialPort& h = *p.handle;
    const uint8_t cts = h.cts() ? 1 : 0;
    if (cts != SchnittstellenFlagTabelle[port]) {
        if (cts) {
            initSecondBuses(port, Mc2004InitPr);
            p.zustand = PortZustandLaeuft;
        } else {
            p.zustand = PortZustandKeineAntwort;
        }
        SchnittstellenFlagTabelle[port] = cts;
    }
    if (h.bytesWaiting() < 3) return;
    uint8_t f[3];
    if (!readExactly(h, f, 3)) return;
    p.zustand = PortZustandLaeuft;
    if (f[0] != 0x80 && f[0] != 0x81) return;
    const int side = f[0] == 0x81 ? 1 : 0;
    for (int b = 0; b < kBuses; ++b) {
        if (!carriesInUse(port, b) || BusZuordnungTabelle[b].sx1 != side) continue;
        if (f[1] == 109 && carries(port, 0)) storeFromBus(0, 127, (f[2] & 0x80) ? 128 : 0, now);
        storeFromBus(b, f[1], f[2], now);
    }
}

void serveTvx852(int port, uint64_t now) {
    PortDaten& p = PortTabelle[port];
    plat::SerialPort& h = *p.handle;
    const uint8_t cts = h.cts() ? 1 : 0;
    if (cts != SchnittstellenFlagTabelle[port]) {
        if (cts) {
            if (!tvx852Ready.isSet()) tvx852Ready = plat::DueTime::at(now + kTvx852ReadyDelay);
        } else {
            p.zustand = PortZustandKeineAntwort;
        }
        SchnittstellenFlagTabelle[port] = cts;
    } else if (tvx852Ready.passedAt(now)) {
        initSecondBuses(port, Tvx852InitPr);
        p.zustand = PortZustandLaeuft;
        tvx852Ready.clear();
    }
    if (h.bytesWaiting() < 2) return;
    uint8_t f[2];
    if (!readExactly(h, f, 2)) return;
    const int side = (f[0] & 0x80) ? 1 : 0;
    for (int b = 0; b < kBuses; ++b)
        if (carriesInUse(port, b) && BusZuordnungTabelle[b].sx1 == side)
            storeFromBus(b, f[0] & 0x7F, f[1], now);
}

void showPortStates() {
    const bool bar = plat::statusBarExists(kLokDbStatusBar);
    for (int n = 1; n <= kPortCount; ++n) {
        const int32_t state = PortTabelle[n].zustand.load();
        if (state == lokdb::PortAnzeigeZustand[n].load()) continue;
        const std::string head = "Com " + std::to_string(n) + ": ";
        int text = 0, image = 0;
        switch (state) {
            case 2:
                text = 265;
                image = 130;
                break;
            case 3:
                text = 266;
                image = 132;
                break;
            case 4:
                text = 264;
                image = 129;
                break;
            default:
                break;
        }
        if (text != 0) {
            if (bar) {
                plat::setStatusBarText(kLokDbStatusBar, 1, head + lokDbText(text));
                plat::setStatusBarImageNr(kLokDbStatusBar, 1, image);
            }
            SchnittstelleLaeuft = 0;
        } else if (state == PortZustandLaeuft) {
            if (bar) {
                plat::setStatusBarText(kLokDbStatusBar, 1, lokDbText(267));
                plat::setStatusBarImageNr(kLokDbStatusBar, 1, 128);
            }
            // Only a loco whose address the controller's check accepted is logged in: the bytes
            // of a loco left before, or of none (an empty address), would log in another.
            // The address, bytes and protocol are those of the loco the controller logged in, not
            // of an address typed into the form since or of a later check's.
            const uint64_t logIn = controllerLogIn.load();
            if (SchnittstelleLaeuft != 1 && KcuSystemPasstPr(0) && plat::windowExists(24) &&
                controllerLocoChecked && logIn != 0) {
                const CurrentLocoSnapshot loco = currentLocoSnapshot();
                const ControllerLogIn in = ControllerLogIn::unpacked(logIn);
                KcuSlotKommandoDaten k;
                k.address = in.address;
                k.addressHigh = in.high;
                k.addressLow = in.low;
                k.protocol = in.protocol;
                k.decoderSystem = static_cast<uint8_t>(loco.decoderSystem);
                k.kind = 1;
                std::lock_guard<std::recursive_mutex> second(lokDbZweiteSperre);
                KcuSlotKommandoListe.push_back(k);
            }
            SchnittstelleLaeuft = 1;
        }
        lokdb::PortAnzeigeZustand[n] = state;
    }
}

// ---- Waiting between passes

// The thread's wake-up: producers of bus writes and programming requests, and the stop and pause
// requests, write one byte here so that a thread waiting on its ports goes on at once.
int wakePipe[2] = {-1, -1};
std::atomic<bool> wakePending{false};
std::once_flag wakePipeOnce;

void ensureWakePipe() {
    std::call_once(wakePipeOnce, [] {
        if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
    });
}

// Emptied before the mark is cleared: a producer that finds the mark still set has its work seen
// by the pass that follows; one that finds it clear writes a new byte.
void drainWakePipe() {
    char buf[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], buf, sizeof buf) > 0) {
    }
    wakePending = false;
}

// The longest wait without a pass; it bounds how late the thread notices a window opened or a
// slot command queued, which wake nothing.
constexpr int kIdleWaitCapMs = 50;

bool exchangePort(int n) {
    return PortTabelle[n].zustand.load() >= 3 && PortTabelle[n].isOpen();
}

// Work that has to be looked at every 2 ms: a refreshed window, a queued write or request,
// input that is not complete yet, CTS lines (which wake nothing), a TVX852 coming up.
bool needsPace() {
    if (plat::windowExists(22) || plat::windowExists(24) || progSelector() != 0 || tvx852Ready.isSet())
        return true;
    {
        std::unique_lock<std::recursive_mutex> first(lokDbErsteSperre, std::try_to_lock);
        if (!first.owns_lock() || !BusSchreibListe.empty()) return true;
    }
    for (int n = 1; n <= kPortCount; ++n) {
        if (!exchangePort(n)) continue;
        const PortDaten& p = PortTabelle[n];
        if (p.typ == SchnittstellenTypMc2004 || p.typ == SchnittstellenTypTvx852 ||
            p.handle->bytesWaiting() != 0)
            return true;
    }
    return false;
}

// Milliseconds until the next thing falls due: the clock, the port display, a port's time-out or
// a KCU's re-open; deadlines already passed were served by the pass just done.
int msUntilDue(uint64_t now) {
    uint64_t wait = kIdleWaitCapMs;
    auto consider = [&](const plat::DueTime& due) {
        if (due.pendingAt(now)) wait = std::min(wait, due.lineMs() - now);
    };
    // A port's time-out falls due the millisecond after its silence passed the limit.
    auto silentAfter = [&](int port, uint64_t limit) {
        const plat::MsStamp& last = lastActivity[port];
        consider(plat::DueTime::at((last.isSet() ? last.lineMs() : 0) + limit + 1));
    };
    consider(nextClock);
    consider(nextPortDisplay);
    const uint64_t budget = static_cast<uint64_t>(std::max(0, AntwortBudgetMs.load()));
    for (int n = 1; n <= kPortCount; ++n) {
        const PortDaten& p = PortTabelle[n];
        if (exchangePort(n)) {
            if (p.typ == SchnittstellenTypSxPc || p.typ == SchnittstellenTypSxPcSchnell) silentAfter(n, 250);
            if (p.typ == SchnittstellenTypKcu) silentAfter(n, budget + 500);
        } else if (p.zustand.load() < 3 && p.typ == SchnittstellenTypKcu && p.behalten != 0) {
            silentAfter(n, 2 * budget);
        }
    }
    return std::max(1, static_cast<int>(wait));
}

// Between two passes: 2 ms while something needs that pace; otherwise the thread waits for
// input on its ports or a producer's wake-up until the next thing falls due.
void waitBetweenPasses() {
    ensureWakePipe();
    pollfd fds[kPortCount + 1];
    int count = 0;
    int timeoutMs = 0;
    {
        // The ports are looked at under the first lock; the wait itself holds no lock. Closing a
        // descriptor does not end a poll on it, so ComPortSchliessenPr writes the wake-up after
        // it closes: a port closed meanwhile ends the wait (its number then reports POLLNVAL,
        // or, taken again by another file, at most a spurious wake-up).
        std::unique_lock<std::recursive_mutex> first(lokDbErsteSperre, std::try_to_lock);
        if (!first.owns_lock() || wakePipe[0] < 0 || needsPace()) {
            if (first.owns_lock()) first.unlock();
            plat::sleepMs(2);
            return;
        }
        fds[count++] = {wakePipe[0], POLLIN, 0};
        for (int n = 1; n <= kPortCount; ++n)
            if (exchangePort(n)) fds[count++] = {PortTabelle[n].handle->nativeHandle(), POLLIN, 0};
        timeoutMs = msUntilDue(plat::msLineRead());
    }
    const int ready = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
    if (ready <= 0) return;
    if (fds[0].revents != 0) drainWakePipe();
    // A port that hung up stays "ready" without data: back to the plain pace instead of spinning.
    for (int i = 1; i < count; ++i)
        if ((fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[i].revents & POLLIN) == 0) {
            plat::sleepMs(2);
            return;
        }
}

// The end of a cycle: the only place where the thread stops or pauses (it holds no lock here).
void pausePoint() {
    if (!pauseRequested) return;
    std::unique_lock<std::mutex> l(pauseMutex);
    paused = true;
    pauseWake.notify_all();
    pauseWake.wait(l, [] { return !pauseRequested || stopRequested; });
    paused = false;
}

}  // namespace

std::atomic<int> ReglerSlot{255};
std::atomic<int> AntwortBudgetMs{350};

void wakeInterfaceThread() {
    ensureWakePipe();
    if (wakePipe[1] >= 0 && !wakePending.exchange(true)) {
        const char b = 1;
        if (write(wakePipe[1], &b, 1) != 1) wakePending = false;
    }
}

int lokDbBusValue(int bus, int address) {
    if (!validBus(bus) || !validAddress(address)) return 0;
    return busImage[bus][address].load();
}

void lokDbSetBusValue(int bus, int address, int value) {
    if (validBus(bus) && validAddress(address)) busImage[bus][address] = static_cast<uint16_t>(value);
}

plat::DueTime lokDbHoldOff(int bus, int address) {
    return validBus(bus) && validAddress(address) ? heldUntil(bus, address) : plat::DueTime();
}

void queueBusWriteLocked(int bus, int address, int value) {
    if (!validBus(bus) || !validAddress(address)) return;
    BusSchreibListe.push_back(
        {static_cast<uint8_t>(bus), static_cast<uint16_t>(address), static_cast<uint16_t>(value)});
    busImage[bus][address] = static_cast<uint16_t>(value);
    holdOffFor200(bus, address);
    wakeInterfaceThread();
}

namespace {
bool isPassingNotice(const plat::Event& e) {
    return e.kind == plat::EventMoveWindow || e.kind == plat::EventSizeWindow ||
           e.kind == plat::EventActivateWindow ||
           (e.kind == plat::EventMessage && e.type == plat::WmFensterMeldung && e.lParam == 19);
}
}  // namespace

int waitKeepingInput(const std::function<bool(const plat::Event&)>& wanted, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    const plat::Event current = plat::currentEvent();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        const int kind = plat::waitWindowEventFor(
            [&wanted](const plat::Event& e) { return (wanted && wanted(e)) || isPassingNotice(e); },
            static_cast<int>(std::max<int64_t>(0, left)));
        if (kind != plat::EventNone && wanted && wanted(plat::currentEvent())) return kind;
        if (kind == plat::EventNone || left <= 0) {
            plat::setCurrentEvent(current);
            return plat::EventNone;
        }
    }
}

void pauseKeepingInput(int ms) {
    waitKeepingInput(nullptr, ms);
}

std::unique_lock<std::recursive_mutex> takeFirstLockPumping() {
    std::unique_lock<std::recursive_mutex> lock(lokDbErsteSperre, std::defer_lock);
    // The windows stay alive between tries; what the user does meanwhile waits for the loop.
    while (!lock.try_lock()) plat::pauseKeepingEvents(1);
    return lock;
}

void moveWaitingBusWrites() {
    if (BusSchreibWarteListe.empty()) return;
    std::unique_lock<std::recursive_mutex> lock(lokDbErsteSperre, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (const BusSchreibDaten& w : BusSchreibWarteListe) queueBusWriteLocked(w.bus, w.address, w.value);
    BusSchreibWarteListe.clear();
}

void lokdb::BusSchreibListeUebernehmenPr() {
    for (size_t i = 0; i < BusSchreibListe.size();) {
        const BusSchreibDaten e = BusSchreibListe[i];
        const int port = portOfBus(e.bus);
        if (port >= 1 && port <= kPortCount && PortTabelle[port].typ == SchnittstellenTypKcu) {
            ++i;
            continue;
        }
        if (!portOpen(port)) {
            BusSchreibListe.erase(BusSchreibListe.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
        if (validAddress(e.address)) {
            holdOffFor200(e.bus, e.address);
            for (int b = 0; b < kBuses; ++b)
                if (carriesInUse(port, b)) busImage[b][e.address] = e.value;
        }
        BusSchreibListe.erase(BusSchreibListe.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

int lokdb::SchnittstellenAustauschPr() {
    for (int n = 1; n <= kPortCount; ++n) {
        PortDaten& p = PortTabelle[n];
        const uint64_t now = plat::msLineRead();
        if (p.zustand < 3) {
            if (p.typ == SchnittstellenTypKcu && p.behalten != 0 && interfaceReconnectFlag &&
                silentFor(n, now) > 2 * static_cast<uint64_t>(std::max(0, AntwortBudgetMs.load()))) {
                PufferZuruecksetzenPr();
                lastActivity[n] = plat::MsStamp::at(now);
            }
            continue;
        }
        if (!p.isOpen()) continue;
        switch (p.typ) {
            case SchnittstellenTypKcu:
                serveKcu(n, now);
                break;
            case SchnittstellenTypSxPc:
            case SchnittstellenTypSxPcSchnell:
                servePolled(n, now);
                break;
            case SchnittstellenTypMc2004:
                serveMc2004(n, now);
                break;
            case SchnittstellenTypTvx852:
                serveTvx852(n, now);
                break;
            default:
                break;  // a port of no known type carries nothing
        }
    }
    return 0;
}

int lokdb::ComPortSchliessenPr(int index) {
    auto closeOne = [](int n) {
        PortDaten& p = PortTabelle[n];
        if (p.typ == SchnittstellenTypMc2004) Mc2004EndePr(p.handle.get());
        if (p.handle) p.handle->close();
        p.handle.reset();
    };
    if (index >= 1 && index <= kPortCount) {
        closeOne(index);
        PortTabelle[index].zustand = PortZustandGeschlossen;
        lokdb::PortAnzeigeZustand[index] = 255;
    } else if (index < 1) {
        for (int n = 1; n <= kPortCount; ++n) {
            if (PortTabelle[n].isOpen()) closeOne(n);
            lokdb::PortAnzeigeZustand[n] = 255;
            PortTabelle[n].zustand = PortZustandGeschlossen;
        }
    }
    // A wait between passes may be polling the closed descriptor: it ends on the wake-up.
    wakeInterfaceThread();
    return 0;
}

int kcuAddressLimit(int protocol) {
    if (protocol == 1 || protocol == 5) return 127;
    if (protocol == 2) return 255;
    if (protocol == 3 || protocol == 7 || protocol == 4) return 9999;
    return -1;
}

int KcuProtokollCodePr(int system) {
    switch (system) {
        case 1:
            return 4;
        case 2:
        case 3:
            return 1;
        case 4:
            return 5;
        case 5:
        case 9:
            return 3;
        case 6:
            return 7;
        case 7:
        case 8:
            return 2;
        default:
            return 0;
    }
}

int KcuSystemPasstPr(int system) {
    const int port = lokdb::KcuPort.load();
    if (port < 1 || port > kPortCount || PortTabelle[port].typ != SchnittstellenTypKcu) return 0;
    if (system <= 0) return 1;
    return currentLocoSnapshot().decoderSystem == system ? 1 : 0;
}

void ZentraleSchaltenPr(int on) {
    auto lock = takeFirstLockPumping();
    queueBusWriteLocked(0, 127, on ? 128 : 0);
}

namespace {

// Lets the windows run (every event kept for the event loop) until `done` or `limitMs` passed;
// false on the time limit.
template <class F>
bool waitUntil(int limitMs, F done) {
    const plat::DueTime end = plat::DueTime::after(static_cast<uint64_t>(std::max(0, limitMs)));
    while (!done()) {
        if (end.passed()) return false;
        pauseKeepingInput(5);
    }
    return true;
}

// The central's commands are only queued: the bus image takes what the central reports back,
// which is what the sequence waits for (the program's own values would meet every wait at once).
void queueCommand(std::initializer_list<std::pair<int, int>> writes) {
    auto lock = takeFirstLockPumping();
    for (const auto& w : writes)
        BusSchreibListe.push_back({0, static_cast<uint16_t>(w.first), static_cast<uint16_t>(w.second)});
    wakeInterfaceThread();
}

}  // namespace

void ZentraleKommandoPr(int) {
    if (lokDbBusValue(0, 109) & 0x80) {
        plat::messageRequester(lokDbText(393), lokDbText(394));
        return;
    }
    auto v = [](int a) { return lokDbBusValue(0, a); };
    queueCommand({{106, 32}, {104, 1}, {105, 1}});
    if (!waitUntil(1000, [&] { return (v(106) & 32) && (v(104) & 1) && (v(105) & 1); })) return;
    queueCommand({{106, 160}});
    waitUntil(1000, [] { return false; });
    if (!waitUntil(1000, [&] { return (v(106) & 0x80) == 0; })) return;
    queueCommand({{104, 0}, {105, 0}});
    if (!waitUntil(3000, [&] { return v(104) == 0 && v(105) == 0; })) return;
    queueCommand({{106, 0}});
    if (!waitUntil(3000, [&] { return v(106) == 0; })) return;
    plat::postWindowMessage(kLokDbFenster, plat::WmFensterMeldung, 0, 9);
    plat::sleepMs(10);
}

void SchnittstellenThreadPr(int) {
    // A new thread shows the clock and the port states at once; times left from an earlier thread
    // may lie ahead of a millisecond clock that started again since.
    nextClock = nextPortDisplay = plat::DueTime::after(0);
    while (!stopRequested) {
        {
            std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
            lokdb::BusSchreibListeUebernehmenPr();
        }
        if (stopRequested) break;
        {
            std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
            lokdb::SchnittstellenAustauschPr();
        }
        if (plat::windowExists(22)) plat::postWindowMessage(kLokDbFenster, plat::WmFensterMeldung, 0, 19);
        if (plat::windowExists(24)) ReglerAnzeigenPr();
        const uint64_t now = plat::msLineRead();
        if (nextClock.passedAt(now)) {
            nextClock = plat::DueTime::at(now + 500);
            setStatusField(2, plat::formatDate("%dd.%mm.%yy  %hh:%ii:%ss"));
        }
        if (stopRequested) break;
        if (nextPortDisplay.passedAt(now)) {
            nextPortDisplay = plat::DueTime::at(now + 200);
            showPortStates();
        }
        if (stopRequested) break;
        waitBetweenPasses();
        pausePoint();
    }
    stopRequested = false;
}

namespace {
// A thread still running when the program ends is stopped and joined, never left behind.
struct ThreadAtExit {
    ~ThreadAtExit() { stopInterfaceThread(true); }
} threadAtExit;
}  // namespace

void startInterfaceThread() {
    if (interfaceThread.joinable()) return;
    stopRequested = false;
    interfaceThread = std::thread([] { SchnittstellenThreadPr(0); });
}

void stopInterfaceThread(bool finally) {
    if (!interfaceThread.joinable()) return;
    {
        std::lock_guard<std::mutex> l(pauseMutex);
        stopRequested = true;
    }
    pauseWake.notify_all();
    wakeInterfaceThread();
    if (finally) {
        interfaceThread.join();
        pauseRequested = false;
        stopRequested = false;
    }
}

bool interfaceThreadExists() {
    return interfaceThread.joinable();
}

void pauseInterfaceThread(bool pause) {
    std::unique_lock<std::mutex> l(pauseMutex);
    pauseRequested = pause;
    pauseWake.notify_all();
    wakeInterfaceThread();
    if (pause && interfaceThread.joinable())
        pauseWake.wait_for(l, std::chrono::seconds(15), [] { return paused || stopRequested; });
}

void refreshInterfacePortDisplay() {
    for (auto& s : lokdb::PortAnzeigeZustand) s = 255;
}

// The thread calls the hooks inside its exchange pass, under the first lock.
void setBeforeKcuBlockReadHook(std::function<void()> hook) {
    std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
    beforeKcuBlockRead = std::move(hook);
}

void setKcuServingHook(std::function<void(KcuServingPoint)> hook) {
    std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
    kcuServingHook = std::move(hook);
}

void lokdb::notePortActivity(int port) {
    if (port >= 1 && port <= kPortCount) lastActivity[port] = plat::MsStamp::now();
}

void resetInterfaceExchange() {
    for (auto& bus : busImage)
        for (auto& v : bus) v = 0;
    for (auto& bus : holdOff)
        for (auto& v : bus) v = 0;
    for (auto& half : lokdb::KcuSlotTabelle)
        for (auto& row : half)
            for (auto& v : row) v = 0;
    std::memset(KcuSlotTabelleAlt, 0, sizeof KcuSlotTabelleAlt);
    BusSchreibListe.clear();
    {
        std::lock_guard<std::recursive_mutex> second(lokDbZweiteSperre);
        KcuSlotKommandoListe.clear();
        KcuSlotWarteListe.clear();
    }
    slotTurn = 0;
    tvx852Ready.clear();
    blocksSinceChange = 0;
    lastChange.clear();
    for (plat::MsStamp& last : lastActivity) last.clear();
    lokdb::ErwarteteLaenge = 0;
    lokdb::ZentraleAn = 0;
    ProgAuftrag = 0;
    ProgAntwortDa = 0;
    ProgModus = 0;
    SchnittstelleLaeuft = 0;
    refreshInterfacePortDisplay();
}

void windowMessage(int64_t subCode) {
    if (subCode == 19) {
        MessAnzeigePr();
    } else if (subCode == 11) {
        std::string title = lokDbText(49);
        for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        plat::messageRequester(title, lokDbText(385));
    } else if (subCode == 7 && ReglerSlot >= 0 && ReglerSlot < 32) {
        const int s = ReglerSlot % 16, half = ReglerSlot / 16;
        auto now = [&](int row) { return lokdb::KcuSlotTabelle[half][row][s].load(); };
        auto old = [&](int row) { return KcuSlotTabelleAlt[half][row][s]; };
        if ((now(2) & 3) != (old(2) & 3)) ReglerSlotAnzeigenPr(2, ReglerSlot);
        if ((now(3) & 0x7F) != (old(3) & 0x7F)) ReglerSlotAnzeigenPr(1, ReglerSlot);
        if ((now(3) & 0x80) != (old(3) & 0x80)) ReglerSlotAnzeigenPr(3, ReglerSlot);
        if (now(4) != old(4)) ReglerSlotAnzeigenPr(4, ReglerSlot);
        if (now(5) != old(5)) ReglerSlotAnzeigenPr(5, ReglerSlot);
        // What was shown, so that only the next change reaches the controller.
        for (int row = 0; row < 6; ++row) KcuSlotTabelleAlt[half][row][s] = now(row);
    }
}

// ---- the programming request, window-thread side

uint8_t progSelector() {
    return selectorOf(ProgAuftrag.load());
}

uint32_t progRequestStart(uint8_t selector, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3) {
    // One request at a time: one still outstanding is withdrawn before its bytes are replaced.
    const uint64_t old = ProgAuftrag.load();
    if (phaseOf(old) == kPending || phaseOf(old) == kSending || phaseOf(old) == kStoring)
        progRequestCancel(idOf(old));
    const uint32_t id = ++progNextId;
    ProgAuftragDaten[0] = d0;
    ProgAuftragDaten[1] = d1;
    ProgAuftragDaten[2] = d2;
    ProgAuftragDaten[3] = d3;
    ProgAntwortDa = 0;
    ProgAuftrag = requestWord(id, selector, kPending);
    wakeInterfaceThread();
    return id;
}

ProgResult progRequestResult(uint32_t id) {
    const uint64_t w = ProgAuftrag.load();
    if (idOf(w) != id) return ProgResult::Unknown;
    switch (phaseOf(w)) {
        case kPending:
            return ProgResult::Pending;
        case kSending:
        case kStoring:
            return ProgResult::Sent;
        case kAnswered:
            return ProgResult::Answered;
        case kFailed:
            return ProgResult::Failed;
        case kWithdrawn:
            return ProgResult::Withdrawn;
        default:
            return ProgResult::Unknown;
    }
}

ProgResult progRequestCancel(uint32_t id) {
    for (;;) {
        uint64_t w = ProgAuftrag.load();
        if (idOf(w) != id) return ProgResult::Unknown;
        const Phase phase = phaseOf(w);
        if (phase == kStoring) {
            // The answer is being stored, which takes a moment: it stands once that is done.
            std::this_thread::yield();
            continue;
        }
        if (phase != kPending && phase != kSending) return progRequestResult(id);
        if (ProgAuftrag.compare_exchange_strong(w, requestWord(id, 0, kWithdrawn)))
            return phase == kPending ? ProgResult::Pending : ProgResult::Sent;
    }
}

bool progRequestWait(uint32_t id, int limitMs) {
    const bool settled = waitUntil(limitMs, [id] {
        const ProgResult r = progRequestResult(id);
        return r == ProgResult::Answered || r == ProgResult::Failed || r == ProgResult::Withdrawn ||
               r == ProgResult::Unknown;
    });
    if (!settled) progRequestCancel(id);
    return progRequestResult(id) == ProgResult::Answered;
}

void leaveProgrammingOrStopBus(const plat::MsStamp& start) {
    if (ProgModus) {
        const uint32_t id = progRequestStart(ProgAuftragEnde);
        for (;;) {
            const ProgResult r = progRequestResult(id);
            if (r != ProgResult::Pending && r != ProgResult::Sent) break;
            if (start.age() >= 700) {
                progRequestCancel(id);
                break;
            }
            pauseKeepingInput(10);
        }
        return;
    }
    auto lock = takeFirstLockPumping();
    queueBusWriteLocked(0, 106, 0);
    queueBusWriteLocked(0, 106, 0);
}

namespace {

// True while a write or slot command waits for the interface thread (or its lists are busy).
bool deviceTalkPending() {
    moveWaitingBusWrites();
    std::unique_lock<std::recursive_mutex> first(lokDbErsteSperre, std::try_to_lock);
    if (!first.owns_lock() || !BusSchreibListe.empty() || !BusSchreibWarteListe.empty()) return true;
    std::unique_lock<std::recursive_mutex> second(lokDbZweiteSperre, std::try_to_lock);
    return !second.owns_lock() || !KcuSlotKommandoListe.empty();
}

}  // namespace

void finishDeviceTalk(const plat::MsStamp& start, int limitMs) {
    if (!interfaceThreadExists()) return;
    while (deviceTalkPending() && start.age() < static_cast<uint64_t>(limitMs)) pauseKeepingInput(2);
}

int PufferZuruecksetzenPr() {
    const auto a = std::make_unique<uint8_t[]>(16);
    const auto b = std::make_unique<uint8_t[]>(4096);
    const auto c = std::make_unique<uint8_t[]>(512);
    return 0;
}
