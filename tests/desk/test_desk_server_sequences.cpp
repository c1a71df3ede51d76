// The desk against its server in random sequences: the server tells states, sends garbage, drops
// the link without a word, stops and starts again with states changed meanwhile, holds back its
// answer to a slot log-in until after a drop, switches the track power, and cuts a layout download
// in the middle; it says its timetable's state (or only says it again), by its message or by a
// log-in's status, while the settings or the action window is open; another desk switches a
// turnout whose coupled turnout does not name it back; a send of the desk fails on the way; the
// running timetable's commands write a display text and an LED while the link is down. The user
// clicks a turnout (whose coupled turnout lies on another address), a turnout with feedback, a
// push button, a bit of the bit setter (of a row that is on or off) or of the bus monitor, a
// block where a display recorded twice had its first rectangle, a button
// of the turntable, the direction button of a standing loco, the timetable's and the track power's
// switches, Ctrl+H; chooses the bus monitor's bus; puts a bus into use or out of use (and onto a
// port) in the settings window; types a speed for controller 1's loco, passes its speed field
// with the focus, puts a DCC loco (driven through a command-station slot) or the SX1 loco back on
// controller 1, sets a display text in an outage, opens a layout, a file that is no layout or a
// timetable (or cancels), leaving the requesters open for a while, also while the server comes
// back, and switches the language. The desk starts through its own start-up in an
// installation with the sample layout (turnouts 1 and 2 coupled to turnout 3 on another address,
// neither named back, display 1 recorded twice, signals 4 and 1 with partners on other addresses,
// signals 5 and 6 partners on one address, signals following their blocks, the inverted signal 3
// among them), a controller driving an SX1 loco and the bit setter's row 1 switched on; the server
// runs the installation's timetable, which the desk loads. The server's bus image follows what the
// desk reports.
//
// After every step the test checks, against a model of what the server holds:
//  - while the link is up, every state the screen shows is the one the server last said (bus
//    values, the blocks and the turnout they move, the lamps, a push button, a display text,
//    the SX1 loco's step, direction and light on its controller, a slot loco's slot, the bit
//    setter's boxes of a row on and of a row off, the timetable's and the track power's buttons
//    and whether the timetable runs), so also after every reconnection; a pause the desk made
//    itself (a requester held open) does not lose the link;
//  - while the link is up, every signal on an address shows the aspect its bits in the image give;
//  - while the link is up, the server's byte equals the desk's image for every address the desk
//    writes (its own clicks and the writes its evaluation makes: the coupled turnout, the
//    partner signals, signals following blocks, the turntable's stop answer, the detector's first
//    acknowledgement), and the server knows which SX1 loco stands on controller 1 and holds the
//    display text the desk shows after a log-in;
//  - a message that reports one event is logged once: the track power's line once per change
//    (not again for the server's echo of a click or a log-in that finds it unchanged), the
//    timetable's load not again at a log-in that finds it loaded;
//  - while the link is down, nothing on the screen changes: a click, a key or a speed typed is
//    refused with a word in the status line, and the clicked object is not drawn anew; a link
//    the server closed or a send that failed is down at once, before any watchdog;
//  - every open view shows what a fresh fill of it shows (the bus monitor's bus choice and bytes);
//  - the open bus monitor offers exactly the buses in use, names their ports and shows the bus
//    the user chose;
//  - a layout download cut in the middle leaves the stored files and the loaded layout as they
//    were;
//  - the desk sent what a step asked for and nothing else: a click while the link is up sends
//    the bus values it switched and those its evaluation writes, a speed the loco's bytes, a loco
//    put on its put-on, release and slot log-in, a log-in its requests, the put-on of the
//    controller's loco and its slot log-ins; the server's own states never go back.
//
// The test waits for the desk by condition: no window event, command or waiting command, no
// log-in or download under way, nothing unread on either side of the link, the server's posted
// actions done, and two whole worker cycles without any of it.
#include <QTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "common/views.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/interlocking_buttons.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/bus_monitor.h"
#include "layout/cell_grid.h"
#include "layout/diagram_reader.h"
#include "layout/draw_diagram.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "platform/tcp.h"
#include "platform/text.h"
#include "tests/desk/desk_test_install.h"
#include "tests/desk/desk_typing.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/sequences.h"
#include "tests/support/server_peer.h"
#include "tests/support/view_coverage.h"
#include "tests/support/window_check.h"

namespace serverseq {

namespace fs = std::filesystem;
using testpeer::describe;
using testpeer::Msg;

// Addresses as (bus, address) in one number.
constexpr int at(int bus, int address) {
    return bus * 256 + address;
}
constexpr int busOf(int key) {
    return key / 256;
}
constexpr int addressOf(int key) {
    return key % 256;
}

// The addresses the server's states live on (bus 0): the block detectors (blocks 1..5 on bits
// 1..5), the turnouts (turnout 1 on bit 1, turnout 2 on bit 2), turnout 2's feedback (bit 2),
// LED 1 (bit 1), the SX1 loco on controller 1 ("BR 212 001") and the byte row 1 of the bit
// setter shows.
constexpr int kBlocks = 10, kTurnouts = 20, kFeedback = 21, kButtons = 40, kLed1 = 50, kLoco = 12,
              kSetter = 60;
// A byte no object holds (bits set that would be a loco's speed), the SX address (0) of the
// database's slot locos, which the bit setter's rows that are off name.
constexpr int kNoObject = 0;
const int kAddresses[] = {kBlocks, kTurnouts, kFeedback, kButtons, kLed1, kLoco, kSetter, kNoObject};
// What the desk's evaluation writes by itself on bus 0: turnout 3 coupled to turnout 1, the
// signals that follow their blocks (1 and 4 on 30, 5 and 6 on 31) and the partners of signals 4
// (signal 3 on 32) and 1 (signal 2 on 33).
const int kDerived[] = {22, 30, 31, 32, 33};
// On bus 1: the turntable's address and the status address of block 6's loco-number detector.
constexpr int kTurntable = at(1, 60), kDetectorStatus = at(1, 71);
// The track power's byte (bus 0, address 127: 128 on), and the timetable the server runs.
constexpr int kPower = at(0, 127);
const char* const kServersTimetable = "Bahnhof.fp3";
// The timetable the server runs is the one loaded here.
// FahrplanGeladen is the worker's, as the timetable: read with it standing.
bool serversTimetableLoaded() {
    bool loaded = false;
    withWorkerStopped([&loaded] { loaded = FahrplanGeladen != 0; });
    return loaded && FahrplanDateiName.find(kServersTimetable) != std::string::npos;
}
const char* const kDisplayTexts[] = {"Gleis 3", "IC 2023", "", "Ausfahrt 5"};

// What the server holds, and what the desk's link to it is.
struct Model {
    // Block 3 occupied; block 2, turnout 1's, free, so that a click switches the turnout.
    // Turnout 2 straight, its feedback saying so.
    std::map<int, int> bus{{kBlocks, 0x04}, {kTurnouts, 0}, {kFeedback, 0x02}, {kButtons, 0},
                           {kLed1, 0},      {kLoco, 0},     {kSetter, 0},      {kNoObject, 0x13}};
    int led2 = 1;     // LED 2, without an address
    int button4 = 0;  // push button 4, without an address
    std::string display;
    bool displaySaid = false;
    // The server said a text in this run: the server keeps it across the desk's log-ins (its
    // answers name none), so a layout read shows it, also after a reconnection; before that a
    // layout read shows the layout's own text.
    bool displayKnown = false;
    std::string displayOfServer;  // the last text the server said (when displayKnown)
    bool running = true;          // the server program runs (else it was stopped)
    bool up = true;               // the desk is logged in (the link is up)
    // Controller 1 drives the DCC loco "BR 101 055" through a command-station slot (else the SX1
    // loco on kLoco).
    bool dcc = false;
    // The server holds back its answer to controller 1's slot log-in until after the next drop.
    bool slotHeld = false;
    bool timetable = true;  // the server runs the timetable (from the start)
    // Track power (button 5): what the server holds, and what the desk last learnt of it.
    bool power = false;
    bool powerKnown = false;
    // The detector's first status since the start has been acknowledged: the server holds 128.
    bool detectorAcknowledged = false;
    int detectorStatus = 0;  // the server's byte of the detector's status address
    // The buses in use (bus 0 always) and their ports, as the settings window last took them over
    // (the installation has only bus 0 in use, every port 0), and the bus monitor: open, and the
    // bus it shows.
    std::array<bool, 9> inUse{true};
    std::array<int, 9> port{};
    bool monitorOpen = false;
    int monitorBus = 0;
};

// What the screen shows of those states.
struct Shown {
    std::map<int, int> bus;
    std::vector<int> blocks;
    int turnout = 0, led1 = 0, led2 = 0, button1 = 0, button4 = 0;
    int setter = 0;     // the bit setter's row 1, its eight boxes as a byte
    int setterOff = 0;  // its row 2, switched off, naming bus 0, address 0
    std::string display;
    // Controller 1: its step display and its direction and light flags (an SX1 loco), or that
    // its slot loco has its slot.
    std::string step;
    int direction = 0, light = 0;
    bool slot = false;
    bool timetable = false;  // button 7
    bool runs = false;       // the timetable runs here
    bool power = false;      // button 5
    bool operator==(const Shown& o) const {
        return bus == o.bus && blocks == o.blocks && turnout == o.turnout && led1 == o.led1 &&
               led2 == o.led2 && button1 == o.button1 && button4 == o.button4 && setter == o.setter &&
               setterOff == o.setterOff && display == o.display && step == o.step &&
               direction == o.direction && light == o.light && slot == o.slot && timetable == o.timetable &&
               runs == o.runs && power == o.power;
    }
    std::string text() const {
        std::ostringstream s;
        for (const auto& [a, v] : bus) s << "bus " << a << "=" << v << " ";
        s << "blocks";
        for (int b : blocks) s << " " << b;
        s << " turnout " << turnout << " led1 " << led1 << " led2 " << led2 << " button1 " << button1
          << " button4 " << button4 << " bit setter " << setter << " (row 2: " << setterOff << ") display \""
          << display << "\" controller 1 step " << step << " direction " << direction << " light " << light
          << " slot " << slot << " timetable " << timetable << (runs ? " (runs)" : " (does not run)")
          << " track power " << power;
        return s.str();
    }
};

Shown shown(const Model& m) {
    Shown s;
    // The worker writes the tables: they are read with it standing between two of its cycles.
    withWorkerStopped([&] {
        for (int a : kAddresses) s.bus[a] = busByte(0, a);
        for (int b = 1; b <= 5; ++b) s.blocks.push_back(BlockTabelle[static_cast<size_t>(b)].zustand);
        s.turnout = WeicheTabelle[1].lage;
        s.led1 = LedTabelle[1].zustand;
        s.led2 = LedTabelle[2].zustand;
        s.button1 = TasterTabelle[1].zustand;
        s.button4 = TasterTabelle[4].zustand;
        s.display = VAnzeigeTabelle[1].zweiterText;
        if (m.dcc) {
            s.slot = ReglerTabelle[1].slot <= 31;
        } else {
            s.direction = ReglerTabelle[1].richtung;
            s.light = ReglerTabelle[1].licht;
        }
    });
    for (int k = 0; k < 8; ++k) {
        s.setter |= (plat::gadgetState(kStellerBitErster + k) != 0 ? 1 : 0) << k;
        s.setterOff |= (plat::gadgetState(kStellerBitErster + 8 + k) != 0 ? 1 : 0) << k;
    }
    if (!m.dcc) s.step = plat::gadgetText(controllerGadget(1, 4));
    s.timetable = toolbarButtonDown(kKnopfFahrplan);
    s.runs = FahrplanLaeuft.load() == 1;
    s.power = toolbarButtonDown(kKnopfZentrale);
    return s;
}

// What the screen shows when it shows what the server holds.
Shown expected(const Model& m, const std::string& displayBefore) {
    Shown s;
    s.bus = m.bus;
    for (int b = 1; b <= 5; ++b)
        s.blocks.push_back((m.bus.at(kBlocks) >> (b - 1)) & 1 ? BlockZustandBelegt : BlockZustandFrei);
    s.turnout = (m.bus.at(kTurnouts) & 1) ^ (WeicheTabelle[1].invertiert != 0 ? 1 : 0);
    s.led1 = m.bus.at(kLed1) & 1;
    s.led2 = m.led2;
    s.button1 = m.bus.at(kButtons) & 1;
    s.button4 = m.button4;
    s.setter = m.bus.at(kSetter);
    s.setterOff = m.bus.at(kNoObject);
    s.display = m.displaySaid ? m.display : displayBefore;
    const int loco = m.bus.at(kLoco);
    if (m.dcc) {
        s.slot = !m.slotHeld;
    } else {
        s.step = std::to_string(loco & 31);
        s.direction = (loco >> 5) & 1;
        s.light = (loco >> 6) & 1;
    }
    s.timetable = s.runs = m.timetable;
    s.power = m.power;
    return s;
}

// The states of the server's objects (blocks, lamps, push buttons, switches), kept alike in
// every answer it gives.
void serveObjects(testpeer::ServerPeer& peer, const Model& m) {
    for (int b = 1; b <= 5; ++b) peer.setBlockState(b, (m.bus.at(kBlocks) >> (b - 1)) & 1, "");
    peer.setLedState(1, m.bus.at(kLed1) & 1);
    peer.setLedState(2, m.led2);
    peer.setButtonState(1, m.bus.at(kButtons) & 1);
    peer.setButtonState(4, m.button4);
    peer.setStatus(m.power ? 1 : 0, m.timetable ? 1 : 0, 0);
    peer.setBusValue(0, addressOf(kPower), m.power ? 128 : 0);
}

// The server changes its bus values itself (a step of the server's, or meanwhile): its image
// takes the model's. The desk's own writes reach the server's image by their reports only.
void serveState(testpeer::ServerPeer& peer, const Model& m) {
    for (const auto& [a, v] : m.bus) peer.setBusValue(0, a, v);
    serveObjects(peer, m);
}

// Replaces each `from` in the file by its `to`; false when one is missing.
bool replaceInFile(const std::string& file, const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = desktest::readFile(file);
    for (const auto& [from, to] : changes) {
        const size_t p = text.find(from);
        if (p == std::string::npos) return false;
        text.replace(p, from.size(), to);
    }
    std::ofstream(file, std::ios::binary) << text;
    return true;
}

// Where display 1's first record puts its rectangle: over block 4, whose click is answered
// there (the second record, the display's own, puts it elsewhere).
const QRect kFirstDisplayRecord(780, 190, 67, 13);

// The sample layout with turnout 3 coupled to turnouts 1 and 2 (neither named back) on another
// address (turnout 2 with its feedback), signals 4 and 1 with their partners (3 and 2) on
// addresses of their own, signals 5 and 6 partners of each other on other bits of one address,
// and display 1 recorded twice.
bool adaptLayout(const std::string& file) {
    return replaceInFile(
        file, {{"1235, 0, 1, 20, 1, 0, 2, 0, 1, 0,W1,", "1235, 0, 1, 20, 1, 0, 2, 0, 1, 3,W1,"},
               {"1235, 0, 2, 20, 2, 21, 2, 0, 1, 0,W2,", "1235, 0, 2, 20, 2, 21, 2, 0, 1, 3,W2,"},
               {"1243, 1,Uhr,Bahnhofsuhr,5,",
                "1243, 1,Uhr,Bahnhofsuhr,5,\r\n 786, 192, 66, 12, 12632256, 0, 786, 177, 0;\r\n"
                "1243, 1,Uhr,Bahnhofsuhr,5,"},
               {"1235, 0, 3, 20, 3, 0, 3, 1, 2, 0,W3,", "1235, 0, 3, 22, 3, 0, 3, 1, 2, 0,W3,"},
               {"1236, 0, 1, 30, 1, 2, 3, 1, 3,S1,0,0", "1236, 0, 1, 30, 1, 2, 3, 1, 3,S1,2,0"},
               {"1236, 0, 2, 30, 3, 4, 2, 0, 0,S2,0,0", "1236, 0, 2, 33, 3, 4, 2, 0, 0,S2,0,0"},
               {"1236, 0, 3, 30, 132, 4, 2, 0, 0,S3,0,0", "1236, 0, 3, 32, 132, 4, 2, 0, 0,S3,0,0"},
               {"1236, 0, 4, 30, 5, 5, 1, 0, 0,S4,0,0", "1236, 0, 4, 30, 5, 5, 1, 0, 0,S4,3,0"},
               {"1236, 0, 5, 31, 1, 4, 6, 0, 0,S5,0,6", "1236, 0, 5, 31, 1, 4, 6, 0, 0,S5,6,6"},
               {"1236, 0, 6, 31, 3, 4, 7, 0, 0,S6,0,5", "1236, 0, 6, 31, 3, 0, 7, 0, 0,S6,5,5"}});
}

// The interface table has the buses in use and their ports that the model has.
bool busesAsIn(const Model& m) {
    for (int b = 0; b <= 8; ++b)
        if ((BusZuordnungTabelle[b].aktiv != 0) != m.inUse[static_cast<size_t>(b)] ||
            BusZuordnungTabelle[b].port != m.port[static_cast<size_t>(b)])
            return false;
    return true;
}

class Desk {
  public:
    Desk() = default;
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    ~Desk() { stop(); }

