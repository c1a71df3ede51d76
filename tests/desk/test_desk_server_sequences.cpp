// The desk against its server in random sequences: the server tells states, sends garbage,
// drops the link, stops and starts again with states changed meanwhile; the user clicks a
// turnout, a push button or a bit of the bit setter, types a speed for controller 1's loco,
// passes its speed field with the focus, puts a DCC loco (driven through a command-station slot)
// or the SX1 loco back on controller 1, sets a display text in an outage, opens a layout, a file
// that is no layout or a timetable (or cancels), leaving the requesters open for a while, also
// while the server comes back, and switches the language. The desk starts through its own
// start-up in an installation with the sample layout, a controller driving an SX1 loco and the
// bit setter's row 1 switched on.
//
// After every step the test checks, against a model of what the server holds:
//  - while the link is up, every state the screen shows is the one the server last said (bus
//    values, the blocks and the turnout they move, the lamps, a push button, a display text,
//    the SX1 loco's step, direction and light on its controller, a slot loco's slot, the bit
//    setter's boxes), so also after every reconnection; a pause the desk made itself (a
//    requester held open) does not lose the link;
//  - while the link is down, nothing on the screen changes: a click or a speed typed is refused
//    with a word in the status line, and the clicked object is not drawn anew;
//  - the desk sent what a step asked for and nothing else: a click while the link is up sends
//    the bus value it switched, a speed the loco's bytes, a loco put on its put-on, release and
//    slot log-in (after an outage, with the next log-in), a log-in its requests; the server's own
//    states never go back.
#include <QTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/language.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "layout/cell_grid.h"
#include "layout/draw_diagram.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/image.h"
#include "tests/desk/desk_test_install.h"
#include "tests/desk/desk_typing.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/sequences.h"
#include "tests/support/server_peer.h"
#include "tests/support/window_check.h"

