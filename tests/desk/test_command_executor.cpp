// The command executor run turn by turn: real timetable files read by the desk's reader, the
// sample layout's tables, the bus image and the server link of a desk started through its
// start-up against the scripted server. The worker is stopped; the test thread is the runner's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/desk_preferences.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "desk/base/globals.h"
#include "desk/base/loco_slots.h"
#include "desk/base/worker.h"
#include "desk/engine/command_engine.h"
#include "desk/interlocking/bus_evaluation.h"
#include "desk/locos/acceleration_ramps.h"
#include "desk/locos/controller_commands.h"
#include "desk/locos/controller_windows.h"
#include "desk/locos/speed_steps.h"
#include "desk/server/server_link.h"
#include "desk/shell/shell.h"
#include "desk/timetable/timetable_loading.h"
#include "desk/timetable/timetable_switching.h"
#include "layout/operation_state.h"
#include "layout/tables.h"
#include "layout/timetable_commands.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/gui_test_access.h"
#include "platform/sound.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/server_peer.h"
#include "tests/support/timetable_state_cases.h"

namespace fs = std::filesystem;

namespace {

using testpeer::Msg;

void clearSlotCommands() {
    std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
    KcuAuftragListe.clear();
}

std::vector<KcuAuftragDaten> slotCommands() {
    std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
    return std::vector<KcuAuftragDaten>(KcuAuftragListe.begin(), KcuAuftragListe.end());
}

// One action line as the timetable editor writes it.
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

std::string text(const Line& l) {
    return " " + std::to_string(l.s) + ",     " + std::to_string(l.a) + ",,G,Aktion,B1," + l.p1 + ",B2," +
           l.p2 + ",B3," + l.p3 + "," + std::to_string(l.ja) + "," + std::to_string(l.nein) + ",," +
           std::to_string(l.kommando) + ",127,";
}

constexpr uint32_t kStart = 1000000;

class CommandExecutor : public ::testing::Test {
  protected:
    void SetUp() override {
        old_ = fs::current_path();
        folder_ = desktest::enterInstallFolder("rxv_executor");
        desktest::resetDeskState();
        ASSERT_TRUE(desktest::serveInstalledSample(peer_));
        desktest::answerRequesters(plat::IdYes);
        ASSERT_TRUE(runStartUp());
        MeldungFensterPr();
        ASSERT_TRUE(runUntil([] { return ServerVerbunden.load() && GleisbildGeladen; }));
        stopWorker();
        clearCommandLists();
        busWrites.clear();
        plat::setManualClock(true, kStart);
        for (auto& a : SequenzAktivTabelle) a = 1;
        TimerJustageS = TimerJustageM = TimerJustageL = 0;
        LokListe.clear();
        // The locos below are the test's own: no speeds measured (the shipped database's are not theirs).
        GeschwindigkeitTabelle.assign(GeschwindigkeitTabelle.size(), {});
        LokDaten sx;
        sx.name = "V 200";
        sx.adresse = 12;
        sx.verzoegerung = 3;
        LokListe.push_back(sx);
        LokDaten slot;
        slot.name = "E 94";
        slot.format = 1;
        slot.adresse2 = 300;
        LokListe.push_back(slot);
        SequenzFahrstrasseListe.clear();
        MarkierungListe.clear();
        UnterprogrammListe.clear();
        {
            std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
            BeschleunigungListe.clear();
        }
        {
            std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
            KcuAuftragListe.clear();
        }
    }

    void TearDown() override {
        plat::setManualClock(false);
        if (workerRunning()) stopWorker();
        serverDisconnect();
        peer_.stop();
        plat::setRequesterAnswerHook(nullptr);
        plat::shutdownGui();
        clearCommandLists();
        resetCommandEngine();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    static bool runUntil(const std::function<bool()>& done, int ms = 4000) {
        // On the wall clock: the program's own counter may be held by the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            mainLoopStep(10);
        }
        return true;
    }

    static void pump() {
        for (int i = 0; i < 3 || (plat::pendingEvents() > 0 && i < 200); ++i) mainLoopStep(5);
    }

    // Sequence 1 halts the DCC loco "E 94" on slot 4, which controller 5 holds (its record).
    static ReglerDaten& haltDccLocoOfController5() {
        LokListe[1].format = 3;
        load({{1, 1, 37, "", "E 94", ""}});
        SequenzTabelle[1].slot = 4;
        SequenzTabelle[1].lokName = "E 94";
        ReglerDaten& r = ReglerTabelle[5];
        r = ReglerDaten{};
        r.belegt = 1;
        r.lokName = "E 94";
        r.slot = 4;
        r.protokoll = r.decoderSystem = 3;
        runSequenceTurn(1);
        return r;
    }

    // Writes the lines as "Fahrplan\<name>", reads it as the desk does and switches it on.
    static void load(const std::vector<Line>& lines, const std::string& name = "Test.fp3") {
        std::vector<std::string> t;
        for (const Line& l : lines) t.push_back(text(l));
        ASSERT_EQ(plat::writeLines("Fahrplan/" + name, t), plat::FileStatus::Ok);
        FahrplanDateiName = "Fahrplan\\" + name;
        FahrplanDateiLesenPr();
        for (auto& s : SequenzTabelle) s.slot = 255;
    }

    static int next(int s = 1) { return SequenzTabelle[static_cast<size_t>(s)].naechsteAktion; }

    std::vector<BusSchreibDaten> writes() const { return busWrites.writes(); }
    desktest::BusWriteRecord busWrites;

