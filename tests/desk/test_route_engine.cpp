// The route engine on the sample layout's routes, and the timetable's reservation and
// loco-name commands run turn by turn: a desk started through its start-up against the
// scripted server, the worker stopped, the test thread driving the engine and the runner.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>

#include "common/language.h"
#include "common/message_log.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/engine/route_engine.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/sequence_windows.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/object_protocol.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/server_peer.h"

namespace fs = std::filesystem;

namespace {

using testpeer::Msg;

// Start value of the held clock, in milliseconds. Tests check absolute due times against it: a
// pause of 2000 must be due at exactly kStart + 2000, which works only while the clock has not
// been advanced.
constexpr uint32_t kStart = 1000000;

// One timetable action in short form: sequence, action number, command, three parameters, then the
// action numbers to go to on the answers JA and NEIN. The defaults leave the parameters empty and
// both targets at 0, so commands that give no answer can be written with the first few values
// only.
struct Line {
    Line(int s_, int a_, int k, std::string q1 = {}, std::string q2 = {}, std::string q3 = {}, int j = 0,
         int n = 0)
        : s(s_),
          a(a_),
          kommando(k),
          p1(std::move(q1)),
          p2(std::move(q2)),
          p3(std::move(q3)),
          ja(j),
          nein(n) {}
    int s, a, kommando;
    std::string p1, p2, p3;
    int ja, nein;
};

// Builds the row as the timetable file holds it, with the command number near the end, after the
// two jump targets. The entry {1, 1, 5, "4", "V 200", "", 5, 6} becomes " 1,
// 1,,G,Aktion,B1,4,B2,V 200,B3,,5,6,,5,127,". An empty parameter still keeps its place between the
// commas.
std::string text(const Line& l) {
    return " " + std::to_string(l.s) + ",     " + std::to_string(l.a) + ",,G,Aktion,B1," + l.p1 + ",B2," +
           l.p2 + ",B3," + l.p3 + "," + std::to_string(l.ja) + "," + std::to_string(l.nein) + ",," +
           std::to_string(l.kommando) + ",127,";
}

// Brings up a complete desk for each test and then takes its worker away, so that routes and
// sequences move on only when the test calls a step. The engine works on global tables and lists,
// which is why SetUp empties or resets those the tests depend on and the helpers take back the
// elements they add.
class RouteEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        // Remembered before the install folder becomes the current directory; TearDown goes back
        // to it before it deletes the folder.
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_routes");
        desktest::resetDeskState();
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        desktest::answerRequesters(plat::IdYes);
        ASSERT_TRUE(runStartUp());
        MeldungFensterPr();
        // Both conditions must hold before the worker is stopped, because the tests use the server
        // connection and the layout tables that the start-up fills.
        ASSERT_TRUE(runUntil([] { return ServerVerbunden.load() && GleisbildGeladen; }));
        stopWorker();
        // Done after the worker has stopped, so that nothing left from the start-up is carried out
        // or counted among the bus writes of a test.
        clearCommandLists();
        busWrites.clear();
        // Time stands still from here until a test advances it. The start-up above has to come
        // first, as it runs on the normal clock.
        plat::setManualClock(true, kStart);
        for (auto& a : SequenzAktivTabelle) a = 1;
        TimerJustageS = TimerJustageM = TimerJustageL = 0;
        LokListe.clear();
        // The order matters: LokListe[0] is V 200 with address 12 and LokListe[1] is E 94 with
        // address 13, and the loco-name tests pick the combo entries 0 and 1 to match. The delay
        // of 3 is the value the braking ramp must take over when a command gives none.
        for (const char* name : {"V 200", "E 94"}) {
            LokDaten l;
            l.name = name;
            l.adresse = name[0] == 'V' ? 12 : 13;
            l.verzoegerung = 3;
            LokListe.push_back(l);
        }
        MarkierungListe.clear();
        {
            // The ramp list has its own mutex, so it is locked here as well, although the worker
            // is stopped at this point.
            std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
            BeschleunigungListe.clear();
        }
        FahrstrasseSchrittNummer = 0;
        LoknameWarteBlock = 0;
        LoknameTastaturSequenz = 0;
    }

    // Runs after a SetUp that broke off at an assertion too, so every step has to cope with a desk
    // that is only half started. The desk disconnects before the scripted server stops, and the
    // GUI is shut down before the command lists and the engine are reset.
    void TearDown() override {
        traceSwitch = false;
        rxTrace.close();
        switchRouteTrace(false);
        plat::setManualClock(false);
        // A completed SetUp has stopped the worker already; it still runs here when an assertion
        // ended SetUp before that point or a test started it again.
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        resetCommandEngine();
        fs::current_path(old_);
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be deleted does
        // not fail the test.
        fs::remove_all(folder_, ec);
    }

    // Turns the main loop until the condition holds. The condition is tested before the first
    // step, so one that is already true costs no time; after `ms` milliseconds the result is false
    // and the caller has to assert it.
    static bool runUntil(const std::function<bool()>& done, int ms = 4000) {
        // On the wall clock: the program's own counter may be held by the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            mainLoopStep(10);
        }
        return true;
    }

    // Takes at least three main-loop steps and goes on while events are pending, but stops at 200
    // steps in all. The limit keeps a window that posts new events all the time from holding the
    // test for ever.
    static void pump() {
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    }

    // Puts the actions through the program's own file reader instead of filling the tables
    // directly, so the tests also depend on the row format that text() writes. The file is written
    // with a forward slash, while the program's file name carries the backslash it uses itself.
    static void load(const std::vector<Line>& lines) {
        std::vector<std::string> t;
        for (const Line& l : lines) t.push_back(text(l));
        ASSERT_EQ(plat::writeLines("Fahrplan/Test.fp3", t), plat::FileStatus::Ok);
        FahrplanDateiName = "Fahrplan\\Test.fp3";
        FahrplanDateiLesenPr();
        // Set after the reading, so that it replaces whatever slot the loader gave the sequences.
        for (auto& s : SequenzTabelle) s.slot = 255;
    }

    // Number of the action the sequence will carry out on its next turn. If it has not changed
    // after a turn, the command is still waiting; a jump shows as the JA or NEIN target.
    static int next(int s = 1) { return SequenzTabelle[static_cast<size_t>(s)].naechsteAktion; }

    // Only enters the request, which must be accepted with 1; blocks and turnouts are looked at by
    // the check in a later step. With `timetable` 1 the route runs through the Fahrplan states,
    // with 0 through the Manuell states. The 1 after the route number asks for activation; the
    // release tests pass 0 there.
    static void request(int route, const std::string& loco, int timetable = 1) {
        ASSERT_EQ(FahrstrasseAktivierenPr(route, 1, 0, timetable, loco, 0, 0), 1);
    }

    // The list holds its newest entry at row 0, so a test reads the latest step with cell(0, ...)
    // and older ones below it.
    static int rows() { return plat::countGadgetItems(kFahrstrassenTraceListe); }
    static std::string cell(int row, int column) {
        return plat::gadgetItemText(kFahrstrassenTraceListe, row, column);
    }
    // Reads the text colour of the first column. If the gadget is not a tree widget the result is
    // an invalid colour, which equals no real one.
    static QColor rowColour(int row) {
        auto* view = qobject_cast<QTreeWidget*>(plat::gadgetWidget(kFahrstrassenTraceListe));
        return view ? view->topLevelItem(row)->foreground(0).color() : QColor();
    }

    // A one-element route 999 in state 3, carried out by one setting (or deactivation) step.
    static void runElement(int art, int nummer, const std::string& wert, bool deactivating = false) {
        // Inside this function `fs` is the route and hides the file-system alias of the same name.
        FahrstrasseDaten& fs = FahrstrasseTabelle[999];
        std::list<FahrstrassenElementDaten>& list = deactivating ? DeaktivierungsListe : AktivierungsListe;
        // The element is put at the end of the real engine list and the route's current pointer is
        // set straight on it, so no request or check has to run first. Being last, it is also the
        // only element the route has from there on.
        list.push_back(FahrstrassenElementDaten{999, static_cast<int16_t>(art), nummer, wert});
        ListRef<FahrstrassenElementDaten> ref;
        ref.it = std::prev(list.end());
        ref.gesetzt = true;
        // A wait left by the element before would hold this one back, and the single call below
        // would do nothing.
        fs.nichtVorZeit.clear();
        if (deactivating) {
            fs.aktuelleDeaktivierung = ref;
            fs.zustand = FahrstrasseZustandDeaktivierenManuell;
            FahrstrasseAktionenAusfuehrenPr(999, "X");
        } else {
            fs.aktuelleAktivierung = ref;
            fs.zustand = FahrstrasseZustandAnforderungOkManuell;
            FahrstrasseStellenPr(999, "X");
        }
        // The element goes and both pointers are emptied with it, since an iterator to an erased
        // list element must not be used again by a later step.
        list.pop_back();
        fs.aktuelleAktivierung = {};
        fs.aktuelleDeaktivierung = {};
    }

    fs::path old_;
    std::string folder_;
    testpeer::ServerPeer peer_;
    desktest::BusWriteRecord busWrites;
};

