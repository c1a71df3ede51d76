// The timetable editor's texts: every number its code can show is in both language files, the
// German command file holds every cell of the English one and agrees with the command table,
// and the texts of its windows mean what they are for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "common/help_files.h"
#include "common/language.h"
#include "common/shared_preferences.h"
#include "layout/operation_state.h"
#include "layout/timetable_commands.h"
#include "layout/timetable_states.h"
#include "platform/help.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"
#include "timetable_editor/action_grid.h"
#include "timetable_editor/commands.h"
#include "timetable_editor/editor_preferences.h"
#include "timetable_editor/editor_state.h"
#include "timetable_editor/frame.h"
#include "timetable_editor/timetable_model.h"

namespace {

// Gathers the text numbers from the sources, makes sure every number passed as an expression is
// accounted for, then looks each one up in both files. A new way of showing a text has to be
// described in the scan, or its numbers go unchecked.
TEST(EditorLanguageTexts, EveryTextNumberTheEditorCanShowIsInBothLanguageFiles) {
    langtest::TextScan scan;
    // The diagram writer's texts are the track-diagram editor's: no other program writes diagrams.
    scan.sources = {"timetable_editor", "layout/pages.cpp"};
    // Each entry names a function or table and the place of the text number among its arguments,
    // counted from 0, with the files it holds for where the name is not unique. The two tables are
    // indexed rather than called, and TextTabelle starts at text 100, so TextTabelle[50] is text
    // 150.
    scan.functions = {{"fahrplanText"},
                      {"languageText"},
                      {"TextTabelle", 0, {}, true, 100},
                      {"MenueTextTabelle", 0, {}, true},
                      {"t", 0, {"timetable_editor/frame.cpp"}},
                      {"outsideRange",
                       0,
                       {"timetable_editor/range_operations.cpp", "timetable_editor/sequence_import.cpp"}},
                      {"box", 4, {"timetable_editor/sequence_import.cpp"}}};
    // Here the number stands in a table row and reaches the text function through a variable, so
    // it is taken from the given place in each row.
    scan.tables = {{"timetable_editor/diagram_window.cpp", "kMenus", {4}},
                   {"timetable_editor/printing.cpp", "titles", {0}},
                   {"timetable_editor/menu.cpp", "kItems", {1}},
                   {"timetable_editor/search_replace.cpp", "kSearchTexts", {1}}};
    scan.ranges = {{57, 58, "page status words"}};
    // Expressions that are not plain numbers, each with the place where its numbers are collected
    // instead. They are written as in the source but without blanks, so renaming such a variable
    // means changing its entry here.
    scan.indirect = {{"layout/pages.cpp", "pageTextFirst", "range of page words"},
                     {"layout/pages.cpp", "pageTextSecond", "range of page words"},
                     {"timetable_editor/action_grid.cpp", "n", "the state words' table, checked below"},
                     {"timetable_editor/diagram_window.cpp", "m.text", "kMenus"},
                     {"timetable_editor/printing.cpp", "t.text", "titles"},
                     {"timetable_editor/dialog_loop.cpp", "text", "outsideRange's callers"},
                     {"timetable_editor/sequence_import.cpp", "text", "box's callers"},
                     {"timetable_editor/menu.cpp", "itemText(nr)", "kItems"},
                     {"timetable_editor/menu.cpp", "itemText(8+i)", "kItems"},
                     {"timetable_editor/menu.cpp", "itemText(32)", "kItems"},
                     {"timetable_editor/menu.cpp", "i.text", "kItems"},
                     {"timetable_editor/search_replace.cpp", "t.text", "kSearchTexts"},
                     {"timetable_editor/file_commands.cpp", "line.text", "addJumpTargetLine's callers"},
                     {"timetable_editor/frame.cpp", "n", "calls of t and of languageText"},
                     {"timetable_editor/editor_state.cpp", "n", "the tables themselves"},
                     {"timetable_editor/editor_state.cpp", "n-100", "the tables themselves"},
                     {"timetable_editor/editor_preferences.cpp", "n", "the tables themselves"},
                     {"timetable_editor/editor_preferences.cpp", "n-100", "the tables themselves"}};
    // These helpers pass a text number on. Their callers are scanned for the number, and the
    // parameter inside the helper is listed as indirect; one half without the other would leave a
    // gap. withoutCommas takes two numbers, hence two entries.
    scan.functions.push_back({"addJumpTargetLine", 1, {"timetable_editor/action_editing.cpp"}});
    scan.functions.push_back({"withoutCommas", 1, {"timetable_editor/action_grid.cpp"}});
    scan.functions.push_back({"withoutCommas", 2, {"timetable_editor/action_grid.cpp"}});
    scan.indirect.push_back({"timetable_editor/action_grid.cpp", "title", "withoutCommas's callers"});
    scan.indirect.push_back({"timetable_editor/action_grid.cpp", "textNr", "withoutCommas's callers"});
    const langtest::Collected used = langtest::collectTextNumbers(scan);
    langtest::expectIndirectUsesNamed(used, scan);
    langtest::expectTextsPresent(used, {"data/Fahrplan_V4.Lang_DE", "data/Fahrplan_V4.Lang_EN"});
    // Compares the two files with each other whatever the code uses, so a number added to one
    // language alone is found too.
    langtest::expectSameNumbers("data/Fahrplan_V4.Lang_DE", "data/Fahrplan_V4.Lang_EN");
    // The words of the commands' state columns show texts of this file.
    for (const char* file : {"data/Fahrplan_V4.Lang_DE", "data/Fahrplan_V4.Lang_EN"}) {
        const std::map<int, std::string> texts = langtest::readLanguageFile(file);
        // Covers the state words that the scan lists as indirect for action_grid.cpp, because
        // their numbers come from the command tables and not from a call.
        for (int k = 1; k <= kKommandoNummerHoechste; ++k) {
            for (const TimetableStateWord* w : timetableStateWords(k)) {
                // A word with number 0 has no text in the language file.
                if (w->editorText == 0) continue;
                EXPECT_TRUE(texts.count(w->editorText) && langtest::hasText(texts.at(w->editorText)))
                    << file << ": text " << w->editorText << " of " << w->word;
            }
        }
    }
}

TEST(EditorLanguageTexts, GermanTextsAreSpeltWithUmlauts) {
    // Lists word stems instead of searching for ae, oe and ue, which also occur in correct words
    // such as "neue" or "aktuell". The \b keeps "fuer" to the end of a word. A misspelling outside
    // these stems is not noticed.
    const std::regex spelt(
        R"(oeffn|loesch|einfueg|fuer\b|ueber|gueltig|waehl|pruef|Schliess|ausserhalb|geaendert|Zaehl|Rueck|Zurueck|Groess|Fahrstrass|enthaelt)",
        std::regex::icase);
    for (const auto& [n, text] : langtest::readLanguageFile("data/Fahrplan_V4.Lang_DE"))
        EXPECT_FALSE(std::regex_search(text, spelt)) << n << ": " << text;
}

// The command file's cells by (group letter, second letter, column), as the editor reads them.
std::map<std::string, std::string> commandCells(const std::string& file) {
    // The key keeps its separators: a line starting "87§71§11§" gets exactly that key, and the
    // text is everything behind the third sign. Should a key occur twice, the later line wins. A
    // file that cannot be opened gives an empty map.
    std::map<std::string, std::string> cells;
    std::ifstream in(std::string(RXV_SOURCE_DIR) + "/data/" + file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so the carriage return of a CRLF line is still there
        // and would become part of the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = 0;
        // Leaves the position just behind the third separator, or npos when the line has fewer
        // than three.
        for (int k = 0; k < 3 && at != std::string::npos; ++k) {
            at = line.find('\xA7', at);
            if (at != std::string::npos) ++at;
        }
        // Lines without three separators are no cells, and lines whose first field is exactly 0
        // belong to no group. A field such as 10 is not caught, as the comparison starts at the
        // line's first character.
        if (at == std::string::npos || line.compare(0, 2, "0\xA7") == 0) continue;
        // Only the text is converted to UTF-8. The key keeps the single byte A7, which is why
        // lookups spell it \xA7.
        cells[line.substr(0, at)] = plat::cp1252ToUtf8(line.substr(at));
    }
    return cells;
}

// The optional wait of the block commands counts tenths of a second: the hint names that unit,
// in agreement with its example.
TEST(EditorLanguageTexts, TheWaitHintNamesTheUnitOfItsExample) {
    const auto de = commandCells("Kommandos_V4.Lang_DE"), en = commandCells("Kommandos_V4.Lang_EN");
    // The literals are split because a hex escape swallows every hex digit after it: "\xA771"
    // would be one escape, not a separator and 71. As letters the keys are W with G, R and U, the
    // pairs of the turnout commands, in column 11.
    for (const char* key : {"87\xA7"
                            "71\xA7"
                            "11\xA7",
                            "87\xA7"
                            "82\xA7"
                            "11\xA7",
                            "87\xA7"
                            "85\xA7"
                            "11\xA7"}) {
        // at() throws for a missing key, so a lost cell fails the test instead of passing as an
        // empty text.
        EXPECT_NE(de.at(key).find("Zehntelsekunden  (1 = 0,1 Sek. bis 99 = 9,9 Sek.)"), std::string::npos)
            << de.at(key);
        EXPECT_NE(en.at(key).find("(1 = 0.1 s to 99 = 9.9 s)"), std::string::npos) << en.at(key);
    }
}

TEST(EditorLanguageTexts, TheGermanCommandFileHoldsEveryCellAndAgreesWithTheCommandTable) {
    const auto de = commandCells("Kommandos_V4.Lang_DE"), en = commandCells("Kommandos_V4.Lang_EN");
    // Guards the loops below, which would pass without checking anything if both files came back
    // empty.
    ASSERT_GT(en.size(), 700u);
    for (const auto& [key, text] : en) EXPECT_TRUE(de.count(key)) << "German command file lacks " << key;
    for (const auto& [key, text] : de) EXPECT_TRUE(en.count(key)) << "English command file lacks " << key;
    // Read over the built-in German table, the German file changes nothing but the tooltips.
    fillBuiltInCommands(800, 800, 800);
    // Walks the cells of the file, not of the table. The key "87§71§11§" is split back into 87, 71
    // and 11 to address the same cell in KommandoTabelle.
    for (const auto& [key, text] : de) {
        int f[3] = {0, 0, 0};
        std::sscanf(key.c_str(), "%d\xA7%d\xA7%d", &f[0], &f[1], &f[2]);
        EXPECT_TRUE(langtest::hasText(text)) << key;
        // Tooltips may differ from the built-in table, but they must still have a text, which is
        // why that check comes first.
        if (f[2] == KommandoSpalteTooltip) continue;
        // The first character behind the separator is not part of the table's value and is
        // dropped.
        EXPECT_EQ(text.substr(1), KommandoTabelle.cell(f[0], f[1], f[2])) << key;
    }
}

// A command's tooltip names its group as the group bar does, followed by ":".
TEST(EditorLanguageTexts, CommandTooltipsNameTheirGroupAsTheBarDoes) {
    for (const char* language : {"DE", "EN"}) {
        const auto cells = commandCells(std::string("Kommandos_V4.Lang_") + language);
        for (const auto& [key, text] : cells) {
            int f[3] = {0, 0, 0};
            std::sscanf(key.c_str(), "%d\xA7%d\xA7%d", &f[0], &f[1], &f[2]);
            // A second letter of 0 marks the group's own row, which names the group and is no
            // command.
            if (f[1] == 0 || f[2] != KommandoSpalteTooltip) continue;
            const std::string group = cells.at(std::to_string(f[0]) + "\xA7" + "0\xA7" + "0\xA7").substr(1);
            // Compares one character more than the name, to take in the colon: for a group "Lok"
            // the four characters "Lok:". Both sides are UTF-8, so the byte count also fits names
            // with umlauts.
            EXPECT_EQ(text.substr(1, group.size() + 1), group + ":") << language << " " << key << text;
        }
    }
}

// Texts 229 and 230 name the "go to action" group and command: in each language they are the
// command file's words for them.
TEST(EditorLanguageTexts, TheJumpCommandsWordsAreTheCommandFilesInEachLanguage) {
    for (const char* language : {"DE", "EN"}) {
        const auto cells = commandCells(std::string("Kommandos_V4.Lang_") + language);
        std::map<int, std::string> texts;
        std::ifstream in(std::string(RXV_SOURCE_DIR) + "/data/Fahrplan_V4.Lang_" + language,
                         std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t comma = line.find(',');
            // Takes only lines that begin with a digit and have a comma; later commas stay in the
            // text. The cast is needed because isdigit is undefined for negative values, which
            // cp1252 bytes above 127 can be where char is signed.
            if (comma != std::string::npos && comma > 0 && std::isdigit(static_cast<unsigned char>(line[0])))
                texts[std::atoi(line.c_str())] = plat::trimBlanks(plat::cp1252ToUtf8(line.substr(comma + 1)));
        }
        // 71 is the letter G, and row 0, column 0 holds the group's name. A missing text 229 reads
        // as empty here and so fails against the name.
        EXPECT_EQ(texts[229], plat::trimBlanks(cells.at("71\xA7"
                                                        "0\xA7"
                                                        "0\xA7")))
            << language;
        // 71 and 78 are the letters G and N; column 1 holds the command's words.
        EXPECT_EQ(texts[230], plat::trimBlanks(cells.at("71\xA7"
                                                        "78\xA7"
                                                        "1\xA7")))
            << language;
    }
}

// Describes the editor as a program that can be started in a given language, have a window opened
// and be stopped. The start and stop steps share the folder name by reference, so it is declared
// outside them.
TEST(EditorLanguageTexts, WindowTextsMeanWhatTheyAreFor) {
    std::string folder;
    meaning::Program p;
    p.start = [&folder](int language) {
        std::string tmpl = "/tmp/cadelvin_texts_XXXXXX";
        folder = mkdtemp(tmpl.data());
        std::filesystem::copy(std::string(RXV_SOURCE_DIR) + "/data", folder,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder);
        plat::setBaseFolder(folder);
        // The language is chosen through the settings file, as at a real start, so it must be
        // written before fahrplanStartUp. The temporary stream closes at the end of the statement,
        // which puts the text on disk in time.
        std::ofstream(kFahrplanEinstellungenDatei, std::ios::binary)
            << "[Sprache]\r\nSprache = " << language << "\r\n";
        // These globals outlive a stop, so a start in the second language would otherwise begin
        // with what the first one left.
        resetSharedPreferences();
        editorPreferences = TimetableEditorPreferences{};
        LetzteDateienListe.clear();
        FahrplanGeaendert = 0;
        fahrplanLauncherStart = [] {};
        // What the program entry sets up before its main procedure.
        setEditorLanguageFileNames();
        fillHelpFileTable();
        createOperationStateTables();
        clearTimetable();
        // A start that comes up in another language than asked for counts as failed, as its texts
        // would be compared with the wrong column.
        return fahrplanStartUp() && Sprache == language;
    };
    p.stop = [&folder] {
        // Not every case opens every window, so each is closed only if it exists, the main window
        // last.
        for (int w : {kLocoCategoryWindow, kJumpTargetWindow, kEditorWindow})
            if (plat::windowExists(w)) plat::closeWindow(w);
        // Leaves the folder before deleting it, so the process does not keep a removed working
        // directory.
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder);
    };
    // Nothing to open: the main window is already up after the start.
    p.open["editor"] = [] {};
    p.open["jump targets"] = [] { SprungzielFensterOeffnenPr(); };
    p.open["help"] = [] { FahrplanHilfePr(); };
    p.open["loco categories"] = [] {
        // Gives the window a category to list. The relative name lands in the temporary folder,
        // which is the working directory by now.
        std::ofstream("LokKategorien.dat", std::ios::binary) << "1,Dampflok\r\n";
        LokKategorienAnzeigenPr();
    };
    using namespace meaning;
    // Each row gives the case that opens the window, the place of the text, and its German and
    // English wording. Grid columns count from the filler column 0, so "Aktion" stands in column
    // 1.
    checkMeanings(p, {
                         title("editor", kEditorWindow, "Fahrplaneditor", "Timetable editor"),
                         header("editor", kActionGrid, 1, "Aktion", "Action"),
                         header("editor", kActionGrid, 3, "Kommando", "Command"),
                         header("editor", kActionGrid, 4, "Beschreibung", "Description"),
                         header("editor", kActionGrid, 6, "Wert", "Value"),
                         header("editor", kActionGrid, 11, "JA", "YES"),
                         header("editor", kActionGrid, 12, "NEIN", "NO"),
                         header("editor", kActionGrid, 13, "Kommentar", "Comment"),
                         title("jump targets", kJumpTargetWindow, "Sprungziele", "Jump targets"),
                         title("loco categories", kLocoCategoryWindow, "Lokkategorien", "Loco categories"),
                         header("loco categories", 982, 1, "Kategorie", "Category"),
                         box("help", "Hilfe", "Help"),
                         boxText("help", "/Help/CadelvinV3.html", "/Help/CadelvinV3_EN.html"),
                     });
}

// Where its help file exists, the editor opens it (once under "Help", not twice).
TEST(EditorLanguageTexts, HelpOpensTheInstalledHelpFile) {
    std::string tmpl = "/tmp/cadelvin_help_XXXXXX";
    const std::string folder = mkdtemp(tmpl.data());
    std::filesystem::current_path(folder);
    std::filesystem::create_directory("Help");
    std::ofstream("Help/CadelvinV3_EN.chm") << "help";
    std::vector<std::string> opened;
    // Records the path instead of starting a viewer, which is why the help file's content does not
    // matter. Returning true reports the file as opened.
    plat::setHelpOpener([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    fillHelpFileTable();
    // Language 2 is English, which makes the _EN file the expected one.
    Sprache = 2;
    FahrplanHilfePr();
    // The hook refers to the local list and the language is global, so both are put back before
    // the assertion below, which leaves the test at once when it fails.
    plat::setHelpOpener({});
    Sprache = 1;
    // Exactly one call is expected, and the check also keeps opened[0] from being read in an empty
    // list.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder + "/Help/CadelvinV3_EN.chm");
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
}

}  // namespace
RXV_GUI_TEST_MAIN
