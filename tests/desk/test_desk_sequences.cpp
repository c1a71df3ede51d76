// The desk's random-sequence test. The desk starts through its own start-up against the
// scripted server, in an installation with two layouts and a loco database, with controller 1
// open on a loco as the user left it, and then lives through random sequences of what happens to
// a desk in operation: the user opens one layout or the other and clicks turnouts, signals and
// push-buttons, the server changes bus values, echoes locos and signals and sends a new loco
// database (locos added, removed, renamed), the millisecond counter jumps ahead (mostly across
// 2^31 and 2^32) and the user switches the language. The actions that set a hold (the server's
// echoes) and those that meet it (the user's speeds and clicks) come more often than the rest.
//
// The desk runs on this thread: a step hands its input over (a real click, a message of the
// server), then runs the main loop's passes and the worker's cycles here, one after another,
// until the desk and the server are quiet. So a sequence runs alike when it is repeated, and a
// failure shrinks to its shortest sequence.
//
// After every step the test checks, against a plain model of what was asked for:
//  - the desk reports to the server (and so writes to the bus) only what a user's action, a
//    message of the server or a job of an earlier action that came due asked for;
//  - every loco entry of the address index names the loco the current database has on that
//    address, and every loco of the database is in the index;
//  - every turnout's commanded position is the one the user last gave it in this layout;
//  - what the user asked for was reported (a speed change, a signal's aspect) unless the server
//    had just said it;
//  - every job that came due has fired after a jump (a push-button's hold has ended, a coupling
//    is switched off, a ramp moves on);
//  - every controller window stays where the user put it;
//  - the multiple-traction sets name the locos the user left in them, whatever database came;
//  - every open window shows texts of the current language only.
//
// The model is a plain struct and each action a command class of its own (Step below), so that
// further actions and checks slot in beside these.
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/language.h"
#include "common/loco_db_file.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/globals.h"
#include "desk/base/main_window.h"
#include "desk/base/worker.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_detectors.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/keypad.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "desk/windows/clocks.h"
#include "layout/address_index.h"
#include "layout/cell_grid.h"
#include "layout/operation_state.h"
#include "layout/services.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/text.h"
#include "tests/desk/desk_test_install.h"
#include "tests/desk/desk_typing.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/held_clock.h"
#include "tests/support/language_texts.h"
#include "tests/support/sequences.h"
#include "tests/support/server_peer.h"
#include "tests/support/typing.h"
#include "tests/support/view_coverage.h"
#include "tests/support/window_check.h"

namespace deskseq {

namespace fs = std::filesystem;
using testpeer::describe;
using testpeer::Msg;

// ---------------------------------------------------------------------------------------------
// The world the sequences run in
// ---------------------------------------------------------------------------------------------

// A turnout as the layout file gives it: bus 0, its switching address and bit (1..8), its
// feedback address (0 none; the same bit), inverted flag and coupled turnout (0 none).
struct TurnoutDef {
    int n, address, bit, feedback, inverted, coupled;
};
// A push button of bus 0 with its hold time (0: it stays as it is switched).
struct ButtonDef {
    int n, address, bit, hold;
};
struct LayoutDef {
    const char* file;                                          // in "Stellwerk\"
    std::vector<std::pair<std::string, std::string>> changes;  // to the installed sample's lines
    std::vector<TurnoutDef> turnouts;
    std::vector<ButtonDef> buttons;
};

// Two layouts made from the installed sample. Layout A couples turnouts 1 and 3, layout B
// turnouts 1 and 2; every coupled turnout reports its position on a feedback address. In both,
// signal 1 has no address of its own: the desk reports its aspect to the server.
const LayoutDef kLayouts[2] = {
    {"Bahnhof.bws",
     {{"1235, 0, 1, 20, 1, 0, 2, 0, 1, 0,W1,", "1235, 0, 1, 20, 1, 22, 2, 0, 1, 3,W1,"},
      {"1235, 0, 3, 20, 3, 0, 3, 1, 2, 0,W3,", "1235, 0, 3, 20, 3, 23, 3, 1, 2, 1,W3,"},
      {"1236, 0, 1, 30, 1, 2, 3, 1, 3,S1,0,0", "1236, 0, 1, 0, 1, 2, 3, 1, 3,S1,0,0"}},
     {{1, 20, 1, 22, 0, 3}, {2, 20, 2, 21, 0, 0}, {3, 20, 3, 23, 1, 1}},
     {{1, 40, 1, 0}, {2, 40, 2, 500}, {3, 40, 3, 500}}},
    {"Strecke.bws",
     {{"1235, 0, 1, 20, 1, 0, 2, 0, 1, 0,W1,", "1235, 0, 1, 20, 1, 22, 2, 0, 1, 2,W1,"},
      {"1235, 0, 2, 20, 2, 21, 2, 0, 1, 0,W2,", "1235, 0, 2, 20, 2, 21, 2, 0, 1, 1,W2,"},
      {"1236, 0, 1, 30, 1, 2, 3, 1, 3,S1,0,0", "1236, 0, 1, 0, 1, 2, 3, 1, 3,S1,0,0"},
      {"Bahnhof Kleinstadt", "Strecke Nord"}},
     {{1, 20, 1, 22, 0, 2}, {2, 20, 2, 21, 0, 1}, {3, 20, 3, 0, 1, 0}},
     {{1, 40, 1, 0}, {2, 40, 2, 500}, {3, 40, 3, 500}}},
};

struct LocoDef {
    std::string name;
    int address;     // SX1: its address on bus 0; 0 for a loco driven through a command-station slot
    bool coupling;   // an electric coupling
    int system = 0;  // decoder system: 0 SX1, 2 DCC (a slot loco)
    int address2 = 0;
    int delay = 4;  // its database delay
    // Functions F1 to F8 on its address + 1: the keypad's function keys switch them.
    bool functions = false;
};
// A DCC loco, driven through a command-station slot.
const LocoDef kSlotLoco = {"ICE 4", 0, false, 2, 300};
// The loco databases the server sends: the one the installation starts with, one with a loco
// added in front, one with a loco removed, one with a loco renamed and one moved to another
// address, and one with the lead of the multiple traction moved.
const std::vector<LocoDef> kDatabases[] = {
    {{"BR 212 001", 3, false, 0, 0, 4, true}, {"BR 150 091", 5, false}, {"V 100", 7, true}, kSlotLoco},
    {{"Koef", 9, false},
     {"BR 212 001", 3, false, 0, 0, 4, true},
     {"BR 150 091", 5, false},
     {"V 100", 7, true},
     kSlotLoco},
    {{"BR 212 001", 3, false, 0, 0, 4, true}, {"V 100", 7, true}},
    {{"BR 212 002", 3, false, 0, 0, 4, true}, {"BR 150 091", 5, false}, {"V 100", 12, true}, kSlotLoco},
    // The lead of the multiple traction moved to another address: its old one is no loco's.
    {{"BR 212 001", 14, false, 0, 0, 4, true},
     {"BR 150 091", 5, false, 0, 0, 9},
     {"V 100", 7, true},
     kSlotLoco},
};
constexpr int kDatabaseCount = static_cast<int>(std::size(kDatabases));
// The multiple traction the desk's preferences hold: set 1, a lead and one loco following it.
const std::string kLead = "BR 212 001", kFollower = "BR 150 091";

// The loco-number detector of block 6: its status and loco bytes are the next two addresses.
constexpr int kDetectorBus = 1, kDetectorAddress = 70;

// Every address the server changes: the turnouts' and their feedback addresses, the locos', and
// the occupancy of blocks 1 to 5 (bits 1 to 5 of address 10).
constexpr int kOccupancyAddress = 10, kFreeOfTurnouts = 0x19;
const int kOutsideAddresses[] = {20, 21, 22, 23, 3, 5, 7, 9, 12, 14, kOccupancyAddress};

std::string locoRecord(const LocoDef& l) {
    std::string r(locodb::kRecordSize, '\0');
    std::memcpy(&r[locodb::kName], l.name.data(), std::min<size_t>(l.name.size(), 10));
    const std::string a = std::to_string(l.address);
    if (l.address > 0) std::memcpy(&r[locodb::kAddressText], a.data(), a.size());
    r[locodb::kDelay] = static_cast<char>(l.delay);
    r[locodb::kDecoderSystem] = static_cast<char>(l.system);
    r[locodb::kSecondAddress] = static_cast<char>(l.address2 & 0xFF);
    r[locodb::kSecondAddress + 1] = static_cast<char>(l.address2 >> 8);
    r[locodb::kInUse] = 1;
    r[locodb::kFlags] = static_cast<char>(l.coupling ? 2 : 0);
    r[locodb::kFunctions1] = static_cast<char>(l.functions ? 1 : 0);
    for (int k = 1; k <= 31; ++k) {
        const float v = static_cast<float>(k) * 4.0f;
        std::memcpy(&r[static_cast<size_t>(locodb::kSpeedPoints + 4 * (k - 1))], &v, 4);
    }
    return r;
}

std::vector<std::string> databaseRecords(int database) {
    std::vector<std::string> records;
    for (const LocoDef& l : kDatabases[database]) records.push_back(locoRecord(l));
    return records;
}

std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The list and record windows open at the start of every sequence, in their order of opening.
const int kListWindowsAtStart[] = {
    kAdressListeFenster,       kBelegtListeFenster,       kFahrstrasseFenster,
    kFahrstrassenListeFenster, kLokListeFenster,          kBlockFenster,
    kFahrplanFenster,          kSequenzAktionFenster,     kZaehlerFenster,
    kFlaggenFenster,           kDoppeltraktionFenster,    kGeschwindigkeitMessenFenster,
    kBusMonitorFenster,        kAdressBeobachtungFenster, kBusListeFenster,
    kStellerFenster,           kObjektProtokollFenster,   kHandreglerInfoFenster,
    kAnzeigeFenster,           kTimerTastenFenster};
std::vector<int> allListWindowsAtStart() {
    return {std::begin(kListWindowsAtStart), std::end(kListWindowsAtStart)};
}

// ---------------------------------------------------------------------------------------------
// The model: what the user, the server and the time asked of the desk
// ---------------------------------------------------------------------------------------------

struct Model {
    // The desk starts as the user left it: controller 1 open with the lead loco of the multiple
    // traction on it (the workspace preferences, see Desk::start).
    // The list windows `atStart` are open (see Desk::start): their views follow their tables
    // from the first step on.
    explicit Model(const std::vector<int>& atStart = allListWindowsAtStart())
        : lists(atStart.begin(), atStart.end()) {
        lists.insert(kClientListeFenster);  // reopened by the start, as left open at the end
        controllers[1].loco = kLead;
        assign(1);
    }
    int layout = 0;    // kLayouts
    int database = 0;  // kDatabases
    int language = 1;  // 1 German, 2 English
    // Bus 0 as far as the model follows it: the turnouts' addresses and the push-buttons'.
    std::map<int, int> image;
    // Per turnout of the layout: the pair flag of a coupled turnout the desk switched and whose
    // feedback is awaited, and the position the desk last ordered.
    std::map<int, bool> pairFlag;
    std::map<int, int> commanded;
    // Push-buttons with a hold time clicked in this layout (the desk keeps when).
    std::set<int> held;
    // The open controllers: the loco name put on each (empty: none), whether it holds the loco,
    // whether the user moved its window (and where to), and whether its ramp option is on.
    struct Controller {
        std::string loco;
        bool inUse = false;
        bool moved = false;
        int x = 0, y = 0;
        bool ramp = false;
    };
    std::map<int, Controller> controllers;
    // A closed controller keeps its record (loco name, options, place): opened again, it takes
    // that loco again.
    std::map<int, Controller> closed;
    // The list windows the user has open (their window numbers).
    std::set<int> lists;
    // The addresses a ramp was started on: a ramp runs to its end, whatever comes meanwhile (its
    // controller closed, another database or layout read).
    std::set<int> rampAddresses;
    // A ramp was started on a slot loco: its steps go out as slot messages, also once its
    // controller is closed.
    bool slotRamp = false;
    // The addresses of locos with an electric coupling whose coupling bit came on: the desk
    // switches it off 8 s later, in any later step (every changed bit of a byte is evaluated).
    std::set<int> couplingAddresses;
    // Sequence 4's wait for a typed loco name (the timetable actions below): 0 none, 1 window 11
    // asks, 2 a name was chosen and the sequence has not yet taken it.
    int nameWait = 0;
    // The runnable sequences (window 3's boxes taken over); all at the start.
    std::set<int> notRunnable;
    // Set 1 of the multiple traction: switched on, its follower following; a take-over in window
    // 10 while the database lacks the lead switches the set off, lacking the follower it stops
    // following.
    bool setActive = true, followerFollows = true;
    // The locos the sets name (set 1 to 8, lead and coupled locos 1 to 3): a take-over changes
    // only those the user chose in window 10, whatever the database lacks.
    std::array<std::array<std::string, 5>, 9> setLocos = [] {
        std::array<std::array<std::string, 5>, 9> s{};
        s[1][1] = kLead;
        s[1][2] = kFollower;
        return s;
    }();

    const LayoutDef& def() const { return kLayouts[layout]; }
    const TurnoutDef* turnout(int n) const {
        for (const TurnoutDef& t : def().turnouts)
            if (t.n == n) return &t;
        return nullptr;
    }
    const ButtonDef* button(int n) const {
        for (const ButtonDef& b : def().buttons)
            if (b.n == n) return &b;
        return nullptr;
    }
    // The SX address of the current database's loco of that name (0 when it has none, or is a
    // slot loco).
    int address(const std::string& loco) const {
        for (const LocoDef& l : kDatabases[database])
            if (l.name == loco) return l.address;
        return 0;
    }
    const LocoDef* loco(const std::string& name) const {
        for (const LocoDef& l : kDatabases[database])
            if (l.name == name) return &l;
        return nullptr;
    }
    bool slotLoco(const std::string& name) const {
        const LocoDef* l = loco(name);
        return l && l->system > 0;
    }
    // The controller that holds the loco on `address` (0 when none).
    int holder(int address) const {
        for (const auto& [n, c] : controllers)
            if (c.inUse && this->address(c.loco) == address) return n;
        return 0;
    }
    // Controller n takes its loco when the database has it and no other controller holds its
    // address; a slot loco, once the server gave it its slot (the command station runs).
    void assign(int n) {
        Controller& c = controllers[n];
        c.inUse = false;
        if (slotLoco(c.loco)) {
            c.inUse = true;
            return;
        }
        const int a = address(c.loco);
        c.inUse = a != 0 && holder(a) == 0;
    }
    // Every open controller takes its loco again, in their order (a layout read, a database).
    void assignAll() {
        for (auto& [n, c] : controllers) c.inUse = false;
        for (auto& [n, c] : controllers) assign(n);
    }
    int firstFree() const {
        for (int n = 1; n <= kControllerCount; ++n)
            if (!controllers.count(n)) return n;
        return 0;
    }
    int bit(int address, int bit) const {
        const auto it = image.find(address);
        return it == image.end() ? 0 : (it->second >> (bit - 1)) & 1;
    }
    void flip(int address, int bit) { image[address] ^= 1 << (bit - 1); }

    // What switching turnout n (mode 2: the other position) does, as the desk does it.
    void switchTurnout(int n) {
        const TurnoutDef* t = turnout(n);
        if (!t) return;
        flip(t->address, t->bit);
        commanded[n] = bit(t->address, t->bit) ^ t->inverted;
        if (t->coupled > 0) {
            if (pairFlag[t->coupled])
                pairFlag[t->coupled] = false;
            else
                pairFlag[n] = true;
        }
    }
};

// The timetables of the installation, and the check of a sequence's wait for a typed loco name
// (with the timetable actions below).
void writeTimetables();
void checkLocoNameWait(const Model& m);

// What an action asks the desk to send: bus-data reports of bus 0 and SX1 loco bytes ("r" 0) on
// these addresses, and any loco message (a controller's put-on or release).
struct Allowed {
    std::set<int> busAddresses;
    bool anyLocoMessage = false;
    bool signalAspect = false;  // "J" with signal 1's aspect
    bool slotLoco = false;      // a slot loco's messages ("r" of a decoder system above 0)
    bool detector = false;      // the detector's acknowledgement on bus 1
};

// ---------------------------------------------------------------------------------------------
// The desk under test
// ---------------------------------------------------------------------------------------------

class Desk {
  public:
    Desk() = default;
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    ~Desk() { stop(); }

