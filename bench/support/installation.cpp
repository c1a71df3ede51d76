/*
 * Builds temporary layouts and data copies under /tmp, points the process at them, and reads CPU
 * and wall clocks for the measurements. Folder creation goes through makeTempFolder, and failure
 * travels onward as an empty string, which the removal functions accept. The layout caches,
 * current folder, base folder and requester hook are process-wide state, so enterInstallation
 * needs a matching leaveInstallation, and answerRequesters a matching stopAnsweringRequesters.
 */
#include "support/installation.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "platform/gui.h"
#include "platform/paths.h"
#include "support/max_layout.h"

namespace bench {

std::string makeTempFolder(const std::string& stem) {
    std::string name = "/tmp/" + stem + "_XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer rather
    // than the string itself.
    std::vector<char> tmpl(name.begin(), name.end());
    tmpl.push_back('\0');
    return mkdtemp(tmpl.data()) ? std::string(tmpl.data()) : std::string();
}

const std::string& maxLayoutFile(const std::string& stem) {
    // The initializer runs on the first call only: a later call with another stem gets the first
    // path, and an empty result is kept too.
    static const std::string path = [&stem] {
        const std::string dir = makeTempFolder(stem);
        return dir.empty() ? std::string() : writeMaxLayout(dir);
    }();
    return path;
}

namespace {
std::map<int, std::string>& scaledLayouts() {
    static std::map<int, std::string> files;
    return files;
}
}  // namespace

const std::string& scaledMaxLayoutFile(const std::string& stem, int divisor) {
    // Map nodes do not move, so returned references survive later insertions, until
    // removeScaledMaxLayouts clears the map. An entry left empty by a failure is tried again on
    // the next call.
    std::string& file = scaledLayouts()[divisor];
    if (file.empty()) {
        const std::string dir = makeTempFolder(stem);
        if (!dir.empty()) file = writeMaxLayout(dir, divisor);
    }
    return file;
}

void removeScaledMaxLayouts() {
    for (const auto& [divisor, file] : scaledLayouts()) removeFolderOf(file);
    scaledLayouts().clear();
}

void removeFolderOf(const std::string& file) {
    if (file.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
}

std::string copyInstallation(const std::string& dataFolder, const std::string& stem) {
    const std::string folder = makeTempFolder(stem);
    if (folder.empty()) return folder;
    std::error_code ec;
    std::filesystem::copy(
        dataFolder, folder,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::filesystem::remove_all(folder, ec);
        return std::string();
    }
    return folder;
}

void enterInstallation(const std::string& folder) {
    std::filesystem::current_path(folder);
    plat::setBaseFolder(folder);
}

void leaveInstallation(const std::string& folder) {
    // Steps out first, so that the process is not left with a deleted current folder.
    std::filesystem::current_path("/");
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void answerRequesters(int question, int others) {
    plat::setRequesterAnswerHook([question, others](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        if (c.kind == plat::RequesterKind::Message)
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? question : plat::IdOk;
        else
            a.code = others;
        return a;
    });
}

void stopAnsweringRequesters() {
    plat::setRequesterAnswerHook({});
}

double processCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

std::set<int> threadIds() {
    std::set<int> ids;
    if (DIR* d = opendir("/proc/self/task")) {
        // Skips "." and "..", which are not thread ids.
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ids.insert(std::atoi(e->d_name));
        closedir(d);
    }
    return ids;
}

double threadCpuSeconds(int tid) {
    // Linux encodes a thread's CPU clock id from its thread id this way.
    const clockid_t id = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return -1;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double bestOfFive(const std::function<void()>& f) {
    // Starts above any plausible run in milliseconds; the minimum drops runs that other work on
    // the machine stretched.
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

}  // namespace bench