    fs::path old_;
    std::string folder_;
    testpeer::ServerPeer peer_;
};

// ---- the state words the timetable editor offers ----------------------------------------------

// Puts the layout into a state where the meaning holds, or where it does not.
void layoutWhere(TimetableState meaning, bool holds) {
    BlockDaten& b = BlockTabelle[5];
    SignalDaten& s = SignalTabelle[5];
    WeicheDaten& w = WeicheTabelle[5];
    b.zustand = 0;
    setBusByte(0, 60, 0);
    s.anforderndeLok.clear();
    w.anforderndeLok.clear();
    const auto bit = [](bool on) { setBusByte(0, 60, on ? 2 : 0); };
    switch (meaning) {
        case TimetableState::BlockOccupied:
            bit(holds);
            break;
        case TimetableState::BlockFree:
            bit(!holds);
            break;
        case TimetableState::BlockRequested:
            b.zustand = holds ? 2 : 0;
            break;
        case TimetableState::BlockAvailable:
            b.zustand = holds ? 0 : 2;
            break;
        case TimetableState::SignalHp0:
        case TimetableState::SignalHp1:
        case TimetableState::SignalHp2:
        case TimetableState::SignalSh1: {
            const int aspect = static_cast<int>(meaning) - static_cast<int>(TimetableState::SignalHp0);
            s.bild = static_cast<int8_t>(holds ? aspect : (aspect + 1) % 4);
            break;
        }
        case TimetableState::SignalRequested:
            if (holds) s.anforderndeLok = "V 200";
            break;
        case TimetableState::TurnoutStraight:
            w.lage = holds ? 0 : 1;
            break;
        case TimetableState::TurnoutDiverging:
            w.lage = holds ? 1 : 0;
            break;
        case TimetableState::TurnoutRequested:
            if (holds) w.anforderndeLok = "V 200";
            break;
        case TimetableState::CounterEqual:
            ZaehlerTabelle[5] = holds ? 5 : 6;
            break;
        case TimetableState::CounterGreater:
            ZaehlerTabelle[5] = holds ? 6 : 5;
            break;
        case TimetableState::CounterLess:
            ZaehlerTabelle[5] = holds ? 4 : 5;
            break;
        default:
            break;
    }
}

// The desk's half of the state words that the timetable editor and the desk share
// (tests/support/timetable_state_cases.h; the editor's half is tests/timetable_editor/
// test_timetable_state_words.cpp): for every word the editor offers, in German and in English, a
// timetable holding the word the editor saves is read and its executor does what the editor
// offered: the test answers JA where the meaning holds and NEIN where it does not; the turnout
// command switches and goes on, waits, or waits for the position report, as chosen.
TEST_F(CommandExecutor, EveryStateWordTheTimetableEditorOffersIsCarriedOutWithItsMeaning) {
    ASSERT_TRUE(turnoutInCapacity(5) && signalInCapacity(5) && blockInCapacity(5));
    BlockTabelle[5].bus = 0;
    BlockTabelle[5].adresse = 60;
    BlockTabelle[5].bit = 2;
    for (const statecases::Case& c : statecases::cases()) {
        SCOPED_TRACE(std::string(1, c.letter1) + c.letter2 + " \"" + c.offered + "\" (language " +
                     std::to_string(c.language) + "), file word \"" + c.fileWord + "\"");
        load({{1, 1, c.kommando, "5", c.fileWord, "5", 5, 6}, {1, 2, 31}});
        WeicheDaten& w = WeicheTabelle[5];
        w.fahrplanWarteZeit.clear();
        if (c.meaning == TimetableState::SwitchOnly || c.meaning == TimetableState::SwitchWait ||
            c.meaning == TimetableState::SwitchTest) {
            runSequenceTurn(1);
            const int commanded = commandedTurnoutPosition(5);
            if (c.meaning == TimetableState::SwitchOnly) {
                EXPECT_EQ(next(), 2);  // switched, on at once
                continue;
            }
            EXPECT_EQ(next(), 1);  // switched, and waits
            if (c.meaning == TimetableState::SwitchWait) {
                plat::advanceManualClock(499);
                runSequenceTurn(1);
                EXPECT_EQ(next(), 1);
                plat::advanceManualClock(1);
                runSequenceTurn(1);
                EXPECT_EQ(next(), 2);
            } else {
                w.lage = static_cast<int8_t>(commanded == 1 ? 1 : 0);  // the position reported
                runSequenceTurn(1);
                EXPECT_EQ(next(), 5);
            }
            continue;
        }
        for (const bool holds : {true, false}) {
            layoutWhere(c.meaning, holds);
            SequenzTabelle[1].naechsteAktion = 1;
            runSequenceTurn(1);
            EXPECT_EQ(next(), holds ? 5 : 6) << (holds ? "where it holds" : "where it does not");
        }
    }
}

// ---- one action, its start state, its outcome ------------------------------------------------

TEST_F(CommandExecutor, OneActionPerRow) {
    LokDaten& sx = LokListe[0];
    struct Row {
        const char* name;
        Line line;
        std::function<void()> before;
        int nextAction;
        int erledigt;
        std::function<bool()> effect;
    };
    auto none = [] {};
    auto yes = [] { return true; };
    DrehscheibeTabelle[1].bus = 1;
    DrehscheibeTabelle[1].adresse = 50;
    BlockTabelle[7].bus = 0;
    BlockTabelle[7].adresse = 60;
    BlockTabelle[7].bit = 2;
    const Row rows[] = {
        {"command 0", {1, 1, 0}, none, 2, 1, yes},
        {"command 147", {1, 1, 147}, none, 2, 1, yes},
        {"comment", {1, 1, 31}, none, 2, 1, yes},
        {"road vehicle 111", {1, 1, 111}, none, 2, 1, yes},
        {"AU bit 3 of 0x04",
         {1, 1, 3, "40", "0", "3"},
         [] { setBusByte(0, 40, 4); },
         2,
         1,
         [] { return busByte(0, 40) == 0; }},
        {"AU bit 9",
         {1, 1, 3, "40", "0", "9"},
         [] { setBusByte(0, 40, 4); },
         2,
         1,
         [this] { return busByte(0, 40) == 4 && writes().empty(); }},
        {"AW 256", {1, 1, 4, "40", "0", "256"}, none, 2, 1, [this] { return writes().empty(); }},
        {"XP 12", {1, 1, 97, "1", "", "12"}, none, 2, 1, [] { return busByte(1, 50) == 0xCC; }},
        {"XY",
         {1, 1, 96, "1", "", "0"},
         [] { setBusByte(1, 50, 0); },
         2,
         1,
         [] { return busByte(1, 50) == 191; }},
        {"XS turning",
         {1, 1, 95, "1", "", "0"},
         [] { setBusByte(1, 50, 0x85); },
         2,
         1,
         [] {
             return busByte(1, 50) == 0x85 &&
                    desktest::messageLogged("ist aktiv, kann darum nicht gestellt werden!");
         }},
        {"TA bus 8", {1, 1, 64, "40", "8", "1", 5, 6}, [] { setBusByte(8, 40, 1); }, 6, 0, yes},
        {"TA bit set", {1, 1, 64, "40", "2", "1", 5, 6}, [] { setBusByte(2, 40, 1); }, 5, 0, yes},
        {"TB Belegt", {1, 1, 65, "7", "Belegt", "", 5, 6}, [] { setBusByte(0, 60, 2); }, 5, 0, yes},
        {"TB frei", {1, 1, 65, "7", "frei", "", 5, 6}, [] { setBusByte(0, 60, 2); }, 6, 0, yes},
        {"TS hp0", {1, 1, 76, "1", "hp0", "", 5, 6}, [] { SignalTabelle[1].bild = 0; }, 6, 0, yes},
        {"TI unstarted", {1, 1, 71, "4", "", "10", 5, 6}, none, 5, 0, yes},
        {"TF 200", {1, 1, 69, "200", "V 200", "", 5, 6}, [] { setBusByte(0, 12, 0); }, 6, 0, yes},
        {"TF step 5", {1, 1, 69, "5", "V 200", "", 5, 6}, [] { setBusByte(0, 12, 0x25); }, 5, 0, yes},
        {"TZ empty equal", {1, 1, 82, "9", "", "4", 5, 6}, [] { ZaehlerTabelle[9] = 4; }, 5, 0, yes},
        {"TZ G", {1, 1, 82, "9", "g", "4", 5, 6}, [] { ZaehlerTabelle[9] = 4; }, 6, 0, yes},
        {"TX busy", {1, 1, 81, "1", "", "5", 5, 6}, [] { setBusByte(1, 50, 0x85); }, 6, 0, yes},
        {"TX standing", {1, 1, 81, "1", "", "5", 5, 6}, [] { setBusByte(1, 50, 0x05); }, 5, 0, yes},
        {"TU 1230 at 12:29",
         {1, 1, 78, "1230", "", "", 5, 6},
         [] {
             Modelluhr.hours = 12;
             Modelluhr.minutes = 29;
         },
         6,
         0,
         yes},
        {"TU 1230 at 12:30", {1, 1, 78, "1230", "", "", 5, 6}, [] { Modelluhr.minutes = 30; }, 5, 0, yes},
        {"test JA 3000", {1, 1, 66, "", "", "", 3000, 6}, [] { setBusByte(0, 127, 128); }, 1, 0, yes},
        {"TM upper 1",
         {1, 1, 134, "9", "", "1", 5, 6},
         [] { ZaehlerTabelle[9] = 0; },
         6,
         0,
         [] {
             return ZaehlerTabelle[9] == 0 &&
                    desktest::messageLogged("Sequenz: 1, Aktion: 1.  " +
                                            languageFileText(kNoRandomValueText) + "9");
         }},
        {"ZP 999",
         {1, 1, 101, "9", "", "0"},
         [] { ZaehlerTabelle[9] = 999; },
         2,
         1,
         [] { return ZaehlerTabelle[9] == 0; }},
        {"ZM 0",
         {1, 1, 102, "9", "", "0"},
         [] { ZaehlerTabelle[9] = 0; },
         2,
         1,
         [] { return ZaehlerTabelle[9] == 999; }},
        {"ZK at 5, v 5",
         {1, 1, 135, "9", "", "5", 7, 8},
         [] { ZaehlerTabelle[9] = 5; },
         8,
         0,
         [] { return ZaehlerTabelle[9] == 5; }},
        {"ZK at 4, v 5",
         {1, 1, 135, "9", "", "5", 7, 8},
         [] { ZaehlerTabelle[9] = 4; },
         7,
         0,
         [] { return ZaehlerTabelle[9] == 5; }},
        {"ZZ upper 1",
         {1, 1, 133, "9", "", "1"},
         [] { ZaehlerTabelle[9] = 3; },
         2,
         1,
         [] { return ZaehlerTabelle[9] == 3; }},
        {"ZA counter 0",
         {1, 1, 100, "0", "", "5"},
         [] { ZaehlerTabelle[0] = 0; },
         2,
         1,
         [] { return ZaehlerTabelle[0] == 0; }},
        {"IK tenths 10", {1, 1, 28, "3", "", "10"}, none, 2, 1, [] { return TimerTabelle[3].zustand == 0; }},
        {"FS flag 256", {1, 1, 21, "256", "", ""}, none, 2, 1, yes},
        {"US 930 factor 0",
         {1, 1, 84, "930", "3Mi", "0"},
         none,
         2,
         1,
         [] {
             return Modelluhr.hours == 9 && Modelluhr.minutes == 30 && Modelluhr.speedFactor == 1 &&
                    Modelluhr.weekday == 3 && Modelluhr.isRunning == 1;
         }},
        {"LR at step 5",
         {1, 1, 42, "", "V 200", ""},
         [] { setBusByte(0, 12, 5); },
         2,
         1,
         [this] { return writes().empty() && busByte(0, 12) == 5; }},
        {"LM at step 0, backward",
         {1, 1, 39, "", "V 200", ""},
         [] { setBusByte(0, 12, 0x60); },
         2,
         1,
         [] { return busByte(0, 12) == 0x40; }},
        {"LL",
         {1, 1, 38, "", "V 200", ""},
         [] { setBusByte(0, 12, 0x05); },
         2,
         1,
         [] { return busByte(0, 12) == 0x45; }},
        {"LZ state 2", {1, 1, 126, "3", "V 200", "2"}, none, 2, 1, [this] { return writes().empty(); }},
        {"LZ F10 on",
         {1, 1, 126, "10", "V 200", "1"},
         [] { setBusByte(0, 14, 0); },
         2,
         1,
         [] { return busByte(0, 14) == 2; }},
        {"loco missing", {1, 1, 38, "", "V 999", ""}, none, 1, 0, [this] { return writes().empty(); }},
        {"LF 1024",
         {1, 1, 35, "1024", "V 200", "1"},
         none,
         2,
         1,
         [&sx] { return sx.zielFahrstufe == 0 && BeschleunigungListe.size() == 1; }},
        {"LF 1084 (60 km/h)",
         {1, 1, 35, "1084", "V 200", "1"},
         none,
         2,
         1,
         [&sx] {
             return BeschleunigungListe.size() == 1 &&
                    sx.zielFahrstufe == FahrstufeVonGeschwindigkeitPr(60.0f, sx.geschwindigkeitZeile);
         }},
        {"LF 40 too high for SX1",
         {1, 1, 35, "40", "V 200", ""},
         none,
         1,
         0,
         [] { return desktest::messageLogged("Die Fahrstufe  40 ist für"); }},
        {"LG block without speed",
         {1, 1, 36, "7", "V 200", "1"},
         [] { BlockTabelle[7].automatikGeschwindigkeit = 0; },
         2,
         1,
         [&sx] { return sx.zielFahrstufe == 31; }},
        {"LQ SX1 loco", {1, 1, 138, "", "V 200", ""}, none, 2, 1, yes},
        {"LQ slot 40",
         {1, 1, 138, "", "E 94", ""},
         [] {
             clearSlotCommands();
             LokSuchenPr("E 94", 0);
             SequenzTabelle[1].slot = 40;
         },
         2,
         1,
         [] { return slotCommands().empty() && SequenzTabelle[1].slot == 40; }},
        {"LZ state 2, slot loco: the bit is set",
         {1, 1, 126, "3", "E 94", "2"},
         [] {
             clearSlotCommands();
             SequenzTabelle[1].lokName = "E 94";
             SequenzTabelle[1].slot = 4;
         },
         2,
         1,
         [] {
             const std::vector<KcuAuftragDaten> k = slotCommands();
             return k.size() == 1 && k[0].art == KcuArtFunktionen1 && (k[0].wert & 4) != 0 &&
                    k[0].slot == 4 && k[0].protokoll == 4 && k[0].antwort == 1;
         }},
        {"EA route 0", {1, 1, 16, "0", "V 200", "1", 5, 6}, none, 2, 1, yes},
        {"EN counter 300", {1, 1, 143, "300", "V 200", "", 5, 6}, none, 2, 1, yes},
        // Numbers beyond their 16 or 32 bits stay beyond every range instead of wrapping onto
        // one; counters at the ends of 32 bits (from a state file) start again.
        {"EA route 2^16 + 1", {1, 1, 16, "65537", "V 200", "1", 5, 6}, none, 2, 1, yes},
        {"TB block 2^16 + 7",
         {1, 1, 65, "65543", "Belegt", "", 5, 6},
         [] { setBusByte(0, 60, 2); },
         6,
         0,
         yes},
        {"LF 2^32 + 60 km/h: faster than every step",
         {1, 1, 35, "4294968380", "V 200", "3"},
         [] {
             // Step k runs at 10 k km/h: 60 km/h would be step 6.
             GeschwindigkeitTabelle.assign(1, {});
             for (int k = 1; k <= 31; ++k) GeschwindigkeitTabelle[0][static_cast<size_t>(k)] = 10.0f * k;
         },
         2,
         1,
         [&sx] { return sx.zielFahrstufe == 0; }},
        {"ZP at 2^31 - 1",
         {1, 1, 101, "9", "", "0"},
         [] { ZaehlerTabelle[9] = INT32_MAX; },
         2,
         1,
         [] { return ZaehlerTabelle[9] == 0; }},
        {"ZM at -2^31",
         {1, 1, 102, "9", "", "0"},
         [] { ZaehlerTabelle[9] = INT32_MIN; },
         2,
         1,
         [] { return ZaehlerTabelle[9] == 999; }},
        {"LF 5 with L-Delay 2^31 - 1",
         {1, 1, 35, "5", "V 200", ""},
         [] { TimerJustageL = INT32_MAX; },
         2,
         1,
         [] {
             std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
             // The loco's delay 3 plus 2^31 - 1, of which the ramp takes the low byte: 2.
             return BeschleunigungListe.size() == 1 && BeschleunigungListe.front().verzoegerung == 2;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        load({r.line, {1, 2, 31}});
        busWrites.clear();
        {
            std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
            BeschleunigungListe.clear();
        }
        r.before();
        ASSERT_TRUE(runSequenceTurn(1));
        EXPECT_EQ(AktionErledigt, r.erledigt);
        EXPECT_EQ(next(), r.nextAction);
        EXPECT_TRUE(r.effect());
    }
    // The road-vehicle commands do nothing and the sequence goes on.
    for (int k = 103; k <= 119; ++k) {
        SCOPED_TRACE(k);
        load({{1, 1, k, "5", "V 200", "1"}, {1, 2, 31}});
        busWrites.clear();
        ASSERT_TRUE(runSequenceTurn(1));
        EXPECT_EQ(AktionErledigt, 1);
        EXPECT_EQ(next(), 2);
        EXPECT_TRUE(writes().empty());
    }
}

// An object number beyond 32 bits would wrap onto object 1 if it were narrowed before its check:
// each command leaves the tables alone (and reads nothing past them, which the sanitizers watch).
TEST_F(CommandExecutor, ObjectNumbersBeyond32BitsNameNoObject) {
    const std::string wraps = "4294967297";  // 2^32 + 1
    struct Row {
        const char* name;
        Line line;
    };
    const Row rows[] = {
        {"AB display from block", {1, 1, 85, "1", "", wraps}},
        {"LG block speed", {1, 1, 36, wraps, "V 200", "1"}},
        {"LA automatic run", {1, 1, 137, wraps, "V 200", ""}},
        {"NB loco name from block", {1, 1, 51, wraps}},
        {"NA loco name from display", {1, 1, 54, wraps}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        load({r.line, {1, 2, 31}});
        BlockTabelle[1].angezeigteLok = "E 94";
        VAnzeigeTabelle[1].zweiterText = "alt";
        AutofahrtListe.clear();
        LoknameWarteBlock = 0;
        SequenzTabelle[1].getauschteLok.clear();
        SequenzTabelle[1].warteZustand = LoknameRuht;
        ASSERT_TRUE(runSequenceTurn(1));
        {
            std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
            EXPECT_TRUE(BeschleunigungListe.empty());
        }
        EXPECT_TRUE(AutofahrtListe.empty());
        EXPECT_EQ(SequenzTabelle[1].getauschteLok, "");
        EXPECT_EQ(LoknameWarteBlock, 0);
        EXPECT_EQ(VAnzeigeTabelle[1].zweiterText, "alt");
    }
}

// ---- sequences over many turns ---------------------------------------------------------------

TEST_F(CommandExecutor, CommandWritesReachListImageHoldOffAndServer) {
    load({{1, 1, 4, "30", "1", "77"}, {1, 2, 2, "30", "1", "8"}, {1, 3, 12}});
    const size_t from = peer_.receivedCount();
    ASSERT_TRUE(runSequenceTurn(1));
    std::vector<BusSchreibDaten> w = writes();
    // Written through the one write path, naming the timetable's step.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].bus, 1);
    EXPECT_EQ(w[0].wert, 77);
    EXPECT_EQ(w[0].quelle, 2);
    EXPECT_EQ(w[0].sequenz, 1);
    EXPECT_EQ(w[0].aktion, 1);
    EXPECT_EQ(busByte(1, 30), 77);
    EXPECT_EQ(BusSperrzeitTabelle[1][30].load(), plat::DueTime::at(kStart + 200));
    EXPECT_GE(peer_.waitFor(
                  [](const Msg& m) { return m[0] == 21 && m[1] == 30 && static_cast<uint8_t>(m[2]) == 77; },
                  3000, from),
              0);

    ASSERT_TRUE(runSequenceTurn(1));
    EXPECT_EQ(busByte(1, 30), 77 | 128);
    ASSERT_TRUE(runSequenceTurn(1));
    w = writes();
    // CE switches the track power: written, and the server hears it as its track-power message.
    EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const BusSchreibDaten& d) { return d.adresse == 127; }),
              1);
    EXPECT_EQ(busByte(0, 127), 128);
    EXPECT_GE(peer_.waitFor([](const Msg& m) { return m[0] == 'Z' && static_cast<uint8_t>(m[1]) == 128; },
                            3000, from),
              0);
    EXPECT_EQ(w.back().aktion, 3);
    EXPECT_FALSE(runSequenceTurn(1));  // action 4 does not exist
}

TEST_F(CommandExecutor, SubroutinesNestAndReturnInReverseOrder) {
    load({{1, 12, 24, "100"}, {1, 13, 31}, {1, 100, 24, "200"}, {1, 101, 25}, {1, 200, 25}, {2, 1, 25}});
    SequenzTabelle[1].naechsteAktion = 12;
    const int expected[] = {100, 200, 101, 13, 14};
    for (int e : expected) {
        ASSERT_TRUE(runSequenceTurn(1));
        EXPECT_EQ(next(), e);
    }
    // A return without a call stays on its action.
    ASSERT_TRUE(runSequenceTurn(2));
    EXPECT_EQ(next(2), 1);
}

TEST_F(CommandExecutor, WaitsPassOnTheMsCounter) {
    load({{1, 1, 28, "2", "", "5"}, {1, 2, 30, "2", "", "3"}, {1, 3, 31}});
    ASSERT_TRUE(runSequenceTurn(1));
    EXPECT_EQ(next(), 1);
    plat::advanceManualClock(499);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 1);
    plat::advanceManualClock(1);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    EXPECT_EQ(TimerTabelle[2].zustand, 0);

