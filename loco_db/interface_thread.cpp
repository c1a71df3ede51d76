#include "loco_db/interface_thread.h"

#include <cctype>
#include <memory>

#include "loco_db/loco_db.h"
#include "loco_db/loco_db_gadgets.h"
#include "loco_db/programming.h"
#include "platform/clock.h"
#include "platform/gui.h"

std::vector<BusSchreibDaten> BusSchreibListe;
std::vector<BusSchreibDaten> BusSchreibWarteListe;
std::recursive_mutex lokDbErsteSperre;
std::recursive_mutex lokDbZweiteSperre;
std::atomic<int8_t> SchnittstelleLaeuft{0};
std::atomic<int8_t> interfaceReconnectFlag{0};
std::atomic<int8_t> ProgModus{0};
std::atomic<int8_t> ProgAntwortDa{0};
namespace lokdb {
std::atomic<int8_t> KcuVorhanden{0};
uint8_t KcuSlotTabelle[2][6][16];
}  // namespace lokdb

namespace {

std::atomic<uint16_t> busImage[9][129];
uint32_t holdOff[9][129];
uint8_t shownPortState[9];
uint8_t KcuSlotTabelleAlt[6][16];

}  // namespace

int lokDbBusValue(int bus, int address) {
    if (bus < 0 || bus > 8 || address < 0 || address > 128) return 0;
    return busImage[bus][address].load();
}

void queueBusWriteLocked(int bus, int address, int value) {
    if (bus < 0 || bus > 8 || address < 0 || address > 128) return;
    BusSchreibListe.push_back(
        {static_cast<uint8_t>(bus), static_cast<uint16_t>(address), static_cast<uint16_t>(value)});
    busImage[bus][address] = static_cast<uint16_t>(value);
    holdOff[bus][address] = plat::msCounterRead() + 200;
}

void moveWaitingBusWrites() {
    if (BusSchreibWarteListe.empty()) return;
    std::unique_lock<std::recursive_mutex> lock(lokDbErsteSperre, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (const BusSchreibDaten& w : BusSchreibWarteListe) queueBusWriteLocked(w.bus, w.address, w.value);
    BusSchreibWarteListe.clear();
}

void SchnittstellenThreadPr() {
    // Stub: the interface exchange is not built yet; no port runs, so the thread has nothing to do.
}

void startInterfaceThread() {
    // Stub: the interface thread is not built yet; no port is ever open in this program.
}

void stopInterfaceThread(bool) {
    // Stub: the interface thread is not built yet, so there is none to stop.
}

bool interfaceThreadExists() {
    return false;
}

void pauseInterfaceThread(bool) {}

void refreshInterfacePortDisplay() {
    for (uint8_t& s : shownPortState) s = 255;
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
        auto now = [&](int row) { return lokdb::KcuSlotTabelle[half][row][s]; };
        auto old = [&](int row) { return KcuSlotTabelleAlt[row][s]; };
        if ((now(2) & 3) != (old(2) & 3)) ReglerSlotAnzeigenPr(2, ReglerSlot);
        if ((now(3) & 0x7F) != (old(3) & 0x7F)) ReglerSlotAnzeigenPr(1, ReglerSlot);
        if ((now(3) & 0x80) != (old(3) & 0x80)) ReglerSlotAnzeigenPr(3, ReglerSlot);
        if (now(4) != old(4)) ReglerSlotAnzeigenPr(4, ReglerSlot);
        if (now(5) != old(5)) ReglerSlotAnzeigenPr(5, ReglerSlot);
    }
}

void ProgAuftragEnde() {
    // Stub: the KCU programming request is not built yet; without a KCU nothing is sent.
}

void leaveProgrammingOrStopBus(uint32_t start) {
    if (ProgModus) {
        ProgAntwortDa = 0;
        ProgAuftragEnde();
        while (!ProgAntwortDa && !plat::deadlinePassed(plat::msCounterRead(), start + 700))
            plat::waitWindowEvent(10);
        return;
    }
    std::unique_lock<std::recursive_mutex> lock(lokDbErsteSperre, std::defer_lock);
    while (!lock.try_lock()) plat::waitWindowEvent(10);
    queueBusWriteLocked(0, 106, 0);
    queueBusWriteLocked(0, 106, 0);
}

int PufferZuruecksetzenPr() {
    const auto a = std::make_unique<uint8_t[]>(16);
    const auto b = std::make_unique<uint8_t[]>(4096);
    const auto c = std::make_unique<uint8_t[]>(512);
    return 0;
}