    // A fresh installation with both layouts and database 0, the server serving layout A and
    // database 0; the desk started through its start-up and then stepped here, its millisecond
    // counter starting at `counterLine` (the jumps of a sequence before moved it). Started
    // `withoutDatabase`, the installation has none yet: the desk fetches database 0 after the
    // log-in, and its stored names (controller 1's loco, the multiple traction) wait for it.
    bool start(uint64_t counterLine = 0, bool withoutDatabase = false,
               const std::vector<int>& listWindows = allListWindowsAtStart()) {
        plat::msCounterStartAt(counterLine);
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_desk_sequences");
        desktest::resetDeskState();
        resetKeypad();  // the keypad's mode and controller of the sequence before
        // A ramp of the sequence before would run on in this one, and its controllers' holds
        // would hold here: the desk starts with its controllers as a new run has them.
        clearRampLists();
        for (ReglerDaten& r : ReglerTabelle) r = ReglerDaten{};
        for (ReglerClientDaten& k : ReglerClientTabelle) k = ReglerClientDaten{};
        const std::string sample = desktest::readFile("Stellwerk/Bahnhof.bws");
        for (const LayoutDef& l : kLayouts) {
            std::string text = sample;
            for (const auto& [from, to] : l.changes) text = replaceOnce(text, from, to);
            std::ofstream(std::string("Stellwerk/") + l.file, std::ios::binary) << text;
            layoutPaths_.push_back(folder_ + "/Stellwerk/" + l.file);
        }
        // Block 6 (bus 1, address 70) has a loco-number detector in both layouts: it reports on
        // bus 1, addresses 71 and 72. Layout B's route file names route 1 anew.
        std::vector<std::string> drm(2 * kBusCount * 128, "0");
        drm[static_cast<size_t>(kDetectorBus * 128 + kDetectorAddress - 1)] = "1";
        for (const char* f : {"Stellwerk/Bahnhof.drm", "Stellwerk/Strecke.drm"}) plat::writeLines(f, drm);
        std::ofstream("Stellwerk/Strecke.fs", std::ios::binary)
            << replaceOnce(desktest::readFile("Stellwerk/Bahnhof.fs"), "001%1250%Einfahrt Gleis 1",
                           "001%1250%Strecke Nord 1");
        writeTimetables();
        if (withoutDatabase)
            fs::remove(locodb::kFileName);  // the installation's sample goes too
        else
            writeDatabase(0);
        std::string prefs = desktest::readFile("RX_PREF_Zozuririd_Client_V3.pref");
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"V1Aktiv = 0\r\n", "V1Aktiv = 1\r\n"},
                 {"V1Lok1N = \r\n", "V1Lok1N = " + kLead + "\r\n"},
                 {"V1Lok2N = \r\n", "V1Lok2N = " + kFollower + "\r\n"},
                 {"V1Lok2A = 0\r\n", "V1Lok2A = 1\r\n"},
                 {"Reg01-Lok = \r\n", "Reg01-Lok = " + kLead + "\r\n"},
                 {"Reg01-Sta = 0\r\n", "Reg01-Sta = 1\r\n"},
                 {"RegMask = 0\r\n", "RegMask = 2\r\n"},
                 // The client list opens only as a window left open at the end: the desk offers
                 // no menu item or button for it while it runs.
                 {"[RXP-Button]\r\n", "[RXP-Button]\r\nRXP-ButtonCli = 1\r\n"}})
            prefs = replaceOnce(prefs, from, to);
        std::ofstream("RX_PREF_Zozuririd_Client_V3.pref", std::ios::binary) << prefs;
        answerRequesters();

        peer_.setLocoDbRecords(databaseRecords(0));
        peer_.setKeepBusReports(true);
        peer_.setKeepAliveMs(1000);
        if (!desktest::serveInstalledSample(peer_)) return startFailed("the server did not start");
        desktest::awaitEveryAnswer();
        // The ask may come within the start-up already: its 5 s run while a loaded machine starts.
        const size_t beforeStartUp = sentCount();
        if (!runStartUp()) return startFailed("the start-up failed");
        stopWorker();
        MeldungFensterPr();
        settle();
        if (withoutDatabase) {
            // 5 s after the log-in the desk finds its database differs from the server's, asks,
            // is answered yes and asks the server for it.
            const auto askedYet = [this, beforeStartUp] {
                for (const Msg& m : sentFrom(beforeStartUp))
                    if (m[0] == 'D' && m[1] == 5) return true;
                return false;
            };
            bool asked = askedYet();
            for (int second = 0; second < 8 && !asked; ++second) {
                jumpTo(plat::msLineRead() + 1000);
                settle();
                asked = askedYet();
            }
            if (!asked) return startFailed("the desk did not ask for its database");
            sendDatabase(0);
            settle();
        }
        // The command station runs: slot locos are logged in at the server. The detector's first
        // status, which is only acknowledged, comes at the start.
        peer_.sendComStatus(1, 5);
        peer_.sendBusData(kDetectorBus, kDetectorAddress + 1, 0);
        settle();
        // The log-in's bus values echo the loco of controller 1: its report hold ends before the
        // sequence starts.
        jumpTo(plat::msLineRead() + 600);
        settle();
        for (int window : listWindows) {
            openListWindow(window);
            settle();
            if (!plat::windowExists(window))
                return startFailed("window " + std::to_string(window) + " did not open");
        }
        if (!ServerVerbunden.load()) return startFailed("the desk is not connected");
        if (!GleisbildGeladen) return startFailed("the desk has no layout");
        return true;
    }
    // Why the last start failed.
    const std::string& startFailure() const { return startFailure_; }

    bool startFailed(const std::string& why) {
        startFailure_ = why;
        return false;
    }

    void stop() {
        if (folder_.empty()) return;
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        desktest::leaveInstallFolder(old_, folder_);
        folder_.clear();
    }

    // Runs the desk here until it and the server are quiet: the main loop's passes and the
    // worker's cycles by turns, as long as either has something to do (an event waits, a command,
    // a job or a bus write is queued, the server's bytes wait to be read) or the server has not
    // yet done what it was asked, or read, recorded and answered what the desk sent. Nothing here
    // counts time: a loaded machine takes longer and settles in the same state.
    void settle() {
        int quiet = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (quiet < 2) {
            if (std::chrono::steady_clock::now() > deadline)
                RC_FAIL("the desk and the server did not settle");
            // Whatever a handler started (a layout load starts the worker) runs here instead.
            if (workerRunning()) stopWorker();
            const bool event = mainLoopStep(0) != 0;
            // The pass may have started it again; its cycle runs here, never beside it.
            if (workerRunning()) stopWorker();
            if (!workerHeld_) workerCycle();
            // The server first: what it wrote before it counts as idle is in the desk's socket
            // when the desk is looked at, so an answer it gives meanwhile is never missed.
            const bool serverBusy = !peer_.idle();
            const bool deskBusy =
                event || plat::pendingEvents() > 0 ||
                (!workerHeld_ && (commandListLength() > 0 || waitingCommandCount() > 0 ||
                                  workerJobCount() > 0 || busWritesPending())) ||
                (!workerHeld_ && ServerVerbindung.isOpen() && ServerVerbindung.bytesWaiting() > 0) ||
                (!workerHeld_ && holdDue()) || monitorValuesWaiting();
            quiet = deskBusy || serverBusy ? 0 : quiet + 1;
            // Only the server's thread has work: it gets the processor.
            if (!deskBusy && serverBusy) std::this_thread::yield();
        }
    }
    // Values the worker handed to the bus monitor wait for the main loop's next pass.
    static bool monitorValuesWaiting() {
        std::lock_guard<plat::RecursiveLock> l(BusMonitorListeMutex);
        return !BusMonitorListe.empty();
    }
    // A push button's hold is due: the worker ends one per cycle while the link is up (after a
    // jump several are due at once).
    static bool holdDue() {
        if (!ServerVerbunden.load()) return false;
        const uint64_t now = plat::msLineRead();
        for (const ButtonTimer& h : TasterZeitListe)
            if (h.taster >= 1 && h.taster <= 9500 && h.faellig.passedAt(now)) return true;
        return false;
    }
    // The user opens a list window, and closes it, by its tool bar button, menu item or key (the
    // route list by its box in the route window, which must be open).
    static void openListWindow(int window) { toggleListWindow(window, false); }
    static void closeListWindow(int window) { toggleListWindow(window, true); }
    static void toggleListWindow(int window, bool open) {
        // The windows whose tool bar button or menu item opens and closes them.
        static const std::map<int, int> buttons = {{kAdressListeFenster, kKnopfAdressListe},
                                                   {kFahrstrasseFenster, kKnopfFahrstrasse},
                                                   {kBlockFenster, kKnopfBlock},
                                                   {kDoppeltraktionFenster, kKnopfDoppeltraktion},
                                                   {kStellerFenster, kKnopfSteller},
                                                   {kAnzeigeFenster, kKnopfAnzeige}};
        // The windows their key opens and closes (the object protocol's closes by its close box).
        static const std::map<int, std::pair<int, Qt::KeyboardModifiers>> keys = {
            {kBusMonitorFenster, {Qt::Key_F8, Qt::NoModifier}},
            {kAdressBeobachtungFenster, {Qt::Key_D, Qt::ControlModifier}},
            {kBusListeFenster, {Qt::Key_X, Qt::ControlModifier}},
            {kHandreglerInfoFenster, {Qt::Key_B, Qt::ControlModifier}},
            {kObjektProtokollFenster, {Qt::Key_O, Qt::ControlModifier}}};
        static const std::map<int, int> toggles = {{kFahrplanFenster, kKnopfFahrplanFenster},
                                                   {kSequenzenAktivFenster, kKnopfSequenzenAktiv}};
        // The windows their menu item opens and their close box closes.
        static const std::map<int, int> menus = {{kLokListeFenster, kMenueLokListe},
                                                 {kBelegtListeFenster, kMenueBelegtListe},
                                                 {kSequenzAktionFenster, kMenueSequenzAktion},
                                                 {kZaehlerFenster, kMenueZaehler},
                                                 {kFlaggenFenster, kMenueFlaggen},
                                                 {kTimerTastenFenster, kMenueTimerTasten}};
        if (keys.count(window) && !(open && window == kObjektProtokollFenster))
            wincheck::pressKey(kHauptFenster, keys.at(window).first, keys.at(window).second);
        else if (buttons.count(window))
            wincheck::clickToolBarButton(kToolbar, buttons.at(window));
        else if (toggles.count(window))
            wincheck::chooseMenuItem(kHauptMenue, toggles.at(window));
        else if (window == kFahrstrassenListeFenster)
            wincheck::clickGadget(kFahrstrassenListeSchalter);
        else if (window == kGeschwindigkeitMessenFenster)
            wincheck::pressKey(kHauptFenster, Qt::Key_M, Qt::ControlModifier);
        else if (open)
            wincheck::closeBox(window);
        else
            wincheck::chooseMenuItem(kHauptMenue, menus.at(window));
    }
    // The user opens a combo's list, goes to its first item and down to item `item`, and presses
    // Return.
    void chooseItem(int combo, int item) {
        auto* box = qobject_cast<QComboBox*>(plat::gadgetWidget(combo));
        RC_ASSERT(box != nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        settle();
        RC_ASSERT(QApplication::activePopupWidget() != nullptr);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Home);
        for (int k = 0; k < item; ++k) QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Down);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        settle();
    }
    // The sequence number of the detector's next status (1 to 3, then 0 again).
    int nextDetectorSequence() { return detectorSequence_ = (detectorSequence_ + 1) & 3; }
    // The keyboard leaves the fields: the user clicks on the diagram.
    static void leaveFields() {
        QWidget* diagram = plat::gadgetWidget(kGleisbildGadget);
        RC_ASSERT(diagram);
        diagram->window()->activateWindow();
        QApplication::setActiveWindow(diagram->window());
        diagram->setFocus(Qt::MouseFocusReason);
    }
    // While held, the worker runs no cycle: the user acts on a desk whose worker lags behind.
    void holdWorker(bool held) { workerHeld_ = held; }
    bool workerHeld() const { return workerHeld_; }

    // The messages the desk sent from `from` on.
    std::vector<Msg> sentFrom(size_t from) const {
        const std::vector<Msg> all = peer_.received();
        return from < all.size() ? std::vector<Msg>(all.begin() + static_cast<long>(from), all.end())
                                 : std::vector<Msg>{};
    }
    size_t sentCount() const { return peer_.receivedCount(); }

    // A left click (or a double click) at the object's place on the diagram.
    bool clickObject(int kind, int n, int part = 0, bool twice = false) {
        const QPoint at = placeOf(kind, n, part);
        if (at.x() < 0) return false;
        QWidget* w = plat::gadgetWidget(kGleisbildGadget);
        if (!w) return false;
        if (twice)
            QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        return true;
    }

    // The server sends a loco database as a server does: the announcement, then each piece once
    // the desk has answered the one before, then the end. The desk goes on meanwhile (a ramp's
    // reports come between its answers), and a server takes its answers from among them.
    // `behind` runs once the desk's worker has taken the database in and told the window thread,
    // before the main loop gets to it.
    void sendDatabase(int database, const std::function<void()>& behind = {}) {
        const std::vector<std::string> records = databaseRecords(database);
        peer_.setLocoDbRecords(records);
        const auto answered = [&](size_t from, int code, int piece) {
            for (const Msg& m : sentFrom(from))
                if (m[0] == 'D' && m[1] == code && (piece < 0 || static_cast<uint8_t>(m[3]) == piece))
                    return true;
            return false;
        };
        // Each piece waits for the desk's answer: a loaded machine may answer a settle later.
        const auto sendAndAwait = [&](const Msg& m, int code, int piece) {
            const size_t from = sentCount();
            peer_.sendRaw(m);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            for (settle(); !answered(from, code, piece); settle())
                if (std::chrono::steady_clock::now() > deadline)
                    RC_FAIL("the desk did not answer piece " + std::to_string(piece) + " of the database");
        };
        Msg start = testpeer::newMsg('D');
        start[1] = 14;
        start[3] = static_cast<char>(records.size());
        sendAndAwait(start, 24, -1);
        for (size_t i = 0; i < records.size(); ++i) {
            Msg piece = testpeer::newMsg('D');
            piece[1] = 15;
            piece[2] = 1;
            piece[3] = static_cast<char>(i);
            std::memcpy(&piece[10], records[i].data(), std::min<size_t>(1014, records[i].size()));
            sendAndAwait(piece, 25, static_cast<int>(i));
        }
        Msg end = testpeer::newMsg('D');
        end[1] = 15;
        end[2] = static_cast<char>(255);
        end[3] = 1;
        testpeer::put32(end, 4, 1700000000);
        peer_.sendRaw(end);
        if (!behind) {
            // The end is taken in when the desk's loco list is the database's (its window thread
            // loads the written file): a loaded machine may get there a settle later.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            for (settle(); !holdsDatabase(database); settle())
                if (std::chrono::steady_clock::now() > deadline)
                    RC_FAIL("the desk did not load database " + std::to_string(database));
            return;
        }
        // The worker alone takes the end in; its message to the window thread then waits.
        if (workerRunning()) stopWorker();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!peer_.idle() || (ServerVerbindung.isOpen() && ServerVerbindung.bytesWaiting() > 0)) {
            if (std::chrono::steady_clock::now() > deadline) RC_FAIL("the database's end was not taken in");
            workerCycle();
            std::this_thread::yield();
        }
        behind();
    }

    // The desk's loco list holds the database's locos, and no other.
    static bool holdsDatabase(int database) {
        std::set<std::string> want, has;
        for (const LocoDef& l : kDatabases[database]) want.insert(l.name);
        for (const LokDaten& l : LokListe) has.insert(l.name);
        return want == has;
    }

    void writeDatabase(int database) {
        std::string bytes;
        for (const std::string& r : databaseRecords(database)) bytes += r;
        std::ofstream(locodb::kFileName, std::ios::binary) << bytes;
    }

    testpeer::ServerPeer& peer() { return peer_; }
    // When each push-button was last clicked (ms on the counter's line).
    void noteClick(int button) { clicks_[button] = plat::msLineRead(); }
    void forgetClicks() { clicks_.clear(); }
    uint64_t clickedAt(int button) const {
        const auto it = clicks_.find(button);
        return it == clicks_.end() ? 0 : it->second;
    }
    // When the server last echoed a loco's byte or signal 1's aspect, and when the coupling bit
    // of a loco on a controller came on (ms on the counter's line).
    std::map<int, uint64_t> echoAt;
    uint64_t signalEchoAt = 0;
    bool signalEchoed = false;
    // The aspect of signal 1 the server holds: the one it sent or was last told (-1: none).
    int serverAspect = -1;
    std::map<int, uint64_t> couplingOnAt;
    // When a speed was last typed into a controller's speed field: for 100 ms after it, the
    // controller takes the track bar's move for the echo of that input (ms on the counter's line).
    std::map<int, uint64_t> speedTypedAt;
    bool trackBarEchoDropped(int controller) const {
        const auto it = speedTypedAt.find(controller);
        return it != speedTypedAt.end() && plat::msLineRead() < it->second + 150;
    }
    // When the user last stopped each controller (a slot loco's speeds are held 3 s after it,
    // until a database arrives), ms on the counter's line.
    std::map<int, uint64_t> slotStopAt;
    bool slotHeld(int controller) const {
        const auto it = slotStopAt.find(controller);
        return it != slotStopAt.end() && plat::msLineRead() < it->second + 3100;
    }
    // A held-back echo: true when the server echoed `address` less than `ms` ago.
    bool echoedWithin(int address, uint64_t ms) const {
        const auto it = echoAt.find(address);
        return it != echoAt.end() && plat::msLineRead() < it->second + ms;
    }

    // Controller n's window, its gadget k, and a gadget event as the window gives it.
    static int controllerGadgetOf(int n, int k) {
        return kReglerGadgetBasis + kReglerGadgetsJeRegler * n + k;
    }
    // The loco combo gets the name and loses the focus: the desk assigns what it shows.
    static void nameLoco(int n, const std::string& name) {
        const int combo = controllerGadgetOf(n, 1);
        plat::setGadgetText(combo, name);
        HauptFensterCallbackPr(kReglerFensterBasis + n, plat::WmCommand, int64_t{plat::CbnKillFocus} << 16,
                               combo);
    }
    // The track bar moved to `step`.
    static void setSpeed(int n, int step) {
        const int bar = controllerGadgetOf(n, 3);
        plat::setGadgetState(bar, step);
        gadgetEvent(bar, 0);
    }
    // The counter jumps to `line`; the server's keep-alives went on meanwhile: the last one came
    // at the jump.
    static void jumpTo(uint64_t line) {
        plat::msCounterStartAt(line);
        ServerPaket alive;
        alive.setU8(0, 'd');
        alive.setU8(1, 1);
        applyServerPaket(alive);
    }
    const std::string& layoutPath(int layout) const { return layoutPaths_[static_cast<size_t>(layout)]; }
    // The layout the next open requester chooses.
    void chooseLayout(int layout) { chosenLayout_ = layout; }
    // The timetable the next open requester chooses (once; then layouts again).
    void chooseTimetable(const std::string& path) { chosenTimetable_ = path; }
    // Message boxes and questions shown since the last call.
    std::vector<std::string> takeBoxes() {
        std::vector<std::string> b;
        b.swap(boxes_);
        return b;
    }

  private:
    // The first point of the diagram whose hit test finds the object.
    QPoint placeOf(int kind, int n, int part) const {
        for (int cx = 0; cx < ZellenSpalten && cx <= kMaxCell; ++cx)
            for (int cy = 0; cy < ZellenZeilen && cy <= kMaxCell; ++cy) {
                const GridCell& c = GleisbildZellenTabelle[cx][cy];
                if (c.art != kind || c.nummer != n) continue;
                const int x = 5 * cx + 2, y = 5 * cy + 2;
                if (GleisbildObjektSuchenPr(x, y, 0, 0) != kind) continue;
                if ((kind == ObjektTypBlock && GefundenerBlock == n) ||
                    (kind == ObjektTypWeiche && GefundeneWeiche == n) ||
                    (kind == ObjektTypTaster && GefundenerTaster == n) ||
                    (kind == ObjektTypSignal && GefundenesSignal == n && c.teil == part))
                    return QPoint(x, y);
            }
        return QPoint(-1, -1);
    }

    // Questions get yes, other boxes OK; the open requester gets the chosen layout.
    void answerRequesters() {
        plat::setRequesterAnswerHook([this](const plat::RequesterCall& c) {
            plat::RequesterAnswer a;
            if (c.kind == plat::RequesterKind::OpenFile) {
                a.code = plat::IdOk;
                a.text = chosenTimetable_.empty() ? layoutPath(chosenLayout_) : chosenTimetable_;
                chosenTimetable_.clear();
                return a;
            }
            boxes_.push_back(c.title + ": " + c.text);
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            return a;
        });
    }

    fs::path old_;
    std::string folder_;
    std::string startFailure_;
    bool workerHeld_ = false;
    int detectorSequence_ = 0;
    std::vector<std::string> layoutPaths_;
    int chosenLayout_ = 0;
    std::string chosenTimetable_;
    std::vector<std::string> boxes_;
    std::map<int, uint64_t> clicks_;
    testpeer::ServerPeer peer_;
};