    // A wait across the counter's wrap.
    plat::setManualClock(true, 0xFFFFFFFFu - 1000);
    runSequenceTurn(1);
    EXPECT_EQ(TimerTabelle[2].zustand, 1);
    plat::advanceManualClock(2500);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    plat::advanceManualClock(500);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 3);
}

TEST_F(CommandExecutor, CounterTestsAndKeyTest) {
    load({{1, 1, 67, "5", "", "7", 2, 3}, {1, 2, 67, "5", "", "7", 4, 3}, {2, 1, 77, "A", "", "", 5, 6}});
    ZaehlerTabelle[5] = 0;
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    EXPECT_EQ(ZaehlerTabelle[5], 7);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 3);
    EXPECT_EQ(ZaehlerTabelle[5], 7);

    LetzteTaste = 'A';
    runSequenceTurn(2);
    EXPECT_EQ(next(2), 5);
    EXPECT_EQ(LetzteTaste.load(), 0);
    SequenzTabelle[2].naechsteAktion = 1;
    runSequenceTurn(2);
    EXPECT_EQ(next(2), 6);
}

TEST_F(CommandExecutor, BarrierClosesOnFirstTrainAndOpensAfterTheLast) {
    int barrier = 0;
    for (int n = 1; n <= 32 && !barrier; ++n)
        if (SchrankeTabelle[static_cast<size_t>(n)].elementAnzahl > 0) barrier = n;
    if (barrier == 0) {
        barrier = 3;
        SchrankeTabelle[3].elementAnzahl = 1;
    }
    const std::string b = std::to_string(barrier);
    load({{1, 1, 129, b}, {1, 2, 129, b}, {1, 3, 128, b}, {1, 4, 128, b}, {1, 5, 128, "40"}});
    SchrankeTabelle[static_cast<size_t>(barrier)].zuegeInnen = 0;
    const int schalter = 9522 + barrier;
    const int expected[][2] = {{1, 1}, {2, 1}, {1, 1}, {0, 2}};
    for (const auto& e : expected) {
        ASSERT_TRUE(runSequenceTurn(1));
        EXPECT_EQ(SchrankeTabelle[static_cast<size_t>(barrier)].zuegeInnen, e[0]);
        EXPECT_EQ(TasterTabelle[static_cast<size_t>(schalter)].zustand != 0 ? 1 : 2, e[1]);
    }
    ASSERT_TRUE(runSequenceTurn(1));  // barrier 40 does not exist
    EXPECT_EQ(next(), 6);
}