    bool start(const Model& m) {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_server_sequences");
        desktest::resetDeskState();
        // Each sequence starts as a new run: its millisecond counter where every sequence starts
        // it (the steps of the sequence before moved it), and no ramp or controller record of that
        // sequence.
        plat::msCounterStartAt(0);
        clearRampLists();
        for (ReglerDaten& r : ReglerTabelle) r = ReglerDaten{};
        for (ReglerClientDaten& k : ReglerClientTabelle) k = ReglerClientDaten{};
        // Each sequence is a run of its own: no display text is known to be the server's yet (else
        // a sequence shrunk after a longer one would not send what that one sent already).
        for (int d = 1; d <= kMaxDisplay; ++d) displayTextFromServer(d, "");
        GleisbildAktuell = false;
        ServerNeuVerbinden = false;
        ComZustandLetzter = 0;
        serverTimes = ServerTimes{};
        plat::failNextTcpSendsForTest(0);
        if (!adaptLayout("Stellwerk/Bahnhof.bws")) return false;
        // Controller 1 drives the SX1 loco "BR 212 001" from the last run.
        if (!replaceInFile("RX_PREF_Zozuririd_Client_V3.pref",
                           {{"Reg01-Lok = \r\n", "Reg01-Lok = BR 212 001\r\n"},
                            {"Reg01-Sta = 0\r\n", "Reg01-Sta = 1\r\n"},
                            {"RegMask = 0\r\n", "RegMask = 2\r\n"}}))
            return false;
        plat::setRequesterAnswerHook([](const plat::RequesterCall& c) {
            plat::RequesterAnswer a;
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            return a;
        });
        peer_.setKeepAliveMs(500);
        peer_.setKeepBusReports(true);
        peer_.setLocoDbCountByte(static_cast<int>(fs::file_size("LokDB_V4.dat") / 1024));
        serveState(peer_, m);
        if (!desktest::serveInstalledSample(peer_)) return false;
        desktest::awaitEveryAnswer();
        serveObjects(peer_, m);  // serving the sample set the status back
        // The server's layout is newer than the installed one, whose name the installation ships:
        // it is not fetched, and the layout here is not the server's.
        peer_.setLayout(serversLayout(), testpeer::TextFile{});
        // The server runs the installation's timetable: the desk loads it at the start.
        peer_.setRunningTimetable(kServersTimetable);
        if (!runStartUp()) return false;
        MeldungFensterPr();
        // The bit setter's row 1 shows bus 0, address 60, switched on.
        wincheck::clickToolBarButton(kToolbar, kKnopfSteller);
        settle();
        plat::setGadgetState(kStellerZeileErster + 4, kSetter);
        if (QWidget* on = plat::gadgetWidget(kStellerAktivErster)) QTest::mouseClick(on, Qt::LeftButton);
        // Signals follow their blocks.
        wincheck::clickToolBarButton(kToolbar, kKnopfSignalAutomatik);
        // The command station runs: a slot loco put on a controller asks the server for a slot.
        peer_.sendComStatus(1, 5);
        settle();
        layoutFiles_ = stellwerkFiles();
        // What the worker writes is read with it standing.
        std::vector<std::pair<bool, const char*>> conditions;
        withWorkerStopped([&] {
            displayAtStart_ = VAnzeigeTabelle[1].zweiterText;
            conditions = {{ServerVerbunden.load(), "the desk is not connected"},
                          {GleisbildGeladen, "the desk has no layout"},
                          {controllerLocoName(1) == "BR 212 001", "controller 1 does not drive BR 212 001"},
                          {StellerTabelle[1][1] == kSetter && StellerTabelle[1][2] != 0,
                           "the bit setter's row 1 is not on"},
                          {signalsFollowBlocksOn.load(), "signals do not follow their blocks"},
                          {serversTimetableLoaded(), "the server's timetable is not loaded"},
                          {WeicheTabelle[1].gekoppelteWeiche == 3 && WeicheTabelle[2].gekoppelteWeiche == 3 &&
                               WeicheTabelle[3].adresse == 22 && VAnzeigeTabelle[1].zellenAnzahl == 1,
                           "the layout is not adapted"},
                          {busesAsIn(m), "the buses in use or their ports are not the installation's"}};
        });
        for (const auto& [holds, why] : conditions)
            if (!holds) {
                // A start that fails is no step of a sequence: this is all its report says.
                std::cerr << "the desk did not start: " << why << "\n";
                return false;
            }
        return true;
    }

    void stop() {
        if (folder_.empty()) return;
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        plat::failNextTcpSendsForTest(0);
        plat::shutdownGui();
        plat::setRequesterAnswerHook(nullptr);
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }

    // The server's layout: the installed sample, newer, under the name the installation ships.
    static testpeer::TextFile serversLayout() {
        testpeer::TextFile layout = desktest::installedSample("Bahnhof.bws");
        layout.created = layout.modified = 2000000000;
        return layout;
    }

    // Something is still under way on either side of the link.
    bool busy() const {
        // The server first: what it wrote before it counts as idle is in the desk's socket when
        // the desk is looked at, so an answer it gives meanwhile is never missed.
        if (serverRunning_ && !peer_.idle()) return true;
        if (plat::pendingEvents() > 0 || commandListLength() > 0 || waitingCommandCount() > 0 ||
            ServerAnmeldungLaeuft.load() || serverDownloadAnnounced.load())
            return true;
        return ServerVerbindung.isOpen() && ServerVerbindung.bytesWaiting() > 0;
    }