// ---- the request check ------------------------------------------------------------------------

// Route 2 asks for blocks 1 and 3 (its target), turnout 1 and signal 1, in that order.
// The trace file's columns count characters: a name with an umlaut is never cut inside it.
TEST(RouteTraceFileLine, CutsBetweenCharacters) {
    // The first part takes eight characters, here "1200 Süd", which are nine bytes in UTF-8: a cut
    // after eight bytes would lose the d. Four spaces follow, then the rest, and the line break
    // does not appear in the result.
    EXPECT_EQ(routeTraceFileLine("1200 S\u00FCd\nGleis"), "1200 S\u00FCd    Gleis");
    // The limit of 2 applies to the text behind the time and leaves "Tü". Counted in bytes it
    // would end in the middle of the umlaut.
    EXPECT_EQ(routeTraceFileLine("12:00:00T\u00FCr", 2), "12:00:00    T\u00FC");
    // A text shorter than the first column is not filled up to eight characters, but the four
    // separating spaces are still written.
    EXPECT_EQ(routeTraceFileLine("12:00"), "12:00    ");
}

// Puts one obstacle at a time in the way of route 2 and takes a single step. Result 1 with state 4
// means the check has passed for a timetable request, result 0 with state 14 that it was refused.
// The effects then show which reservations were made, kept or taken back.
TEST_F(RouteEngine, RequestCheckTable) {
    // `before` sets up the obstacle after the request has been entered, and `effect` looks at the
    // tables after the step.
    struct Row {
        const char* name;
        std::function<void()> before;
        int result;
        int state;
        std::function<bool()> effect;
    };
    BlockDaten& b1 = BlockTabelle[1];
    BlockDaten& b3 = BlockTabelle[3];
    WeicheDaten& w1 = WeicheTabelle[1];
    SignalDaten& s1 = SignalTabelle[1];
    auto none = [] {};
    const Row table[] = {
        {"all free", none, 1, 4,
         [&] {
             // The check only marks free blocks as AnforderReq and notes the loco and the route
             // number. They become Angefordert later, when the setting step reaches their element.
             return b1.zustand == BlockZustandAnforderReq && b1.anforderndeLok == "V 200" &&
                    b1.anfordernFahrstrasse == 2 && b3.zustand == BlockZustandAnforderReq &&
                    w1.anforderndeLok == "V 200" && s1.anforderndeLok == "V 200";
         }},
        {"block requested by the own loco",
         [&] {
             // A block the loco already holds keeps its finished reservation and does not fall
             // back to AnforderReq.
             b1.zustand = BlockZustandAngefordert;
             b1.anforderndeLok = "V 200";
         },
         1, 4, [&] { return b1.zustand == BlockZustandAngefordert; }},
        {"block requested by another loco",
         [&] {
             b1.zustand = BlockZustandAngefordert;
             b1.anforderndeLok = "E 94";
         },
         0, 14,
         [&] {
             // The check ends at the first element it has to refuse. Block 1 comes first in the
             // list, so block 3 and turnout 1 stay untouched, and E 94 keeps its reservation.
             return b3.zustand == BlockZustandFrei && w1.anforderndeLok.empty() &&
                    b1.anforderndeLok == "E 94";
         }},
        {"start block occupied by the own train",
         [&] {
             // The loco shown in the block decides whose train it is. The own train's block passes
             // without a reservation, so no requesting loco is entered.
             b1.zustand = BlockZustandBelegt;
             b1.angezeigteLok = "V 200";
         },
         1, 4, [&] { return b1.zustand == BlockZustandBelegt && b1.anforderndeLok.empty(); }},
        {"block occupied by another train",
         [&] {
             b1.zustand = BlockZustandBelegt;
             b1.angezeigteLok = "E 94";
         },
         0, 14, [&] { return b1.zustand == BlockZustandBelegt; }},
        {"occupied target of a shunting route",
         [&] {
             // Shunting may run up to a train that stands in the target. The block is reserved and
             // stays occupied at the same time, which is the combined state AngefBelegt.
             FahrstrasseTabelle[2].rangierFlag = 1;
             b3.zustand = BlockZustandBelegt;
         },
         1, 4, [&] { return b3.zustand == BlockZustandAngefBelegt && b3.anforderndeLok == "V 200"; }},
        {"shunting route refused after its target: the target is given back to its train",
         [&] {
             // Turnout 1 comes after block 3, so the target is already reserved when the refusal
             // happens. Taking that back must lead to Belegt and not to Frei, as the train has not
             // moved.
             FahrstrasseTabelle[2].rangierFlag = 1;
             b3.zustand = BlockZustandBelegt;
             w1.anforderndeLok = "E 94";
         },
         0, 14, [&] { return b3.zustand == BlockZustandBelegt && b3.anforderndeLok.empty(); }},
        {"occupied and requested by another: the start block is rolled back",
         [&] {
             // Block 1 was taken before block 3 failed. The rollback has to clear its state, its
             // loco and the route number; a number left behind would still tie the block to route
             // 2.
             b3.zustand = BlockZustandAngefBelegt;
             b3.anforderndeLok = "E 94";
         },
         0, 14,
         [&] {
             return b1.zustand == BlockZustandFrei && b1.anforderndeLok.empty() &&
                    b1.anfordernFahrstrasse == 0;
         }},
        {"occupied and requested, shown loco is own",
         [&] {
             // The loco shown in the block outweighs the one that requested it: V 200 stands
             // there, so the check passes, and the request of E 94 is left as it is.
             b3.zustand = BlockZustandAngefBelegt;
             b3.anforderndeLok = "E 94";
             b3.angezeigteLok = "V 200";
         },
         1, 4, [&] { return b3.anforderndeLok == "E 94"; }},
        {"pending block passes untested", [&] { b3.zustand = BlockZustandAnforderReqBelegt; }, 1, 4,
         [&] { return b3.zustand == BlockZustandAnforderReqBelegt; }},
        {"turnout held by another: blocks rolled back, an older own signal kept",
         [&] {
             // Signal 1 lies behind the failing turnout in the list. V 200 holds it from earlier,
             // so a rollback that went through the whole list by loco name would wrongly free it.
             w1.anforderndeLok = "E 94";
             s1.anforderndeLok = "V 200";
         },
         0, 14,
         [&] {
             return b1.zustand == BlockZustandFrei && b3.zustand == BlockZustandFrei &&
                    w1.anforderndeLok == "E 94" && s1.anforderndeLok == "V 200";
         }},
        {"signal held by another: the turnout this check took is given back",
         [&] { s1.anforderndeLok = "E 94"; }, 0, 14, [&] { return w1.anforderndeLok.empty(); }},
        {"turnout and signal already own", [&] { w1.anforderndeLok = s1.anforderndeLok = "V 200"; }, 1, 4,
         [&] { return w1.anforderndeLok == "V 200"; }},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        // The rows share the global tables, so each one starts from free blocks, a free turnout
        // and signal, and a free route that is not a shunting route.
        for (BlockDaten* b : {&b1, &b3}) {
            b->zustand = 0;
            b->anforderndeLok.clear();
            b->angezeigteLok.clear();
            b->anfordernFahrstrasse = 0;
        }
        w1.anforderndeLok.clear();
        s1.anforderndeLok.clear();
        FahrstrasseTabelle[2].rangierFlag = 0;
        FahrstrasseTabelle[2].zustand = 0;
        request(2, "V 200");
        r.before();
        // The step function chooses its work by the state passed in, so the route's current state
        // is handed over; after request() that is the check.
        EXPECT_EQ(FahrstrasseSchrittPr(2, FahrstrasseTabelle[2].zustand, "V 200"), r.result);
        EXPECT_EQ(FahrstrasseTabelle[2].zustand, r.state);
        EXPECT_TRUE(r.effect());
    }
    // A manual request that fails leaves the route free.
    FahrstrasseTabelle[2].zustand = 0;
    // The same obstacle as in the table, but with `timetable` 0: the route ends in Frei and not in
    // the refused state 14, so nobody has to clear it before the next request.
    w1.anforderndeLok = "E 94";
    request(2, "V 200", 0);
    EXPECT_EQ(FahrstrasseAnforderungPruefenPr(2, "V 200"), 0);
    EXPECT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandFrei);
}