TEST_F(CommandExecutor, RouteRequestsAnswerFromTheRouteStateAndReleasesEmptyTheList) {
    load({{1, 1, 16, "2", "V 200", "0", 2, 9},
          {1, 2, 16, "2", "V 200", "0", 3, 9},
          {1, 3, 16, "3", "V 200", "0", 4, 9},
          {1, 4, 144, "1", "V 200", ""},
          {1, 5, 144, "2", "V 200", ""},
          {2, 1, 16, "1", "V 200", "1", 2, 9}});
    FahrstrasseDaten& r2 = FahrstrasseTabelle[2];
    ASSERT_EQ(r2.zustand, 0);
    runSequenceTurn(1);
    EXPECT_EQ(r2.zustand, FahrstrasseZustandAngefordertFahrplan);
    EXPECT_EQ(r2.anforderndeLok, "V 200");
    EXPECT_EQ(next(), 1);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 1);                             // requested, not decided
    r2.zustand = FahrstrasseZustandGestelltFahrplan;  // the route engine set it
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 3);
    ASSERT_EQ(SequenzFahrstrasseListe.size(), 2u);  // EA twice: two equal entries
    FahrstrasseDaten& r3 = FahrstrasseTabelle[3];
    r3.zustand = FahrstrasseZustandAnforderungOkFahrplan;
    r3.anforderndeLok = "V 200";
    runSequenceTurn(1);
    EXPECT_EQ(next(), 4);
    ASSERT_EQ(SequenzFahrstrasseListe.size(), 3u);

    // EE 1 releases the first entry only, EE 2 the rest.
    runSequenceTurn(1);
    EXPECT_EQ(SequenzFahrstrasseListe.size(), 2u);
    EXPECT_EQ(r2.zustand, FahrstrasseZustandDeaktivierenFahrplan);
    runSequenceTurn(1);
    EXPECT_TRUE(SequenzFahrstrasseListe.empty());
    EXPECT_EQ(next(), 6);

    // Another loco holds the route: NEIN, no entry.
    FahrstrasseDaten& r1 = FahrstrasseTabelle[1];
    r1.zustand = FahrstrasseZustandGestelltFahrplan;
    r1.anforderndeLok = "E 94";
    runSequenceTurn(2);
    EXPECT_EQ(next(2), 9);
    EXPECT_TRUE(SequenzFahrstrasseListe.empty());
    EXPECT_EQ(r1.automatikFreigabe, 1);
}