    // Runs the desk until it and the server are quiet: no window event, no command, no log-in or
    // download, nothing unread on either side, and two whole worker cycles (each takes one
    // message and one command) without any of it. The views follow at the loop's refresh point.
    void settle() {
        // Nothing here counts passes or time but a bound against a hang: a loaded machine takes
        // longer and settles in the same state.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < deadline) {
            mainLoopStep(1);
            if (busy()) continue;
            const size_t n = peer_.receivedCount();
            const uint64_t cycles = workerCycles.load();
            bool quiet = true;
            while (quiet && workerRunning() && workerCycles.load() < cycles + 2) {
                mainLoopStep(1);
                quiet = !busy();
            }
            if (quiet && !busy() && peer_.receivedCount() == n) return;
        }
        RC_FAIL("the desk did not settle");
    }

    // The time moves on by `ms` at once (the server's keep-alives stop meanwhile when the link is
    // gone), and the desk runs.
    void jump(uint64_t ms) {
        plat::msCounterStartAt(plat::msLineRead() + ms);
        // The worker's next cycles see the new time (a cycle may take a while: a beep, a log-in).
        const uint64_t cycles = workerCycles.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (workerRunning() && workerCycles.load() < cycles + 3) {
            if (std::chrono::steady_clock::now() > deadline)
                RC_FAIL("the worker ran no cycle after the jump");
            mainLoopStep(1);
        }
        settle();
    }
    // The desk logs in again by itself after its retry time (the server runs).
    void reconnect() { jump(static_cast<uint64_t>(serverTimes.reconnect) + 500); }

    std::vector<Msg> sentFrom(size_t from) const {
        const std::vector<Msg> all = peer_.received();
        return from < all.size() ? std::vector<Msg>(all.begin() + static_cast<long>(from), all.end())
                                 : std::vector<Msg>{};
    }
    size_t sentCount() const { return peer_.receivedCount(); }
    testpeer::ServerPeer& peer() { return peer_; }
    void stopServer() {
        peer_.stop();
        serverRunning_ = false;
    }
    bool startServer() {
        serverRunning_ = peer_.restart();
        return serverRunning_;
    }
    const std::string& displayAtStart() const { return displayAtStart_; }
    // The layout and route files stored here, with their contents.
    static std::map<std::string, std::string> stellwerkFiles() {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator("Stellwerk"))
            if (e.is_regular_file())
                files[e.path().filename().string()] = desktest::readFile(e.path().string());
        return files;
    }
    const std::map<std::string, std::string>& layoutFiles() const { return layoutFiles_; }
    Shown frozen;  // what the screen showed when the link went down

  private:
    fs::path old_;
    std::string folder_;
    bool serverRunning_ = true;
    std::string displayAtStart_;
    std::map<std::string, std::string> layoutFiles_;
    testpeer::ServerPeer peer_;
};

// ---------------------------------------------------------------------------------------------

// A choice drawn over its whole range: RapidCheck narrows `inRange` to the size a command is
// drawn at, which left the steps of a sequence only the first of their choices (the server
// never sent a display text or switched push button 1, so their echoes went unseen).
int anyIn(int from, int to) {
    return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(from, to));
}

// What a step asks the desk to send besides the link's own requests ("Y").
struct Allowed {
    // The addresses (at(bus, address)) the desk may write and report in this step; what it
    // wrote is checked against the server's image afterwards.
    std::set<int> writes;
    bool locoSteps = false;     // the loco's bytes on its way to the step typed, and their reports
    bool locoMessages = false;  // any loco message: a controller's loco put on, released, its slot
    // A log-in of the link: the put-on of controller 1's SX1 loco, a slot log-in for controller 1,
    // and display texts the desk could not report before.
    bool logIn = false;
    bool timetable = false;  // the timetable switch ("A")
    bool power = false;      // the track power switch ("Z")
    void derived() { writes.insert(std::begin(kDerived), std::end(kDerived)); }
};

// The model after a step on a link that is up: the states the desk's own evaluation puts on the
// server (a turntable's 0 answered with its stop, a detector's first status acknowledged).
void serverValue(Model& m, int key, int value) {
    if (key == kDetectorStatus) {
        // A status the desk evaluates (it differs from its byte) naming the block's bit: the first
        // one is answered with 128, which the server then holds.
        const bool first = m.up && !m.detectorAcknowledged && (value & 7) == 0 && value != m.detectorStatus;
        if (first) m.detectorAcknowledged = true;
        m.detectorStatus = first ? 128 : value;
    }
    if (m.bus.count(key) != 0) m.bus[key] = value;
}

// The steps of the sequence under way, for the report of its first failure.
std::vector<std::string> stepsRun;

struct Step : rc::state::Command<Model, Desk> {
    void run(const Model& before, Desk& desk) const override {
        std::ostringstream title;
        show(title);
        stepsRun.push_back(title.str());
        Allowed allowed;
        const size_t from = desk.sentCount();
        // The message window shows this step's lines alone (its clear button).
        desk.settle();
        clearRunMessages();
        const bool timetableLoaded = serversTimetableLoaded();
        act(before, desk, allowed);
        desk.settle();
        Model after = before;
        apply(after);
        std::ostringstream name;
        show(name);
        checkLoggedOnce(before, after, timetableLoaded, name.str());
        for (const Msg& m : desk.sentFrom(from)) {
            const uint8_t c = static_cast<uint8_t>(m[0]);
            if (c == 'Y') continue;
            const bool locoByte = (c == 'r' && m[1] == 0 && static_cast<uint8_t>(m[2]) == kLoco) ||
                                  (c == 20 && static_cast<uint8_t>(m[1]) == kLoco);
            if (allowed.locoSteps && locoByte) continue;
            if (allowed.locoMessages && c == 'r') continue;
            if (allowed.logIn && c == 'r' && m[2] == 1 && m[5] == 1) continue;                // slot log-in
            if (allowed.logIn && c == 'r' && m[1] == 1 && m[2] == 10 && m[5] == 1) continue;  // put-on
            if (allowed.logIn && c == 169) continue;
            if (allowed.timetable && c == 'A') continue;
            if (allowed.power && c == 'Z') continue;
            if (c >= 20 && c <= 28 && allowed.writes.count(at(c - 20, static_cast<uint8_t>(m[1])))) continue;
            RC_FAIL(name.str() + ": the desk sent " + describe(m) + ", which nothing asked for");
        }
        if (ServerVerbunden.load() != after.up)
            RC_FAIL(name.str() + ": the link is " + (ServerVerbunden.load() ? "up" : "down") +
                    ", it should be " + (after.up ? "up" : "down"));
        const std::vector<std::string> stale = views::differences();
        if (!stale.empty()) RC_FAIL(name.str() + ": a view is stale: " + stale.front());
        const std::vector<std::string> unviewed = viewcheck::unviewed(desktest::fixedTitle);
        if (!unviewed.empty()) RC_FAIL(name.str() + ": no view follows " + unviewed.front());
        checkBusMonitor(after, name.str());
        if (after.up) {
            const Shown is = shown(after), should = expected(after, desk.displayAtStart());
            if (!(is == should))
                RC_FAIL(name.str() + ": the screen shows " + is.text() + ", the server said " +
                        should.text());
            checkServerHoldsWhatTheDeskWrote(after, desk, name.str());
        } else if (before.up) {
            desk.frozen = shown(after);
        } else if (!(shown(after) == desk.frozen)) {
            RC_FAIL(name.str() + ": without the link the screen changed from " + desk.frozen.text() + " to " +
                    shown(after).text());
        }
    }
    virtual void act(const Model& before, Desk& desk, Allowed& allowed) const = 0;
    // The user loads a timetable in this step (its load is logged).
    virtual bool loadsTimetable() const { return false; }

    // A message that reports one event is logged once: the track power's line for each change
    // the desk learns of (none for the server's echo of the user's click, nor for a log-in that
    // finds it as it was), and the timetable's load not again at a log-in that finds it loaded.
    void checkLoggedOnce(const Model& before, const Model& after, bool timetableLoaded,
                         const std::string& step) const {
        const std::vector<std::string> lines = desktest::messageLines();
        const auto count = [&lines](const std::vector<std::string>& parts) {
            int n = 0;
            for (const std::string& l : lines)
                n += std::any_of(parts.begin(), parts.end(),
                                 [&l](const std::string& p) { return l.find(p) != std::string::npos; });
            return n;
        };
        using Texts = std::map<int, std::string>;
        const int power = count(inBothLanguages([](const Texts& t) { return t.at(130) + t.at(220); },
                                                [](const Texts& t) { return t.at(130) + t.at(221); }));
        const int powerChanges = before.powerKnown != after.powerKnown ? 1 : 0;
        if (power != powerChanges)
            RC_FAIL(step + ": the track power is logged " + std::to_string(power) + " times, it changed " +
                    std::to_string(powerChanges) + " times");
        const std::string name = kServersTimetable;
        const int loads =
            count(inBothLanguages([&name](const Texts& t) { return t.at(400) + name + "  " + t.at(167); }));
        if (loads > (timetableLoaded && !loadsTimetable() ? 0 : 1))
            RC_FAIL(step + ": the timetable's load is logged " + std::to_string(loads) + " times" +
                    (timetableLoaded ? ", and it was loaded already" : ""));
        // "Timetable ... is loaded (, the timetable is running)": only when it is loaded or switched.
        const int states =
            count(inBothLanguages([&name](const Texts& t) { return t.at(400) + name + t.at(401); },
                                  [&name](const Texts& t) { return t.at(400) + name + t.at(402); }));
        if (states > 0 && timetableLoaded && before.timetable == after.timetable && !loadsTimetable())
            RC_FAIL(step + ": the loaded timetable's state is logged " + std::to_string(states) +
                    " times, and it neither changed nor was loaded");
    }
    // A logged line as both language files give it (built by each of `lines`), as the message
    // window shows it.
    template <typename... Line>
    static std::vector<std::string> inBothLanguages(const Line&... lines) {
        static const std::map<int, std::string> de = langtest::readLanguageFile("data/Zozuririd_V4.Lang_DE"),
                                                en = langtest::readLanguageFile("data/Zozuririd_V4.Lang_EN");
        std::vector<std::string> parts;
        for (const auto* file : {&de, &en})
            (parts.push_back(plat::trimBlanks(plat::cp1252ToUtf8(lines(*file)))), ...);
        return parts;
    }