namespace serverseq {

namespace fs = std::filesystem;
using testpeer::describe;
using testpeer::Msg;

// The addresses the server's states live on: the block detectors (blocks 1..5 on bits 1..5),
// the turnouts, LED 1 (bit 1), the SX1 loco on controller 1 ("BR 212 001") and the byte row 1
// of the bit setter shows.
constexpr int kBlocks = 10, kTurnouts = 20, kButtons = 40, kLed1 = 50, kLoco = 12, kSetter = 60;
const int kAddresses[] = {kBlocks, kTurnouts, kButtons, kLed1, kLoco, kSetter};
const char* const kDisplayTexts[] = {"Gleis 3", "IC 2023", "", "Ausfahrt 5"};

// What the server holds, and what the desk's link to it is.
struct Model {
    // Block 3 occupied; block 2, turnout 1's, free, so that a click switches the turnout.
    std::map<int, int> bus{{kBlocks, 0x04}, {kTurnouts, 0}, {kButtons, 0},
                           {kLed1, 0},      {kLoco, 0},     {kSetter, 0}};
    int led2 = 1;     // LED 2, without an address
    int button4 = 0;  // push button 4, without an address
    std::string display;
    bool displaySaid = false;
    // The server said a text in this run: the server keeps it across the desk's log-ins (its
    // answers name none), so a layout read shows it, also after a reconnection; before that a
    // layout read shows the layout's own text.
    bool displayKnown = false;
    bool running = true;  // the server program runs (else it was stopped)
    bool up = true;       // the desk is logged in (the link is up)
    // Controller 1 drives the DCC loco "BR 101 055" through a command-station slot (else the SX1
    // loco on kLoco).
    bool dcc = false;
};

// What the screen shows of those states.
struct Shown {
    std::map<int, int> bus;
    std::vector<int> blocks;
    int turnout = 0, led1 = 0, led2 = 0, button1 = 0, button4 = 0;
    int setter = 0;  // the bit setter's row 1, its eight boxes as a byte
    std::string display;
    // Controller 1: its step display and its direction and light flags (an SX1 loco), or that
    // its slot loco has its slot.
    std::string step;
    int direction = 0, light = 0;
    bool slot = false;
    bool operator==(const Shown& o) const {
        return bus == o.bus && blocks == o.blocks && turnout == o.turnout && led1 == o.led1 &&
               led2 == o.led2 && button1 == o.button1 && button4 == o.button4 && setter == o.setter &&
               display == o.display && step == o.step && direction == o.direction && light == o.light &&
               slot == o.slot;
    }
    std::string text() const {
        std::ostringstream s;
        for (const auto& [a, v] : bus) s << "bus " << a << "=" << v << " ";
        s << "blocks";
        for (int b : blocks) s << " " << b;
        s << " turnout " << turnout << " led1 " << led1 << " led2 " << led2 << " button1 " << button1
          << " button4 " << button4 << " bit setter " << setter << " display \"" << display
          << "\" controller 1 step " << step << " direction " << direction << " light " << light << " slot "
          << slot;
        return s.str();
    }
};

Shown shown(const Model& m) {
    Shown s;
    for (int a : kAddresses) s.bus[a] = busByte(0, a);
    for (int b = 1; b <= 5; ++b) s.blocks.push_back(BlockTabelle[static_cast<size_t>(b)].zustand);
    s.turnout = WeicheTabelle[1].lage;
    s.led1 = LedTabelle[1].zustand;
    s.led2 = LedTabelle[2].zustand;
    s.button1 = TasterTabelle[1].zustand;
    s.button4 = TasterTabelle[4].zustand;
    for (int k = 0; k < 8; ++k) s.setter |= (plat::gadgetState(kStellerBitErster + k) != 0 ? 1 : 0) << k;
    s.display = VAnzeigeTabelle[1].zweiterText;
    if (m.dcc) {
        s.slot = ReglerTabelle[1].slot <= 31;
    } else {
        s.step = plat::gadgetText(controllerGadget(1, 4));
        s.direction = ReglerTabelle[1].richtung;
        s.light = ReglerTabelle[1].licht;
    }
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
    s.display = m.displaySaid ? m.display : displayBefore;
    const int loco = m.bus.at(kLoco);
    if (m.dcc) {
        s.slot = true;
    } else {
        s.step = std::to_string(loco & 31);
        s.direction = (loco >> 5) & 1;
        s.light = (loco >> 6) & 1;
    }
    return s;
}

// The server's side of a state, kept alike in every answer it gives.
void serveState(testpeer::ServerPeer& peer, const Model& m) {
    for (const auto& [a, v] : m.bus) peer.setBusValue(0, a, v);
    for (int b = 1; b <= 5; ++b) peer.setBlockState(b, (m.bus.at(kBlocks) >> (b - 1)) & 1, "");
    peer.setLedState(1, m.bus.at(kLed1) & 1);
    peer.setLedState(2, m.led2);
    peer.setButtonState(1, m.bus.at(kButtons) & 1);
    peer.setButtonState(4, m.button4);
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
        // Controller 1 drives the SX1 loco "BR 212 001" from the last run.
        std::string prefs = desktest::readFile("RX_PREF_Zozuririd_Client_V3.pref");
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"Reg01-Lok = \r\n", "Reg01-Lok = BR 212 001\r\n"},
                 {"Reg01-Sta = 0\r\n", "Reg01-Sta = 1\r\n"},
                 {"RegMask = 0\r\n", "RegMask = 2\r\n"}}) {
            const size_t at = prefs.find(from);
            if (at == std::string::npos) return false;
            prefs.replace(at, from.size(), to);
        }
        std::ofstream("RX_PREF_Zozuririd_Client_V3.pref", std::ios::binary) << prefs;
        plat::setRequesterAnswerHook([](const plat::RequesterCall& c) {
            plat::RequesterAnswer a;
            a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
            return a;
        });
        peer_.setKeepAliveMs(500);
        peer_.setLocoDbCountByte(static_cast<int>(fs::file_size("LokDB_V4.dat") / 1024));
        serveState(peer_, m);
        if (!desktest::serveInstalledSample(peer_)) return false;
        // The server's layout is newer than the installed one, whose name the installation ships:
        // it is not fetched, and the layout here is not the server's.
        testpeer::TextFile layout = desktest::installedSample("Bahnhof.bws"), route;
        layout.created = layout.modified = 2000000000;
        peer_.setLayout(layout, route);
        if (!runStartUp()) return false;
        MeldungFensterPr();
        // The bit setter's row 1 shows bus 0, address 60, switched on.
        wincheck::clickToolBarButton(kToolbar, kKnopfSteller);
        settle();
        plat::setGadgetState(kStellerZeileErster + 4, kSetter);
        if (QWidget* on = plat::gadgetWidget(kStellerAktivErster)) QTest::mouseClick(on, Qt::LeftButton);
        // The command station runs: a slot loco put on a controller asks the server for a slot.
        peer_.sendComStatus(1, 5);
        settle();
        displayAtStart_ = VAnzeigeTabelle[1].zweiterText;
        return ServerVerbunden.load() && GleisbildGeladen && controllerLocoName(1) == "BR 212 001" &&
               StellerTabelle[1][1] == kSetter && StellerTabelle[1][2] != 0;
    }

    void stop() {
        if (folder_.empty()) return;
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        plat::shutdownGui();
        plat::setRequesterAnswerHook(nullptr);
        clearCommandLists();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }

    // Runs the desk until it and the server are quiet: no window event, no command, the server
    // has done what it was told and the desk read what it sent.
    void settle() {
        int quiet = 0;
        for (int pass = 0; pass < 2000 && quiet < 8; ++pass) {
            auto done = std::make_shared<std::atomic<bool>>(!serverRunning_);
            if (serverRunning_) peer_.post([done](testpeer::ServerPeer&) { *done = true; });
            bool busy = mainLoopStep(5) != plat::EventNone;
            for (int i = 0; i < 200 && !*done; ++i) plat::sleepMs(1);
            busy |= plat::pendingEvents() > 0 || commandListLength() > 0 || !AuftragsWarteListe.empty() ||
                    ServerAnmeldungLaeuft.load() ||
                    (ServerVerbindung.isOpen() && ServerVerbindung.bytesWaiting() > 0);
            const size_t n = peer_.receivedCount();
            busy |= n != lastCount_;
            lastCount_ = n;
            quiet = busy ? 0 : quiet + 1;
        }
    }

    // The time moves on by `ms` at once (the server's keep-alives stop meanwhile when the link is
    // gone), and the desk runs.
    void jump(uint64_t ms) {
        plat::msCounterStartAt(plat::msLineRead() + ms);
        // The worker's next cycles see the new time (a cycle may take a while: a beep, a log-in).
        const uint64_t cycles = workerCycles.load();
        for (int i = 0; i < 5000 && workerCycles.load() < cycles + 3; ++i) mainLoopStep(1);
        settle();
    }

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
    Shown frozen;  // what the screen showed when the link went down

  private:
    fs::path old_;
    std::string folder_;
    size_t lastCount_ = 0;
    bool serverRunning_ = true;
    std::string displayAtStart_;
    testpeer::ServerPeer peer_;
};

