/*
 * Starts programs with posix_spawn and keeps each one in a table under a handle until that handle
 * is released. The query calls look the entry up under g_mutex and let poll fetch the exit status
 * without blocking, so a child is reaped as a side effect of asking about it. Releasing a handle
 * whose child still runs passes the reaping to a detached thread. The priority call at the end
 * concerns this process and does not touch the table.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/paths.h"

extern char** environ;

namespace plat {

namespace {

struct Entry {
    pid_t pid = 0;
    bool ended = false;
    int exitCode = -1;
};

std::mutex g_mutex;
std::map<ProgramHandle, Entry> g_programs;
// Counts up and is not reused, so a released handle stays unknown instead of naming a later
// program; 0 is left for a failed start.
ProgramHandle g_next = 1;

int codeFromStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program ended by signal 9 gives 137, the same number as a normal exit with code 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Reaps without blocking; call with g_mutex held.
void poll(Entry& e) {
    // A reaped pid may be given to a new process, so it must not be waited for again.
    if (e.ended) return;
    int status = 0;
    pid_t r = ::waitpid(e.pid, &status, WNOHANG);
    if (r == e.pid) {
        e.ended = true;
        e.exitCode = codeFromStatus(status);
    } else if (r < 0 && errno == ECHILD) {
        e.ended = true;  // reaped elsewhere (SIGCHLD ignored): the code is lost
    }
}

std::string programPath(const std::string& programFile) {
    if (programFile.empty()) return {};
    if (programFile[0] == '/') return programFile;
    std::string base = baseFolder();
    if (!base.empty() && base.back() != '/') base += '/';
    return resolvePath(base + programFile);
}

}  // namespace

ProgramHandle startProgram(const std::string& programFile, const std::string& argument, bool wait,
                           int* exitCode) {
    const std::string path = programPath(programFile);
    struct stat st {};
    // Checked beforehand because posix_spawn may report a failed exec only as a child that ends
    // with code 127.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(path.c_str(), X_OK) != 0)
        return 0;

    std::vector<char*> argv;
    // The argument array needs writable text; these copies must outlive the spawn call.
    std::string arg0 = path, arg1 = argument;
    argv.push_back(arg0.data());
    if (!arg1.empty()) argv.push_back(arg1.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;

    Entry e;
    e.pid = pid;
    // Waits before the entry is in the table and without the lock, so other threads can use their
    // handles meanwhile.
    if (wait) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        e.ended = true;
        e.exitCode = r == pid ? codeFromStatus(status) : -1;
        if (exitCode) *exitCode = e.exitCode;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    ProgramHandle h = g_next++;
    g_programs[h] = e;
    return h;
}

bool programRunning(ProgramHandle handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_programs.find(handle);
    if (it == g_programs.end()) return false;
    poll(it->second);
    return !it->second.ended;
}

bool waitProgram(ProgramHandle handle, int timeoutMs) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        {
            // Locked anew each round and dropped before the sleep; a handle released meanwhile
            // counts as ended.
            std::lock_guard<std::mutex> lock(g_mutex);
            auto it = g_programs.find(handle);
            if (it == g_programs.end()) return true;
            poll(it->second);
            if (it->second.ended) return true;
        }
        // Tested after the poll, so a timeout of 0 still checks once.
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int programExitCode(ProgramHandle handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_programs.find(handle);
    if (it == g_programs.end()) return -1;
    poll(it->second);
    return it->second.ended ? it->second.exitCode : -1;
}

void releaseProgram(ProgramHandle handle) {
    Entry e;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_programs.find(handle);
        if (it == g_programs.end()) return;
        poll(it->second);
        e = it->second;
        g_programs.erase(it);
    }
    if (!e.ended) {
        // Reap it when it ends so that no zombie stays behind.
        pid_t pid = e.pid;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
}

}  // namespace plat

namespace plat {
bool setProcessPriorityHigh(bool high) {
    return ::setpriority(PRIO_PROCESS, 0, high ? -5 : 0) == 0;
}
}  // namespace plat