    // The settings taken over are the buses in use; the bus monitor is open as the model has it,
    // offers exactly the buses in use, each option's tooltip naming its bus's port, and shows the
    // bus the user chose (a bus taken out of use stays shown, its option greyed, until the user
    // chooses another).
    static void checkBusMonitor(const Model& m, const std::string& step) {
        if (!busesAsIn(m)) {
            std::string table;
            for (int b = 0; b <= 8; ++b)
                table += " bus " + std::to_string(b) + (BusZuordnungTabelle[b].aktiv ? " in use" : "") +
                         " on port " + std::to_string(BusZuordnungTabelle[b].port) + ",";
            RC_FAIL(step + ": the settings have" + table + " not what was taken over");
        }
        if (plat::windowExists(kBusMonitorFenster) != m.monitorOpen)
            RC_FAIL(step + ": the bus monitor is " + (m.monitorOpen ? "closed" : "open"));
        if (!m.monitorOpen) return;
        for (int b = 0; b <= 8; ++b) {
            const size_t i = static_cast<size_t>(b);
            const int option = kBusMonitorBusErster + b;
            if (plat::gadgetEnabled(option) != m.inUse[i])
                RC_FAIL(step + ": the bus monitor " + (m.inUse[i] ? "does not offer" : "offers") + " bus " +
                        std::to_string(b) + ", which is " + (m.inUse[i] ? "" : "not ") + "in use");
            const std::string tip = plat::gadgetToolTip(option), port = " " + std::to_string(m.port[i]);
            if (tip.size() < port.size() || tip.compare(tip.size() - port.size(), port.size(), port) != 0)
                RC_FAIL(step + ": the bus monitor's tooltip of bus " + std::to_string(b) + " says \"" + tip +
                        "\", its port is " + std::to_string(m.port[i]));
            if ((plat::gadgetState(option) != 0) != (b == m.monitorBus))
                RC_FAIL(step + ": the bus monitor's option of bus " + std::to_string(b) + " is " +
                        (b == m.monitorBus ? "not " : "") + "chosen, the user chose bus " +
                        std::to_string(m.monitorBus));
        }
        if (busMonitorBus.load() != m.monitorBus)
            RC_FAIL(step + ": the bus monitor shows bus " + std::to_string(busMonitorBus.load()) +
                    ", the user chose bus " + std::to_string(m.monitorBus));
    }

    // The server's byte equals the desk's image for every address the desk writes, and the server
    // knows the SX1 loco on controller 1.
    static void checkServerHoldsWhatTheDeskWrote(const Model& m, Desk& desk, const std::string& step) {
        std::vector<int> keys(std::begin(kAddresses), std::end(kAddresses));
        keys.insert(keys.end(), std::begin(kDerived), std::end(kDerived));
        keys.push_back(kTurntable);
        keys.push_back(kDetectorStatus);
        keys.push_back(kPower);
        for (int k : keys) {
            const int server = desk.peer().busValue(busOf(k), addressOf(k));
            const int here = busByte(busOf(k), addressOf(k)) & 0xFF;
            if (server != here)
                RC_FAIL(step + ": bus " + std::to_string(busOf(k)) + ", address " +
                        std::to_string(addressOf(k)) + ": the desk has " + std::to_string(here) +
                        ", the server " + std::to_string(server));
        }
        if (desk.peer().busValue(1, 71) != m.detectorStatus)
            RC_FAIL(step + ": the server holds " + std::to_string(desk.peer().busValue(1, 71)) +
                    " on the detector's status address, not " + std::to_string(m.detectorStatus) +
                    (m.detectorAcknowledged ? " (its first status acknowledged)" : ""));
        const int putOn = desk.peer().putOnAddress(1);
        if (!m.dcc && putOn != kLoco)
            RC_FAIL(step + ": the server knows loco address " + std::to_string(putOn) +
                    " on controller 1, not the SX1 loco on " + std::to_string(kLoco));
        checkSignalsShowTheirBits(step);
    }
    // Every signal on an address shows the aspect its bits in the desk's image give, read as the
    // evaluation of that byte reads them (an inverted signal's bits are drawn inverted), which is
    // what every other client shows.
    static void checkSignalsShowTheirBits(const std::string& step) {
        // The worker writes the aspects and the bits: read with it standing (the failure is
        // raised once it runs again).
        std::string wrong;
        withWorkerStopped([&] {
            for (int n = 1; n <= 6 && wrong.empty(); ++n) {
                const SignalDaten& s = SignalTabelle[static_cast<size_t>(n)];
                if (s.adresse < 1 || s.adresse > 110 || s.bit < 1 || s.bit > 8) continue;
                const int v = busByte(s.bus, s.adresse);
                const int first = (v >> (s.bit - 1)) & 1, second = (v >> s.bit) & 1;
                int aspect = first;
                if (SignalZweiBitPr(s.art) != 0 && second != 0)
                    aspect = first == 0 ? 3 : (s.art == 6 ? 4 : 2);
                if (s.bild != aspect)
                    wrong = "signal " + std::to_string(n) + " shows aspect " + std::to_string(s.bild) +
                            ", its bits on address " + std::to_string(s.adresse) + " give " +
                            std::to_string(aspect);
            }
        });
        if (!wrong.empty()) RC_FAIL(step + ": " + wrong);
    }
};

// The status line ends with the refusal of `what`: the link is down.
void requireRefusalOf(const std::string& what) {
    const std::string said = plat::trimBlanks(plat::statusBarText(kStatusLeiste, 6));
    const std::string refusal = plat::trimBlanks(languageFileText(698) + what);
    if (said.size() < refusal.size() ||
        said.compare(said.size() - refusal.size(), refusal.size(), refusal) != 0)
        RC_FAIL("the status line says \"" + said + "\", not \"" + refusal + "\"");
}

// The same for object `number` (1 unless given) of the kind `word` names.
void requireRefusal(int word, int number = 1) {
    requireRefusalOf(languageFileText(word) + " " + plat::zeroPad(number, 3));
}

// Clicks the diagram where object `number` of kind `art` has its cells (5 pixels each): the
// cells' rectangle, empty when the object is not on the diagram.
QRect clickObjectCells(int art, int number) {
    QWidget* w = plat::gadgetWidget(kGleisbildGadget);
    RC_ASSERT(w != nullptr);
    QRect cells;
    for (int cx = 0; cx < ZellenSpalten && cx <= kMaxCell; ++cx)
        for (int cy = 0; cy < ZellenZeilen && cy <= kMaxCell; ++cy) {
            const GridCell& c = GleisbildZellenTabelle[cx][cy];
            if (c.art == art && c.nummer == number) cells |= QRect(5 * cx, 5 * cy, 5, 5);
        }
    if (cells.isEmpty()) return cells;
    // A click sent to the widget is a click of its own: no double click is made of two.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, cells.topLeft() + QPoint(2, 2));
    return cells;
}

// The server changes a bus value; the desk hears it while the link is up, and its evaluation
// writes what follows (turnout 3 with turnout 1, the signals with their blocks and partners, the
// turntable's stop answer to its 0, the detector's first acknowledgement). The turntable reports
// a target, a position, that it turns, or that it stopped (0) most of the time, the detector
// mostly a status of block 6's bit. The blocks' byte comes four times as often, and half of the
// time it only takes or frees block 4: every signal follows a block, signals 1 and 4 write their
// partners, and block 4 taken and freed again moves signal 5 (whose partner shares its address)
// and the inverted signal 3 both ways.
struct ServerBusValue : Step {
    explicit ServerBusValue(const Model& m) : ServerBusValue(-1, &m) {}
    explicit ServerBusValue(int k = -1, const Model* m = nullptr)
        : key(k >= 0 ? k
                     : *rc::gen::elementOf(std::vector<int>{kBlocks, kBlocks, kBlocks, kBlocks, kTurnouts,
                                                            kButtons, kLed1, kLoco, kSetter, 30})),
          value(key == kTurntable && anyIn(0, 4) != 0
                    ? std::array<int, 6>{0, 0, 0xC5, 0x45, 0x01, 0x70}[static_cast<size_t>(anyIn(0, 6))]
                : key == kDetectorStatus && anyIn(0, 4) != 0 ? anyIn(0, 32) * 8
                : key == kBlocks && m != nullptr && anyIn(0, 2) != 0
                    ? m->bus.at(kBlocks) ^ 8
                    : anyIn(0, 256) & (key == kButtons ? 1 : 0xFF)) {}
    int key;
    // On address 40 only push button 1 (bit 1), which has neither a hold time nor a group.
    int value;
    void apply(Model& m) const override { serverValue(m, key, value); }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        Model after = before;
        apply(after);
        serveState(desk.peer(), after);
        if (after.bus.count(key) == 0) desk.peer().setBusValue(busOf(key), addressOf(key), value);
        allowed.derived();
        allowed.writes.insert(key);
        if (before.up) desk.peer().sendBusData(busOf(key), addressOf(key), value);
    }
    void show(std::ostream& os) const override {
        os << "ServerBusValue(bus " << busOf(key) << ", " << addressOf(key) << ", " << value << ")";
    }
};

// A turntable that reports its stop (0, a change of its byte) is answered with the stop command
// 240, which the server then holds: an answer lost on the way leaves both at 0.
struct ServerTurntable : ServerBusValue {
    ServerTurntable() : ServerBusValue(kTurntable) {}
    void run(const Model& before, Desk& desk) const override {
        const int was = busByte(busOf(kTurntable), addressOf(kTurntable)) & 0xFF;
        ServerBusValue::run(before, desk);
        const int server = desk.peer().busValue(busOf(kTurntable), addressOf(kTurntable));
        if (before.up && value == 0 && was != 0 && server != 240)
            RC_FAIL("the turntable stopped, and the server holds " + std::to_string(server) +
                    " on its address, not the stop answer 240");
    }
};
struct ServerDetector : ServerBusValue {
    ServerDetector() : ServerBusValue(kDetectorStatus) {}
};

// The server switches LED 2 or push button 4 (neither has an address), changes display 1, or
// switches push button 1 (on bus 0, address 40, bit 1: its bus value comes along).
struct ServerObject : Step {
    // A display text, which the desk keeps across log-ins and layout reads, half of the time.
    int what = std::array<int, 6>{0, 1, 2, 2, 2, 3}[static_cast<size_t>(anyIn(0, 6))];
    int state = anyIn(0, 2);
    int text = anyIn(0, static_cast<int>(std::size(kDisplayTexts)));
    void apply(Model& m) const override {
        if (what == 0) m.led2 = state;
        if (what == 1) m.button4 = state;
        // A display text is told only to a desk that listens: the server has no answer for it.
        if (what == 2 && m.up) {
            m.display = m.displayOfServer = kDisplayTexts[text];
            m.displaySaid = m.displayKnown = true;
        }
        if (what == 3) m.bus[kButtons] = (m.bus[kButtons] & ~1) | state;
    }
    void act(const Model& before, Desk& desk, Allowed&) const override {
        Model after = before;
        apply(after);
        serveState(desk.peer(), after);
        if (!before.up) return;
        if (what == 0) desk.peer().sendObject('L', 2, state);
        if (what == 1) desk.peer().sendObject('T', 4, state);
        if (what == 2) desk.peer().sendDisplayText(1, kDisplayTexts[text]);
        if (what == 3) {
            desk.peer().sendObject('T', 1, state);
            desk.peer().sendBusData(0, kButtons, after.bus.at(kButtons));
        }
    }
    void show(std::ostream& os) const override {
        if (what == 2)
            os << "ServerDisplay(\"" << kDisplayTexts[text] << "\")";
        else
            os << (what == 0   ? "ServerLed2("
                   : what == 1 ? "ServerButton4("
                               : "ServerButton1(")
               << state << ")";
    }
};

// The server sends garbage: a message cut short, an unknown code, oversized counts.
struct ServerGarbage : Step {
    int kind = anyIn(0, 3);
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up); }
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk, Allowed&) const override {
        Msg m = testpeer::newMsg(kind == 0 ? 'L' : kind == 1 ? 'q' : 172);
        if (kind == 0) m.resize(300);  // the rest never comes
        if (kind == 2) testpeer::put16(m, 1, 30000);
        desk.peer().sendRaw(m);
        if (kind == 0) desk.jump(500);  // the receiver drops the half message after its time
    }
    void show(std::ostream& os) const override { os << "ServerGarbage(" << kind << ")"; }
};

// Whatever the server held back until after a drop, it answers the next log-in.
void releaseHeldAnswers(Model& m, Desk& desk) {
    desk.peer().setAnswerSlotLogIns(true);
    m.slotHeld = false;
}

