// The worker thread's cycle. It is stopped cooperatively (Stoppflag, acknowledged by
// StoppQuittung) and never killed; a rebuild of what it reads runs while it is gone.
#include <algorithm>
#include <condition_variable>
#include <thread>

#include "desk/acceleration_ramps.h"
#include "desk/bus_evaluation.h"
#include "desk/server_link.h"
#include "desk/shared/message_log.h"
#include "desk/shared/shared_preferences.h"
#include "desk/worker.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/text.h"

std::atomic<bool> Stoppflag{false};
std::atomic<bool> StoppQuittung{false};
std::atomic<uint64_t> ArbeitsZyklen{0};
std::deque<DrmLokDaten> DrmLokListe;

namespace {

std::thread arbeitsThread;
thread_local bool imArbeitsThread = false;
std::atomic<bool> arbeitsEnde{false};
std::mutex weckLock;
std::condition_variable weckSignal;

uint32_t letzteDrmPruefung = 0;
uint32_t naechstePause = 0;

// Blocks whose loco-number detector reported once and whose occupancy bit is back to 0
// are set free (a requested block keeps its state and shows the requested colour); occupied
// blocks with more reports take up the next loco the detector saw.
void detektorPruefung(uint32_t now) {
    if (!plat::deadlinePassed(now, letzteDrmPruefung + 1000)) return;
    letzteDrmPruefung = now;
    const int n = std::min<int>(BlockAnzahl, static_cast<int>(BlockTabelle.size()) - 1);
    for (int b = 1; b <= n; ++b) {
        BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
        if (blk.drmZaehler1 > 1) {
            if (blk.zustand != BlockZustandBelegt && blk.zustand != BlockZustandAngefBelegt) continue;
            auto it = std::find_if(DrmLokListe.begin(), DrmLokListe.end(), [&](const DrmLokDaten& d) {
                return d.block == b && d.lok != blk.drmZaehler2;
            });
            if (it == DrmLokListe.end()) continue;
            blk.drmZaehler2 = it->lok;
            blk.drmLokNummer = it->lok;
            blk.angezeigteLok = lokNameForAddress(it->lok);
            blk.drmTeilZustand = 2;
            blk.richtungsByte = it->richtung;
            BlockZeichnenPr(b, FarbTabelle[ColBlockOccupied], 1);
            continue;
        }
        if (blk.drmZaehler1 != 1 || blk.bit < 1 || blk.bit > 8) continue;
        const int wert = busWert(blk.bus, blk.adresse);
        if (((wert >> (blk.bit - 1)) & 1) != 0) continue;
        const std::string vorher = blk.angezeigteLok;
        if (blk.zustand == BlockZustandAngefordert) {
            BlockZeichnenPr(b, FarbTabelle[ColBlockRequested], 1);
        } else {
            blk.zustand = BlockZustandFrei;
            blk.angezeigteLok.clear();
            BlockZeichnenPr(b, FarbTabelle[ColBlockFree], 1);
        }
        DrmTraceDatei.zeile(plat::formatDate("%hh:%ii:%ss") + ",  DRM-x:  Lösche Block " + std::to_string(b) +
                            ", Bus: " + std::to_string(blk.bus) + ", Adr: " + std::to_string(blk.adresse) +
                            ", bit: " + std::to_string(blk.bit - 1) +
                            ", Wert: " + plat::binary8(static_cast<unsigned>(wert)) + ", " + vorher);
        blk.drmZaehler1 = 0;
        auto it = std::find_if(DrmLokListe.begin(), DrmLokListe.end(),
                               [&](const DrmLokDaten& d) { return d.block == b; });
        if (it != DrmLokListe.end()) {
            blk.drmLokNummer = -1;
            blk.drmZaehler2 = -1;
            blk.angezeigteLok.clear();
            blk.drmTeilZustand = 0;
            blk.richtungsByte = 0;
            DrmLokListe.erase(it);
        }
    }
}

}  // namespace

