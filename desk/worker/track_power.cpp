// The track power follows button 5 and is reported to the server; the command-station format
// is programmed through the system addresses.
#include "desk/worker/track_power.h"

#include <QImage>

#include "common/icons.h"
#include "common/language.h"
#include "common/message_log.h"
#include "desk/base/desk_numbers.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/worker/serial_exchange.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "platform/clock.h"
#include "platform/gui.h"

std::atomic<int32_t> ZentraleFormatGewuenscht{0};

namespace {

constexpr int kPowerAddress = 127;

// The command station's programming goes to the KCU's own port (only while it is open, which
// the desk never does): the interface exchange sends it.
void writeSystemAddress(int address, int value) {
    BusSchreibDaten d;
    d.bus = 0;
    d.adresse = static_cast<int16_t>(address);
    d.wert = static_cast<int16_t>(value);
    queueForOpenPort(d);
}

// Runs the exchange until `done` holds or `ms` have passed; true when it held.
template <class Condition>
bool exchangeUntil(uint32_t ms, Condition done) {
    const plat::DueTime ende = plat::DueTime::after(ms);
    for (;;) {
        if (done()) return true;
        if (ende.passed()) return false;
        SchnittstellenAustauschPr();
        plat::sleepMs(1);
    }
}

int formatNow() {
    return busByte(0, 110) & 15;
}

}  // namespace

int ZentraleEinAusPr(int tell) {
    int v = toolbarButtonDown(kKnopfZentrale) ? 128 : 0;
    if (KcuVorhanden) v = ZentraleStatus.load() != 0 ? 0 : 128;
    // One click, one line: the server's echo of the same state and a log-in's status, when it
    // says what the desk has already, change nothing and are not logged again.
    const bool neu = busByte(0, kPowerAddress) != v;
    if (tell) {
        // Only the server reaches the command station: without it (or when the report cannot go
        // out) nothing is switched, the button goes back to the state the desk knows, and the log
        // says why. The desk's switching goes the one write path, which tells the server.
        if (serverLinkDown() || !ServerVerbunden.load() || !writeBusLocally(0, kPowerAddress, v, 6)) {
            const bool bekannt = busByte(0, kPowerAddress) == 128;
            plat::runOnGuiThread([bekannt] { pressToolbarButton(kKnopfZentrale, bekannt); });
            ProtokollMeldungPr(messageText(130) + messageText(565));
            return 0;
        }
    } else {
        // The server's state: taken as it is.
        setBusByte(0, kPowerAddress, v);
        stampBusHoldOff(0, kPowerAddress);
    }
    const bool an = v == 128;
    zentraleAn = an ? 1 : 0;
    plat::runOnGuiThread([an] {
        plat::setToolBarButtonImage(
            kToolbar, kKnopfZentrale,
            icons::toolbarButtonPicture(an ? icons::Symbol::PowerOn : icons::Symbol::PowerOff, 19));
    });
    if (!neu) return 0;
    writeTraceLine(an ? " -  Klick --> ZE ein" : " -  Klick --> ZE aus");
    ProtokollMeldungPr(messageText(130) + messageText(an ? 220 : 221));
    return 0;
}

int ZentraleEinstellenPr() {
    if (busByte(0, kPowerAddress) != 0) {
        showMessageBox(languageFileText(770), languageFileText(771));
        return 0;
    }
    const int gewuenscht = ZentraleFormatGewuenscht.load();
    if (formatNow() == gewuenscht) return 110;
    while (formatNow() != gewuenscht) {
        writeSystemAddress(106, 32);
        writeSystemAddress(104, 1);
        writeSystemAddress(105, 1);
        if (!exchangeUntil(1000, [] {
                return (busByte(0, 106) & 32) != 0 && (busByte(0, 104) & 1) != 0 &&
                       (busByte(0, 105) & 1) != 0;
            }))
            return 0;
        writeSystemAddress(106, 160);
        exchangeUntil(1000, [] { return false; });
        if (!exchangeUntil(1000, [] { return (busByte(0, 106) & 128) == 0; })) return 0;
        writeSystemAddress(104, 0);
        writeSystemAddress(105, 0);
        if (!exchangeUntil(3000, [] { return busByte(0, 104) == 0 && busByte(0, 105) == 0; })) return 0;
        writeSystemAddress(106, 0);
        if (!exchangeUntil(3000, [] { return busByte(0, 106) == 0; })) return 0;
    }
    plat::sleepMs(10);
    return 0;
}