// ---------------------------------------------------------------------------------------------
// What must always hold
// ---------------------------------------------------------------------------------------------

// The messages of the link itself (log-in, fetches, acknowledgements, the ready message, the
// database transfer's answers), which carry nothing for the layout.
bool linkMessage(const Msg& m) {
    const uint8_t c = static_cast<uint8_t>(m[0]);
    return c == 'Y' || (c == 'D' && (m[1] == 24 || m[1] == 25));
}

void checkSent(const std::vector<Msg>& sent, const Allowed& allowed, const std::string& step) {
    for (const Msg& m : sent) {
        const uint8_t c = static_cast<uint8_t>(m[0]);
        if (linkMessage(m)) continue;
        if (c == 20 && allowed.busAddresses.count(static_cast<uint8_t>(m[1]))) continue;
        if (c == 'r' && m[1] == 0 && allowed.busAddresses.count(static_cast<uint8_t>(m[2]))) continue;
        if (c == 'r' && allowed.anyLocoMessage) continue;
        if (c == 'r' && m[1] != 0 && allowed.slotLoco) continue;
        if (c == 20 + kDetectorBus && allowed.detector) continue;
        if (c == 'J' && allowed.signalAspect && testpeer::get16(m, 3) == 1) continue;
        RC_FAIL(step + ": the desk sent " + describe(m) + ", which nothing asked for");
    }
}

// Every loco entry of the index is the loco the database has on its address, and every SX1 loco
// of the database is on the eight bits of its address.
void checkLocoIndex(const Model& m) {
    std::vector<std::string> names;
    for (const LokDaten& l : LokListe) names.push_back(l.name);
    std::vector<std::string> expected;
    for (const LocoDef& l : kDatabases[m.database]) expected.push_back(l.name);
    RC_ASSERT(names == expected);
    for (int a = 1; a <= 111; ++a)
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<int> numbers;
            forEachAddressEntry(0, a, bit, [&](const AdressEintragDaten& e) {
                if (e.art == ObjektTypLokDB) numbers.push_back(e.nummer);
            });
            std::vector<int> expectedNumbers;
            for (size_t p = 0; p < LokListe.size(); ++p)
                if (LokListe[p].adresse == a) expectedNumbers.push_back(static_cast<int>(p));
            std::sort(numbers.begin(), numbers.end());
            if (numbers != expectedNumbers) {
                std::string found, wanted;
                for (int n : numbers)
                    found += " " + (n >= 0 && n < static_cast<int>(LokListe.size()) ? LokListe[n].name : "?");
                for (int n : expectedNumbers) wanted += " " + LokListe[static_cast<size_t>(n)].name;
                RC_FAIL("address " + std::to_string(a) + " bit " + std::to_string(bit) + " names" + found +
                        " in the index, the database has" + wanted);
            }
        }
}

// The multiple traction follows its lead on the address the current database gives it, and stays
// switched on with its follower whatever database came.
void checkMultipleTraction(const Model& m) {
    const DoppeltraktionDaten& d = DoppeltraktionTabelle[1];
    if ((d.aktiv != 0) != m.setActive || (m.setActive && (d.folgt[2] != 0) != m.followerFollows))
        RC_FAIL(std::string("the multiple traction is ") + (d.aktiv ? "on" : "off") + " with its follower " +
                (d.folgt[2] ? "following" : "not following") + ", it was left " +
                (m.setActive ? "on" : "off") + (m.followerFollows ? " with" : " without") + " its follower");
    for (int n = 1; n <= 8; ++n)
        for (int k = 1; k <= 4; ++k)
            if (DoppeltraktionTabelle[n].lok[k] != m.setLocos[n][k])
                RC_FAIL("set " + std::to_string(n) + " names \"" + DoppeltraktionTabelle[n].lok[k] +
                        "\" as loco " + std::to_string(k) + ", the user left it \"" + m.setLocos[n][k] +
                        "\"");
    const int lead = m.address(kLead);
    if (lead != 0 && d.fuehrungsAdresse != lead)
        RC_FAIL("the multiple traction follows its lead on address " + std::to_string(d.fuehrungsAdresse) +
                ", the database has it on " + std::to_string(lead));
}

// The index's turnout entries are the current layout's turnouts on their switching addresses,
// and its controller entries the controllers that hold an SX1 loco, on that loco's address.
void checkObjectIndex(const Model& m) {
    std::set<std::tuple<int, int, int>> turnouts, wantedTurnouts;  // number, address, bit
    std::set<std::pair<int, int>> controllers, wantedControllers;  // controller, address
    for (int a = 1; a <= 111; ++a)
        for (int bit = 0; bit < 8; ++bit)
            forEachAddressEntry(0, a, bit, [&](const AdressEintragDaten& e) {
                if (e.art == ObjektTypWeiche) turnouts.insert({e.nummer, a, bit});
                if (e.art == ObjektTypLok && bit == 0) controllers.insert({e.nummer, a});
            });
    for (const TurnoutDef& t : m.def().turnouts) wantedTurnouts.insert({t.n, t.address, t.bit - 1});
    for (const auto& [n, c] : m.controllers)
        if (c.inUse && m.address(c.loco) != 0) wantedControllers.insert({n, m.address(c.loco)});
    if (turnouts != wantedTurnouts) RC_FAIL("the index's turnout entries are not the layout's turnouts");
    if (controllers != wantedControllers) {
        std::string found;
        for (const auto& [n, a] : controllers) found += " R" + std::to_string(n) + "@" + std::to_string(a);
        RC_FAIL("the index names the controllers" + found + ", which do not hold those locos");
    }
}

void checkTurnouts(const Model& m) {
    for (const TurnoutDef& t : m.def().turnouts) {
        const auto it = m.commanded.find(t.n);
        const int expected = it == m.commanded.end() ? 0 : it->second;
        if (commandedTurnoutPosition(t.n) != expected)
            RC_FAIL("turnout " + std::to_string(t.n) + " has the commanded position " +
                    std::to_string(commandedTurnoutPosition(t.n)) + ", the user gave it " +
                    std::to_string(expected));
    }
}

// The held push-buttons whose hold has surely ended are off, on the diagram and on the bus.
void checkHolds(const Model& m, const Desk& desk) {
    const uint64_t now = plat::msLineRead();
    for (int n : m.held) {
        const ButtonDef* b = m.button(n);
        if (!b || now < desk.clickedAt(n) + static_cast<uint64_t>(b->hold) + 1000) continue;
        if (TasterTabelle[static_cast<size_t>(n)].zustand != 0) {
            std::string holds;
            for (const ButtonTimer& h : TasterZeitListe)
                holds += " " + std::to_string(h.taster) + "@" + std::to_string(h.faellig.lineMs());
            RC_FAIL("push button " + std::to_string(n) + " clicked at " + std::to_string(desk.clickedAt(n)) +
                    " is still on at " + std::to_string(now) + "; holds:" + holds);
        }
        RC_ASSERT(((busByte(0, b->address) >> (b->bit - 1)) & 1) == 0);
    }
}

// What a controller holds and what the desk asks the server for it, for a failure's report: a
// slot loco's controller waits for the server's answer to its log-in.
std::string controllerState(int n) {
    std::ostringstream s;
    const ReglerDaten& r = ReglerTabelle[n];
    s << "\n(controller " << n << ": name \"" << r.lokName << "\" loco " << r.lok << " address " << r.adresse
      << " slot " << int(r.slot) << "; command station " << ComZustandLetzter.load() << "; log-ins";
    std::lock_guard<std::mutex> l(serverLogInLock);
    for (const ServerAnmeldungDaten& e : ServerAnmeldeListe)
        s << " [controller " << e.regler << " loco " << e.lokIndex << " system " << int(e.format)
          << (e.gesendet ? " sent" : "") << "]";
    s << "; database of " << LokListe.size() << " locos)";
    return s.str();
}

// Every open controller is open on screen, holds the loco the model says, and a window the user
// moved stays where it was put.
void checkControllers(const Model& m) {
    for (const auto& [n, c] : m.controllers) {
        const int w = kReglerFensterBasis + n;
        if (!plat::windowExists(w)) RC_FAIL("controller " + std::to_string(n) + " has no window");
        if ((ReglerTabelle[n].belegt != 0) != c.inUse)
            RC_FAIL("controller " + std::to_string(n) + (c.inUse ? " does not hold " : " holds ") + c.loco +
                    controllerState(n));
        // The delay field shows the delay the controller uses (and saves).
        const int delayField = kReglerGadgetBasis + kReglerGadgetsJeRegler * n + 12;
        if (plat::gadgetState(delayField) != ReglerTabelle[n].verzoegerung)
            RC_FAIL("controller " + std::to_string(n) + " shows the delay " +
                    std::to_string(plat::gadgetState(delayField)) + " and uses " +
                    std::to_string(ReglerTabelle[n].verzoegerung));
        if (c.moved && (plat::windowX(w) != c.x || plat::windowY(w) != c.y))
            RC_FAIL("controller " + std::to_string(n) + " was put at " + std::to_string(c.x) + "," +
                    std::to_string(c.y) + " and shows at " + std::to_string(plat::windowX(w)) + "," +
                    std::to_string(plat::windowY(w)));
    }
}

// The texts of each language file that the other one does not have.
const std::set<std::string>& onlyIn(int language) {
    static std::map<int, std::set<std::string>> cache;
    auto& texts = cache[language];
    if (texts.empty()) {
        const std::string files[] = {"", "data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN"};
        const auto mine = langtest::readLanguageFile(files[language]);
        const auto other = langtest::readLanguageFile(files[3 - language]);
        std::set<std::string> others;
        for (const auto& [n, t] : other) others.insert(t);
        for (const auto& [n, t] : mine) {
            std::string s = QString::fromLatin1(t.c_str()).trimmed().toStdString();
            if (s.size() > 3 && !others.count(t)) texts.insert(s);
        }
    }
    return texts;
}