// The server is stopped, which closes the link: the desk counts it lost at once, and its
// attempts to log in again find no server until it is started anew.
struct ServerStops : Step {
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up); }
    void apply(Model& m) const override {
        m.up = false;
        m.running = false;
    }
    void act(const Model&, Desk& desk, Allowed&) const override { desk.stopServer(); }
    void show(std::ostream& os) const override { os << "ServerStops()"; }
};

// The server closes the link without a word and takes the next log-in: the desk counts the link
// lost at once (long before its watchdog), refuses a click meanwhile half of the time, and logs
// in again by itself after its retry time. Half of the time the SX1 loco's byte (a handheld drove
// it) or the bit setter's byte changes meanwhile, which the desk learns from the next log-in's
// answers; an answer the server held back comes with that log-in.
struct ServerDrops : Step {
    int locoMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 128) : -1;
    int setterMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 256) : -1;
    bool clickMeanwhile = anyIn(0, 2) == 1;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up); }
    void apply(Model& m) const override {
        if (locoMeanwhile >= 0) m.bus[kLoco] = locoMeanwhile;
        if (setterMeanwhile >= 0) m.bus[kSetter] = setterMeanwhile;
        m.slotHeld = false;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.logIn = true;
        desk.peer().dropConnection();
        desk.settle();
        if (ServerVerbunden.load()) RC_FAIL("the link the server closed still counts as up");
        if (clickMeanwhile) {
            const size_t from = desk.sentCount();
            const int vorher = busByte(0, kTurnouts);
            RC_ASSERT(!clickObjectCells(ObjektTypWeiche, 1).isEmpty());
            desk.settle();
            requireRefusal(203);
            if (busByte(0, kTurnouts) != vorher || desk.sentCount() != from)
                RC_FAIL("a click on a link the server closed was taken");
        }
        Model after = before;
        apply(after);
        releaseHeldAnswers(after, desk);
        serveState(desk.peer(), after);
        desk.reconnect();
    }
    void show(std::ostream& os) const override {
        os << "ServerDrops(loco " << locoMeanwhile << ", bit setter " << setterMeanwhile
           << (clickMeanwhile ? ", a click meanwhile" : "") << ")";
    }
};

// The server is started again: the desk logs in by itself. Half of the time the SX1 loco's byte
// or the bit setter's byte changed while it was away. The new server knows no controller's loco.
struct ServerStarts : Step {
    int locoMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 128) : -1;
    int setterMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 256) : -1;
    void checkPreconditions(const Model& m) const override { RC_PRE(!m.running); }
    void apply(Model& m) const override {
        m.up = true;
        m.running = true;
        if (locoMeanwhile >= 0) m.bus[kLoco] = locoMeanwhile;
        if (setterMeanwhile >= 0) m.bus[kSetter] = setterMeanwhile;
        m.slotHeld = false;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.logIn = true;
        Model after = before;
        apply(after);
        releaseHeldAnswers(after, desk);
        serveState(desk.peer(), after);
        RC_ASSERT(desk.startServer());
        desk.reconnect();
    }
    void show(std::ostream& os) const override {
        os << "ServerStarts(loco " << locoMeanwhile << ", bit setter " << setterMeanwhile << ")";
    }
};

// A send of the desk fails on the way (the link broke between two messages): the user's click
// whose report fails is taken back, nothing shows as done, the link counts as lost at once and the
// desk logs in again by itself.
struct SendFails : Step {
    bool onSetter = anyIn(0, 2) == 1;
    int bit = anyIn(0, 8);
    // A click the block of turnout 1 refuses sends nothing: the link stays up and the server keeps
    // what it holds back.
    bool sends(const Model& m) const { return onSetter || ((m.bus.at(kBlocks) >> 1) & 1) == 0; }
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up && m.running); }
    void apply(Model& m) const override {
        if (sends(m)) m.slotHeld = false;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.logIn = true;
        const Shown unchanged = shown(before);
        plat::failNextTcpSendsForTest(1);
        if (onSetter) {
            QWidget* box = plat::gadgetWidget(kStellerBitErster + bit);
            RC_ASSERT(box != nullptr);
            QTest::mouseClick(box, Qt::LeftButton);
        } else {
            RC_ASSERT(!clickObjectCells(ObjektTypWeiche, 1).isEmpty());
        }
        desk.settle();
        plat::failNextTcpSendsForTest(0);
        if (sends(before) && ServerVerbunden.load()) RC_FAIL("a send that failed left the link up");
        // Nothing the server did not get shows as done.
        if (!(shown(before) == unchanged))
            RC_FAIL("a click whose send failed shows " + shown(before).text() + ", the server has " +
                    unchanged.text());
        if (!ServerVerbunden.load()) {
            Model after = before;
            releaseHeldAnswers(after, desk);
            desk.reconnect();
        }
    }
    void show(std::ostream& os) const override {
        os << "SendFails(" << (onSetter ? "bit setter bit " + std::to_string(bit) : std::string("turnout 1"))
           << ")";
    }
};

// The server announces a layout (under a name the desk may write) and the link breaks in the
// middle of it, in the layout or in its route file: the layout and route files stored here and
// the loaded layout stay as they were. The desk logs in again by itself.
struct DownloadCut : Step {
    // Where the link breaks, as a share of the lines; half of the time in the route file (after
    // the layout's end line), which the layout would already have replaced.
    int cut = anyIn(0, 2) == 1 ? anyIn(650, 1000) : anyIn(0, 1000);
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up && m.running); }
    void apply(Model& m) const override { m.slotHeld = false; }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.logIn = true;
        testpeer::TextFile layout = desktest::installedSample("Strecke.bws"), route;
        layout.created = layout.modified = 2000000000;
        route.name = "STRECKE.FS";
        for (const auto& [k, v] : Desk::stellwerkFiles())
            if (k == "Bahnhof.fs") {
                std::istringstream in(v);
                for (std::string l; std::getline(in, l);) {
                    if (!l.empty() && l.back() == '\r') l.pop_back();
                    route.lines.push_back(l);
                }
            }
        const int total = static_cast<int>(layout.lines.size() + 1 + route.lines.size());
        desk.peer().setLayout(layout, route);
        desk.peer().announceLayoutCut(cut * total / 1000);
        desk.settle();
        // The server holds its own layout again for the next log-in.
        desk.peer().setLayout(Desk::serversLayout(), testpeer::TextFile{});
        if (ServerVerbunden.load()) RC_FAIL("the link the server broke in a download still counts as up");
        if (Desk::stellwerkFiles() != desk.layoutFiles())
            RC_FAIL("a download cut after " + std::to_string(cut * total / 1000) + " of " +
                    std::to_string(total) + " lines changed the files stored here");
        if (GleisbildDateiName != "Stellwerk\\Bahnhof.bws")
            RC_FAIL("a download cut named the layout \"" + GleisbildDateiName + "\"");
        Model after = before;
        releaseHeldAnswers(after, desk);
        desk.reconnect();
    }
    void show(std::ostream& os) const override { os << "DownloadCut(" << cut << " per mille)"; }
};

// The user clicks turnout 1, turnout 2 or push button 1 (bus 0, address 40, bit 1). With the link
// a turnout switches unless its block (block 2) is occupied, turnout 3 coupled to turnout 1
// follows on its own address, the push button toggles, and the new bus values go to the server.
// Turnout 2 moves over, and its feedback (which the server then sends) switches turnout 3 once.
// Without the link the click is refused: the status line says so, and nothing changes, neither
// in the tables nor on the diagram.
struct ClickObject : Step {
    static constexpr int kBlockOfTurnouts = 2;
    // Turnout 2 half of the time: its click and another desk's switching meet often enough.
    int target = std::array<int, 4>{0, 1, 2, 2}[static_cast<size_t>(anyIn(0, 4))];
    bool onButton() const { return target == 1; }
    int number() const { return target == 2 ? 2 : 1; }
    int address() const { return onButton() ? kButtons : kTurnouts; }
    int mask() const { return target == 2 ? 2 : 1; }
    bool acts(const Model& m) const {
        return m.up && (onButton() || ((m.bus.at(kBlocks) >> (kBlockOfTurnouts - 1)) & 1) == 0);
    }
    void apply(Model& m) const override {
        if (!acts(m)) return;
        m.bus[address()] ^= mask();
        if (target == 2) m.bus[kFeedback] ^= 2;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        Model after = before;
        apply(after);
        allowed.writes.insert(address());
        allowed.derived();
        serveObjects(desk.peer(), after);
        const int art = onButton() ? ObjektTypTaster : ObjektTypWeiche;
        QRect cells;
        QImage drawn;
        {
            // The object's cells on the diagram (5 pixels each), and what they show before.
            for (int cx = 0; cx < ZellenSpalten && cx <= kMaxCell; ++cx)
                for (int cy = 0; cy < ZellenZeilen && cy <= kMaxCell; ++cy) {
                    const GridCell& c = GleisbildZellenTabelle[cx][cy];
                    if (c.art == art && c.nummer == number()) cells |= QRect(5 * cx, 5 * cy, 5, 5);
                }
            if (cells.isEmpty())
                RC_FAIL(std::string(onButton() ? "push button" : "turnout ") + std::to_string(number()) +
                        " is not on the diagram");
            drawn = plat::imageCopyRect(kDiagramImage, cells);
        }
        clickObjectCells(art, number());
        if (before.up) {
            if (target != 2 || !acts(before)) return;
            // The turnout has moved over: its feedback comes from the server.
            desk.settle();
            desk.peer().setBusValue(0, kFeedback, after.bus.at(kFeedback));
            desk.peer().sendBusData(0, kFeedback, after.bus.at(kFeedback));
            return;
        }
        desk.settle();
        requireRefusal(onButton() ? 206 : 203, number());
        if (plat::imageCopyRect(kDiagramImage, cells) != drawn) RC_FAIL("the clicked object was drawn anew");
    }
    void show(std::ostream& os) const override {
        os << (target == 0 ? "ClickTurnout()" : target == 1 ? "ClickButton1()" : "ClickTurnout2()");
    }
};

// Another desk (or a hand) switches turnout 2: its switching bit and its feedback change on the
// server. Turnout 3, coupled to it, follows only a switching of this desk's: nothing goes out.
struct ServerMovesTurnout2 : Step {
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up); }
    void apply(Model& m) const override {
        m.bus[kTurnouts] ^= 2;
        m.bus[kFeedback] ^= 2;
    }
    void act(const Model& before, Desk& desk, Allowed&) const override {
        Model after = before;
        apply(after);
        serveState(desk.peer(), after);
        desk.peer().sendBusData(0, kTurnouts, after.bus.at(kTurnouts));
        desk.peer().sendBusData(0, kFeedback, after.bus.at(kFeedback));
    }
    void show(std::ostream& os) const override { os << "ServerMovesTurnout2()"; }
};