TEST_F(CommandExecutor, RequestWithLocoStopBrakesOnceAndStartsAgainWhenGranted) {
    load({{1, 1, 20, "2", "V 200", "0"}, {1, 2, 31}});
    LokDaten& lok = LokListe[0];
    lok.zielFahrstufe = 12;
    FahrstrasseDaten& r = FahrstrasseTabelle[2];
    r.zustand = FahrstrasseZustandAnforderungOkFahrplan;
    r.anforderndeLok = "E 94";  // another sequence's loco
    auto ramps = [] {
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        return std::vector<BeschleunigungDaten>(BeschleunigungListe.begin(), BeschleunigungListe.end());
    };
    runSequenceTurn(1);
    EXPECT_EQ(lok.gebremst, 1);
    ASSERT_EQ(ramps().size(), 1u);
    EXPECT_EQ(ramps()[0].ziel, 0);
    EXPECT_EQ(ramps()[0].verzoegerung, 3);
    {
        std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
        BeschleunigungListe.clear();
    }
    runSequenceTurn(1);
    EXPECT_TRUE(ramps().empty());  // braked once only
    EXPECT_EQ(next(), 1);

    r.anforderndeLok = "V 200";
    r.zustand = FahrstrasseZustandGestelltFahrplan;
    runSequenceTurn(1);
    EXPECT_EQ(lok.gebremst, 0);
    ASSERT_EQ(ramps().size(), 1u);
    EXPECT_EQ(ramps()[0].ziel, 12);
    EXPECT_EQ(next(), 2);
    EXPECT_EQ(SequenzFahrstrasseListe.size(), 1u);
}

// A refused request (state 14) is requested again by both commands with loco stop, while the
// loco stays stopped; once the route is granted the sequence goes on.
TEST_F(CommandExecutor, RequestWithLocoStopRequestsARefusedRouteAgain) {
    for (const int kommando : {20, 125}) {
        SCOPED_TRACE(kommando);
        load({{1, 1, kommando, "2", "V 200", "1"}, {1, 2, 31}});
        LokDaten& lok = LokListe[0];
        lok.gebremst = 0;
        FahrstrasseDaten& r = FahrstrasseTabelle[2];
        r.zustand = FahrstrasseZustandNichtAktivierbar;
        r.anforderndeLok.clear();
        runSequenceTurn(1);
        EXPECT_EQ(r.zustand, FahrstrasseZustandAngefordertFahrplan);
        EXPECT_EQ(r.anforderndeLok, "V 200");
        EXPECT_EQ(lok.gebremst, 1);
        EXPECT_EQ(next(), 1);
        r.zustand = FahrstrasseZustandGestelltFahrplan;
        runSequenceTurn(1);
        EXPECT_EQ(next(), 2);
        EXPECT_EQ(lok.gebremst, 0);
        r = FahrstrasseDaten{};
    }
}

// The messages of the waiting request name the route, the loco and the step in words meant for
// them, not in the texts of the desk's other windows.
TEST_F(CommandExecutor, RequestWithLocoStopLogsItsOwnTexts) {
    for (const int kommando : {20, 125}) {
        SCOPED_TRACE(kommando);
        load({{1, 1, kommando, "2", "V 200", "0"}, {1, 2, 31}});
        LokDaten& lok = LokListe[0];
        lok.zielFahrstufe = 12;
        lok.gebremst = 0;
        FahrstrasseDaten& r = FahrstrasseTabelle[2];
        r.zustand = FahrstrasseZustandAnforderungOkFahrplan;
        r.anforderndeLok = "E 94";
        runSequenceTurn(1);
        const std::string route = " " + languageFileText(303) + " 2";
        EXPECT_TRUE(
            desktest::messageLogged(route + languageFileText(309) + "V 200" + languageFileText(310) + "12"));
        r.anforderndeLok = "V 200";
        r.zustand = FahrstrasseZustandGestelltFahrplan;
        runSequenceTurn(1);
        EXPECT_TRUE(
            desktest::messageLogged(route + languageFileText(304) + "V 200" + languageFileText(308) + "12"));
        for (int other : {491, 520, 521, 522}) EXPECT_FALSE(desktest::messageLogged(languageFileText(other)));
        r = FahrstrasseDaten{};
    }
}

// An emergency halt ends the ramp that drives the loco: it does not speed up again after it.
TEST_F(CommandExecutor, EmergencyHaltEndsTheRunningRampOfItsLoco) {
    load({{1, 1, 35, "20", "V 200", "2"}, {1, 2, 37, "", "V 200", ""}, {1, 3, 31}});
    setBusByte(0, 12, 0);
    runSequenceTurn(1);
    for (int i = 0; i < 4; ++i) {
        plat::advanceManualClock(200);
        BeschleunigungAusfuehrenPr();
    }
    ASSERT_GT(busByte(0, 12) & 0x1F, 0) << "the ramp is under way";
    runSequenceTurn(1);
    EXPECT_EQ(busByte(0, 12) & 0x1F, 0);
    for (int i = 0; i < 20; ++i) {
        plat::advanceManualClock(200);
        BeschleunigungAusfuehrenPr();
    }
    EXPECT_EQ(busByte(0, 12) & 0x1F, 0);
    std::lock_guard<std::recursive_mutex> l(BeschleunigungListeMutex);
    EXPECT_TRUE(BeschleunigungListe.empty());
}

