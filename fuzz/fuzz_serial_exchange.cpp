// The serial interface exchange: the first fuzz byte picks the interface (polled SX, fast
// polled SX, MC2004, TVX852, the KCU with a 322- or 418-byte status block), the rest is what
// the interface sends on a pseudo-terminal; the exchange then runs a few cycles on the sample
// layout, with a KCU log-in waiting so that one-byte answers are evaluated too.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/loco_slots.h"
#include "desk/base/worker.h"
#include "desk/worker/serial_exchange.h"
#include "fuzz/fuzz_support.h"
#include "layout/draw_diagram.h"
#include "layout/draw_settings.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/serial.h"

namespace {

constexpr int kPort = 1;
int master = -1;

// Waits until the port sees `n` bytes (a pseudo-terminal passes them on a little later).
void waitFor(int n) {
    for (int i = 0; i < 200 && PortTabelle[kPort].handle->bytesWaiting() < n; ++i) usleep(100);
}

void drainMaster() {
    uint8_t buf[1024];
    while (read(master, buf, sizeof buf) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    fuzz::startGui();
    createGlobalTables();
    drawSettingsDefaults();
    SchnittstellenTabelleLesenPr();
    fuzz::loadSampleLayout();
    plat::createImage(kDiagramImage, 1000, 600, 0xFFFFFF);
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) abort();
    plat::setSerialDevice(kPort, ptsname(master));
    PortTabelle[kPort].handle = std::make_unique<plat::SerialPort>();
    if (PortTabelle[kPort].handle->open("com1:9600,n,8,1") != plat::SerialStatus::Ok) abort();
    for (int b = 0; b < kBuses; ++b) BusZuordnungTabelle[b] = {kPort, 1, static_cast<int8_t>(b % 2)};
    plat::setManualClock(true, 1000, 1700000000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const int types[] = {SchnittstellenTypSxPc,   SchnittstellenTypSxPcSchnell,
                                SchnittstellenTypMc2004, SchnittstellenTypTvx852,
                                SchnittstellenTypKcu,    SchnittstellenTypKcu};
    const int pick = data[0] % 6;
    PortDaten& p = PortTabelle[kPort];
    p.typ = types[pick];
    p.zustand = PortZustandKeineAntwort;
    p.pollAdresse = (data[0] >> 3) % 2 ? 127 : ((data[0] >> 4) % 14) * 8;
    p.letzteZeit = static_cast<int32_t>(plat::msCounterRead());
    resetSerialExchange();
    clearBusImage();
    clearBusWriteList();
    KcuAuftragListe.clear();
    KcuAntwortFormat = pick == 5 ? 418 : 322;
    KcuErwarteteLaenge = (data[0] & 0x80) ? 1 : KcuAntwortFormat;
    KcuAnmeldungListe.clear();
    if (KcuErwarteteLaenge == 1) {
        KcuAuftragDaten k;
        k.art = KcuArtAnmelden;
        k.format = 2;
        k.regler = 255;
        k.sequenz = 5;
        KcuAnmeldungListe.push_back(k);
    }
    BusSchreibDaten w;
    w.bus = static_cast<uint8_t>(data[0] % kBuses);
    w.adresse = 7;
    w.wert = 1;
    addBusWrite(w);

    const size_t rest = std::min<size_t>(size - 1, 4000);
    if (rest > 0 && write(master, data + 1, rest) < 0) return 0;
    waitFor(static_cast<int>(rest));
    for (int cycle = 0; cycle < 4; ++cycle) {
        SchnittstellenAustauschPr();
        BusSchreibListeAbarbeitenPr();
        plat::advanceManualClock(300);
    }
    uint8_t sink[4096];
    while (p.handle->read(sink, sizeof sink) > 0) {
    }
    drainMaster();
    clearCommandLists();
    clearDrawQueue();
    return 0;
}
