#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "platform/paths.h"
#include "tests/support/font_caches.h"

// Caches of the system libraries Qt loads live as long as the process; not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libQt6Gui\n"
           "leak:libQt6Core\n"
           "leak:libxkbcommon\n";
}

namespace fuzz {

namespace {

namespace fs = std::filesystem;

std::string outerFolder;    // holds nothing but the installation folder
std::string installFolder;  // outerFolder + "/install"
std::set<fs::path> shipped;

void removeInstallFolder() {
    std::error_code ec;
    fs::remove_all(outerFolder, ec);
}

void makePathsAbsolute(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const std::string here = fs::current_path().string() + "/";
    const auto absolute = [&](const std::string& p) { return p.empty() || p[0] == '/' ? p : here + p; };
    bool artifactPrefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        if (i > 0 && !a.empty() && a[0] != '-') {
            a = absolute(a);
        } else {
            for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
                const std::string f = flag;
                if (a.compare(0, f.size(), f) != 0) continue;
                a = f + absolute(a.substr(f.size()));
                if (f == "-artifact_prefix=") artifactPrefix = true;
            }
        }
        args.push_back(a);
    }
    if (!artifactPrefix) args.push_back("-artifact_prefix=" + here);
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

}  // namespace

void enterInstallFolder(int* argc, char*** argv) {
    makePathsAbsolute(argc, argv);
    // Memory-backed when the machine has it: every input is written to disk and read back.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (!(tmp && *tmp) && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    // A repeatable run names the folder itself: the path is data the target compares, and a
    // random name would steer the fuzzer differently each time.
    const char* fixed = std::getenv("RXV_FUZZ_FOLDER");
    std::string tmpl = base + "/rxv_fuzz_XXXXXX";
    if (fixed && *fixed) {
        tmpl = fixed;
        std::error_code ec;
        fs::remove_all(tmpl, ec);
        fs::create_directories(tmpl);
    } else if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    outerFolder = tmpl;
    installFolder = outerFolder + "/install";
    fs::copy(std::string(RXV_SOURCE_DIR) + "/data", installFolder, fs::copy_options::recursive);
    fs::create_directories(installFolder + "/Fahrplan");
    for (const auto& e : fs::recursive_directory_iterator(installFolder)) shipped.insert(e.path());
    fs::current_path(installFolder);
    plat::setBaseFolder(installFolder);
    std::atexit(removeInstallFolder);
}

void removeNewFiles() {
    std::vector<fs::path> created;
    for (const auto& e : fs::recursive_directory_iterator(installFolder))
        if (!shipped.count(e.path())) created.push_back(e.path());
    for (const fs::path& p : created) {
        std::error_code ec;
        fs::remove_all(p, ec);
    }
    for (const auto& e : fs::directory_iterator(outerFolder)) {
        if (e.path() != fs::path(installFolder)) {
            std::fprintf(stderr, "written outside the installation folder: %s\n", e.path().c_str());
            std::abort();
        }
    }
}

void startGui() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rxv_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the process
    testfonts::loadFontCaches();
}

void loadSampleLayout() {
    GleisbildDateiName = "Stellwerk\\Bahnhof.bws";
    FahrstrassenDateiName.clear();
    GleisbildDateiLesenPr();
    FahrstrassenDateiLesenPr();
    GleisbildZellenAufbauenPr();
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    // A new file, not a truncated one: truncating makes some file systems flush at close.
    std::remove(path.c_str());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