// Long enough for the watchdog to give the server up, also right after a log-in (before the
// first keep-alive came).
const uint64_t kSilence = static_cast<uint64_t>(ServerTimes{}.watchdogAfterLogIn) + 1000;

// ---------------------------------------------------------------------------------------------

// A choice drawn over its whole range: RapidCheck narrows `inRange` to the size a command is
// drawn at, which left the steps of a sequence only the first of their choices (the server
// never sent a display text or switched push button 1, so their echoes went unseen).
int anyIn(int from, int to) {
    return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(from, to));
}

// What a step asks the desk to send besides the link's own requests ("Y"): the bus values a
// click switched, each to go out once.
struct Allowed {
    std::vector<std::pair<int, int>> busValues;  // address on bus 0, value
    bool locoSteps = false;     // the loco's bytes on its way to the step typed, and their reports
    bool locoMessages = false;  // any loco message: a controller's loco put on, released, its slot
    bool slotLogIn = false;     // a slot log-in for controller 1 (a log-in of the link)
};

struct Step : rc::state::Command<Model, Desk> {
    void run(const Model& before, Desk& desk) const override {
        Allowed allowed;
        const size_t from = desk.sentCount();
        act(before, desk, allowed);
        desk.settle();
        Model after = before;
        apply(after);
        std::ostringstream name;
        show(name);
        std::vector<std::pair<int, int>> asked = allowed.busValues;
        for (const Msg& m : desk.sentFrom(from)) {
            if (m[0] == 'Y') continue;
            const bool locoByte = (m[0] == 'r' && m[1] == 0 && static_cast<uint8_t>(m[2]) == kLoco) ||
                                  (static_cast<uint8_t>(m[0]) == 20 && static_cast<uint8_t>(m[1]) == kLoco);
            if (allowed.locoSteps && locoByte) continue;
            if (allowed.locoMessages && m[0] == 'r') continue;
            if (allowed.slotLogIn && m[0] == 'r' && m[2] == 1 && m[5] == 1) continue;
            const auto it =
                std::find(asked.begin(), asked.end(),
                          std::pair<int, int>(static_cast<uint8_t>(m[1]), static_cast<uint8_t>(m[2])));
            if (static_cast<uint8_t>(m[0]) == 20 && it != asked.end()) {
                asked.erase(it);
                continue;
            }
            RC_FAIL(name.str() + ": the desk sent " + describe(m) + ", which nothing asked for");
        }
        for (const auto& [address, value] : asked)
            RC_FAIL(name.str() + ": the desk did not send bus 0, address " + std::to_string(address) + " = " +
                    std::to_string(value) + ", which the click switched");
        if (ServerVerbunden.load() != after.up)
            RC_FAIL(name.str() + ": the link is " + (ServerVerbunden.load() ? "up" : "down") +
                    ", it should be " + (after.up ? "up" : "down"));
        if (after.up) {
            const Shown is = shown(after), should = expected(after, desk.displayAtStart());
            if (!(is == should))
                RC_FAIL(name.str() + ": the screen shows " + is.text() + ", the server said " +
                        should.text());
        } else if (before.up) {
            desk.frozen = shown(after);
        } else if (!(shown(after) == desk.frozen)) {
            RC_FAIL(name.str() + ": without the link the screen changed from " + desk.frozen.text() + " to " +
                    shown(after).text());
        }
    }
    virtual void act(const Model& before, Desk& desk, Allowed& allowed) const = 0;
};

