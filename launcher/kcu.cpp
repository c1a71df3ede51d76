// The KCU's format menu, the USB-serial driver check with its latency setting, and the stop
// of the watcher thread and the ports before every end.
#include "common/interface_table.h"
#include "common/language.h"
#include "launcher/launcher.h"
#include "layout/operation_state.h"
#include "platform/gui.h"
#include "platform/serial.h"
#include "platform/text.h"

std::string KcuFormatTabelle[13];
int8_t KcuVorhandenAlt = 0;
int8_t BusAktiv = 0;
uint8_t KcuFormatWunsch = 255;

namespace {
// The launcher has no bus exchange: bus 0, address 110 keeps the value it starts with.
int16_t kcuFormatByte = 0;

constexpr uint16_t kAdapterVendor = 0x0403;
constexpr uint16_t kAdapterProduct = 0x6001;
constexpr const char* kAdapterTreiber = "ftdi_sio";
constexpr int kLatenz = 2;
}  // namespace

int currentKcuFormat() {
    return kcuFormatByte & 0x0F;
}

void KcuFormatTabelleFuellenPr() {
    static const char* const kPaare[] = {"0", "SX1", "2", "SX1+SX2", "4",  "SX1+SX2+DCC",   "5", "SX1+SX2+MM",
                                         "6", "DCC", "7", "MM",      "11", "SX1+SX2+DCC+MM"};
    for (auto& t : KcuFormatTabelle) t.clear();
    for (size_t i = 0; i + 1 < std::size(kPaare); i += 2) {
        const int64_t code = plat::parseIntPrefix(kPaare[i]);
        if (code >= 0 && code < 13) KcuFormatTabelle[code] = kPaare[i + 1];
    }
}

int InterfaceTypWaehlenPr(int format) {
    if (format == currentKcuFormat()) return 110;
    if (BusAktiv == 1)
        return plat::messageRequester(languageFileText(307), languageFileText(308), plat::MbOk);
    KcuFormatWunsch = uint8_t(format);
    return 0;
}

void KcuMenueTitelPr() {
    if (!KcuVorhanden || !plat::menuExists(kHauptMenue)) return;
    plat::setMenuTitleText(kHauptMenue, 3, KcuFormatTabelle[currentKcuFormat()]);
}

int FtdiTreiberPruefenPr() {
    if (!plat::usbSerialDriverPresent(kAdapterTreiber)) {
        plat::messageRequester(languageFileText(316),
                               languageFileText(317) + "    \n\n" + languageFileText(318) + "    ",
                               plat::MbOk);
        KcuVorhanden = 0;
        return 0;
    }
    const std::vector<std::string> adapter = plat::usbSerialDevices(kAdapterVendor, kAdapterProduct);
    if (adapter.empty()) return 0;
    size_t n = 0;
    for (const std::string& device : adapter) {
        if (++n > 20) break;  // as many adapters as the check ever looked at
        if (!plat::setSerialLatencyTimer(device, kLatenz)) return 0;
    }
    return 1;
}

int ComPortStoppenPr() {
    ThreadStopp = true;
    const bool fenster = plat::windowExists(kHauptFenster);
    if (fenster) handleEventsFor(300);
    stopWatcherThread();
    ComPortSchliessenPr(0);
    if (fenster) handleEventsFor(200);
    return 0;
}
