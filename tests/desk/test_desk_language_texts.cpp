// The desk's texts: every number its code can show is in both language files, and the texts of
// its windows (and of the settings window) mean what they are for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "common/settings_window.h"
#include "desk/base/globals.h"
#include "desk/base/worker.h"
#include "desk/interlocking/interlocking_block_dialogs.h"
#include "desk/interlocking/interlocking_routes.h"
#include "desk/locos/loco_list.h"
#include "desk/locos/multiple_traction.h"
#include "desk/shell/shell.h"
#include "desk/timetable/speed_measurement.h"
#include "desk/timetable/timetable_switching.h"
#include "desk/windows/auxiliary_windows.h"
#include "tests/desk/desk_test_install.h"
#include "tests/support/gui_test_main.h"
#include "tests/support/language_texts.h"
#include "tests/support/meaning_table.h"

namespace {

// Says where the desk's text numbers come from, for the scan of its sources: arguments of the text
// functions, columns of tables, and ranges for numbers that are calculated. The indirect list adds
// no numbers; each entry names an expression and what accounts for it. A new call whose number is
// not written out therefore needs two things here: its entry in that list, and the function, table
// or range that supplies the numbers.
langtest::TextScan deskScan() {
    langtest::TextScan scan;
    scan.sources = {"desk", "common", "layout"};
    // The settings texts have their own file; the desk writes no track-diagram files.
    scan.excluded = {"common/settings_window.cpp", "layout/diagram_writer.cpp"};
    // The number after a name is the position of the argument that holds the text number, counted
    // from 0: item takes it as its second argument, pairRefused as its first. Common names such as
    // t and item are tied to the files whose helper is meant, so that a namesake elsewhere is not
    // taken for a text call. MenueTextTabelle starts at text 801, so its element 0 is text 801 and
    // element 5 is text 806.
    scan.functions = {
        {"languageFileText"},
        {"languageText"},
        {"messageText"},
        {"menueText"},
        {"t", 0, {"desk/locos/controller_windows.cpp", "desk/locos/multiple_traction.cpp"}},
        {"TextTabelle", 0, {}, true},
        {"MenueTextTabelle", 0, {}, true, 801},
        // Helpers whose callers name the text.
        {"pairRefused", 0, {"desk/interlocking/interlocking_block_dialogs.cpp"}},
        {"item", 1, {"desk/shell/menus.cpp"}},
        {"serverText", 0, {"desk/shell/menus.cpp"}},
        {"headOrFoot", 0, {"desk/windows/object_protocol.cpp"}},
        {"switchOn", 1, {"desk/timetable/timetable_switching.cpp"}},
        {"switchingNeedsServer", 0, {"desk/interlocking/diagram_clicks.cpp", "desk/locos/keypad.cpp"}}};
    // The braces hold the columns with text numbers, counted from 0. A table can have several:
    // arten has them in columns 0, 3 and 4, and its uses stand below as k.text, k.errNumber and
    // k.errRange. A column put in before one of these moves the positions, and the entry here has
    // to move with it.
    scan.tables = {{"desk/windows/bus_monitor.cpp", "busListColumns", {0}},
                   {"desk/windows/auxiliary_windows.cpp", "kCentredTitles", {1}},
                   {"desk/windows/auxiliary_windows.cpp", "kDisplayCaptions", {1}},
                   {"desk/windows/auxiliary_windows.cpp", "kSequenceActionCaptions", {1}},
                   {"desk/timetable/speed_measurement.cpp", "kMoreCaptions", {0}},
                   {"desk/server/file_transfer.cpp", "requests", {2}},
                   {"desk/shell/menus.cpp", "kTooltips", {1}},
                   {"desk/locos/multiple_traction.cpp", "frames", {2}},
                   {"desk/windows/object_protocol.cpp", "arten", {0, 3, 4}},
                   {"desk/timetable/speed_measurement.cpp", "fields", {3}},
                   {"desk/timetable/timetable_switching.cpp", "columns", {0}},
                   {"layout/address_index.cpp", "kKindWords", {1}}};
    // First and last number, both included, of texts reached by adding a state or index to a base.
    // The base itself belongs to the range only where 0 is a value: 591+blk.zustand with states 0
    // to 5 gives 591 to 596, but 310+z with 1 to 11 gives 311 to 321, and 528+c.state with 2 to 5
    // gives 530 to 533. A new state at the end of such a row needs its text in both language files
    // and a longer range here.
    scan.ranges = {{591, 596, "block states 0..5 after 591"},
                   {311, 321, "route states 1..11 after 310"},
                   {323, 329, "release outcomes"},
                   {522, 527, "group switch questions after 522"},
                   {826, 831, "group switch titles after 826"},
                   {530, 533, "interface states 2..5 after 528"},
                   {600, 603, "command station states 2..5 after 598"},
                   {29, 30, "page status words"},
                   {540, 546, "weekdays 1..7 after 539"}};
    // Each entry has the file, the expression as it stands there but without blanks, and the place
    // that covers its numbers. Renaming a variable in one of those files, such as blk in
    // 591+blk.zustand, means changing the entry too. Before adding one, make sure that the named
    // range, table or helper really holds every value the expression can take, for the note itself
    // is not a check.
    scan.indirect = {
        {"desk/windows/auxiliary_windows.cpp", "c.text", "kCentredTitles and the captions' tables"},
        {"desk/windows/clocks.cpp", "kWeekdayTexts+d", "range of weekdays"},
        {"desk/windows/bus_monitor.cpp", "busListColumns[i].text", "busListColumns"},
        {"desk/locos/controller_windows.cpp", "n", "calls of t"},
        {"desk/locos/multiple_traction.cpp", "n", "calls of t"},
        {"desk/locos/multiple_traction.cpp", "f.caption", "frames"},
        {"desk/server/file_transfer.cpp", "r->question", "requests"},
        {"desk/interlocking/interlocking_block_dialogs.cpp", "text", "pairRefused's callers"},
        {"desk/interlocking/interlocking_block_dialogs.cpp", "591+blk.zustand", "range"},
        {"desk/interlocking/interlocking_routes.cpp", "310+z", "range"},
        {"desk/interlocking/interlocking_routes.cpp", "o.callerText", "range of releaseOutcome"},
        {"desk/interlocking/interlocking_routes.cpp", "o.outcomeText", "range of releaseOutcome"},
        {"desk/shell/menu_commands.cpp", "522+n", "range"},
        {"desk/shell/menu_commands.cpp", "826+n", "range"},
        {"desk/shell/menus.cpp", "offline", "serverText's callers"},
        {"desk/shell/menus.cpp", "t.text", "kTooltips"},
        {"desk/shell/menus.cpp", "text", "item's callers"},
        {"desk/windows/object_protocol.cpp", "textNr", "headOrFoot's callers"},
        {"desk/windows/object_protocol.cpp", "k.text", "arten"},
        {"desk/interlocking/diagram_clicks.cpp", "objectWord", "switchingNeedsServer's callers"},
        {"desk/windows/object_protocol.cpp", "k.errNumber", "arten"},
        {"desk/windows/object_protocol.cpp", "k.errRange", "arten"},
        {"desk/worker/server_receive.cpp", "528+c.state", "range"},
        {"desk/timetable/speed_measurement.cpp", "f.text", "fields"},
        {"desk/timetable/speed_measurement.cpp", "text", "kMoreCaptions"},
        {"desk/timetable/timetable_switching.cpp", "text", "switchOn's callers"},
        {"desk/timetable/timetable_switching.cpp", "c.text", "columns"},
        {"desk/worker/worker_commands.cpp", "598+zustand", "range"},
        {"common/language.cpp", "number", "the tables themselves"},
        {"common/language.cpp", "number-801", "the tables themselves"},
        {"common/language.cpp", "i", "the tables themselves"},
        {"common/program_services.cpp", "n", "calls of languageText"},
        {"layout/message_text.cpp", "p.number", "the parts that the callers of messageText name"},
        {"layout/address_index.cpp", "wordText", "kKindWords"},
        {"layout/pages.cpp", "pageTextFirst", "range of page words"},
        {"layout/pages.cpp", "pageTextSecond", "range of page words"},
    };
    return scan;
}

TEST(DeskLanguageTexts, EveryTextNumberTheDeskCanShowIsInBothLanguageFiles) {
    const langtest::TextScan scan = deskScan();
    const langtest::Collected used = langtest::collectTextNumbers(scan);
    // This keeps the scan honest: a number that is calculated or passed on cannot be read from the
    // source, so each such use has to be named in the scan, or its texts would go unchecked
    // without a sign.
    langtest::expectIndirectUsesNamed(used, scan);
    langtest::expectTextsPresent(used, {"data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN"});
    // Compares the two files with each other, apart from what the code uses, so a text added in
    // one language only is noticed even if no call names it yet.
    langtest::expectSameNumbers("data/Zozuririd_V4.Lang_DE", "data/Zozuririd_V4.Lang_EN");
}

// A signal's log line names its aspect by texts 338 (HP0), 339 (HP1), 340 (HP2) and 381 (Sh1):
// four aspects, four words, and the shunting aspect called so.
TEST(DeskLanguageTexts, SignalLogNamesEachAspectApart) {
    // The second word of each pair is only a part of the text looked for, with its case as
    // written, so that longer words containing it also match.
    for (const auto& [file, shunting] :
         {std::pair<std::string, std::string>{"data/Zozuririd_V4.Lang_DE", "Rangier"},
          {"data/Zozuririd_V4.Lang_EN", "shunt"}}) {
        SCOPED_TRACE(file);
        const std::map<int, std::string> t = langtest::readLanguageFile(file);
        // A set keeps equal words once: if 340 and 381 had the same text, three would be left and
        // the count of four would fail. at() throws for a number missing from the file, which
        // fails the test too instead of comparing an empty text.
        const std::set<std::string> words = {t.at(338), t.at(339), t.at(340), t.at(381)};
        EXPECT_EQ(words.size(), 4u);
        // Four different words alone would also pass with two of them exchanged; this ties the
        // shunting word to number 381.
        EXPECT_NE(t.at(381).find(shunting), std::string::npos) << t.at(381);
    }
}

// The settings window is shared by the desk, the launcher and the editors; its texts are those
// of the settings language file, in columns.
TEST(DeskLanguageTexts, EverySettingsTextIsInBothSettingsLanguageFiles) {
    langtest::TextScan scan;
    // Takes in the settings window's source, which the desk's scan leaves out, and the sources
    // outside it that use the settings texts. They are single files, so another user of these
    // texts has to be added by name.
    scan.sources = {"common/settings_window.cpp", "editors/settings_takeover.cpp",
                    "loco_db/com_port_window.cpp", "common/loco_db_file.cpp", "common/help_files.cpp"};
    // Here too the position counts from 0: check and button have the tooltip's number as their
    // sixth argument, field and spin as their seventh. A parameter put in before the tooltip in
    // one of these helpers changes the position to give here.
    scan.functions = {{"st"},
                      {"setupText"},
                      {"SetupTextTabelle", 0, {}, true},
                      {"warn", 0, {"settings_takeover.cpp"}},
                      // The settings window's gadget helpers take the tooltip's number.
                      {"check", 5, {"settings_window.cpp"}},
                      {"button", 5, {"settings_window.cpp"}},
                      {"field", 6, {"settings_window.cpp"}},
                      {"spin", 6, {"settings_window.cpp"}}};
    // Two tables of the settings window are both called rows. The last member names the function
    // that each stands in, which tells them apart; renaming tabStart or tabAutomatic has to be
    // followed here.
    scan.tables = {{"common/settings_window.cpp", "rows", {1, 2}, "void tabStart"},
                   {"common/settings_window.cpp", "order", {1, 2, 3}},
                   {"common/settings_window.cpp", "rows", {1, 2}, "void tabAutomatic"}};
    scan.indirect = {{"settings_window.cpp", "n", "calls of st"},
                     {"settings_window.cpp", "tooltip", "calls of the gadget helpers"},
                     {"settings_window.cpp", "rows[i].caption", "rows"},
                     {"settings_window.cpp", "rows[i].tooltip", "rows"},
                     {"settings_window.cpp", "order[i].labelText", "order"},
                     {"settings_window.cpp", "order[i].chooseTip", "order"},
                     {"settings_window.cpp", "order[i].resetTip", "order"},
                     {"settings_window.cpp", "r.labelText", "rows"},
                     {"settings_window.cpp", "r.unit", "rows"},
                     {"settings_takeover.cpp", "text", "calls of warn"},
                     {"com_port_window.cpp", "n", "calls of setupText"},
                     {"loco_db_file.cpp", "n", "calls of st"}};
    const langtest::Collected used = langtest::collectTextNumbers(scan);
    // A floor, not the exact count. If a helper were renamed or the scan found hardly anything,
    // the checks below would pass for want of numbers to look up; this makes that case fail.
    EXPECT_GT(used.numbers.size(), 150u);
    langtest::expectIndirectUsesNamed(used, scan);
    langtest::expectTextsPresent(used, {"data/Setup_V4.Lang_DE", "data/Setup_V4.Lang_EN"},
                                 langtest::FileForm::Columns);
    langtest::expectSameNumbers("data/Setup_V4.Lang_DE", "data/Setup_V4.Lang_EN",
                                langtest::FileForm::Columns);
}

// The desk started through its own start-up in the language its preference file names.
meaning::Program startedDesk(std::string& folder, std::filesystem::path& old) {
    // The functions stored in p run after this one has returned and hold folder and old by
    // reference, so both variables have to live in the caller until the last stop. start fills
    // them and stop uses them to go back and clean up.
    meaning::Program p;
    p.start = [&folder, &old](int language) {
        // Kept before the install folder is entered, for stop has to return here. From then on the
        // relative file names below mean the test's own copy.
        old = std::filesystem::current_path();
        folder = desktest::enterInstallFolder("rxv_desk_texts");
        // The desk's state is in globals that outlast a start within the same process, so what an
        // earlier start in another language left is cleared first.
        desktest::resetDeskState();
        // Without the shipped loco database, so that the start-up's warning can be read.
        std::filesystem::remove("LokDB_V4.dat");
        std::string prefs = desktest::readFile("RX_PREF_Zozuririd_Client_V3.pref");
        const size_t at = prefs.find("Sprache = 1");
        if (at == std::string::npos) return false;
        // The 11 characters of "Sprache = 1" are exchanged: for language 2 the line becomes
        // "Sprache = 2", for language 1 it stays the same. If the preference file has no such
        // line, the start is given up above, as the language could not be chosen.
        prefs.replace(at, 11, "Sprache = " + std::to_string(language));
        // The unnamed stream is closed at the end of this statement, so the whole file is written
        // before the start-up reads it. Binary mode leaves the line ends as they are in prefs.
        std::ofstream("RX_PREF_Zozuririd_Client_V3.pref", std::ios::binary) << prefs;
        if (!desktest::startDeskForParts()) return false;
        // Confirms that the start-up took the language from the file; otherwise the texts would be
        // compared with the wrong language's column.
        return Sprache == language;
    };
    // The order matters: the worker is stopped before the windows and command lists go, so that it
    // does not run on beside the clearing up. The working directory is set back before the folder
    // is removed, since Windows does not delete a directory that is a process's current one.
    p.stop = [&folder, &old] {
        FahrplanLaeuft = 0;
        if (workerRunning()) stopWorker();
        plat::shutdownGui();
        clearCommandLists();
        std::filesystem::current_path(old);
        std::error_code ec;
        // With the error code given, a file that cannot be deleted does not throw, and the
        // clearing up still ends normally.
        std::filesystem::remove_all(folder, ec);
    };
    p.open["settings"] = [] { SchnittstellenFensterPr(kHauptFenster); };
    // The flag makes the desk believe that a timetable is running, for this one call only: the
    // checks then expect a box about the timetable in place of the window. It is set back at once
    // so that the settings can be opened again.
    p.open["settings refused"] = [] {
        FahrplanLaeuft = 1;
        SchnittstellenFensterPr(kHauptFenster);
        FahrplanLaeuft = 0;
    };
    // The server sent a loco database that cannot be read (the test's installation has none).
    p.open["loco database"] = [] {
        // The message is posted, not handled on the spot, so the main loop has to turn a few times
        // before the desk answers it with its box.
        plat::postWindowMessage(kHauptFenster, plat::WmFensterMeldung, 0, FensterMeldungLokDbGeladen);
        for (int i = 0; i < 20; ++i) mainLoopStep(5);
    };
    p.open["help"] = [] {
        // A relative path: it removes the help pages of the test's copy only because start has
        // made that folder the current one.
        std::filesystem::remove_all("Help");  // the box for a missing page
        showHelp(0);
    };
    // Opens two windows under one name, as the checks for kSequenzAktionFenster are listed under
    // "timetable window" too.
    p.open["timetable window"] = [] {
        FahrplanFensterOeffnenPr();
        SequenzAktionFensterPr();
    };
    p.open["multiple traction"] = [] { DoppeltraktionFensterPr(); };
    p.open["routes"] = [] { FahrstrasseFensterPr(); };
    p.open["block"] = [] { BlockFensterPr(1); };
    p.open["loco list"] = [] { LokListeFensterPr(1); };
    p.open["speed measurement"] = [] { GeschwindigkeitMessenFensterPr(); };
    return p;
}

TEST(DeskLanguageTexts, WindowTextsMeanWhatTheyAreFor) {
    std::string folder;
    std::filesystem::path old;
    using namespace meaning;
    // The first word of each check is the name under which startedDesk stores the opening, so the
    // two have to be spelled alike; "start" has no opening and stands for what the start-up itself
    // shows. The last two texts are the German and the English one. Tabs and list columns go by
    // position from 0: page 6 of gadget 117 is "Com-Port" or "COM port", so a page or column put
    // in between moves the numbers of those after it.
    checkMeanings(
        startedDesk(folder, old),
        {
            title("settings", kSettingsWindow, "Einstellungen", "Settings"),
            tab("settings", 117, 0, "Start", "Start"),
            tab("settings", 117, 1, "Farben", "Colours"),
            tab("settings", 117, 2, "Blöcke", "Blocks"),
            tab("settings", 117, 3, "Weichen", "Turnouts"),
            tab("settings", 117, 4, "Signale", "Signals"),
            tab("settings", 117, 5, "Bus", "Bus"),
            tab("settings", 117, 6, "Com-Port", "COM port"),
            gadget("settings", 166, "Com-Port 1", "COM port 1"),
            tab("settings", 117, 7, "Automatik", "Automatic"),
            tab("settings", 117, 8, "Netzwerk", "Network"),
            tab("settings", 117, 9, "Beenden", "exit"),
            tabTexts("settings", 117, 8, "Server-Adresse", "Server address"),
            tabTexts("settings", 117, 8, "Port", "Port"),
            tabTexts("settings", 117, 0, "Startseite", "Start page"),
            tabTexts("settings", 117, 1, "Hintergrund", "Background"),
            tabTexts("settings", 117, 2, "Linienbreite", "Line width"),
            tabTexts("settings", 117, 3, "Rückmeld", "Feedback"),
            tabTexts("settings", 117, 5, "Benutzt", "Used"),
            tabTexts("settings", 117, 6, "Baudrate", "Baud rate"),
            tabTexts("settings", 117, 7, "Bremsverzögerung", "Braking delay"),
            tabTexts("settings", 117, 9, "Betriebszustand", "operating state"),
            header("settings", 272, 0, "Clients", "Clients"),
            gadget("settings", 118, "Übernehmen", "Apply"),
            gadget("settings", 119, "Abbrechen", "Cancel"),
            gadget("settings", 676, "Hilfe", "Help"),
            gadget("settings", 669, "Geräte", "Devices"),
            box("settings refused", "Einstellungen", "Settings"),
            boxText("settings refused", "Fahrplan", "timetable"),
            boxText("loco database", "nicht gefunden", "not found"),
            // The test's installation has no loco database: the start-up says so in the chosen language.
            boxText("start", "wurde nicht gefunden", "was not found"),
            title("timetable window", kFahrplanFenster, "Fahrplan", "Timetable"),
            header("timetable window", kFahrplanListe, 0, "Zeit", "Time"),
            header("timetable window", kFahrplanListe, 3, "Kommando", "Command"),
            header("timetable window", kFahrplanListe, 4, "Wert 1", "Value 1"),
            header("timetable window", kFahrplanListe, 5, "Lok", "Loco"),
            header("timetable window", kFahrplanListe, 7, "JA", "YES"),
            header("timetable window", kFahrplanListe, 8, "NEIN", "NO"),
            header("timetable window", kFahrplanListe, 9, "Kommentar", "Comment"),
            gadget("timetable window", 602, "Los", "Go"),
            gadget("timetable window", 97, "Aktion", "Action"),
            gadget("timetable window", 261, "Übernehmen", "Apply"),
            windowTexts("timetable window", kSequenzAktionFenster, "Befehl", "Command"),
            title("multiple traction", kDoppeltraktionFenster, "Mehrfachtraktion", "Multiple traction"),
            windowTexts("multiple traction", kDoppeltraktionFenster, "Führungslok", "Lead loco"),
            title("routes", kFahrstrasseFenster, "Fahrstraßen", "Routes"),
            header("routes", kFahrstrassenTraceListe, 0, "Zeit", "Time"),
            header("routes", kFahrstrassenTraceListe, 5, "Ergebnis", "Result"),
            title("block", kBlockFenster, "Block", "Block"),
            windowTexts("block", kBlockFenster, "Kürzel", "Label"),
            windowTexts("block", kBlockFenster, "Setzen", "Set"),
            title("loco list", kLokListeFenster, "Lok-Liste", "Loco list"),
            header("loco list", kLokListe, 1, "Adresse", "Address"),
            header("loco list", kLokListe, 2, "Verzögerung", "Delay"),
            header("loco list", kLokListe, 3, "Laufzeit (min)", "Run time (min)"),
            header("loco list", kLokListe, 4, "Laufzeitgrenze", "Run time limit"),
            title("speed measurement", kGeschwindigkeitMessenFenster, "Geschwindigkeitsmessung",
                  "Speed measurement"),
            windowTexts("speed measurement", kGeschwindigkeitMessenFenster, "Zweiter Block", "Second block"),
            // No help page is installed: the box names the page it looked for.
            box("help", "Hilfe", "Help"),
            boxText("help", "Hilfedatei", "help file"),
            boxText("help", "/Help/ZozuriridV3.html", "/Help/ZozuriridV3_EN.html"),
        });
}

}  // namespace
RXV_GUI_TEST_MAIN