// With an empty loco name the route reserves for a name of its own, FS and the route number in
// three digits, so route 2 becomes FS002. Its blocks and turnouts carry that name and cannot be
// mistaken for free ones.
TEST_F(RouteEngine, RequestWithoutLocoReservesForTheRoutesOwnName) {
    request(2, "");
    EXPECT_EQ(FahrstrasseAnforderungPruefenPr(2, ""), 1);
    EXPECT_EQ(FahrstrasseTabelle[2].anforderndeLok, "FS002");
    EXPECT_EQ(BlockTabelle[1].anforderndeLok, "FS002");
    EXPECT_EQ(WeicheTabelle[1].anforderndeLok, "FS002");
    EXPECT_EQ(FahrstrasseSchrittNummer, 1);
    // Checked again with its reservations in place: passes.
    FahrstrasseTabelle[2].zustand = FahrstrasseZustandAngefordertFahrplan;
    // The blocks now stand on AnforderReq and the turnout belongs to FS002. The check has to
    // recognise these as its own reservations, or a repeated request would block itself.
    EXPECT_EQ(FahrstrasseAnforderungPruefenPr(2, ""), 1);
}

// The newest row is on top, so the list reads backwards: row 0 is the closing line, row 1 the
// failing turnout 001, row 2 block 003. The signal behind the turnout gets no row, because the
// check has ended by then.
TEST_F(RouteEngine, FailedCheckWritesItsRowRedAfterTheOthers) {
    FahrstrasseFensterPr();
    ASSERT_TRUE(plat::windowExists(kFahrstrasseFenster));
    ASSERT_EQ(switchRouteTrace(true), 0);
    WeicheTabelle[1].anforderndeLok = "E 94";
    const int before = rows();
    request(2, "V 200");
    // Counted again after the request, which writes at least one row itself; the five rows below
    // belong to the check alone.
    const int afterRequest = rows();
    EXPECT_EQ(FahrstrasseAnforderungPruefenPr(2, "V 200"), 0);
    // Opening line, blocks 1 and 3, the failing turnout, the closing line.
    EXPECT_EQ(rows(), afterRequest + 5);
    EXPECT_GT(afterRequest, before);
    EXPECT_EQ(cell(0, 3), languageText(303));
    EXPECT_EQ(cell(1, 3), languageText(203) + "  ");
    EXPECT_EQ(cell(1, 4), "001  ");
    EXPECT_EQ(rowColour(1), QColor(255, 0, 0));
    EXPECT_NE(rowColour(2), QColor(255, 0, 0));
    EXPECT_EQ(cell(2, 4), "003  ");
    // The trace is switched off before its file is read, so that the test sees the finished file.
    switchRouteTrace(false);
    const std::string file = desktest::readFile(routeTrace.name());
    // Passed elements carry the loco, the failing one does not.
    EXPECT_NE(file.find("003  " + languageText(349) + "   Lok: V 200"), std::string::npos) << file;
    EXPECT_NE(file.find("001  " + languageText(350) + "E 94" + languageText(351) + "\r\n"), std::string::npos)
        << file;
}