// An automatic run in a timetable that loops: on the next pass the route (released meanwhile)
// is requested again rather than answered from the earlier pass.
TEST_F(CommandExecutor, AutomaticRunRequestsTheRouteAgainOnTheNextPass) {
    load({{1, 1, 137, "2", "V 200", "", 2, 3}, {1, 2, 23, "1"}});
    FahrstrasseDaten& r = FahrstrasseTabelle[2];
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(r.zustand, FahrstrasseZustandFrei);
        runSequenceTurn(1);
        EXPECT_EQ(r.zustand, FahrstrasseZustandAngefordertFahrplan);
        EXPECT_EQ(next(), 1);
        r.zustand = FahrstrasseZustandGestelltFahrplan;
        runSequenceTurn(1);
        EXPECT_EQ(next(), 2);
        runSequenceTurn(1);  // back to action 1
        ASSERT_EQ(next(), 1);
        r.zustand = FahrstrasseZustandFrei;  // the run is over, the route released
        r.anforderndeLok.clear();
    }
    EXPECT_EQ(std::count_if(AutofahrtListe.begin(), AutofahrtListe.end(),
                            [](const AutofahrtDaten& e) { return e.sequenz == 1; }),
              1);
}

// A timer's display blanked at the end of a wait shows the first count of the next wait, even
// when it is the count it showed last (a wait of one second in a loop).
TEST_F(CommandExecutor, TimerDisplayShowsTheCountAgainAfterItWasBlanked) {
    int display = 0;
    for (int d = 1; d <= 127 && !display; ++d)
        if (VAnzeigeTabelle[static_cast<size_t>(d)].zellenAnzahl > 0) display = d;
    ASSERT_GT(display, 0) << "the sample layout has a display";
    TimerTabelle[5].anzeige = static_cast<int16_t>(display);
    const std::string& shown = VAnzeigeTabelle[static_cast<size_t>(display)].arbeitsTexte[0];
    load({{1, 1, 30, "5", "", "1"}, {1, 2, 23, "1"}});
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        runSequenceTurn(1);  // the wait starts
        runSequenceTurn(1);
        EXPECT_EQ(shown, "T5: 1 Sek");
        plat::advanceManualClock(1000);
        runSequenceTurn(1);
        EXPECT_EQ(shown, "   ");
        runSequenceTurn(1);  // back to action 1
    }
}

// A timetable load ends what the old timetable's commands held: sequence 1 of the new one
// inherits no route, no mark, no braked loco, no turnout wait, no automatic run, no return.
TEST_F(CommandExecutor, ATimetableLoadEndsWhatTheOldTimetableHeld) {
    load({{1, 1, 31}});
    SequenzFahrstrasseListe.push_back({1, 2});
    MarkierungListe.push_back({1, kMarkierungBlock, 7});
    UnterprogrammListe.push_back({1, 12});
    AutofahrtDaten run;
    run.fahrstrasse = 2;
    run.sequenz = 1;
    run.aktion = 1;
    AutofahrtListe.push_back(run);
    AutofahrtDaten byHand;  // a run the user started: no timetable's
    byHand.fahrstrasse = 3;
    AutofahrtListe.push_back(byHand);
    LokListe[0].gebremst = 1;
    WeicheTabelle[1].fahrplanWarteZeit = plat::DueTime::after(5000);
    LoknameWarteBlock = 7;
    FahrstrasseTabelle[2].zustand = FahrstrasseZustandGestelltFahrplan;
    FahrstrasseTabelle[2].anforderndeLok = "V 200";
    BlockTabelle[7].zustand = BlockZustandAngefordert;
    BlockTabelle[7].anforderndeLok = "V 200";

    // The new timetable's sequence 1 tests route 2, undoes its marks and requests block 7 with
    // a stop for the same loco.
    load({{1, 1, 145, "2", "", "", 3, 2}, {1, 2, 48}, {1, 3, 7, "7", "V 200", "4"}}, "Neu.fp3");
    EXPECT_TRUE(SequenzFahrstrasseListe.empty());
    EXPECT_TRUE(MarkierungListe.empty());
    EXPECT_TRUE(UnterprogrammListe.empty());
    ASSERT_EQ(AutofahrtListe.size(), 1u);
    EXPECT_EQ(AutofahrtListe.front().fahrstrasse, 3);
    EXPECT_EQ(LokListe[0].gebremst, 0);
    EXPECT_FALSE(WeicheTabelle[1].fahrplanWarteZeit.isSet());
    EXPECT_EQ(LoknameWarteBlock, 0);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);  // TP: the old sequence 1's route is not the new one's
    runSequenceTurn(1);
    EXPECT_EQ(BlockTabelle[7].anforderndeLok, "V 200");  // MZ undid nothing of the old marks
    BlockTabelle[7].anforderndeLok = "E 94";
    runSequenceTurn(1);
    EXPECT_EQ(LokListe[0].gebremst, 1) << "the new timetable's BL brakes the loco";
}

TEST_F(CommandExecutor, SlotLocoLogsInThenCommandsGoToTheSlotList) {
    load({{1, 1, 38, "", "E 94", ""}, {1, 2, 138, "", "E 94", ""}});
    runSequenceTurn(1);
    EXPECT_EQ(next(), 1);  // no slot yet
    EXPECT_EQ(SequenzTabelle[1].slotAusstehend, 1);
    // The command station's answer fills the sequence's slot.
    SequenzTabelle[1].slotAusstehend = 0;
    SequenzTabelle[1].slot = 4;
    SequenzTabelle[1].lokName = "E 94";
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    {
        std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
        ASSERT_FALSE(KcuAuftragListe.empty());
        EXPECT_EQ(KcuAuftragListe.back().art, KcuArtLicht);
        EXPECT_EQ(KcuAuftragListe.back().wert, 2);
        EXPECT_EQ(KcuAuftragListe.back().slot, 4);
    }
    // Controller 3 drives the loco: the log-off is refused with a message.
    ReglerTabelle[3].slot = 4;
    runSequenceTurn(1);
    EXPECT_TRUE(desktest::messageLogged("SX2-Lok abmelden fehlgeschlagen: Lok liegt auf Regler 3"));
    EXPECT_EQ(SequenzTabelle[1].slot, 4);
    ReglerTabelle[3].slot = 255;
    SequenzTabelle[1].naechsteAktion = 2;
    runSequenceTurn(1);
    EXPECT_EQ(SequenzTabelle[1].slot, 255);
    std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
    EXPECT_EQ(KcuAuftragListe.back().art, KcuArtAbmelden);
}

// The timetable's emergency halt of a DCC loco that controller 5 holds: the halt goes to the
// slot and holds the controller's own commands off for 100 ms, not the slot's 3 s stop hold.
TEST_F(CommandExecutor, EmergencyHaltHoldsOffTheControllerOfTheSlotFor100Ms) {
    ReglerDaten& r = haltDccLocoOfController5();
    std::vector<KcuAuftragDaten> queued = slotCommands();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].art, KcuArtFahrstufe);
    EXPECT_EQ(queued[0].wert, 1);
    EXPECT_EQ(queued[0].slot, 4);
    EXPECT_EQ(ReglerSperrzeitTabelle[5], plat::DueTime::at(kStart + 100));
    EXPECT_FALSE(r.slotSperrzeit.isSet());
    EXPECT_EQ(SequenzTabelle[1].slotZeit, plat::DueTime::at(kStart + 2000));
    // Within the 100 ms the controller's speed is dropped and the halt stays queued; after them
    // the controller drives again and its speed supersedes the halt.
    plat::setManualClock(true, kStart + 50);
    ReglerKommandoPr(10, 5, 56);
    EXPECT_EQ(slotCommands().size(), 1u);
    plat::setManualClock(true, kStart + 150);
    ReglerKommandoPr(10, 5, 56);
    EXPECT_TRUE(slotCommands().empty());
    EXPECT_FALSE(ReglerSperrzeitTabelle[5].isSet());
    r = ReglerDaten{};
}