// The user clicks block 4 where the first of display 1's two records put its rectangle: the
// click is the block's (block 4 starts no route, the line says so), not a display's.
struct ClickBlockUnderTheReplacedDisplay : Step {
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk, Allowed&) const override {
        QPoint spot(-1, -1);
        for (int cx = 0; cx < ZellenSpalten && cx <= kMaxCell && spot.x() < 0; ++cx)
            for (int cy = 0; cy < ZellenZeilen && cy <= kMaxCell && spot.x() < 0; ++cy) {
                const GridCell& c = GleisbildZellenTabelle[cx][cy];
                const QPoint centre(5 * cx + 2, 5 * cy + 2);
                if (c.art == ObjektTypBlock && c.nummer == 4 && kFirstDisplayRecord.contains(centre))
                    spot = centre;
            }
        if (spot.x() < 0) RC_FAIL("block 4 does not lie under display 1's first record");
        QWidget* diagram = plat::gadgetWidget(kGleisbildGadget);
        RC_ASSERT(diagram != nullptr);
        plat::activateWindow(kHauptFenster);
        QTest::mouseClick(diagram, Qt::LeftButton, Qt::NoModifier, spot);
        desk.settle();
        const std::string said = "004 " + plat::trimBlanks(languageFileText(552));
        if (!desktest::messageLogged(said))
            RC_FAIL(
                "a click on block 4 under display 1's first record was no click on the block: the log "
                "does not say \"" +
                said + "\"");
    }
    void show(std::ostream& os) const override { os << "ClickBlockUnderTheReplacedDisplay()"; }
};

// The user clicks a button of the turntable on bus 1 (stop, go, half a turn): with the link its
// command goes to the server (unless the turntable still turns), without it the click is
// refused with the word.
struct ClickTurntable : Step {
    int button = anyIn(0, 3);
    void apply(Model&) const override {}
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.writes.insert(kTurntable);
        RC_ASSERT(!clickObjectCells(ObjektTypTaster, 9501 + button).isEmpty());
        if (before.up) return;
        desk.settle();
        requireRefusal(209);
    }
    void show(std::ostream& os) const override { os << "ClickTurntable(button " << button << ")"; }
};

// The user types a speed step into controller 1's speed field, a digit at a time. With the link
// each number on the way goes to the loco; without it every digit is refused with a word, and the
// controller keeps showing the loco as it was.
struct DriveController : Step {
    int step = anyIn(0, 32);
    void apply(Model& m) const override {
        if (m.up && !m.dcc) m.bus[kLoco] = (m.bus[kLoco] & 0xE0) | step;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.locoSteps = before.up;
        allowed.locoMessages = before.up && before.dcc;  // the slot's speed
        QWidget* field = plat::gadgetWidget(controllerGadget(1, 2));
        RC_ASSERT(field != nullptr);
        plat::activateWindow(controllerWindow(1));
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, field->height() / 2));
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        for (const char c : std::to_string(step)) {
            QTest::keyClick(field, c);
            desk.settle();
        }
        // The keyboard back to the diagram, as a user clicks there next.
        plat::activateWindow(kHauptFenster);
        // A slot loco still without its slot says that instead (and why: no server).
        if (!before.up && !(before.dcc && before.slotHeld)) requireRefusal(201);
    }
    void show(std::ostream& os) const override { os << "DriveController(" << step << ")"; }
};

// The user turns controller 1's standing SX1 loco round with its direction button: the new byte
// goes to the server (a reversal at a standstill sends no loco message of its own), or without
// the link the click is refused.
struct ReverseStandingLoco : Step {
    void checkPreconditions(const Model& m) const override { RC_PRE(!m.dcc && (m.bus.at(kLoco) & 31) == 0); }
    void apply(Model& m) const override {
        if (m.up) m.bus[kLoco] ^= 0x20;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.locoSteps = before.up;
        QWidget* button = plat::gadgetWidget(controllerGadget(1, 6));
        RC_ASSERT(button != nullptr);
        plat::activateWindow(controllerWindow(1));
        QTest::mouseClick(button, Qt::LeftButton);
        desk.settle();
        // The click arms the drop of the next speed-field event (the echo a repaint of the
        // buttons would give); offscreen that echo never comes, so it would take the user's next
        // speed input instead: the echo's place is cleared as the echo would clear it.
        for (plat::MsStamp& s : controllerInputStamp) s.clear();
        plat::activateWindow(kHauptFenster);
        if (!before.up) requireRefusal(201);
    }
    void show(std::ostream& os) const override { os << "ReverseStandingLoco()"; }
};

// The user types another loco's name into controller 1's loco field and leaves it: the DCC loco
// "BR 101 055" or the SX1 loco "BR 212 001". With the link its put-on or slot log-in goes out at
// once, without it after the next log-in; whenever the link is up after a step, a slot loco has
// its slot, unless the server holds its answer back (half of the time) until after a drop.
// The user types a loco's name into controller 1's loco field and leaves it with Tab.
void typeControllerLoco(const QString& name, Desk& desk) {
    auto* combo = qobject_cast<QComboBox*>(plat::gadgetWidget(controllerGadget(1, 1)));
    RC_ASSERT(combo != nullptr);
    desktyping::Field field;
    field.gadget = controllerGadget(1, 1);
    field.widget = combo->lineEdit();
    desktyping::clearField(field);
    desktyping::typeText(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    desk.settle();
    plat::activateWindow(kHauptFenster);
}

struct ChangeLoco : Step {
    bool holdAnswer = anyIn(0, 2) == 0;
    // Without the link the change is refused: the controller keeps its loco.
    void apply(Model& m) const override {
        if (!m.up) return;
        m.dcc = !m.dcc;
        m.slotHeld = m.dcc && holdAnswer;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.locoMessages = before.up;
        if (before.up) desk.peer().setAnswerSlotLogIns(!(!before.dcc && holdAnswer));
        const QString name = before.dcc ? "BR 212 001" : "BR 101 055";
        const QString kept = before.dcc ? "BR 101 055" : "BR 212 001";
        typeControllerLoco(name, desk);
        if (!before.up) requireRefusal(201);
        const QString drives = before.up ? name : kept;
        if (controllerLocoName(1) != drives.toStdString())
            RC_FAIL("controller 1 drives \"" + controllerLocoName(1) + "\", not \"" + drives.toStdString() +
                    "\"");
    }
    void show(std::ostream& os) const override {
        os << "ChangeLoco(" << (holdAnswer ? "the server holds the slot's answer back" : "") << ")";
    }
};

// The user puts the DCC loco on controller 1 and the server holds back its answer to the slot
// log-in; then the link breaks (the server closes it, or is stopped and started again). The desk
// logs in again by itself and asks for the slot anew: the controller gets it.
struct SlotAnswerAfterADrop : Step {
    bool restart = anyIn(0, 2) == 1;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up && m.running && !m.dcc); }
    void apply(Model& m) const override {
        m.dcc = true;
        m.slotHeld = false;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.locoMessages = true;
        allowed.logIn = true;
        desk.peer().setAnswerSlotLogIns(false);
        typeControllerLoco("BR 101 055", desk);
        RC_ASSERT(controllerLocoName(1) == "BR 101 055");
        if (restart) {
            desk.stopServer();
        } else {
            desk.peer().dropConnection();
        }
        desk.settle();
        RC_ASSERT(!ServerVerbunden.load());
        Model after = before;
        apply(after);
        releaseHeldAnswers(after, desk);
        serveState(desk.peer(), after);
        if (restart) RC_ASSERT(desk.startServer());
        desk.reconnect();
    }
    void show(std::ostream& os) const override {
        os << "SlotAnswerAfterADrop(" << (restart ? "the server restarts" : "the server closes the link")
           << ")";
    }
};

// Time passes by `ms` while the server, if it runs, goes on saying that it lives: in slices,
// each with a keep-alive, which a running worker reads before the next.
void timePasses(Desk& desk, uint64_t ms) {
    constexpr uint64_t kSlice = 1000;
    for (uint64_t t = 0; t < ms; t += kSlice) {
        plat::msCounterStartAt(plat::msLineRead() + kSlice);
        if (desk.peer().connected()) desk.peer().sendRaw(testpeer::newMsg('d'));
        if (!workerRunning()) continue;
        // The worker sees each slice, however long a loaded machine keeps it from its cycles: a
        // worker left behind would find all the slices' time at once and no keep-alive in it.
        const uint64_t cycles = workerCycles.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (workerRunning() && workerCycles.load() < cycles + 3 &&
               std::chrono::steady_clock::now() < deadline)
            plat::sleepMs(1);
    }
}

// What the user answers the requesters of a step with, and which one stays open for a while (the
// file requester, or the message after it). The server may be started again meanwhile.
struct Requesters {
    std::string file;          // the file chosen in an open requester (empty: cancelled)
    bool holdMessage = false;  // the message requester is held open, not the file requester
    uint64_t heldMs = 0;
    Desk* desk = nullptr;
    bool startServer = false;  // half-way through the requester held open
    bool serverStarted = false;
    std::vector<std::string> messages;  // the texts of the message requesters shown
};
Requesters requesters;

plat::RequesterAnswer answerRequester(const plat::RequesterCall& c) {
    plat::RequesterAnswer a;
    a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
    const bool openFile = c.kind == plat::RequesterKind::OpenFile;
    if (c.kind == plat::RequesterKind::Message) requesters.messages.push_back(c.text);
    if (openFile) {
        a.text = requesters.file;
        if (a.text.empty()) a.code = plat::IdCancel;
    }
    Requesters& r = requesters;
    if (r.heldMs == 0 || r.desk == nullptr || openFile == r.holdMessage) return a;
    timePasses(*r.desk, r.heldMs / 2);
    if (r.startServer) r.serverStarted = r.desk->startServer();
    timePasses(*r.desk, r.heldMs - r.heldMs / 2);
    r.heldMs = 0;
    return a;
}

// Longer than the watchdog waits for the server's next keep-alive.
const uint64_t kHeldOpen = static_cast<uint64_t>(ServerTimes{}.watchdogAlive) + 1000;

// The user opens a layout or a timetable from the menu: the installed layout, a file that is no
// layout (the desk says so and keeps its layout), or a timetable; or cancels the requester. Two
// times in three the user leaves a requester open for a while, in an outage half of those with
// the server started again meanwhile: the desk's own pause is no silence of the server, and
// the link is up again after the server came back.
struct OpenFile : Step {
    // The layout, a file that is no layout, the layout's requester cancelled, a timetable, the
    // timetable's requester cancelled: the message after a file that is no layout stands while
    // the desk's worker stands, so it comes most often.
    int what = std::array<int, 8>{0, 0, 1, 1, 1, 2, 3, 4}[static_cast<size_t>(anyIn(0, 8))];
    bool held = anyIn(0, 3) != 0;
    bool serverBack = anyIn(0, 2) == 1;
    bool startsServer(const Model& m) const { return held && serverBack && !m.running; }
    void apply(Model& m) const override {
        // A layout read shows the text the server last said, or the layout's own.
        if (what == 0 && !m.displayKnown) m.displaySaid = false;
        if (what == 0 && m.displayKnown) m.display = m.displayOfServer;
        if (!startsServer(m)) return;
        m.up = m.running = true;
        m.slotHeld = false;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.logIn = startsServer(before);
        // A layout read makes the signals follow their blocks as the layout has them.
        if (what == 0) allowed.derived();
        const std::string folder = fs::current_path().string();
        requesters = Requesters{};
        requesters.file = what == 0   ? folder + "/Stellwerk/Bahnhof.bws"
                          : what == 1 ? folder + "/Fahrplan/Bahnhof.fp3"
                          : what == 3 ? folder + "/Fahrplan/Bahnhof.fp3"
                                      : "";
        // A timetable the desk runs is not replaced: its message comes instead of the file
        // requester, and is the one held open.
        requesters.holdMessage = what == 1 || (what >= 3 && FahrplanLaeuft.load() == 1);
        requesters.heldMs = held ? kHeldOpen : 0;
        requesters.desk = &desk;
        requesters.startServer = startsServer(before);
        if (startsServer(before)) {
            Model after = before;
            releaseHeldAnswers(after, desk);
        }
        wincheck::chooseMenuItem(kHauptMenue, what <= 2 ? kMenueGleisbildLaden : kMenueFahrplanLaden);
        desk.settle();
        const bool started = requesters.serverStarted;
        requesters = Requesters{};
        if (startsServer(before)) {
            RC_ASSERT(started);
            // The desk logs in again (if it did not while the requester was open).
            timePasses(desk, serverTimes.reconnect + 500);
            desk.settle();
        }
    }
    bool loadsTimetable() const override { return what == 3; }
    void show(std::ostream& os) const override {
        static const char* const kWhat[] = {"Layout", "NoLayout", "LayoutCancelled", "Timetable",
                                            "TimetableCancelled"};
        os << "Open" << kWhat[what] << "(" << (held ? "held open" : "at once")
           << (held && serverBack ? ", a stopped server starts meanwhile" : "") << ")";
    }
};