int TasterZeitRueckstellenPr() {
    const uint32_t now = plat::msCounterRead();
    for (auto it = TasterZeitListe.begin(); it != TasterZeitListe.end(); ++it) {
        const int n = it->taster;
        if (n > 9555) break;
        // Turntable buttons and barrier switches keep their entries.
        if (n < 1 || n > 9500 || it->faellig == 0 || !plat::deadlinePassed(now, it->faellig)) continue;
        TasterZeitListe.erase(it);
        TasterDaten& t = TasterTabelle[static_cast<size_t>(n)];
        t.zustand = 0;
        TasterZeichnenEinzelnPr(n, 1);
        if (t.adresse > 0) {
            int wert = busWert(t.bus, t.adresse);
            if (t.bit >= 1 && t.bit <= 8) wert &= ~(1 << (t.bit - 1));
            busLokalSchreiben(t.bus, t.adresse, wert, 10);
        }
        break;
    }
    return 0;
}

void arbeitsZyklus() {
    const uint32_t now = plat::msCounterRead();
    bool arbeit = false;
    detektorPruefung(now);
    serverWachhundSchritt();
    if (!Stoppflag) {
        arbeit |= BusSchreibListeAbarbeitenPr();
    }
    if (Stoppflag) {
        StoppQuittung = true;  // this step is left; no list lock is held from here on
    } else {
        BeschleunigungAusfuehrenPr();
        blockFreigabenAusfuehren();
        ServerPaketEmpfangenPr();
        TasterZeitRueckstellenPr();
        if (LokDbPruefZeit != 0 && plat::deadlinePassed(now, LokDbPruefZeit.load())) {
            LokDbPruefZeit = 0;
            postMainWindowMessage(FensterMeldungLokDbAbweichend, 0);
        }
        arbeit |= auftragsListeLaenge() > 0;
        auftragSchritt(auftragAusfuehren);
        if (!Stoppflag && zeichnenAuftragAusfuehren()) arbeit = true;
    }
    ++ArbeitsZyklen;
    // The pause of the cycle: 20 ms every 100 ms. An idle cycle (nothing queued, nothing to
    // drain) waits a little more, woken at once by a new command, so an idle worker costs
    // next to nothing while a busy one keeps its pace.
    if (plat::deadlinePassed(plat::msCounterRead(), naechstePause)) {
        naechstePause = plat::msCounterRead() + 100;
        plat::sleepMs(20);
    } else if (!arbeit && !arbeitsEnde) {
        std::unique_lock<std::mutex> l(weckLock);
        weckSignal.wait_for(l, std::chrono::milliseconds(10));
    }
}

void arbeitsThreadWecken() {
    weckSignal.notify_all();
}

void ArbeitsThreadPr(int) {
    imArbeitsThread = true;
    naechstePause = plat::msCounterRead() + 100;
    while (!arbeitsEnde) arbeitsZyklus();
}

bool arbeitsThreadStarten() {
    if (arbeitsThread.joinable()) return false;
    arbeitsEnde = false;
    arbeitsThread = std::thread(ArbeitsThreadPr, 1);
    return true;
}

bool arbeitsThreadLaeuft() {
    return arbeitsThread.joinable();
}

bool arbeitsThreadBeenden(int waitMs) {
    if (!arbeitsThread.joinable()) {
        Stoppflag = false;
        StoppQuittung = false;
        return true;
    }
    Stoppflag = true;
    bool quittiert = false;
    for (int t = 0; t < waitMs; t += 20) {
        if (StoppQuittung) {
            quittiert = true;
            break;
        }
        plat::sleepMs(20);
    }
    arbeitsEnde = true;
    arbeitsThreadWecken();
    arbeitsThread.join();  // the cycle leaves after its current step
    arbeitsEnde = false;
    StoppQuittung = false;
    Stoppflag = false;
    return quittiert;
}

void arbeitsThreadNeuStarten(const std::function<void()>& rebuild) {
    arbeitsThreadBeenden();
    if (rebuild) rebuild();
    plat::sleepMs(50);
    arbeitsThreadStarten();
}

bool onWorkerThread() {
    return imArbeitsThread;
}

void withWorkerStopped(const std::function<void()>& work) {
    const bool lief = arbeitsThreadLaeuft() && !onWorkerThread();
    if (lief) arbeitsThreadBeenden();
    work();
    if (lief) arbeitsThreadStarten();
}

void redrawWholeDiagram(bool clearFirst) {
    if (arbeitsThreadLaeuft() && !onWorkerThread()) {
        zeichnenAuftragEinreihen(0, 0, clearFirst ? 1 : 0);
        arbeitsThreadWecken();
    } else if (clearFirst) {
        BildNeuZeichnenPr();
    } else {
        BildZeichnenPr();
    }
}