// The same halt just before the counter passes 2^31 ms (24.8 days): the controller's hold
// ends and the sequence's slot timer still sends its follow-up stop once.
// The same when the sequence's slot time falls exactly on the counter's wrap (its value 0).
TEST_F(CommandExecutor, EmergencyHaltTimersRunOnPastTheMiddleOfTheCounter) {
    for (const uint64_t kWrap : {(uint64_t{1} << 31) - 50, (uint64_t{1} << 32) - 2000}) {
        plat::setManualClock(true, kWrap);
        ReglerDaten& r = haltDccLocoOfController5();
        ASSERT_EQ(slotCommands().size(), 1u);
        plat::setManualClock(true, kWrap + 150);
        ReglerKommandoPr(10, 5, 56);  // the hold is over: the speed supersedes the halt
        EXPECT_TRUE(slotCommands().empty());
        EXPECT_FALSE(ReglerSperrzeitTabelle[5].isSet());
        runSlotTimers(kWrap + 1000);
        EXPECT_TRUE(slotCommands().empty());
        runSlotTimers(kWrap + 2001);
        ASSERT_EQ(slotCommands().size(), 1u) << kWrap;
        EXPECT_EQ(slotCommands()[0].slot, 4);
        EXPECT_FALSE(SequenzTabelle[1].slotZeit.isSet());
        runSlotTimers(kWrap + 3000);
        EXPECT_EQ(slotCommands().size(), 1u);
        r = ReglerDaten{};
        std::lock_guard<plat::RecursiveLock> l(KcuAuftragMutex);
        KcuAuftragListe.clear();
    }
}

TEST_F(CommandExecutor, SequenceReloadTakesOneLinePerTurnThenStartsAgain) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i) {
        const int s = i % 13 == 0 ? 5 : 6;  // lines 13, 26, 39 belong to sequence 5
        lines.push_back(text({s, i, 31}));
    }
    ASSERT_EQ(plat::writeLines("Fahrplan/Teil.fp3", lines), plat::FileStatus::Ok);
    load({{1, 1, 50, "", "Teil.fp3", "5"}, {1, 2, 31}, {2, 1, 50, "", "..\\Test.fp3", "5"}});
    runSequenceTurn(1);
    EXPECT_EQ(timetableAction(1, 1), nullptr);
    EXPECT_EQ(timetableAction(1, 2), nullptr);
    int turns = 0;
    while (NachladeDateiTabelle[1] != 0) {
        ASSERT_TRUE(runSequenceTurn(1));
        ASSERT_LT(++turns, 100);
    }
    EXPECT_EQ(turns, 41);
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(NachladeDateiTabelle[1], 0);
    EXPECT_NE(timetableAction(1, 13), nullptr);
    EXPECT_NE(timetableAction(1, 39), nullptr);
    EXPECT_EQ(timetableAction(1, 12), nullptr);
    EXPECT_FALSE(runSequenceTurn(1));  // the file had no action 1 of sequence 5
    // A name with a folder is not opened.
    runSequenceTurn(2);
    EXPECT_EQ(NachladeDateiTabelle[2], 0);
    EXPECT_TRUE(desktest::messageLogged("..\\Test.fp3"));
}

// A renaming spread over several turns keeps its place among its own actions while another
// sequence reloads its actions in front of them: every action of the renamed sequence changes.
TEST_F(CommandExecutor, RenamingSurvivesAnotherSequencesReload) {
    std::vector<std::string> part;
    for (int i = 1; i <= 5; ++i) part.push_back(text({5, i, 31}));
    ASSERT_EQ(plat::writeLines("Fahrplan/Teil.fp3", part), plat::FileStatus::Ok);
    std::vector<Line> lines = {
        {1, 1, 50, "", "Teil.fp3", "5"}, {1, 2, 31}, {1, 3, 31}, {4, 1, 52, "", "E 94"}};
    for (int a = 2; a <= 30; ++a) lines.push_back({4, a, 31, "", "V 200"});
    load(lines);
    SequenzTabelle[4].lokName = "V 200";
    runSequenceTurn(4);  // the name is taken
    runSequenceTurn(4);  // the loco is found, the renaming starts at action 1
    runSequenceTurn(4);  // actions 1 to 20
    ASSERT_EQ(SequenzTabelle[4].warteZustand, LoknameErsetzen);
    for (int i = 0; i < 3; ++i) runSequenceTurn(1);  // sequence 1's actions are replaced
    for (int i = 0; i < 5 && SequenzTabelle[4].warteZustand != LoknameRuht; ++i) runSequenceTurn(4);
    EXPECT_EQ(SequenzTabelle[4].warteZustand, LoknameRuht);
    EXPECT_EQ(SequenzTabelle[4].lokName, "E 94");
    for (int a = 2; a <= 30; ++a) {
        const FahrplanAktionDaten* e = timetableAction(4, a);
        ASSERT_NE(e, nullptr) << a;
        EXPECT_EQ(e->parameterWert2, "E 94") << "action " << a;
    }
}

TEST_F(CommandExecutor, TimetableReloadKeepsTheOldOneWhenTheFileIsMissing) {
    load({{1, 1, 49, "", "Fehlt.fp3", ""}, {1, 2, 31}});
    runSequenceTurn(1);
    EXPECT_NE(timetableAction(1, 2), nullptr);
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Test.fp3");
    load({{3, 1, 31}, {3, 2, 31}}, "Neu.fp3");
    load({{1, 1, 49, "", "Neu.fp3", ""}, {1, 2, 31}});
    runSequenceTurn(1);
    EXPECT_EQ(timetableAction(1, 2), nullptr);
    EXPECT_NE(timetableAction(3, 2), nullptr);
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Neu.fp3");
}

TEST_F(CommandExecutor, TimetableReloadKeepsWhereTheSequencesStand) {
    load({{3, 1, 31}, {3, 7, 31}, {4, 1, 31}}, "Neu.fp3");
    load({{1, 1, 49, "", "Neu.fp3", ""}, {1, 2, 31}, {3, 1, 31}, {3, 7, 31}, {4, 1, 52, "", "E 94"}});
    SequenzTabelle[3].naechsteAktion = 7;
    SequenzTabelle[3].markierung = 1;
    SequenzTabelle[4].warteZustand = LoknameErsetzen;  // renaming, its cursor in the old list
    SequenzTabelle[4].fortschritt[0] = 3;
    SequenzTabelle[4].getauschteLok = "E 94";
    runSequenceTurn(1);
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Neu.fp3");
    EXPECT_EQ(next(1), 1);
    EXPECT_EQ(next(3), 7);
    EXPECT_EQ(SequenzTabelle[3].markierung, 1);
    // The cursor is gone: the renaming starts again from the new actions.
    EXPECT_EQ(SequenzTabelle[4].fortschritt[0], 0);
    EXPECT_EQ(SequenzTabelle[4].warteZustand, LoknameUebernommen);
}

