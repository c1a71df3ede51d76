// Which test programs start a thread: every std::thread and QThread that a test program's own
// code starts (ours and the test's, not Qt's inside its libraries) passes through here, as the
// test programs are linked with --wrap for the two start functions (tests/CMakeLists.txt). The
// first start of a run leaves the program's name in the folder that RXV_THREAD_TESTS names;
// the ThreadSanitizer build runs the programs named there (scripts/test.sh).
#include <unistd.h>

#include <QThread>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

void noteThreadStart() {
    static std::atomic<bool> noted{false};
    if (noted.exchange(true)) return;
    const char* folder = std::getenv("RXV_THREAD_TESTS");
    if (folder == nullptr || *folder == '\0') return;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = '\0';
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream(std::filesystem::path(folder) / std::filesystem::path(exe).filename());
}

}  // namespace

// The linker sends our calls of std::thread's start (libstdc++) and of QThread::start here;
// __real_ names the function itself.
extern "C" {
void __real__ZNSt6thread15_M_start_threadESt10unique_ptrINS_6_StateESt14default_deleteIS1_EEPFvvE(
    std::thread* self, std::unique_ptr<std::thread::_State> state, void (*depend)());
void __wrap__ZNSt6thread15_M_start_threadESt10unique_ptrINS_6_StateESt14default_deleteIS1_EEPFvvE(
    std::thread* self, std::unique_ptr<std::thread::_State> state, void (*depend)()) {
    noteThreadStart();
    __real__ZNSt6thread15_M_start_threadESt10unique_ptrINS_6_StateESt14default_deleteIS1_EEPFvvE(
        self, std::move(state), depend);
}

void __real__ZN7QThread5startENS_8PriorityE(QThread* self, QThread::Priority priority);
void __wrap__ZN7QThread5startENS_8PriorityE(QThread* self, QThread::Priority priority) {
    noteThreadStart();
    __real__ZN7QThread5startENS_8PriorityE(self, priority);
}
}