// The status line ends with the refusal of object 1 of the kind `word` names: the link is down.
void requireRefusal(int word) {
    const std::string said = plat::statusBarText(kStatusLeiste, 6);
    const std::string refusal = languageFileText(698) + languageFileText(word) + " 001";
    if (said.size() < refusal.size() ||
        said.compare(said.size() - refusal.size(), refusal.size(), refusal) != 0)
        RC_FAIL("the status line says \"" + said + "\", not \"" + refusal + "\"");
}

// The server changes a bus value; the desk hears it while the link is up.
struct ServerBusValue : Step {
    int address = *rc::gen::elementOf(std::vector<int>(std::begin(kAddresses), std::end(kAddresses)));
    // On address 40 only push button 1 (bit 1), which has neither a hold time nor a group.
    int value = anyIn(0, 256) & (address == kButtons ? 1 : 0xFF);
    void apply(Model& m) const override { m.bus[address] = value; }
    void act(const Model& before, Desk& desk, Allowed&) const override {
        Model after = before;
        apply(after);
        serveState(desk.peer(), after);
        if (before.up) desk.peer().sendBusData(0, address, value);
    }
    void show(std::ostream& os) const override { os << "ServerBusValue(" << address << ", " << value << ")"; }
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
            m.display = kDisplayTexts[text];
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

// The server is stopped: the desk notices once the keep-alives stay away, and its attempts to
// log in again find no server until it is started anew.
struct ServerStops : Step {
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up); }
    void apply(Model& m) const override {
        m.up = false;
        m.running = false;
    }
    void act(const Model&, Desk& desk, Allowed&) const override {
        desk.stopServer();
        desk.jump(kSilence);
    }
    void show(std::ostream& os) const override { os << "ServerStops()"; }
};

// The server drops the link and takes the next log-in: the desk notices and logs in again by
// itself.
// Half of the time the SX1 loco's byte (a handheld drove it) or the bit setter's byte changes
// meanwhile, which the desk learns from the next log-in's answers.
struct ServerDrops : Step {
    int locoMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 128) : -1;
    int setterMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 256) : -1;
    void checkPreconditions(const Model& m) const override { RC_PRE(m.up); }
    void apply(Model& m) const override {
        if (locoMeanwhile >= 0) m.bus[kLoco] = locoMeanwhile;
        if (setterMeanwhile >= 0) m.bus[kSetter] = setterMeanwhile;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.slotLogIn = before.dcc;
        desk.peer().dropConnection();
        desk.jump(kSilence);
        RC_ASSERT(!ServerVerbunden.load());
        Model after = before;
        apply(after);
        serveState(desk.peer(), after);
        desk.jump(serverTimes.reconnect + 500);
    }
    void show(std::ostream& os) const override {
        os << "ServerDrops(loco " << locoMeanwhile << ", bit setter " << setterMeanwhile << ")";
    }
};

