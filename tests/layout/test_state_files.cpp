// Operating-state files: write, read back, compare; the switches; damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "layout/state_files.h"
#include "layout_test_util.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Leaves blockBelegt at its default. With that switch on as well, a block that is only requested
// is not written, and the round trip below would lose block 2.
StateFileSwitches allOn() {
    StateFileSwitches s;
    s.block = s.weiche = s.signal = s.taster = s.fahrstrasse = s.fahrplan = s.uhr = s.bus = s.led = true;
    return s;
}

// Gives each test the sample layout in the global tables and an empty temporary folder for its
// state files. Tables, switches and the layout's file name are globals shared with the code under
// test, so SetUp puts them back before each test.
class StateFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        resetLayout();
        // An array and not a string literal, because mkdtemp writes the folder's real name over
        // the X's.
        char tmpl[] = "/tmp/rxv_state_XXXXXX";
        dir_ = mkdtemp(tmpl);
        // Both sets start from their defaults, so a test switches on just what it needs;
        // SwitchesDecideWhatIsWrittenAndRead counts on this for its first save.
        endStateSwitches = StateFileSwitches{};
        autoloadStateSwitches = StateFileSwitches{};
        ASSERT_TRUE(loadLayout(samplePath()));
        // The state files' names are formed from this one, so from here on saving and loading work
        // in dir_ and not beside the sample layout. No layout file of this name has to exist.
        GleisbildDateiName = dir_ + "/Bahnhof.BWS";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The status of the read is dropped, so tests that care whether a file is there ask fs::exists
    // instead.
    std::vector<std::string> lines(const std::string& suffix) {
        std::vector<std::string> l;
        plat::readLines(dir_ + "/Bahnhof" + suffix, l);
        return l;
    }
    std::string dir_;
};

