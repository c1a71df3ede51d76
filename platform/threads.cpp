#include "platform/threads.h"

#include <chrono>

namespace plat {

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
