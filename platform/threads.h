// Threads and locks: re-entrant locks with try-lock, threads stopped cooperatively.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

namespace plat {

using RecursiveLock = std::recursive_mutex;

// Runs `fn` on the thread of `context` through Qt's event queue, without waiting; calls from
// one thread to one context run in the order made. Everything the calling thread did before
// happens before `fn` (Qt's own ordering is invisible to ThreadSanitizer; this call makes it
// visible). Every cross-thread call into Qt's queue goes through here.
void queuedCall(QObject* context, std::function<void()> fn);

// An atomic inside a record that is copied whole: a copy loads the source and stores it.
template <typename T>
class CopyableAtomic : public std::atomic<T> {
  public:
    CopyableAtomic() : std::atomic<T>(T()) {}
    explicit CopyableAtomic(T v) : std::atomic<T>(v) {}
    CopyableAtomic(const CopyableAtomic& o) : std::atomic<T>(o.load()) {}
    CopyableAtomic& operator=(const CopyableAtomic& o) {
        this->store(o.load());
        return *this;
    }
    using std::atomic<T>::operator=;
};

// A thread that is never killed: stop() raises the stop request, waits up to `waitMs` for
// the body to return, then joins. The body polls stopRequested().
class StoppableThread {
  public:
    StoppableThread() = default;
    ~StoppableThread();
    StoppableThread(const StoppableThread&) = delete;
    StoppableThread& operator=(const StoppableThread&) = delete;

    // Starts `body`; false when a thread of this object still runs.
    bool start(std::function<void(StoppableThread&)> body);
    // Requests the stop and joins. Returns false when the body did not end within waitMs
    // (the thread is then still joined: a body that ignores the request is a bug).
    bool stop(int waitMs = 2000);
    bool running() const { return running_.load(); }
    bool stopRequested() const { return stop_.load(); }

  private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

}  // namespace plat