// A request element of another kind reserves nothing and has no row, but the trace file
// still gets its line, with an empty text.
TEST_F(RouteEngine, RequestElementOfAnotherKindIsTracedWithAnEmptyText) {
    // Route 997 is emptied and then gets one request element of a kind that cannot be reserved.
    // The element is the last of the shared list, so the route's first pointer is set to the end
    // of that list.
    FahrstrasseDaten& r = FahrstrasseTabelle[997];
    r = FahrstrasseDaten{};
    AnforderungsListe.push_back(RouteRequestEntry{997, ObjektTypPause, 5});
    r.ersteAnforderung.it = std::prev(AnforderungsListe.end());
    r.ersteAnforderung.gesetzt = true;
    rxTrace.reopen();
    traceSwitch = true;
    request(997, "V 200");
    EXPECT_EQ(FahrstrasseAnforderungPruefenPr(997, "V 200"), 1);
    EXPECT_EQ(r.zustand, FahrstrasseZustandAnforderungOkFahrplan);
    traceSwitch = false;
    rxTrace.close();
    // The element is taken out and the pointer emptied together, so no later step can follow an
    // iterator to an erased element.
    AnforderungsListe.pop_back();
    r.ersteAnforderung = {};
    std::vector<std::string> lines;
    std::istringstream in(desktest::readFile(rxTrace.name()));
    for (std::string l; std::getline(in, l);) {
        // The file ends its lines with CR and LF, and getline removes only the LF.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.find("Fahrstrasse: 997 anfordern von Lok  V 200, ") != std::string::npos) lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 2u);
    const std::string element = "  Fahrstrasse: 997 anfordern von Lok  V 200, ";
    // Compares the end of the line, because other text stands in front of it. Nothing may follow
    // the comma and the space, which proves that the element's text is empty.
    EXPECT_EQ(lines[0].substr(lines[0].size() - element.size()), element) << lines[0];
    EXPECT_NE(lines[1].find("Anforderung OK"), std::string::npos) << lines[1];
}

// The object protocol watching route 2: every element's line, the failing block's at once,
// and the outcome.
TEST_F(RouteEngine, CheckWritesTheObjectProtocolOfTheChosenRoute) {
    // The protocol compares the chosen kind with the fixed word, which the sample's German
    // language file spells differently.
    TextTabelle[704] = "Fahrstrasse";
    ObjektProtokollFensterPr();
    pump();
    // The kind, the number and the switch have to be set before the selection is applied, as
    // ObjektProtokollAuswahlPr reads them from the gadgets.
    plat::setGadgetText(kObjektArtCombo, "Fahrstrasse");
    plat::setGadgetText(kObjektNummerFeld, "2");
    plat::setGadgetState(kObjektProtokollSchalter, 1);
    ObjektProtokollAuswahlPr();
    pump();
    ASSERT_EQ(ObjektProtokollAktiv.load(), 1);
    // Block 3 is the second element, so the protocol must show one element that passes, one that
    // fails, and the outcome.
    BlockTabelle[3].zustand = BlockZustandAngefordert;
    BlockTabelle[3].anforderndeLok = "E 94";
    request(2, "V 200");
    EXPECT_EQ(FahrstrasseAnforderungPruefenPr(2, "V 200"), 0);
    pump();
    std::string all;
    // The bar behind each entry marks its end. A search text that closes with a bar therefore also
    // checks that nothing follows it in that entry.
    for (int i = 0; i < plat::countGadgetItems(kObjektProtokollListe); ++i)
        all += plat::gadgetItemText(kObjektProtokollListe, i) + "|";
    EXPECT_NE(all.find("Fahrstrasse 002 anfordern, Lok V 200, Block 001  ist frei   -> Anforderung ok|"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Fahrstrasse 002 anfordern, Lok V 200, Block 003  ist schon von E 94 angefordert  -> "
                       "Anforderung NICHT ok|"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("Fahrstrasse 002 anfordern, Lok V 200," + std::string(40, ' ') +
                       " ----> Anforderung NICHT OK! <----|"),
              std::string::npos)
        << all;
    // Block 1, taken by this check, went back.
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandFrei);
}

// ---- setting, call by call --------------------------------------------------------------------

TEST_F(RouteEngine, Route2IsSetOneElementPerCall) {
    // Follows route 2 through its whole life: one call for the check, then one element for each
    // call, with a wait after every switching. The window must be open first, since the test reads
    // the rows from its list.
    FahrstrasseFensterPr();
    ASSERT_EQ(switchRouteTrace(true), 0);
    request(2, "V 200");
    driveRoutesOnce();
    FahrstrasseDaten& fs = FahrstrasseTabelle[2];
    ASSERT_EQ(fs.zustand, FahrstrasseZustandAnforderungOkFahrplan);
    driveRoutesOnce();  // block 1
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandAngefordert);
    // The call has dealt with block 1 only; block 3 keeps the pending state from the check until
    // its own turn.
    EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandAnforderReq);
    EXPECT_EQ(cell(0, 1), "002/01");
    driveRoutesOnce();  // block 3
    EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandAngefordert);
    EXPECT_EQ(BlockTabelle[3].anfordernFahrstrasse, 2);
    // Taken before the turnout is switched, so that waitFor looks only at messages that arrive
    // from here on and not at one from the start-up.
    const size_t from = peer_.receivedCount();
    driveRoutesOnce();  // turnout 1 diverging
    EXPECT_EQ(commandedTurnoutPosition(1), 1);
    EXPECT_GE(peer_.waitFor([](const Msg& m) { return m[0] == 20 && m[1] == 20; }, 3000, from), 0);
    const int aspect = SignalTabelle[1].bild;
    driveRoutesOnce();  // held by the switching wait until the clock moves on
    EXPECT_EQ(SignalTabelle[1].bild, aspect);
    // One millisecond is enough to end the wait the turnout left behind. With the clock held, any
    // number of further calls would not have moved the route on.
    plat::advanceManualClock(1);
    driveRoutesOnce();  // signal 1 HP2
    EXPECT_EQ(SignalTabelle[1].bild, 2);
    plat::advanceManualClock(1);
    driveRoutesOnce();                                                   // pause 2.5 s
    EXPECT_NE(cell(0, 5).find("2,5"), std::string::npos) << cell(0, 5);  // German separator
    // The pause is 2500 ms. After 2499 ms the route must still be waiting, and 2 ms later, at
    // 2501, the next call finishes it.
    plat::advanceManualClock(2499);
    driveRoutesOnce();
    EXPECT_EQ(fs.zustand, FahrstrasseZustandAnforderungOkFahrplan);
    plat::advanceManualClock(2);
    driveRoutesOnce();
    EXPECT_EQ(fs.zustand, FahrstrasseZustandGestelltFahrplan);
    // The rows of the single elements carry a step number, as in 002/01; the closing row shows the
    // route number alone.
    EXPECT_EQ(cell(0, 1), "002");
    EXPECT_EQ(cell(0, 3), languageText(303));
    switchRouteTrace(false);
    const std::string file = desktest::readFile(routeTrace.name());
    // Block rows name the block's requesting loco; a turnout's number names no block.
    EXPECT_NE(file.find(",  Lok V 200,   Angef: V 200\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find(languageText(216) + " : "), std::string::npos) << file;
    const size_t turnout = file.find(languageText(216) + " : ");
    ASSERT_NE(turnout, std::string::npos);
    // Cuts the file off at the end of the turnout's line. Its last seven characters must be
    // "Angef: " with nothing behind them, because no block's loco belongs in a turnout row.
    const std::string line = file.substr(0, file.find("\r\n", turnout));
    EXPECT_EQ(line.substr(line.size() - 7), "Angef: ") << line;
}

// Filter and hold button affect only the display, and the route goes on being set meanwhile. The
// check and block 1 run under the filter for route 3, and block 3 runs while the button is down.
TEST_F(RouteEngine, FilterOnAnotherRouteOrHoldDownWritesNoRows) {
    FahrstrasseFensterPr();
    plat::addGadgetItem(kFahrstrassenFilterCombo, -1, "003  Ausfahrt");
    plat::setGadgetState(kFahrstrassenFilterCombo, plat::countGadgetItems(kFahrstrassenFilterCombo) - 1);
    int n = rows();
    request(2, "V 200");
    driveRoutesOnce();
    driveRoutesOnce();
    EXPECT_EQ(rows(), n);
    plat::setGadgetState(kFahrstrassenFilterCombo, 0);
    plat::setGadgetState(kFahrstrassenPauseKnopf, 1);
    driveRoutesOnce();
    EXPECT_EQ(rows(), n);
    plat::setGadgetState(kFahrstrassenPauseKnopf, 0);
    driveRoutesOnce();
    // Only the turnout's row is added. The row for block 3, which was set while the button was
    // down, is dropped and does not appear afterwards.
    EXPECT_EQ(rows(), n + 1);
}

// Runs single signal elements with different kinds, invert flags and wanted aspects. An inverted
// signal of kind 1 stores 1 for a wanted 0, kind 3 stores 3 for 1, and kind 4 stores 1 for 3. The
// direction counts as well: kind 3 with a wanted 1 is left alone when the route is deactivated.
TEST_F(RouteEngine, InvertedSignalsTakeTheAspectOfTheirKind) {
    struct Row {
        int kind;
        bool inverted;
        const char* wanted;
        bool deactivating;
        int stored;  // -1: left alone
    };
    const Row table[] = {
        {1, false, "2", false, 2}, {1, true, "0", false, 1},  {1, true, "2", false, -1},
        {3, true, "1", false, 3},  {3, true, "1", true, -1},  {4, true, "3", false, 1},
        {4, true, "1", true, 3},   {1, false, "3", true, -1}, {9, true, "0", false, -1},
    };
    SignalDaten& s = SignalTabelle[700];
    for (const Row& r : table) {
        SCOPED_TRACE(std::to_string(r.kind) + " " + r.wanted);
        s.art = static_cast<int8_t>(r.kind);
        // The value -128 sets just the top bit of the signed byte, which is the invert flag.
        s.invertiert = r.inverted ? static_cast<int8_t>(-128) : 0;
        // No row of the table stores a 7, so an aspect that still reads 7 has not been touched.
        s.bild = 7;
        runElement(ObjektTypSignal, 700, r.wanted, r.deactivating);
        EXPECT_EQ(s.bild, r.stored < 0 ? 7 : r.stored);
        // Switching waits for the route's delay; leaving alone does not.
        EXPECT_EQ(FahrstrasseTabelle[999].nichtVorZeit.isSet(), r.stored >= 0);
    }
}

TEST_F(RouteEngine, ElementsOfOtherKinds) {
    // A pause and the waiting it causes.
    runElement(ObjektTypPause, 2000, "");
    // The number field of a pause holds milliseconds: 2000 at the held clock gives a due time of
    // kStart + 2000.
    EXPECT_EQ(FahrstrasseTabelle[999].nichtVorZeit, plat::DueTime::at(kStart + 2000));
    // SX address: bit 3 of bus 1, address 40 set, written as the route's.
    setBusByte(1, 40, 0x01);
    runElement(ObjektTypSxAdresse, 40, "3%1%1");
    // Bits are counted from 1, so bit 3 has the value 0x04. The 0x01 that was there before must
    // survive, which gives 0x05 and not 0x04.
    EXPECT_EQ(busByte(1, 40), 0x05);
    const std::vector<BusSchreibDaten> w = busWrites.writes();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back().quelle, 3);
    EXPECT_EQ(w.back().sequenz, 999);
    // A loco starts its ramp; an unknown one is reported.
    runElement(ObjektTypLok, 9, "V 200");
    // For a loco the number field is the speed step to reach and the text is its name.
    EXPECT_EQ(LokListe[0].zielFahrstufe, 9);
    runElement(ObjektTypLok, 9, "Nix");
    EXPECT_TRUE(desktest::messageLogged("Lok Nix nicht gefunden (Fahrstrasse 999)"));
    // A sound name with a folder is never opened.
    runElement(ObjektTypSound, 0, "..\\geheim");
    EXPECT_TRUE(desktest::messageLogged("Sound-Datei ..\\geheim.wav nicht gefunden."));
    // Another route: requested as a timetable request for its own name, released by force.
    runElement(ObjektTypFahrstrasse, 4, "1");
    EXPECT_EQ(FahrstrasseTabelle[4].zustand, FahrstrasseZustandAngefordertFahrplan);
    EXPECT_EQ(FahrstrasseTabelle[4].anforderndeLok, "FS004");
    // The route is put in the set state by hand, and one of its turnouts is given to another loco.
    // The "0" in a setting element frees the route within the same call and takes the turnout from
    // E 94 too, unlike a normal release.
    FahrstrasseTabelle[4].zustand = FahrstrasseZustandGestelltFahrplan;
    WeicheTabelle[2].anforderndeLok = "E 94";
    runElement(ObjektTypFahrstrasse, 4, "0");
    EXPECT_EQ(FahrstrasseTabelle[4].zustand, FahrstrasseZustandFrei);
    EXPECT_TRUE(WeicheTabelle[2].anforderndeLok.empty());
    // Its own number is refused.
    FahrstrasseTabelle[999].zustand = FahrstrasseZustandFrei;
    runElement(ObjektTypFahrstrasse, 999, "1");
    EXPECT_NE(FahrstrasseTabelle[999].zustand, FahrstrasseZustandAngefordertFahrplan);
}