void checkLanguage(const Model& m) {
    RC_ASSERT(Sprache == m.language);
    const std::set<std::string>& foreign = onlyIn(3 - m.language);
    std::vector<int> windows = {kHauptFenster};
    for (const auto& [n, c] : m.controllers) windows.push_back(kReglerFensterBasis + n);
    for (int w : windows) {
        if (!plat::windowExists(w)) continue;
        for (const std::string& shown : wincheck::shownTexts(w)) {
            std::istringstream lines(shown);
            for (std::string line; std::getline(lines, line);) {
                line = QString::fromStdString(line).trimmed().toStdString();
                if (foreign.count(line)) RC_FAIL("window " + std::to_string(w) + " shows \"" + line + "\"");
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The views: each open one shows what a fresh fill of it shows now
// ---------------------------------------------------------------------------------------------

// A click on each row of the loco list puts the loco that row names now into the block
// dialog's loco field (no controller window waits for a loco in these sequences).
void checkLocoListClicks(const std::function<void()>& settle) {
    auto* list = qobject_cast<QTreeWidget*>(plat::gadgetWidget(kLokListe));
    RC_ASSERT(list != nullptr);
    for (size_t i = 0; i < LokListe.size() && static_cast<int>(i) < list->topLevelItemCount(); ++i) {
        plat::setGadgetText(kBlockLokCombo, "");
        QTreeWidgetItem* row = list->topLevelItem(static_cast<int>(i));
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(row).center());
        settle();
        const std::string put = plat::gadgetText(kBlockLokCombo);
        if (put != LokListe[i].name)
            RC_FAIL("a click on row " + std::to_string(i) + " of the loco list puts \"" + put +
                    "\", the row names \"" + LokListe[i].name + "\"");
    }
}

// The views of a window that are no title, named here and not taken from the desk's own list: a
// form dropped from that list would drop its check with it, so each of these must be in it, and
// one the list gains must be named here.
const std::set<std::string> kWindowViews = {
    "action window file", "address list",    "bit setter",        "block dialog",       "block dialog locos",
    "busMonitorBuses",    "busMonitorBytes", "client list",       "counters",           "flags",
    "handheld list",      "loco list",       "measurement locos", "multiple traction",  "occupied blocks",
    "route combo",        "route filter",    "route list",        "runnable sequences", "sequence loco names",
    "timetable sequences"};

// The forms of the open windows (text fields, boxes, a canvas that show a record or a table), which
// the screen's check cannot tell from fixed labels: each shows what a fresh fill of it shows, made
// here from the desk's views whether the desk follows them or not.
void checkForms() {
    static const std::vector<views::View> forms = [] {
        std::vector<views::View> f;
        for (const views::View& v : deskViews())
            if (!v.title && v.alsoShows.empty() && v.window >= 0) f.push_back(v);
        return f;
    }();
    std::set<std::string> listed;
    for (const views::View& v : forms) listed.insert(v.name);
    for (const std::string& name : kWindowViews)
        if (!listed.count(name))
            RC_FAIL("the desk has no view \"" + name + "\": what it shows is checked by nothing");
    for (const std::string& name : listed)
        if (!kWindowViews.count(name))
            RC_FAIL("the desk's view \"" + name + "\" is new to this check: name it here");
    for (const views::View& v : forms) {
        if (!v.isOpen()) continue;
        // Lists and combos are the screen check's.
        bool form = true;
        for (const int g : v.gadgets)
            if (plat::gadgetExists(g) && (plat::gadgetKind(g) == plat::GadgetKind::ListView ||
                                          plat::gadgetKind(g) == plat::GadgetKind::Combo))
                form = false;
        if (!form) continue;
        const std::string d = v.diff();
        if (!d.empty()) RC_FAIL("the form " + v.name + " shows what its table does not give now: " + d);
    }
}

// Every open view shows what a fresh fill of it shows now, every list, combo and title on screen
// belongs to a view (or shows no table), and a click on a row of the loco list acts on the loco
// the row names.
void checkListViews(const Model& m, bool locosChanged, const std::function<void()>& settle) {
    const std::vector<std::string> stale = views::differences();
    if (!stale.empty()) {
        std::string all;
        for (const std::string& d : stale) all += "\n   " + d;
        RC_FAIL("a view shows what its table does not give now:" + all);
    }
    const std::vector<std::string> unviewed = viewcheck::unviewed(desktest::fixedTitle);
    if (!unviewed.empty()) {
        std::string all;
        for (const std::string& d : unviewed) all += "\n   " + d;
        RC_FAIL("a window shows what no view follows:" + all);
    }
    checkForms();
    if (locosChanged && m.lists.count(kLokListeFenster) && m.lists.count(kBlockFenster))
        checkLocoListClicks(settle);
}

// ---------------------------------------------------------------------------------------------
// The actions
// ---------------------------------------------------------------------------------------------

// One action: what it asks the desk (`allowed`, from the model before it), how it is given
// (`act`), and what it changes in the model (`apply`). Every action is followed by the checks.
// The steps of the sequence that runs now (for the report of a failure).
std::vector<std::string> runningSteps;
// Every window the sequences of this run had open after a step.
std::set<int> windowsSeenOpen;

struct Step : rc::state::Command<Model, Desk> {
    void run(const Model& before, Desk& desk) const override {
        {
            std::ostringstream shown;
            show(shown);
            runningSteps.push_back(shown.str() + " at " + std::to_string(plat::msLineRead()));
        }
        Allowed allowed;
        allow(before, allowed);
        allowJobs(before, allowed);
        const size_t from = desk.sentCount();
        act(before, desk);
        desk.settle();
        Model after = before;
        apply(after);
        std::ostringstream name;
        show(name);
        if (getenv("DESKSEQ_TRACE")) {
            std::cerr << "step " << name.str() << "\n";
            for (const Msg& m : desk.sentFrom(from)) std::cerr << "   sent " << describe(m) << "\n";
            std::cerr << "   connected " << ServerVerbunden.load() << " line " << plat::msLineRead()
                      << " bus20 " << busByte(0, 20) << " queue " << commandListLength() << "\n";
            static size_t shown = 0;
            const auto lines = desktest::messageLines();
            size_t n = 0;
            while (n < lines.size() && !lines[n].empty()) ++n;
            for (size_t i = n > shown ? n - shown : 0; i-- > 0;) std::cerr << "   log " << lines[i] << "\n";
            shown = n;
        }
        try {
            checkSent(desk.sentFrom(from), allowed, name.str());
            checkLocoIndex(after);
            checkMultipleTraction(after);
            checkObjectIndex(after);
            checkLocoNameWait(after);
            checkTurnouts(after);
            checkHolds(after, desk);
            checkControllers(after);
            checkLanguage(after);
            checkListViews(after, changesLocos(), [&desk] { desk.settle(); });
            for (const int w : plat::openWindows()) windowsSeenOpen.insert(w);
        } catch (const rc::detail::CaseResult& r) {
            if (getenv("DESKSEQ_TRACE")) std::cerr << "   FAILED: " << r.description << "\n";
            throw;
        }
    }
    virtual void allow(const Model&, Allowed&) const {}
    // Whether the step may change the loco list or what its window and the block dialog show (the
    // clicks on the list's rows are tried then).
    virtual bool changesLocos() const { return false; }
    virtual void act(const Model& before, Desk& desk) const = 0;

    // A push-button's hold may end in any step, and the group's other members may go off; a
    // controller's ramp moves its loco (and the locos that follow it) in any step.
    static void allowJobs(const Model& m, Allowed& a) {
        for (int n : m.held)
            if (const ButtonDef* b = m.button(n)) a.busAddresses.insert(b->address);
        for (const auto& [n, c] : m.controllers)
            if (c.inUse && c.ramp) allowLoco(m, c.loco, a);
        for (int address : m.rampAddresses) a.busAddresses.insert(address);
        if (m.slotRamp) a.slotLoco = true;
        for (int address : m.couplingAddresses) a.busAddresses.insert(address);
        if (!m.rampAddresses.empty() && m.address(kFollower) != 0)
            a.busAddresses.insert(m.address(kFollower));
    }
    // Reports of a loco's byte, and of the locos that follow it when it leads.
    static void allowLoco(const Model& m, const std::string& loco, Allowed& a) {
        if (m.slotLoco(loco)) a.slotLoco = true;
        a.busAddresses.insert(m.address(loco));
        if (loco == kLead && m.address(kFollower) != 0) a.busAddresses.insert(m.address(kFollower));
    }
    // What a loco database's arrival lets the desk send: the controllers put their locos on anew
    // (`after`: the model once the step is done), a follower of the lead gets its byte.
    static void allowDatabaseArrival(const Model& after, Allowed& a) {
        a.anyLocoMessage = true;
        a.slotLoco = true;
        for (const auto& [n, c] : after.controllers)
            if (c.inUse) allowLoco(after, c.loco, a);
    }
    // The messages of this step that the desk sent, and whether one of them starts with `head`.
    static bool sentOne(const Desk& desk, size_t from, const std::vector<int>& head) {
        for (const Msg& msg : desk.sentFrom(from)) {
            bool same = true;
            for (size_t i = 0; i < head.size() && same; ++i) same = static_cast<uint8_t>(msg[i]) == head[i];
            if (same) return true;
        }
        return false;
    }
};

// The user opens a layout by the menu.
struct OpenLayout : Step {
    int layout = *rc::gen::inRange(0, 2);
    void apply(Model& m) const override {
        m.layout = layout;
        m.pairFlag.clear();
        m.commanded.clear();
        // A hold in progress still ends on time on the bus (the buttons' places are alike).
        m.assignAll();
    }
    // A layout read puts every open controller's loco on it again: one that does not hold its
    // loco (another controller has it) tries anew and tells the server, as the user's choice did.
    void allow(const Model& m, Allowed& a) const override {
        for (const auto& [n, c] : m.controllers)
            if (!c.loco.empty() && !c.inUse) a.anyLocoMessage = true;
    }
    void act(const Model&, Desk& desk) const override {
        desk.chooseLayout(layout);
        wincheck::chooseMenuItem(kHauptMenue, kMenueGleisbildLaden);
    }
    void show(std::ostream& os) const override {
        os << "OpenLayout("
           << "AB"[layout] << ")";
    }
};

// The user clicks a turnout: it switches to its other position.
struct ClickTurnout : Step {
    int turnout = *rc::gen::inRange(1, 4);
    void allow(const Model& m, Allowed& a) const override {
        if (const TurnoutDef* t = m.turnout(turnout)) a.busAddresses.insert(t->address);
    }
    void apply(Model& m) const override { m.switchTurnout(turnout); }
    void act(const Model&, Desk& desk) const override {
        RC_ASSERT(desk.clickObject(ObjektTypWeiche, turnout));
    }
    void show(std::ostream& os) const override { os << "ClickTurnout(" << turnout << ")"; }
};

// The user clicks a push-button: it switches, and one with a hold time goes off again.
struct ClickButton : Step {
    int button = *rc::gen::inRange(1, 4);
    void allow(const Model& m, Allowed& a) const override {
        if (const ButtonDef* b = m.button(button)) a.busAddresses.insert(b->address);
    }
    void apply(Model& m) const override {
        if (const ButtonDef* b = m.button(button); b && b->hold > 0) m.held.insert(button);
    }
    void act(const Model&, Desk& desk) const override {
        desk.noteClick(button);
        RC_ASSERT(desk.clickObject(ObjektTypTaster, button));
    }
    void show(std::ostream& os) const override { os << "ClickButton(" << button << ")"; }
};

// The server reports a changed bus value (someone else switched something, a loco moved).
struct OutsideChange : Step {
    int address =
        *rc::gen::elementOf(std::vector<int>(std::begin(kOutsideAddresses), std::end(kOutsideAddresses)));
    // Blocks 2 and 3 hold the turnouts, which an occupied block refuses to switch: the occupancy
    // that changes is that of blocks 1, 4 and 5.
    int value = *rc::gen::inRange(0, 256) & (address == kOccupancyAddress ? kFreeOfTurnouts : 0xFF);

    // The feedback of a turnout whose pair flag is set switches its coupled turnout.
    void apply(Model& m) const override {
        std::vector<int> follow;
        for (const TurnoutDef& t : m.def().turnouts) {
            if (t.feedback != address) continue;
            const int old = m.bit(address, t.bit), now = (value >> (t.bit - 1)) & 1;
            if (old != now && m.pairFlag[t.n] && t.coupled > 0) follow.push_back(t.coupled);
        }
        if (address >= 20 && address <= 23) m.image[address] = value;
        for (int c : follow) m.switchTurnout(c);
        for (const LocoDef& l : kDatabases[m.database])
            if (l.address == address && l.coupling && (value & 0x80) != 0)
                m.couplingAddresses.insert(address);
    }
    void allow(const Model& m, Allowed& a) const override {
        Model after = m;
        apply(after);
        for (const TurnoutDef& t : m.def().turnouts)
            if (after.bit(t.address, t.bit) != m.bit(t.address, t.bit) && t.address != address)
                a.busAddresses.insert(t.address);
        // A lead loco's byte: the desk passes it on to the locos that follow it.
        const auto& db = kDatabases[m.database];
        for (const LocoDef& l : db)
            if (l.address == address && l.name == kLead) {
                for (const LocoDef& f : db)
                    if (f.name == kFollower) a.busAddresses.insert(f.address);
                break;
            } else if (l.address == address) {
                break;
            }
    }
    void act(const Model&, Desk& desk) const override {
        desk.peer().setBusValue(0, address, value);
        desk.peer().sendBusData(0, address, value);
    }
    void show(std::ostream& os) const override { os << "OutsideChange(" << address << ", " << value << ")"; }
};

// The server sends another loco database.
// Every open controller is made anew: one whose loco the new database lacks forgets its name.
void DatabaseArrivesApply(Model& m, int database) {
    m.database = database;
    for (auto& [n, c] : m.controllers)
        if (!m.loco(c.loco)) c.loco.clear();
    m.assignAll();
}

struct DatabaseArrives : Step {
    int database = *rc::gen::inRange(0, kDatabaseCount);
    void apply(Model& m) const override { DatabaseArrivesApply(m, database); }
    void allow(const Model& m, Allowed& a) const override {
        Model after = m;
        apply(after);
        allowDatabaseArrival(after, a);
    }
    void act(const Model&, Desk& desk) const override {
        desk.sendDatabase(database);
        desk.slotStopAt.clear();  // a database arrival ends the slot locos' holds
    }
    bool changesLocos() const override { return true; }
    void show(std::ostream& os) const override { os << "DatabaseArrives(" << database << ")"; }
};

// The millisecond counter jumps ahead: a while, past 2^31 or 2^32 of its count, or to just
// before or just after its next 2^31 boundary (every other one is a 2^32 boundary), so that a
// hold set before the jump is judged across the boundary, by the next steps or at once.
struct Jump : Step {
    // Most jumps cross a boundary: those are the ones a hold or due time can be misjudged by.
    int kind = *rc::gen::weightedElement<int>({{1, 0}, {2, 1}, {1, 2}, {1, 3}, {2, 4}});
    // Past 2^31 of its count a hold set just before is more than 2^31 ms old, whatever the steps
    // took; just before a boundary the next steps cross it.
    uint64_t ms = kind == 1   ? *rc::gen::inRange<uint64_t>(1000, 5000)
                  : kind == 3 ? *rc::gen::inRange<uint64_t>(1, 200)
                              : *rc::gen::inRange<uint64_t>(1, 5000);
    uint64_t target(uint64_t now) const {
        constexpr uint64_t k31 = uint64_t{1} << 31;
        const uint64_t next = (now / k31 + 1) * k31;
        switch (kind) {
            case 0:
                return now + ms;
            case 1:
                return now + k31 + ms;
            case 2:
                return now + 2 * k31 + ms;
            case 3:
                return next - ms > now ? next - ms : now + ms;
            default:
                return next + ms;
        }
    }
    void apply(Model&) const override {}
    void act(const Model&, Desk&) const override { Desk::jumpTo(target(plat::msLineRead())); }
    void show(std::ostream& os) const override {
        static const char* kinds[] = {"ahead", "past 2^31", "past 2^32", "to before a 2^31 boundary",
                                      "to after a 2^31 boundary"};
        os << "Jump(" << kinds[kind] << ", " << ms << " ms)";
    }
};

// The user switches the language by the menu.
struct SwitchLanguage : Step {
    int language = *rc::gen::inRange(1, 3);
    void apply(Model& m) const override { m.language = language; }
    void act(const Model&, Desk&) const override {
        wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + language - 1);
    }
    void show(std::ostream& os) const override { os << "SwitchLanguage(" << language << ")"; }
};

// Every loco name of every database, and one none has.
std::vector<std::string> allLocoNames() {
    std::vector<std::string> names = {"Unbekannt"};
    for (const auto& db : kDatabases)
        for (const LocoDef& l : db)
            if (std::find(names.begin(), names.end(), l.name) == names.end()) names.push_back(l.name);
    return names;
}

// A controller of the model (its number), for the commands that act on one.
int anyController(const Model& m) {
    RC_PRE(!m.controllers.empty());
    std::vector<int> open;
    for (const auto& [n, c] : m.controllers) open.push_back(n);
    return *rc::gen::elementOf(open);
}

// A step on one open controller, which may move its loco (and the locos that follow it).
struct ControllerStep : Step {
    explicit ControllerStep(const Model& m) : controller(anyController(m)) {}
    int controller;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.controllers.count(controller) != 0); }
    void apply(Model&) const override {}
    void allow(const Model& m, Allowed& a) const override {
        const Model::Controller& c = m.controllers.at(controller);
        if (c.inUse) allowLoco(m, c.loco, a);
    }
};