TEST_F(StateFiles, WriteReadBackCompare) {
    // Blocks 2, 3 and 4 take the three cases: requested, requested and occupied, occupied only.
    BlockTabelle[2].zustand = BlockZustandAngefordert;
    BlockTabelle[2].anforderndeLok = "V 200";
    BlockTabelle[3].zustand = BlockZustandAngefBelegt;
    BlockTabelle[4].zustand = BlockZustandBelegt;  // occupied only: not saved
    WeicheTabelle[1].anforderndeLok = "V 200";
    SignalTabelle[5].anforderndeLok = "BR 218";
    TasterTabelle[4].zustand = 1;  // no address: saved
    TasterTabelle[1].zustand = 1;  // with address: never saved
    LedTabelle[2].zustand = 1;
    LedTabelle[1].zustand = 1;
    FahrstrasseTabelle[3].zustand = 7;
    FahrstrasseTabelle[3].geaendertFlag = 1;
    SequenzTabelle[5].naechsteAktion = 12;
    SequenzTabelle[6].getauschteLok = "Ferkeltaxe";
    ZaehlerTabelle[17] = -4;
    FlaggeTabelle[255] = 1;
    TimerTabelle[9] = {plat::DueTime::at(123456), 2, 5, 1};
    UnterprogrammListe.push_back({3, 44});
    Modelluhr = {4, plat::DueTime::at(99999), 13, 45, 30, 1, 1};
    int busValues[9][129] = {};
    busValues[2][17] = 200;
    busValues[2][103] = 5;
    // With bus 2 alone in use, the bus file holds one bus, which makes its line count and line
    // positions predictable below.
    services.busInUse = [](int bus) { return bus == 2; };
    services.busValue = [&](int bus, int adr) { return busValues[bus][adr]; };

    endStateSwitches = allOn();
    ZustandSpeichernPr();
    // A line is the number in three digits, the state and the loco, each field closed by a comma;
    // block 3 has no loco and keeps an empty field.
    EXPECT_EQ(lines("_BlS.dat"), (std::vector<std::string>{"002, 2, V 200,", "003, 3, ,"}));
    EXPECT_EQ(lines("_TaS.dat"), (std::vector<std::string>{"0004, 1,"}));
    // LED 1 was set too, but only LED 2 is expected in the file.
    EXPECT_EQ(lines("_LeD.dat"), (std::vector<std::string>{"0002, 1,"}));
    // Routes get a line each whatever their state, unlike blocks, where only the requested ones
    // are listed.
    EXPECT_EQ(lines("_FsS.dat").size(), 999u);
    // Counters are numbered from 1, so counter n stands at index n - 1: 17 at 16.
    EXPECT_EQ(lines("_ZaS.dat").at(16), "017, -4");
    const auto sx = lines("_SxS.dat");
    // Addresses 0 to 103 of bus 2, so that here the index of a line is its address.
    ASSERT_EQ(sx.size(), 104u);
    EXPECT_EQ(sx[17], "2, 017, 200");
    EXPECT_EQ(sx[103], "2, 103, 005");
    EXPECT_FALSE(fs::exists(dir_ + "/Bahnhof_Sx2.dat"));  // no command station present
    // A sequence without an exchanged loco still has its line, with the name left empty.
    EXPECT_EQ(lines("_Lok.dat").at(0), "001, ");

    // Back into cleared tables.
    const ModelClock uhr = Modelluhr;
    // Only memory is cleared; the files just written stay in dir_, so whatever the checks find
    // afterwards came from them or from the sample layout.
    resetLayout();
    ASSERT_TRUE(loadLayout(samplePath()));
    GleisbildDateiName = dir_ + "/Bahnhof.BWS";
    std::vector<std::array<int, 4>> queued;
    // Loading hands bus values to this queue, so the test can record them without a command
    // station.
    services.queueBusWrite = [&](int b, int a, int v, int s) { queued.push_back({b, a, v, s}); };
    // The title checked in the question below comes from this text file, so it has to be loaded
    // before the state is read.
    useDeskTexts("data/Zozuririd_V4.Lang_DE");
    int questions = 0;
    services.askYesNo = [&](const std::string& title, const std::string&) {
        ++questions;
        EXPECT_EQ(title, "Loktausch");  // the desk's text 570
        return true;
    };
    autoloadStateSwitches = allOn();
    ZustandLadenPr();
    EXPECT_EQ(BlockTabelle[2].zustand, BlockZustandAngefordert);
    EXPECT_EQ(BlockTabelle[2].anforderndeLok, "V 200");
    EXPECT_EQ(BlockTabelle[3].zustand, BlockZustandAngefBelegt);
    EXPECT_EQ(BlockTabelle[4].zustand, 0);
    EXPECT_EQ(WeicheTabelle[1].anforderndeLok, "V 200");
    EXPECT_EQ(SignalTabelle[5].anforderndeLok, "BR 218");
    EXPECT_EQ(TasterTabelle[4].zustand, 1);
    // It was 1 when the state was saved; 0 here shows that the file did not bring it back.
    EXPECT_EQ(TasterTabelle[1].zustand, 0);
    EXPECT_EQ(LedTabelle[2].zustand, 1);
    EXPECT_EQ(FahrstrasseTabelle[3].zustand, 7);
    EXPECT_EQ(FahrstrasseTabelle[3].geaendertFlag, 1);
    EXPECT_EQ(SequenzTabelle[5].naechsteAktion, 12);
    EXPECT_EQ(ZaehlerTabelle[17], -4);
    EXPECT_EQ(FlaggeTabelle[255], 1);
    EXPECT_EQ(TimerTabelle[9].faelligkeit, plat::DueTime::at(123456));
    EXPECT_EQ(TimerTabelle[9].sequenz, 5);
    ASSERT_EQ(UnterprogrammListe.size(), 1u);
    EXPECT_EQ(UnterprogrammListe[0].aktion, 44);
    EXPECT_EQ(Modelluhr.hours, uhr.hours);
    EXPECT_EQ(Modelluhr.speedFactor, uhr.speedFactor);
    EXPECT_EQ(Modelluhr.nextTick, uhr.nextTick);
    // One write for each saved address, zeros included.
    EXPECT_EQ(queued.size(), 104u);
    EXPECT_EQ(queued[17], (std::array<int, 4>{2, 17, 200, 13}));
    EXPECT_EQ(questions, 1);  // only sequence 6 has an exchanged loco
    EXPECT_EQ(SequenzTabelle[6].getauschteLok, "Ferkeltaxe");
}

// Due times in the files are the counter's values of the run that wrote them. This run's are
// read back as they were; another run's counter started elsewhere, so its model clock and its
// waiting timers are due at once rather than at a point this run's counter happens to reach
// hours later.
TEST_F(StateFiles, DueTimesOfAnotherRunAreDueAtOnce) {
    // A clock standing at 5000 makes "due at once" an exact number to compare with.
    plat::setManualClock(true, 5000);
    const std::string twoHours = std::to_string(5000 + 2 * 3600 * 1000);
    // One value per line, in the order of the model clock's members: factor 4, next tick, then
    // 13:45:30.
    ASSERT_EQ(plat::writeLines(dir_ + "/Bahnhof_UHR.dat", {"4", twoHours, "13", "45", "30", "1", "1"}),
              plat::FileStatus::Ok);
    std::vector<std::string> timers;
    // Timer 9 alone gets a due time; the others get 0, which must stay "not set" and not turn into
    // "due now".
    for (int n = 1; n < 256; ++n)
        timers.push_back(std::to_string(n) + ", " + (n == 9 ? twoHours : "0") + ", 1, 0, 0");
    ASSERT_EQ(plat::writeLines(dir_ + "/Bahnhof_TiS.dat", timers), plat::FileStatus::Ok);
    autoloadStateSwitches = allOn();
    ZustandLadenPr();
    plat::setManualClock(false);
    EXPECT_EQ(Modelluhr.hours, 13);
    EXPECT_EQ(Modelluhr.nextTick, plat::DueTime::at(5000));
    EXPECT_EQ(TimerTabelle[9].faelligkeit, plat::DueTime::at(5000));
    EXPECT_FALSE(TimerTabelle[8].faelligkeit.isSet());
}

