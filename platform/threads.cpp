#include "platform/threads.h"

#include <QObject>
#include <chrono>

namespace plat {

namespace {
// The call is posted under this lock and takes it once more before it runs: the posting
// thread's work, the call object Qt builds from `fn` included, is then ordered before the call
// and the call object's destruction on the other thread.
std::mutex handOverLock;
}  // namespace

void queuedCall(QObject* context, std::function<void()> fn) {
    if (!context) return;
    std::lock_guard<std::mutex> posting(handOverLock);
    QMetaObject::invokeMethod(
        context,
        [fn = std::move(fn)] {
            { std::lock_guard<std::mutex> taken(handOverLock); }
            fn();
        },
        Qt::QueuedConnection);
}

StoppableThread::~StoppableThread() {
    stop();
}

bool StoppableThread::start(std::function<void(StoppableThread&)> body) {
    if (running_.load()) return false;
    if (thread_.joinable()) thread_.join();  // an earlier body has returned
    stop_.store(false);
    running_.store(true);
    thread_ = std::thread([this, body = std::move(body)] {
        body(*this);
        running_.store(false);
    });
    return true;
}

bool StoppableThread::stop(int waitMs) {
    stop_.store(true);
    if (!thread_.joinable()) return true;
    // The body itself asking to stop cannot join its own thread.
    if (thread_.get_id() == std::this_thread::get_id()) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (running_.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool inTime = !running_.load();
    thread_.join();
    return inTime;
}

}  // namespace plat