// The engine on a thread of its own (as the worker runs it) reloads two timetables in turn
// (action 1 of the first loads the second, whose action 2 loads the first again), each reload
// reading the folder from the timetable's name, while the window thread sets that name as a
// timetable loaded there does. Nothing else passes between the two threads (the flag is
// relaxed and the window thread runs no posted call meanwhile): only the name's own lock
// orders them. The reloads' hand-overs run afterwards: the name is that of the one read last.
TEST_F(CommandExecutor, TimetableReloadsOffTheWindowThreadReadTheNameWhileTheWindowThreadSetsIt) {
    const std::vector<Line> eins = {{1, 1, 49, "", "Zwei.fp3", ""}, {1, 2, 31}};
    const std::vector<Line> zwei = {{1, 1, 31}, {1, 2, 49, "", "Eins.fp3", ""}};
    load(zwei, "Zwei.fp3");
    load(eins, "Eins.fp3");
    std::atomic<bool> done{false};
    std::thread engine([&] {
        for (int i = 0; i < 3; ++i) runSequenceTurn(1);  // reload, the second's action 1, reload
        done.store(true, std::memory_order_relaxed);
    });
    int writes = 0;
    while (writes < 50 || !done.load(std::memory_order_relaxed)) {
        setTimetableFileName(++writes % 2 ? "Fahrplan\\Eins.fp3" : "Fahrplan\\Zwei.fp3");
        std::this_thread::yield();
    }
    engine.join();
    QCoreApplication::processEvents();  // every hand-over posted meanwhile, in order
    EXPECT_EQ(FahrplanDateiName, "Fahrplan\\Eins.fp3");
    ASSERT_NE(timetableAction(1, 1), nullptr);
    EXPECT_EQ(timetableAction(1, 1)->kommando, 49);
}

// Opening another layout keeps the timetable loaded; its actions that name an object find it
// again by name in the new layout, as a load of the timetable after it would: the numbers the
// names had in the layout before belong to other objects now. An action given by number keeps
// it, and the sequences' reservation marks and the routes they obtained, which name the old
// layout's objects and routes, go.
TEST_F(CommandExecutor, ALayoutReadFindsTheTimetablesObjectsAgainByName) {
    load({{1, 1, KommandoWeicheRund, "=W2"},
          {1, 2, KommandoWeicheRund, "=W1"},
          {1, 3, KommandoWeicheRund, "2"}});
    ASSERT_EQ(timetableAction(1, 1)->wert1, "2");
    MarkierungListe.push_back({1, kMarkierungWeiche, 2});
    SequenzFahrstrasseListe.push_back({1, 1});
    // The sample layout with other names: W2 is turnout 1 now, and no turnout is called W1.
    std::vector<std::string> lines;
    ASSERT_EQ(plat::readLines("Stellwerk/Bahnhof.bws", lines), plat::FileStatus::Ok);
    for (std::string& l : lines) {
        if (l.rfind("1235,", 0) != 0) continue;
        if (l.size() > 4 && l.compare(l.size() - 4, 4, ",W2,") == 0)
            l.replace(l.size() - 4, 4, ",W9,");
        else if (l.size() > 4 && l.compare(l.size() - 4, 4, ",W1,") == 0)
            l.replace(l.size() - 4, 4, ",W2,");
    }
    ASSERT_EQ(plat::writeLines("Stellwerk/Tausch.bws", lines), plat::FileStatus::Ok);
    GleisbildDateiName = "Stellwerk\\Tausch.bws";
    GleisbildLadenPr(GleisbildDateiName);
    stopWorker();
    ASSERT_EQ(WeicheTabelle[1].name, "W2");
    EXPECT_TRUE(MarkierungListe.empty());
    EXPECT_TRUE(SequenzFahrstrasseListe.empty());
    EXPECT_EQ(timetableAction(1, 1)->wert1, "1");
    EXPECT_EQ(timetableAction(1, 2)->wert1, "");
    EXPECT_EQ(timetableAction(1, 3)->wert1, "2");
    // The turnouts each action has switched to diverging, one action after the other.
    const struct {
        int aktion;
        int turnout1, turnout2;
    } cases[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 1}};
    for (const auto& c : cases) {
        SequenzTabelle[1].naechsteAktion = static_cast<int16_t>(c.aktion);
        runSequenceTurn(1);
        EXPECT_EQ(commandedTurnoutPosition(1), c.turnout1) << c.aktion;
        EXPECT_EQ(commandedTurnoutPosition(2), c.turnout2) << c.aktion;
    }
}

TEST_F(CommandExecutor, DisplayInputWaitsForWindowNineAndHoldsOtherDisplays) {
    int display = 0;
    for (int d = 1; d <= 127 && !display; ++d)
        if (VAnzeigeTabelle[static_cast<size_t>(d)].zellenAnzahl > 0) display = d;
    ASSERT_GT(display, 0) << "the sample layout has a display";
    const std::string d = std::to_string(display);
    load({{1, 1, 86, d}, {1, 2, 31}, {2, 1, 87, d, "Zug"}, {2, 2, 31}});
    runSequenceTurn(1);
    pump();
    ASSERT_TRUE(plat::windowExists(kAnzeigeFenster));
    EXPECT_EQ(VAnzeigeEingabeLaeuft, 1);
    runSequenceTurn(2);
    EXPECT_EQ(next(2), 1);
    EXPECT_NE(VAnzeigeTabelle[static_cast<size_t>(display)].zweiterText, "Zug");

    plat::setGadgetText(kVAnzeigeNummer, d);
    plat::setGadgetText(kVAnzeigeText, "Hallo");
    QWidget* set = plat::gadgetWidget(kVAnzeigeSetzen);
    ASSERT_NE(set, nullptr);
    QTest::mouseClick(set, Qt::LeftButton, Qt::NoModifier, set->rect().center());
    pump();
    EXPECT_FALSE(plat::windowExists(kAnzeigeFenster));
    EXPECT_EQ(VAnzeigeTabelle[static_cast<size_t>(display)].zweiterText, "Hallo");
    runSequenceTurn(2);
    EXPECT_EQ(next(2), 1);  // the input's own sequence goes first
    runSequenceTurn(1);
    EXPECT_EQ(next(), 2);
    runSequenceTurn(2);
    EXPECT_EQ(next(2), 2);
    EXPECT_EQ(VAnzeigeTabelle[static_cast<size_t>(display)].zweiterText, "Zug");
}

TEST_F(CommandExecutor, SoundCommandsWithoutAudioDeviceLogOnce) {
    if (plat::soundAvailable()) GTEST_SKIP() << "an audio device is present";
    load({{1, 1, 120, "255", "", "0"}, {1, 2, 15}, {1, 3, 122, "", "", "", 5, 6}});
    TextTabelle[495] = "Kein Sound-System gefunden";
    runSequenceTurn(1);
    runSequenceTurn(1);
    const std::vector<std::string> lines = desktest::messageLines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find(languageFileText(495)) != std::string::npos; }),
              1);
    runSequenceTurn(1);
    EXPECT_EQ(next(), 6);
}

// DS sets the one volume to the mean of left and right. Without an audio device the group
// does nothing (and logs its note once per run, which the test above counts).
TEST_F(CommandExecutor, VolumeIsTheMeanOfLeftAndRight) {
    if (!plat::soundAvailable()) GTEST_SKIP() << "no audio device";
    load({{1, 1, 120, "200", "", "100"}, {1, 2, 120, "255", "", "255"}, {1, 3, 120, "0", "", "300"}});
    plat::setWavVolume(100);
    const int expected[] = {58, 100, 50};
    for (const int v : expected) {
        runSequenceTurn(1);
        EXPECT_EQ(plat::wavVolume(), v);
    }
}

}  // namespace

RXV_GUI_TEST_MAIN
