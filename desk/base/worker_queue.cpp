// The worker command queue: producers on any thread try-lock and otherwise park their command
// in the waiting list, so the window thread never waits for a long command of the worker.
#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>

#include "desk/base/worker.h"
#include "platform/clock.h"

std::deque<AuftragDaten> AuftragsListe;
std::deque<AuftragDaten> AuftragsWarteListe;
std::vector<AuftragZeitDaten> AuftragsZeitListe;
std::atomic<bool> serverDownloadAnnounced{false};
plat::RecursiveLock AuftragsListeMutex;

namespace {
// The waiting list is filled from both threads (a worker-side producer falls back to it while
// the window thread holds the queue); a short lock of its own keeps that append apart from
// the main loop's move.
std::mutex waitingListLock;
}  // namespace

namespace {
// Holding the queue's lock: the commands that wait go first, in their order, so that no command
// overtakes one queued before it (a click during a long command waits in the list, and the
// next click, which finds the queue free, comes after it).
void takeWaitingFirst() {
    std::lock_guard<std::mutex> w(waitingListLock);
    for (auto& a : AuftragsWarteListe) AuftragsListe.push_back(std::move(a));
    AuftragsWarteListe.clear();
}
}  // namespace

bool queueCommand(const AuftragDaten& auftrag) {
    return queueCommands({auftrag});
}

bool queueCommands(const std::vector<AuftragDaten>& auftraege) {
    std::unique_lock<plat::RecursiveLock> q(AuftragsListeMutex, std::try_to_lock);
    if (q.owns_lock()) {
        takeWaitingFirst();
        AuftragsListe.insert(AuftragsListe.end(), auftraege.begin(), auftraege.end());
        q.unlock();
        wakeWorker();
        return true;
    }
    std::lock_guard<std::mutex> w(waitingListLock);
    AuftragsWarteListe.insert(AuftragsWarteListe.end(), auftraege.begin(), auftraege.end());
    return false;
}

int MeldungEinreihenPr(const std::string& text) {
    queueCommand(AuftragMeldung, 0, 0, 0, 0, 0, 0, {}, text);
    return 0;
}

int MeldungEinreihenPr(const MessageText& text) {
    queueCommand(AuftragMeldung, 0, 0, 0, 0, 0, 0, text.pack(), text.str());
    return 0;
}

bool takeWaitingCommands() {
    {
        std::lock_guard<std::mutex> w(waitingListLock);
        if (AuftragsWarteListe.empty()) return true;
    }
    std::unique_lock<plat::RecursiveLock> q(AuftragsListeMutex, std::try_to_lock);
    if (!q.owns_lock()) return false;
    takeWaitingFirst();
    wakeWorker();
    return true;
}

bool queueTimedCommand(plat::DueTime due, const AuftragDaten& auftrag) {
    std::unique_lock<plat::RecursiveLock> q(AuftragsListeMutex, std::try_to_lock);
    if (!q.owns_lock()) return false;
    AuftragsZeitListe.push_back({due, auftrag});
    return true;
}

void commandStep(const std::function<void(const AuftragDaten&)>& run) {
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    if (!AuftragsListe.empty() && !Stoppflag.load()) {
        // A copy: the handler may queue further commands behind this one.
        const AuftragDaten a = AuftragsListe.front();
        run(a);
        AuftragsListe.pop_front();
    }
    // Due timed commands (their due time lies before now) move with code and arguments 1 to 3;
    // they run in a later cycle.
    const uint64_t now = plat::msLineRead();
    auto it = AuftragsZeitListe.begin();
    while (it != AuftragsZeitListe.end()) {
        if (it->faellig.behindAt(now)) {
            AuftragDaten a;
            a.code = it->auftrag.code;
            a.a1 = it->auftrag.a1;
            a.a2 = it->auftrag.a2;
            a.a3 = it->auftrag.a3;
            AuftragsListe.push_back(a);
            it = AuftragsZeitListe.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
std::mutex workerJobsLock;
std::deque<std::function<void()>> workerJobs;  // under workerJobsLock
}  // namespace

void queueWorkerJob(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> l(workerJobsLock);
        workerJobs.push_back(std::move(job));
    }
    wakeWorker();
}

bool runWorkerJob() {
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> l(workerJobsLock);
        if (workerJobs.empty()) return false;
        job = std::move(workerJobs.front());
        workerJobs.pop_front();
    }
    job();
    return true;
}

size_t workerJobCount() {
    std::lock_guard<std::mutex> l(workerJobsLock);
    return workerJobs.size();
}

void dropQueuedCommands(const std::function<bool(const AuftragDaten&)>& drop) {
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    std::lock_guard<std::mutex> w(waitingListLock);
    for (auto* list : {&AuftragsListe, &AuftragsWarteListe})
        list->erase(std::remove_if(list->begin(), list->end(), drop), list->end());
    AuftragsZeitListe.erase(std::remove_if(AuftragsZeitListe.begin(), AuftragsZeitListe.end(),
                                           [&](const AuftragZeitDaten& z) { return drop(z.auftrag); }),
                            AuftragsZeitListe.end());
}

void clearCommandLists() {
    {
        std::lock_guard<std::mutex> l(workerJobsLock);
        workerJobs.clear();
    }
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    std::lock_guard<std::mutex> w(waitingListLock);
    AuftragsListe.clear();
    AuftragsWarteListe.clear();
    AuftragsZeitListe.clear();
    forgetCarriedButtonHolds();       // timed like the commands: a new run has none
    serverDownloadAnnounced = false;  // no download command waits any more
}

size_t commandListLength() {
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    return AuftragsListe.size();
}

bool commandWaits(const std::function<bool(const AuftragDaten&)>& match) {
    {
        std::lock_guard<std::mutex> w(waitingListLock);
        for (const AuftragDaten& a : AuftragsWarteListe)
            if (match(a)) return true;
    }
    // The worker keeps a command in the list until it has run; while it holds the list, its
    // commands count as waiting (the caller looks again at its next pass).
    std::unique_lock<plat::RecursiveLock> q(AuftragsListeMutex, std::try_to_lock);
    if (!q.owns_lock()) return true;
    for (const AuftragDaten& a : AuftragsListe)
        if (match(a)) return true;
    return false;
}

size_t waitingCommandCount() {
    std::lock_guard<std::mutex> w(waitingListLock);
    return AuftragsWarteListe.size();
}
