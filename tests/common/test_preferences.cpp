/*
 * Checks the preference code in layers, from the bytes of a file up to the global settings filled
 * from it. Rows of literal text drive prefs::Reader first, then prefs::Writer is compared byte by
 * byte and read back, then prefs::Group adds the rules of its key tables. The shared and the desk
 * preferences are tested last through their own read and write functions, which work on globals.
 * Their fixtures therefore reset those globals before each test, and a round trip resets them
 * again between writing and reading, or a value still in memory could pass for one read from the
 * file.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

#include "common/desk_preferences.h"
#include "common/geometry.h"
#include "common/language.h"
#include "common/preferences.h"
#include "common/shared_preferences.h"
#include "platform/files.h"
#include "temp_folder.h"

namespace {

// Picks both the read function and the text form used by lookup, so rows with different result
// types fit in one table.
enum class Kind { Int, I8, Float, Text };

// file holds the contents themselves, which go to Reader::load, so the table needs nothing on
// disk. what is printed only when its row fails.
struct ReadCase {
    const char* what;
    std::string file;
    const char* group;
    const char* key;
    Kind kind;
    const char* expected;  // decimal, "%f" or the text
};

// Turns each kind of value into text, so a row needs just one expected column. The result of
// selectGroup is not looked at: rows with a missing group count on the read after it giving the
// default.
std::string lookup(prefs::Reader& r, const ReadCase& c) {
    r.selectGroup(c.group);
    switch (c.kind) {
        case Kind::Int:
            // A default of -1 keeps a key that is not found apart from a key found without digits,
            // which reads 0.
            return std::to_string(r.readInt(c.key, -1));
        case Kind::I8:
            // Printed as a number, not as a character. 300 is 256 + 44 and gives "44"; 200 is
            // above 127 and gives 200 - 256 = "-56".
            return std::to_string(r.readI8(c.key, -1));
        case Kind::Float:
            // Comparing the text lets a NaN row work like the others: as a number NaN is not even
            // equal to itself.
            return prefs::formatFloat(r.readFloat(c.key, -1));
        case Kind::Text:
            // The default differs from the empty string, so the row for a key line without '='
            // proves that the key was found and its value is empty.
            return r.readText(c.key, "<default>");
    }
    // The four kinds have returned above; this only gives the function an end for a value outside
    // the enum.
    return "";
}

TEST(PreferenceReader, RulesAsATable) {
    // Zahl stands in both groups with different values, so a lookup that ignored the group would
    // give 42 where the row for Beta expects 7.
    const std::string base = "; head\r\n[Alpha]\r\nZahl = 42\r\n[Beta]\r\nZahl = 7\r\n";
    // A group of many keys is looked up through an index: the same rules hold there.
    std::string many;
    // Each key carries its own number as value, so a wrong hit shows at once, and Farbe41 is the
    // first one missing.
    for (int i = 1; i <= 40; ++i) many += "Farbe" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    // The 40 keys stand twice, ahead of the first group header and again inside [A]. After the
    // missing group C is asked for, Farbe1 must therefore give the default although two places in
    // the file hold it. X and x form the duplicate pair, of which the first, 1, has to win.
    const std::string large = many + "[A]\r\n" + many + "X = 1\r\nx = 2\r\n[B]\r\nY = 3\r\n";
    // In the byte strings an e after \xDF is written \x65: a hex escape takes in every hex digit
    // that follows, so \xDFe would be read as one escape and not as two characters.
    const ReadCase cases[] = {
        {"plain number", base, "Alpha", "Zahl", Kind::Int, "42"},
        {"group of its own only", base, "Beta", "Zahl", Kind::Int, "7"},
        {"group name in other case", base, "ALPHA", "Zahl", Kind::Int, "42"},
        {"key name in other case", base, "alpha", "zahl", Kind::Int, "42"},
        {"missing key gives default", base, "Alpha", "Fehlt", Kind::Int, "-1"},
        {"missing group gives default", base, "Gamma", "Zahl", Kind::Int, "-1"},
        {"key of another group not found", "[A]\r\nX = 1\r\n[B]\r\nY = 2\r\n", "B", "X", Kind::Int, "-1"},
        {"first match wins", "[A]\r\nX = 1\r\nx = 2\r\n", "A", "X", Kind::Int, "1"},
        {"digits up to first non-digit", "[A]\r\nX = 12abc\r\n", "A", "X", Kind::Int, "12"},
        {"no digits read 0", "[A]\r\nX = abc\r\n", "A", "X", Kind::Int, "0"},
        {"empty value reads 0", "[A]\r\nX =\r\n", "A", "X", Kind::Int, "0"},
        {"negative number", "[A]\r\nX = -900\r\n", "A", "X", Kind::Int, "-900"},
        {"i8 keeps the low byte", "[FS-Maus]\r\nZeit = 300\r\n", "FS-Maus", "Zeit", Kind::I8, "44"},
        {"i8 low byte read signed", "[A]\r\nX = 200\r\n", "A", "X", Kind::I8, "-56"},
        {"fraction", "[A]\r\nX = 1.5e2\r\n", "A", "X", Kind::Float, "150.000000"},
        {"+Infinity", "[A]\r\nX = +Infinity\r\n", "A", "X", Kind::Float, "+Infinity"},
        {"-Infinity", "[A]\r\nX = -Infinity\r\n", "A", "X", Kind::Float, "-Infinity"},
        {"NaN", "[A]\r\nX = NaN\r\n", "A", "X", Kind::Float, "NaN"},
        {"blanks and tabs around", "  \t[A]\r\n\t X \t=\t  a b \t\r\n", "A", "X", Kind::Text, "a b"},
        {"no blanks around =", "[A]\r\nX=wert\r\n", "A", "X", Kind::Text, "wert"},
        {"value keeps later '='", "[A]\r\nX = a=b\r\n", "A", "X", Kind::Text, "a=b"},
        {"LF line ends", "[A]\nX = 5\n", "A", "X", Kind::Int, "5"},
        {"group without ]", "[A\r\nX = 5\r\n", "A", "X", Kind::Int, "5"},
        {"comment line is not a key", "[A]\r\n; X = 9\r\nX = 3\r\n", "A", "X", Kind::Int, "3"},
        {"cp1252 text", "[A]\r\nX = Gr\xF6\xDF\x65\r\n", "A", "X", Kind::Text, "Größe"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[A]\r\nX = Gr\xC3\xB6\xC3\x9F\x65\r\n", "A", "X", Kind::Text,
         "Größe"},
        {"BOM does not hide the first group", "\xEF\xBB\xBF[A]\r\nX = 4\r\n", "a", "x", Kind::Int, "4"},
        {"garbage lines skipped", "[A]\r\n\x01\x02garbage\r\n=\r\n]]]\r\nX = 8\r\n", "A", "X", Kind::Int,
         "8"},
        {"key line without '='", "[A]\r\nX\r\n", "A", "X", Kind::Text, ""},
        {"large group: key in other case", large, "a", "FARBE33", Kind::Int, "33"},
        {"large group: first match wins", large, "A", "x", Kind::Int, "1"},
        {"large group: key of another group not found", large, "A", "Y", Kind::Int, "-1"},
        {"large group: missing key gives default", large, "A", "Farbe41", Kind::Int, "-1"},
        {"large group: after a missing group nothing is found", large, "C", "Farbe1", Kind::Int, "-1"},
    };
    for (const ReadCase& c : cases) {
        // A new reader for each row, so neither the chosen group nor anything kept from the
        // previous text can reach the next row.
        prefs::Reader r;
        r.load(c.file);
        EXPECT_EQ(lookup(r, c), c.expected) << c.what;
    }
    // Before a group is chosen, the many keys ahead of the first group.
    prefs::Reader r;
    r.load(large);
    EXPECT_EQ(r.readInt("farbe40", -1), 40);
    // X stands only inside [A]. The keys readable without a group end at the first header, so this
    // gives the default.
    EXPECT_EQ(r.readInt("X", -1), -1);
}

// A failed open leaves the reader usable: no group can be selected, and a read hands back the
// default it was given. Code that reads settings can go on without a separate path for a missing
// file.
TEST(PreferenceReader, MissingFileGivesDefaults) {
    TempFolder tmp;
    prefs::Reader r;
    EXPECT_FALSE(r.open("fehlt.pref"));
    EXPECT_FALSE(r.selectGroup("A"));
    EXPECT_EQ(r.readInt("X", 17), 17);
    EXPECT_EQ(r.readText("X", "t"), "t");
}

// The exact bytes are compared before anything is read back, because an error made alike by writer
// and reader would cancel out in a round trip alone. The text goes in as UTF-8, lies in the file
// as cp1252 and comes back as UTF-8.
TEST(PreferenceWriter, WritesFormAndReadsBack) {
    TempFolder tmp;
    prefs::Writer w;
    w.comment("Kopf");
    w.group("Gruppe");
    w.key("Ganz", -12);
    w.keyFloat("Zehn", 10);
    // Must come out in the spelling "+Infinity" that the reader's table takes, and not in the form
    // printf would give it.
    w.keyFloat("Unendlich", INFINITY);
    w.keyText("Text", "Größe");
    // An empty comment still gives "; " with its blank. The shared file uses such lines between
    // its groups, so the trailing blank is part of the format.
    w.comment("");
    ASSERT_TRUE(w.save("t.pref"));
    EXPECT_EQ(TempFolder::read("t.pref"),
              "; Kopf\r\n[Gruppe]\r\nGanz = -12\r\nZehn = 10.000000\r\nUnendlich = +Infinity\r\n"
              "Text = Gr\xF6\xDF\x65\r\n; \r\n");
    prefs::Reader r;
    ASSERT_TRUE(r.open("t.pref"));
    ASSERT_TRUE(r.selectGroup("gruppe"));
    EXPECT_EQ(r.readInt("Ganz", 0), -12);
    EXPECT_EQ(r.readFloat("Zehn", 0), 10.0);
    EXPECT_TRUE(std::isinf(r.readFloat("Unendlich", 0)));
    EXPECT_EQ(r.readText("Text", ""), "Größe");
}

// A value cp1252 cannot hold (a folder "Łódź" picked in a requester) is never written as "?":
// such a file is written whole as UTF-8 behind the byte-order mark and reads back as it was. A
// file that cp1252 holds stays cp1252, without the mark, as other programs read it.
TEST(PreferenceWriter, ALetterCp1252CannotHoldMakesTheFileUtf8) {
    TempFolder tmp;
    prefs::Writer w;
    w.group("Größe");
    w.keyText("Ort", "/home/anna/Łódź/Bahnhof.bws");
    w.keyText("Köln", "Köln");
    ASSERT_TRUE(w.save("u.pref"));
    const std::string bytes = TempFolder::read("u.pref");
    // Größe and Köln would fit cp1252 but appear in UTF-8 here too: one file has one encoding, and
    // the single path with Ł decides it for all lines.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF[Größe]\r\nOrt = /home/anna/Łódź/Bahnhof.bws\r\nKöln = Köln\r\n");
    prefs::Reader r;
    ASSERT_TRUE(r.open("u.pref"));
    ASSERT_TRUE(r.selectGroup("größe"));
    EXPECT_EQ(r.readText("Ort", ""), "/home/anna/Łódź/Bahnhof.bws");
    EXPECT_EQ(r.readText("Köln", ""), "Köln");
    // The line reader of the other files takes such a file too.
    std::vector<std::string> lines;
    ASSERT_EQ(plat::readLines("u.pref", lines), plat::FileStatus::Ok);
    // The first line compares equal only if the byte-order mark has been taken off; left in place,
    // it would stand before the bracket and hide the group.
    EXPECT_EQ(lines[0], "[Größe]");
    EXPECT_EQ(lines[1], "Ort = /home/anna/Łódź/Bahnhof.bws");

    prefs::Writer plain;
    plain.group("Größe");
    plain.keyText("Köln", "Köln");
    // Written over the UTF-8 file of the same name: the encoding follows from what this save
    // holds, not from the file it replaces.
    ASSERT_TRUE(plain.save("u.pref"));
    EXPECT_EQ(TempFolder::read("u.pref"), "[Gr\xF6\xDF\x65]\r\nK\xF6ln = K\xF6ln\r\n");
}

// The rules a key table adds to the reader: kinds, derived defaults, kept groups and lists.
TEST(PreferenceGroup, ReadRules) {
    // The start values differ from the results expected below, so each check shows whether its
    // target was written. -1 has to go, while "alt" and "bleibt" have to stay after the first
    // pass.
    int8_t dicke = -1, wDicke = -1, flag = -1;
    int32_t style = -1;
    std::vector<std::string> list{"alt"};
    std::string kept = "bleibt";
    // The tables refer to the locals above and write into them, so they must not outlive this
    // test.
    auto groups = [&] {
        // The default of WDicke is a function and not a number, because it depends on the Dicke of
        // the same pass: 9 - 2 = 7 when the key is read, 7 - 2 = 5 when Dicke itself falls back to
        // its default.
        return std::vector<prefs::Group>{
            prefs::Group("A")
                .key("Dicke", dicke, 7)
                .derived("WDicke", wDicke, [&] { return dicke - 2; })
                .flag("Flag", flag, 0)
                .roundedFraction("Style", style, 0),
            prefs::Group("Liste").textList(list, 3),
            prefs::Group("B").keptWhenAbsent().keptWithoutFile().key("Text", kept, "neu"),
        };
    };
    prefs::Reader r;
    // [a] must match group A in spite of its case. [B] is left out, which is the case
    // keptWhenAbsent is for, and key 4 of the list lies beyond the limit of 3.
    r.load(
        "[a]\r\nDicke = 9\r\nFlag = -5\r\nStyle = 2.6\r\n[Liste]\r\n1 =  x  \r\n2 =   \r\n3 = z\r\n4 = "
        "w\r\n");
    for (const prefs::Group& g : groups()) prefs::readGroup(r, g);
    EXPECT_EQ(wDicke, 7);  // from the Dicke just read
    // A flag comes back as 0 or 1 only: -5 is not 0, so it gives 1.
    EXPECT_EQ(flag, 1);
    // 2.6 is rounded to 3; cutting off the fraction would give 2.
    EXPECT_EQ(style, 3);
    // Key 2 holds nothing but blanks and adds no entry, so z follows x directly.
    EXPECT_EQ(list, (std::vector<std::string>{"alt", "x", "z"}));  // appended, blanks cut, three keys
    EXPECT_EQ(kept, "bleibt");

    prefs::Reader none;  // no file: defaults, but the kept group stays
    // The list read adds to what is already there. Without clearing, the entries of the first pass
    // would remain and the check for an empty list would fail.
    list.clear();
    for (const prefs::Group& g : groups()) prefs::readGroup(none, g);
    EXPECT_EQ(dicke, 7);
    EXPECT_EQ(wDicke, 5);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(kept, "bleibt");

    r.load("[B]\r\n");  // the group there without the key: its default
    // The vector returned by groups() is a temporary. It lives until the end of this full
    // expression, so the element taken from it stays valid during the call.
    prefs::readGroup(r, groups()[2]);
    EXPECT_EQ(kept, "neu");
}

// Gives each test an empty folder, a known screen and the built-in window geometry. tmp is a
// member and is constructed before SetUp runs, so the geometry read in SetUp already meets the new
// folder.
class SharedPreferences : public ::testing::Test {
  protected:
    void SetUp() override {
        resetSharedPreferences();
        // Reading checks window positions against this screen, so the size has to be fixed before
        // a test reads; the expected 1890 further down depends on the width of 1920.
        services.screen = [] { return ScreenMetrics{1920, 1080, 1920, 1080, 1}; };
        FensterStandardLesenPr();  // no file here: the built-in defaults
    }
    // services is a global as well. An empty function keeps this screen from reaching the tests
    // that run later.
    void TearDown() override { services.screen = nullptr; }
    TempFolder tmp;
};

// Covers the case of no file at all, where the port is 6666. A file that exists but lacks [Client]
// gives port 0 instead, as the next test shows, so the two cases must not be merged.
TEST_F(SharedPreferences, MissingFileGivesDefaultsAndNoServer) {
    AlleEinstellungenLesenPr();
    EXPECT_EQ(FarbTabelle[ColBackground], 12632256);
    EXPECT_EQ(FarbTabelle[ColTurnoutMoving], 15204302);
    EXPECT_EQ(BlockDicke, 7);
    // Derived from BlockDicke: 7 - 2.
    EXPECT_EQ(BlockWDicke, 5);
    EXPECT_EQ(BlockVerz, "1,5");
    EXPECT_EQ(AutoLoadBld, 1);
    EXPECT_EQ(TextFont, "Arial");
    EXPECT_EQ(FsMausZeit, 10);
    EXPECT_EQ(ClientServerPort, 6666);
    EXPECT_EQ(ClientServerName, "");
    EXPECT_EQ(FensterGeometrieTabelle[7].x, 20);
    EXPECT_EQ(FensterGeometrieTabelle[7].height, 700);
}

TEST_F(SharedPreferences, EdgeCasesOfTheReader) {
    // One file carries several edge cases side by side, each in a window or key of its own.
    // wpos06y is in small letters and must still reach window 6.
    TempFolder::write(EinstellungenDatei,
                      "[Block]\r\nDicke = 9\r\n[FS-Maus]\r\nZeit = 300\r\n[Bus2Com]\r\nBus0Com = 3\r\n"
                      "Bus3SX1 = 5\r\n[WinPos]\r\nWPos04X = 5000\r\nWPos05X = -900\r\nWPos05B = 800\r\n"
                      "wpos06y = 77\r\n[messen]\r\nSpeedMessLok = BR 218\r\n");
    AlleEinstellungenLesenPr();
    EXPECT_EQ(BlockWDicke, 7);  // Dicke - 2 of the value read
    EXPECT_EQ(FsMausZeit, 44);
    // Read as a flag, so the 5 in the file becomes 1.
    EXPECT_EQ(BusZuordnungTabelle[3].sx1, 1);
    // Taken from the port of bus 0, here Bus0Com = 3.
    EXPECT_EQ(ZentralePort, 3);
    // Its corner beyond the screen's right edge: moved back onto it; opened, the whole window fits.
    const FensterGeometrieDaten& g4 = FensterGeometrieTabelle[4];
    // 5000 lies to the right of the 1920 wide screen; the corner goes to 1890, which leaves 30
    // pixels of the window in view.
    EXPECT_EQ(g4.x, 1890);
    EXPECT_LE(keptOnScreen({g4.x, g4.y}, g4.width, g4.height, 0, 0, screenMetrics()).x + g4.width,
              screenMetrics().width);
    // x = -900 lies left of the screen. This does not move the corner but discards the entry as a
    // whole, so the WPos05B = 800 beside it has no effect and the width is 1000.
    EXPECT_EQ(FensterGeometrieTabelle[5].x, 20);
    EXPECT_EQ(FensterGeometrieTabelle[5].y, 50);
    EXPECT_EQ(FensterGeometrieTabelle[5].width, 1000);
    EXPECT_EQ(FensterGeometrieTabelle[5].height, 700);
    EXPECT_EQ(FensterGeometrieTabelle[6].y, 77);
    EXPECT_EQ(FensterGeometrieTabelle[6].x, 303);  // default from the built-in geometry
    // A file without [Client]: no server name, port 0, so no connection is tried.
    EXPECT_EQ(ClientServerName, "");
    EXPECT_EQ(ClientServerPort, 0);
    EXPECT_EQ(SpeedMessLok, "BR 218");
}

// Bus numbers reach the lookup unchecked from bus writes (an unsigned byte) and dialogs.
TEST_F(SharedPreferences, PortOfBusIsZeroOutsideTheTable) {
    TempFolder::write(EinstellungenDatei, "[Bus2Com]\r\nBus0Com = 3\r\nBus8Com = 5\r\n");
    AlleEinstellungenLesenPr();
    // Port 0 stands for no port. It comes back for bus 4, which this file leaves unassigned, and
    // also for 9, -1 and 255, which lie outside 0 to 8. Buses 0 and 8 check that both ends of that
    // range still reach their entries.
    const std::pair<int, int> cases[] = {{0, 3}, {8, 5}, {4, 0}, {9, 0}, {-1, 0}, {255, 0}};
    for (const auto& [bus, port] : cases) EXPECT_EQ(portOfBus(bus), port) << bus;
}

TEST_F(SharedPreferences, WriteThenReadBack) {
    // Loads the defaults first, so the settings not changed below are written with sensible values
    // too.
    AlleEinstellungenLesenPr();
    AutoLoadGP = 1;
    AutoLoadBWS = "Stellwerk\\Beispiel.bws";
    FarbTabelle[ColBlockOccupied] = 0x123456;
    ClientServerName = "stellwerk-server";
    ClientServerPort = 7000;
    SignaleSigZeit = 2.5f;
    ComPortTabelle[8].baud = 3;
    FensterGeometrieTabelle[51].x = 111;
    SpeedMessSpurwert = "87";
    bool ok = false;
    // The result pointer is optional: other tests pass nullptr or nothing.
    AlleEinstellungenSchreibenPr(&ok);
    ASSERT_TRUE(ok);

    const std::string text = TempFolder::read(EinstellungenDatei);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the file
    // begins with this header.
    EXPECT_EQ(text.rfind("; \r\n;  Einstellungen\r\n; \r\n[Autostart]\r\n", 0), 0u);
    // Compared in one piece, which fixes the order of the keys as well as the comment line that
    // separates this group from the next.
    EXPECT_NE(
        text.find("[TimerJustage]\r\nF-Timer = 0\r\nS-Timer = 0\r\nM-Timer = 0\r\nL-Delay = 0\r\n; \r\n"),
        std::string::npos);
    EXPECT_NE(text.find("SigZeit = 2.500000\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos);  // no blank lines

    resetSharedPreferences();
    AlleEinstellungenLesenPr();
    EXPECT_EQ(AutoLoadGP, 1);
    EXPECT_EQ(AutoLoadBWS, "Stellwerk\\Beispiel.bws");
    EXPECT_EQ(FarbTabelle[ColBlockOccupied], 0x123456);
    EXPECT_EQ(ClientServerName, "stellwerk-server");
    EXPECT_EQ(ClientServerPort, 7000);
    EXPECT_FLOAT_EQ(SignaleSigZeit, 2.5f);
    EXPECT_EQ(ComPortTabelle[8].baud, 3);
    EXPECT_EQ(FensterGeometrieTabelle[51].x, 111);
    EXPECT_EQ(SpeedMessSpurwert, "87");
}

// The start files and the client names of the shared file keep a letter cp1252 cannot hold, and
// the window geometry read beside it takes a file written as UTF-8.
TEST_F(SharedPreferences, PathsOutsideCp1252SurviveWriteAndRead) {
    AlleEinstellungenLesenPr();
    AutoLoadBWS = "/home/anna/Łódź/Stellwerk/Plan.bws";
    AutoLoadFP3 = "/home/anna/Łódź/Fahrplan/Tag.fp3";
    bool ok = false;
    AlleEinstellungenSchreibenPr(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(TempFolder::read(EinstellungenDatei).rfind("\xEF\xBB\xBF; \r\n;  Einstellungen\r\n", 0), 0u);
    resetSharedPreferences();
    AlleEinstellungenLesenPr();
    EXPECT_EQ(AutoLoadBWS, "/home/anna/Łódź/Stellwerk/Plan.bws");
    EXPECT_EQ(AutoLoadFP3, "/home/anna/Łódź/Fahrplan/Tag.fp3");
    // Back in cp1252 once nothing needs more.
    AutoLoadBWS = "Stellwerk\\Köln.bws";
    // Both paths have to lose their Ł: a single value outside cp1252 is enough to keep the whole
    // file in UTF-8.
    AutoLoadFP3.clear();
    AlleEinstellungenSchreibenPr(&ok);
    ASSERT_TRUE(ok);
    const std::string text = TempFolder::read(EinstellungenDatei);
    EXPECT_EQ(text.rfind("; \r\n", 0), 0u);
    EXPECT_NE(text.find("AutoLoadBWS = Stellwerk\\K\xF6ln.bws\r\n"), std::string::npos);

    // The fields of the first line go to window 0, of which the first and the last are checked. A
    // mark taken for part of the text would stand before the 11 and spoil defX.
    TempFolder::write(defaultGeometryFileName,
                      "\xEF\xBB\xBF"
                      "11;22;333;444;\r\n");
    FensterStandardLesenPr();
    EXPECT_EQ(FensterGeometrieTabelle[0].defX, 11);
    EXPECT_EQ(FensterGeometrieTabelle[0].defHeight, 444);
}

// A Qt program takes the user's LC_NUMERIC at start; under a German locale the file must
// still carry points, or 2.5 comes back as 2 at the next start.
TEST_F(SharedPreferences, FractionsRoundTripUnderACommaLocale) {
    // The locale belongs to the whole process. The destructor puts it back even when an ASSERT
    // leaves the test early, so later tests do not run with commas.
    struct NumericLocale {
        // Members are initialised in the order they are declared, so the old name is saved before
        // the next line changes the locale. It is copied into a string because a later setlocale
        // call may overwrite the buffer it returned.
        std::string old = std::setlocale(LC_NUMERIC, nullptr);
        bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        ~NumericLocale() { std::setlocale(LC_NUMERIC, old.c_str()); }
    } german;
    // Without the locale setlocale changes nothing, and the test would pass without having tried a
    // comma at all.
    ASSERT_TRUE(german.set) << "locale de_DE.UTF-8 missing: scripts/setup.sh generates it";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    ASSERT_STREQ(probe, "2,5");  // the locale really writes commas

    AlleEinstellungenLesenPr();
    SignaleSigZeit = 2.5f;
    TextGroesse = 10.75f;
    TextStyle = 3;
    TextWeight = 612.5f;
    AlleEinstellungenSchreibenPr(nullptr);
    const std::string text = TempFolder::read(EinstellungenDatei);
    EXPECT_NE(text.find("SigZeit = 2.500000\r\n"), std::string::npos);
    EXPECT_NE(text.find("Groesse = 10.750000\r\n"), std::string::npos);
    EXPECT_NE(text.find("Weight = 612.500000\r\n"), std::string::npos);

    resetSharedPreferences();
    AlleEinstellungenLesenPr();
    // Exact comparison is right here: 2.5, 10.75 and 612.5 have exact binary forms, and the six
    // decimals in the file hold them in full.
    EXPECT_EQ(SignaleSigZeit, 2.5f);
    EXPECT_EQ(TextGroesse, 10.75f);
    EXPECT_EQ(TextStyle, 3);
    EXPECT_EQ(TextWeight, 612.5f);
}

// Resets the globals of the desk file before each test. A test that wants a file there writes it
// itself into its new folder.
class DeskPreferences : public ::testing::Test {
  protected:
    void SetUp() override { resetDeskPreferences(); }
    TempFolder tmp;
};

TEST_F(DeskPreferences, DefaultsWithoutKeys) {
    // The file exists but has a single key, so the values below are the defaults for missing keys
    // and not those for a missing file.
    TempFolder::write(deskPreferencesFile, "[Sprache]\r\nSprache = 0\r\n");
    ZozuriridEinstellungenLesenPr();
    EXPECT_EQ(controllerSettings[5].x, 0);
    EXPECT_EQ(controllerSettings[5].y, 134);
    EXPECT_EQ(controllerSettings[32].x, 615);
    EXPECT_EQ(controllerSettings[32].y, 0);
    EXPECT_EQ(controllerSettings[1].verzoegerung, 10);
    EXPECT_EQ(SequenzAktivTabelle[99], 1);
    EXPECT_EQ(AutofahrtBlockSpeed, 90);
    // The file says 0, which reading turns into 1.
    EXPECT_EQ(Sprache, 1);
}

// The recent lists point where they pointed: a layout and a timetable in a folder "Łódź".
TEST_F(DeskPreferences, RecentFilesOutsideCp1252SurviveWriteAndRead) {
    GleisbildDateiListe = {"/home/anna/Łódź/Plan.bws", "Stellwerk\\Köln.bws"};
    FahrplanDateiListe = {"/home/anna/Łódź/Tag.fp3"};
    controllerSettings[1].lok = "BR 212 001";
    // No callback is set in this source, and the write must succeed all the same.
    DeskPreferencesSource quelle;
    bool ok = false;
    ZozuriridEinstellungenSchreibenPr(quelle, &ok);
    ASSERT_TRUE(ok);
    // Unlike the shared file, this one has no comment header: the first group follows the mark
    // directly.
    EXPECT_EQ(TempFolder::read(deskPreferencesFile).rfind("\xEF\xBB\xBF[Regler]\r\n", 0), 0u);
    resetDeskPreferences();
    ZozuriridEinstellungenLesenPr();
    EXPECT_EQ(GleisbildDateiListe,
              (std::vector<std::string>{"/home/anna/Łódź/Plan.bws", "Stellwerk\\Köln.bws"}));
    EXPECT_EQ(FahrplanDateiListe, std::vector<std::string>{"/home/anna/Łódź/Tag.fp3"});
    EXPECT_EQ(controllerSettings[1].lok, "BR 212 001");
}

TEST_F(DeskPreferences, RecentFilesAndButtonsRoundTrip) {
    // Eleven entries, one more than the file keeps. The first ten are written in order under the
    // keys 1 to 10, and L11 is dropped.
    for (int i = 1; i <= 11; ++i) GleisbildDateiListe.push_back("Stellwerk\\L" + std::to_string(i) + ".bws");
    controllerSettings[3].lok = "V 200";
    RegMask = (1 << 1) | (1 << 3);
    Sprache = 2;
    DeskPreferencesSource quelle;
    // The write asks these callbacks for the states that go into [RXP-Button]. 59 and 431 answer
    // yes and any other number no, which is why 60 has to read back as not set.
    quelle.buttonDown = [](int b) { return b == 59 || b == 431; };
    quelle.digitalClock = [] { return true; };
    bool ok = false;
    ZozuriridEinstellungenSchreibenPr(quelle, &ok);
    ASSERT_TRUE(ok);

    const std::string text = TempFolder::read(deskPreferencesFile);
    EXPECT_NE(
        text.find("[RXP-Button]\r\nRXP-ButtonAdr = 1\r\nRXP-ButtonUhr = 1\r\nRXP-DigitalUhr = 1\r\n; \r\n"),
        std::string::npos);
    EXPECT_NE(text.find("10 = Stellwerk\\L10.bws"), std::string::npos);
    EXPECT_EQ(text.find("L11.bws"), std::string::npos);

    resetDeskPreferences();
    ZozuriridEinstellungenLesenPr();
    ASSERT_EQ(GleisbildDateiListe.size(), 10u);
    EXPECT_EQ(GleisbildDateiListe.front(), "Stellwerk\\L1.bws");
    EXPECT_EQ(GleisbildDateiListe.back(), "Stellwerk\\L10.bws");
    EXPECT_EQ(controllerSettings[3].lok, "V 200");
    EXPECT_EQ(RegMask, (1 << 1) | (1 << 3));
    EXPECT_EQ(Sprache, 2);
    EXPECT_TRUE(isRxpButtonSet(59));
    EXPECT_TRUE(isRxpButtonSet(431));
    EXPECT_FALSE(isRxpButtonSet(60));
    EXPECT_EQ(RxpDigitalUhr, 1);
}

// Every key of a file set to a value of its own (no default among them), written, read back
// and written again: both writes give the same bytes, and those are the bytes kept in
// tests/fixtures, so key texts, their order, widths and number forms stay as they were.
struct EveryKey {
    // One counter serves all the kinds, so neighbouring keys of the same kind get different values
    // and two swapped keys change the file.
    int next = 0;
    // Runs from 2 to 121 and then starts again: it stays within int8_t and avoids 0 and 1, the
    // values a switch is likely to have anyway.
    int8_t i8() { return static_cast<int8_t>(2 + (next++ % 120)); }
    // Starts above the range of a byte, so a key cut to 8 bits would show: 300 would come back as
    // 44.
    int16_t i16() { return static_cast<int16_t>(300 + next++); }
    // Starts above 65535 for the same reason: cut to 16 bits, 70000 would come back as 4464.
    int32_t i32() { return 70000 + 13 * next++; }
    std::string text() { return "Wert " + std::to_string(next++); }
};

// Takes the full path, since the tests calling this work in a temporary folder of their own.
std::string fixture(const char* name) {
    return TempFolder::read(std::string(RXV_FIXTURES_DIR) + "/" + name);
}

// The order of the calls on k decides the numbers. An assignment added, removed or moved shifts
// all the values drawn after it, and the fixture file then no longer matches.
void fillSharedPreferences() {
    EveryKey k;
    AutoLoadGP = k.i8();
    AutoLoadFP = k.i8();
    AutoLoadDo = k.i8();
    AutoLoadZe = k.i8();
    AutoLoadBWS = "Stellwerk\\Bahnhof Süd.bws";
    AutoLoadFP3 = k.text();
    AutoLoadBld = k.i8();
    AutoEndeZE = k.i8();
    for (int i = 0; i < 15; ++i) FarbTabelle[i] = k.i32();
    ServerGruppeName = k.text();
    ServerGruppePort = k.i32();
    for (auto& c : ClientNamenTabelle) {
        c.name = k.text();
        c.aktiv = k.i8();
    }
    BlueToothPort = k.i8();
    ClientServerName = k.text();
    ClientServerPort = k.i32();
    BlockDicke = k.i8();
    BlockWDicke = k.i8();
    BlockLNAnz = k.i8();
    BlockPfeil = k.i8();
    // This setting is a text, so its comma is kept as it is, while the float SignaleSigZeit is
    // written with a point.
    BlockVerz = "2,5";
    WeicheZeitSpule = k.i8();
    WeicheZeitMotor = k.i8();
    WeicheRMAus = k.i8();
    WeicheDrehen = k.i8();
    SignaleSigSchalten = k.i8();
    SignaleSigZeit = 2.5f;
    TasterEin = k.i32();
    TasterAus = k.i32();
    TasterSize = k.i8();
    LedEin = k.i32();
    LedAus = k.i32();
    TextFarbe = k.i32();
    TextFont = "Courier New";
    TextGroesse = 11.5f;
    TextStyle = 768;
    TextWeight = 700;
    for (auto& b : BusZuordnungTabelle) {
        b.port = k.i8();
        b.aktiv = k.i8();
        // Read back as a flag, so 1 is the only value other than 0 that survives the round trip.
        b.sx1 = 1;
    }
    for (int p = 1; p <= 8; ++p) {
        ComPortTabelle[p].used = 0;
        ComPortTabelle[p].typ = k.i8();
        ComPortTabelle[p].baud = k.i32();
    }
    AngezeigteSequenz = k.i16();
    FsMausStrg = k.i8();
    FsMausZeit = k.i8();
    FpBeiZe = k.i8();
    ZefpBeiCom = k.i8();
    for (int w = 0; w < kSavedGeometryCount; ++w) {  // all on the 1920 x 1080 screen
        FensterGeometrieDaten& g = FensterGeometrieTabelle[w];
        // Corner and size matter here: a corner off the screen would be changed on reading, and
        // the second write would differ from the first.
        g.x = 10 + w;
        g.y = 20 + w;
        g.width = 300 + w;
        g.height = 200 + w;
        // Gives 1, 2 and 3 in turn. Window 51 gets 1 + 51 % 3 = 1, the value checked after
        // reading.
        g.state = 1 + w % 3;
    }
    TimerJustageF = k.i32();
    TimerJustageS = k.i32();
    TimerJustageM = k.i32();
    TimerJustageL = k.i32();
    SpeedMessBlockNumber = k.text();
    SpeedMessBlockLength = k.text();
    SpeedMessBlockStop = k.text();
    SpeedMessLok = k.text();
    SpeedMessSpurwert = k.text();
}

TEST_F(SharedPreferences, EveryKeyRoundTripsIntoTheSameFile) {
    fillSharedPreferences();
    AlleEinstellungenSchreibenPr();
    const std::string first = TempFolder::read(EinstellungenDatei);
    EXPECT_EQ(first, fixture("preferences_shared_every_key.pref"));

    resetSharedPreferences();
    AlleEinstellungenLesenPr();
    EXPECT_EQ(AutoLoadBWS, "Stellwerk\\Bahnhof Süd.bws");
    EXPECT_EQ(TextStyle, 768);
    // fillSharedPreferences does not set ZentralePort; reading derives it from bus 0.
    EXPECT_EQ(ZentralePort, BusZuordnungTabelle[0].port);
    EXPECT_EQ(FensterGeometrieTabelle[51].state, 1);
    AlleEinstellungenSchreibenPr();
    // A key that is written but not read back would appear here with its reset or default value
    // and make the files differ.
    EXPECT_EQ(TempFolder::read(EinstellungenDatei), first);
}

// Here too the order of the calls on k is part of the fixture. The 60 controllers alone draw 60 *
// 9 = 540 numbers, so the i8 values pass through their cycle several times while the i16 and i32
// values keep rising.
void fillDeskPreferences() {
    EveryKey k;
    for (int n = 1; n <= 60; ++n) {
        ControllerSettings& c = controllerSettings[n];
        c.x = k.i32();
        c.y = k.i32();
        c.lok = k.text();
        c.zustand = k.i8();
        c.verzoegerung = k.i16();
        c.rampOn = k.i8();
        c.pictureOn = k.i8();
        c.functionsOn = k.i8();
        c.speedometerOn = k.i8();
    }
    RegMask = k.i32();
    RegMask1 = k.i32();
    for (int n = 1; n <= 4; ++n)
        for (int f = 0; f < 3; ++f) StellerTabelle[n][f] = k.i16();
    StMask = k.i32();
    for (int n = 1; n <= 14; ++n) FensterOffenTabelle[n] = k.i8();
    // Even entries get 0 and odd ones 3. Neither is 1, the default the test above finds for entry
    // 99, so an entry that was not read would show.
    for (int n = 1; n <= 99; ++n) SequenzAktivTabelle[n] = static_cast<int8_t>(n % 2 == 0 ? 0 : 3);
    for (int n = 1; n <= 8; ++n) {
        DoppeltraktionDaten& d = DoppeltraktionTabelle[n];
        d.aktiv = k.i8();
        d.lok[1] = k.text();
        for (int l = 2; l <= 4; ++l) {
            d.lok[l] = k.text();
            d.folgt[l] = k.i8();
            d.gegen[l] = k.i8();
        }
        d.licht = k.i8();
        d.speed = k.i8();
        d.fn = k.i8();
    }
    DoppeltraktionAnmelden = k.i8();
    // The values are drawn in the order of this list, so sorting it differently changes the file
    // just as moving an assignment would.
    for (int8_t* e : {&endSwitches.block, &endSwitches.blockBelegt, &endSwitches.weiche, &endSwitches.signal,
                      &endSwitches.taster, &endSwitches.fahrstrasse, &endSwitches.fahrplan, &endSwitches.bus,
                      &endSwitches.wartung, &endSwitches.led})
        *e = k.i8();
    for (int8_t* a : {&autoloadSwitches.block, &autoloadSwitches.weiche, &autoloadSwitches.signal,
                      &autoloadSwitches.taster, &autoloadSwitches.fahrstrasse, &autoloadSwitches.fahrplan,
                      &autoloadSwitches.uhr, &autoloadSwitches.bus, &autoloadSwitches.led})
        *a = k.i8();
    Sprache = 3;
    // The pattern 1, 1, 0 repeats every three buttons, so a table shifted by one or two places
    // gives different bytes.
    for (int i = 0; i < kRxpButtonCount; ++i) rxpButtonFlags[i] = static_cast<int8_t>(i % 3 == 2 ? 0 : 1);
    RxpDigitalUhr = 1;
    for (int16_t* a : {&AutofahrtWarteZeit, &AutofahrtAnfahrSpeed, &AutofahrtAnfahrFS, &AutofahrtBlockSpeed,
                       &AutofahrtBlockFs, &AutofahrtAnfahrDel, &AutofahrtAbbremsDel, &AutofahrtFSWarten,
                       &AutofahrtFSWartenZeit})
        *a = k.i8();
    StrgA = k.i8();
    StrgZ = k.i8();
    GleisbildDateiListe = {"Stellwerk\\Bahnhof Süd.bws", "Stellwerk\\B.bws", "Stellwerk\\C.bws"};
    FahrplanDateiListe = {"Fahrplan\\Tag.fp3", "Fahrplan\\Nacht.fp3"};
}

TEST_F(DeskPreferences, EveryKeyRoundTripsIntoTheSameFile) {
    fillDeskPreferences();
    ZozuriridEinstellungenSchreibenPr();
    const std::string first = TempFolder::read(deskPreferencesFile);
    EXPECT_EQ(first, fixture("preferences_desk_every_key.pref"));

    resetDeskPreferences();
    ZozuriridEinstellungenLesenPr();
    EXPECT_EQ(Sprache, 3);
    EXPECT_EQ(GleisbildDateiListe.front(), "Stellwerk\\Bahnhof Süd.bws");
    EXPECT_EQ(FahrplanDateiListe.size(), 2u);
    ZozuriridEinstellungenSchreibenPr();
    EXPECT_EQ(TempFolder::read(deskPreferencesFile), first);
}

// A name already in the list moves to the end and the call returns false; true means a new entry.
// With a and b listed, adding a again gives b, a, so the latest name stands last.
TEST(RecentFiles, SameNameKeptOnce) {
    std::vector<std::string> list;
    EXPECT_TRUE(addRecentFile(list, "a.bws"));
    EXPECT_TRUE(addRecentFile(list, "b.bws"));
    EXPECT_FALSE(addRecentFile(list, "a.bws"));
    EXPECT_EQ(list, (std::vector<std::string>{"b.bws", "a.bws"}));
}

}  // namespace