// The user opens a controller by the toolbar button: the first free one opens.
struct OpenController : Step {
    explicit OpenController(const Model& m) { RC_PRE(m.controllers.size() < 3); }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.controllers.size() < 3); }
    // The controller takes the loco its record kept; one the database lacks is forgotten.
    void apply(Model& m) const override {
        const int n = m.firstFree();
        m.controllers[n] = m.closed[n];
        if (!m.loco(m.controllers[n].loco)) m.controllers[n].loco.clear();
        m.assign(n);
    }
    void allow(const Model&, Allowed& a) const override { a.anyLocoMessage = true; }
    void act(const Model&, Desk&) const override {
        wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
    }
    void show(std::ostream& os) const override { os << "OpenController"; }
};

// The user types a loco's name into a controller and leaves the field: the loco is put on.
struct AssignLoco : Step {
    explicit AssignLoco(const Model& m)
        : controller(anyController(m)), loco(*rc::gen::elementOf(allLocoNames())) {}
    int controller;
    std::string loco;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.controllers.count(controller) != 0); }
    void apply(Model& m) const override {
        Model::Controller& c = m.controllers[controller];
        c.inUse = false;
        c.loco = loco;
        m.assign(controller);
    }
    void allow(const Model& m, Allowed& a) const override {
        a.anyLocoMessage = true;
        (void)m;
    }
    void act(const Model&, Desk&) const override { Desk::nameLoco(controller, loco); }
    void show(std::ostream& os) const override { os << "AssignLoco(" << controller << ", " << loco << ")"; }
};

// The user sets a controller's speed on its track bar. Without a ramp the loco's byte changes at
// once and the server is told, unless it has just echoed that loco's byte itself.
struct Speed : ControllerStep {
    explicit Speed(const Model& m) : ControllerStep(m), step(*rc::gen::inRange(0, 32)) {}
    int step;
    void act(const Model&, Desk&) const override { Desk::setSpeed(controller, step); }
    void run(const Model& before, Desk& desk) const override {
        const Model::Controller& c = before.controllers.at(controller);
        const int address = before.address(c.loco);
        const bool told = c.inUse && !c.ramp && address != 0 && (busByte(0, address) & 31) != step &&
                          !desk.echoedWithin(address, 600) && !desk.trackBarEchoDropped(controller);
        // A slot loco's speed goes to the server, unless a stop of the loco holds its speeds
        // (3 s, ended by a database arrival).
        const int bar = Desk::controllerGadgetOf(controller, 3);
        const int before_ = plat::gadgetState(bar);
        auto* slider = qobject_cast<QSlider*>(plat::gadgetWidget(bar));
        const int wanted = slider ? std::min(step, slider->maximum()) : step;
        const bool slotTold = c.inUse && !c.ramp && before.slotLoco(c.loco) && wanted != before_ &&
                              !desk.slotHeld(controller) && !desk.trackBarEchoDropped(controller);
        const size_t from = desk.sentCount();
        Step::run(before, desk);
        if (told && !sentOne(desk, from, {'r', 0, address}))
            RC_FAIL("the speed of " + c.loco + " on controller " + std::to_string(controller) +
                    " was not reported to the server");
        if (slotTold && !sentSlotSpeed(desk, from))
            RC_FAIL("the speed of the slot loco " + c.loco + " on controller " + std::to_string(controller) +
                    " was not sent to the server");
    }
    // A speed command of a slot ("r", a decoder system, 4).
    static bool sentSlotSpeed(const Desk& desk, size_t from) {
        for (const Msg& msg : desk.sentFrom(from))
            if (msg[0] == 'r' && msg[1] != 0 && msg[2] == 4) return true;
        return false;
    }
    void show(std::ostream& os) const override { os << "Speed(" << controller << ", " << step << ")"; }
};

// The user ticks a controller's ramp option, chooses a step and clicks the step display: the
// loco ramps there, one step per due time.
struct RampTo : Step {
    explicit RampTo(const Model& m) : controller(anyController(m)), step(*rc::gen::inRange(0, 32)) {}
    int controller, step;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.controllers.count(controller) != 0); }
    void apply(Model& m) const override {
        Model::Controller& c = m.controllers[controller];
        c.ramp = true;
        if (c.inUse) m.rampAddresses.insert(m.address(c.loco));
        if (c.inUse && m.slotLoco(c.loco)) m.slotRamp = true;
    }
    void allow(const Model& m, Allowed& a) const override {
        const Model::Controller& c = m.controllers.at(controller);
        if (c.inUse) allowLoco(m, c.loco, a);
    }
    void act(const Model& m, Desk& desk) const override {
        if (!m.controllers.at(controller).ramp)
            wincheck::clickGadget(Desk::controllerGadgetOf(controller, 11));
        desk.settle();
        Desk::setSpeed(controller, step);
        desk.settle();
        QTest::mouseClick(plat::windowClientWidget(kReglerFensterBasis + controller), Qt::LeftButton,
                          Qt::NoModifier, QPoint(50, 60));
    }
    void show(std::ostream& os) const override { os << "RampTo(" << controller << ", " << step << ")"; }
};

// The user closes a controller: its loco is let go and the server told.
struct CloseController : Step {
    explicit CloseController(const Model& m) : controller(anyController(m)) {}
    int controller;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.controllers.count(controller) != 0); }
    void apply(Model& m) const override {
        m.closed[controller] = m.controllers[controller];
        m.controllers.erase(controller);
    }
    void allow(const Model&, Allowed& a) const override { a.anyLocoMessage = true; }
    void act(const Model&, Desk&) const override { wincheck::closeBox(kReglerFensterBasis + controller); }
    void show(std::ostream& os) const override { os << "CloseController(" << controller << ")"; }
};

// The user moves a controller's window.
struct MoveController : Step {
    explicit MoveController(const Model& m)
        : controller(anyController(m)), x(*rc::gen::inRange(100, 600)), y(*rc::gen::inRange(150, 400)) {}
    int controller, x, y;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.controllers.count(controller) != 0); }
    void apply(Model& m) const override {
        Model::Controller& c = m.controllers[controller];
        c.moved = true;
        c.x = x;
        c.y = y;
    }
    void act(const Model&, Desk&) const override { plat::moveWindow(kReglerFensterBasis + controller, x, y); }
    void show(std::ostream& os) const override {
        os << "MoveController(" << controller << ", " << x << ", " << y << ")";
    }
};

// The server echoes a loco's byte (the loco's own report): a controller holding it waits 500 ms
// before it reports the loco itself. The server reports the locos in operation: two echoes in
// three are of a loco a controller drives, when there is one.
struct EchoLoco : Step {
    explicit EchoLoco(const Model& m) : address(echoedAddress(m)) {}
    static int echoedAddress(const Model& m) {
        std::vector<int> driven;
        for (const auto& [n, c] : m.controllers)
            if (c.inUse) driven.push_back(m.address(c.loco));
        if (!driven.empty() && *rc::gen::inRange(0, 3) != 0) return *rc::gen::elementOf(driven);
        return *rc::gen::elementOf(std::vector<int>{3, 5, 7, 9, 12, 14});
    }
    int address;
    int value = *rc::gen::inRange(0, 128);
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk) const override {
        desk.echoAt[address] = plat::msLineRead();
        desk.peer().sendLocoSx1(address, value);
    }
    void show(std::ostream& os) const override { os << "EchoLoco(" << address << ", " << value << ")"; }
};

// The user clicks a part of signal 1, which has no address: the desk shows the new aspect and
// tells the server, unless the server has just sent that signal's aspect itself or holds that
// aspect already (a whole redraw, as after a layout read, shows an address-less signal at 0).
struct ClickSignal : Step {
    int part = *rc::gen::inRange(1, 3);
    void apply(Model&) const override {}
    void allow(const Model&, Allowed& a) const override { a.signalAspect = true; }
    void act(const Model&, Desk& desk) const override {
        RC_ASSERT(desk.clickObject(ObjektTypSignal, 1, part));
    }
    void run(const Model& before, Desk& desk) const override {
        const int vorher = SignalTabelle[1].bild;
        const size_t from = desk.sentCount();
        const bool held = desk.signalEchoed && plat::msLineRead() < desk.signalEchoAt + 300;
        Step::run(before, desk);
        const int bild = SignalTabelle[1].bild;
        const bool told = sentOne(desk, from, {'J', bild});
        if (bild != vorher && !held && bild != desk.serverAspect && !told)
            RC_FAIL("signal 1's aspect " + std::to_string(bild) + " was not reported");
        if (told) desk.serverAspect = bild;
    }
    void show(std::ostream& os) const override { os << "ClickSignal(" << part << ")"; }
};

// The server sends signal 1's aspect.
struct ServerAspect : Step {
    int aspect = *rc::gen::inRange(0, 4);
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk) const override {
        desk.signalEchoAt = plat::msLineRead();
        desk.signalEchoed = true;
        desk.serverAspect = aspect;
        desk.peer().sendObject('J', 1, aspect);
    }
    void show(std::ostream& os) const override { os << "ServerAspect(" << aspect << ")"; }
};

// ---------------------------------------------------------------------------------------------
// Timetables and a sequence waiting for a typed loco name
// ---------------------------------------------------------------------------------------------

// Two timetables, each with a sequence 4 (the one that waits for a typed name).
const char* const kTimetables[2] = {"Fahrplan/Eins.fp3", "Fahrplan/Zwei.fp3"};

void writeTimetables() {
    plat::writeLines(kTimetables[0],
                     {" 4,     0,,H,Vier,,,,,,,0,0,,0,0,", " 4,     1,,B,anfordern,Blk,=G1,,,,,0,0,,5,111,"});
    plat::writeLines(kTimetables[1], {" 4,     0,,H,Neu,,,,,,,0,0,,0,0,", " 2,     0,,H,Zwei,,,,,,,0,0,,0,0,",
                                      " 4,     1,,B,anfordern,Blk,=G1,,,,,0,0,,5,111,"});
}

// Window 11 asks exactly while sequence 4 of the loaded timetable waits for a typed name, and
// the desk's wait is that sequence's.
void checkLocoNameWait(const Model& m) {
    if (plat::windowExists(kSequenzLoknameFenster) != (m.nameWait == 1))
        RC_FAIL(
            std::string("window 11 is ") + (m.nameWait == 1 ? "closed" : "open") +
            (m.nameWait == 1 ? " while sequence 4 waits for a name" : " while no sequence waits for a name"));
    if (LoknameTastaturSequenz.load() != (m.nameWait != 0 ? 4 : 0))
        RC_FAIL("the desk waits for a typed name for sequence " +
                std::to_string(LoknameTastaturSequenz.load()));
}

// The user loads a timetable by the menu. At times the runnable sequences were opened first and
// are looked at after the load (their boxes offer the sequences of the new timetable, and the two
// differ in sequence 2), and closed again.
struct LoadTimetable : Step {
    int timetable = *rc::gen::inRange(0, 2);
    bool runnableFirst = *rc::gen::arbitrary<bool>();
    void apply(Model& m) const override { m.nameWait = 0; }
    bool opensRunnable(const Model& m) const {
        return runnableFirst && !m.lists.count(kSequenzenAktivFenster);
    }
    void act(const Model& m, Desk& desk) const override {
        if (opensRunnable(m)) {
            Desk::openListWindow(kSequenzenAktivFenster);
            desk.settle();
        }
        desk.takeBoxes();
        desk.chooseTimetable(fs::absolute(kTimetables[timetable]).string());
        wincheck::chooseMenuItem(kHauptMenue, kMenueFahrplanLaden);
        // The chosen timetable is the loaded one before anything that follows from a load is
        // looked at: a load refused or failed is named as such, not by what it left behind.
        desk.settle();
        std::string shown = kTimetables[timetable];
        std::replace(shown.begin(), shown.end(), '/', '\\');
        const std::vector<std::string> boxes = desk.takeBoxes();
        if (FahrplanDateiName != shown || FahrplanGeladen != 1 || !boxes.empty())
            RC_FAIL("the desk did not load " + shown + ": it has \"" + FahrplanDateiName + "\"" +
                    (FahrplanGeladen == 1 ? "" : ", none loaded") +
                    (FahrplanLaeuft.load() ? ", its timetable running" : "") +
                    (boxes.empty() ? "" : ", it said \"" + boxes.front() + "\""));
    }
    void run(const Model& before, Desk& desk) const override {
        Step::run(before, desk);
        if (opensRunnable(before)) {
            Desk::closeListWindow(kSequenzenAktivFenster);
            desk.settle();
        }
    }
    void show(std::ostream& os) const override {
        os << "LoadTimetable(" << timetable << (runnableFirst ? ", the runnable sequences looked at" : "")
           << ")";
    }
};

// Sequence 4's running command waits for a loco name typed at the keyboard, as the command
// execution starts the wait: the sequence's state, the desk's wait and the key that opens
// window 11.
struct SequenceWaitsForName : Step {
    explicit SequenceWaitsForName(const Model& m) { RC_PRE(m.nameWait == 0); }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.nameWait == 0); }
    void apply(Model& m) const override { m.nameWait = 1; }
    void act(const Model&, Desk&) const override {
        SequenzTabelle[4].warteZustand = LoknameWartetAufTastatur;
        LoknameTastaturSequenz = 4;
        plat::postEvent({plat::EventKey, kHauptFenster, -1, plat::WmKeyDown, 254, 0});
    }
    void show(std::ostream& os) const override { os << "SequenceWaitsForName"; }
};

// The user chooses the first loco in window 11 and clicks OK: sequence 4 has its name.
struct ChooseSequenceLoco : Step {
    explicit ChooseSequenceLoco(const Model& m) { RC_PRE(m.nameWait == 1); }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.nameWait == 1); }
    void apply(Model& m) const override { m.nameWait = 2; }
    void act(const Model&, Desk&) const override {
        RC_ASSERT(plat::windowExists(kSequenzLoknameFenster));
        plat::setGadgetState(kSequenzLokCombo, 0);
        wincheck::clickGadget(kSequenzLokOk);
    }
    void run(const Model& before, Desk& desk) const override {
        Step::run(before, desk);
        if (SequenzTabelle[4].warteZustand != LoknameUebernommen || SequenzTabelle[4].getauschteLok.empty())
            RC_FAIL("sequence 4 did not get the chosen name");
        // The first row names the first loco of the list with a name.
        std::string first;
        for (const LokDaten& l : LokListe)
            if (first.empty()) first = l.name;
        if (SequenzTabelle[4].getauschteLok != first)
            RC_FAIL("the first loco of window 11 gave sequence 4 \"" + SequenzTabelle[4].getauschteLok +
                    "\", the list's first is \"" + first + "\"");
    }
    void show(std::ostream& os) const override { os << "ChooseSequenceLoco"; }
};

// ---------------------------------------------------------------------------------------------
// Typing into the fields of the open windows; the list windows opened and closed
// ---------------------------------------------------------------------------------------------

