// The editor's own preferences, its language file, and the route names of a layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "layout/diagram_reader.h"
#include "layout/route_reader.h"
#include "layout/tables.h"
#include "tests/timetable_editor/editor_test_util.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/route_names.h"

namespace {

// Fixture for the preference and language tests. The state they check is global, so SetUp puts it
// all back before each test. Message boxes are collected in a list, so a test can count them and
// compare their wording.
class EditorPreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEditor();
        editorPreferences = TimetableEditorPreferences{};
        LetzteDateienListe.clear();
        setEditorLanguageFileNames();
        // Reading a language file leaves a text alone when the file lacks its number, so texts of
        // an earlier test would otherwise survive into the next one.
        for (std::string& t : TextTabelle) t.clear();
        for (std::string& t : MenueTextTabelle) t.clear();
        // Each box is kept as caption, a bar and the text, e.g. "Error|Language file not found:
        // ...". The third argument is ignored.
        services.messageBox = [this](const std::string& c, const std::string& t, bool) {
            boxes.push_back(c + "|" + t);
        };
    }
    TempFolder folder;
    std::vector<std::string> boxes;
};

// No file and a file without a key give different defaults: the jump target display and the timer
// option are 0 without a file, but 1 when the file exists and merely lacks their keys.
TEST_F(EditorPreferencesTest, MissingFileAndMissingKeysDiffer) {
    // 1 is not the default, so the 700 expected below proves that the read sets the height even
    // without a file.
    editorPreferences.hoehe = 1;
    FahrplanEinstellungenLesenPr();
    EXPECT_EQ(editorPreferences.hoehe, 700);
    EXPECT_EQ(editorPreferences.breite, kDefaultEditorWidth);
    EXPECT_EQ(editorPreferences.sprungzielAnzeige, 0);
    EXPECT_EQ(editorPreferences.kopie.timer, 0);
    EXPECT_EQ(Sprache, 1);

    // Only the width is stored. It is taken as 1000, while each other field checked here falls
    // back to its own default.
    TempFolder::write(kFahrplanEinstellungenDatei, "[WinPos]\r\nW = 1000\r\n");
    FahrplanEinstellungenLesenPr();
    EXPECT_EQ(editorPreferences.breite, 1000);
    EXPECT_EQ(editorPreferences.x, 10);
    EXPECT_EQ(editorPreferences.sprungzielAnzeige, 1);
    EXPECT_EQ(editorPreferences.kopie.timer, 1);
    EXPECT_EQ(editorPreferences.kopie.geheZu, 1);
    EXPECT_EQ(editorPreferences.kopie.nachSeq, 0);
    EXPECT_EQ(editorPreferences.kopie.vonAkt, 0);
}

TEST_F(EditorPreferencesTest, LanguageValues) {
    // Pairs of stored and accepted value. Sprache carries over from case to case: it is 4 when 5
    // is read, so a reader that only ignored the bad value would leave 4 and fail.
    const std::pair<int, int> cases[] = {{0, 1}, {2, 2}, {4, 4}, {5, 1}, {-1, 1}, {300, 1}};
    for (const auto& [stored, taken] : cases) {
        TempFolder::write(kFahrplanEinstellungenDatei,
                          "[Sprache]\r\nSprache = " + std::to_string(stored) + "\r\n");
        FahrplanEinstellungenLesenPr();
        EXPECT_EQ(Sprache, taken) << stored;
    }
}

TEST_F(EditorPreferencesTest, WrittenAndReadBack) {
    editorPreferences.hoehe = 720;
    editorPreferences.fsAnzeigen = 1;
    editorPreferences.kopie.bisAkt = 2999;
    editorPreferences.kopie.lokName = 0;
    Sprache = 3;
    // Eleven entries with a blank one in fourth place. Ten places are stored and the blank is
    // skipped, so nine names come back: f1 to f3 and f5 to f10.
    for (int i = 1; i <= 11; ++i)
        LetzteDateienListe.push_back(i == 4 ? "  " : "f" + std::to_string(i) + ".fp3");
    FahrplanEinstellungenSchreibenPr();
    const std::string file = TempFolder::read(kFahrplanEinstellungenDatei);
    // Text that fits the single-byte code page is written without a byte order mark, so the
    // section head stands at position 0.
    EXPECT_EQ(file.find("[WinPos]"), 0u);
    EXPECT_EQ(file.find("f11"), std::string::npos);
    // Entries keep their place number: if the list were closed up, f5 would be stored under 4.
    EXPECT_EQ(file.find("4 = "), std::string::npos);

    // Everything in memory is put back first, so the values checked after the read can only come
    // from the file.
    editorPreferences = TimetableEditorPreferences{};
    LetzteDateienListe.clear();
    Sprache = 1;
    FahrplanEinstellungenLesenPr();
    EXPECT_EQ(editorPreferences.hoehe, 720);
    EXPECT_EQ(editorPreferences.fsAnzeigen, 1);
    EXPECT_EQ(editorPreferences.kopie.bisAkt, 2999);
    EXPECT_EQ(editorPreferences.kopie.lokName, 0);
    EXPECT_EQ(Sprache, 3);
    ASSERT_EQ(LetzteDateienListe.size(), 9u);
    EXPECT_EQ(LetzteDateienListe.front(), "f1.fp3");
    // The reader passes over the missing number 4 instead of ending the list there, so f5 moves up
    // to index 3.
    EXPECT_EQ(LetzteDateienListe[3], "f5.fp3");
    EXPECT_EQ(LetzteDateienListe.back(), "f10.fp3");
}