// ---- deactivation and release ----------------------------------------------------------------

class RouteRelease : public RouteEngine {
  protected:
    // Route 2 checked and set for V 200.
    void setRoute2() {
        // Each turn moves the clock by 3000 ms, more than the longest wait of the route, its 2.5 s
        // pause, so no element needs a second call. The limit of 20 turns only ends the loop when
        // the route gets stuck, and the assertion then reports it.
        request(2, "V 200");
        for (int i = 0; i < 20 && FahrstrasseTabelle[2].zustand != FahrstrasseZustandGestelltFahrplan; ++i) {
            driveRoutesOnce();
            plat::advanceManualClock(3000);
        }
        ASSERT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandGestelltFahrplan);
    }
    // Drives until the route reaches `state`; its deactivation elements wait for the clock.
    static void driveUntil(int state) {
        // The state is tested before each step, so a route that is already there is not driven any
        // further.
        for (int i = 0; i < 20 && FahrstrasseTabelle[2].zustand != state; ++i) {
            driveRoutesOnce();
            plat::advanceManualClock(3000);
        }
        ASSERT_EQ(FahrstrasseTabelle[2].zustand, state);
    }
};

// A normal release goes through three states: deactivating, releasing, free. It gives back only
// what the route's own loco holds. Turnout 1 is handed to E 94 after the setting, so it must stay
// with E 94 while the blocks and the signal are freed.
TEST_F(RouteRelease, NormalReleaseKeepsAnotherLocosTurnoutAndNamesTheHolder) {
    setRoute2();
    WeicheTabelle[1].anforderndeLok = "E 94";
    rxTrace.reopen();
    traceSwitch = true;
    // The first 0 after the route number asks for the deactivation and the 1 marks it as coming
    // from the timetable.
    FahrstrasseAktivierenPr(2, 0, 0, 1, "V 200", 0, 0);
    ASSERT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandDeaktivierenFahrplan);
    driveUntil(FahrstrasseZustandFreigebenFahrplan);
    EXPECT_EQ(SignalTabelle[1].bild, 0);  // its deactivation list puts signal 1 to HP0
    // The deactivation elements have run, yet the reservations still hold. The blocks are freed
    // only by the next call, so no other route can take them while signals are still being put
    // back.
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandAngefordert);
    driveRoutesOnce();
    EXPECT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandFrei);
    EXPECT_TRUE(FahrstrasseTabelle[2].anforderndeLok.empty());
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandFrei);
    EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandFrei);
    EXPECT_TRUE(SignalTabelle[1].anforderndeLok.empty());
    EXPECT_EQ(WeicheTabelle[1].anforderndeLok, "E 94");
    traceSwitch = false;
    rxTrace.close();
    const std::string trace = desktest::readFile(rxTrace.name());
    EXPECT_NE(trace.find("NICHT freigegeben    (E 94)"), std::string::npos) << trace;
}

// The last argument of 1 leaves the target block with the loco: block 3 stays reserved for V 200,
// while start block 1 is freed. The train can go on from its target without having to request it
// again.
TEST_F(RouteRelease, TimetableReleaseKeepsTheTargetBlock) {
    setRoute2();
    FahrstrasseAktivierenPr(2, 0, 0, 1, "V 200", 0, 1);
    driveUntil(FahrstrasseZustandFrei);
    EXPECT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandFrei);
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandFrei);
    EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandAngefordert);
    EXPECT_EQ(BlockTabelle[3].anforderndeLok, "V 200");
}

// The timetable's release without the target block keeps it for that release only: the next
// release of the route, by hand or by a break, frees the target block too.
TEST_F(RouteRelease, KeepingTheTargetBlockServesOneReleaseOnly) {
    // Runs the case twice, since the remembered wish to keep the target has to be forgotten on
    // both ways out, the manual release and the break.
    for (const int next : {FahrstrasseZustandDeaktivierenManuell, FahrstrasseZustandAbbrechen}) {
        SCOPED_TRACE(next);
        setRoute2();
        FahrstrasseAktivierenPr(2, 0, 0, 1, "V 200", 0, 1);
        driveUntil(FahrstrasseZustandFrei);
        ASSERT_EQ(BlockTabelle[3].zustand, BlockZustandAngefordert);
        BlockTabelle[3].zustand = BlockZustandFrei;  // the train left the target block
        BlockTabelle[3].anforderndeLok.clear();
        if (next == FahrstrasseZustandAbbrechen) {
            setRoute2();
            FahrstrassenAbbrechenPr();
        } else {
            request(2, "V 200", 0);
            driveUntil(FahrstrasseZustandGestelltManuell);
            FahrstrasseAktivierenPr(2, 0, 0, 0, "V 200", 0, 0);
        }
        // Makes sure that the route really took the way this turn of the loop is meant to test
        // before it is driven to its end.
        ASSERT_EQ(FahrstrasseTabelle[2].zustand, next);
        driveUntil(FahrstrasseZustandFrei);
        EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandFrei);
        EXPECT_TRUE(BlockTabelle[3].anforderndeLok.empty());
    }
}