// The server is started again: the desk logs in by itself. Half of the time the SX1 loco's byte
// or the bit setter's byte changed while it was away.
struct ServerStarts : Step {
    int locoMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 128) : -1;
    int setterMeanwhile = anyIn(0, 2) == 1 ? anyIn(0, 256) : -1;
    void checkPreconditions(const Model& m) const override { RC_PRE(!m.running); }
    void apply(Model& m) const override {
        m.up = true;
        m.running = true;
        if (locoMeanwhile >= 0) m.bus[kLoco] = locoMeanwhile;
        if (setterMeanwhile >= 0) m.bus[kSetter] = setterMeanwhile;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.slotLogIn = before.dcc;
        Model after = before;
        apply(after);
        serveState(desk.peer(), after);
        RC_ASSERT(desk.startServer());
        desk.jump(serverTimes.reconnect + 500);
    }
    void show(std::ostream& os) const override {
        os << "ServerStarts(loco " << locoMeanwhile << ", bit setter " << setterMeanwhile << ")";
    }
};

// The user clicks turnout 1 or push button 1 (bus 0, address 40, bit 1). With the link the
// turnout switches unless its block (block 2) is occupied, the push button toggles, and the new
// bus value goes to the server. Without the link the click is refused: the status line says so,
// and nothing changes, neither in the tables nor on the diagram.
struct ClickObject : Step {
    static constexpr int kBlockOfTurnout1 = 2;
    bool onButton = anyIn(0, 2) == 1;
    int address() const { return onButton ? kButtons : kTurnouts; }
    bool acts(const Model& m) const {
        return m.up && (onButton || ((m.bus.at(kBlocks) >> (kBlockOfTurnout1 - 1)) & 1) == 0);
    }
    void apply(Model& m) const override {
        if (acts(m)) m.bus[address()] ^= 1;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        Model after = before;
        apply(after);
        if (acts(before)) allowed.busValues.emplace_back(address(), after.bus.at(address()));
        // The server takes the value the desk reports.
        serveState(desk.peer(), after);
        QWidget* w = plat::gadgetWidget(kGleisbildGadget);
        RC_ASSERT(w != nullptr);
        // The object's cells on the diagram (5 pixels each), and where it is clicked.
        const int art = onButton ? ObjektTypTaster : ObjektTypWeiche;
        QRect cells;
        for (int cx = 0; cx < ZellenSpalten && cx <= kMaxCell; ++cx)
            for (int cy = 0; cy < ZellenZeilen && cy <= kMaxCell; ++cy) {
                const GridCell& c = GleisbildZellenTabelle[cx][cy];
                if (c.art == art && c.nummer == 1) cells |= QRect(5 * cx, 5 * cy, 5, 5);
            }
        if (cells.isEmpty())
            RC_FAIL(std::string(onButton ? "push button" : "turnout") + " 1 is not on the diagram");
        const QImage drawn = plat::imageCopyRect(kDiagramImage, cells);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, cells.topLeft() + QPoint(2, 2));
        // The next click is a click of its own, not the second of a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        if (before.up) return;
        desk.settle();
        requireRefusal(onButton ? 206 : 203);
        if (plat::imageCopyRect(kDiagramImage, cells) != drawn) RC_FAIL("the clicked object was drawn anew");
    }
    void show(std::ostream& os) const override { os << (onButton ? "ClickButton1()" : "ClickTurnout()"); }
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
        Model after = before;
        apply(after);
        allowed.locoSteps = before.up;
        allowed.locoMessages = before.up && before.dcc;  // the slot's speed
        serveState(desk.peer(), after);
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
        if (!before.up) requireRefusal(201);
    }
    void show(std::ostream& os) const override { os << "DriveController(" << step << ")"; }
};

// The user types another loco's name into controller 1's loco field and leaves it: the DCC loco
// "BR 101 055" or the SX1 loco "BR 212 001". With the link its put-on or slot log-in goes out at
// once, without it after the next log-in; whenever the link is up after a step, a slot loco has
// its slot.
struct ChangeLoco : Step {
    // Without the link the change is refused: the controller keeps its loco.
    void apply(Model& m) const override {
        if (m.up) m.dcc = !m.dcc;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.locoMessages = before.up;
        const QString name = before.dcc ? "BR 212 001" : "BR 101 055";
        const QString kept = before.dcc ? "BR 101 055" : "BR 212 001";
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
        if (!before.up) requireRefusal(201);
        const QString drives = before.up ? name : kept;
        if (controllerLocoName(1) != drives.toStdString())
            RC_FAIL("controller 1 drives \"" + controllerLocoName(1) + "\", not \"" + drives.toStdString() +
                    "\"");
    }
    void show(std::ostream& os) const override { os << "ChangeLoco()"; }
};