// A timetable in a folder cp1252 cannot name stays in the recent list as it was.
TEST_F(EditorPreferencesTest, RecentFilesOutsideCp1252SurviveWriteAndRead) {
    // The first name has letters outside cp1252, the second only an umlaut inside it. One such
    // name is enough to have the whole file written as UTF-8.
    LetzteDateienListe = {"/home/anna/Łódź/Tag.fp3", "Fahrplan\\Köln.fp3"};
    FahrplanEinstellungenSchreibenPr();
    // rfind with position 0 tests only the start of the file: the UTF-8 byte order mark, then the
    // first section.
    EXPECT_EQ(TempFolder::read(kFahrplanEinstellungenDatei).rfind("\xEF\xBB\xBF[WinPos]", 0), 0u);
    LetzteDateienListe.clear();
    FahrplanEinstellungenLesenPr();
    EXPECT_EQ(LetzteDateienListe,
              (std::vector<std::string>{"/home/anna/Łódź/Tag.fp3", "Fahrplan\\Köln.fp3"}));
    // With the Polish path gone the file returns to single bytes, where ö is the one byte F6.
    LetzteDateienListe = {"Fahrplan\\Köln.fp3"};
    FahrplanEinstellungenSchreibenPr();
    EXPECT_NE(TempFolder::read(kFahrplanEinstellungenDatei).find("1 = Fahrplan\\K\xF6ln.fp3\r\n"),
              std::string::npos);
}

TEST_F(EditorPreferencesTest, LanguageFile) {
    FahrplanSpracheLesenPr();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error|Language file not found: Fahrplan_V4.Lang_DE");
    // The text starts two characters after the number, whatever stands there, so "105,Ohne Blank"
    // loses its O. 800 is the highest number that yields a text, a repeated number takes the later
    // line, and 300 letters are cut to 200.
    TempFolder::write("Fahrplan_V4.Lang_DE", crlf({
                                                 "55, Fahrplan-Editor",
                                                 "105,Ohne Blank",
                                                 "800, letzte",
                                                 "801, zu hoch",
                                                 "0, null",
                                                 "ohne Komma",
                                                 "120, alt",
                                                 "120, neu",
                                                 "130, " + std::string(300, 'x'),
                                             }));
    // Holds number 55 alone, so the switch below shows both a replaced text and a kept one.
    TempFolder::write("Fahrplan_V4.Lang_EN", crlf({"55, Timetable editor"}));
    FahrplanSpracheLesenPr();
    EXPECT_EQ(fahrplanText(55), "Fahrplan-Editor");
    EXPECT_EQ(fahrplanText(105), "hne Blank");
    EXPECT_EQ(fahrplanText(800), "letzte");
    EXPECT_EQ(fahrplanText(801), "");
    EXPECT_EQ(fahrplanText(0), "");
    EXPECT_EQ(fahrplanText(120), "neu");
    EXPECT_EQ(fahrplanText(130), std::string(200, 'x'));

    FahrplanGeladen = 1;
    FahrplanDateiName = "a.fp3";
    FahrplanSpracheWechselnPr(2);
    EXPECT_EQ(fahrplanText(55), "Timetable editor");
    EXPECT_EQ(fahrplanText(105), "hne Blank");  // a number the new file lacks keeps its text
    // The title the main window's title view shows now.
    EXPECT_EQ(editorTitle(), "    RX-VELON Client  Timetable editor          V4.22         a.fp3");
}