// The user clicks bit `bit` of the bit setter's row 1: with the link the byte goes to the
// server, without it the click is refused with a word and the box shows the bit as it is.
struct ClickSetterBit : Step {
    int bit = anyIn(0, 8);
    void apply(Model& m) const override {
        if (m.up) m.bus[kSetter] ^= 1 << bit;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.writes.insert(kSetter);
        QWidget* box = plat::gadgetWidget(kStellerBitErster + bit);
        RC_ASSERT(box != nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        desk.settle();
        if (!before.up) requireRefusal(106);
    }
    void show(std::ostream& os) const override { os << "ClickSetterBit(" << bit << ")"; }
};

// The user clicks a bit of the bit setter's row 2, which is off: the press is refused with a
// line, nothing goes out, and the boxes show the bus image (checked after every step).
struct ClickOffSetterRowBit : Step {
    int bit = anyIn(0, 8);
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk, Allowed&) const override {
        QWidget* box = plat::gadgetWidget(kStellerBitErster + 8 + bit);
        RC_ASSERT(box != nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        desk.settle();
        const std::string said = plat::trimBlanks(languageFileText(247));
        if (!desktest::messageLogged(said))
            RC_FAIL("a bit press on the bit setter's row 2, which is off, was not refused with \"" + said +
                    "\"");
        plat::activateWindow(kHauptFenster);
    }
    void show(std::ostream& os) const override { os << "ClickOffSetterRowBit(" << bit << ")"; }
};

// The server says its timetable's state while the settings window (while the timetable is off:
// it does not open while the timetable runs) or the action window is open: by its message, or by
// a log-in's status after the link dropped; half of the time it only restates what it said. What
// it says is the state (the button and the desk's timetable follow it), and a timetable that runs
// on keeps its flags (one a command set stays set). The window is closed again afterwards.
struct ServerTimetableWithAWindowOpen : Step {
    bool settings = anyIn(0, 2) == 1;  // else the action window
    bool byLogIn = anyIn(0, 2) == 1;
    bool changes = anyIn(0, 2) == 1;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up && m.running); }
    void apply(Model& m) const override {
        if (changes) m.timetable = !m.timetable;
        if (byLogIn) m.slotHeld = false;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.logIn = byLogIn;
        const bool inSettings = settings && !before.timetable;
        const int window = inSettings ? kEinstellungenFenster : kSequenzAktionFenster;
        if (inSettings)
            wincheck::clickToolBarButton(kToolbar, kMenueEinstellungen);
        else
            wincheck::chooseMenuItem(kHauptMenue, kMenueSequenzAktion);
        desk.settle();
        RC_ASSERT(plat::windowExists(window));
        // A flag a command of the running timetable set.
        withWorkerStopped([] { FlaggeTabelle[7] = 1; });
        Model after = before;
        apply(after);
        if (byLogIn) {
            desk.peer().dropConnection();
            desk.settle();
            releaseHeldAnswers(after, desk);
            serveState(desk.peer(), after);
            desk.reconnect();
        } else {
            serveObjects(desk.peer(), after);
            desk.peer().sendTimetableSwitch(1, after.timetable ? 1 : 0);
            desk.settle();
        }
        int flag = 0;
        withWorkerStopped([&flag] { flag = FlaggeTabelle[7]; });
        if (before.timetable && after.timetable && flag != 1)
            RC_FAIL(
                "the server said again that its timetable runs, and the running timetable's flags were "
                "wiped");
        wincheck::clickGadget(inSettings ? kEinstellungenAbbrechen : kSequenzAktionSchliessen);
        desk.settle();
        RC_ASSERT(!plat::windowExists(window));
        plat::activateWindow(kHauptFenster);
    }
    void show(std::ostream& os) const override {
        os << "ServerTimetableWithAWindowOpen(" << (settings ? "settings" : "action") << " window, "
           << (byLogIn ? "a log-in's status" : "its message") << ", " << (changes ? "changed" : "restated")
           << ")";
    }
};

// The bus monitor shows bus 0 (it is opened when it is closed, its bus 0 chosen when another
// is shown).
void monitorOnBus0(Model& m) {
    m.monitorOpen = true;
    m.monitorBus = 0;
}
void busMonitorOnBus0(Desk& desk) {
    if (!plat::windowExists(kBusMonitorFenster)) {
        wincheck::clickToolBarButton(kToolbar, kKnopfBusMonitor);
        desk.settle();
    }
    RC_ASSERT(plat::windowExists(kBusMonitorFenster));
    if (plat::gadgetState(kBusMonitorBusErster) == 0) {
        QWidget* option = plat::gadgetWidget(kBusMonitorBusErster);
        RC_ASSERT(option != nullptr);
        QTest::mouseClick(option, Qt::LeftButton);
        desk.settle();
    }
}

// The user clicks a bit of the bus monitor on bus 0: a block's detector, turnout 1, LED 1, push
// button 1, a bit of the loco's byte or of the bit setter's. With the link the byte goes to the
// server and the objects on it follow (and what their evaluation writes); without it the click
// is refused with a word and the monitor keeps its byte. The blocks' byte comes twice as often.
struct ClickBusMonitor : Step {
    int address =
        *rc::gen::elementOf(std::vector<int>{kBlocks, kBlocks, kTurnouts, kLed1, kButtons, kLoco, kSetter});
    int bit = address == kBlocks ? anyIn(0, 5) : address == kLoco || address == kSetter ? anyIn(0, 8) : 0;
    void apply(Model& m) const override {
        monitorOnBus0(m);
        if (m.up) m.bus[address] ^= 1 << bit;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.writes.insert(address);
        allowed.derived();
        allowed.locoSteps = address == kLoco;
        Model after = before;
        apply(after);
        serveObjects(desk.peer(), after);
        busMonitorOnBus0(desk);
        QWidget* canvas = plat::gadgetWidget(kBusMonitorFeld);
        RC_ASSERT(canvas != nullptr);
        const QPoint spot(31 + 100 * (address % 5) + 7 * (7 - bit) + 2, 18 + 14 * (address / 5) + 4);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, spot);
        desk.settle();
        if (!before.up)
            requireRefusalOf(languageFileText(219) + " 0, " + languageFileText(211) + " " +
                             plat::zeroPad(address, 3));
    }
    void show(std::ostream& os) const override {
        os << "ClickBusMonitor(" << address << ", bit " << bit << ")";
    }
};

// The user clicks another bus's option on the bus monitor: a bus in use is chosen and its bytes
// shown, the greyed option of a bus not in use takes no click.
struct ChooseMonitorBus : Step {
    int bus = anyIn(0, 9);
    void apply(Model& m) const override {
        monitorOnBus0(m);
        if (m.inUse[static_cast<size_t>(bus)]) m.monitorBus = bus;
    }
    void act(const Model&, Desk& desk, Allowed&) const override {
        busMonitorOnBus0(desk);
        QWidget* option = plat::gadgetWidget(kBusMonitorBusErster + bus);
        RC_ASSERT(option != nullptr);
        QTest::mouseClick(option, Qt::LeftButton);
        desk.settle();
    }
    void show(std::ostream& os) const override { os << "ChooseMonitorBus(" << bus << ")"; }
};

// The user puts a bus into use or out of use in the settings window: its in-use box on the bus
// tab, half of the time a port chosen for it in its port list (opened, the port typed, Return),
// and OK. The open bus monitor offers the buses in use from then on, each option's tooltip
// naming its bus's port; a shown bus taken out of use stays shown, its option greyed, until the
// user chooses another. While the timetable runs the window does not open: the user is told so,
// and nothing changes.
struct SetBusInUse : Step {
    static constexpr int kPanel = 117, kBusTab = 5, kPortList = 210, kInUseBox = 218;
    int bus = anyIn(1, 9);
    int port = anyIn(0, 2) == 1 ? anyIn(1, 9) : 0;  // 0: the port stays
    void apply(Model& m) const override {
        if (m.timetable) return;
        m.inUse[static_cast<size_t>(bus)] = !m.inUse[static_cast<size_t>(bus)];
        if (port != 0) m.port[static_cast<size_t>(bus)] = port;
    }
    void act(const Model& before, Desk& desk, Allowed&) const override {
        requesters.messages.clear();
        wincheck::clickToolBarButton(kToolbar, kMenueEinstellungen);
        desk.settle();
        if (before.timetable) {
            const std::string said = requesters.messages.empty() ? "" : requesters.messages.back();
            if (plat::windowExists(kEinstellungenFenster))
                RC_FAIL("the settings window opened while the timetable runs");
            if (said != SetupTextTabelle[158])
                RC_FAIL("the settings window, refused while the timetable runs, told the user \"" + said +
                        "\", not \"" + SetupTextTabelle[158] + "\"");
            return;
        }
        RC_ASSERT(plat::windowExists(kEinstellungenFenster));
        wincheck::chooseTab(kPanel, kBusTab);
        desk.settle();
        wincheck::clickGadget(kInUseBox + bus);
        desk.settle();
        if (port != 0) {
            auto* list = qobject_cast<QComboBox*>(plat::gadgetWidget(kPortList + bus));
            RC_ASSERT(list != nullptr);
            QTest::mouseClick(list, Qt::LeftButton);
            desk.settle();
            RC_ASSERT(QApplication::activePopupWidget() != nullptr);
            QTest::keyClick(QGuiApplication::focusWindow(), static_cast<char>('0' + port));
            desk.settle();
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
            desk.settle();
        }
        if (!plat::windowExists(kEinstellungenFenster)) RC_FAIL("the settings window closed before its OK");
        wincheck::clickGadget(kEinstellungenOk);
        desk.settle();
        if (plat::windowExists(kEinstellungenFenster))
            RC_FAIL("the settings were not taken over" +
                    (requesters.messages.empty() ? "" : ": \"" + requesters.messages.back() + "\""));
        plat::activateWindow(kHauptFenster);
    }
    void show(std::ostream& os) const override {
        os << "SetBusInUse(" << bus;
        if (port != 0) os << ", port " << port;
        os << ")";
    }
};

// The user presses Ctrl+H: every moving loco stops through the server; without the link the key
// is refused as a whole with its word and every loco keeps its step on the screen.
struct StopAllLocos : Step {
    void apply(Model& m) const override {
        if (m.up) m.bus[kLoco] &= 0xE0;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.locoSteps = before.up;
        allowed.writes.insert(kLoco);
        QWidget* main = plat::windowWidget(kHauptFenster);
        RC_ASSERT(main != nullptr);
        plat::activateWindow(kHauptFenster);
        QTest::keyClick(main, Qt::Key_H, Qt::ControlModifier);
        desk.settle();
        if (!before.up) requireRefusalOf(languageFileText(769));
    }
    void show(std::ostream& os) const override { os << "StopAllLocos()"; }
};

