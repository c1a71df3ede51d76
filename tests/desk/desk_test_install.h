// Shared by the tests that start the control desk: a temporary installation folder with the
// shipped data, the desk's state back at its start values, the sample layout served by the
// scripted server with the shared preferences pointing at it, and what the started desk shows
// (its message list, the window messages to its main window).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_events.h"
#include "desk/server/server_link.h"
#include "desk/server/server_state.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/desk/bus_write_record.h"
#include "tests/support/server_peer.h"

extern int commandStationWaitMs;

namespace desktest {

// A condition on the desk's tables, which the worker writes, read with the worker stopped
// between two of its cycles: the form a test's wait for them takes.
inline std::function<bool()> readBetweenCycles(std::function<bool()> done) {
    return [done = std::move(done)] {
        bool yes = false;
        withWorkerStopped([&] { yes = done(); });
        return yes;
    };
}

// A value of the desk's tables read with the worker stopped between two of its cycles, for a
// test that asserts on it (an assertion inside withWorkerStopped would end only the lambda).
template <typename Read>
auto readWithWorkerStopped(Read read) -> decltype(read()) {
    decltype(read()) value{};
    withWorkerStopped([&] { value = read(); });
    return value;
}

inline std::string readFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Copies data/ into `folder` and makes it the current and base folder.
inline void enterInstallation(const std::string& folder) {
    std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder,
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(folder);
    plat::setBaseFolder(folder);
}

// The same in a new temporary folder.
inline std::string enterInstallFolder(const std::string& prefix) {
    std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
    const std::string folder = mkdtemp(tmpl.data());
    enterInstallation(folder);
    return folder;
}

// What a fresh process would have before runStartUp runs.
inline void resetDeskState() {
    resetSharedPreferences();
    resetDeskPreferences();
    for (auto& t : TextTabelle) t.clear();
    for (auto& t : MenueTextTabelle) t.clear();
    Sprache = 1;
    createGlobalTables();
    serverstate::newRun();
    // The display texts an earlier test's server took: this test's server holds none of them, and
    // a text equal to one would count as reported and never go out.
    forgetDisplayTextsSent();
    clearServerLogIns();
    // A database check an earlier test's log-in armed would ask its question in this one.
    LokDbPruefZeit.clear();
    GleisbildGeladen = false;
    for (auto& h : FensterTabelle) h = 0;
    programEnded = false;
    // A sequence's wait for a typed loco name is the timetable's, gone with it.
    LoknameTastaturSequenz = 0;
    forgetSpeedInputEchoes();
    // Ctrl pressed in the test before (a Ctrl+A in a field) is latched until asked: it would turn
    // this test's first click on a controller's stop button into a Ctrl-click.
    (void)plat::ctrlKeyState();
    commandStationWaitMs = 0;
    exitProcessAction = [](int) {};
}

// The installed sample layout as the server sends a layout file: named `name`, its lines.
inline testpeer::TextFile installedSample(const std::string& name) {
    testpeer::TextFile layout;
    layout.name = name;
    std::ifstream in("Stellwerk/Bahnhof.bws", std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        layout.lines.push_back(line);
    }
    return layout;
}

// For a test whose server answers every request of the log-in: the desk waits for the answers
// however long a loaded machine keeps the server's thread from giving them, rather than counting
// an answer that comes late as none (and logging in with the server's state half fetched).
inline void awaitEveryAnswer() {
    serverTimes.logInAnswer = 120000;
    serverTimes.fetch = 120000;
}

// The server holds the installed sample layout, older than the local one, and is started; the
// preferences do not name it (another server the user may name).
inline bool startServingSample(testpeer::ServerPeer& peer) {
    testpeer::TextFile layout = installedSample("Bahnhof.bws"), route;
    route.name = "BAHNHOF.FS";
    layout.created = layout.modified = 1600000000;
    peer.setLayout(layout, route);
    peer.setStatus(0, 0, 0);
    return peer.start();
}

// The server holds the installed sample layout, older than the local one (nothing is
// downloaded), and the shared preferences name the server; the desk waits for its every answer
// (a test of a server that does not answer sets its own times after this). False when the preference file
// does not have the shipped [Client] group or the server does not start.
inline bool serveInstalledSample(testpeer::ServerPeer& peer) {
    if (!startServingSample(peer)) return false;
    std::string prefs = readFile("RX_PREF_Alle_Client_V3.pref");
    const std::string client = "[Client]\r\nName = \r\nPort = 6666\r\n";
    const size_t at = prefs.find(client);
    if (at == std::string::npos) return false;
    prefs.replace(at, client.size(),
                  "[Client]\r\nName = 127.0.0.1\r\nPort = " + std::to_string(peer.port()) + "\r\n");
    std::ofstream("RX_PREF_Alle_Client_V3.pref", std::ios::binary) << prefs;
    awaitEveryAnswer();
    return true;
}

// The desk's own preference file with each line `from` written as `to`; false when a line is not
// there.
inline bool changeDeskPreferences(const std::vector<std::pair<std::string, std::string>>& lines) {
    std::string prefs = readFile("RX_PREF_Zozuririd_Client_V3.pref");
    for (const auto& [from, to] : lines) {
        const size_t at = prefs.find(from);
        if (at == std::string::npos) return false;
        prefs.replace(at, from.size(), to);
    }
    std::ofstream("RX_PREF_Zozuririd_Client_V3.pref", std::ios::binary) << prefs;
    return true;
}

// Questions get `yesNo`, every other box OK.
inline void answerRequesters(int yesNo) {
    plat::setRequesterAnswerHook([yesNo](const plat::RequesterCall& c) {
        plat::RequesterAnswer a;
        a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? yesNo : plat::IdOk;
        return a;
    });
}

// The desk started through its own start-up, for tests that then drive its parts by hand:
// the worker is stopped again with empty queues, and the message window is open, so that
// every log line lands in its list.
inline bool startDeskForParts() {
    if (!runStartUp()) return false;
    stopWorker();
    clearCommandLists();
    MeldungFensterPr();
    return plat::windowExists(kMeldungFenster);
}

// The lines of the message window's list, newest first.
// A title of the desk's that shows no table: empty, or a text of its language files (some
// titles put blanks before it).
inline bool fixedTitle(const std::string& title) {
    const std::string t = plat::trimBlanks(title);
    if (t.empty()) return true;
    const auto in = [&t](const std::string* texts, int count) {
        for (int i = 0; i < count; ++i)
            if (plat::trimBlanks(texts[i]) == t) return true;
        return false;
    };
    return in(TextTabelle, kTextCount) || in(MenueTextTabelle, kMenuTextCount) ||
           in(SetupTextTabelle, kSetupTextCount);
}

inline std::vector<std::string> messageLines() {
    std::vector<std::string> lines;
    const int n = plat::countGadgetItems(kMeldungListe);
    for (int i = 0; i < n; ++i) lines.push_back(plat::gadgetItemText(kMeldungListe, i));
    return lines;
}

inline bool messageLogged(const std::string& part) {
    const std::vector<std::string> lines = messageLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The window messages 1166 that reached the main window's event queue, the main loop's
// input. Fetched on the window thread; the other events are dropped.
class MainWindowMessages {
  public:
    bool posted(int subCode) { return !values(subCode).empty(); }
    // The values of the messages with this sub-code, in order.
    std::vector<int64_t> values(int subCode) {
        while (plat::windowEvent() != plat::EventNone) {
            const plat::Event& e = plat::currentEvent();
            if (e.kind == plat::EventMessage && e.window == kHauptFenster && e.type == plat::WmFensterMeldung)
                seen_.push_back({static_cast<int>(e.lParam), e.wParam});
        }
        std::vector<int64_t> v;
        for (const auto& [sub, value] : seen_)
            if (sub == subCode) v.push_back(value);
        return v;
    }
    void forget() { seen_.clear(); }

  private:
    std::vector<std::pair<int, int64_t>> seen_;
};

// Out of a test's installation again: no requester hook, the GUI shut down, the command lists
// empty, the old folder current and the installation removed.
inline void leaveInstallFolder(const std::filesystem::path& old, const std::string& folder) {
    plat::setRequesterAnswerHook(nullptr);
    plat::shutdownGui();
    clearCommandLists();
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A test in a temporary installation folder (named after `prefix`) with the desk's state at its
// start values and every question answered yes; afterwards the GUI is shut down, the command
// lists are empty and the old folder is current again.
class InstalledDeskTest : public ::testing::Test {
  protected:
    explicit InstalledDeskTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        old_ = std::filesystem::current_path();
        folder_ = enterInstallFolder(prefix_);
        resetDeskState();
        answerRequesters(plat::IdYes);
    }
    void TearDown() override { leaveInstallFolder(old_, folder_); }

  private:
    std::string prefix_;
    std::filesystem::path old_;
    std::string folder_;
};

// The desk started for its parts (startDeskForParts) with no layout and a clear bus image, before
// and after each test; its writes are recorded in `busWrites`.
class DeskPartsTest : public InstalledDeskTest {
  protected:
    using InstalledDeskTest::InstalledDeskTest;
    void SetUp() override {
        InstalledDeskTest::SetUp();
        ASSERT_TRUE(startDeskForParts());
        GleisbildTabellenLeerenPr();
        clearBusImage();
        busWrites.clear();
    }
    void TearDown() override {
        GleisbildTabellenLeerenPr();
        clearBusImage();
        InstalledDeskTest::TearDown();
    }
    BusWriteRecord busWrites;
};

}  // namespace desktest