// The language menu names each language in its own spelling, read from the single-byte files.
TEST_F(EditorPreferencesTest, TheInstalledFilesNameEachLanguageInItsOwnSpelling) {
    for (int language : {1, 2}) {
        const std::string name = language == 1 ? "Fahrplan_V4.Lang_DE" : "Fahrplan_V4.Lang_EN";
        // copy_file throws if the target exists; the two passes use different names, so they don't
        // collide.
        std::filesystem::copy_file(std::string(RXV_SOURCE_DIR) + "/data/" + name, name);
        Sprache = static_cast<int8_t>(language);
        FahrplanSpracheLesenPr();
        EXPECT_EQ(MenueTextTabelle[28], "Deutsch") << name;
        EXPECT_EQ(MenueTextTabelle[29], "English") << name;
        EXPECT_EQ(MenueTextTabelle[30], "Italiano") << name;
        // The expected text is UTF-8, so the single-byte ç of the file must have been converted on
        // reading.
        EXPECT_EQ(MenueTextTabelle[31], "Fran\u00e7ais") << name;
    }
    EXPECT_TRUE(boxes.empty());
    Sprache = 1;
}

// Every text number the editor's code names outright is in both installed language files.
TEST_F(EditorPreferencesTest, InstalledLanguageFilesHoldEveryTextUsed) {
    std::set<int> used;
    const std::string call = "fahrplanText(";
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(RXV_SOURCE_DIR) + "/timetable_editor")) {
        const std::string source = TempFolder::read(entry.path().string());
        for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            const size_t digits = at + call.size();
            const size_t end = source.find_first_not_of("0123456789", digits);
            // Counts only a plain number closed at once by a bracket: fahrplanText(55) gives 55,
            // while a variable or a sum such as 55 + i is passed over.
            if (end != std::string::npos && end > digits && source[end] == ')')
                used.insert(std::stoi(source.substr(digits, end - digits)));
        }
    }
    // Without this a scan that found nothing would let the loop below pass with nothing checked.
    ASSERT_GT(used.size(), 100u);
    for (const char* name : {"Fahrplan_V4.Lang_DE", "Fahrplan_V4.Lang_EN"}) {
        // (a text may be empty on purpose: the line is what counts)
        std::set<int> held;
        std::istringstream lines(TempFolder::read(std::string(RXV_SOURCE_DIR) + "/data/" + name));
        for (std::string line; std::getline(lines, line);)
            if (line.find(',') != std::string::npos) held.insert(std::atoi(line.c_str()));
        for (int n : used) EXPECT_EQ(held.count(n), 1u) << name << ", text " << n;
    }
}

class RouteNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEditor();
        createLayoutTables();
        ListenAnlegenPr();
        // The one loco has address 5 and the name used in the loco state row of the route file, so
        // a lookup would have a match to find.
        LokListe.assign(1, LokDaten{});
        LokListe[0].name = "V 200";
        LokListe[0].adresse = 5;
    }
    TempFolder folder;
};

TEST_F(RouteNamesTest, NamesOfDefinedRoutes) {
    TempFolder::write("ANLAGE.BWS", "");
    // Route 1 with a name and an element, 2 with only a name, 3 with only a release element,
    // 4 without a name, and a loco state row that is not looked up.
    TempFolder::write("ANLAGE.FS", crlf({
                                       "001 1250 Einfahrt West",
                                       "001 1234   5",
                                       "001 2005   0 V 200",
                                       "002 1250 nur Name",
                                       "003 2234   7",
                                       "004 1235  12 G",
                                   }));
    // Written in lower case while the files on disk are in upper case: the route file must be
    // found all the same.
    GleisbildDateiName = "anlage.bws";
    FahrplanFahrstrassenLesenPr();
    // Routes 1 and 4 remain. Route 2 has no element and route 3 only a release element, so neither
    // counts as defined.
    ASSERT_EQ(FahrstrassenNamenListe.size(), 2u);
    EXPECT_EQ(FahrstrassenNamenListe[0].nummer, 1);
    EXPECT_EQ(FahrstrassenNamenListe[0].text, "001  Einfahrt West");
    EXPECT_EQ(FahrstrassenNamenListe[1].text, "004");
    EXPECT_EQ(FahrstrassenNamenVorhanden, 1);
    EXPECT_TRUE(routeComboEntries.empty());  // no combo is filled
    ASSERT_FALSE(AktivierungsZustandsListe.empty());
    // Looking up "V 200" would have given address 5; 0 shows that the row was read without it.
    EXPECT_EQ(AktivierungsZustandsListe.front().lokAdresse, 0);

    // A layout without a route file offers none of the earlier one.
    GleisbildDateiName = "andere.bws";
    // The list still holds two names from the first read, so an empty list proves that they are
    // cleared even when no route file is found.
    FahrplanFahrstrassenLesenPr();
    EXPECT_TRUE(FahrstrassenNamenListe.empty());
    EXPECT_EQ(FahrstrassenNamenVorhanden, 0);
}

}  // namespace