// A break needs a single call and skips the deactivation. It takes the turnout even from E 94,
// which a normal release would leave alone.
TEST_F(RouteRelease, BreakFreesEverythingAndAnOccupiedBlockKeepsItsTrain) {
    setRoute2();
    WeicheTabelle[1].anforderndeLok = "E 94";
    BlockTabelle[1].zustand = BlockZustandAngefBelegt;  // the train still stands in it
    FahrstrasseTabelle[2].zustand = FahrstrasseZustandAbbrechen;
    driveRoutesOnce();
    EXPECT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandFrei);
    EXPECT_TRUE(WeicheTabelle[1].anforderndeLok.empty());
    // Block 1 was reserved and occupied. Only the reservation goes: the block becomes Belegt, and
    // V 200 is entered as the sequence's loco in it, so that the train is not lost.
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandBelegt);
    EXPECT_EQ(BlockTabelle[1].sequenzLok, "V 200");
    EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandFrei);
}

// A release can name a route in place of a loco. Block 1 belongs to V 200, so the name FS12 can
// match only through the route number 12 stored in the block.
TEST_F(RouteRelease, ReleaseByTheRoutesPseudoLocoAndRoutesWithoutRequestElements) {
    BlockTabelle[1].zustand = BlockZustandAngefordert;
    BlockTabelle[1].anforderndeLok = "V 200";
    BlockTabelle[1].anfordernFahrstrasse = 12;
    FahrstrasseTabelle[2].zustand = FahrstrasseZustandFreigebenManuell;
    FahrstrasseFreigebenPr(2, "FS12", 0);
    EXPECT_EQ(BlockTabelle[1].zustand, BlockZustandFrei);

    // A route that reserves nothing is set and released all the same.
    FahrstrasseDaten& r = FahrstrasseTabelle[998];
    // An emptied route has no pointer to any list. Each stage still takes its own call: check,
    // setting, deactivation, release.
    r = FahrstrasseDaten{};
    request(998, "V 200");
    driveRoutesOnce();
    EXPECT_EQ(r.zustand, FahrstrasseZustandAnforderungOkFahrplan);
    driveRoutesOnce();
    EXPECT_EQ(r.zustand, FahrstrasseZustandGestelltFahrplan);
    FahrstrasseAktivierenPr(998, 0, 0, 1, "V 200", 0, 0);
    driveRoutesOnce();
    driveRoutesOnce();
    EXPECT_EQ(r.zustand, FahrstrasseZustandFrei);
}

TEST_F(RouteRelease, DeactivationElementsRunOnePerCall) {
    // Block 5 is asked for again, and another route is released as a manual request.
    FahrstrasseDaten& fs = FahrstrasseTabelle[999];
    DeaktivierungsListe.push_back(FahrstrassenElementDaten{999, ObjektTypBlock, 5, ""});
    // Must point to the route's first element, because the engine walks on from there. Adding the
    // second element afterwards does no harm, as iterators of a std::list stay valid when elements
    // are inserted.
    ListRef<FahrstrassenElementDaten> first;
    first.it = std::prev(DeaktivierungsListe.end());
    first.gesetzt = true;
    DeaktivierungsListe.push_back(FahrstrassenElementDaten{999, ObjektTypFahrstrasse, 4, "0"});
    fs.ersteDeaktivierung = first;
    fs.zustand = FahrstrasseZustandGestelltManuell;
    FahrstrasseTabelle[4].zustand = FahrstrasseZustandGestelltManuell;
    FahrstrasseAktivierenPr(999, 0, 0, 0, "X", 0, 0);
    ASSERT_EQ(fs.zustand, FahrstrasseZustandDeaktivierenManuell);
    FahrstrasseSchrittPr(999, fs.zustand, "X");
    // A block element in a deactivation list asks for the block; it does not free it.
    EXPECT_EQ(BlockTabelle[5].zustand, BlockZustandAngefordert);
    EXPECT_EQ(fs.zustand, FahrstrasseZustandDeaktivierenManuell);
    FahrstrasseSchrittPr(999, fs.zustand, "X");
    // Here route 4 only starts its own deactivation and still has to be driven to its end. The
    // same element in a setting list frees the route at once.
    EXPECT_EQ(FahrstrasseTabelle[4].zustand, FahrstrasseZustandDeaktivierenManuell);
    // The call that carries out the last element also moves the route on to the release; no empty
    // call comes in between.
    EXPECT_EQ(fs.zustand, FahrstrasseZustandFreigebenManuell);
    DeaktivierungsListe.pop_back();
    DeaktivierungsListe.pop_back();
    fs.ersteDeaktivierung = {};
}

// The deactivation pointer standing on another route's element ends the deactivation, and
// still moves on; on the list's last element the route reports that it was put back.
TEST_F(RouteRelease, DeactivationEndingOnAnotherRoutesElementStillMovesOn) {
    TextTabelle[704] = "Fahrstrasse";
    ObjektProtokollFensterPr();
    pump();
    plat::setGadgetText(kObjektArtCombo, "Fahrstrasse");
    plat::setGadgetText(kObjektNummerFeld, "999");
    plat::setGadgetState(kObjektProtokollSchalter, 1);
    ObjektProtokollAuswahlPr();
    pump();
    ASSERT_EQ(ObjektProtokollAktiv.load(), 1);
    FahrstrasseDaten& fs = FahrstrasseTabelle[999];
    // Both elements belong to route 998, so route 999 finds nothing of its own. The first has a
    // neighbour to move on to, the second is the end of the list.
    DeaktivierungsListe.push_back(FahrstrassenElementDaten{998, ObjektTypPause, 0, ""});
    ListRef<FahrstrassenElementDaten> first;
    first.it = std::prev(DeaktivierungsListe.end());
    first.gesetzt = true;
    DeaktivierungsListe.push_back(FahrstrassenElementDaten{998, ObjektTypPause, 0, ""});
    const auto last = std::prev(DeaktivierungsListe.end());
    fs.aktuelleDeaktivierung = first;
    fs.nichtVorZeit.clear();
    const std::string putBack = "Fahrstrasse 999 ausführen (bei deaktivieren), Lok X," +
                                std::string(25, ' ') + " ----> Strasse wurde zurückgestellt <----";
    // Turns the main loop first, so that waiting lines reach the list, and then joins all entries
    // gathered so far.
    auto protocol = [] {
        pump();
        std::string all;
        for (int i = 0; i < plat::countGadgetItems(kObjektProtokollListe); ++i)
            all += plat::gadgetItemText(kObjektProtokollListe, i) + "|";
        return all;
    };
    // The order of the two runs is fixed. The first leaves the pointer on the last element, where
    // the second begins, and the protocol keeps its old lines, so the message can be shown to be
    // missing only in the run that comes first.
    for (const bool onLast : {false, true}) {
        SCOPED_TRACE(onLast ? "last element" : "an element follows");
        fs.zustand = FahrstrasseZustandDeaktivierenManuell;
        FahrstrasseAktionenAusfuehrenPr(999, "X");
        EXPECT_EQ(fs.zustand, FahrstrasseZustandFreigebenManuell);
        EXPECT_TRUE(fs.aktuelleDeaktivierung.it == last);
        EXPECT_EQ(protocol().find(putBack) != std::string::npos, onLast);
    }
    DeaktivierungsListe.pop_back();
    DeaktivierungsListe.pop_back();
    fs.aktuelleDeaktivierung = {};
}