TEST_F(StateFiles, SwitchesDecideWhatIsWrittenAndRead) {
    ZustandSpeichernPr();  // every switch off
    EXPECT_TRUE(fs::is_empty(dir_));

    BlockTabelle[2].zustand = BlockZustandAngefordert;
    BlockTabelle[3].zustand = BlockZustandAngefBelegt;
    // blockBelegt narrows the block file: of the two blocks set above, only block 3, requested and
    // occupied, is expected.
    endStateSwitches.block = endStateSwitches.blockBelegt = true;
    endStateSwitches.fahrplan = true;
    // Stands for the file of an earlier save. Saving with an empty stack has to remove it, or the
    // next load would bring back a return that no longer exists.
    plat::writeLines(dir_ + "/Bahnhof_UpS.dat", {"1, 2"});
    ZustandSpeichernPr();
    EXPECT_EQ(lines("_BlS.dat"), (std::vector<std::string>{"003, 3, ,"}));
    EXPECT_FALSE(fs::exists(dir_ + "/Bahnhof_UpS.dat"));  // empty subroutine stack
    EXPECT_FALSE(fs::exists(dir_ + "/Bahnhof_WeS.dat"));

    // The clock file is read only with [Autoload] Uhr on as well.
    Modelluhr.hours = 5;
    plat::writeLines(dir_ + "/Bahnhof_UHR.dat", {"2", "0", "9", "0", "0", "0", "0"});
    autoloadStateSwitches.fahrplan = true;
    ZustandLadenPr();
    EXPECT_EQ(Modelluhr.hours, 5);
    autoloadStateSwitches.uhr = true;
    ZustandLadenPr();
    EXPECT_EQ(Modelluhr.hours, 9);
}

// Of the four lines only the first leads to a question: 006 names no loco, 150 is refused and 007
// is too short.
TEST_F(StateFiles, LocoExchangeAsksPerLine) {
    // "007,Ä" is five characters (six bytes in memory): no question either.
    plat::writeLines(dir_ + "/Bahnhof_Lok.dat", {"005, Taigatrommel", "006, ", "150, Zu gross", "007,Ä"});
    LokListe.push_back(namedLoco("Taigatrommel", 40));
    SequenzTabelle[5].lokName = "Ferkeltaxe";
    // Two actions alike but for their sequence: after a yes, the one of sequence 5 must change its
    // loco and the one of sequence 4 must keep it.
    for (int16_t sequenz : {5, 4}) {
        FahrplanAktionDaten a;
        a.sequenz = sequenz;
        a.aktion = 1;
        a.kommando = 10;
        a.parameterWert2 = "Ferkeltaxe";
        FahrplanAktionListe.push_back(a);
    }
    std::vector<std::string> asked;
    services.askYesNo = [&](const std::string&, const std::string& text) {
        asked.push_back(text);
        return true;
    };
    useDeskTexts("data/Zozuririd_V4.Lang_DE");
    autoloadStateSwitches.fahrplan = true;
    ZustandLadenPr();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(
        asked[0],
        "Für die Sequenz: 5 mit der Lok: Ferkeltaxe\nwurde eine ausgetauschte Lok gefunden: Taigatrommel\n"
        "Soll diese verwendet werden? ");
    EXPECT_EQ(SequenzTabelle[5].lokName, "Taigatrommel");
    EXPECT_EQ(FahrplanAktionListe.front().parameterWert2, "Taigatrommel");
    EXPECT_EQ(FahrplanAktionListe.back().parameterWert2, "Ferkeltaxe");
}

TEST_F(StateFiles, DamagedFilesAreSkippedLineByLine) {
    // Points the reader at the damaged files among the fixtures instead of dir_. The test only
    // loads, so they stay as they are.
    GleisbildDateiName = fixturePath("state_damaged.bws");
    std::vector<std::array<int, 3>> queued;
    services.queueBusWrite = [&](int b, int a, int v, int) { queued.push_back({b, a, v}); };
    // A valid time set beforehand, so that a refused clock file shows as no change.
    Modelluhr = {3, {}, 10, 20, 30, 0, 0};
    autoloadStateSwitches = allOn();
    ZustandLadenPr();
    // Bus 9, address 200, value 300 and bus -1 are refused; the line without a value reads 0;
    // addresses the writer never writes (104-127, the track power's 127) are refused too.
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0], (std::array<int, 3>{0, 11, 17}));
    EXPECT_EQ(queued[1], (std::array<int, 3>{0, 12, 0}));
    // 103 is the last address the writer uses, so it is still accepted.
    EXPECT_EQ(queued[2], (std::array<int, 3>{0, 103, 2}));
    EXPECT_EQ(BlockTabelle[7].anforderndeLok, "Lok D");
    EXPECT_EQ(BlockTabelle[0].anforderndeLok, "");
    EXPECT_EQ(TasterTabelle[4].zustand, 1);
    // A clock file with factor 0 and 25:61 leaves the model clock alone.
    EXPECT_EQ(Modelluhr.speedFactor, 3);
    EXPECT_EQ(Modelluhr.hours, 10);
}