// Time passes by `ms` while the server, if it runs, goes on saying that it lives: in slices,
// each with a keep-alive, which a running worker reads before the next.
void timePasses(Desk& desk, uint64_t ms) {
    constexpr uint64_t kSlice = 1000;
    for (uint64_t t = 0; t < ms; t += kSlice) {
        plat::msCounterStartAt(plat::msLineRead() + kSlice);
        if (desk.peer().connected()) desk.peer().sendRaw(testpeer::newMsg('d'));
        if (!workerRunning()) continue;
        const uint64_t cycles = workerCycles.load();
        for (int i = 0; i < 2000 && workerCycles.load() < cycles + 3; ++i) plat::sleepMs(1);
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
};
Requesters requesters;

plat::RequesterAnswer answerRequester(const plat::RequesterCall& c) {
    plat::RequesterAnswer a;
    a.code = (c.flags & plat::MbYesNo) == plat::MbYesNo ? plat::IdYes : plat::IdOk;
    const bool openFile = c.kind == plat::RequesterKind::OpenFile;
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
        if (what == 0 && !m.displayKnown) m.displaySaid = false;
        if (startsServer(m)) m.up = m.running = true;
    }
    void act(const Model& before, Desk& desk, Allowed& allowed) const override {
        allowed.slotLogIn = startsServer(before) && before.dcc;
        const std::string folder = fs::current_path().string();
        requesters = Requesters{};
        requesters.file = what == 0   ? folder + "/Stellwerk/Bahnhof.bws"
                          : what == 1 ? folder + "/Fahrplan/Bahnhof.fp3"
                          : what == 3 ? folder + "/Fahrplan/Bahnhof.fp3"
                                      : "";
        requesters.holdMessage = what == 1;
        requesters.heldMs = held ? kHeldOpen : 0;
        requesters.desk = &desk;
        requesters.startServer = startsServer(before);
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
        Model after = before;
        apply(after);
        if (before.up) allowed.busValues.emplace_back(kSetter, after.bus.at(kSetter));
        serveState(desk.peer(), after);
        QWidget* box = plat::gadgetWidget(kStellerBitErster + bit);
        RC_ASSERT(box != nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        desk.settle();
        if (!before.up) requireRefusal(106);
    }
    void show(std::ostream& os) const override { os << "ClickSetterBit(" << bit << ")"; }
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
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }
    void show(std::ostream& os) const override { os << "FocusPassesSpeedField()"; }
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
// and starts and the user's layout reads come more often than the rest.
std::function<rc::Gen<std::shared_ptr<const rc::state::Command<Model, Desk>>>(const Model&)> nextStep() {
    using rc::state::gen::execOneOfWithArgs;
    return [](const Model& m) {
        using G = rc::Gen<std::shared_ptr<const rc::state::Command<Model, Desk>>>;
        return rc::gen::weightedOneOf<std::shared_ptr<const rc::state::Command<Model, Desk>>>({
            {2, G(execOneOfWithArgs<ServerBusValue>()(m))},
            {3, G(execOneOfWithArgs<ServerObject>()(m))},
            {1, G(execOneOfWithArgs<ServerGarbage>()(m))},
            {2, G(execOneOfWithArgs<ServerStops>()(m))},
            {3, G(execOneOfWithArgs<ServerDrops>()(m))},
            {3, G(execOneOfWithArgs<ServerStarts>()(m))},
            {2, G(execOneOfWithArgs<ClickObject>()(m))},
            {5, G(execOneOfWithArgs<OpenFile>()(m))},
            {3, G(execOneOfWithArgs<ClickSetterBit>()(m))},
            {3, G(execOneOfWithArgs<SetDisplayText>()(m))},
            {1, G(execOneOfWithArgs<FocusPassesSpeedField>()(m))},
            {1, G(execOneOfWithArgs<SwitchLanguage>()(m))},
            {2, G(execOneOfWithArgs<DriveController>()(m))},
            {1, G(execOneOfWithArgs<ChangeLoco>()(m))},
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
    const auto commands = *rc::gen::resize(20, rc::state::gen::commands(start, nextStep()));
    Model model = start;
    rc::state::runAll(commands, model, desk);
}

}  // namespace serverseq

RXV_GUI_TEST_MAIN