// ---- reservation commands over turns -----------------------------------------------------------

TEST_F(RouteEngine, BlockCommands) {
    // Actions 1 and 2 request the same block 4, action 3 is the BL command for block 6, and
    // actions 4 and 5 are BF for blocks 6 and 7.
    load({{1, 1, 5, "4", "V 200", "", 5, 6},
          {1, 2, 5, "4", "V 200", "", 5, 6},
          {1, 3, 7, "6", "V 200", "", 0, 0},
          {1, 4, 6, "6", "V 200"},
          {1, 5, 6, "7", "V 200"}});
    BlockDaten& b4 = BlockTabelle[4];
    runSequenceTurn(1);
    EXPECT_EQ(next(), 5);  // JA
    EXPECT_EQ(b4.zustand, BlockZustandAngefordert);
    EXPECT_EQ(b4.anforderndeLok, "V 200");
    // Put back by hand, because the JA answer has jumped over this action. The block now belongs
    // to V 200 already, and that leads to the following action 3 and not to the JA target 5.
    SequenzTabelle[1].naechsteAktion = 2;
    runSequenceTurn(1);
    EXPECT_EQ(next(), 3);  // already own: goes on, not JA

    // BL on an occupied block brakes once, then starts the loco again when it is free.
    LokDaten& lok = LokListe[0];
    // The speed step the loco is driving at; it has to come back as the ramp's target once the
    // block is free.
    lok.zielFahrstufe = 14;
    BlockTabelle[6].zustand = BlockZustandBelegt;
    // Copies the list under its mutex, so that the checks can look at the entries without holding
    // the lock.
    auto ramps = [] {
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        return std::vector<BeschleunigungDaten>(BeschleunigungListe.begin(), BeschleunigungListe.end());
    };
    // Three turns in front of the occupied block must give one ramp and not three: the `gebremst`
    // flag keeps the loco from being braked again.
    for (int i = 0; i < 3; ++i) runSequenceTurn(1);
    EXPECT_EQ(next(), 3);
    EXPECT_EQ(lok.gebremst, 1);
    ASSERT_EQ(ramps().size(), 1u);
    EXPECT_EQ(ramps()[0].ziel, 0);
    EXPECT_EQ(ramps()[0].verzoegerung, 3);  // an empty parameter 3: the loco's delay
    EXPECT_EQ(lok.befehlVerzoegerung, 0);
    EXPECT_TRUE(
        desktest::messageLogged(languageText(202) + " 6" + languageText(490) + "V 200" + languageText(491)));
    BlockTabelle[6].zustand = BlockZustandFrei;
    runSequenceTurn(1);
    EXPECT_EQ(next(), 4);
    EXPECT_EQ(lok.gebremst, 0);
    // Still one entry: the ramp to 14 has taken the place of the ramp to 0, and the two do not run
    // against each other.
    ASSERT_EQ(ramps().size(), 1u);
    EXPECT_EQ(ramps()[0].ziel, 14);
    EXPECT_EQ(BlockTabelle[6].haltFlag, 1);

    // BF of a block the train still occupies: occupied, the loco in it.
    BlockTabelle[6].zustand = BlockZustandAngefBelegt;
    runSequenceTurn(1);
    EXPECT_EQ(BlockTabelle[6].zustand, BlockZustandBelegt);
    EXPECT_EQ(BlockTabelle[6].sequenzLok, "V 200");
    EXPECT_TRUE(BlockTabelle[6].anforderndeLok.empty());
    // BF of another loco's block changes nothing.
    BlockTabelle[7].zustand = BlockZustandAngefordert;
    BlockTabelle[7].anforderndeLok = "E 94";
    runSequenceTurn(1);
    EXPECT_EQ(BlockTabelle[7].anforderndeLok, "E 94");
    // The refused BF does not hold the sequence up; it goes on to action 6.
    EXPECT_EQ(next(), 6);
}

TEST_F(RouteEngine, TurnoutCommandsWaitAndAnswer) {
    // Parameter 3 is a time in tenths of a second: "15" keeps the sequence waiting for 1500 ms and
    // "10" gives the turnout 1000 ms to report.
    load({{1, 1, 91, "1", "W", "15"},
          {1, 2, 90, "1", "W", "15"},
          {1, 3, 91, "2", "T", "10", 7, 8},
          {1, 4, 88, "2", "V 200", "", 7, 8}});
    WeicheDaten& w1 = WeicheTabelle[1];
    // Puts turnout 1 into the other position first, so that the command in action 1 has something
    // to change.
    WeicheSchaltenPr(1, 0, 2);
    const size_t from = peer_.receivedCount();
    runSequenceTurn(1);
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(commandedTurnoutPosition(1), 1);
    EXPECT_TRUE(w1.fahrplanWarteZeit.isSet());
    EXPECT_GE(peer_.waitFor([](const Msg& m) { return m[0] == 20; }, 3000, from), 0);
    // 1499 ms are one short of the 1500, so the sequence stays on action 1; the next millisecond
    // lets it go on and clears the turnout's waiting time.
    plat::advanceManualClock(1499);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 1);
    plat::advanceManualClock(1);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    EXPECT_FALSE(w1.fahrplanWarteZeit.isSet());
    // A second sequence's switching of a turnout that waits does not switch it.
    w1.fahrplanWarteZeit = plat::DueTime::at(kStart + 99999);
    runSequenceTurn(1);
    EXPECT_EQ(commandedTurnoutPosition(1), 1);
    EXPECT_EQ(next(), 2);
    w1.fahrplanWarteZeit.clear();
    SequenzTabelle[1].naechsteAktion = 3;

    // T: JA once the turnout reports the commanded position, NEIN when time runs out first.
    WeicheDaten& w2 = WeicheTabelle[2];
    runSequenceTurn(1);
    EXPECT_EQ(next(), 3);
    // Stands for the turnout's report: the sequence waits on action 3 until this value equals the
    // commanded position.
    w2.lage = 1;
    runSequenceTurn(1);
    EXPECT_EQ(next(), 7);
    w2.lage = 0;
    w2.rmAdresse = 5;
    SequenzTabelle[1].naechsteAktion = 3;
    runSequenceTurn(1);
    // Written again after the turn, so that the commanded position is certainly not reported; only
    // then can the 1001 ms run past the limit of 1000 ms and lead to NEIN.
    w2.lage = 0;
    plat::advanceManualClock(1001);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 8);

    // WA of a turnout held by another loco: NEIN.
    SequenzTabelle[1].naechsteAktion = 4;
    w2.anforderndeLok = "E 94";
    runSequenceTurn(1);
    EXPECT_EQ(next(), 8);
    w2.anforderndeLok.clear();
    SequenzTabelle[1].naechsteAktion = 4;
    // With this flag set, a successful reservation is also entered in the list of marks, with the
    // kind for turnouts.
    SequenzTabelle[1].markierung = 1;
    runSequenceTurn(1);
    EXPECT_EQ(next(), 7);
    ASSERT_EQ(MarkierungListe.size(), 1u);
    EXPECT_EQ(MarkierungListe.front().art, kMarkierungWeiche);
}