TEST_F(StateFiles, NumbersTheirFieldCannotHoldSkipTheLine) {
    // Cut to its field each number would wrap onto a small one (2^16 + 1 onto 1); the return
    // from a subroutine at action 2^31 - 1 would overflow.
    struct Case {
        const char* suffix;
        const char* line;
        // A function and not a value, because it has to look at the table after the load.
        std::function<bool()> untouched;
    };
    // Each number is chosen so that its cut form would look valid: 258 less 256 is state 2, a
    // requested block; 263 less 256 is 7; 4294967297 is 2^32 + 1 and would become 1.
    const Case cases[] = {
        {"_FpS.dat", "003, 65537,", [] { return SequenzTabelle[3].naechsteAktion == 7; }},
        {"_ZaS.dat", "004, 4294967297", [] { return ZaehlerTabelle[4] == 9; }},
        {"_TiS.dat", "005, 1, 1, 1, 65537", [] { return TimerTabelle[5].anzeige == 0; }},
        {"_TiS.dat", "005, 4294967297, 1, 1, 1", [] { return TimerTabelle[5].zustand == 0; }},
        {"_UpS.dat", "1, 2147483647", [] { return UnterprogrammListe.empty(); }},
        {"_UpS.dat", "65537, 3", [] { return UnterprogrammListe.empty(); }},
        {"_BlS.dat", "002, 258, Lok,", [] { return BlockTabelle[2].anforderndeLok.empty(); }},
        {"_TaS.dat", "0004, 257,", [] { return TasterTabelle[4].zustand == 0; }},
        {"_FsS.dat", "003, 263, 0,", [] { return FahrstrasseTabelle[3].zustand == 1; }},
        {"_LeD.dat", "0002, 257,", [] { return LedTabelle[2].zustand == 0; }},
    };
    autoloadStateSwitches = allOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + " " + c.line);
        // Otherwise the file of the case before would be loaded again along with this one.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        ASSERT_EQ(plat::writeLines(dir_ + "/Bahnhof" + c.suffix, {c.line}), plat::FileStatus::Ok);
        // Start values differ from what a wrapped number would leave, for example 7 against 1 for
        // the sequence and 1 against 7 for the route, so a wrongly accepted line cannot pass
        // unnoticed.
        SequenzTabelle[3].naechsteAktion = 7;
        ZaehlerTabelle[4] = 9;
        TimerTabelle[5] = TimerDaten{};
        UnterprogrammListe.clear();
        BlockTabelle[2].anforderndeLok.clear();
        TasterTabelle[4].zustand = 0;
        FahrstrasseTabelle[3].zustand = 1;
        LedTabelle[2].zustand = 0;
        ZustandLadenPr();
        EXPECT_TRUE(c.untouched());
    }
    // The largest numbers the fields hold still read.
    ASSERT_EQ(plat::writeLines(dir_ + "/Bahnhof_ZaS.dat", {"004, -2147483648"}), plat::FileStatus::Ok);
    ASSERT_EQ(plat::writeLines(dir_ + "/Bahnhof_UpS.dat", {"2, 32767"}), plat::FileStatus::Ok);
    ZustandLadenPr();
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written as a plain int literal.
    EXPECT_EQ(ZaehlerTabelle[4], -2147483647 - 1);
    ASSERT_EQ(UnterprogrammListe.size(), 1u);
    EXPECT_EQ(UnterprogrammListe[0].aktion, 32767);
}

TEST_F(StateFiles, FileNamesDropTheExtensionInAnyCase) {
    GleisbildDateiName = "Stellwerk\\Bahnhof.BWS";
    EXPECT_EQ(stateFileName("_BlS.dat"), "Stellwerk\\Bahnhof_BlS.dat");
    // Every trailing .bws goes, not just the last: x.bws.Bws becomes x. The folder part stays as
    // given.
    GleisbildDateiName = "Stellwerk\\x.bws.Bws";
    EXPECT_EQ(stateFileName("_LeD.dat"), "Stellwerk\\x_LeD.dat");
}

}  // namespace
