// The locomotive database's interface exchange: the first fuzz byte picks the interface (polled
// SX, fast polled SX, MC2004, TVX852, the KCU with a 322- or 418-byte status block, or the KCU
// awaiting a one-byte answer to a log-in), the rest is what the interface sends on a
// pseudo-terminal; the exchange then runs a few passes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "common/interface_table.h"
#include "common/shared_preferences.h"
#include "fuzz/fuzz_support.h"
#include "loco_db/interface_thread.h"
#include "platform/clock.h"
#include "platform/serial.h"

namespace {

constexpr int kPort = 1;
int master = -1;

void waitFor(int n) {
    for (int i = 0; i < 200 && PortTabelle[kPort].handle->bytesWaiting() < n; ++i) usleep(100);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    fuzz::startGui();
    SchnittstellenTabelleLesenPr();
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) abort();
    plat::setSerialDevice(kPort, ptsname(master));
    PortTabelle[kPort].handle = std::make_unique<plat::SerialPort>();
    if (PortTabelle[kPort].handle->open("com1:9600,n,8,1") != plat::SerialStatus::Ok) abort();
    for (int b = 0; b < 9; ++b) BusZuordnungTabelle[b] = {kPort, 1, static_cast<int8_t>(b % 2)};
    plat::setManualClock(true, 1000, 1700000000);
    interfaceReconnectFlag = 0;  // a silent port stays open for the next input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const int types[] = {SchnittstellenTypSxPc,   SchnittstellenTypSxPcSchnell,
                                SchnittstellenTypMc2004, SchnittstellenTypTvx852,
                                SchnittstellenTypKcu,    SchnittstellenTypKcu};
    const int pick = data[0] % 6;
    resetInterfaceExchange();
    PortDaten& p = PortTabelle[kPort];
    p.typ = types[pick];
    p.zustand = PortZustandKeineAntwort;
    p.pollAdresse = (data[0] >> 3) % 2 ? 127 : ((data[0] >> 4) % 14) * 8;
    lokdb::notePortActivity(kPort);
    lokdb::KcuAntwortFormat = pick == 5 ? 418 : 322;
    lokdb::ErwarteteLaenge = (data[0] & 0x80) ? 1 : lokdb::KcuAntwortFormat.load();
    if (lokdb::ErwarteteLaenge == 1) {
        KcuSlotWarteDaten w;
        w.loginFlag = 1;
        w.lightAfterLogin = 1;
        KcuSlotWarteListe.push_back(w);
    }
    {
        std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
        queueBusWriteLocked(data[0] % 9, 7, 1);
    }
    const size_t rest = std::min<size_t>(size - 1, 4000);
    if (rest > 0 && write(master, data + 1, rest) < 0) return 0;
    waitFor(static_cast<int>(rest));
    for (int pass = 0; pass < 4; ++pass) {
        std::lock_guard<std::recursive_mutex> first(lokDbErsteSperre);
        lokdb::BusSchreibListeUebernehmenPr();
        lokdb::SchnittstellenAustauschPr();
        plat::advanceManualClock(300);
    }
    uint8_t sink[4096];
    while (p.handle->read(sink, sizeof sink) > 0) {
    }
    while (read(master, sink, sizeof sink) > 0) {
    }
    return 0;
}