TEST_F(RouteEngine, SignalCommands) {
    // Commands 58 and 60 set the signal, 62 reserves it with an answer, and 63 gives it back.
    load({{1, 1, 58, "2"}, {1, 2, 60, "2"}, {1, 3, 62, "2", "V 200", "", 7, 8}, {1, 4, 63, "2", "V 200"}});
    SignalDaten& s = SignalTabelle[2];
    // The invert flag is set before the two setting commands, so the aspects 1 and 2 expected
    // below are those of an inverted signal.
    s.invertiert = static_cast<int8_t>(-128);
    runSequenceTurn(1);
    EXPECT_EQ(s.bild, 1);
    runSequenceTurn(1);
    EXPECT_EQ(s.bild, 2);
    s.anforderndeLok = "E 94";
    runSequenceTurn(1);
    EXPECT_EQ(next(), 8);
    // A refused request answers NEIN and leaves the name of the present holder in place.
    EXPECT_EQ(s.anforderndeLok, "E 94");
    SequenzTabelle[1].naechsteAktion = 4;
    runSequenceTurn(1);  // SF by V 200 leaves E 94's signal
    EXPECT_EQ(s.anforderndeLok, "E 94");
    EXPECT_EQ(next(), 5);
}

// A sequence's route request answers JA once the check has passed, before the route is set;
// a block the route holds for another loco answers NEIN.
TEST_F(RouteEngine, RouteCommandsAndBlockCommandsMeetTheEngine) {
    load({{1, 1, 16, "2", "V 200", "0", 5, 6}, {2, 1, 5, "3", "E 94", "", 7, 8}});
    // This turn only enters the route's request. The sequence stays on its action and gets the JA
    // on a later turn, after the engine has made the check.
    runSequenceTurn(1);
    EXPECT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandAngefordertFahrplan);
    driveRoutesOnce();
    ASSERT_EQ(FahrstrasseTabelle[2].zustand, FahrstrasseZustandAnforderungOkFahrplan);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 5);
    // Block 3 has not been set yet, but the check has reserved it for V 200. That is enough to
    // refuse E 94.
    runSequenceTurn(2);
    EXPECT_EQ(next(2), 8);
    EXPECT_EQ(BlockTabelle[3].anforderndeLok, "V 200");
}

// ---- loco-name commands --------------------------------------------------------------------------

TEST_F(RouteEngine, RenamingTakesTwentyActionsPerTurn) {
    // Sequence 1 has 45 actions that name a loco. The third turn renames actions 1 to 20, the
    // fourth 21 to 40 and the fifth the last five; only then does the sequence leave action 1.
    std::vector<Line> lines{{1, 0, 0, "", "", ""}};
    for (int a = 1; a <= 45; ++a) lines.push_back({1, a, a == 1 ? 52 : 31, "", a == 1 ? "E 94" : "V 200"});
    // Names the same loco in another sequence, to show that only the sequence with the command is
    // rewritten.
    lines.push_back({2, 1, 31, "", "V 200"});
    load(lines);
    SequenzTabelle[1].lokName = "V 200";
    runSequenceTurn(1);  // takes the name
    runSequenceTurn(1);  // finds the loco
    EXPECT_EQ(SequenzTabelle[1].warteZustand, LoknameErsetzen);
    runSequenceTurn(1);
    EXPECT_EQ(timetableAction(1, 20)->parameterWert2, "E 94");
    EXPECT_EQ(timetableAction(1, 21)->parameterWert2, "V 200");
    runSequenceTurn(1);
    EXPECT_EQ(next(), 1);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    EXPECT_EQ(timetableAction(1, 45)->parameterWert2, "E 94");
    EXPECT_EQ(timetableAction(2, 1)->parameterWert2, "V 200");
    EXPECT_EQ(SequenzTabelle[1].lokName, "E 94");
}

// Takes the new loco name from three sources: command 51 from a block, 54 from a display, 53 from
// the keyboard window. All three pass through the same waiting states of the sequence.
TEST_F(RouteEngine, LocoNameFromBlockDisplayAndKeyboard) {
    load({{1, 1, 51, "800"}, {2, 1, 51, "800"}, {3, 1, 54, "1"}, {4, 1, 53}});
    runSequenceTurn(1);
    runSequenceTurn(2);
    // Three turns of two sequences ask the same block 800, and the message about waiting for a
    // name may be logged only once for all of them.
    runSequenceTurn(1);
    const std::vector<std::string> lines = desktest::messageLines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("warte auf Lokname!") != std::string::npos; }),
        1);
    // A display without text: state 10, then 30 with the not-found message.
    VAnzeigeTabelle[1].zweiterText.clear();
    runSequenceTurn(3);
    EXPECT_EQ(SequenzTabelle[3].warteZustand, LoknameUebernommen);
    runSequenceTurn(3);
    EXPECT_EQ(SequenzTabelle[3].warteZustand, LoknameFehler);

    // OT: window 11 opens on the desk's own key; its OK button gives the name.
    runSequenceTurn(4);
    EXPECT_EQ(LoknameTastaturSequenz.load(), 4);
    // The turn has only noted which sequence wants the keyboard; the window opens when the main
    // loop runs.
    pump();
    ASSERT_TRUE(plat::windowExists(kSequenzLoknameFenster));
    plat::setGadgetState(kSequenzLokCombo, 1);  // E 94
    QWidget* ok = plat::gadgetWidget(kSequenzLokOk);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    pump();
    EXPECT_EQ(SequenzTabelle[4].warteZustand, LoknameUebernommen);
    EXPECT_EQ(SequenzTabelle[4].getauschteLok, "E 94");
    // The renaming follows on the next turns and the keyboard is free again.
    SequenzTabelle[4].lokName = "V 200";
    // The name is there already, so one turn finds the loco and the next renames the single action
    // and ends the command.
    runSequenceTurn(4);
    runSequenceTurn(4);
    EXPECT_EQ(next(4), 2);
    EXPECT_EQ(SequenzTabelle[4].lokName, "E 94");
    // Zero means that no sequence holds the keyboard, so another one can ask for it.
    EXPECT_EQ(LoknameTastaturSequenz.load(), 0);
}

// A sequence that finishes its renaming leaves the keyboard to the sequence still waiting
// for it: window 11 still opens for that one and gives it its name.
TEST_F(RouteEngine, RenamingEndingElsewhereKeepsTheKeyboardWait) {
    load({{1, 1, 52, "", "E 94"}, {1, 2, 31, "", "V 200"}, {4, 1, 53}});
    SequenzTabelle[1].lokName = "V 200";
    // Sequence 4 takes the keyboard first, and the main loop is not run yet, so its window is
    // still to come while sequence 1 does its renaming.
    runSequenceTurn(4);
    ASSERT_EQ(LoknameTastaturSequenz.load(), 4);
    runSequenceTurn(1);  // takes the name
    runSequenceTurn(1);  // finds the loco
    runSequenceTurn(1);  // renames and ends
    EXPECT_EQ(SequenzTabelle[1].warteZustand, LoknameRuht);
    EXPECT_EQ(SequenzTabelle[1].lokName, "E 94");
    // Sequence 1 may clear this only if it is its own number. Setting it to 0 here would take the
    // keyboard from sequence 4, which would then wait for a window that never opens.
    EXPECT_EQ(LoknameTastaturSequenz.load(), 4);
    pump();
    ASSERT_TRUE(plat::windowExists(kSequenzLoknameFenster));
    plat::setGadgetState(kSequenzLokCombo, 0);  // V 200
    QWidget* ok = plat::gadgetWidget(kSequenzLokOk);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    pump();
    EXPECT_EQ(SequenzTabelle[4].warteZustand, LoknameUebernommen);
    EXPECT_EQ(SequenzTabelle[4].getauschteLok, "V 200");
}

}  // namespace

RXV_GUI_TEST_MAIN