// The text fields a user types into: the tool bar's route combo and each open controller's loco
// field (a speed typed is the Speed action's).
std::vector<int> typingFields(const Model& m) {
    std::vector<int> fields = {kFahrstrassenCombo};
    for (const auto& [n, c] : m.controllers)
        fields.push_back(kReglerGadgetBasis + kReglerGadgetsJeRegler * n + 1);
    return fields;
}

// The user types a string (capitals, small letters, umlauts, a letter the files' code page lacks,
// digits, space, punctuation) into a text field of an open window, then clicks the diagram. Only
// the field changes; a loco field left with a name no loco has leaves its controller empty.
struct TypeIntoField : Step {
    int pick = *rc::gen::inRange(0, 1000);
    std::vector<int> keys =
        *rc::gen::container<std::vector<int>>(*rc::gen::inRange(1, 9), rc::gen::inRange(0, 17));
    static QString typed(const std::vector<int>& keys) {
        // It starts with a letter no loco's name starts with, so nothing completes it.
        const QString alphabet = QString::fromUtf8(
            "aBxXyYrRcC \xc3\xa4\xc3\x96\xc3\x9f\xc5\x82"
            "7.");
        QString t = QString::fromUtf8("\xc3\xa4");
        for (int k : keys) t += alphabet.at(k % alphabet.size());
        return t;
    }
    int field(const Model& m) const {
        const std::vector<int> f = typingFields(m);
        return f[static_cast<size_t>(pick) % f.size()];
    }
    int controller(const Model& m) const {
        const int offset = field(m) - kReglerGadgetBasis;
        return offset > 0 ? offset / kReglerGadgetsJeRegler : 0;
    }
    void allow(const Model& m, Allowed& a) const override {
        if (controller(m) > 0) a.anyLocoMessage = true;  // the loco given up
    }
    // A field the user cannot type into now (a controller's loco field while its ramp runs) is
    // left alone: the model follows what was typed.
    mutable bool typedIn = false;
    void apply(Model& m) const override {
        if (!typedIn) return;
        if (const int n = controller(m)) {
            m.controllers[n].loco = typed(keys).toStdString();
            m.assign(n);
        }
    }
    void act(const Model& m, Desk& desk) const override {
        const int gadget = field(m);
        desktyping::Field f;
        for (const desktyping::Field& k : desktyping::textFields(plat::gadgetWindow(gadget)))
            if (k.gadget == gadget) f = k;
        typedIn = f.widget != nullptr;
        if (!typedIn) return;
        desktyping::clearField(f);
        desk.settle();
        std::map<int, std::string> before;
        std::vector<int> windows = {kHauptFenster};
        for (const auto& [n, c] : m.controllers) windows.push_back(kReglerFensterBasis + n);
        windows.insert(windows.end(), m.lists.begin(), m.lists.end());
        // A running ramp moves its controller's speed field, track bar, step and speed texts and
        // tacho at any time: they are not the typing's.
        std::set<int> moving;
        for (const auto& [n, c] : m.controllers)
            for (int k : {2, 3, 4, 5, 33}) moving.insert(kReglerGadgetBasis + kReglerGadgetsJeRegler * n + k);
        const auto others = [gadget, windows, moving] {
            std::map<int, std::string> texts;
            for (int w : windows)
                for (int g : plat::windowGadgets(w))
                    if (g != gadget && !moving.count(g)) texts[g] = plat::gadgetText(g);
            return texts;
        };
        RC_ASSERT(desktyping::focus(f));
        before = others();
        desktyping::typeText(typed(keys));
        const std::vector<plat::Event> events = desktyping::takeEvents();
        const std::string reached = desktyping::keyOrCommand(events);
        if (!reached.empty()) RC_FAIL(reached);
        desktyping::giveBack(events);
        desk.settle();
        if (desktyping::fieldText(f) != guitest::keptOf(typed(keys)))
            RC_FAIL("the field holds \"" + desktyping::fieldText(f).toStdString() + "\"");
        for (const auto& [g, text] : others())
            if (before.count(g) && before.at(g) != text)
                RC_FAIL("gadget " + std::to_string(g) + " changed from \"" + before.at(g) + "\" to \"" +
                        text + "\"");
        Desk::leaveFields();
    }
    void show(std::ostream& os) const override {
        os << "TypeIntoField(" << pick << ", \"" << typed(keys).toStdString() << "\")";
    }
};

// The user opens or closes one of the list windows: the address usage list, the occupied blocks,
// the route window, the loco list (with the block dialog its clicks fill) and the timetable
// window.
struct ToggleListWindow : Step {
    // A closed window is opened more often than an open one is closed: every window gets to be
    // open while the other actions change its tables.
    explicit ToggleListWindow(const Model& m) {
        static const int all[] = {kAdressListeFenster,
                                  kBelegtListeFenster,
                                  kFahrstrasseFenster,
                                  kFahrstrassenListeFenster,
                                  kLokListeFenster,
                                  kBlockFenster,
                                  kFahrplanFenster,
                                  kSequenzAktionFenster,
                                  kSequenzenAktivFenster,
                                  kZaehlerFenster,
                                  kFlaggenFenster,
                                  kDoppeltraktionFenster,
                                  kGeschwindigkeitMessenFenster,
                                  kBusMonitorFenster,
                                  kAdressBeobachtungFenster,
                                  kBusListeFenster,
                                  kStellerFenster,
                                  kObjektProtokollFenster,
                                  kClientListeFenster,
                                  kHandreglerInfoFenster,
                                  kAnzeigeFenster,
                                  kTimerTastenFenster};
        int total = 0;
        for (const int w : all) total += m.lists.count(w) ? 1 : 6;
        int pick = *rc::gen::inRange(0, total);
        for (const int w : all) {
            pick -= m.lists.count(w) ? 1 : 6;
            if (pick < 0) {
                window = w;
                break;
            }
        }
    }
    int window = 0;
    // The route list opens from the route window, and closes with it.
    void checkPreconditions(const Model& m) const override {
        RC_PRE(window != kFahrstrassenListeFenster || m.lists.count(kFahrstrasseFenster) != 0);
        RC_PRE(window != kClientListeFenster || m.lists.count(kClientListeFenster) != 0);  // closed for good
    }
    void apply(Model& m) const override {
        if (!m.lists.erase(window)) {
            m.lists.insert(window);
        } else if (window == kFahrstrasseFenster) {
            m.lists.erase(kFahrstrassenListeFenster);
        } else if (window == kFahrplanFenster) {
            m.lists.erase(kSequenzAktionFenster);  // the action window closes with it
        }
    }
    void act(const Model& m, Desk&) const override {
        if (m.lists.count(window))
            Desk::closeListWindow(window);
        else
            Desk::openListWindow(window);
    }
    bool changesLocos() const override { return window == kLokListeFenster || window == kBlockFenster; }
    void run(const Model& before, Desk& desk) const override {
        Step::run(before, desk);
        Model after = before;
        apply(after);
        if (plat::windowExists(window) != (after.lists.count(window) != 0))
            RC_FAIL("window " + std::to_string(window) +
                    (plat::windowExists(window) ? " is open" : " is closed"));
    }
    void show(std::ostream& os) const override { os << "ToggleListWindow(" << window << ")"; }
};

// ---------------------------------------------------------------------------------------------
// Detectors, counters, flags, the block dialog and the controllers' own fields
// ---------------------------------------------------------------------------------------------

// Block 6's loco-number detector reports a loco entering or leaving (its status byte with the
// next sequence number, then the loco's decoder number).
struct DetectorReport : Step {
    bool entry = *rc::gen::arbitrary<bool>();
    int loco = *rc::gen::element(3, 5, 7, 9, 14, 44);
    void apply(Model&) const override {}
    void allow(const Model&, Allowed& a) const override { a.detector = true; }
    void act(const Model&, Desk& desk) const override {
        const int status = (entry ? 8 : 0) | (desk.nextDetectorSequence() << 5);
        desk.peer().sendBusData(kDetectorBus, kDetectorAddress + 1, status);
        desk.settle();
        desk.peer().sendBusData(kDetectorBus, kDetectorAddress + 2, loco);
    }
    void show(std::ostream& os) const override {
        os << "DetectorReport(" << (entry ? "entry" : "exit") << ", " << loco << ")";
    }
};

// The user double-clicks a block: the open block dialog shows it.
struct PickBlock : Step {
    int block = *rc::gen::inRange(1, 7);
    explicit PickBlock(const Model& m) { RC_PRE(m.lists.count(kBlockFenster) != 0); }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.lists.count(kBlockFenster) != 0); }
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk) const override {
        RC_ASSERT(desk.clickObject(ObjektTypBlock, block, 0, true));
    }
    void show(std::ostream& os) const override { os << "PickBlock(" << block << ")"; }
};

// The user names an address in a row of the open bit setter (its address list opened, the
// address chosen): the row, switched off, shows that address's bits, which the bus image alone
// keeps right from then on (no registration follows them), so a later change of the address
// shows whether the bit setter's view follows it.
struct NameBitSetterAddress : Step {
    int row = *rc::gen::inRange(1, 5);
    int address =
        *rc::gen::elementOf(std::vector<int>(std::begin(kOutsideAddresses), std::end(kOutsideAddresses)));
    explicit NameBitSetterAddress(const Model& m) { RC_PRE(m.lists.count(kStellerFenster) != 0); }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.lists.count(kStellerFenster) != 0); }
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk) const override {
        const int list = kStellerZeileErster + 3 + row;
        desk.chooseItem(list, address);
        if (plat::gadgetText(list) != std::to_string(address))
            RC_FAIL("row " + std::to_string(row) + "'s address list shows \"" + plat::gadgetText(list) +
                    "\"");
    }
    void show(std::ostream& os) const override {
        os << "NameBitSetterAddress(" << row << ", " << address << ")";
    }
};

// A timetable's counter or flag command sets a counter or a flag, as the command engine does it
// on the worker (a counter tells the window thread).
struct CounterOrFlagCommand : Step {
    bool counter = *rc::gen::arbitrary<bool>();
    int n = *rc::gen::element(1, 2, 12, 123, 255);
    // At and beyond the field's three digits, and the widest values a counter holds.
    int value = *rc::gen::weightedElement<int>(
        {{1, 0}, {1, 7}, {1, 999}, {2, 1000}, {2, 4711}, {1, -99}, {2, 2147483647}, {2, -2147483647 - 1}});
    void apply(Model&) const override {}
    void act(const Model&, Desk&) const override {
        const bool c = counter;
        const int nr = n, v = value;
        queueWorkerJob([c, nr, v] {
            if (c) {
                ZaehlerTabelle[static_cast<size_t>(nr)] = v;
                postMainWindowMessage(FensterMeldungZaehler, nr);
            } else {
                FlaggeTabelle[static_cast<size_t>(nr)] = v != 0 ? 1 : 0;
            }
        });
    }
    void show(std::ostream& os) const override {
        os << (counter ? "CounterCommand(" : "FlagCommand(") << n << ", " << value << ")";
    }
};

// The user clicks a flag's box in the open flags window: the flag follows.
struct ClickFlag : Step {
    int n = *rc::gen::element(1, 2, 12, 123, 255);
    explicit ClickFlag(const Model& m) { RC_PRE(m.lists.count(kFlaggenFenster) != 0); }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.lists.count(kFlaggenFenster) != 0); }
    void apply(Model&) const override {}
    void act(const Model&, Desk&) const override { wincheck::clickGadget(kFlaggeSchalterBasis + n); }
    void run(const Model& before, Desk& desk) const override {
        const int was = FlaggeTabelle[static_cast<size_t>(n)] != 0 ? 1 : 0;
        Step::run(before, desk);
        if ((FlaggeTabelle[static_cast<size_t>(n)] != 0 ? 1 : 0) == was)
            RC_FAIL("flag " + std::to_string(n) + " did not follow its box");
    }
    void show(std::ostream& os) const override { os << "ClickFlag(" << n << ")"; }
};

// The user stops a controller with its stop button (a slot loco's speeds are then held 3 s).
struct StopController : ControllerStep {
    using ControllerStep::ControllerStep;
    // Ctrl pressed since the last question (a window opened by its key) makes it a stop by a
    // ramp: the loco brakes step by step, whatever comes meanwhile.
    void apply(Model& m) const override {
        const Model::Controller& c = m.controllers.at(controller);
        if (c.inUse && m.address(c.loco) != 0) m.rampAddresses.insert(m.address(c.loco));
        if (c.inUse && m.slotLoco(c.loco)) m.slotRamp = true;
    }
    void act(const Model& m, Desk& desk) const override {
        const Model::Controller& c = m.controllers.at(controller);
        if (c.inUse && m.slotLoco(c.loco)) desk.slotStopAt[controller] = plat::msLineRead();
        wincheck::clickGadget(Desk::controllerGadgetOf(controller, 9));
    }
    void show(std::ostream& os) const override { os << "StopController(" << controller << ")"; }
};

// The user types a speed into a controller's speed field and leaves it: the loco gets that speed,
// never a number still being typed (the 1 of 12).
struct TypeSpeed : ControllerStep {
    explicit TypeSpeed(const Model& m) : ControllerStep(m), step(*rc::gen::element(4, 12, 17, 21, 31)) {}
    int step;
    void act(const Model&, Desk& desk) const override {
        auto* spin =
            qobject_cast<QAbstractSpinBox*>(plat::gadgetWidget(Desk::controllerGadgetOf(controller, 2)));
        RC_ASSERT(spin != nullptr);
        spin->setFocus();
        spin->selectAll();
        for (const QChar digit : QString::number(step)) {
            QTest::keyClicks(spin, QString(digit));
            desk.settle();  // the worker keeps up with every key
        }
        Desk::leaveFields();
        desk.speedTypedAt[controller] = plat::msLineRead();
    }
    void run(const Model& before, Desk& desk) const override {
        const Model::Controller& c = before.controllers.at(controller);
        const int address = before.address(c.loco);
        const size_t from = desk.sentCount();
        Step::run(before, desk);
        if (address == 0 || c.ramp) return;
        for (const Msg& msg : desk.sentFrom(from))
            if (msg[0] == 'r' && msg[1] == 0 && static_cast<uint8_t>(msg[2]) == address &&
                (static_cast<uint8_t>(msg[3]) & 31) != step)
                RC_FAIL("typing " + std::to_string(step) + " drove " + c.loco + " to step " +
                        std::to_string(static_cast<uint8_t>(msg[3]) & 31));
    }
    void show(std::ostream& os) const override { os << "TypeSpeed(" << controller << ", " << step << ")"; }
};

// The user types a delay into a controller's delay field.
struct TypeDelay : ControllerStep {
    explicit TypeDelay(const Model& m) : ControllerStep(m), delay(*rc::gen::element(0, 2, 9, 30)) {}
    int delay;
    void allow(const Model&, Allowed&) const override {}
    void act(const Model&, Desk&) const override {
        auto* spin =
            qobject_cast<QAbstractSpinBox*>(plat::gadgetWidget(Desk::controllerGadgetOf(controller, 12)));
        RC_ASSERT(spin != nullptr);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(delay));
        Desk::leaveFields();
    }
    void show(std::ostream& os) const override { os << "TypeDelay(" << controller << ", " << delay << ")"; }
};

