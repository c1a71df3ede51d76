// The worker command queue: producers on any thread try-lock and otherwise park their command
// in the waiting list, so the window thread never waits for a long command of the worker.
#include <algorithm>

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

bool queueCommand(const AuftragDaten& auftrag) {
    std::unique_lock<plat::RecursiveLock> q(AuftragsListeMutex, std::try_to_lock);
    if (q.owns_lock()) {
        AuftragsListe.push_back(auftrag);
        q.unlock();
        wakeWorker();
        return true;
    }
    std::lock_guard<std::mutex> w(waitingListLock);
    AuftragsWarteListe.push_back(auftrag);
    return false;
}

bool queueCommands(const std::vector<AuftragDaten>& auftraege) {
    std::unique_lock<plat::RecursiveLock> q(AuftragsListeMutex, std::try_to_lock);
    if (q.owns_lock()) {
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
    std::lock_guard<std::mutex> w(waitingListLock);
    for (auto& a : AuftragsWarteListe) AuftragsListe.push_back(std::move(a));
    AuftragsWarteListe.clear();
    wakeWorker();
    return true;
}

bool queueTimedCommand(uint32_t due, const AuftragDaten& auftrag) {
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
    // Due timed commands move with code and arguments 1 to 3; they run in a later cycle.
    const uint32_t now = plat::msCounterRead();
    auto it = AuftragsZeitListe.begin();
    while (it != AuftragsZeitListe.end()) {
        if (plat::deadlinePassed(now, it->faellig) && now != it->faellig) {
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

void clearCommandLists() {
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    std::lock_guard<std::mutex> w(waitingListLock);
    AuftragsListe.clear();
    AuftragsWarteListe.clear();
    AuftragsZeitListe.clear();
    serverDownloadAnnounced = false;  // no download command waits any more
}

size_t commandListLength() {
    std::lock_guard<plat::RecursiveLock> q(AuftragsListeMutex);
    return AuftragsListe.size();
}
