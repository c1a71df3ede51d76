// The control desk's start-up to its main loop with the maximum layout: an installation folder
// with the shipped data whose layout is the maximum one, a scripted server on this machine
// holding the same layout (older, so nothing is downloaded), and the desk's own start-up run
// in a fresh process, timed from its first step to the main loop, without the wait for the
// command station. The figure is the median of five processes. Budget: 1 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QProcess>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "layout/tables.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "support/budget.h"
#include "support/installation.h"
#include "support/max_layout.h"
#include "tests/support/server_peer.h"

extern int commandStationWaitMs;

namespace {

constexpr double kBudgetMs = 1000.0;

std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A temporary installation: the shipped data, the maximum layout in the place of the sample
// that the preferences load at start (its route file too). Returns the folder.
std::string prepareInstallation() {
    const std::string folder =
        bench::copyInstallation(std::string(RXV_SOURCE_DIR) + "/data", "rxv_bench_start");
    if (folder.empty()) return folder;
    const std::string made = writeMaxLayout(folder);
    const std::string base = made.substr(0, made.size() - 4);
    std::filesystem::rename(made, folder + "/Stellwerk/Bahnhof.bws");
    std::filesystem::rename(base + ".fs", folder + "/Stellwerk/BAHNHOF.FS");
    if (std::filesystem::exists(base + ".drm"))
        std::filesystem::rename(base + ".drm", folder + "/Stellwerk/Bahnhof.drm");
    // Each start names its own server in the preferences, written from the shipped ones.
    std::filesystem::copy_file(folder + "/RX_PREF_Alle_Client_V3.pref", folder + "/shipped_prefs.orig");
    return folder;
}

// One start in this process: the server holds the layout, the preferences name the server,
// questions are answered yes; prints the start-up's milliseconds. Non-zero on failure.
int startOnce(const std::string& folder) {
    bench::enterInstallation(folder);
    testpeer::TextFile layout, route;
    layout.name = "Bahnhof.bws";
    {
        std::ifstream in("Stellwerk/Bahnhof.bws", std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            layout.lines.push_back(line);
        }
    }
    layout.created = layout.modified = 1600000000;
    route.name = "BAHNHOF.FS";
    testpeer::ServerPeer peer;
    peer.setLayout(layout, route);
    peer.setStatus(0, 0, 0);
    if (!peer.start()) return 2;
    std::string prefs = readFile("shipped_prefs.orig");
    const std::string client = "[Client]\r\nName = \r\nPort = 6666\r\n";
    const size_t at = prefs.find(client);
    if (at == std::string::npos) return 3;
    prefs.replace(at, client.size(),
                  "[Client]\r\nName = 127.0.0.1\r\nPort = " + std::to_string(peer.port()) + "\r\n");
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    bench::answerRequesters(plat::IdYes, plat::IdOk);
    exitProcessAction = [](int) {};
    commandStationWaitMs = 0;

    const auto t0 = std::chrono::steady_clock::now();
    const bool started = runStartUp();
    const auto t1 = std::chrono::steady_clock::now();
    const int blocks = blockCount;
    const bool loaded = GleisbildGeladen;
    if (workerRunning()) stopWorker();
    serverDisconnect();
    peer.stop();
    if (!started || !loaded) return 4;
    std::printf("%.3f %d\n", std::chrono::duration<double, std::milli>(t1 - t0).count(), blocks);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::initGui(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0) {
        const int code = startOnce(argv[2]);
        std::fflush(stdout);
        std::_Exit(code);  // the desk's windows and threads go with the process
    }
    const std::string folder = prepareInstallation();
    if (folder.empty()) {
        std::printf("%-24s     failed   budget %6.2f ms   FAILED\n", "DeskStartUp", kBudgetMs);
        return 1;
    }
    std::vector<double> ms;
    int blocks = 0;
    bool failed = false;
    for (int i = 0; i < 5 && !failed; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // the desk's own reports
        p.start(QString::fromLocal8Bit(argv[0]), {"--start", QString::fromStdString(folder)});
        failed = !p.waitForFinished(120000) || p.exitCode() != 0;
        const QStringList out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(' ');
        if (failed || out.size() != 2) {
            std::fprintf(stderr, "start %d failed (exit %d)\n", i + 1, p.exitCode());
            failed = true;
            break;
        }
        ms.push_back(out[0].toDouble());
        blocks = out[1].toInt();
    }
    bench::leaveInstallation(folder);
    if (failed) {
        std::printf("%-24s     failed   budget %6.2f ms   FAILED\n", "DeskStartUp", kBudgetMs);
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start-ups: ");
    for (double v : ms) std::printf("%.1f ", v);
    std::printf("ms  [%d blocks loaded]\n", blocks);
    // Printed, not judged: a whole start-up in a fresh process (loading, connecting, the peer in
    // another thread) has no plain piece of work that a busy machine slows alike.
    bench::printBudget("DeskStartUp (median)", ms[ms.size() / 2], kBudgetMs);
    return 0;
}