// The user puts the slot loco on a controller and stops it, and a loco database arrives while
// the stop holds the loco's speeds: the controller takes the loco afresh, and the user's next
// speed goes to the server at once.
struct SlotLocoAcrossADatabase : ControllerStep {
    explicit SlotLocoAcrossADatabase(const Model& m)
        : ControllerStep(m), database(*rc::gen::inRange(0, kDatabaseCount)), step(*rc::gen::inRange(1, 32)) {
        RC_PRE(m.slotLoco(kSlotLoco.name));
    }
    int database, step;
    void checkPreconditions(const Model& m) const override {
        ControllerStep::checkPreconditions(m);
        RC_PRE(m.slotLoco(kSlotLoco.name));
    }
    void apply(Model& m) const override {
        m.controllers[controller].loco = kSlotLoco.name;
        m.assign(controller);
        DatabaseArrivesApply(m, database);
    }
    void allow(const Model& m, Allowed& a) const override {
        Model after = m;
        apply(after);
        allowDatabaseArrival(after, a);
        const Model::Controller& c = m.controllers.at(controller);
        if (c.inUse) allowLoco(m, c.loco, a);  // the loco it held before is let go
    }
    void act(const Model& m, Desk& desk) const override {
        if (m.controllers.at(controller).loco != kSlotLoco.name) {
            Desk::nameLoco(controller, kSlotLoco.name);
            desk.settle();
        }
        desk.slotStopAt[controller] = plat::msLineRead();
        // Ctrl pressed since the desk last asked would make this stop a ramp (a question about
        // Ctrl, as the desk's own, takes that up): the stop holds the slot loco's speeds.
        plat::ctrlKeyState();
        wincheck::clickGadget(Desk::controllerGadgetOf(controller, 9));
        desk.settle();
        desk.sendDatabase(database);
        desk.slotStopAt.clear();  // a database arrival ends the slot locos' holds
        desk.settle();
        sentBefore = desk.sentCount();
        Desk::setSpeed(controller, step);
    }
    void run(const Model& before, Desk& desk) const override {
        Step::run(before, desk);
        Model after = before;
        apply(after);
        const Model::Controller& c = after.controllers.at(controller);
        if (c.inUse && !c.ramp && after.slotLoco(c.loco) && !desk.trackBarEchoDropped(controller) &&
            !Speed::sentSlotSpeed(desk, sentBefore))
            RC_FAIL("the speed of the slot loco on controller " + std::to_string(controller) +
                    " was not sent to the server after the database came");
    }
    bool changesLocos() const override { return true; }
    void show(std::ostream& os) const override {
        os << "SlotLocoAcrossADatabase(" << controller << ", database " << database << ", step " << step
           << ")";
    }
    mutable size_t sentBefore = 0;
};

// While the worker lags behind (a reconnect attempt holds it), the user acts on a controller or
// the runnable sequences and closes the window at once; then the worker catches up. What the user
// set is what the desk keeps: the loco typed, the option ticked, the boxes taken over.
struct ActWhileTheWorkerLags : Step {
    // A typed name comes most often: its command carries the name from the field, which is gone
    // by the time the worker runs it.
    explicit ActWhileTheWorkerLags(const Model& m)
        : kind(*rc::gen::weightedElement<int>({{3, 0}, {1, 1}, {1, 2}})),
          controller(m.controllers.empty() ? 0 : anyController(m)),
          loco(*rc::gen::elementOf(allLocoNames())),
          option(*rc::gen::element(14, 32)),
          reopen(*rc::gen::arbitrary<bool>()),
          // Reopened, the first take-over changes something that must be kept.
          runnable(reopen ? !m.notRunnable.empty() : *rc::gen::arbitrary<bool>()),
          sequence(*rc::gen::inRange(1, 100)) {
        RC_PRE(kind == 2 || controller != 0);
    }
    int kind;  // 0 a loco typed, 1 an option ticked, then the controller closed; 2 window 3
    int controller;
    std::string loco;
    int option;
    // Window 3 reopened before the worker caught up, taken over again at once (no box touched)
    // and closed, and reopened once more and left open.
    bool reopen;
    bool runnable;  // window 3: every box ticked, or every box cleared and one ticked again
    int sequence;   // which of the boxes offered
    mutable int tickedBox = 0;
    // The box is a check box: a click on a ticked one clears it, and the desk must keep that too.
    mutable bool ticksTheBox = true;
    void checkPreconditions(const Model& m) const override {
        RC_PRE(kind == 2 || m.controllers.count(controller) != 0);
        RC_PRE(kind != 2 || m.lists.count(kSequenzenAktivFenster) == 0);
    }
    void apply(Model& m) const override {
        if (kind == 2) {
            m.notRunnable.clear();
            if (!runnable)
                for (int n = 1; n <= 99; ++n) m.notRunnable.insert(n);
            if (reopen) m.lists.insert(kSequenzenAktivFenster);
            return;
        }
        Model::Controller c = m.controllers[controller];
        if (kind == 0) c.loco = loco;
        m.closed[controller] = c;
        m.controllers.erase(controller);
    }
    void allow(const Model&, Allowed& a) const override {
        a.anyLocoMessage = true;
        a.slotLoco = true;
    }
    void act(const Model&, Desk& desk) const override {
        desk.holdWorker(true);
        if (kind == 2) {
            wincheck::chooseMenuItem(kHauptMenue, kKnopfSequenzenAktiv);
            desk.settle();
            RC_ASSERT(plat::windowExists(kSequenzenAktivFenster));
            // One click at a time, each handled by the window thread (the worker lags, not the
            // window thread).
            wincheck::clickGadget(runnable ? kSequenzStartAlleEin : kSequenzStartAlleAus);
            desk.settle();
            // Cleared, then one box the window offers ticked again (a sequence with a first
            // action): the take-over keeps that one sequence.
            tickedBox = 0;
            if (!runnable) {
                std::vector<int> offered;
                for (int n = 1; n <= 99; ++n)
                    if (plat::gadgetExists(kSequenzAktivBasis + n) &&
                        plat::gadgetEnabled(kSequenzAktivBasis + n))
                        offered.push_back(n);
                if (!offered.empty()) {
                    tickedBox = offered[static_cast<size_t>(sequence) % offered.size()];
                    wincheck::clickGadget(kSequenzAktivBasis + tickedBox);
                    desk.settle();
                }
            }
            for (int button : {kSequenzenUebernehmen, kSequenzenUebernehmen, kSequenzenSchliessen}) {
                wincheck::clickGadget(button);
                desk.settle();
            }
            for (int button : {0, kSequenzenUebernehmen, kSequenzenSchliessen, 0}) {
                if (!reopen) break;
                if (button == 0) {
                    wincheck::chooseMenuItem(kHauptMenue, kKnopfSequenzenAktiv);
                    desk.settle();
                    RC_ASSERT(plat::windowExists(kSequenzenAktivFenster));
                } else {
                    wincheck::clickGadget(button);
                    desk.settle();
                }
            }
        } else {
            if (kind == 0)
                Desk::nameLoco(controller, loco);
            else {
                ticksTheBox = plat::gadgetState(Desk::controllerGadgetOf(controller, option)) == 0;
                wincheck::clickGadget(Desk::controllerGadgetOf(controller, option));
            }
            desk.settle();
            wincheck::closeBox(kReglerFensterBasis + controller);
        }
        desk.settle();
        desk.holdWorker(false);
    }
    void run(const Model& before, Desk& desk) const override {
        Step::run(before, desk);
        if (kind == 2) {
            for (int n = 1; n <= 99; ++n) {
                Model after = before;
                apply(after);
                if ((SequenzAktivTabelle[n] != 0) != (after.notRunnable.count(n) == 0 || n == tickedBox))
                    RC_FAIL("sequence " + std::to_string(n) +
                            (SequenzAktivTabelle[n] ? " runs" : " does not run") + " after the take-over");
            }
            if (plat::windowExists(kSequenzenAktivFenster) != reopen)
                RC_FAIL(std::string("window 3 reopened is ") +
                        (plat::windowExists(kSequenzenAktivFenster) ? "open" : "closed") +
                        " after the earlier take-over ran");
            return;
        }
        const ReglerDaten& r = ReglerTabelle[controller];
        if (kind == 0 && r.lokName != loco)
            RC_FAIL("controller " + std::to_string(controller) + " keeps \"" + r.lokName +
                    "\", the user typed \"" + loco + "\"");
        if (kind == 1 && ((option == 14 ? r.funktionOption : r.tachoOption) != 0) != ticksTheBox)
            RC_FAIL("controller " + std::to_string(controller) + " lost the option " +
                    (ticksTheBox ? "ticked" : "cleared") + " before it closed");
    }
    void show(std::ostream& os) const override {
        if (kind == 2)
            os << "ActWhileTheWorkerLags(runnable boxes "
               << (runnable ? std::string("ticked") : "cleared but one (" + std::to_string(sequence) + ")")
               << " and taken over, window closed"
               << (reopen ? ", reopened, taken over, closed, reopened" : "") << ")";
        else if (kind == 0)
            os << "ActWhileTheWorkerLags(controller " << controller << " given " << loco << ", closed)";
        else
            os << "ActWhileTheWorkerLags(controller " << controller << " box " << option
               << " clicked, closed)";
    }
};

// The user clicks a turnout right after the loco database arrived, before the desk took the
// arrival up: the click is handled after it.
struct ClickBehindADatabase : Step {
    int database = *rc::gen::inRange(0, kDatabaseCount);
    int turnout = *rc::gen::inRange(1, 4);
    void apply(Model& m) const override {
        DatabaseArrivesApply(m, database);
        m.switchTurnout(turnout);
    }
    void allow(const Model& m, Allowed& a) const override {
        Model after = m;
        DatabaseArrivesApply(after, database);
        allowDatabaseArrival(after, a);
        if (const TurnoutDef* t = m.turnout(turnout)) a.busAddresses.insert(t->address);
    }
    void act(const Model&, Desk& desk) const override {
        desk.sendDatabase(database, [&desk, this] {
            // The arrival's message waits in the main loop's queue; the click comes behind it.
            RC_ASSERT(desk.clickObject(ObjektTypWeiche, turnout));
        });
        desk.slotStopAt.clear();
    }
    bool changesLocos() const override { return true; }
    void show(std::ostream& os) const override {
        os << "ClickBehindADatabase(" << database << ", turnout " << turnout << ")";
    }
};

// The user switches a function of a controller's loco on the keypad: mode 1 and the controller's
// digit choose it, mode 2 and a digit switch F1 to F8. The button and the loco's function byte
// agree, and the server is told what changed.
struct KeypadFunction : Step {
    explicit KeypadFunction(const Model& m)
        : controller(anyController(m)), function(*rc::gen::inRange(1, 9)), presses(*rc::gen::inRange(1, 3)) {}
    int controller, function;
    int presses;  // the function key pressed once, or twice (on and off again)
    void checkPreconditions(const Model& m) const override { RC_PRE(m.controllers.count(controller) != 0); }
    void apply(Model&) const override {}
    void allow(const Model& m, Allowed& a) const override {
        const Model::Controller& c = m.controllers.at(controller);
        // The function byte on address + 1, and the loco's report that carries it.
        if (c.inUse && m.address(c.loco) != 0)
            a.busAddresses.insert({m.address(c.loco), m.address(c.loco) + 1});
        if (c.inUse && m.slotLoco(c.loco)) a.slotLoco = true;
    }
    // A key of the keypad pressed and let go: its report, then the report of no key.
    static void press(int byte, int value) {
        std::vector<uint8_t> report(7, 0);
        report[static_cast<size_t>(byte)] = static_cast<uint8_t>(value);
        keypadReport(report);
        keypadReport(std::vector<uint8_t>(7, 0));
    }
    // Digits 1 to 10 as the keypad's report bytes give them.
    static void digit(int d) {
        static const int bytes[11][2] = {{0, 0}, {1, 4}, {1, 8}, {1, 16}, {1, 64}, {1, 128},
                                         {2, 1}, {2, 4}, {2, 8}, {2, 16}, {2, 128}};
        press(bytes[d][0], bytes[d][1]);
    }
    void act(const Model& m, Desk& desk) const override {
        const Model::Controller& c = m.controllers.at(controller);
        press(3, 2);  // mode 1
        digit(controller);
        desk.settle();
        press(3, 4);  // mode 2: functions, F1 to F8 unless the range was switched
        desk.settle();
        const int address = m.address(c.loco);
        const bool switches = c.inUse && address != 0 && TastaturFunktionsbereich == 1 &&
                              ReglerAdresskonfliktPruefenPr(controller, 20) != 0 && !desk.workerHeld();
        for (int p = 0; p < presses; ++p) {
            const size_t from = desk.sentCount();
            const int was = address != 0 ? busByte(0, address + 1) : 0;
            digit(function);
            desk.settle();
            if (!switches) continue;
            const int button = plat::gadgetState(Desk::controllerGadgetOf(controller, 15 + function));
            const int now = busByte(0, address + 1), bit = (now >> (function - 1)) & 1;
            if (button != bit)
                RC_FAIL("F" + std::to_string(function) + " of controller " + std::to_string(controller) +
                        " shows " + std::to_string(button) + ", the loco's function byte has " +
                        std::to_string(bit));
            if (now != was && !sentOne(desk, from, {20, address + 1, now}))
                RC_FAIL("F" + std::to_string(function) +
                        " switched on the keypad was not reported to the server");
        }
    }
    void show(std::ostream& os) const override {
        os << "KeypadFunction(" << controller << ", F" << function << (presses == 2 ? ", twice" : "") << ")";
    }
};

// The user takes window 10 over (opened first when it is closed): its sets are checked against
// the database, and the window closes when nothing was wrong. A set whose lead the database lacks
// is switched off; a follower it lacks stops following. Before it, a database may arrive while
// the window is open (mostly one that lacks the lead or the follower: the window cannot show
// them), and the user may choose a loco for set 2: the take-over takes the loco chosen and keeps
// every name the user left alone.
struct TakeOverMultipleTraction : Step {
    int arrival = *rc::gen::weightedElement<int>({{1, -1}, {1, 0}, {1, 1}, {3, 2}, {3, 3}, {1, 4}});
    int combo = *rc::gen::inRange(0, 3);   // none, set 2's lead or its first coupled loco
    int pick = *rc::gen::inRange(0, 100);  // which of the combo's items
    // The combo's items are " " and the locos of the database the user sees.
    const std::vector<LocoDef>& locos(const Model& m) const {
        return kDatabases[arrival >= 0 ? arrival : m.database];
    }
    size_t item(const Model& m) const { return static_cast<size_t>(pick) % (locos(m).size() + 1); }
    std::string chosen(const Model& m) const {
        return item(m) == 0 ? std::string() : locos(m)[item(m) - 1].name;
    }
    void apply(Model& m) const override {
        if (combo > 0) m.setLocos[2][static_cast<size_t>(combo)] = chosen(m);
        if (arrival >= 0) DatabaseArrivesApply(m, arrival);
        if (!m.loco(kLead)) m.setActive = false;
        if (!m.loco(kFollower)) m.followerFollows = false;
        m.lists.erase(kDoppeltraktionFenster);
    }
    void allow(const Model& m, Allowed& a) const override {
        a.slotLoco = true;
        if (arrival < 0) return;
        Model after = m;
        apply(after);
        allowDatabaseArrival(after, a);
    }
    void act(const Model& m, Desk& desk) const override {
        if (!m.lists.count(kDoppeltraktionFenster)) {
            Desk::openListWindow(kDoppeltraktionFenster);
            desk.settle();
        }
        RC_ASSERT(plat::windowExists(kDoppeltraktionFenster));
        if (arrival >= 0) {
            desk.sendDatabase(arrival);
            desk.slotStopAt.clear();  // a database arrival ends the slot locos' holds
            desk.settle();
        }
        if (combo > 0) {
            const int gadget = multipleTractionLocoCombos()[static_cast<size_t>(4 + combo - 1)];
            desk.chooseItem(gadget, static_cast<int>(item(m)));
            if (plat::trimBlanks(plat::gadgetText(gadget)) != chosen(m))
                RC_FAIL("set 2's combo shows \"" + plat::gadgetText(gadget) + "\", the user chose \"" +
                        chosen(m) + "\"");
        }
        wincheck::clickGadget(kDoppeltraktionUebernehmen);
    }
    bool changesLocos() const override { return arrival >= 0; }
    void show(std::ostream& os) const override {
        os << "TakeOverMultipleTraction(";
        if (arrival >= 0) os << "database " << arrival << " arrives, ";
        if (combo > 0)
            os << "set 2's " << (combo == 1 ? "lead" : "loco 2") << " chosen (item " << pick << "), ";
        os << "taken over)";
    }
};

