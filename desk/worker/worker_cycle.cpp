// The worker thread's cycle. It is stopped cooperatively (Stoppflag, acknowledged by
// StoppQuittung) and never killed; a rebuild of what it reads runs while it is gone.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/loco_assignment.h"
#include "desk/server/server_link.h"
#include "desk/windows/clocks.h"
#include "desk/worker/serial_exchange.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/text.h"

std::atomic<bool> Stoppflag{false};
std::atomic<bool> StoppQuittung{false};
std::atomic<uint64_t> workerCycles{0};
plat::RecursiveLock workerTablesLock;
std::deque<DetectorLoco> DrmLokListe;

namespace {

std::thread workerThread;
thread_local bool imArbeitsThread = false;
std::atomic<bool> workerStop{false};
std::mutex wakeLock;
std::condition_variable wakeSignal;

plat::MsStamp lastDetectorCheck;
plat::DueTime nextPause;
// When the worker was last stopped: the time it stood still (a file dialog, a reload) is the
// desk's own pause, which the server's watch does not count.
plat::MsStamp stoppedAt;

// The slot command that stops a slot: speed 0 (answer flag 1, protocol code 4).
KcuAuftragDaten slotStop(int slot, int controller, int sequence) {
    KcuAuftragDaten k;
    k.art = 3;
    k.wert = 0;
    k.antwort = 1;
    k.protokoll = 4;
    k.slot = static_cast<uint8_t>(slot);
    k.regler = static_cast<uint8_t>(controller);
    k.sequenz = sequence;
    return k;
}

// Blocks whose loco-number detector reported once and whose occupancy bit is back to 0
// are set free (a requested block keeps its state and shows the requested colour); occupied
// blocks with more reports take up the next loco the detector saw.
void checkDetectors(uint64_t now) {
    if (lastDetectorCheck.isSet() && lastDetectorCheck.ageAt(now) < 1000) return;
    lastDetectorCheck = plat::MsStamp::at(now);
    const int n = std::min<int>(blockCount, static_cast<int>(BlockTabelle.size()) - 1);
    for (int b = 1; b <= n; ++b) {
        BlockDaten& blk = BlockTabelle[static_cast<size_t>(b)];
        if (blk.drmZaehler1 > 1) {
            if (blk.zustand != BlockZustandBelegt && blk.zustand != BlockZustandAngefBelegt) continue;
            auto it = std::find_if(DrmLokListe.begin(), DrmLokListe.end(), [&](const DetectorLoco& d) {
                return d.block == b && d.lok != blk.drmZaehler2;
            });
            if (it == DrmLokListe.end()) continue;
            blk.drmZaehler2 = it->lok;
            blk.drmLokNummer = it->lok;
            blk.angezeigteLok = locoNameForAddress(it->lok);
            blk.drmTeilZustand = 2;
            blk.richtungsByte = it->richtung;
            BlockZeichnenPr(b, FarbTabelle[ColBlockOccupied], 1);
            continue;
        }
        if (blk.drmZaehler1 != 1 || blk.bit < 1 || blk.bit > 8) continue;
        const int wert = busByte(blk.bus, blk.adresse);
        if (((wert >> (blk.bit - 1)) & 1) != 0) continue;
        const std::string vorher = blk.angezeigteLok;
        if (blk.zustand == BlockZustandAngefordert) {
            BlockZeichnenPr(b, FarbTabelle[ColBlockRequested], 1);
        } else {
            blk.zustand = BlockZustandFrei;
            blk.angezeigteLok.clear();
            BlockZeichnenPr(b, FarbTabelle[ColBlockFree], 1);
        }
        detectorTrace.writeLine(plat::formatDate("%hh:%ii:%ss") + ",  DRM-x:  Lösche Block " +
                                std::to_string(b) + ", Bus: " + std::to_string(blk.bus) + ", Adr: " +
                                std::to_string(blk.adresse) + ", bit: " + std::to_string(blk.bit - 1) +
                                ", Wert: " + plat::binary8(static_cast<unsigned>(wert)) + ", " + vorher);
        blk.drmZaehler1 = 0;
        auto it = std::find_if(DrmLokListe.begin(), DrmLokListe.end(),
                               [&](const DetectorLoco& d) { return d.block == b; });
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

namespace {
std::vector<CarriedButtonHold> carriedHolds;

void endCarriedHolds(uint64_t now) {
    // A hold ends on the bus only through the server: without the link it waits for the log-in.
    if (serverLinkDown()) return;
    for (auto it = carriedHolds.begin(); it != carriedHolds.end();) {
        if (!it->faellig.passedAt(now)) {
            ++it;
            continue;
        }
        // The new layout's push-button on that bit showed the bit set: it goes off with it.
        for (size_t n = 1; n < TasterTabelle.size() && n <= 9500; ++n) {
            TasterDaten& t = TasterTabelle[n];
            if (t.bus != it->bus || t.adresse != it->adresse || t.bit != it->bit || t.zustand == 0) continue;
            t.zustand = 0;
            TasterZeichnenEinzelnPr(static_cast<int>(n), 1);
        }
        writeBusLocally(it->bus, it->adresse, busByte(it->bus, it->adresse) & ~(1 << (it->bit - 1)), 10);
        it = carriedHolds.erase(it);
    }
}
}  // namespace

std::vector<CarriedButtonHold> takeButtonHolds() {
    std::vector<CarriedButtonHold> holds;
    for (const ButtonTimer& h : TasterZeitListe) {
        const int n = h.taster;
        if (n < 1 || n > 9500 || n >= static_cast<int>(TasterTabelle.size())) continue;
        const TasterDaten& t = TasterTabelle[static_cast<size_t>(n)];
        if (t.adresse > 0 && t.bit >= 1 && t.bit <= 8) holds.push_back({h.faellig, t.bus, t.adresse, t.bit});
    }
    return holds;
}

void carryButtonHolds(const std::vector<CarriedButtonHold>& holds) {
    carriedHolds.insert(carriedHolds.end(), holds.begin(), holds.end());
}

void forgetCarriedButtonHolds() {
    carriedHolds.clear();
}

int TasterZeitRueckstellenPr() {
    const uint64_t now = plat::msLineRead();
    endCarriedHolds(now);
    for (size_t i = 0; i < TasterZeitListe.size(); ++i) {
        const int n = TasterZeitListe[i].taster;
        if (n > 9555) break;
        // Turntable buttons and barrier switches keep their entries.
        if (n < 1 || n > 9500 || !TasterZeitListe[i].faellig.passedAt(now)) continue;
        TasterDaten& t = TasterTabelle[static_cast<size_t>(n)];
        // A held button on the bus goes off through the server: without the link (or when its
        // write cannot go out) its entry stays, and the button goes off after the log-in.
        if (t.adresse > 0) {
            if (serverLinkDown()) break;
            int wert = busByte(t.bus, t.adresse);
            if (t.bit >= 1 && t.bit <= 8) wert &= ~(1 << (t.bit - 1));
            if (!writeBusLocally(t.bus, t.adresse, wert, 10)) break;
        }
        // The evaluation may only have added entries behind this one.
        TasterZeitListe.erase(TasterZeitListe.begin() + static_cast<std::ptrdiff_t>(i));
        t.zustand = 0;
        TasterZeichnenEinzelnPr(n, 1);
        break;
    }
    return 0;
}

void handOverSlotRequest() {
    std::unique_lock<plat::RecursiveLock> l(SlotAnforderungMutex, std::try_to_lock);
    if (!l.owns_lock() || SlotAnforderungListe.empty()) return;
    for (const auto& e : SlotAnforderungListe)
        if (e.gesendet != 0) return;  // one log-in under way at a time
    SlotAnforderungDaten& r = SlotAnforderungListe.back();
    r.gesendet = 1;
    KcuAuftragDaten k;
    k.adresse = r.adresse;
    k.adresseUebergeben = r.adresseUebergeben;
    k.adresseHoch = r.adresseHoch;
    k.adresseNieder = r.adresseNieder;
    k.format = r.format;
    k.protokoll = r.protokoll;
    k.art = r.art;
    k.wert = r.wert;
    k.antwort = r.antwort;
    k.regler = r.regler;
    k.sequenz = r.sequenz;
    k.lokName = r.lokName;
    std::lock_guard<plat::RecursiveLock> g(KcuAuftragMutex);
    KcuAuftragListe.push_back(k);
}

void runSlotTimers(uint64_t now) {
    for (int c = 1; c <= 60; ++c) {
        int slot = 0;
        if (!takeDueControllerSlot(c, now, slot)) continue;
        std::lock_guard<plat::RecursiveLock> k(KcuAuftragMutex);
        KcuAuftragListe.push_back(slotStop(slot, c, 0));
    }
    const int n = std::min<int>(99, static_cast<int>(SequenzTabelle.size()) - 1);
    for (int q = 1; q <= n; ++q) {
        SequenzDaten& sq = SequenzTabelle[static_cast<size_t>(q)];
        if (!sq.slotZeit.passedAt(now)) continue;
        {
            std::lock_guard<plat::RecursiveLock> k(KcuAuftragMutex);
            KcuAuftragListe.push_back(slotStop(sq.slot, 255, q));
        }
        sq.slotZeit.clear();
    }
}

namespace {
// The window thread's views wait for the tables: the worker lets them in between its steps. A
// reader that finds them taken sleeps until the worker lets go of them (a few milliseconds at
// most), and the worker, letting go between two steps, waits until the readers have them.
std::mutex handOverLock;
std::condition_variable handOver;
int readersWaiting = 0;                 // under handOverLock
uint64_t tablesLetGo = 0;               // under handOverLock: how often the worker let go of the tables
std::atomic<bool> tablesWanted{false};  // readersWaiting > 0, as the worker looks at it
constexpr auto kTablesWait = std::chrono::microseconds(5000);

// The worker has let go of the tables: a reader waiting for them is woken.
void tablesLetGoOf() {
    {
        std::lock_guard<std::mutex> g(handOverLock);
        ++tablesLetGo;
    }
    handOver.notify_all();
}

void letViewsIn(std::unique_lock<plat::RecursiveLock>& tables) {
    if (!tablesWanted.load() || !onWorkerThread()) return;
    tables.unlock();
    tablesLetGoOf();
    {
        std::unique_lock<std::mutex> g(handOverLock);
        handOver.wait_for(g, kTablesWait, [] { return readersWaiting == 0; });
    }
    tables.lock();
}
}  // namespace

bool readWorkerTables(const std::function<void()>& read) {
    // A few milliseconds at most: the worker lets the views in between two steps of its cycle,
    // and one long step (a file download) leaves them for a later pass.
    std::unique_lock<plat::RecursiveLock> tables(workerTablesLock, std::defer_lock);
    if (!tables.try_lock()) {
        const auto until = std::chrono::steady_clock::now() + kTablesWait;
        std::unique_lock<std::mutex> g(handOverLock);
        ++readersWaiting;
        tablesWanted = true;
        for (;;) {
            const uint64_t seen = tablesLetGo;
            if (tables.try_lock()) break;
            if (!handOver.wait_until(g, until, [seen] { return tablesLetGo != seen; })) {
                // The worker may have let go just at the end of the wait.
                (void)tables.try_lock();
                break;
            }
        }
        tablesWanted = --readersWaiting > 0;
        g.unlock();
        handOver.notify_all();
        if (!tables.owns_lock()) return false;
    }
    read();
    return true;
}

void workerCycle() {
    std::unique_lock<plat::RecursiveLock> tables(workerTablesLock);
    const uint64_t now = plat::msLineRead();
    bool arbeit = false;
    checkDetectors(now);
    UhrSchrittPr();
    serverWatchdogStep();
    letViewsIn(tables);
    if (!Stoppflag) {
        arbeit |= BusSchreibListeAbarbeitenPr();
        SchnittstellenAustauschPr();
    }
    // Shift and Ctrl are read where a command asks for them (the refusal overrides).
    handOverSlotRequest();
    if (Stoppflag) {
        StoppQuittung = true;  // this step is left; no list lock is held from here on
    } else {
        BeschleunigungAusfuehrenPr();
        runDueBlockReleases();
        letViewsIn(tables);
        ServerPaketEmpfangenPr();
        TasterZeitRueckstellenPr();
        runSlotTimers(now);
        if (LokDbPruefZeit.load().passedAt(now)) {
            LokDbPruefZeit.clear();
            postMainWindowMessage(FensterMeldungLokDbAbweichend, 0);
        }
        letViewsIn(tables);
        arbeit |= commandListLength() > 0;
        commandStep(runCommand);
        letViewsIn(tables);
        if (!Stoppflag && runWorkerJob()) arbeit = true;
        letViewsIn(tables);
        if (!Stoppflag && runNextDrawRequest()) arbeit = true;
    }
    ++workerCycles;
    tables.unlock();
    if (tablesWanted.load()) tablesLetGoOf();
    // The pause of the cycle: 20 ms every 100 ms. An idle cycle (nothing queued, nothing to
    // drain) waits a little more, woken at once by a new command, so an idle worker costs
    // next to nothing while a busy one keeps its pace. A cycle run on another thread (a test
    // or the benchmark stepping the worker) is not the thread's pace and does not pause.
    if (!onWorkerThread()) return;
    if (!nextPause.pending()) {
        nextPause.setAfter(100);
        plat::sleepMs(20);
    } else if (!arbeit && !workerStop) {
        std::unique_lock<std::mutex> l(wakeLock);
        wakeSignal.wait_for(l, std::chrono::milliseconds(10));
    }
}

void wakeWorker() {
    wakeSignal.notify_all();
}

void ArbeitsThreadPr(int) {
    imArbeitsThread = true;
    nextPause.setAfter(100);
    while (!workerStop) workerCycle();
}

bool startWorker() {
    if (workerThread.joinable()) return false;
    if (stoppedAt.isSet()) serverWatchPaused(stoppedAt.age());
    stoppedAt.clear();
    workerStop = false;
    workerThread = std::thread(ArbeitsThreadPr, 1);
    return true;
}

bool workerRunning() {
    return workerThread.joinable();
}

bool stopWorker(int waitMs) {
    if (!workerThread.joinable()) {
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
    workerStop = true;
    wakeWorker();
    workerThread.join();  // the cycle leaves after its current step
    stoppedAt = plat::MsStamp::now();
    workerStop = false;
    StoppQuittung = false;
    Stoppflag = false;
    return quittiert;
}

void restartWorker(const std::function<void()>& rebuild) {
    stopWorker();
    if (rebuild) rebuild();
    plat::sleepMs(50);
    startWorker();
}

bool onWorkerThread() {
    return imArbeitsThread;
}

void withWorkerStopped(const std::function<void()>& work) {
    const bool lief = workerRunning() && !onWorkerThread();
    if (lief) stopWorker();
    work();
    if (lief) startWorker();
}

void redrawWholeDiagram(bool clearFirst) {
    if (workerRunning() && !onWorkerThread()) {
        queueDrawing(0, 0, clearFirst ? 1 : 0);
        wakeWorker();
    } else if (clearFirst) {
        BildNeuZeichnenPr();
    } else {
        BildZeichnenPr();
    }
}