// The user switches the timetable on or off with button 7: with the link the server is told,
// without it the switch is refused (also switching off a timetable the server runs).
struct SwitchTimetable : Step {
    void apply(Model& m) const override {
        if (m.up) m.timetable = !m.timetable;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.timetable = before.up;
        Model after = before;
        apply(after);
        serveObjects(desk.peer(), after);
        wincheck::clickToolBarButton(kToolbar, kKnopfFahrplan);
        desk.settle();
        if (!before.up) requireRefusalOf(languageFileText(400));
    }
    void show(std::ostream& os) const override { os << "SwitchTimetable()"; }
};

// In an outage the user sets a text for display 1 in the display dialog: refused with a word,
// and the diagram keeps showing the text it showed.
struct SetDisplayText : Step {
    void checkPreconditions(const Model& m) const override { RC_PRE(!m.up); }
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk, Allowed&) const override {
        if (!plat::windowExists(kAnzeigeFenster)) {
            wincheck::clickToolBarButton(kToolbar, kKnopfAnzeige);
            desk.settle();
        }
        for (const auto& [gadget, text] : {std::pair<int, const char*>{kVAnzeigeNummer, "1"},
                                           std::pair<int, const char*>{kVAnzeigeText, "Gleis 7"}}) {
            QWidget* field = plat::gadgetWidget(gadget);
            RC_ASSERT(field != nullptr);
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, text);
        }
        wincheck::clickGadget(kVAnzeigeSetzen);
        desk.settle();
        requireRefusal(250);
        plat::activateWindow(kHauptFenster);
    }
    void show(std::ostream& os) const override { os << "SetDisplayText()"; }
};

// The user clicks into controller 1's speed field and then on an empty spot of the diagram: the
// focus coming and going is no speed input, nothing goes out.
struct FocusPassesSpeedField : Step {
    void apply(Model&) const override {}
    void act(const Model&, Desk& desk, Allowed&) const override {
        QWidget* field = plat::gadgetWidget(controllerGadget(1, 2));
        QWidget* diagram = plat::gadgetWidget(kGleisbildGadget);
        RC_ASSERT(field != nullptr && diagram != nullptr);
        plat::activateWindow(controllerWindow(1));
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, field->height() / 2));
        desk.settle();
        QPoint empty(-1, -1);
        for (int cy = 0; cy < ZellenZeilen && cy <= kMaxCell && empty.x() < 0; ++cy)
            for (int cx = 0; cx < ZellenSpalten && cx <= kMaxCell && empty.x() < 0; ++cx)
                if (GleisbildZellenTabelle[cx][cy].art == 0) empty = QPoint(5 * cx + 2, 5 * cy + 2);
        RC_ASSERT(empty.x() >= 0);
        plat::activateWindow(kHauptFenster);
        QTest::mouseClick(diagram, Qt::LeftButton, Qt::NoModifier, empty);
    }
    void show(std::ostream& os) const override { os << "FocusPassesSpeedField()"; }
};

// The user switches the track power with button 5: with the link the server is told and echoes
// the new state to every client (the desk's line is logged once), without it the switch is
// refused with its word and the button goes back.
struct SwitchTrackPower : Step {
    void apply(Model& m) const override {
        if (!m.up) return;
        m.power = !m.power;
        m.powerKnown = m.power;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.power = true;
        Model after = before;
        apply(after);
        serveObjects(desk.peer(), after);
        wincheck::clickToolBarButton(kToolbar, kKnopfZentrale);
        desk.settle();
        if (!before.up) return requireRefusalOf(languageFileText(571));
        desk.peer().sendSwitch('Z', after.power ? 1 : 0);
    }
    void show(std::ostream& os) const override { os << "SwitchTrackPower()"; }
};

// The server switches the track power, or says the state it has again.
struct ServerTrackPower : Step {
    bool on = anyIn(0, 2) == 1;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up); }
    void apply(Model& m) const override { m.power = m.powerKnown = on; }
    void act(const Model& before, Desk& desk, Allowed&) const override {
        Model after = before;
        apply(after);
        serveObjects(desk.peer(), after);
        desk.peer().sendSwitch('Z', on ? 1 : 0);
    }
    void show(std::ostream& os) const override { os << "ServerTrackPower(" << on << ")"; }
};

// The server closes the link, and while the desk is without it the running timetable's commands
// write a text on display 1 and switch LED 2 (which has no address): neither can be reported.
// After the log-in the server holds the text the desk shows, and keeps it as its own (a layout
// read shows it), and LED 2 is the server's.
struct CommandsWriteInAnOutage : Step {
    int text = anyIn(0, 3);
    static constexpr const char* kTexts[] = {"Umleitung", "Gleis 9", "Halt"};
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up && m.running); }
    void apply(Model& m) const override {
        m.display = m.displayOfServer = kTexts[text];
        m.displaySaid = m.displayKnown = true;
        m.slotHeld = false;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.logIn = true;
        desk.peer().dropConnection();
        desk.settle();
        RC_ASSERT(!ServerVerbunden.load());
        const std::string t = kTexts[text];
        const int led = before.led2 == 0 ? 1 : 0;
        // As the display and LED commands of a running timetable write them.
        withWorkerStopped([&t, led] {
            cmd::displayText(1, t);
            VAnzeigeTabelle[1].zweiterText = t;
            LedTabelle[2].zustand = static_cast<int8_t>(led);
            LedSchaltenPr(2, led ? 99 : 98, 2);
            LedZeichnenPr(2, 1, 1);
        });
        desk.settle();
        desk.frozen = shown(before);
        Model after = before;
        releaseHeldAnswers(after, desk);
        serveState(desk.peer(), after);
        desk.reconnect();
        if (!ServerVerbunden.load()) RC_FAIL("the desk did not log in again");
        if (desk.peer().displayText(1) != t)
            RC_FAIL("the server holds \"" + desk.peer().displayText(1) +
                    "\" on display 1, the desk shows \"" + t + "\"");
    }
    void show(std::ostream& os) const override {
        os << "CommandsWriteInAnOutage(\"" << kTexts[text] << "\")";
    }
};

struct SwitchLanguage : Step {
    int language = anyIn(1, 3);
    void apply(Model&) const override {}
    void act(const Model&, Desk&, Allowed&) const override {
        wincheck::chooseMenuItem(kHauptMenue, kMenueSpracheErste + language - 1);
    }
    void show(std::ostream& os) const override { os << "SwitchLanguage(" << language << ")"; }
};

// The next step, weighted by what it leads to: what the desk keeps of the server is judged across
// log-ins and outages, and shown anew by a layout read, so the server's texts, its drops, stops
// and starts and the user's layout reads come more often than the rest. In an outage the inputs
// that must be refused (the bus monitor, Ctrl+H, the timetable's switch) come more often.
std::function<rc::Gen<std::shared_ptr<const rc::state::Command<Model, Desk>>>(const Model&)> nextStep() {
    using rc::state::gen::execOneOfWithArgs;
    return [](const Model& m) {
        using G = rc::Gen<std::shared_ptr<const rc::state::Command<Model, Desk>>>;
        const int refused = m.up ? 0 : 2;
        return rc::gen::weightedOneOf<std::shared_ptr<const rc::state::Command<Model, Desk>>>({
            {5, G(execOneOfWithArgs<ServerBusValue>()(m))},
            {2, G(execOneOfWithArgs<ServerTurntable>()(m))},
            {3, G(execOneOfWithArgs<ServerDetector>()(m))},
            {2, G(execOneOfWithArgs<ServerObject>()(m))},
            {1, G(execOneOfWithArgs<ServerGarbage>()(m))},
            {2, G(execOneOfWithArgs<ServerStops>()(m))},
            {3, G(execOneOfWithArgs<ServerDrops>()(m))},
            {3, G(execOneOfWithArgs<ServerStarts>()(m))},
            {2, G(execOneOfWithArgs<SendFails>()(m))},
            {2, G(execOneOfWithArgs<DownloadCut>()(m))},
            {4, G(execOneOfWithArgs<ClickObject>()(m))},
            {3, G(execOneOfWithArgs<ServerMovesTurnout2>()(m))},
            {1, G(execOneOfWithArgs<ClickBlockUnderTheReplacedDisplay>()(m))},
            {1, G(execOneOfWithArgs<ClickOffSetterRowBit>()(m))},
            {3, G(execOneOfWithArgs<ServerTimetableWithAWindowOpen>()(m))},
            {1, G(execOneOfWithArgs<ClickTurntable>()(m))},
            {2, G(execOneOfWithArgs<OpenFile>()(m))},
            {2, G(execOneOfWithArgs<ClickSetterBit>()(m))},
            {3 + refused, G(execOneOfWithArgs<ClickBusMonitor>()(m))},
            {1, G(execOneOfWithArgs<ChooseMonitorBus>()(m))},
            {2, G(execOneOfWithArgs<SetBusInUse>()(m))},
            {1 + refused, G(execOneOfWithArgs<StopAllLocos>()(m))},
            {2 + refused, G(execOneOfWithArgs<SwitchTimetable>()(m))},
            {2, G(execOneOfWithArgs<SetDisplayText>()(m))},
            {2, G(execOneOfWithArgs<SwitchTrackPower>()(m))},
            {1, G(execOneOfWithArgs<ServerTrackPower>()(m))},
            {2, G(execOneOfWithArgs<CommandsWriteInAnOutage>()(m))},
            {1, G(execOneOfWithArgs<FocusPassesSpeedField>()(m))},
            {1, G(execOneOfWithArgs<SwitchLanguage>()(m))},
            {2, G(execOneOfWithArgs<DriveController>()(m))},
            {2, G(execOneOfWithArgs<ReverseStandingLoco>()(m))},
            {3, G(execOneOfWithArgs<ChangeLoco>()(m))},
            {2, G(execOneOfWithArgs<SlotAnswerAfterADrop>()(m))},
        });
    };
}

RC_GTEST_PROP(DeskServerSequences, TheScreenShowsWhatTheServerSaysAndNothingGoesOutUnasked, ()) {
    const Model start;
    Desk desk;
    RC_ASSERT(desk.start(start));
    // Nothing of a sequence that failed half-way answers this one's requesters.
    requesters = Requesters{};
    plat::setRequesterAnswerHook(answerRequester);
    const auto commands = *rc::gen::resize(35, rc::state::gen::commands(start, nextStep()));
    Model model = start;
    stepsRun.clear();
    try {
        rc::state::runAll(commands, model, desk);
    } catch (const rc::detail::CaseResult& r) {
        // RapidCheck runs the smallest failing sequence once more for its report; a failure that
        // does not come again there is reported as "no exceptions thrown". The run's first
        // failure is written here, so that such a report still says what failed and where.
        static bool written = false;
        if (!written && r.type == rc::detail::CaseResult::Type::Failure) {
            std::cerr << "first failure, at step " << stepsRun.size() << ": " << r.description
                      << "\nafter the steps:\n";
            for (const std::string& step : stepsRun) std::cerr << "   " << step << "\n";
            written = true;
        }
        throw;
    }
}

}  // namespace serverseq

RXV_GUI_TEST_MAIN