// The next action, weighted by what it leads to: holds and due times are set by the server's
// echoes and aspects and judged by the user's speeds and clicks after the counter jumped, so
// those come more often than the actions that change the scene.
std::function<rc::Gen<std::shared_ptr<const rc::state::Command<Model, Desk>>>(const Model&)> nextAction() {
    using rc::state::gen::execOneOfWithArgs;
    return [](const Model& m) {
        using G = rc::Gen<std::shared_ptr<const rc::state::Command<Model, Desk>>>;
        // What changes the tables of an open window comes more often while it is open: every view
        // gets to show a change of its table.
        const auto open = [&m](std::initializer_list<int> windows) {
            for (int w : windows)
                if (m.lists.count(w)) return true;
            return false;
        };
        // Each action's choices (which turnout, database, step, jump) come from their whole
        // ranges: under the sequence's size a range is cut to its first part (three of five
        // databases were never sent).
        const size_t routeViews =
            open({kFahrstrasseFenster, kFahrstrassenListeFenster, kAdressListeFenster}) ? 4 : 1;
        const size_t locoViews = open({kLokListeFenster, kBlockFenster, kGeschwindigkeitMessenFenster,
                                       kDoppeltraktionFenster, kAdressListeFenster}) ||
                                         m.nameWait == 1
                                     ? 4
                                     : 2;
        const size_t timetableViews =
            open({kFahrplanFenster, kSequenzAktionFenster, kSequenzenAktivFenster}) ? 4 : 1;
        const size_t detectorViews = open({kBelegtListeFenster}) ? 5 : 1;
        const size_t tableCommands = open({kZaehlerFenster, kFlaggenFenster}) ? 5 : 1;
        // Window 11 opens only while a sequence waits for a name: the wait comes often enough
        // for the window to be open within CI's count, and is answered while it is.
        const size_t nameWaits = m.nameWait == 0 ? 3 : 0, nameAnswers = m.nameWait == 1 ? 3 : 0;
        return rc::gen::resize(
            rc::kNominalSize,
            rc::gen::weightedOneOf<std::shared_ptr<const rc::state::Command<Model, Desk>>>({
                {routeViews, G(execOneOfWithArgs<OpenLayout>()(m))},
                {2, G(execOneOfWithArgs<ClickTurnout>()(m))},
                {1, G(execOneOfWithArgs<ClickButton>()(m))},
                {open({kBlockFenster, kStellerFenster}) ? 4u : 2u, G(execOneOfWithArgs<OutsideChange>()(m))},
                {locoViews, G(execOneOfWithArgs<DatabaseArrives>()(m))},
                {4, G(execOneOfWithArgs<Jump>()(m))},
                {2, G(execOneOfWithArgs<SwitchLanguage>()(m))},
                {1, G(execOneOfWithArgs<OpenController>()(m))},
                {1, G(execOneOfWithArgs<AssignLoco>()(m))},
                {3, G(execOneOfWithArgs<Speed>()(m))},
                {1, G(execOneOfWithArgs<RampTo>()(m))},
                {1, G(execOneOfWithArgs<CloseController>()(m))},
                {1, G(execOneOfWithArgs<MoveController>()(m))},
                {3, G(execOneOfWithArgs<EchoLoco>()(m))},
                {3, G(execOneOfWithArgs<ClickSignal>()(m))},
                {2, G(execOneOfWithArgs<ServerAspect>()(m))},
                {timetableViews, G(execOneOfWithArgs<LoadTimetable>()(m))},
                {nameWaits, G(execOneOfWithArgs<SequenceWaitsForName>()(m))},
                {nameAnswers, G(execOneOfWithArgs<ChooseSequenceLoco>()(m))},
                {1, G(execOneOfWithArgs<TypeIntoField>()(m))},
                {10, G(execOneOfWithArgs<ToggleListWindow>()(m))},
                {detectorViews, G(execOneOfWithArgs<DetectorReport>()(m))},
                {2, G(execOneOfWithArgs<PickBlock>()(m))},
                {tableCommands, G(execOneOfWithArgs<CounterOrFlagCommand>()(m))},
                {1, G(execOneOfWithArgs<ClickFlag>()(m))},
                {open({kStellerFenster}) ? 3u : 0u, G(execOneOfWithArgs<NameBitSetterAddress>()(m))},
                {1, G(execOneOfWithArgs<StopController>()(m))},
                {3, G(execOneOfWithArgs<TypeSpeed>()(m))},
                {1, G(execOneOfWithArgs<TypeDelay>()(m))},
                {3, G(execOneOfWithArgs<ActWhileTheWorkerLags>()(m))},
                {1, G(execOneOfWithArgs<ClickBehindADatabase>()(m))},
                {2, G(execOneOfWithArgs<SlotLocoAcrossADatabase>()(m))},
                {2, G(execOneOfWithArgs<KeypadFunction>()(m))},
                {open({kDoppeltraktionFenster}) ? 3u : 1u,
                 G(execOneOfWithArgs<TakeOverMultipleTraction>()(m))},
            }));
    };
}

// Up to 60 steps a sequence: a start (the desk's start-up, the log-in, the windows) costs as much
// as twenty steps, so fewer, longer sequences reach as far for less.
constexpr int kStepsAtMost = 60;
RC_GTEST_PROP(DeskSequences, WhatTheDeskDoesIsWhatWasAskedFor, ()) {
    Desk desk;
    const bool databaseAfterTheLogIn = *rc::gen::arbitrary<bool>();
    // About half the list windows open at the start, the others are opened by the steps: each
    // open window makes every pass of the desk dearer, and opening all of them made the start
    // most of the test's time. The route list opens from the route window.
    std::vector<int> atStart;
    for (const int w : kListWindowsAtStart)
        if (*rc::gen::arbitrary<bool>() &&
            (w != kFahrstrassenListeFenster ||
             std::find(atStart.begin(), atStart.end(), kFahrstrasseFenster) != atStart.end()))
            atStart.push_back(w);
    bool started = false;
    try {
        started = desk.start(0, databaseAfterTheLogIn, atStart);
    } catch (const rc::detail::CaseResult& r) {
        // Written here: a failure that the report's rerun does not repeat would say nothing.
        std::cerr << "the desk's start failed: " << r.description << "\n";
        throw;
    }
    if (!started) {
        std::cerr << "the desk did not start: " << desk.startFailure() << "\n";
        RC_FAIL("the desk did not start: " + desk.startFailure());
    }
    const auto commands =
        *rc::gen::resize(kStepsAtMost, rc::state::gen::commands(Model(atStart), nextAction()));
    Model model(atStart);
    runningSteps.clear();
    if (getenv("DESKSEQ_TRACE")) {
        std::cerr << "sequence with the windows";
        for (const int w : atStart) std::cerr << " " << w;
        std::cerr << " open\n";
    }
    try {
        rc::state::runAll(commands, model, desk);
    } catch (const rc::detail::CaseResult& r) {
        // RapidCheck runs the smallest failing sequence once more for its report; a failure that
        // does not come again there is reported as "no exceptions thrown". The first failure of
        // the run is written here, so that such a report still says what failed and where.
        static bool written = false;
        if (!written) {
            std::cerr << "first failure, at step " << runningSteps.size() << ": " << r.description
                      << (databaseAfterTheLogIn ? "\nthe desk fetched its database after the log-in" : "")
                      << "\nafter the steps:\n";
            for (const std::string& s : runningSteps) std::cerr << "   " << s << "\n";
        }
        written = true;
        throw;
    }
}

// The sequences of this run reached every window of the desk that shows a table or a record, so
// that the check after every step saw each of their views (or lists that no view follows). The
// settings window is the server sequences'; the clocks show no table.
TEST(DeskSequenceReach, TheSequencesOpenEveryWindowThatShowsATable) {
    if (windowsSeenOpen.empty()) GTEST_SKIP() << "runs after the sequences, in the same run";
    const int windows[] = {kHauptFenster,
                           kAdressListeFenster,
                           kFahrstrasseFenster,
                           kSequenzenAktivFenster,
                           kClientListeFenster,
                           kMeldungFenster,
                           kBlockFenster,
                           kFahrplanFenster,
                           kBusListeFenster,
                           kAnzeigeFenster,
                           kDoppeltraktionFenster,
                           kSequenzLoknameFenster,
                           kBusMonitorFenster,
                           kSequenzAktionFenster,
                           kAdressBeobachtungFenster,
                           kStellerFenster,
                           kFahrstrassenListeFenster,
                           kTimerTastenFenster,
                           kFlaggenFenster,
                           kZaehlerFenster,
                           kBelegtListeFenster,
                           kHandreglerInfoFenster,
                           kGeschwindigkeitMessenFenster,
                           kObjektProtokollFenster,
                           kLokListeFenster,
                           kReglerFensterBasis + 1};
    for (const int w : windows) EXPECT_TRUE(windowsSeenOpen.count(w)) << "window " << w << " was never open";
}

// ---------------------------------------------------------------------------------------------
// Every sequence starts from the same desk
// ---------------------------------------------------------------------------------------------

// What a sequence could find left of the one before: the open windows, the bus image, the
// lists of jobs, holds, ramps, writes and log-ins, the controllers and the waits.
std::string deskFingerprint() {
    std::ostringstream f;
    f << "windows";
    for (int w = 0; w < 4000; ++w)
        if (plat::windowExists(w)) f << " " << w;
    f << "\nbus0";
    for (int a = 0; a < 112; ++a) f << " " << busByte(0, a);
    f << "\nramps " << BeschleunigungListe.size() << " commands " << commandListLength() << "/"
      << waitingCommandCount() << " writes " << busWritesPending() << " holds " << TasterZeitListe.size()
      << " log-ins " << ServerAnmeldeListe.size() << " name wait " << LoknameTastaturSequenz.load()
      << " port " << ComZustandLetzter.load() << "\ncounter at its start " << (plat::msLineRead() < 120000)
      << "\ncontrollers " << RegMask << "/" << RegMask1;
    for (int n = 1; n <= 3; ++n)
        f << " [" << int(ReglerTabelle[n].belegt) << " " << ReglerTabelle[n].lokName << " "
          << ReglerTabelle[n].adresse << "]";
    f << "\nbuttons";
    for (int n = 1; n <= 3; ++n) f << " " << int(TasterTabelle[static_cast<size_t>(n)].zustand);
    f << "\nsets";
    for (int n = 1; n <= 2; ++n)
        f << " [" << int(DoppeltraktionTabelle[n].aktiv) << " " << DoppeltraktionTabelle[n].fuehrungsAdresse
          << " " << DoppeltraktionTabelle[n].lokIndex[1] << "]";
    return f.str();
}

// A desk that lived through a busy sequence is, once started again, the desk the first start
// gave: a sequence (and so a shrunk counterexample) fails or passes on its own.
TEST(DeskSequenceStart, EverySequenceStartsFromTheSameDesk) {
    std::string first;
    {
        Desk desk;
        ASSERT_TRUE(desk.start()) << desk.startFailure();
        first = deskFingerprint();
        wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
        desk.settle();
        wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
        desk.settle();
        Desk::nameLoco(2, "BR 150 091");
        desk.settle();
        ASSERT_TRUE(desk.clickObject(ObjektTypTaster, 2));
        desk.settle();
        desk.peer().sendBusData(0, 20, 5);
        desk.settle();
        desk.sendDatabase(3);
        desk.settle();
        wincheck::clickGadget(Desk::controllerGadgetOf(1, 11));
        desk.settle();
        Desk::setSpeed(1, 25);
        desk.settle();
        QTest::mouseClick(plat::windowClientWidget(kReglerFensterBasis + 1), Qt::LeftButton, Qt::NoModifier,
                          QPoint(50, 60));
        desk.settle();
        Desk::jumpTo(plat::msLineRead() + (uint64_t{1} << 31) + 200);
        desk.settle();
        Model m;
        SequenceWaitsForName(m).act(m, desk);
        desk.settle();
    }
    Desk desk;
    ASSERT_TRUE(desk.start()) << desk.startFailure();
    EXPECT_EQ(deskFingerprint(), first);
}

// A whole run with the counter started a minute before 2^31, and again before 2^32 (a start on a
// loaded machine may take seconds, and the log-in must come before the boundary): the log-in, a
// controller's speed after the server's echo, a push-button's hold, a signal's aspect, the model
// clock and the link's watchdog all go on across the boundary.
class DeskWholeRun : public ::testing::TestWithParam<uint64_t> {};

TEST_P(DeskWholeRun, GoesOnAcrossTheCountersBoundary) {
    const uint64_t boundary = GetParam();
    Desk desk;
    // The list windows have nothing to do with the counter: the run goes on without them.
    ASSERT_TRUE(desk.start(boundary - 60000, false, {})) << desk.startFailure();
    ASSERT_LT(plat::msLineRead(), boundary - 1000);
    const auto sent = [&](size_t from, std::vector<int> head) {
        for (const Msg& m : desk.sentFrom(from)) {
            bool same = true;
            for (size_t i = 0; i < head.size() && same; ++i) same = static_cast<uint8_t>(m[i]) == head[i];
            if (same) return true;
        }
        return false;
    };

    // Controller 1 takes "BR 150 091" (address 5); the model clock runs with the timetable.
    wincheck::clickToolBarButton(kToolbar, kKnopfReglerOeffnen);
    desk.settle();
    Desk::nameLoco(1, "BR 150 091");
    desk.settle();
    ASSERT_NE(ReglerTabelle[1].belegt, 0);
    Modelluhr = {10, {}, 14, 47, 29, 1, 0, 0, 0};
    UhrLaeuft = 1;
    pressToolbarButton(kKnopfFahrplan, true);
    desk.settle();

    // Just before the boundary: the server echoes the loco, push-button 2 (500 ms hold) is
    // clicked, signal 1 is set and the server sends it back. The clock stands meanwhile, so that
    // a loaded machine's slow steps never run the button's hold out before the boundary.
    Desk::jumpTo(boundary - 200);
    std::optional<testclock::HeldClock> held;
    held.emplace();
    desk.peer().sendLocoSx1(5, 0);
    desk.settle();
    ASSERT_TRUE(desk.clickObject(ObjektTypTaster, 2));
    desk.settle();
    ASSERT_NE(TasterTabelle[2].zustand, 0);
    const int aspect = SignalTabelle[1].bild;
    size_t from = desk.sentCount();
    ASSERT_TRUE(desk.clickObject(ObjektTypSignal, 1, 1));
    desk.settle();
    ASSERT_NE(SignalTabelle[1].bild, aspect);
    EXPECT_TRUE(sent(from, {'J', SignalTabelle[1].bild}));
    desk.peer().sendObject('J', 1, aspect);
    desk.settle();
    const ModelClock before = Modelluhr;

    // Two seconds past it.
    held.reset();
    Desk::jumpTo(boundary + 2000);
    desk.settle();
    EXPECT_TRUE(ServerVerbunden.load());
    EXPECT_EQ(TasterTabelle[2].zustand, 0);
    EXPECT_EQ((busByte(0, 40) >> 1) & 1, 0);
    EXPECT_NE(Modelluhr.hours * 3600 + Modelluhr.minutes * 60 + Modelluhr.seconds,
              before.hours * 3600 + before.minutes * 60 + before.seconds);
    from = desk.sentCount();
    Desk::setSpeed(1, 7);
    desk.settle();
    EXPECT_TRUE(sent(from, {'r', 0, 5}));
    from = desk.sentCount();
    ASSERT_TRUE(desk.clickObject(ObjektTypSignal, 1, 1));
    desk.settle();
    EXPECT_TRUE(sent(from, {'J', SignalTabelle[1].bild}));

    // And on for a while: the watchdog keeps the link, the clock goes on.
    // The steps since the last jump ran on the counter: on a loaded machine it may stand past
    // boundary + 4000 already, and a jump back would put the clock's next tick ahead of it.
    const ModelClock later = Modelluhr;
    Desk::jumpTo(std::max(boundary + 4000, plat::msLineRead() + 1000));
    desk.settle();
    EXPECT_TRUE(ServerVerbunden.load());
    EXPECT_NE(Modelluhr.hours * 3600 + Modelluhr.minutes * 60 + Modelluhr.seconds,
              later.hours * 3600 + later.minutes * 60 + later.seconds);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, DeskWholeRun, ::testing::Values(uint64_t{1} << 31, uint64_t{1} << 32));

}  // namespace deskseq

RXV_GUI_TEST_MAIN
